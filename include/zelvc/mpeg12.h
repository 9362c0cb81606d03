/* MPEG-1 and MPEG-2: block decoding and reconstruction, the transposed inverse DCT, quantisation and the MC family of
 * motion compensation. */
#ifndef ZELVC_MPEG12_H
#define ZELVC_MPEG12_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== The inverse DCT of transposed coefficient blocks ====
 *
 * Turns 64 dequantised coefficients into an 8x8 block. The coefficients are transposed: element 8r + c holds
 * horizontal frequency r and vertical frequency c (a decoder writing through a transposed scan produces
 * this). lastPos, the scan position of the last nonzero coefficient, picks the path: above 9 the full
 * transform; 1..9 the transform of the top-left 4x4 coefficients alone (exact when every nonzero
 * coefficient lies there, as up to position 9 of the zigzag and alternate scans); 0 the DC alone, src[0] / 8
 * truncated toward zero, in all 64 positions; below 0 the DC alone for the 8u forms and a zero block for the
 * 16s forms. lastPos is not checked.
 *
 * The transform is two separable passes of 32-bit fixed-point arithmetic with c_k = floor(65536 cos(k pi/16)),
 * wrapping, the first rounding with (y + 0x8000) >> 16 and the second with (y + 0x28000) >> 18. The bias of
 * the second pass adds one eighth of a unit to the exact half, so against a double-precision transform the
 * results are high by about 0.1 on average: less accurate than the MPEG standards ask of an IDCT, and kept
 * because existing streams and encoders match these exact integers. The DC-only path truncates: a lone DC of
 * 4 gives 0 there and 1 on the other paths.
 *
 * Outputs are clamped: the 8u forms to 0..255, the 16s forms to -256..255. Row y of the output starts
 * y x dstStep bytes after pDst; the two-plane forms put the U block in the even values of each row and the V
 * block in the odd ones (each with its own lastPos). Reads the 64 coefficients (the reduced path only the
 * top-left 4x4); writes 8 rows of 8 values (two-plane: 16), rows at least that wide.
 * Statuses: StatusNullPointer if a source or pDst is null; StatusBadStep if dstStep is below 1; StatusOk. */
ZELVC_API ZelStatus zeliDCT8x8Inv_AANTransposed_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep,
                                                          int32_t lastPos);
ZELVC_API ZelStatus zeliDCT8x8Inv_AANTransposed_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep,
                                                        int32_t lastPos);
ZELVC_API ZelStatus zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst,
                                                            int32_t dstStep, int32_t lastPosU, int32_t lastPosV);
ZELVC_API ZelStatus zeliDCT8x8Inv_AANTransposed_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst,
                                                          int32_t dstStep, int32_t lastPosU, int32_t lastPosV);

/* ==== MPEG-1 and MPEG-2 block reconstruction from a word bitstream ====
 *
 * Decodes the coefficients of one 8x8 block and dequantises them: pCoeffs (64 signed 16-bit values) is
 * cleared, then each coefficient is written at pScan[p] (64 element indices 0..63, the caller's scan and
 * orientation; a transposed scan gives the layout of the inverse DCT above; only the low 6 bits of an entry
 * are used) for its scan position p.
 * *pLastPos receives the last position decoded (the MPEG-2 non-intra form writes 1 for a block whose only
 * coefficient is at position 0).
 *
 * The bitstream is a word position (see vlc.h), advanced past the block. Tables are code tables built by
 * zeliHuffmanTableInitAlloc_32s (DC sizes: plain values) and zeliHuffmanRunLevelTableInitAlloc_32s (the
 * first-coefficient and AC tables: run-level leaves, the sign bit part of each code; run 254 ends the block,
 * run 255 is the escape, whose fields follow: MPEG-1 6 bits of run and 8 or 16 of level, MPEG-2 6 and 12).
 * Leaf levels are signed bytes, except in zeliReconstructDCTBlock_MPEG2_32s, which reads 16 bits. The
 * non-intra forms take '1s' as the first coefficient (run 0, level +1 or -1) before any table lookup.
 *
 * QP is the quantiser scale value and pQuantMatrix 64 weights W by element index (MPEG-2 non-intra: null for
 * 16 everywhere); neither is checked. In 32-bit arithmetic with truncating division, each level l becomes
 * MPEG-1 intra (2 l QP W) / 16, MPEG-1 non-intra ((2 l + sign l) QP W) / 16, both then made odd towards zero;
 * MPEG-2 intra (2 l QP W) / 32, MPEG-2 non-intra ((2 l + sign l) QP W) / 32; all saturated to -2048..2047.
 * The intra DC: a size n from pDcSizeTable and n bits of differential (n above 32 is an invalid code).
 * MPEG-1: *pDcPred += 8 x differential (16-bit wrap) becomes coefficient 0. MPEG-2: *pDcPred += differential
 * and coefficient 0 = *pDcPred << (dcShift & 31), dcShift being 3 - intra_dc_precision; the intra DC is not
 * saturated. MPEG-2 forms end with mismatch control: if the sum of the 64 values is even, the lowest bit of
 * coefficient 63 is toggled.
 *
 * A block consumes at most 64 codes and one DC: with T the sum of a table's level bits, at most
 * D + 64 (T + 22) bits (MPEG-1) or D + 64 (T + 18) bits (MPEG-2), D the DC's size code and differential. A
 * lookup may reach up to T - 1 bits past a code's end, so the buffer must be readable up to the word after the
 * one that holds the block's last bit; nothing beyond that is read.
 * Statuses: StatusNullPointer if any pointer (or *ppStream) is null, pQuantMatrix only where required;
 * StatusBadMode if *pBitPos is outside 0..31 (nothing is read or written); StatusBadCode for an invalid DC size code or
 * a coefficient position past 63 (an overlong run, an invalid code, or a first code of run above 63): the coefficients
 * decoded so far stay, a decoded DC stays in coefficient 0 and *pDcPred, *pLastPos is not written, no mismatch control
 * is applied, and the position is left where the failing code ended; StatusOk. */
ZELVC_API ZelStatus zeliReconstructDCTBlockIntra_MPEG1_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                           const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                           const int32_t* pScan, int32_t QP,
                                                           const int16_t* pQuantMatrix, int16_t* pDcPred,
                                                           int16_t* pCoeffs, int32_t* pLastPos);
ZELVC_API ZelStatus zeliReconstructDCTBlockIntra_MPEG2_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                           const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                           const int32_t* pScan, int32_t QP,
                                                           const int16_t* pQuantMatrix, int16_t* pDcPred,
                                                           int32_t dcShift, int16_t* pCoeffs, int32_t* pLastPos);
ZELVC_API ZelStatus zeliReconstructDCTBlock_MPEG1_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                      const int32_t* pFirstTable, const int32_t* pAcTable,
                                                      const int32_t* pScan, int32_t QP, const int16_t* pQuantMatrix,
                                                      int16_t* pCoeffs, int32_t* pLastPos);
ZELVC_API ZelStatus zeliReconstructDCTBlock_MPEG2_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                      const int32_t* pFirstTable, const int32_t* pAcTable,
                                                      const int32_t* pScan, int32_t QP, const int16_t* pQuantMatrix,
                                                      int16_t* pCoeffs, int32_t* pLastPos);

/* ==== MPEG-2 quantisation and inverse quantisation of 8x8 blocks in place ====
 *
 * pSrcDst holds 64 signed 16-bit values: coefficients in and levels out (forward), levels in and coefficients
 * out (inverse). Weight tables use the block's own indices; nothing is reordered. QP is the quantiser scale
 * value (not its code) and is not range-checked: a negative QP flips the signs of the levels.
 *
 * Forward with reciprocal weights (pQuantMatrixInv, 64 floats 1/W, all read; the intra form ignores entry 0
 * whatever it holds): level = (c * (16.0 / QP)) * (1/W)[k] in
 * double precision in this order, clamped to -2047..2047 and then truncated toward zero; a NaN product gives
 * 0. The intra form quantises indices 1..63 only (the DC is left and not counted) and with a null
 * pQuantMatrixInv uses the reciprocals of the default intra matrix rounded to six decimals (1/19 as
 * 0.052632), so some exact multiples quantise one lower than exact division would give. The non-intra form
 * quantises all 64; with a null pQuantMatrixInv it multiplies by (QP / 2 + 65536) / QP and divides by 65536,
 * truncating (QP 1 or below passes the coefficients through), then clamps to -2047..2047.
 * *pCount receives the number of nonzero levels.
 * Statuses: StatusNullPointer if pSrcDst or pCount is null; StatusZeroQuant if QP is 0; StatusOk. */
ZELVC_API ZelStatus zeliQuantIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQuantMatrixInv,
                                                 int32_t* pCount);
ZELVC_API ZelStatus zeliQuant_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQuantMatrixInv,
                                            int32_t* pCount);

/* Inverse: intra levels l at 1..63 become (l * QP * W) / 16 and the DC is kept; non-intra levels at 0..63
 * become ((2 l + sign(l)) * QP * W) / 32, with W = 16 for a null pQuantMatrix. Products in 32-bit wrapping
 * arithmetic, divisions truncating, results saturated to -2048..2047. Then mismatch control: if the sum of
 * the 64 values is even, the lowest bit of value 63 is toggled.
 * Statuses: StatusNullPointer if pSrcDst (or, intra, pQuantMatrix) is null; StatusOk. */
ZELVC_API ZelStatus zeliQuantInvIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQuantMatrix);
ZELVC_API ZelStatus zeliQuantInv_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQuantMatrix);

/* ==== The MC family: motion compensation with a 16-bit residual ====
 *
 * Each operation predicts a block from one reference (pRef) or two (pRefF forward, pRefB backward) at a full-
 * or half-sample position, adds a block of signed 16-bit residuals and writes the sum clamped to 0..255.
 * The name gives the block as width in bytes by height in rows; UV blocks (and 16x4) are interleaved pairs of
 * chroma channels, whose horizontal neighbour is the byte two places on, each 16-byte row holding 8 samples
 * of each channel. All steps are in bytes and may be negative.
 *
 * hpMode: bits 3..2 alone count: 0 full sample, 4 vertical half (a, below), 8 horizontal half (a, right),
 * 12 both (the 2x2 square). roundMode 0 rounds half-sample averages up, 1 down: (a + b + 1 - m) >> 1 and
 * (s + 2 - m) >> 2 with s the exact sum of the four samples. The blocks 16 and 8 bytes wide use bit 0 of
 * roundMode only; the blocks 2 and 4 wide use the whole value m, dividing with truncation toward zero and
 * adding the residual to the unclamped prediction. Two references average their predictions as
 * (PF + PB + 1) >> 1 whatever roundMode says.
 *
 * Reads h rows of w bytes of each reference, one more row for the vertical and four-sample positions and
 * one (interleaved pairs: two) more byte per row for the horizontal and four-sample ones; h rows of w 16-bit
 * residuals; writes h rows of w destination bytes and nothing between them. The one-reference operations
 * may work in place (pDst = pRef with dstStep = refStep), and the two-reference ones with the destination
 * equal to either reference; the destination is never read otherwise.
 * Statuses: StatusNullPointer if a reference, pResidual or pDst is null; otherwise StatusOk. */
enum { ZelMcFull = 0, ZelMcVertical = 4, ZelMcHorizontal = 8, ZelMcBoth = 12, ZelMcRoundUp = 0, ZelMcRoundDown = 1 };

ZELVC_API ZelStatus zeliMC16x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                      int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                      int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                     int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x8UV_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                       int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                       int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                     int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                     int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC2x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);
ZELVC_API ZelStatus zeliMC2x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t hpMode,
                                    int32_t roundMode);

ZELVC_API ZelStatus zeliMC16x16B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                       int32_t refStepB, int32_t hpModeB, const int16_t* pResidual,
                                       int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                      int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                      uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x8BUV_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                        int32_t refStepB, int32_t hpModeB, const int16_t* pResidual,
                                        int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC16x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                      int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                      uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x16B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                      int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                      uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC8x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x8B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC4x2B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC2x4B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);
ZELVC_API ZelStatus zeliMC2x2B_8u_C1(const uint8_t* pRefF, int32_t refStepF, int32_t hpModeF, const uint8_t* pRefB,
                                     int32_t refStepB, int32_t hpModeB, const int16_t* pResidual, int32_t residualStep,
                                     uint8_t* pDst, int32_t dstStep, int32_t roundMode);

#ifdef __cplusplus
}
#endif

#endif
