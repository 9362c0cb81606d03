// MPEG-2 forward quantisation with reciprocal weights and inverse quantisation with mismatch control.
#include <zelvc/mpeg12.h>

#include <array>

#include "simd/vec.hpp"

namespace zel::mpeg12 {
namespace {

using namespace simd;

// The reciprocals of the default intra matrix of ISO/IEC 13818-2 clause 6.3.11, each rounded to six
// decimals, as encoders have long used them; row v, column u. Entry 0 is never used: the DC is not quantised.
// clang-format off
constexpr float kDefaultIntraInv[64] = {
     0.125000f,  0.062500f,  0.052632f,  0.045455f,  0.038462f,  0.037037f,  0.034483f,  0.029412f,
     0.062500f,  0.062500f,  0.045455f,  0.041667f,  0.037037f,  0.034483f,  0.029412f,  0.027027f,
     0.052632f,  0.045455f,  0.038462f,  0.037037f,  0.034483f,  0.029412f,  0.029412f,  0.026316f,
     0.045455f,  0.045455f,  0.038462f,  0.037037f,  0.034483f,  0.029412f,  0.027027f,  0.025000f,
     0.045455f,  0.038462f,  0.037037f,  0.034483f,  0.031250f,  0.028571f,  0.025000f,  0.020833f,
     0.038462f,  0.037037f,  0.034483f,  0.031250f,  0.028571f,  0.025000f,  0.020833f,  0.017241f,
     0.038462f,  0.037037f,  0.034483f,  0.029412f,  0.026316f,  0.021739f,  0.017857f,  0.014493f,
     0.037037f,  0.034483f,  0.028571f,  0.026316f,  0.021739f,  0.017857f,  0.014493f,  0.012048f,
};
// clang-format on

constexpr std::int32_t kLevelLimit = 2047;

using V = Vec<std::int32_t, kLanes<std::int32_t>>;
constexpr int kN = V::kN;

// -1, 0 or 1.
V Sign(V x) { return (x >> 31) | ((Zero<V>() - x) >> 31 & 1); }

// The 64 levels of a block: (c * 16 / QP) * (1 / W) in double precision in this order, clamped to
// -2047..2047 before the conversion, which truncates toward zero; a NaN product gives 0. Returns how many
// levels are nonzero. With `keepDc` the DC is quantised with the rest, then put back and not counted.
std::int32_t QuantiseWithWeights(std::int16_t* block, bool keepDc, std::int32_t qp, const float* inverseWeights) {
  using D = Vec<double, kLanes<double>>;
  constexpr int kD = D::kN;
  const double q = 16.0 / qp;
  const std::int16_t dc = block[0];
  Vec<std::int32_t, kD> nonzero = Zero<Vec<std::int32_t, kD>>();
  for (int k = 0; k < 64; k += kD) {
    const D level = (ToDouble(Widen<std::int32_t>(Load<kD>(block + k))) * q) * ToDouble(Load<kD>(inverseWeights + k));
    const auto levels = TruncateToInt32(ClampOrZero(level, -kLevelLimit, kLevelLimit));
    Store(block + k, SaturateToInt16(levels));
    nonzero -= ~(levels == Zero<Vec<std::int32_t, kD>>());  // a mask lane is -1
  }
  std::int32_t count = ReduceAdd(nonzero);
  if (keepDc) {
    count -= block[0] != 0;
    block[0] = dc;
  }
  return count;
}

// Without weights: the coefficient times 65536 / QP rounded to nearest, divided by 65536 truncating; a QP
// of 1 or below passes the coefficient through. Returns how many levels are nonzero.
std::int32_t QuantiseFlat(std::int16_t* block, std::int32_t qp) {
  const std::int32_t reciprocal = qp >= 2 ? (qp / 2 + 65536) / qp : 1;
  const int shift = qp >= 2 ? 16 : 0;
  V nonzero = Zero<V>();
  for (int k = 0; k < 64; k += kN) {
    const V product = Widen<std::int32_t>(Load<kN>(block + k)) * reciprocal;
    const V level = Clamp(DivideByPowerOfTwo(product, shift), Splat<V>(-kLevelLimit), Splat<V>(kLevelLimit));
    Store(block + k, SaturateToInt16(level));
    nonzero -= ~(level == Zero<V>());  // a mask lane is -1
  }
  return ReduceAdd(nonzero);
}

// W = 16 everywhere, for a block without a matrix.
constexpr std::array<std::int16_t, 64> kFlatWeights = [] {
  std::array<std::int16_t, 64> w{};
  w.fill(16);
  return w;
}();

// Inverse quantisation: each level l becomes (numerator(l) * QP * W) / 2^shift, truncating, in 32-bit wrapping
// arithmetic, saturated to -2048..2047; an intra block keeps its DC. Then mismatch control over all 64.
template <class Numerator>
void Dequantise(std::int16_t* block, bool keepDc, std::int32_t qp, const std::int16_t* weights, int shift,
                Numerator numerator) {
  using W = Vec<std::int16_t, 2 * kN>;
  const std::int16_t* w = weights ? weights : kFlatWeights.data();
  const std::int16_t dc = block[0];
  // Only the parity of the sum counts, which 16-bit lanes keep.
  W sum = Zero<W>();
  for (int k = 0; k < 64; k += 2 * kN) {
    const auto product = [&](int i) {
      const V l = Widen<std::int32_t>(Load<kN>(block + i)), weight = Widen<std::int32_t>(Load<kN>(w + i));
      return DivideByPowerOfTwo(numerator(l) * qp * weight, shift);
    };
    // Saturating to 16 bits first leaves the clamp to 16-bit lanes, which have a minimum and maximum on SSE2.
    const W value = Clamp(SaturateToInt16(product(k), product(k + kN)), Splat<W>(-2048), Splat<W>(2047));
    Store(block + k, value);
    sum += value;
  }
  std::int32_t total = ReduceAdd(sum);
  if (keepDc) {
    total += dc - block[0];
    block[0] = dc;
  }
  // ISO/IEC 13818-2 clause 7.4.4: an even sum toggles the lowest bit of value 63.
  if (!(total & 1)) block[63] = std::int16_t(block[63] ^ 1);
}

}  // namespace
}  // namespace zel::mpeg12

ZelStatus zeliQuantIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQuantMatrixInv, int32_t* pCount) {
  if (!pSrcDst || !pCount) return StatusNullPointer;
  if (QP == 0) return StatusZeroQuant;
  *pCount = zel::mpeg12::QuantiseWithWeights(pSrcDst, true, QP,
                                             pQuantMatrixInv ? pQuantMatrixInv : zel::mpeg12::kDefaultIntraInv);
  return StatusOk;
}

ZelStatus zeliQuant_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQuantMatrixInv, int32_t* pCount) {
  if (!pSrcDst || !pCount) return StatusNullPointer;
  if (QP == 0) return StatusZeroQuant;
  *pCount = pQuantMatrixInv ? zel::mpeg12::QuantiseWithWeights(pSrcDst, false, QP, pQuantMatrixInv)
                            : zel::mpeg12::QuantiseFlat(pSrcDst, QP);
  return StatusOk;
}

ZelStatus zeliQuantInvIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQuantMatrix) {
  if (!pSrcDst || !pQuantMatrix) return StatusNullPointer;
  // l * QP * W / 16: doubling first would wrap where l * QP * W lies in 2^30..2^31.
  zel::mpeg12::Dequantise(pSrcDst, true, QP, pQuantMatrix, 4, [](auto l) { return l; });
  return StatusOk;
}

ZelStatus zeliQuantInv_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQuantMatrix) {
  if (!pSrcDst) return StatusNullPointer;
  zel::mpeg12::Dequantise(pSrcDst, false, QP, pQuantMatrix, 5, [](auto l) { return l + l + zel::mpeg12::Sign(l); });
  return StatusOk;
}
