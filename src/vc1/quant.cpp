#include <zelvc/vc1.h>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"
#include "vc1/blocks.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// floor(a / q) = mulhi(a, m) >> s for every a in 0..32768, with s = floor(log2 q) and m = ceil(2^(16+s) / q)
// below 2^16 when q is not a power of two: m q - 2^(16+s) < q <= 2^(s+1) keeps the error under one step.
// For q = 2^s, m = 2^15 and s - 1 shift the same.
struct Reciprocal {
  std::uint16_t multiplier;
  std::uint8_t shift;
};

constexpr Reciprocal ReciprocalOf(int q) {
  int s = 0;
  while ((2 << s) <= q) ++s;
  if ((q & (q - 1)) == 0) return {std::uint16_t(1 << 15), std::uint8_t(s - 1)};
  return {std::uint16_t(((std::int64_t(1) << (16 + s)) + q - 1) / q), std::uint8_t(s)};
}

constexpr auto kReciprocals = KernelTable<61>([]<int I> { return ReciprocalOf(I + 2); });

// Levels of a Width x Height block: the quotient of the magnitude, less h for the non-uniform rule, with the
// coefficient's sign.
template <int Width, int Height, Rule R, bool Intra>
void Quantise(Plane<std::int16_t> block, int q) {
  using V = Vec<std::int16_t, Width>;
  using U = Vec<std::uint16_t, Width>;
  const Reciprocal reciprocal = kReciprocals[q - 2];
  const U m = Splat<U>(reciprocal.multiplier), h = Splat<U>(std::uint16_t(R == Rule::Nonuniform ? q >> 1 : 0));
  for (int y = 0; y < Height; ++y) {
    const V c = Load<Width>(block.Row(y));
    const V negative = c >> 15;
    const U magnitude = SubSaturated(BitCast<std::uint16_t>(Abs(c)), h);  // |c| up to 32768 fits unsigned
    const V level = BitCast<std::int16_t>(MulHigh(magnitude, m) >> reciprocal.shift);
    V out = (level ^ negative) - negative;
    if (Intra && y == 0) out = Select(Load<Width>(kDcLane), c, out);
    Store(block.Row(y), out);
  }
}

bool InQuantRange(std::int32_t q) { return std::uint32_t(q) - 2 <= 60; }

using Kernel = void (*)(Plane<std::int16_t>, int);

template <Rule R>
constexpr auto kInter = KernelTable<4>([]<int I> {
  return Kernel(&Quantise<kIndexWidth<I>, kIndexHeight<I>, R, false>);
});

template <Rule R>
ZelStatus Intra(std::int16_t* block, std::int32_t step, std::int32_t quantTimes2) {
  if (!block) return StatusNullPointer;
  if (!InQuantRange(quantTimes2)) return StatusOutOfRange;
  Quantise<8, 8, R, true>(Plane<std::int16_t>::Bytes(block, step), quantTimes2);
  return StatusOk;
}

template <Rule R>
ZelStatus Inter(std::int16_t* block, std::int32_t step, std::int32_t quantTimes2, Size size) {
  if (!block) return StatusNullPointer;
  if (!InQuantRange(quantTimes2)) return StatusOutOfRange;
  if (!IsBlockSide(size.height) || !IsBlockSide(size.width)) return StatusBadSize;
  kInter<R>[BlockIndex(size.width, size.height)](Plane<std::int16_t>::Bytes(block, step), quantTimes2);
  return StatusOk;
}

}  // namespace
}  // namespace zel::vc1

using zel::vc1::Rule;

ZelStatus zeliQuantIntraUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2) {
  return zel::vc1::Intra<Rule::Uniform>(pBlock, blockStep, quantTimes2);
}

ZelStatus zeliQuantIntraNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2) {
  return zel::vc1::Intra<Rule::Nonuniform>(pBlock, blockStep, quantTimes2);
}

ZelStatus zeliQuantInterUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2, Size blockSize) {
  return zel::vc1::Inter<Rule::Uniform>(pBlock, blockStep, quantTimes2, blockSize);
}

ZelStatus zeliQuantInterNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                Size blockSize) {
  return zel::vc1::Inter<Rule::Nonuniform>(pBlock, blockStep, quantTimes2, blockSize);
}
