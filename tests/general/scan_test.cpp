/*
 * Checks the forward scan, which reorders 64 raster coefficients into a scan order, and the
 * inverse, which puts them back. The forward call takes the number of nonzero values and the
 * inverse the index of the last one to read, so their valid ranges differ: 1 to 64 and 0 to 63.
 * The tests cover the order per type, the round trip, the effect of short counts and the returned
 * statuses.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>

#include "support/guarded.hpp"

namespace {

using Block = std::array<int16_t, 64>;

// The first eight positions of each scan, as the standards print them.
TEST(Scan, TypesSelectTheirTables) {
  Block raster, scanned;
  // Each value names its raster position, so an output of 108 means index 8, the first sample of
  // the second row.
  for (int i = 0; i < 64; ++i) raster[i] = int16_t(i + 100);
  // Types 3 and -1, outside 0..2, are expected to give the order of type 0 and not an error.
  struct Case {
    int type;
    int first[8];
  } cases[] = {{0, {0, 1, 8, 16, 9, 2, 3, 10}},
               {1, {0, 8, 16, 24, 1, 9, 2, 10}},
               {2, {0, 1, 2, 3, 8, 9, 16, 17}},
               {3, {0, 1, 8, 16, 9, 2, 3, 10}},
               {-1, {0, 1, 8, 16, 9, 2, 3, 10}}};
  for (const Case& c : cases) {
    ASSERT_EQ(zeliScanFwd_16s_C1(raster.data(), scanned.data(), 64, c.type), StatusOk);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(scanned[j], c.first[j] + 100) << c.type << " " << j;
  }
}

TEST(Scan, ForwardThenInverseGivesTheBlockBack) {
  zt::Rng rng(11);
  for (int type = 0; type < 3; ++type) {
    for (int count : {1, 5, 19, 20, 40, 64}) {
      // A block with exactly `count` nonzero coefficients.
      Block raster{}, scanned, back;
      for (int placed = 0; placed < count;) {
        const int i = int(rng.Uniform(0, 63));
        // The count advances only when an empty place is filled, and both ranges exclude 0, so the
        // loop ends with exactly `count` nonzero values. -32768 is possible too.
        if (!raster[i]) raster[i] = int16_t(rng.Chance(50) ? rng.Shaped(1, 32767) : -rng.Shaped(1, 32768)), ++placed;
      }
      ASSERT_EQ(zeliScanFwd_16s_C1(raster.data(), scanned.data(), count, type), StatusOk);
      ASSERT_EQ(zeliScanInv_16s_C1(scanned.data(), back.data(), 63, type), StatusOk);
      EXPECT_EQ(back, raster) << type << " " << count;
    }
  }
}

// Below 20 only the first `count` nonzero values reach the output; from 20 on everything is copied.
TEST(Scan, ForwardKeepsTheFirstCountNonzeroValues) {
  Block raster{}, scanned;
  raster[63] = 7;
  raster[1] = 3;
  raster[8] = 5;
  ASSERT_EQ(zeliScanFwd_16s_C1(raster.data(), scanned.data(), 2, 0), StatusOk);
  // The 7 at the end is dropped, and the rest must be written as zeros, since scanned was never
  // initialised. The extra parentheses keep the commas of the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(scanned, (Block{0, 3, 5}));
  ASSERT_EQ(zeliScanFwd_16s_C1(raster.data(), scanned.data(), 20, 0), StatusOk);
  EXPECT_EQ(scanned[63], 7);
  // One value in the last place: the scan has to pass 63 zeros to find it, and must clear the 3, 5
  // and 7 left in scanned by the call before.
  Block only{};
  only[63] = -9;
  ASSERT_EQ(zeliScanFwd_16s_C1(only.data(), scanned.data(), 1, 0), StatusOk);
  Block expected{};
  expected[63] = -9;
  EXPECT_EQ(scanned, expected);
}

TEST(Scan, InverseReadsOnlyUpToTheLastIndex) {
  for (int last : {0, 1, 62, 63}) {
    // The input has just last + 1 entries, because the index is inclusive: last = 0 still reads
    // one value.
    zt::Guarded<int16_t> scanned(last + 1);
    for (int j = 0; j <= last; ++j) scanned[j] = int16_t(j + 1);
    Block raster;
    // Places beyond the last index must be set to 0; any -1 left over would raise the nonzero
    // count.
    raster.fill(-1);
    ASSERT_EQ(zeliScanInv_16s_C1(scanned.data(), raster.data(), last, 2), StatusOk);
    int nonzero = 0;
    for (int16_t v : raster) nonzero += v != 0;
    EXPECT_EQ(nonzero, last + 1);
    EXPECT_EQ(raster[0], 1);
  }
}

// The first case has both a null pointer and a count of 0, so the pointer check must come before
// the range check.
TEST(Scan, Statuses) {
  Block a{}, b{};
  struct Case {
    ZelStatus got, expected;
  } cases[] = {
      {zeliScanFwd_16s_C1(nullptr, b.data(), 0, 0), StatusNullPointer},
      {zeliScanFwd_16s_C1(a.data(), nullptr, 1, 0), StatusNullPointer},
      {zeliScanFwd_16s_C1(a.data(), b.data(), 0, 0), StatusOutOfRange},
      {zeliScanFwd_16s_C1(a.data(), b.data(), 65, 0), StatusOutOfRange},
      {zeliScanInv_16s_C1(nullptr, b.data(), 0, 0), StatusNullPointer},
      {zeliScanInv_16s_C1(a.data(), b.data(), -1, 0), StatusOutOfRange},
      {zeliScanInv_16s_C1(a.data(), b.data(), 64, 0), StatusOutOfRange},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
