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

/* ---- Averaging and residual addition (8-bit samples, 16-bit signed residuals) ----
 *
 * The half-sample operations predict P from pRef or pSrc (the reference sample at the vector's full-sample
 * position) exactly as the half-sample copies do, with hpFlags and roundMode; the copies' comment gives the
 * formulas and the source area read. Residual rows hold 8 values and lie residualStep bytes apart. All
 * steps are in bytes, any sign. Each destination sample is written once; the bytes between rows are not
 * touched. Sources must not overlap the destination block except where the operation works in place.
 * Statuses: StatusNullPointer if any pointer is null (nothing is written), else StatusOk.
 *
 * The residual additions form the sum in 16-bit two's complement and then clamp it to 0..255:
 * Clamp(Wrap16(P + R)). They are exact clamped sums for residuals up to 32767 - 255; a residual of 32767
 * added to 1 wraps and gives 0. */

/* 8x8: pDst = Clamp(Wrap16(P + residual)). */
ZELVC_API ZelStatus zeliAdd8x8HP_16s8u_C1RS(const int16_t* pResidual, int32_t residualStep, const uint8_t* pRef,
                                            int32_t refStep, uint8_t* pDst, int32_t dstStep, int32_t hpFlags,
                                            int32_t roundMode);
/* 8x8 in place: D = Clamp(Wrap16(D + residual)). */
ZELVC_API ZelStatus zeliAdd8x8_16s8u_C1IRS(const int16_t* pResidual, int32_t residualStep, uint8_t* pSrcDst,
                                           int32_t srcDstStep);
/* 8x8 in place: D = Clamp(Wrap16(D + value)). */
ZELVC_API ZelStatus zeliAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t srcDstStep);

/* In place: D = (S + D + 1) >> 1, S from pSrc. */
ZELVC_API ZelStatus zeliAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                             int32_t srcDstStep);
ZELVC_API ZelStatus zeliAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
/* pDst = (S1 + S2 + 1) >> 1. */
ZELVC_API ZelStatus zeliAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                            int32_t src2Step, uint8_t* pDst, int32_t dstStep);
ZELVC_API ZelStatus zeliAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                          int32_t src2Step, uint8_t* pDst, int32_t dstStep);
/* In place: D = (P + D + 1) >> 1, P predicted from pSrc. The average always rounds up; roundMode rounds only
 * P, so this is not one rounded sum of all the samples. */
ZELVC_API ZelStatus zeliInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                        int32_t srcDstStep, int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                       int32_t srcDstStep, int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                      int32_t srcDstStep, int32_t hpFlags, int32_t roundMode);
ZELVC_API ZelStatus zeliInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                      int32_t srcDstStep, int32_t hpFlags, int32_t roundMode);

/* ---- The position code of the metrics and prediction errors ----
 *
 * hpMode places the prediction relative to the reference pointer: bit 3 halfway to the next column, bit 2
 * halfway to the next row, both the centre of four samples; every other bit is ignored (any value is
 * accepted). Not the order of the copies' hpFlags. With a = (x, y), b = (x + 1, y), c = (x, y + 1),
 * d = (x + 1, y + 1) of the reference, rounding halves up, the prediction p is
 *   0: a;  ZelHalfModeVertical: (a + c + 1) >> 1;  ZelHalfModeHorizontal: (a + b + 1) >> 1;
 *   ZelHalfModeBoth: (a + b + c + d + 2) >> 2 (from the exact sum, not from two averages).
 * The reference is read over the block plus one column when bit 3 is set and one row when bit 2 is. */
enum { ZelHalfModeVertical = 4, ZelHalfModeHorizontal = 8, ZelHalfModeBoth = 12 };

/* ---- Prediction errors (8-bit samples, 16-bit results) ----
 *
 * One reference: pDiff = S - P for each sample of the block, P predicted from pRef at hpMode with the
 * rounding term r = roundMode: P = (two samples + 1 - r) / 2 or (four samples + 2 - r) / 4. roundMode 0
 * rounds halves up and 1 down; P is then in 0..255 and each difference exact in -255..255. Any other value
 * enters the formulas whole, in 32-bit arithmetic with the quotient truncated toward zero, and the stored
 * values are the low 16 bits of P and S - P. When pPred is not null, P is stored there too (predStep is not
 * read otherwise).
 * Two references (B): pDiff = S - ((PF + PB + 1) >> 1), PF from pRefF at hpModeF and PB from pRefB at
 * hpModeB, both rounded by roundMode as above; the mean rounds up whatever roundMode is.
 * Steps are in bytes, any sign, also for the 16-bit outputs. pDiff and pPred get width x height values and
 * nothing between their rows. Statuses: StatusNullPointer if pSrc, pRef (pRefF, pRefB) or pDiff is null,
 * before anything is read or written; else StatusOk. */
ZELVC_API ZelStatus zeliGetDiff16x16_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                              int32_t refStep, int16_t* pDiff, int32_t diffStep, int16_t* pPred,
                                              int32_t predStep, int32_t hpMode, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff16x8_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                             int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep,
                                             int32_t hpMode, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x16_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                             int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep,
                                             int32_t hpMode, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x8_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep,
                                            int32_t hpMode, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep,
                                            int32_t hpMode, int32_t roundMode);
/* Always the full-sample difference S - R: pPred, predStep, hpMode and roundMode are not read. */
ZELVC_API ZelStatus zeliGetDiff4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep,
                                            int32_t hpMode, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff16x16B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                               int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                               int32_t refStepB, int32_t hpModeB, int16_t* pDiff, int32_t diffStep,
                                               int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff16x8B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                              int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB,
                                              int32_t hpModeB, int16_t* pDiff, int32_t diffStep, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x16B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                              int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB,
                                              int32_t hpModeB, int16_t* pDiff, int32_t diffStep, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x8B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                             int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB,
                                             int32_t hpModeB, int16_t* pDiff, int32_t diffStep, int32_t roundMode);
ZELVC_API ZelStatus zeliGetDiff8x4B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                             int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB,
                                             int32_t hpModeB, int16_t* pDiff, int32_t diffStep, int32_t roundMode);

/* ---- Subtraction and difference sums (16-bit signed differences) ----
 *
 * d = A - B of the first block (pSrc1, pSrc) and the second (pSrc2, pPred). For 8-bit samples d is exact
 * (-255..255); for 16-bit samples it is taken modulo 65536 as a signed 16-bit value, exact when the two
 * samples differ by at most 32767 (always for samples of up to 15 bits). Steps are in bytes, any sign.
 * Statuses: StatusNullPointer if a pointer other than pDiff of the sums is null, before anything is read or
 * written; else StatusOk. */

/* pDiff rows (diffStep bytes apart) get the block's differences; nothing between the rows is written. */
ZELVC_API ZelStatus zeliSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                           int32_t src2Step, int16_t* pDiff, int32_t diffStep);
ZELVC_API ZelStatus zeliSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                         int16_t* pDiff, int32_t diffStep);
ZELVC_API ZelStatus zeliSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                         int16_t* pDiff, int32_t diffStep);
ZELVC_API ZelStatus zeliSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                          int32_t src2Step, int16_t* pDiff, int32_t diffStep);
ZELVC_API ZelStatus zeliSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                          int32_t src2Step, int16_t* pDiff, int32_t diffStep);
/* As zeliSub8x8_8u16s_C1R, and *pSAD = the sum of |d| over the block, 0..16320. */
ZELVC_API ZelStatus zeliSubSAD8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                            int32_t src2Step, int16_t* pDiff, int32_t diffStep, int32_t* pSAD);

/* For each 4x4 sub-block k in raster order (16 of a 16x16 block, 4 of an 8x8 one), pSums[k] = the sum of
 * its 16 differences: exact for 8-bit samples (-4080..4080); for 16-bit samples the sum of the wrapped
 * differences. When pDiff is not null it gets the differences packed by sub-block: value i (raster order
 * within the sub-block) of sub-block k at pDiff[16 k + i], 256 or 64 values. The 16-bit forms clear bit 0 of
 * both steps (35 acts as 34). */
ZELVC_API ZelStatus zeliSumsDiff16x16Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                        int32_t predStep, int16_t* pSums, int16_t* pDiff);
ZELVC_API ZelStatus zeliSumsDiff8x8Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                      int32_t predStep, int16_t* pSums, int16_t* pDiff);
ZELVC_API ZelStatus zeliSumsDiff16x16Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                          int32_t predStep, int32_t* pSums, int16_t* pDiff);
ZELVC_API ZelStatus zeliSumsDiff8x8Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                        int32_t predStep, int32_t* pSums, int16_t* pDiff);

/* ---- SAD and SSD at half-sample positions ----
 *
 * The sum over the block of |S - p| (SAD) or (S - p)^2 (SSD), p predicted from pRef at hpMode (see the
 * position code above), written once to *pSAD or *pSSD. Steps are in bytes, any sign, also for 16-bit
 * samples. 8-bit results are exact: SAD up to 65280 (16x16), SSD up to 4,161,600 (8x8).
 * 16-bit samples: the prediction sums saturate at 65535 before the shift (exact for samples up to 32767, or
 * 16383 at ZelHalfModeBoth), and each |S - p| is added as a signed 16-bit value (d - 65536 from 32768 on),
 * so the result is the exact SAD whenever every |S - p| is at most 32767, and can be negative beyond.
 * Statuses: StatusNullPointer if pSrc, pRef or the result pointer is null, before anything is read; else
 * StatusOk. */
ZELVC_API ZelStatus zeliSAD16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                       int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSAD, int32_t hpMode);
/* Always at the full-sample position: hpMode is not read. */
ZELVC_API ZelStatus zeliSAD4x4_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                     int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD16x16_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                            int32_t refStep, int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD8x8_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSSD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSSD, int32_t hpMode);
ZELVC_API ZelStatus zeliSSD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSSD, int32_t hpMode);

/* The SSD of a 16x16 block, as zeliSSD8x8_8u32s_C1R (note hpMode before the result pointer); up to
 * 16,646,400. */
ZELVC_API ZelStatus zeliSqrDiff16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t hpMode, int32_t* pSSD);
/* The SSD of a 16x16 block against p = (pF + pB + 1) >> 1, pF predicted from pRefF at hpModeF and pB from
 * pRefB at hpModeB. Statuses: StatusNullPointer if pSrc, pRefF, pRefB or pSSD is null; else StatusOk. */
ZELVC_API ZelStatus zeliSqrDiff16x16B_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                            int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB,
                                            int32_t hpModeB, int32_t* pSSD);

/* ---- Sub-block SADs and frame/field SAD of 16x16 blocks ----
 *
 * Sub-block SADs, always at the full-sample position (the sixth argument is not read): the SAD of each 4x4
 * sub-block (16 results, raster order: sub-block k at columns 4 (k mod 4), rows 4 (k div 4)) or each 8x8
 * sub-block (4 results: top-left, top-right, bottom-left, bottom-right) of S against the reference. The
 * 8-bit forms are exact. The 16-bit forms take each S - R modulo 65536 as a signed 16-bit value and add its
 * magnitude, so each result is exact whenever every |S - R| is at most 32768 (all samples of up to 15
 * bits); they clear bit 0 of both steps. The reference is read over the 16x16 block only.
 * Statuses: StatusNullPointer if pSrc, pRef or pSAD is null, before anything is read; else StatusOk. */
ZELVC_API ZelStatus zeliSAD16x16Blocks4x4_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD16x16Blocks8x8_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD16x16Blocks4x4_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t hpMode);
ZELVC_API ZelStatus zeliSAD16x16Blocks8x8_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t hpMode);

/* Of the 16 lines P(y) of one block: *pFrameSAD = the sum of |P(x, y) - P(x, y + 1)| over the adjacent pairs
 * within each half (y = 0..6 and 8..14; the pair 7-8 is not counted), *pFieldSAD = the sum of
 * |P(x, y) - P(x, y + 2)| for y = 0..13. 8-bit: exact, up to 57120 each. Signed 16-bit: each term is the
 * magnitude of the difference taken modulo 65536 as a signed 16-bit value, and the terms add modulo 65536,
 * so each result (0..65535) is the exact sum when no |a - b| exceeds 32768 and the sum is below 65536.
 * Statuses: StatusNullPointer if pSrc, pFrameSAD or pFieldSAD is null; else StatusOk. */
ZELVC_API ZelStatus zeliFrameFieldSAD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                     int32_t* pFieldSAD);
ZELVC_API ZelStatus zeliFrameFieldSAD16x16_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                      int32_t* pFieldSAD);

/* ---- Block statistics ----
 *
 * Steps are in bytes, any sign. S is the sum of the block's values and Q the sum of their squares.
 * Statuses: StatusNullPointer at the first null pointer, before anything is written; else StatusOk. */

/* *pDst = the sum of |p - m| over the block, m the mean rounded half up ((S + 128) >> 8, (S + 32) >> 6). */
ZELVC_API ZelStatus zeliMeanAbsDev16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pDst);
ZELVC_API ZelStatus zeliMeanAbsDev8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pDst);
/* *pVar = Q - floor(S^2 / 256): 256 times the variance, rounded up, 0..4,161,600. */
ZELVC_API ZelStatus zeliVariance16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar);
/* *pVar = trunc((64 Q - S^2) / 4096), the variance rounded down, and *pSum = S (not divided). VarSum and
 * VarMean are the same operation. The 16-bit forms read signed values and are exact while Q is below 2^31
 * (all values within -5792..5792); beyond, Q is taken modulo 2^32 as a signed value in the same formula. */
ZELVC_API ZelStatus zeliVarSum8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZELVC_API ZelStatus zeliVarSum8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZELVC_API ZelStatus zeliVarMean8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZELVC_API ZelStatus zeliVarMean8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);

/* Per 8x8 sub-block k of a 16x16 (k: top-left, top-right, bottom-left, bottom-right) or 16x8 (left, right)
 * block, with p predicted from pRef at hpMode (see the position code above; halves round up) and pSrcSum[k]
 * the caller's sum of the sub-block's 64 source samples (as zeliVarSum8x8_8u32s_C1R gives it; used as it
 * is): pMean[k] = mean = trunc((pSrcSum[k] - sum of p) / 8), 8 times the mean difference, and pVar[k] =
 * trunc((sum of (S - p)^2 - mean^2) / 64) when that sum exceeds mean^2, else 0; 32-bit arithmetic, wrapping.
 * pSrcSum must not overlap pVar or pMean. Null tests: pSrc, pRef, pSrcSum, pVar, pMean. */
ZELVC_API ZelStatus zeliVarMeanDiff16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                   int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                   int32_t* pMean, int32_t hpMode);
ZELVC_API ZelStatus zeliVarMeanDiff16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                  int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                  int32_t* pMean, int32_t hpMode);

/* *pFlag = 1 when more than maxCount of the 225 positions x, y in 0..14 have |p(x, y) - p(x + 1, y)| or
 * |p(x, y) - p(x, y + 1)| above threshold, else 0. 8-bit: unsigned comparisons, so threshold 255 counts
 * nothing. 16-bit: the sample step is srcStep >> 1 (arithmetic), and the differences (0..65535) and the
 * count compare as signed 32-bit values with threshold and maxCount: a negative threshold counts every
 * position, a negative maxCount always gives 1. */
ZELVC_API ZelStatus zeliEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t threshold,
                                                uint8_t maxCount, uint8_t* pFlag);
ZELVC_API ZelStatus zeliEdgesDetect16x16_16u_C1R(const uint16_t* pSrc, int32_t srcStep, int32_t threshold,
                                                 int32_t maxCount, uint32_t* pFlag);
/* *pCount = the number of zeros among the 64 consecutive values at pSrc. */
ZELVC_API ZelStatus zeliCountZeros8x8_16s_C1(const int16_t* pSrc, int32_t* pCount);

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
