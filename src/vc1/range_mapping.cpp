#include <zelvc/vc1.h>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// (((s - 128)(R + 9) + 4) >> 3) + 128 = (s (R + 9) + 1028 - 128 (R + 9)) >> 3: one multiply, one add and one
// shift per sample, within 16 bits (-1020 .. 3060 before the shift).
struct Mapping {
  std::int16_t scale, offset;
};

template <int N>
void MapSpan(const std::uint8_t* src, std::uint8_t* dst, Mapping m) {
  using V = Vec<std::int16_t, N>;
  const V s = BitCast<std::int16_t>(Widen<std::uint16_t>(Load<N>(src)));
  Store(dst, ClampToBytes((s * m.scale + m.offset) >> 3));
}

// Each span is read before it is written, so the destination may be the source itself.
void MapRow(const std::uint8_t* src, std::uint8_t* dst, int width, Mapping m) {
  constexpr int L = kLanes<std::int16_t>;
  int x = 0;
  for (; x + 2 * L <= width; x += 2 * L) {
    MapSpan<L>(src + x, dst + x, m);
    MapSpan<L>(src + x + L, dst + x + L, m);
  }
  if (x + L <= width) MapSpan<L>(src + x, dst + x, m), x += L;
  if constexpr (L > 8)
    if (x + 8 <= width) MapSpan<8>(src + x, dst + x, m), x += 8;
  if (x + 4 <= width) MapSpan<4>(src + x, dst + x, m), x += 4;
  if (x + 2 <= width) MapSpan<2>(src + x, dst + x, m), x += 2;
  if (x < width) MapSpan<1>(src + x, dst + x, m);
}

}  // namespace
}  // namespace zel::vc1

ZelStatus zeliRangeMapping_VC1_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                      Size size, int32_t rangeValue) {
  if (!pSource || !pDest) return StatusNullPointer;
  if (rangeValue < 0 || rangeValue > 7) return StatusOutOfRange;
  const auto src = zel::Plane<const uint8_t>::Bytes(pSource, sourceStep);
  const auto dst = zel::Plane<uint8_t>::Bytes(pDest, destStep);
  const zel::vc1::Mapping mapping{int16_t(rangeValue + 9), int16_t(1028 - 128 * (rangeValue + 9))};
  for (int32_t y = 0; y < size.height; ++y) zel::vc1::MapRow(src.Row(y), dst.Row(y), size.width, mapping);
  return StatusOk;
}
