// The forms that take the whole reference plane: replicated edges, and the picture-edge forms.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "h264/interpolate_model.hpp"
#include "support/guarded.hpp"

namespace {

// A plane of exactly frame size (guarded on one side) and the block record over it.
template <class T>
struct BlockCase {
  zt::GuardedPlane<T> plane;
  zt::GuardedPlane<T> dst;
  // Holds raw pointers into `plane` and `dst` and must stay declared after them: members are
  // initialised in this order, and the constructor reads their origins and steps.
  ZelInterpolateBlockParams params;

  // The planes take their steps in bytes, the record in samples. Casting sizeof to int keeps the
  // division signed.
  BlockCase(Size frame, Size block, Point pos, Point mv, zt::Guard guard, int depth)
      : plane(frame.width, frame.height, std::ptrdiff_t(sizeof(T)) * (frame.width + 1), guard),
        dst(block.width, block.height, std::ptrdiff_t(sizeof(T)) * (block.width + 2), guard),
        params{{plane.origin(), nullptr},
               plane.step() / int(sizeof(T)),
               {dst.origin(), nullptr},
               dst.step() / int(sizeof(T)),
               frame,
               block,
               pos,
               mv,
               depth} {}

  // The plane sample at clamped coordinates (H.264 8.4.2.2).
  int At(long x, long y) const {
    return plane.Get(int(std::clamp<long>(x, 0, plane.width() - 1)), int(std::clamp<long>(y, 0, plane.height() - 1)));
  }
};

// The vector is in quarter samples: the shift takes the whole part, rounded down, and the mask the
// fraction that stays. For mv.x = -3 these are -1 and 1, so the block is read at -1 + 1/4. All
// clamping happens in `At`, so the model can ask for any coordinate.
template <class T>
std::vector<T> ExpectedLuma(const BlockCase<T>& c, int max) {
  const auto& p = c.params;
  const long bx = long(p.blockPos.x) + (p.mv.x >> 2), by = long(p.blockPos.y) + (p.mv.y >> 2);
  std::vector<T> out;
  for (int y = 0; y < p.blockSize.height; ++y)
    for (int x = 0; x < p.blockSize.width; ++x)
      out.push_back(
          T(model::Luma([&](int u, int v) { return c.At(bx + u, by + v); }, x, y, p.mv.x & 3, p.mv.y & 3, max)));
  return out;
}

// Blocks inside, across every edge and wholly outside, in planes smaller than the area as well: every
// sample outside the plane reads as the clamped one, and nothing outside the plane is read.
TEST(InterpolateLumaBlock, ReplicatesEveryEdgeAndReadsOnlyThePlane) {
  zt::Rng rng(21);
  // 5x3 and 1x1 cannot hold even a 4x4 block, so one read area can cross opposite edges at once.
  const Size frames[] = {{64, 48}, {16, 16}, {5, 3}, {1, 1}, {21, 40}};
  const Size blocks[] = {{16, 16}, {4, 4}, {8, 4}, {12, 8}, {16, 12}, {4, 16}};
  for (int trial = 0; trial < 3000; ++trial) {
    const Size frame = frames[trial % 5], block = blocks[rng.Uniform(0, 5)];
    const Point pos{int(rng.Uniform(0, frame.width - 1)), int(rng.Uniform(0, frame.height - 1))};
    // 160 quarter samples reach 40 samples, enough to leave the smaller planes altogether; every
    // seventh trial reaches 262144 samples.
    const int reach = trial % 7 == 0 ? 1 << 20 : 4 * 40;
    Point mv{int(rng.Uniform(-reach, reach)), int(rng.Uniform(-reach, reach))};
    // The extremes of the type: INT32_MAX is 536870911 whole samples and fraction 3, INT32_MIN is
    // -536870912 and fraction 0. The vertical -3 keeps a fraction in play.
    if (trial % 11 == 0) mv = {trial % 2 ? INT32_MIN : INT32_MAX, -3};
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    SCOPED_TRACE(testing::Message() << "frame " << frame.width << "x" << frame.height << " block " << block.width << "x"
                                    << block.height << " at " << pos.x << "," << pos.y << " mv " << mv.x << ","
                                    << mv.y);
    if (trial % 2) {
      BlockCase<uint8_t> c(frame, block, pos, mv, guard, 8);
      c.plane.Fill(rng, 0, 255);
      ASSERT_EQ(zeliInterpolateLumaBlock_H264_8u_P1R(&c.params), StatusOk);
      EXPECT_EQ(c.dst.Samples(), ExpectedLuma(c, 255));
      // `Samples()` is compared for the block alone, so a write into the spare samples between
      // rows needs this check.
      EXPECT_TRUE(c.dst.GapsIntact());
    } else {
      BlockCase<uint16_t> c(frame, block, pos, mv, guard, 10);
      c.plane.Fill(rng, 0, 1023);
      ASSERT_EQ(zeliInterpolateLumaBlock_H264_16u_P1R(&c.params), StatusOk);
      EXPECT_EQ(c.dst.Samples(), ExpectedLuma(c, 1023));
      EXPECT_TRUE(c.dst.GapsIntact());
    }
  }
}

// A zero vector copies without an edge test, even where the plane is given as smaller than the block.
TEST(InterpolateLumaBlock, ZeroVectorCopiesAtThePosition) {
  const Size blocks[] = {{16, 16}, {4, 8}, {8, 4}, {12, 4}, {16, 12}};
  for (const Size block : blocks) {
    const auto run = [&](auto sample) {
      using T = decltype(sample);
      zt::GuardedPlane<T> plane(32, 32, std::ptrdiff_t(sizeof(T)) * 32);
      zt::GuardedPlane<T> dst(block.width, block.height, std::ptrdiff_t(sizeof(T)) * (block.width + 1));
      zt::Rng rng(block.width);
      plane.Fill(rng, 0, sizeof(T) == 1 ? 255 : 65535);
      // The record says the frame is 1x1 while the block lies at 16,16 of a real 32x32 plane.
      // Clamping to that frame would return sample 0,0 everywhere, so the comparison shows that
      // the frame size has no say here. In the 16-bit run the samples use all 16 bits, so the copy
      // must not clip either.
      const ZelInterpolateBlockParams p{
          {plane.origin(), nullptr}, 32, {dst.origin(), nullptr}, block.width + 1, {1, 1}, block, {16, 16}, {0, 0}, 16};
      ASSERT_EQ(sizeof(T) == 1 ? zeliInterpolateLumaBlock_H264_8u_P1R(&p) : zeliInterpolateLumaBlock_H264_16u_P1R(&p),
                StatusOk);
      for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) ASSERT_EQ(dst.Get(x, y), plane.Get(x + 16, y + 16));
      EXPECT_TRUE(dst.GapsIntact());
    };
    run(uint8_t{});
    run(uint16_t{});
  }
}

TEST(InterpolateLumaBlock, ChecksInOrder) {
  uint8_t plane[16 * 16] = {}, dst[16 * 16];
  // The vector is nonzero, so this is not the copying case. The second source pointer is already
  // null, so the last case below changes nothing and shows that the base record itself is
  // accepted.
  const ZelInterpolateBlockParams good{{plane, nullptr}, 16, {dst, nullptr}, 16, {16, 16}, {4, 4}, {0, 0}, {-1, 0}, 8};
  struct Case {
    // The case with two changes fixes the order: a null destination with width 6 must give the
    // null status, not the size one.
    void (*change)(ZelInterpolateBlockParams&);
    ZelStatus status;
  } cases[] = {
      {[](ZelInterpolateBlockParams& p) { p.pSrc[0] = nullptr; }, StatusNullPointer},
      {[](ZelInterpolateBlockParams& p) { p.pDst[0] = nullptr, p.blockSize.width = 6; }, StatusNullPointer},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.height = 2; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.width = 6; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.width = 20; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.height = 20; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.blockSize.height = 0; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.frameSize.width = 0; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.frameSize.height = -5; }, StatusBadSize},
      {[](ZelInterpolateBlockParams& p) { p.pSrc[1] = nullptr; }, StatusOk},
  };
  for (const Case& c : cases) {
    ZelInterpolateBlockParams p = good;
    c.change(p);
    EXPECT_EQ(zeliInterpolateLumaBlock_H264_8u_P1R(&p), c.status);
  }
  EXPECT_EQ(zeliInterpolateLumaBlock_H264_8u_P1R(nullptr), StatusNullPointer);
  EXPECT_EQ(zeliInterpolateLumaBlock_H264_16u_P1R(nullptr), StatusNullPointer);
}

// The picture-edge forms against the plain model on a source whose rows beyond the edge repeat the edge
// row; the source is exactly the area the plain form reads, so any outsideRows reads nothing else.
TEST(InterpolateLumaEdge, RepeatsTheEdgeRowForAnyOutsideRows) {
  zt::Rng rng(22);
  const Size sizes[] = {{4, 4}, {8, 8}, {16, 16}, {16, 8}, {8, 16}, {4, 8}};
  for (int trial = 0; trial < 1200; ++trial) {
    const Size size = sizes[trial % 6];
    const bool top = trial % 2, deep = trial % 3 == 0;
    const int dx = int(rng.Uniform(0, 3)), dy = int(rng.Uniform(0, 3));
    const int32_t outside = model::OutsideRows(rng, trial, -4, 24);
    // A fraction needs the six-tap filter, which reads two samples before and three after, hence
    // five extra; without one, that direction reads nothing beyond the block. A 4x4 block at dx 1,
    // dy 0 has a 9x4 area; with dy nonzero its rows run from -2 to 6, counted from the block.
    const int left = dx ? 2 : 0, above = dy ? 2 : 0, rows = size.height + (dy ? 5 : 0);
    const int columns = size.width + (dx ? 5 : 0);
    SCOPED_TRACE(testing::Message() << (top ? "top " : "bottom ") << size.width << "x" << size.height << " at " << dx
                                    << "," << dy << " outside " << outside << (deep ? " 16u" : " 8u"));
    const zt::Guard guard = trial % 4 < 2 ? zt::Guard::Before : zt::Guard::After;
    const int max = deep ? 4095 : 255;
    // Source rows of the area, by block row, and the row each reads as.
    const model::EdgeRows readRow(top, outside, size.height, -above, rows - above - 1);
    const auto run = [&](auto sample) {
      using T = decltype(sample);
      zt::GuardedPlane<T> src(columns, rows, std::ptrdiff_t(sizeof(T)) * (columns + 3), guard);
      zt::GuardedPlane<T> dst(size.width, size.height, std::ptrdiff_t(sizeof(T)) * size.width, guard);
      src.Fill(rng, 0, max);
      // The call gets the block's first sample, not the plane's, so the filter can reach back by
      // `left` and `above`.
      T* block = src.Row(above) + left;
      // Model rows count from the block: `readRow` picks the row that stands in for v, and adding
      // `above` makes it a plane row. With `above` 2, block row -2 is plane row 0.
      std::vector<T> expected;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
          expected.push_back(
              T(model::Luma([&](int u, int v) { return src.Get(u + left, readRow(v) + above); }, x, y, dx, dy, max)));
      constexpr model::EdgeForms kForms{zeliInterpolateLumaTop_H264_8u_C1R, zeliInterpolateLumaBottom_H264_8u_C1R,
                                        zeliInterpolateLumaTop_H264_16u_C1R, zeliInterpolateLumaBottom_H264_16u_C1R};
      ASSERT_EQ(kForms.Run(top, block, src.step(), dst.origin(), dst.step(), dx, dy, outside, size, 12), StatusOk);
      EXPECT_EQ(dst.Samples(), expected);
    };
    if (deep)
      run(uint16_t{});
    else
      run(uint8_t{});
  }
}

TEST(InterpolateLumaEdge, ChecksAsThePlainForms) {
  uint8_t buffer[32 * 32] = {};
  // Offset 66 is row 2, column 2 at a step of 32, which leaves room for the two samples a fraction
  // reads above and to the left.
  EXPECT_EQ(zeliInterpolateLumaTop_H264_8u_C1R(buffer + 66, 32, nullptr, 32, 0, 0, 1, {4, 4}), StatusNullPointer);
  // Fraction 4 and size 4x2 are both refused; the mode is reported first.
  EXPECT_EQ(zeliInterpolateLumaBottom_H264_8u_C1R(buffer + 66, 32, buffer, 32, 0, 4, 1, {4, 2}), StatusBadMode);
  EXPECT_EQ(zeliInterpolateLumaTop_H264_8u_C1R(buffer + 66, 32, buffer, 32, 0, 0, 1, {4, 2}), StatusBadSize);
  // Width 12 is refused here, though the whole-plane form takes it.
  EXPECT_EQ(zeliInterpolateLumaBottom_H264_8u_C1R(buffer + 66, 32, buffer, 32, 0, 0, 1, {12, 4}), StatusBadSize);
  uint16_t deep[32 * 32] = {};
  // The record is changed in stages, and each call sees the earlier edits. The destination step of
  // 8 samples is less than the width of 16; once it is raised, 4x16 is refused as a size, a pair
  // the whole-plane form accepts.
  ZelInterpolateParams_16u p{deep + 66, 32, deep + 600, 8, 0, 0, 16, 16, 10};
  EXPECT_EQ(zeliInterpolateLumaTop_H264_16u_C1R(&p, 0), StatusBadStep);
  p.dstStep = 32;
  p.width = 4;
  EXPECT_EQ(zeliInterpolateLumaBottom_H264_16u_C1R(&p, 0), StatusBadSize);
  EXPECT_EQ(zeliInterpolateLumaBottom_H264_16u_C1R(nullptr, 0), StatusNullPointer);
}

}  // namespace
