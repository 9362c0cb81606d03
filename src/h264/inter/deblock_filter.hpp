// The H.264 deblocking line filters (8.7.2.3, 8.7.2.4) and the edge walk that runs them.
//
// A filter works on lanes that are lines across one edge: p3..p0 before it, q0..q3 from it on. An edge is
// given as the row of its q0 samples with the lines running down the columns (a horizontal edge); vertical
// edges go through a transposing adapter that turns their rows into such columns and back. 8-bit samples
// filter in 16-bit lanes, deeper ones in 32-bit lanes, which is exact for every depth up to 16.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/edge_lines.hpp"
#include "frame/plane.hpp"
#include "h264/inter/luma_interpolation.hpp"
#include "simd/vec.hpp"

namespace zel::h264::deblock {

using namespace simd;

// A threshold given as a wider value: beyond 2^16 every step between samples passes alike.
inline std::int32_t Bounded(std::int64_t threshold) { return std::int32_t(std::min<std::int64_t>(threshold, 1 << 17)); }

// One edge as the caller gives it: a bS byte and a tc0 value (8- or 16-bit) for each of its four groups of
// lines, and where its alpha and beta are (of type Level, which may be wider). They are read where a pass
// needs them, so that they hold no registers over the edges before it. A group with a bS of 0 gets no filter,
// and one with a non-zero bS the bS-below-4 filter, except that the strong filter goes to the groups whose bS
// is 4 where strongOnBs4, and to every group, a bS of 0 included, where strongEverywhere (which callers set
// only with a non-zero bS).
template <class Threshold, class Level = Threshold>
struct Edge {
  const std::uint8_t* bs;
  const Threshold* tc0;
  const Level *alpha, *beta;  // any value above the largest step between samples acts as that bound
  bool strongOnBs4, strongEverywhere;

  bool Skipped() const {
    std::uint32_t strengths;
    std::memcpy(&strengths, bs, sizeof strengths);
    return strengths == 0;
  }
};

template <class Threshold, class Level>
[[gnu::always_inline]] inline Edge<Threshold, Level> MakeEdge(const std::uint8_t* bs, const Threshold* tc0,
                                                              const Level* alpha, const Level* beta, bool strongOnBs4,
                                                              bool strongEverywhere) {
  return {bs, tc0, alpha, beta, strongOnBs4, strongEverywhere};
}

// What the filters of one pass need, as lanes: masks (all ones where true) of the lines that get each
// filter, and the thresholds.
template <class V>
struct Control {
  V normal, strong;
  V tc0;                    // chroma but for kClampByMinimum: tc0 + 1, wrapped in the width of the tc0 values
  V alpha, beta, smallGap;  // smallGap: (alpha >> 2) + 2, the bS 4 filter's test for a small step
  V max, tcWrap;            // tc is formed in the sample width and wraps there
  bool anyNormal, anyStrong;
};

template <class V>
struct LumaLines {
  V p3, p2, p1, p0, q0, q1, q2, q3;
};

template <class V>
struct ChromaLines {
  V p1, p0, q0, q1;
};

// The decision of 8.7.2.3 (eq. 8-460): the step across the edge is small against alpha, the steps beside it
// small against beta.
template <class V>
[[gnu::always_inline]] inline V Decide(V p1, V p0, V q0, V q1, const Control<V>& c) {
  return (Abs(p0 - q0) < c.alpha) & (Abs(p1 - p0) < c.beta) & (Abs(q1 - q0) < c.beta);
}

// Whether tc may be given unwrapped and unbounded to ApplyDelta: where a lane's sign is applied in one
// instruction, its clamp is the sign of the step applied to the smaller of |step| and tc, that minimum
// taken on unsigned lanes of the width of the tc values. The step's magnitude fits that width (at most
// (5 * 255 + 4) >> 3 = 159 for 8-bit samples, 40960 for 16-bit ones), so the minimum reads only the bits
// of tc within it: tc wrapped there, as formed, and any such tc exact, with no bound for signed lanes.
inline constexpr bool kClampByMinimum = kSignInstruction;

// p0' and q0' of the bS-below-4 filters (8-467) on the lines of `on`, clamped to the sample range: by the
// narrowing to 8-bit samples, here (HighClamp) for deeper ones. The other filters' results stay within the
// range of their inputs. tc: of unsigned Tc values (wrapped in Tc and, but for kClampByMinimum, below 2^15).
template <bool HighClamp, class Tc, class V>
[[gnu::always_inline]] inline void ApplyDelta(V& p0, V& q0, V p1, V q1, V tc, V on, const Control<V>& c) {
  using W = typename V::Lane;
  // (4 (q0 - p0) + (p1 - q1) + 4) >> 3 is (x + 1) >> 1 with x = ((p1 - q1) >> 2) + (q0 - p0), and that is
  // x - (x >> 1): no rounding constant, which takes three instructions to make on 32-byte registers.
  const V x = ((p1 - q1) >> 2) + (q0 - p0);
  const V step = x - (x >> 1);
  V delta;
  if constexpr (kClampByMinimum)
    delta = ApplySign(BitCast<W>(Min(BitCast<Tc>(Abs(step)), BitCast<Tc>(tc))), step) & on;
  else
    delta = Clamp(step, -tc, tc) & on;
  p0 = p0 + delta;
  q0 = q0 - delta;
  if constexpr (HighClamp) p0 = Clamp(p0, Zero<V>(), c.max), q0 = Clamp(q0, Zero<V>(), c.max);
}

// (a + b + 1) >> 1; where Unsigned (16-bit lanes holding values below 2^15, as samples of up to 12 bits),
// one unsigned rounding average.
template <bool Unsigned, class V>
[[gnu::always_inline]] inline V RoundedMean(V a, V b) {
  using W = typename V::Lane;
  if constexpr (Unsigned && sizeof(W) == 2)
    return BitCast<W>(AverageUp(BitCast<std::uint16_t>(a), BitCast<std::uint16_t>(b)));
  else
    return (a + b + 1) >> 1;
}

// The luma filters: bS below 4 (8.7.2.3) and bS equal to 4 (8.7.2.4).
template <bool HighClamp, class Tc, class V>
[[gnu::always_inline]] inline void FilterLuma(LumaLines<V>& l, const Control<V>& c) {
  const auto [p3, p2, p1, p0, q0, q1, q2, q3] = l;
  const V decide = Decide(p1, p0, q0, q1, c);
  const V ap = Abs(p2 - p0) < c.beta, aq = Abs(q2 - q0) < c.beta;
  if (c.anyNormal) {
    const V on = decide & c.normal;
    V tc = c.tc0 - ap - aq;  // the masks are -1 where true
    if constexpr (!kClampByMinimum) tc = tc & c.tcWrap;
    // Samples in 16-bit lanes have at most 12 bits, which the unsigned average takes exactly.
    const V mean = RoundedMean<sizeof(typename V::Lane) == 2>(p0, q0);
    const V low = -c.tc0;
    l.p1 = p1 + (Clamp((p2 + mean - (p1 << 1)) >> 1, low, c.tc0) & (on & ap));
    l.q1 = q1 + (Clamp((q2 + mean - (q1 << 1)) >> 1, low, c.tc0) & (on & aq));
    ApplyDelta<HighClamp, Tc>(l.p0, l.q0, p1, q1, tc, on, c);
  }
  if (c.anyStrong) {
    const V on = decide & c.strong;
    const V small = Abs(p0 - q0) < c.smallGap;
    const V strongP = on & ap & small, strongQ = on & aq & small;
    const V middle = p0 + q0;
    const V p0s = Select(strongP, (p2 + ((p1 + middle) << 1) + q1 + 4) >> 3, ((p1 << 1) + p0 + q1 + 2) >> 2);
    const V q0s = Select(strongQ, (q2 + ((q1 + middle) << 1) + p1 + 4) >> 3, ((q1 << 1) + q0 + p1 + 2) >> 2);
    l.p0 = Select(on, p0s, l.p0);
    l.q0 = Select(on, q0s, l.q0);
    l.p1 = Select(strongP, (p2 + p1 + middle + 2) >> 2, l.p1);
    l.q1 = Select(strongQ, (q2 + q1 + middle + 2) >> 2, l.q1);
    l.p2 = Select(strongP, ((p3 << 1) + p2 * 3 + p1 + middle + 4) >> 3, l.p2);
    l.q2 = Select(strongQ, ((q3 << 1) + q2 * 3 + q1 + middle + 4) >> 3, l.q2);
  }
}

// Deeper samples of at most kNarrowMax (12 bits) filter in 16-bit lanes, with tc0 of at most that for luma
// (chroma bounds its tc in the lanes): no sum of the filters then exceeds 8 kNarrowMax + 4.
inline constexpr int kNarrowMax = 4095;

// The chroma filters: bS below 4, with tc = tc0 + 1, and bS equal to 4.
template <bool HighClamp, class Tc, class V>
[[gnu::always_inline]] inline void FilterChroma(ChromaLines<V>& l, const Control<V>& c) {
  const auto [p1, p0, q0, q1] = l;
  const V decide = Decide(p1, p0, q0, q1, c);
  // (2 p1 + p0 + q1 + 2) >> 2 as the rounded-up mean of p1 and (p0 + q1) >> 1: in 16-bit lanes, whose
  // samples have at most 12 bits, one average.
  constexpr bool kUnsigned = sizeof(typename V::Lane) == 2;
  V tc = c.tc0;
  // Where the clamp is a minimum on the width of the tc0 values, tc0 + 1 wraps there as it is formed: made
  // as tc0 - decide (-1 on the lines that are filtered), it needs no constant of 1, three instructions on
  // 32-byte registers.
  if constexpr (kClampByMinimum) tc = tc - decide;
  if constexpr (HighClamp && kUnsigned && !kClampByMinimum) {
    // A 16-bit tc0 of any value, its tc wrapped in 16 bits: beyond kNarrowMax it acts as kNarrowMax, which
    // is more than any delta of such samples, (5 kNarrowMax + 4) >> 3.
    using U = Vec<std::uint16_t, V::kN>;
    tc = BitCast<typename V::Lane>(Min(BitCast<std::uint16_t>(tc), Splat<U>(kNarrowMax)));
  }
  // Both filters are cheaper than a branch that may go either way.
  ApplyDelta<HighClamp, Tc>(l.p0, l.q0, p1, q1, tc, decide & c.normal, c);
  const V on = decide & c.strong;
  l.p0 = Select(on, RoundedMean<kUnsigned>(p1, (p0 + q1) >> 1), l.p0);
  l.q0 = Select(on, RoundedMean<kUnsigned>(q1, (q0 + p1) >> 1), l.q0);
}

// The lanes of an edge of T samples: 16-bit for 8-bit samples, and for deeper ones where Narrow.
template <class T, bool Narrow>
using EdgeLane = std::conditional_t<sizeof(T) == 1 || Narrow, std::int16_t, std::int32_t>;

// Samples as lanes of W, and back: bytes clamped to 0..255, deeper samples as they are.
template <class W, class T, int N>
[[gnu::always_inline]] inline Vec<W, N> ToLanes(Vec<T, N> v) {
  if constexpr (sizeof(T) == sizeof(W))
    return BitCast<W>(v);
  else if constexpr (sizeof(T) == 1)
    return Widen<W>(v);
  else
    return BitCast<W>(Widen<std::uint32_t>(v));
}

template <class T, class W, int N>
[[gnu::always_inline]] inline Vec<T, N> ToSamples(Vec<W, N> v) {
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(v);
  else if constexpr (sizeof(W) == 2)
    return BitCast<std::uint16_t>(v);
  else
    return ClampToUint16(v);
}

// Whether the masks of the groups are made on bytes, as on 32-byte registers, or on 16-bit lanes, which
// measured faster on 16-byte ones.
inline constexpr bool kByteMasks = kRegisterBytes == 32;

// Lane i / K of s in lane i, read within the 16-byte block of lane i: each block of s holds at lane j the
// value of every j that its own lanes read, as InEachBlock leaves it. One byte shuffle, where a repeat
// across the whole register crosses blocks first.
template <int K, class T, int N>
[[gnu::always_inline]] inline Vec<T, N> SpreadInBlocks(Vec<T, N> s) {
  static_assert(Vec<T, N>::kBytes == 32);
  return Rearrange(s, [](std::size_t i) {
    constexpr int kBlock = 16 / int(sizeof(T));
    return int(i) / kBlock * kBlock + int(i) / K;
  });
}

// Each lane of a mask of groups repeated K times: held in each 16-byte block and spread there where that
// fills 32 bytes, else stretched.
template <int K, class Q, int N>
[[gnu::always_inline]] inline auto SpreadGroups(Vec<Q, N> m) {
  if constexpr (Vec<Q, N>::kBytes == 32)
    return SpreadInBlocks<K>(m);
  else
    return Stretch<K>(m);
}

// In the 32-bit lanes of a 32-byte register: the byte of each lane's group within the four bS bytes of its
// edge, for [0] two edges, one to each 16-byte block, a group to each lane, and [1] one edge, a group to each
// two lanes; and, for two edges, all ones in the blocks of no edge, the first, the second, or both.
alignas(32) inline constexpr std::uint32_t kByteOfGroup[2][8] = {
    {0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {0xFF, 0xFF, 0xFF00, 0xFF00, 0xFF0000, 0xFF0000, 0xFF000000, 0xFF000000}};
alignas(32) inline constexpr std::uint32_t kBlocksOfEdges[4][8] = {
    {}, {~0u, ~0u, ~0u, ~0u}, {0, 0, 0, 0, ~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}};

// The controls of lines first .. first + L - 1 (L the lanes of V) of E edges of PerEdge lines each, a
// quarter of an edge's lines to each of its groups. `bound`: a threshold beyond any step between samples.
template <class V, int PerEdge, int E, int TcOffset, class Threshold, class Level>
[[gnu::always_inline]] inline Control<V> MakeControl(const Edge<Threshold, Level>* edges, int first, int maxValue,
                                                     std::int32_t bound) {
  using W = typename V::Lane;
  constexpr int kL = V::kN, kPerGroup = PerEdge / 4;
  // kGroups groups of kRepeat lanes, all of one edge or, with eight groups, four of each of two.
  constexpr int kGroups = std::max(kL / kPerGroup, 1), kRepeat = kL / kGroups;
  static_assert(kGroups <= 4 || (kGroups == 8 && E == 2));
  using G = Vec<std::uint16_t, kGroups>;
  using B = Vec<std::uint8_t, kGroups>;  // a byte to each group
  const Edge<Threshold, Level>& edge = edges[first / PerEdge];
  const int g0 = first % PerEdge / kPerGroup;
  const auto values = [&]<class R>(R, auto field) {
    using U = typename R::Lane;
    if constexpr (kGroups <= 4) {
      return R{Load<kGroups>(reinterpret_cast<const U*>(edge.*field + g0))};
    } else {
      // Values of the two edges that follow each other, as the callers' tc0 do (which the compiler sees
      // once the call is inlined), are one load.
      if (edges[1].*field == edges[0].*field + 4) return Load<8>(reinterpret_cast<const U*>(edges[0].*field));
      return Combine(Load<4>(reinterpret_cast<const U*>(edges[0].*field)),
                     Load<4>(reinterpret_cast<const U*>(edges[1].*field)));
    }
  };
  // One value of each edge, in the lanes of its groups.
  const auto ofEdge = [&]<class R>(R, auto value) {
    if constexpr (kGroups <= 4) {
      return Splat<R>(typename R::Lane(value(edge)));
    } else {
      using Half = Vec<typename R::Lane, R::kN / 2>;
      return Combine(Splat<Half>(typename R::Lane(value(edges[0]))), Splat<Half>(typename R::Lane(value(edges[1]))));
    }
  };
  // The masks, made on a lane of Q to each group, then each lane repeated to fill the lanes of its group:
  // masks of all ones or zeros need no widening.
  // Two edges in a 32-byte register, one to each 16-byte block: the values of the groups are held in each
  // block and spread within it. (For the groups of one luma edge the same measured slower.)
  constexpr bool kBlocks = V::kBytes == 32 && kGroups == 8;
  // On 32-byte registers of two edges, or of one edge's 16 lines in 16-bit lanes, the masks are made on
  // 32-bit lanes, each within one group.
  constexpr bool kWords = kBlocks || (V::kBytes == 32 && kGroups == 4 && kRepeat * sizeof(W) == 8);
  using Q = std::conditional_t<kWords, std::uint32_t, std::conditional_t<kByteMasks, std::uint8_t, std::uint16_t>>;
  using GQ = Vec<Q, kWords ? 32 / int(sizeof(Q)) : kGroups>;
  const auto flag = [&](bool Edge<Threshold, Level>::*field) {
    return ofEdge(Vec<Q, kGroups>{}, [&](const Edge<Threshold, Level>& e) { return e.*field ? Q(~0) : Q(0); });
  };
  GQ bs, four, onBs4, everywhere;
  if constexpr (kWords) {
    // The edge's four bS bytes in every 32-bit lane of its lines, each lane keeping its own group's byte, so
    // that the masks need no shuffle to spread them.
    const GQ byteOfGroup = Load<GQ::kN>(kByteOfGroup[kBlocks ? 0 : 1]);
    four = Splat<GQ>(0x04040404) & byteOfGroup;
    if constexpr (kBlocks) {
      bs = BitCast<Q>(LoadRepeatedInBlocks<4>(edges[0].bs, edges[1].bs)) & byteOfGroup;
      // The flags as a block of ones to each edge that has it, from a table, which folds where they are known.
      const auto both = [&](bool Edge<Threshold, Level>::*field) {
        return Load<GQ::kN>(kBlocksOfEdges[(edges[0].*field ? 1 : 0) | (edges[1].*field ? 2 : 0)]);
      };
      onBs4 = both(&Edge<Threshold, Level>::strongOnBs4), everywhere = both(&Edge<Threshold, Level>::strongEverywhere);
    } else {
      std::uint32_t word;
      std::memcpy(&word, edge.bs, sizeof word);
      bs = Splat<GQ>(word) & byteOfGroup;
      onBs4 = Splat<GQ>(edge.strongOnBs4 ? ~0u : 0u), everywhere = Splat<GQ>(edge.strongEverywhere ? ~0u : 0u);
    }
  } else {
    four = Splat<GQ>(4);
    if constexpr (sizeof(Q) == 1)
      bs = values(B{}, &Edge<Threshold, Level>::bs);
    else
      bs = Widen<Q>(values(B{}, &Edge<Threshold, Level>::bs));
    onBs4 = flag(&Edge<Threshold, Level>::strongOnBs4), everywhere = flag(&Edge<Threshold, Level>::strongEverywhere);
  }
  const GQ strong = ((bs == four) & onBs4) | everywhere;
  // The lines with no bS-below-4 filter; their complement is taken in the lanes, where it joins the
  // filters' masks as one and-not.
  const GQ other = (bs == Zero<GQ>()) | strong;
  const auto mask = [](GQ m) {
    if constexpr (kWords)
      return BitCast<W>(m);
    else
      return BitCast<W>(SpreadGroups<kRepeat* int(sizeof(W) / sizeof(Q))>(m));
  };
  // tc0 + TcOffset, formed and wrapped in the width of the tc0 values, then unsigned in the lanes.
  Vec<std::uint16_t, kL> tc;
  if constexpr (sizeof(Threshold) == 1)
    tc = Widen<std::uint16_t>(Stretch<kRepeat>(values(B{}, &Edge<Threshold, Level>::tc0) + Splat<B>(TcOffset)));
  else if constexpr (kBlocks)
    tc =
        SpreadInBlocks<kRepeat>(InEachBlock(values(G{}, &Edge<Threshold, Level>::tc0)) + Splat<decltype(tc)>(TcOffset));
  else
    tc = Stretch<kRepeat>(values(G{}, &Edge<Threshold, Level>::tc0) + Splat<G>(TcOffset));
  const auto amount = [&] {
    if constexpr (sizeof(W) == 2)
      return BitCast<W>(tc);
    else
      return BitCast<W>(Widen<std::uint32_t>(tc));
  };
  const auto threshold = [&](auto value, const Level* Edge<Threshold, Level>::*field) {
    if constexpr (kGroups == 8 && sizeof(W) == 2 && sizeof(Level) <= 2) {
      // The two edges' values next to each other, as the callers give them but for the 4:2:2 edges after
      // the first: one load of both, bounded together.
      if (field && edges[1].*field == edges[0].*field + 1) {
        using U = Vec<std::uint16_t, kL>;
        U both;
        if constexpr (sizeof(Level) == 2)
          both = Min(InEachBlock(Load<2>(reinterpret_cast<const std::uint16_t*>(edges[0].*field))),
                     Splat<U>(std::uint16_t(bound)));
        else
          both = InEachBlock(Widen<std::uint16_t>(Load<2>(reinterpret_cast<const std::uint8_t*>(edges[0].*field))));
        return BitCast<W>(SpreadInBlocks<kL / 2>(both));
      }
    }
    if constexpr (sizeof(W) == 2 && sizeof(Threshold) == 2) {
      // 16-bit thresholds bounded in their lanes, one minimum for all of them: the exports with 16-bit tc0
      // take alpha and beta as 16-bit values too, so each lies in 0..65535 and narrows exactly.
      using U = Vec<std::uint16_t, V::kN>;
      return BitCast<W>(Min(ofEdge(U{}, value), Splat<U>(std::uint16_t(bound))));
    } else {
      return ofEdge(V{}, [&](const Edge<Threshold, Level>& e) { return std::min(value(e), bound); });
    }
  };
  constexpr W kWrap = W(sizeof(Threshold) == 1 ? 0xFF : 0xFFFF);
  return {~mask(other),
          mask(strong),
          amount(),
          threshold([](const Edge<Threshold, Level>& e) { return Bounded(*e.alpha); }, &Edge<Threshold, Level>::alpha),
          threshold([](const Edge<Threshold, Level>& e) { return Bounded(*e.beta); }, &Edge<Threshold, Level>::beta),
          threshold([](const Edge<Threshold, Level>& e) { return (Bounded(*e.alpha) >> 2) + 2; }, nullptr),
          Splat<V>(W(maxValue)),
          Splat<V>(kWrap),
          AnyTrue(~other),
          AnyTrue(strong)};
}

// Filters the Lines lines that `lines` makes, across E edges, Lines / E to each. maxValue: the largest
// sample value. `lines` reads the samples across the edges as K vectors of Lines samples (K is 8 for luma,
// 4 for chroma; p3 first) and writes back a range of them. Every edge has a non-zero bS byte.
template <class T, bool Luma, int Lines, int E, bool NarrowLanes = false, class Adapter, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterEdges(const Adapter& lines, const Edge<Threshold, Level>* edges,
                                               int maxValue) {
  // 16-bit lanes need half the registers of 32-bit ones, and no widening or narrowing of the samples.
  if constexpr (sizeof(T) == 2 && !NarrowLanes) {
    // The four tc0 values of each luma edge as one word: all are at most kNarrowMax (2^12 - 1) where none
    // has a bit above it.
    static_assert(sizeof(Threshold) == 2 && kNarrowMax == 0xFFF);
    std::uint64_t high = 0;
    for (int e = 0; Luma && e < E; ++e) {
      std::uint64_t values;
      std::memcpy(&values, edges[e].tc0, sizeof values);
      high |= values & 0xF000F000F000F000u;
    }
    if (maxValue <= kNarrowMax && high == 0) [[likely]]
      return FilterEdges<T, Luma, Lines, E, true>(lines, edges, maxValue);
  }
  using W = EdgeLane<T, NarrowLanes>;
  // Passes of lines that fill a register of lanes, within chunks of lines read at once: a pass; where rows
  // are transposed, a register of four-sample rows (they transpose as 32-bit lanes), or at least a square of
  // eight-sample ones.
  constexpr int kL = std::min(Lines, kLanes<W>), kRead = Luma ? 8 : 4;
  constexpr int kTransposed = kRead == 4 ? std::min(Lines, kLanes<T>) : std::max(kL, edge::kSquare<kRead>);
  constexpr int kChunk = Adapter::kTransposes ? kTransposed : kL, kParts = kChunk / kL;
  constexpr bool kDeep = sizeof(T) == 2;
  using V = Vec<W, kL>;
  // Thresholds beyond any step between samples act as that bound.
  constexpr std::int32_t kBound = sizeof(T) == 1 ? 256 : NarrowLanes ? kNarrowMax + 1 : 65536;
  for (int chunk = 0; chunk < Lines; chunk += kChunk) {
    std::array<std::array<Vec<T, kL>, kParts>, kRead> out;
    bool any = false, anyStrong = false;
    std::array<Control<V>, kParts> controls;
    // A pass of whole edges filters some line: its callers pass over an edge whose bS bytes are all 0. Where
    // no line of it gets the bS 4 filter, some line gets the other one, which luma then needs no test for.
    constexpr bool kWholeEdges = kL >= Lines / E;
    constexpr int kTcOffset = Luma || kClampByMinimum ? 0 : 1;  // chroma's tc is tc0 + 1 (see FilterChroma)
    for (int part = 0; part < kParts; ++part) {
      controls[part] = MakeControl<V, Lines / E, E, kTcOffset>(edges, chunk + part * kL, maxValue, kBound);
      if constexpr (kWholeEdges && Luma) controls[part].anyNormal |= !controls[part].anyStrong;
      any |= controls[part].anyNormal || controls[part].anyStrong;
      anyStrong |= controls[part].anyStrong;
    }
    if (!kWholeEdges && !any) continue;
    const edge::Across<kRead, kChunk, T> in = lines.template Read<kRead, kChunk>(chunk);
    for (int part = 0; part < kParts; ++part) {
      const Control<V>& c = controls[part];
      std::array<V, kRead> s;
      for (int r = 0; r < kRead; ++r) {
        out[r][part] = edge::Part<kL>(in[r], part);
        s[r] = ToLanes<W>(out[r][part]);
      }
      if (!kWholeEdges && !c.anyNormal && !c.anyStrong) continue;
      if constexpr (Luma) {
        LumaLines<V> l{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
        // On 32-byte registers a pass with no bS 4 line (so some bS-below-4 one) runs its own copy of that
        // filter, which then shares no value with the bS 4 one and keeps its values in registers; on
        // 16-byte ones the copy measured slower for bytes.
        if (kRegisterBytes < 32 || c.anyStrong) {
          FilterLuma<kDeep, Threshold>(l, c);
        } else {
          Control<V> normalOnly = c;
          normalOnly.anyNormal = true, normalOnly.anyStrong = false;
          FilterLuma<kDeep, Threshold>(l, normalOnly);
        }
        s = {l.p3, l.p2, l.p1, l.p0, l.q0, l.q1, l.q2, l.q3};
      } else {
        ChromaLines<V> l{s[0], s[1], s[2], s[3]};
        FilterChroma<kDeep, Threshold>(l, c);
        s = {l.p1, l.p0, l.q0, l.q1};
      }
      for (int r = 0; r < kRead; ++r) out[r][part] = ToSamples<T>(s[r]);
    }
    edge::Across<kRead, kChunk, T> joined;
    for (int r = 0; r < kRead; ++r) joined[r] = edge::Joined(out[r]);
    // The bS-below-4 filters change p1..q1 of luma, p0 and q0 of chroma; the bS 4 luma filter p2..q2 too,
    // whose transposed lines go back whole, p3 and q3 as they were: a row at a time costs less than parts of
    // rows.
    if constexpr (Luma) {
      if (anyStrong && Adapter::kTransposes)
        lines.template Write<0, 8>(chunk, joined);
      else if (anyStrong)
        lines.template Write<1, 6>(chunk, joined);
      else
        lines.template Write<2, 4>(chunk, joined);
    } else {
      lines.template Write<1, 2>(chunk, joined);
    }
  }
}

// The lines of one horizontal edge whose q0 row is `q0`: line i is column i.
template <class T>
struct RowsOfEdge {
  static constexpr bool kTransposes = false;
  Plane<T> q0;

  template <int K, int L>
  edge::Across<K, L, T> Read(int first) const {
    return edge::ReadRows<K, L, T>(q0.At(first, -K / 2));
  }
  template <int First, int Count, std::size_t K, int L>
  void Write(int first, const std::array<Vec<T, L>, K>& across) const {
    edge::WriteRows<First, Count>(q0.At(first, -int(K) / 2), across);
  }
};

// Two horizontal edges of Width lines `Apart` rows apart: lines 0 .. Width - 1 are the columns of the edge
// whose q0 row is `q0`, the others those of the one below.
template <class T, int Width, int Apart>
struct RowsOfTwoEdges {
  static constexpr bool kTransposes = false;
  Plane<T> q0;

  Plane<T> At(int first, int k) const { return q0.At(first % Width, (first >= Width ? Apart : 0) - k); }
  template <int K, int L>
  edge::Across<K, L, T> Read(int first) const {
    if constexpr (L == 2 * Width) {
      const auto above = edge::ReadRows<K, Width, T>(At(0, K / 2)),
                 below = edge::ReadRows<K, Width, T>(At(Width, K / 2));
      edge::Across<K, L, T> across;
      for (int k = 0; k < K; ++k) across[k] = Combine(above[k], below[k]);
      return across;
    } else {
      return edge::ReadRows<K, L, T>(At(first, K / 2));
    }
  }
  template <int First, int Count, std::size_t K, int L>
  void Write(int first, const std::array<Vec<T, L>, K>& across) const {
    if constexpr (L == 2 * Width) {
      std::array<Vec<T, Width>, K> above, below;
      for (std::size_t k = 0; k < K; ++k) above[k] = LowerHalf(across[k]), below[k] = UpperHalf(across[k]);
      edge::WriteRows<First, Count>(At(0, int(K) / 2), above);
      edge::WriteRows<First, Count>(At(Width, int(K) / 2), below);
    } else {
      edge::WriteRows<First, Count>(At(first, int(K) / 2), across);
    }
  }
};

// The lines of E vertical edges of Rows rows each, whose q0 columns are q0[0..E-1]: line i is row i % Rows of
// edge i / Rows.
template <class T, int Rows, int E>
struct ColumnsOfEdges {
  static constexpr bool kTransposes = true;
  std::array<Plane<T>, E> q0;

  template <int K>
  T* Line(int i) const {
    return q0[i / Rows].Row(i % Rows) - K / 2;
  }
  template <int K, int L>
  edge::Across<K, L, T> Read(int first) const {
    return edge::ReadColumns<K, L, T>([this, first](int i) { return Line<int(K)>(first + i); });
  }
  template <int First, int Count, std::size_t K, int L>
  void Write(int first, const std::array<Vec<T, L>, K>& across) const {
    edge::WriteColumns<First, Count>([this, first](int i) { return Line<int(K)>(first + i); }, across);
  }
};

// Two vertical chroma edges of eight rows of bytes, four columns apart: a row's four bytes across each are
// eight contiguous ones, read as one row and transposed, and written back whole, the unchanged samples of
// the lines as they were. Line i is row i % 8 of edge i / 8; `q0` is the first edge's q0 column.
template <class T>
struct RowsAcrossTwoEdges {
  static constexpr bool kTransposes = true;
  Plane<T> q0;

  T* Row(int r) const { return q0.Row(r) - 2; }
  template <int K, int L>
  edge::Across<K, L, T> Read(int) const {
    static_assert(K == 4 && L == 16 && sizeof(T) == 1);
    return edge::ReadColumnsOfTwoEdges([this](int r) { return Row(r); });
  }
  template <int First, int Count, std::size_t K, int L>
  void Write(int, const std::array<Vec<T, L>, K>& across) const {
    edge::WriteColumnsOfTwoEdges([this](int r) { return Row(r); }, across);
  }
};

// One horizontal edge of `Lines` lines whose q0 row is `q0`.
template <class T, bool Luma, int Lines, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterEdge(Plane<T> q0, const Edge<Threshold, Level>& edge, int maxValue) {
  if (edge.Skipped()) return;
  FilterEdges<T, Luma, Lines, 1>(RowsOfEdge<T>{q0}, &edge, maxValue);
}

// The horizontal chroma edges of Width lines at rows 0 and 4 of `block`: the chroma filters read two rows on
// each side of an edge and change one, so they share no sample and filter together. An edge passed over is
// not read.
template <class T, int Width, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterTwoHorizontalChromaEdges(Plane<T> block,
                                                                  const std::array<Edge<Threshold, Level>, 2>& edges,
                                                                  int maxValue) {
  if (edges[0].Skipped() || edges[1].Skipped()) {
    FilterEdge<T, false, Width>(block, edges[0], maxValue);
    FilterEdge<T, false, Width>(block.At(0, 4), edges[1], maxValue);
    return;
  }
  FilterEdges<T, false, 2 * Width, 2>(RowsOfTwoEdges<T, Width, 4>{block}, edges.data(), maxValue);
}

// One vertical edge of `Lines` rows whose q0 column is `q0`.
template <class T, bool Luma, int Lines, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterVerticalEdge(Plane<T> q0, const Edge<Threshold, Level>& edge, int maxValue) {
  if (edge.Skipped()) return;
  FilterEdges<T, Luma, Lines, 1>(ColumnsOfEdges<T, Lines, 1>{{q0}}, &edge, maxValue);
}

// The vertical chroma edges of Rows rows at columns 0 and 4 of `block`, at once: they share no sample. Rows
// of 8-bit samples of a 4:2:0 block, eight of each edge's, are read across both edges; others as the
// columns of each edge. An edge passed over is not read.
template <class T, int Rows, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterTwoVerticalChromaEdges(Plane<T> block,
                                                                const std::array<Edge<Threshold, Level>, 2>& edges,
                                                                int maxValue) {
  const Plane<T> second = block.At(4, 0);
  if (edges[0].Skipped() || edges[1].Skipped()) {
    FilterVerticalEdge<T, false, Rows>(block, edges[0], maxValue);
    FilterVerticalEdge<T, false, Rows>(second, edges[1], maxValue);
    return;
  }
  if constexpr (sizeof(T) == 1 && Rows == 8)
    FilterEdges<T, false, 2 * Rows, 2>(RowsAcrossTwoEdges<T>{block}, edges.data(), maxValue);
  else
    FilterEdges<T, false, 2 * Rows, 2>(ColumnsOfEdges<T, Rows, 2>{{block, second}}, edges.data(), maxValue);
}

}  // namespace zel::h264::deblock
