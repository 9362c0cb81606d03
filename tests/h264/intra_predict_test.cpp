// Stand-alone H.264 intra prediction of 8-bit blocks against the clause 8.3 formulas.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/reconstruct_model.hpp"
#include "support/guarded.hpp"

namespace {

// A block with its row above (from the corner to `extra` samples beyond the block) and its left column, in one
// guarded plane of exactly that area.
struct Framed {
  // The row above needs one more row and the corner one more column; the step leaves three gap
  // samples after each row. A 4x4 block with extra 4 gets a plane of 9x5 with step 12. The
  // initialisers use the parameter w, because plane is declared, and so built, before the member
  // w.
  Framed(int w, int h, int extra, zt::Guard guard) : plane(w + 1 + extra, h + 1, w + 1 + extra + 3, guard), w(w) {}
  uint8_t* Block() const { return plane.Row(1) + 1; }
  int Top(int x) const { return plane.Get(1 + x, 0); }
  int Left(int y) const { return plane.Get(0, 1 + y); }
  int Corner() const { return plane.Get(0, 0); }
  // The predictors write over the block in place, so this is meaningful as output only after the
  // call. The neighbours lie outside it and can be read before or after.
  std::vector<int> BlockSamples(int h) const {
    std::vector<int> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.push_back(plane.Get(1 + x, 1 + y));
    return s;
  }
  zt::GuardedPlane<uint8_t> plane;
  int w;
};

TEST(PredictIntra4x4, MatchesTheFormulasWithSubstitutes) {
  zt::Rng rng(21);
  for (int trial = 0; trial < 3000; ++trial) {
    // Seven random flag bits, of which the expectation looks at four: 1 for top, 2 for left, 0x20
    // for the corner and 0x40 for top right. The other bits must make no difference.
    const int mode = trial % 9, availability = int(rng.Uniform(0, 127));
    Framed f(4, 4, 4, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    f.plane.Fill(rng, 0, 255);
    const bool top = availability & 1, left = availability & 2, corner = availability & 0x20,
               topRight = availability & 0x40;
    int t[8], l[4];
    for (int i = 0; i < 4; ++i) t[i] = top ? f.Top(i) : 128, l[i] = left ? f.Left(i) : 128;
    // A missing top right repeats the last top sample after its own substitution, so with the top
    // missing as well these four are 128.
    for (int i = 4; i < 8; ++i) t[i] = topRight ? f.Top(i) : t[3];
    const int q = corner ? f.Corner() : 128;
    const auto want = rm::Pred4x4(mode, t, l, q, top, left, 128);
    // Mode 2 is in none of these sets, so it never warns, whatever is missing. A missing top right
    // does not warn either, even for the modes that use it: the Statuses test expects StatusOk for
    // mode 3 with flag 1 alone.
    const bool readsTop = mode == 0 || (mode >= 3 && mode <= 7), readsLeft = mode == 1 || (mode >= 4 && mode != 7);
    const bool readsCorner = mode >= 4 && mode <= 6;
    const bool warns = (readsTop && !top) || (readsLeft && !left) || (readsCorner && !corner);
    ASSERT_EQ(zeliPredictIntra_4x4_H264_8u_C1IR(f.Block(), f.plane.step(), mode, availability),
              warns ? WarningNeighbourReplaced : StatusOk)
        << "mode " << mode << " availability " << availability;
    EXPECT_EQ(f.BlockSamples(4), std::vector<int>(want.begin(), want.end()))
        << "mode " << mode << " availability " << availability;
  }
}

// Every flag set, in a plane that starts at the first sample above the block: a mode that reads the corner
// although it does not use it faults.
TEST(PredictIntra4x4, ReadsTheCornerOnlyWhereTheModeUsesIt) {
  zt::Rng rng(23);
  for (const int mode : {0, 1, 2, 3, 7, 8}) {
    // Eight samples in a step of 12, with the guard directly before the first. Row 1 starts at
    // offset 12, so its left neighbour is the gap byte at offset 11 and may be read, while the
    // corner would be offset -1, inside the guard.
    const zt::GuardedPlane<uint8_t> plane(8, 5, 12, zt::Guard::Before);
    plane.Fill(rng, 0, 255);
    int t[8], l[4];
    for (int i = 0; i < 8; ++i) t[i] = plane.Get(i, 0);
    for (int i = 0; i < 4; ++i) l[i] = plane.Row(1 + i)[-1];  // the gap bytes at the end of the row before
    // The corner is passed as 0 because none of the modes listed uses it.
    const auto want = rm::Pred4x4(mode, t, l, 0, true, true, 128);
    ASSERT_EQ(zeliPredictIntra_4x4_H264_8u_C1IR(plane.Row(1), plane.step(), mode, 0x63), StatusOk) << "mode " << mode;
    std::vector<int> got;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) got.push_back(plane.Get(x, 1 + y));
    EXPECT_EQ(got, std::vector<int>(want.begin(), want.end())) << "mode " << mode;
  }
}

TEST(PredictIntra16x16AndChroma, MatchTheFormulas) {
  zt::Rng rng(22);
  for (int trial = 0; trial < 2000; ++trial) {
    const bool chroma = trial % 2;
    const int size = chroma ? 8 : 16, mode = int(rng.Uniform(0, 3));
    const int availability = 0x63;  // every mode may run
    // The guard side changes every two trials and the block kind every trial, so both kinds meet
    // both guards.
    Framed f(size, size, 0, trial % 4 < 2 ? zt::Guard::Before : zt::Guard::After);
    f.plane.Fill(rng, 0, 255);
    std::vector<int> top(size), left(size);
    for (int i = 0; i < size; ++i) top[i] = f.Top(i), left[i] = f.Left(i);
    std::vector<int> want(size * size);
    // The two calls number their modes differently: vertical is 0 for 16x16 and 2 for chroma, DC
    // the other way round. Mode 1 is horizontal and mode 3 plane in both.
    const int vertical = chroma ? 2 : 0, dc = chroma ? 0 : 2;
    if (mode == vertical) {
      for (int k = 0; k < size * size; ++k) want[k] = top[k % size];
    } else if (mode == 1) {
      for (int k = 0; k < size * size; ++k) want[k] = left[k / size];
    } else if (mode == dc) {
      if (chroma) {
        want = rm::PredChromaDc(top.data(), left.data(), 8, true, true, true, 128);
      } else {
        // Starts at 16, half of the 32 samples summed, so that >> 5 rounds to nearest.
        int s = 16;
        for (int i = 0; i < 16; ++i) s += top[i] + left[i];
        want.assign(256, s >> 5);
      }
    } else {
      want = rm::PredPlane(top.data(), left.data(), f.Corner(), size, size, 255);
    }
    const auto predict = chroma ? zeliPredictIntraChroma8x8_H264_8u_C1IR : zeliPredictIntra_16x16_H264_8u_C1IR;
    ASSERT_EQ(predict(f.Block(), f.plane.step(), mode, availability), StatusOk);
    EXPECT_EQ(f.BlockSamples(size), want) << (chroma ? "chroma" : "16x16") << " mode " << mode;
    EXPECT_TRUE(f.plane.GapsIntact());
  }
}

// DC with part of the neighbourhood, the block in a plane that holds only what is present.
TEST(PredictIntra16x16AndChroma, DcUsesWhatExists) {
  zt::Rng rng(23);
  // Availability with both sides present is covered by the test above, which passes 0x63.
  for (int availability : {0, 1, 2}) {
    for (bool chroma : {false, true}) {
      const int size = chroma ? 8 : 16;
      Framed f(size, size, 0, zt::Guard::After);
      f.plane.Fill(rng, 0, 255);
      std::vector<int> top(size), left(size);
      for (int i = 0; i < size; ++i) top[i] = f.Top(i), left[i] = f.Left(i);
      const bool hasTop = availability & 1, hasLeft = availability & 2;
      std::vector<int> want;
      if (chroma) {
        want = rm::PredChromaDc(top.data(), left.data(), 8, hasTop, hasLeft, hasLeft, 128);
      } else {
        int st = 0, sl = 0;
        for (int i = 0; i < 16; ++i) st += top[i], sl += left[i];
        // With one side present its 16 samples are averaged with rounding; with neither, the
        // result is 128, the middle of the 8-bit range.
        want.assign(256, hasTop ? (st + 8) >> 4 : hasLeft ? (sl + 8) >> 4 : 128);
      }
      const auto predict = chroma ? zeliPredictIntraChroma8x8_H264_8u_C1IR : zeliPredictIntra_16x16_H264_8u_C1IR;
      ASSERT_EQ(predict(f.Block(), f.plane.step(), chroma ? 0 : 2, availability), StatusOk);
      EXPECT_EQ(f.BlockSamples(size), want) << "availability " << availability << (chroma ? " chroma" : "");
    }
  }
}

TEST(PredictIntra, Statuses) {
  uint8_t plane[20 * 20] = {};
  uint8_t* block = plane + 21;
  const auto p4 = zeliPredictIntra_4x4_H264_8u_C1IR;
  const auto p16 = zeliPredictIntra_16x16_H264_8u_C1IR;
  const auto pc = zeliPredictIntraChroma8x8_H264_8u_C1IR;
  // A missing neighbour is treated in two ways. The 4x4 call substitutes and warns, while the
  // 16x16 and chroma calls refuse with StatusNeighbourMissing. Their plane mode needs the corner
  // too, so 0x03 and 0x43, which lack 0x20, are refused. The bad steps are each one less than the
  // block width.
  struct Case {
    ZelStatus (*predict)(uint8_t*, int32_t, int32_t, int32_t);
    uint8_t* block;
    int step, mode, availability;
    ZelStatus status;
  } cases[] = {
      {p4, nullptr, 20, 0, 0x63, StatusNullPointer},
      {p4, block, 3, 0, 0x63, StatusBadStep},
      {p4, block, 20, 9, 0x63, StatusOutOfRange},
      {p4, block, 20, -1, 0x63, StatusOutOfRange},
      {p4, block, 20, 0, 0, WarningNeighbourReplaced},
      {p4, block, 20, 2, 0, StatusOk},
      {p4, block, 20, 4, 0x03, WarningNeighbourReplaced},
      {p4, block, 20, 3, 0x01, StatusOk},
      {p16, nullptr, 20, 0, 0x63, StatusNullPointer},
      {p16, block, 15, 0, 0x63, StatusBadStep},
      {p16, block, 20, 0, 0x62, StatusNeighbourMissing},
      {p16, block, 20, 1, 0x61, StatusNeighbourMissing},
      {p16, block, 20, 3, 0x03, StatusNeighbourMissing},
      {p16, block, 20, 4, 0x63, StatusOutOfRange},
      {p16, block, 20, 2, 0, StatusOk},
      {pc, nullptr, 20, 0, 0x63, StatusNullPointer},
      {pc, block, 7, 0, 0x63, StatusBadStep},
      {pc, block, 20, 2, 0x62, StatusNeighbourMissing},
      {pc, block, 20, 1, 0x61, StatusNeighbourMissing},
      {pc, block, 20, 3, 0x43, StatusNeighbourMissing},
      {pc, block, 20, 4, 0x63, StatusOutOfRange},
      {pc, block, 20, 0, 0, StatusOk},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so that a refused call can be shown to have written nothing, not
    // even outside the block.
    std::fill(std::begin(plane), std::end(plane), uint8_t(7));
    const ZelStatus status = c.predict(c.block, c.step, c.mode, c.availability);
    EXPECT_EQ(status, c.status) << "mode " << c.mode << " availability " << c.availability;
    if (status < 0) {
      for (uint8_t v : plane) ASSERT_EQ(v, 7);
    }
  }
  // Mode 0 with nothing available: all 128 with the warning; DC with nothing: 128 without one.
  EXPECT_EQ(block[3 * 20 + 3], 128);
}

}  // namespace
