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
 * A coeff_token leaf of TotalCoeff 0 with trailing ones (none in the standard's tables) ends the block after
 * the token in the 16-bit 4x4 decoder and after the trailing ones' sign bits in the others.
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
 * with saturating 16-bit steps) and a 4x4 residual block (QP 0..51, transformed in place, wrapping). In the
 * chroma and residual forms isIntra 0 selects inter rounding and any other value (not only 1) intra
 * rounding. A level's magnitude is (|x| factor + f) >> shift with |x| taken in 16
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

/* Conventions of this section.
 *
 * Coefficient blocks are signed values in raster order: 4x4 value 4i + j is row i, column j; 8x8 value
 * 8i + j. Steps count bytes for 8u samples and samples for 16u samples, except where an operation says
 * otherwise. QP is the quantiser parameter; 8-bit luma takes 0..51, 8-bit chroma 0..39 (the chroma QP
 * already mapped by the standard's table). A QP is compared as an unsigned value, so -1 is out of range.
 *
 * Packed coefficient stream (ppCoeffs): the address of the caller's pointer to the next coefficient. A
 * reconstruction export takes only the blocks that its coded-block mask (cbp) announces, back to back: the DC
 * blocks first (Intra 16x16 luma DC: 16 values in raster order of the 4x4 block grid; 4:2:0 chroma DC: 4 per
 * plane, U before V; 4:2:2 chroma DC: 8 per plane, element 2r + c for block row r and column c), then 16
 * values per 4x4 block or 64 per 8x8 block in increasing bit order. In a block whose DC comes from a DC block
 * the block's first value is not read. The export moves the pointer past each block it takes, storing it
 * either after each block or once at the end of a successful call, as each family states; an export that
 * fails before taking a block leaves it unchanged. The values of the blocks taken are overwritten (each
 * family says with what); the caller treats them as consumed.
 *
 * 8-bit luma 4x4 blocks are visited in decoding order: the 8x8 quadrants in raster order and, within each,
 * its 4x4 blocks in raster order; block n lies at x = 8((n/4)%2) + 4(n%2), y = 8(n/8) + 4((n/2)%2). Chroma
 * 4x4 blocks and 8x8 luma blocks go in raster order.
 *
 * Neighbours: the macroblock exports take edgeFlags, a set bit meaning the neighbouring macroblock is
 * missing; the stand-alone predictions take availability, a set bit meaning the neighbour is there. Other
 * bits are ignored. Intra exports read the row above their area (with the sample above-left and, for the 4x4
 * and 8x8 diagonal modes, the samples above-right) and the column to its left, as far as the flags declare
 * them present, and write only their area. Inter exports read and write only their area. */
enum { ZelEdgeNoLeft = 0x01, ZelEdgeNoTop = 0x04, ZelEdgeNoTopLeft = 0x10, ZelEdgeNoTopRight = 0x20 };
enum { ZelHasTop = 0x01, ZelHasLeft = 0x02, ZelHasTopLeft = 0x20, ZelHasTopRight = 0x40 };

/* 4x4 and 8x8 luma modes (H.264 Intra4x4PredMode / Intra8x8PredMode). */
enum {
  ZelIntraVertical = 0,
  ZelIntraHorizontal = 1,
  ZelIntraDc = 2,
  ZelIntraDiagonalDownLeft = 3,
  ZelIntraDiagonalDownRight = 4,
  ZelIntraVerticalRight = 5,
  ZelIntraHorizontalDown = 6,
  ZelIntraVerticalLeft = 7,
  ZelIntraHorizontalUp = 8
};
/* 16x16 luma modes. */
enum { ZelIntra16x16Vertical = 0, ZelIntra16x16Horizontal = 1, ZelIntra16x16Dc = 2, ZelIntra16x16Plane = 3 };
/* Chroma modes. */
enum { ZelIntraChromaDc = 0, ZelIntraChromaHorizontal = 1, ZelIntraChromaVertical = 2, ZelIntraChromaPlane = 3 };

/* ---- Stand-alone intra prediction of 8-bit samples (H.264 8.3) ----
 *
 * Writes the prediction of the block at pSrcDst (4x4, 16x16, or an 8x8 chroma block) in place. step is in
 * bytes, at least the block width (signed). mode and availability as above.
 * 4x4: a mode that reads the four samples above, the four to the left or the corner while the neighbour is
 * missing uses 128 for them and returns WarningNeighbourReplaced; missing samples above-right are four copies
 * of the fourth sample above, without a warning; DC never warns (128 when neither side exists).
 * 16x16 and chroma: vertical needs the top, horizontal the left, plane the top, the left and the corner, or
 * StatusNeighbourMissing; DC uses what exists, 128 when nothing does (chroma DC per 4x4 quadrant).
 * Statuses, in order: StatusNullPointer; StatusBadStep; for 4x4 StatusOutOfRange for a mode above 8; for
 * 16x16 and chroma StatusNeighbourMissing or StatusOutOfRange (mode outside 0..3) as the modes are tested;
 * StatusOk. Nothing is written on a failure. */
ZELVC_API ZelStatus zeliPredictIntra_4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode,
                                                      int32_t availability);
ZELVC_API ZelStatus zeliPredictIntra_16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode,
                                                        int32_t availability);
ZELVC_API ZelStatus zeliPredictIntraChroma8x8_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode,
                                                           int32_t availability);

/* ---- Single 4x4 blocks with flat dequantisation ----
 *
 * Flat dequantisation multiplies a level by normAdjust4x4(QP % 6, position) << (QP / 6) and keeps the low 16
 * bits. pDC, when not null, is an already dequantised DC that takes the place of the block's first value;
 * hasAC zero means the AC levels are absent and not read.
 *
 * zeliDequantTransformResidualAndAdd_H264_16s_C1I: dequantises pCoeffs, runs the inverse transform with every
 * sum saturating to 16 bits, writes the residual back over pCoeffs and stores clamp(pred + r, 0, 255) to the
 * 4x4 block pDst (may equal pPred). With hasAC zero, r = (dc + 32) >> 6 (sum wrapping in 16 bits) for all
 * samples and pCoeffs is neither written nor read beyond its first value (not at all when pDC is given; it may
 * then be null). Statuses: StatusNullPointer (pPred, pDst), StatusOutOfRange (qp outside 0..51),
 * StatusNullPointer (pCoeffs null while pDC is null or hasAC nonzero), StatusOk.
 *
 * zeliDequantTransformResidual_H264_16s_C1I: dequantises and transforms in place (16-bit wrapping sums, exact
 * last rounding); rows lie step bytes apart, step rounded down to even, at least 8. Leaves the residual.
 * With hasAC zero all 16 values become (dc + 32) >> 6. Statuses: StatusNullPointer, StatusOutOfRange (qp),
 * StatusBadStep, StatusOk.
 *
 * zeliDequantTransformResidual_SISP_H264_16s_C1I: SP/SI block (H.264 8.6.1, 8.6.2): the levels of pSrcDst,
 * dequantised with useQsForResidual ? qs : qp, are added to the transform coefficients of the prediction
 * pPredCoeffs, requantised and dequantised with qs, inverse transformed, and the samples clamped to 0..255 are
 * stored as 16-bit values in pSrcDst. Statuses: StatusNullPointer (pSrcDst, pPredCoeffs), StatusOutOfRange
 * (qp or qs outside 0..51, before anything is written), StatusOk. */
ZELVC_API ZelStatus zeliDequantTransformResidualAndAdd_H264_16s_C1I(const uint8_t* pPred, int16_t* pCoeffs,
                                                                    const int16_t* pDC, uint8_t* pDst, int32_t predStep,
                                                                    int32_t dstStep, int32_t qp, int32_t hasAC);
ZELVC_API ZelStatus zeliDequantTransformResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t step, const int16_t* pDC,
                                                              int32_t hasAC, int32_t qp);
ZELVC_API ZelStatus zeliDequantTransformResidual_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredCoeffs,
                                                                   const int16_t* pDC, int32_t hasAC, int32_t qp,
                                                                   int32_t qs, int32_t useQsForResidual);

/* ---- Single 4x4 blocks with LevelScale ----
 *
 * Dequantises the 16 levels of pCoeffs with pLevelScale (16 LevelScale4x4 values for QP % 6, raster; null:
 * the flat list's, 16 x normAdjust4x4): d = (c LS + 2^(3 - QP/6)) >> (4 - QP/6) below QP 24, else
 * (c LS) << (QP/6 - 4); pDC, when given, replaces position 0 unscaled. With hasAC nonzero the inverse
 * transform runs and pCoeffs receives the residual; with hasAC zero r = (dc + 32) >> 6 everywhere and pCoeffs
 * is not written. pDst (may equal pPred) = clamp(pred + r). 16s: 16-bit levels (wrapping), 8-bit samples,
 * QP 0..51. 32s: 32-bit arithmetic, 16-bit samples of bitDepth 9..14 bits; both steps are in bytes and
 * rounded down to even. Statuses: StatusNullPointer (16s: pPred, pDst, pCoeffs; 32s: pPred, pCoeffs, pDst),
 * StatusOutOfRange (QP; for 32s QP 0..87, then bitDepth), StatusOk. */
ZELVC_API ZelStatus zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(const uint8_t* pPred, int32_t predStep,
                                                                  int16_t* pCoeffs, const int16_t* pDC, uint8_t* pDst,
                                                                  int32_t dstStep, int32_t qp, int32_t hasAC,
                                                                  const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(const uint16_t* pPred, int32_t predStep,
                                                                  int32_t* pCoeffs, const int32_t* pDC, uint16_t* pDst,
                                                                  int32_t dstStep, int32_t qp, int32_t hasAC,
                                                                  int32_t bitDepth, const int16_t* pLevelScale);

/* ---- DC blocks (H.264 8.5.10, 8.5.11) ----
 *
 * In place: the DC levels (2x2: 4 values; 2x4: 8 values, element 2r + c; 4x4: 16 values, raster) become the
 * scaled DC values for the 4x4 blocks. LS is pLevelScale[0] (only that value is read), or, when pLevelScale
 * is null, 16 x normAdjust4x4(QP' % 6, 0, 0); QP' = QP, or QP + 3 for the 2x4 forms.
 *   2x2 with LS: ((f LS) << (QP/6)) >> 5, no rounding; QP 0..39 (16s) or 0..75 (32s).
 *   2x4 with LS: (f LS + 2^(5 - QP'/6)) >> (6 - QP'/6) below QP' 36, else (f LS) << (QP'/6 - 6); same QPs.
 *   4x4 with LS: the same rule with QP; QP 0..51 (16s) or 0..87 (32s).
 *   Flat 2x2 (zeliTransformDequantChromaDC): (f (normAdjust << QP/6)) >> 1; flat 4x4
 *   (zeliTransformDequantLumaDC): (f scale + s) >> s, s = 2, 1, 0 below QP 6, 12 and from 12; QP 0..51.
 * The 16-bit forms keep the low 16 bits of each result; the 16-bit 2x4 and flat forms wrap the transform
 * sums to 16 bits. Statuses: StatusNullPointer, StatusOutOfRange (QP), StatusOk.
 * zeliTransformDequantChromaDC_SISP_H264_16s_C1I: the SP/SI chroma DC (H.264 8.6.2): the levels dequantised
 * with isSI ? QS : QP plus the transformed prediction DC pPredDC, requantised with QS, dequantised and
 * transformed. Statuses: StatusNullPointer (pSrcDst, pPredDC), StatusOutOfRange (QP or QS outside 0..51),
 * StatusOk. */
ZELVC_API ZelStatus zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int32_t qp,
                                                                  const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t qp,
                                                                  const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int32_t qp,
                                                                  const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t qp,
                                                                  const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int32_t qp,
                                                                const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t qp,
                                                                const int16_t* pLevelScale);
ZELVC_API ZelStatus zeliTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t qp);
ZELVC_API ZelStatus zeliTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t qp);
ZELVC_API ZelStatus zeliTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredDC, int32_t qp,
                                                                   int32_t qs, int32_t isSI);

/* ---- 8x8 inverse transform and add (H.264 8.5.13) ----
 *
 * pCoeffs holds 64 already dequantised values; on return it holds the transformed values h before rounding.
 * Each destination sample (pDst may equal pPred) is clamp((h + 64 pred + 32) >> 6). Steps in bytes for both
 * forms; the 16u form rounds them down to even. 8u: 32-bit passes, h wrapped to 16 bits, clamp to 0..255.
 * 32s16u: 32-bit wrapping arithmetic, clamp to 0..(1 << (bitDepth % 32)) - 1; bitDepth is not tested.
 * Statuses: StatusNullPointer (pPred, pCoeffs, pDst), StatusOk. */
ZELVC_API ZelStatus zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(const uint8_t* pPred, int32_t predStep,
                                                                  int16_t* pCoeffs, uint8_t* pDst, int32_t dstStep);
ZELVC_API ZelStatus zeliTransformInvAddPredLuma8x8_H264_32s16u_C1R(const uint16_t* pPred, int32_t predStep,
                                                                   int32_t* pCoeffs, uint16_t* pDst, int32_t dstStep,
                                                                   int32_t bitDepth);

/* ---- 8-bit luma macroblocks with the 4x4 transform ----
 *
 * ppCoeffs: 16-bit stream; pPlane: the macroblock's top-left sample (prediction in place for inter); step in
 * bytes, not tested. cbp bit 0 is the Intra 16x16 DC block, bits 1..16 the 4x4 blocks n = bit - 1; the half
 * exports use bits 0..7 for blocks 0..7 of the upper 16x8 area.
 *
 * Flat (QP alone, built-in flat dequantisation, inverse transform with 16-bit saturating sums):
 *  zeliReconstructLumaInterMB_H264_16s8u_C1R adds each coded block; a block then holds its residual.
 *  zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R predicts (intraMode 0..3; vertical needs the top,
 *   horizontal the left, plane all three, else StatusNeighbourMissing), takes the DC block (bit 0; Hadamard
 *   with saturating sums, flat scale; its values then hold the dequantised DCs), adds each coded block with
 *   its DC (levels left unchanged) and (dc + 32) >> 6 (16-bit wrapping) to the others.
 *  zeliReconstructLumaIntraMB_H264_16s8u_C1R, zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R: Intra 4x4,
 *   modes[] one per block (16 or 8), predicted and reconstructed block by block; a missing neighbour group
 *   read by a mode becomes 128 (WarningNeighbourReplaced). Whole: coded blocks as the inter export. Half:
 *   16-bit wrapping transform; a block without AC levels holds its dequantised DC.
 * With LevelScale (pLevelScale: 16 LevelScale4x4 values for qp % 6; bypass: lossless when nonzero and qp 0,
 * the levels are then the residual; 16-bit wrapping transform, exact last rounding):
 *  zeliReconstructLumaInter4x4MB_H264_16s8u_C1R: a block then holds its residual (bypass: its levels).
 *  zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R, zeliReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R: Intra
 *   4x4 as above; a block then holds its residual, or (whole export) its dequantised levels when only its DC
 *   is nonzero.
 *  zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R: Intra 16x16 with LevelScale (DC block:
 *   (f LS[0] + 2^(5 - qp/6)) >> (6 - qp/6) below qp 36, else (f LS[0]) << (qp/6 - 6), written back); coded
 *   blocks hold their DC and dequantised levels, or their residual when an AC level is nonzero.
 * Stream pointer: stored after each block, except by the Intra 4x4 exports (once, at the end of a successful
 * call). Statuses, in order: StatusNullPointer (ppCoeffs, pPlane, modes, the stream pointer, pLevelScale);
 * StatusBadStep (zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R only: step below 1); StatusOutOfRange (qp);
 * StatusNeighbourMissing or StatusOutOfRange for a 16x16 mode; nothing is written before these. The Intra 4x4
 * exports then find a mode above 8 only when its block is reached: StatusOutOfRange, with the blocks before
 * it reconstructed and consumed and the stream pointer unchanged. Success: StatusOk, or
 * WarningNeighbourReplaced from the Intra 4x4 exports. */
ZELVC_API ZelStatus zeliReconstructLumaInterMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                              uint32_t cbp, int32_t qp);
ZELVC_API ZelStatus zeliReconstructLumaInter4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                 uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                 uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                   int32_t intraMode, uint32_t cbp, int32_t qp,
                                                                   uint8_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst,
                                                                    int32_t srcDstStep, int32_t mode, uint32_t cbp,
                                                                    int32_t qp, uint8_t edgeFlags,
                                                                    const int16_t* pLevelScale, uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructLumaIntraMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst, int32_t srcDstStep,
                                                              const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                              uint8_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst,
                                                                  int32_t srcDstStep, const uint32_t* modes,
                                                                  uint32_t cbp, int32_t qp, uint8_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                 const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                                 uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                 uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                     const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                                     uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                     uint8_t bypass);

/* ---- 8-bit luma macroblocks with the 8x8 transform ----
 *
 * cbp bit k (0..3; half: 0..1) announces 8x8 block k in raster order, 64 values each. pLevelScale: 64
 * LevelScale8x8 values for qp % 6; d = (c LS + 2^(5 - qp/6)) >> (6 - qp/6) below qp 36, else
 * (c LS) << (qp/6 - 6), low 16 bits. bypass as above. Inter: each coded block is added; it then holds its
 * residual (bypass: its levels); the stream pointer is stored after each block. Intra (modes[]: 4, or 2 for
 * the 16x8 half): each block's neighbours are gathered (missing ones 128, missing above-right copies of the
 * last sample above), filtered and predicted by its mode (no warning), then its residual is added; a block
 * whose 63 levels after the first are zero adds (d0 + 32) >> 6 and keeps its dequantised values. The intra
 * exports read the row above from one sample left of the area to 8 beyond its right edge. Statuses:
 * StatusNullPointer (ppCoeffs, pPlane, [modes], the stream pointer, pLevelScale), StatusOutOfRange (qp), and
 * for intra a mode above 8 when its block is reached (earlier blocks reconstructed, stream pointer
 * unchanged), StatusOk. */
ZELVC_API ZelStatus zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                 uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                 uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                 const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                                 uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                 uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                                     const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                                     uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                     uint8_t bypass);

/* ---- 8-bit 4:2:0 chroma macroblocks ----
 *
 * pU, pV: the two 8x8 blocks, one step in bytes. cbp bit 17 the U DC block, 18 the V DC block, 19..22 the
 * U 4x4 blocks and 23..26 the V 4x4 blocks (raster). Flat exports take one QP for both planes; the LevelScale
 * exports a QP and a 16-value LevelScale table per plane and bypass (per plane with QP 0). Flat: DC by the
 * saturating 2x2 transform and (f scale) >> 1 (the DC block then holds the dequantised values), 4x4 blocks
 * with the saturating transform (they then hold their residual), an uncoded block adds (dc + 32) >> 6 (16-bit
 * wrapping). LevelScale: DC ((f LS[0]) << (qp/6)) >> 5 with wrapping sums, blocks with the wrapping transform;
 * under bypass the DC levels are used as they stand and an uncoded block changes only its top-left sample.
 * Intra exports predict both planes first (intraMode 0 DC, 1 horizontal, 2 vertical, 3 plane; horizontal needs
 * the left, vertical the top, plane all three), the Halfs/Halves exports DC only, with the left of rows 0..3
 * from edgeFlagsTop and of rows 4..7 from edgeFlagsBottom (any other mode: StatusNeighbourMissing); Halves
 * is a second name of Halfs. The stream pointer is stored after each block. Statuses, all before any write:
 * StatusNullPointer (ppCoeffs, pU, pV, the stream pointer, the LevelScale tables), StatusOutOfRange (a QP
 * above 39), StatusNeighbourMissing / StatusOutOfRange for the mode, StatusOk. */
ZELVC_API ZelStatus zeliReconstructChromaInterMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                int32_t step, uint32_t cbp, int32_t qp);
ZELVC_API ZelStatus zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                   int32_t step, uint32_t cbp, int32_t qpU, int32_t qpV,
                                                                   const int16_t* pLevelScaleU,
                                                                   const int16_t* pLevelScaleV, uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructChromaIntraMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                int32_t step, int32_t intraMode, uint32_t cbp,
                                                                int32_t qp, uint8_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructChromaIntra4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                   int32_t step, int32_t intraMode, uint32_t cbp,
                                                                   int32_t qpU, int32_t qpV, uint8_t edgeFlags,
                                                                   const int16_t* pLevelScaleU,
                                                                   const int16_t* pLevelScaleV, uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                     int32_t step, int32_t intraMode, uint32_t cbp,
                                                                     int32_t qp, uint8_t edgeFlagsTop,
                                                                     uint8_t edgeFlagsBottom);
ZELVC_API ZelStatus zeliReconstructChromaIntraHalvesMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                      int32_t step, int32_t intraMode, uint32_t cbp,
                                                                      int32_t qp, uint8_t edgeFlagsTop,
                                                                      uint8_t edgeFlagsBottom);
ZELVC_API ZelStatus zeliReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                        int32_t step, int32_t intraMode, uint32_t cbp,
                                                                        int32_t qpU, int32_t qpV, uint8_t edgeFlagsTop,
                                                                        uint8_t edgeFlagsBottom,
                                                                        const int16_t* pLevelScaleU,
                                                                        const int16_t* pLevelScaleV, uint8_t bypass);
ZELVC_API ZelStatus zeliReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                                         int32_t step, int32_t intraMode, uint32_t cbp,
                                                                         int32_t qpU, int32_t qpV, uint8_t edgeFlagsTop,
                                                                         uint8_t edgeFlagsBottom,
                                                                         const int16_t* pLevelScaleU,
                                                                         const int16_t* pLevelScaleV, uint8_t bypass);

/* ---- High-bit-depth reconstruction (the H264High exports) ----
 *
 * One record per plane, read and never written. ppCoeffs is the address of the caller's stream pointer
 * (int32_t* for the 32s16u exports, int16_t* for the 16s8u ones); pPlane the area's top-left sample (uint16_t
 * or uint8_t); step in samples, at least 1; cbp the plane's coded-block mask; qp including the bit-depth
 * offset; pLevelScale the LevelScale values for qp % 6 (16, or 64 for the 8x8 exports); bypass: lossless when
 * nonzero and qp is 0; bitDepth 1..16 (results are clamped to 0..2^bitDepth - 1; not read by the 16s8u
 * exports). Chroma exports take ppParams[0] for U and ppParams[1] for V, and U's bitDepth for both planes. */
typedef struct ZelReconstructParams {
  void* ppCoeffs;
  void* pPlane;
  int32_t step;
  uint32_t cbp;
  int32_t qp;
  const int16_t* pLevelScale;
  int32_t bypass;
  int32_t bitDepth;
} ZelReconstructParams;

/* Luma, 32-bit arithmetic throughout. 4x4 dequantisation (c LS + 2^(3 - qp/6)) >> (4 - qp/6) below qp 24,
 * else (c LS) << (qp/6 - 4); 8x8 with 6 in place of 4. A residual r is limited to 1 - M .. M - 1 and
 * pred + r clamped to 0 .. M - 1 (M = 2^bitDepth); missing intra neighbours take 2^(bitDepth - 1).
 *  Inter4x4: cbp bits 1..16 for the 4x4 blocks in decoding order; stream pointer stored after each block.
 *  Intra16x16 (intraMode 0..3; edgeFlags 0x01, 0x04, 0x10): DC block bit 0, Hadamard, scaled with LS[0] by
 *   the 8x8 rule; stored after each block.
 *  Intra4x4, IntraHalf4x4 (modes: 16 or 8 values; edgeFlags all four bits): as the 8-bit Intra 4x4 exports,
 *   WarningNeighbourReplaced when a group was replaced; the stream pointer stored once at the end.
 *  Inter8x8, Intra8x8 (modes: 4 values), IntraHalf8x8 (modes: 2 values for the 16x8 area at pPlane): cbp bit k
 *   for 8x8 block k; as the 8-bit 8x8 exports; Inter8x8 stores after each block, the intra ones at the end.
 * The blocks taken hold, afterwards: their residual; a block whose AC levels are all zero in the Intra4x4,
 * Intra16x16 and 8x8 intra exports may hold its dequantised values; under bypass its levels.
 * Statuses, in order: StatusNullPointer (pParams, ppCoeffs, pPlane, [modes], the stream pointer,
 * pLevelScale); StatusBadStep (step < 1); StatusOutOfRange (bitDepth outside 1..16, then qp outside
 * 0..6 bitDepth + 3); the 16x16 mode tests (StatusNeighbourMissing, StatusOutOfRange); for the intra 4x4 and
 * 8x8 exports a mode above 8 when its block is reached (earlier blocks reconstructed, stream pointer
 * unchanged); StatusOk. */
ZELVC_API ZelStatus zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams);
ZELVC_API ZelStatus zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                                       int32_t intraMode, uint32_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntra4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                                     const uint32_t* modes, uint32_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                                         const uint32_t* modes, uint32_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams);
ZELVC_API ZelStatus zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                                     const uint32_t* modes, uint32_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                                         const int32_t* modes, uint32_t edgeFlags);

/* Chroma, 4:2:0 (8x8 per plane) and 4:2:2 (8 wide, 16 tall). cbp of each record: bit 0 the DC block, bits
 * 1..4 (4:2:2: 1..8) the 4x4 blocks k, at 4 (k & 1) across and 4 (k >> 1) down. The export takes U's DC
 * block, V's DC block, U's 4x4 blocks, then V's, each from its own record's stream (two records may share one
 * stream pointer); each stream pointer is stored after each block. 4:2:0 DC: ((f LS[0]) << (qp/6)) >> 5.
 * 4:2:2 DC: the 2x4 transform scaled at qp + 3 with levelScaleDcU / levelScaleDcV (the LevelScale of position
 * 0 for (qp + 3) % 6) by the 8x8 rule. A 4x4 block without levels but with a DC adds (dc + 32) >> 6 (under
 * bypass: only its top-left sample changes). Intra exports predict both planes (intraMode 0 DC, 1 horizontal,
 * 2 vertical, 3 plane; edgeFlags 0x01, 0x04, 0x10), the Half exports DC only with the left of the upper half
 * from edgeFlagsTop and of the lower half from edgeFlagsBottom (any other mode: StatusNeighbourMissing). The
 * 16s8u 4:2:2 forms use 16-bit coefficients with the wrapping arithmetic of the 8-bit LevelScale exports and
 * 8-bit samples; their chroma QP is 0..39. The blocks taken hold their scaled DCs and residuals afterwards.
 * Statuses, all before any write: StatusNullPointer (ppParams, either record, any record's ppCoeffs, pPlane,
 * stream pointer or pLevelScale), StatusBadStep (U's step, then V's), StatusOutOfRange (32s16u: U's bitDepth
 * outside 1..16; then U's qp, then V's, outside 0..6 bitDepth - 9, or 0..39), the mode tests, StatusOk. */
ZELVC_API ZelStatus zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams);
ZELVC_API ZelStatus zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                       int32_t intraMode, uint32_t edgeFlags);
ZELVC_API ZelStatus zeliReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                           int32_t intraMode, uint32_t edgeFlagsTop,
                                                                           uint32_t edgeFlagsBottom);
ZELVC_API ZelStatus zeliReconstructChroma422Inter4x4_H264High_16s8u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                         int32_t levelScaleDcU, int32_t levelScaleDcV);
ZELVC_API ZelStatus zeliReconstructChroma422Inter4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                          int32_t levelScaleDcU, int32_t levelScaleDcV);
ZELVC_API ZelStatus zeliReconstructChroma422Intra4x4_H264High_16s8u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                         int32_t intraMode, uint32_t edgeFlags,
                                                                         int32_t levelScaleDcU, int32_t levelScaleDcV);
ZELVC_API ZelStatus zeliReconstructChroma422Intra4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                          int32_t intraMode, uint32_t edgeFlags,
                                                                          int32_t levelScaleDcU, int32_t levelScaleDcV);
ZELVC_API ZelStatus zeliReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(
    const ZelReconstructParams* const* ppParams, int32_t intraMode, uint32_t edgeFlagsTop, uint32_t edgeFlagsBottom,
    int32_t levelScaleDcU, int32_t levelScaleDcV);
ZELVC_API ZelStatus zeliReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(
    const ZelReconstructParams* const* ppParams, int32_t intraMode, uint32_t edgeFlagsTop, uint32_t edgeFlagsBottom,
    int32_t levelScaleDcU, int32_t levelScaleDcV);

#ifdef __cplusplus
}
#endif

#endif
