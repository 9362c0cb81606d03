// The H.261 loop filter (H.261 3.2.3), the H.263 block-boundary filter and the H.263 deblocking filter
// (H.263 Annex J.3), in place across one edge.
#include <zelvc/mpeg4.h>

#include <array>

#include "frame/edge_lines.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// H.263 Annex J.3 over s0, s1 | s2, s3. Limited, |d| up to the strength passes and from it to twice it ramps
// back to 0; unlimited, d passes whole. s1 and s2 leave 0..255 before the edge adapter narrows them, which
// clamps them as the filter does. The divisions truncate toward 0: a quotient's size is the dividend's size
// shifted, its sign the dividend's.
template <bool Limited>
struct H263Deblocking {
  std::int16_t strength;

  template <class V>
  void operator()(std::array<V, 4>& s) const {
    const V outer = s[0] - s[3];               // d2 = outer / 4, clamped to +-|d1| / 2
    const V x = outer + ((s[2] - s[1]) << 2);  // d = x / 8
    V size = Abs(x) >> 3;
    if constexpr (Limited) {
      const V over = Max(Zero<V>(), size - strength);
      size = Max(Zero<V>(), size - over - over);
    }
    const V d1 = ApplySignOfNonzero(size, x);
    const V d2 = ApplySignOfNonzero(Min(Abs(outer) >> 2, size >> 1), outer);
    s[1] = s[1] + d1;
    s[2] = s[2] - d1;
    s[0] = s[0] - d2;
    s[3] = s[3] + d2;
  }
};

using DeblockingSpan = edge::Span<2, 2, 0, 3>;

// H.263 Annex J, table J.2, by quantiser 1..31.
constexpr std::int16_t kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                        7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

struct BlockBoundary {
  template <class V>
  void operator()(std::array<V, 2>& s) const {
    const V a = s[0], b = s[1];
    s[0] = (a * std::int16_t(3) + b + std::int16_t(2)) >> 2;
    s[1] = (a + b * std::int16_t(3) + std::int16_t(2)) >> 2;
  }
};

using BoundarySpan = edge::Span<1, 1, 0, 1>;

// Separable (1 2 1) / 4 in both directions; the edge rows and columns take the end sample for the
// missing neighbour, which leaves (1 2 1) / 4 along the edges and the corners as they were.
void LoopFilter(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst) {
  using V = Vec<std::int16_t, 8>;
  std::array<V, 8> t;
  for (int r = 0; r < 8; ++r) {
    const V p = Widen<std::int16_t>(Load<8>(src.Row(r)));
    const V left = Rearrange(p, [](std::size_t i) { return i == 0 ? 0 : i == 7 ? 7 : i - 1; });
    const V right = Rearrange(p, [](std::size_t i) { return i == 0 ? 0 : i == 7 ? 7 : i + 1; });
    t[r] = left + (p << 1) + right;
  }
  for (int r = 0; r < 8; ++r) {
    const V above = t[r == 0 || r == 7 ? r : r - 1], below = t[r == 0 || r == 7 ? r : r + 1];
    Store(dst.Row(r), ClampToBytes((above + (t[r] << 1) + below + std::int16_t(8)) >> 4));
  }
}

template <bool Vertical, class Span, int Positions, class Filter>
void FilterEdge(std::uint8_t* edge, std::int32_t step, Filter filter) {
  edge::FilterAcrossEdge<Vertical, Span, Positions>(edge, step, filter);
}

template <bool Vertical>
ZelStatus Deblock8(std::uint8_t* edge, std::int32_t step, std::int32_t qp) {
  if (!edge) return StatusNullPointer;
  if (qp < 1 || qp > 31) return StatusBadQuant;
  FilterEdge<Vertical, DeblockingSpan, 8>(edge, step, H263Deblocking<true>{kStrength[qp]});
  return StatusOk;
}

template <bool Vertical>
ZelStatus Deblock16(std::uint8_t* edge, std::int32_t step) {
  if (!edge) return StatusNullPointer;
  FilterEdge<Vertical, DeblockingSpan, 16>(edge, step, H263Deblocking<false>{0});
  return StatusOk;
}

template <bool Vertical>
ZelStatus Boundary(std::uint8_t* edge, std::int32_t step) {
  if (!edge) return StatusNullPointer;
  FilterEdge<Vertical, BoundarySpan, 16>(edge, step, BlockBoundary{});
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliFilter8x8_H261_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep) {
  if (!pSource || !pDest) return StatusNullPointer;
  zel::LoopFilter(zel::Plane<const uint8_t>::Bytes(pSource, sourceStep), zel::Plane<uint8_t>::Bytes(pDest, destStep));
  return StatusOk;
}

ZelStatus zeliFilterBlockBoundaryHorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step) {
  return zel::Boundary<false>(pEdge, step);
}

ZelStatus zeliFilterBlockBoundaryVerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step) {
  return zel::Boundary<true>(pEdge, step);
}

ZelStatus zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp) {
  return zel::Deblock8<false>(pEdge, step, qp);
}

ZelStatus zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp) {
  return zel::Deblock8<true>(pEdge, step, qp);
}

ZelStatus zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step) {
  return zel::Deblock16<false>(pEdge, step);
}

ZelStatus zeliFilterDeblocking16x16VerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step) {
  return zel::Deblock16<true>(pEdge, step);
}
