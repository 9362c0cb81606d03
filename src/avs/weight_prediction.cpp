// AVS weighted prediction: one scale and offset for every sample of a block (GB/T 20090.2 9.10).
#include <zelvc/avs.h>

#include <algorithm>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::avs {
namespace {

using namespace simd;

constexpr int kL = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;

// ((s * scale + 16) >> 5) + offset clamped to bytes, for N samples; s * scale + 16 wraps as an unsigned 32-bit
// number, so the shifted value is below 2^27 and an offset clamped to -2^27..256 gives the same bytes.
template <int N>
void WeightStrip(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t scale, std::int32_t offset) {
  const auto s = Widen<std::uint32_t>(Widen<std::uint16_t>(Load<N>(src)));
  const auto scaled = BitCast<std::int32_t>((s * scale + 16u) >> 5) + offset;
  const auto clamped = Clamp(scaled, Splat<Vec<std::int32_t, N>>(0), Splat<Vec<std::int32_t, N>>(255));
  Store(dst, Truncate<std::uint8_t>(Truncate<std::uint16_t>(BitCast<std::uint32_t>(clamped))));
}

}  // namespace
}  // namespace zel::avs

ZelStatus zeliWeightPrediction_AVS_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                          uint32_t scale, int32_t offset, int32_t width, int32_t height) {
  if (!pSource || !pDest) return StatusNullPointer;
  if ((width & ~28) || (height & 3)) return StatusBadSize;
  const auto src = zel::Plane<const uint8_t>::Bytes(pSource, sourceStep);
  const auto dst = zel::Plane<uint8_t>::Bytes(pDest, destStep);
  const int32_t bounded = std::clamp<int32_t>(offset, -(1 << 27), 256);
  for (int y = 0; y < height; ++y) {
    int x = 0;
    for (; x + zel::avs::kL <= width; x += zel::avs::kL)
      zel::avs::WeightStrip<zel::avs::kL>(src.Row(y) + x, dst.Row(y) + x, scale, bounded);
    for (; x < width; x += 4) zel::avs::WeightStrip<4>(src.Row(y) + x, dst.Row(y) + x, scale, bounded);
  }
  return StatusOk;
}
