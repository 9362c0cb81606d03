// H.263 spatial scalability (Annex O): factor-2 up- and down-sampling of pictures and blocks, and the
// interpolated reference in both directions or one.
#include <zelvc/mpeg4.h>

#include <algorithm>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;
using Bytes = Plane<const std::uint8_t>;
using Out = Plane<std::uint8_t>;

// Calls f(x) for chunks of N columns covering the interior columns 1..width - 2, the last chunk moved back to
// end at width - 2 (it recomputes some columns with the same values); false if the interior is narrower than N.
template <int N, class F>
bool ForInterior(std::int32_t width, F f) {
  if (width - 2 < N) return false;
  for (std::int32_t x = 1;; x += N) {
    if (width - 1 - x <= N) {
      f(width - 1 - N);
      return true;
    }
    f(x);
  }
}

// A row of width columns: chunk<N>(x) over the interior in chunks of N columns, or of 8 where the interior is
// narrower, and scalar(j) on the two edge columns; a row with an interior narrower than 8 is all scalar.
template <int N, class Chunk, class Scalar>
void ForColumns(std::int32_t width, Chunk chunk, Scalar scalar) {
  if (ForInterior<N>(width, [&](std::int32_t x) { chunk.template operator()<N>(x); }) ||
      ForInterior<8>(width, [&](std::int32_t x) { chunk.template operator()<8>(x); })) {
    scalar(0);
    scalar(width - 1);
  } else {
    for (std::int32_t j = 0; j < width; ++j) scalar(j);
  }
}

// (3 a + b + 2) >> 2 in bytes: a + ((b - a) + 2) / 4 rounded down is the rounded-up mean of a and the
// rounded-down mean of a and b.
template <class V>
V ThreeToOne(V a, V b) {
  return AverageUp(a, AverageDown(a, b));
}

// ---- Upsampling of 8-bit regions: weights 9, 3, 3, 1 ----

struct Upsampling {
  Bytes src;
  std::int32_t width, height;
  std::int16_t fill;  // -1: the nearest region sample stands for every one outside
  std::int16_t round;

  int At(std::int32_t i, std::int32_t j) const {
    if (fill < 0) return src.Row(std::clamp(i, 0, height - 1))[std::clamp(j, 0, width - 1)];
    return i < 0 || i >= height || j < 0 || j >= width ? fill : src.Row(i)[j];
  }

  std::uint8_t Sample(std::int32_t i, std::int32_t j, int a, int b) const {
    const std::int32_t ni = a ? i + 1 : i - 1, nj = b ? j + 1 : j - 1;
    return std::uint8_t((9 * At(i, j) + 3 * At(i, nj) + 3 * At(ni, j) + At(ni, nj) + 7 + round) >> 4);
  }

  // The horizontal sums 3 s[j] + s[j - 1] and 3 s[j] + s[j + 1] of row i at columns x..x + N - 1.
  template <int N>
  void Sums(std::int32_t i, std::int32_t x, Vec<std::int16_t, N>& left, Vec<std::int16_t, N>& right) const {
    using V = Vec<std::int16_t, N>;
    if (fill >= 0 && (i < 0 || i >= height)) {
      left = right = Splat<V>(std::int16_t(4 * fill));
      return;
    }
    const std::uint8_t* row = src.Row(std::clamp(i, 0, height - 1)) + x;
    const V mid = Widen<std::int16_t>(Load<N>(row)) * std::int16_t(3);
    left = mid + Widen<std::int16_t>(Load<N>(row - 1));
    right = mid + Widen<std::int16_t>(Load<N>(row + 1));
  }

  // Output rows 2i..2i + 2 Rows - 1 (source rows i..i + Rows - 1) at columns 2x..2x + 2N - 1.
  template <int N, int Rows>
  void Chunk(std::int32_t i, std::int32_t x, Out dst) const {
    using V = Vec<std::int16_t, N>;
    V left[Rows + 2], right[Rows + 2];  // sums of rows i - 1..i + Rows
    for (int r = 0; r < Rows + 2; ++r) Sums<N>(i - 1 + r, x, left[r], right[r]);
    // Each output pair (even, odd column) is at most 255: as one 16-bit lane it is the two bytes in order.
    const V nearer = Splat<V>(std::int16_t(7 + round));
    for (int r = 1; r <= Rows; ++r) {
      const V evenBase = left[r] * std::int16_t(3) + nearer, oddBase = right[r] * std::int16_t(3) + nearer;
      for (int side = -1; side <= 1; side += 2) {
        const V even = (evenBase + left[r + side]) >> 4, odd = (oddBase + right[r + side]) >> 4;
        Store(dst.Row(2 * std::ptrdiff_t(i + r - 1) + (side > 0)) + 2 * std::ptrdiff_t(x),
              BitCast<std::uint8_t>(even | (odd << 8)));
      }
    }
  }

  template <int Rows>
  void Band(std::int32_t i, Out dst) const {
    constexpr int kN = kLanes<std::int16_t>;
    const auto scalar = [&](std::int32_t j) {
      for (int r = 0; r < Rows; ++r)
        for (int a = 0; a < 2; ++a)
          for (int b = 0; b < 2; ++b)
            dst.Row(2 * std::ptrdiff_t(i + r) + a)[2 * std::ptrdiff_t(j) + b] = Sample(i + r, j, a, b);
    };
    const auto chunk = [&]<int N>(std::int32_t x) { Chunk<N, Rows>(i, x, dst); };
    ForColumns<kN>(width, chunk, scalar);
  }

  // Bands of source rows share the horizontal sums of their rows; heights are even.
  void Run(Out dst) const {
    std::int32_t i = 0;
    for (; height - i >= 4; i += 4) Band<4>(i, dst);
    if (i < height) Band<2>(i, dst);
  }
};

// ---- Downsampling of 8-bit regions: 2 x 2 means ----

void Downsample(Bytes src, std::int32_t width, std::int32_t height, Out dst, int round) {
  constexpr int kN = kLanes<std::int16_t>;
  using Pairs = Vec<std::int8_t, 2 * kN>;
  const Pairs ones = Splat<Pairs>(1);
  const std::int32_t outWidth = width / 2;
  for (std::int32_t i = 0; i < height / 2 + height % 2; ++i) {
    // An odd height pairs the last row with itself.
    const std::uint8_t* upper = src.Row(2 * i);
    const std::uint8_t* lower = src.Row(std::min(2 * i + 1, height - 1));
    std::uint8_t* out = dst.Row(i);
    std::int32_t j = 0;
    for (; j + kN <= outWidth; j += kN) {
      const auto sums =
          MulAddBytePairs(Load<2 * kN>(upper + 2 * j), ones) + MulAddBytePairs(Load<2 * kN>(lower + 2 * j), ones);
      Store(out + j, ClampToBytes((sums + std::int16_t(1 + round)) >> 2));
    }
    for (; j < outWidth; ++j)
      out[j] = std::uint8_t((upper[2 * j] + upper[2 * j + 1] + lower[2 * j] + lower[2 * j + 1] + 1 + round) >> 2);
  }
}

// ---- 16-bit blocks ----

// 8x8 up to 16x16, weights 9, 3, 3, 1 with the edges repeated, divided by 16 toward zero; the corners keep
// the corner samples.
void Upsample8x8(Plane<const std::int16_t> src, Plane<std::int16_t> dst) {
  using V = Vec<std::int32_t, 4>;
  // Each row with its end samples repeated once: columns -1..8.
  std::int32_t rows[8][12];
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      std::int16_t v;
      std::memcpy(&v, src.Row(i) + j, sizeof v);
      rows[i][j + 1] = v;
    }
    rows[i][0] = rows[i][1];
    rows[i][9] = rows[i][8];
  }
  const auto sums = [&](int i, int x, V& left, V& right) {
    const std::int32_t* r = rows[std::clamp(i, 0, 7)] + 1 + x;
    const V mid = Load<4>(r) * 3;
    left = mid + Load<4>(r - 1);
    right = mid + Load<4>(r + 1);
  };
  for (int i = 0; i < 8; ++i) {
    for (int x = 0; x < 8; x += 4) {
      V left, right, aboveLeft, aboveRight, belowLeft, belowRight;
      sums(i, x, left, right);
      sums(i - 1, x, aboveLeft, aboveRight);
      sums(i + 1, x, belowLeft, belowRight);
      const auto put = [&](int row, V nearLeft, V nearRight) {
        const V even = DivideByPowerOfTwo(left * 3 + nearLeft + 8, 4),
                odd = DivideByPowerOfTwo(right * 3 + nearRight + 8, 4);
        std::int16_t* to = dst.Row(row) + 2 * x;
        Store(to, Truncate<std::int16_t>(InterleaveLower(even, odd)));
        Store(to + 4, Truncate<std::int16_t>(InterleaveUpper(even, odd)));
      };
      put(2 * i, aboveLeft, aboveRight);
      put(2 * i + 1, belowLeft, belowRight);
    }
  }
  for (int corner = 0; corner < 4; ++corner) {
    const int i = corner / 2 * 7, j = corner % 2 * 7;
    const std::int16_t v = std::int16_t(rows[i][j + 1]);
    std::memcpy(dst.Row(i * 15 / 7) + j * 15 / 7, &v, sizeof v);
  }
}

// 16x16 down to 8x8: the sum of each 2 x 2 square plus 2, wrapped to 16 bits, shifted down by 2.
void Downsample16x16(Plane<const std::int16_t> src, Plane<std::int16_t> dst) {
  using V = Vec<std::int16_t, 8>;
  const V ones = Splat<V>(1);
  for (int i = 0; i < 8; ++i) {
    for (int x = 0; x < 16; x += 8) {
      const auto sums =
          MulAddPairs(Load<8>(src.Row(2 * i) + x), ones) + MulAddPairs(Load<8>(src.Row(2 * i + 1) + x), ones);
      Store(dst.Row(i) + x / 2, Truncate<std::int16_t>(sums + 2) >> 2);
    }
  }
}

// ---- Interpolation in one direction: (3 s + neighbour + 2) >> 2 ----

// Calls f.template operator()<N>(x) for columns x..x + N - 1 covering 0..width - 1, widest strips first.
template <class F>
void ForStrips(std::int32_t width, F f) {
  std::int32_t x = 0;
  for (; width - x >= kRegisterBytes; x += kRegisterBytes) f.template operator()<kRegisterBytes>(x);
  for (; width - x >= 8; x += 8) f.template operator()<8>(x);
  for (; x < width; ++x) f.template operator()<1>(x);
}

void InterpolateVertically(Bytes src, std::int32_t width, std::int32_t height, Out dst) {
  const auto copy = [&](std::ptrdiff_t to, std::int32_t from) {
    ForStrips(width, [&]<int N>(std::int32_t x) { Store(dst.Row(to) + x, Load<N>(src.Row(from) + x)); });
  };
  copy(0, 0);
  for (std::int32_t i = 0; i + 1 < height; ++i) {
    ForStrips(width, [&]<int N>(std::int32_t x) {
      const auto upper = Load<N>(src.Row(i) + x), lower = Load<N>(src.Row(i + 1) + x);
      Store(dst.Row(2 * std::ptrdiff_t(i) + 1) + x, ThreeToOne(upper, lower));
      Store(dst.Row(2 * std::ptrdiff_t(i) + 2) + x, ThreeToOne(lower, upper));
    });
  }
  copy(2 * std::ptrdiff_t(height) - 1, height - 1);
}

void InterpolateHorizontally(Bytes src, std::int32_t width, std::int32_t height, Out dst) {
  constexpr int kN = kRegisterBytes / 2;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::uint8_t* row = src.Row(i);
    std::uint8_t* out = dst.Row(i);
    const auto scalar = [&](std::int32_t j) {
      const int s = row[j], before = row[std::max(j - 1, 0)], after = row[std::min(j + 1, width - 1)];
      out[2 * std::ptrdiff_t(j)] = std::uint8_t((3 * s + before + 2) >> 2);
      out[2 * std::ptrdiff_t(j) + 1] = std::uint8_t((3 * s + after + 2) >> 2);
    };
    const auto chunk = [&]<int N>(std::int32_t x) {
      const auto mid = Load<N>(row + x);
      const auto even = ThreeToOne(mid, Load<N>(row + x - 1)), odd = ThreeToOne(mid, Load<N>(row + x + 1));
      Store(out + 2 * std::ptrdiff_t(x), InterleaveLower(even, odd));
      Store(out + 2 * std::ptrdiff_t(x) + N, InterleaveUpper(even, odd));
    };
    ForColumns<kN>(width, chunk, scalar);
  }
}

bool EvenFromFour(Size size) {
  return size.width >= 4 && size.height >= 4 && size.width % 2 == 0 && size.height % 2 == 0;
}

}  // namespace
}  // namespace zel

ZelStatus zeliUpsampleFour_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size, uint8_t* pDest,
                                       int32_t destStep, int32_t roundingControl, int32_t fillValue) {
  if (!pSource || !pDest) return StatusNullPointer;
  if (size.width < 4 || size.width % 2) return StatusBadSize;
  if (size.height < 4 || size.height % 2) return StatusBadSize;
  const zel::Upsampling up{zel::Bytes::Bytes(pSource, sourceStep), size.width, size.height,
                           std::int16_t(fillValue < 0 ? -1 : std::min(fillValue, 255)),
                           std::int16_t(roundingControl & 1)};
  up.Run(zel::Out::Bytes(pDest, destStep));
  return StatusOk;
}

ZelStatus zeliUpsampleFour8x8_H263_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                           int32_t destStep) {
  if (!pSource || !pDest) return StatusNullPointer;
  zel::Upsample8x8(zel::Plane<const int16_t>::Bytes(pSource, sourceStep), zel::Plane<int16_t>::Bytes(pDest, destStep));
  return StatusOk;
}

ZelStatus zeliDownsampleFour_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size, uint8_t* pDest,
                                         int32_t destStep, int32_t roundingControl) {
  if (!pSource || !pDest) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusBadSize;
  zel::Downsample(zel::Bytes::Bytes(pSource, sourceStep), size.width, size.height, zel::Out::Bytes(pDest, destStep),
                  roundingControl & 1);
  return StatusOk;
}

ZelStatus zeliDownsampleFour16x16_H263_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                               int32_t destStep) {
  if (!pSource || !pDest) return StatusNullPointer;
  zel::Downsample16x16(zel::Plane<const int16_t>::Bytes(pSource, sourceStep),
                       zel::Plane<int16_t>::Bytes(pDest, destStep));
  return StatusOk;
}

ZelStatus zeliSpatialInterpolation_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size, uint8_t* pDest,
                                               int32_t destStep, int32_t interpolationMode) {
  if (!pSource || !pDest) return StatusNullPointer;
  if (!zel::EvenFromFour(size)) return StatusBadSize;
  const auto src = zel::Bytes::Bytes(pSource, sourceStep);
  const auto dst = zel::Out::Bytes(pDest, destStep);
  if (interpolationMode == ZelInterpolateBoth)
    zel::Upsampling{src, size.width, size.height, -1, 1}.Run(dst);
  else if (interpolationMode == ZelInterpolateVertical)
    zel::InterpolateVertically(src, size.width, size.height, dst);
  else
    zel::InterpolateHorizontally(src, size.width, size.height, dst);
  return StatusOk;
}
