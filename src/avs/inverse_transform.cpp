#include "avs/inverse_transform.hpp"

#include <algorithm>
#include <cstring>

namespace zel::avs {
namespace {

using namespace simd;

constexpr int kL = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;
constexpr int kHalves = 8 / kL;
using V = Vec<std::int32_t, kL>;
using Pairs = Vec<std::int16_t, 2 * kL>;
// The residual in whole registers: 2 kL / 8 rows of 16-bit lanes each.
using Residual = Vec<std::int16_t, 2 * kL>;
constexpr int kRowsPerResidual = 2 * kL / 8;
using Residuals = std::array<Residual, 8 / kRowsPerResidual>;

// The weight of input k in output j of a line (GB/T 20090.2 9.6): outputs j and 7 - j share the even
// weights and take the odd ones with opposite signs.
constexpr int kEven[4][4] = {{8, 10, 8, 4}, {8, 4, -8, -10}, {8, -4, -8, 10}, {8, -10, 8, -4}};
constexpr int kOdd[4][4] = {{10, 9, 6, 2}, {9, -2, -10, -6}, {6, -10, 2, 9}, {2, -6, 9, -10}};
constexpr int Weight(int j, int k) {
  const int line = j < 4 ? j : 7 - j;
  return k % 2 ? (j < 4 ? kOdd[line][k / 2] : -kOdd[line][k / 2]) : kEven[line][k / 2];
}

// For the row stage, which takes a row's inputs 2m and 2m + 1 in every lane: the weights of those inputs
// in outputs 0..7, pair m at kRowWeights[m].
struct RowWeights {
  alignas(32) std::int16_t w[4][16];
};
constexpr RowWeights kRowWeights = [] {
  RowWeights t{};
  for (int m = 0; m < 4; ++m)
    for (int j = 0; j < 8; ++j)
      t.w[m][2 * j] = std::int16_t(Weight(j, 2 * m)), t.w[m][2 * j + 1] = std::int16_t(Weight(j, 2 * m + 1));
  return t;
}();

// wa x + wb y for each interleaved pair (x, y).
[[gnu::always_inline]] inline V Dot(Pairs p, std::int16_t wa, std::int16_t wb) {
  return MulAddPairs(
      p, BitCast<std::int16_t>(Splat<V>(std::int32_t(std::uint16_t(wa)) | std::int32_t(std::uint32_t(wb) << 16))));
}

// The coefficients that the corner extent dequantises, in rows 0..3: the 13 that the first ten zigzag
// positions reach. Its transform reads the other three of the 4x4 corner as they stand.
constexpr std::int16_t kCornerTaken[32] = {-1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0,
                                           -1, -1, -1, -1, 0, 0, 0, 0, -1, 0,  0,  0,  0, 0, 0, 0};

// The coefficients of rows 0..kRows - 1, dequantised where the extent takes them, into `out`.
// (x * scale + 2^(shift - 1)) >> shift kept to 16 bits is bits shift..shift + 15 of the sum, which a shift
// left by 16 - shift moves to the upper half of a 32-bit lane; modulo 2^32 that is
// x * (scale << (16 - shift)) + 2^15. Kept out of line: the row stage then broadcasts each pair straight
// from memory, where inlined the compiler would pick the pairs out of registers one shuffle at a time.
template <bool kCorner>
[[gnu::noinline]] void Dequantise(const std::int16_t* block, Dequant q, std::int16_t* out) {
  using U = Vec<std::uint32_t, kL>;
  const U scale = Splat<U>(std::uint32_t(q.scale) << (16 - q.shift));
  const auto one = [&](const std::int16_t* p) {
    return BitCast<std::int32_t>(BitCast<std::uint32_t>(Widen<std::int32_t>(Load<kL>(p))) * scale + 0x8000u) >> 16;
  };
  for (int i = 0; i < (kCorner ? 32 : 64); i += 2 * kL) {
    const Residual taken = SaturateToInt16(one(block + i), one(block + i + kL));
    if constexpr (kCorner)
      Store(out + i, Blend(Load<2 * kL>(kCornerTaken + i), taken, Load<2 * kL>(block + i)));
    else
      Store(out + i, taken);
  }
}

// The residual of the dequantised coefficients `x` (natural order): rows first, each output
// sat16(sum + 4) >> 3, then columns, each sat16(sum + 64) >> 7, all sums exact in 32 bits. With kCorner
// only rows and columns 0..3 are read and the rest taken as zero.
template <bool kCorner>
[[gnu::always_inline]] inline Residuals Transformed(const std::int16_t* x) {
  constexpr int kPairs = kCorner ? 2 : 4;
  // Row stage: lane j of Row(i, h) is output j of row i, from each pair of inputs in every lane; the column
  // stage takes the rows in pairs as they come.
  const auto rowOf = [&](int i, int h) {
    V sum = Splat<V>(4);
    if (kCorner && i >= 4) return sum;
    for (int m = 0; m < kPairs; ++m) {
      std::int32_t pair;
      std::memcpy(&pair, x + 8 * i + 2 * m, sizeof pair);
      sum += MulAddPairs(BitCast<std::int16_t>(Splat<V>(pair)), Load<2 * kL>(kRowWeights.w[m] + 2 * kL * h));
    }
    return sum;
  };
  // Column stage on all columns at once: lane c of a pair holds rows k and k' of column c.
  std::array<V, 8 * kHalves> columns;  // output row j, half h at j * kHalves + h
  for (int h = 0; h < kHalves; ++h) {
    const auto pairOf = [&](int a, int b) { return SaturateToInt16Interleaved(rowOf(a, h), rowOf(b, h)) >> 3; };
    const Pairs p04 = pairOf(0, 4), p26 = pairOf(2, 6), p13 = pairOf(1, 3);
    V e[4] = {Dot(p04, 8, 8) + Dot(p26, 10, 4), Dot(p04, 8, -8) + Dot(p26, 4, -10), Dot(p04, 8, -8) + Dot(p26, -4, 10),
              Dot(p04, 8, 8) + Dot(p26, -10, -4)};
    V o[4] = {Dot(p13, 10, 9), Dot(p13, 9, -2), Dot(p13, 6, -10), Dot(p13, 2, -6)};
    if constexpr (!kCorner) {
      const Pairs p57 = pairOf(5, 7);
      o[0] += Dot(p57, 6, 2), o[1] += Dot(p57, -10, -6), o[2] += Dot(p57, 2, 9), o[3] += Dot(p57, 9, -10);
    }
    for (int j = 0; j < 4; ++j) {
      e[j] = e[j] + 64;
      columns[j * kHalves + h] = e[j] + o[j];
      columns[(7 - j) * kHalves + h] = e[j] - o[j];
    }
  }
  Residuals out;
  for (std::size_t r = 0; r < out.size(); ++r) out[r] = SaturateToInt16(columns[2 * r], columns[2 * r + 1]) >> 7;
  return out;
}

// Stores the residual over the block and adds it to the 8x8 area of the picture, each sample becoming
// clamp(sample + residual, 0, 255).
template <class Rows>
[[gnu::always_inline]] inline void AddResidual(const Rows& residual, std::int16_t* block, Plane<std::uint8_t> picture) {
  for (std::size_t r = 0; r < residual.size(); ++r) {
    constexpr int kRows = Rows::value_type::kN / 8;
    const int y = kRows * int(r);
    Store(block + 8 * y, residual[r]);
    if constexpr (kRows == 2) {
      const auto sample = Widen<std::int16_t>(Combine(Load<8>(picture.Row(y)), Load<8>(picture.Row(y + 1))));
      const auto sum = ClampToBytes(AddSaturated(sample, residual[r]));
      Store(picture.Row(y), LowerHalf(sum));
      Store(picture.Row(y + 1), UpperHalf(sum));
    } else {
      const auto sample = Widen<std::int16_t>(Load<8>(picture.Row(y)));
      Store(picture.Row(y), ClampToBytes(AddSaturated(sample, residual[r])));
    }
  }
}

}  // namespace

void ReconstructBlock(std::int16_t* block, std::int32_t count, Dequant q, Plane<std::uint8_t> picture) {
  const Extent extent = ExtentOf(count);
  if (extent == Extent::kDc) {
    const std::int32_t dc = (block[0] * q.scale + (1 << (q.shift - 1))) >> q.shift;
    Residuals flat;
    flat.fill(Splat<Residual>(std::int16_t(std::clamp(8 * std::int16_t(dc) + 64, -32768, 32767) >> 7)));
    AddResidual(flat, block, picture);
  } else if (extent == Extent::kCorner) {
    alignas(32) std::int16_t x[32];
    Dequantise<true>(block, q, x);
    AddResidual(Transformed<true>(x), block, picture);
  } else {
    alignas(32) std::int16_t x[64];
    Dequantise<false>(block, q, x);
    AddResidual(Transformed<false>(x), block, picture);
  }
}

}  // namespace zel::avs
