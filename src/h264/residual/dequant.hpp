// H.264 dequantisation of 4x4 and 8x8 residual blocks (clause 8.5.12.1), flat and with the caller's
// LevelScale, and the flat tables derived from normAdjust.
#pragma once

#include <array>
#include <cstdint>

#include "h264/residual/norm_adjust.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// normAdjust4x4 << (QP / 6) by QP and raster position: the flat LevelScale4x4 / 16 shifted by QP / 6.
inline constexpr auto kFlatDequant4x4 = [] {
  std::array<std::array<std::int16_t, 16>, 52> table{};
  for (int qp = 0; qp < 52; ++qp)
    for (int p = 0; p < 16; ++p) table[qp][p] = std::int16_t(NormAdjust4x4(qp % 6, p) << (qp / 6));
  return table;
}();

// The flat chroma DC scale, normAdjust4x4(QP % 6, 0, 0) << (QP / 6), QP 0..51.
constexpr std::int32_t FlatChromaDcScale(int qp) { return kNormAdjust4x4[qp % 6][0] << (qp / 6); }

// The flat Intra 16x16 luma DC scale, normAdjust4x4(QP % 6, 0, 0) << max(0, QP / 6 - 2), with its shift.
constexpr std::int32_t FlatLumaDcScale(int qp) { return kNormAdjust4x4[qp % 6][0] << (qp / 6 > 2 ? qp / 6 - 2 : 0); }
constexpr int FlatLumaDcShift(int qp) { return qp < 6 ? 2 : qp < 12 ? 1 : 0; }

// 16 x normAdjust4x4: the standard's LevelScale4x4 of the flat weight 16, by QP % 6 and raster position.
inline constexpr auto kFlatLevelScale4x4 = [] {
  std::array<std::array<std::int16_t, 16>, 6> table{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) table[m][p] = std::int16_t(16 * NormAdjust4x4(m, p));
  return table;
}();

// The forward quantisation factor of the SP/SI requantisation, by QP % 6 and 4x4 position class (8.6.1).
inline constexpr std::int32_t kSwitchingQuant4x4[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                                          {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};

// One row of a LevelScale rule: d = (c x LS + round) >> shift below the switch-over QP, else
// (c x LS) << -shift; the product in 32 bits. `Wrap16` keeps the low 16 bits as in the 8-bit interfaces.
struct LevelScaleRule {
  int shift;  // positive: rounding right shift; zero or negative: left shift by -shift
  std::int32_t round;

  // 4x4 blocks (clause 8.5.12.1): right shift by 4 - QP / 6 below QP 24.
  static LevelScaleRule Of4x4(int qp) { return ByDiv6(qp / 6, 4); }
  // 8x8 blocks and the Intra 16x16 / 4:2:2 chroma DC: right shift by 6 - QP / 6 below QP 36.
  static LevelScaleRule Of8x8(int qp) { return ByDiv6(qp / 6, 6); }
  static LevelScaleRule ByDiv6(int qpDiv6, int base) {
    const int shift = base - qpDiv6;
    return {shift, shift > 0 ? std::int32_t(1) << (shift - 1) : 0};
  }

  std::int32_t Apply(std::int32_t product) const {
    return shift > 0 ? (product + round) >> shift : std::int32_t(std::uint32_t(product) << -shift);
  }
};

// Lane-wise LevelScale rule on 32-bit lanes.
template <int N>
simd::Vec<std::int32_t, N> ApplyLevelScale(simd::Vec<std::int32_t, N> product, LevelScaleRule rule) {
  if (rule.shift > 0) return (product + rule.round) >> rule.shift;
  return simd::BitCast<std::int32_t>(simd::BitCast<std::uint32_t>(product) << -rule.shift);
}

// c x LS by the rule for N lanes; the product is formed in 32 bits. Coefficients and result in lanes of Coef
// (16-bit: the low 16 bits are kept, from the product's two halves without widening: the rounding may carry
// out of the low half).
template <class Coef, int N>
simd::Vec<Coef, N> ScaleLevels(simd::Vec<Coef, N> c, simd::Vec<std::int16_t, N> ls, LevelScaleRule rule) {
  using namespace simd;
  if constexpr (sizeof(Coef) == 2) {
    using U = Vec<std::uint16_t, N>;
    if (rule.shift <= 0) return (c * ls) << -rule.shift;  // the low 16 bits of the shifted product
    const U low = BitCast<std::uint16_t>(c * ls) + std::uint16_t(rule.round);
    const auto carry = BitCast<std::int16_t>((low >> (rule.shift - 1)) == Zero<U>());  // low < round
    const auto high = MulHigh(c, ls) - carry;
    return BitCast<std::int16_t>(low >> rule.shift) | (high << (16 - rule.shift));
  } else {
    return ApplyLevelScale(c * Widen<std::int32_t>(ls), rule);
  }
}

// The 16 levels of a 4x4 block scaled by the rule with the LevelScale table ls (raster).
template <class B>
[[gnu::always_inline]] inline B ScaleBlock4x4(B b, const std::int16_t* ls, LevelScaleRule rule) {
  using namespace simd;
  if constexpr (sizeof(typename B::Coef) == 2) {
    return {ScaleLevels(b.r01, Load<8>(ls), rule), ScaleLevels(b.r23, Load<8>(ls + 8), rule)};
  } else {
    for (int i = 0; i < 4; ++i) b.rows[i] = ScaleLevels(b.rows[i], Load<4>(ls + 4 * i), rule);
    return b;
  }
}

}  // namespace zel::h264
