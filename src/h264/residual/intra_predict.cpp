// Stand-alone H.264 intra prediction of 8-bit blocks: 4x4 and 16x16 luma, 8x8 chroma.
#include <zelvc/h264_residual.h>

#include "h264/residual/reconstruct_walk.hpp"

namespace zel::h264 {
namespace {

using Block = Plane<std::uint8_t>;

// The macroblock exports' edge flags for an availability mask.
std::uint32_t EdgeFlagsOf(std::uint32_t availability) {
  // The two masks differ in polarity and in bit positions, so each bit is tested and mapped by
  // itself: availability 0x03 (top and left present, corner absent) gives 0x10, kNoTopLeft alone.
  // kHasTopRight is dropped here.
  return (availability & kHasTop ? 0 : kNoTop) | (availability & kHasLeft ? 0 : kNoLeft) |
         (availability & kHasTopLeft ? 0 : kNoTopLeft);
}

}  // namespace
}  // namespace zel::h264

using namespace zel;
using namespace zel::h264;

ZelStatus zeliPredictIntra_4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode, int32_t availability) {
  if (!pSrcDst) return StatusNullPointer;
  if (step < 4) return StatusBadStep;
  // The unsigned cast turns a negative mode into a huge value, so one compare guards both ends of
  // the nine-entry tables that the mode indexes.
  if (std::uint32_t(mode) > 8) return StatusOutOfRange;
  // The mask goes in unconverted, since PredictIntra4x4 tests the kHas bits itself. The block is
  // written even when the result is a warning; DC mode never warns.
  const bool warned = PredictIntra4x4(Block::Bytes(pSrcDst, step), mode, std::uint32_t(availability), 128);
  return warned ? WarningNeighbourReplaced : StatusOk;
}

ZelStatus zeliPredictIntra_16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode, int32_t availability) {
  if (!pSrcDst) return StatusNullPointer;
  if (step < 16) return StatusBadStep;
  const std::uint32_t edgeFlags = EdgeFlagsOf(std::uint32_t(availability));
  // A rejected mode returns here, before the block is written.
  if (const ZelStatus status = CheckBlockMode(mode, edgeFlags, 0, 1); status != StatusOk) return status;
  Predict16x16(Block::Bytes(pSrcDst, step), mode, edgeFlags, 128, 255);
  return StatusOk;
}

ZelStatus zeliPredictIntraChroma8x8_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t mode, int32_t availability) {
  if (!pSrcDst) return StatusNullPointer;
  if (step < 8) return StatusBadStep;
  const std::uint32_t edgeFlags = EdgeFlagsOf(std::uint32_t(availability));
  if (const ZelStatus status = CheckBlockMode(mode, edgeFlags, 2, 1); status != StatusOk) return status;
  const bool hasTop = !(edgeFlags & kNoTop), hasLeft = !(edgeFlags & kNoLeft);
  // A single flag describes the whole left column here, so hasLeft is passed twice.
  PredictChroma<8>(Block::Bytes(pSrcDst, step), mode, hasTop, hasLeft, hasLeft, 128, 255);
  return StatusOk;
}
