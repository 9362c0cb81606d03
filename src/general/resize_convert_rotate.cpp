#include <zelvc/general.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;
using Bytes16 = Vec<std::uint8_t, 16>;
using Lanes = Vec<std::int32_t, kLanes<std::int32_t>>;

constexpr int kBlockBytes = 32;  // holds whole output pairs for every factor: 4 * factor bytes each
constexpr int kChunkPairs = 32;  // output pairs reduced, converted and placed at a time
constexpr int kChunkPixels = 2 * kChunkPairs;

// ---- Reduction ----
//
// A block is 32 source bytes of one line, or their reduction. Reducing keeps the layout: the luma of output
// pixel c lands on byte 2 * factor * c + 1 of the line segment, the chroma pair of the output pair that
// starts at c on bytes 2 * factor * c (Cb) and + 2 (Cr). Shifts take bytes from further along the block, so
// every value needed stays inside its pair.
struct Block {
  Bytes16 lo, hi;
};

Block LoadBlock(const std::uint8_t* p) { return {Load<16>(p), Load<16>(p + 16)}; }
Block Avg(Block a, Block b) { return {AverageUp(a.lo, b.lo), AverageUp(a.hi, b.hi)}; }
template <int K>
Block Ahead(Block b) {
  if constexpr (K == 16)
    return {b.hi, Zero<Bytes16>()};
  else
    return {Slide<K>(b.lo, b.hi), Slide<K>(b.hi, Zero<Bytes16>())};
}
// Odd bytes from luma, even bytes from chroma.
Block Pick(Block luma, Block chroma) {
  const auto odd = BitCast<std::uint8_t>(Splat<Vec<std::uint16_t, 8>>(0xFF00));
  return {Select(odd, luma.lo, chroma.lo), Select(odd, luma.hi, chroma.hi)};
}

// Averaging, ISO-style rounded-up averages in a fixed order per factor (see the header).
template <int Factor>
Block Reduce(const std::array<const std::uint8_t*, 8>& lines, int offset) {
  const auto line = [&](int k) { return LoadBlock(lines[std::size_t(k)] + offset); };
  if constexpr (Factor == 2) {
    const auto reduce = [](Block l) { return Pick(Avg(l, Ahead<2>(l)), Avg(l, Ahead<4>(l))); };
    return Avg(reduce(line(0)), reduce(line(1)));
  } else if constexpr (Factor == 4) {
    const auto reduce = [](Block l) {
      const Block s = Avg(l, Ahead<4>(l));
      return Pick(Avg(s, Ahead<2>(s)), Avg(s, Ahead<8>(s)));
    };
    return Avg(Avg(reduce(line(0)), reduce(line(1))), Avg(reduce(line(2)), reduce(line(3))));
  } else {
    const Block v =
        Avg(Avg(Avg(line(0), line(1)), Avg(line(2), line(3))), Avg(Avg(line(4), line(5)), Avg(line(6), line(7))));
    const Block a = Avg(v, Ahead<8>(v));
    const Block b = Avg(a, Ahead<4>(a));
    return Pick(Avg(b, Ahead<2>(b)), Avg(b, Ahead<16>(b)));
  }
}

// Reduces `bytes` (a multiple of 4 * Factor) from `offset` into out; a block that would run past them is
// reduced from copies padded with zeros.
template <int Factor>
void ReduceRun(const std::array<const std::uint8_t*, 8>& lines, int offset, int bytes, std::uint8_t* out) {
  int done = 0;
  for (; done + kBlockBytes <= bytes; done += kBlockBytes) {
    const Block b = Reduce<Factor>(lines, offset + done);
    Store(out + done, b.lo);
    Store(out + done + 16, b.hi);
  }
  if (done == bytes) return;
  const int rest = bytes - done;
  std::uint8_t padded[Factor][kBlockBytes] = {};
  std::array<const std::uint8_t*, 8> copies{};
  for (int k = 0; k < Factor; ++k) {
    std::memcpy(padded[k], lines[std::size_t(k)] + offset + done, std::size_t(rest));
    copies[std::size_t(k)] = padded[k];
  }
  std::uint8_t block[kBlockBytes];
  const Block b = Reduce<Factor>(copies, 0);
  Store(block, b.lo);
  Store(block + 16, b.hi);
  std::memcpy(out + done, block, std::size_t(rest));
}

// ---- Colour conversion ----

// ITU-R BT.601 limited range to RGB565 or RGB555, coefficients scaled by 1024, truncating to 5 or 6 bits.
template <class V>
V ToRgb(V luma, V cb, V cr, bool rgb555) {
  const V y = luma * 1192 - 19072, u = cb - 128, v = cr - 128;
  const V zero = Zero<V>(), five = Splat<V>(31);
  const V r = Clamp((y + v * 1634) >> 13, zero, five);
  const V b = Clamp((y + u * 2065) >> 13, zero, five);
  const V g = y - u * 401 - v * 833;
  if (rgb555) return (r << 10) | (Clamp(g >> 13, zero, five) << 5) | b;
  return (r << 11) | (Clamp(g >> 12, zero, Splat<V>(63)) << 5) | b;
}

// Lanes of 0..65535 as 16-bit pixels.
template <int N>
Vec<std::uint16_t, N> Narrow(Vec<std::int32_t, N> v) {
  return BitCast<std::uint16_t>(SaturateToInt16(v - 32768)) ^ Splat<Vec<std::uint16_t, N>>(0x8000);
}

// ---- Placement ----

struct Output {
  std::uint16_t* origin;
  std::ptrdiff_t step;  // pixels
  int wo, ho, rotation;

  void Put(int c, int r, std::uint16_t pixel) const {
    int line = r, column = c;
    if (rotation == 1) line = wo - 1 - c, column = r;
    if (rotation == 2) line = c, column = ho - 1 - r;
    if (rotation == 3) line = ho - 1 - r, column = wo - 1 - c;
    std::memcpy(origin + line * step + column, &pixel, sizeof pixel);
  }
  // Pixels c0.. of output line r.
  void PutRun(int c0, int r, const std::uint16_t* pixels, int n) const {
    if (rotation == 0) {
      std::memcpy(origin + r * step + c0, pixels, 2 * std::size_t(n));
      return;
    }
    for (int i = 0; i < n; ++i) Put(c0 + i, r, pixels[i]);
  }
};

// ---- Kernels ----

// Output line r, pairs first, then a lone last pixel when wo is odd.
template <int Factor, bool Averaging>
void ResizeLine(Plane<const std::uint8_t> src, const Output& out, int r, bool rgb555) {
  std::array<const std::uint8_t*, 8> lines{};
  for (int k = 0; k < (Averaging ? Factor : 1); ++k) lines[std::size_t(k)] = src.Row(Factor * r + k);
  const int pairs = out.wo / 2;
  constexpr int kPairBytes = 4 * Factor;
  for (int p0 = 0; p0 < pairs; p0 += kChunkPairs) {
    const int n = std::min(kChunkPairs, pairs - p0);
    std::uint8_t reduced[kChunkPairs * kPairBytes];
    const std::uint8_t* segment = lines[0] + p0 * kPairBytes;
    if constexpr (Averaging) {
      ReduceRun<Factor>(lines, p0 * kPairBytes, n * kPairBytes, reduced);
      segment = reduced;
    }
    alignas(32) std::int32_t luma[kChunkPixels], cb[kChunkPixels], cr[kChunkPixels];
    for (int i = 0; i < 2 * n; ++i) {
      const std::uint8_t* pair = segment + (i / 2) * kPairBytes;
      luma[i] = segment[2 * Factor * i + 1];
      cb[i] = pair[0];
      cr[i] = pair[2];
    }
    alignas(32) std::uint16_t pixels[kChunkPixels];
    for (int i = 0; i < 2 * n; i += Lanes::kN) {
      const Lanes rgb = ToRgb(Load<Lanes::kN>(luma + i), Load<Lanes::kN>(cb + i), Load<Lanes::kN>(cr + i), rgb555);
      Store(pixels + i, Narrow(rgb));
    }
    out.PutRun(2 * p0, r, pixels, 2 * n);
  }
  if (out.wo % 2 == 0) return;

  // The lone last pixel: its own chroma, and sums in place of pairwise averages from factor 4 on.
  const int x = 2 * Factor * (out.wo - 1);
  const auto y = [&](int line, int k) { return int(lines[std::size_t(line)][x + 2 * k + 1]); };
  const auto ch = [&](int line, int k, int part) { return int(lines[std::size_t(line)][x + 4 * k + part]); };
  int l = y(0, 0), u = ch(0, 0, 0), v = ch(0, 0, 2);
  if constexpr (Averaging && Factor == 2) {
    const auto avg = [](int a, int b) { return (a + b + 1) >> 1; };
    l = avg(avg(y(0, 0), y(0, 1)), avg(y(1, 0), y(1, 1)));
    u = avg(ch(0, 0, 0), ch(1, 0, 0));
    v = avg(ch(0, 0, 2), ch(1, 0, 2));
  } else if constexpr (Averaging) {
    // Per line: luma (sum + Factor / 2) / Factor; chroma the rounded mean of its Factor / 2 pairs.
    const auto lineMean = [&](int line, auto value, int count) {
      int sum = count / 2;
      for (int k = 0; k < count; ++k) sum += value(line, k);
      return count == 2 ? sum >> 1 : count == 4 ? sum >> 2 : sum >> 3;
    };
    int sums[3] = {Factor / 2, Factor / 2, Factor / 2};
    for (int line = 0; line < Factor; ++line) {
      sums[0] += lineMean(line, y, Factor);
      sums[1] += lineMean(
          line, [&](int li, int k) { return ch(li, k, 0); }, Factor / 2);
      sums[2] += lineMean(
          line, [&](int li, int k) { return ch(li, k, 2); }, Factor / 2);
    }
    const int shift = Factor == 4 ? 2 : 3;
    l = sums[0] >> shift, u = sums[1] >> shift, v = sums[2] >> shift;
  }
  using One = Vec<std::int32_t, 1>;
  const One rgb = ToRgb(Splat<One>(l), Splat<One>(u), Splat<One>(v), rgb555);
  out.Put(out.wo - 1, r, std::uint16_t(rgb[0]));
}

template <int Factor, bool Averaging>
void Resize(Plane<const std::uint8_t> src, const Output& out, bool rgb555) {
  for (int r = 0; r < out.ho; ++r) ResizeLine<Factor, Averaging>(src, out, r, rgb555);
}

using ResizeKernel = void (*)(Plane<const std::uint8_t>, const Output&, bool);

// Indexed by (factor 2, 4, 8) * 2 + averaging.
constexpr auto kResizers = KernelTable<6>([]<int I> { return ResizeKernel(&Resize<2 << (I / 2), I % 2 == 1>); });

}  // namespace
}  // namespace zel

ZelStatus zeliResizeCCRotate_8u_C2R(const uint8_t* pSrc, int32_t srcStep, Size size, uint16_t* pDst, int32_t dstStep,
                                    int32_t factor, int32_t interpolation, int32_t rgb555, int32_t rotation) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (factor > size.width || factor > size.height) return StatusBadSize;
  if (factor != 2 && factor != 4 && factor != 8) return StatusBadFactor;
  if (interpolation != ZelResizeDecimate && interpolation != ZelResizeAverage) return StatusBadInterpolation;
  if (rotation < 0 || rotation > 3) return StatusBadMode;
  const zel::Output out{pDst, dstStep / 2, size.width / factor, size.height / factor, rotation};
  const int factorIndex = factor == 2 ? 0 : factor == 4 ? 1 : 2;
  zel::kResizers[std::size_t(2 * factorIndex + (interpolation == ZelResizeAverage))](
      zel::Plane<const std::uint8_t>::Bytes(pSrc, srcStep), out, rgb555 != 0);
  return (size.width | size.height) & 1 ? WarningOddSize : StatusOk;
}
