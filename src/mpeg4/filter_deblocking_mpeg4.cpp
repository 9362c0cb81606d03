// The MPEG-4 deblocking post-filter (ISO/IEC 14496-2 F.3.1) across one 8-sample edge segment: the DC-offset
// mode smooths eight samples of a flat span, the default mode corrects the two next to the edge.
#include <zelvc/mpeg4.h>

#include <algorithm>
#include <array>

#include "frame/edge_lines.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// x / 8 rounded to nearest, halves away from zero.
template <class V>
V Round8(V x) {
  return (x + Select(x < Zero<V>(), Splat<V>(3), Splat<V>(4))) >> 3;
}

struct Mpeg4Deblocking {
  std::int16_t qp, flat, count;  // flat: THR1, clamped to -1..255; count: THR2, clamped to 0..10

  template <class V>
  void operator()(std::array<V, 10>& s) const {
    const V zero = Zero<V>();
    V flatPairs = zero;  // minus the number of flat neighbour pairs
    for (int i = 0; i < 9; ++i) flatPairs += Abs(s[i] - s[i + 1]) <= Splat<V>(flat);
    const V dcMode = (zero - flatPairs) >= Splat<V>(count);

    // Default mode: the edge samples s4, s5 move toward each other by at most half their difference.
    const auto energy = [&](int i) {
      return Round8((s[i] << 1) - s[i + 1] * std::int16_t(5) + s[i + 2] * std::int16_t(5) - (s[i + 3] << 1));
    };
    const V a0 = energy(3), a1 = energy(1), a2 = energy(5);
    const V least = Min(Abs(a0), Min(Abs(a1), Abs(a2)));
    const V a0Limited = Select(a0 < zero, -least, least);
    const V correct = ~(a0Limited == a0) & (Abs(a0) < Splat<V>(qp));
    const V r = Round8((a0Limited - a0) * std::int16_t(5));
    const V rising = s[4] < s[5];
    const V halfGap = Abs(s[4] - s[5]) >> 1;
    const V d = Select(correct, Select(rising, Clamp(r, -halfGap, zero), Clamp(r, zero, halfGap)), zero);
    const V edgeBefore = s[4] - d, edgeAfter = s[5] + d;

    // DC-offset mode, where s1..s8 span less than 2 qp.
    V high = s[1], low = s[1];
    for (int i = 2; i <= 8; ++i) {
      high = Max(high, s[i]);
      low = Min(low, s[i]);
    }
    const V smooth = dcMode & ((high - low) < Splat<V>(std::int16_t(2 * qp)));
    const V sl = Select(Abs(s[1] - s[0]) < Splat<V>(qp), s[0], s[1]);
    const V sr = Select(Abs(s[8] - s[9]) < Splat<V>(qp), s[9], s[8]);
    const auto t = [&](int m) { return m <= 0 ? sl : m >= 9 ? sr : s[m]; };
    std::array<V, 10> out = s;
    for (int n = 1; n <= 8; ++n) {
      const V sum = t(n - 4) + t(n - 3) + ((t(n - 2) + t(n - 1) + t(n + 1) + t(n + 2)) << 1) + (t(n) << 2) + t(n + 3) +
                    t(n + 4) + std::int16_t(8);
      out[n] = Select(smooth, sum >> 4, Select(dcMode, s[n], n == 4 ? edgeBefore : n == 5 ? edgeAfter : s[n]));
    }
    s = out;
  }
};

using Span = edge::Span<5, 5, 1, 8>;

template <bool Vertical>
ZelStatus Deblock(std::uint8_t* edge, std::int32_t step, std::int32_t qp, std::int32_t diffThreshold,
                  std::int32_t countThreshold) {
  if (!edge) return StatusNullPointer;
  if (qp < 1 || qp > 31) return StatusBadQuant;
  const Mpeg4Deblocking filter{std::int16_t(qp), std::int16_t(std::clamp(diffThreshold, -1, 255)),
                               std::int16_t(std::clamp(countThreshold, 0, 10))};
  edge::FilterAcrossEdge<Vertical, Span, 8>(edge, step, filter);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp, int32_t diffThreshold,
                                                       int32_t countThreshold) {
  return zel::Deblock<false>(pEdge, step, qp, diffThreshold, countThreshold);
}

ZelStatus zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp, int32_t diffThreshold,
                                                       int32_t countThreshold) {
  return zel::Deblock<true>(pEdge, step, qp, diffThreshold, countThreshold);
}
