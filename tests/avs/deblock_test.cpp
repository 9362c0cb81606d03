// AVS deblocking: the line filter of GB/T 20090.2 as a plain model, on lines shaped to reach every branch.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "support/guarded.hpp"

namespace {

// One line across an edge: p2, p1, p0, q0, q1, q2.
using Line = std::array<int, 6>;

Line Filtered(const Line& line, int bS, int alpha, int beta, int limit, bool luma) {
  const int p2 = line[0], p1 = line[1], p0 = line[2], q0 = line[3], q1 = line[4], q2 = line[5];
  Line out = line;
  if (bS < 1 || bS > 2) return out;
  if (!(std::abs(p0 - q0) < alpha && std::abs(p1 - p0) < beta && std::abs(q1 - q0) < beta)) return out;
  const int ap = std::abs(p2 - p0), aq = std::abs(q2 - q0);
  const bool near = std::abs(p0 - q0) < (alpha >> 2) + 2;
  if (bS == 2) {
    if (ap < beta && near) {
      out[2] = (p1 + 2 * p0 + q0 + 2) >> 2;
      if (luma) out[1] = (2 * p1 + p0 + q0 + 2) >> 2;
    } else {
      out[2] = (2 * p1 + p0 + q0 + 2) >> 2;
    }
    if (aq < beta && near) {
      out[3] = (p0 + 2 * q0 + q1 + 2) >> 2;
      if (luma) out[4] = (p0 + q0 + 2 * q1 + 2) >> 2;
    } else {
      out[3] = (p0 + q0 + 2 * q1 + 2) >> 2;
    }
    return out;
  }
  const auto clip = [](int v, int c) { return std::clamp(v, -c, c); };
  const int d = clip(((q0 - p0) * 3 + p1 - q1 + 4) >> 3, limit);
  const int P0 = std::clamp(p0 + d, 0, 255), Q0 = std::clamp(q0 - d, 0, 255);
  out[2] = P0, out[3] = Q0;
  if (luma) {
    if (ap < beta) out[1] = std::clamp(p1 + clip((p2 - 3 * p1 + 3 * P0 - Q0 + 4) >> 3, limit), 0, 255);
    if (aq < beta) out[4] = std::clamp(q1 - clip((3 * q1 - q2 + P0 - 3 * Q0 + 4) >> 3, limit), 0, 255);
  }
  return out;
}

// A difference near a threshold: equal to it, one either side, or anywhere below or somewhat above it.
int Near(zt::Rng& rng, int threshold) {
  switch (rng.Uniform(0, 5)) {
    case 0:
      return threshold;
    case 1:
      return std::max(threshold - 1, 0);
    case 2:
      return threshold + 1;
    case 3:
      return 0;
    case 4:
      return int(rng.Uniform(0, 2 * threshold + 2));
    default:
      return int(rng.Uniform(0, threshold));
  }
}

Line RandomLine(zt::Rng& rng, int alpha, int beta) {
  const auto sign = [&] { return rng.Chance(50) ? 1 : -1; };
  const int p0 = int(rng.Shaped(0, 255));
  const int q0 = p0 + sign() * Near(rng, rng.Chance(70) ? alpha : (alpha >> 2) + 2);
  const int p1 = p0 + sign() * Near(rng, beta), q1 = q0 + sign() * Near(rng, beta);
  const int p2 = p0 + sign() * Near(rng, beta), q2 = q0 + sign() * Near(rng, beta);
  Line line = {p2, p1, p0, q0, q1, q2};
  for (int& v : line) v = std::clamp(v, 0, 255);
  return line;
}

struct Form {
  const char* name;
  ZelStatus (*filter)(ZelDeblockParamsAvs*);
  bool luma, vertical;
};
const Form kForms[] = {
    {"luma horizontal", zeliFilterDeblockingLuma_HorEdge_AVS_8u_C1IR, true, false},
    {"luma vertical", zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR, true, true},
    {"chroma horizontal", zeliFilterDeblockingChroma_HorEdge_AVS_8u_C1IR, false, false},
    {"chroma vertical", zeliFilterDeblockingChroma_VerEdge_AVS_8u_C1IR, false, true},
};

// The area a call reads: 16 positions along the edge (two chroma calls in a row), 3 samples before the first
// edge and 3 after the last. Along is x for horizontal edges, y for vertical ones.
struct Area {
  Area(const Form& form, zt::Rng& rng, zt::Guard guard)
      : across(form.luma ? 14 : 6),
        plane(form.vertical ? across : 16, form.vertical ? 16 : across,
              (form.vertical ? across : 16) + int(rng.Uniform(0, 7)), guard),
        vertical(form.vertical) {}
  uint8_t& At(int along, int offset) const {  // offset 0 is the first sample after the outer edge
    return vertical ? plane.Row(along)[offset + 3] : plane.Row(offset + 3)[along];
  }
  uint8_t* Origin() const { return &At(0, 0); }
  int across;
  zt::GuardedPlane<uint8_t> plane;
  bool vertical;
};

// Random lines and thresholds for every form, both luma edges and two chroma calls with one record.
TEST(AvsDeblock, MatchesTheModel) {
  zt::Rng rng(301);
  for (const Form& form : kForms) {
    for (int trial = 0; trial < 3000; ++trial) {
      SCOPED_TRACE(testing::Message() << form.name << " trial " << trial);
      const Area area(form, rng, trial % 2 ? zt::Guard::Before : zt::Guard::After);
      uint8_t alphas[2], betas[2], limits[2], strengths[4];
      for (int e = 0; e < 2; ++e) {
        alphas[e] = uint8_t(rng.Shaped(0, 70));
        betas[e] = uint8_t(rng.Shaped(0, 30));
        limits[e] = uint8_t(rng.Shaped(0, 20));
      }
      const uint8_t kStrengths[] = {0, 1, 1, 2, 2, 3, 200};
      for (uint8_t& s : strengths) s = kStrengths[rng.Uniform(0, 6)];
      const int edges = form.luma ? 2 : 1;
      // Lines across each edge; luma's inner edge lies 8 samples in.
      std::array<std::array<Line, 16>, 2> lines{};
      for (int e = 0; e < edges; ++e)
        for (int along = 0; along < 16; ++along) {
          lines[size_t(e)][size_t(along)] = RandomLine(rng, alphas[e], betas[e]);
          for (int i = 0; i < 6; ++i)
            area.At(along, 8 * e + i - 3) = uint8_t(lines[size_t(e)][size_t(along)][size_t(i)]);
        }
      // The bS of each position: blocks in raster order, each for the edge on its top or left side.
      const auto strength = [&](int e, int along) {
        if (!form.luma) return int(strengths[(along % 8) / 4 * (form.vertical ? 2 : 1)]);
        const int block = along / 8;
        return int(form.vertical ? strengths[2 * block + e] : strengths[2 * e + block]);
      };
      ZelDeblockParamsAvs params{area.Origin(), area.plane.step(), alphas, betas, limits, strengths};
      ASSERT_EQ(form.filter(&params), StatusOk);
      if (form.luma) {
        EXPECT_EQ(params.plane, area.Origin());
      } else {
        EXPECT_EQ(params.plane, form.vertical ? area.Origin() + 8 * area.plane.step() : area.Origin() + 8);
        ASSERT_EQ(form.filter(&params), StatusOk);
        EXPECT_EQ(params.plane, form.vertical ? area.Origin() + 16 * area.plane.step() : area.Origin() + 16);
      }
      for (int e = 0; e < edges; ++e)
        for (int along = 0; along < 16; ++along) {
          const Line expected =
              Filtered(lines[size_t(e)][size_t(along)], strength(e, along), alphas[e], betas[e], limits[e], form.luma);
          Line actual;
          for (int i = 0; i < 6; ++i) actual[size_t(i)] = area.At(along, 8 * e + i - 3);
          EXPECT_EQ(actual, expected) << "edge " << e << " position " << along << " bS " << strength(e, along);
        }
      EXPECT_TRUE(area.plane.GapsIntact());
    }
  }
}

// Hand-worked lines: |p0 - q0| equal to alpha is left alone; bS 2 on a smooth luma line moves p1..q1 and on a
// chroma line only p0 and q0; a limit of 0 leaves bS 1 without effect.
TEST(AvsDeblock, HandWorkedLines) {
  struct Case {
    const char* name;
    bool luma;
    int bS, alpha, beta, limit;
    Line line, expected;
  } cases[] = {
      {"at alpha", true, 2, 10, 20, 5, {50, 50, 50, 60, 60, 60}, {50, 50, 50, 60, 60, 60}},
      {"luma bS 2", true, 2, 40, 8, 5, {50, 50, 50, 60, 60, 60}, {50, 53, 53, 58, 58, 60}},
      {"luma bS 2, step not near", true, 2, 20, 8, 5, {50, 50, 50, 60, 60, 60}, {50, 50, 53, 58, 60, 60}},
      {"chroma bS 2", false, 2, 40, 8, 5, {50, 50, 50, 60, 60, 60}, {50, 50, 53, 58, 60, 60}},
      {"luma bS 1", true, 1, 40, 12, 5, {50, 40, 50, 70, 80, 70}, {50, 43, 53, 67, 77, 70}},
      {"chroma bS 1", false, 1, 40, 12, 5, {50, 40, 50, 70, 80, 70}, {50, 40, 53, 67, 80, 70}},
      {"limit 0", true, 1, 20, 8, 0, {50, 50, 50, 60, 60, 60}, {50, 50, 50, 60, 60, 60}},
      {"bS 3", true, 3, 20, 8, 5, {50, 50, 50, 60, 60, 60}, {50, 50, 50, 60, 60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Filtered(c.line, c.bS, c.alpha, c.beta, c.limit, c.luma), c.expected);  // the model itself
    const Form& form = c.luma ? kForms[0] : kForms[2];
    zt::Rng rng(1);
    const Area area(form, rng, zt::Guard::After);
    for (int along = 0; along < 16; ++along)
      for (int offset = -3; offset < area.across - 3; ++offset) area.At(along, offset) = 100;
    const int positions = c.luma ? 16 : 8;
    for (int along = 0; along < positions; ++along)
      for (int i = 0; i < 6; ++i) area.At(along, i - 3) = uint8_t(c.line[size_t(i)]);
    const uint8_t alphas[2] = {uint8_t(c.alpha), 0}, betas[2] = {uint8_t(c.beta), 0}, limits[2] = {uint8_t(c.limit), 0};
    const uint8_t strengths[4] = {uint8_t(c.bS), uint8_t(c.bS), 0, 0};
    ZelDeblockParamsAvs params{area.Origin(), area.plane.step(), alphas, betas, limits, strengths};
    ASSERT_EQ(form.filter(&params), StatusOk);
    for (int along = 0; along < positions; ++along) {
      Line actual;
      for (int i = 0; i < 6; ++i) actual[size_t(i)] = area.At(along, i - 3);
      EXPECT_EQ(actual, c.expected) << "position " << along;
    }
  }
}

// A null record or a null pointer in it: StatusNullPointer, nothing written.
TEST(AvsDeblock, NullPointers) {
  zt::Rng rng(302);
  const uint8_t alphas[2] = {100, 100}, betas[2] = {100, 100}, limits[2] = {9, 9}, strengths[4] = {2, 2, 2, 2};
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    EXPECT_EQ(form.filter(nullptr), StatusNullPointer);
    const Area area(form, rng, zt::Guard::After);
    area.plane.Fill(rng, 0, 255);
    const std::vector<uint8_t> before = area.plane.Samples();
    for (int field = 0; field < 5; ++field) {
      ZelDeblockParamsAvs params{area.Origin(), area.plane.step(), alphas, betas, limits, strengths};
      switch (field) {
        case 0:
          params.plane = nullptr;
          break;
        case 1:
          params.pAlphas = nullptr;
          break;
        case 2:
          params.pBetas = nullptr;
          break;
        case 3:
          params.pClipLimits = nullptr;
          break;
        default:
          params.pStrengths = nullptr;
      }
      const ZelDeblockParamsAvs copy = params;
      EXPECT_EQ(form.filter(&params), StatusNullPointer) << "field " << field;
      EXPECT_EQ(params.plane, copy.plane);
    }
    EXPECT_EQ(area.plane.Samples(), before);
  }
}

}  // namespace
