// The MPEG-4 deringing post-filter (ISO/IEC 14496-2 F.3.2): per-block thresholds of a macroblock, then a
// (1 2 1) smoothing of the samples whose 3x3 neighbourhood lies wholly on one side of the threshold, each
// change limited to half the quantiser.
#include <zelvc/general.h>
#include <zelvc/mpeg4.h>

#include <algorithm>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// The smallest and largest sample of a block. The threshold is their midpoint, rounded up: 10 and
// 21 give 16.
struct Extremes {
  int low, high;
  int Threshold() const { return (high + low + 1) >> 1; }
  int Range() const { return high - low; }
};

Extremes BlockExtremes(Plane<const std::uint8_t> block) {
  using V = Vec<std::uint8_t, 8>;
  // The rows are folded into eight column extremes first, and the columns are reduced to one pair
  // afterwards.
  V low = Load<8>(block.Row(0)), high = low;
  for (int r = 1; r < 8; ++r) {
    const V row = Load<8>(block.Row(r));
    low = Min(low, row);
    high = Max(high, row);
  }
  Extremes e{255, 0};
  for (int i = 0; i < 8; ++i) e = {std::min<int>(e.low, low[i]), std::max<int>(e.high, high[i])};
  return e;
}

// Fills out[0..3] for the luma blocks in raster order, out[4] for Cb and out[5] for Cr. The chroma
// thresholds are plain midpoints; the luma ones also depend on the widest range among the four
// blocks.
void Thresholds(Plane<const std::uint8_t> y, Plane<const std::uint8_t> cb, Plane<const std::uint8_t> cr,
                std::int32_t* out) {
  const Extremes luma[4] = {BlockExtremes(y), BlockExtremes(y.At(8, 0)), BlockExtremes(y.At(0, 8)),
                            BlockExtremes(y.At(8, 8))};
  out[4] = BlockExtremes(cb).Threshold();
  out[5] = BlockExtremes(cr).Threshold();
  // The comparison is strict, so the first of several equally wide blocks is kept.
  int widest = 0;
  for (int k = 1; k < 4; ++k)
    if (luma[k].Range() > luma[widest].Range()) widest = k;
  const int maxRange = luma[widest].Range();
  for (int k = 0; k < 4; ++k) {
    // A macroblock whose luma ranges all stay below 16 gets threshold 0. No sample lies below
    // that, so Smooth finds each neighbourhood uniform and filters every sample.
    out[k] = maxRange < 16 ? 0 : luma[k].Threshold();
    // A quiet block beside a strong edge borrows the threshold of the widest block: with ranges
    // 100 and 20, the second block takes the first one's midpoint.
    if (maxRange >= 64 && luma[k].Range() < 32) out[k] = luma[widest].Threshold();
  }
}

// Reads a 10x10 area, one sample beyond the block on each side, so that border must be readable.
// All source rows are loaded before the first store, so writing dst cannot disturb the inputs of
// this call.
void Smooth(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, std::int32_t qp, std::int32_t threshold) {
  using V = Vec<std::int16_t, 8>;
  // Samples are 0..255: a threshold above 255 puts every sample below it, one of 0 or less none.
  const V level = Splat<V>(std::int16_t(std::clamp(threshold, 0, 256)));
  const V limit = Splat<V>(std::int16_t(qp >> 1));
  // For rows -1..8: the samples of columns 0..7, their (1 2 1) sums over columns -1..8, and the number of
  // samples below the threshold among columns c - 1..c + 1, negated.
  V centre[10], across[10], below[10];
  for (int r = 0; r < 10; ++r) {
    const std::uint8_t* row = src.Row(r - 1);
    const V left = Widen<std::int16_t>(Load<8>(row - 1)), mid = Widen<std::int16_t>(Load<8>(row));
    const V right = Widen<std::int16_t>(Load<8>(row + 1));
    centre[r] = mid;
    across[r] = left + (mid << 1) + right;
    // A true comparison is -1 in each lane, so adding three of them counts downward from 0 to -3.
    below[r] = (level > left) + (level > mid) + (level > right);
  }
  for (int r = 0; r < 8; ++r) {
    const V count = below[r] + below[r + 1] + below[r + 2];
    // 0 means that none of the nine samples is below the threshold, -9 that all are. Any other
    // count means an edge crosses the neighbourhood, and the sample is kept as it is.
    const V uniform = (count == Zero<V>()) | (count == Splat<V>(-9));
    const V s = centre[r + 1];
    // The weights add up to 16, so the sum is at most 16 * 255 + 8 = 4088 and fits 16 bits.
    const V f = (across[r] + (across[r + 1] << 1) + across[r + 2] + std::int16_t(8)) >> 4;
    // With qp 10 the limit is 5: a sample of 100 whose filtered value is 90 becomes 95.
    Store(dst.Row(r), ClampToBytes(Select(uniform, Clamp(f, s - limit, s + limit), s)));
  }
}

}  // namespace
}  // namespace zel

// Needs a 16x16 luma area and one 8x8 block of each chroma plane, and writes six thresholds.
ZelStatus zeliFilterDeringingThreshold_MPEG4_8u_P3R(const uint8_t* pSourceY, int32_t sourceStepY,
                                                    const uint8_t* pSourceCb, int32_t sourceStepCb,
                                                    const uint8_t* pSourceCr, int32_t sourceStepCr,
                                                    int32_t* pBlockThresholds) {
  if (!pSourceY || !pSourceCb || !pSourceCr || !pBlockThresholds) return StatusNullPointer;
  using zel::Plane;
  zel::Thresholds(Plane<const uint8_t>::Bytes(pSourceY, sourceStepY),
                  Plane<const uint8_t>::Bytes(pSourceCb, sourceStepCb),
                  Plane<const uint8_t>::Bytes(pSourceCr, sourceStepCr), pBlockThresholds);
  return StatusOk;
}

ZelStatus zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                    int32_t destStep, int32_t qp, int32_t threshold) {
  if (!pSource || !pDest) return StatusNullPointer;
  if (qp < 1 || qp > 31) return StatusBadQuant;
  // The change limit qp >> 1 is 0 here, so filtering would return the source; a copy gives the
  // same result without reading the border.
  if (qp == 1) {
    zeliCopy8x8_8u_C1R(pSource, sourceStep, pDest, destStep);
    return StatusOk;
  }
  zel::Smooth(zel::Plane<const uint8_t>::Bytes(pSource, sourceStep), zel::Plane<uint8_t>::Bytes(pDest, destStep), qp,
              threshold);
  return StatusOk;
}
