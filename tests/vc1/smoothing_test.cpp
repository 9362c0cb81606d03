/*
 * Checks VC-1 overlap smoothing across block edges against a scalar four-sample filter. Each line
 * takes two 16-bit values from the block before the edge and two from the one after it, and the
 * four results are clamped into an 8-bit picture. Horizontal edges leave the sources unchanged,
 * while vertical edges also store the results back into them, so the two tests build their
 * expectations differently. Luma calls add a mask that selects lines, and the vertical luma call a
 * mode that says which sources are stored by field.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "support/guarded.hpp"

namespace {

// The standard's line filter; `odd` picks the rounding pair (3, 4).
std::array<int, 4> SmoothLine(const std::array<int, 4>& x, bool odd) {
  // Each output's weights sum to 8, so flat lines are unchanged. The rounding pair swaps between
  // lines: for 0, 0, 0, 4 the first output is (4 + 4) >> 3 = 1 on an even line and (4 + 3) >> 3 =
  // 0 on an odd one.
  const int r0 = odd ? 3 : 4, r1 = odd ? 4 : 3;
  return {(7 * x[0] + x[3] + r0) >> 3, (-x[0] + 7 * x[1] + x[2] + x[3] + r1) >> 3,
          (x[0] + x[1] + 7 * x[2] - x[3] + r0) >> 3, (x[0] + 7 * x[3] + r1) >> 3};
}

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Two 16-bit source blocks and a destination picture; the sources' steps count bytes and are halved to
// values, so odd byte steps are allowed.
struct Areas {
  // beforeStep and afterStep are computed from the planes, so those members have to stay declared
  // ahead of them. The extra byte is dropped again by the halving: a step of 6 passed as 7 gives 3
  // values, and -10 passed as -11 gives -5.
  Areas(int w, int h, int destW, int destH, int trial)
      : before(w, h, 2 * StepValues(w, trial), Side(trial)),
        after(w, h, 2 * StepValues(w, trial + 1), Side(trial + 1)),
        dest(destW, destH, destW + trial % 3, Side(trial)),
        beforeStep(Odd(before.step(), trial)),
        afterStep(Odd(after.step(), trial + 1)) {}
  // One byte further from zero on odd trials: the halving toward zero drops it.
  static int Odd(int step, int trial) { return step + (step < 0 ? -1 : 1) * (trial % 2); }
  // Counts 16-bit values, not bytes; the constructor doubles it. Every third trial is negative.
  static int StepValues(int w, int trial) { return trial % 3 == 2 ? -w - 3 : w + trial % 4; }
  static zt::Guard Side(int trial) { return trial % 2 ? zt::Guard::Before : zt::Guard::After; }
  zt::GuardedPlane<int16_t> before, after;
  zt::GuardedPlane<uint8_t> dest;
  int beforeStep, afterStep;  // in bytes, possibly one byte further from zero than the planes'
};

// Maps a picture row to its row in the source macroblock. In field storage the even picture rows
// fill source rows 0 to 7 and the odd ones 8 to 15, so picture rows 0, 1, 2 and 3 come from 0, 8,
// 1 and 9.
int MacroblockRow(bool field, int n) { return field ? n / 2 + 8 * (n % 2) : n; }

// A horizontal edge: line n is column n of two-row sources and a four-row destination.
TEST(Vc1Smoothing, HorizontalEdgesMatchTheFilter) {
  zt::Rng rng(61);
  for (int lines : {8, 16}) {
    for (int trial = 0; trial < 40; ++trial) {
      Areas a(lines, 2, lines, 4, trial);
      a.before.Fill(rng, -32768, 32767);
      a.after.Fill(rng, trial % 2 ? -300 : -32768, trial % 2 ? 600 : 32767);
      const int mask = lines == 8 ? 0 : int(rng.Uniform(0, 15));
      auto expected = a.dest.Samples();
      for (int n = 0; n < lines; ++n) {
        if (lines == 16 && !(mask & (n < 8 ? 3 : 12))) continue;
        const auto y =
            SmoothLine({a.before.Get(n, 0), a.before.Get(n, 1), a.after.Get(n, 0), a.after.Get(n, 1)}, n % 2);
        // The full result is clamped here, without the cut to 16 bits that the vertical test
        // makes.
        for (int k = 0; k < 4; ++k) expected[k * lines + n] = Clamp(y[k]);
      }
      const auto before = a.before.Samples(), after = a.after.Samples();
      // Row 2 is the first picture row after the edge, so the call writes two rows above the
      // pointer and two from it on.
      const ZelStatus status =
          lines == 8 ? zeliSmoothingChroma_HorEdge_VC1_16s8u_C1R(a.before.origin(), a.before.step(), a.after.origin(),
                                                                 a.after.step(), a.dest.Row(2), a.dest.step())
                     : zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(a.before.origin(), a.before.step(), a.after.origin(),
                                                               a.after.step(), a.dest.Row(2), a.dest.step(), mask);
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(a.dest.Samples(), expected) << lines << " lines, mask " << mask;
      EXPECT_EQ(a.before.Samples(), before);
      EXPECT_EQ(a.after.Samples(), after);
      EXPECT_TRUE(a.dest.GapsIntact());
    }
  }
}

// A vertical edge: line n is picture row n, paired with the source rows that hold it; the smoothed values
// go back into the sources as their low 16 bits.
TEST(Vc1Smoothing, VerticalEdgesMatchTheFilterInEveryFieldMode) {
  zt::Rng rng(62);
  for (int mode = -1; mode < 4; ++mode) {  // -1: chroma
    for (int trial = 0; trial < 40; ++trial) {
      const int lines = mode < 0 ? 8 : 16;
      Areas a(2, lines, 4, lines, trial);
      a.before.Fill(rng, -32768, 32767);
      a.after.Fill(rng, trial % 2 ? -300 : -32768, trial % 2 ? 600 : 32767);
      // Starts at 1 because mask 0 smooths nothing in any mode; the last test covers that case.
      const int mask = mode < 0 ? 0 : int(rng.Uniform(1, 15));
      // Bit 1 of the mode marks the left source as field-stored, bit 0 the right one.
      const bool leftField = mode >= 0 && (mode & 2), rightField = mode >= 0 && (mode & 1);
      auto dest = a.dest.Samples();
      std::vector<int16_t> before = a.before.Samples(), after = a.after.Samples();
      for (int n = 0; n < lines; ++n) {
        // The mask selects lines only in mode 0. In modes 1 to 3 any nonzero mask smooths all 16
        // lines.
        if (mode == 0 && !(mask & (n < 8 ? 3 : 12))) continue;
        // Each side is mapped on its own, so with mode 2 picture row 1 pairs left source row 8
        // with right source row 1. The rounding parity follows the picture row n, not the source
        // rows.
        const int l = MacroblockRow(leftField, n), r = MacroblockRow(rightField, n);
        const auto y = SmoothLine({before[2 * l], before[2 * l + 1], after[2 * r], after[2 * r + 1]}, n % 2);
        before[2 * l] = int16_t(y[0]), before[2 * l + 1] = int16_t(y[1]);
        after[2 * r] = int16_t(y[2]), after[2 * r + 1] = int16_t(y[3]);
        // Clamping comes after the cut to 16 bits, and that order shows on extreme input: -32768,
        // 32767, 32767, 32767 on an even line gives 40959 for the second output, stored as -24577,
        // so the sample is 0 and not 255.
        for (int k = 0; k < 4; ++k) dest[4 * n + k] = Clamp(int16_t(y[k]));
      }
      const auto pBefore = a.before.origin(), pAfter = a.after.origin();
      const ZelStatus status =
          mode < 0 ? zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(pBefore, a.beforeStep, pAfter, a.afterStep,
                                                               a.dest.Row(0) + 2, a.dest.step())
                   : zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(pBefore, a.beforeStep, pAfter, a.afterStep,
                                                             a.dest.Row(0) + 2, a.dest.step(), mode, mask);
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(a.dest.Samples(), dest) << "mode " << mode << " mask " << mask;
      EXPECT_EQ(a.before.Samples(), before);
      EXPECT_EQ(a.after.Samples(), after);
      EXPECT_TRUE(a.dest.GapsIntact());
      EXPECT_TRUE(a.before.GapsIntact());
    }
  }
}

TEST(Vc1Smoothing, GivesTheWorkedLines) {
  struct Case {
    std::array<int16_t, 4> x;
    bool odd;
    std::array<int16_t, 4> stored;
    std::array<uint8_t, 4> samples;
  } cases[] = {
      {{0, 0, 0, 4}, false, {1, 0, 0, 3}, {1, 0, 0, 3}},
      {{0, 0, 0, 4}, true, {0, 1, -1, 4}, {0, 1, 0, 4}},
      {{-20, -20, 300, 300}, false, {20, 60, 220, 260}, {20, 60, 220, 255}},
      {{77, 77, 77, 77}, true, {77, 77, 77, 77}, {77, 77, 77, 77}},
  };
  for (const Case& c : cases) {
    // Two values per row make a byte step of 4. All eight rows hold the same line, so rows 0 and 1
    // differ only in rounding and the case reads the one with its parity.
    int16_t before[2 * 8], after[2 * 8];
    uint8_t dest[4 * 8] = {};
    for (int r = 0; r < 8; ++r)
      before[2 * r] = c.x[0], before[2 * r + 1] = c.x[1], after[2 * r] = c.x[2], after[2 * r + 1] = c.x[3];
    ASSERT_EQ(zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(before, 4, after, 4, dest + 2, 4), StatusOk);
    const int r = c.odd ? 1 : 0;
    EXPECT_EQ((std::array<int16_t, 4>{before[2 * r], before[2 * r + 1], after[2 * r], after[2 * r + 1]}), c.stored);
    EXPECT_EQ((std::array<uint8_t, 4>{dest[4 * r], dest[4 * r + 1], dest[4 * r + 2], dest[4 * r + 3]}), c.samples);
  }
}

TEST(Vc1Smoothing, StatusesAndMasksThatSmoothNothing) {
  int16_t before[32 * 16] = {}, after[32 * 16] = {};
  uint8_t dest[32 * 16];
  for (int i = 0; i < 32 * 16; ++i) before[i] = after[i] = int16_t(i * 37);
  std::fill(std::begin(dest), std::end(dest), uint8_t(7));
  const std::vector<int16_t> original(before, before + 32 * 16);
  EXPECT_EQ(zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(nullptr, 64, after, 64, dest + 2, 32), StatusNullPointer);
  EXPECT_EQ(zeliSmoothingChroma_HorEdge_VC1_16s8u_C1R(before, 64, nullptr, 64, dest + 64, 32), StatusNullPointer);
  EXPECT_EQ(zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(before, 64, after, 64, nullptr, 32, 15), StatusNullPointer);
  // Mode 9 and mask 0 come along with the null pointer, so the pointer check has to come first.
  EXPECT_EQ(zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(before, 64, after, 64, nullptr, 32, 9, 0), StatusNullPointer);
  EXPECT_EQ(zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(before, 64, after, 64, dest + 64, 32, 0), StatusOk);
  // An empty mask succeeds even with the invalid mode 9, so the mask is looked at before the mode.
  // The loop below passes mask 1 to get StatusBadMode.
  EXPECT_EQ(zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(before, 64, after, 64, dest + 2, 32, 9, 0), StatusOk);
  for (int mode : {7, 4, -1})
    EXPECT_EQ(zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(before, 64, after, 64, dest + 2, 32, mode, 1), StatusBadMode);
  EXPECT_EQ(std::vector<int16_t>(before, before + 32 * 16), original);
  EXPECT_EQ(std::vector<int16_t>(after, after + 32 * 16), original);
  EXPECT_TRUE(std::all_of(std::begin(dest), std::end(dest), [](uint8_t v) { return v == 7; }));
}

}  // namespace
