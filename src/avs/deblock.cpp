// The AVS loop filter across the 8x8 block edges of a macroblock (GB/T 20090.2 9.9).
#include <zelvc/avs.h>

#include <array>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::avs {
namespace {

using namespace simd;
// Lines filtered at once: sixteen where a register holds them (two blocks along a luma edge), else eight.
constexpr int kWide = kLanes<std::int16_t> >= 16 ? 16 : 8;

// N lines across an edge, lane i the i-th line: p[0] = p0 next to the edge, q[0] = q0 the first sample
// after it.
template <int N>
struct Lines {
  std::array<Vec<std::int16_t, N>, 3> p, q;
};

struct Thresholds {
  std::int16_t alpha, beta, limit;
};

// Filters the lines whose lane of `strength` is 1 or 2; luma also corrects p1 and q1. Every right-hand side
// uses the samples as they were before the line was filtered, except the bS 1 corrections of p1 and q1,
// which use the new p0 and q0.
template <bool kLuma, int N>
[[gnu::always_inline]] inline void Filter(Lines<N>& l, Vec<std::int16_t, N> strength, Thresholds t) {
  using V = Vec<std::int16_t, N>;
  const auto less = [](V a, std::int16_t b) { return a < Splat<V>(b); };
  const auto clampTo = [](V v, std::int16_t low, std::int16_t high) { return Clamp(v, Splat<V>(low), Splat<V>(high)); };
  const V p0 = l.p[0], p1 = l.p[1], p2 = l.p[2], q0 = l.q[0], q1 = l.q[1], q2 = l.q[2];
  const V active = less(Abs(p0 - q0), t.alpha) & less(Abs(p1 - p0), t.beta) & less(Abs(q1 - q0), t.beta);
  const V flatP = less(Abs(p2 - p0), t.beta), flatQ = less(Abs(q2 - q0), t.beta);
  const V near = less(Abs(p0 - q0), std::int16_t((t.alpha >> 2) + 2));
  const V strong = active & (strength == Splat<V>(2)), weak = active & (strength == Splat<V>(1));

  // bS 2.
  const V smoothP = flatP & near, smoothQ = flatQ & near;
  const V strongP0 = Select(smoothP, (p1 + p0 + p0 + q0 + 2) >> 2, (p1 + p1 + p0 + q0 + 2) >> 2);
  const V strongQ0 = Select(smoothQ, (p0 + q0 + q0 + q1 + 2) >> 2, (p0 + q0 + q1 + q1 + 2) >> 2);
  const V strongP1 = (p1 + p1 + p0 + q0 + 2) >> 2, strongQ1 = (p0 + q0 + q1 + q1 + 2) >> 2;

  // bS 1.
  const V c = Splat<V>(t.limit);
  const V d = Clamp(((q0 - p0) * 3 + p1 - q1 + 4) >> 3, -c, c);
  const V weakP0 = clampTo(p0 + d, 0, 255), weakQ0 = clampTo(q0 - d, 0, 255);
  const V weakP1 = clampTo(p1 + Clamp((p2 - p1 * 3 + weakP0 * 3 - weakQ0 + 4) >> 3, -c, c), 0, 255);
  const V weakQ1 = clampTo(q1 - Clamp((q1 * 3 - q2 + weakP0 - weakQ0 * 3 + 4) >> 3, -c, c), 0, 255);

  l.p[0] = Select(strong, strongP0, Select(weak, weakP0, p0));
  l.q[0] = Select(strong, strongQ0, Select(weak, weakQ0, q0));
  if constexpr (kLuma) {
    l.p[1] = Select(strong & smoothP, strongP1, Select(weak & flatP, weakP1, p1));
    l.q[1] = Select(strong & smoothQ, strongQ1, Select(weak & flatQ, weakQ1, q1));
  }
}

// bS for N lines: the first `split` lanes take `first`, the rest `second`.
template <int N>
Vec<std::int16_t, N> Strengths(std::uint8_t first, std::uint8_t second, int split) {
  using V = Vec<std::int16_t, N>;
  return Select(Iota<V>() < Splat<V>(std::int16_t(split)), Splat<V>(first), Splat<V>(second));
}

// A horizontal edge: the rows above and below it, N columns from `edge` (the first row below).
template <bool kLuma, int N>
[[gnu::flatten]] void FilterAcrossRows(Plane<std::uint8_t> edge, Vec<std::int16_t, N> strength, Thresholds t) {
  Lines<N> l;
  for (int i = 0; i < 3; ++i) {
    l.p[i] = Widen<std::int16_t>(Load<N>(edge.Row(-1 - i)));
    l.q[i] = Widen<std::int16_t>(Load<N>(edge.Row(i)));
  }
  Filter<kLuma>(l, strength, t);
  for (int i = 0; i < (kLuma ? 2 : 1); ++i) {
    Store(edge.Row(-1 - i), ClampToBytes(l.p[i]));
    Store(edge.Row(i), ClampToBytes(l.q[i]));
  }
}

// The vertical chroma edge, 8 rows from `edge` (the first column right of it): the six bytes around the edge
// of each row are transposed into lines, filtered, and p0 q0 interleaved back into rows.
[[gnu::flatten]] void FilterChromaAcrossColumns(Plane<std::uint8_t> edge, Vec<std::int16_t, 8> strength, Thresholds t) {
  using Bytes = Vec<std::uint8_t, 8>;
  // Lane k of m[k] is row k: p2 p1 p0 q0 from the four bytes before column 1, then p0 q0 q1 q2 from the four
  // from column -1; the overlap keeps every read inside the six bytes.
  std::array<Bytes, 8> m;
  for (int y = 0; y < 8; ++y) {
    std::array<std::uint32_t, 2> row;
    std::memcpy(&row[0], edge.Row(y) - 3, 4);
    std::memcpy(&row[1], edge.Row(y) - 1, 4);
    m[y] = BitCast<std::uint8_t>(Load<2>(row.data()));
  }
  Transpose(m);
  Lines<8> l;
  for (int i = 0; i < 3; ++i) l.p[i] = Widen<std::int16_t>(m[2 - i]), l.q[i] = Widen<std::int16_t>(m[5 + i]);
  Filter<false>(l, strength, t);
  const auto p0 = ClampToBytes(l.p[0]), q0 = ClampToBytes(l.q[0]);
  std::array<std::uint16_t, 8> rows;
  Store(rows.data(), BitCast<std::uint16_t>(InterleaveLower(Combine(p0, p0), Combine(q0, q0))));
  for (int y = 0; y < 8; ++y) std::memcpy(edge.Row(y) - 1, &rows[y], 2);
}

// Both vertical luma edges of 8 G rows from `mb` (the macroblock's top-left sample). Each row's columns -3..4
// and 3..10 fill a 16-byte block, G rows 8 apart a vector; transposed within blocks, the positions give the
// six lines' columns of either edge, lane i of a block the i-th of its rows. The edges' areas (columns -3..2
// and 5..10) do not overlap, so filtering them side by side gives what filtering the outer edge first does.
template <int G>
[[gnu::flatten]] void FilterBothColumnEdges(Plane<std::uint8_t> mb, std::array<std::uint8_t, 4> bs, int half,
                                            std::array<Thresholds, 2> t) {
  using Bytes = Vec<std::uint8_t, 16 * G>;
  using Words = Vec<std::uint16_t, 8 * G>;
  using Dwords = Vec<std::uint32_t, 4 * G>;
  using Line = Vec<std::int16_t, 8 * G>;
  const auto block = [&](int y) { return Combine(Load<8>(mb.Row(y) - 3), Load<8>(mb.Row(y) + 3)); };
  std::array<Bytes, 8> r;
  for (int y = 0; y < 8; ++y) {
    if constexpr (G == 1) {
      r[y] = block(y);
    } else {
      r[y] = Combine(block(y), block(y + 8));
    }
  }
  // Rows 2k and 2k + 1 by bytes, positions 0..7 and 8..15; then rows 4h..4h+3 by pairs, positions 4m..4m+3.
  std::array<Words, 4> lowPairs, highPairs;
  for (int k = 0; k < 4; ++k) {
    lowPairs[k] = BitCast<std::uint16_t>(InterleaveLowerPerBlock(r[2 * k], r[2 * k + 1]));
    highPairs[k] = BitCast<std::uint16_t>(InterleaveUpperPerBlock(r[2 * k], r[2 * k + 1]));
  }
  // quads[m][h]: positions 4m..4m+3 of rows 4h..4h+3.
  std::array<std::array<Dwords, 2>, 4> quads;
  for (int h = 0; h < 2; ++h) {
    quads[0][h] = BitCast<std::uint32_t>(InterleaveLowerPerBlock(lowPairs[2 * h], lowPairs[2 * h + 1]));
    quads[1][h] = BitCast<std::uint32_t>(InterleaveUpperPerBlock(lowPairs[2 * h], lowPairs[2 * h + 1]));
    quads[2][h] = BitCast<std::uint32_t>(InterleaveLowerPerBlock(highPairs[2 * h], highPairs[2 * h + 1]));
    quads[3][h] = BitCast<std::uint32_t>(InterleaveUpperPerBlock(highPairs[2 * h], highPairs[2 * h + 1]));
  }
  // Positions 2j and 2j + 1 of the eight rows, widened to lines.
  const auto linePair = [&](int j, Line& even, Line& odd) {
    const auto a = quads[j / 2][0], b = quads[j / 2][1];
    const auto both = BitCast<std::uint8_t>(j % 2 ? InterleaveUpperPerBlock(a, b) : InterleaveLowerPerBlock(a, b));
    even = BitCast<std::int16_t>(InterleaveLowerPerBlock(both, Zero<Bytes>()));
    odd = BitCast<std::int16_t>(InterleaveUpperPerBlock(both, Zero<Bytes>()));
  };
  const auto filterEdge = [&](int e) {
    // Column x is at position x + 3 in the first eight, x + 5 in the second: column 8 e - 3 starts pair 5 e.
    Lines<8 * G> l;
    linePair(5 * e, l.p[2], l.p[1]);
    linePair(5 * e + 1, l.p[0], l.q[0]);
    linePair(5 * e + 2, l.q[1], l.q[2]);
    // Rows 8 half.. from the blocks at the left (e = 0) or inside (e = 1), the rows 8 below from those below.
    Filter<true>(l, Strengths<8 * G>(bs[e + 2 * half], bs[e + 2 * (half + G - 1)], 8), t[e]);
    // Back to rows: p1 p0 q0 q1, the four bytes from column 8 e - 2 of each row.
    const auto p1q0 = ClampToBytesPerBlock(l.p[1], l.q[0]), p0q1 = ClampToBytesPerBlock(l.p[0], l.q[1]);
    const auto before = BitCast<std::uint16_t>(InterleaveLowerPerBlock(p1q0, p0q1));
    const auto after = BitCast<std::uint16_t>(InterleaveUpperPerBlock(p1q0, p0q1));
    // rows[h][4 g + i]: row 8 g + 4 h + i.
    std::array<std::array<std::uint32_t, 4 * G>, 2> rows;
    Store(rows[0].data(), BitCast<std::uint32_t>(InterleaveLowerPerBlock(before, after)));
    Store(rows[1].data(), BitCast<std::uint32_t>(InterleaveUpperPerBlock(before, after)));
    for (int g = 0; g < G; ++g)
      for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 4; ++i) std::memcpy(mb.Row(8 * g + 4 * h + i) + 8 * e - 2, &rows[h][4 * g + i], 4);
  };
  filterEdge(0);
  filterEdge(1);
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
    for (int half = 0; half < 2; half += kWide / 8)
      FilterAcrossRows<true>(mb.At(8 * half, 8 * edge),
                             Strengths<kWide>(bs[2 * edge + half], bs[2 * edge + (kWide == 16 ? 1 : 0)], 8),
                             EdgeThresholds(*pParams, edge));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const auto mb = zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step);
  const uint8_t* bs = pParams->pStrengths;
  // The left edge (blocks 0 and 2) and the inner edge at column 8 (blocks 1 and 3), 8 G rows at a time.
  constexpr int g = kWide / 8;
  for (int half = 0; half < 2; half += g)
    FilterBothColumnEdges<g>(mb.At(0, 8 * half), {bs[0], bs[1], bs[2], bs[3]}, half,
                             {EdgeThresholds(*pParams, 0), EdgeThresholds(*pParams, 1)});
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const uint8_t* bs = pParams->pStrengths;
  FilterAcrossRows<false>(zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step), Strengths<8>(bs[0], bs[1], 4),
                          EdgeThresholds(*pParams, 0));
  pParams->plane += 8;  // the record's plane is the running position along the edge
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(ZelDeblockParamsAvs* pParams) {
  if (!Valid(pParams)) return StatusNullPointer;
  const uint8_t* bs = pParams->pStrengths;
  const auto edge = zel::Plane<uint8_t>::Bytes(pParams->plane, pParams->step);
  FilterChromaAcrossColumns(edge, Strengths<8>(bs[0], bs[2], 4), EdgeThresholds(*pParams, 0));
  pParams->plane = edge.Row(8);
  return StatusOk;
}
