// The vector layer against lane-by-lane models, on the target this program is compiled for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "simd/vec.hpp"
#include "support/random.hpp"

namespace {

using namespace zel::simd;

// Copies the N lanes into a plain array, which gtest can compare and print whole. Because the
// array has exactly N elements, anything a narrow vector's register holds above lane N stays out
// of the comparison.
template <class T, int N>
std::array<T, N> Lanes(Vec<T, N> v) {
  std::array<T, N> out;
  Store(out.data(), v);
  return out;
}

// Draws N lanes between the two limits of T and loads them. Each call advances rng, so adding,
// dropping or reordering a draw changes the values that later draws in the same test see.
template <class T, int N>
Vec<T, N> Random(zt::Rng& rng) {
  std::array<T, N> in;
  rng.Fill(in.data(), N, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  return Load<N>(in.data());
}

// Runs op on two random vectors and model on the matching pairs of single lanes, then compares
// lane by lane. The loop follows the size of the result, so op may return a vector of another lane
// type, but not one with more than N lanes. A failed ASSERT leaves only this helper; the calling
// test goes on to its next shape.
template <class T, int N, class Op, class Model>
void ExpectLanes(Op op, Model model) {
  // The seed depends only on the shape, so a failure repeats on the next run: 16 lanes of one byte
  // give 16 * 131 + 1 = 2097.
  zt::Rng rng(N * 131 + sizeof(T));
  for (int trial = 0; trial < 200; ++trial) {
    const auto a = Random<T, N>(rng), b = Random<T, N>(rng);
    const auto got = Lanes(op(a, b));
    // The lanes convert to the model's parameter types. A model that takes int therefore computes
    // without the wrap-around that the lane type would have.
    for (int i = 0; i < int(got.size()); ++i) ASSERT_EQ(got[i], model(a[i], b[i])) << "lane " << i;
  }
}

// The model adds and subtracts in int and clamps afterwards. For uint8_t, 200 + 100 = 300 becomes
// 255 and 10 - 20 = -10 becomes 0. The widest lanes used here are 16 bits, whose sums fit int
// easily (65535 + 65535 = 131070); 32-bit lanes would overflow the model.
template <class T, int N>
void ExpectSaturatingArithmetic() {
  const auto clamp = [](int v) {
    return T(std::clamp<int>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  };
  ExpectLanes<T, N>([](auto a, auto b) { return AddSaturated(a, b); }, [&](T a, T b) { return clamp(a + b); });
  ExpectLanes<T, N>([](auto a, auto b) { return SubSaturated(a, b); }, [&](T a, T b) { return clamp(a - b); });
}

TEST(Vec, SaturatingArithmetic) {
  ExpectSaturatingArithmetic<uint8_t, 16>();
  ExpectSaturatingArithmetic<uint8_t, 4>();
  ExpectSaturatingArithmetic<int8_t, 16>();
  ExpectSaturatingArithmetic<uint16_t, 8>();
  ExpectSaturatingArithmetic<int16_t, 8>();
  // A lane count that follows the target: it reaches registers wider than 16 bytes, and repeats
  // the 8-lane case where there are none.
  ExpectSaturatingArithmetic<int16_t, kLanes<int16_t>>();
}

TEST(Vec, AveragesAndDistances) {
  // Rounds halves up: 1 and 2 give (1 + 2 + 1) >> 1 = 2. The sum needs nine bits for large bytes,
  // 255 + 255 + 1 = 511, so an implementation has to keep the carry.
  ExpectLanes<uint8_t, 16>([](auto a, auto b) { return AverageUp(a, b); },
                           [](int a, int b) { return uint8_t((a + b + 1) >> 1); });
  // The same pair, 1 and 2, gives 3 >> 1 = 1 here, since nothing is added before the shift.
  ExpectLanes<uint8_t, 8>([](auto a, auto b) { return AverageDown(a, b); },
                          [](int a, int b) { return uint8_t((a + b) >> 1); });
  ExpectLanes<uint16_t, 8>([](auto a, auto b) { return AverageUp(a, b); },
                           [](int a, int b) { return uint16_t((a + b + 1) >> 1); });
  // The int model gives the true distance: 3 and 250 are 247 apart, while a plain byte subtraction
  // would wrap to 9.
  ExpectLanes<uint8_t, 16>([](auto a, auto b) { return AbsDiff(a, b); },
                           [](int a, int b) { return uint8_t(std::abs(a - b)); });
  ExpectLanes<int16_t, 8>([](auto a, auto b) { return Min(a, b); },
                          [](int16_t a, int16_t b) { return std::min(a, b); });
  ExpectLanes<uint8_t, 16>([](auto a, auto b) { return Max(a, b); },
                           [](uint8_t a, uint8_t b) { return std::max(a, b); });
  ExpectLanes<uint16_t, 8>([](auto a, auto b) { return Min(a, b); },
                           [](uint16_t a, uint16_t b) { return std::min(a, b); });
  ExpectLanes<uint16_t, 4>([](auto a, auto b) { return Max(a, b); },
                           [](uint16_t a, uint16_t b) { return std::max(a, b); });
  ExpectLanes<uint16_t, 8>([](auto a, auto b) { return AbsDiff(a, b); },
                           [](int a, int b) { return uint16_t(std::abs(a - b)); });
  // The shift of a negative product rounds down, so -1 * 1 gives -1 and not 0. The largest
  // product, -32768 squared, is 2^30 and fits int.
  ExpectLanes<int16_t, 8>([](auto a, auto b) { return MulHigh(a, b); },
                          [](int a, int b) { return int16_t((a * b) >> 16); });
}

TEST(Vec, SumsOfAbsoluteDifferences) {
  zt::Rng rng(5);
  for (int trial = 0; trial < 100; ++trial) {
    const auto a = Random<uint8_t, 16>(rng), b = Random<uint8_t, 16>(rng);
    // sum covers the 16 lanes and low only lanes 0 to 7, which is what the first partial sum and
    // the half vectors are compared with.
    uint32_t sum = 0, low = 0;
    for (int i = 0; i < 16; ++i) sum += std::abs(a[i] - b[i]), low += i < 8 ? std::abs(a[i] - b[i]) : 0;
    EXPECT_EQ(SumAbsDiff(a, b), sum);
    EXPECT_EQ(SumsAbsDiff(a, b)[0], low);
    // The lower halves must count eight lanes only. An implementation that summed the whole
    // register could pick up lanes 8 to 15 as well and give a larger total.
    EXPECT_EQ(SumAbsDiff(LowerHalf(a), LowerHalf(b)), low);
    EXPECT_EQ(SumsAbsDiff(LowerHalf(a), LowerHalf(b))[0], low);
  }
}

TEST(Vec, WideningNarrowingAndPairs) {
  zt::Rng rng(6);
  for (int trial = 0; trial < 100; ++trial) {
    const auto bytes = Random<uint8_t, 8>(rng);
    const auto signedBytes = Random<int8_t, 8>(rng);
    const auto words = Random<int16_t, 8>(rng);
    const auto wide = Lanes(Widen<int16_t>(bytes));
    const auto wideSigned = Lanes(Widen<int16_t>(signedBytes));
    // Eight words would widen to twice the size of their vector, so only the lower four are
    // widened here.
    const auto ints = Lanes(Widen<int32_t>(LowerHalf(words)));
    const auto clamped = Lanes(ClampToBytes(words));
    const auto pairs = Lanes(MulAddPairs(words, words));
    // Widening comes before the multiplication, so the product itself cannot overflow: -32768 *
    // 300 = -9830400 fits 32 bits. A word of 109 gives 32700 and is kept; 110 gives 33000 and is
    // clamped to 32767.
    const auto saturated = Lanes(SaturateToInt16(Widen<int32_t>(LowerHalf(words)) * 300));
    // Truncation keeps the low byte whatever the sign was: -1 is 0xFFFF as an unsigned word and
    // becomes 255. This differs from ClampToBytes above, which turns -1 into 0.
    const auto truncated = Lanes(Truncate<uint8_t>(BitCast<uint16_t>(words)));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(wide[i], bytes[i]);
      EXPECT_EQ(wideSigned[i], signedBytes[i]);
      EXPECT_EQ(clamped[i], std::clamp<int>(words[i], 0, 255));
      EXPECT_EQ(truncated[i], uint8_t(words[i]));
      // These three results have four lanes each, so a larger index would run past their arrays.
      if (i < 4) {
        EXPECT_EQ(ints[i], words[i]);
        EXPECT_EQ(pairs[i], words[2 * i] * words[2 * i] + words[2 * i + 1] * words[2 * i + 1]);
        EXPECT_EQ(saturated[i], std::clamp(words[i] * 300, -32768, 32767));
      }
    }
  }
}

// Checks the conversions to double, then feeds mixed ordinary and special values through
// ClampOrZero and TruncateToInt32. Both conversions can be compared exactly, because a double
// represents each int32_t and each float without rounding.
template <int N>
void ExpectDoubleLanes() {
  zt::Rng rng(N + 7);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (int trial = 0; trial < 200; ++trial) {
    const auto integers = Random<int32_t, N>(rng);
    std::array<float, N> floats;
    // Division by 7 leaves most quotients with a long binary fraction, so a widening that lost low
    // bits would show.
    for (float& f : floats) f = float(rng.Shaped(-100000, 100000)) / 7.0f;
    const auto exact = Lanes(ToDouble(integers)), widened = Lanes(ToDouble(Load<N>(floats.data())));
    std::array<double, N> values;
    for (int i = 0; i < N; ++i) {
      ASSERT_EQ(exact[i], double(integers[i])) << i;
      ASSERT_EQ(widened[i], double(floats[i])) << i;
      const double special[] = {nan, inf, -inf, 2047.0, -2047.5, 0.999, -0.999};
      // Two trials in three use a random integer over 65536, roughly -32768 to 32768 with a
      // fraction, so both kept and clamped values occur. The remaining trials draw from the
      // special values, where -2047.5 lies just outside the bounds and 0.999 must truncate to 0.
      values[size_t(i)] = trial % 3 ? double(integers[i]) / 65536.0 : special[rng.Uniform(0, 6)];
    }
    const auto clamped = Lanes(ClampOrZero(Load<N>(values.data()), -2047.0, 2047.0));
    // The clamp has to come first: NaN and the infinities have no int32_t value, and after
    // ClampOrZero each lane lies within -2047 to 2047.
    const auto truncated = Lanes(TruncateToInt32(ClampOrZero(Load<N>(values.data()), -2047.0, 2047.0)));
    for (int i = 0; i < N; ++i) {
      const double v = values[size_t(i)];
      // v != v holds only for NaN. It is tested before std::clamp, whose comparisons are both
      // false for NaN and would hand it back unchanged.
      const double expected = v != v ? 0.0 : std::clamp(v, -2047.0, 2047.0);
      ASSERT_EQ(clamped[i], expected) << v;
      ASSERT_EQ(truncated[i], int32_t(expected)) << v;
    }
  }
}

TEST(Vec, DoubleLanesConvertClampAndTruncate) {
  ExpectDoubleLanes<kLanes<double>>();
  ExpectDoubleLanes<2>();
}

TEST(Vec, RearrangingLanes) {
  std::array<int16_t, 16> in;
  // Each lane holds its own position, so a has 0 to 7, b has 8 to 15, and the expected arrays
  // below read directly as a list of source lanes.
  for (int i = 0; i < 16; ++i) in[i] = int16_t(i);
  const auto a = Load<8>(in.data()), b = Load<8>(in.data() + 8);
  // The eight lanes starting at position 3 of a followed by b: five from a, then three from b.
  EXPECT_EQ(Lanes(Slide<3>(a, b)), (std::array<int16_t, 8>{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Lanes(InterleaveLower(a, b)), (std::array<int16_t, 8>{0, 8, 1, 9, 2, 10, 3, 11}));
  EXPECT_EQ(Lanes(InterleaveUpper(a, b)), (std::array<int16_t, 8>{4, 12, 5, 13, 6, 14, 7, 15}));
  EXPECT_EQ(Lanes(Reverse(a)), (std::array<int16_t, 8>{7, 6, 5, 4, 3, 2, 1, 0}));
  // The index counts within the vector given, so lane 2 of b is the value 10.
  EXPECT_EQ(Lanes(Broadcast<2>(b)), (std::array<int16_t, 8>{10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(Lanes(UpperHalf(a)), (std::array<int16_t, 4>{4, 5, 6, 7}));
  EXPECT_EQ(Lanes(Combine(UpperHalf(a), LowerHalf(b))), (std::array<int16_t, 8>{4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(ReduceAdd(a), 28);
  EXPECT_EQ(Lanes(ConcatEven(a, b)), (std::array<int16_t, 8>{0, 2, 4, 6, 8, 10, 12, 14}));
  // The same operation over two whole registers. The even lanes of the first vector must precede
  // those of the second, also where a register has several 16-byte blocks. With four lanes the
  // inputs are 0, 3, up to 21 and the result is 0, 6, 12, 18.
  std::array<uint32_t, 2 * kLanes<uint32_t>> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(i * 3);
  const auto evens =
      Lanes(ConcatEven(Load<kLanes<uint32_t>>(words.data()), Load<kLanes<uint32_t>>(words.data() + kLanes<uint32_t>)));
  for (int i = 0; i < kLanes<uint32_t>; ++i) EXPECT_EQ(evens[size_t(i)], words[size_t(2 * i)]);

  std::array<Vec<int16_t, 8>, 8> square;
  // Row r holds 8 * r + c in lane c, so no two lanes of the square are equal. The value 21 starts
  // at row 2, lane 5 and must end at row 5, lane 2.
  for (int r = 0; r < 8; ++r) square[r] = Load<8>(in.data()) + int16_t(8 * r);
  Transpose(square);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_EQ(square[r][c], 8 * c + r);
  std::array<Vec<int32_t, 4>, 4> small;
  for (int r = 0; r < 4; ++r) small[r] = Vec<int32_t, 4>{{0, 1, 2, 3}} + 4 * r;
  Transpose(small);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ASSERT_EQ(small[r][c], 4 * c + r);
}

// Interleaving within 16-byte blocks, and the pack that restores the order, on whole and narrow vectors.
template <int N>
void ExpectPerBlockRoundTrip() {
  zt::Rng rng(N + 3);
  // A vector shorter than 16 bytes counts as a single block of its own length.
  constexpr int kBlock = N < 16 ? N : 16;
  for (int trial = 0; trial < 100; ++trial) {
    const auto a = Random<uint8_t, N>(rng), b = Random<uint8_t, N>(rng);
    const auto low = Lanes(InterleaveLowerPerBlock(a, b)), high = Lanes(InterleaveUpperPerBlock(a, b));
    for (int i = 0; i < N; ++i) {
      // With N = 32, lane 21 has start 16, j = 5 and from = 18: the lower interleave takes b[18]
      // there, and the upper one b[26], eight lanes further on.
      const int start = i / kBlock * kBlock, j = i % kBlock, from = start + j / 2;
      ASSERT_EQ(low[i], (j % 2 ? b : a)[from]) << i;
      ASSERT_EQ(high[i], (j % 2 ? b : a)[from + kBlock / 2]) << i;
    }
    // Within each block: a's words, then b's, clamped to bytes.
    const auto x = Random<int16_t, N / 2>(rng) >> int(rng.Uniform(0, 8)), y = Random<int16_t, N / 2>(rng);
    // x was shifted right by up to 8 bits, which brings its lanes down to -128 to 127 at most
    // shift, so that values kept by the clamp are common. The lanes of y stay at full range, where
    // most are clamped.
    const auto packed = Lanes(ClampToBytesPerBlock(x, y));
    for (int i = 0; i < N; ++i) {
      // start counts words here and j counts bytes. With N = 32, byte 21 has start 8 and j = 5 and
      // comes from x[13]; byte 26 has j = 10 and comes from y[10].
      const int start = i / kBlock * (kBlock / 2), j = i % kBlock, half = kBlock / 2;
      ASSERT_EQ(packed[i], std::clamp<int>(j < half ? x[start + j] : y[start + j - half], 0, 255)) << i;
    }
  }
}

TEST(Vec, PerBlockInterleaveAndPack) {
  ExpectPerBlockRoundTrip<kLanes<uint8_t>>();
  ExpectPerBlockRoundTrip<16>();
  ExpectPerBlockRoundTrip<8>();
  ExpectPerBlockRoundTrip<4>();
}

// Checks the per-block interleaves with numbered lanes instead of random ones, for lanes of one,
// two and four bytes.
template <class T, int N>
void ExpectInterleavedPerBlock() {
  using V = Vec<T, N>;
  // a holds 0 to N - 1 and b holds N to 2N - 1, so a result lane names both its vector and its
  // position. Even 32 byte lanes only reach 63, which fits T.
  const V a = Iota<V>(), b = Iota<V>() + T(N);
  const auto lower = Lanes(InterleaveLowerPerBlock(a, b)), upper = Lanes(InterleaveUpperPerBlock(a, b));
  // Halves of 16 bytes, or the whole of a shorter vector.
  constexpr int kHalf = std::min(N, 16 / int(sizeof(T)));
  for (int i = 0; i < N; ++i) {
    // For eight 32-bit lanes kHalf is 4. Lane 5 then has base 4 and j = 0, so lower[5] is 4 + 0 +
    // 8 = 12, lane 4 of b, and upper[5] is 4 + 2 + 0 + 8 = 14, lane 6 of b.
    const int base = i / kHalf * kHalf, j = i % kHalf / 2;
    ASSERT_EQ(int(lower[i]), int(base + j + (i % 2 ? N : 0))) << i;
    ASSERT_EQ(int(upper[i]), int(base + kHalf / 2 + j + (i % 2 ? N : 0))) << i;
  }
}

TEST(Vec, PerBlockInterleaveOfEveryLaneWidth) {
  ExpectInterleavedPerBlock<uint16_t, kLanes<uint16_t>>();
  ExpectInterleavedPerBlock<uint32_t, kLanes<uint32_t>>();
  ExpectInterleavedPerBlock<uint8_t, kLanes<uint8_t>>();
  ExpectInterleavedPerBlock<uint16_t, 4>();
}

TEST(Vec, TransposesEightByteRows) {
  std::array<Vec<uint8_t, 8>, 8> square;
  for (int r = 0; r < 8; ++r) {
    std::array<uint8_t, 8> row;
    // The row sits in the high four bits and the column in the low four, with 16 * 7 + 7 = 119 as
    // the largest value. Transposing swaps the two digits.
    for (int c = 0; c < 8; ++c) row[c] = uint8_t(16 * r + c);
    square[r] = Load<8>(row.data());
  }
  Transpose(square);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_EQ(square[r][c], 16 * c + r);
}

TEST(Vec, PickedLanesAndWholeRegisterBytePairProducts) {
  std::array<uint8_t, 32> bytes;
  for (int i = 0; i < 32; ++i) bytes[i] = uint8_t(200 + i);
  const auto v = Load<16>(bytes.data());
  // The first three output lanes mirror lanes 2, 1, 0 and the rest are the input moved up by
  // three, so lane 0 appears twice in a row and lanes 13 to 15 drop out.
  const auto mirrored = Rearrange(v, [](std::size_t i) { return i < 3 ? 2 - i : i - 3; });
  EXPECT_EQ(Lanes(mirrored),
            (std::array<uint8_t, 16>{202, 201, 200, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212}));

  zt::Rng rng(9);
  for (int trial = 0; trial < 100; ++trial) {
    const auto u = Random<uint8_t, kRegisterBytes>(rng);
    std::array<int8_t, kRegisterBytes> taps;
    // The range of the taps keeps each pair sum within int16_t: 2 * 255 * -64 = -32640 and 2 * 255
    // * 63 = 32130. That is why the model below needs no clamp, unlike the tests that use
    // full-range factors.
    rng.Fill(taps.data(), taps.size(), -64, 63);
    const auto sums = Lanes(MulAddBytePairs(u, Load<kRegisterBytes>(taps.data())));
    for (int i = 0; i < kRegisterBytes / 2; ++i)
      ASSERT_EQ(sums[i], u[2 * i] * taps[2 * i] + u[2 * i + 1] * taps[2 * i + 1]) << "lane " << i;
  }
}

// Byte rearrangements, slides and reversals, which targets without a byte shuffle build from shifts.
TEST(Vec, BytePermutationsFollowTheirPicks) {
  zt::Rng rng(10);
  for (int trial = 0; trial < 20; ++trial) {
    const auto v = Random<uint8_t, 16>(rng);
    // Treats the 16 bytes as a 4 x 4 square and transposes it: output lanes 0 to 3 take bytes 0,
    // 4, 8 and 12.
    const auto transposed = Lanes(Rearrange(v, [](std::size_t i) { return i % 4 * 4 + i / 4; }));
    // A scattered pattern with repeats: even lanes walk down from 15 while odd lanes step by 5
    // modulo 16 from 3, so the first six picks are 15, 3, 14, 8, 13, 13.
    const auto spread = Lanes(Rearrange(v, [](std::size_t i) { return i % 2 ? (i / 2 * 5 + 3) % 16 : 15 - i / 2; }));
    const auto reversed = Lanes(Rearrange(LowerHalf(v), [](std::size_t i) { return 7 - i; }));
    // Two interleaved runs: two shifts and an interleave without a byte shuffle.
    const auto runs = Lanes(Rearrange(v, [](std::size_t i) { return i % 2 ? 6 + i / 2 : 1 + i / 2; }));
    const auto w = Random<uint8_t, 16>(rng);
    // Eleven bytes of v from lane 5 on, then the first five of w.
    const auto slid = Lanes(Slide<5>(v, w)), backward = Lanes(Reverse(v));
    const auto backwardHalf = Lanes(Reverse(LowerHalf(w)));
    for (std::size_t i = 0; i < 16; ++i) {
      ASSERT_EQ(transposed[i], v[int(i % 4 * 4 + i / 4)]) << i;
      ASSERT_EQ(spread[i], v[int(i % 2 ? (i / 2 * 5 + 3) % 16 : 15 - i / 2)]) << i;
      ASSERT_EQ(runs[i], v[int(i % 2 ? 6 + i / 2 : 1 + i / 2)]) << i;
      ASSERT_EQ(slid[i], i < 11 ? v[int(i + 5)] : w[int(i - 11)]) << i;
      ASSERT_EQ(backward[i], v[int(15 - i)]) << i;
      // The half vectors have eight lanes, so their results are read only for the first eight
      // indices.
      if (i < 8) {
        ASSERT_EQ(reversed[i], v[int(7 - i)]) << i;
        ASSERT_EQ(backwardHalf[i], w[int(7 - i)]) << i;
      }
    }
  }
}

// 16-bit rearrangements, which targets without a byte shuffle build from word and 32-bit lane shuffles where
// every pair of output lanes comes from one half of the register, and lane by lane otherwise.
template <class Pick>
void ExpectWordsPicked(Vec<int16_t, 8> v, Pick pick) {
  // The same pick drives both Rearrange and the expectation, so it must give the same index each
  // time it is called and stay within 0 to 7.
  const auto picked = Lanes(Rearrange(v, pick));
  for (std::size_t i = 0; i < 8; ++i) ASSERT_EQ(picked[i], v[int(pick(i))]) << i;
}

TEST(Vec, WordPermutationsFollowTheirPicks) {
  zt::Rng rng(11);
  for (int trial = 0; trial < 20; ++trial) {
    const auto v = Random<int16_t, 8>(rng);
    // Picks 0 2 4 6 1 3 5 7: each output pair stays inside one half of the input, though the two
    // pairs of an output half come from different ones.
    ExpectWordsPicked(v, [](std::size_t i) { return i < 4 ? 2 * i : 2 * i - 7; });  // even, then odd
    ExpectWordsPicked(v, [](std::size_t i) { return i < 4 ? i : 11 - i; });         // upper half reversed
    // Picks 1 3 1 3 6 4 6 4.
    ExpectWordsPicked(v, [](std::size_t i) { return i < 4 ? (i % 2 ? 3 : 1) : (i % 2 ? 4 : 6); });  // pairs repeated
    // Picks 4 5 0 0 4 5 2 2, so some output pairs are neighbouring words moved together and others
    // are one word doubled.
    ExpectWordsPicked(v, [](std::size_t i) { return i % 4 < 2 ? 4 + i % 2 : i / 4 * 2; });          // dwords and words
    // Picks 0 3 6 1 4 7 2 5. The pair 6, 1 draws on both halves of the input, which the other
    // picks avoid.
    ExpectWordsPicked(v, [](std::size_t i) { return i * 3 % 8; });  // pairs across halves
    const auto w = Random<int16_t, 4>(rng);
    const auto reversed = Lanes(Rearrange(w, [](std::size_t i) { return 3 - i; }));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(reversed[i], w[3 - i]) << i;
  }
}

// Narrowing wraps, also from a whole register of the widest target.
TEST(Vec, TruncateKeepsTheLowHalves) {
  zt::Rng rng(12);
  for (int trial = 0; trial < 50; ++trial) {
    const auto wide = Random<int32_t, kLanes<int32_t>>(rng);
    // Takes the low 16 bits with no saturation: 40000 becomes -25536, where SaturateToInt16 would
    // give 32767.
    const auto narrow = Lanes(Truncate<int16_t>(wide));
    for (int i = 0; i < kLanes<int32_t>; ++i) ASSERT_EQ(narrow[i], int16_t(wide[i]));
    const auto words = Random<uint16_t, kLanes<uint16_t>>(rng);
    const auto bytes = Lanes(Truncate<uint8_t>(words));
    for (int i = 0; i < kLanes<uint16_t>; ++i) ASSERT_EQ(bytes[i], uint8_t(words[i]));
  }
}

TEST(Vec, TruncatePairKeepsTheLowHalves) {
  zt::Rng rng(8);
  constexpr int n = kLanes<uint32_t>;
  for (int trial = 0; trial < 50; ++trial) {
    const auto a = Random<uint32_t, n>(rng), b = Random<uint32_t, n>(rng);
    // The two-vector form puts the lanes of a first and those of b after them, in order across the
    // whole result and not block by block.
    const auto packed = Lanes(Truncate<uint16_t>(a, b));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(packed[i], uint16_t(a[i]));
      EXPECT_EQ(packed[n + i], uint16_t(b[i]));
    }
  }
}

TEST(Vec, ShortLoadsReadAndStoresWriteExactlyTheLanes) {
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  // Starts one byte into the array, so the load is not aligned to its size.
  const auto v = Load<4>(bytes + 1);
  EXPECT_EQ(Lanes(v), (std::array<uint8_t, 4>{2, 3, 4, 5}));
  // The byte after the four loaded ones is 6. A zero in the register's next lane shows that the
  // load did not bring it along.
  EXPECT_EQ(v.raw[4], 0);
  // Copies the last two bytes, 5 and 6, over the first two. bytes[2] must still be 3 afterwards,
  // which a store of more than two lanes would break.
  Store(bytes, Load<2>(bytes + 4));
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[1], 6);
  EXPECT_EQ(bytes[2], 3);
}

TEST(Vec, UnsignedHighProductsBytePairsAndGroupBroadcasts) {
  // The cast to uint32_t matters: both lanes would otherwise promote to int, and 65535 * 65535 =
  // 4294836225 does not fit it. The expected high half of that product is 65534.
  ExpectLanes<uint16_t, 8>([](auto a, auto b) { return MulHigh(a, b); },
                           [](uint16_t a, uint16_t b) { return uint16_t((uint32_t(a) * b) >> 16); });
  ExpectLanes<uint16_t, kLanes<uint16_t>>([](auto a, auto b) { return MulHigh(a, b); },
                                          [](uint16_t a, uint16_t b) { return uint16_t((uint32_t(a) * b) >> 16); });
  zt::Rng rng(9);
  for (int trial = 0; trial < 200; ++trial) {
    const auto a = Random<uint8_t, 16>(rng);
    const auto b = Random<int8_t, 16>(rng);
    const auto sums = Lanes(MulAddBytePairs(a, b));
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(sums[i], std::clamp(a[2 * i] * b[2 * i] + a[2 * i + 1] * b[2 * i + 1], -32768, 32767));
  }
  std::array<int16_t, 8> in;
  for (int i = 0; i < 8; ++i) in[i] = int16_t(i);
  // The first argument is the group size and the second the lane within each group: groups of four
  // filled from their lane 2 give 2 and 6.
  EXPECT_EQ(Lanes(BroadcastInGroups<4, 2>(Load<8>(in.data()))), (std::array<int16_t, 8>{2, 2, 2, 2, 6, 6, 6, 6}));
  EXPECT_EQ(Lanes(BroadcastInGroups<2, 1>(Load<8>(in.data()))), (std::array<int16_t, 8>{1, 1, 3, 3, 5, 5, 7, 7}));
}

TEST(Vec, CountTrue) {
  zt::Rng rng(9);
  for (int trial = 0; trial < 100; ++trial) {
    const auto a = Random<int16_t, kLanes<int16_t>>(rng), b = Random<int16_t, kLanes<int16_t>>(rng);
    const auto narrowA = Random<uint8_t, 8>(rng), narrowB = Random<uint8_t, 8>(rng);
    int wide = 0, narrow = 0;
    // Comparing only the two low bits makes about one lane in four equal. Whole random words would
    // almost never match and the count would stay at 0.
    for (int i = 0; i < kLanes<int16_t>; ++i) wide += (a[i] & 3) == (b[i] & 3);
    for (int i = 0; i < 8; ++i) narrow += (narrowA[i] & 1) == (narrowB[i] & 1);
    EXPECT_EQ(CountTrue((a & int16_t(3)) == (b & int16_t(3))), wide);
    // The narrow comparison has eight byte lanes, and a count that took in the register above them
    // would come out too high.
    EXPECT_EQ(CountTrue((narrowA & uint8_t(1)) == (narrowB & uint8_t(1))), narrow);
  }
}

TEST(Vec, AnyTrueSeesEachLaneAndNoneAbove) {
  using V = Vec<uint16_t, 4>;
  EXPECT_FALSE(AnyTrue(Zero<V>()));
  // Exactly one lane of the comparison is true in each pass, so a lane that AnyTrue overlooks
  // fails under its own index.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(AnyTrue(Iota<V>() == Splat<V>(uint16_t(i)))) << i;
  // Lanes 4.. of the register are not lanes of V.
  const auto wide = Iota<Vec<uint16_t, 8>>() >= Splat<Vec<uint16_t, 8>>(4);
  // Lanes 4 to 7 of wide are true and lanes 0 to 3 are false. Reusing its register as a four-lane
  // vector places true lanes just above those that count.
  EXPECT_FALSE(AnyTrue(V{V::Raw(wide.raw)}));
  EXPECT_TRUE(AnyTrue(Splat<Vec<uint8_t, kLanes<uint8_t>>>(0xFF)));
}

// A single set bit anywhere in the register makes it not all zero.
template <class T, int N>
void ExpectAllZeroSeesEveryBit() {
  EXPECT_TRUE(AllZero(Zero<Vec<T, N>>()));
  for (int bit = 0; bit < 8 * int(sizeof(T)) * N; ++bit) {
    std::array<T, N> lanes{};
    // Selects the lane and then the bit in it: for 32-bit lanes, bit 37 is bit 5 of lane 1, the
    // value 32. The shift is done in 64 bits so that the top bit of a lane is reached without
    // overflow.
    lanes[bit / (8 * sizeof(T))] = T(std::uint64_t(1) << (bit % (8 * sizeof(T))));
    ASSERT_FALSE(AllZero(Load<N>(lanes.data()))) << "bit " << bit;
  }
}

TEST(Vec, AllZeroSeesEveryBit) {
  ExpectAllZeroSeesEveryBit<uint8_t, 16>();
  ExpectAllZeroSeesEveryBit<int16_t, kLanes<int16_t>>();
  ExpectAllZeroSeesEveryBit<int32_t, 4>();
}

// N is a template parameter so that the condition below depends on it: for another lane count the
// body is discarded without being instantiated, and the test passes with nothing to check.
template <int N>
void ExpectTransposeOfEightWideLanes() {
  if constexpr (N == 8) {
    using V = Vec<int32_t, N>;
    std::array<V, 8> square;
    // Row r runs from 1000 * r - 4000 upwards, so the values are distinct, partly negative and
    // wider than a byte. Row 1, lane 3 holds -2997 and must move to row 3, lane 1.
    for (int r = 0; r < 8; ++r) square[r] = V{{0, 1, 2, 3, 4, 5, 6, 7}} + (1000 * r - 4000);
    Transpose(square);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) ASSERT_EQ(square[r][c], 1000 * c - 4000 + r) << r << ", " << c;
  }
}

TEST(Vec, TransposeOfEightWideLanes) { ExpectTransposeOfEightWideLanes<kLanes<int32_t>>(); }

// Each 16-byte block of eight 16-bit rows is a square of its own.
template <int N>
void ExpectTransposePerBlock() {
  zt::Rng rng(16);
  std::array<Vec<int16_t, N>, 8> rows;
  for (auto& row : rows) row = Random<int16_t, N>(rng);
  // The transpose works in place, so the expectations need a copy of the rows from before it.
  const auto before = rows;
  TransposePerBlock(rows);
  // With 16 lanes, block 1, r = 2 and c = 5 compare rows[2][13] with before[5][10]: row and lane
  // swap within the block, and the offset of 8 stays.
  for (int block = 0; block < N / 8; ++block)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        ASSERT_EQ(rows[r][8 * block + c], before[c][8 * block + r]) << block << ": " << r << ", " << c;
}

TEST(Vec, TransposePerBlockOfEveryWidth) {
  ExpectTransposePerBlock<8>();
  ExpectTransposePerBlock<kLanes<int16_t>>();
}

TEST(Vec, RoundingShiftRightOfEveryValue) {
  // The count arrives as a type so that it can be used as the template argument K, which a plain
  // function parameter could not be.
  const auto check = [](auto k) {
    constexpr int K = decltype(k)::value;
    for (int base = -32768; base < 32768; base += kLanes<int16_t>) {
      Vec<int16_t, kLanes<int16_t>> v;
      // The lane count divides 65536, so the steps meet each 16-bit value once and the last vector
      // ends at 32767.
      for (int i = 0; i < kLanes<int16_t>; ++i) v.raw[i] = int16_t(base + i);
      const auto got = Lanes(RoundingShiftRight<K>(v));
      // The model rounds in int, where the added half cannot wrap: for K = 15, (32767 + 16384) >>
      // 15 = 1. Adding in 16-bit lanes would overflow there and give a negative result, so this
      // form must round without that overflow.
      for (int i = 0; i < kLanes<int16_t>; ++i)
        ASSERT_EQ(got[i], (base + i + (1 << (K - 1))) >> K) << K << " " << base + i;
    }
  };
  check(std::integral_constant<int, 2>{});
  check(std::integral_constant<int, 6>{});
  check(std::integral_constant<int, 15>{});
}

// Here the shift count is an ordinary argument, and the inputs stop where adding the rounding half
// still fits 16 bits. Nothing is checked above that limit, unlike the template form, which is
// checked over the full range.
TEST(Vec, RoundingShiftRightByACountOfEveryValue) {
  for (int k = 1; k <= 15; ++k)
    for (int base = -32768; base < 32768 - (1 << (k - 1)); base += kLanes<int16_t>) {
      Vec<int16_t, kLanes<int16_t>> v;
      // Caps the lanes of the last vector at the largest input allowed: 32766 for k = 1 and 16383
      // for k = 15, so that input plus half is at most 32767.
      for (int i = 0; i < kLanes<int16_t>; ++i) v.raw[i] = int16_t(std::min(base + i, 32767 - (1 << (k - 1))));
      const auto got = Lanes(RoundingShiftRight(v, k));
      for (int i = 0; i < kLanes<int16_t>; ++i) ASSERT_EQ(got[i], (v[i] + (1 << (k - 1))) >> k) << k << " " << v[i];
    }
}

// Every 16-bit value for every count, and 32-bit values from both ends for random counts, against C's division.
TEST(Vec, DivideByPowerOfTwoTruncatesTowardZero) {
  using V = Vec<int16_t, kLanes<int16_t>>;
  for (int n = 0; n < 16; ++n)
    for (int base = -32768; base < 32768; base += kLanes<int16_t>) {
      const auto got = Lanes(DivideByPowerOfTwo(Iota<V>() + int16_t(base), n));
      // C division drops the fraction, so -7 / 4 is -1, where a plain arithmetic shift, -7 >> 2,
      // gives -2.
      for (int i = 0; i < kLanes<int16_t>; ++i) ASSERT_EQ(got[i], (base + i) / (1 << n)) << n << " " << base + i;
    }
  zt::Rng rng(12);
  for (int trial = 0; trial < 1000; ++trial) {
    const auto v = Random<int32_t, kLanes<int32_t>>(rng);
    const int n = int(rng.Uniform(0, 31));
    const auto got = Lanes(DivideByPowerOfTwo(v, n));
    // The divisor is built in 64 bits because for n = 31 it is 2^31, one more than int can hold.
    for (int i = 0; i < kLanes<int32_t>; ++i) ASSERT_EQ(got[i], int64_t(v[i]) / (int64_t(1) << n)) << n << " " << v[i];
  }
}

TEST(Vec, ClampToUint16) {
  zt::Rng rng(7);
  const auto check = [&](auto v) {
    const auto got = Lanes(ClampToUint16(v));
    for (int i = 0; i < int(got.size()); ++i) ASSERT_EQ(got[i], std::clamp<int32_t>(v[i], 0, 65535));
  };
  for (int trial = 0; trial < 100; ++trial) {
    check(Random<int32_t, 4>(rng));
    check(Random<int32_t, kLanes<int32_t>>(rng));
    // The shift leaves lanes from -131072 to 131071, about a quarter of them inside 0 to 65535.
    // Unshifted random lanes are almost always clamped and would hardly test the kept values.
    check(Random<int32_t, 4>(rng) >> 14);
  }
}

// Only inputs from 0 to 65535 are given, the range the operation is for; values outside it are the
// business of ClampToUint16. The first loop visits the whole range four at a time.
TEST(Vec, NarrowToUint16KeepsEveryValueInRange) {
  for (int32_t start = 0; start < 65536; start += 4) {
    const auto got = Lanes(NarrowToUint16(Vec<int32_t, 4>{{start, start + 1, start + 2, start + 3}}));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(got[i], start + i);
  }
  // With eight lanes the values reach 57337, within range but above 32767, where a narrowing that
  // saturates to signed words would go wrong.
  const auto wide = Iota<Vec<int32_t, kLanes<int32_t>>>() * 8191;
  const auto got = Lanes(NarrowToUint16(wide));
  for (int i = 0; i < kLanes<int32_t>; ++i) ASSERT_EQ(got[i], 8191 * i) << i;
}

TEST(Vec, IotaAndStretch) {
  EXPECT_EQ(Lanes(Iota<Vec<int16_t, 8>>()), (std::array<int16_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  const Vec<int16_t, 4> groups{{7, -1, 30000, 5}};
  // Each lane is repeated in place, so the result has as many times more lanes as the template
  // argument says.
  EXPECT_EQ(Lanes(Stretch<2>(groups)), (std::array<int16_t, 8>{7, 7, -1, -1, 30000, 30000, 5, 5}));
  EXPECT_EQ(Lanes(Stretch<4>(Vec<int16_t, 2>{{3, -4}})), (std::array<int16_t, 8>{3, 3, 3, 3, -4, -4, -4, -4}));
  EXPECT_EQ(Lanes(Stretch<4>(Vec<int32_t, 1>{{-9}})), (std::array<int32_t, 4>{-9, -9, -9, -9}));
  EXPECT_EQ(Lanes(Stretch<8>(Vec<uint16_t, 1>{{0xFFFF}})),
            (std::array<uint16_t, 8>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
  // The result fills only half of a 16-byte register, as distinct from the cases above that fill
  // it.
  EXPECT_EQ(Lanes(Stretch<2>(Vec<int16_t, 2>{{6, -6}})), (std::array<int16_t, 4>{6, 6, -6, -6}));
  // Bytes, which take other steps where the target has no byte shuffle.
  EXPECT_EQ(Lanes(Stretch<4>(Vec<uint8_t, 4>{{1, 0xFF, 0, 4}})),
            (std::array<uint8_t, 16>{1, 1, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 4, 4, 4, 4}));
  EXPECT_EQ(Lanes(Stretch<8>(Vec<uint8_t, 2>{{0x80, 3}})),
            (std::array<uint8_t, 16>{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 3, 3, 3, 3, 3, 3, 3, 3}));
}

TEST(Vec, SelectPicksByMask) {
  const auto a = Iota<Vec<int16_t, kLanes<int16_t>>>(), b = Splat<Vec<int16_t, kLanes<int16_t>>>(-7);
  // A comparison yields lanes with all bits set or none; here the odd lanes are true, so they come
  // from a and the even ones from b.
  const auto mask = (a & int16_t(1)) == Splat<Vec<int16_t, kLanes<int16_t>>>(1);
  const auto got = Lanes(Select(mask, a, b));
  for (int i = 0; i < kLanes<int16_t>; ++i) EXPECT_EQ(got[i], i % 2 ? i : -7);
  // The mask is written by hand with -1 as true, and the third vector is all zeros, so unpicked
  // lanes read 0.
  const auto narrow = Lanes(Select(Vec<int32_t, 4>{{-1, 0, 0, -1}}, Vec<int32_t, 4>{{1, 2, 3, 4}}, Vec<int32_t, 4>{}));
  EXPECT_EQ(narrow, (std::array<int32_t, 4>{1, 0, 0, 4}));
}

TEST(Vec, MulAddBytePairsSaturates) {
  zt::Rng rng(8);
  for (int trial = 0; trial < 200; ++trial) {
    const auto a = Random<uint8_t, 16>(rng);
    const auto b = Random<int8_t, 16>(rng);
    const auto got = Lanes(MulAddBytePairs(a, b));
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(got[i], std::clamp(a[2 * i] * b[2 * i] + a[2 * i + 1] * b[2 * i + 1], -32768, 32767)) << i;
  }
  const auto top = Lanes(MulAddBytePairs(Splat<Vec<uint8_t, 8>>(255), Splat<Vec<int8_t, 8>>(127)));
  EXPECT_EQ(top[0], 32767);  // 2 x 255 x 127 = 64770
  // 2 x 255 x -128 = -65280 lies below the 16-bit range. Four bytes give two sums, and index 1 is
  // the last of them.
  const auto bottom = Lanes(MulAddBytePairs(Splat<Vec<uint8_t, 4>>(255), Splat<Vec<int8_t, 4>>(-128)));
  EXPECT_EQ(bottom[1], -32768);
}

// Compares the two ways of packing a pair of 32-bit vectors. With N = 4, lane 5 of the joined form
// is b[1], while lane 5 of the interleaved form is b[2].
template <int N>
void ExpectPacksSaturated() {
  zt::Rng rng(N);
  const auto sat = [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); };
  for (int trial = 0; trial < 200; ++trial) {
    // Shaped toward both ends, with small lanes too, so that clamped and kept lanes both occur.
    const auto a = Random<int32_t, N>(rng) >> int(rng.Uniform(0, 31)),
               b = Random<int32_t, N>(rng) >> int(rng.Uniform(0, 31));
    const auto joined = Lanes(SaturateToInt16(a, b)), paired = Lanes(SaturateToInt16Interleaved(a, b));
    for (int i = 0; i < N; ++i) {
      ASSERT_EQ(joined[i], sat(a[i])) << i;
      ASSERT_EQ(joined[N + i], sat(b[i])) << i;
      ASSERT_EQ(paired[2 * i], sat(a[i])) << i;
      ASSERT_EQ(paired[2 * i + 1], sat(b[i])) << i;
    }
  }
}

TEST(Vec, SaturateToInt16PairsJoinedAndInterleaved) {
  ExpectPacksSaturated<kLanes<int32_t>>();
  ExpectPacksSaturated<4>();
  ExpectPacksSaturated<2>();  // narrower than a register: b's lanes follow a's at once
}

// The sum wraps in its lane, so 255 becomes 0, and the result has 2 * N lanes of which the upper N
// must be 0 whatever v's register held there.
template <int N>
void ExpectCombinedWithZero() {
  zt::Rng rng(N);
  const auto v = Random<uint8_t, N>(rng);
  // Lanes above N of v's register may hold anything: an addition leaves them so.
  const auto lanes = Lanes(CombineWithZero(v + Splat<Vec<uint8_t, N>>(1)));
  for (int i = 0; i < N; ++i) ASSERT_EQ(lanes[i], uint8_t(v[i] + 1)) << i;
  for (int i = N; i < 2 * N; ++i) ASSERT_EQ(lanes[i], 0) << i;
}

TEST(Vec, CombineWithZeroClearsTheUpperHalf) {
  ExpectCombinedWithZero<4>();
  ExpectCombinedWithZero<8>();
  // Half a register of bytes, so that the combined vector fills the whole one.
  ExpectCombinedWithZero<kLanes<uint8_t> / 2>();
}

TEST(Vec, ClampToUint16BelowAMaximum) {
  zt::Rng rng(11);
  const auto check = [&](auto v, int32_t max) {
    const auto got = Lanes(ClampToUint16(v, Splat<decltype(v)>(max)));
    for (int i = 0; i < int(got.size()); ++i)
      ASSERT_EQ(got[i], std::clamp<int32_t>(v[i], 0, max)) << v[i] << " " << max;
  };
  // The maximum cycles through 65535, 0 and a random value. With 0, both bounds meet and each lane
  // must come out as 0.
  for (int trial = 0; trial < 300; ++trial) {
    // The whole range, and lanes near 0..max, where both bounds and the kept values occur.
    const int32_t max = trial % 3 == 0 ? 65535 : trial % 3 == 1 ? 0 : int32_t(rng.Uniform(0, 65535));
    // Setting bit 30 leaves the sign alone. Lanes that are not negative become at least 2^30 and
    // clamp to max; negative ones end up in -2^30 to -1 and clamp to 0.
    const auto wide = Random<int32_t, kLanes<int32_t>>(rng) | 1 << 30;  // at least -2^31 + 2^30
    check(wide, max);
    check(Random<int32_t, 4>(rng) >> 14, max);
    // Shifts of 12 to 20 give magnitudes from about 524288 down to 2048, so the lanes fall on
    // either side of different maxima.
    check(Random<int32_t, kLanes<int32_t>>(rng) >> int(rng.Uniform(12, 20)), max);
  }
}

// Each half lands at its own address, and the bytes around both stay as they were.
template <class T, int N>
void ExpectHalvesStored() {
  zt::Rng rng(N * 7 + sizeof(T));
  const auto v = Random<T, N>(rng);
  // Each array is twice as long as v, which leaves filler bytes before and after the half stored
  // into it.
  std::array<T, 2 * N> low, high;
  low.fill(T(0x5A)), high.fill(T(0x5A));
  // At an odd distance from the arrays' starts, so that the stores are misaligned.
  StoreHalves(low.data() + 1, high.data() + N - 1, v);
  for (int i = 0; i < 2 * N; ++i) {
    // For N = 8 the lower half must fill low[1] to low[4] and the upper half high[7] to high[10],
    // where high[7] is v[4]. Elsewhere the filler has to survive.
    ASSERT_EQ(low[i], i >= 1 && i < 1 + N / 2 ? v[i - 1] : T(0x5A)) << i;
    ASSERT_EQ(high[i], i >= N - 1 && i < N - 1 + N / 2 ? v[N / 2 + i - (N - 1)] : T(0x5A)) << i;
  }
}

TEST(Vec, StoreHalvesWritesEachHalfExactly) {
  ExpectHalvesStored<uint8_t, 16>();
  ExpectHalvesStored<uint8_t, 8>();
  ExpectHalvesStored<uint16_t, 8>();
  ExpectHalvesStored<uint8_t, 4>();
}

// SquarePairs is checked only for differences of two byte samples, -255 to 255, and not for
// arbitrary 16-bit lanes.
template <int N>
void ExpectSquarePairs() {
  zt::Rng rng(N + 11);
  for (int trial = 0; trial < 100; ++trial) {
    // Both ends of -255..255 in every trial, where a square needs all 16 bits.
    auto lanes = Lanes(Random<int16_t, N>(rng));
    // The remainder keeps the sign of the lane, so -300 becomes -44 and the results span -255 to
    // 255.
    for (auto& lane : lanes) lane = int16_t(lane % 256);
    // 255 squared is 65025, which fits 16 bits only without a sign, and a pair of them, 130050,
    // needs a 32-bit lane. Treating the square as signed would make it negative.
    lanes[0] = -255, lanes[N - 1] = 255;
    const auto v = Load<N>(lanes.data());
    const auto pairs = Lanes(SquarePairs(v));
    for (int i = 0; i < N / 2; ++i) ASSERT_EQ(pairs[i], v[2 * i] * v[2 * i] + v[2 * i + 1] * v[2 * i + 1]) << i;
  }
}

TEST(Vec, SquarePairsOfSampleDifferences) {
  ExpectSquarePairs<8>();
  ExpectSquarePairs<kLanes<int16_t>>();
}

// A bit set in both registers anywhere makes them share one; a bit set in one alone does not.
template <class T, int N>
void ExpectCommonBitsSeenEverywhere() {
  constexpr int bits = 8 * int(sizeof(T)) * N;
  // Builds a vector with a single bit set, counted across the lanes from the lowest bit of lane 0.
  const auto withBit = [](int bit) {
    std::array<T, N> lanes{};
    lanes[bit / (8 * sizeof(T))] = T(std::uint64_t(1) << (bit % (8 * sizeof(T))));
    return Load<N>(lanes.data());
  };
  for (int bit = 0; bit < bits; ++bit) {
    ASSERT_FALSE(NoCommonBits(withBit(bit), withBit(bit))) << "bit " << bit;
    // Neighbouring bits mostly share a lane: bits 0 and 1 give the lanes 1 and 2, both nonzero yet
    // with no bit in common. An implementation that only compared which lanes are nonzero would
    // fail here. The remainder pairs the last bit with the first.
    ASSERT_TRUE(NoCommonBits(withBit(bit), withBit((bit + 1) % bits))) << "bit " << bit;
    ASSERT_TRUE(NoCommonBits(withBit(bit), Zero<Vec<T, N>>())) << "bit " << bit;
  }
}

TEST(Vec, NoCommonBitsSeesEveryBit) {
  ExpectCommonBitsSeenEverywhere<uint8_t, 16>();
  ExpectCommonBitsSeenEverywhere<int16_t, kLanes<int16_t>>();
  ExpectCommonBitsSeenEverywhere<int32_t, 4>();
}

// Counts the true lanes of K masks together and compares the total with a scalar count made while
// the masks are built.
template <class T, int N, std::size_t K>
void ExpectMasksCounted(zt::Rng& rng) {
  std::array<Vec<T, N>, K> masks;
  int expected = 0;
  for (auto& mask : masks) {
    const auto v = Random<T, N>(rng);
    // A third of the maximum gives a mix of true and false: for int16_t the limit is 10922 and
    // about two lanes in three lie below it, for uint8_t it is 85 and about one in three does.
    mask = v < Splat<Vec<T, N>>(T(std::numeric_limits<T>::max() / 3));
    for (int i = 0; i < N; ++i) expected += v[i] < T(std::numeric_limits<T>::max() / 3);
  }
  ASSERT_EQ(CountTrue(masks), expected);
}

TEST(Vec, CountTrueOverSeveralMasks) {
  zt::Rng rng(12);
  for (int trial = 0; trial < 50; ++trial) {
    ExpectMasksCounted<int16_t, kLanes<int16_t>, 8>(rng);
    ExpectMasksCounted<uint8_t, 16, 4>(rng);
    // An array of one mask is the smallest case.
    ExpectMasksCounted<int32_t, 4, 1>(rng);
  }
}

// Both factors over the whole range, and the one pair whose sum wraps (-32768 squared, twice): 2^31 wraps to
// the lowest 32-bit value, as the pair multiply of every target gives it.
template <int N>
void ExpectPairsMultipliedAndAdded(zt::Rng& rng) {
  const auto a = Random<int16_t, N>(rng), b = Random<int16_t, N>(rng);
  const auto check = [](Vec<int16_t, N> x, Vec<int16_t, N> y) {
    const auto got = Lanes(MulAddPairs(x, y));
    for (int i = 0; i < N / 2; ++i) {
      // Each product fits int, but the sum may reach 2^31, so it is formed in uint32_t, where
      // wrapping is defined, and converted back for the comparison.
      const uint32_t sum = uint32_t(x[2 * i] * y[2 * i]) + uint32_t(x[2 * i + 1] * y[2 * i + 1]);
      ASSERT_EQ(got[i], int32_t(sum)) << "lane " << i;
    }
  };
  check(a, b);
  check(Splat<Vec<int16_t, N>>(-32768), Splat<Vec<int16_t, N>>(-32768));
  check(a, Splat<Vec<int16_t, N>>(32767));
}

TEST(Vec, MulAddPairsOverTheWholeRange) {
  zt::Rng rng(13);
  for (int trial = 0; trial < 200; ++trial) {
    ExpectPairsMultipliedAndAdded<4>(rng);
    ExpectPairsMultipliedAndAdded<8>(rng);
    ExpectPairsMultipliedAndAdded<kLanes<int16_t>>(rng);
  }
}

// The upper 16 bits of each lane are kept without rounding, so 0x0001FFFF gives 1 and -1 stays -1.
// The lanes of a come first and those of b follow, also across a whole register.
template <int N>
void ExpectUpperHalves(zt::Rng& rng) {
  const auto a = Random<int32_t, N>(rng), b = Random<int32_t, N>(rng);
  const auto got = Lanes(UpperHalves(a, b));
  for (int i = 0; i < N; ++i) {
    ASSERT_EQ(got[i], int16_t(a[i] >> 16)) << "lane " << i;
    ASSERT_EQ(got[N + i], int16_t(b[i] >> 16)) << "lane " << N + i;
  }
}

TEST(Vec, UpperHalvesOfBothVectors) {
  zt::Rng rng(14);
  for (int trial = 0; trial < 200; ++trial) {
    ExpectUpperHalves<4>(rng);
    ExpectUpperHalves<kLanes<int32_t>>(rng);
  }
}

TEST(Vec, LookupBytesPicksByIndexAndZeroesTopBitIndices) {
  zt::Rng rng(15);
  for (int trial = 0; trial < 200; ++trial) {
    const auto table = Random<uint8_t, 16>(rng), raw = Random<uint8_t, 16>(rng);
    Vec<uint8_t, 16> index;
    // Makes only two kinds of index: those with the top bit set, which must yield 0, and 0 to 15.
    // For example 0x27 becomes 7, while 0x93 stays as it is. Indices from 16 to 127 are left out,
    // so the test settles nothing about them.
    for (int i = 0; i < 16; ++i) index.raw[i] = uint8_t(raw[i] & 0x80 ? raw[i] | 0x80 : raw[i] & 15);
    const auto got = Lanes(LookupBytes(table, index));
    for (int i = 0; i < 16; ++i) ASSERT_EQ(got[i], index[i] & 0x80 ? 0 : table[index[i]]) << "lane " << i;
  }
}

template <class T, int N>
void ExpectSignApplied() {
  // Negation goes through 64 bits because the lowest value has no positive counterpart in T.
  // Converting back wraps, so for int8_t -(-128) = 128 becomes -128 again, and the vector result
  // must do the same.
  const auto model = [](T a, T b) { return T(b > 0 ? a : b < 0 ? T(-std::int64_t(a)) : 0); };
  ExpectLanes<T, N>([](auto a, auto b) { return ApplySign(a, b); }, model);
  // Zero and the extremes, which random lanes of the wider types seldom reach.
  constexpr T kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
  constexpr std::array<T, 4> kSigns = {0, -1, 1, kMin}, kValues = {kMin, kMax, -7, 0};
  std::array<T, N> a{}, b{};
  // The value changes every four lanes and the sign in each lane, so 16 lanes cover the 16
  // combinations. Eight lanes reach only the lowest and highest values, and four lanes only the
  // lowest.
  for (int i = 0; i < N; ++i) a[i] = kValues[std::size_t(i / 4 % 4)], b[i] = kSigns[std::size_t(i % 4)];
  const auto got = Lanes(ApplySign(Load<N>(a.data()), Load<N>(b.data())));
  for (int i = 0; i < N; ++i) ASSERT_EQ(got[i], model(a[i], b[i])) << "lane " << i;
}

TEST(Vec, ApplySignNegatesZeroesOrKeeps) {
  ExpectSignApplied<int8_t, 16>();
  ExpectSignApplied<int8_t, kLanes<int8_t>>();
  ExpectSignApplied<int16_t, 8>();
  ExpectSignApplied<int16_t, kLanes<int16_t>>();
  ExpectSignApplied<int32_t, 4>();
  ExpectSignApplied<int32_t, kLanes<int32_t>>();
}

// Tests ApplySignOfNonzero under its condition that a is 0 wherever b is 0. With that held, the
// expected result is the same as for ApplySign.
template <class T, int N>
void ExpectSignOfNonzeroApplied() {
  constexpr T kMin = std::numeric_limits<T>::min(), kMax = std::numeric_limits<T>::max();
  const auto model = [](T a, T b) { return T(b > 0 ? a : b < 0 ? T(-std::int64_t(a)) : 0); };
  zt::Rng rng(N * 17 + sizeof(T));
  for (int trial = 0; trial < 200; ++trial) {
    auto a = Random<T, N>(rng), b = Random<T, N>(rng);
    // Zero signs (a then 0 too) and the extremes, which random lanes of the wider types seldom reach.
    for (int i = 0; i < N; i += 4) b.raw[i] = 0;
    // The lowest value with a negative sign, whose negation wraps back to itself. Lanes 1, 9 and
    // so on hold it, and the next line uses their neighbours for the negated maximum.
    for (int i = 1; i < N; i += 8) a.raw[i] = kMin, b.raw[i] = kMin;
    for (int i = 2; i < N; i += 8) a.raw[i] = kMax, b.raw[i] = -1;
    // Runs last, after the forced lanes, and looks at b itself, so that zeros drawn at random are
    // covered as well as those planted in every fourth lane.
    for (int i = 0; i < N; ++i)
      if (b[i] == 0) a.raw[i] = 0;
    const auto got = Lanes(ApplySignOfNonzero(a, b));
    for (int i = 0; i < N; ++i) ASSERT_EQ(got[i], model(a[i], b[i])) << "lane " << i;
  }
}

TEST(Vec, ApplySignOfNonzeroNegatesOrKeeps) {
  ExpectSignOfNonzeroApplied<int8_t, 16>();
  ExpectSignOfNonzeroApplied<int16_t, 8>();
  ExpectSignOfNonzeroApplied<int16_t, kLanes<int16_t>>();
  ExpectSignOfNonzeroApplied<int32_t, kLanes<int32_t>>();
}

// Where a register holds 32 bytes (the only targets with the operation).
template <int RegisterBytes, int K, class T>
void ExpectRepeatedInBlocks() {
  // The register size comes in as a template parameter so that this condition depends on it. On
  // other targets the body is then discarded without being instantiated, and the operation need
  // not exist there.
  if constexpr (RegisterBytes == 32) {
    // Each row sits at the end of its buffer, so that a read past its K bytes would leave the array.
    constexpr int kPerRow = K / int(sizeof(T));
    std::array<T, kPerRow + 3> first{}, second{};
    // With K = 4 and 16-bit lanes a row has two elements: 10, 11 in the first and 65535, 65534 in
    // the second.
    for (int i = 0; i < kPerRow; ++i) first[std::size_t(3 + i)] = T(10 + i), second[std::size_t(3 + i)] = T(-1 - i);
    const auto got = Lanes(LoadRepeatedInBlocks<K>(first.data() + 3, second.data() + 3));
    constexpr int kBlock = 16 / int(sizeof(T));
    // The first block repeats the first row and the second block the second. i % kPerRow also
    // works in the second block because the row length divides the block length.
    for (int i = 0; i < 2 * kBlock; ++i)
      ASSERT_EQ(got[std::size_t(i)], i < kBlock ? T(10 + i % kPerRow) : T(-1 - i % kPerRow)) << "lane " << i;
  }
}

TEST(Vec, LoadRepeatedInBlocksReadsItsBytesIntoEachBlock) {
  ExpectRepeatedInBlocks<kRegisterBytes, 8, std::uint8_t>();
  ExpectRepeatedInBlocks<kRegisterBytes, 8, std::uint16_t>();
  ExpectRepeatedInBlocks<kRegisterBytes, 4, std::uint8_t>();
  ExpectRepeatedInBlocks<kRegisterBytes, 4, std::uint16_t>();
}

// The shift leaves -131072 to 131071, so about a quarter of the lanes pass unclamped. Each 16-byte
// block of the result holds four lanes of a and then four of b from the same block.
template <int N>
void ExpectPerBlockPack(zt::Rng& rng) {
  const auto a = Random<int32_t, N>(rng) >> 14, b = Random<int32_t, N>(rng) >> 14;  // some beyond 16 bits
  const auto got = Lanes(SaturateToInt16PerBlock(a, b));
  for (int i = 0; i < 2 * N; ++i) {
    // With N = 8, result lane 13 gives lane = 4 + 1 = 5 and, since 13 % 8 = 5 is not below 4,
    // comes from b[5].
    const int lane = i / 8 * 4 + i % 4;
    const int32_t from = i % 8 < 4 ? a[lane] : b[lane];
    ASSERT_EQ(got[std::size_t(i)], int16_t(std::clamp(from, -32768, 32767))) << "lane " << i;
  }
}

// Each index counts from the start of its own 16-byte block: in lane 20, index 3 reads table[19]
// and not table[3]. As in the single-block test, indices are either 0 to 15 or have the top bit
// set.
template <int N>
void ExpectPerBlockLookup(zt::Rng& rng) {
  const auto table = Random<uint8_t, N>(rng), raw = Random<uint8_t, N>(rng);
  Vec<uint8_t, N> index;
  for (int i = 0; i < N; ++i) index.raw[i] = uint8_t(raw[i] & 0x80 ? raw[i] : raw[i] & 15);
  const auto got = Lanes(LookupBytesPerBlock(table, index));
  for (int i = 0; i < N; ++i)
    ASSERT_EQ(got[std::size_t(i)], index[i] & 0x80 ? 0 : table[i / 16 * 16 + index[i]]) << "lane " << i;
}

TEST(Vec, PerBlockPackAndLookupKeepToTheirBlocks) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 200; ++trial) {
    ExpectPerBlockPack<4>(rng);
    ExpectPerBlockPack<kLanes<int32_t>>(rng);
    ExpectPerBlockLookup<16>(rng);
    ExpectPerBlockLookup<kLanes<uint8_t>>(rng);
  }
}

// Where a register holds 32 bytes (the only targets with the operation): v of N lanes in each 16-byte block,
// repeated to fill it, for every width up to a block.
template <int RegisterBytes, class T, int N>
void ExpectInEachBlock() {
  if constexpr (RegisterBytes == 32) {
    std::array<T, N> values;
    // The values differ from lane to lane and reach 0x51 + 7 * 15 = 186 at most, so they fit a
    // byte.
    for (int i = 0; i < N; ++i) values[std::size_t(i)] = T(0x51 + 7 * i);
    const auto got = Lanes(InEachBlock(Load<N>(values.data())));
    // The lane count N divides a block in each case used, so i % N restarts at 0 at the second
    // block too.
    for (int i = 0; i < 32 / int(sizeof(T)); ++i)
      ASSERT_EQ(got[std::size_t(i)], values[std::size_t(i % N)]) << "lane " << i;
  }
}

TEST(Vec, InEachBlockRepeatsTheLanesInEveryBlock) {
  ExpectInEachBlock<kRegisterBytes, std::uint8_t, 1>();
  ExpectInEachBlock<kRegisterBytes, std::uint8_t, 4>();
  ExpectInEachBlock<kRegisterBytes, std::uint8_t, 16>();
  ExpectInEachBlock<kRegisterBytes, std::uint16_t, 1>();
  ExpectInEachBlock<kRegisterBytes, std::uint16_t, 2>();
  ExpectInEachBlock<kRegisterBytes, std::uint16_t, 4>();
  ExpectInEachBlock<kRegisterBytes, std::uint16_t, 8>();
}

// A pick of true takes the lane from b and false takes it from a. With eight lanes, lanes 1, 4 and
// 7 come from b.
template <class T, int N>
void ExpectBlend() {
  zt::Rng rng(N * 7 + sizeof(T));
  const auto a = Random<T, N>(rng), b = Random<T, N>(rng);
  const auto got = Lanes(Blend(a, b, [](std::size_t i) { return i % 3 == 1 || i == 4; }));
  for (int i = 0; i < N; ++i) ASSERT_EQ(got[std::size_t(i)], i % 3 == 1 || i == 4 ? b[i] : a[i]) << "lane " << i;
}

TEST(Vec, BlendTakesEachLaneFromThePickedVector) {
  ExpectBlend<int16_t, 8>();
  ExpectBlend<int16_t, kLanes<int16_t>>();
  ExpectBlend<uint8_t, 16>();
  ExpectBlend<int32_t, 4>();
}

// The square fills its array exactly, so that the address sanitizer sees any read outside it.
TEST(Vec, LoadTransposed8x8ReadsColumns) {
  zt::Rng rng(64);
  std::array<int16_t, 64> square;
  rng.Fill(square.data(), 64, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  // Vector c of the result holds column c from top to bottom, so columns[2][5] is square[42],
  // element 2 of row 5.
  const auto columns = LoadTransposed8x8(square.data());
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(columns[std::size_t(c)][r], square[std::size_t(8 * r + c)]) << r << ", " << c;
}

// Slides low and high together by K lanes inside each block, so a block's result is drawn only
// from the same block of the two inputs.
template <int K, class T, int N>
void ExpectSlidePerBlock() {
  using V = Vec<T, N>;
  const V low = Iota<V>(), high = Iota<V>() + T(N);
  const auto got = Lanes(SlidePerBlock<K>(low, high));
  // Blocks of 16 bytes, or the whole of a shorter vector.
  constexpr int kBlock = std::min(N, 16 / int(sizeof(T)));
  for (int i = 0; i < N; ++i) {
    // For 16 words and K = 5, lane 9 has start 8 and j = 6 and reads lane 14 of low. Lane 12 has j
    // = 9, past the block, and reads 16 + 8 + 9 - 8 = 25, which is lane 9 of high.
    const int start = i / kBlock * kBlock, j = i % kBlock + K;
    ASSERT_EQ(int(got[i]), j < kBlock ? start + j : N + start + j - kBlock) << i;
  }
}

TEST(Vec, SlidePerBlockKeepsEachBlockApart) {
  ExpectSlidePerBlock<1, int16_t, kLanes<int16_t>>();
  ExpectSlidePerBlock<5, int16_t, kLanes<int16_t>>();
  ExpectSlidePerBlock<3, uint8_t, kLanes<uint8_t>>();
  ExpectSlidePerBlock<2, int16_t, 8>();
}

}  // namespace
