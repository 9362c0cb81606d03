/*
 * Checks four in-place deblocking filters, luma and chroma in both edge directions, through one
 * table that the tests loop over or index. The random test hands each picture to DeblockModel,
 * which works on a copy, before the library overwrites it, and then compares whole pictures. The
 * other tests pin worked values, the mask layout and the returned status. The model works in
 * segments of four lines, in which the third line decides whether the other three are filtered.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Filter = ZelStatus (*)(uint8_t*, int32_t, int32_t, int32_t);

struct Edge {
  const char* name;
  Filter filter;
  // Lines along the edge, taken in segments of four; Disabled() also picks the mask layout by it.
  int lines;
  // True when a line's P1 .. P8 lie along a row, false when they lie down a column.
  bool vertical;
};

// DisableMaskLeavesSegmentsAlone picks entries by index, so their order matters.
const Edge kEdges[] = {
    {"luma horizontal", zeliFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, 16, false},
    {"luma vertical", zeliFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, 16, true},
    {"chroma horizontal", zeliFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, 8, false},
    {"chroma vertical", zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR, 8, true},
};

// One line P1 .. P8 by the standard's steps; returns whether it passes (reaches the correction).
bool FilterLine(std::array<int, 8>& p, int quant) {
  // Half the step, truncated towards zero: a step of 1 either way gives 0 and ends the line here.
  const int clip = (p[3] - p[4]) / 2;
  if (clip == 0) return false;
  // For 10, 10, 10, 10, 20, 20, 20, 20 this is (-20 + 50 + 4) >> 3 = 4, which passes with quant 5
  // and stops with quant 4. A quant of 0 or less stops every line.
  const int a0 = (2 * (p[2] - p[5]) - 5 * (p[3] - p[4]) + 4) >> 3;
  if (std::abs(a0) >= quant) return false;
  const int a1 = (2 * (p[0] - p[3]) - 5 * (p[1] - p[2]) + 4) >> 3;
  const int a2 = (2 * (p[4] - p[7]) - 5 * (p[5] - p[6]) + 4) >> 3;
  const int a3 = std::min(std::abs(a1), std::abs(a2));
  if (a3 >= std::abs(a0)) return false;
  // Multiplies before dividing, and truncates towards zero: with a0 = 4 and a3 = 0, -20 / 8 gives
  // -2, so P4 and P5 go from 10, 20 to 12, 18.
  const int d = 5 * ((a0 > 0 ? a3 : -a3) - a0) / 8;
  int correction = 0;
  // d counts only when it has the sign of clip, and is then held to clip, so the two samples move
  // towards each other and never cross.
  if (d != 0 && (d > 0) == (clip > 0)) correction = std::abs(d) <= std::abs(clip) ? d : clip;
  p[3] -= correction;
  p[4] += correction;
  return true;
}

// With 16 lines a segment has one mask bit; with 8 it has two, and either disables it: mask 2
// stops segment 0, mask 4 segment 1. Bits above the low four have no effect.
bool Disabled(int lines, int segment, int mask) {
  return lines == 16 ? mask >> segment & 1 : mask >> (2 * segment) & 3;
}

// The picture as the model filters it: the third line of each segment decides.
std::vector<uint8_t> DeblockModel(const zt::GuardedPlane<uint8_t>& pic, const Edge& e, int quant, int mask) {
  zt::GuardedPlane<uint8_t> copy(pic.width(), pic.height(), pic.width());
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) copy.Set(x, y, pic.Get(x, y));
  const auto sample = [&](int line, int k) -> std::pair<int, int> {  // (x, y) of P(k + 1)
    return e.vertical ? std::pair{k, line} : std::pair{line, k};
  };
  for (int segment = 0; segment < e.lines / 4; ++segment) {
    if (Disabled(e.lines, segment, mask)) continue;
    const auto filter = [&](int line) {
      std::array<int, 8> p;
      for (int k = 0; k < 8; ++k) p[k] = copy.Get(sample(line, k).first, sample(line, k).second);
      const bool passes = FilterLine(p, quant);
      for (int k = 3; k < 5; ++k) copy.Set(sample(line, k).first, sample(line, k).second, uint8_t(p[k]));
      return passes;
    };
    // The third line has to run first. If it fails, the other three stay untouched; if it passes,
    // each still faces its own tests, and its result no longer matters to the others.
    if (!filter(4 * segment + 2)) continue;
    for (int i : {0, 1, 3}) filter(4 * segment + i);
  }
  return copy.Samples();
}

// Smooth lines with a step across the edge, where the filter's branches all occur; pictures of exactly the
// lines' samples, guarded on either side, with wide and negative steps.
TEST(Vc1Deblock, MatchesTheStandardsSteps) {
  zt::Rng rng(51);
  for (const Edge& e : kEdges) {
    for (int trial = 0; trial < 300; ++trial) {
      const int width = e.vertical ? 8 : e.lines, height = e.vertical ? e.lines : 8;
      const int step = (width + int(rng.Uniform(0, 9))) * (trial % 3 == 2 ? -1 : 1);
      // Alternating guards against a step sign that turns every third trial puts the fence on both
      // sides for both signs.
      zt::GuardedPlane<uint8_t> pic(width, height, step, trial % 2 ? zt::Guard::Before : zt::Guard::After);
      if (trial % 5 == 0) {
        pic.Fill(rng, 0, 255);
      } else {
        const int base = int(rng.Uniform(0, 255)), jump = int(rng.Uniform(-40, 40)), noise = int(rng.Uniform(0, 6));
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const bool after = (e.vertical ? x : y) >= 4;
            pic.Set(x, y, uint8_t(std::clamp(base + (after ? jump : 0) + int(rng.Uniform(-noise, noise)), 0, 255)));
          }
      }
      const int quant = trial % 17 == 0 ? int(rng.Uniform(-5, 0)) : int(rng.Uniform(1, 40));
      // Every eighth trial also sets bits 4 to 30, which the model ignores.
      const int mask = trial % 4 ? 0 : int(rng.Uniform(0, 15)) | (trial % 8 ? 0 : int(0x7FFFFFF0));
      const auto expected = DeblockModel(pic, e, quant, mask);
      // The filters take the address of P5 on the first line, with P1 .. P4 before it.
      uint8_t* edge = e.vertical ? pic.Row(0) + 4 : pic.Row(4);
      ASSERT_EQ(e.filter(edge, quant, pic.step(), mask), StatusOk);
      ASSERT_EQ(pic.Samples(), expected) << e.name << " trial " << trial << " quant " << quant << " mask " << mask;
      EXPECT_TRUE(pic.GapsIntact());
    }
  }
}

// The worked lines, each as the third line of segment 0 and as every line of it.
TEST(Vc1Deblock, GivesTheWorkedLines) {
  struct Case {
    std::array<uint8_t, 8> line;
    int quant;
    uint8_t p4, p5;
  } cases[] = {
      {{10, 10, 10, 10, 20, 20, 20, 20}, 5, 12, 18},   {{10, 10, 10, 10, 20, 20, 20, 20}, 4, 10, 20},
      {{0, 0, 0, 0, 40, 40, 40, 40}, 16, 9, 31},       {{0, 0, 0, 0, 3, 3, 3, 3}, 2, 0, 3},
      {{50, 50, 50, 50, 52, 90, 90, 90}, 100, 50, 52}, {{10, 100, 100, 10, 12, 0, 0, 12}, 31, 11, 11},
      {{10, 10, 10, 11, 10, 10, 10, 10}, 100, 11, 10},
  };
  for (const Case& c : cases) {
    uint8_t pic[8 * 8];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pic[8 * y + x] = c.line[x];
    ASSERT_EQ(zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(pic + 4, c.quant, 8, 0), StatusOk);
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(pic[8 * y + 3], c.p4) << "quant " << c.quant << " row " << y;
      EXPECT_EQ(pic[8 * y + 4], c.p5) << "quant " << c.quant << " row " << y;
    }
  }
  // A passing third line with a correction of 0 still lets its neighbours be filtered.
  uint8_t pic[8 * 8];
  // Row 2 has a0 = 1 but d = -5 / 8 = 0, so it passes unchanged; rows 0, 1 and 3 then go from 0,
  // 40 to 9, 31.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pic[8 * y + x] = y == 2 ? (x < 4 ? 0 : 3) : (x < 4 ? 0 : 40);
  ASSERT_EQ(zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(pic + 4, 16, 8, 0), StatusOk);
  EXPECT_EQ(pic[8 * 0 + 3], 9);
  EXPECT_EQ(pic[8 * 2 + 3], 0);
  EXPECT_EQ(pic[8 * 4 + 3], 9);  // the second segment's third line is the 0, 40 line too
}

TEST(Vc1Deblock, DisableMaskLeavesSegmentsAlone) {
  struct Case {
    const Edge& edge;
    int mask;
    std::vector<bool> filtered;  // by segment
  } cases[] = {{kEdges[0], 5, {false, true, false, true}},
               {kEdges[1], 8, {true, true, true, false}},
               {kEdges[2], 2, {false, true}},
               {kEdges[3], 4, {true, false}},
               {kEdges[3], 15, {false, false}}};
  for (const Case& c : cases) {
    const int width = c.edge.vertical ? 8 : c.edge.lines, height = c.edge.vertical ? c.edge.lines : 8;
    std::vector<uint8_t> pic(width * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pic[width * y + x] = (c.edge.vertical ? x : y) < 4 ? 0 : 40;
    // A 0, 40 line has a0 = 124 >> 3 = 15, just under the quant of 16, so a 0 left at P4 can only
    // come from the mask.
    ASSERT_EQ(c.edge.filter(c.edge.vertical ? &pic[4] : &pic[4 * width], 16, width, c.mask), StatusOk);
    for (int line = 0; line < c.edge.lines; ++line) {
      const uint8_t p4 = c.edge.vertical ? pic[width * line + 3] : pic[width * 3 + line];
      EXPECT_EQ(p4, c.filtered[line / 4] ? 9 : 0) << c.edge.name << " mask " << c.mask << " line " << line;
    }
  }
}

TEST(Vc1Deblock, NullEdgeIsTheOnlyFailure) {
  for (const Edge& e : kEdges) {
    EXPECT_EQ(e.filter(nullptr, 10, 16, 0), StatusNullPointer);
    uint8_t pic[24 * 24] = {};
    // Extreme quant and mask values still return StatusOk; starting at (4, 4), 16 lines fit within
    // the 24 x 24 picture.
    EXPECT_EQ(e.filter(pic + 4 * 24 + 4, INT_MIN, 24, -1), StatusOk);
  }
}

}  // namespace
