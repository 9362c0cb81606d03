/* Types, status codes and conventions shared by every operation of the library. Plain C99. */
#ifndef ZELVC_TYPES_H
#define ZELVC_TYPES_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZELVC_BUILDING)
#define ZELVC_API __declspec(dllexport)
#else
#define ZELVC_API __declspec(dllimport)
#endif
#else
#define ZELVC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The result of every operation but zelvcGetLibVersion: 0 success, negative an error (the outputs are not
 * produced, unless the operation says what it has written by then), positive a warning (the outputs are
 * complete and valid, so a caller that only tests for a negative status treats it as success).
 *
 * Arguments are checked before any work: null pointers first, then sizes and counts, then steps, then the
 * ranges of modes, fractions, quantisers and bit offsets, in the order each operation states. The first
 * failing check decides the status. No operation checks the extent of the memory behind a pointer: each
 * reads and writes exactly the area that its comment states. */
typedef int32_t ZelStatus;

enum {
  StatusOk = 0,
  StatusFailed = -1,               /* internal; no operation returns it */
  StatusNotSupported = -2,         /* the entry point exists, the operation does not */
  StatusBadMode = -5,              /* a fraction, mode, rotation or bit offset out of range */
  StatusBadSize = -6,              /* a width, height, count or block size not allowed */
  StatusNullPointer = -8,          /* a required pointer is null */
  StatusNoMemory = -9,             /* a table builder could not allocate */
  StatusZeroQuant = -10,           /* a quantiser of 0 given to an MPEG-2 forward quantiser */
  StatusOutOfRange = -11,          /* a QP, count, index or mode out of range */
  StatusLevelTooLarge = -13,       /* an H.264 quantised level above 2063 in magnitude */
  StatusBadStep = -14,             /* a row step too small */
  StatusWrongRecord = -17,         /* a record whose tag does not fit the operation */
  StatusBadInterpolation = -22,    /* an interpolation mode not 1 or 2 */
  StatusBadFactor = -23,           /* a reduction factor not 2, 4 or 8 */
  StatusBadCode = -74,             /* a bit pattern with no code in a variable-length-code table */
  StatusNeighbourMissing = -117,   /* an H.264 intra mode needs a neighbour marked missing */
  StatusBadCoefficientCode = -191, /* an invalid H.261, H.263 or MPEG-4 coefficient code */
  StatusBadQuant = -192,           /* a quantiser parameter out of range */
  StatusBadBitOffset = -193,       /* a byte-bitstream bit offset outside 0..7 */
  WarningNeighbourReplaced = 11,   /* a missing H.264 4x4 intra neighbour was replaced by mid-range */
  WarningOddSize = 35              /* an odd width or height; the call completed */
};

/* A width and a height in samples. */
typedef struct Size {
  int32_t width;
  int32_t height;
} Size;

/* A rectangle: top-left corner and extent, in samples. */
typedef struct Rect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} Rect;

/* A position or a displacement (x, y); its operation states the unit (samples, or quarter samples for a
 * motion vector). */
typedef struct Point {
  int32_t x;
  int32_t y;
} Point;

/* A motion vector in the unit of its operation (half or quarter samples). */
typedef struct MotionVector {
  int16_t x;
  int16_t y;
} MotionVector;

/* Planes: a pointer to the first sample of a region and a row step. Steps count bytes, except in the H.264
 * operations on 16u samples, whose steps count samples. Negative steps are allowed where an operation
 * says so. Operations accept any alignment.
 *
 * Word bitstreams (the generic, H.264, MPEG-1/2 and AVS decoders): a position is a pointer to a pointer to
 * 32-bit words and a pointer to a bit offset 31..0, the index of the next unread bit (31, the most
 * significant, is read first). Words are native little-endian loads, so a byte stream is held as words whose
 * first byte is the most significant one. The block writers keep as their offset the number of free bits
 * of the current word (32 for an empty one), the reader's offset plus one.
 *
 * Byte bitstreams (the H.261, H.263 and MPEG-4 coefficient coders): a pointer to a pointer to bytes and a
 * pointer to a bit offset 0..7, the number of bits of the current byte already used, taken from its most
 * significant end. */

#ifdef __cplusplus
}
#endif

#endif
