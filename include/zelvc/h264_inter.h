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
 * clamp as 16 does, below 1 to 0); chroma needs no clamp and ignores it. */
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

/* Chroma, 16-bit: width and height each 2, 4, 8 or 16; bitDepth is not used.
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

#ifdef __cplusplus
}
#endif

#endif
