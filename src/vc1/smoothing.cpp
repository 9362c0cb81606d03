#include <zelvc/vc1.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

constexpr int L = kLanes<std::int32_t>;
using V = Vec<std::int32_t, L>;
using Line = std::array<V, 4>;

// The rounding pair by line: (4, 3) on even lines, (3, 4) on odd ones.
constexpr std::int32_t kEvenFirst[8] = {4, 3, 4, 3, 4, 3, 4, 3};
constexpr std::int32_t kOddFirst[8] = {3, 4, 3, 4, 3, 4, 3, 4};

// SMPTE 421M 8.5.1 on four values x0 x1 | x2 x3 across the edge, one line per lane; lanes hold even lines
// first, in 32 bits as the standard's sums are.
Line SmoothLines(const Line& x) {
  const V r0 = Load<L>(kEvenFirst), r1 = Load<L>(kOddFirst);
  return {(x[0] * 7 + x[3] + r0) >> 3, (x[1] * 7 - x[0] + x[2] + x[3] + r1) >> 3,
          (x[0] + x[1] + x[2] * 7 - x[3] + r0) >> 3, (x[0] + x[3] * 7 + r1) >> 3};
}

Vec<std::uint8_t, L> ToSamples(V v) { return ClampToBytes(SaturateToInt16(v)); }

// The 16-bit sources' steps count bytes, halved toward zero to a count of values.
template <class T>
Plane<T> Values(T* origin, std::int32_t stepBytes) {
  return Plane<T>::Samples(origin, stepBytes / 2);
}

// A horizontal edge: line n is column n; x0 x1 are rows 0 and 1 of `before`, x2 x3 rows 0 and 1 of
// `after`, and the samples go to rows -2 .. 1 of `dest`. The sources are only read.
void SmoothHorizontal(Plane<const std::int16_t> before, Plane<const std::int16_t> after, Plane<std::uint8_t> dest,
                      int first, int count) {
  const auto at = [](Plane<const std::int16_t> p, int row, int n) {
    return Widen<std::int32_t>(Load<L>(p.Row(row) + n));
  };
  for (int n = first; n < first + count; n += L) {
    const Line y = SmoothLines({at(before, 0, n), at(before, 1, n), at(after, 0, n), at(after, 1, n)});
    for (int k = 0; k < 4; ++k) Store(dest.Row(k - 2) + n, ToSamples(y[k]));
  }
}

// A vertical edge: line n pairs row beforeRow(n) of `before` with row afterRow(n) of `after` and goes to
// row n of `dest`. The values are gathered across the lines, smoothed, and stored back into the sources.
template <class BeforeRow, class AfterRow>
void SmoothVertical(Plane<std::int16_t> before, Plane<std::int16_t> after, Plane<std::uint8_t> dest, int first,
                    int count, BeforeRow beforeRow, AfterRow afterRow) {
  for (int n0 = first; n0 < first + count; n0 += L) {
    std::int16_t x[4][L];
    for (int i = 0; i < L; ++i) {
      std::int16_t pair[2];
      std::memcpy(pair, before.Row(beforeRow(n0 + i)), sizeof pair);
      x[0][i] = pair[0], x[1][i] = pair[1];
      std::memcpy(pair, after.Row(afterRow(n0 + i)), sizeof pair);
      x[2][i] = pair[0], x[3][i] = pair[1];
    }
    Line in;
    for (int k = 0; k < 4; ++k) in[k] = Widen<std::int32_t>(Load<L>(x[k]));
    const Line y = SmoothLines(in);
    std::uint8_t samples[4][L];
    for (int k = 0; k < 4; ++k) {
      const auto stored = SaturateToInt16((y[k] << 16) >> 16);  // the low 16 bits
      Store(x[k], stored);
      Store(samples[k], ClampToBytes(stored));
    }
    for (int i = 0; i < L; ++i) {
      const std::int16_t beforePair[2] = {x[0][i], x[1][i]}, afterPair[2] = {x[2][i], x[3][i]};
      std::memcpy(before.Row(beforeRow(n0 + i)), beforePair, sizeof beforePair);
      std::memcpy(after.Row(afterRow(n0 + i)), afterPair, sizeof afterPair);
      const std::uint8_t row[4] = {samples[0][i], samples[1][i], samples[2][i], samples[3][i]};
      std::memcpy(dest.Row(n0 + i) - 2, row, sizeof row);
    }
  }
}

// The macroblock row that holds picture row n: itself in frame order; in field order the even rows fill
// rows 0..7 and the odd ones rows 8..15.
int MacroblockRow(bool field, int n) { return field ? n / 2 + 8 * (n % 2) : n; }

}  // namespace
}  // namespace zel::vc1

using zel::Plane;
using zel::vc1::Values;

ZelStatus zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(int16_t* pBefore, int32_t beforeStep, int16_t* pAfter,
                                                    int32_t afterStep, uint8_t* pDest, int32_t destStep) {
  if (!pBefore || !pAfter || !pDest) return StatusNullPointer;
  const auto same = [](int n) { return n; };
  zel::vc1::SmoothVertical(Values(pBefore, beforeStep), Values(pAfter, afterStep),
                           Plane<uint8_t>::Bytes(pDest, destStep), 0, 8, same, same);
  return StatusOk;
}

ZelStatus zeliSmoothingChroma_HorEdge_VC1_16s8u_C1R(const int16_t* pBefore, int32_t beforeStep, const int16_t* pAfter,
                                                    int32_t afterStep, uint8_t* pDest, int32_t destStep) {
  if (!pBefore || !pAfter || !pDest) return StatusNullPointer;
  zel::vc1::SmoothHorizontal(Values(pBefore, beforeStep), Values(pAfter, afterStep),
                             Plane<uint8_t>::Bytes(pDest, destStep), 0, 8);
  return StatusOk;
}

ZelStatus zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(const int16_t* pBefore, int32_t beforeStep, const int16_t* pAfter,
                                                  int32_t afterStep, uint8_t* pDest, int32_t destStep,
                                                  int32_t edgeMask) {
  if (!pBefore || !pAfter || !pDest) return StatusNullPointer;
  const auto before = Values(pBefore, beforeStep), after = Values(pAfter, afterStep);
  const auto dest = Plane<uint8_t>::Bytes(pDest, destStep);
  if (edgeMask & ZelVc1FirstHalf) zel::vc1::SmoothHorizontal(before, after, dest, 0, 8);
  if (edgeMask & ZelVc1SecondHalf) zel::vc1::SmoothHorizontal(before, after, dest, 8, 8);
  return StatusOk;
}

ZelStatus zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(int16_t* pBefore, int32_t beforeStep, int16_t* pAfter,
                                                  int32_t afterStep, uint8_t* pDest, int32_t destStep,
                                                  int32_t fieldMode, int32_t edgeMask) {
  if (!pBefore || !pAfter || !pDest) return StatusNullPointer;
  if (edgeMask == 0) return StatusOk;
  if (uint32_t(fieldMode) > ZelVc1BothField) return StatusBadMode;
  const auto before = Values(pBefore, beforeStep), after = Values(pAfter, afterStep);
  const auto dest = Plane<uint8_t>::Bytes(pDest, destStep);
  const bool leftField = fieldMode & 2, rightField = fieldMode & 1;
  const auto left = [leftField](int n) { return zel::vc1::MacroblockRow(leftField, n); };
  const auto right = [rightField](int n) { return zel::vc1::MacroblockRow(rightField, n); };
  if (fieldMode != ZelVc1BothFrame) {
    zel::vc1::SmoothVertical(before, after, dest, 0, 16, left, right);
  } else {
    if (edgeMask & ZelVc1FirstHalf) zel::vc1::SmoothVertical(before, after, dest, 0, 8, left, right);
    if (edgeMask & ZelVc1SecondHalf) zel::vc1::SmoothVertical(before, after, dest, 8, 8, left, right);
  }
  return StatusOk;
}
