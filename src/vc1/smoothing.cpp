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
// row n of `dest`. Each side's two values of a line travel as one 32-bit word, the first value in its low
// half; the words of L lines give the lanes of x0 .. x3 by shifts, and the results go back the same way.
template <class BeforeRow, class AfterRow>
void SmoothVertical(Plane<std::int16_t> before, Plane<std::int16_t> after, Plane<std::uint8_t> dest, int first,
                    int count, BeforeRow beforeRow, AfterRow afterRow) {
  const auto word = [](const std::int16_t* p) {
    std::int16_t pair[2];
    std::memcpy(pair, p, sizeof pair);
    return std::int32_t(std::uint32_t(std::uint16_t(pair[0])) | std::uint32_t(std::uint16_t(pair[1])) << 16);
  };
  const auto put = [](std::int16_t* p, std::int32_t w) {
    const std::int16_t pair[2] = {std::int16_t(w), std::int16_t(w >> 16)};
    std::memcpy(p, pair, sizeof pair);
  };
  for (int n0 = first; n0 < first + count; n0 += L) {
    std::int16_t* beforeAt[L];
    std::int16_t* afterAt[L];
    V beforeWords, afterWords;
    for (int i = 0; i < L; ++i) {
      beforeAt[i] = before.Row(beforeRow(n0 + i));
      afterAt[i] = after.Row(afterRow(n0 + i));
      beforeWords.raw[i] = word(beforeAt[i]);
      afterWords.raw[i] = word(afterAt[i]);
    }
    const Line y =
        SmoothLines({(beforeWords << 16) >> 16, beforeWords >> 16, (afterWords << 16) >> 16, afterWords >> 16});
    // The stored values are the low 16 bits; the samples their clamps, y0 in the low byte of a line's word.
    const auto low = [](V v) { return (v << 16) >> 16; };
    const V newBefore = (y[0] & 0xFFFF) | (y[1] << 16), newAfter = (y[2] & 0xFFFF) | (y[3] << 16);
    const auto sample = [&](int k) { return Clamp(low(y[k]), Zero<V>(), Splat<V>(255)); };
    const V samples = sample(0) | (sample(1) << 8) | (sample(2) << 16) | (sample(3) << 24);
    std::uint8_t* to = dest.Row(n0) - 2;
    for (int i = 0; i < L; ++i, to += dest.step) {
      put(beforeAt[i], newBefore[i]);
      put(afterAt[i], newAfter[i]);
      const std::uint32_t s4 = std::uint32_t(samples[i]);
      const std::uint8_t bytes[4] = {std::uint8_t(s4), std::uint8_t(s4 >> 8), std::uint8_t(s4 >> 16),
                                     std::uint8_t(s4 >> 24)};
      std::memcpy(to, bytes, sizeof bytes);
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
