/*
 * Compares the library's H.264 deblocking functions with a line-by-line model built on FilterLine.
 * Each row of kOperations describes one function: its block shape, how a line finds its strength
 * and thresholds, and a wrapper giving all of them one signature. CheckOperation fills a guarded
 * plane, copies it to ints for Model, runs the function in place and compares each sample. The
 * MBAFF functions have their own test that calls FilterLine directly, and fixed lines and status
 * checks complete the set.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/guarded.hpp"

namespace {

enum Kind { kNone, kNormal, kStrong };

// The line filters of H.264 8.7.2.3 and 8.7.2.4 on s = p3 p2 p1 p0 q0 q1 q2 q3; chroma reads s[2..5].
// tc wraps at `wrap` (the sample width).
void FilterLine(int* s, bool luma, Kind kind, int tc0, int64_t alpha, int64_t beta, int max, int wrap) {
  // All inputs are copied first, because each output is defined on unfiltered samples while s is
  // overwritten below.
  const int p3 = s[0], p2 = s[1], p1 = s[2], p0 = s[3], q0 = s[4], q1 = s[5], q2 = s[6], q3 = s[7];
  // The comparisons are strict, so an alpha or beta of 0 switches the line off. They are 64-bit
  // because the MBAFF test draws alpha up to 2^31, beyond int.
  if (kind == kNone || !(std::abs(p0 - q0) < alpha && std::abs(p1 - p0) < beta && std::abs(q1 - q0) < beta)) return;
  const auto clip3 = [](int lo, int hi, int v) { return std::clamp(v, lo, hi); };
  const bool ap = std::abs(p2 - p0) < beta, aq = std::abs(q2 - q0) < beta;
  if (kind == kNormal) {
    const int tc = luma ? (tc0 + ap + aq) & wrap : (tc0 + 1) & wrap;
    // For 60 60 60 60 | 70 70 70 70 this is (40 - 10 + 4) >> 3 = 4, cut to 2 when tc is 2, which
    // gives 62 and 68.
    const int delta = clip3(-tc, tc, (4 * (q0 - p0) + (p1 - q1) + 4) >> 3);
    s[3] = clip3(0, max, p0 + delta);
    s[4] = clip3(0, max, q0 - delta);
    // Limited by tc0 itself, not by the wrapped tc. No clamp to the sample range is needed: the
    // unclipped result is the average of p2 and another average, and clipping only moves it back
    // towards p1.
    if (luma && ap) s[2] = p1 + clip3(-tc0, tc0, (p2 + ((p0 + q0 + 1) >> 1) - 2 * p1) >> 1);
    if (luma && aq) s[5] = q1 + clip3(-tc0, tc0, (q2 + ((p0 + q0 + 1) >> 1) - 2 * q1) >> 1);
    return;
  }
  // A second, tighter limit on the step across the edge. It and ap or aq pick the long filter for
  // each side separately, so one side may get it while the other gets three taps; chroma gets
  // three taps on both.
  const bool small = std::abs(p0 - q0) < (alpha >> 2) + 2;
  if (luma && ap && small) {
    s[3] = (p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3;
    s[2] = (p2 + p1 + p0 + q0 + 2) >> 2;
    s[1] = (2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3;
  } else {
    s[3] = (2 * p1 + p0 + q1 + 2) >> 2;
  }
  if (luma && aq && small) {
    s[4] = (p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3;
    s[5] = (p0 + q0 + q1 + q2 + 2) >> 2;
    s[6] = (2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3;
  } else {
    s[4] = (2 * q1 + q0 + p1 + 2) >> 2;
  }
}

// What a line of an edge gets, by the operation's tables.
struct LineRule {
  Kind kind;
  int tc, threshold;  // indexes into the tc0 values and pAlpha, pBeta
};

// An operation over a block: its edges, their bS bytes, and the rule for each line.
struct Operation {
  const char* name;
  // `vertical` means the edge runs down the block and the filter works along rows; `deep` means
  // 16-bit samples.
  bool luma, vertical, deep;
  // The block size in samples; its edges lie four samples apart, starting at the block's own
  // border.
  int width, height, edges;
  int bsBytes, tcValues;
  std::function<int(int e)> firstBs;  // the edge's first bS byte: the four from there decide a skip
  std::function<LineRule(const uint8_t* bs, int e, int line)> rule;
  // Untyped pointers let 8-bit and 16-bit functions share one table. `step` is in bytes, and the
  // 8-bit wrappers ignore `depth`.
  std::function<ZelStatus(void* block, int step, const void* alpha, const void* beta, const void* tc, const uint8_t* bs,
                          int depth)>
      run;
};

// With strong4 false a bS of 4 falls back to the normal filter.
Kind ByBs(int bs, bool strong4) { return bs == 0 ? kNone : bs == 4 && strong4 ? kStrong : kNormal; }

// The function is a template argument, so each instantiation is a plain function with the
// signature that Operation::run holds.
template <ZelStatus (*F)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*)>
ZelStatus Run8u(void* block, int step, const void* alpha, const void* beta, const void* tc, const uint8_t* bs, int) {
  return F(static_cast<uint8_t*>(block), step, static_cast<const uint8_t*>(alpha), static_cast<const uint8_t*>(beta),
           static_cast<const uint8_t*>(tc), bs);
}

template <ZelStatus (*F)(const ZelDeblockParams_8u*)>
ZelStatus RunRecord8u(void* block, int step, const void* alpha, const void* beta, const void* tc, const uint8_t* bs,
                      int) {
  const ZelDeblockParams_8u p{static_cast<uint8_t*>(block),       step,
                              static_cast<const uint8_t*>(alpha), static_cast<const uint8_t*>(beta),
                              static_cast<const uint8_t*>(tc),    bs};
  return F(&p);
}

template <ZelStatus (*F)(const ZelDeblockParams_16u*)>
ZelStatus Run16u(void* block, int step, const void* alpha, const void* beta, const void* tc, const uint8_t* bs,
                 int depth) {
  // The 16-bit record counts its step in samples, so the byte step is halved and has to be even.
  const ZelDeblockParams_16u p{static_cast<uint16_t*>(block),
                               step / 2,
                               static_cast<const uint16_t*>(alpha),
                               static_cast<const uint16_t*>(beta),
                               static_cast<const uint16_t*>(tc),
                               bs,
                               depth};
  return F(&p);
}

const auto kLumaEdge = [](int e) { return 4 * e; };
const auto kChromaEdge = [](int e) { return 8 * e; };

LineRule Luma(const uint8_t* bs, int e, int line, bool strongInside) {
  return {ByBs(bs[4 * e + line / 4], e == 0 || strongInside), 4 * e + line / 4, e > 0};
}
// 4:2:0 horizontal: row 0 strong when all four bS are 4 (8-bit) or the first is (16-bit).
LineRule Chroma420Hor(const uint8_t* bs, int e, int line, bool firstDecides) {
  // The decision covers the whole row: once it is strong, a line's own bS no longer matters, not
  // even a 0. Edge 1 is never strong, so a 4 there is filtered as normal.
  const bool strong = e == 0 && (firstDecides ? bs[0] == 4 : bs[0] == 4 && bs[1] == 4 && bs[2] == 4 && bs[3] == 4);
  const int b = bs[8 * e + line / 2];
  return {strong ? kStrong : b ? kNormal : kNone, 4 * e + line / 2, e};
}
// perGroup is the number of rows under one bS byte, 2 in a block 8 high and 4 in one 16 high, so
// the four bytes span the whole edge.
LineRule ChromaVer(const uint8_t* bs, int e, int line, int perGroup) {
  return {ByBs(bs[8 * e + line / perGroup], true), 4 * e + line / perGroup, e};
}
// The first byte of each edge decides strong for all eight columns, on inner edges too; otherwise
// each pair of columns follows its own byte.
LineRule Chroma422Hor(const uint8_t* bs, int e, int line) {
  const int b = bs[4 * e + line / 2];
  return {bs[4 * e] == 4 ? kStrong : b ? kNormal : kNone, 4 * e + line / 2, e > 0};
}

// The values stand in the order of Operation's fields. A row added here is picked up by both
// random tests and by the null pointer test.
const Operation kOperations[] = {
    {"luma hor 8u", true, false, false, 16, 16, 4, 16, 16, kLumaEdge,
     [](const uint8_t* bs, int e, int l) { return Luma(bs, e, l, false); },
     Run8u<zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR>},
    {"luma ver 8u", true, true, false, 16, 16, 4, 16, 16, kLumaEdge,
     [](const uint8_t* bs, int e, int l) { return Luma(bs, e, l, false); },
     Run8u<zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR>},
    {"luma hor 16u", true, false, true, 16, 16, 4, 16, 16, kLumaEdge,
     [](const uint8_t* bs, int e, int l) { return Luma(bs, e, l, true); },
     Run16u<zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR>},
    {"luma ver 16u", true, true, true, 16, 16, 4, 16, 16, kLumaEdge,
     [](const uint8_t* bs, int e, int l) { return Luma(bs, e, l, true); },
     Run16u<zeliFilterDeblockingLumaVerEdge_H264_16u_C1IR>},
    {"chroma hor 8u", false, false, false, 8, 8, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return Chroma420Hor(bs, e, l, false); },
     Run8u<zeliFilterDeblockingChroma_HorEdge_H264_8u_C1IR>},
    {"chroma ver 8u", false, true, false, 8, 8, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return ChromaVer(bs, e, l, 2); },
     Run8u<zeliFilterDeblockingChroma_VerEdge_H264_8u_C1IR>},
    {"chroma hor 16u", false, false, true, 8, 8, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return Chroma420Hor(bs, e, l, true); },
     Run16u<zeliFilterDeblockingChromaHorEdge_H264_16u_C1IR>},
    {"chroma ver 16u", false, true, true, 8, 8, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return ChromaVer(bs, e, l, 2); },
     Run16u<zeliFilterDeblockingChromaVerEdge_H264_16u_C1IR>},
    {"chroma 4:2:2 hor 8u", false, false, false, 8, 16, 4, 16, 16, kLumaEdge, Chroma422Hor,
     RunRecord8u<zeliFilterDeblockingChroma422HorEdge_H264_8u_C1IR>},
    {"chroma 4:2:2 ver 8u", false, true, false, 8, 16, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return ChromaVer(bs, e, l, 4); },
     RunRecord8u<zeliFilterDeblockingChroma422VerEdge_H264_8u_C1IR>},
    {"chroma 4:2:2 hor 16u", false, false, true, 8, 16, 4, 16, 16, kLumaEdge, Chroma422Hor,
     Run16u<zeliFilterDeblockingChroma422HorEdge_H264_16u_C1IR>},
    {"chroma 4:2:2 ver 16u", false, true, true, 8, 16, 2, 16, 8, kChromaEdge,
     [](const uint8_t* bs, int e, int l) { return ChromaVer(bs, e, l, 4); },
     Run16u<zeliFilterDeblockingChroma422VerEdge_H264_16u_C1IR>},
};

// The block and the `before` rows or columns before it, as ints, indexed [row][column] from the area's corner.
using Samples = std::vector<std::vector<int>>;

// Runs the model on an area of samples: edge e at line 4e, lines across it.
Samples Model(const Operation& op, Samples s, int before, const uint8_t* bs, const std::vector<int>& tc,
              const int* alpha, const int* beta, int max) {
  const int wrap = op.deep ? 0xFFFF : 0xFF;
  const int lines = op.vertical ? op.height : op.width;
  // Edges are filtered in ascending order on the same samples, so an edge sees what the one before
  // it changed. Filtering from the original samples would give other results.
  for (int e = 0; e < op.edges; ++e) {
    const int first = op.firstBs(e);
    // An edge whose four bytes are all 0 is left out as a whole. For edge 0 this also keeps the
    // indexes valid, since `before` is 0 then and the p samples are not in the area.
    if (!(bs[first] | bs[first + 1] | bs[first + 2] | bs[first + 3])) continue;
    for (int line = 0; line < lines; ++line) {
      const LineRule r = op.rule(bs, e, line);
      int v[8];
      const auto at = [&](int k) -> int& {
        // k = 4 is q0, the first sample after the edge. With 4 samples before the block, edge 1
        // covers 4..11; chroma with 2 before it covers 0..3 at edge 0, as k runs from 2 to 5.
        const int across = before + 4 * e + k - 4;
        return op.vertical ? s[line][across] : s[across][line];
      };
      for (int k = 0; k < 8; ++k) v[k] = (op.luma || (k >= 2 && k < 6)) ? at(k) : 0;
      FilterLine(v, op.luma, r.kind, tc[r.tc], alpha[r.threshold], beta[r.threshold], max, wrap);
      for (int k = 0; k < 8; ++k)
        if (op.luma || (k >= 2 && k < 6)) at(k) = v[k];
    }
  }
  return s;
}

// Smooth rows with steps and noise, so that every branch of the filters is taken, and extremes for the clamps.
template <class T>
void FillForDeblocking(zt::GuardedPlane<T>& plane, zt::Rng& rng, int max) {
  const int noise = int(rng.Uniform(0, 3)) * 6 + 1;
  for (int y = 0; y < plane.height(); ++y) {
    int base = int(rng.Uniform(0, max));
    for (int x = 0; x < plane.width(); ++x) {
      // Starting a new level within a row makes the steps that vertical edges meet; the new base
      // for each row makes those for horizontal edges.
      if (rng.Chance(8)) base = int(rng.Uniform(0, max));
      // The noise is set in 8-bit terms and scaled with the depth: for 12 bits the factor is 4095
      // / 255 = 16.
      const int v = rng.Chance(3) ? int(rng.Shaped(0, max)) : base + int(rng.Uniform(-noise, noise)) * (max / 255);
      plane.Set(x, y, T(std::clamp(v, 0, max)));
    }
  }
}

// wideTc0: tc0 values of any value of their width, whatever the depth.
template <class T>
void CheckOperation(const Operation& op, zt::Rng& rng, int trial, bool wideTc0 = false) {
  const int depth = op.deep ? int(rng.Uniform(9, 16)) : 8;
  // Thresholds and tc0 are drawn in 8-bit terms and multiplied by this: 16 for 12 bits, 256 for 16
  // bits, where 255 * 256 still fits the 16-bit type.
  const int max = (1 << depth) - 1, scale = 1 << (depth - 8);
  uint8_t bs[16];
  // Each fifth trial draws only 0 and 4, since four 4s in a row, which the 8-bit 4:2:0 horizontal
  // function needs for its strong filter, would be rare among five values.
  for (uint8_t& b : bs) b = uint8_t(trial % 5 == 0 ? 4 * rng.Uniform(0, 1) : rng.Uniform(0, 4));
  if (trial % 7 == 0) bs[0] = bs[1] = bs[2] = bs[3] = 0;  // nothing before the block is read
  const int first = op.firstBs(0);
  const bool edge0 = bs[first] | bs[first + 1] | bs[first + 2] | bs[first + 3];
  // Only as many samples before the block as the filter may touch, and none if the first edge has
  // no strength, so a read further out leaves the plane.
  const int before = edge0 ? (op.luma ? 4 : 2) : 0;
  const int areaWidth = op.width + (op.vertical ? before : 0), areaHeight = op.height + (op.vertical ? 0 : before);
  const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
  // The step exceeds the row by 0 to 2 samples, which leaves gaps that the check at the end can
  // look at.
  zt::GuardedPlane<T> plane(areaWidth, areaHeight, std::ptrdiff_t(sizeof(T)) * (areaWidth + trial % 3), guard);
  FillForDeblocking(plane, rng, max);
  std::vector<T> alpha(2), beta(2), tc(op.tcValues);
  int alphaInt[2], betaInt[2];
  for (int i = 0; i < 2; ++i) {
    alphaInt[i] = int(trial % 11 == 0 ? rng.Shaped(0, 255) : rng.Uniform(0, 100)) * scale;
    betaInt[i] = int(trial % 11 == 0 ? rng.Shaped(0, 255) : rng.Uniform(0, 18)) * scale;
    alpha[i] = T(alphaInt[i]), beta[i] = T(betaInt[i]);
  }
  std::vector<int> tcInt(op.tcValues);
  // The inner assignment keeps the value as int for the model, and the cast gives the library the
  // same value in its own width.
  for (int i = 0; i < op.tcValues; ++i) tc[i] = T(tcInt[i] = int(rng.Uniform(0, op.luma ? 25 : 25)) * scale);
  if (wideTc0)
    for (int i = 0; i < op.tcValues; ++i) {
      const int top = op.deep ? 65535 : 255;
      tc[i] = T(tcInt[i] = int(rng.Chance(25) ? top - int(rng.Uniform(0, 1)) : rng.Shaped(0, top)));
    }

  // The model needs its copy now, because the operation overwrites the plane.
  Samples s(areaHeight, std::vector<int>(areaWidth));
  for (int y = 0; y < areaHeight; ++y)
    for (int x = 0; x < areaWidth; ++x) s[y][x] = plane.Get(x, y);
  const Samples expected = Model(op, s, before, bs, tcInt, alphaInt, betaInt, max);

  // The functions take the address of the block's first sample, q0 of edge 0, not the corner of
  // the area.
  T* block = op.vertical ? plane.Row(0) + before : plane.Row(before);
  ASSERT_EQ(op.run(block, plane.step(), alpha.data(), beta.data(), tc.data(), bs, depth), StatusOk);
  for (int y = 0; y < areaHeight; ++y)
    for (int x = 0; x < areaWidth; ++x) ASSERT_EQ(plane.Get(x, y), expected[y][x]) << "at " << x << "," << y;
  EXPECT_TRUE(plane.GapsIntact());
}

// CheckOperation on every operation, `trials` times each, stopping at the first fatal failure.
void CheckEveryOperation(std::uint64_t seed, int trials, bool wideTc0) {
  zt::Rng rng(seed);
  for (const Operation& op : kOperations)
    for (int trial = 0; trial < trials; ++trial) {
      SCOPED_TRACE(testing::Message() << op.name << " trial " << trial);
      if (op.deep)
        CheckOperation<uint16_t>(op, rng, trial, wideTc0);
      else
        CheckOperation<uint8_t>(op, rng, trial, wideTc0);
      // A fatal assertion only leaves CheckOperation, so the loop has to ask for it to stop.
      if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(Deblock, EveryOperationMatchesTheLineFiltersAndItsTables) { CheckEveryOperation(41, 400, false); }

// tc0 up to the largest value of its width, where tc wraps in that width: 65535 or 255 to 0 (chroma), or to
// ap + aq - 1 (luma), and one less to ap + aq - 2.
TEST(Deblock, EveryOperationTakesAnyTc0) { CheckEveryOperation(43, 200, true); }

// Hand-worked lines across the first horizontal luma edge.
TEST(Deblock, HandWorkedLumaLines) {
  struct Case {
    uint8_t bs, tc0, alpha, beta;
    uint8_t in[8], out[8];
  } cases[] = {
      // bS 4, |p0 - q0| = 10 = (alpha >> 2) + 2 for alpha 32: only p0 and q0 change, by three taps.
      {4, 0, 32, 20, {60, 60, 60, 60, 70, 70, 70, 70}, {60, 60, 60, 63, 68, 70, 70, 70}},
      // One less: the strong forms, p0..p2 and q0..q2.
      {4, 0, 32, 20, {60, 60, 60, 61, 70, 70, 70, 70}, {60, 61, 63, 64, 67, 68, 69, 70}},
      // tc0 0 with ap = aq = 1: tc 2, p1 and q1 unchanged.
      {2, 0, 40, 20, {60, 60, 60, 60, 70, 70, 70, 70}, {60, 60, 60, 62, 68, 70, 70, 70}},
      // alpha 0: nothing changes.
      {3, 5, 0, 20, {60, 60, 60, 60, 61, 70, 70, 70}, {60, 60, 60, 60, 61, 70, 70, 70}},
      // p0 + delta above 255: clamped.
      {3, 10, 255, 255, {255, 255, 255, 250, 252, 0, 0, 0}, {255, 255, 253, 255, 240, 10, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t plane[20 * 16];
    // Rows 0..3 hold p3..p0 and the block starts at row 4; rows from 8 on repeat q3, so the rest
    // of the block is flat.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 16; ++x) plane[16 * y + x] = c.in[std::min(y, 7)];
    // The inner edges are switched off twice, by thresholds of 0 and by bS bytes of 0, so only the
    // first edge acts.
    const uint8_t alpha[2] = {c.alpha, 0}, beta[2] = {c.beta, 0};
    uint8_t bs[16] = {c.bs, c.bs, c.bs, c.bs}, tc[16] = {c.tc0, c.tc0, c.tc0, c.tc0};
    ASSERT_EQ(zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR(plane + 4 * 16, 16, alpha, beta, tc, bs), StatusOk);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(plane[16 * y + 5], c.out[y]) << "row " << y << " bS " << int(c.bs);
  }
}

// MBAFF pieces: rows at any step, bS per row pair (luma) or row (chroma), one alpha and beta.
TEST(Deblock, MbaffPiecesMatchTheLineFilters) {
  zt::Rng rng(42);
  for (int trial = 0; trial < 800; ++trial) {
    // Four combinations in turn: odd trials are luma, and the last two of each four are 16-bit.
    const bool luma = trial % 2, deep = trial % 4 >= 2;
    const int rows = luma ? 8 : 4, before = luma ? 4 : 2, depth = deep ? 12 : 8, max = (1 << depth) - 1;
    const int scale = 1 << (depth - 8);
    SCOPED_TRACE(testing::Message() << (luma ? "luma" : "chroma") << (deep ? " 16u" : " 8u") << " trial " << trial);
    uint8_t bs[4];
    for (uint8_t& b : bs) b = uint8_t(rng.Uniform(0, 4));
    // Each ninth trial takes an alpha of 256 or more, which no byte could hold; the 8-bit
    // functions receive it as uint32_t.
    const int64_t alpha = trial % 9 == 0 ? rng.Uniform(256, int64_t(1) << 31) : rng.Uniform(1, 60) * scale;
    const int64_t beta = rng.Uniform(0, 18) * scale;
    int tcInt[4];
    for (int& t : tcInt) t = int(rng.Uniform(0, 25)) * scale;
    // The argument only carries the sample type, so one body serves both widths.
    const auto run = [&](auto sample) {
      using T = decltype(sample);
      zt::GuardedPlane<T> plane(2 * before, rows, std::ptrdiff_t(sizeof(T)) * 2 * before * 2,
                                trial % 8 < 4 ? zt::Guard::Before : zt::Guard::After);
      FillForDeblocking(plane, rng, max);
      std::vector<std::vector<int>> expected(rows, std::vector<int>(2 * before));
      for (int r = 0; r < rows; ++r) {
        int v[8] = {};
        // Centres the row on the edge: chroma's four samples go to v[2..5] and the outer ones stay
        // 0.
        for (int k = 0; k < 2 * before; ++k) v[k + 4 - before] = plane.Get(k, r);
        const int g = luma ? r / 2 : r;
        FilterLine(v, luma, ByBs(bs[g], true), tcInt[g], alpha, beta, max, deep ? 0xFFFF : 0xFF);
        for (int k = 0; k < 2 * before; ++k) expected[r][k] = v[k + 4 - before];
      }
      T tc[4];
      for (int i = 0; i < 4; ++i) tc[i] = T(tcInt[i]);
      T* q0 = plane.Row(0) + before;
      // The functions differ in pointer types and parameters, so only the branch that fits T may
      // be compiled.
      if constexpr (sizeof(T) == 1) {
        const auto f = luma ? zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR
                            : zeliFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR;
        ASSERT_EQ(f(q0, plane.step(), uint32_t(alpha), uint32_t(beta), tc, bs), StatusOk);
      } else {
        const uint16_t a[2] = {uint16_t(std::min<int64_t>(alpha, 65535)), 0}, b[2] = {uint16_t(beta), 0};
        const ZelDeblockParams_16u p{q0, plane.step() / 2, a, b, tc, bs, depth};
        const auto f = luma ? zeliFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR
                            : zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR;
        // The 16-bit record cannot hold such an alpha, so these trials end without a call.
        if (alpha > 65535) return;
        ASSERT_EQ(f(&p), StatusOk);
      }
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 2 * before; ++k) ASSERT_EQ(plane.Get(k, r), expected[r][k]) << r << "," << k;
    };
    if (deep)
      run(uint16_t{});
    else
      run(uint8_t{});
  }
}

TEST(Deblock, NullPointersAndEarlyReturns) {
  // Edge 0 has strength and the thresholds are not 0, so these calls have filtering to do and
  // cannot end early on that ground.
  uint8_t plane[32 * 32] = {}, a[2] = {1, 1}, t[16] = {}, bs[16] = {1, 1, 1, 1};
  uint16_t deep[32 * 32] = {}, a16[2] = {1, 1}, t16[16] = {};
  for (const Operation& op : kOperations) {
    if (op.deep) {
      EXPECT_EQ(op.run(nullptr, 64, a16, a16, t16, bs, 10), StatusNullPointer) << op.name;
      EXPECT_EQ(op.run(deep + 100, 64, a16, nullptr, t16, bs, 10), StatusNullPointer) << op.name;
      EXPECT_EQ(op.run(deep + 100, 64, a16, a16, t16, nullptr, 10), StatusNullPointer) << op.name;
    } else {
      EXPECT_EQ(op.run(plane + 100, 32, nullptr, a, t, bs, 8), StatusNullPointer) << op.name;
      EXPECT_EQ(op.run(plane + 100, 32, a, a, nullptr, bs, 8), StatusNullPointer) << op.name;
    }
  }
  EXPECT_EQ(zeliFilterDeblockingChroma422HorEdge_H264_8u_C1IR(nullptr), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR(nullptr), StatusNullPointer);
  // These two report that they are not supported before they look at the pointer, so null and a
  // complete record give the same status.
  EXPECT_EQ(zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_8u_C1IR(nullptr), StatusNotSupported);
  EXPECT_EQ(zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_16u_C1IR(nullptr), StatusNotSupported);
  const ZelDeblockParams_8u p8{plane + 100, 32, a, a, t, bs};
  EXPECT_EQ(zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_8u_C1IR(&p8), StatusNotSupported);

  // MBAFF: alpha 0 or no strength reads no sample (a null-free pointer to nothing readable would fault).
  uint8_t* nowhere = reinterpret_cast<uint8_t*>(alignof(uint64_t));
  EXPECT_EQ(zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(nowhere, 32, 0, 5, t, bs), StatusOk);
  const uint8_t none[4] = {};
  EXPECT_EQ(zeliFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(nowhere, 32, 9, 5, t, none), StatusOk);
  // A null tc0 is refused although the other arguments are complete.
  EXPECT_EQ(zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(plane, 32, 9, 5, nullptr, bs), StatusNullPointer);
  ZelDeblockParams_16u p16{deep + 100, 32, a16, a16, t16, bs, 10};
  p16.pBeta = nullptr;
  EXPECT_EQ(zeliFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(&p16), StatusNullPointer);
  EXPECT_EQ(zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(&p16), StatusNullPointer);
  p16.pBeta = a16;
  // Only the first alpha may count here: the 5 behind it would call for reading samples at an
  // address that cannot be read.
  const uint16_t zero[2] = {0, 5};
  p16.pAlpha = zero;
  p16.pSrcDst = reinterpret_cast<uint16_t*>(nowhere);
  EXPECT_EQ(zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(&p16), StatusOk);
}

}  // namespace
