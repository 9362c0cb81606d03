/*
 * Compares the packed and planar rotating 4:2:2 to 4:2:0 conversions with expected planes worked
 * out one sample at a time. Random pixels fill a guarded source, the library writes into a
 * Destination, and Destination::Expected sends each source sample through Turn to find where it
 * must land. An odd width or height is cut to its even part and reported as WarningOddSize. A
 * small hand-worked picture checks the direction of the quarter turns without using Turn, and a
 * last test fixes the error statuses and which one wins when two apply.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Plane = zt::GuardedPlane<uint8_t>;

struct Turned {
  int c, r;
};

// The rotation table: where (x, y) of a w x h grid goes.
Turned Turn(int rotation, int x, int y, int w, int h) {
  // Quarter turns swap the sides, so the turned grid is h wide and w tall. In a 4 x 2 grid, (0, 0)
  // goes to column 0, row 3 for rotation 1 and to column 1, row 0 for rotation 2. Rotation 3 is
  // the half turn, and any other value leaves the sample in place.
  switch (rotation) {
    case 1:
      return {y, w - 1 - x};
    case 2:
      return {h - 1 - y, x};
    case 3:
      return {w - 1 - x, h - 1 - y};
    default:
      return {x, y};
  }
}

// Three destination planes of exactly the turned sizes, and the expected samples made by `luma` and
// `chroma(plane, x, y)` over the source grids.
struct Destination {
  Destination(int w, int h, int rotation, zt::Guard guard) {
    const bool quarter = rotation == 1 || rotation == 2;
    for (int k = 0; k < 3; ++k) {
      // Plane 0 is luma at full size; planes 1 and 2 hold one chroma sample for each 2 x 2 block
      // of pixels, so w and h must already be even.
      const int gw = k ? w / 2 : w, gh = k ? h / 2 : h;
      const int dw = quarter ? gh : gw, dh = quarter ? gw : gh;
      // The steps exceed the widths by 3, 4 and 5 bytes, so the two chroma planes differ in step
      // although they are equally wide, and mixing up the steps can show as misplaced samples.
      planes[size_t(k)] = std::make_unique<Plane>(dw, dh, dw + 3 + k, guard);
      pointers[size_t(k)] = planes[size_t(k)]->origin();
      steps[size_t(k)] = planes[size_t(k)]->step();
    }
  }
  // Walks the unturned grid and writes to the turned place. Turn maps the grid one to one, so each
  // element of `out` is set exactly once. w and h are the luma sizes before turning, while
  // p.width() is already the turned width.
  std::vector<uint8_t> Expected(int k, int w, int h, int rotation, const std::function<int(int, int)>& sample) const {
    const Plane& p = *planes[size_t(k)];
    std::vector<uint8_t> out(size_t(p.width() * p.height()));
    const int gw = k ? w / 2 : w, gh = k ? h / 2 : h;
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) {
        const Turned t = Turn(rotation, x, y, gw, gh);
        out[size_t(t.r * p.width() + t.c)] = uint8_t(sample(x, y));
      }
    return out;
  }
  std::array<std::unique_ptr<Plane>, 3> planes;
  std::array<uint8_t*, 3> pointers;
  std::array<int32_t, 3> steps;
};

// 3 x 5 and 41 x 22 have an odd side and must give the warning; the other sizes must give
// StatusOk.
const Size kSizes[] = {{2, 2}, {3, 5}, {16, 16}, {18, 34}, {41, 22}, {50, 64}, {100, 18}, {14, 40}};

// Exact-size sources of the even part only: an odd last column or line read would fault or show.
TEST(CbYCr422ToYCbCr420Rotate, PackedMatchesTheFormulaInEveryRotation) {
  zt::Rng rng(31);
  for (const Size size : kSizes) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (zt::Guard guard : {zt::Guard::After, zt::Guard::Before}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " rotation " << rotation);
        // Clearing the lowest bit turns 41 x 22 into 40 x 22. The buffers are built from this even
        // part, but the call still receives the full size.
        const int w = size.width & ~1, h = size.height & ~1;
        Plane src(2 * w, h, 2 * w + 6, guard);
        src.Fill(rng, 0, 255);
        Destination dst(w, h, rotation, guard);
        const ZelStatus expected = (size.width | size.height) & 1 ? WarningOddSize : StatusOk;
        ASSERT_EQ(zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(src.origin(), src.step(), size, dst.pointers.data(),
                                                         dst.steps.data(), rotation),
                  expected);
        // Four bytes Cb Y Cr Y carry two pixels, so luma sits in the odd bytes.
        const auto luma = [&](int x, int y) { return src.Get(2 * x + 1, y); };
        // Here x and y count chroma samples: one step in x skips four bytes, one step in y skips
        // two lines, and the mean of the two lines rounds up. The inner lambda copies `offset`
        // because it is used after the outer call has returned.
        const auto chroma = [&](int offset) {
          return [&src, offset](int x, int y) {
            return (src.Get(4 * x + offset, 2 * y) + src.Get(4 * x + offset, 2 * y + 1) + 1) >> 1;
          };
        };
        EXPECT_EQ(dst.planes[0]->Samples(), dst.Expected(0, w, h, rotation, luma));
        EXPECT_EQ(dst.planes[1]->Samples(), dst.Expected(1, w, h, rotation, chroma(0)));
        EXPECT_EQ(dst.planes[2]->Samples(), dst.Expected(2, w, h, rotation, chroma(2)));
        for (const auto& p : dst.planes) EXPECT_TRUE(p->GapsIntact());
      }
    }
  }
}

TEST(CbYCr422ToYCbCr420Rotate, PlanarReadsEachPlaneAtItsOwnStep) {
  zt::Rng rng(32);
  for (const Size size : kSizes) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (zt::Guard guard : {zt::Guard::After, zt::Guard::Before}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " rotation " << rotation);
        const int w = size.width & ~1, h = size.height & ~1;
        // 4:2:2 chroma has half the width but the full height. The three steps all differ, and the
        // one for Cr is negative.
        Plane cb(w / 2, h, w / 2 + 1, guard), y(w, h, w + 7, guard), cr(w / 2, h, -(w / 2 + 4), guard);
        for (Plane* p : {&cb, &y, &cr}) p->Fill(rng, 0, 255);
        // The source planes go in as Cb, Y, Cr, while the destination planes come out as Y, Cb,
        // Cr.
        const std::array<const uint8_t*, 3> src = {cb.origin(), y.origin(), cr.origin()};
        const std::array<int32_t, 3> srcSteps = {cb.step(), y.step(), cr.step()};
        Destination dst(w, h, rotation, guard);
        const ZelStatus expected = (size.width | size.height) & 1 ? WarningOddSize : StatusOk;
        ASSERT_EQ(zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src.data(), srcSteps.data(), size, dst.pointers.data(),
                                                       dst.steps.data(), rotation),
                  expected);
        // The planes are already halved across, so only pairs of lines are left to average.
        const auto chroma = [](const Plane& p) {
          return [&p](int x, int line) { return (p.Get(x, 2 * line) + p.Get(x, 2 * line + 1) + 1) >> 1; };
        };
        EXPECT_EQ(dst.planes[0]->Samples(), dst.Expected(0, w, h, rotation, [&](int x, int l) { return y.Get(x, l); }));
        EXPECT_EQ(dst.planes[1]->Samples(), dst.Expected(1, w, h, rotation, chroma(cb)));
        EXPECT_EQ(dst.planes[2]->Samples(), dst.Expected(2, w, h, rotation, chroma(cr)));
        for (const auto& p : dst.planes) EXPECT_TRUE(p->GapsIntact());
      }
    }
  }
}

// A 4 x 2 picture a b c d over e f g h: counterclockwise d h, c g, b f, a e; clockwise e a, f b, g c, h d.
// Chroma 255 over 0 rounds up to 128.
TEST(CbYCr422ToYCbCr420Rotate, HandWorkedQuarterTurns) {
  const uint8_t src[2][8] = {{255, 'a', 255, 'b', 255, 'c', 255, 'd'}, {0, 'e', 0, 'f', 0, 'g', 0, 'h'}};
  for (int rotation : {1, 2}) {
    uint8_t y[8] = {}, cb[2] = {}, cr[2] = {};
    uint8_t* dst[3] = {y, cb, cr};
    // After a quarter turn luma is 2 wide and 4 tall and chroma is 1 wide and 2 tall, so these
    // steps leave no gaps and the luma bytes read as one string.
    const int32_t steps[3] = {2, 1, 1};
    ASSERT_EQ(zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(&src[0][0], 8, {4, 2}, dst, steps, rotation), StatusOk);
    EXPECT_EQ(std::string(y, y + 8), rotation == 1 ? "dhcgbfae" : "eafbgchd");
    EXPECT_EQ(cb[0], 128);
    EXPECT_EQ(cb[1], 128);
  }
}

// The calls run while `cases` is being built, so the loop only compares stored results. Two cases
// carry two conditions at once: height 1 with rotation 9 must report the size, and width 3 with
// rotation -1 must report the mode instead of the odd-size warning.
TEST(CbYCr422ToYCbCr420Rotate, Statuses) {
  // One buffer serves both sides: the destination planes lie in the first 40 bytes, and the
  // sources start at byte 40 or later.
  uint8_t buffer[64] = {};
  uint8_t* dst[3] = {buffer, buffer + 16, buffer + 32};
  uint8_t* noPlane[3] = {buffer, nullptr, buffer + 32};
  const uint8_t* src[3] = {buffer + 48, buffer + 50, buffer + 52};
  const uint8_t* noSrcPlane[3] = {buffer + 48, buffer + 50, nullptr};
  const int32_t steps[3] = {2, 2, 2};
  const uint8_t* packed = buffer + 40;
  struct Case {
    ZelStatus got, expected;
  } cases[] = {
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(nullptr, 4, {2, 2}, dst, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {2, 2}, nullptr, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {2, 2}, noPlane, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {2, 2}, dst, nullptr, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {1, 2}, dst, steps, 0), StatusBadSize},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {2, 1}, dst, steps, 9), StatusBadSize},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {2, 2}, dst, steps, 4), StatusBadMode},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 4, {3, 2}, dst, steps, -1), StatusBadMode},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(nullptr, steps, {2, 2}, dst, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(noSrcPlane, steps, {2, 2}, dst, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, nullptr, {2, 2}, dst, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, steps, {2, 2}, noPlane, steps, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, steps, {2, 2}, dst, nullptr, 0), StatusNullPointer},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, steps, {2, 0}, dst, steps, 0), StatusBadSize},
      {zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, steps, {2, 2}, dst, steps, 4), StatusBadMode},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  for (int i = 0; i < 40; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

}  // namespace
