// H.264 chroma interpolation: the plain forms, the forms at the top and bottom picture edges, and the
// forms that take the whole U and V reference planes and replicate their edges.
#include <zelvc/h264_inter.h>

#include <cstdint>

#include "h264/inter/chroma_interpolation.hpp"
#include "h264/inter/edge_replication.hpp"
#include "h264/inter/picture_edge.hpp"

namespace zel::h264 {
namespace {

// Width 2, 4 or 8; an even height, a multiple of 4 for width 8. At most 16 rows where a scratch holds them.
ZelStatus CheckChroma8u(const void* src, const void* dst, std::int32_t dx, std::int32_t dy, Size size, int maxHeight) {
  if (!src || !dst) return StatusNullPointer;
  if (std::uint32_t(dx) > 7 || std::uint32_t(dy) > 7) return StatusBadMode;
  const auto [width, height] = size;
  if ((width != 2 && width != 4 && width != 8) || height < 2 || height > maxHeight || (height & (width == 8 ? 3 : 1)))
    return StatusBadSize;
  return StatusOk;
}

bool IsChroma16uSide(std::int32_t side) { return side == 2 || side == 4 || side == 8 || side == 16; }

ZelStatus CheckChroma16u(const ZelInterpolateParams_16u* p) {
  if (!p || !p->pSrc || !p->pDst) return StatusNullPointer;
  if (p->srcStep < 8 || p->dstStep < 8) return StatusBadStep;
  if (std::uint32_t(p->dx) > 7 || std::uint32_t(p->dy) > 7) return StatusBadMode;
  if (!IsChroma16uSide(p->height) || !IsChroma16uSide(p->width)) return StatusBadSize;
  return StatusOk;
}

// Copies the rows the chroma filter reads into a scratch, repeating the edge row beyond the edge, and
// runs the plain kernel on it.
template <class T>
void ChromaAtPictureEdge(PictureEdge edge, Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy,
                         std::int32_t outsideRows) {
  constexpr int kRow = 32;
  alignas(32) T scratch[17 * kRow];
  const EdgeRows rows{0, height + (dy ? 1 : 0), edge, outsideRows, height};
  CopyRowsAtEdge(rows, src, scratch, kRow, width + (dx ? 1 : 0));
  RunChroma<T>(Plane<const T>::Samples(scratch, kRow), dst, width, height, dx, dy);
}

// The area ChromaBlock's filter reads of each plane, the vector split into full and eighth samples.
inline ReferenceArea ChromaBlockArea(const ZelInterpolateBlockParams* p) {
  const auto [x, y] = p->blockPos;
  const auto [mvX, mvY] = p->mv;
  return AreaOf(x, y, mvX >> 3, mvY >> 3, p->blockSize.width, p->blockSize.height, mvX & 7, mvY & 7, 0, 1);
}

// The U and V blocks of ChromaBlock where the area read leaves the planes: each plane's area is replicated into
// a scratch first. Out of line and reached by a jump, so that the blocks inside keep no frame for the scratches.
template <class T>
[[gnu::noinline]] ZelStatus ChromaBlockAtEdge(const ZelInterpolateBlockParams* p) {
  const auto [frameWidth, frameHeight] = p->frameSize;
  if (frameWidth < 1 || frameHeight < 1) return StatusBadSize;
  const auto [width, height] = p->blockSize;
  const ReferenceArea area = ChromaBlockArea(p);
  // Rows of 32 samples, which the replication moves whole.
  constexpr int kRow = 32;
  alignas(64) T scratch[2][17 * kRow];
  for (int c = 0; c < 2; ++c)
    ReplicateEdges<T>(Plane<const T>::Samples(static_cast<const T*>(p->pSrc[c]), p->srcStep), frameWidth, frameHeight,
                      area, Plane<T>::Samples(scratch[c], kRow));
  return kChromaPairKernels<T>[ChromaKernelIndex(width)](p, scratch[0], scratch[1], kRow * sizeof(T));
}

// The U and V blocks from whole planes.
template <class T>
ZelStatus ChromaBlock(const ZelInterpolateBlockParams* p) {
  if (!p || !p->pSrc[0] || !p->pSrc[1] || !p->pDst[0] || !p->pDst[1]) return StatusNullPointer;
  const auto [width, height] = p->blockSize;
  if (width < 2 || width > 14 || width % 2 || height < 2 || height > 16 || height % 2) return StatusBadSize;
  const auto [mvX, mvY] = p->mv;
  const ReferenceArea area = ChromaBlockArea(p);
  const auto [frameWidth, frameHeight] = p->frameSize;
  const bool inside = (mvX == 0 && mvY == 0) || !EdgeMask(area, frameWidth, frameHeight);
  if (!inside) return ChromaBlockAtEdge<T>(p);
  const auto u = Plane<const T>::Samples(static_cast<const T*>(p->pSrc[0]), p->srcStep);
  const auto v = Plane<const T>::Samples(static_cast<const T*>(p->pSrc[1]), p->srcStep);
  return kChromaPairKernels<T>[ChromaKernelIndex(width)](p, u.Row(area.y) + area.x, v.Row(area.y) + area.x, u.step);
}

}  // namespace
}  // namespace zel::h264

using zel::Plane;
using zel::h264::PictureEdge;

ZelStatus zeliInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t dx, int32_t dy, Size blockSize) {
  if (const ZelStatus status = zel::h264::CheckChroma8u(pSrc, pDst, dx, dy, blockSize, INT32_MAX)) return status;
  return zel::h264::RunChromaInLine<uint8_t, 8, 4>(Plane<const uint8_t>::Bytes(pSrc, srcStep),
                                                   Plane<uint8_t>::Bytes(pDst, dstStep), blockSize.width,
                                                   blockSize.height, dx, dy);
}

ZelStatus zeliInterpolateChroma_H264_16u_C1R(const ZelInterpolateParams_16u* pParams) {
  if (const ZelStatus status = zel::h264::CheckChroma16u(pParams)) return status;
  const ZelInterpolateParams_16u& p = *pParams;
  return zel::h264::RunChromaInLine<uint16_t, 8, 4>(Plane<const uint16_t>::Samples(p.pSrc, p.srcStep),
                                                    Plane<uint16_t>::Samples(p.pDst, p.dstStep), p.width, p.height,
                                                    p.dx, p.dy);
}

namespace {

ZelStatus ChromaAtEdge8u(PictureEdge edge, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                         int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  if (const ZelStatus status = zel::h264::CheckChroma8u(pSrc, pDst, dx, dy, blockSize, 16)) return status;
  zel::h264::ChromaAtPictureEdge<uint8_t>(edge, Plane<const uint8_t>::Bytes(pSrc, srcStep),
                                          Plane<uint8_t>::Bytes(pDst, dstStep), blockSize.width, blockSize.height, dx,
                                          dy, outsideRows);
  return StatusOk;
}

ZelStatus ChromaAtEdge16u(PictureEdge edge, const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  if (const ZelStatus status = zel::h264::CheckChroma16u(pParams)) return status;
  const ZelInterpolateParams_16u& p = *pParams;
  zel::h264::ChromaAtPictureEdge<uint16_t>(edge, Plane<const uint16_t>::Samples(p.pSrc, p.srcStep),
                                           Plane<uint16_t>::Samples(p.pDst, p.dstStep), p.width, p.height, p.dx, p.dy,
                                           outsideRows);
  return StatusOk;
}

}  // namespace

ZelStatus zeliInterpolateChromaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                               int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  return ChromaAtEdge8u(PictureEdge::Top, pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, blockSize);
}

ZelStatus zeliInterpolateChromaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                  int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  return ChromaAtEdge8u(PictureEdge::Bottom, pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, blockSize);
}

ZelStatus zeliInterpolateChromaTop_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  return ChromaAtEdge16u(PictureEdge::Top, pParams, outsideRows);
}

ZelStatus zeliInterpolateChromaBottom_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  return ChromaAtEdge16u(PictureEdge::Bottom, pParams, outsideRows);
}

ZelStatus zeliInterpolateChromaBlock_H264_8u_P2R(const ZelInterpolateBlockParams* pParams) {
  return zel::h264::ChromaBlock<uint8_t>(pParams);
}

ZelStatus zeliInterpolateChromaBlock_H264_16u_P2R(const ZelInterpolateBlockParams* pParams) {
  return zel::h264::ChromaBlock<uint16_t>(pParams);
}
