// The AVS loop filter across the 8x8 block edges of a macroblock (GB/T 20090.2 9.9).
#include <zelvc/avs.h>

#include <array>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::avs {
namespace {

using namespace simd;
using V = Vec<std::int16_t, 8>;

// Eight lines across an edge, lane i the i-th line: p[0] = p0 next to the edge, q[0] = q0 the first sample
// after it.
struct Lines {
  std::array<V, 3> p, q;
};

struct Thresholds {
  std::int16_t alpha, beta, limit;
};

V Abs(V v) { return simd::Abs(v); }
V Less(V a, std::int16_t b) { return a < Splat<V>(b); }
V ClampTo(V v, std::int16_t low, std::int16_t high) { return Clamp(v, Splat<V>(low), Splat<V>(high)); }

// Filters the lines whose lane of `strength` is 1 or 2; luma also corrects p1 and q1. Every right-hand side
// uses the samples as they were before the line was filtered, except the bS 1 corrections of p1 and q1,
// which use the new p0 and q0.
template <bool kLuma>
void Filter(Lines& l, V strength, Thresholds t) {
  const V p0 = l.p[0], p1 = l.p[1], p2 = l.p[2], q0 = l.q[0], q1 = l.q[1], q2 = l.q[2];
  const V active = Less(Abs(p0 - q0), t.alpha) & Less(Abs(p1 - p0), t.beta) & Less(Abs(q1 - q0), t.beta);
  const V flatP = Less(Abs(p2 - p0), t.beta), flatQ = Less(Abs(q2 - q0), t.beta);
  const V near = Less(Abs(p0 - q0), std::int16_t((t.alpha >> 2) + 2));
  const V strong = active & (strength == Splat<V>(2)), weak = active & (strength == Splat<V>(1));

  // bS 2.
  const V smoothP = flatP & near, smoothQ = flatQ & near;
  const V strongP0 = Select(smoothP, (p1 + p0 + p0 + q0 + 2) >> 2, (p1 + p1 + p0 + q0 + 2) >> 2);
  const V strongQ0 = Select(smoothQ, (p0 + q0 + q0 + q1 + 2) >> 2, (p0 + q0 + q1 + q1 + 2) >> 2);
  const V strongP1 = (p1 + p1 + p0 + q0 + 2) >> 2, strongQ1 = (p0 + q0 + q1 + q1 + 2) >> 2;

  // bS 1.
  const V c = Splat<V>(t.limit);
  const V d = Clamp(((q0 - p0) * 3 + p1 - q1 + 4) >> 3, -c, c);
  const V weakP0 = ClampTo(p0 + d, 0, 255), weakQ0 = ClampTo(q0 - d, 0, 255);
  const V weakP1 = ClampTo(p1 + Clamp((p2 - p1 * 3 + weakP0 * 3 - weakQ0 + 4) >> 3, -c, c), 0, 255);
  const V weakQ1 = ClampTo(q1 - Clamp((q1 * 3 - q2 + weakP0 - weakQ0 * 3 + 4) >> 3, -c, c), 0, 255);

  l.p[0] = Select(strong, strongP0, Select(weak, weakP0, p0));
  l.q[0] = Select(strong, strongQ0, Select(weak, weakQ0, q0));
  if constexpr (kLuma) {
    l.p[1] = Select(strong & smoothP, strongP1, Select(weak & flatP, weakP1, p1));
    l.q[1] = Select(strong & smoothQ, strongQ1, Select(weak & flatQ, weakQ1, q1));
  }
}

// bS for the eight lines: the first `split` lanes take `first`, the rest `second`.
V Strengths(std::uint8_t first, std::uint8_t second, int split) {
  std::array<std::int16_t, 8> s;
  for (int i = 0; i < 8; ++i) s[i] = i < split ? first : second;
  return Load<8>(s.data());
}

// A horizontal edge: the rows above and below it, eight columns from `edge` (the first row below).
template <bool kLuma>
void FilterAcrossRows(Plane<std::uint8_t> edge, V strength, Thresholds t) {
  Lines l;
  for (int i = 0; i < 3; ++i) {
    l.p[i] = Widen<std::int16_t>(Load<8>(edge.Row(-1 - i)));
    l.q[i] = Widen<std::int16_t>(Load<8>(edge.Row(i)));
  }
  Filter<kLuma>(l, strength, t);
  for (int i = 0; i < (kLuma ? 2 : 1); ++i) {
    Store(edge.Row(-1 - i), ClampToBytes(l.p[i]));
    Store(edge.Row(i), ClampToBytes(l.q[i]));
  }
}

// A vertical edge, eight rows from `edge` (the first column right of it): the six bytes around the edge of
// each row are transposed into lines, filtered, and the columns the filter may change transposed back.
template <bool kLuma>
void FilterAcrossColumns(Plane<std::uint8_t> edge, V strength, Thresholds t) {
  using Bytes = Vec<std::uint8_t, 8>;
  std::array<Bytes, 8> m;
  for (int y = 0; y < 8; ++y) {
    // p2 p1 p0 q0, then q1 q2: six bytes, in a register.
    std::uint32_t before;
    std::uint16_t after;
    std::memcpy(&before, edge.Row(y) - 3, 4);
    std::memcpy(&after, edge.Row(y) + 1, 2);
    const std::uint64_t row = before | std::uint64_t(after) << 32;
    m[y] = Load<8>(reinterpret_cast<const std::uint8_t*>(&row));
  }
  Transpose(m);
  Lines l;
  for (int i = 0; i < 3; ++i) l.p[i] = Widen<std::int16_t>(m[2 - i]), l.q[i] = Widen<std::int16_t>(m[3 + i]);
  Filter<kLuma>(l, strength, t);
  // Back to rows: p1 p0 q0 q1 in the first four lanes.
  m = {ClampToBytes(l.p[1]), ClampToBytes(l.p[0]), ClampToBytes(l.q[0]), ClampToBytes(l.q[1])};
  Transpose(m);
  for (int y = 0; y < 8; ++y) {
    const std::uint32_t row = BitCast<std::uint32_t>(m[y])[0];
    if constexpr (kLuma) {
      std::memcpy(edge.Row(y) - 2, &row, 4);
    } else {
      const auto middle = std::uint16_t(row >> 8);
      std::memcpy(edge.Row(y) - 1, &middle, 2);
    }
  }
}

Thresholds EdgeThresholds(const ZelDeblockParamsAvs& p, int edge) {
  return {p.pAlphas[edge], p.pBetas[edge], p.pClipLimits[edge]};
}

bool Valid(const ZelDeblockParamsAvs* p) {
  return p && p->plane && p->pAlphas && p->pBetas && p->pClipLimits && p->pStrengths;
}

}  // namespace
}  // namespace zel::avs

using namespace zel::avs;

ZelStatus zeliFilterDeblockingLuma_HorEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const auto mb = zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step);
  const uint8_t* bs = pParams->pStrengths;
  // The top edge (blocks 0 and 1), then the inner edge at row 8 (blocks 2 and 3), eight columns at a time.
  for (int edge = 0; edge < 2; ++edge)
    for (int half = 0; half < 2; ++half)
      FilterAcrossRows<true>(mb.At(8 * half, 8 * edge), Strengths(bs[2 * edge + half], 0, 8),
                             EdgeThresholds(*pParams, edge));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const auto mb = zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step);
  const uint8_t* bs = pParams->pStrengths;
  // The left edge (blocks 0 and 2), then the inner edge at column 8 (blocks 1 and 3).
  for (int edge = 0; edge < 2; ++edge)
    for (int half = 0; half < 2; ++half)
      FilterAcrossColumns<true>(mb.At(8 * edge, 8 * half), Strengths(bs[edge + 2 * half], 0, 8),
                                EdgeThresholds(*pParams, edge));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const uint8_t* bs = pParams->pStrengths;
  FilterAcrossRows<false>(zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step), Strengths(bs[0], bs[1], 4),
                          EdgeThresholds(*pParams, 0));
  pParams->plane += 8;  // the record's plane is the running position along the edge
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const uint8_t* bs = pParams->pStrengths;
  const auto edge = zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step);
  FilterAcrossColumns<false>(edge, Strengths(bs[0], bs[2], 4), EdgeThresholds(*pParams, 0));
  pParams->plane = edge.Row(8);
  return StatusOk;
}
