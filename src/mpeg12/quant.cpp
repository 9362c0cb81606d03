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

// ---- Inverse quantisation in 32-bit wrapping arithmetic on pairs of 16-bit lanes ----
//
// SSE2 has no 32-bit product. A 32-bit value as its two 16-bit halves takes its products from 16-bit ones,
// with twice the lanes to a register. Targets with wide products use none of it (`kWideProducts`).

using W = Vec<std::int16_t, kLanes<std::int16_t>>;
using U = Vec<std::uint16_t, kLanes<std::uint16_t>>;

// high 2^16 + low, modulo 2^32.
struct Halves {
  U high, low;
};

// A 16-bit value extended to 32 bits.
[[maybe_unused]] Halves Extended(W x) { return {BitCast<std::uint16_t>(x >> 15), BitCast<std::uint16_t>(x)}; }

// a b modulo 2^32: the whole product of the lower halves, and the lower halves of the two cross products.
[[maybe_unused]] Halves Times(Halves a, Halves b) {
  return {MulHigh(a.low, b.low) + a.low * b.high + a.high * b.low, a.low * b.low};
}

// p / 2^shift truncated toward zero and clamped to -2048..2047, for shift 4 or 5.
[[maybe_unused]] W Quotient(Halves p, int shift) {
  const W sign = BitCast<std::int16_t>(p.high) >> 15;
  // 2^shift - 1 added to a negative p; it carries where the top bit of the lower half falls.
  const U low = p.low + BitCast<std::uint16_t>(sign & std::int16_t((1 << shift) - 1));
  const W high = BitCast<std::int16_t>(p.high + ((p.low & ~low) >> 15));
  // The quotient is high 2^(16 - shift) + (low >> shift) and fits 16 bits while high lies within
  // +-2^(shift - 1); high clamped to that keeps a larger quotient beyond the clamp on its side.
  const auto reach = std::int16_t(1 << (shift - 1));
  const W top = Clamp(high, Splat<W>(std::int16_t(-reach)), Splat<W>(std::int16_t(reach - 1)));
  return Clamp((top << (16 - shift)) | BitCast<std::int16_t>(low >> shift), Splat<W>(-2048), Splat<W>(2047));
}

// Where a register holds eight 32-bit lanes, their products are one instruction for eight; elsewhere the
// halves above take fewer.
constexpr bool kWideProducts = kLanes<std::int32_t> >= 8;

// The values of the levels at k..k + W::kN - 1 with weights w: (n QP W) / 2^shift with n = 2 l + sign(l) and
// shift 5, or intra n = l and shift 4 (doubling first would wrap where l QP W lies in 2^30..2^31), clamped.
template <bool kIntra>
W Values(const std::int16_t* block, const std::int16_t* w, int k, std::int32_t qp) {
  constexpr int shift = kIntra ? 4 : 5;
  if constexpr (kWideProducts) {
    const auto value = [&](int i) {
      const V l = Widen<std::int32_t>(Load<kN>(block + i)), weight = Widen<std::int32_t>(Load<kN>(w + i));
      return DivideByPowerOfTwo((kIntra ? l : l + l + ApplySign(Splat<V>(1), l)) * qp * weight, shift);
    };
    // Saturating to 16 bits first leaves the clamp to 16-bit lanes, twice as many to a register.
    return Clamp(SaturateToInt16(value(k), value(k + kN)), Splat<W>(-2048), Splat<W>(2047));
  } else {
    const W l = Load<W::kN>(block + k);
    const W sign = (l >> 15) | BitCast<std::int16_t>(BitCast<std::uint16_t>(Zero<W>() - l) >> 15);
    // n lies within -65537..65535 and has the sign of l: its upper half is that of l (one less for 2 l - 1 at
    // l = -32768), its lower half n modulo 2^16.
    const W high = kIntra ? l >> 15 : (l >> 15) + (l == Splat<W>(-32768));
    const Halves n = {BitCast<std::uint16_t>(high), BitCast<std::uint16_t>(kIntra ? l : l + l + sign)};
    const Halves scale = {Splat<U>(std::uint16_t(std::uint32_t(qp) >> 16)), Splat<U>(std::uint16_t(qp))};
    return Quotient(Times(n, Times(Extended(Load<W::kN>(w + k)), scale)), shift);
  }
}

// ---- Inverse quantisation in 16-bit lanes, for the standard's quantisers and weights ----
//
// With QP in 1..kShortQp and W in 1..256, QP W lies in 1..32512 and |n| QP W below 2^31 for every 16-bit
// level: nothing wraps, and the value is the product's magnitude over 2^shift with the sign of l. The magnitude
// comes from the two halves of a 16-bit product.

constexpr std::int32_t kShortQp = 127;

// Whether every weight lies in 1..256.
[[gnu::always_inline]] inline bool ShortWeights(const std::int16_t* w) {
  U above = Zero<U>();
  for (int k = 0; k < 64; k += U::kN) above = above | (BitCast<std::uint16_t>(Load<U::kN>(w + k)) - std::uint16_t(1));
  return NoCommonBits(above, Splat<U>(0xFF00));
}

// The values of the levels at k..k + W::kN - 1 with the products QP W of their weights, `scale`.
template <bool kIntra>
[[gnu::always_inline]] inline W ShortValues(const std::int16_t* block, U scale, int k) {
  constexpr int shift = kIntra ? 4 : 5;
  const W l = Load<W::kN>(block + k), sign = l >> 15;
  const U m = BitCast<std::uint16_t>(Abs(l));
  // |n| = 2 |l| + 1 wraps to 1 at l = -32768, whose value saturates: any QP W takes 65537 QP W past 2^16.
  const U a = kIntra ? m : m + m + Min(m, Splat<U>(1));
  const U high = kIntra ? MulHigh(a, scale) : MulHigh(a, scale) | (m >> 15);
  // A product from 2^16 (2^15 for intra, where the low half alone reaches the limit) saturates.
  const U quotient = ((a * scale) >> shift) | ~(high == Zero<U>());
  const W magnitude = BitCast<std::int16_t>(Min(quotient, BitCast<std::uint16_t>(Splat<W>(2047) - sign)));
  return ApplySignOfNonzero(magnitude, l);
}

// Inverse quantisation of a block, an intra one keeping its DC; then mismatch control over all 64.
template <bool kIntra>
void Dequantise(std::int16_t* block, std::int32_t qp, const std::int16_t* weights) {
  const std::int16_t* w = weights ? weights : kFlatWeights.data();
  const std::int16_t dc = block[0];
  // Only the parity of the sum counts, which 16-bit lanes keep.
  W sum = Zero<W>();
  if (qp >= 1 && qp <= kShortQp && ShortWeights(w)) {
    const U q = Splat<U>(std::uint16_t(qp));
    for (int k = 0; k < 64; k += W::kN) {
      const W value = ShortValues<kIntra>(block, BitCast<std::uint16_t>(Load<W::kN>(w + k)) * q, k);
      Store(block + k, value);
      sum += value;
    }
  } else {
    for (int k = 0; k < 64; k += W::kN) {
      const W value = Values<kIntra>(block, w, k, qp);
      Store(block + k, value);
      sum += value;
    }
  }
  // The lanes' low bits as masks, counted: a bit count where the target has one, shorter than a sum's reduction.
  std::int32_t total = CountTrue((sum << 15) >> 15);
  if (kIntra) {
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
  zel::mpeg12::Dequantise<true>(pSrcDst, QP, pQuantMatrix);
  return StatusOk;
}

ZelStatus zeliQuantInv_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQuantMatrix) {
  if (!pSrcDst) return StatusNullPointer;
  zel::mpeg12::Dequantise<false>(pSrcDst, QP, pQuantMatrix);
  return StatusOk;
}
