#include <zelvc/vc1.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "frame/edge_lines.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

enum class Edge { Horizontal, Vertical };

// What the filter needs of P1 .. P8 of each line, one line per lane: a1, a0, a2 of SMPTE 421M 8.6.4
// (a[0], a[1], a[2]), and P4 and P5.
template <int L>
struct Measures {
  std::array<Vec<std::int16_t, L>, 3> a;
  Vec<std::int16_t, L> p4, p5;
};

// A horizontal edge: rows P1 .. P8 of lines first .. first + L - 1 as they lie, widened; `at` is P1 of line 0.
template <int L>
[[gnu::always_inline]] inline Measures<L> MeasureRows(Plane<const std::uint8_t> at, int first) {
  std::array<Vec<std::int16_t, L>, 8> p;
  for (int k = 0; k < 8; ++k) p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(Load<L>(at.Row(k) + first)));
  Measures<L> m{.a = {}, .p4 = p[3], .p5 = p[4]};
  // a = (2 (P(j+1) - P(j+4)) - 5 (P(j+2) - P(j+3)) + 4) >> 3 for j = 0, 2, 4.
  for (int k = 0; k < 3; ++k) {
    const int j = 2 * k;
    m.a[k] = ((p[j] - p[j + 3]) * std::int16_t(2) - (p[j + 1] - p[j + 2]) * std::int16_t(5) + std::int16_t(4)) >> 3;
  }
  return m;
}

// A vertical edge: each row's P1 .. P8 read as four pairs of bytes and transposed, so that lane i of pairs[k]
// holds P(2k + 1) of line i in its low byte and P(2k + 2) in its high one. Each a is then two byte
// multiply-adds of the pairs, whose sums lie within +-7 * 255.
template <int L>
[[gnu::always_inline]] inline Measures<L> MeasureColumns(Plane<const std::uint8_t> at, int first) {
  using V = Vec<std::int16_t, L>;
  const auto pairs =
      edge::TransposeFourSampleRows<L>([&](int i) { return static_cast<const void*>(at.Row(first + i)); });
  const auto weighted = [&](int k, std::int16_t weights) {
    return MulAddBytePairs(BitCast<std::uint8_t>(pairs[k]), BitCast<std::int8_t>(Splat<V>(weights)));
  };
  Measures<L> m{
      .a = {}, .p4 = BitCast<std::int16_t>(pairs[1] >> 8), .p5 = BitCast<std::int16_t>(pairs[2] & std::uint16_t(255))};
  // 2, -5 on the first pair and 5, -2 on the second, as bytes of a word.
  for (int k = 0; k < 3; ++k) m.a[k] = RoundingShiftRight(weighted(k, 2 - 5 * 256) + weighted(k + 1, 5 - 2 * 256), 3);
  return m;
}

// Writes back P4 and P5, each lane in 0..255.
template <Edge E, int L>
[[gnu::always_inline]] inline void WriteBesideEdge(Plane<std::uint8_t> at, int first, Vec<std::int16_t, L> p4,
                                                   Vec<std::int16_t, L> p5) {
  if constexpr (E == Edge::Vertical) {
    const auto both = p4 | (p5 << 8);
    for (int i = 0; i < L; ++i) {
      const std::int16_t pair = both[i];
      std::memcpy(at.Row(first + i) + 3, &pair, sizeof pair);
    }
  } else {
    Store(at.Row(3) + first, ClampToBytes(p4));
    Store(at.Row(4) + first, ClampToBytes(p5));
  }
}

// SMPTE 421M 8.6.4 on lines across an edge. Returns the mask of the lines that pass the test (reach the
// correction, whatever its value), and leaves in `correction` how far P4 and P5 move toward each other.
template <int L>
[[gnu::always_inline]] inline Vec<std::int16_t, L> FilterLines(const Measures<L>& m, Vec<std::int16_t, L> quant,
                                                               Vec<std::int16_t, L>& correction) {
  using V = Vec<std::int16_t, L>;
  const V zero = Zero<V>();
  const V a0 = m.a[1], step = m.p4 - m.p5, clip = Abs(step) >> 1;  // |clip|, clip being (P4 - P5) / 2
  const V a3 = Min(Abs(m.a[0]), Abs(m.a[2])), size = Abs(a0);
  const V passes = (clip > zero) & (size < quant) & (a3 < size);
  // Where the line passes, d = 5 (sign(a0) a3 - a0) / 8 has the sign opposite to a0's and the size
  // (5 (|a0| - a3)) >> 3. It corrects by at most |clip|, and nothing unless it has clip's sign.
  correction = Min(((size - a3) * std::int16_t(5)) >> 3, clip) & ((a0 ^ step) < zero);
  return passes;
}

// Lines 0 .. 15 of a luma edge, groups of four by disable bit: luma one bit per group, chroma two.
constexpr std::int16_t kLumaGroupBits[16] = {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8};
constexpr std::int16_t kChromaGroupBits[8] = {3, 3, 3, 3, 12, 12, 12, 12};

template <Edge E, int Lines>
ZelStatus Deblock(std::uint8_t* edge, std::int32_t pictureQuant, std::int32_t step, std::int32_t disableMask) {
  if (!edge) return StatusNullPointer;
  constexpr int L = std::min(Lines, kLanes<std::int16_t>);
  using V = Vec<std::int16_t, L>;
  // P1 of line 0; every |a0| is below 2^15, so the quantiser saturates to 16 bits without effect.
  const auto plane = Plane<std::uint8_t>::Bytes(edge, step);
  const auto at = E == Edge::Horizontal ? plane.At(0, -4) : plane.At(-4, 0);
  const V quant = Splat<V>(std::int16_t(std::clamp<std::int32_t>(pictureQuant, -32768, 32767)));
  const V disabled = Splat<V>(std::int16_t(disableMask & 15));
  const std::int16_t* groupBits = Lines == 16 ? kLumaGroupBits : kChromaGroupBits;
  for (int first = 0; first < Lines; first += L) {
    const auto m = E == Edge::Horizontal ? MeasureRows<L>(at, first) : MeasureColumns<L>(at, first);
    V correction;
    const V passes = FilterLines(m, quant, correction);
    // The third line of each group of four decides for the group.
    const V apply = passes & BroadcastInGroups<4, 2>(passes) & ((disabled & Load<L>(groupBits + first)) == Zero<V>());
    // Toward each other. Where P4 = P5 no line passes (clip is 0), so what the sign of 0 gives is masked.
    const V toward = ApplySignOfNonzero(correction, m.p4 - m.p5) & apply;
    WriteBesideEdge<E, L>(at, first, m.p4 - toward, m.p5 + toward);
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::vc1
using zel::vc1::Edge;

ZelStatus zeliFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                       int32_t disableMask) {
  return zel::vc1::Deblock<Edge::Horizontal, 16>(pEdge, pictureQuant, step, disableMask);
}

ZelStatus zeliFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                       int32_t disableMask) {
  return zel::vc1::Deblock<Edge::Vertical, 16>(pEdge, pictureQuant, step, disableMask);
}

ZelStatus zeliFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                         int32_t disableMask) {
  return zel::vc1::Deblock<Edge::Horizontal, 8>(pEdge, pictureQuant, step, disableMask);
}

ZelStatus zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(uint8_t* pEdge, int32_t pictureQuant, int32_t step,
                                                         int32_t disableMask) {
  return zel::vc1::Deblock<Edge::Vertical, 8>(pEdge, pictureQuant, step, disableMask);
}
