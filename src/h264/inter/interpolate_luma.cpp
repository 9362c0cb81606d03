// H.264 luma interpolation: the plain forms, the forms at the top and bottom picture edges, and the forms
// that take the whole reference plane and replicate its edges.
#include <zelvc/h264_inter.h>

#include <algorithm>
#include <cstdint>

#include "frame/memory.hpp"
#include "h264/inter/edge_replication.hpp"
#include "h264/inter/luma_interpolation.hpp"
#include "h264/inter/picture_edge.hpp"

namespace zel::h264 {
namespace {

template <class T>
ZelStatus RunLuma(Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy, int maxValue) {
  return kLumaKernels<T>[LumaKernelIndex<T>(width, dx, dy, maxValue)](src, dst, {height, maxValue, dx, dy});
}

bool IsLumaSide(std::int32_t side) { return side == 4 || side == 8 || side == 16; }

// The sizes of the 8-bit plain and picture-edge forms: width 4, 8 or 16, height 4, 8, 12 or 16.
ZelStatus CheckLuma8u(const void* src, const void* dst, std::int32_t dx, std::int32_t dy, Size size) {
  if (!src || !dst) return StatusNullPointer;
  if (std::uint32_t(dx) > 3 || std::uint32_t(dy) > 3) return StatusBadMode;
  if (!IsLumaSide(size.width) || size.height < 4 || size.height > 16 || size.height % 4) return StatusBadSize;
  return StatusOk;
}

// The H.264 partition sizes.
ZelStatus CheckLuma16u(const ZelInterpolateParams_16u* p) {
  if (!p || !p->pSrc || !p->pDst) return StatusNullPointer;
  if (p->srcStep < p->width || p->dstStep < p->width) return StatusBadStep;
  if (std::uint32_t(p->dx) > 3 || std::uint32_t(p->dy) > 3) return StatusBadMode;
  if (!IsLumaSide(p->height) || !IsLumaSide(p->width) || p->width + p->height == 20) return StatusBadSize;
  return StatusOk;
}

// Copies the rows the luma filter reads into a scratch of 32-sample rows, repeating the edge row beyond the
// edge, and runs the plain kernel on it.
template <class T>
void LumaAtPictureEdge(PictureEdge edge, Plane<const T> src, Plane<T> dst, int width, int height, int dx, int dy,
                       std::int32_t outsideRows, int maxValue) {
  constexpr int kRow = 32;
  alignas(32) T scratch[21 * kRow];
  const EdgeRows rows{dy ? -2 : 0, height + (dy ? 5 : 0), edge, outsideRows, height};
  const int firstColumn = dx ? -2 : 0, columns = width + (dx ? 5 : 0);
  CopyRowsAtEdge(rows, src.At(firstColumn, 0), scratch, kRow, columns);
  const auto copy = Plane<T>::Samples(scratch, kRow).At(-firstColumn, -rows.first);
  RunLuma<T>(copy, dst, width, height, dx, dy, maxValue);
}

// The area the block form's filter reads, the vector split into full and quarter samples.
inline ReferenceArea LumaBlockArea(const ZelInterpolateBlockParams* p) {
  const auto [x, y] = p->blockPos;
  const auto [mvX, mvY] = p->mv;
  return AreaOf(x, y, mvX >> 2, mvY >> 2, p->blockSize.width, p->blockSize.height, mvX & 3, mvY & 3, 2, 3);
}

// The block form where the area read leaves the plane: it is replicated into a scratch first. Out of line and
// reached by a jump, so that the blocks inside keep no frame for the scratch.
template <class T>
[[gnu::noinline]] ZelStatus LumaBlockAtEdge(const ZelInterpolateBlockParams* p, int maxValue) {
  const auto [frameWidth, frameHeight] = p->frameSize;
  if (frameWidth < 1 || frameHeight < 1) return StatusBadSize;
  const auto [width, height] = p->blockSize;
  const int dx = p->mv.x & 3, dy = p->mv.y & 3;
  const int lead = dx ? 2 : 0, top = dy ? 2 : 0;
  // 21 rows (16 and the filter's reach) of kSlackRow samples, with kSlackRow to spare beside each.
  constexpr int kRow = 2 * kSlackRow;
  alignas(64) T scratch[21 * kRow + kSlackRow];
  const auto copy = Plane<T>::Samples(scratch + kSlackRow, kRow);
  ReplicateEdgesWithSlack<T>(Plane<const T>::Samples(static_cast<const T*>(p->pSrc[0]), p->srcStep), frameWidth,
                             frameHeight, LumaBlockArea(p), copy);
  RunLuma<T>(copy.At(lead, top), Plane<T>::Samples(static_cast<T*>(p->pDst[0]), p->dstStep), width, height, dx, dy,
             maxValue);
  return StatusOk;
}

// The block form: the vector splits into a full-sample part and a quarter-sample fraction; where the area
// the filter reads leaves the plane, it is replicated into a scratch first.
template <class T>
ZelStatus LumaBlock(const ZelInterpolateBlockParams* p, int maxValue) {
  const auto [width, height] = p->blockSize;
  if ((width != 4 && width != 8 && width != 12 && width != 16) || height < 4 || height > 16 || height % 4)
    return StatusBadSize;
  const auto plane = Plane<const T>::Samples(static_cast<const T*>(p->pSrc[0]), p->srcStep);
  const auto dst = Plane<T>::Samples(static_cast<T*>(p->pDst[0]), p->dstStep);
  const auto [x, y] = p->blockPos;
  const auto [mvX, mvY] = p->mv;
  if (mvX == 0 && mvY == 0) {
    CopyBlock<T>(plane.At(x, y), dst, width, height);
    return StatusOk;
  }
  const int dx = mvX & 3, dy = mvY & 3;
  const ReferenceArea area = LumaBlockArea(p);
  const int lead = dx ? 2 : 0, top = dy ? 2 : 0;
  if (EdgeMask(area, p->frameSize.width, p->frameSize.height)) return LumaBlockAtEdge<T>(p, maxValue);
  return RunLuma<T>(plane.At(area.x + lead, area.y + top), dst, width, height, dx, dy, maxValue);
}

}  // namespace
}  // namespace zel::h264

using zel::Plane;
using zel::h264::PictureEdge;

ZelStatus zeliInterpolateLuma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t dx, int32_t dy, Size blockSize) {
  if (const ZelStatus status = zel::h264::CheckLuma8u(pSrc, pDst, dx, dy, blockSize)) return status;
  return zel::h264::RunLuma<uint8_t>(Plane<const uint8_t>::Bytes(pSrc, srcStep), Plane<uint8_t>::Bytes(pDst, dstStep),
                                     blockSize.width, blockSize.height, dx, dy, 255);
}

ZelStatus zeliInterpolateLuma_H264_16u_C1R(const ZelInterpolateParams_16u* pParams) {
  if (const ZelStatus status = zel::h264::CheckLuma16u(pParams)) return status;
  const ZelInterpolateParams_16u& p = *pParams;
  return zel::h264::RunLuma<uint16_t>(Plane<const uint16_t>::Samples(p.pSrc, p.srcStep),
                                      Plane<uint16_t>::Samples(p.pDst, p.dstStep), p.width, p.height, p.dx, p.dy,
                                      zel::h264::MaxSampleOfDepth(p.bitDepth));
}

namespace {

ZelStatus LumaAtEdge8u(PictureEdge edge, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                       int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  if (const ZelStatus status = zel::h264::CheckLuma8u(pSrc, pDst, dx, dy, blockSize)) return status;
  zel::h264::LumaAtPictureEdge<uint8_t>(edge, Plane<const uint8_t>::Bytes(pSrc, srcStep),
                                        Plane<uint8_t>::Bytes(pDst, dstStep), blockSize.width, blockSize.height, dx, dy,
                                        outsideRows, 255);
  return StatusOk;
}

ZelStatus LumaAtEdge16u(PictureEdge edge, const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  if (const ZelStatus status = zel::h264::CheckLuma16u(pParams)) return status;
  const ZelInterpolateParams_16u& p = *pParams;
  zel::h264::LumaAtPictureEdge<uint16_t>(edge, Plane<const uint16_t>::Samples(p.pSrc, p.srcStep),
                                         Plane<uint16_t>::Samples(p.pDst, p.dstStep), p.width, p.height, p.dx, p.dy,
                                         outsideRows, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

}  // namespace

ZelStatus zeliInterpolateLumaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                             int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  return LumaAtEdge8u(PictureEdge::Top, pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, blockSize);
}

ZelStatus zeliInterpolateLumaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                int32_t dx, int32_t dy, int32_t outsideRows, Size blockSize) {
  return LumaAtEdge8u(PictureEdge::Bottom, pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, blockSize);
}

ZelStatus zeliInterpolateLumaTop_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  return LumaAtEdge16u(PictureEdge::Top, pParams, outsideRows);
}

ZelStatus zeliInterpolateLumaBottom_H264_16u_C1R(const ZelInterpolateParams_16u* pParams, int32_t outsideRows) {
  return LumaAtEdge16u(PictureEdge::Bottom, pParams, outsideRows);
}

ZelStatus zeliInterpolateLumaBlock_H264_8u_P1R(const ZelInterpolateBlockParams* pParams) {
  if (!pParams || !pParams->pSrc[0] || !pParams->pDst[0]) return StatusNullPointer;
  return zel::h264::LumaBlock<uint8_t>(pParams, 255);
}

ZelStatus zeliInterpolateLumaBlock_H264_16u_P1R(const ZelInterpolateBlockParams* pParams) {
  if (!pParams || !pParams->pSrc[0] || !pParams->pDst[0]) return StatusNullPointer;
  return zel::h264::LumaBlock<uint16_t>(pParams, zel::h264::MaxSampleOfDepth(pParams->bitDepth));
}
