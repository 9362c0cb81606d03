/* VC-1: transforms, quantisation, interpolation, range mapping, overlap smoothing and deblocking. */
#ifndef ZELVC_VC1_H
#define ZELVC_VC1_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Coefficient blocks throughout are signed 16-bit values, row by row, with a row step in bytes of any sign
 * (odd steps allowed); row = vertical frequency, column = horizontal frequency. Only the block's own
 * width x height values are read and written, never the bytes between rows. In-place forms read every value
 * they need before writing it; source and destination of the other forms must not overlap. */

/* ---- Inverse quantisation (SMPTE 421M 8.1.3.8) ----
 *
 * quantTimes2 is the double quantiser 2 MQUANT + HALFQP (2..62 in a conforming stream), taken as unsigned
 * and not checked; h = quantTimes2 >> 1 (MQUANT). Each coefficient c becomes
 *   uniform      c * quantTimes2
 *   non-uniform  c * quantTimes2 + sign(c) * h      (sign(0) = 0)
 * in 32-bit arithmetic, of which the low 16 bits are stored: nothing saturates, a result outside the 16-bit
 * range wraps. Intra blocks are 8x8 and keep their DC (the first value of the first row) as it is: in place
 * it is left alone, to a destination it is copied. Inter blocks are blockSize.height rows (4 or 8) of
 * blockSize.width values (4 or 8).
 *
 * *pNonzeroSize receives the nonzero region, the smallest top-left corner outside which every value counts
 * as zero: width = 1 + the last column holding a nonzero, height = 1 + the last such row, 0 x 0 when there
 * is none. A value counts as zero when its stored result is 0, except in the two inter forms with a
 * destination, where it counts as zero when its source is 0 (the two differ only where a product wraps to
 * 0). The intra DC always counts as nonzero, so an intra region is at least 1 x 1.
 *
 * Statuses, checked in this order before anything is written: StatusNullPointer (pBlock, or pSource, pDest,
 * then pNonzeroSize); inter forms: StatusBadSize if blockSize.height, then blockSize.width, is not 4 or 8;
 * else StatusOk. */
ZELVC_API ZelStatus zeliQuantInvIntraUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                          Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvIntraUniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                         int32_t destStep, int32_t quantTimes2, Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvIntraNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                             Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvIntraNonuniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                            int32_t destStep, int32_t quantTimes2, Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvInterUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                          Size blockSize, Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvInterUniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                         int32_t destStep, int32_t quantTimes2, Size blockSize,
                                                         Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvInterNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                             Size blockSize, Size* pNonzeroSize);
ZELVC_API ZelStatus zeliQuantInvInterNonuniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                            int32_t destStep, int32_t quantTimes2, Size blockSize,
                                                            Size* pNonzeroSize);

/* ---- Inverse transforms (SMPTE 421M 8.1.3.10 to 8.1.3.12) ----
 *
 * Dequantised coefficients D of a W x H block (8x8, 8x4 = 8 wide and 4 tall, 4x8, 4x4) become residuals R
 * with the standard's matrices T8 and T4 (row k = basis function k):
 *   E[r][n] = (sum over k of D[r][k] TW[k][n] + 4) >> 3
 *   R[m][n] = (sum over k of TH[k][m] E[k][n] + 64 + c(m)) >> 7,  c(m) = 1 for m >= 4 when H is 8, else 0,
 * in 32-bit arithmetic (no 16-bit input overflows it) with arithmetic shifts; the low 16 bits of R are
 * stored, nothing is clamped.
 *
 * nonzeroSize is the region reported by the inverse quantiser; its members are compared as signed values.
 * Width and height at most 1 transforms the DC alone; 8x8 and 4x4 blocks also have a 2x2-corner path (both
 * at most 2) and 8x8 a 4x4-corner path (both at most 4); anything else transforms the whole block. A path
 * reads only its corner and gives exactly the full transform of the block with the values outside the corner
 * taken as zero. Every path writes all W x H residuals.
 *
 * Statuses: StatusNullPointer (pBlock, or pSource then pDest), else StatusOk. */
ZELVC_API ZelStatus zeliTransform8x8Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform8x8Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform8x4Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform8x4Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform4x8Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform4x8Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform4x4Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize);
ZELVC_API ZelStatus zeliTransform4x4Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep, Size nonzeroSize);

/* ---- Forward quantisation ----
 *
 * Replaces each coefficient c by its level, with q = quantTimes2 and h = q >> 1:
 *   uniform      c / q, truncated toward zero
 *   non-uniform  0 when |c| <= h, else sign(c) floor((|c| - h) / q)
 * exact for every 16-bit c. Intra blocks are 8x8 and their DC is left as it is; inter blocks are
 * blockSize.height rows (4 or 8) of blockSize.width values (4 or 8).
 *
 * Statuses, checked in this order before anything is written: StatusNullPointer; StatusOutOfRange if
 * quantTimes2 is outside 2..62; inter forms: StatusBadSize if blockSize.height, then blockSize.width, is not
 * 4 or 8; else StatusOk. */
ZELVC_API ZelStatus zeliQuantIntraUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2);
ZELVC_API ZelStatus zeliQuantIntraNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2);
ZELVC_API ZelStatus zeliQuantInterUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                       Size blockSize);
ZELVC_API ZelStatus zeliQuantInterNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                          Size blockSize);

/* ---- Forward transforms ----
 *
 * Residuals x of a W x H block become coefficients y with the forward matrices F8 and F4, the inverse
 * matrices scaled to unit norm in fixed point: F8[k][n] = round(T8[k][n] 2^21 / Nk), F4[k][n] =
 * round(T4[k][n] 2^20 / Nk), Nk the sum of squares of row k (so F8 row 1 is 29026, 27212, 16327, 7257,
 * -7257, ...). With sw = 12 (W = 8) or 11 (W = 4) and sh = 20 (H = 8) or 19 (H = 4):
 *   t[r][k] = (sum over n of FW[k][n] x[r][n] + 2^(sw - 1)) >> sw,   stored as its low 16 bits
 *   y[k][c] = (sum over m of FH[k][m] t[m][c] + 2^(sh - 1)) >> sh,   stored as its low 16 bits
 * in wrapping 32-bit arithmetic; for residuals in -256..255 nothing wraps. The inverse transforms above
 * bring the coefficients back to the residuals up to rounding.
 *
 * Statuses: StatusNullPointer (pBlock, or pSource or pDest), else StatusOk. */
ZELVC_API ZelStatus zeliTransform8x8Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep);
ZELVC_API ZelStatus zeliTransform8x8Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep);
ZELVC_API ZelStatus zeliTransform8x4Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep);
ZELVC_API ZelStatus zeliTransform8x4Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep);
ZELVC_API ZelStatus zeliTransform4x8Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep);
ZELVC_API ZelStatus zeliTransform4x8Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep);
ZELVC_API ZelStatus zeliTransform4x4Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep);
ZELVC_API ZelStatus zeliTransform4x4Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                    int32_t destStep);

/* ---- Quarter-sample interpolation (SMPTE 421M 8.3.6.5) ----
 *
 * The argument record of both interpolations; the caller fills it and the operations only read it. Its
 * first eight fields are laid out as those of ZelInterpolateParams_16u (with 8-bit samples).
 *   pSource     the reference sample at the whole-sample part of the motion vector
 *   sourceStep  bytes between reference rows, any sign
 *   pDest       the first sample of the prediction block; destStep bytes between its rows, any sign
 *   fracX/Y     the motion vector's quarter-sample fractions, 0..3
 *   width, height  the block size in samples
 *   roundMode   VC-1's rounding control (RND), 0 or 1
 * The reference and the destination must not overlap. No edge is replicated: the caller provides every
 * reference sample that an operation states it reads. */
typedef struct ZelInterpolateQPParamsVc1 {
  const uint8_t* pSource;
  int32_t sourceStep;
  uint8_t* pDest;
  int32_t destStep;
  int32_t fracX;
  int32_t fracY;
  int32_t width;
  int32_t height;
  int32_t roundMode;
} ZelInterpolateQPParamsVc1;

/* Bicubic interpolation of an 8x8, 16x8 (16 wide, 8 tall) or 16x16 block. The taps at offsets -1, 0, 1, 2
 * along a direction are, for fraction 1: -4, 53, 18, -3; 2: -1, 9, 9, -1; 3: -3, 18, 53, -4. With r the
 * roundMode, P the reference around pSource and V, S the vertical and horizontal tap sums:
 *   fracX 0, fracY 0   P(x, y)
 *   fracX 0            clamp((V + 2^(s-1) - 1 + r) >> s)     s = 6 for fractions 1 and 3, 4 for 2
 *   fracY 0            clamp((S + 2^(s-1) - r) >> s)
 *   both               T = (V + 2^(s2-1) - 1 + r) >> s2 over the columns -1 .. W + 1, then
 *                      clamp((horizontal tap sum of T + 64 - r) >> 7); s2 = 1 when both fractions are 2,
 *                      5 when both are odd, 3 otherwise
 * in 32-bit arithmetic, clamp to 0..255. roundMode enters at its full value (the sums are exact for any
 * roundMode). Reads rows -1 .. H + 1 when fracY is nonzero (else 0 .. H - 1) and columns -1 .. W + 1 when
 * fracX is nonzero (else 0 .. W - 1) of the reference; writes the W x H block.
 * Statuses, in this order, before anything is read or written: StatusNullPointer (pParams, pSource, pDest);
 * StatusBadSize if the block is not 8x8, 16x8 or 16x16; StatusBadMode if a fraction is outside 0..3; else
 * StatusOk. */
ZELVC_API ZelStatus zeliInterpolateQPBicubic_VC1_8u_C1R(const ZelInterpolateQPParamsVc1* pParams);

/* Bilinear interpolation of a 4x4, 8x4 (8 wide, 4 tall), 8x8 or 16x16 block. The fractions count modulo 4
 * (fx = fracX & 3, fy = fracY & 3) and only bit 0 of roundMode (rnd). With a, b, c, d the reference samples
 * (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1):
 *   ((4 - fx)(4 - fy) a + fx (4 - fy) b + (4 - fx) fy c + fx fy d + 8 - rnd) >> 4,
 * which never leaves 0..255. Reads rows 0 .. H (0 .. H - 1 when fy is 0) and columns 0 .. W (0 .. W - 1
 * when fx is 0) of the reference; writes the W x H block.
 * Statuses, in this order, before anything is read or written: StatusNullPointer (pParams, pSource, pDest);
 * StatusBadSize if the block is none of the four; else StatusOk. */
ZELVC_API ZelStatus zeliInterpolateQPBilinear_VC1_8u_C1R(const ZelInterpolateQPParamsVc1* pParams);

/* ---- Range mapping (SMPTE 421M 8.1.1.4) ----
 *
 * Expands a reduced-range plane region, luma or chroma, with the range-mapping value R (RANGE_MAPY or
 * RANGE_MAPUV, 0..7) of that plane: each sample s becomes clamp((((s - 128) (R + 9) + 4) >> 3) + 128) in
 * 0..255. Reads and writes size.width x size.height samples; steps in bytes, any sign. The destination may
 * be the source region itself (same pointer and step), but must not overlap it otherwise.
 * Statuses, in this order, before anything is written: StatusNullPointer; StatusOutOfRange if rangeValue is
 * outside 0..7; else StatusOk (a width or height below 1 writes nothing). */
ZELVC_API ZelStatus zeliRangeMapping_VC1_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                int32_t destStep, Size size, int32_t rangeValue);

/* ---- Overlap smoothing (SMPTE 421M 8.5) ----
 *
 * Smooths the edge between two intra 8x8 blocks from their 16-bit reconstructed values and writes 8-bit
 * picture samples. A line is the four values across the edge, x0 x1 | x2 x3: one row of a vertical edge,
 * one column of a horizontal edge. pBefore points at x0 of line 0 (two columns left of, or two rows above,
 * the edge), pAfter at x2 (the first value right of or below it), pDest at the picture sample of x2. With
 * (r0, r1) = (4, 3) on even lines and (3, 4) on odd ones:
 *   y0 = (7 x0 + x3 + r0) >> 3            y1 = (-x0 + 7 x1 + x2 + x3 + r1) >> 3
 *   y2 = (x0 + x1 + 7 x2 - x3 + r0) >> 3  y3 = (x0 + 7 x3 + r1) >> 3
 * in 32-bit arithmetic, written clamped to 0..255 at the picture positions of x0 .. x3. The vertical-edge
 * operations also store y0 .. y3 over x0 .. x3 (their low 16 bits), and clamp the stored values; the
 * horizontal ones leave the sources alone. Smooth a region's vertical edges before its horizontal ones.
 * Steps are in bytes, any sign; the 16-bit sources' steps are halved (toward zero) to a count of values.
 * Statuses: StatusNullPointer if pBefore, pAfter or pDest is null, else as stated per operation. */

/* An edge 8 lines long between chroma blocks. StatusOk. */
ZELVC_API ZelStatus zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(int16_t* pBefore, int32_t beforeStep, int16_t* pAfter,
                                                              int32_t afterStep, uint8_t* pDest, int32_t destStep);
ZELVC_API ZelStatus zeliSmoothingChroma_HorEdge_VC1_16s8u_C1R(const int16_t* pBefore, int32_t beforeStep,
                                                              const int16_t* pAfter, int32_t afterStep, uint8_t* pDest,
                                                              int32_t destStep);

/* An edge 16 lines long between luma macroblocks. edgeMask selects its halves: a half is smoothed when
 * either of its bits is set, bits 0 and 1 for lines 0..7, bits 2 and 3 for lines 8..15 (columns of a
 * horizontal edge, picture rows of a vertical one); 0 smooths nothing and returns StatusOk.
 * On a vertical edge fieldMode gives the row order of the two macroblocks: ZelVc1BothFrame, ZelVc1RightField
 * (left in frame, right in field order), ZelVc1LeftField, ZelVc1BothField. A block in field order holds the
 * even picture rows in its rows 0..7 and the odd ones in 8..15; the destination is in picture order, and line
 * n is picture row n. In the modes with a field-order block any nonzero edgeMask smooths all 16 rows.
 * Statuses: StatusNullPointer; StatusOk if edgeMask is 0; StatusBadMode if fieldMode is outside 0..3 (nothing
 * written); else StatusOk. */
enum { ZelVc1FirstHalf = 3, ZelVc1SecondHalf = 12 }; /* edgeMask: lines 0..7, lines 8..15 */
enum { ZelVc1BothFrame = 0, ZelVc1RightField = 1, ZelVc1LeftField = 2, ZelVc1BothField = 3 };

ZELVC_API ZelStatus zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(const int16_t* pBefore, int32_t beforeStep,
                                                            const int16_t* pAfter, int32_t afterStep, uint8_t* pDest,
                                                            int32_t destStep, int32_t edgeMask);
ZELVC_API ZelStatus zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(int16_t* pBefore, int32_t beforeStep, int16_t* pAfter,
                                                            int32_t afterStep, uint8_t* pDest, int32_t destStep,
                                                            int32_t fieldMode, int32_t edgeMask);

/* ---- In-loop deblocking (SMPTE 421M 8.6) ----
 *
 * Filters one block edge of an 8-bit picture in place: 16 lines for luma, 8 for chroma, a line being the
 * eight samples P1 .. P8 across the edge (a column of a horizontal edge, a row of a vertical one), P4 and P5
 * next to it. pEdge is P5 of line 0: the first sample below a horizontal edge, or right of a vertical one, in
 * its top row; step is in bytes, any sign. Only P4 and P5 change. A line passes when, in 32-bit arithmetic
 * with >> rounding down and / truncating,
 *   clip = (P4 - P5) / 2 is not 0,  a0 = (2 (P3 - P6) - 5 (P4 - P5) + 4) >> 3 has |a0| < pictureQuant, and
 *   a3 = min(|a1|, |a2|) < |a0|, with a1 = (2 (P1 - P4) - 5 (P2 - P3) + 4) >> 3, a2 = (2 (P5 - P8) - 5 (P6 - P7)
 *   + 4) >> 3;
 * then d = 5 (sign(a0) a3 - a0) / 8, and where d and clip are nonzero with one sign P4 loses and P5 gains d
 * (clip when |d| > |clip|). Each group of four lines is filtered only when its third line passes (PQUANT 0 or
 * below passes nothing), and then each of its lines passes or not on its own. disableMask leaves groups
 * alone: luma group i when bit i is set, chroma group 0 when bit 0 or 1 is, group 1 when bit 2 or 3 is.
 * Reads lines P1 .. P8 of the edge's lines, that is 4 rows (columns) before the edge and 4 after.
 * Statuses: StatusNullPointer if pEdge is null, else StatusOk. */
ZELVC_API ZelStatus zeliFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                                 int32_t disableMask);
ZELVC_API ZelStatus zeliFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                                 int32_t disableMask);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                                   int32_t disableMask);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                                   int32_t disableMask);

#ifdef __cplusplus
}
#endif

#endif
