#include <zelvc/vc1.h>

#include <algorithm>
#include <array>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// SMPTE 421M 8.3.6.5.2: the taps at offsets -1, 0, 1, 2 by quarter-sample fraction, and the shift of a
// direction filtered alone.
constexpr int kTaps[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
constexpr int kShift[4] = {0, 6, 4, 6};

// The shift of the vertical pass when both directions are filtered.
constexpr int VerticalShift(int fx, int fy) { return fx == 2 && fy == 2 ? 1 : fx % 2 && fy % 2 ? 5 : 3; }

template <int F, class V>
[[gnu::always_inline]] inline V Taps(V m1, V p0, V p1, V p2) {
  return m1 * typename V::Lane(kTaps[F][0]) + p0 * typename V::Lane(kTaps[F][1]) + p1 * typename V::Lane(kTaps[F][2]) +
         p2 * typename V::Lane(kTaps[F][3]);
}

// Every sum is held in Acc lanes. With roundMode 0 or 1 16-bit lanes suffice: each tap sum and each
// intermediate value fits, and the second pass, whose sums span -9180 .. 41820, is read with a bias of
// 128 << 7 as unsigned. Other roundModes take 32-bit lanes, where every sum is the stated 32-bit one.
template <class Acc, int L>
struct Lanes {
  using V = Vec<Acc, L>;

  static V Samples(Vec<std::uint8_t, L> bytes) {
    const auto words = BitCast<std::int16_t>(Widen<std::uint16_t>(bytes));
    if constexpr (sizeof(Acc) == 2)
      return words;
    else
      return Widen<std::int32_t>(words);
  }
  static Vec<std::uint8_t, L> Clamped(V v) {
    if constexpr (sizeof(Acc) == 2)
      return ClampToBytes(v);
    else
      return ClampToBytes(SaturateToInt16(v));
  }
  // The first pass's result is kept as a signed 16-bit value.
  static V Intermediate(V v) {
    if constexpr (sizeof(Acc) == 2)
      return v;
    else
      return (v << 16) >> 16;
  }
  // (sum + rounding) >> 7, for the second pass.
  static V SecondPass(V sum, Acc rounding) {
    if constexpr (sizeof(Acc) == 2) {
      constexpr std::uint16_t kBias = 128 << 7;
      return BitCast<std::int16_t>((BitCast<std::uint16_t>(sum + rounding) + kBias) >> 7) - std::int16_t(128);
    } else {
      return (sum + rounding) >> 7;
    }
  }
};

// The taps of fraction F for the offsets -1 .. 2, each over L lanes.
template <int F, int L, class Acc>
constexpr auto kTapLanes = [] {
  std::array<std::array<Acc, L>, 4> lanes{};
  for (int g = 0; g < 4; ++g) lanes[g].fill(Acc(kTaps[F][g]));
  return lanes;
}();

// The kernels' horizontal fraction: fractions 1 and 3 differ only in taps, which the horizontal filter takes
// as vectors, so they share a kernel (Fx 1) and fracX picks the taps.
constexpr int HorizontalKind(int fracX) { return fracX == 3 ? 1 : fracX; }

// Slide within each row of a register that holds one row a 16-byte block, or across a register of one row.
template <int K, bool kPerBlock, class V>
[[gnu::always_inline]] inline V SlideRow(V low, V high) {
  if constexpr (kPerBlock)
    return SlidePerBlock<K>(low, high);
  else
    return Slide<K>(low, high);
}

// One horizontal offset a register, also for blocks narrower than a register: offsets side by side, folded
// after the taps, took more work than the slides of the vertical pass's results between offsets.
template <int Width, int Height, int Fx, int Fy, class Acc>
void Bicubic(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, int fracX, std::int32_t roundMode) {
  // Where a register holds two 8-sample rows of 16-bit lanes and byte pairs multiply and add at once, an 8-wide
  // block under the vertical filter takes rows y and y + Height / 2 a register, one in each 16-byte block: every
  // shuffle stays within its block, and each operation serves two output rows.
  constexpr bool kStacked = Width == 8 && Fy != 0 && sizeof(Acc) == 2 && kByteMultiplyAdd && kRegisterBytes == 32;
  constexpr int L = kStacked ? 2 * Width : std::min(Width, kLanes<Acc>);
  constexpr int kRowLanes = kStacked ? Width : L, kRows = kStacked ? Height / 2 : Height;
  constexpr int kGroups = Fx == 0 ? 1 : 4, kFirst = Fx == 0 ? 0 : -1;
  using Sums = Lanes<Acc, L>;
  using V = typename Sums::V;
  // The rounding constants, formed in 32 bits as the sums are.
  const auto constant = [roundMode](std::uint32_t base, bool add) {
    return Acc(std::int32_t(add ? base + std::uint32_t(roundMode) : base - std::uint32_t(roundMode)));
  };

  std::array<V, kGroups> taps;
  for (int g = 0; g < kGroups; ++g)
    taps[g] = Load<L>((Fx == 1 && fracX == 3 ? kTapLanes<3, L, Acc> : kTapLanes<Fx, L, Acc>)[g].data());

  for (int x0 = 0; x0 < Width; x0 += L) {
    const auto out = [&](int y) { return dst.Row(y) + x0; };
    const auto bytes = [&](int g, int y) { return Load<L>(src.Row(y) + x0 + kFirst + g); };
    const auto samples = [&](int g, int y) { return Sums::Samples(bytes(g, y)); };
    const auto horizontal = [&taps](const std::array<V, kGroups>& t) {
      V sum = Zero<V>();
      for (int g = 0; g < kGroups; ++g) sum += t[g] * taps[g];
      return sum;
    };
    if constexpr (Fx == 0 && Fy == 0) {
      for (int y = 0; y < Height; ++y) Store(out(y), Load<L>(src.Row(y) + x0));
    } else if constexpr (Fy == 0) {
      constexpr int s = kShift[Fx];
      const Acc rounding = constant((1u << (s - 1)), false);
      for (int y = 0; y < Height; ++y) {
        std::array<V, kGroups> t;
        for (int g = 0; g < kGroups; ++g) t[g] = samples(g, y);
        Store(out(y), Sums::Clamped((horizontal(t) + rounding) >> s));
      }
    } else {
      constexpr int s = Fx == 0 ? kShift[Fy] : VerticalShift(Fx, Fy);
      const Acc rounding = constant((1u << (s - 1)) - 1, true), second = constant(64, false);
      // Four rows under the vertical filter for each group of the offsets the horizontal one needs. In 16-bit
      // lanes, where the target multiplies and adds byte pairs at once, they are two pairs of rows, byte by
      // byte, and the taps two byte multiply-adds, each sum within -7 * 255 .. 71 * 255; otherwise the rows
      // widened.
      constexpr bool kBytePairs = sizeof(Acc) == 2 && kByteMultiplyAdd;
      using Bytes = Vec<std::uint8_t, L>;
      const auto interleaved = [](Bytes a, Bytes b) {
        if constexpr (Bytes::kBytes <= 8)
          return InterleaveLower(CombineWithZero(a), CombineWithZero(b));
        else
          return Combine(InterleaveLower(a, b), InterleaveUpper(a, b));
      };
      using RowPair = decltype(interleaved(Bytes{}, Bytes{}));
      // Where a pair of rows fills a 256-bit register: each row's two 8-byte halves loaded into their own
      // blocks by broadcasts (twice over), so that a pair interleaves within blocks, where an interleave of
      // whole rows and an insert across blocks would crowd the one shuffle port.
      constexpr bool kTwice = kBytePairs && kRegisterBytes == 32 && Bytes::kBytes == 16;
      using Row = std::conditional_t<kTwice, RowPair, Bytes>;
      const auto row = [&](int g, int y) -> Row {
        if constexpr (kTwice) {
          const std::uint8_t* p = src.Row(y) + x0 + kFirst + g;
          return LoadRepeatedInBlocks<8>(p, kStacked ? src.Row(y + kRows) + x0 + kFirst + g : p + 8);
        } else {
          return bytes(g, y);
        }
      };
      const auto pair = [&](Row a, Row b) {
        if constexpr (kTwice)
          return InterleaveLowerPerBlock(a, b);
        else
          return interleaved(a, b);
      };
      const auto weights = [](int a, int b) {
        return BitCast<std::int8_t>(Splat<Vec<std::int16_t, L>>(std::int16_t((a & 255) | b << 8)));
      };
      const auto outer = weights(kTaps[Fy][0], kTaps[Fy][1]), inner = weights(kTaps[Fy][2], kTaps[Fy][3]);
      // With one offset a group, the vertical filter runs at offsets -1 and 2 only: offsets 0 and 1 are lanes
      // of those two, a slide of a register in place of two more passes down the rows.
      constexpr bool kSlid = kGroups == 4;
      // Rows y - 1, y and y, y + 1 as pairs, and row y + 1, for the next y; or rows y - 1 .. y + 2 widened.
      std::array<std::array<RowPair, 2>, kGroups> pairs;
      std::array<Row, kGroups> last;
      std::array<std::array<V, 4>, kGroups> window;
      for (int g = 0; g < kGroups; ++g) {
        if constexpr (kBytePairs) {
          const Row above = row(g, -1), middle = row(g, 0);
          last[g] = row(g, 1);
          pairs[g] = {pair(above, middle), pair(middle, last[g])};
        } else {
          for (int r = 0; r < 3; ++r) window[g][r + 1] = samples(g, r - 1);
        }
      }
      V held{};
      for (int y = 0; y < kRows; ++y) {
        std::array<V, kGroups> vertical;
        for (int g = 0; g < kGroups; ++g) {
          if (kSlid && (g == 1 || g == 2)) continue;
          if constexpr (kBytePairs) {
            const Row below = row(g, y + 2);
            const RowPair next = pair(last[g], below);
            vertical[g] = (MulAddBytePairs(pairs[g][0], outer) + MulAddBytePairs(next, inner) + rounding) >> s;
            pairs[g] = {pairs[g][1], next};
            last[g] = below;
          } else {
            auto& w = window[g];
            w = {w[1], w[2], w[3], samples(g, y + 2)};
            vertical[g] = (Taps<Fy>(w[0], w[1], w[2], w[3]) + rounding) >> s;
          }
        }
        if constexpr (kSlid) {
          // Columns x0 + L - 1 .. x0 + L + 1, the last three of offset 2, in the lowest lanes.
          const V high = SlideRow<kRowLanes - 3, kStacked>(vertical[3], vertical[3]);
          vertical[1] = SlideRow<1, kStacked>(vertical[0], high);
          vertical[2] = SlideRow<2, kStacked>(vertical[0], high);
        }
        V result = vertical[0];
        if constexpr (Fx != 0) {
          for (V& t : vertical) t = Sums::Intermediate(t);
          result = Sums::SecondPass(horizontal(vertical), second);
        }
        if constexpr (kStacked) {
          // Two such registers packed by one instruction: rows y - 1 and y in the lower block, y - 1 + kRows
          // and y + kRows in the upper.
          if (y % 2 == 0) {
            held = result;
          } else {
            const auto packed = ClampToBytesPerBlock(held, result);
            StoreHalves(out(y - 1), out(y), LowerHalf(packed));
            StoreHalves(out(y - 1 + kRows), out(y + kRows), UpperHalf(packed));
          }
        } else {
          Store(out(y), Sums::Clamped(result));
        }
      }
    }
  }
}

using Kernel = void (*)(Plane<const std::uint8_t>, Plane<std::uint8_t>, int, std::int32_t);

// Indexed by 4 fracX + fracY; the 16-bit lanes for roundMode 0 and 1, the 32-bit ones for any other.
template <int Width, int Height, class Acc>
constexpr auto kKernels = KernelTable<16>([]<int I> {
  return Kernel(&Bicubic<Width, Height, HorizontalKind(I / 4), I % 4, Acc>);
});

template <int Width, int Height>
void Interpolate(const ZelInterpolateQPParamsVc1& p) {
  const auto& kernels =
      std::uint32_t(p.roundMode) <= 1 ? kKernels<Width, Height, std::int16_t> : kKernels<Width, Height, std::int32_t>;
  kernels[4 * p.fracX + p.fracY](Plane<const std::uint8_t>::Bytes(p.pSource, p.sourceStep),
                                 Plane<std::uint8_t>::Bytes(p.pDest, p.destStep), p.fracX, p.roundMode);
}

}  // namespace
}  // namespace zel::vc1

ZelStatus zeliInterpolateQPBicubic_VC1_8u_C1R(const ZelInterpolateQPParamsVc1* pParams) {
  if (!pParams || !pParams->pSource || !pParams->pDest) return StatusNullPointer;
  const ZelInterpolateQPParamsVc1& p = *pParams;
  const bool wide = p.width == 16, tall = p.height == 16;
  if ((!wide && p.width != 8) || (!tall && p.height != 8) || (tall && !wide)) return StatusBadSize;
  if (std::uint32_t(p.fracX) > 3 || std::uint32_t(p.fracY) > 3) return StatusBadMode;
  if (tall)
    zel::vc1::Interpolate<16, 16>(p);
  else if (wide)
    zel::vc1::Interpolate<16, 8>(p);
  else
    zel::vc1::Interpolate<8, 8>(p);
  return StatusOk;
}
