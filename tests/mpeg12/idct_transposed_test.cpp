/*
 * Checks the transposed 8x8 inverse DCT, with byte and 16-bit output, against an integer model.
 * Model chooses a path from lastPos: up to 0 uses the DC alone, 1 to 9 the low 4x4 corner, and
 * higher values the whole block. The last two run Pass over the horizontal frequencies and then
 * over the vertical ones, and the result is clamped to the output range. Random blocks go through
 * the library and Model side by side, while hand-worked figures pin results without relying on
 * Model.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Block = std::array<int16_t, 64>;

// The two passes as written: 32-bit wrapping products and sums, (y + bias) >> shift.
std::array<int32_t, 8> Pass(const std::array<int32_t, 8>& x, int32_t bias, int shift) {
  // Going through unsigned keeps overflow defined. Full-range input does overflow, and the wrapped
  // value is part of the expected result.
  const auto mul = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); };
  const auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  const auto sub = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); };
  const int32_t c1 = 64276, c2 = 60547, c3 = 54491, c4 = 46340, c5 = 36409, c6 = 25079, c7 = 12785;
  const int32_t a0 = mul(add(x[0], x[4]), c4), a1 = mul(sub(x[0], x[4]), c4);
  const int32_t b0 = add(mul(x[2], c2), mul(x[6], c6)), b1 = sub(mul(x[2], c6), mul(x[6], c2));
  // Even-indexed inputs form e and odd-indexed ones form o. Outputs i and 7 - i share both terms
  // and differ only in the sign of o, so four pairs give all eight.
  const int32_t e[4] = {add(a0, b0), add(a1, b1), sub(a1, b1), sub(a0, b0)};
  const int32_t o[4] = {
      add(add(mul(x[1], c1), mul(x[3], c3)), add(mul(x[5], c5), mul(x[7], c7))),
      sub(sub(mul(x[1], c3), mul(x[3], c7)), add(mul(x[5], c1), mul(x[7], c5))),
      add(sub(mul(x[1], c5), mul(x[3], c1)), add(mul(x[5], c7), mul(x[7], c3))),
      add(sub(mul(x[1], c7), mul(x[3], c5)), sub(mul(x[5], c3), mul(x[7], c1))),
  };
  std::array<int32_t, 8> y;
  for (int i = 0; i < 4; ++i) {
    // The bias is added before an arithmetic shift, which rounds down. In the first pass 0x8000 is
    // exactly half of 2^16; in the second, 0x28000 is half of 2^18 plus an eighth.
    y[i] = add(add(e[i], o[i]), bias) >> shift;
    y[7 - i] = add(sub(e[i], o[i]), bias) >> shift;
  }
  return y;
}

// Output (x, y) of a transposed block: element 8r + c is horizontal frequency r, vertical c.
std::array<int32_t, 64> Model(const Block& src, int32_t lastPos, bool bytes) {
  std::array<int32_t, 64> out;
  if (lastPos <= 0) {
    // Division truncates toward zero, so a DC of 4 gives 0. A negative lastPos means zero output
    // for words, while bytes still use the DC.
    out.fill(lastPos < 0 && !bytes ? 0 : src[0] / 8);
  } else {
    const bool reduced = lastPos <= 9;
    std::array<std::array<int32_t, 8>, 8> t;  // t[c][x]
    for (int c = 0; c < 8; ++c) {
      std::array<int32_t, 8> x{};
      // The reduced path treats any coefficient with a frequency above 3 in either direction as
      // zero, even if the block holds one.
      for (int r = 0; r < 8; ++r) x[r] = reduced && (r > 3 || c > 3) ? 0 : src[8 * r + c];
      t[c] = Pass(x, 0x8000, 16);
    }
    for (int x = 0; x < 8; ++x) {
      std::array<int32_t, 8> column;
      for (int c = 0; c < 8; ++c) column[c] = t[c][x];
      const auto z = Pass(column, 0x28000, 18);
      for (int y = 0; y < 8; ++y) out[8 * y + x] = z[y];
    }
  }
  // Words saturate to -256..255, not to the full 16-bit range.
  for (int32_t& v : out) v = std::clamp(v, bytes ? 0 : -256, 255);
  return out;
}

// Positions may repeat, in which case the later value replaces the earlier. With peak 32768 a
// drawn +32768 becomes -32768 in the cast.
Block RandomBlock(zt::Rng& rng, int peak) {
  Block b{};
  const int count = int(rng.Uniform(1, 64));
  for (int i = 0; i < count; ++i) b[rng.Uniform(0, 63)] = int16_t(rng.Shaped(-peak, peak));
  return b;
}

TEST(IdctTransposed, EveryPathMatchesTheTwoPasses) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 3000; ++trial) {
    // One trial in three uses the full 16-bit range, where the 32-bit sums can wrap.
    const Block src = RandomBlock(rng, trial % 3 ? 2048 : 32768);
    // Drawn independently of the block's contents, so coefficients the chosen path must ignore are
    // often present.
    const int32_t lastPos = int32_t(rng.Uniform(-2, 63));
    const int step8 = 8 + int(rng.Uniform(0, 3)), step16 = 16 + 2 * int(rng.Uniform(0, 3));
    zt::GuardedPlane<uint8_t> bytes(8, 8, step8);
    zt::GuardedPlane<int16_t> words(8, 8, step16, zt::Guard::Before);
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), bytes.origin(), bytes.step(), lastPos), StatusOk);
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s_C1R(src.data(), words.origin(), words.step(), lastPos), StatusOk);
    const auto expectBytes = Model(src, lastPos, true), expectWords = Model(src, lastPos, false);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(bytes.Get(i % 8, i / 8), expectBytes[i]) << trial << " lastPos " << lastPos << " at " << i;
      ASSERT_EQ(words.Get(i % 8, i / 8), expectWords[i]) << trial << " lastPos " << lastPos << " at " << i;
    }
    EXPECT_TRUE(bytes.GapsIntact());
    EXPECT_TRUE(words.GapsIntact());
  }
}

TEST(IdctTransposed, HandWorkedFigures) {
  Block src{};
  int16_t out[64];
  src[1] = 100;  // vertical frequency 1: every row constant
  ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s_C1R(src.data(), out, 16, 20), StatusOk);
  // The first pass turns 100 into (100 * 46340 + 32768) >> 16 = 71, and the second gives (71 *
  // 64276 + 163840) >> 18 = 18 for row 0.
  const int rows[8] = {18, 15, 10, 4, -3, -10, -15, -17};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[8 * y + x], rows[y]);
  src = {};
  src[8] = 100;  // horizontal frequency 1: every column constant
  ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s_C1R(src.data(), out, 16, 20), StatusOk);
  // Here the larger factor comes first: 100 becomes 98, then (98 * 46340 + 163840) >> 18 = 17. The
  // order of the passes therefore shows in the first figure, 17 against 18 above.
  const int columns[8] = {17, 15, 10, 4, -3, -10, -15, -17};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[8 * y + x], columns[x]);

  // A lone DC: truncated on the DC path, transformed on the others.
  struct Case {
    // DC 4 is 4 / 8 = 0 on the DC path, but at lastPos 1 the passes give 3 and then 1. DC 2047 at
    // lastPos 5 reaches 256 and needs the clamp to become 255.
    int dc, lastPos, words, bytes;
  } cases[] = {{4, 0, 0, 0},        {4, 1, 1, 1},        {-8, 0, -1, 0},
               {2047, 0, 255, 255}, {2047, 5, 255, 255}, {-2048, 0, -256, 0}};
  for (const Case& c : cases) {
    src = {};
    src[0] = int16_t(c.dc);
    uint8_t bytes[64];
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s_C1R(src.data(), out, 16, c.lastPos), StatusOk);
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), bytes, 8, c.lastPos), StatusOk);
    // A lone DC gives a flat block, so one sample stands for all 64.
    EXPECT_EQ(out[27], c.words) << c.dc << " " << c.lastPos;
    EXPECT_EQ(bytes[27], c.bytes) << c.dc << " " << c.lastPos;
  }
}

TEST(IdctTransposed, ReducedPathIgnoresCoefficientsOutsideTheCorner) {
  Block src{};
  src[0] = 64;
  src[4] = 500;  // horizontal frequency 0, vertical frequency 4
  uint8_t reduced[64], full[64];
  // lastPos 9 is the last value on the reduced path and 10 the first on the full one. Without the
  // 500, the DC of 64 becomes 45 and then 8 everywhere.
  ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), reduced, 8, 9), StatusOk);
  ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), full, 8, 10), StatusOk);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(reduced[i], 8);
  EXPECT_NE(std::vector<uint8_t>(full, full + 64), std::vector<uint8_t>(reduced, reduced + 64));
}

TEST(IdctTransposed, TwoPlaneFormsInterleaveTheChannels) {
  zt::Rng rng(42);
  for (int trial = 0; trial < 200; ++trial) {
    const Block u = RandomBlock(rng, 2048), v = RandomBlock(rng, 2048);
    // Each channel has its own last position, so the two can take different paths within one call.
    const int32_t lastU = int32_t(rng.Uniform(-1, 63)), lastV = int32_t(rng.Uniform(-1, 63));
    zt::GuardedPlane<uint8_t> bytes(16, 8, 16 + int(rng.Uniform(0, 2)));
    zt::GuardedPlane<int16_t> words(16, 8, 32 + 2 * int(rng.Uniform(0, 2)));
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(u.data(), v.data(), bytes.origin(), bytes.step(), lastU, lastV),
              StatusOk);
    ASSERT_EQ(zeliDCT8x8Inv_AANTransposed_16s_P2C2R(u.data(), v.data(), words.origin(), words.step(), lastU, lastV),
              StatusOk);
    const auto bu = Model(u, lastU, true), bv = Model(v, lastV, true);
    const auto wu = Model(u, lastU, false), wv = Model(v, lastV, false);
    for (int i = 0; i < 64; ++i) {
      // The first block fills the even columns and the second the odd ones.
      ASSERT_EQ(bytes.Get(2 * (i % 8), i / 8), bu[i]);
      ASSERT_EQ(bytes.Get(2 * (i % 8) + 1, i / 8), bv[i]);
      ASSERT_EQ(words.Get(2 * (i % 8), i / 8), wu[i]);
      ASSERT_EQ(words.Get(2 * (i % 8) + 1, i / 8), wv[i]);
    }
    EXPECT_TRUE(bytes.GapsIntact());
    EXPECT_TRUE(words.GapsIntact());
  }
}

TEST(IdctTransposed, Statuses) {
  Block src{};
  uint8_t bytes[128] = {};
  int16_t words[128] = {};
  // The calls run while the array is initialised. The second entry has both a null destination and
  // a zero step, and the null pointer decides the status.
  struct Case {
    ZelStatus got, expected;
  } cases[] = {
      {zeliDCT8x8Inv_AANTransposed_16s8u_C1R(nullptr, bytes, 8, 0), StatusNullPointer},
      {zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), nullptr, 0, 0), StatusNullPointer},
      {zeliDCT8x8Inv_AANTransposed_16s8u_C1R(src.data(), bytes, 0, 0), StatusBadStep},
      {zeliDCT8x8Inv_AANTransposed_16s_C1R(src.data(), words, -16, 0), StatusBadStep},
      {zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(src.data(), nullptr, bytes, 16, 0, 0), StatusNullPointer},
      {zeliDCT8x8Inv_AANTransposed_16s_P2C2R(src.data(), src.data(), words, 0, 0, 0), StatusBadStep},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

}  // namespace
