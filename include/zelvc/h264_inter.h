/* H.264 inter prediction and deblocking: interpolation, edge replication, averaging, weighting, plane expansion, loop
 * filters. */
#ifndef ZELVC_H264_INTER_H
#define ZELVC_H264_INTER_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Interpolation ====
 *
 * Luma (H.264 8.4.2.2.1): the prediction of a block at quarter-sample position (dx, dy), 0..3 each, from
 * the reference sample of the block's top-left output (the vector's full-sample part applied). Half
 * samples are the 6-tap filter (1, -5, 20, 20, -5, 1) rounded, (S + 16) >> 5; the centre half sample
 * filters the six unrounded tap sums again, (S + 512) >> 10; quarter samples are the rounded-up averages of
 * the two nearest full or half samples; each filtered value is clamped to the sample range (0..255, or
 * 0..2^bitDepth - 1). The filter reads 2 columns left and 3 right of the block where dx is not 0, and 2 rows
 * above and 3 below where dy is not 0; nothing else outside the block. The destination must not overlap
 * what is read.
 *
 * Chroma (H.264 8.4.2.2.2): at eighth-sample position (dx, dy), 0..7 each, from the four nearest samples,
 * ((8 - dx)(8 - dy) A + dx (8 - dy) B + (8 - dx) dy C + dx dy D + 32) >> 6 with A the sample itself, B the one
 * right of it, C the one below and D below right. Reads one column right of the block where dx is not 0 and
 * one row below where dy is not 0.
 *
 * 8-bit steps are in bytes, 16-bit steps in samples; any sign and alignment. */

/* The arguments of the 16-bit interpolations. width and height in samples; dx, dy: luma quarter samples
 * 0..3, chroma eighth samples 0..7. bitDepth bounds the luma results, 0..2^bitDepth - 1 (depths above 16
 * clamp as 16 does, below 1 to 0); the results are those of the formulas for samples within that range
 * (samples above it give some values in it). Chroma needs no clamp and ignores bitDepth. */
typedef struct ZelInterpolateParams_16u {
  const uint16_t* pSrc;
  int32_t srcStep;
  uint16_t* pDst;
  int32_t dstStep;
  int32_t dx;
  int32_t dy;
  int32_t width;
  int32_t height;
  int32_t bitDepth;
} ZelInterpolateParams_16u;

/* Luma, 8-bit: blockSize width 4, 8 or 16, height 4, 8, 12 or 16.
 * Statuses, in this order: StatusNullPointer (pSrc, pDst); StatusBadMode (dx or dy outside 0..3);
 * StatusBadSize; StatusOk. Steps are not checked. */
ZELVC_API ZelStatus zeliInterpolateLuma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                    int32_t dstStep, int32_t dx, int32_t dy, Size blockSize);

/* Luma, 16-bit: the H.264 partitions 16x16, 16x8, 8x16, 8x8, 8x4, 4x8, 4x4.
 * Statuses, in this order: StatusNullPointer (pParams, pSrc, pDst); StatusBadStep (srcStep or dstStep below
 * width); StatusBadMode (dx, then dy outside 0..3); StatusBadSize; StatusOk. */
ZELVC_API ZelStatus zeliInterpolateLuma_H264_16u_C1R(const ZelInterpolateParams_16u* pParams);

/* Luma at the top or bottom edge of a reference picture that has no border rows there: the same prediction
 * as the plain forms above, with every row beyond the edge reading as the edge row. Top: outsideRows block
 * rows lie above the picture (block row outsideRows is its first row; negative: the block starts that far
 * below it). Bottom: outsideRows block rows lie below it (block row height - 1 - outsideRows is its last).
 * Any outsideRows is accepted; the edge row is taken among the rows the plain form reads (so with more
 * outside rows than that, every row reads as the last or first of them), and nothing is read that the
 * plain form would not read. Arguments, sizes and statuses as the plain forms. */
ZELVC_API ZelStatus zeliInterpolateLumaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                       int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                       Size blockSize);
ZELVC_API ZelStatus zeliInterpolateLumaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                          Size blockSize);
ZELVC_API ZelStatus zeliInterpolateLumaTop_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows);
ZELVC_API ZelStatus zeliInterpolateLumaBottom_H264_16u_C1R(const ZelInterpolateParams_16u* pParams,
                                                           int32_t outsideRows);

/* A block predicted from a whole reference plane. pSrc: the planes' sample (0, 0) (luma the first; chroma U
 * and V); pDst: the destination blocks alike. Steps in bytes for 8-bit samples, in samples for 16-bit ones.
 * frameSize: the planes' size. blockPos: the block's plane position; mv: the motion vector, luma in
 * quarter samples, chroma in eighth samples, any value. Where the samples the filter reads leave the plane,
 * each reads as the plane sample at its coordinates clamped to the plane (H.264 8.4.2.2); nothing outside
 * the plane is read then. A zero vector copies the block at blockPos without that test. bitDepth: 16-bit
 * luma only, as in ZelInterpolateParams_16u. */
typedef struct ZelInterpolateBlockParams {
  const void* pSrc[2];
  int32_t srcStep;
  void* pDst[2];
  int32_t dstStep;
  Size frameSize;
  Size blockSize;
  Point blockPos;
  Point mv;
  int32_t bitDepth;
} ZelInterpolateBlockParams;

/* Luma blocks 4, 8, 12 or 16 wide and 4, 8, 12 or 16 tall; reads only the first pSrc and pDst.
 * Statuses, in this order: StatusNullPointer (pParams, pSrc[0], pDst[0]); StatusBadSize (the block size, or a
 * frame width or height below 1 where the area leaves the plane); StatusOk. */
ZELVC_API ZelStatus zeliInterpolateLumaBlock_H264_8u_P1R(const ZelInterpolateBlockParams* pParams);
ZELVC_API ZelStatus zeliInterpolateLumaBlock_H264_16u_P1R(const ZelInterpolateBlockParams* pParams);

/* Chroma, 8-bit: blockSize width 2, 4 or 8; height even and at least 2, a multiple of 4 for width 8.
 * Statuses, in this order: StatusNullPointer (pSrc, pDst); StatusBadMode (dx or dy outside 0..7);
 * StatusBadSize; StatusOk. Steps are not checked. */
ZELVC_API ZelStatus zeliInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep, int32_t dx, int32_t dy, Size blockSize);

/* Chroma, 16-bit: width and height each 2, 4, 8 or 16; bitDepth is not used. Unlike the 8-bit form it may read
 * the column right of the block and the row below at every fraction, also where their weights are 0: the
 * caller provides that area whatever dx and dy.
 * Statuses, in this order: StatusNullPointer (pParams, pSrc, pDst); StatusBadStep (srcStep, then dstStep
 * below 8, whatever the width); StatusBadMode (dx, then dy outside 0..7); StatusBadSize; StatusOk. */
ZELVC_API ZelStatus zeliInterpolateChroma_H264_16u_C1R(const ZelInterpolateParams_16u* pParams);

/* Chroma at the top or bottom picture edge, as the luma forms above are to theirs; 8-bit heights at most 16. */
ZELVC_API ZelStatus zeliInterpolateChromaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                         Size blockSize);
ZELVC_API ZelStatus zeliInterpolateChromaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                            int32_t dstStep, int32_t dx, int32_t dy,
                                                            int32_t outsideRows, Size blockSize);
ZELVC_API ZelStatus zeliInterpolateChromaTop_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows);
ZELVC_API ZelStatus zeliInterpolateChromaBottom_H264_16u_C1R(const ZelInterpolateParams_16u* pParams,
                                                             int32_t outsideRows);

/* The U and V blocks of a partition, from pSrc[0] and pSrc[1] into pDst[0] and pDst[1], both with the same
 * vector, in eighth samples. Blocks of an even width 2..14 and an even height 2..16.
 * Statuses, in this order: StatusNullPointer (pParams, pSrc[0], pSrc[1], pDst[0], pDst[1]); StatusBadSize (the
 * block size, or a frame width or height below 1 where the area leaves the planes); StatusOk. */
ZELVC_API ZelStatus zeliInterpolateChromaBlock_H264_8u_P2R(const ZelInterpolateBlockParams* pParams);
ZELVC_API ZelStatus zeliInterpolateChromaBlock_H264_16u_P2R(const ZelInterpolateBlockParams* pParams);

/* ==== Averaging and weighted prediction ====
 *
 * Sample by sample over blocks that the caller has already predicted; a from the first block, b from the
 * second. The destination may be one of the sources (each row is read before it is written); it must not
 * overlap them otherwise. 8-bit steps in bytes, 16-bit steps in samples. */

/* dst = (a + b + 1) >> 1 over width x height samples, each 2..16 (odd ones too); writes nothing outside
 * the block. The P2P1R form has one step for all three blocks.
 * Statuses, in this order: StatusNullPointer (pSrc1, pSrc2, pDst); StatusBadSize (width, then height
 * outside 2..16); StatusOk. */
ZELVC_API ZelStatus zeliInterpolateBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t width, int32_t height, int32_t step);
ZELVC_API ZelStatus zeliInterpolateBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t width, int32_t height, int32_t src1Step,
                                                       int32_t src2Step, int32_t dstStep);

/* The arguments of the 16-bit two-block operations: blocks of width x height samples, steps in samples;
 * results are clamped to 0..2^bitDepth - 1 (depths above 16 as 16, below 1 to 0). */
typedef struct ZelBidirParams_16u {
  const uint16_t* pSrc1;
  int32_t srcStep1;
  const uint16_t* pSrc2;
  int32_t srcStep2;
  uint16_t* pDst;
  int32_t dstStep;
  int32_t width;
  int32_t height;
  int32_t bitDepth;
} ZelBidirParams_16u;

/* Weighted prediction, H.264 8.4.2.3, in 32-bit arithmetic that wraps as 32-bit integers do, each result
 * clamped to 0..255 (8-bit) or 0..2^bitDepth - 1 (16-bit):
 *   implicit:       (a w1 + b w2 + 32) >> 6
 *   explicit:       ((a w1 + b w2 + 2^logWD) >> (logWD + 1)) + ((o1 + o2 + 1) >> 1)
 *   unidirectional: ((a weight + r) >> logWD) + offset, r = 2^(logWD - 1), or 0 for logWD 0
 *   weighted average: ((a w1 + b w2 + r) >> shift) + offset into the second block, r = 2^(shift - 1), or 0.
 * Weights may be negative; offsets are used as given (16-bit: already scaled for the depth). logWD (H.264:
 * 0..7) and shift are not checked: shift counts are taken as clamped to 0..31, logWD of the explicit
 * forms to 0..30.
 * Sizes: width and height each 2, 4, 8 or 16, except zeliBiDirWeightBlockImplicit_H264_8u_P3P1R (any size;
 * nothing is written when either is below 1) and zeliBidir_H264_16u_P2P1R (each 2..16).
 * Statuses, in this order: StatusNullPointer (the block pointers, the record first); StatusBadStep (a step
 * below the width; compared as unsigned, so that a negative step passes, except by the 16-bit two-block
 * forms and zeliWeightedAverage_H264_8u_C1IR, which compare as signed; the implicit P3P1R form and
 * zeliBidir_H264_16u_P2P1R do not check steps); StatusBadSize; StatusOk. */
ZELVC_API ZelStatus zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                               uint8_t* pDst, int32_t srcStep, int32_t dstStep,
                                                               int32_t w1, int32_t w2, int32_t width, int32_t height);
ZELVC_API ZelStatus zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                               uint8_t* pDst, int32_t srcStep1, int32_t srcStep2,
                                                               int32_t dstStep, int32_t w1, int32_t w2, int32_t width,
                                                               int32_t height);
ZELVC_API ZelStatus zeliBiDirWeightBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t srcStep, int32_t dstStep, int32_t logWD, int32_t w1,
                                                       int32_t o1, int32_t w2, int32_t o2, int32_t width,
                                                       int32_t height);
ZELVC_API ZelStatus zeliBiDirWeightBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t srcStep1, int32_t srcStep2, int32_t dstStep,
                                                       int32_t logWD, int32_t w1, int32_t o1, int32_t w2, int32_t o2,
                                                       int32_t width, int32_t height);
ZELVC_API ZelStatus zeliBidirWeightImplicit_H264_16u_P2P1R(const ZelBidirParams_16u* pParams, int32_t w1, int32_t w2);
ZELVC_API ZelStatus zeliBidirWeight_H264_16u_P2P1R(const ZelBidirParams_16u* pParams, int32_t logWD, int32_t w1,
                                                   int32_t o1, int32_t w2, int32_t o2);
/* (a + b + 1) >> 1; bitDepth is not used. */
ZELVC_API ZelStatus zeliBidir_H264_16u_P2P1R(const ZelBidirParams_16u* pParams);
/* In place; the two names are one operation. */
ZELVC_API ZelStatus zeliUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, int32_t srcDstStep, int32_t logWD,
                                                      int32_t weight, int32_t offset, int32_t width, int32_t height);
ZELVC_API ZelStatus zeliUniDirWeightBlock_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t logWD,
                                                       int32_t weight, int32_t offset, int32_t width, int32_t height);
ZELVC_API ZelStatus zeliUnidirWeight_H264_16u_IP2P1R(uint16_t* pSrcDst, int32_t srcDstStep, int32_t logWD,
                                                     int32_t weight, int32_t offset, int32_t width, int32_t height,
                                                     int32_t bitDepth);
/* Both blocks have the step srcDstStep. */
ZELVC_API ZelStatus zeliWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrcDst, int32_t srcDstStep,
                                                     int32_t w1, int32_t w2, int32_t shift, int32_t offset,
                                                     int32_t width, int32_t height);

/* ==== Plane expansion ==== */

/* Surrounds a picture in place with `border` samples of replicated edge samples on each side (H.264
 * 8.4.2.2: the sample at the clamped coordinates). pSrcDst: the picture's sample (0, 0), frame row 0 in
 * every mode; the buffer holds rows -border..height + border - 1 and columns -border..width + border - 1.
 * mode ZelExpandFrame fills the whole border from the frame; ZelExpandTopField only its even rows, from
 * the top field (rows 0, 2, ..., height - 2); ZelExpandBottomField only its odd rows, from the bottom field
 * (rows 1, 3, ..., height - 1), so that a call for each field fills all of it. Reads the picture, writes
 * only the border. height: frame rows, even; srcDstStep in bytes, any sign.
 * Statuses, in this order: StatusNullPointer; StatusBadSize (height odd or below 2, width below 1, border
 * negative); StatusOk at once when border is 0 (mode is not looked at); StatusBadMode; StatusOk. */
enum { ZelExpandFrame = 0, ZelExpandTopField = 1, ZelExpandBottomField = 2 };

ZELVC_API ZelStatus zeliExpandPlane_H264_8u_C1R(uint8_t* pSrcDst, int32_t width, int32_t height, int32_t srcDstStep,
                                                int32_t border, int32_t mode);

/* ==== Deblocking ====
 *
 * The H.264 in-loop filter (8.7) on the edges of one block, in place; the caller derives bS, alpha, beta and
 * tc0 (8.7.2) and these operations apply the sample filters (8.7.2.3, 8.7.2.4). On a line across an edge,
 * p3..p0 lie before it (p0 next to it) and q0..q3 from it on; q0 of the block's first edge is the block's
 * sample (0, 0), so its p samples lie outside the block: rows (horizontal edges) or columns (vertical
 * edges) -4..-1 for luma, -2..-1 for chroma, which must be there whenever that edge has a non-zero bS. An
 * edge whose bS values are all 0 is passed over and none of its samples is read; edges are filtered in
 * order, each reading what the one before wrote. A line changes only if |p0 - q0| < alpha,
 * |p1 - p0| < beta and |q1 - q0| < beta.
 *
 * Luma, bS below 4: tc = tc0 + ap + aq (ap = |p2 - p0| < beta, aq = |q2 - q0| < beta), formed in the
 * sample width (8 or 16 bits) and wrapping there; p0, q0 move by the clipped delta and are clamped to the
 * sample range; p1 (q1) moves by at most tc0 where ap (aq). bS 4: the strong filter, p0..p2 (q0..q2)
 * where ap (aq) and |p0 - q0| < (alpha >> 2) + 2, else p0 (q0) alone by three taps. Chroma, bS below 4:
 * tc = tc0 + 1 (wrapping alike); bS 4: p0 and q0 by three taps. Only p2..q2 (luma) or p0, q0 (chroma) change;
 * the filtered lines' other samples in the area read may be written back unchanged.
 *
 * A group of lines is the lines along an edge that share one bS and one tc0: for luma macroblocks four
 * columns (horizontal edges) or rows (vertical edges). Thresholds: [0] of pAlpha and pBeta is for the
 * block's first edge, [1] for its other edges, unless stated otherwise. 16-bit thresholds are already
 * scaled for the depth and are used as given; bitDepth bounds the filtered samples, 0..2^bitDepth - 1
 * (depths above 16 as 16), and the results are those of the filters for samples within that range. Steps: bytes for
 * 8-bit samples, samples for 16-bit ones; not checked. Statuses: StatusNullPointer if a pointer is null (in the order
 * of the arguments, or of the record's fields), else StatusOk. */

/* The arguments of the 16-bit deblocking operations. pAlpha, pBeta: 2 values each; pThresholds: tc0 values,
 * pBs: bS bytes 0..4, as many as the operation reads. */
typedef struct ZelDeblockParams_16u {
  uint16_t* pSrcDst;
  int32_t srcDstStep;
  const uint16_t* pAlpha;
  const uint16_t* pBeta;
  const uint16_t* pThresholds;
  const uint8_t* pBs;
  int32_t bitDepth;
} ZelDeblockParams_16u;

/* The same for 8-bit samples and thresholds. */
typedef struct ZelDeblockParams_8u {
  uint8_t* pSrcDst;
  int32_t srcDstStep;
  const uint8_t* pAlpha;
  const uint8_t* pBeta;
  const uint8_t* pThresholds;
  const uint8_t* pBs;
} ZelDeblockParams_8u;

/* Luma of a 16x16 macroblock: edge e (0..3) at row (horizontal) or column (vertical) 4e; group k of edge e
 * has bS pBs[4e + k] and tc0 pThresholds[4e + k]. The 8-bit forms give a bS of 4 the strong filter on edge
 * 0 only (the bS-below-4 filter on internal edges, with that group's tc0); the 16-bit forms on every edge.
 * The vertical 8-bit form reads and writes columns -4..-1 only when edge 0 has a non-zero bS. */
ZELVC_API ZelStatus zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                  const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                  const uint8_t* pThresholds, const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                  const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                  const uint8_t* pThresholds, const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingLumaVerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);

/* Chroma of a 4:2:0 macroblock, 8x8: edges at rows (horizontal) or columns (vertical) 0 and 4, groups of two
 * lines. Edge 0 takes bS pBs[0..3] and tc0 pThresholds[0..3]; edge 1 bS pBs[8..11] and tc0
 * pThresholds[4..7] (the luma bS layout's edges 0 and 2). Horizontal: row 0 gets the strong filter where
 * all four of its bS are 4 (the 8-bit form) or its first bS is 4 (the 16-bit form; then all eight columns,
 * whatever the other three bS); row 4 never. Vertical: a group with a bS of 4 gets it, on both edges, with
 * thresholds [e] for column 4e. */
ZELVC_API ZelStatus zeliFilterDeblockingChroma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                    const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                    const uint8_t* pThresholds, const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                    const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                    const uint8_t* pThresholds, const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingChromaHorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChromaVerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);

/* Chroma of a 4:2:2 macroblock, 8 wide and 16 tall. Horizontal: edges at rows 0, 4, 8, 12, groups of two
 * columns, bS pBs[4e + k] and tc0 pThresholds[4e + k]; where an edge's first bS is 4, all its eight columns
 * get the strong filter, whatever the other three bS. Vertical: edges at columns 0 and 4, groups of four
 * rows, bS pBs[8e + k], tc0 pThresholds[4e + k], thresholds [e]; a group with a bS of 4 gets the strong
 * filter. */
ZELVC_API ZelStatus zeliFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const ZelDeblockParams_8u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const ZelDeblockParams_8u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma422HorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma422VerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);

/* Not provided: return StatusNotSupported for any argument, null included, and touch nothing. */
ZELVC_API ZelStatus zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_8u_C1IR(const ZelDeblockParams_8u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);

/* One piece of a vertical left edge in an MBAFF picture: rows r at pSrcDst + r * srcDstStep (a field's rows
 * with twice the picture step), q0 of row r at its column 0. Luma: rows 0..7, bS pBs[r >> 1], tc0
 * pThresholds[r >> 1]; chroma: rows 0..3, bS pBs[r], tc0 pThresholds[r]. A bS of 4 gets the strong
 * filter. One alpha and beta: the 8-bit forms take them as values (any, also above 255), the 16-bit forms
 * use pAlpha[0] and pBeta[0]. Statuses: StatusNullPointer (8-bit: pSrcDst, pThresholds, pBs; 16-bit luma:
 * pParams, pSrcDst, pAlpha, pBeta, pThresholds, pBs; 16-bit chroma: pParams, pSrcDst, pThresholds, pBs,
 * pAlpha, pBeta); StatusOk, at once without reading a sample when alpha is 0 or the four bS are 0. */
ZELVC_API ZelStatus zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                        uint32_t alpha, uint32_t beta,
                                                                        const uint8_t* pThresholds, const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                          uint32_t alpha, uint32_t beta,
                                                                          const uint8_t* pThresholds,
                                                                          const uint8_t* pBs);
ZELVC_API ZelStatus zeliFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);
ZELVC_API ZelStatus zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams);

#ifdef __cplusplus
}
#endif

#endif
