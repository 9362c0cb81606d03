#include <zelvc/vc1.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/edge_lines.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

enum class Edge { Horizontal, Vertical };

// Positions 0 .. 7 across the edge of lines first .. first + L - 1, as 16-bit lanes: rows 0 .. 7 of `at`
// for a horizontal edge, columns 0 .. 7 for a vertical one. `at` is position 0 of line 0.
template <Edge E, int L>
[[gnu::always_inline]] inline std::array<Vec<std::int16_t, L>, 8> ReadAcross(Plane<const std::uint8_t> at, int first) {
  const auto samples =
      E == Edge::Horizontal ? edge::ReadRows<8, L>(at.At(first, 0)) : edge::ReadColumns<8, L>(at.At(0, first));
  std::array<Vec<std::int16_t, L>, 8> p;
  for (int k = 0; k < 8; ++k) p[k] = BitCast<std::int16_t>(Widen<std::uint16_t>(samples[k]));
  return p;
}

// Writes back positions 3 and 4 (the two next to the edge), each lane in 0..255.
template <Edge E, int L>
[[gnu::always_inline]] inline void WriteBesideEdge(Plane<std::uint8_t> at, int first, Vec<std::int16_t, L> p3,
                                                   Vec<std::int16_t, L> p4) {
  edge::Across<8, L, std::uint8_t> samples{};
  samples[3] = ClampToBytes(p3);
  samples[4] = ClampToBytes(p4);
  if constexpr (E == Edge::Horizontal)
    edge::WriteRows<3, 2>(at.At(first, 0), samples);
  else
    edge::WriteColumns<3, 2>([&](int i) { return at.Row(first + i); }, samples);
}

// SMPTE 421M 8.6.4 on lines across an edge, one line per lane, p[0] .. p[7] the samples P1 .. P8. Returns
// the mask of the lines that pass the test (reach the correction, whatever its value), and leaves in
// `correction` what P4 loses and P5 gains.
template <int L>
[[gnu::always_inline]] inline Vec<std::int16_t, L> FilterLines(const std::array<Vec<std::int16_t, L>, 8>& p,
                                                               Vec<std::int16_t, L> quant,
                                                               Vec<std::int16_t, L>& correction) {
  using V = Vec<std::int16_t, L>;
  const V zero = Zero<V>();
  const V step = p[3] - p[4];
  const V clip = DivideByPowerOfTwo(step, 1);
  const V a0 = ((p[2] - p[5]) * std::int16_t(2) - step * std::int16_t(5) + std::int16_t(4)) >> 3;
  const V a1 = ((p[0] - p[3]) * std::int16_t(2) - (p[1] - p[2]) * std::int16_t(5) + std::int16_t(4)) >> 3;
  const V a2 = ((p[4] - p[7]) * std::int16_t(2) - (p[5] - p[6]) * std::int16_t(5) + std::int16_t(4)) >> 3;
  const V a3 = Min(Abs(a1), Abs(a2)), size = Abs(a0);
  const V passes = ~(clip == zero) & (size < quant) & (a3 < size);
  const V d = DivideByPowerOfTwo((Select(a0 < zero, -a3, a3) - a0) * std::int16_t(5), 3);
  // The correction has clip's sign and at most its size; a d of the other sign corrects nothing.
  const V sameSign = (d ^ clip) >= zero;
  correction = Select(sameSign, Select(clip > zero, Min(d, clip), Max(d, clip)), zero);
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
    const auto p = ReadAcross<E, L>(at, first);
    V correction;
    const V passes = FilterLines(p, quant, correction);
    // The third line of each group of four decides for the group.
    const V apply = passes & BroadcastInGroups<4, 2>(passes) & ((disabled & Load<L>(groupBits + first)) == Zero<V>());
    correction = correction & apply;
    WriteBesideEdge<E, L>(at, first, p[3] - correction, p[4] + correction);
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
