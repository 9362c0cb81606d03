/*
 * Compares the block metrics with scalar models that compute the same numbers sample by sample. A
 * test fills random planes, passes their origins and byte steps to the library, then rebuilds the
 * expected value through Get(x, y), which hides step sign and row gaps. Predict supplies the
 * reference sample at a half-sample position, Model sums over it, and the sub-block and
 * frame/field forms have models of their own. Reference planes are sized by ReadArea from the same
 * hpMode that the model uses, so the two must stay in agreement. Further tests pin results worked
 * out by hand and the null-pointer status.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "general/prediction_model.hpp"
#include "support/guarded.hpp"

namespace {

// Both steps are in bytes, also for 16-bit samples: a packed 16-sample row of uint16_t has step
// 32.
template <class T>
using Metric = ZelStatus (*)(const T*, int32_t, const T*, int32_t, int32_t*, int32_t);

// The prediction of the metrics: halves up; 16-bit sums saturate at 65535 before the shift.
template <class T>
int64_t Predict(const zt::GuardedPlane<T>& ref, int x, int y, int hpMode) {
  // Testing single bits gives negative modes a meaning too: -1 has both bits set, -8 only bit 3
  // and INT32_MIN + 4 only bit 2.
  const bool right = hpMode & 8, down = hpMode & 4;
  // The shared helper has no saturation, and 8-bit samples need none: four of them plus rounding
  // reach at most 1022.
  if (sizeof(T) == 1) return zt::HalfSamplePrediction(ref, x, y, right, down);
  int64_t sum = ref.Get(x, y);
  if (right) sum += ref.Get(x + 1, y);
  if (down) sum += ref.Get(x, y + 1);
  if (right && down) sum += ref.Get(x + 1, y + 1);
  // The bools add as 0 or 1, giving 1, 2 or 4 samples; samples / 2 is then the matching rounding
  // term, 1 or 2.
  const int samples = 1 + right + down + (right && down);
  // A lone sample skips the clip and the division. For two samples of 65535, 131071 is clipped to
  // 65535 and halved to 32767, not 65535.
  return samples == 1 ? sum : std::min<int64_t>(sum + samples / 2, 65535) / samples;
}

enum class Kind { Sad, Ssd };

// Loops over the size of src, because ref can be one column or row larger. ref must cover ReadArea
// for this hpMode, or Predict asks for samples beyond it.
template <class T>
int32_t Model(const zt::GuardedPlane<T>& src, const zt::GuardedPlane<T>& ref, int hpMode, Kind kind) {
  int32_t total = 0;
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      const int64_t d = src.Get(x, y) - Predict(ref, x, y, hpMode);
      // A 16-bit magnitude above 32767 lowers the total: 65535 adds -1, so a sum can end up
      // negative. Ssd is paired with 8-bit samples only, where the largest total, 256 x 65025,
      // fits in 32 bits; squares of 16-bit differences would not.
      if (kind == Kind::Ssd)
        total += int32_t(d * d);
      else  // 16-bit magnitudes add as signed 16-bit values
        total += sizeof(T) == 1 ? int32_t(std::abs(d)) : int32_t(int16_t(uint16_t(std::abs(d))));
    }
  }
  return total;
}

template <class T>
struct Case {
  const char* name;
  Metric<T> metric;
  int width, height;
  Kind kind;
  // When false, the metric is still called with every hpMode, but is expected to give the
  // full-sample result each time.
  bool positions;  // reads hpMode
};

// Runs one metric over 13 modes with six random plane pairs each. A failed ASSERT leaves only this
// helper, so the remaining entries of the caller's table still run.
template <class T>
void ExpectMetric(const Case<T>& c, int64_t high, uint64_t seed) {
  zt::Rng rng(seed);
  // Values outside 0..15 act by their bits 2 and 3 too, rather than indexing past a table of four.
  for (int hpMode : {0, 4, 8, 12, 1, 7, 10, 15, 16, 20, -1, -8, INT32_MIN + 4}) {
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(testing::Message() << c.name << " hp " << hpMode << " trial " << trial);
      // The model and the reference size follow this value while the call receives the raw hpMode.
      // A metric without positions thus gets a reference with no extra column or row.
      const int used = c.positions ? hpMode : 0;
      const auto area = zt::ReadArea(c.width, c.height, used & 8, used & 4);
      const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
      // The sign is negative at trials 2 and 5, which have different guard sides, so bottom-up
      // rows are tried with both.
      const int bytes = int(sizeof(T)), sign = trial % 3 == 2 ? -1 : 1;
      // The two planes run in opposite directions with different steps, so mixing up the two step
      // arguments shows. For 16-bit samples the reference step is always odd, for example -33 at
      // width 16 in trial 0, so rows may start at odd byte distances.
      zt::GuardedPlane<T> src(c.width, c.height, sign * (c.width * bytes + trial), guard);
      zt::GuardedPlane<T> ref(area.width, area.height, -sign * (area.width * bytes + 2 * trial + 1), guard);
      src.Fill(rng, 0, high);
      // In the last trial the reference stays in the lower half: two 16-bit samples then sum to at
      // most 65534, and with rounding they just escape the clip.
      ref.Fill(rng, 0, trial == 5 ? high / 2 : high);
      int32_t got = -1;
      ASSERT_EQ(c.metric(src.origin(), src.step(), ref.origin(), ref.step(), &got, hpMode), StatusOk);
      EXPECT_EQ(got, Model(src, ref, used, c.kind));
    }
  }
}

// Each metric at every position (bits 0 and 1 ignored), on exactly the area read, with negative and odd steps.
TEST(SadSsd, MatchTheModelAtEveryPosition) {
  const Case<uint8_t> bytes[] = {
      {"SAD16x16", zeliSAD16x16_8u32s, 16, 16, Kind::Sad, true},
      {"SAD16x8", zeliSAD16x8_8u32s_C1R, 16, 8, Kind::Sad, true},
      {"SAD8x8", zeliSAD8x8_8u32s_C1R, 8, 8, Kind::Sad, true},
      {"SAD4x4", zeliSAD4x4_8u32s, 4, 4, Kind::Sad, false},
      {"SSD8x8", zeliSSD8x8_8u32s_C1R, 8, 8, Kind::Ssd, true},
      {"SSD4x4", zeliSSD4x4_8u32s_C1R, 4, 4, Kind::Ssd, true},
  };
  for (const auto& c : bytes) ExpectMetric(c, 255, 51);
  const Case<uint16_t> words[] = {
      {"SAD16x16 16u", zeliSAD16x16_16u32s_C1R, 16, 16, Kind::Sad, true},
      {"SAD8x8 16u", zeliSAD8x8_16u32s_C1R, 8, 8, Kind::Sad, true},
      {"SAD4x4 16u", zeliSAD4x4_16u32s_C1R, 4, 4, Kind::Sad, true},
  };
  for (const auto& c : words) ExpectMetric(c, 65535, 52);
}

TEST(SadSsd, HandWorkedExtremes) {
  // 17 x 17 samples hold a 16x16 block plus the extra column and row of hpMode 12. On flat planes
  // every mode predicts the same value, so each gives 256 x 255 = 65280.
  std::vector<uint8_t> high(17 * 17, 255), low(17 * 17, 0);
  int32_t result = 0;
  for (int hpMode : {0, 4, 8, 12}) {
    ASSERT_EQ(zeliSAD16x16_8u32s(high.data(), 17, low.data(), 17, &result, hpMode), StatusOk);
    EXPECT_EQ(result, 65280);
  }
  // Here the source is the smaller one; squaring removes the sign, leaving 64 x 255 x 255 =
  // 4161600.
  ASSERT_EQ(zeliSSD8x8_8u32s_C1R(low.data(), 17, high.data(), 17, &result, 0), StatusOk);
  EXPECT_EQ(result, 4161600);
  // 16-bit: two vertical neighbours of 32768 predict 32767; all 65535 at the centre predict 16383; a
  // single difference of 40000 counts as -25536.
  std::vector<uint16_t> src(9 * 9, 0), ref(9 * 9, 32768);
  // Step 18 is nine 16-bit samples. The sum 32768 + 32768 + 1 = 65537 is clipped to 65535 before
  // halving; unclipped it would predict 32768, which adds as -32768 and turns the total negative.
  ASSERT_EQ(zeliSAD8x8_16u32s_C1R(src.data(), 18, ref.data(), 18, &result, 4), StatusOk);
  EXPECT_EQ(result, 64 * 32767);
  std::fill(ref.begin(), ref.end(), 65535);
  // Four samples of 65535 sum to 262140, are clipped to 65535, and a quarter of that truncates to
  // 16383.
  ASSERT_EQ(zeliSAD8x8_16u32s_C1R(src.data(), 18, ref.data(), 18, &result, 12), StatusOk);
  EXPECT_EQ(result, 64 * 16383);
  std::fill(ref.begin(), ref.end(), 0);
  src[0] = 40000;
  // The other 63 differences are zero, so the total is 40000 - 65536 alone and must come back
  // negative, not clamped to zero.
  ASSERT_EQ(zeliSAD8x8_16u32s_C1R(src.data(), 18, ref.data(), 18, &result, 0), StatusOk);
  EXPECT_EQ(result, -25536);
}

using SqrDiffB = ZelStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                               int32_t, int32_t*);

// Covers all 16 pairs of half-sample positions. The one-reference form is checked on the same
// source and forward reference as the two-reference form.
TEST(SqrDiff, OneAndTwoReferencesMatchTheModel) {
  zt::Rng rng(53);
  const int modes[] = {0, 4, 8, 12};
  for (int hpModeF : modes) {
    for (int hpModeB : modes) {
      const int trial = int(rng.Uniform(0, 3));
      SCOPED_TRACE(testing::Message() << "hp " << hpModeF << "/" << hpModeB << " trial " << trial);
      const auto areaF = zt::ReadArea(16, 16, hpModeF & 8, hpModeF & 4);
      const auto areaB = zt::ReadArea(16, 16, hpModeB & 8, hpModeB & 4);
      const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
      zt::GuardedPlane<uint8_t> src(16, 16, 16 + trial, guard);
      // The forward reference runs bottom-up and the backward one top-down, each with its own
      // step, so a swap of the two shows.
      zt::GuardedPlane<uint8_t> refF(areaF.width, areaF.height, -areaF.width - trial, guard);
      zt::GuardedPlane<uint8_t> refB(areaB.width, areaB.height, areaB.width + 3, guard);
      src.Fill(rng, 0, 255);
      refF.Fill(rng, 0, 255);
      refB.Fill(rng, 0, 255);
      int32_t one = -1, two = -1, expected = 0;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // Rounding happens twice, first in each prediction and then in their mean. Forward
          // samples 10 and 13 predict 12, and with a backward value of 3 the mean is (12 + 3 + 1)
          // >> 1 = 8; one rounding at the end would give 7.
          const int64_t p = (Predict(refF, x, y, hpModeF) + Predict(refB, x, y, hpModeB) + 1) >> 1;
          expected += int32_t((src.Get(x, y) - p) * (src.Get(x, y) - p));
        }
      }
      // The added 1 and 32 leave bits 2 and 3 alone, so the model can use the plain modes.
      ASSERT_EQ(zeliSqrDiff16x16B_8u32s(src.origin(), src.step(), refF.origin(), refF.step(), hpModeF | 1,
                                        refB.origin(), refB.step(), hpModeB + 32, &two),
                StatusOk);
      EXPECT_EQ(two, expected);
      // Any other hpMode, in 0..15 or beyond, acts by its bits 2 and 3, as in the two-reference form.
      ASSERT_EQ(zeliSqrDiff16x16_8u32s(src.origin(), src.step(), refF.origin(), refF.step(), hpModeF | 2 | 64 * hpModeB,
                                       &one),
                StatusOk);
      EXPECT_EQ(one, Model(src, refF, hpModeF, Kind::Ssd));
    }
  }
  std::vector<uint8_t> high(256, 255), low(256, 0);
  int32_t result = 0;
  // At mode 0 no extra column or row is read, so 256 samples are enough. The result is 256 x
  // 65025.
  ASSERT_EQ(zeliSqrDiff16x16_8u32s(high.data(), 16, low.data(), 16, 0, &result), StatusOk);
  EXPECT_EQ(result, 16646400);
}

template <class T, class Result>
using SubBlockSad = ZelStatus (*)(const T*, int32_t, const T*, int32_t, Result*, int32_t);

// The model: |S - R| per sample (16-bit: of the difference taken as a signed 16-bit value), added to its
// sub-block; the 16-bit forms clear bit 0 of the steps.
template <class T, class Result>
void ExpectSubBlockSads(SubBlockSad<T, Result> sads, int side, int64_t high, uint64_t seed) {
  zt::Rng rng(seed);
  // Sub-blocks per row: 4 for side 4 and 2 for side 8, so the result has 16 or 4 entries in raster
  // order.
  const int across = 16 / side;
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(testing::Message() << side << " trial " << trial);
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // odd becomes 1 only for 16-bit samples in the later trials; 8-bit steps are passed unchanged,
    // since there an odd step is an ordinary one.
    const int bytes = 16 * int(sizeof(T)), odd = sizeof(T) == 2 && trial >= 3;
    zt::GuardedPlane<T> src(16, 16, bytes + 2 * trial, guard), ref(16, 16, -bytes - 2 * trial, guard);
    src.Fill(rng, 0, high);
    ref.Fill(rng, 0, high);
    std::vector<Result> expected(across * across, 0), got(across * across, 99);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int d = src.Get(x, y) - ref.Get(x, y);
        // Here the difference is wrapped first and its magnitude taken afterwards, unlike in
        // Model: 40000 becomes -25536 and adds 25536, so no term is negative.
        const int term = sizeof(T) == 1 ? std::abs(d) : std::abs(int(int16_t(uint16_t(d))));
        // With side 4, the sample at x = 5, y = 9 goes to entry 4 * 2 + 1 = 9. The largest 8-bit
        // sum, 64 x 255 = 16320, fits in uint16_t.
        expected[across * (y / side) + x / side] += Result(term);
      }
    }
    // The planes keep their even steps and only the call sees the odd ones: -38 is passed as -37,
    // and clearing bit 0 gives -38 again. The model has no counterpart for the final 12, so it
    // must not change the result.
    ASSERT_EQ(sads(src.origin(), src.step() + odd, ref.origin(), ref.step() + odd, got.data(), 12), StatusOk);
    EXPECT_EQ(got, expected);
  }
}

TEST(SubBlockSads, MatchTheModel) {
  ExpectSubBlockSads<uint8_t, uint16_t>(zeliSAD16x16Blocks4x4_8u16u, 4, 255, 54);
  ExpectSubBlockSads<uint8_t, uint16_t>(zeliSAD16x16Blocks8x8_8u16u, 8, 255, 55);
  ExpectSubBlockSads<uint16_t, uint32_t>(zeliSAD16x16Blocks4x4_16u32u_C1R, 4, 65535, 56);
  ExpectSubBlockSads<uint16_t, uint32_t>(zeliSAD16x16Blocks8x8_16u32u_C1R, 8, 65535, 57);
}

TEST(SubBlockSads, HandWorkedExtremes) {
  std::vector<uint8_t> high(256, 255), low(256, 0);
  uint16_t small[16], large[4];
  // One 4x4 sub-block gives 16 x 255 = 4080, one 8x8 sub-block 64 x 255 = 16320.
  ASSERT_EQ(zeliSAD16x16Blocks4x4_8u16u(high.data(), 16, low.data(), 16, small, 0), StatusOk);
  for (uint16_t v : small) EXPECT_EQ(v, 4080);
  ASSERT_EQ(zeliSAD16x16Blocks8x8_8u16u(high.data(), 16, low.data(), 16, large, 0), StatusOk);
  for (uint16_t v : large) EXPECT_EQ(v, 16320);
  std::vector<uint16_t> src(256, 7), ref(256, 7);
  uint32_t sads[16];
  // 32768 wraps to -32768, whose magnitude does not fit in a signed 16-bit value; the expected
  // 32768 requires it to be kept in a wider or unsigned type.
  for (const auto& [sample, expected] : {std::pair{40000, 25536u}, std::pair{32768, 32768u}}) {
    src[16 * 9 + 2] = uint16_t(sample), ref[16 * 9 + 2] = 0;  // sub-block 8
    ASSERT_EQ(zeliSAD16x16Blocks4x4_16u32u_C1R(src.data(), 32, ref.data(), 32, sads, 0), StatusOk);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(sads[k], k == 8 ? expected : 0u) << k;
  }
}

// The frame sum takes neighbouring rows and the field sum rows two apart, 14 row pairs each. The
// 16-bit form keeps just the low 16 bits of both sums.
template <class T>
void FrameFieldModel(const zt::GuardedPlane<T>& block, int32_t& frame, int32_t& field) {
  uint32_t sums[2] = {};
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int d1 = block.Get(x, y) - block.Get(x, y + 1), d2 = block.Get(x, y) - block.Get(x, y + 2);
      const auto term = [](int d) { return sizeof(T) == 1 ? std::abs(d) : std::abs(int(int16_t(uint16_t(d)))); };
      // Rows 7 and 8 are not compared, so the frame sum treats the upper and lower eight rows
      // separately.
      if (y != 7) sums[0] += term(d1);
      sums[1] += term(d2);
      // The loop stops at row 13 to keep y + 2 inside the block, so the last frame pair, rows 14
      // and 15, is added here.
      if (y == 13) sums[0] += term(block.Get(x, 14) - block.Get(x, 15));
    }
  }
  frame = int32_t(sizeof(T) == 1 ? sums[0] : sums[0] % 65536);
  field = int32_t(sizeof(T) == 1 ? sums[1] : sums[1] % 65536);
}

TEST(FrameFieldSad, MatchesTheModel) {
  zt::Rng rng(58);
  for (int trial = 0; trial < 8; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    zt::GuardedPlane<uint8_t> bytes(16, 16, trial < 4 ? 16 + trial : -16 - trial, guard);
    zt::GuardedPlane<int16_t> words(16, 16, trial < 4 ? 33 + trial : -32 - trial, guard);
    bytes.Fill(rng, 0, 255);
    // The first four trials keep differences within 600, where no term wraps but the sum may pass
    // 65535; the others use the full range, where the terms wrap too.
    words.Fill(rng, trial < 4 ? -300 : -32768, trial < 4 ? 300 : 32767);
    int32_t frame, field, expectedFrame, expectedField;
    ASSERT_EQ(zeliFrameFieldSAD16x16_8u32s_C1R(bytes.origin(), bytes.step(), &frame, &field), StatusOk);
    FrameFieldModel(bytes, expectedFrame, expectedField);
    EXPECT_EQ(frame, expectedFrame);
    EXPECT_EQ(field, expectedField);
    ASSERT_EQ(zeliFrameFieldSAD16x16_16s32s_C1R(words.origin(), words.step(), &frame, &field), StatusOk);
    FrameFieldModel(words, expectedFrame, expectedField);
    EXPECT_EQ(frame, expectedFrame);
    EXPECT_EQ(field, expectedField);
  }
}

TEST(FrameFieldSad, HandWorkedLines) {
  uint8_t stripes[256], halves[256];
  int16_t words[256];
  for (int i = 0; i < 256; ++i) {
    stripes[i] = i / 16 % 2 ? 255 : 0;
    halves[i] = i < 128 ? 0 : 255;
    words[i] = int16_t(i / 16 % 2 ? 300 : 0);
  }
  int32_t frame, field;
  // Alternating rows differ in all 14 frame pairs, 14 x 16 x 255 = 57120, while rows two apart are
  // equal.
  ASSERT_EQ(zeliFrameFieldSAD16x16_8u32s_C1R(stripes, 16, &frame, &field), StatusOk);
  EXPECT_EQ(frame, 57120);
  EXPECT_EQ(field, 0);
  // The only jump lies between rows 7 and 8, which the frame sum leaves out. The field pairs 6-8
  // and 7-9 cross it: 2 x 16 x 255 = 8160.
  ASSERT_EQ(zeliFrameFieldSAD16x16_8u32s_C1R(halves, 16, &frame, &field), StatusOk);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(field, 8160);
  // 14 x 16 x 300 = 67200, of which the low 16 bits are 67200 - 65536 = 1664.
  ASSERT_EQ(zeliFrameFieldSAD16x16_16s32s_C1R(words, 32, &frame, &field), StatusOk);
  EXPECT_EQ(frame, 1664);
  EXPECT_EQ(field, 0);
}

TEST(Metrics, NullPointersFailBeforeAnyWrite) {
  uint8_t b[17 * 17] = {};
  uint16_t w[17 * 17] = {};
  int32_t r = 5, r2 = 5;
  uint16_t s16[16] = {};
  uint32_t s32[16] = {};
  // Each entry has one null argument and is otherwise valid, so the status can come from that
  // pointer alone. All calls run before the first check.
  const ZelStatus statuses[] = {
      zeliSAD16x16_8u32s(nullptr, 17, b, 17, &r, 0),
      zeliSAD16x8_8u32s_C1R(b, 17, nullptr, 17, &r, 0),
      zeliSAD8x8_8u32s_C1R(b, 17, b, 17, nullptr, 0),
      zeliSAD4x4_8u32s(nullptr, 17, b, 17, &r, 0),
      zeliSAD16x16_16u32s_C1R(w, 34, nullptr, 34, &r, 0),
      zeliSAD8x8_16u32s_C1R(w, 34, w, 34, nullptr, 0),
      zeliSAD4x4_16u32s_C1R(nullptr, 34, w, 34, &r, 0),
      zeliSSD8x8_8u32s_C1R(b, 17, nullptr, 17, &r, 0),
      zeliSSD4x4_8u32s_C1R(b, 17, b, 17, nullptr, 0),
      zeliSqrDiff16x16_8u32s(nullptr, 17, b, 17, 0, &r),
      zeliSqrDiff16x16B_8u32s(b, 17, b, 17, 0, nullptr, 17, 0, &r),
      zeliSqrDiff16x16B_8u32s(b, 17, nullptr, 17, 0, b, 17, 0, &r),
      zeliSAD16x16Blocks4x4_8u16u(b, 17, b, 17, nullptr, 0),
      zeliSAD16x16Blocks8x8_8u16u(nullptr, 17, b, 17, s16, 0),
      zeliSAD16x16Blocks4x4_16u32u_C1R(w, 34, nullptr, 34, s32, 0),
      zeliSAD16x16Blocks8x8_16u32u_C1R(w, 34, w, 34, nullptr, 0),
      zeliFrameFieldSAD16x16_8u32s_C1R(b, 17, &r, nullptr),
      zeliFrameFieldSAD16x16_16s32s_C1R(nullptr, 34, &r, &r2),
  };
  for (ZelStatus status : statuses) EXPECT_EQ(status, StatusNullPointer);
  // Many calls share r, so a changed value shows that some call wrote, but not which one.
  EXPECT_EQ(r, 5);
  EXPECT_EQ(r2, 5);
  for (uint16_t v : s16) EXPECT_EQ(v, 0);
  for (uint32_t v : s32) EXPECT_EQ(v, 0u);
}

}  // namespace
