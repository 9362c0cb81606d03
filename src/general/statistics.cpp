// Block statistics: mean absolute deviation, variance and sum, the variance and mean of a prediction
// difference per 8x8 sub-block, an edge decision and a zero count.
#include <zelvc/general.h>

#include <algorithm>
#include <array>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using simd::Vec;

template <int N>
using Bytes = Vec<std::uint8_t, N>;

// ---- Sums ----

struct SumAndSquares {
  std::int32_t sum, squares;  // the squares modulo 2^32 where they exceed 31 bits
};

// Lanes 2i and 2i + 1 of v summed over i.
template <int N>
Vec<std::int32_t, 2> ReducePairs(Vec<std::int32_t, N> v) {
  if constexpr (N == 2)
    return v;
  else
    return ReducePairs(simd::LowerHalf(v) + simd::UpperHalf(v));
}

// 8-bit samples widened to 16-bit lanes: the sum lane by lane (at most 2 x 16 x 255 a lane), the squares in
// pairs in 32-bit lanes.
template <int Side>
SumAndSquares SumsOf(Plane<const std::uint8_t> block) {
  constexpr int n = std::min(Side, simd::kLanes<std::int16_t>);
  using Wide = Vec<std::int16_t, n>;
  Wide sum{};
  Vec<std::int32_t, n / 2> squares{};
  // Four vectors a pass, the rows from a moving origin, each load at the origin plus 0 to 3 steps; two passes
  // a loop. Unrolled whole, the sums are regrouped into a tree that no longer fits the registers.
  constexpr int pass = 4 * n / Side;
#pragma GCC unroll 2
  for (int y = 0; y < Side; y += pass, block = block.At(0, pass)) {
    for (int i = 0; i < pass; ++i) {
      for (int x = 0; x < Side; x += n) {
        const auto wide = simd::Widen<std::int16_t>(simd::Load<n>(block.Row(i) + x));
        sum += wide;
        squares += simd::SquarePairs(wide);
      }
    }
  }
  // The sum's lanes (0..2 x 16 x 255) added in pairs into the lower halves of 32-bit lanes, and put beside the
  // squares' lanes, so that one tree of additions reduces both. The upper halves keep the odd lanes, at most
  // 128 x 255 in all, so the total stays below 2^31 and its lower 16 bits are the sum (at most 256 x 255).
  const auto halves = simd::BitCast<std::uint32_t>(sum);
  const auto pairs = simd::BitCast<std::int32_t>(halves + (halves >> 16));
  const auto both = simd::InterleaveLowerPerBlock(pairs, squares) + simd::InterleaveUpperPerBlock(pairs, squares);
  const auto reduced = ReducePairs(both);
  return {std::uint16_t(reduced[0]), reduced[1]};
}

// Signed 16-bit values of an 8x8 block.
SumAndSquares SumsOf(Plane<const std::int16_t> block) {
  using V = Vec<std::int16_t, 8>;
  Vec<std::int32_t, 4> sum{}, squares{};
  for (int y = 0; y < 8; ++y) {
    const V row = simd::Load<8>(block.Row(y));
    sum += simd::MulAddPairs(row, simd::Splat<V>(1));
    squares += simd::MulAddPairs(row, row);
  }
  return {simd::ReduceAdd(sum), simd::ReduceAdd(squares)};
}

// trunc(Q / 64 - (S / 64)^2) of a 64-value block. Every step is exact, in double precision as in 64-bit
// integers, so this is floor((64 Q - S^2) / 4096) whenever Q is exact.
std::int32_t Variance64(SumAndSquares s) {
  return std::int32_t((64 * std::int64_t(s.squares) - std::int64_t(s.sum) * s.sum) / 4096);
}

template <int Side>
std::int32_t MeanAbsDeviation(Plane<const std::uint8_t> block) {
  constexpr int shift = Side == 16 ? 8 : 6;
  Vec<std::uint64_t, Side / 8> sum{}, deviation{};
  for (int y = 0; y < Side; ++y) sum += simd::SumsAbsDiff(simd::Load<Side>(block.Row(y)), simd::Zero<Bytes<Side>>());
  const auto mean = std::uint8_t((simd::ReduceAdd(sum) + (1 << shift >> 1)) >> shift);
  for (int y = 0; y < Side; ++y)
    deviation += simd::SumsAbsDiff(simd::Load<Side>(block.Row(y)), simd::Splat<Bytes<Side>>(mean));
  return std::int32_t(simd::ReduceAdd(deviation));
}

// ---- Prediction differences per 8x8 sub-block ----

struct SubBlockSums {
  std::array<std::int32_t, 4> squares{}, prediction{};
};

inline Vec<std::int32_t, 4> SquaredDifferences(Bytes<8> s, Bytes<8> p) {
  const auto d = simd::Widen<std::int16_t>(s) - simd::Widen<std::int16_t>(p);
  return simd::SquarePairs(d);
}

// Rows of 16 against p predicted at Kind (halves up), each half row going to its sub-block; one band of
// eight rows at a time, so that the sums stay in registers.
template <int Height, HalfSample Kind>
SubBlockSums DifferenceSums(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref) {
  HalfSampleRows<16, Kind> rows(ref);
  SubBlockSums sums;
  for (int band = 0; band < Height / 8; ++band) {
    Vec<std::int32_t, 4> left{}, right{};
    Vec<std::uint64_t, 2> prediction{};  // the left and right sums
    for (int i = 0; i < 8; ++i) {
      const Bytes<16> p = rows.Next(), s = simd::Load<16>(cur.Row(8 * band + i));
      left += SquaredDifferences(simd::LowerHalf(s), simd::LowerHalf(p));
      right += SquaredDifferences(simd::UpperHalf(s), simd::UpperHalf(p));
      prediction += simd::SumsAbsDiff(p, simd::Zero<Bytes<16>>());
    }
    sums.squares[2 * band] = simd::ReduceAdd(left);
    sums.squares[2 * band + 1] = simd::ReduceAdd(right);
    sums.prediction[2 * band] = std::int32_t(prediction[0]);
    sums.prediction[2 * band + 1] = std::int32_t(prediction[1]);
  }
  return sums;
}

template <int Height>
using DifferenceKernel = SubBlockSums (*)(Plane<const std::uint8_t>, Plane<const std::uint8_t>);

template <int Height>
constexpr auto kDifferenceSums = KernelTable<4>([]<int I> {
  return DifferenceKernel<Height>(&DifferenceSums<Height, HalfSample(I)>);
});

std::int32_t Wrapped(std::uint32_t v) { return std::int32_t(v); }

template <int Height>
ZelStatus VarMeanDiff(const std::uint8_t* src, std::int32_t srcStep, const std::uint8_t* ref, std::int32_t refStep,
                      const std::int32_t* srcSum, std::int32_t* var, std::int32_t* mean, std::int32_t hpMode) {
  if (!src || !ref || !srcSum || !var || !mean) return StatusNullPointer;
  const SubBlockSums sums = kDifferenceSums<Height>[HalfSampleOfMode(hpMode)](
      Plane<const std::uint8_t>::Bytes(src, srcStep), Plane<const std::uint8_t>::Bytes(ref, refStep));
  for (int k = 0; k < Height / 4; ++k) {
    const std::int32_t m = Wrapped(std::uint32_t(srcSum[k]) - std::uint32_t(sums.prediction[k])) / 8;
    const std::int32_t square = Wrapped(std::uint32_t(m) * std::uint32_t(m));
    mean[k] = m;
    var[k] = sums.squares[k] > square ? Wrapped(std::uint32_t(sums.squares[k]) - std::uint32_t(square)) / 64 : 0;
  }
  return StatusOk;
}

// ---- Edges and zeros ----

// Of the 225 positions x, y in 0..14, how many differ from the right or lower neighbour by more than the
// threshold. `exceeds` compares unsigned differences with it; the neighbour of the last column is the
// first column of the next strip, or nothing.
template <class T, class Exceeds>
int CountEdges(Plane<const T> block, Exceeds exceeds) {
  constexpr int n = std::min(16, simd::kLanes<T>);
  using V = Vec<T, n>;
  V counts{};
  for (int x = 0; x < 16; x += n) {
    V inside = simd::Splat<V>(T(-1));
    if (x + n == 16) inside = simd::Slide<1>(inside, simd::Zero<V>());  // drops column 15
    for (int y = 0; y < 15; ++y) {
      const V here = simd::Load<n>(block.Row(y) + x);
      const V next = x + n < 16 ? simd::Load<n>(block.Row(y) + x + n) : simd::Zero<V>();
      const V right = simd::Slide<1>(here, next), below = simd::Load<n>(block.Row(y + 1) + x);
      counts -= (exceeds(simd::AbsDiff(here, right)) | exceeds(simd::AbsDiff(here, below))) & inside;
    }
  }
  return simd::ReduceAdd(counts);  // at most 225, so the lane type holds it
}

}  // namespace
}  // namespace zel

ZelStatus zeliMeanAbsDev16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pDst) {
  if (!pSrc || !pDst) return StatusNullPointer;
  *pDst = zel::MeanAbsDeviation<16>(zel::Plane<const uint8_t>::Bytes(pSrc, srcStep));
  return StatusOk;
}

ZelStatus zeliMeanAbsDev8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pDst) {
  if (!pSrc || !pDst) return StatusNullPointer;
  *pDst = zel::MeanAbsDeviation<8>(zel::Plane<const uint8_t>::Bytes(pSrc, srcStep));
  return StatusOk;
}

ZelStatus zeliVariance16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar) {
  if (!pSrc || !pVar) return StatusNullPointer;
  const auto s = zel::SumsOf<16>(zel::Plane<const uint8_t>::Bytes(pSrc, srcStep));
  const auto sum = uint32_t(s.sum);
  *pVar = s.squares - int32_t(sum * sum / 256);
  return StatusOk;
}

ZelStatus zeliVarSum8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  if (!pSrc || !pVar || !pSum) return StatusNullPointer;
  const auto s = zel::SumsOf<8>(zel::Plane<const uint8_t>::Bytes(pSrc, srcStep));
  *pVar = zel::Variance64(s);
  *pSum = s.sum;
  return StatusOk;
}

ZelStatus zeliVarSum8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  if (!pSrc || !pVar || !pSum) return StatusNullPointer;
  const auto s = zel::SumsOf(zel::Plane<const int16_t>::Bytes(pSrc, srcStep));
  *pVar = zel::Variance64(s);
  *pSum = s.sum;
  return StatusOk;
}

ZelStatus zeliVarMean8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return zeliVarSum8x8_8u32s_C1R(pSrc, srcStep, pVar, pSum);
}

ZelStatus zeliVarMean8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return zeliVarSum8x8_16s32s_C1R(pSrc, srcStep, pVar, pSum);
}

ZelStatus zeliVarMeanDiff16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         const int32_t* pSrcSum, int32_t* pVar, int32_t* pMean, int32_t hpMode) {
  return zel::VarMeanDiff<16>(pSrc, srcStep, pRef, refStep, pSrcSum, pVar, pMean, hpMode);
}

ZelStatus zeliVarMeanDiff16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                        const int32_t* pSrcSum, int32_t* pVar, int32_t* pMean, int32_t hpMode) {
  return zel::VarMeanDiff<8>(pSrc, srcStep, pRef, refStep, pSrcSum, pVar, pMean, hpMode);
}

ZelStatus zeliEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t threshold, uint8_t maxCount,
                                      uint8_t* pFlag) {
  using V = zel::simd::Vec<uint8_t, 16>;
  if (!pSrc || !pFlag) return StatusNullPointer;
  const V limit = zel::simd::Splat<V>(threshold);
  const int count =
      zel::CountEdges(zel::Plane<const uint8_t>::Bytes(pSrc, srcStep), [limit](V d) { return d > limit; });
  *pFlag = count > maxCount;
  return StatusOk;
}

ZelStatus zeliEdgesDetect16x16_16u_C1R(const uint16_t* pSrc, int32_t srcStep, int32_t threshold, int32_t maxCount,
                                       uint32_t* pFlag) {
  using V = zel::simd::Vec<uint16_t, std::min(16, zel::simd::kLanes<uint16_t>)>;
  if (!pSrc || !pFlag) return StatusNullPointer;
  // Differences are 0..65535: a negative threshold passes them all, one of 65535 or more none.
  const V limit = zel::simd::Splat<V>(uint16_t(std::clamp(threshold, -1, 65535)));
  const auto block = zel::Plane<const uint16_t>::Samples(pSrc, srcStep >> 1);
  const int count = threshold < 0 ? 225 : zel::CountEdges(block, [limit](V d) { return d > limit; });
  *pFlag = count > maxCount;
  return StatusOk;
}

ZelStatus zeliCountZeros8x8_16s_C1(const int16_t* pSrc, int32_t* pCount) {
  using V = zel::simd::Vec<int16_t, zel::simd::kLanes<int16_t>>;
  if (!pCount || !pSrc) return StatusNullPointer;
  V zeros{};
  for (int i = 0; i < 64; i += V::kN) zeros -= zel::simd::Load<V::kN>(pSrc + i) == zel::simd::Zero<V>();
  *pCount = zel::simd::ReduceAdd(zeros);
  return StatusOk;
}
