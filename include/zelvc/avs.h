/* AVS: block decoding, reconstruction, deblocking, luma interpolation and weighted prediction. */
#ifndef ZELVC_AVS_H
#define ZELVC_AVS_H

#include "h264_inter.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Coefficient decoding ====
 *
 * Decodes one 8x8 block of AVS (GB/T 20090.2) two-dimensional variable-length codes from a word bitstream
 * (see vlc.h) into 64 signed 16-bit coefficients in raster order at pDest, all of them written. Each code is
 * an Exp-Golomb code whose number indexes a (run, level) table, the table moving up with the largest level
 * magnitude seen (7 tables for intra luma, 7 for inter luma, 5 for chroma); escapes carry a second
 * Exp-Golomb code for the level. Pairs are coded from the highest scan position down. Bit 0 of scanType picks
 * the scan: 0 zigzag, 1 the AVS field scan. *pCoeffCount receives, with scanType 0, the scan position of the
 * last coefficient plus one (0 for an empty block); with any other scanType it receives 63.
 *
 * A pair that would pass position 63 ends the block like the end-of-block code: its codes are consumed and
 * the pair is dropped. The position is advanced past the last code read. A block reads at most 65 codes of
 * at most 2 x 24 + 3 bits each, plus as many escape codes, so at most 205 words; the decoder reads a word only
 * when it takes a bit of it or when the next unread bit lies in it.
 * Statuses: StatusNullPointer if ppStream, *ppStream, pBitPos, pCoeffCount or pDest is null; StatusBadMode if
 * *pBitPos is outside 0..31 (nothing is read or written); StatusBadCode for
 * a code of more than 24 leading zero bits, which no valid block holds: nothing is written and the position
 * is left as it was; StatusOk. */
enum { ZelAvsScanZigzag = 0, ZelAvsScanField = 1 };

ZELVC_API ZelStatus zeliDecodeLumaBlockIntra_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos,
                                                       int32_t* pCoeffCount, int16_t* pDest, int32_t scanType);
ZELVC_API ZelStatus zeliDecodeLumaBlockInter_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos,
                                                       int32_t* pCoeffCount, int16_t* pDest, int32_t scanType);
ZELVC_API ZelStatus zeliDecodeChromaBlock_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pCoeffCount,
                                                    int16_t* pDest, int32_t scanType);

/* ==== Residual and intra reconstruction ====
 *
 * The coded 8x8 blocks of a macroblock lie back to back at *ppCoeffs (64 signed 16-bit raster coefficients
 * each), in the order of their cbp bits; pCoeffCounts holds a count per block position (the decoders'
 * *pCoeffCount; read only for coded blocks). Each coded block is dequantised in place, (x * scale + 2^(h-1))
 * >> h with the AVS scale and shift of the QP, kept to 16 bits; inverse-transformed in place with the AVS 8x8
 * integer transform, rows then columns, each output sat16(E +- O + r) >> q (rows r 4, q 3; columns r 64, q 7);
 * and added to the picture, each sample becoming clamp(sample + residual, 0, 255). The count picks the work:
 * 1, the DC alone; 0 or 2..10, the top-left 4x4 coefficients (the 13 that the first ten zigzag positions
 * reach are dequantised); 11 and more, all 64. *ppCoeffs is advanced past the blocks used (unchanged for a
 * cbp with no block bit). Pictures are 8-bit planes with destStep bytes between rows, written in place.
 *
 * Luma: cbp bits 0..3 are the blocks top-left, top-right, bottom-left, bottom-right of the 16x16 macroblock at
 * pDest; QP 0..63. Chroma inter: bit 0 the U block at pDestU, bit 1 the V block, bits 2 and 3 the second U and
 * V blocks 8 rows lower; chromaQP 0..51.
 * Statuses: StatusNullPointer if ppCoeffs, *ppCoeffs or a destination is null, if pIntraModes is null, or if
 * pCoeffCounts is null while a block is coded; StatusOutOfRange if the QP is above its range or negative;
 * StatusOk. Nothing is written before the checks pass. */
ZELVC_API ZelStatus zeliReconstructLumaInter_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDest, int32_t destStep,
                                                           const int32_t* pCoeffCounts, uint32_t cbp, int32_t QP);
ZELVC_API ZelStatus zeliReconstructChromaInter_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDestU, uint8_t* pDestV,
                                                             int32_t destStep, const int32_t* pCoeffCounts,
                                                             uint32_t cbp, int32_t chromaQP);

/* Intra: each 8x8 block is predicted from the reconstructed samples around it, then its residual (if coded)
 * is added, so that later blocks predict from earlier ones. edgeType marks unavailable neighbours of the
 * macroblock: 1 left, 4 top, 32 top-right, 64 the 8 samples below the left column. A mode whose neighbours
 * are missing fills the block with 128 (DC predicts from the side it has); modes are masked, never rejected.
 * Luma modes, pIntraModes[k] & 7 for block k: 0 vertical, 1 horizontal, 2 DC, 3 down-left, 4 down-right,
 * 5..7 a fill of 128. Chroma (predMode & 3, one mode for the U and V blocks, cbp bits 0 and 1): 0 DC,
 * 1 horizontal, 2 vertical, 3 plane. The predictions read the row above the block (and the 8 samples right
 * of it), the column left of it (and the 8 below), and the corner, where available. */
enum {
  ZelAvsIntraVertical = 0,
  ZelAvsIntraHorizontal = 1,
  ZelAvsIntraDc = 2,
  ZelAvsIntraDownLeft = 3,
  ZelAvsIntraDownRight = 4,
  ZelAvsChromaDc = 0,
  ZelAvsChromaHorizontal = 1,
  ZelAvsChromaVertical = 2,
  ZelAvsChromaPlane = 3
};
enum { ZelAvsLeftMissing = 1, ZelAvsTopMissing = 4, ZelAvsTopRightMissing = 32, ZelAvsBottomLeftMissing = 64 };

ZELVC_API ZelStatus zeliReconstructLumaIntra_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDest, int32_t destStep,
                                                           const int32_t* pIntraModes, const int32_t* pCoeffCounts,
                                                           uint32_t cbp, int32_t QP, uint32_t edgeType);
ZELVC_API ZelStatus zeliReconstructChromaIntra_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDestU, uint8_t* pDestV,
                                                             int32_t destStep, int32_t predMode,
                                                             const int32_t* pCoeffCounts, uint32_t cbp,
                                                             int32_t chromaQP, uint32_t edgeType);

/* ==== Deblocking ====
 *
 * Filters the 8x8 block edges of a macroblock in place. plane is the first sample after the edge (the top-
 * left sample of the macroblock or chroma block), step the bytes between its rows; across the edge the
 * samples are p2 p1 p0 | q0 q1 q2, and the filter reads those three rows (columns) on each side and may write
 * p1 p0 q0 q1 (chroma p0 q0). alpha, beta and the bS 1 limit C are [0] for the macroblock's outer edge and [1]
 * for the inner one (chroma: [0] only). pStrengths holds the bS (0, 1 or 2; other values filter nothing) of
 * the four 8x8 luma blocks in raster order, each for the edge on its top (horizontal) or left (vertical)
 * side: along a horizontal luma edge blocks 0 and 1 serve the outer edge's two halves and blocks 2 and 3 the
 * inner edge's, along a vertical one blocks 0 and 2, then 1 and 3; along a chroma edge bS[0] serves samples
 * 0..3 and bS[1] (horizontal) or bS[2] (vertical) samples 4..7.
 * A line is filtered when |p0 - q0| < alpha, |p1 - p0| < beta and |q1 - q0| < beta, every value below from the
 * line as it was:
 *   bS 2, near side: where |p2 - p0| < beta and |p0 - q0| < (alpha >> 2) + 2, p0 = (p1 + 2 p0 + q0 + 2) >> 2
 *         and, luma only, p1 = (2 p1 + p0 + q0 + 2) >> 2; elsewhere p0 = (2 p1 + p0 + q0 + 2) >> 2; the far
 *         side alike with q2 q1 q0 and p0;
 *   bS 1: d = clamp((3 (q0 - p0) + p1 - q1 + 4) >> 3, -C, C), p0' = clamp(p0 + d, 0, 255),
 *         q0' = clamp(q0 - d, 0, 255); luma only, where |p2 - p0| < beta,
 *         p1 = clamp(p1 + clamp((p2 - 3 p1 + 3 p0' - q0' + 4) >> 3, -C, C), 0, 255), and where |q2 - q0| < beta,
 *         q1 = clamp(q1 - clamp((3 q1 - q2 + p0' - 3 q0' + 4) >> 3, -C, C), 0, 255).
 * The luma forms filter the outer edge and then the inner one, 16 samples each; the chroma forms one edge of
 * 8 samples, and advance the record's plane by 8 samples (horizontal) or 8 rows (vertical).
 * Statuses: StatusNullPointer if the record or a pointer in it is null; StatusOk. */
typedef struct ZelDeblockParamsAvs {
  uint8_t* plane;
  int32_t step;
  const uint8_t* pAlphas;
  const uint8_t* pBetas;
  const uint8_t* pClipLimits;
  const uint8_t* pStrengths;
} ZelDeblockParamsAvs;

ZELVC_API ZelStatus zeliFilterDeblockingLuma_HorEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams);

/* ==== Luma interpolation and weighted prediction ====
 *
 * Predicts a luma block at quarter-sample precision from the record (see h264_inter.h; pSrc[0], srcStep,
 * pDst[0], dstStep, frameSize, blockSize, blockPos and mv are read). Half samples use the filter
 * (-1, 5, 5, -1), quarter samples (1, 7, 7, 1) on the unrounded full and half samples, and the diagonal
 * quarter positions average a full sample with the centre half sample; results are exact for all 8-bit input
 * and clamped to 0..255. Samples outside the frame take the value of the nearest frame sample. A zero vector
 * copies the block at blockPos without consulting the frame size. Otherwise the reference area (the block,
 * plus 2 samples before and 3 after in each direction with a fraction) is read directly when it lies in the
 * frame and through an edge-replicated copy when it does not; nothing outside the frame is read then.
 * Widths 0, 8 or 16, heights 0, 8 or 16 (0 writes nothing).
 * Statuses, in this order, before anything is written: StatusNullPointer if pParams, pSrc[0] or pDst[0] is
 * null; StatusBadSize for other block sizes, and for a frame narrower or lower than 1 sample when the area
 * leaves it (there is no sample to replicate); StatusOk. */
ZELVC_API ZelStatus zeliInterpolateLumaBlock_AVS_8u_P1R(const ZelInterpolateBlockParams* pParams);

/* Weighted prediction: each sample s of a width x height block becomes clamp(((s * scale + 16) >> 5) + offset,
 * 0, 255), s * scale + 16 taken as an unsigned 32-bit number. Works in place. Widths 0, 4, 8, 12, 16, 20, 24 or
 * 28 (bits 4, 8 and 16 only); heights a multiple of 4 (0 or below writes nothing).
 * Statuses: StatusNullPointer; StatusBadSize; StatusOk. */
ZELVC_API ZelStatus zeliWeightPrediction_AVS_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                    int32_t destStep, uint32_t scale, int32_t offset, int32_t width,
                                                    int32_t height);

#ifdef __cplusplus
}
#endif

#endif
