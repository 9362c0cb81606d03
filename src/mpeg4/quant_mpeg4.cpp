/*
 * Quantises and dequantises single 64-entry MPEG-4 blocks in place, driven by a record that an
 * earlier init call placed in the caller's buffer. Each entry point checks pointers, then the
 * record's tag, then qp against the record's sample bits, and writes to the block only after all
 * three pass. The record then selects the arithmetic: a uniform rule without a matrix, a weighted
 * rule with one, and wider or exact variants where 16-bit lanes or fixed-point reciprocals no
 * longer serve. Intra blocks treat entry 0 apart, with its own scaler.
 */
#include <zelvc/mpeg4.h>

#include <algorithm>
#include <cstdlib>

#include "mpeg4/quant_kernels.hpp"
#include "mpeg4/quant_record.hpp"

namespace zel::mpeg4 {
namespace {

constexpr int kMaxLevel = 2047;
// Weighted inverse quantisation runs in 16-bit lanes while W qp fits 16 bits.
constexpr int kLargestVectorQp = 65535 / 255;

// R(qp), the weighted rule's reciprocal (for qp 1 too); qp 1..31.
std::uint16_t WeightedReciprocal(int qp) { return kFixedReciprocal[std::size_t(qp)]; }

// The offset of the intra weighted rule, (3 qp + 2) / 4.
int IntraBias(int qp) { return (3 * qp + 2) / 4; }

// The offset of the uniform inverse rule, made odd: with qp 6 it is 5, so level 2 becomes 12 * 2 +
// 5 = 29.
int OddQuant(int qp) { return qp & 1 ? qp : qp - 1; }

// Above 8 bits per sample: exact divisions, levels at most 2047. Without a matrix the divisor 2 qp is one for the
// block; with one, each entry divides by its own weight first.
template <bool Intra>
int QuantiseExactly(std::int16_t* block, const Mpeg4QuantRecord& r, int qp) {
  // Inter has a dead zone of qp / 2: for qp 10, c = -47 gives (47 - 5) / 20 = 2, stored as -2.
  if (!r.matrixGiven) return QuantiseBlock(block, ExactDivision(2 * qp, std::uint16_t(Intra ? 0 : qp / 2), kMaxLevel));
  int count = 0;
  for (int i = 0; i < 64; ++i) {
    const int c = block[i], m = std::abs(c);
    const int w = r.weight[i];
    // Rounds 16 m / w to nearest. w cannot be 0 here: filling a record with a zero weight clears
    // its tag.
    const int t = (16 * m + w / 2) / w;
    const int level = std::clamp((Intra ? t + IntraBias(qp) : t) / (2 * qp), 0, kMaxLevel);
    block[i] = std::int16_t(c < 0 ? -level : level);
    count += level != 0;
  }
  return count;
}

template <bool Intra>
ZelStatus Quantise(std::int16_t* block, const std::uint8_t* buffer, int qp, std::int32_t* pNonzeroCount, int chroma) {
  if (!block || !buffer || !pNonzeroCount) return StatusNullPointer;
  const auto& r = *QuantRecordIn<const Mpeg4QuantRecord>(buffer);
  if (!HasTag(r.tag, Intra ? kTagQuantIntra : kTagQuantInter)) return StatusWrongRecord;
  if (!QuantInBound(qp, r.sampleBits)) return StatusBadQuant;
  // Kept now because the kernels overwrite all 64 entries, entry 0 included.
  const int dc = block[0];
  int count;
  // Above 8 bits the record holds W itself and no reciprocals, so the weighted kernel cannot read
  // it. Up to 8 bits qp is at most 31, which keeps the reciprocal table's index in range.
  if (r.sampleBits > 8)
    count = QuantiseExactly<Intra>(block, r, qp);
  else if (!r.matrixGiven)
    count = QuantiseBlock(block, {std::uint16_t(Intra ? 0 : qp / 2), 0, 65535, QuantReciprocal(qp), 65535});
  else
    count = QuantiseBlockWeighted(block, r.weight, r.reciprocal, WeightedReciprocal(qp),
                                  std::uint16_t(Intra ? IntraBias(qp) : 0));
  if constexpr (Intra) {
    const int s = DcScaler(qp, chroma != 0);
    const int level = std::clamp((std::abs(dc) + s / 2) / s, 0, kMaxLevel);
    // The kernel counted entry 0 by the AC rule; its share is swapped for the DC level's while
    // block[0] still holds the kernel's result.
    count += (level != 0) - (block[0] != 0);
    block[0] = std::int16_t(dc < 0 ? -level : level);
  }
  *pNonzeroCount = count;
  return StatusOk;
}

// The weighted rule for quantisers whose W qp passes 16 bits, in 32-bit lanes: for levels within -16383..16383
// the magnitude a W qp, a = 2 |l| + 1 (inter) or |l| (intra), stays below 2^32. Returns the low bit of the sum.
template <bool Intra>
int DequantiseWeightedWide(std::int16_t* block, int count, const std::uint16_t* weights, int qp, int positiveLimit,
                           int negativeLimit) {
  using namespace simd;
  using V = Vec<std::int32_t, kLanes<std::int32_t>>;
  using U = Vec<std::uint32_t, V::kN>;
  V lane;
  for (int i = 0; i < V::kN; ++i) lane.raw[i] = i;
  const V positive = Splat<V>(positiveLimit), negative = Splat<V>(negativeLimit);
  V parity = Zero<V>();
  for (int i = 0; i < count; i += V::kN) {
    const V l = Widen<std::int32_t>(Load<V::kN>(block + i));
    const V sign = l >> 31, m = Abs(l);
    // Inter adds 1 only where the level is not zero, so zeros stay zero.
    const V a = Intra ? m : (m << 1) + (~(m == Zero<V>()) & Splat<V>(1));
    const U w = BitCast<std::uint32_t>(Widen<std::int32_t>(BitCast<std::int16_t>(Load<V::kN>(weights + i))));
    // For l = -3, W = 16, qp = 300 (inter): 7 * 16 * 300 = 33600, shifted by 4 to 2100, then
    // negated.
    const V quotient = BitCast<std::int32_t>((BitCast<std::uint32_t>(a) * w * std::uint32_t(qp)) >> (Intra ? 3 : 4));
    const V f = (Min(quotient, Select(sign, negative, positive)) ^ sign) - sign;
    // count is a multiple of 4, not necessarily of the lane count; lanes past it keep their
    // entries and stay out of the parity.
    const V inRange = lane < Splat<V>(count - i);
    parity = parity ^ (f & inRange);
    Store(block + i, Truncate<std::int16_t>(Select(inRange, f, l)));
  }
  // XOR keeps the low bit of a sum, so adding the lanes' low bits gives its parity.
  return ReduceAdd(parity & Splat<V>(1)) & 1;
}

const Mpeg4QuantInvRecord* InverseRecord(const std::uint8_t* buffer) {
  return QuantRecordIn<const Mpeg4QuantInvRecord>(buffer);
}

ZelStatus DequantiseInter(std::int16_t* block, int lastIndex, const std::uint8_t* buffer, int qp) {
  if (!block || !buffer) return StatusNullPointer;
  const auto& r = *InverseRecord(buffer);
  if (!HasTag(r.tag, kTagQuantInvInter)) return StatusWrongRecord;
  if (!QuantInBound(qp, r.sampleBits)) return StatusBadQuant;
  const int count = ProcessedCount(lastIndex), low = ResultLow(r.sampleBits), high = ResultHigh(r.sampleBits);
  if (!r.matrixGiven) {
    DequantiseUniformClamped(block, count, 2 * qp, OddQuant(qp), high, -low);
    return StatusOk;
  }
  // 255 * 257 = 65535 still fits 16 bits; a larger qp, possible only with 12 sample bits, takes
  // the wide path. Entries past count do not enter the parity, and a count of 0 reads as an even
  // sum.
  const int parity = qp <= kLargestVectorQp ? DequantiseWeighted<4>(block, count, r.weight, qp, high, -low)
                                            : DequantiseWeightedWide<false>(block, count, r.weight, qp, high, -low);
  ControlMismatch(block, parity);
  return StatusOk;
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliQuantInter_MPEG4_16s_C1I(int16_t* pBlock, const uint8_t* pSpecBuffer, int32_t qp,
                                       int32_t* pNonzeroCount) {
  return Quantise<false>(pBlock, pSpecBuffer, qp, pNonzeroCount, 0);
}

ZelStatus zeliQuantIntra_MPEG4_16s_C1I(int16_t* pBlock, const uint8_t* pSpecBuffer, int32_t qp, int32_t* pNonzeroCount,
                                       int32_t chromaBlock) {
  return Quantise<true>(pBlock, pSpecBuffer, qp, pNonzeroCount, chromaBlock);
}

ZelStatus zeliQuantInvInter_MPEG4_16s_C1I(int16_t* pBlock, int32_t lastIndex, const uint8_t* pSpecBuffer, int32_t qp) {
  return DequantiseInter(pBlock, lastIndex, pSpecBuffer, qp);
}

ZelStatus zeliQuantInvIntra_MPEG4_16s_C1I(int16_t* pBlock, int32_t lastIndex, const uint8_t* pSpecBuffer, int32_t qp,
                                          int32_t chromaBlock) {
  if (!pBlock || !pSpecBuffer) return StatusNullPointer;
  const auto& r = *InverseRecord(pSpecBuffer);
  if (!HasTag(r.tag, kTagQuantInvIntra)) return StatusWrongRecord;
  if (!QuantInBound(qp, r.sampleBits)) return StatusBadQuant;
  const int low = ResultLow(r.sampleBits), high = ResultHigh(r.sampleBits);
  // Computed before any kernel runs, since those rewrite entry 0.
  const int dc = std::clamp(DcScaler(qp, chromaBlock != 0) * pBlock[0], low, high);
  if (lastIndex < 1) {
    // With DC alone its own parity decides, and entry 63 is set rather than flipped.
    if (r.matrixGiven == 1 && !(dc & 1)) pBlock[63] = 1;
  } else if (r.matrixGiven) {
    const int count = ProcessedCount(lastIndex);
    // Keeps the DC level out of the kernel's parity; the reconstructed dc joins it below.
    pBlock[0] = 0;
    const int parity = qp <= kLargestVectorQp ? DequantiseWeighted<3>(pBlock, count, r.weight, qp, high, -low)
                                              : DequantiseWeightedWide<true>(pBlock, count, r.weight, qp, high, -low);
    ControlMismatch(pBlock, (parity ^ dc) & 1);
  } else {
    DequantiseUniformClamped(pBlock, ProcessedCount(lastIndex), 2 * qp, OddQuant(qp), high, -low);
  }
  // Last, to replace what the kernel left in entry 0.
  pBlock[0] = int16_t(dc);
  return StatusOk;
}
