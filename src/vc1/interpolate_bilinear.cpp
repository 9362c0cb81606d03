#include <zelvc/vc1.h>

#include <algorithm>
#include <array>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// The samples a and b of a row side by side, a0 b0 a1 b1 ..., for byte-pair products.
template <int L>
Vec<std::uint8_t, 2 * L> Pairs(const std::uint8_t* a, const std::uint8_t* b) {
  return InterleaveLower(CombineWithZero(Load<L>(a)), CombineWithZero(Load<L>(b)));
}

// R consecutive entries of `rows` from y, side by side.
template <int R, class Rows>
[[gnu::always_inline]] inline auto Consecutive(const Rows& rows, int y) {
  if constexpr (R == 1)
    return rows[y];
  else
    return Combine(Consecutive<R / 2>(rows, y), Consecutive<R / 2>(rows, y + R / 2));
}

template <int L, int R>
[[gnu::always_inline]] inline void StoreRows(Plane<std::uint8_t> dst, int y, int x, Vec<std::uint8_t, L * R> rows) {
  if constexpr (R == 1) {
    Store(dst.Row(y) + x, rows);
  } else {
    StoreRows<L, R / 2>(dst, y, x, LowerHalf(rows));
    StoreRows<L, R / 2>(dst, y + R / 2, x, UpperHalf(rows));
  }
}

// A | B << 8 and C | D << 8 below for 4 fy + fx: looked up, the weights reach the first product sooner than
// multiplied out.
constexpr auto kWeightPairs = [] {
  std::array<std::array<std::int16_t, 2>, 16> pairs{};
  for (int fy = 0; fy < 4; ++fy)
    for (int fx = 0; fx < 4; ++fx)
      pairs[4 * fy + fx] = {std::int16_t((4 - fx) * (4 - fy) | fx * (4 - fy) << 8),
                            std::int16_t((4 - fx) * fy | fx * fy << 8)};
  return pairs;
}();

// (A a + B b + C c + D d + 8 - rnd) >> 4 with the weights A = (4 - fx)(4 - fy), B = fx (4 - fy),
// C = (4 - fx) fy, D = fx fy, as two byte-pair products per row (at most 16 x 255 + 8). One kernel serves all
// sixteen positions without a branch: a zero fraction's neighbour is read at the sample itself, inside the
// area, and weighs nothing, and at the half positions the weights give the rounded mean exactly. A branch
// on the fraction would be taken at random in a picture's motion. Blocks narrower than a register take R
// rows per vector.
template <int Width, int Height>
[[gnu::always_inline]] inline void Bilinear(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, int fx, int fy,
                                            int rnd) {
  constexpr int L = std::min(Width, kLanes<std::int16_t>), R = std::min(kLanes<std::int16_t> / L, Height);
  using V = Vec<std::int16_t, L * R>;
  using Weights = Vec<std::int8_t, 2 * L * R>;
  const auto& pair = kWeightPairs[4 * fy + fx];
  const Weights upper = BitCast<std::int8_t>(Splat<V>(pair[0])), lower = BitCast<std::int8_t>(Splat<V>(pair[1]));
  const V rounding = Splat<V>(std::int16_t(8 - rnd));
  const int dx = fx != 0, dy = fy != 0;
#pragma GCC unroll 2
  for (int x0 = 0; x0 < Width; x0 += L) {
    // Rows 0 .. Height as sample pairs; with fy 0 the lower weights are 0 and row Height is not read.
    std::array<Vec<std::uint8_t, 2 * L>, Height + 1> pairs;
#pragma GCC unroll 17
    for (int y = 0; y <= Height; ++y) {
      const int row = y < Height ? y : Height - 1 + dy;
      pairs[y] = Pairs<L>(src.Row(row) + x0, src.Row(row) + x0 + dx);
    }
    // Rows y .. y + R - 1, before the clamp.
    const auto rows = [&](int y) {
      return (MulAddBytePairs(Consecutive<R>(pairs, y), upper) + MulAddBytePairs(Consecutive<R>(pairs, y + 1), lower) +
              rounding) >>
             4;
    };
    if constexpr (L == 8 && R == 2 && Height % 4 == 0) {
      // Two rows a register, one in each 16-byte block: one pack narrows rows y, y + 1 and y + 2, y + 3, the
      // lower block holding rows y and y + 2. A row a register gains nothing by packing two.
      const auto out = [&](int y) { return dst.Row(y) + x0; };
#pragma GCC unroll 8
      for (int y = 0; y < Height; y += 4) {
        const auto both = ClampToBytesPerBlock(rows(y), rows(y + 2));
        StoreHalves(out(y), out(y + 2), LowerHalf(both));
        StoreHalves(out(y + 1), out(y + 3), UpperHalf(both));
      }
    } else {
#pragma GCC unroll 16
      for (int y = 0; y < Height; y += R) StoreRows<L, R>(dst, y, x0, ClampToBytes(rows(y)));
    }
  }
}

}  // namespace
}  // namespace zel::vc1

ZelStatus zeliInterpolateQPBilinear_VC1_8u_C1R(const ZelInterpolateQPParamsVc1* pParams) {
  using zel::vc1::Bilinear;
  if (!pParams || !pParams->pSource || !pParams->pDest) return StatusNullPointer;
  const ZelInterpolateQPParamsVc1& p = *pParams;
  const int fx = p.fracX & 3, fy = p.fracY & 3, rnd = p.roundMode & 1;
  const auto src = zel::Plane<const uint8_t>::Bytes(p.pSource, p.sourceStep);
  const auto dst = zel::Plane<uint8_t>::Bytes(p.pDest, p.destStep);
  if (p.width == 16 && p.height == 16) {
    Bilinear<16, 16>(src, dst, fx, fy, rnd);
  } else if (p.width == 8 && p.height == 8) {
    Bilinear<8, 8>(src, dst, fx, fy, rnd);
  } else if (p.width == 8 && p.height == 4) {
    Bilinear<8, 4>(src, dst, fx, fy, rnd);
  } else if (p.width == 4 && p.height == 4) {
    Bilinear<4, 4>(src, dst, fx, fy, rnd);
  } else {
    return StatusBadSize;
  }
  return StatusOk;
}
