// H.263 PB-frames (Annex G): the backward prediction of a B-block region from the P macroblock, averaged
// into the forward prediction already in the block.
#include <zelvc/mpeg4.h>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using namespace simd;

// B = (b + B) >> 1 for the half-sample prediction b of each sample, halves of b rounded up.
template <HalfSample Kind>
void AddBackward(Plane<const std::uint8_t> src, std::int32_t width, std::int32_t height, Plane<std::uint8_t> block) {
  const auto strip = [&]<int N>(std::int32_t x) {
    const Plane<std::uint8_t> out = block.At(x, 0);
    PredictHalfSample<N, Kind>(src.At(x, 0), height, 0, [out](int y, auto backward) {
      Store(out.Row(y), AverageDown(backward, Load<N>(out.Row(y))));
    });
  };
  std::int32_t x = 0;
  for (; width - x >= 16; x += 16) strip.template operator()<16>(x);
  if (width - x >= 8) strip.template operator()<8>(x), x += 8;
  if (width - x >= 4) strip.template operator()<4>(x), x += 4;
  for (; x < width; ++x) strip.template operator()<1>(x);
}

using Kernel = void (*)(Plane<const std::uint8_t>, std::int32_t, std::int32_t, Plane<std::uint8_t>);
constexpr auto kKernels = KernelTable<4>([]<int I> { return Kernel(&AddBackward<HalfSample(I)>); });

}  // namespace
}  // namespace zel

ZelStatus zeliAddBackPredPB_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size regionSize, uint8_t* pBlock,
                                        int32_t blockStep, int32_t hpFlags) {
  if (!pSource || !pBlock) return StatusNullPointer;
  if (regionSize.width < 1 || regionSize.height < 1) return StatusBadSize;
  zel::kKernels[hpFlags & 3](zel::Plane<const uint8_t>::Bytes(pSource, sourceStep), regionSize.width, regionSize.height,
                             zel::Plane<uint8_t>::Bytes(pBlock, blockStep));
  return StatusOk;
}
