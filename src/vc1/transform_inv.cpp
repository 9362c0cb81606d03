/*
 * Computes the inverse VC-1 transforms, with shortcuts for blocks whose nonzero coefficients sit
 * in the top-left corner. Transform turns the caller's nonzero size into an index into a per-shape
 * table of Inverse instances, each built for one corner size. Inverse runs a row pass over the
 * rows in use and then a column pass, or fills the block with one value when only the DC counts.
 * The caller's size must cover all nonzero coefficients, since those outside the chosen corner are
 * ignored.
 */
#include <zelvc/vc1.h>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "vc1/transform.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

template <int N>
constexpr Matrix<N> kInverse = InverseMatrix<N>();

// Unlike the forward pass, this needs no transposition: the inverse sums over the basis function,
// which is already the first index.
template <int N>
constexpr PairRows<N> kInversePairs = InterleavePairs<N>(kInverse<N>);

// out[m] = sum over k < Used of T[k][m] in[k]. Basis function k is even in m for even k and odd for odd k,
// so out[m] and out[N - 1 - m] share the two partial sums.
template <int N, int Used, class V>
[[gnu::always_inline]] inline std::array<V, N> ColumnProduct(const std::array<V, N>& in) {
  std::array<V, N> out;
#pragma GCC unroll 4
  for (int m = 0; m < N / 2; ++m) {
    V even = Zero<V>(), odd = Zero<V>();
#pragma GCC unroll 8
    for (int k = 0; k < Used; ++k) {
      const V term = in[k] * std::int32_t(kInverse<N>[k][m]);
      if (k % 2)
        odd += term;
      else
        even += term;
    }
    // With 10 and 2 as the first two of 8 inputs and the rest zero, even = 120 and odd = 32 at m =
    // 0, so out[0] = 152 and out[7] = 88.
    out[m] = even + odd;
    out[N - 1 - m] = even - odd;
  }
  return out;
}

// Copying the bytes makes no demand on the alignment of the block.
std::int32_t First(Plane<const std::int16_t> block) {
  std::int16_t dc;
  std::memcpy(&dc, block.origin, sizeof dc);
  return dc;
}

// The transform of the Width x Height block whose coefficients outside the top-left Corner x Corner are
// taken as zero (SMPTE 421M 8.1.3.11).
template <int Width, int Height, int Corner>
void Inverse(Plane<const std::int16_t> src, Plane<std::int16_t> dst) {
  if constexpr (Corner == 1) {
    // A lone DC gives the same value everywhere, so both passes shrink to scalar steps: for 8 x 8,
    // a DC of 57 gives e = (684 + 4) >> 3 = 86 and then (1032 + 64) >> 7 = 8. The extra 1 that the
    // general path adds in rows 4 to 7 of 8-high blocks can be left out, because 12 * e + 64 is
    // even and one more never reaches the next multiple of 128.
    const int e = (kInverse<Width>[0][0] * First(src) + 4) >> 3;
    const auto r = Splat<Vec<std::int16_t, Width>>(std::int16_t((kInverse<Height>[0][0] * e + 64) >> 7));
    for (int m = 0; m < Height; ++m) Store(dst.Row(m), r);
  } else {
    // The corner is cut to the block's sides, so an 8 x 4 block with corner 8 uses 8 columns and 4
    // rows.
    constexpr int kUsedW = std::min(Corner, Width), kUsedH = std::min(Corner, Height), L = kStripLanes<Width>;
    using V = Vec<std::int32_t, L>;
    // Every coefficient is read before anything is written, so the block may be its own destination.
    std::array<std::array<V, Height>, Width / L> rows{};
    // Rows from kUsedH on are not transformed; ColumnProduct, given the same bound, does not read
    // them.
    for (int s = 0; s < Width / L; ++s)
      for (int r = 0; r < kUsedH; ++r)
        rows[s][r] = (RowProduct<L, kUsedW>(src.Row(r), kInversePairs<Width>, s * L) + 4) >> 3;
    for (int s = 0; s < Width / L; ++s) {
      const auto out = ColumnProduct<Height, kUsedH>(rows[s]);
      for (int m = 0; m < Height; ++m) {
        // Rows 4 to 7 of an 8-high block round with 65, so a sum of 63 gives 0 in the upper half
        // and 1 in the lower.
        const int round = 64 + (Height == 8 && m >= 4);
        // Results beyond 16 bits wrap rather than saturate.
        Store(dst.Row(m) + s * L, LowHalves((out[m] + round) >> 7));
      }
    }
  }
}

using Kernel = void (*)(Plane<const std::int16_t>, Plane<std::int16_t>);

// The corners each shape has a path for, smallest first; the last is the whole block.
template <int Width, int Height>
constexpr auto kCorners = Width == 8 && Height == 8 ? std::array{1, 2, 4, 8}
                          : Width == Height         ? std::array{1, 2, 4, 4}
                                                    : std::array{1, 8, 8, 8};

// Shapes with fewer distinct corners repeat their last one, so each table has four entries and the
// search in Transform can use one bound.
template <int Width, int Height>
constexpr auto kPaths = KernelTable<4>([]<int I> {
  return Kernel(&Inverse<Width, Height, kCorners<Width, Height>[I]>);
});

template <int Width, int Height>
ZelStatus Transform(const std::int16_t* src, std::int32_t srcStep, std::int16_t* dst, std::int32_t dstStep,
                    Size nonzero) {
  if (!src || !dst) return StatusNullPointer;
  // Corners are square, so the longer side decides: 3 x 1 in an 8 x 8 block takes corner 4. A size
  // of 0 x 0 takes the DC path, and one larger than the block stops at the last entry, the whole
  // block.
  const std::int32_t extent = std::max(nonzero.width, nonzero.height);
  int path = 0;
  while (path < 3 && extent > kCorners<Width, Height>[path]) ++path;
  kPaths<Width, Height>[path](Plane<const std::int16_t>::Bytes(src, srcStep), Plane<std::int16_t>::Bytes(dst, dstStep));
  return StatusOk;
}

}  // namespace
}  // namespace zel::vc1

// The size that the inverse quantisers report, columns and rows up to the last counted
// coefficient, fits nonzeroSize directly.
ZelStatus zeliTransform8x8Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize) {
  return zel::vc1::Transform<8, 8>(pBlock, blockStep, pBlock, blockStep, nonzeroSize);
}

ZelStatus zeliTransform8x8Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest, int32_t destStep,
                                          Size nonzeroSize) {
  return zel::vc1::Transform<8, 8>(pSource, sourceStep, pDest, destStep, nonzeroSize);
}

// This shape has two distinct paths: DC alone for an extent of at most 1, the whole block
// otherwise.
ZelStatus zeliTransform8x4Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize) {
  return zel::vc1::Transform<8, 4>(pBlock, blockStep, pBlock, blockStep, nonzeroSize);
}

ZelStatus zeliTransform8x4Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest, int32_t destStep,
                                          Size nonzeroSize) {
  return zel::vc1::Transform<8, 4>(pSource, sourceStep, pDest, destStep, nonzeroSize);
}

// Being 8 high, this shape gets the larger rounding term in its lower half, which 8 x 4 does not.
ZelStatus zeliTransform4x8Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize) {
  return zel::vc1::Transform<4, 8>(pBlock, blockStep, pBlock, blockStep, nonzeroSize);
}

ZelStatus zeliTransform4x8Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest, int32_t destStep,
                                          Size nonzeroSize) {
  return zel::vc1::Transform<4, 8>(pSource, sourceStep, pDest, destStep, nonzeroSize);
}

ZelStatus zeliTransform4x4Inv_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep, Size nonzeroSize) {
  return zel::vc1::Transform<4, 4>(pBlock, blockStep, pBlock, blockStep, nonzeroSize);
}

ZelStatus zeliTransform4x4Inv_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest, int32_t destStep,
                                          Size nonzeroSize) {
  return zel::vc1::Transform<4, 4>(pSource, sourceStep, pDest, destStep, nonzeroSize);
}
