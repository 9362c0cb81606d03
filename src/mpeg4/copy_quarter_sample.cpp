// MPEG-4 quarter-sample block copies (ISO/IEC 14496-2 7.6.2.2): the 8-tap half-sample filter, averaged with
// the nearer full or half sample for the quarter positions, with the block mirrored at its own edges so that
// nothing outside its (W + 1) x (H + 1) reference samples is read.
#include <zelvc/mpeg4.h>

#include <cstddef>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using namespace simd;

// Index k of a line whose real samples are 0..n, reflected beyond its ends with the end sample repeated once.
constexpr int Mirror(int k, int n) { return k < 0 ? -1 - k : k > n ? 2 * n + 1 - k : k; }

// Filter taps by pair: the k-th pair is (k, 7 - k) of -1, 3, -6, 20, 20, -6, 3, -1.
constexpr int kTaps[4] = {-1, 3, -6, 20};

// Outputs per strip: as many 16-bit lanes as a register holds, at most the block width.
template <int Width>
constexpr int kStrip = Width < kLanes<std::int16_t> ? Width : kLanes<std::int16_t>;

// Rows in one register: two rows of an 8-wide block when a register holds sixteen 16-bit lanes.
template <int Width>
constexpr int kRows = kLanes<std::int16_t> / kStrip<Width> >= 2 ? 2 : 1;

// The bytes a strip of the horizontal filter works on: a 16-byte group of reference columns for each eight
// outputs. A 16-wide block takes columns 0..15 for outputs 0..7 and 1..16 for outputs 8..15; an 8-wide one
// columns 0..7 and 1..8 side by side, a group per row. Column c of the group for outputs from x sits at byte
// Byte(c, x).
template <int Width>
constexpr int Byte(int column, int x) {
  if constexpr (Width == 16) return column - x / 8;
  return column < 8 ? column : 15;
}

template <int Width, int X0, int Rows>
Vec<std::uint8_t, 2 * kStrip<Width> * Rows> StripBytes(Plane<const std::uint8_t> src, int y) {
  const std::uint8_t* row = src.Row(y);
  if constexpr (Rows == 2) {
    return Combine(StripBytes<Width, X0, 1>(src, y), StripBytes<Width, X0, 1>(src, y + 1));
  } else if constexpr (Width == 8) {
    return Combine(Load<8>(row), Load<8>(row + 1));
  } else if constexpr (kStrip<Width> == 16) {
    return Combine(Load<16>(row), Load<16>(row + 1));
  } else {
    return Load<16>(row + X0 / 8);
  }
}

// The line a strip's taps read, mirrored at the block's edges: byte j of each group is the sample at column
// from - 3 + j, j 0..14, for the outputs from `from` on.
template <int Width, int X0, int Rows>
constexpr auto kLinePick = [](std::size_t i) {
  const int group = int(i) / 16, from = X0 + (Rows == 1 ? 8 * group : 0), j = int(i) % 16 < 15 ? int(i) % 16 : 14;
  return std::size_t(16 * group + Byte<Width>(Mirror(from - 3 + j, Width), from));
};

// For tap pair K, the two samples of each output x of a group next to each other, bytes x + K and x + 7 - K
// of the line, so that one multiply-add of byte pairs applies the pair's tap.
template <int K>
constexpr auto kPairPick = [](std::size_t i) {
  const int group = int(i) / 16, x = int(i) % 16 / 2;
  return std::size_t(16 * group + (i % 2 ? x + 7 - K : x + K));
};

template <int Width, int X0, int Rows, std::size_t... K>
Vec<std::int16_t, kStrip<Width> * Rows> HalfSampleSums(Plane<const std::uint8_t> src, int y,
                                                       std::index_sequence<K...>) {
  using Taps = Vec<std::int8_t, 2 * kStrip<Width> * Rows>;
  const auto line = Rearrange(StripBytes<Width, X0, Rows>(src, y), kLinePick<Width, X0, Rows>);
  return (MulAddBytePairs(Rearrange(line, kPairPick<K>), Splat<Taps>(std::int8_t(kTaps[K]))) + ...);
}

template <class V>
V Filtered(V sum, int roundDown) {
  return Clamp((sum + std::int16_t(16 - roundDown)) >> 5, Zero<V>(), Splat<V>(255));
}

template <class V>
V Averaged(V a, V b, int roundDown) {
  return (a + b + std::int16_t(1 - roundDown)) >> 1;
}

// The filter a direction takes: none at full positions, the half-sample filter at half positions, and at
// quarter positions its average with the nearer sample. Which neighbour is nearer (1 for the right or lower
// one at position 3, 0 otherwise) only moves a load, so positions 1 and 3 share one kernel.
enum Pass { kFull, kQuarter, kHalf };
constexpr int PassOf(int fraction) { return fraction % 2 ? kQuarter : fraction; }

// One strip of Rows rows from row y after the horizontal pass: the reference rows themselves, the
// half-sample value, or its average with the full sample at column offset nearX (0 or 1).
template <int Width, int Fx, int X0, int Rows>
Vec<std::int16_t, kStrip<Width> * Rows> HorizontalPass(Plane<const std::uint8_t> src, int y, int nearX, int roundDown) {
  const auto full = [src, y](int x) {
    if constexpr (Rows == 2)
      return Widen<std::int16_t>(
          Combine(Load<kStrip<Width>>(src.Row(y) + X0 + x), Load<kStrip<Width>>(src.Row(y + 1) + X0 + x)));
    else
      return Widen<std::int16_t>(Load<kStrip<Width>>(src.Row(y) + X0 + x));
  };
  if constexpr (Fx == kFull) return full(0);
  const auto h = Filtered(HalfSampleSums<Width, X0, Rows>(src, y, std::make_index_sequence<4>{}), roundDown);
  if constexpr (Fx == kHalf) return h;
  return Averaged(h, full(nearX), roundDown);
}

// Where a register holds two rows, they are rows y and y + Height / 2, one in each 16-byte block: the
// horizontal pass of rows j and j + Height / 2 together is then the vertical filter's tap row j for both
// halves as it lies, and only the taps mirrored at the block's edges are joined from halves (lane-crossing
// moves, which rows y and y + 1 took for every tap).
template <int Width, int Height, int Fx, int Fy, int X0>
void QuarterSampleStrip(Plane<const std::uint8_t> src, Plane<std::uint8_t> dst, int nearX, int nearY, int roundDown) {
  constexpr int kS = kStrip<Width>, kR = kRows<Width>, kApart = kR == 2 ? Height / 2 : 1, kVectors = Height / kR;
  using V = Vec<std::int16_t, kS * kR>;
  const auto put = [dst](int y, V v) {
    const auto bytes = ClampToBytes(v);
    if constexpr (kR == 2) {
      StoreHalves(dst.Row(y) + X0, dst.Row(y + kApart) + X0, bytes);
    } else {
      Store(dst.Row(y) + X0, bytes);
    }
  };
  // Rows j and j + kApart after the horizontal pass.
  const auto horizontal = [&](int j) {
    return HorizontalPass<Width, Fx, X0, kR>(Plane<const std::uint8_t>{src.Row(j), kApart * src.step}, 0, nearX,
                                             roundDown);
  };
  if constexpr (Fy == kFull) {
    for (int y = 0; y < kVectors; ++y) put(y, horizontal(y));
  } else {
    // Tap rows 0 .. kVectors, covering rows 0..Height.
    V h[kVectors + 1];
    for (int j = 0; j <= kVectors; ++j) h[j] = horizontal(j);
    // One row a register, where the target multiplies and adds byte pairs at once: the vertical taps in
    // pairs of adjacent rows, four multiply-adds an output row, each sum within -6 * 255 .. 20 * 255.
    constexpr bool kBytePairs = kR == 1 && kByteMultiplyAdd;
    using Weights = decltype(BitCast<std::int8_t>(V{}));
    const auto weights = [](int a, int b) { return BitCast<std::int8_t>(Splat<V>(std::int16_t((a & 255) | b << 8))); };
    const Weights outer = weights(kTaps[0], kTaps[1]), inner = weights(kTaps[2], kTaps[3]);
    const Weights innerReversed = weights(kTaps[3], kTaps[2]), outerReversed = weights(kTaps[1], kTaps[0]);
    // The nearer row of a quarter position, R or R + 1, is never mirrored.
    const V* nearRows = h + nearY;
    // Unrolled, so that every mirrored row index is a constant.
    [&]<int... R>(std::integer_sequence<int, R...>) {
      const auto output = [&]<int Row>() {
        const auto rows = [&h]<int First>() {
          if constexpr (kR == 1) {
            return h[Mirror(First, Height)];
          } else if constexpr (First >= 0 && First + kApart <= Height) {
            return h[First];
          } else {
            const auto row = [&h](int i) { return i <= kApart ? LowerHalf(h[i]) : UpperHalf(h[i - kApart]); };
            return Combine(row(Mirror(First, Height)), row(Mirror(First + kApart, Height)));
          }
        };
        const auto tap = [&]<int K>() { return rows.template operator()<Row - 3 + K>(); };
        V sum;
        if constexpr (kBytePairs) {
          // Adjacent tap rows (R, R + 1) as byte pairs: every row after the horizontal pass is within 0..255,
          // so each lane of h[R] | h[R + 1] << 8 holds the column's two samples as MulAddBytePairs takes them.
          const auto taps = [&]<int K>(Weights w) {
            return MulAddBytePairs(
                BitCast<std::uint8_t>(tap.template operator()<K>() | (tap.template operator()<K + 1>() << 8)), w);
          };
          sum = taps.template operator()<0>(outer) + taps.template operator()<2>(inner) +
                taps.template operator()<4>(innerReversed) + taps.template operator()<6>(outerReversed);
        } else {
          sum = (tap.template operator()<3>() + tap.template operator()<4>()) * std::int16_t(20) -
                (tap.template operator()<2>() + tap.template operator()<5>()) * std::int16_t(6) +
                (tap.template operator()<1>() + tap.template operator()<6>()) * std::int16_t(3) -
                (tap.template operator()<0>() + tap.template operator()<7>());
        }
        const V v = Filtered(sum, roundDown);
        if constexpr (Fy == kHalf)
          put(Row, v);
        else
          put(Row, Averaged(v, nearRows[Row], roundDown));
      };
      (output.template operator()<R>(), ...);
    }
    (std::make_integer_sequence<int, kVectors>{});
  }
}

// roundDown is 0 or 1: the rounding enters every sum as a value, so it costs nothing to pass it at run time.
template <int Width, int Height, int Fx, int Fy>
void CopyQuarterSample(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
                       int nearX, int nearY, int roundDown) {
  const auto from = Plane<const std::uint8_t>::Bytes(src, srcStep);
  const auto to = Plane<std::uint8_t>::Bytes(dst, dstStep);
  if constexpr (Fx == kFull && Fy == kFull) {
    PredictHalfSample<Width, HalfSample::Full>(from, Height, 0, [to](int y, auto row) { Store(to.Row(y), row); });
  } else {
    [&]<int... S>(std::integer_sequence<int, S...>) {
      (QuarterSampleStrip<Width, Height, Fx, Fy, S * kStrip<Width>>(from, to, nearX, nearY, roundDown), ...);
    }
    (std::make_integer_sequence<int, Width / kStrip<Width>>{});
  }
}

using QuarterSampleCopy = void (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, int, int, int);

// Indexed by qpPosition: 4 fracY + fracX.
template <int Width, int Height>
constexpr auto kQuarterSampleCopies = KernelTable<16>([]<int I> {
  return QuarterSampleCopy(&CopyQuarterSample<Width, Height, PassOf(I % 4), PassOf(I / 4)>);
});

template <int Width, int Height>
ZelStatus Copy(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
               std::int32_t qpPosition, std::int32_t roundMode) {
  if (!src || !dst) return StatusNullPointer;
  const int position = qpPosition & 15;
  kQuarterSampleCopies<Width, Height>[position](src, srcStep, dst, dstStep, position % 4 == 3, position / 4 == 3,
                                                roundMode & 1);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                       int32_t qpPosition, int32_t roundMode) {
  return zel::Copy<16, 16>(pSource, sourceStep, pDest, destStep, qpPosition, roundMode);
}

ZelStatus zeliCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                      int32_t qpPosition, int32_t roundMode) {
  return zel::Copy<16, 8>(pSource, sourceStep, pDest, destStep, qpPosition, roundMode);
}

ZelStatus zeliCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                     int32_t qpPosition, int32_t roundMode) {
  return zel::Copy<8, 8>(pSource, sourceStep, pDest, destStep, qpPosition, roundMode);
}
