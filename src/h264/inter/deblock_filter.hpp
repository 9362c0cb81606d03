// The H.264 deblocking line filters (8.7.2.3, 8.7.2.4) and the edge walk that runs them.
//
// A filter works on lanes that are lines across one edge: p3..p0 before it, q0..q3 from it on. An edge is
// given as the row of its q0 samples with the lines running down the columns (a horizontal edge); vertical
// edges go through a transposing adapter that turns their rows into such columns and back. 8-bit samples
// filter in 16-bit lanes, deeper ones in 32-bit lanes, which is exact for every depth up to 16.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "frame/plane.hpp"
#include "h264/inter/luma_interpolation.hpp"
#include "simd/vec.hpp"

namespace zel::h264::deblock {

using namespace simd;

// What a group of lines along an edge gets; the values are bits, so that a set of groups can be tested at once.
enum class Filter : std::uint16_t { None = 0, Normal = 1, Strong = 2 };  // none, bS below 4, bS equal to 4

// A threshold given as a wider value: beyond 2^16 every step between samples passes alike.
inline std::int32_t Bounded(std::int64_t threshold) { return std::int32_t(std::min<std::int64_t>(threshold, 1 << 17)); }

// One edge: four groups of lines, each with its filter and tc0, and the edge's thresholds. The groups' values
// are lanes, made and read as vectors.
struct Edge {
  std::array<std::uint16_t, 4> filter;  // a Filter each
  std::array<std::uint16_t, 4> tc0;
  std::int32_t alpha, beta;  // any value above the largest step between samples acts as that bound

  bool Skipped() const {
    std::uint64_t groups;
    std::memcpy(&groups, filter.data(), sizeof groups);
    return groups == 0;
  }
};

// An edge from its four bS bytes and tc0 values (8- or 16-bit). A group with a bS of 0 gets no filter, and one
// with a non-zero bS the bS-below-4 filter, except that the strong filter goes to the groups whose bS is 4
// where strongOnBs4, and to every group, a bS of 0 included, where strongEverywhere.
template <class Threshold>
[[gnu::always_inline]] inline Edge MakeEdge(const std::uint8_t* bs, const Threshold* tc0, std::int64_t alpha,
                                            std::int64_t beta, bool strongOnBs4, bool strongEverywhere) {
  using G = Vec<std::uint16_t, 4>;
  const G b = Widen<std::uint16_t>(Load<4>(bs));
  const G strong = ((b == Splat<G>(4)) & Splat<G>(strongOnBs4 ? 0xFFFF : 0)) | Splat<G>(strongEverywhere ? 0xFFFF : 0);
  const G normal = ~(b == Zero<G>()) & std::uint16_t(Filter::Normal);
  G thresholds;
  if constexpr (sizeof(Threshold) == 1)
    thresholds = Widen<std::uint16_t>(Load<4>(tc0));
  else
    thresholds = Load<4>(tc0);
  Edge edge{{}, {}, Bounded(alpha), Bounded(beta)};
  Store(edge.filter.data(), Select(strong, Splat<G>(std::uint16_t(Filter::Strong)), normal));
  Store(edge.tc0.data(), thresholds);
  return edge;
}

template <class V>
struct Control {
  V normal, strong, tc0;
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
// small against beta. Masks: all ones where true.
template <class V>
[[gnu::always_inline]] inline V Decide(V p1, V p0, V q0, V q1, const Control<V>& c) {
  return (Abs(p0 - q0) < c.alpha) & (Abs(p1 - p0) < c.beta) & (Abs(q1 - q0) < c.beta);
}

// delta of the bS-below-4 filters (8-467), and p0', q0' from it.
template <class V>
[[gnu::always_inline]] inline void ApplyDelta(V& p0, V& q0, V p1, V q1, V tc, V on, const Control<V>& c) {
  const V delta = Clamp((((q0 - p0) << 2) + (p1 - q1) + 4) >> 3, Zero<V>() - tc, tc);
  // Narrowing to the sample type clamps at 0.
  const V p0n = Min(p0 + delta, c.max), q0n = Min(q0 - delta, c.max);
  p0 = Blend(on, p0n, p0);
  q0 = Blend(on, q0n, q0);
}

// The luma filters: bS below 4 (8.7.2.3) and bS equal to 4 (8.7.2.4).
template <class V>
[[gnu::always_inline]] inline void FilterLuma(LumaLines<V>& l, const Control<V>& c) {
  const auto [p3, p2, p1, p0, q0, q1, q2, q3] = l;
  const V decide = Decide(p1, p0, q0, q1, c);
  const V ap = Abs(p2 - p0) < c.beta, aq = Abs(q2 - q0) < c.beta;
  if (c.anyNormal) {
    const V on = decide & c.normal;
    const V tc = (c.tc0 - ap - aq) & c.tcWrap;  // the masks are -1 where true
    const V mean = (p0 + q0 + 1) >> 1;
    const V low = Zero<V>() - c.tc0;
    const V p1n = p1 + Clamp((p2 + mean - (p1 << 1)) >> 1, low, c.tc0);
    const V q1n = q1 + Clamp((q2 + mean - (q1 << 1)) >> 1, low, c.tc0);
    l.p1 = Blend(on & ap, p1n, l.p1);
    l.q1 = Blend(on & aq, q1n, l.q1);
    ApplyDelta(l.p0, l.q0, p1, q1, tc, on, c);
  }
  if (c.anyStrong) {
    const V on = decide & c.strong;
    const V small = Abs(p0 - q0) < c.smallGap;
    const V strongP = on & ap & small, strongQ = on & aq & small;
    const V middle = p0 + q0;
    const V p0s = Blend(strongP, (p2 + ((p1 + middle) << 1) + q1 + 4) >> 3, ((p1 << 1) + p0 + q1 + 2) >> 2);
    const V q0s = Blend(strongQ, (q2 + ((q1 + middle) << 1) + p1 + 4) >> 3, ((q1 << 1) + q0 + p1 + 2) >> 2);
    l.p0 = Blend(on, p0s, l.p0);
    l.q0 = Blend(on, q0s, l.q0);
    l.p1 = Blend(strongP, (p2 + p1 + middle + 2) >> 2, l.p1);
    l.q1 = Blend(strongQ, (q2 + q1 + middle + 2) >> 2, l.q1);
    l.p2 = Blend(strongP, ((p3 << 1) + p2 * 3 + p1 + middle + 4) >> 3, l.p2);
    l.q2 = Blend(strongQ, ((q3 << 1) + q2 * 3 + q1 + middle + 4) >> 3, l.q2);
  }
}

// The chroma filters: bS below 4, with tc = tc0 + 1, and bS equal to 4.
template <class V>
[[gnu::always_inline]] inline void FilterChroma(ChromaLines<V>& l, const Control<V>& c) {
  const auto [p1, p0, q0, q1] = l;
  const V decide = Decide(p1, p0, q0, q1, c);
  if (c.anyNormal) ApplyDelta(l.p0, l.q0, p1, q1, (c.tc0 + 1) & c.tcWrap, decide & c.normal, c);
  if (c.anyStrong) {
    const V on = decide & c.strong;
    l.p0 = Blend(on, ((p1 << 1) + p0 + q1 + 2) >> 2, l.p0);
    l.q0 = Blend(on, ((q1 << 1) + q0 + p1 + 2) >> 2, l.q0);
  }
}

// Deeper samples of at most kNarrowMax (12 bits), with tc0 of at most that, filter in 16-bit lanes: no sum of
// the filters then exceeds 8 kNarrowMax + 4.
inline constexpr int kNarrowMax = 4095;

// The lanes of an edge of T samples: 16-bit for 8-bit samples, and for deeper ones where Narrow.
template <class T, bool Narrow>
using EdgeLane = std::conditional_t<sizeof(T) == 1 || Narrow, std::int16_t, std::int32_t>;

template <class T, class W, int N>
auto Narrow(Vec<W, N> v) {
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(v);
  else if constexpr (sizeof(W) == 2)
    return BitCast<std::uint16_t>(Max(v, Zero<Vec<W, N>>()));
  else
    return ClampToUint16(v);
}

template <class T, class W, int N>
auto Samples(const T* p) {
  if constexpr (sizeof(T) == sizeof(W))
    return BitCast<W>(Load<N>(p));
  else
    return Widen<W>(Load<N>(p));
}

// The lines of one horizontal edge whose q0 row is `q0`: line i is column i; tap r is row r (p's negative).
template <class T>
struct LinesOfEdge {
  Plane<T> q0;

  template <int N>
  Vec<T, N> Read(int r, int first) const {
    return Load<N>(q0.Row(r) + first);
  }
  template <int N>
  void Write(int r, int first, Vec<T, N> v) const {
    Store(q0.Row(r) + first, v);
  }
};

// Filters `Lines` lines across E edges, Lines / E to each, a quarter of those to each group of its edge.
// maxValue: the largest sample value.
template <class T, bool Luma, int Lines, int E, bool NarrowLanes = false, class Lines_>
void FilterEdges(const Lines_ lines, const Edge* edges, int maxValue) {
  // Worth a test where 32-bit lanes would take more than one pass.
  if constexpr (sizeof(T) == 2 && !NarrowLanes && Lines > kLanes<std::int32_t>) {
    const auto small = [](const Edge& edge) {
      return std::all_of(edge.tc0.begin(), edge.tc0.end(), [](std::uint16_t tc0) { return tc0 <= kNarrowMax; });
    };
    if (maxValue <= kNarrowMax && std::all_of(edges, edges + E, small))
      return FilterEdges<T, Luma, Lines, E, true>(lines, edges, maxValue);
  }
  using W = EdgeLane<T, NarrowLanes>;
  constexpr int kL = std::min(Lines, kLanes<W>);
  constexpr int kPerGroup = Lines / (4 * E);
  using V = Vec<W, kL>;
  constexpr int kRead = Luma ? 8 : 4;
  constexpr int kHalf = kRead / 2;
  constexpr W kWrap = W(sizeof(T) == 1 ? 0xFF : 0xFFFF);
  // Thresholds beyond any step between samples act as that bound.
  constexpr std::int64_t kBound = sizeof(T) == 1 ? 256 : NarrowLanes ? kNarrowMax + 1 : 65536;
  const auto bounded = [](std::int64_t v) { return int(std::min(v, std::int64_t{kBound})); };
  for (int first = 0; first < Lines; first += kL) {
    // Lane i is line first + i, of group (first + i) / kPerGroup (of edge group / 4): kGroups groups of
    // kRepeat lanes, all of one edge or, with eight groups, four of each of two.
    constexpr int kGroups = std::max(kL / kPerGroup, 1), kRepeat = kL / kGroups;
    static_assert(kGroups <= 4 || (kGroups == 8 && E >= 2));
    const int g0 = first / kPerGroup;
    const Edge& edge = edges[g0 / 4];
    const auto groups = [&](const std::array<std::uint16_t, 4>& values, const std::array<std::uint16_t, 4>& next) {
      if constexpr (kGroups <= 4)
        return Load<kGroups>(values.data() + g0 % 4);
      else
        return Combine(Load<4>(values.data()), Load<4>(next.data()));
    };
    const auto spread = [&](std::array<std::uint16_t, 4> Edge::*field) {
      const auto lanes = Stretch<kRepeat>(groups(edge.*field, edges[g0 / 4 + (kGroups > 4)].*field));
      if constexpr (sizeof(W) == 2)
        return BitCast<W>(lanes);
      else
        return Widen<W>(lanes);
    };
    std::uint64_t kinds = 0, nextKinds = 0;
    std::memcpy(&kinds, edge.filter.data() + g0 % 4, 2 * std::min(kGroups, 4));
    if constexpr (kGroups > 4) std::memcpy(&nextKinds, edges[g0 / 4 + 1].filter.data(), 8);
    kinds |= nextKinds;
    if (kinds == 0) continue;
    const bool anyNormal = (kinds & 0x0001000100010001u) != 0, anyStrong = (kinds & 0x0002000200020002u) != 0;
    // One edge's threshold in every lane, or each edge's in its own half.
    using Half = Vec<W, kL / 2>;
    const auto threshold = [&](auto value) {
      if constexpr (kGroups <= 4) {
        return Splat<V>(W(bounded(value(edge))));
      } else {
        return Combine(Splat<Half>(W(bounded(value(edge)))), Splat<Half>(W(bounded(value(edges[g0 / 4 + 1])))));
      }
    };
    const V kind = spread(&Edge::filter);
    const Control<V> c{kind == Splat<V>(W(Filter::Normal)),
                       kind == Splat<V>(W(Filter::Strong)),
                       spread(&Edge::tc0),
                       threshold([&](const Edge& e) { return e.alpha; }),
                       threshold([&](const Edge& e) { return e.beta; }),
                       threshold([&](const Edge& e) { return (std::int64_t(e.alpha) >> 2) + 2; }),
                       Splat<V>(W(maxValue)),
                       Splat<V>(kWrap),
                       anyNormal,
                       anyStrong};
    const auto read = [&](int r) {
      const auto v = lines.template Read<kL>(r, first);
      if constexpr (sizeof(T) == sizeof(W))
        return BitCast<W>(v);
      else
        return Widen<W>(v);
    };
    const auto write = [&](int r, V v) { lines.template Write<kL>(r, first, Narrow<T, W>(v)); };
    std::array<V, kRead> s;
    for (int r = 0; r < kRead; ++r) s[r] = read(r - kHalf);
    if constexpr (Luma) {
      LumaLines<V> l{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
      FilterLuma(l, c);
      const std::array<V, 6> out{l.p2, l.p1, l.p0, l.q0, l.q1, l.q2};
      for (int r = 0; r < 6; ++r) write(r - 3, out[r]);
    } else {
      ChromaLines<V> l{s[0], s[1], s[2], s[3]};
      FilterChroma(l, c);
      write(-1, l.p0);
      write(0, l.q0);
    }
  }
}

// One horizontal edge of `Lines` lines whose q0 row is `q0`.
template <class T, bool Luma, int Lines>
void FilterEdge(Plane<T> q0, const Edge& edge, int maxValue) {
  FilterEdges<T, Luma, Lines, 1>(LinesOfEdge<T>{q0}, &edge, maxValue);
}

// Two horizontal chroma edges `Apart` rows apart, each of Width lines: lines 0.. are the columns of the edge
// whose q0 row is `q0`, lines Width.. those of the one below. The chroma filters read two rows on each side of
// an edge and change one, so edges four rows apart share no sample and filter together.
template <class T, int Width, int Apart>
struct LinesOfTwoEdges {
  Plane<T> q0;

  template <int N>
  Vec<T, N> Read(int r, int first) const {
    if constexpr (N == 2 * Width)
      return Combine(Load<Width>(q0.Row(r)), Load<Width>(q0.Row(r + Apart)));
    else
      return Load<N>(q0.Row(r + (first >= Width ? Apart : 0)) + first % Width);
  }
  template <int N>
  void Write(int r, int first, Vec<T, N> v) const {
    if constexpr (N == 2 * Width) {
      Store(q0.Row(r), LowerHalf(v));
      Store(q0.Row(r + Apart), UpperHalf(v));
    } else {
      Store(q0.Row(r + (first >= Width ? Apart : 0)) + first % Width, v);
    }
  }
};

// The horizontal chroma edges of Width lines at rows 0 and 4 of `block`; an edge passed over is not read.
template <class T, int Width>
void FilterTwoHorizontalChromaEdges(Plane<T> block, const std::array<Edge, 2>& edges, int maxValue) {
  if (edges[0].Skipped() || edges[1].Skipped()) {
    if (!edges[0].Skipped()) FilterEdge<T, false, Width>(block, edges[0], maxValue);
    if (!edges[1].Skipped()) FilterEdge<T, false, Width>(block.At(0, 4), edges[1], maxValue);
    return;
  }
  FilterEdges<T, false, 2 * Width, 2>(LinesOfTwoEdges<T, Width, 4>{block}, edges.data(), maxValue);
}

// Lines in a scratch written in chunks of Chunk samples: a row wider than a chunk is read chunk by chunk, as
// it was written, since a load spanning several recent stores waits for them to reach the cache.
template <class T, int Chunk>
struct LinesOfChunks {
  Plane<T> q0;

  template <int N>
  [[gnu::always_inline]] static Vec<T, N> Gather(const T* p) {
    if constexpr (N <= Chunk)
      return Load<N>(p);
    else
      return Combine(Gather<N / 2>(p), Gather<N / 2>(p + N / 2));
  }
  template <int N>
  Vec<T, N> Read(int r, int first) const {
    return Gather<N>(q0.Row(r) + first);
  }
  template <int N>
  void Write(int r, int first, Vec<T, N> v) const {
    Store(q0.Row(r) + first, v);
  }
};

// A square of K rows of K samples, from(r) to to(c): row r's sample c goes to row c's sample r. Rows
// narrower than a register are interleaved in the register's free lanes, so that each round of
// interleaving runs on whole registers.
template <class T, int K, class From, class To>
[[gnu::always_inline]] inline void TransposeSquare(From from, To to) {
  constexpr int kRowBytes = K * int(sizeof(T));
  using Full = Vec<T, 16 / int(sizeof(T))>;
  const auto row = [&](int r) { return Full{typename Full::Raw(Load<K>(from(r)).raw)}; };
  // Column c as one chunk of K samples, stored whole.
  const auto put = [&](int c, auto chunk) { std::memcpy(to(c), &chunk, kRowBytes); };
  if constexpr (kRowBytes == 16) {
    std::array<Vec<T, K>, K> rows;
    for (int r = 0; r < K; ++r) rows[r] = Load<K>(from(r));
    Transpose(rows);
    for (int c = 0; c < K; ++c) Store(to(c), rows[c]);
  } else if constexpr (K == 4 && sizeof(T) == 1) {
    const auto columns =
        BitCast<std::uint32_t>(InterleaveLower(BitCast<std::uint16_t>(InterleaveLower(row(0), row(1))),
                                               BitCast<std::uint16_t>(InterleaveLower(row(2), row(3)))));
    for (int c = 0; c < 4; ++c) put(c, columns[c]);
  } else if constexpr (K == 4) {
    const auto a = BitCast<std::uint32_t>(InterleaveLower(row(0), row(1)));
    const auto b = BitCast<std::uint32_t>(InterleaveLower(row(2), row(3)));
    const auto low = BitCast<std::uint64_t>(InterleaveLower(a, b)),
               high = BitCast<std::uint64_t>(InterleaveUpper(a, b));
    put(0, low[0]), put(1, low[1]), put(2, high[0]), put(3, high[1]);
  } else {
    static_assert(K == 8 && sizeof(T) == 1);
    std::array<Vec<std::uint16_t, 8>, 4> pairs;
    for (int i = 0; i < 4; ++i) pairs[i] = BitCast<std::uint16_t>(InterleaveLower(row(2 * i), row(2 * i + 1)));
    const auto quad = [&](int i, bool upper) {
      return BitCast<std::uint32_t>(upper ? InterleaveUpper(pairs[i], pairs[i + 1])
                                          : InterleaveLower(pairs[i], pairs[i + 1]));
    };
    const auto q0 = quad(0, false), q1 = quad(0, true), q2 = quad(2, false), q3 = quad(2, true);
    const std::array<Vec<std::uint64_t, 2>, 4> columns{
        BitCast<std::uint64_t>(InterleaveLower(q0, q2)), BitCast<std::uint64_t>(InterleaveUpper(q0, q2)),
        BitCast<std::uint64_t>(InterleaveLower(q1, q3)), BitCast<std::uint64_t>(InterleaveUpper(q1, q3))};
    for (int c = 0; c < 8; ++c) put(c, columns[c / 2][c % 2]);
  }
}

// Vertical edges whose q0 columns are q0[0..E-1], over `Rows` rows each: their samples across the edges are
// transposed into one scratch in squares (edge e's rows becoming lines e Rows.. of it), filtered there as
// horizontal edges, and transposed back.
template <class T, bool Luma, int Rows, int E>
void FilterVerticalEdges(const std::array<Plane<T>, E>& q0, const Edge* edges, int maxValue) {
  constexpr int kRead = Luma ? 8 : 4, kLines = Rows * E;
  alignas(32) T scratch[kRead * kLines];
  const auto across = Plane<T>::Samples(scratch, kLines);
  if constexpr (kRead == 4 && sizeof(T) == 1) {
    // The columns of up to four squares, four bytes each, transposed once more in registers into whole rows
    // of the scratch: stored in 4-byte pieces, a row could not be loaded back at once without a wait.
    constexpr int kSquares = kLines / 4, kGroup = std::min(kSquares, 4);
    using Full = Vec<std::uint8_t, 16>;
    const auto columns = [&](int j) {
      const Plane<T> edge = q0[j / (Rows / 4)];
      const int y = 4 * (j % (Rows / 4));
      const auto row = [&](int r) { return Full{typename Full::Raw(Load<4>(edge.Row(y + r) - 2).raw)}; };
      return BitCast<std::uint32_t>(InterleaveLower(BitCast<std::uint16_t>(InterleaveLower(row(0), row(1))),
                                                    BitCast<std::uint16_t>(InterleaveLower(row(2), row(3)))));
    };
    for (int g = 0; g < kSquares; g += kGroup) {
      std::array<Vec<std::uint32_t, 4>, 4> c{};
      for (int k = 0; k < kGroup; ++k) c[k] = columns(g + k);
      Transpose(c);
      for (int r = 0; r < 4; ++r) std::memcpy(across.Row(r) + 4 * g, &c[r].raw, 4 * kGroup);
    }
  } else {
    for (int e = 0; e < E; ++e)
      for (int y = 0; y < Rows; y += kRead)
        TransposeSquare<T, kRead>([&](int r) { return q0[e].Row(y + r) - kRead / 2; },
                                  [&](int c) { return across.Row(c) + e * Rows + y; });
  }
  // Chunks of 8 bytes or more are gathered in few instructions; narrower ones cost more than the wait.
  if constexpr (kRead * sizeof(T) >= 8)
    FilterEdges<T, Luma, kLines, E>(LinesOfChunks<T, kRead>{across.At(0, kRead / 2)}, edges, maxValue);
  else
    FilterEdges<T, Luma, kLines, E>(LinesOfEdge<T>{across.At(0, kRead / 2)}, edges, maxValue);
  for (int e = 0; e < E; ++e)
    for (int y = 0; y < Rows; y += kRead)
      TransposeSquare<T, kRead>([&](int r) { return across.Row(r) + e * Rows + y; },
                                [&](int c) { return q0[e].Row(y + c) - kRead / 2; });
}

template <class T, bool Luma, int Lines>
void FilterVerticalEdge(Plane<T> q0, const Edge& edge, int maxValue) {
  if (edge.Skipped()) return;
  FilterVerticalEdges<T, Luma, Lines, 1>({q0}, &edge, maxValue);
}

// Two vertical chroma edges at once, where they share no sample; an edge passed over is not read.
template <class T, int Rows>
void FilterTwoVerticalChromaEdges(Plane<T> first, Plane<T> second, const std::array<Edge, 2>& edges, int maxValue) {
  if (edges[0].Skipped() || edges[1].Skipped()) {
    FilterVerticalEdge<T, false, Rows>(first, edges[0], maxValue);
    FilterVerticalEdge<T, false, Rows>(second, edges[1], maxValue);
    return;
  }
  FilterVerticalEdges<T, false, Rows, 2>({first, second}, edges.data(), maxValue);
}

}  // namespace zel::h264::deblock
