/*
 * Runs the 8-bit and 16-bit luma interpolation calls at the quarter-sample positions and compares
 * each output block with a per-sample model. LumaSource lays the reference area out in a guarded
 * plane and takes both the pointer for the call and the expected samples from that plane, so the
 * two agree about margins. The formula tests use random samples, the clamp test uses sums worked
 * by hand, and the last test passes bad arguments, some with two faults at once, to fix which
 * check answers first.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/interpolate_model.hpp"
#include "support/guarded.hpp"

namespace {

// The reference area a position reads, exactly, guarded on one side; Block() is the block's first sample.
template <class T>
struct LumaSource {
  int width, height, dx, dy;
  zt::GuardedPlane<T> plane;

  // An axis with a fraction needs five more samples than the block, a whole one none: 4x4 at dx 1,
  // dy 0 makes a plane 9 wide and 4 high. The step is in bytes and follows the widened row, so
  // 8-bit samples with extraStep 3 get 12, or -12 when negative is set.
  LumaSource(int w, int h, int fx, int fy, int extraStep, zt::Guard guard, bool negative = false)
      : width(w),
        height(h),
        dx(fx),
        dy(fy),
        plane(w + (fx ? 5 : 0), h + (fy ? 5 : 0),
              (negative ? -1 : 1) * std::ptrdiff_t(sizeof(T)) * (w + (fx ? 5 : 0) + extraStep), guard) {}

  // The six taps run from two samples before a position to three after it, so two of the five
  // extra samples lie on this side.
  int Left() const { return dx ? 2 : 0; }
  int Top() const { return dy ? 2 : 0; }
  T* Block() const { return plane.Row(Top()) + Left(); }
  int Get(int x, int y) const { return plane.Get(x + Left(), y + Top()); }

  // Goes row by row, the order the tests rely on when they compare with dst.Samples(). Get adds
  // the margins, so the model may ask for x from -2 to width + 2.
  std::vector<T> Expected(int max) const {
    std::vector<T> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out.push_back(T(model::Luma([this](int u, int v) { return Get(u, v); }, x, y, dx, dy, max)));
    return out;
  }
};

// The combinations of 4, 8 and 16, and 8x12. The 16-bit list below omits 16x4, 4x16 and 8x12,
// which ChecksInOrder expects that form to refuse.
const Size kSizes8u[] = {{4, 4}, {4, 8}, {8, 4}, {8, 8}, {8, 16}, {16, 8}, {16, 16}, {16, 4}, {4, 16}, {8, 12}};

// Every position and size on exactly the area it reads, against the formulas; extreme samples reach the clamps.
TEST(InterpolateLuma, Matches8BitFormulasOnExactAreas) {
  zt::Rng rng(11);
  for (const Size size : kSizes8u)
    for (int dx = 0; dx < 4; ++dx)
      for (int dy = 0; dy < 4; ++dy)
        for (int trial = 0; trial < 2; ++trial) {
          SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " at " << dx << "," << dy);
          LumaSource<uint8_t> src(size.width, size.height, dx, dy, int(rng.Uniform(0, 3)),
                                  trial ? zt::Guard::Before : zt::Guard::After, trial);
          src.plane.Fill(rng, 0, 255);
          // Source and destination are guarded on opposite sides: a backward source has its guard
          // before and the destination its guard after, a forward one the reverse.
          zt::GuardedPlane<uint8_t> dst(size.width, size.height, size.width + 3,
                                        src.plane.step() < 0 ? zt::Guard::After : zt::Guard::Before);
          ASSERT_EQ(
              zeliInterpolateLuma_H264_8u_C1R(src.Block(), src.plane.step(), dst.origin(), dst.step(), dx, dy, size),
              StatusOk);
          EXPECT_EQ(dst.Samples(), src.Expected(255));
          EXPECT_TRUE(dst.GapsIntact());
        }
}

TEST(InterpolateLuma, Matches16BitFormulasAtEveryDepth) {
  zt::Rng rng(12);
  const Size sizes[] = {{4, 4}, {4, 8}, {8, 4}, {8, 8}, {8, 16}, {16, 8}, {16, 16}};
  for (const int depth : {8, 10, 14, 16})
    for (const Size size : sizes)
      for (int dx = 0; dx < 4; ++dx)
        for (int dy = 0; dy < 4; ++dy) {
          SCOPED_TRACE(testing::Message()
                       << depth << " bits " << size.width << "x" << size.height << " at " << dx << "," << dy);
          const zt::Guard guard = (dx + dy) % 2 ? zt::Guard::Before : zt::Guard::After;
          LumaSource<uint16_t> src(size.width, size.height, dx, dy, int(rng.Uniform(0, 3)), guard);
          src.plane.Fill(rng, 0, (1 << depth) - 1);
          zt::GuardedPlane<uint16_t> dst(size.width, size.height, 2 * (size.width + 1), guard);
          // The parameter structure counts steps in samples while the planes report bytes, hence
          // the halving.
          const ZelInterpolateParams_16u p{src.Block(), src.plane.step() / 2, dst.origin(), dst.step() / 2, dx,
                                           dy,          size.width,           size.height,  depth};
          ASSERT_EQ(zeliInterpolateLuma_H264_16u_C1R(&p), StatusOk);
          EXPECT_EQ(dst.Samples(), src.Expected((1 << depth) - 1));
          EXPECT_TRUE(dst.GapsIntact());
        }
}

// Hand-worked values: the clamps, and the centre's single rounding.
TEST(InterpolateLuma, ClampsAndRoundsTheCentreOnce) {
  uint8_t src[21 * 21] = {}, dst[4 * 4];
  uint8_t* block = src + 2 * 21 + 2;
  block[0] = 255;
  ASSERT_EQ(zeliInterpolateLuma_H264_8u_C1R(block, 21, dst, 4, 2, 2, {4, 4}), StatusOk);
  EXPECT_EQ(dst[0], 100);  // (400 * 255 + 512) >> 10; rounding the half samples first would give 99
  // With source step 0 the four rows all read this one, and at output 0 the taps see 0, 0, 255,
  // 255, 0, 0.
  uint8_t row[9 + 16] = {0, 0, 255, 255, 0, 0};
  ASSERT_EQ(zeliInterpolateLuma_H264_8u_C1R(row + 2, 0, dst, 4, 2, 0, {4, 4}), StatusOk);
  EXPECT_EQ(dst[0], 255);  // (40 * 255 + 16) >> 5 is 319
  // The outer taps give -8 * 255 + 16 = -2024, and >> 5 makes -64, which must clamp to 0 and not
  // wrap.
  const uint8_t dip[9 + 16] = {255, 255, 0, 0, 255, 255};
  ASSERT_EQ(zeliInterpolateLuma_H264_8u_C1R(dip + 2, 0, dst, 4, 2, 0, {4, 4}), StatusOk);
  EXPECT_EQ(dst[0], 0);

  uint16_t deep[9 + 16] = {0, 0, 1023, 1023, 0, 0}, out[16];
  ZelInterpolateParams_16u p{deep + 2, 4, out, 4, 2, 0, 4, 4, 10};
  p.srcStep = 4;
  uint16_t plane[4 * 9 + 16] = {};
  for (int y = 0; y < 4; ++y) std::copy(deep, deep + 9, plane + 9 * y);
  p.pSrc = plane + 2;
  p.srcStep = 9;
  ASSERT_EQ(zeliInterpolateLuma_H264_16u_C1R(&p), StatusOk);
  EXPECT_EQ(out[0], 1023);
  // With the maximum now 4095 the same sum, 1279, passes unclamped, so the limit has to follow
  // bitDepth.
  p.bitDepth = 12;
  ASSERT_EQ(zeliInterpolateLuma_H264_16u_C1R(&p), StatusOk);
  EXPECT_EQ(out[0], (40 * 1023 + 16) >> 5);
}

// Rows with two faults fix the order: null pointers come before the mode and the mode before the
// size. The 16-bit form also checks its steps, after the pointers and before the mode.
TEST(InterpolateLuma, ChecksInOrder) {
  uint8_t buffer[32 * 32] = {};
  uint8_t* b = buffer + 2 * 32 + 2;
  struct Case {
    const uint8_t* src;
    uint8_t* dst;
    int dx, dy;
    Size size;
    ZelStatus status;
  } cases[] = {
      {nullptr, b, 0, 0, {4, 4}, StatusNullPointer}, {b, nullptr, 9, 0, {3, 3}, StatusNullPointer},
      {b, b + 300, 4, 0, {2, 2}, StatusBadMode},     {b, b + 300, 0, -1, {4, 4}, StatusBadMode},
      {b, b + 300, 0, 0, {4, 2}, StatusBadSize},     {b, b + 300, 0, 0, {4, 6}, StatusBadSize},
      {b, b + 300, 0, 0, {12, 4}, StatusBadSize},    {b, b + 300, 0, 0, {0, 4}, StatusBadSize},
      {b, b + 300, 0, 0, {4, 0}, StatusBadSize},     {b, b + 300, 0, 0, {4, 20}, StatusBadSize},
      {b, b + 300, 0, 0, {4, -4}, StatusBadSize},    {b, b + 300, 0, 0, {20, 4}, StatusBadSize},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zeliInterpolateLuma_H264_8u_C1R(c.src, 32, c.dst, 32, c.dx, c.dy, c.size), c.status)
        << c.size.width << "x" << c.size.height << " " << c.dx << "," << c.dy;

  uint16_t deep[32 * 32] = {};
  const ZelInterpolateParams_16u good{deep + 66, 32, deep + 600, 32, 0, 0, 8, 8, 10};
  struct Case16 {
    void (*change)(ZelInterpolateParams_16u&);
    ZelStatus status;
  } cases16[] = {
      {[](ZelInterpolateParams_16u& p) { p.pDst = nullptr, p.dx = 7; }, StatusNullPointer},
      {[](ZelInterpolateParams_16u& p) { p.srcStep = 7, p.dx = 7; }, StatusBadStep},
      {[](ZelInterpolateParams_16u& p) { p.dstStep = -8; }, StatusBadStep},
      {[](ZelInterpolateParams_16u& p) { p.dy = 4, p.width = 3; }, StatusBadMode},
      {[](ZelInterpolateParams_16u& p) { p.width = 16, p.height = 4; }, StatusBadSize},
      {[](ZelInterpolateParams_16u& p) { p.width = 4, p.height = 16; }, StatusBadSize},
      {[](ZelInterpolateParams_16u& p) { p.height = 12; }, StatusBadSize},
  };
  for (const Case16& c : cases16) {
    // Each change starts from a fresh copy of the good parameters, so faults do not add up from
    // case to case.
    ZelInterpolateParams_16u p = good;
    c.change(p);
    EXPECT_EQ(zeliInterpolateLuma_H264_16u_C1R(&p), c.status);
  }
  EXPECT_EQ(zeliInterpolateLuma_H264_16u_C1R(nullptr), StatusNullPointer);
}

}  // namespace
