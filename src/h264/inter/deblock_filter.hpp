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

#include "frame/plane.hpp"
#include "h264/inter/luma_interpolation.hpp"
#include "simd/vec.hpp"

namespace zel::h264::deblock {

using namespace simd;

// What a group of lines along an edge gets.
enum class Filter : std::uint8_t { None, Normal, Strong };  // none, bS below 4, bS equal to 4

// One edge: four groups of lines, each with its filter and tc0, and the edge's thresholds.
struct Edge {
  std::array<Filter, 4> filter;
  std::array<int, 4> tc0;
  std::int64_t alpha, beta;

  bool Skipped() const {
    return std::all_of(filter.begin(), filter.end(), [](Filter f) { return f == Filter::None; });
  }
};

// The edge's lanes and the limits of its sample type.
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
  const V p0n = Clamp(p0 + delta, Zero<V>(), c.max), q0n = Clamp(q0 - delta, Zero<V>(), c.max);
  p0 = Select(on, p0n, p0);
  q0 = Select(on, q0n, q0);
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
    l.p1 = Select(on & ap, p1n, l.p1);
    l.q1 = Select(on & aq, q1n, l.q1);
    ApplyDelta(l.p0, l.q0, p1, q1, tc, on, c);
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

// The chroma filters: bS below 4, with tc = tc0 + 1, and bS equal to 4.
template <class V>
[[gnu::always_inline]] inline void FilterChroma(ChromaLines<V>& l, const Control<V>& c) {
  const auto [p1, p0, q0, q1] = l;
  const V decide = Decide(p1, p0, q0, q1, c);
  if (c.anyNormal) ApplyDelta(l.p0, l.q0, p1, q1, (c.tc0 + 1) & c.tcWrap, decide & c.normal, c);
  if (c.anyStrong) {
    const V on = decide & c.strong;
    l.p0 = Select(on, ((p1 << 1) + p0 + q1 + 2) >> 2, l.p0);
    l.q0 = Select(on, ((q1 << 1) + q0 + p1 + 2) >> 2, l.q0);
  }
}

template <class T, int N>
auto Narrow(Vec<TapLane<T>, N> v) {
  if constexpr (sizeof(T) == 1)
    return ClampToBytes(v);
  else
    return ClampToUint16(v);
}

// Filters `Lines` lines across a horizontal edge whose q0 row is `q0`, LinesPerGroup lines to each of the
// four groups of `edge`. maxValue: the largest sample value.
template <class T, bool Luma, int Lines>
void FilterEdge(Plane<T> q0, const Edge& edge, int maxValue) {
  using W = TapLane<T>;
  constexpr int kL = std::min(Lines, kLanes<W>);
  constexpr int kPerGroup = Lines / 4;
  using V = Vec<W, kL>;
  constexpr int kRead = Luma ? 8 : 4;
  constexpr int kHalf = kRead / 2;
  constexpr W kWrap = W(sizeof(T) == 1 ? 0xFF : 0xFFFF);
  // Thresholds beyond any step between samples act as that bound.
  constexpr std::int64_t kBound = std::int64_t(1) << (8 * sizeof(T));
  const auto threshold = [](std::int64_t v) { return Splat<V>(W(std::min(v, std::int64_t{kBound}))); };
  for (int first = 0; first < Lines; first += kL) {
    // Lane i is line first + i, of group (first + i) / kPerGroup.
    const V group = (Iota<V>() + W(first)) >> std::countr_zero(unsigned(kPerGroup));
    const auto spread = [&](auto value) {
      V lanes = Zero<V>();
      for (int g = 0; g < 4; ++g) lanes = lanes | ((group == Splat<V>(W(g))) & Splat<V>(W(value(g))));
      return lanes;
    };
    bool anyNormal = false, anyStrong = false;
    for (int g = first / kPerGroup; g < (first + kL) / kPerGroup; ++g) {
      anyNormal |= edge.filter[g] == Filter::Normal;
      anyStrong |= edge.filter[g] == Filter::Strong;
    }
    if (!anyNormal && !anyStrong) continue;
    const Control<V> c{spread([&](int g) { return edge.filter[g] == Filter::Normal ? -1 : 0; }),
                       spread([&](int g) { return edge.filter[g] == Filter::Strong ? -1 : 0; }),
                       spread([&](int g) { return edge.tc0[g]; }),
                       threshold(edge.alpha),
                       threshold(edge.beta),
                       threshold((edge.alpha >> 2) + 2),
                       Splat<V>(W(maxValue)),
                       Splat<V>(kWrap),
                       anyNormal,
                       anyStrong};
    const auto row = [&](int r) { return q0.Row(r) + first; };
    const auto read = [&](int r) { return Widen<W>(Load<kL>(row(r))); };
    std::array<V, kRead> s;
    for (int r = 0; r < kRead; ++r) s[r] = read(r - kHalf);
    if constexpr (Luma) {
      LumaLines<V> l{s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
      FilterLuma(l, c);
      const std::array<V, 6> out{l.p2, l.p1, l.p0, l.q0, l.q1, l.q2};
      for (int r = 0; r < 6; ++r) Store(row(r - 3), Narrow<T>(out[r]));
    } else {
      ChromaLines<V> l{s[0], s[1], s[2], s[3]};
      FilterChroma(l, c);
      Store(row(-1), Narrow<T>(l.p0));
      Store(row(0), Narrow<T>(l.q0));
    }
  }
}

// The vertical edge whose q0 column is `q0`, over `Lines` rows: its samples across the edge are transposed
// into a scratch in squares, filtered there as a horizontal edge, and transposed back.
template <class T, bool Luma, int Lines>
void FilterVerticalEdge(Plane<T> q0, const Edge& edge, int maxValue) {
  if (edge.Skipped()) return;
  constexpr int kRead = Luma ? 8 : 4;
  alignas(32) T scratch[kRead * Lines];
  const auto across = Plane<T>::Samples(scratch, Lines);
  const auto square = [](auto from, auto to) {
    std::array<Vec<T, kRead>, kRead> rows;
    for (int r = 0; r < kRead; ++r) rows[r] = Load<kRead>(from(r));
    Transpose(rows);
    for (int r = 0; r < kRead; ++r) Store(to(r), rows[r]);
  };
  for (int y = 0; y < Lines; y += kRead)
    square([&](int r) { return q0.Row(y + r) - kRead / 2; }, [&](int r) { return across.Row(r) + y; });
  FilterEdge<T, Luma, Lines>(across.At(0, kRead / 2), edge, maxValue);
  for (int y = 0; y < Lines; y += kRead)
    square([&](int r) { return across.Row(r) + y; }, [&](int r) { return q0.Row(y + r) - kRead / 2; });
}

}  // namespace zel::h264::deblock
