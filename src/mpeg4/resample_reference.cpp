// H.263 reference picture resampling (Annex P): the reference warped by four corner displacements into a
// picture of the current size, each sample a bilinear interpolation at half- or sixteenth-sample precision.
#include <zelvc/mpeg4.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using Wide = std::int64_t;

// a / d rounded to nearest, halves away from zero; d positive.
Wide DivRound(Wide a, Wide d) { return (a >= 0 ? a + d / 2 : a - d / 2) / d; }

// The smallest power of two not below n, as its log2.
int Log2Ceil(std::int32_t n) {
  int m = 0;
  while ((Wide(1) << m) < n) ++m;
  return m;
}

struct Reference {
  Plane<const std::uint8_t> plane;
  std::int32_t width, height;
  int fill;  // negative: the nearest edge sample stands for every one outside
};

// Positions in 1/2^s samples, any size: the four samples around them, edge-extended or filled, blended.
struct Interpolation {
  int s, round;

  std::uint8_t operator()(const Reference& ref, Wide u, Wide v) const {
    const Wide xi = u >> s, yi = v >> s;
    const int fx = int(u & ((1 << s) - 1)), fy = int(v & ((1 << s) - 1)), one = 1 << s;
    const auto at = [&](Wide x, Wide y) -> int {
      if (ref.fill < 0)
        return ref.plane.Row(
            std::ptrdiff_t(std::clamp<Wide>(y, 0, ref.height - 1)))[std::clamp<Wide>(x, 0, ref.width - 1)];
      if (x < 0 || y < 0 || x >= ref.width || y >= ref.height) return ref.fill;
      return ref.plane.Row(std::ptrdiff_t(y))[x];
    };
    const int s00 = at(xi, yi), s10 = at(xi + 1, yi), s01 = at(xi, yi + 1), s11 = at(xi + 1, yi + 1);
    const int sum = (one - fy) * (one * s00 + fx * (s10 - s00)) + fy * (one * s01 + fx * (s11 - s01)) +
                    (1 << (2 * s - 1)) - 1 + round;
    return std::uint8_t(sum >> (2 * s));
  }
};

struct Warp {
  Wide dx00, dy00, dx10, dy10, dx01, dy01, dx11, dy11;  // the corner displacements in 1/32 sample
  int m, n;                                             // log2 of the virtual width and height
};

// The displacements at the virtual corners (W', 0), (0, H'), (W', H') by linear extrapolation; in 64 bits the
// numerators are exact for every picture size.
void Extrapolate(const Warp& w, std::int32_t width, std::int32_t height, Wide& x10, Wide& y10, Wide& x01, Wide& y01,
                 Wide& x11, Wide& y11) {
  const Wide vw = Wide(1) << w.m, vh = Wide(1) << w.n, W = width, H = height;
  x10 = DivRound((W - vw) * w.dx00 + vw * w.dx10, W);
  y10 = DivRound((W - vw) * w.dy00 + vw * w.dy10, W);
  x01 = DivRound((H - vh) * w.dx00 + vh * w.dx01, H);
  y01 = DivRound((H - vh) * w.dy00 + vh * w.dy01, H);
  x11 = DivRound(((W - vw) * w.dx00 + vw * w.dx10) * (H - vh) + ((W - vw) * w.dx01 + vw * w.dx11) * vh, W * H);
  y11 = DivRound(((W - vw) * w.dy00 + vw * w.dy10) * (H - vh) + ((W - vw) * w.dy01 + vw * w.dy11) * vh, W * H);
}

// Samples n positions of a row whose numerators, start + x step for x < n, fit 31 bits: positions and
// coordinates in 32-bit lanes, the four samples fetched one by one at their coordinates clamped to the plane,
// then blended in lanes, a fill value standing in for each sample outside the plane.
class RowSampler {
 public:
  static constexpr int kChunk = 64;
  using V = simd::Vec<std::int32_t, simd::kLanes<std::int32_t>>;

  RowSampler(const Interpolation& sample, int shift) : s_(sample.s), shift_(shift) {
    const std::int32_t one = 1 << s_;
    bias_ = (1 << (2 * s_ - 1)) - 1 + sample.round;
    mask_ = one - 1;
  }

  // Positions (start + x step + 2^(shift - 1)) >> shift for x = 0..n - 1, n at most kChunk.
  void Place(std::int32_t startU, std::int32_t stepU, std::int32_t startV, std::int32_t stepV, int n) {
    using namespace simd;
    V lane;
    for (int i = 0; i < V::kN; ++i) lane.raw[i] = i;
    for (int i = 0; i < n; i += V::kN) {
      const V x = lane + std::int32_t(i);
      const V u = (Splat<V>(startU) + x * stepU) >> shift_, v = (Splat<V>(startV) + x * stepV) >> shift_;
      Store(x_ + i, u >> s_);
      Store(y_ + i, v >> s_);
      Store(fx_ + i, u & mask_);
      Store(fy_ + i, v & mask_);
    }
    n_ = n;
  }

  void Sample(const Reference& ref, std::uint8_t* dst) const {
    using namespace simd;
    alignas(32) std::uint32_t square[kChunk];
    alignas(32) std::uint8_t out[kChunk];
    const std::int32_t lastX = ref.width - 1, lastY = ref.height - 1;
    for (int i = 0; i < n_; ++i) {
      const std::int32_t x0 = std::clamp(x_[i], 0, lastX), x1 = std::clamp(x_[i] + 1, 0, lastX);
      const std::uint8_t* upper = ref.plane.Row(std::clamp(y_[i], 0, lastY));
      const std::uint8_t* lower = ref.plane.Row(std::clamp(y_[i] + 1, 0, lastY));
      square[i] = std::uint32_t(upper[x0] | upper[x1] << 8 | lower[x0] << 16) | std::uint32_t(lower[x1]) << 24;
    }
    const V fill = Splat<V>(ref.fill), zero = Zero<V>();
    const V width = Splat<V>(ref.width), height = Splat<V>(ref.height);
    const auto outside = [zero](V at, V size) { return (at < zero) | (at >= size); };
    for (int i = 0; i < n_; i += V::kN) {
      const V q = BitCast<std::int32_t>(Load<V::kN>(square + i));
      V s00 = q & 0xFF, s10 = (q >> 8) & 0xFF, s01 = (q >> 16) & 0xFF,
        s11 = BitCast<std::int32_t>(BitCast<std::uint32_t>(q) >> 24);
      if (ref.fill >= 0) {
        const V x = Load<V::kN>(x_ + i), y = Load<V::kN>(y_ + i), one = Splat<V>(1);
        const V left = outside(x, width), right = outside(x + one, width);
        const V top = outside(y, height), bottom = outside(y + one, height);
        s00 = Select(left | top, fill, s00);
        s10 = Select(right | top, fill, s10);
        s01 = Select(left | bottom, fill, s01);
        s11 = Select(right | bottom, fill, s11);
      }
      const V fx = Load<V::kN>(fx_ + i), fy = Load<V::kN>(fy_ + i);
      const V upper = (s00 << s_) + fx * (s10 - s00), lower = (s01 << s_) + fx * (s11 - s01);
      const V sample = ((upper << s_) + fy * (lower - upper) + bias_) >> (2 * s_);
      Store(out + i, ClampToBytes(SaturateToInt16(sample)));
    }
    std::memcpy(dst, out, std::size_t(n_));
  }

 private:
  int s_, shift_;
  std::int32_t bias_, mask_;
  int n_ = 0;
  alignas(32) std::int32_t x_[kChunk], y_[kChunk], fx_[kChunk], fy_[kChunk];
};

// One plane of the result: luma with chroma false, else a chroma plane of half the size.
void ResamplePlane(const Warp& w, std::int32_t width, std::int32_t height, const Interpolation& sample,
                   const Reference* refs, Plane<std::uint8_t>* outs, int planes, bool chroma) {
  Wide x10, y10, x01, y01, x11, y11;
  Extrapolate(w, width, height, x10, y10, x01, y01, x11, y11);
  const Wide vw = Wide(1) << w.m, vh = Wide(1) << w.n;
  const int k = w.m + 6 - sample.s;
  const Wide half = Wide(1) << (k - 1);
  const std::int32_t rows = chroma ? height / 2 : height, columns = chroma ? width / 2 : width;
  const Wide divisor = chroma ? vh : 2 * vh;
  RowSampler sampler(sample, k);
  for (std::int32_t y = 0; y < rows; ++y) {
    const Wide a = divisor - 1 - 2 * Wide(y), b = 2 * Wide(y) + 1;
    const Wide uL = DivRound(a * w.dx00 + b * x01, divisor), vL = DivRound(a * w.dy00 + b * y01, divisor);
    const Wide uR = DivRound(a * x10 + b * x11, divisor), vR = DivRound(a * y10 + b * y11, divisor);
    // The positions grow by a constant per sample; 64 bits hold them for every size.
    Wide u = (chroma ? vw * uL + uR - uL : 2 * vw * uL + uR - uL) + half;
    Wide v = (chroma ? vw * vL + 64 * vw * y + vR - vL : 2 * vw * (vL + 32 * Wide(y)) + vR - vL) + half;
    const Wide du = 64 * vw + 2 * (uR - uL), dv = 2 * (vR - vL);
    const auto fits = [](Wide n) { return n > -(Wide(1) << 30) && n < (Wide(1) << 30); };
    const Wide lastU = u + (columns - 1) * du, lastV = v + (columns - 1) * dv;
    if (fits(u) && fits(v) && fits(lastU) && fits(lastV) && fits(du * RowSampler::kChunk) &&
        fits(dv * RowSampler::kChunk)) {
      for (std::int32_t x = 0; x < columns; x += RowSampler::kChunk) {
        const int n = int(std::min<std::int32_t>(RowSampler::kChunk, columns - x));
        sampler.Place(std::int32_t(u + x * du), std::int32_t(du), std::int32_t(v + x * dv), std::int32_t(dv), n);
        for (int p = 0; p < planes; ++p) sampler.Sample(refs[p], outs[p].Row(y) + x);
      }
      continue;
    }
    for (std::int32_t x = 0; x < columns; ++x, u += du, v += dv) {
      const Wide pu = u >> k, pv = v >> k;
      for (int p = 0; p < planes; ++p) outs[p].Row(y)[x] = sample(refs[p], pu, pv);
    }
  }
}

bool EvenFromFour(Size size) {
  return size.width >= 4 && size.height >= 4 && size.width % 2 == 0 && size.height % 2 == 0;
}

}  // namespace
}  // namespace zel

ZelStatus zeliResample_H263_8u_P3R(const uint8_t* pSourceY, int32_t sourceStepY, Size sourceSize,
                                   const uint8_t* pSourceCb, int32_t sourceStepCb, const uint8_t* pSourceCr,
                                   int32_t sourceStepCr, uint8_t* pDestY, int32_t destStepY, Size destSize,
                                   uint8_t* pDestCb, int32_t destStepCb, uint8_t* pDestCr, int32_t destStepCr,
                                   const int16_t* pWarpParams, int32_t displacementAccuracy, int32_t roundingControl,
                                   int32_t fillMode, const int32_t* pFillColour) {
  using namespace zel;
  if (!pSourceY || !pSourceCb || !pSourceCr || !pDestY || !pDestCb || !pDestCr || !pWarpParams)
    return StatusNullPointer;
  if (!EvenFromFour(sourceSize) || !EvenFromFour(destSize)) return StatusBadSize;
  if (fillMode == ZelFillGiven && !pFillColour) return StatusNullPointer;

  int fill[3] = {-1, -1, -1};
  if (fillMode == ZelFillGiven) {
    for (int i = 0; i < 3; ++i) fill[i] = std::clamp(pFillColour[i], 0, 255);
    if (pFillColour[0] < 0) fill[0] = -1;
  } else if (fillMode == ZelFillBlack) {
    fill[0] = 16, fill[1] = fill[2] = 128;
  } else if (fillMode == ZelFillGrey) {
    fill[0] = fill[1] = fill[2] = 128;
  }
  if (fill[0] < 0) fill[1] = fill[2] = -1;

  const Wide WR = sourceSize.width, HR = sourceSize.height, W = destSize.width, H = destSize.height;
  const int16_t* p = pWarpParams;
  Warp w;
  w.dx00 = 16 * Wide(p[0]);
  w.dy00 = 16 * Wide(p[1]);
  w.dx10 = 16 * (Wide(p[0]) + p[2]) + 32 * (WR - W);
  w.dy10 = 16 * (Wide(p[1]) + p[3]);
  w.dx01 = 16 * (Wide(p[0]) + p[4]);
  w.dy01 = 16 * (Wide(p[1]) + p[5]) + 32 * (HR - H);
  w.dx11 = 16 * (Wide(p[0]) + p[2] + p[4] + p[6]) + 32 * (WR - W);
  w.dy11 = 16 * (Wide(p[1]) + p[3] + p[5] + p[7]) + 32 * (HR - H);
  w.m = Log2Ceil(destSize.width);
  w.n = Log2Ceil(destSize.height);
  const Interpolation sample{displacementAccuracy == 0 ? 1 : 4, roundingControl & 1};

  Reference luma{Plane<const uint8_t>::Bytes(pSourceY, sourceStepY), sourceSize.width, sourceSize.height, fill[0]};
  Plane<uint8_t> lumaOut = Plane<uint8_t>::Bytes(pDestY, destStepY);
  ResamplePlane(w, destSize.width, destSize.height, sample, &luma, &lumaOut, 1, false);

  const Reference chroma[2] = {
      {Plane<const uint8_t>::Bytes(pSourceCb, sourceStepCb), sourceSize.width / 2, sourceSize.height / 2, fill[1]},
      {Plane<const uint8_t>::Bytes(pSourceCr, sourceStepCr), sourceSize.width / 2, sourceSize.height / 2, fill[2]}};
  Plane<uint8_t> chromaOut[2] = {Plane<uint8_t>::Bytes(pDestCb, destStepCb),
                                 Plane<uint8_t>::Bytes(pDestCr, destStepCr)};
  ResamplePlane(w, destSize.width, destSize.height, sample, chroma, chromaOut, 2, true);
  return StatusOk;
}
