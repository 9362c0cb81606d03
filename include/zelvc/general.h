/* Codec-neutral block operations: half-sample copies, averaging, prediction error, metrics, scans, deinterlacing and
 * picture conversions. */
#ifndef ZELVC_GENERAL_H
#define ZELVC_GENERAL_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Half-sample block copies ----
 *
 * A block of the reference at a full-sample position, or halfway to the next sample horizontally (bit 0 of
 * hpFlags), vertically (bit 1) or both; bit 0 of roundMode clear rounds halves up, set rounds them down.
 * Other bits of both are ignored. With a = (x, y), b = (x + 1, y), c = (x, y + 1), d = (x + 1, y + 1) of
 * pSrc and r = 1 rounding up, 0 rounding down, each destination sample is
 *   full a; horizontal (a + b + r) >> 1; vertical (a + c + r) >> 1; both (a + b + c + d + 1 + r) >> 2.
 * pSrc is the reference sample at the vector's full-sample position. Reads width (+ 1 horizontally) by
 * height (+ 1 vertically) source samples; writes width x height destination samples and not the bytes
 * between their rows. Steps are in bytes, any sign; source and destination must not overlap.
 * Statuses: StatusNullPointer if pSrc or pDst is null, else StatusOk. */
enum { ZelHalfSampleHorizontal = 1, ZelHalfSampleVertical = 2, ZelRoundDown = 1 };

ZELVC_API ZelStatus zeliCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         int32_t hpFlags, int32_t roundMode);
/* The full-sample copies of 16x16 and 8x8 blocks (hpFlags 0). */
ZELVC_API ZelStatus zeliCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
ZELVC_API ZelStatus zeliCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);

#ifdef __cplusplus
}
#endif

#endif
