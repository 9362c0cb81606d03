// The vector kernels of the H.263 and MPEG-4 quantisers: one forward rule with a fixed-point reciprocal, the
// weighted forward rule, and the uniform and weighted inverse rules, each on a whole 64-entry block in 16-bit
// lanes, or on its entries below a count.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "simd/vec.hpp"

namespace zel::mpeg4 {

using I16 = simd::Vec<std::int16_t, simd::kLanes<std::int16_t>>;
using U16 = simd::Vec<std::uint16_t, simd::kLanes<std::uint16_t>>;
inline constexpr int kLanes16 = I16::kN;

// R(qp) = 65536 / (2 qp) + 1 for qp 1..31: (x R) >> 16 is the fixed-point x / (2 qp), whose rounding is part of
// the quantisers' results.
inline constexpr int kLargestFixedPointQp = 31;
inline constexpr std::array<std::uint16_t, kLargestFixedPointQp + 1> kFixedReciprocal = [] {
  std::array<std::uint16_t, kLargestFixedPointQp + 1> r{};
  for (int qp = 1; qp <= kLargestFixedPointQp; ++qp) r[std::size_t(qp)] = std::uint16_t(65536 / (2 * qp) + 1);
  return r;
}();

// The H.263 method's reciprocal: R(qp), and for qp 1 32768, which halves exactly in the same form. qp 1..31.
inline std::uint16_t QuantReciprocal(int qp) { return qp == 1 ? 32768 : kFixedReciprocal[std::size_t(qp)]; }

// All ones in the lanes that are not zero.
template <class V>
V NonZero(V v) {
  return ~(v == simd::Zero<V>());
}

inline I16 LaneIndex() {
  alignas(32) static constexpr std::array<std::int16_t, 16> kIota = {0, 1, 2,  3,  4,  5,  6,  7,
                                                                     8, 9, 10, 11, 12, 13, 14, 15};
  return simd::Load<kLanes16>(kIota.data());
}

// |l| = min(((|c| - subtract, at least 0) + add, at most cap) R >> (16 + shift), limit), with the sign of c.
// The dividend must stay within 0..32768 (as |c| less subtract does), so cap is at most 32768 wherever add is
// not 0: QuantiseBlock relies on every quotient lying below 2^15.
struct ForwardRule {
  std::uint16_t subtract, add, cap, reciprocal, limit;
  int shift = 0;
};

// The rule's reciprocal and shift of an exact division by d, 2..32767: floor(a / d) = (a R) >> (16 + shift) for
// every a in 0..32768. Not a power of two, shift = floor(log2 d) and R = ceil(2^(16 + shift) / d), below 2^16: R d
// exceeds 2^(16 + shift) by less than d < 2^(shift + 1), so a below 2^15 + 1 moves the quotient by less than a step.
inline ForwardRule ExactDivision(int d, std::uint16_t subtract, std::uint16_t limit) {
  const int log2 = std::bit_width(unsigned(d)) - 1;
  if ((d & (d - 1)) == 0) return {subtract, 0, 65535, 32768, limit, log2 - 1};
  const auto r = std::uint16_t(((std::uint32_t(1) << (16 + log2)) + unsigned(d) - 1) / unsigned(d));
  return {subtract, 0, 65535, r, limit, log2};
}

// Quantises all 64 entries; returns the number of nonzero levels. Rounds: the rule adds before dividing.
template <bool Rounds = false>
int QuantiseBlock(std::int16_t* block, ForwardRule rule) {
  using namespace simd;
  const U16 subtract = Splat<U16>(rule.subtract), add = Splat<U16>(rule.add), cap = Splat<U16>(rule.cap);
  // Every quotient is below 2^15 (m R < 2^31), so a limit above that is 2^15 - 1, and the minimum signed: SSE2
  // has no unsigned 16-bit minimum.
  const U16 reciprocal = Splat<U16>(rule.reciprocal);
  const I16 limit = Splat<I16>(std::int16_t(rule.limit < 32767 ? rule.limit : 32767));
  std::array<I16, 64 / kLanes16> zeros;  // counted at once: SSE2 has no population count
  for (int i = 0; i < 64; i += kLanes16) {
    const I16 c = Load<kLanes16>(block + i);
    U16 m = SubSaturated(BitCast<std::uint16_t>(Abs(c)), subtract);
    if constexpr (Rounds) m = Min(AddSaturated(m, add), cap);
    const I16 l = Min(BitCast<std::int16_t>(MulHigh(m, reciprocal) >> rule.shift), limit);
    // A zero c has a zero level (with rounding, add is below the divisor).
    const I16 out = ApplySignOfNonzero(l, c);
    Store(block + i, out);
    zeros[std::size_t(i / kLanes16)] = out == Zero<I16>();
  }
  return 64 - CountTrue(zeros);
}

// The reciprocals of a forward record as 16-bit lanes: the low half of each; only W = 1 (weight field 0) has
// a reciprocal above 65535, 65537, which the kernel handles apart.
inline U16 LoadReciprocals(const std::uint32_t* p) {
  using namespace simd;
  constexpr int half = kLanes16 / 2;
  return Truncate<std::uint16_t>(Load<half>(p), Load<half>(p + half));
}

// MPEG-4 weighting for 8 bits per sample or fewer: t = ((H + 16 |c|) r) >> 16, with H = W >> 1 and
// r = 65536 / W + 1 from the record, then |l| = min(((t + bias) R) >> 16, 2047). Returns the nonzero count.
inline int QuantiseBlockWeighted(std::int16_t* block, const std::uint16_t* halfWeights,
                                 const std::uint32_t* reciprocals, std::uint16_t reciprocal, std::uint16_t bias) {
  using namespace simd;
  const U16 r = Splat<U16>(reciprocal), b = Splat<U16>(bias), limit = Splat<U16>(2047);
  std::array<I16, 64 / kLanes16> zeros;
  for (int i = 0; i < 64; i += kLanes16) {
    const I16 c = Load<kLanes16>(block + i);
    const I16 sign = c >> 15;
    const U16 h = Load<kLanes16>(halfWeights + i);
    const U16 x = (BitCast<std::uint16_t>(Abs(c)) << 4) + h;
    // W = 1: r = 65537, and (x 65537) >> 16 = x.
    const U16 t = MulHigh(x, LoadReciprocals(reciprocals + i)) + (x & (h == Zero<U16>()));
    const I16 l = BitCast<std::int16_t>(Min(MulHigh(t + b, r), limit));
    const I16 out = (l ^ sign) - sign;
    Store(block + i, out);
    zeros[std::size_t(i / kLanes16)] = out == Zero<I16>();
  }
  return 64 - CountTrue(zeros);
}

// The entries from 0 up to the end of the group of four that holds entry lastIndex.
inline int ProcessedCount(int lastIndex) { return lastIndex < 0 ? 0 : lastIndex >= 63 ? 64 : (lastIndex / 4 + 1) * 4; }

// Runs body(i, inRange) on the vectors that hold entries below count; inRange marks the lanes below count.
template <class Body>
[[gnu::always_inline]] inline void ForEntriesBelow(int count, Body body) {
  using namespace simd;
  if (count == 64) {
    for (int i = 0; i < 64; i += kLanes16) body(i, Splat<I16>(-1));
    return;
  }
  const I16 index = LaneIndex();
  for (int i = 0; i < count; i += kLanes16) body(i, index < Splat<I16>(std::int16_t(count - i)));
}

// Inverse uniform rule: F = twiceQp l + sgn(l) offset, l = 0 staying 0, clamped to -negativeLimit..positiveLimit.
// Levels are first limited to a magnitude whose product passes the clamp, at most twice the smallest; the
// products and the offset stay within 16 bits while 2 (negativeLimit + twiceQp) + offset stays below 32768.
// Beyond that the products saturate in full.
inline void DequantiseUniformClamped(std::int16_t* block, int count, int twiceQp, int offset, int positiveLimit,
                                     int negativeLimit) {
  using namespace simd;
  const I16 o = Splat<I16>(std::int16_t(offset));
  if (2 * (negativeLimit + twiceQp) + offset < 32768) {
    // The shift is 0..31: twiceQp | 1 has a highest set bit (the analyzer cannot see that countl_zero is 0..31).
    const int shift = 31 - std::countl_zero(unsigned(twiceQp) | 1u);
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
    const int reachLevel = (negativeLimit >> shift) + 1;
    const I16 q = Splat<I16>(std::int16_t(twiceQp)), reach = Splat<I16>(std::int16_t(reachLevel));
    const I16 low = Splat<I16>(std::int16_t(-negativeLimit)), high = Splat<I16>(std::int16_t(positiveLimit));
    ForEntriesBelow(
        count, [&](int i, I16 inRange) __attribute__((always_inline)) {
          const I16 l = Load<kLanes16>(block + i);
          const I16 f = Clamp(l, -reach, reach) * q + ApplySign(o, l);
          Store(block + i, Select(inRange, Clamp(f, low, high), l));
        });
    return;
  }
  const U16 q = Splat<U16>(std::uint16_t(twiceQp));
  const U16 positive = Splat<U16>(std::uint16_t(positiveLimit)), negative = Splat<U16>(std::uint16_t(negativeLimit));
  ForEntriesBelow(
      count, [&](int i, I16 inRange) __attribute__((always_inline)) {
        const I16 l = Load<kLanes16>(block + i);
        const I16 sign = l >> 15;
        const U16 m = BitCast<std::uint16_t>(Abs(l));
        const U16 product = (m * q) | NonZero(MulHigh(m, q));
        const U16 magnitude = Min(AddSaturated(product, BitCast<std::uint16_t>(o)),
                                  Select(BitCast<std::uint16_t>(sign), negative, positive));
        const I16 f = ApplySign(BitCast<std::int16_t>(magnitude), l);
        Store(block + i, Select(inRange, f, l));
      });
}

// Inverse uniform rule in wrapping 16-bit arithmetic: the low 16 bits of twiceQp l + sgn(l) offset.
inline void DequantiseUniformWrapping(std::int16_t* block, int count, int twiceQp, int offset) {
  using namespace simd;
  const I16 q = Splat<I16>(std::int16_t(twiceQp)), o = Splat<I16>(std::int16_t(offset));
  ForEntriesBelow(
      count, [&](int i, I16 inRange) __attribute__((always_inline)) {
        const I16 l = Load<kLanes16>(block + i);
        const I16 f = l * q + (o & (l > Zero<I16>())) - (o & (l < Zero<I16>()));
        Store(block + i, Select(inRange, f, l));
      });
}

// Inverse weighted rule: F = a W qp / 2^Shift truncated towards zero with the sign of l, a = 2 |l| + 1 (inter,
// Shift 4) or |l| (intra, Shift 3), clamped to -negativeLimit..positiveLimit; Needs
// W qp <= 65535 and |a| <= 65535. Returns the low bit of the sum of the results.
template <int Shift>
int DequantiseWeighted(std::int16_t* block, int count, const std::uint16_t* weights, int qp, int positiveLimit,
                       int negativeLimit) {
  using namespace simd;
  constexpr bool inter = Shift == 4;
  const U16 q = Splat<U16>(std::uint16_t(qp));
  const U16 positive = Splat<U16>(std::uint16_t(positiveLimit)), negative = Splat<U16>(std::uint16_t(negativeLimit));
  const U16 saturated = Splat<U16>(1 << (Shift - 1)), one = Splat<U16>(1);
  I16 parity = Zero<I16>();
  ForEntriesBelow(
      count, [&](int i, I16 inRange) __attribute__((always_inline)) {
        const I16 l = Load<kLanes16>(block + i);
        const I16 sign = l >> 15;
        const U16 m = BitCast<std::uint16_t>(Abs(l));
        const U16 a = inter ? m + m + Min(m, one) : m;
        const U16 w = Load<kLanes16>(weights + i) * q;
        const U16 high = MulHigh(a, w), low = a * w;
        // The quotient fits 15 bits while the high half of the product stays below 2^(Shift - 1); from there
        // 2^15 and up, beyond either limit.
        const U16 quotient = (Min(high, saturated) << (16 - Shift)) | (low >> Shift);
        const U16 magnitude = Min(quotient, Select(BitCast<std::uint16_t>(sign), negative, positive));
        const I16 f = ApplySignOfNonzero(BitCast<std::int16_t>(magnitude), l);
        parity = parity ^ (f & inRange);
        Store(block + i, Select(inRange, f, l));
      });
  // The lanes' low bits as masks, counted: a bit count where the target has one, shorter than a sum's reduction.
  return CountTrue((parity << 15) >> 15) & 1;
}

}  // namespace zel::mpeg4
