// AVS luma interpolation at quarter-sample positions (GB/T 20090.2 9.8): half samples by (-1, 5, 5, -1),
// quarter samples by (1, 7, 7, 1) on the unrounded full and half samples, the diagonal quarters by the
// average of a full sample and the centre half sample.
#include <zelvc/avs.h>

#include <algorithm>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "h264/inter/edge_replication.hpp"
#include "simd/vec.hpp"

namespace zel::avs {
namespace {

using namespace simd;

constexpr int kMaxArea = 16 + 5;  // a block and the filter's reach: 2 before, 3 after

// The unrounded sums around one strip of a row, or of two rows where a register holds two strips (R rows of
// N / R samples, the lower block of each vector the first row): P, and H, V and J, the horizontal, vertical
// and centre half samples times 8, 8 and 64. Every one fits 16 bits for 8-bit samples. V and J filter down
// rows of P and H that are made once per strip (`Fill`), for the rows -2..height + 2 the filters reach: V
// from columns 0 and 1 of P, J from columns -1..1 of H.
template <int N, int R>
struct Sums {
  using V16 = Vec<std::int16_t, N>;
  using Column = std::array<V16, kMaxArea>;  // rows y.. at y + 2
  Plane<const std::uint8_t> src;             // at the strip's first sample of the block's first row
  int row = 0;                               // of the block, to which the y of the sums are relative
  std::array<Column, 2> p;
  std::array<Column, 3> h;

  // (-1, 5, 5, -1) along a row of P(x, ·).
  template <class Samples>
  [[gnu::always_inline]] static auto Half(Samples p, int x) {
    return (p(x) + p(x + 1)) * 5 - p(x - 1) - p(x + 2);
  }
  Vec<std::uint8_t, N> Samples(int x, int y) const {
    const std::uint8_t* first = src.Row(row + y) + x;
    if constexpr (R == 1)
      return Load<N>(first);
    else
      return Combine(Load<N / 2>(first), Load<N / 2>(src.Row(row + y + 1) + x));
  }
  V16 P(int x, int y) const { return Widen<std::int16_t>(Samples(x, y)); }
  V16 H(int x, int y) const {
    return Half([&](int i) { return P(i, y); }, x);
  }
  V16 Half(const Column& c, int y) const {
    const int i = row + y + 2;
    return (c[i] + c[i + 1]) * 5 - c[i - 1] - c[i + 2];
  }
  // P(0, y) and H(0, y) from the rows Fill made.
  V16 FilledP(int y) const { return p[0][row + y + 2]; }
  V16 FilledH(int y) const { return h[1][row + y + 2]; }
  V16 V(int x, int y) const { return Half(p[x], y); }
  V16 J(int x, int y) const { return Half(h[x + 1], y); }

  // Rows are made one at a time; two rows a vector join each row with the one before.
  void Fill(bool v0, bool v1, bool jLeft, bool j0, bool jRight, int height) {
    using Line = Vec<std::int16_t, N / R>;
    const std::array<bool, 5> made = {v0, v1, jLeft, j0, jRight};
    const auto table = [&](int k) -> Column& { return k < 2 ? p[std::size_t(k)] : h[std::size_t(k - 2)]; };
    std::array<Line, 5> previous{};
    for (int y = -2; y < height + 3; ++y) {
      const auto pAt = [&](int x) { return Widen<std::int16_t>(Load<N / R>(src.Row(y) + x)); };
      const std::array<Line, 5> line = {made[0] ? pAt(0) : Line{}, made[1] ? pAt(1) : Line{},
                                        made[2] ? Half(pAt, -1) : Line{}, made[3] ? Half(pAt, 0) : Line{},
                                        made[4] ? Half(pAt, 1) : Line{}};
      for (int k = 0; k < 5; ++k) {
        if (!made[std::size_t(k)]) continue;
        // Row y is a column's entry y + 2; with two rows an entry, the pair ending at row y is entry y + 1.
        const int entry = R == 1 ? y + 2 : y + 1;
        if constexpr (R == 1)
          table(k)[std::size_t(entry)] = line[std::size_t(k)];
        else if (y > -2)
          table(k)[std::size_t(entry)] = Combine(previous[std::size_t(k)], line[std::size_t(k)]);
      }
      previous = line;
    }
  }
};

// (a wa + b wb + c wc + d wd + round) >> shift in 32 bits, clamped to bytes: the quarter samples between
// half samples weigh sums times 64, which span more than 16 bits.
template <int kRound, int kShift, int N>
Vec<std::uint8_t, N> Weighted(Vec<std::int16_t, N> a, Vec<std::int16_t, N> b, Vec<std::int16_t, N> c,
                              Vec<std::int16_t, N> d, std::int16_t wa, std::int16_t wb, std::int16_t wc,
                              std::int16_t wd) {
  using V16 = Vec<std::int16_t, N>;
  const V16 first =
      Load<N>(std::array<std::int16_t, 16>{wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb}.data());
  const V16 second =
      Load<N>(std::array<std::int16_t, 16>{wc, wd, wc, wd, wc, wd, wc, wd, wc, wd, wc, wd, wc, wd, wc, wd}.data());
  const auto half = [&](V16 ab, V16 cd) {
    return (MulAddPairs(ab, first) + MulAddPairs(cd, second) + kRound) >> kShift;
  };
  const auto low = half(InterleaveLowerPerBlock(a, b), InterleaveLowerPerBlock(c, d));
  const auto high = half(InterleaveUpperPerBlock(a, b), InterleaveUpperPerBlock(c, d));
  return ClampToBytes(SaturateToInt16PerBlock(low, high));
}

// (s + 64) >> 7 clamped to bytes, for sums that lie in -10304..55231 and so are known from their 16 bits:
// offset by 80 * 128 they are unsigned, and the offset adds a whole 80 to the shifted value.
template <int N>
Vec<std::uint8_t, N> RoundedQuarter(Vec<std::int16_t, N> s) {
  constexpr std::int16_t kUp = 80;
  const auto shifted = BitCast<std::uint16_t>(s + std::int16_t(64 + kUp * 128)) >> 7;
  return ClampToBytes(BitCast<std::int16_t>(shifted) - kUp);
}

template <int kRound, int kShift, int N>
Vec<std::uint8_t, N> Rounded(Vec<std::int16_t, N> sum) {
  return ClampToBytes((sum + std::int16_t(kRound)) >> kShift);
}

// One output strip of the block row at `s` for the quarter position (Dx, Dy).
template <int Dx, int Dy, int N, int R>
[[gnu::always_inline]] inline Vec<std::uint8_t, N> Predict(const Sums<N, R>& s) {
  if constexpr (Dx == 0 && Dy == 0)
    return s.Samples(0, 0);
  else if constexpr (Dx == 2 && Dy == 0)
    return Rounded<4, 3>(s.H(0, 0));
  else if constexpr (Dx == 0 && Dy == 2)
    return Rounded<4, 3>(s.V(0, 0));
  else if constexpr (Dx == 2 && Dy == 2)
    return Rounded<32, 6>(s.J(0, 0));
  else if constexpr (Dx == 1 && Dy == 0)
    return RoundedQuarter(s.H(-1, 0) + s.P(0, 0) * 56 + s.H(0, 0) * 7 + s.P(1, 0) * 8);
  else if constexpr (Dx == 3 && Dy == 0)
    return RoundedQuarter(s.P(0, 0) * 8 + s.H(0, 0) * 7 + s.P(1, 0) * 56 + s.H(1, 0));
  else if constexpr (Dx == 0 && Dy == 1)
    return RoundedQuarter(s.V(0, -1) + s.FilledP(0) * 56 + s.V(0, 0) * 7 + s.FilledP(1) * 8);
  else if constexpr (Dx == 0 && Dy == 3)
    return RoundedQuarter(s.FilledP(0) * 8 + s.V(0, 0) * 7 + s.FilledP(1) * 56 + s.V(0, 1));
  else if constexpr (Dx == 2 && Dy == 1)
    return Weighted<512, 10>(s.J(0, -1), s.FilledH(0), s.J(0, 0), s.FilledH(1), 1, 56, 7, 8);
  else if constexpr (Dx == 2 && Dy == 3)
    return Weighted<512, 10>(s.FilledH(0), s.J(0, 0), s.FilledH(1), s.J(0, 1), 8, 7, 56, 1);
  else if constexpr (Dx == 1 && Dy == 2)
    return Weighted<512, 10>(s.J(-1, 0), s.V(0, 0), s.J(0, 0), s.V(1, 0), 1, 56, 7, 8);
  else if constexpr (Dx == 3 && Dy == 2)
    return Weighted<512, 10>(s.V(0, 0), s.J(0, 0), s.V(1, 0), s.J(1, 0), 8, 7, 56, 1);
  else
    return RoundedQuarter(s.P(Dx / 2, Dy / 2) * 64 + s.J(0, 0));
}

// The kernel of one quarter position: `src` is the reference sample P(x, y) of the block's top-left.
template <int Dx, int Dy, int Width>
[[gnu::flatten]] void Interpolate(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, int height) {
  constexpr int n = Width < kLanes<std::int16_t> ? Width : kLanes<std::int16_t>;  // samples of a row
  constexpr int rows = kLanes<std::int16_t> >= 2 * Width ? 2 : 1;                 // a vector
  for (int x = 0; x < Width; x += n) {
    Sums<n * rows, rows> s;  // the columns only where Fill makes them
    s.src = src.At(x, 0);
    if constexpr (Dy != 0) {
      constexpr bool odd = Dx % 2, centre = Dx != 0;
      s.Fill(Dx == 0 || Dy == 2, odd && Dy == 2, Dx == 1 && Dy == 2, centre, Dx == 3 && Dy == 2, height);
    }
    for (int y = 0; y < height; y += rows) {
      s.row = y;
      const auto out = Predict<Dx, Dy, n * rows>(s);
      if constexpr (rows == 1)
        Store(dst.Row(y) + x, out);
      else
        StoreHalves(dst.Row(y) + x, dst.Row(y + 1) + x, out);
    }
  }
}

using Kernel = void (*)(Plane<const std::uint8_t>, Plane<std::uint8_t>, int);

// Indexed by 4 dy + dx, for widths 8 and 16.
template <int Width>
constexpr auto kKernels = KernelTable<16>([]<int I> { return Kernel(&Interpolate<I % 4, I / 4, Width>); });

constexpr int kScratchStep = 32;  // the widest area, rounded up to 16

// The kernel on a copy of the reference area with the picture's edges replicated. Out of line, so that
// blocks inside the picture set up no scratch area.
[[gnu::noinline]] void InterpolateReplicated(Kernel kernel, Plane<const std::uint8_t> src, std::int32_t frameWidth,
                                             std::int32_t frameHeight, const ReferenceArea& area, int dx, int dy,
                                             Plane<std::uint8_t> dst, int height) {
  alignas(32) std::uint8_t scratch[kMaxArea * kScratchStep];
  const auto copy = Plane<std::uint8_t>::Bytes(scratch, kScratchStep);
  ReplicateEdges(src, frameWidth, frameHeight, area, copy);
  kernel(copy.At(dx ? 2 : 0, dy ? 2 : 0), dst, height);
}

}  // namespace
}  // namespace zel::avs

ZelStatus zeliInterpolateLumaBlock_AVS_8u_P1R(const ZelInterpolateBlockParams* pParams) {
  using namespace zel;
  if (!pParams || !pParams->pSrc[0] || !pParams->pDst[0]) return StatusNullPointer;
  const auto [width, height] = pParams->blockSize;
  if ((width & ~24) || (height & 7) || width == 24 || height > 16 || height < 0) return StatusBadSize;
  if (width == 0 || height == 0) return StatusOk;

  const auto src = Plane<const uint8_t>::Bytes(static_cast<const uint8_t*>(pParams->pSrc[0]), pParams->srcStep);
  const auto dst = Plane<uint8_t>::Bytes(static_cast<uint8_t*>(pParams->pDst[0]), pParams->dstStep);
  const Point block = pParams->blockPos, mv = pParams->mv;
  if (mv.x == 0 && mv.y == 0) {  // a zero vector copies without consulting the frame
    CopyBlock(src.At(block.x, block.y), dst, width, height);
    return StatusOk;
  }
  const int dx = mv.x & 3, dy = mv.y & 3;
  const ReferenceArea area = AreaOf(block.x, block.y, mv.x >> 2, mv.y >> 2, width, height, dx != 0, dy != 0, 2, 3);
  const auto [frameWidth, frameHeight] = pParams->frameSize;
  const int mask = EdgeMask(area, frameWidth, frameHeight);
  // Edge replication needs a sample to replicate.
  if (mask && (frameWidth < 1 || frameHeight < 1)) return StatusBadSize;

  const auto kernel = (width == 8 ? avs::kKernels<8> : avs::kKernels<16>)[4 * dy + dx];
  if (!mask) {
    kernel(src.At(std::int64_t(block.x) + (mv.x >> 2), std::int64_t(block.y) + (mv.y >> 2)), dst, height);
  } else {
    avs::InterpolateReplicated(kernel, src, frameWidth, frameHeight, area, dx, dy, dst, height);
  }
  return StatusOk;
}
