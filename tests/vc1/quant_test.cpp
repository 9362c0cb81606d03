/*
 * Checks VC-1 inverse and forward quantisation of 16-bit blocks, in uniform and nonuniform
 * variants, against scalar models. Tables of function pointers let the same test body run over
 * both variants, with the nonuniform flag telling the model which rule applies. The inverse calls
 * also report a region, the extent of the nonzero coefficients, and the model derives it alongside
 * the values. Steps are in bytes throughout, so a packed row of eight values has step 16.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// ---- Inverse quantisation ----

using IntraInPlace = ZelStatus (*)(int16_t*, int32_t, int32_t, Size*);
using IntraToDest = ZelStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, int32_t, Size*);
using InterInPlace = ZelStatus (*)(int16_t*, int32_t, int32_t, Size, Size*);
using InterToDest = ZelStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, int32_t, Size, Size*);

// The four entry points of one rule. The intra forms take no size and are tested on 8x8 blocks;
// the inter forms take one. The in-place forms have a single pointer and step.
struct Dequantiser {
  const char* name;
  bool nonuniform;
  IntraInPlace intraInPlace;
  IntraToDest intra;
  InterInPlace interInPlace;
  InterToDest inter;
};

const Dequantiser kDequantisers[] = {
    {"uniform", false, zeliQuantInvIntraUniform_VC1_16s_C1IR, zeliQuantInvIntraUniform_VC1_16s_C1R,
     zeliQuantInvInterUniform_VC1_16s_C1IR, zeliQuantInvInterUniform_VC1_16s_C1R},
    {"nonuniform", true, zeliQuantInvIntraNonuniform_VC1_16s_C1IR, zeliQuantInvIntraNonuniform_VC1_16s_C1R,
     zeliQuantInvInterNonuniform_VC1_16s_C1IR, zeliQuantInvInterNonuniform_VC1_16s_C1R},
};

// Multiplies in unsigned arithmetic so that any quantiser wraps with defined behaviour, then keeps
// the low 16 bits. The nonuniform rule moves nonzero results away from zero by q >> 1: with q = 7,
// 3 becomes 21 + 3 = 24 and -2 becomes -14 - 3 = -17, while 0 stays 0.
int16_t Dequantise(int c, uint32_t q, bool nonuniform) {
  uint32_t r = uint32_t(c) * q;
  if (nonuniform && c) r += c > 0 ? q >> 1 : 0u - (q >> 1);
  return int16_t(r);
}

// values are in row order. region is the smallest rectangle from the top-left corner that holds
// every counted coefficient, and {0, 0} if there is none.
struct Expected {
  std::vector<int16_t> values;
  Size region;
};

// The region from per-row and per-column counts of zeros, as the standard's decoder keeps them.
Expected DequantiseModel(const std::vector<int16_t>& in, int w, int h, uint32_t q, bool nonuniform, bool intra,
                         bool countSource) {
  Expected e{{}, {0, 0}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = in[y * w + x];
      // The first coefficient of an intra block is copied without scaling and counts towards the
      // region even when it is zero, so an intra region is at least 1x1.
      const bool dc = intra && x == 0 && y == 0;
      const int16_t r = dc ? int16_t(c) : Dequantise(c, q, nonuniform);
      e.values.push_back(r);
      // countSource matters only where a nonzero level wraps to a zero result: the destination
      // inter form still counts it, the others do not.
      if (dc || (countSource ? c : r) != 0) {
        if (x + 1 > e.region.width) e.region.width = x + 1;
        if (y + 1 > e.region.height) e.region.height = y + 1;
      }
    }
  return e;
}

// Byte steps for 16-bit rows. The additions of 3 and 9 are odd, so neighbouring rows differ in
// address parity and every second one is misaligned for int16_t; the third entry is negative, with
// the next row lower in memory.
int Step(int width, int trial) {
  const int steps[] = {2 * width, 2 * width + 3, -2 * width - 2, 2 * width + 9};
  return steps[trial % 4];
}

// Random sparse levels and quantisers, in range and far out of it, in every form and block size.
TEST(Vc1Dequantise, MatchesTheRuleAndTheRegion) {
  zt::Rng rng(31);
  const Size sizes[] = {{4, 4}, {8, 4}, {4, 8}, {8, 8}};
  for (const Dequantiser& d : kDequantisers) {
    for (int trial = 0; trial < 64; ++trial) {
      // One trial in eight takes an arbitrary 32-bit quantiser, so the products overflow and the
      // result depends on wrapping exactly as the model does.
      const uint32_t q = trial % 8 == 7 ? uint32_t(rng.Next()) : uint32_t(rng.Shaped(0, 64));
      const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
      for (int form = 0; form < 4; ++form) {
        // Forms 0 to 3 are intra in place, intra to a destination, inter in place and inter to a
        // destination.
        const bool intra = form < 2, inPlace = form % 2 == 0;
        const Size size = intra ? Size{8, 8} : sizes[trial % 4];
        SCOPED_TRACE(testing::Message() << d.name << " form " << form << " q " << q << " trial " << trial);
        zt::GuardedPlane<int16_t> src(size.width, size.height, Step(size.width, trial), guard);
        zt::GuardedPlane<int16_t> dst(size.width, size.height, Step(size.width, trial + 1), guard);
        src.Fill(rng, -32768, 32767);
        // Zeroes samples at a rate that varies by trial, because a dense block would nearly always
        // report the full region.
        const int density = int(rng.Uniform(0, 40));
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x)
            if (!rng.Chance(density)) src.Set(x, y, 0);
        // Only the inter destination form counts by source level, hence the last argument.
        const auto expected =
            DequantiseModel(src.Samples(), size.width, size.height, q, d.nonuniform, intra, !intra && !inPlace);
        // The in-place forms work on a copy in dst, so the checks below read dst for every form.
        if (inPlace)
          for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) dst.Set(x, y, src.Get(x, y));
        // The model never yields a negative extent, so a region left unwritten would fail the
        // comparison.
        Size region{-1, -1};
        const ZelStatus status =
            form == 0   ? d.intraInPlace(dst.origin(), dst.step(), int32_t(q), &region)
            : form == 1 ? d.intra(src.origin(), src.step(), dst.origin(), dst.step(), int32_t(q), &region)
            : form == 2 ? d.interInPlace(dst.origin(), dst.step(), int32_t(q), size, &region)
                        : d.inter(src.origin(), src.step(), dst.origin(), dst.step(), int32_t(q), size, &region);
        ASSERT_EQ(status, StatusOk);
        EXPECT_EQ(dst.Samples(), expected.values);
        EXPECT_EQ(region.width, expected.region.width);
        EXPECT_EQ(region.height, expected.region.height);
        EXPECT_TRUE(dst.GapsIntact());
      }
    }
  }
}

TEST(Vc1Dequantise, GivesTheWorkedValuesAndRegions) {
  int16_t block[64] = {};
  Size region;
  // With q = 7 the first value stays 9 as the intra DC, while 3 and -2 become 21 and -14.
  block[0] = 9, block[1] = 3, block[2] = -2;
  ASSERT_EQ(zeliQuantInvIntraUniform_VC1_16s_C1IR(block, 16, 7, &region), StatusOk);
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(block[1], 21);
  EXPECT_EQ(block[2], -14);
  // The previous call overwrote these levels in place, so they are set again; block[0] still holds
  // 9.
  block[1] = 3, block[2] = -2;
  ASSERT_EQ(zeliQuantInvIntraNonuniform_VC1_16s_C1IR(block, 16, 7, &region), StatusOk);
  EXPECT_EQ(block[1], 24);
  EXPECT_EQ(block[2], -17);
  EXPECT_EQ(block[3], 0);

  // An all-zero intra block still reports its DC; an inter block reports nothing.
  int16_t zeros[64] = {};
  ASSERT_EQ(zeliQuantInvIntraUniform_VC1_16s_C1IR(zeros, 16, 7, &region), StatusOk);
  EXPECT_EQ(region.width, 1);
  EXPECT_EQ(region.height, 1);
  ASSERT_EQ(zeliQuantInvInterNonuniform_VC1_16s_C1IR(zeros, 16, 7, {8, 8}, &region), StatusOk);
  EXPECT_EQ(region.width, 0);
  EXPECT_EQ(region.height, 0);

  // -32768 x 2 wraps to 0: the in-place form counts it as zero, the destination form by its source.
  int16_t wraps[16] = {}, out[16];
  // A step of 8 bytes is four values, so index 5 is column 1, row 1, and counting it gives a 2x2
  // region.
  wraps[5] = -32768;
  ASSERT_EQ(zeliQuantInvInterUniform_VC1_16s_C1R(wraps, 8, out, 8, 2, {4, 4}, &region), StatusOk);
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(region.width, 2);
  EXPECT_EQ(region.height, 2);
  // The nonuniform rule adds -(2 >> 1) to the wrapped product: -65536 - 1 has the low 16 bits of
  // -1, so the output is not zero here.
  ASSERT_EQ(zeliQuantInvInterNonuniform_VC1_16s_C1R(wraps, 8, out, 8, 2, {4, 4}, &region), StatusOk);
  EXPECT_EQ(out[5], -1);
  ASSERT_EQ(zeliQuantInvInterUniform_VC1_16s_C1IR(wraps, 8, 2, {4, 4}, &region), StatusOk);
  EXPECT_EQ(region.width, 0);
  EXPECT_EQ(region.height, 0);
}

TEST(Vc1Dequantise, ChecksPointersThenSizesBeforeWriting) {
  int16_t block[64] = {}, out[64] = {};
  // The value 7 acts as a marker: the rejected calls have to leave it in place.
  Size region{7, 7};
  for (const Dequantiser& d : kDequantisers) {
    EXPECT_EQ(d.intraInPlace(nullptr, 16, 4, &region), StatusNullPointer);
    EXPECT_EQ(d.intraInPlace(block, 16, 4, nullptr), StatusNullPointer);
    EXPECT_EQ(d.intra(nullptr, 16, out, 16, 4, &region), StatusNullPointer);
    EXPECT_EQ(d.intra(block, 16, nullptr, 16, 4, &region), StatusNullPointer);
    EXPECT_EQ(d.intra(block, 16, out, 16, 4, nullptr), StatusNullPointer);
    // The size {2, 4} is invalid too, so this result shows that pointers are checked first. The
    // next line does the same for a null region with {16, 8}.
    EXPECT_EQ(d.interInPlace(nullptr, 16, 4, {2, 4}, &region), StatusNullPointer);
    EXPECT_EQ(d.inter(block, 16, out, 16, 4, {16, 8}, nullptr), StatusNullPointer);
    for (const Size bad : {Size{2, 4}, Size{16, 8}, Size{8, 0}, Size{4, -4}}) {
      // A nonzero level makes a write visible, since it would be scaled by 4 to something other
      // than 1.
      block[0] = 1;
      EXPECT_EQ(d.interInPlace(block, 16, 4, bad, &region), StatusBadSize);
      EXPECT_EQ(d.inter(block, 16, out, 16, 4, bad, &region), StatusBadSize);
      EXPECT_EQ(block[0], 1);
      EXPECT_EQ(out[0], 0);
      EXPECT_EQ(region.width, 7);
    }
  }
}

// ---- Forward quantisation ----

using IntraQuant = ZelStatus (*)(int16_t*, int32_t, int32_t);
using InterQuant = ZelStatus (*)(int16_t*, int32_t, int32_t, Size);

struct Quantiser {
  const char* name;
  bool nonuniform;
  IntraQuant intra;
  InterQuant inter;
};

const Quantiser kQuantisers[] = {
    {"uniform", false, zeliQuantIntraUniform_VC1_16s_C1IR, zeliQuantInterUniform_VC1_16s_C1IR},
    {"nonuniform", true, zeliQuantIntraNonuniform_VC1_16s_C1IR, zeliQuantInterNonuniform_VC1_16s_C1IR},
};

// Division truncates toward zero. The nonuniform rule first pulls the value toward zero by q >> 1,
// which widens the zero band: with q = 7, 9 gives 6 / 7 = 0 and 10 gives 7 / 7 = 1. Small values
// cannot change sign: with q = 62, 1 becomes -30, and -30 / 62 is 0.
int16_t Level(int c, int q, bool nonuniform) {
  const int h = nonuniform ? q >> 1 : 0, sign = (c > 0) - (c < 0);
  return int16_t((c - sign * h) / q);
}

// Every 16-bit value under every quantiser, in 8x8 blocks.
TEST(Vc1Quantise, IsTheExactQuotientForEveryValue) {
  for (const Quantiser& quant : kQuantisers) {
    // 2 to 62 is the whole accepted range; the status test below expects 1 and 63 to be refused.
    for (int q = 2; q <= 62; ++q) {
      std::vector<int16_t> block(64);
      // 1024 blocks of 64 consecutive values cover -32768 to 32767. The inter form is used because
      // it quantises position 0 as well; the intra form would leave it unchanged.
      for (int first = -32768; first < 32768; first += 64) {
        for (int i = 0; i < 64; ++i) block[i] = int16_t(first + i);
        ASSERT_EQ(quant.inter(block.data(), 16, q, {8, 8}), StatusOk);
        for (int i = 0; i < 64; ++i)
          ASSERT_EQ(block[i], Level(first + i, q, quant.nonuniform)) << quant.name << " q " << q << " c " << first + i;
      }
    }
  }
}

TEST(Vc1Quantise, KeepsTheIntraDcAndTouchesOnlyTheBlock) {
  zt::Rng rng(32);
  const Size sizes[] = {{4, 4}, {8, 4}, {4, 8}, {8, 8}};
  for (const Quantiser& quant : kQuantisers) {
    for (int trial = 0; trial < 32; ++trial) {
      const int q = int(rng.Uniform(2, 62));
      const bool intra = trial % 2;
      // Even trials are inter, so trial / 2 is needed to reach all four sizes; trial % 4 would
      // give only 0 and 2 there.
      const Size size = intra ? Size{8, 8} : sizes[trial / 2 % 4];
      zt::GuardedPlane<int16_t> block(size.width, size.height, Step(size.width, trial),
                                      trial % 3 ? zt::Guard::After : zt::Guard::Before);
      block.Fill(rng, -32768, 32767);
      auto expected = block.Samples();
      // Starting at 1 for intra leaves the expected DC equal to the input.
      for (size_t i = intra ? 1 : 0; i < expected.size(); ++i) expected[i] = Level(expected[i], q, quant.nonuniform);
      ASSERT_EQ(
          intra ? quant.intra(block.origin(), block.step(), q) : quant.inter(block.origin(), block.step(), q, size),
          StatusOk);
      EXPECT_EQ(block.Samples(), expected) << quant.name << " q " << q;
      EXPECT_TRUE(block.GapsIntact());
    }
  }
}

TEST(Vc1Quantise, GivesTheWorkedLevels) {
  // Exact multiples such as 38 with q = 19 or 82 with q = 41 are sensitive points: a quotient even
  // slightly low would truncate to 1 instead of 2. The -32768 rows cover the value whose magnitude
  // does not fit in 16 bits.
  struct Case {
    bool nonuniform;
    int q, c, level;
  } cases[] = {{false, 7, 20, 2},        {false, 7, -20, -2},
               {false, 7, 6, 0},         {false, 7, -7, -1},
               {false, 19, 38, 2},       {false, 19, -19, -1},
               {false, 19, 18, 0},       {false, 41, 82, 2},
               {false, 55, 55, 1},       {false, 2, -32768, -16384},
               {false, 2, 32767, 16383}, {false, 62, -32768, -528},
               {true, 7, 3, 0},          {true, 7, -3, 0},
               {true, 7, 10, 1},         {true, 7, -10, -1},
               {true, 7, 9, 0},          {true, 7, 17, 2}};
  for (const Case& c : cases) {
    int16_t block[16] = {int16_t(c.c)};
    const auto quantise = c.nonuniform ? zeliQuantInterNonuniform_VC1_16s_C1IR : zeliQuantInterUniform_VC1_16s_C1IR;
    ASSERT_EQ(quantise(block, 8, c.q, {4, 4}), StatusOk);
    EXPECT_EQ(block[0], c.level) << "q " << c.q << " c " << c.c;
  }
}

TEST(Vc1Quantise, ChecksPointerThenQuantiserThenSize) {
  int16_t block[64] = {5};
  for (const Quantiser& quant : kQuantisers) {
    // The quantiser 0 is invalid here as well, so a null pointer has to win over it.
    EXPECT_EQ(quant.intra(nullptr, 16, 0), StatusNullPointer);
    EXPECT_EQ(quant.inter(nullptr, 16, 0, {2, 4}), StatusNullPointer);
    for (int q : {1, 63, 0, -1, int32_t(0x80000001)}) {
      EXPECT_EQ(quant.intra(block, 16, q), StatusOutOfRange);
      // The size {4, 2} is also bad, so this shows that the quantiser is checked before the size;
      // the calls after the loop then reach the size check with a valid 4.
      EXPECT_EQ(quant.inter(block, 16, q, {4, 2}), StatusOutOfRange);
    }
    EXPECT_EQ(quant.inter(block, 16, 4, {4, 2}), StatusBadSize);
    EXPECT_EQ(quant.inter(block, 16, 4, {16, 8}), StatusBadSize);
    EXPECT_EQ(block[0], 5);
  }
}

}  // namespace
