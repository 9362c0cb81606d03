/*
 * Scales quantised coefficient blocks back up and measures, in the same pass, how many leading
 * columns and rows hold coefficients that count as nonzero. The exported functions fix the
 * rounding rule and the zero test as template arguments and forward to Intra, for 8 x 8 blocks, or
 * Inter, which picks a kernel by block shape. Both check their arguments and then run Dequantise,
 * which does all the arithmetic. The size it returns has the form that the inverse transforms take
 * to choose a shorter path. No state is kept between calls.
 */
#include <zelvc/vc1.h>

#include <bit>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"
#include "vc1/blocks.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// Which value decides that a coefficient counts as zero: its stored result or its source.
enum class ZeroTest { Result, Source };

// 1 + the index of the last nonzero 16-bit lane of a mask of N lanes, 0 when there is none.
template <int N>
int LastNonzeroLane(Vec<std::int16_t, N> mask) {
  // Four lanes share a 64-bit word, lane 0 in the lowest bits, and the scan starts at the highest
  // word. With N = 8 and lane 5 the last one set, words[1] has its top bit at 31, so the result is
  // 4 * 1 + 31 / 16 + 1 = 6.
  const auto words = BitCast<std::uint64_t>(mask);
  for (int i = N / 4 - 1; i >= 0; --i)
    if (words[i]) return 4 * i + (63 - std::countl_zero(words[i])) / 16 + 1;
  return 0;
}

// Dequantises a Width x Height block row by row. 16-bit lanes suffice: the low 16 bits of a 32-bit product
// and sum depend only on the low 16 bits of their terms.
template <int Width, int Height, Rule R, ZeroTest Z, bool Intra>
Size Dequantise(Plane<const std::int16_t> src, Plane<std::int16_t> dst, std::uint32_t quantTimes2) {
  using V = Vec<std::int16_t, Width>;
  // h is half of quantTimes2 rounded down, and only the non-uniform rule uses it.
  const V q = Splat<V>(std::int16_t(quantTimes2)), h = Splat<V>(std::int16_t(quantTimes2 >> 1));
  V columns = Zero<V>();
  int height = 0;
  for (int y = 0; y < Height; ++y) {
    const V c = Load<Width>(src.Row(y));
    V r = c * q;
    // The comparisons give all-ones masks, so h moves the product away from zero and a zero
    // coefficient stays zero. With quantTimes2 = 5, c = -3 gives -15 - 2 = -17, against -15 under
    // the uniform rule.
    if constexpr (R == Rule::Nonuniform) r += (h & (c > Zero<V>())) - (h & (c < Zero<V>()));
    V nonzero = ~((Z == ZeroTest::Result ? r : c) == Zero<V>());
    // Because the DC lane is forced on, an intra block of zeros reports 1 x 1 where an inter block
    // of zeros reports 0 x 0.
    if (Intra && y == 0) {
      // The DC keeps its value and always counts.
      const V dc = Load<Width>(kDcLane);
      r = Select(dc, c, r);
      nonzero = nonzero | dc;
    }
    // Row y is loaded before it is stored and is not read again, which is what lets the in-place
    // functions pass one block as both source and destination.
    Store(dst.Row(y), r);
    // Width comes from the union of all rows and height from the last row with a counted lane, so
    // they may stem from different coefficients: one at column 5 of row 0 and one at column 0 of
    // row 3 give 6 x 4.
    columns = columns | nonzero;
    if (LastNonzeroLane(nonzero)) height = y + 1;
  }
  return {LastNonzeroLane(columns), height};
}

using Kernel = Size (*)(Plane<const std::int16_t>, Plane<std::int16_t>, std::uint32_t);

// Inter indexes this table with BlockIndex, so kIndexWidth and kIndexHeight must undo that
// mapping.
template <Rule R, ZeroTest Z>
constexpr auto kInter = KernelTable<4>([]<int I> {
  return Kernel(&Dequantise<kIndexWidth<I>, kIndexHeight<I>, R, Z, false>);
});

template <Rule R>
ZelStatus Intra(const std::int16_t* src, std::int32_t srcStep, std::int16_t* dst, std::int32_t dstStep,
                std::int32_t quantTimes2, Size* nonzero) {
  // A failed check returns before the block or *nonzero is written.
  if (!src || !dst || !nonzero) return StatusNullPointer;
  *nonzero = Dequantise<8, 8, R, ZeroTest::Result, true>(Plane<const std::int16_t>::Bytes(src, srcStep),
                                                         Plane<std::int16_t>::Bytes(dst, dstStep), quantTimes2);
  return StatusOk;
}

template <Rule R, ZeroTest Z>
ZelStatus Inter(const std::int16_t* src, std::int32_t srcStep, std::int16_t* dst, std::int32_t dstStep,
                std::int32_t quantTimes2, Size blockSize, Size* nonzero) {
  if (!src || !dst || !nonzero) return StatusNullPointer;
  // The sides must be checked before BlockIndex turns them into a table index.
  if (!IsBlockSide(blockSize.height) || !IsBlockSide(blockSize.width)) return StatusBadSize;
  *nonzero = kInter<R, Z>[BlockIndex(blockSize.width, blockSize.height)](
      Plane<const std::int16_t>::Bytes(src, srcStep), Plane<std::int16_t>::Bytes(dst, dstStep), quantTimes2);
  return StatusOk;
}

}  // namespace
}  // namespace zel::vc1

using zel::vc1::Rule;
using zel::vc1::ZeroTest;

ZelStatus zeliQuantInvIntraUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                Size* pNonzeroSize) {
  return zel::vc1::Intra<Rule::Uniform>(pBlock, blockStep, pBlock, blockStep, quantTimes2, pNonzeroSize);
}

ZelStatus zeliQuantInvIntraUniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                               int32_t destStep, int32_t quantTimes2, Size* pNonzeroSize) {
  return zel::vc1::Intra<Rule::Uniform>(pSource, sourceStep, pDest, destStep, quantTimes2, pNonzeroSize);
}

ZelStatus zeliQuantInvIntraNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                   Size* pNonzeroSize) {
  return zel::vc1::Intra<Rule::Nonuniform>(pBlock, blockStep, pBlock, blockStep, quantTimes2, pNonzeroSize);
}

ZelStatus zeliQuantInvIntraNonuniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                  int32_t destStep, int32_t quantTimes2, Size* pNonzeroSize) {
  return zel::vc1::Intra<Rule::Nonuniform>(pSource, sourceStep, pDest, destStep, quantTimes2, pNonzeroSize);
}

// In place, the stored result decides what counts: 16384 with quantTimes2 = 4 wraps to 0 in 16
// bits and is left out of the size.
ZelStatus zeliQuantInvInterUniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2, Size blockSize,
                                                Size* pNonzeroSize) {
  return zel::vc1::Inter<Rule::Uniform, ZeroTest::Result>(pBlock, blockStep, pBlock, blockStep, quantTimes2, blockSize,
                                                          pNonzeroSize);
}

// With a separate destination the source decides, so the same 16384 counts here although 0 is
// stored.
ZelStatus zeliQuantInvInterUniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                               int32_t destStep, int32_t quantTimes2, Size blockSize,
                                               Size* pNonzeroSize) {
  return zel::vc1::Inter<Rule::Uniform, ZeroTest::Source>(pSource, sourceStep, pDest, destStep, quantTimes2, blockSize,
                                                          pNonzeroSize);
}

ZelStatus zeliQuantInvInterNonuniform_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, int32_t quantTimes2,
                                                   Size blockSize, Size* pNonzeroSize) {
  return zel::vc1::Inter<Rule::Nonuniform, ZeroTest::Result>(pBlock, blockStep, pBlock, blockStep, quantTimes2,
                                                             blockSize, pNonzeroSize);
}

// The source test matters here too: 21845 with quantTimes2 = 3 gives 65535 + 1, stored as 0 but
// still counted.
ZelStatus zeliQuantInvInterNonuniform_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                  int32_t destStep, int32_t quantTimes2, Size blockSize,
                                                  Size* pNonzeroSize) {
  return zel::vc1::Inter<Rule::Nonuniform, ZeroTest::Source>(pSource, sourceStep, pDest, destStep, quantTimes2,
                                                             blockSize, pNonzeroSize);
}
