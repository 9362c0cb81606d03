/* MPEG-4 Part 2, H.263 and H.261: coefficient coding, quantisation, prediction, sprite warping, filters and resampling.
 */
#ifndef ZELVC_MPEG4_H
#define ZELVC_MPEG4_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Coefficient coding and quantisation ==== */

/* ==== Prediction, sprite warping, filters and resampling ==== */

/* Unless an operation says otherwise: samples are unsigned 8-bit, steps are in bytes (any sign), each
 * operation reads exactly the area it states and writes only its destination samples (never the bytes between
 * rows), and source and destination must not overlap. No picture edge is replicated: the caller provides every
 * sample listed as read. */

/* ---- MPEG-4 quarter-sample block copies ----
 *
 * The prediction of a 16x16, 16x8 (16 wide, 8 tall) or 8x8 block at a quarter-sample position (ISO/IEC
 * 14496-2 7.6.2.2). pSource is the reference sample at the integer part of the vector; qpPosition holds the
 * horizontal fraction fx in bits 0-1 and the vertical fraction fy in bits 2-3 (a vector (mvx, mvy) in quarter
 * samples gives (mvx & 3) + 4 * (mvy & 3), and pSource at (mvx >> 2, mvy >> 2)); higher bits are ignored.
 * Bit 0 of roundMode is the MPEG-4 rounding control r, higher bits are ignored.
 *
 * Fraction 2 is the half-sample value of the 8-tap filter
 *   F = clamp((-a[-3] + 3 a[-2] - 6 a[-1] + 20 a[0] + 20 a[1] - 6 a[2] + 3 a[3] - a[4] + 16 - r) >> 5, 0, 255);
 * fractions 1 and 3 average it with the full sample on their side, (F + a + 1 - r) >> 1. Horizontal filtering
 * comes first; with both fractions nonzero, the vertical filter and its averaging work on the horizontally
 * processed rows. Samples the filter needs beyond the block are mirrored: columns -1, -2, -3 take columns 0, 1,
 * 2 and columns W + 1, W + 2, W + 3 take W, W - 1, W - 2 (rows likewise with H).
 *
 * Reads columns 0..W - 1 (0..W when fx is nonzero) of rows 0..H - 1 (0..H when fy is nonzero); writes the
 * W x H destination block. Statuses: StatusNullPointer if pSource, then pDest, is null; else StatusOk. */
ZELVC_API ZelStatus zeliCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                 int32_t destStep, int32_t qpPosition, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                int32_t destStep, int32_t qpPosition, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                               int32_t destStep, int32_t qpPosition, int32_t roundMode);

#ifdef __cplusplus
}
#endif

#endif
