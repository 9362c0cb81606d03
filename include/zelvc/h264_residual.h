/* H.264 residual coding and macroblock reconstruction: CAVLC, Exp-Golomb, transforms, quantisation, intra prediction.
 */
#ifndef ZELVC_H264_RESIDUAL_H
#define ZELVC_H264_RESIDUAL_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== CAVLC and Exp-Golomb coding, forward transforms and quantisation ==== */

/* ---- CAVLC residual block decoding (H.264 9.2) ----
 *
 * Each call decodes one residual block from a word bitstream (*ppStream, *pBitPos: see types.h) and appends
 * it to the caller's coefficient stream: when TotalCoeff is not 0 the block (16 coefficients in raster
 * order for a 4x4 block, 4 for 2x2 chroma DC in raster order, 8 for 2x4 chroma DC in raster order of 2
 * columns and 4 rows) is cleared, the levels are placed, and *ppCoeffs moves on by the block's size; with
 * TotalCoeff 0 neither the block nor *ppCoeffs is touched. *pTotalCoeff receives TotalCoeff. On success
 * the position is left just after the block.
 *
 * Code tables are VlcTables (vlc.h) built from the standard's code lists:
 *   coeff_token: run-level tables, the run TrailingOnes and the level TotalCoeff. The 4x4 decoders take
 *     three, ppCoeffTokenTables[0] for 0 <= nC < 2, [1] for 2 <= nC < 4, [2] for 4 <= nC < 8; nC >= 8 uses
 *     the 6-bit fixed-length code and no table. The chroma DC decoders take one (nC -1 or -2).
 *   total_zeros: plain tables indexed by TotalCoeff (entries 1 .. block size - 1 are read).
 *   run_before: plain tables indexed by zerosLeft (entries 1..14 for 4x4 blocks, 1..2 and 1..6 for the
 *     chroma DC blocks; the H.264 table for zerosLeft > 6 serves every index from 7).
 * The 16-bit 4x4 decoder takes total_zeros and run_before from leaf bits 8..15, the others from bits 8..31.
 * pScan (4x4 only) gives for each scan position 0..15 the raster index of its coefficient; only its low 4
 * bits are used. maxCoeffs is 16 for a whole block and 15 for an AC block, whose coefficients take scan
 * positions 1..15 (all 16 are cleared all the same).
 *
 * Levels: the 32-bit 4x4 decoder stores -32768..32768 (an escape's level code is taken modulo 65536); the
 * 16-bit decoders store the low 16 bits of the level (the 16-bit 4x4 decoder of the full level code, the
 * chroma DC ones of the code taken modulo 65536); the 32-bit chroma DC decoders store that 16-bit value
 * sign-extended. level_prefix is decoded up to 26, every level code that fits 32 bits.
 *
 * A run_before longer than the zeros left leaves the zeros left as they were. The 16-bit 2x2 chroma DC
 * decoder decodes the coeff_tokens 1 and 01 and the total_zeros after 1 with the fixed codes of H.264 tables
 * 9-5 and 9-9 whatever its tables hold; for those two tokens it does not look at its tables, and for the
 * token 01 (no coefficients) not at ppCoeffs either.
 *
 * Reading: a call reads the words that hold the block's bits and at most the one word after them, so the
 * buffer must hold one readable word past the data. With the standard's tables a 4x4 block spans at most
 * 816 bits, a 2x2 chroma DC block 208 and a 2x4 one 413; a call therefore reads at most 28, 8 and 15 words
 * from *ppStream.
 *
 * Statuses, in order: StatusNullPointer if an argument pointer, *ppStream or *ppCoeffs is null (the 16-bit
 * 2x2 decoder: see above); StatusOutOfRange (4x4) if maxCoeffs is not 15 or 16 or nC is negative;
 * StatusBadMode if *pBitPos is outside 0..31; StatusNullPointer (4x4) if the coeff_token table that nC
 * selects is null; all before anything is read. Then, while decoding:
 *   StatusBadCode for an invalid coeff_token, a TotalCoeff above the block's size (maxCoeffs) or a
 *     TrailingOnes above 3: nothing written, the position as on entry;
 *   StatusBadCode for more than 26 zeros of a level_prefix, an invalid total_zeros or run_before code or a
 *     total_zeros above size - TotalCoeff; StatusNullPointer for a null total_zeros or run_before table that
 *     the block needs: TotalCoeff stored, the block cleared, the levels placed so far written, *ppCoeffs not
 *     moved. The 16-bit 4x4 decoder leaves the position as on entry; the others after the bits read so far
 *     (for an invalid code, every bit of every level looked up).
 * StatusOk otherwise. */
enum { ZelCavlcWholeBlock = 16, ZelCavlcAcBlock = 15 }; /* maxCoeffs */

ZELVC_API ZelStatus zeliDecodeCAVLCCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                                     int16_t** ppCoeffs, int32_t nC, int16_t maxCoeffs,
                                                     const int32_t* const* ppCoeffTokenTables,
                                                     const int32_t* const* ppTotalZerosTables,
                                                     const int32_t* const* ppRunBeforeTables, const int32_t* pScan);
ZELVC_API ZelStatus zeliDecodeCAVLCCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                                     int32_t** ppCoeffs, int32_t nC, int16_t maxCoeffs,
                                                     const int32_t* const* ppCoeffTokenTables,
                                                     const int32_t* const* ppTotalZerosTables,
                                                     const int32_t* const* ppRunBeforeTables, const int32_t* pScan);
/* 2x2 chroma DC blocks of 4:2:0: scan position k is raster index k. */
ZELVC_API ZelStatus zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos,
                                                             uint16_t* pTotalCoeff, int16_t** ppCoeffs,
                                                             const int32_t* pCoeffTokenTable,
                                                             const int32_t* const* ppTotalZerosTables,
                                                             const int32_t* const* ppRunBeforeTables);
ZELVC_API ZelStatus zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                             uint16_t* pTotalCoeff, int32_t** ppCoeffs,
                                                             const int32_t* pCoeffTokenTable,
                                                             const int32_t* const* ppTotalZerosTables,
                                                             const int32_t* const* ppRunBeforeTables);
/* 2x4 chroma DC blocks of 4:2:2: scan positions 0..7 are raster indices 0, 2, 1, 4, 6, 3, 5, 7. */
ZELVC_API ZelStatus zeliDecodeCAVLCChroma422DcCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos,
                                                                uint16_t* pTotalCoeff, int16_t** ppCoeffs,
                                                                const int32_t* pCoeffTokenTable,
                                                                const int32_t* const* ppTotalZerosTables,
                                                                const int32_t* const* ppRunBeforeTables);
ZELVC_API ZelStatus zeliDecodeCAVLCChroma422DcCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                                uint16_t* pTotalCoeff, int32_t** ppCoeffs,
                                                                const int32_t* pCoeffTokenTable,
                                                                const int32_t* const* ppTotalZerosTables,
                                                                const int32_t* const* ppRunBeforeTables);

/* ---- Exp-Golomb codes (H.264 9.1) ----
 *
 * Reads one code, lz zeros, a 1 and lz information bits (lz 0..31), from the word bitstream and stores
 * codeNum = 2^lz - 1 + info, or with isSigned nonzero the se(v) value: (codeNum + 1) / 2 for odd codeNum,
 * -(codeNum / 2) for even. The 16-bit form stores the low 16 bits and looks only at the low 8 bits of its
 * flag. The position moves past the code (2 lz + 1 bits). A call reads the words holding the code and at
 * most the one after them: at most 3 words from *ppStream.
 * Statuses: StatusNullPointer if ppStream, pBitPos, pDst or *ppStream is null; StatusBadMode if *pBitPos is
 * outside 0..31; StatusBadCode if the 32 bits at the position are all 0 (no code; nothing is written and
 * the position stays); StatusOk. */
enum { ZelExpGolombUnsigned = 0, ZelExpGolombSigned = 1 }; /* isSigned */

ZELVC_API ZelStatus zeliDecodeExpGolombOne_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int16_t* pDst,
                                                      uint8_t isSigned);
ZELVC_API ZelStatus zeliDecodeExpGolombOne_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pDst,
                                                      int32_t isSigned);

/* ---- CAVLC symbols of a block, for an encoder ----
 *
 * Walks the coefficients from the highest scan position down and stores the symbols that code them:
 *   *pTrailingOnes   TrailingOnes 0..3: the leading run of +-1 coefficients, at most three;
 *   *pTrailingSigns  their signs, 1 for -1: the first trailing one in bit TrailingOnes - 1, the last in bit 0;
 *   *pTotalCoeff     TotalCoeff, the nonzero coefficients walked;
 *   *pTotalZeros     the zeros below the highest nonzero coefficient (all positions walked if there is none);
 *   pLevels[0 .. TotalCoeff - TrailingOnes - 1]  the other nonzero coefficients, in walking order;
 *   pRuns[0 .. TotalCoeff - 2]  run_before: the zeros between nonzero coefficient k and k + 1 in walking
 *     order (the run below the last is total_zeros minus the sum of these).
 * No other entry of pLevels or pRuns is written (they need 16, 4 or 8 entries).
 * The 4x4 forms walk pSrc[pScan[p]] for p = lastPos down to firstPos (firstPos 0 for a whole block, 1 for an
 * AC block; only the low 4 bits of the pScan entries are used); the 2x2 chroma DC forms raster indices 3, 2,
 * 1, 0; the 2x4 forms raster indices 7, 5, 3, 6, 4, 1, 2, 0.
 * Statuses: StatusNullPointer if a pointer is null (4x4: pSrc, the six outputs, pScan); StatusOutOfRange
 * (4x4) if lastPos > 15, lastPos < firstPos or firstPos < 0, with nothing written; StatusOk. */
ZELVC_API ZelStatus zeliEncodeCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t firstPos, const int32_t* pScan,
                                                   uint8_t lastPos, uint8_t* pTrailingOnes, uint8_t* pTrailingSigns,
                                                   uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int16_t* pLevels,
                                                   uint8_t* pRuns);
ZELVC_API ZelStatus zeliEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstPos, const int32_t* pScan,
                                                   int32_t lastPos, uint8_t* pTrailingOnes, uint8_t* pTrailingSigns,
                                                   uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int32_t* pLevels,
                                                   uint8_t* pRuns);
ZELVC_API ZelStatus zeliEncodeChromaDcCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                           uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                                           uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
ZELVC_API ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);
ZELVC_API ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
ZELVC_API ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);

/* ---- Forward 4x4 transform and quantisation ----
 *
 * Blocks are 16 contiguous values in raster order (row x 4 + column). The forward integer transform is
 * W = Cf X Cf^T, Cf rows (1, 1, 1, 1), (2, 1, -1, -2), (1, -1, -1, 1), (1, -2, 2, -1), unscaled; the 16-bit
 * forms keep it modulo 2^16, exact while 36 |x| < 32768.
 *
 * The quantisers transform the residual pSrc (not written) and store levels at pDst:
 *   level = sign(c) ((|c| factor + f) >> shift), factor the H.264 quantisation factor of QP % 6 and the
 *   position, shift QP / 6 + 15; or, with pQuantScale (16 caller factors for QP % 6, as
 *   zeliGenScaleLevel4x4_H264_8u16s_C1 makes them), factor pQuantScale[p] and shift QP / 6 + 11.
 *   f = 2^shift / 3 with isIntra nonzero, 2^shift / 6 with isIntra 0, truncated.
 * The 16-bit form computes in signed 32 bits and stores the low 16 bits of the level; the 32-bit form
 * transforms in 32 bits and forms |c| factor + f modulo 2^32, unsigned. *pNumLevels receives the count of
 * nonzero (stored) levels, negated when pDst[0] is nonzero; *pLastPos the largest pScanIndex[p] (pScanIndex:
 * the coding-scan index of each raster position) over nonzero levels and 0, read as signed values.
 * Statuses: StatusNullPointer if pSrc, pDst, pNumLevels, pScanIndex or pLastPos is null; StatusOutOfRange if
 * QP is outside 0..51 (16-bit form) or 0..87 (32-bit form); StatusOk. pQuantScale may be null. */
ZELVC_API ZelStatus zeliTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t QP,
                                                         int32_t* pNumLevels, int32_t isIntra,
                                                         const int16_t* pScanIndex, int32_t* pLastPos,
                                                         const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, int32_t QP,
                                                            int32_t* pNumLevels, int32_t isIntra,
                                                            const int16_t* pScanIndex, int32_t* pLastPos,
                                                            const int16_t* pQuantScale);

/* The forward transform, without quantisation, of the 8-bit 4x4 prediction block at pSrc (rows srcStep
 * bytes apart, any sign) into 16 coefficients at pDst: the form in which the SP/SI decoders take their
 * prediction. Statuses: StatusNullPointer if pSrc or pDst is null; StatusOk. */
ZELVC_API ZelStatus zeliTransformPrediction_H264_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst);

/* ---- Forward DC transforms and quantisation ----
 *
 * With doTransform nonzero the DC coefficients at pSrcDst are transformed into pTransformed; with 0,
 * pTransformed is read and not written. The levels of pTransformed then replace pSrcDst.
 *   2x2 (4:2:0 chroma, raster a b / c d): a+b+c+d, a-b+c-d, a+b-c-d, a-b-c+d.
 *   2x4 (4:2:2 chroma, element 2 row + column): A X B with A rows (1, 1, 1, 1), (1, 1, -1, -1),
 *     (1, -1, -1, 1), (1, -1, 1, -1) and B = ((1, 1), (1, -1)).
 *   4x4 (Intra 16x16 luma): (A X A^T) >> 1, columns first, the shift arithmetic.
 * The 16-bit forms keep the transform modulo 2^16 (the luma form its first pass; it forms the second in 32
 * bits before the shift).
 * Quantisation with QP' = QP (2x2, luma) or QP + 3 (2x4): factor the H.264 factor of position 0 for QP' % 6
 * and shift QP' / 6 + 16, or with pQuantScale its first entry and shift QP' / 6 + 12; the offset f is
 *   2x2: 2^shift / 3 intra, 2^shift / 6 inter; 2x4: 682 or 342 times 2^(shift - 11);
 *   luma (always intra): 2^shift / 3, or 682 x 2^(shift - 11) with pQuantScale.
 * level = sign(t) ((|t| factor + f) >> shift): the 16-bit forms in signed 32 bits storing the low 16 bits,
 * the 32-bit forms with a 64-bit product of |t| (taken in 32 bits) and keeping the low 32 bits.
 * *pNumLevels: the nonzero levels (2x2 16-bit: by the stored value), negated when the DC level is nonzero
 * (chroma) or when pTransformed[0] is nonzero (luma). *pLastPos (luma): the largest pScanIndex entry over
 * nonzero levels and 0.
 * Statuses: StatusNullPointer if pSrcDst, pTransformed, pNumLevels (and for luma pScanIndex, pLastPos) is
 * null; StatusOutOfRange if QP is outside 0..39 (16-bit chroma), 0..75 (32-bit chroma), 0..51 (16-bit luma)
 * or 0..87 (32-bit luma); StatusOk. */
ZELVC_API ZelStatus zeliTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                  int32_t* pNumLevels, int32_t isIntra,
                                                                  int32_t doTransform, const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                  int32_t* pNumLevels, int32_t isIntra,
                                                                  int32_t doTransform, const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                  int32_t* pNumLevels, int32_t isIntra,
                                                                  int32_t doTransform, const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                  int32_t* pNumLevels, int32_t isIntra,
                                                                  int32_t doTransform, const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                int32_t* pNumLevels, int32_t doTransform,
                                                                const int16_t* pScanIndex, int32_t* pLastPos,
                                                                const int16_t* pQuantScale);
ZELVC_API ZelStatus zeliTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                int32_t* pNumLevels, int32_t doTransform,
                                                                const int16_t* pScanIndex, int32_t* pLastPos,
                                                                const int16_t* pQuantScale);

/* ---- Forward quantisers with a level limit, 8-bit video ----
 *
 * The transforms and built-in-factor levels above, in 16 bits, for the chroma 2x2 DC block (QP 0..39, 2x2
 * transform on request, wrapping), the luma DC block (QP 0..51, intra rounding, 4x4 transform on request
 * with saturating 16-bit steps) and a 4x4 residual block (QP 0..51, transformed in place, wrapping; any
 * nonzero isIntra is intra rounding). A level's magnitude is (|x| factor + f) >> shift with |x| taken in 16
 * bits (-32768 stays), the sum unsigned, saturated to 32767. Levels are made four at a time (a row); a level
 * above 2063 in magnitude (the largest CAVLC codes without an escape) gives StatusLevelTooLarge:
 *   chroma DC: the four levels and the count are written all the same;
 *   luma DC and residual: the rows before it hold levels, that row and the later ones what they held (the
 *   luma DC input; the residual's transform coefficients), and neither count nor last position is written.
 * *pNumLevels: the count of nonzero levels, negated when pSrcDst[0] (the DC level) is nonzero, as a signed
 * byte; *pLastPos: the low 7 bits of the largest pScanIndex entry over nonzero levels and 0.
 * Statuses: StatusNullPointer if pSrcDst, pTransformed (DC forms), pNumLevels, pScanIndex or pLastPos (luma
 * and residual) is null; StatusOutOfRange if QP is out of range; StatusLevelTooLarge; StatusOk. */
ZELVC_API ZelStatus zeliTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                            int8_t* pNumLevels, uint8_t isIntra, uint8_t doTransform);
ZELVC_API ZelStatus zeliTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                          int8_t* pNumLevels, uint8_t doTransform,
                                                          const int16_t* pScanIndex, uint8_t* pLastPos);
ZELVC_API ZelStatus zeliTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t QP, int8_t* pNumLevels,
                                                            uint8_t isIntra, const int16_t* pScanIndex,
                                                            uint8_t* pLastPos);

/* ---- Forward 8x8 transform ----
 *
 * The H.264 8x8 forward integer transform of 64 residuals in raster order (row x 8 + column), rows first,
 * exact in 32 bits with arithmetic shifts inside the butterflies and no scaling; coefficient (u, v) goes to
 * element 8 u + v. The 32-bit form stores the exact values, the 16-bit forms their low 16 bits; the
 * in-place form reads all 64 values before it writes. Statuses: StatusNullPointer; StatusOk. */
ZELVC_API ZelStatus zeliTransformFwdLuma8x8_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst);
ZELVC_API ZelStatus zeliTransformFwdLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
ZELVC_API ZelStatus zeliTransformLuma8x8Fwd_H264_16s_C1I(int16_t* pSrcDst);

/* ---- Scaling lists and 8x8 luma (de)quantisation ----
 *
 * From a scaling list (weights 1..255 in raster order: 16 bytes, or 8 rows of 8 bytes listStep bytes apart)
 * and m = QP % 6, the generators make LevelScale = weight x normAdjust(m, position) (the dequantisation
 * table the reconstruction and 8x8 dequantisers take) and QuantScale = floor(QuantCoef(m, position) /
 * weight) (the forward table), 16 or 64 values in raster order. A weight of 0 gives LevelScale 0 and
 * QuantScale 1. Statuses: StatusNullPointer; qpMod6 outside 0..5: StatusOutOfRange (4x4),
 * StatusBadQuant (8x8); StatusOk. */
ZELVC_API ZelStatus zeliGenScaleLevel4x4_H264_8u16s_C1(const uint8_t* pScalingList, int16_t* pLevelScale,
                                                       int16_t* pQuantScale, int32_t qpMod6);
ZELVC_API ZelStatus zeliGenScaleLevel8x8_H264_8u16s_D2(const uint8_t* pScalingList, int32_t listStep,
                                                       int16_t* pLevelScale, int16_t* pQuantScale, int32_t qpMod6);

/* Quantises 64 forward-transformed 8x8 coefficients (raster order) with pQuantScale (for QP % 6) and
 * q = qpDiv6: level = sign(c) ((pQuantScale[k] |c| + R) >> (q + 12)), R = 682 << (q + 1) with isIntra
 * nonzero, 342 << (q + 1) with 0. The 16-bit form computes in signed 32 bits and stores the low 16 bits; the
 * 32-bit form takes a 64-bit product (of |c| taken in 32 bits) and keeps the low 32 bits. *pNonzeroCount
 * receives the count of nonzero levels, negated when pDst[0] is nonzero; *pLastScanIndex the largest
 * pScanIndex entry (the scan index of each raster position) over nonzero levels and 0.
 * Statuses: StatusNullPointer if pSrc, pDst, pScanIndex, pQuantScale, pNonzeroCount or pLastScanIndex is
 * null; StatusBadQuant if qpDiv6 is outside 0..8 (16-bit) or 0..14 (32-bit); StatusOk. */
ZELVC_API ZelStatus zeliQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t qpDiv6, int32_t isIntra,
                                                 const int16_t* pScanIndex, const int16_t* pQuantScale,
                                                 int32_t* pNonzeroCount, int32_t* pLastScanIndex);
ZELVC_API ZelStatus zeliQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t qpDiv6, int32_t isIntra,
                                                 const int16_t* pScanIndex, const int16_t* pQuantScale,
                                                 int32_t* pNonzeroCount, int32_t* pLastScanIndex);

/* Dequantises 64 levels in place (H.264 8.5.13.1): p = level x pLevelScale[k] in 32 bits (wrapping), then
 * p << (q - 6) for q = qpDiv6 >= 6, else (p + 2^(5 - q)) >> (6 - q); the 16-bit form stores the low 16 bits.
 * Statuses: StatusNullPointer if pSrcDst or pLevelScale is null; StatusBadQuant if qpDiv6 is outside 0..8
 * (16-bit) or 0..14 (32-bit); StatusOk. */
ZELVC_API ZelStatus zeliQuantLuma8x8Inv_H264_16s_C1I(int16_t* pSrcDst, int32_t qpDiv6, const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliQuantInvLuma8x8_H264_32s_C1I(int32_t* pSrcDst, int32_t qpDiv6, const int16_t* pLevelScale);

/* ==== Inverse transforms, intra prediction and macroblock reconstruction ==== */

#ifdef __cplusplus
}
#endif

#endif
