/*
 * Checks the library's CAVLC symbol preparation, which turns a coefficient block into trailing
 * ones, signs, levels, total zeros and runs, against a plain model. The random tests draw a raster
 * block, list its coefficients from the highest scan position down, give that list to Model and
 * the block itself to the 16-bit and 32-bit exports through Collect, and compare the two Symbols.
 * Hand-worked blocks are compared with fixed results instead, and the last test pins the status
 * codes.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/cavlc_tables.hpp"
#include "support/guarded.hpp"

namespace {

struct Symbols {
  int trailingOnes = 0, signs = 0, totalCoeff = 0, totalZeros = 0;
  // Levels leave out the trailing ones and runs leave out the zeros below the lowest coefficient,
  // so with totalCoeff above 0 the sizes are totalCoeff - trailingOnes and totalCoeff - 1.
  std::vector<int32_t> levels;
  std::vector<int> runs;
  bool operator==(const Symbols&) const = default;
};

// The symbols of the coefficients in walking order (highest scan position first), from their definitions.
Symbols Model(const std::vector<int32_t>& walked) {
  Symbols s;
  std::vector<size_t> nonzero;
  for (size_t i = 0; i < walked.size(); ++i)
    if (walked[i]) nonzero.push_back(i);
  s.totalCoeff = int(nonzero.size());
  for (size_t k = 0; k < nonzero.size(); ++k) {
    const int32_t c = walked[nonzero[k]];
    // The count equals k only while each earlier nonzero coefficient was a trailing one itself, so
    // the first larger magnitude ends the series for good; k < 3 caps it at three.
    if (s.trailingOnes == int(k) && k < 3 && (c == 1 || c == -1)) {
      ++s.trailingOnes;
      // The sign met first ends up in the highest used bit: 1, -1, 1 gives binary 010, which is 2.
      s.signs = s.signs << 1 | (c < 0);
    } else {
      s.levels.push_back(c);
    }
    if (k + 1 < nonzero.size()) s.runs.push_back(int(nonzero[k + 1] - nonzero[k] - 1));
  }
  // The positions below the highest nonzero coefficient, less the other nonzero ones. For {0, 1,
  // 0, 2, 0, 0, 1} in 16 positions the walk meets its first nonzero at index 9 and finds three in
  // all: 16 - 1 - 9 - 2 = 4. An empty block counts the whole walk.
  s.totalZeros = nonzero.empty() ? int(walked.size()) : int(walked.size() - 1 - nonzero[0] - (nonzero.size() - 1));
  return s;
}

// Calls a symbol export with outputs in exact-size guarded arrays and reads them back; entries past
// the ones the symbols use must keep their fill.
template <class Coeff, class Call>
Symbols Collect(int capacity, Call call) {
  zt::Guarded<Coeff> levels{size_t(capacity)};
  zt::Guarded<uint8_t> runs{size_t(capacity)};
  for (int i = 0; i < capacity; ++i) levels[size_t(i)] = Coeff(0x5A5A), runs[size_t(i)] = 0xA5;
  uint8_t trailingOnes, signs, totalCoeff, totalZeros;
  // Non-fatal, because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(call(&trailingOnes, &signs, &totalCoeff, &totalZeros, levels.data(), runs.data()), StatusOk);
  Symbols s{trailingOnes, signs, totalCoeff, totalZeros, {}, {}};
  for (int i = 0; i < capacity; ++i) {
    if (i < totalCoeff - trailingOnes)
      s.levels.push_back(levels[size_t(i)]);
    else
      EXPECT_EQ(levels[size_t(i)], Coeff(0x5A5A)) << i;
    // There is one run fewer than coefficients; with totalCoeff 0 or 1 the whole array must keep
    // its fill.
    if (i + 1 < totalCoeff)
      s.runs.push_back(runs[size_t(i)]);
    else
      EXPECT_EQ(runs[size_t(i)], 0xA5) << i;
  }
  return s;
}

std::vector<int32_t> RandomCoeffs(zt::Rng& rng, int n) {
  std::vector<int32_t> c(static_cast<size_t>(n));
  // One density serves the whole block, so blocks differ in how full they are. The bounds below
  // are those of int16_t, so the tests' casts to that type keep the value and both widths get
  // equal input.
  const int density = int(rng.Uniform(0, 100));
  for (int32_t& v : c)
    v = rng.Chance(density) ? int32_t(rng.Chance(60) ? rng.Uniform(-1, 1) : rng.Shaped(-32768, 32767)) : 0;
  return c;
}

TEST(CavlcSymbols, Blocks4x4MatchTheModel) {
  zt::Rng rng(31);
  for (int trial = 0; trial < 2000; ++trial) {
    const auto raster = RandomCoeffs(rng, 16);
    // A window of scan positions, never empty since last >= first. Coefficients outside it stay in
    // the source block but not in `walked`, so an export that counted them would differ from the
    // model.
    const int first = int(rng.Uniform(0, 15)), last = int(rng.Uniform(first, 15));
    std::vector<int32_t> walked;
    for (int p = last; p >= first; --p) walked.push_back(raster[size_t(ct::kZigzag4x4[p])]);
    const Symbols expected = Model(walked);
    zt::Guarded<int16_t> src16(16);
    zt::Guarded<int32_t> src32(16);
    for (int i = 0; i < 16; ++i) src16[size_t(i)] = int16_t(raster[size_t(i)]), src32[size_t(i)] = raster[size_t(i)];
    // The capacity stays 16 however short the window is, so unused entries are checked too. The
    // pack carries Collect's six output pointers in the order the exports take them.
    EXPECT_EQ(Collect<int16_t>(16,
                               [&](auto... out) {
                                 return zeliEncodeCoeffsCAVLC_H264_16s(src16.data(), uint8_t(first), ct::kZigzag4x4,
                                                                       uint8_t(last), out...);
                               }),
              expected);
    EXPECT_EQ(Collect<int32_t>(16,
                               [&](auto... out) {
                                 return zeliEncodeCoeffsCAVLC_H264_32s(src32.data(), first, ct::kZigzag4x4, last,
                                                                       out...);
                               }),
              expected);
  }
}

TEST(CavlcSymbols, ChromaDcBlocksMatchTheModel) {
  zt::Rng rng(32);
  // Raster indices from the last coefficient to the first. The 2x4 block is two wide and four
  // high; read backwards, its walk is 0, 2, 1, 4, 6, 3, 5, 7.
  const int walk2x2[4] = {3, 2, 1, 0}, walk2x4[8] = {7, 5, 3, 6, 4, 1, 2, 0};
  for (int trial = 0; trial < 1000; ++trial) {
    for (int size : {4, 8}) {
      const auto raster = RandomCoeffs(rng, size);
      std::vector<int32_t> walked;
      for (int i = 0; i < size; ++i) walked.push_back(raster[size_t(size == 4 ? walk2x2[i] : walk2x4[i])]);
      const Symbols expected = Model(walked);
      zt::Guarded<int16_t> src16{size_t(size)};
      zt::Guarded<int32_t> src32{size_t(size)};
      for (int i = 0; i < size; ++i)
        src16[size_t(i)] = int16_t(raster[size_t(i)]), src32[size_t(i)] = raster[size_t(i)];
      if (size == 4) {
        EXPECT_EQ(Collect<int16_t>(
                      4, [&](auto... out) { return zeliEncodeChromaDcCoeffsCAVLC_H264_16s(src16.data(), out...); }),
                  expected);
        EXPECT_EQ(Collect<int32_t>(
                      4, [&](auto... out) { return zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(src32.data(), out...); }),
                  expected);
      } else {
        EXPECT_EQ(Collect<int16_t>(
                      8, [&](auto... out) { return zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s(src16.data(), out...); }),
                  expected);
        EXPECT_EQ(Collect<int32_t>(
                      8, [&](auto... out) { return zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(src32.data(), out...); }),
                  expected);
      }
    }
  }
}

// Scan positions 0..4 hold 0, 3, -1, 1, 1: three trailing ones 1, 1, -1 (signs 001), the level 3, runs 0, 0,
// 0 and one zero below. A fourth magnitude-1 coefficient, or a 1 after a larger one, is a level.
TEST(CavlcSymbols, HandWorkedBlocks) {
  // With this scan the array index is the scan position, so the cases can be read directly from
  // position 0 up.
  const int32_t identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  struct Case {
    int16_t coeffs[16];
    Symbols expected;
  } cases[] = {
      {{0, 3, -1, 1, 1}, {3, 1, 4, 1, {3}, {0, 0, 0}}},
      {{1, 1, -1, 1}, {3, 2, 4, 0, {1}, {0, 0, 0}}},
      {{0, 1, 0, 2, 0, 0, 1}, {1, 0, 3, 4, {2, 1}, {2, 1}}},
      {{}, {0, 0, 0, 16, {}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Collect<int16_t>(
                  16, [&](auto... out) { return zeliEncodeCoeffsCAVLC_H264_16s(c.coeffs, 0, identity, 15, out...); }),
              c.expected);
  }
  // firstPos = lastPos examines one coefficient.
  const int16_t one[16] = {0, 0, 0, 0, 0, 0, 0, -1};
  // The window 7..7 holds just the -1: one trailing one with sign bit 1. The seven positions below
  // lie outside the window, so total zeros is 0 and not 7.
  EXPECT_EQ(
      Collect<int16_t>(16, [&](auto... out) { return zeliEncodeCoeffsCAVLC_H264_16s(one, 7, identity, 7, out...); }),
      (Symbols{1, 1, 1, 0, {}, {}}));
}

TEST(CavlcSymbols, Statuses) {
  int16_t src[16] = {};
  int32_t src32[16] = {};
  uint8_t a, b, c, d, runs[16];
  int16_t levels[16];
  int32_t levels32[16];
  const int32_t* scan = ct::kZigzag4x4;
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(nullptr, 0, scan, 15, &a, &b, &c, &d, levels, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(src, 0, nullptr, 15, &a, &b, &c, &d, levels, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(src, 0, scan, 15, &a, &b, &c, &d, levels, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(src, 0, scan, 15, &a, &b, &c, nullptr, levels, runs), StatusNullPointer);
  // A marker in the totalCoeff output: the four range failures below must return without writing
  // it.
  c = 99;
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(src, 0, scan, 16, &a, &b, &c, &d, levels, runs), StatusOutOfRange);
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_16s(src, 5, scan, 4, &a, &b, &c, &d, levels, runs), StatusOutOfRange);
  // The 32-bit export takes signed positions, so a negative first position can reach it and must
  // be refused.
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_32s(src32, -1, scan, 4, &a, &b, &c, &d, levels32, runs), StatusOutOfRange);
  EXPECT_EQ(zeliEncodeCoeffsCAVLC_H264_32s(src32, 0, scan, 16, &a, &b, &c, &d, levels32, runs), StatusOutOfRange);
  EXPECT_EQ(c, 99);
  EXPECT_EQ(zeliEncodeChromaDcCoeffsCAVLC_H264_16s(nullptr, &a, &b, &c, &d, levels, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(src32, &a, nullptr, &c, &d, levels32, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s(src, &a, &b, &c, &d, nullptr, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(src32, nullptr, &b, &c, &d, levels32, runs), StatusNullPointer);
  EXPECT_EQ(zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(src32, &a, &b, &c, &d, levels32, runs), StatusOk);
  // An all-zero block succeeds and reports its full size as total zeros.
  EXPECT_EQ(d, 8);
}

}  // namespace
