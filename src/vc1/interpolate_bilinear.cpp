#include <zelvc/vc1.h>

#include <algorithm>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// A position with an odd fraction: ((4 - fy) h(y) + fy h(y + 1) + 8 - rnd) >> 4 with the horizontal pass
// h(y) = (4 - fx) a + fx b, at most 16 x 255 + 8 in unsigned 16-bit lanes. A zero weight reads nothing.
template <int Width, int Fx, int Fy, bool RoundDown>
void BilinearQuarter(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, int height) {
  constexpr int L = std::min(Width, kLanes<std::uint16_t>);
  using V = Vec<std::uint16_t, L>;
  for (int x0 = 0; x0 < Width; x0 += L) {
    const auto across = [&](int y) {
      const V a = Widen<std::uint16_t>(Load<L>(src.Row(y) + x0));
      if constexpr (Fx == 0)
        return V(a << 2);
      else
        return V(a * std::uint16_t(4 - Fx) + Widen<std::uint16_t>(Load<L>(src.Row(y) + x0 + 1)) * std::uint16_t(Fx));
    };
    V above = across(0);
    for (int y = 0; y < height; ++y) {
      V sum = above * std::uint16_t(4 - Fy) + std::uint16_t(8 - RoundDown);
      if constexpr (Fy != 0) {
        const V below = across(y + 1);
        sum += below * std::uint16_t(Fy);
        above = below;
      } else if (y + 1 < height) {
        above = across(y + 1);
      }
      Store(dst.Row(y) + x0, ClampToBytes(BitCast<std::int16_t>(sum >> 4)));
    }
  }
}

// VC-1 orders the half-sample positions vertical before horizontal.
template <int Fx, int Fy>
constexpr HalfSample kHalfSampleAt = Fx == 0 ? (Fy == 0 ? HalfSample::Full : HalfSample::Vertical)
                                             : (Fy == 0 ? HalfSample::Horizontal : HalfSample::Both);

template <int Width, int Height, int Fx, int Fy, bool RoundDown>
void Bilinear(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep) {
  const auto in = Plane<const std::uint8_t>::Bytes(src, srcStep);
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  if constexpr (Fx % 2 == 0 && Fy % 2 == 0)
    PredictHalfSample<Width, kHalfSampleAt<Fx, Fy>, RoundDown>(in, Height,
                                                               [out](int y, auto row) { Store(out.Row(y), row); });
  else
    BilinearQuarter<Width, Fx, Fy, RoundDown>(in, out, Height);
}

using Kernel = void (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t);

// Indexed by 8 fx + 2 fy + rnd.
template <int Width, int Height>
constexpr auto kKernels = KernelTable<32>([]<int I> {
  return Kernel(&Bilinear<Width, Height, I / 8, I / 2 % 4, I % 2 == 1>);
});

// The kernels of one of the four block sizes, or null.
const Kernel* KernelsFor(std::int32_t width, std::int32_t height) {
  if (width == 16 && height == 16) return kKernels<16, 16>.data();
  if (width == 8 && height == 8) return kKernels<8, 8>.data();
  if (width == 8 && height == 4) return kKernels<8, 4>.data();
  if (width == 4 && height == 4) return kKernels<4, 4>.data();
  return nullptr;
}

}  // namespace
}  // namespace zel::vc1

ZelStatus zeliInterpolateQPBilinear_VC1_8u_C1R(const ZelInterpolateQPParamsVc1* pParams) {
  if (!pParams || !pParams->pSource || !pParams->pDest) return StatusNullPointer;
  const ZelInterpolateQPParamsVc1& p = *pParams;
  const auto* kernels = zel::vc1::KernelsFor(p.width, p.height);
  if (!kernels) return StatusBadSize;
  kernels[8 * (p.fracX & 3) + 2 * (p.fracY & 3) + (p.roundMode & 1)](p.pSource, p.sourceStep, p.pDest, p.destStep);
  return StatusOk;
}
