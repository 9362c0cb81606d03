// The global motion vector of a GMC macroblock and the sprite brightness change (ISO/IEC 14496-2 7.8.5,
// 7.8.7).
#include <zelvc/mpeg4.h>

#include <algorithm>

#include "frame/plane.hpp"
#include "mpeg4/warp_record.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// The sum over the 16x16 macroblock at (mbX, mbY) of the affine position in 1/s samples, in wrapping
// 32-bit arithmetic.
std::int32_t SumOfPositions(std::int32_t mbX, std::int32_t mbY, std::int32_t column, std::int32_t row,
                            std::int32_t rounding, std::int32_t shift) {
  using V = Vec < std::int32_t, kLanes<std::int32_t><16 ? kLanes<std::int32_t> : 16>;
  V lane;
  for (int i = 0; i < V::kN; ++i) lane.raw[i] = i;
  const int down = std::clamp(shift, 0, 31);  // a 32-bit value shifted down by 31 or more leaves its sign
  V sum = Zero<V>();
  for (int v = 0; v < 16; ++v) {
    const std::int32_t start = column * mbX + row * (mbY + v) + rounding;
    for (int u = 0; u < 16; u += V::kN) sum += (Splat<V>(start) + (lane + std::int32_t(u)) * column) >> down;
  }
  return ReduceAdd(sum);
}

std::int16_t Clamped(std::int32_t v, const Mpeg4WarpRecord& w) {
  return std::int16_t(std::clamp(v, w.minVector, std::max(w.minVector, w.maxVector)));
}

ZelStatus GlobalVector(std::int32_t mbX, std::int32_t mbY, MotionVector* vector, const std::uint8_t* buffer) {
  if (!buffer || !vector) return StatusNullPointer;
  const Mpeg4WarpRecord& w = RecordIn(buffer);
  if (!IsWarpRecord(w) || w.numPoints == 4) return StatusWrongRecord;
  if (w.numPoints == 0) {
    *vector = {0, 0};
    return StatusOk;
  }
  const std::int32_t qs = w.quarterSample & 1;
  std::int32_t vx, vy;
  if (w.numPoints == 1) {
    vx = std::int16_t(w.p0[0] >> (3 - qs));
    vy = std::int16_t(w.p0[1] >> (3 - qs));
  } else {
    const std::int32_t accuracy = w.accuracy & 3, rho = 3 - accuracy, s = 2 << accuracy;
    const std::int32_t sx = 256 * ((w.p0[0] >> rho) - s * mbX) - w.macroblockColumnSum +
                            SumOfPositions(mbX, mbY, w.columnStepX, w.rowStepX, w.affineRounding, w.affineShift);
    const std::int32_t sy = 256 * ((w.p0[1] >> rho) - s * mbY) - w.macroblockColumnSum +
                            SumOfPositions(mbX, mbY, w.columnStepY, w.rowStepY, w.affineRounding, w.affineShift);
    const std::int32_t n = 8 + accuracy - qs;
    const auto rounded = [n](std::int32_t sum) { return (sum - (sum < 0) + (1 << (n - 1))) >> n; };
    vx = rounded(sx);
    vy = rounded(sy);
  }
  *vector = {Clamped(vx, w), Clamped(vy, w)};
  return StatusOk;
}

// (p F + 520) >> 10 in 16-bit lanes, F being -123..17899: with p F = 1024 q + r, the high half of
// (64 p) F is q, and r, the low 10 bits of the low half of p F, carries one more from 504 on.
void Brighten(Plane<std::uint8_t> sprite, std::int32_t width, std::int32_t height, std::int32_t factor) {
  constexpr int kN = kLanes<std::int16_t>;
  using V = Vec<std::int16_t, kN>;
  const std::int32_t f = (factor * 1024 + (factor < 0 ? -50 : 50)) / 100 + 1024;
  const V weight = Splat<V>(std::int16_t(f));
  const auto scaled = [f](int p) { return std::uint8_t(std::clamp((p * f + 520) >> 10, 0, 255)); };
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = sprite.Row(y);
    std::int32_t x = 0;
    for (; width - x >= kN; x += kN) {
      const V p = Widen<std::int16_t>(Load<kN>(row + x));
      const V quotient = MulHigh(p << 6, weight);
      const V carry = (p * weight & std::int16_t(1023)) >= Splat<V>(504);
      Store(row + x, ClampToBytes(quotient - carry));
    }
    for (; x < width; ++x) row[x] = scaled(row[x]);
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliCalcGlobalMV_MPEG4(int32_t mbX, int32_t mbY, MotionVector* pVector, const uint8_t* pSpecBuffer) {
  return zel::GlobalVector(mbX, mbY, pVector, pSpecBuffer);
}

ZelStatus zeliChangeSpriteBrightness_MPEG4_8u_C1IR(uint8_t* pSprite, int32_t spriteStep, int32_t width, int32_t height,
                                                   int32_t factor) {
  if (!pSprite) return StatusNullPointer;
  if (factor < -112 || factor > 1648) return StatusOutOfRange;
  if (factor != 0) zel::Brighten(zel::Plane<uint8_t>::Bytes(pSprite, spriteStep), width, height, factor);
  return StatusOk;
}
