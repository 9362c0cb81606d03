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

/* ---- Coefficient scans of 8x8 blocks ----
 *
 * scanType 1 is the alternate-vertical scan (MPEG-4; the MPEG-2 alternate scan), 2 the alternate-horizontal
 * scan (MPEG-4), any other value the zigzag scan of MPEG-1/2/4, H.261 and H.263. Blocks are 64 contiguous
 * 16-bit coefficients in raster order (row x 8 + column); source and destination must not overlap. */
enum { ZelScanZigzag = 0, ZelScanAlternateVertical = 1, ZelScanAlternateHorizontal = 2 };

/* Reorders the raster block pSrc into scan order at pDst (64 values written). count is the number of nonzero
 * coefficients, 1..64: from 20 on all 64 positions are copied; below, pDst gets the first `count` nonzero
 * values in scan order at their positions and zeros elsewhere.
 * Statuses: StatusNullPointer; StatusOutOfRange if count is outside 1..64; StatusOk. */
ZELVC_API ZelStatus zeliScanFwd_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t count, int32_t scanType);

/* Places scan positions 0..lastIndex of pSrc into the raster block pDst and clears the rest of its 64 values;
 * reads lastIndex + 1 values. Statuses: StatusNullPointer; StatusOutOfRange if lastIndex is outside 0..63;
 * StatusOk. */
ZELVC_API ZelStatus zeliScanInv_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int32_t scanType);

/* ==== Block averaging, addition, prediction error, metrics and statistics ==== */

/* ==== Deinterlacing and picture conversions ==== */

#ifdef __cplusplus
}
#endif

#endif
