/*
 * Compares chroma interpolation at eighth-sample fractions with the bilinear model, for 8-bit and
 * 16-bit samples. `Expected` walks a block row by row and asks an accessor for each sample, so the
 * plain, picture-edge and whole-plane tests share it and differ in how the accessor maps
 * coordinates. The plain and edge tests size their source to the area the call may read, while the
 * whole-plane test clamps to a frame and handles U and V in one call. Hand-worked values and
 * status cases complete the set.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "h264/interpolate_model.hpp"
#include "support/guarded.hpp"

namespace {

// The samples a fraction reads, exactly: the block, plus a column where dx is not 0 and a row where dy is not 0.
template <class T>
zt::GuardedPlane<T> ChromaArea(Size size, int dx, int dy, int extra, zt::Guard guard) {
  // Each comparison adds 0 or 1: a 4x4 block at dx 3, dy 0 gets a 5x4 area. The step ignores dx,
  // so with dx 0 each row has one more spare sample.
  return zt::GuardedPlane<T>(size.width + (dx != 0), size.height + (dy != 0),
                             std::ptrdiff_t(sizeof(T)) * (size.width + 1 + extra), guard);
}

// The 16-bit form reads the column and the row beyond the block at every fraction.
zt::GuardedPlane<uint16_t> ChromaArea16u(Size size, int extra, zt::Guard guard) {
  // Fractions of 1 and 1 stand for any nonzero pair and so force both extras.
  return ChromaArea<uint16_t>(size, 1, 1, extra, guard);
}

// `get` takes coordinates relative to the block and must also answer for x = width or y = height
// wherever that fraction is nonzero.
template <class T, class Get>
std::vector<T> Expected(Size size, int dx, int dy, Get get) {
  std::vector<T> out;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) out.push_back(T(model::Chroma(get, x, y, dx, dy)));
  return out;
}

TEST(InterpolateChroma, MatchesTheFormulaOnExactAreas) {
  zt::Rng rng(31);
  const Size sizes8u[] = {{2, 2}, {2, 4}, {2, 16}, {4, 2}, {4, 4}, {4, 8}, {8, 4}, {8, 8}, {8, 16}, {4, 6}};
  const Size sizes16u[] = {{2, 2}, {4, 4}, {8, 8}, {16, 16}, {16, 2}, {2, 16}, {8, 4}};
  for (int dx = 0; dx < 8; ++dx)
    for (int dy = 0; dy < 8; ++dy) {
      // The guard changes sides with the parity of dx + dy, so both ends of the area are guarded
      // in the course of the fractions.
      const zt::Guard guard = (dx + dy) % 2 ? zt::Guard::Before : zt::Guard::After;
      for (const Size size : sizes8u) {
        SCOPED_TRACE(testing::Message() << "8u " << size.width << "x" << size.height << " at " << dx << "," << dy);
        auto src = ChromaArea<uint8_t>(size, dx, dy, int(rng.Uniform(0, 2)), guard);
        zt::GuardedPlane<uint8_t> dst(size.width, size.height, size.width + 2, guard);
        src.Fill(rng, 0, 255);
        ASSERT_EQ(zeliInterpolateChroma_H264_8u_C1R(src.origin(), src.step(), dst.origin(), dst.step(), dx, dy, size),
                  StatusOk);
        EXPECT_EQ(dst.Samples(), Expected<uint8_t>(size, dx, dy, [&](int x, int y) { return src.Get(x, y); }));
        EXPECT_TRUE(dst.GapsIntact());
      }
      for (const Size size : sizes16u) {
        SCOPED_TRACE(testing::Message() << "16u " << size.width << "x" << size.height << " at " << dx << "," << dy);
        auto src = ChromaArea16u(size, 8, guard);
        // The 16-bit form refuses a step of 7 samples even for a 4-wide block, so narrow blocks
        // still get 8 samples, or 16 bytes.
        zt::GuardedPlane<uint16_t> dst(size.width, size.height, 2 * std::max(size.width, 8), guard);
        src.Fill(rng, 0, 65535);
        // Plane steps are in bytes and the record's in samples, hence the halving. The final field
        // is 0 though the samples use all 16 bits, and the result must still be exact.
        const ZelInterpolateParams_16u p{
            src.origin(), src.step() / 2, dst.origin(), dst.step() / 2, dx, dy, size.width, size.height, 0};
        ASSERT_EQ(zeliInterpolateChroma_H264_16u_C1R(&p), StatusOk);
        EXPECT_EQ(dst.Samples(), Expected<uint16_t>(size, dx, dy, [&](int x, int y) { return src.Get(x, y); }));
      }
    }
}

// 16-bit samples of up to 10 bits, alone and with one larger sample in some row of the area read: exact
// whichever row holds it, at every fraction.
TEST(InterpolateChroma, TenBitSamplesWithOneLargerInAnyRow) {
  // The weights of the four neighbours sum to 64. With samples up to 1023 the rounded sum is at
  // most 64 * 1023 + 32 = 65504, which fits in 16 unsigned bits, but 64 * 1024 is 65536 and does
  // not. One larger sample in any row is thus enough to rule out 16-bit sums, even though the
  // record states 10 bits.
  zt::Rng rng(37);
  const Size sizes[] = {{4, 4}, {8, 8}, {16, 16}, {8, 2}, {2, 4}, {4, 16}};
  for (const Size size : sizes)
    for (int dx = 0; dx < 8; ++dx)
      for (int dy = 0; dy < 8; ++dy) {
        auto src = ChromaArea16u(size, 8, zt::Guard::After);
        zt::GuardedPlane<uint16_t> dst(size.width, size.height, 2 * std::max(size.width, 8), zt::Guard::Before);
        // -1: no larger sample.
        for (int row = -1; row <= size.height; ++row) {
          SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " at " << dx << "," << dy
                                          << ", larger sample in row " << row);
          // Refilling also removes the larger sample of the previous pass.
          src.Fill(rng, 0, 1023);
          // Column `width` and row `height` are the extra ones, so the larger sample can also land
          // where only a nonzero fraction gives it weight.
          if (row >= 0) src.Set(int(rng.Uniform(0, size.width)), row, uint16_t(rng.Shaped(1024, 65535)));
          const ZelInterpolateParams_16u p{
              src.origin(), src.step() / 2, dst.origin(), dst.step() / 2, dx, dy, size.width, size.height, 10};
          ASSERT_EQ(zeliInterpolateChroma_H264_16u_C1R(&p), StatusOk);
          ASSERT_EQ(dst.Samples(), Expected<uint16_t>(size, dx, dy, [&](int x, int y) { return src.Get(x, y); }));
        }
      }
}

TEST(InterpolateChroma, HandWorkedWeights) {
  uint8_t dst[2 * 2];
  // The centre is the lower right neighbour of output 0,0, so its weight is dx * dy: 49 at 7,7 and
  // 1 at 1,1, where (255 + 32) >> 6 is 4.
  uint8_t plane[3 * 3] = {0, 0, 0, 0, 255, 0, 0, 0, 0};
  ASSERT_EQ(zeliInterpolateChroma_H264_8u_C1R(plane, 3, dst, 2, 7, 7, {2, 2}), StatusOk);
  EXPECT_EQ(dst[0], 195);  // (49 * 255 + 32) >> 6
  ASSERT_EQ(zeliInterpolateChroma_H264_8u_C1R(plane, 3, dst, 2, 1, 1, {2, 2}), StatusOk);
  EXPECT_EQ(dst[0], 4);
  // With dy 0 no third row is read, so two rows are enough.
  const uint8_t pair[3 * 2] = {10, 21, 0, 10, 21, 0};
  ASSERT_EQ(zeliInterpolateChroma_H264_8u_C1R(pair, 3, dst, 2, 4, 0, {2, 2}), StatusOk);
  EXPECT_EQ(dst[0], 16);  // (10 + 21 + 1) >> 1
}

TEST(InterpolateChroma, ChecksInOrder) {
  uint8_t buffer[32 * 32] = {};
  // Fraction 8 with the refused size 16x2 gives the mode status, so the mode is checked before the
  // size. Sizes are judged as pairs: 4x2 passes while 8x2 does not, although 8 and 2 both occur in
  // accepted sizes.
  struct Case {
    const uint8_t* src;
    int dx, dy;
    Size size;
    ZelStatus status;
  } cases[] = {
      {nullptr, 0, 0, {2, 2}, StatusNullPointer}, {buffer, 8, 0, {16, 2}, StatusBadMode},
      {buffer, 0, -1, {2, 2}, StatusBadMode},     {buffer, 0, 0, {16, 4}, StatusBadSize},
      {buffer, 0, 0, {2, 3}, StatusBadSize},      {buffer, 0, 0, {8, 2}, StatusBadSize},
      {buffer, 0, 0, {6, 2}, StatusBadSize},      {buffer, 0, 0, {2, 0}, StatusBadSize},
      {buffer, 0, 0, {4, -2}, StatusBadSize},     {buffer, 3, 3, {4, 2}, StatusOk},
  };
  uint8_t dst[16 * 16];
  for (const Case& c : cases)
    EXPECT_EQ(zeliInterpolateChroma_H264_8u_C1R(c.src, 16, dst, 16, c.dx, c.dy, c.size), c.status)
        << c.size.width << "x" << c.size.height;
  EXPECT_EQ(zeliInterpolateChroma_H264_8u_C1R(buffer, 16, nullptr, 16, 9, 0, {2, 2}), StatusNullPointer);

  uint16_t deep[32 * 32] = {};
  struct Case16 {
    // The cases with two faults fix the order: step before mode, mode before size. The last case
    // passes with steps of 8 samples under a width of 16, so the step limit does not follow the
    // width.
    void (*change)(ZelInterpolateParams_16u&);
    ZelStatus status;
  } cases16[] = {
      {[](ZelInterpolateParams_16u& p) { p.pSrc = nullptr; }, StatusNullPointer},
      {[](ZelInterpolateParams_16u& p) { p.srcStep = 7, p.dx = 8; }, StatusBadStep},
      {[](ZelInterpolateParams_16u& p) { p.dstStep = 7; }, StatusBadStep},
      {[](ZelInterpolateParams_16u& p) { p.dx = 8, p.width = 3; }, StatusBadMode},
      {[](ZelInterpolateParams_16u& p) { p.width = 6; }, StatusBadSize},
      {[](ZelInterpolateParams_16u& p) { p.height = 12; }, StatusBadSize},
      {[](ZelInterpolateParams_16u& p) { p.width = 16, p.srcStep = 8, p.dstStep = 8; }, StatusOk},
  };
  for (const Case16& c : cases16) {
    ZelInterpolateParams_16u p{deep, 32, deep + 600, 16, 1, 1, 4, 4, 10};
    c.change(p);
    EXPECT_EQ(zeliInterpolateChroma_H264_16u_C1R(&p), c.status);
  }
  EXPECT_EQ(zeliInterpolateChroma_H264_16u_C1R(nullptr), StatusNullPointer);
}

// Rows beyond the edge read as the edge row, for any outsideRows, on exactly the area the plain form reads.
TEST(InterpolateChromaEdge, RepeatsTheEdgeRowForAnyOutsideRows) {
  zt::Rng rng(32);
  const Size sizes[] = {{2, 2}, {4, 4}, {8, 8}, {8, 16}, {4, 16}, {2, 8}};
  for (int trial = 0; trial < 1200; ++trial) {
    const Size size = sizes[trial % 6];
    const bool top = trial % 2, deep = trial % 3 == 0;
    const int dx = int(rng.Uniform(0, 7)), dy = int(rng.Uniform(0, 7));
    const int32_t outside = model::OutsideRows(rng, trial, -3, 20);
    // Chroma reads no row above the block, so the area starts at row 0 and gains one row when dy
    // is nonzero: rows 0 to 4 for a 4x4 block.
    const model::EdgeRows readRow(top, outside, size.height, 0, size.height + (dy != 0) - 1);
    SCOPED_TRACE(testing::Message() << (top ? "top " : "bottom ") << size.width << "x" << size.height << " at " << dx
                                    << "," << dy << " outside " << outside << (deep ? " 16u" : " 8u"));
    const zt::Guard guard = trial % 4 < 2 ? zt::Guard::Before : zt::Guard::After;
    const auto run = [&](auto sample) {
      using T = decltype(sample);
      // The area follows dx and dy for 16-bit samples too, unlike in the plain 16-bit tests: at a
      // zero fraction these forms get no extra column or row to read.
      auto src = ChromaArea<T>(size, dx, dy, 8, guard);
      zt::GuardedPlane<T> dst(size.width, size.height, std::ptrdiff_t(sizeof(T)) * 8, guard);
      src.Fill(rng, 0, deep ? 65535 : 255);
      const auto expected = Expected<T>(size, dx, dy, [&](int x, int y) { return src.Get(x, readRow(y)); });
      constexpr model::EdgeForms kForms{zeliInterpolateChromaTop_H264_8u_C1R, zeliInterpolateChromaBottom_H264_8u_C1R,
                                        zeliInterpolateChromaTop_H264_16u_C1R,
                                        zeliInterpolateChromaBottom_H264_16u_C1R};
      ASSERT_EQ(kForms.Run(top, src.origin(), src.step(), dst.origin(), dst.step(), dx, dy, outside, size, 10),
                StatusOk);
      EXPECT_EQ(dst.Samples(), expected);
    };
    if (deep)
      run(uint16_t{});
    else
      run(uint8_t{});
  }
  uint8_t buffer[64] = {};
  EXPECT_EQ(zeliInterpolateChromaTop_H264_8u_C1R(buffer, 4, buffer, 4, 0, 0, 0, {4, 18}), StatusBadSize);
  EXPECT_EQ(zeliInterpolateChromaBottom_H264_8u_C1R(buffer, 4, buffer, 4, 8, 0, 0, {4, 4}), StatusBadMode);
}

// U and V from whole planes, inside, across the edges and far outside; both planes get the same vector.
TEST(InterpolateChromaBlock, ReplicatesEdgesOfBothPlanes) {
  zt::Rng rng(33);
  const Size frames[] = {{32, 24}, {8, 8}, {3, 5}, {1, 1}};
  for (int trial = 0; trial < 2000; ++trial) {
    const Size frame = frames[trial % 4];
    // Even sizes from 2x2 to 14x16, among them widths such as 6 that the plain forms refuse.
    const Size block{2 * int(rng.Uniform(1, 7)), 2 * int(rng.Uniform(1, 8))};
    const Point pos{int(rng.Uniform(0, frame.width - 1)), int(rng.Uniform(0, frame.height - 1))};
    // 160 eighths reach 20 samples; every fifth trial reaches 2097152 samples, far past each frame
    // here.
    const int reach = trial % 5 == 0 ? 1 << 24 : 8 * 20;
    const Point mv{int(rng.Uniform(-reach, reach)), int(rng.Uniform(-reach, reach))};
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    SCOPED_TRACE(testing::Message() << "frame " << frame.width << "x" << frame.height << " block " << block.width << "x"
                                    << block.height << " mv " << mv.x << "," << mv.y);
    const auto run = [&](auto sample) {
      using T = decltype(sample);
      const std::ptrdiff_t step = std::ptrdiff_t(sizeof(T)) * 32;
      zt::GuardedPlane<T> u(frame.width, frame.height, step, guard), v(frame.width, frame.height, step, guard);
      zt::GuardedPlane<T> du(block.width, block.height, step, guard), dv(block.width, block.height, step, guard);
      // U and V get separate random samples, so output taken from the wrong plane would show.
      u.Fill(rng, 0, sizeof(T) == 1 ? 255 : 65535);
      v.Fill(rng, 0, sizeof(T) == 1 ? 255 : 65535);
      const ZelInterpolateBlockParams p{
          {u.origin(), v.origin()}, 32, {du.origin(), dv.origin()}, 32, frame, block, pos, mv, 16};
      const auto status =
          sizeof(T) == 1 ? zeliInterpolateChromaBlock_H264_8u_P2R(&p) : zeliInterpolateChromaBlock_H264_16u_P2R(&p);
      ASSERT_EQ(status, StatusOk);
      // The vector is in eighths: the shift gives the whole part, rounded down, and the mask the
      // fraction. A component of -1 gives -1 and 7, that is -1 + 7/8.
      const long bx = long(pos.x) + (mv.x >> 3), by = long(pos.y) + (mv.y >> 3);
      for (const auto* planes : {&u, &v}) {
        const auto& plane = *planes;
        // Each neighbour is clamped on its own after the whole offset is added, so a pair that
        // straddles the edge mixes the edge sample with itself.
        const auto expected = Expected<T>(block, mv.x & 7, mv.y & 7, [&](int x, int y) {
          return plane.Get(int(std::clamp<long>(bx + x, 0, frame.width - 1)),
                           int(std::clamp<long>(by + y, 0, frame.height - 1)));
        });
        EXPECT_EQ((planes == &u ? du : dv).Samples(), expected);
      }
    };
    if (trial % 3)
      run(uint8_t{});
    else
      run(uint16_t{});
  }
}

TEST(InterpolateChromaBlock, ChecksInOrder) {
  uint8_t plane[16 * 16] = {}, dst[16 * 16];
  // The destinations start 8 bytes apart in rows of 16, so the 8-bit blocks do not overlap even in
  // the 8x2 case. The vector has fraction 7 both ways and starts the read one sample outside the
  // plane.
  const ZelInterpolateBlockParams good{{plane, plane}, 16, {dst, dst + 8}, 16, {16, 16}, {4, 4}, {0, 0}, {-1, -1}, 8};
  // Both planes are needed, so a null second pointer is refused, unlike in the luma form. A null
  // destination with width 3 gives the null status, so pointers are checked before the size. 8x2
  // passes, though the plain 8-bit form refuses it.
  struct Case {
    void (*change)(ZelInterpolateBlockParams&);
    ZelStatus status;
  } cases[] = {
      {[](ZelInterpolateBlockParams& p) { p.pSrc[1] = nullptr; }, StatusNullPointer},
      {[](ZelInterpolateBlockParams& p) { p.pDst[1] = nullptr, p.blockSize.width = 3; }, StatusNullPointer},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.width = 16; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.height = 3; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.height = 18; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.width = 0; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.frameSize.width = 0; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) {
         p.blockSize = {8, 2};
       },
       StatusOk},
  };
  for (const Case& c : cases) {
    ZelInterpolateBlockParams p = good;
    c.change(p);
    EXPECT_EQ(zeliInterpolateChromaBlock_H264_8u_P2R(&p), c.status);
    EXPECT_EQ(zeliInterpolateChromaBlock_H264_16u_P2R(&p), c.status);
  }
  EXPECT_EQ(zeliInterpolateChromaBlock_H264_8u_P2R(nullptr), StatusNullPointer);
}

}  // namespace
