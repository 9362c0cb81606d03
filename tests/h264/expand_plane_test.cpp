/*
 * Checks that expanding a plane fills the border around a picture and changes nothing else. The
 * main test fills a guarded plane with random samples, keeps a copy, runs the call and then works
 * out each sample of picture and border from that copy. Mode 0 treats the rows as one frame, while
 * modes 1 and 2 touch only the even or the odd rows. The second test covers the returned statuses
 * and which of two errors wins.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <vector>

#include "support/guarded.hpp"

namespace {

// Frame, then top and bottom field, on buffers of exactly the picture and its border: the border takes the
// nearest sample of the same frame or field, and the picture is left alone.
TEST(ExpandPlane, FillsTheBorderFromTheNearestSampleOfTheFrameOrField) {
  zt::Rng rng(61);
  struct Case {
    // Heights are even so that both fields have rows; 1x2 leaves one row per field and a border
    // larger than the picture.
    int width, height, border;
  } cases[] = {{16, 16, 8}, {1, 2, 3}, {7, 6, 5}, {33, 10, 1}, {5, 2, 4}};
  for (const Case& c : cases)
    for (int mode = 0; mode < 3; ++mode)
      for (const zt::Guard guard : {zt::Guard::Before, zt::Guard::After}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " border " << c.border << " mode " << mode);
        const int fullWidth = c.width + 2 * c.border, fullHeight = c.height + 2 * c.border;
        // The two extra bytes per row belong to neither picture nor border; GapsIntact looks at
        // them at the end.
        zt::GuardedPlane<uint8_t> plane(fullWidth, fullHeight, fullWidth + 2, guard);
        plane.Fill(rng, 0, 255);
        const auto before = plane.Samples();
        ASSERT_EQ(zeliExpandPlane_H264_8u_C1R(plane.Row(c.border) + c.border, c.width, c.height, plane.step(), c.border,
                                              mode),
                  StatusOk);
        for (int y = -c.border; y < c.height + c.border; ++y)
          for (int x = -c.border; x < c.width + c.border; ++x) {
            const bool inside = y >= 0 && y < c.height && x >= 0 && x < c.width;
            // In C++ -1 % 2 is -1, hence the added 2: row -1 gets parity 1 and belongs to the
            // bottom field.
            const int parity = (y % 2 + 2) % 2;
            const bool written = !inside && (mode == 0 || parity == mode - 1);
            int expected = before[(y + c.border) * fullWidth + x + c.border];
            if (written) {
              // Clamping has to stay within the field. With height 6 the top field ends at row 4,
              // so row 8 copies row 4 in mode 1.
              const int first = mode == 2 ? 1 : 0, last = mode == 1 ? c.height - 2 : c.height - 1;
              const int row = std::clamp(y, first, last), column = std::clamp(x, 0, c.width - 1);
              expected = before[(row + c.border) * fullWidth + column + c.border];
            }
            ASSERT_EQ(plane.Get(x + c.border, y + c.border), expected) << "at " << x << "," << y;
          }
        EXPECT_TRUE(plane.GapsIntact());
      }
}

TEST(ExpandPlane, StatusesInOrder) {
  uint8_t p[64] = {};
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(nullptr, 4, 2, 4, 1, 0), StatusNullPointer);
  // The odd height and mode 9 are both wrong; the size is reported first.
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, 4, 3, 4, 1, 9), StatusBadSize);
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, 4, 0, 4, 1, 0), StatusBadSize);
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, 0, 2, 4, 1, 0), StatusBadSize);
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, -4, 2, 4, 1, 0), StatusBadSize);
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, 4, 2, 4, -1, 0), StatusBadSize);
  // With a border of 0 even mode 7 is accepted.
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p, 4, 2, 4, 0, 7), StatusOk);
  EXPECT_EQ(zeliExpandPlane_H264_8u_C1R(p + 20, 4, 2, 8, 1, 3), StatusBadMode);
  for (uint8_t v : p) EXPECT_EQ(v, 0);
}

}  // namespace
