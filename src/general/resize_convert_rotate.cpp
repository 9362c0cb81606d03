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

// Averaging: rounded-up averages in the fixed order of each factor (see the header).
template <int Factor>
Block Reduce(const std::array<const std::uint8_t*, 8>& lines, std::ptrdiff_t offset) {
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
void ReduceRun(const std::array<const std::uint8_t*, 8>& lines, std::ptrdiff_t offset, int bytes, std::uint8_t* out) {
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

using Words = Vec<std::uint32_t, Lanes::kN>;
using Pixels = Vec<std::uint16_t, Lanes::kN>;
using Pairs = Vec<std::int16_t, 2 * Lanes::kN>;

// The first word of each of kN consecutive output pixels, 2 * Factor bytes apart from s.
template <int Factor>
Words FirstWords(const std::uint8_t* s) {
  constexpr int kRegister = 4 * Lanes::kN;
  const auto load = [s](int k) { return BitCast<std::uint32_t>(Load<kRegister>(s + k * kRegister)); };
  if constexpr (Factor == 2) {
    return load(0);
  } else if constexpr (Factor == 4) {
    return ConcatEven(load(0), load(1));
  } else {
    return ConcatEven(ConcatEven(load(0), load(1)), ConcatEven(load(2), load(3)));
  }
}

// kN output pixels from their first words (luma in byte 1; the pair's chroma in bytes 0 and 2 of the pair's
// first pixel): ITU-R BT.601 limited range to RGB565 or RGB555, coefficients scaled by 1024, truncated to
// 5 or 6 bits. With y = 1192 Y - 19072, u = Cb - 128, v = Cr - 128: R = (y + 1634 v) >> 13,
// B = (y + 2065 u) >> 13, g = y - 401 u - 833 v. The products are sums of 16-bit pairs (Y, u) and (Y, v).
// The two formats differ only in shifts and a limit, passed as values, so one kernel serves both.
struct RgbFormat {
  int redShift, greenShift, greenMax;
};
constexpr RgbFormat kRgb565{11, 12, 63}, kRgb555{10, 13, 31};

[[gnu::always_inline]] inline Pixels Convert(Words w, RgbFormat format) {
  auto pair = BitCast<std::uint64_t>(w) & std::uint64_t(0x00FF00FF);
  pair = pair | (pair << 32);
  const Words chroma = BitCast<std::uint32_t>(pair);
  const Words luma = (w >> 8) & std::uint32_t(0xFF), centre = Splat<Words>(128u << 16);
  const Pairs yu = BitCast<std::int16_t>((luma | (chroma << 16)) - centre);
  const Pairs yv = BitCast<std::int16_t>((luma | (chroma & std::uint32_t(0xFF0000))) - centre);
  const auto weights = [](std::int16_t a, std::int16_t b) {
    return BitCast<std::int16_t>(Splat<Words>(std::uint32_t(std::uint16_t(a)) | std::uint32_t(std::uint16_t(b)) << 16));
  };
  const Lanes offset = Splat<Lanes>(-19072), zero = Zero<Lanes>(), five = Splat<Lanes>(31);
  const Lanes r = Clamp((MulAddPairs(yv, weights(1192, 1634)) + offset) >> 13, zero, five);
  const Lanes b = Clamp((MulAddPairs(yu, weights(1192, 2065)) + offset) >> 13, zero, five);
  const Lanes g = MulAddPairs(yu, weights(1192, -401)) + MulAddPairs(yv, weights(0, -833)) + offset;
  const Lanes rgb =
      (r << format.redShift) | (Clamp(g >> format.greenShift, zero, Splat<Lanes>(format.greenMax)) << 5) | b;
  // 0..65535 as 16-bit lanes, through the signed range.
  return BitCast<std::uint16_t>(SaturateToInt16(rgb - 32768)) ^ Splat<Pixels>(0x8000);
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
  // The first `count` of kN pixels from c0 of output line r.
  void PutLanes(int c0, int r, Pixels pixels, int count) const {
    if (count == Lanes::kN && rotation == 0) {
      Store(origin + r * step + c0, pixels);
    } else if (count == Lanes::kN && rotation == 3) {
      Store(origin + (ho - 1 - r) * step + (wo - Lanes::kN - c0), Reverse(pixels));
    } else {
      std::uint16_t lanes[Lanes::kN];
      Store(lanes, pixels);
      for (int i = 0; i < count; ++i) Put(c0 + i, r, lanes[i]);
    }
  }
  // A square of kN x kN pixels from (c0, r0) of a quarter turn, rows[k] holding line r0 + k.
  void PutSquare(int c0, int r0, std::array<Pixels, Lanes::kN> rows) const {
    Transpose(rows);
    // In ascending lines either way.
    if (rotation == 1)
      for (int k = Lanes::kN - 1; k >= 0; --k) Store(origin + (wo - 1 - c0 - k) * step + r0, rows[std::size_t(k)]);
    else
      for (int k = 0; k < Lanes::kN; ++k)
        Store(origin + (c0 + k) * step + (ho - Lanes::kN - r0), Reverse(rows[std::size_t(k)]));
  }
};

// ---- Kernels ----

// Hands sink(c, pixels, count) the `count` (even) output pixels from c0, whose bytes start at s: kN at a
// time, the last group moved back over the one before, or from a zero-padded copy when there are fewer.
template <int Factor, class Sink>
void ConvertRun(const std::uint8_t* s, int c0, int count, RgbFormat format, Sink sink) {
  constexpr int kPixelBytes = 2 * Factor;
  if (count < Lanes::kN) {
    std::uint8_t padded[Lanes::kN * kPixelBytes] = {};
    std::memcpy(padded, s, std::size_t(count) * kPixelBytes);
    sink(c0, Convert(FirstWords<Factor>(padded), format), count);
    return;
  }
  for (int i = 0;; i += Lanes::kN) {
    i = std::min(i, count - Lanes::kN);
    sink(c0 + i, Convert(FirstWords<Factor>(s + i * kPixelBytes), format), Lanes::kN);
    if (i == count - Lanes::kN) break;
  }
}

template <int Factor, bool Averaging>
std::array<const std::uint8_t*, 8> SourceLines(Plane<const std::uint8_t> src, int r) {
  std::array<const std::uint8_t*, 8> lines{};
  for (int k = 0; k < (Averaging ? Factor : 1); ++k) lines[std::size_t(k)] = src.Row(Factor * r + k);
  return lines;
}

// The pairs p0 .. p0 + n - 1 (n at most kChunkPairs) of output line r, to sink.
template <int Factor, bool Averaging, class Sink>
void LinePairs(Plane<const std::uint8_t> src, int r, int p0, int n, RgbFormat format, Sink sink) {
  constexpr int kPairBytes = 4 * Factor;
  const auto lines = SourceLines<Factor, Averaging>(src, r);
  if constexpr (Averaging) {
    std::uint8_t reduced[kChunkPairs * kPairBytes];
    ReduceRun<Factor>(lines, std::ptrdiff_t(p0) * kPairBytes, n * kPairBytes, reduced);
    ConvertRun<Factor>(reduced, 2 * p0, 2 * n, format, sink);
  } else {
    ConvertRun<Factor>(lines[0] + std::ptrdiff_t(p0) * kPairBytes, 2 * p0, 2 * n, format, sink);
  }
}

// The lone last pixel of line r when wo is odd: its own chroma, and sums in place of pairwise averages
// from factor 4 on.
template <int Factor, bool Averaging>
void LonePixel(Plane<const std::uint8_t> src, const Output& out, int r, RgbFormat format) {
  const auto lines = SourceLines<Factor, Averaging>(src, r);
  const std::ptrdiff_t x = std::ptrdiff_t(2 * Factor) * (out.wo - 1);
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
  Words w = Zero<Words>();
  w.raw[0] = std::uint32_t(u | l << 8 | v << 16);
  std::uint16_t lanes[Lanes::kN];
  Store(lanes, Convert(w, format));
  out.Put(out.wo - 1, r, lanes[0]);
}

template <int Factor, bool Averaging>
void Resize(Plane<const std::uint8_t> src, const Output& out, RgbFormat format) {
  constexpr int kN = Lanes::kN;
  const int pairs = out.wo / 2;
  const bool quarter = out.rotation == 1 || out.rotation == 2;
  if (!quarter || out.ho < kN || 2 * pairs < kN) {
    for (int r = 0; r < out.ho; ++r) {
      for (int p0 = 0; p0 < pairs; p0 += kChunkPairs)
        LinePairs<Factor, Averaging>(src, r, p0, std::min(kChunkPairs, pairs - p0), format,
                                     [&](int c, Pixels p, int count) { out.PutLanes(c, r, p, count); });
      if (out.wo % 2) LonePixel<Factor, Averaging>(src, out, r, format);
    }
    return;
  }
  // Quarter turns: kN output lines at a time, transposed in squares of kN x kN; the last band of lines and
  // the last square of a chunk are moved back over the ones before.
  for (int r0 = 0;; r0 += kN) {
    r0 = std::min(r0, out.ho - kN);
    for (int p0 = 0; p0 < pairs; p0 += kChunkPairs) {
      const int n = std::min(kChunkPairs, pairs - p0), count = 2 * n;
      alignas(32) std::uint16_t band[kN][2 * kChunkPairs];
      for (int k = 0; k < kN; ++k)
        LinePairs<Factor, Averaging>(src, r0 + k, p0, n, format,
                                     [&](int c, Pixels p, int) { Store(band[k] + (c - 2 * p0), p); });
      if (count < kN) {
        for (int k = 0; k < kN; ++k)
          for (int i = 0; i < count; ++i) out.Put(2 * p0 + i, r0 + k, band[k][i]);
        continue;
      }
      for (int i = 0;; i += kN) {
        i = std::min(i, count - kN);
        std::array<Pixels, kN> square;
        for (int k = 0; k < kN; ++k) square[std::size_t(k)] = Load<kN>(band[k] + i);
        out.PutSquare(2 * p0 + i, r0, square);
        if (i == count - kN) break;
      }
    }
    if (out.wo % 2)
      for (int k = 0; k < kN; ++k) LonePixel<Factor, Averaging>(src, out, r0 + k, format);
    if (r0 == out.ho - kN) break;
  }
}

using ResizeKernel = void (*)(Plane<const std::uint8_t>, const Output&, RgbFormat);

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
  const int averaging = interpolation == ZelResizeAverage ? 1 : 0;
  zel::kResizers[2 * factorIndex + averaging](zel::Plane<const std::uint8_t>::Bytes(pSrc, srcStep), out,
                                              rgb555 ? zel::kRgb555 : zel::kRgb565);
  return (size.width | size.height) & 1 ? WarningOddSize : StatusOk;
}
