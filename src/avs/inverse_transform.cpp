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

// The weights of the even inputs 0, 2, 4, 6 and of the odd inputs 1, 3, 5, 7 in E and O of outputs 0..3 of a
// line (GB/T 20090.2 9.6): output j is E + O, output 7 - j is E - O.
constexpr int kEven[4][4] = {{8, 10, 8, 4}, {8, 4, -8, -10}, {8, -4, -8, 10}, {8, -10, 8, -4}};
constexpr int kOdd[4][4] = {{10, 9, 6, 2}, {9, -2, -10, -6}, {6, -10, 2, 9}, {2, -6, 9, -10}};

// wa x + wb y for each interleaved pair (x, y).
[[gnu::always_inline]] inline V Dot(Pairs p, std::int16_t wa, std::int16_t wb) {
  return MulAddPairs(
      p, BitCast<std::int16_t>(Splat<V>(std::int32_t(std::uint16_t(wa)) | std::int32_t(std::uint32_t(wb) << 16))));
}

// The coefficients that the corner extent dequantises, in rows 0..3: the 13 that the first ten zigzag
// positions reach (-1), and the other three of the 4x4 corner, which its transform reads as they stand (1).
constexpr std::int16_t kCorner[32] = {-1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0,
                                      -1, -1, -1, -1, 0, 0, 0, 0, -1, 1,  1,  1,  0, 0, 0, 0};

// The coefficients of rows 0..3 (kCornerOnly, the rest of each row zero) or 0..7, dequantised where the
// extent takes them, kRowsPerResidual rows a register. (x * scale + 2^(shift - 1)) >> shift kept to 16
// bits is bits shift..shift + 15 of the sum, which a shift left by 16 - shift moves to the upper half of
// a 32-bit lane; modulo 2^32 that is x * S + 2^15 with S = scale << (16 - shift). With S = high 2^16 + low,
// low signed, and x low = H 2^16 + L, the upper half is H + x high + (L >> 15) modulo 2^16: three 16-bit
// products where the 32-bit product has none on SSE2.
template <bool kCornerOnly>
[[gnu::always_inline]] inline Residuals Dequantised(const std::int16_t* block, Dequant q) {
  const std::uint32_t s = std::uint32_t(q.scale) << (16 - q.shift);
  const auto low = std::int16_t(s);
  const Residual sLow = Splat<Residual>(low), sHigh = Splat<Residual>(std::int16_t((s - std::uint32_t(low)) >> 16));
  Residuals x{};
  for (int i = 0; i < (kCornerOnly ? 32 : 64); i += 2 * kL) {
    const Residual c = Load<2 * kL>(block + i);
    const Residual taken = MulHigh(c, sLow) + c * sHigh + BitCast<std::int16_t>(BitCast<std::uint16_t>(c * sLow) >> 15);
    if constexpr (kCornerOnly) {
      const Residual kind = Load<2 * kL>(kCorner + i), zero = Zero<Residual>();
      x[i / (2 * kL)] = Select(kind < zero, taken, Select(kind > zero, c, zero));
    } else {
      x[i / (2 * kL)] = taken;
    }
  }
  return x;
}

// The pair weights (w for the first input, w' for the second) of even or odd outputs 0..3 in every group
// of four 32-bit lanes.
[[gnu::always_inline]] inline Pairs Weights(const int (&w)[4][4], int first, int second) {
  alignas(32) std::int16_t t[2 * kL];
  for (int i = 0; i < kL; ++i) t[2 * i] = std::int16_t(w[i % 4][first]), t[2 * i + 1] = std::int16_t(w[i % 4][second]);
  return Load<2 * kL>(t);
}

// The residual of the dequantised coefficients `x`: rows first, each output sat16(E +- O + 4) >> 3, then
// columns, each sat16(E +- O + 64) >> 7, all sums exact in 32 bits. With kCornerOnly rows 4..7 and inputs
// 4..7 of each row are zero and skipped.
template <bool kCornerOnly>
[[gnu::always_inline]] inline Residuals Transformed(const Residuals& x) {
  // Row stage, a row in each group of eight 16-bit lanes: its inputs reordered to the pairs (0, 2), (4, 6),
  // (1, 3), (5, 7) of the butterfly (the even inputs, then the odd: word shuffles within halves and one
  // dword shuffle on SSE2), each pair in every 32-bit lane of its group, give E and O of outputs 0..3 in the
  // group; E + O are outputs 0..3 and E - O outputs 7..4.
  constexpr int kRows = kCornerOnly ? 4 : 8;
  std::array<V, 8 / kRowsPerResidual> sums, differences;  // as the registers of x
  for (int g = 0; g < kRows / kRowsPerResidual; ++g) {
    const auto pairs = BitCast<std::int32_t>(Rearrange(x[g], [](std::size_t i) {
      constexpr int order[8] = {0, 2, 4, 6, 1, 3, 5, 7};
      return int(i / 8 * 8 + order[i % 8]);
    }));
    const auto dot = [&](auto lane, Pairs w) {
      return MulAddPairs(BitCast<std::int16_t>(BroadcastInGroups<4, decltype(lane)::value>(pairs)), w);
    };
    V e = dot(std::integral_constant<int, 0>{}, Weights(kEven, 0, 1)) + 4;
    V o = dot(std::integral_constant<int, 2>{}, Weights(kOdd, 0, 1));
    if constexpr (!kCornerOnly) {
      e += dot(std::integral_constant<int, 1>{}, Weights(kEven, 2, 3));
      o += dot(std::integral_constant<int, 3>{}, Weights(kOdd, 2, 3));
    }
    sums[g] = e + o, differences[g] = e - o;
  }
  // Row k of the intermediate in columns 0..3 then 7..4, over the halves.
  const auto row = [&](int k, int h) {
    if constexpr (kRowsPerResidual == 2) {
      const int g = k / 2;
      return k % 2 ? Combine(UpperHalf(sums[g]), UpperHalf(differences[g]))
                   : Combine(LowerHalf(sums[g]), LowerHalf(differences[g]));
    } else {
      return h ? differences[k] : sums[k];
    }
  };
  // Column stage on all columns at once: lane c of a pair holds rows k and k' of column c.
  std::array<V, 8 * kHalves> columns;  // output row j, half h at j * kHalves + h
  for (int h = 0; h < kHalves; ++h) {
    const auto pairOf = [&](int a, int b) {
      return kCornerOnly && b >= 4 ? SaturateToInt16Interleaved(row(a, h), Zero<V>()) >> 3
                                   : SaturateToInt16Interleaved(row(a, h), row(b, h)) >> 3;
    };
    const Pairs p04 = pairOf(0, 4), p26 = pairOf(2, 6), p13 = pairOf(1, 3);
    V e[4] = {Dot(p04, 8, 8) + Dot(p26, 10, 4), Dot(p04, 8, -8) + Dot(p26, 4, -10), Dot(p04, 8, -8) + Dot(p26, -4, 10),
              Dot(p04, 8, 8) + Dot(p26, -10, -4)};
    V o[4] = {Dot(p13, 10, 9), Dot(p13, 9, -2), Dot(p13, 6, -10), Dot(p13, 2, -6)};
    if constexpr (!kCornerOnly) {
      const Pairs p57 = pairOf(5, 7);
      o[0] += Dot(p57, 6, 2), o[1] += Dot(p57, -10, -6), o[2] += Dot(p57, 2, 9), o[3] += Dot(p57, 9, -10);
    }
    for (int j = 0; j < 4; ++j) {
      e[j] = e[j] + 64;
      columns[j * kHalves + h] = e[j] + o[j];
      columns[(7 - j) * kHalves + h] = e[j] - o[j];
    }
  }
  // Columns 4..7 back in order.
  Residuals out;
  for (std::size_t r = 0; r < out.size(); ++r)
    out[r] = Rearrange(SaturateToInt16(columns[2 * r], columns[2 * r + 1]) >> 7,
                       [](std::size_t i) { return int(i % 8 < 4 ? i : i / 8 * 8 + 11 - i % 8); });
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
      StoreHalves(picture.Row(y), picture.Row(y + 1), sum);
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
    AddResidual(Transformed<true>(Dequantised<true>(block, q)), block, picture);
  } else {
    AddResidual(Transformed<false>(Dequantised<false>(block, q)), block, picture);
  }
}

}  // namespace zel::avs
