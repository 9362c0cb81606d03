// Block subtraction into 16-bit differences, with the block's SAD or the sums of its 4x4 sub-blocks.
#include <zelvc/general.h>

#include <algorithm>
#include <array>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using simd::Vec;

// A - B as signed 16-bit lanes: exact for bytes, modulo 65536 for 16-bit samples.
template <int N>
Vec<std::int16_t, N> Difference(Vec<std::uint8_t, N> a, Vec<std::uint8_t, N> b) {
  return simd::Widen<std::int16_t>(a) - simd::Widen<std::int16_t>(b);
}

template <int N>
Vec<std::int16_t, N> Difference(Vec<std::uint16_t, N> a, Vec<std::uint16_t, N> b) {
  return simd::BitCast<std::int16_t>(a - b);
}

// Whole rows of a Side-wide block, widened to 16-bit lanes, a register at a time. WithSad sums the row
// SADs beside the subtraction (8-bit samples) into *sad.
template <class T, int Side, bool WithSad = false>
void Subtract(Plane<const T> a, Plane<const T> b, Plane<std::int16_t> diff, std::int32_t* sad = nullptr) {
  static_assert(!WithSad || sizeof(T) == 1);
  constexpr int n = std::min(Side, simd::kLanes<std::int16_t>);
  Vec<std::uint64_t, (n + 7) / 8> sums{};
  for (int y = 0; y < Side; ++y) {
    for (int x = 0; x < Side; x += n) {
      const auto rowA = simd::Load<n>(a.Row(y) + x), rowB = simd::Load<n>(b.Row(y) + x);
      simd::Store(diff.Row(y) + x, Difference(rowA, rowB));
      if constexpr (WithSad) sums += simd::SumsAbsDiff(rowA, rowB);
    }
  }
  if constexpr (WithSad) *sad = std::int32_t(simd::ReduceAdd(sums));
}

// Per 4x4 sub-block k in raster order, the sum of its differences; with StoreDiff the differences too,
// packed by sub-block at diff[16 k + 4 row + column]. The differences of eight samples of a row are the rows of
// two sub-blocks, one 64-bit word each, so 128-bit interleaves of a band of four rows regroup them by
// sub-block, the layout of the packed differences. The sums add the differences in pairs in 32 bits.
template <class T, class Sum, int Side, bool StoreDiff>
void SumsOfDifferences(Plane<const T> src, Plane<const T> pred, Sum* sums, std::int16_t* diff) {
  using Terms = Vec<std::int16_t, 8>;
  constexpr int across = Side / 4;
  for (int band = 0; band < across; ++band) {
    for (int half = 0; half < Side / 8; ++half) {
      std::array<Vec<std::uint64_t, 2>, 4> d;
      for (int i = 0; i < 4; ++i) {
        const int y = 4 * band + i, x = 8 * half;
        d[i] = simd::BitCast<std::uint64_t>(Difference(simd::Load<8>(src.Row(y) + x), simd::Load<8>(pred.Row(y) + x)));
      }
      // Rows 0|1 and 2|3 of the left sub-block of the half, then of the right one.
      const std::array<Vec<std::uint64_t, 2>, 4> pieces = {
          simd::InterleaveLower(d[0], d[1]), simd::InterleaveLower(d[2], d[3]), simd::InterleaveUpper(d[0], d[1]),
          simd::InterleaveUpper(d[2], d[3])};
      for (int c = 0; c < 2; ++c) {
        const int k = across * band + 2 * half + c;
        const Terms top = simd::BitCast<std::int16_t>(pieces[2 * c]);
        const Terms bottom = simd::BitCast<std::int16_t>(pieces[2 * c + 1]);
        const Terms one = simd::Splat<Terms>(1);
        sums[k] = Sum(simd::ReduceAdd(simd::MulAddPairs(top, one) + simd::MulAddPairs(bottom, one)));
        if constexpr (StoreDiff) {
          simd::Store(diff + 16 * k, top);
          simd::Store(diff + 16 * k + 8, bottom);
        }
      }
    }
  }
}

template <class T, int Side>
ZelStatus Sub(const T* src1, std::int32_t src1Step, const T* src2, std::int32_t src2Step, std::int16_t* diff,
              std::int32_t diffStep) {
  if (!src1 || !src2 || !diff) return StatusNullPointer;
  Subtract<T, Side>(Plane<const T>::Bytes(src1, src1Step), Plane<const T>::Bytes(src2, src2Step),
                    Plane<std::int16_t>::Bytes(diff, diffStep));
  return StatusOk;
}

// The 16-bit forms move between rows by even steps: bit 0 of each step is cleared.
template <class T>
std::int32_t SampleStep(std::int32_t step) {
  return sizeof(T) == 2 ? step & ~1 : step;
}

template <class T, class Sum, int Side>
ZelStatus SumsDiff(const T* src, std::int32_t srcStep, const T* pred, std::int32_t predStep, Sum* sums,
                   std::int16_t* diff) {
  if (!src || !pred || !sums) return StatusNullPointer;
  const auto s = Plane<const T>::Bytes(src, SampleStep<T>(srcStep));
  const auto p = Plane<const T>::Bytes(pred, SampleStep<T>(predStep));
  if (diff)
    SumsOfDifferences<T, Sum, Side, true>(s, p, sums, diff);
  else
    SumsOfDifferences<T, Sum, Side, false>(s, p, sums, nullptr);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                 int16_t* pDiff, int32_t diffStep) {
  return zel::Sub<uint8_t, 16>(pSrc1, src1Step, pSrc2, src2Step, pDiff, diffStep);
}

ZelStatus zeliSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                               int16_t* pDiff, int32_t diffStep) {
  return zel::Sub<uint8_t, 8>(pSrc1, src1Step, pSrc2, src2Step, pDiff, diffStep);
}

ZelStatus zeliSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                               int16_t* pDiff, int32_t diffStep) {
  return zel::Sub<uint8_t, 4>(pSrc1, src1Step, pSrc2, src2Step, pDiff, diffStep);
}

ZelStatus zeliSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                                int16_t* pDiff, int32_t diffStep) {
  return zel::Sub<uint16_t, 8>(pSrc1, src1Step, pSrc2, src2Step, pDiff, diffStep);
}

ZelStatus zeliSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                                int16_t* pDiff, int32_t diffStep) {
  return zel::Sub<uint16_t, 4>(pSrc1, src1Step, pSrc2, src2Step, pDiff, diffStep);
}

ZelStatus zeliSubSAD8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                  int16_t* pDiff, int32_t diffStep, int32_t* pSAD) {
  using zel::Plane;
  if (!pSrc1 || !pSrc2 || !pDiff || !pSAD) return StatusNullPointer;
  zel::Subtract<uint8_t, 8, true>(Plane<const uint8_t>::Bytes(pSrc1, src1Step),
                                  Plane<const uint8_t>::Bytes(pSrc2, src2Step), Plane<int16_t>::Bytes(pDiff, diffStep),
                                  pSAD);
  return StatusOk;
}

ZelStatus zeliSumsDiff16x16Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                              int32_t predStep, int16_t* pSums, int16_t* pDiff) {
  return zel::SumsDiff<uint8_t, int16_t, 16>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}

ZelStatus zeliSumsDiff8x8Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                            int32_t predStep, int16_t* pSums, int16_t* pDiff) {
  return zel::SumsDiff<uint8_t, int16_t, 8>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}

ZelStatus zeliSumsDiff16x16Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                int32_t predStep, int32_t* pSums, int16_t* pDiff) {
  return zel::SumsDiff<uint16_t, int32_t, 16>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}

ZelStatus zeliSumsDiff8x8Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                              int32_t predStep, int32_t* pSums, int16_t* pDiff) {
  return zel::SumsDiff<uint16_t, int32_t, 8>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}
