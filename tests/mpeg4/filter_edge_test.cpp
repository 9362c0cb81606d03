// The H.261 loop filter, the H.263 edge filters and the MPEG-4 deblocking post-filter.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/guarded.hpp"

namespace {

// The samples across an edge at each position, as the filters name them.
using Line = std::vector<int>;
using LineModel = std::function<void(Line&)>;

// An area of exactly the lines an edge filter reads, guarded on one side, with the edge `before` lines in.
struct EdgeArea {
  EdgeArea(bool vertical, int positions, int lines, int before, zt::Guard guard, zt::Rng& rng)
      : vertical(vertical),
        before(before),
        plane(vertical ? lines : positions, vertical ? positions : lines,
              (vertical ? lines : positions) + int(rng.Uniform(0, 3)), guard) {}

  uint8_t* Edge() const { return vertical ? plane.origin() + before : plane.Row(before); }
  uint8_t Get(int position, int i) const { return vertical ? plane.Get(i, position) : plane.Get(position, i); }
  void Set(int position, int i, uint8_t v) const { vertical ? plane.Set(i, position, v) : plane.Set(position, i, v); }

  bool vertical;
  int before;
  zt::GuardedPlane<uint8_t> plane;
};

// Random areas, some smooth so that every branch of a filter is reached, against the model line by line.
void ExpectLinesMatch(bool vertical, int positions, int lines, int before,
                      const std::function<ZelStatus(uint8_t*, int32_t)>& filter, const LineModel& model) {
  zt::Rng rng(positions * 7 + lines);
  for (int trial = 0; trial < 300; ++trial) {
    {
      EdgeArea area(vertical, positions, lines, before, trial % 2 ? zt::Guard::Before : zt::Guard::After, rng);
      const int base = int(rng.Uniform(0, 255)), spread = int(rng.Shaped(0, 255));
      for (int p = 0; p < positions; ++p)
        for (int i = 0; i < lines; ++i)
          area.Set(p, i,
                   uint8_t(std::clamp(base + int(rng.Uniform(-spread, spread)) + (i >= before) * spread / 2, 0, 255)));
      std::vector<Line> expected(positions, Line(lines));
      for (int p = 0; p < positions; ++p) {
        for (int i = 0; i < lines; ++i) expected[p][i] = area.Get(p, i);
        model(expected[p]);
      }
      ASSERT_EQ(filter(area.Edge(), area.plane.step()), StatusOk);
      for (int p = 0; p < positions; ++p)
        for (int i = 0; i < lines; ++i)
          ASSERT_EQ(area.Get(p, i), expected[p][i])
              << (vertical ? "vertical" : "horizontal") << " position " << p << " line " << i << " trial " << trial;
      ASSERT_TRUE(area.plane.GapsIntact());
    }
  }
}

int TowardZero(int x, int d) { return x / d; }

int Strength(int qp) {
  const int limits[12] = {2, 4, 6, 9, 11, 13, 16, 19, 22, 25, 28, 31};
  int s = 1;
  while (limits[s - 1] < qp) ++s;
  return s;
}

void H263Deblock(Line& s, int strength) {
  const int d = TowardZero(s[0] - 4 * s[1] + 4 * s[2] - s[3], 8);
  int d1 = d;
  if (strength) {
    const int magnitude = std::max(0, std::abs(d) - std::max(0, 2 * (std::abs(d) - strength)));
    d1 = d < 0 ? -magnitude : magnitude;
  }
  const int limit = std::abs(d1) >> 1;
  const int d2 = std::clamp(TowardZero(s[0] - s[3], 4), -limit, limit);
  s = {s[0] - d2, std::clamp(s[1] + d1, 0, 255), std::clamp(s[2] - d1, 0, 255), s[3] + d2};
}

TEST(H263Filters, MatchTheModelAcrossBothEdges) {
  ExpectLinesMatch(false, 16, 2, 1, zeliFilterBlockBoundaryHorEdge_H263_8u_C1IR, [](Line& s) {
    s = {(3 * s[0] + s[1] + 2) >> 2, (s[0] + 3 * s[1] + 2) >> 2};
  });
  ExpectLinesMatch(true, 16, 2, 1, zeliFilterBlockBoundaryVerEdge_H263_8u_C1IR, [](Line& s) {
    s = {(3 * s[0] + s[1] + 2) >> 2, (s[0] + 3 * s[1] + 2) >> 2};
  });
  ExpectLinesMatch(false, 16, 4, 2, zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR, [](Line& s) { H263Deblock(s, 0); });
  ExpectLinesMatch(true, 16, 4, 2, zeliFilterDeblocking16x16VerEdge_H263_8u_C1IR, [](Line& s) { H263Deblock(s, 0); });
  for (int qp : {1, 2, 7, 12, 17, 31}) {
    SCOPED_TRACE(qp);
    ExpectLinesMatch(
        false, 8, 4, 2,
        [qp](uint8_t* edge, int32_t step) { return zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR(edge, step, qp); },
        [qp](Line& s) { H263Deblock(s, Strength(qp)); });
    ExpectLinesMatch(
        true, 8, 4, 2,
        [qp](uint8_t* edge, int32_t step) { return zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR(edge, step, qp); },
        [qp](Line& s) { H263Deblock(s, Strength(qp)); });
  }
}

TEST(H263Filters, HandWorkedEdges) {
  struct Case {
    int qp;  // 0: the 16x16 form
    uint8_t in[4], out[4];
  } cases[] = {
      {31, {0, 0, 80, 80}, {0, 0, 80, 80}},    {0, {0, 0, 80, 80}, {15, 30, 50, 65}},
      {12, {0, 0, 16, 16}, {3, 6, 10, 13}},    {7, {0, 0, 16, 16}, {1, 2, 14, 15}},
      {5, {90, 90, 90, 90}, {90, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    uint8_t area[4 * 16];
    for (int i = 0; i < 4; ++i) std::fill(area + 16 * i, area + 16 * i + 16, c.in[i]);
    ASSERT_EQ(c.qp ? zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR(area + 32, 16, c.qp)
                   : zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR(area + 32, 16),
              StatusOk);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(area[16 * i], c.out[i]) << "qp " << c.qp << " line " << i;
  }
}

TEST(H261LoopFilter, MatchesTheSeparableFilterInPlaceAndApart) {
  zt::Rng rng(12);
  for (int trial = 0; trial < 50; ++trial) {
    zt::GuardedPlane<uint8_t> src(8, 8, 8 + trial % 3, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    src.Fill(rng, 0, 255);
    const auto p = [&](int r, int c) { return int(src.Get(std::clamp(c, 0, 7), std::clamp(r, 0, 7))); };
    std::vector<uint8_t> expected;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const auto t = [&](int row) {
          return c == 0 || c == 7 ? 4 * p(row, c) : p(row, c - 1) + 2 * p(row, c) + p(row, c + 1);
        };
        expected.push_back(r == 0 || r == 7 ? uint8_t((t(r) + 2) >> 2)
                                            : uint8_t((t(r - 1) + 2 * t(r) + t(r + 1) + 8) >> 4));
      }
    zt::GuardedPlane<uint8_t> dst(8, 8, 11);
    ASSERT_EQ(zeliFilter8x8_H261_8u_C1R(src.origin(), src.step(), dst.origin(), dst.step()), StatusOk);
    EXPECT_EQ(dst.Samples(), expected);
    ASSERT_EQ(zeliFilter8x8_H261_8u_C1R(src.origin(), src.step(), src.origin(), src.step()), StatusOk);
    EXPECT_EQ(src.Samples(), expected);
  }
  // A bright interior sample spreads with weights 4, 2, 1 (/16); on the top row only along the row.
  uint8_t block[64] = {}, out[64];
  block[8 * 3 + 3] = 160;
  block[5] = 160;
  ASSERT_EQ(zeliFilter8x8_H261_8u_C1R(block, 8, out, 8), StatusOk);
  EXPECT_EQ(out[8 * 3 + 3], 40);
  EXPECT_EQ(out[8 * 2 + 3], 20);
  EXPECT_EQ(out[8 * 2 + 2], 10);
  EXPECT_EQ(out[5], 80);
  EXPECT_EQ(out[4], 40);
  EXPECT_EQ(out[8 + 5], 20);  // row 1 is interior: 2 / 16 of the row-0 sums
}

int Round8(int x) { return x >= 0 ? (x + 4) >> 3 : (x + 3) >> 3; }

void Mpeg4Deblock(Line& s, int qp, int flat, int count) {
  int eq = 0;
  for (int i = 0; i < 9; ++i) eq += std::abs(s[i] - s[i + 1]) <= flat;
  if (eq < count) {
    const int a0 = Round8(2 * s[3] - 5 * s[4] + 5 * s[5] - 2 * s[6]);
    const int a1 = Round8(2 * s[1] - 5 * s[2] + 5 * s[3] - 2 * s[4]);
    const int a2 = Round8(2 * s[5] - 5 * s[6] + 5 * s[7] - 2 * s[8]);
    const int m = std::min({std::abs(a0), std::abs(a1), std::abs(a2)});
    const int a0Limited = a0 < 0 ? -m : m;
    if (a0Limited != a0 && std::abs(a0) < qp) {
      const int r = Round8(5 * (a0Limited - a0));
      const int d = s[4] < s[5] ? std::clamp(r, -((s[5] - s[4]) >> 1), 0) : std::clamp(r, 0, (s[4] - s[5]) >> 1);
      s[4] -= d;
      s[5] += d;
    }
    return;
  }
  const int high = *std::max_element(s.begin() + 1, s.begin() + 9),
            low = *std::min_element(s.begin() + 1, s.begin() + 9);
  if (high - low >= 2 * qp) return;
  const int sl = std::abs(s[1] - s[0]) < qp ? s[0] : s[1], sr = std::abs(s[8] - s[9]) < qp ? s[9] : s[8];
  const auto t = [&](int m) { return m <= 0 ? sl : m >= 9 ? sr : s[m]; };
  Line out = s;
  for (int n = 1; n <= 8; ++n)
    out[n] = (t(n - 4) + t(n - 3) + 2 * t(n - 2) + 2 * t(n - 1) + 4 * t(n) + 2 * t(n + 1) + 2 * t(n + 2) + t(n + 3) +
              t(n + 4) + 8) >>
             4;
  s = out;
}

TEST(Mpeg4Deblocking, MatchesTheModelInBothModes) {
  struct Setting {
    int qp, flat, count;
  } settings[] = {{1, 2, 6}, {8, 2, 6}, {31, 4, 6}, {20, -5, 0}, {12, 300, 10}, {16, 2, 9}};
  for (const Setting& t : settings) {
    SCOPED_TRACE(testing::Message() << "qp " << t.qp << " thresholds " << t.flat << ", " << t.count);
    const auto model = [t](Line& s) { Mpeg4Deblock(s, t.qp, t.flat, t.count); };
    ExpectLinesMatch(
        false, 8, 10, 5,
        [t](uint8_t* e, int32_t step) {
          return zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(e, step, t.qp, t.flat, t.count);
        },
        model);
    ExpectLinesMatch(
        true, 8, 10, 5,
        [t](uint8_t* e, int32_t step) {
          return zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(e, step, t.qp, t.flat, t.count);
        },
        model);
  }
}

TEST(Mpeg4Deblocking, DcModeLimitIsStrict) {
  // s1..s8 spanning 2 qp exactly stay; one less is smoothed.
  for (int span : {8, 7}) {
    uint8_t area[10 * 8];
    for (int i = 0; i < 10; ++i) std::fill(area + 8 * i, area + 8 * i + 8, uint8_t(100 + (i >= 5) * span));
    ASSERT_EQ(zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(area + 40, 8, 4, 10, 0), StatusOk);
    EXPECT_EQ(area[8 * 4] != 100, span == 7);
  }
}

TEST(EdgeFilters, Statuses) {
  uint8_t area[16 * 16];
  for (int i = 0; i < 256; ++i) area[i] = uint8_t(i * 37);
  uint8_t* edge = area + 16 * 8 + 8;
  EXPECT_EQ(zeliFilter8x8_H261_8u_C1R(nullptr, 8, area, 8), StatusNullPointer);
  EXPECT_EQ(zeliFilter8x8_H261_8u_C1R(area, 8, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(zeliFilterBlockBoundaryHorEdge_H263_8u_C1IR(nullptr, 16), StatusNullPointer);
  EXPECT_EQ(zeliFilterBlockBoundaryVerEdge_H263_8u_C1IR(nullptr, 16), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR(nullptr, 16), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeblocking16x16VerEdge_H263_8u_C1IR(nullptr, 16), StatusNullPointer);
  for (auto f : {zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR, zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR}) {
    EXPECT_EQ(f(nullptr, 16, 0), StatusNullPointer);
    EXPECT_EQ(f(edge, 16, 0), StatusBadQuant);
    EXPECT_EQ(f(edge, 16, 32), StatusBadQuant);
  }
  for (auto f : {zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR, zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR}) {
    EXPECT_EQ(f(nullptr, 16, 0, 2, 6), StatusNullPointer);
    EXPECT_EQ(f(edge, 16, 0, 2, 6), StatusBadQuant);
    EXPECT_EQ(f(edge, 16, 32, 2, 6), StatusBadQuant);
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(area[i], uint8_t(i * 37));
}

}  // namespace
