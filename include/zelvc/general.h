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

/* ---- Deinterlacing of 8-bit pictures ----
 *
 * Planes are one 8-bit channel; steps are in bytes, any sign; size counts samples and lines. Source and
 * destination must not overlap. fieldParity names the lines built: 0 the even lines (the odd lines are the
 * given field), any other value the odd lines. With copyBorder nonzero the border line named below is
 * copied from the source instead of built, so that no line outside the picture is read; with copyBorder 0
 * the caller provides the source line outside the picture that the first or last built line reads.
 * Statuses: StatusNullPointer if pSrc or pDst is null; StatusBadSize as stated; StatusOk. Nothing is
 * written before the checks pass. */
enum { ZelDeinterlaceFirstSlice = 1, ZelDeinterlaceMiddleSlice = 4, ZelDeinterlaceLastSlice = 16 };

/* Builds the missing field's size.height lines, one per given-field line: pSrc holds the given field as
 * consecutive lines (srcStep apart) and pDst receives only the built lines (dstStep apart). Built line y
 * lies between source lines A = y - 1 and B = y (fieldParity 0) or A = y and B = y + 1 (otherwise). Its
 * samples 0 and width - 1 are copied from source line y; each other sample x is the rounded-up average of
 * the closest of the pairs (A(x-1), B(x+1)), (A(x+1), B(x-1)) and (A(x), B(x)), the vertical pair winning
 * ties and the second diagonal winning a tie of the two diagonals. copyBorder copies destination line 0
 * from source line 0 (fieldParity 0) or line height - 1 from source line height - 1 (otherwise); without
 * it source line -1 or line height is read. StatusBadSize if width or height is below 1. */
ZELVC_API ZelStatus zeliDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, Size size, int32_t fieldParity,
                                                     int32_t copyBorder);

/* Filters a whole frame, or one horizontal slice of it, vertically: with w = min(centreWeight, 256) and
 * s = (256 - w) >> 1, out(x, y) = ((src(x, y-1) + src(x, y+1)) * s + src(x, y) * w) >> 8 (at most 255).
 * Lines 1..height-2 are filtered. layout ZelDeinterlaceFirstSlice copies line 0 and leaves line height-1
 * unwritten; ZelDeinterlaceMiddleSlice also filters lines -1 and 0 (line -1 reads source lines -2..0) and
 * leaves line height-1 unwritten; ZelDeinterlaceLastSlice filters lines -1 and 0 and copies line height-1;
 * any other value copies lines 0 and height-1. No line below line height-1 is read. StatusBadSize if height
 * is below 3 or width below 1. */
ZELVC_API ZelStatus zeliDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, Size size, uint32_t centreWeight,
                                                         int32_t layout);

/* Copies the given field of a whole frame (every line of the other parity, the last line included) and
 * builds the lines y = y0, y0 + 2, ... below height - b (b = 1 with copyBorder, else 0; y0 = 1 when the odd
 * lines are built, else 2b): with m the median of src(x, y-1), src(x, y), src(x, y+1), out(x, y) = m when
 * |m - src(x, y)| >= threshold, else src(x, y). copyBorder copies lines 0 and height-1. Without it a built
 * line 0 reads source line -1 and a built line height-1 reads source line height. StatusBadSize if width is
 * below 1 or height below 2. */
ZELVC_API ZelStatus zeliDeinterlaceMedianThreshold_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, Size size, int32_t threshold,
                                                          int32_t fieldParity, int32_t copyBorder);

/* ---- Conversions of 4:2:2 pictures, with rotation ----
 *
 * rotation turns the picture: ZelRotateNone, ZelRotateCounterclockwise (a quarter turn; source (x, y) of a
 * w x h grid goes to column y of line w - 1 - x), ZelRotateClockwise (column h - 1 - y of line x) or
 * ZelRotateHalf (column w - 1 - x of line h - 1 - y). Quarter turns exchange the destination's width and
 * height. Steps are in bytes, any sign; sources and destinations must not overlap. */
enum { ZelRotateNone = 0, ZelRotateCounterclockwise = 1, ZelRotateClockwise = 2, ZelRotateHalf = 3 };

/* Converts 4:2:2 to planar 4:2:0 and turns it. The source is packed (C2P3R: each 4 bytes Cb Y0 Cr Y1 for
 * two pixels, 2 * width bytes a line) or planar (P3R: planes Cb, Y, Cr, the chroma planes width / 2 samples
 * a line, each plane at its own step). The destination is planes Y, Cb, Cr. The even part W x H of size
 * (width and height rounded down to even) is converted: luma unchanged, and per 2 x 2 pixels one chroma
 * sample per plane, (c(line i) + c(line i + 1) + 1) >> 1 of the pair's chroma on the two lines. It writes
 * W x H luma and W/2 x H/2 chroma samples, turned; an odd last column or line of the source is not read.
 * Statuses: StatusNullPointer if pSrc, pDst, one of the three destination planes, (P3R) one of the three
 * source planes, or a step array is null; StatusBadSize if width or height is below 2; StatusBadMode if
 * rotation is outside 0..3; WarningOddSize after converting when width or height is odd; StatusOk. */
ZELVC_API ZelStatus zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(const uint8_t* pSrc, int32_t srcStep, Size size,
                                                           uint8_t* const pDst[3], const int32_t dstStep[3],
                                                           int32_t rotation);
ZELVC_API ZelStatus zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(const uint8_t* const pSrc[3], const int32_t srcStep[3],
                                                         Size size, uint8_t* const pDst[3], const int32_t dstStep[3],
                                                         int32_t rotation);

/* Shrinks a packed 4:2:2 picture (Cb Y0 Cr Y1 per 4 bytes) by factor 2, 4 or 8 both ways, converts it to
 * 16-bit RGB and turns it (ZelRotate..., on the output grid). The output grid is Wo = width / factor by
 * Ho = height / factor; pixel (c, r) covers source pixels factor * c .. + factor - 1 of source lines
 * factor * r .. + factor - 1, and columns and lines beyond them are not read. Output pixels go in pairs
 * (c, c + 1), c even, sharing one chroma pair; with Wo odd the last pixel of a line has its own.
 *
 * ZelResizeDecimate: pixel c takes the luma of source pixel factor * c of line factor * r, and the pair
 * the chroma of that pixel's pair; only that line is read. ZelResizeAverage, avg(a, b) = (a + b + 1) >> 1:
 *   factor 2: luma avg(avg of the pixel's 2 luma on line 2r, the same on line 2r + 1); pair chroma
 *     avg(avg(Ch(2c), Ch(2c + 2)) on both lines); a lone pixel's chroma avg of its pair on the two lines.
 *   factor 4: per line luma avg(avg(Y0, Y2), avg(Y1, Y3)) of the pixel's 4 and pair chroma
 *     avg(avg(K0, K1), avg(K2, K3)) of the pair's 4 chroma pairs, then avg(avg(line 0, line 1),
 *     avg(line 2, line 3)); a lone pixel takes (sum + 2) >> 2 of its luma and avg of its 2 chroma pairs per
 *     line, and (sum of the 4 lines + 2) >> 2.
 *   factor 8: each byte first combined over the 8 lines as avg(avg(avg(0, 1), avg(2, 3)), avg(avg(4, 5),
 *     avg(6, 7))); then luma avg(avg(avg(V0, V4), avg(V2, V6)), avg(avg(V1, V5), avg(V3, V7))) of the
 *     pixel's 8 values and pair chroma avg(avg(avg(K0, K2), avg(K1, K3)), avg(avg(K4, K6), avg(K5, K7))) of
 *     the pair's 8; a lone pixel takes per line (sum + 4) >> 3 of its luma and (sum + 2) >> 2 of its 4
 *     chroma pairs, and (sum of the 8 lines + 4) >> 3.
 * Colour: y = 1192 (Y - 16), u = Cb - 128, v = Cr - 128; R = (y + 1634 v) >> 13 and B = (y + 2065 u) >> 13,
 * each limited to 0..31; g = y - 401 u - 833 v, G = g >> 12 limited to 0..63 (rgb555 0: RGB565, R in bits
 * 15..11, G 10..5, B 4..0) or g >> 13 limited to 0..31 (rgb555 nonzero: RGB555, bit 15 clear, R 14..10).
 * pDst receives 16-bit native pixels, the turned grid (Ho wide and Wo high for quarter turns), at
 * pDst + line * (dstStep / 2) + column; dstStep is in bytes. srcStep (bytes) and dstStep must cover the
 * lines read and written; they are not checked.
 * Statuses, in order: StatusNullPointer if pSrc or pDst is null; StatusBadSize if factor exceeds width or
 * height; StatusBadFactor if factor is not 2, 4 or 8; StatusBadInterpolation if interpolation is not 1 or 2;
 * StatusBadMode if rotation is outside 0..3; WarningOddSize after the conversion when width or height is
 * odd; StatusOk. */
enum { ZelResizeDecimate = 1, ZelResizeAverage = 2 };

ZELVC_API ZelStatus zeliResizeCCRotate_8u_C2R(const uint8_t* pSrc, int32_t srcStep, Size size, uint16_t* pDst,
                                              int32_t dstStep, int32_t factor, int32_t interpolation, int32_t rgb555,
                                              int32_t rotation);

#ifdef __cplusplus
}
#endif

#endif
