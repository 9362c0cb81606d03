/*
 * Checks the forward DC transform and quantisation of chroma 2x2, chroma 2x4 and luma 4x4 blocks,
 * in 16-bit and 32-bit forms, against a model written in 64-bit arithmetic. TransformDc computes
 * the coefficients and Model quantises them into levels, a signed count and a last position. Call
 * picks the library function for a block kind and sample type, and CheckAgainstModel compares the
 * two on random blocks. The inputs must be copied before the call, because it overwrites them in
 * place. Further tests use hand-worked blocks and the limits of the arguments.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <vector>

#include "h264/forward_models.hpp"
#include "support/guarded.hpp"

namespace {

enum class Dc { Chroma2x2, Chroma2x4, Luma };

// The DC transforms: 2x2 Hadamard; 2x4 A X B; luma (A X A^T) >> 1, columns first. `narrow` keeps the
// 16-bit forms' wrapping: the chroma results and the luma first pass modulo 2^16.
std::vector<int64_t> TransformDc(Dc kind, const std::vector<int64_t>& x, bool narrow) {
  // The model computes in 64 bits and cuts back to the width of the tested form, so 32768 becomes
  // -32768 when narrow.
  const auto wrap = [narrow](int64_t v) { return narrow ? int64_t(int16_t(v)) : int64_t(int32_t(v)); };
  // The matrix is symmetric, so the same table serves as A and as its transpose.
  static const int a[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  std::vector<int64_t> t(x.size());
  if (kind == Dc::Chroma2x2) {
    t = {x[0] + x[1] + x[2] + x[3], x[0] - x[1] + x[2] - x[3], x[0] + x[1] - x[2] - x[3], x[0] - x[1] - x[2] + x[3]};
  } else if (kind == Dc::Chroma2x4) {
    // x holds four rows of two. Each row is first reduced to its sum (v = 0) or difference (v =
    // 1), then the four rows are combined by A.
    for (int u = 0; u < 4; ++u)
      for (int v = 0; v < 2; ++v)
        for (int k = 0; k < 4; ++k)
          t[size_t(2 * u + v)] +=
              a[u][k] * (v ? x[size_t(2 * k)] - x[size_t(2 * k + 1)] : x[size_t(2 * k)] + x[size_t(2 * k + 1)]);
  } else {
    std::vector<int64_t> column(16);
    for (int u = 0; u < 4; ++u)
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) column[size_t(4 * u + j)] += a[u][i] * x[size_t(4 * i + j)];
        column[size_t(4 * u + j)] = wrap(column[size_t(4 * u + j)]);
      }
    for (int u = 0; u < 4; ++u)
      for (int v = 0; v < 4; ++v) {
        int64_t sum = 0;
        for (int j = 0; j < 4; ++j) sum += column[size_t(4 * u + j)] * a[v][j];
        // The shift rounds down, so a sum of -3 gives -2. The result is wrapped here, which is why
        // this branch returns before the common loop.
        t[size_t(4 * u + v)] = wrap(int64_t(int32_t(sum)) >> 1);  // the sums are 32-bit
      }
    return t;
  }
  for (int64_t& v : t) v = wrap(v);
  return t;
}

struct Expected {
  std::vector<int64_t> transformed, levels;
  int32_t count, last;
};

// Quantises each coefficient as (|t| * factor + offset) >> shift and puts the sign back. With
// `given` the transform is skipped and those coefficients are used as they are.
Expected Model(Dc kind, const std::vector<int64_t>& input, const std::vector<int64_t>* given, bool narrow, int qp,
               bool intra, const int16_t* scale, const int16_t* scan) {
  Expected e;
  e.transformed = given ? *given : TransformDc(kind, input, narrow);
  // Chroma 2x4 quantises at a QP three higher: QP 30 becomes 33, which keeps q / 6 at 5 but moves
  // the table row from 0 to 3.
  const int q = kind == Dc::Chroma2x4 ? qp + 3 : qp;
  const int shift = q / 6 + (scale ? 12 : 16);
  const int64_t factor = scale ? scale[0] : fm::kQuantCoef4x4[q % 6][0];
  if (kind == Dc::Luma) intra = true;
  const bool fixed = kind == Dc::Chroma2x4 || (kind == Dc::Luma && scale);
  // The rounding offset is about a third of a step for intra and a sixth otherwise. The fixed form
  // approximates them as 682/2048 and 342/2048: at shift 21, intra, it gives 698368 where the
  // division gives 699050. The shift is at least 12, so shift - 11 stays positive.
  const int64_t offset =
      fixed ? (intra ? 682 : 342) * (int64_t(1) << (shift - 11)) : (int64_t(1) << shift) / (intra ? 3 : 6);
  fm::Tally tally;
  for (size_t p = 0; p < e.transformed.size(); ++p) {
    const int64_t t = e.transformed[p];
    // In the wide form -2^31 has no positive counterpart and stays negative, while the narrow form
    // gets 32768 from -32768.
    const int64_t magnitudeIn = narrow ? std::abs(t) : int64_t(int32_t(uint32_t(t < 0 ? -t : t)));  // |t| in 32 bits
    const int64_t magnitude = narrow ? (magnitudeIn * factor + offset) >> shift
                                     : int64_t(int32_t(uint64_t((magnitudeIn * factor + offset) >> shift)));
    const int64_t level = narrow ? (t < 0 ? -magnitude : magnitude)
                                 : int64_t(int32_t(t < 0 ? 0u - uint32_t(magnitude) : uint32_t(magnitude)));
    e.levels.push_back(narrow ? int16_t(level) : level);
    // A level of 65536 is stored as 0 in 16 bits. Narrow chroma 2x2 counts the stored value and so
    // skips it; the other narrow kinds count it as nonzero.
    const bool counted = narrow && kind == Dc::Chroma2x2 ? int16_t(level) != 0 : level != 0;
    tally.Add(counted, scan ? scan[p] : 0);
  }
  // For luma the sign depends on the DC coefficient before quantisation, for chroma on its level
  // afterwards.
  e.count = tally.Signed(kind == Dc::Luma ? e.transformed[0] != 0 : e.levels[0] != 0);
  e.last = tally.last;
  return e;
}

template <class T>
ZelStatus Call(Dc kind, T* srcDst, T* transformed, int qp, int32_t* count, int32_t intra, int32_t doTransform,
               const int16_t* scan, int32_t* last, const int16_t* scale) {
  // The sample size selects the 16s or 32s functions at compile time. The chroma functions take no
  // scan or last, and the luma ones no intra flag, so those arguments are dropped.
  if constexpr (sizeof(T) == 2) {
    if (kind == Dc::Chroma2x2)
      return zeliTransformQuantFwdChromaDC2x2_H264_16s_C1I(srcDst, transformed, qp, count, intra, doTransform, scale);
    if (kind == Dc::Chroma2x4)
      return zeliTransformQuantFwdChromaDC2x4_H264_16s_C1I(srcDst, transformed, qp, count, intra, doTransform, scale);
    return zeliTransformQuantFwdLumaDC4x4_H264_16s_C1I(srcDst, transformed, qp, count, doTransform, scan, last, scale);
  } else {
    if (kind == Dc::Chroma2x2)
      return zeliTransformQuantFwdChromaDC2x2_H264_32s_C1I(srcDst, transformed, qp, count, intra, doTransform, scale);
    if (kind == Dc::Chroma2x4)
      return zeliTransformQuantFwdChromaDC2x4_H264_32s_C1I(srcDst, transformed, qp, count, intra, doTransform, scale);
    return zeliTransformQuantFwdLumaDC4x4_H264_32s_C1I(srcDst, transformed, qp, count, doTransform, scan, last, scale);
  }
}

template <class T>
void CheckAgainstModel(Dc kind) {
  const size_t n = kind == Dc::Chroma2x2 ? 4 : kind == Dc::Chroma2x4 ? 8 : 16;
  const bool narrow = sizeof(T) == 2;
  const int maxQp = kind == Dc::Luma ? (narrow ? 51 : 87) : (narrow ? 39 : 75);
  zt::Rng rng(50 + int(kind) + int(sizeof(T)));
  for (int trial = 0; trial < 3000; ++trial) {
    zt::Guarded<T> srcDst(n), transformed(n);
    // Every third trial spans the full range of the type, including its minimum, to reach the
    // wrapping cases.
    const int64_t range = trial % 3 ? 4000 : narrow ? 32767 : 0x7FFFFFFF;
    rng.Fill(srcDst.data(), n, -range - 1, range);
    // Random contents serve both ways: as the input when the transform is off, and as old data to
    // be overwritten when it is on.
    rng.Fill(transformed.data(), n, -range - 1, range);
    std::vector<int64_t> input(srcDst.begin(), srcDst.end()), given(transformed.begin(), transformed.end());
    const bool doTransform = rng.Chance(70);
    const int qp = int(rng.Uniform(0, maxQp));
    const bool intra = rng.Chance(50);
    std::array<int16_t, 16> scan;
    // The scan values may repeat or be negative, so this is not a proper permutation.
    for (int16_t& s : scan) s = int16_t(rng.Uniform(-3, 15));
    const int16_t scale[1] = {int16_t(rng.Shaped(-32768, 32767))};
    const bool withScale = rng.Chance(30);
    const Expected e = Model(kind, input, doTransform ? nullptr : &given, narrow, qp, intra,
                             withScale ? scale : nullptr, kind == Dc::Luma ? scan.data() : nullptr);
    int32_t count = 99, last = 99;
    // The flags are passed as 7 and 2 because any nonzero value has to count as true.
    ASSERT_EQ(Call(kind, srcDst.data(), transformed.data(), qp, &count, intra ? 7 : 0, doTransform ? 2 : 0, scan.data(),
                   &last, withScale ? scale : nullptr),
              StatusOk);
    for (size_t p = 0; p < n; ++p) {
      ASSERT_EQ(transformed[p], T(e.transformed[p])) << trial << " " << p;
      ASSERT_EQ(srcDst[p], T(e.levels[p])) << trial << " " << p;
    }
    EXPECT_EQ(count, e.count) << trial;
    if (kind == Dc::Luma) {
      EXPECT_EQ(last, e.last) << trial;
    }
  }
}

TEST(ForwardDc, Chroma2x2MatchesTheModel) {
  CheckAgainstModel<int16_t>(Dc::Chroma2x2);
  CheckAgainstModel<int32_t>(Dc::Chroma2x2);
}
TEST(ForwardDc, Chroma2x4MatchesTheModel) {
  CheckAgainstModel<int16_t>(Dc::Chroma2x4);
  CheckAgainstModel<int32_t>(Dc::Chroma2x4);
}
TEST(ForwardDc, LumaMatchesTheModel) {
  CheckAgainstModel<int16_t>(Dc::Luma);
  CheckAgainstModel<int32_t>(Dc::Luma);
}

// All DC values 100 at QP 30, intra: 2x2 level 2, 2x4 level 3, luma level 5, each with count -1. A luma DC
// that quantises to 0 still negates the count.
TEST(ForwardDc, HandWorkedBlocks) {
  int16_t dc[16], t[16];
  int32_t count, last;
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  struct Case {
    Dc kind;
    int16_t level;
  } cases[] = {{Dc::Chroma2x2, 2}, {Dc::Chroma2x4, 3}, {Dc::Luma, 5}};
  // A flat block leaves only the DC coefficient: 400 for 2x2, 800 for 2x4 and 1600 >> 1 = 800 for
  // luma. The 2x4 level is still lower than the luma one because of its higher QP.
  for (const Case& c : cases) {
    for (int16_t& v : dc) v = 100;
    ASSERT_EQ(Call(c.kind, dc, t, 30, &count, 1, 1, scan, &last, nullptr), StatusOk);
    EXPECT_EQ(dc[0], c.level);
    EXPECT_EQ(count, -1);
  }
  for (int16_t& v : t) v = 0;
  t[0] = 1;
  // The scan maps indexes 3, 7 and 9 to 6, 12 and 8, so the expected last is the largest position,
  // not the one met last.
  t[3] = t[7] = t[9] = 30000;
  ASSERT_EQ(zeliTransformQuantFwdLumaDC4x4_H264_16s_C1I(dc, t, 51, &count, 0, scan, &last, nullptr), StatusOk);
  EXPECT_EQ(dc[0], 0);
  EXPECT_EQ(count, -3);
  EXPECT_EQ(last, 12);
}

TEST(ForwardDc, Statuses) {
  int16_t a[16] = {}, b[16] = {};
  int32_t c[16] = {}, d[16] = {};
  int32_t count, last;
  const int16_t scan[16] = {};
  EXPECT_EQ(zeliTransformQuantFwdChromaDC2x2_H264_16s_C1I(nullptr, b, 0, &count, 0, 1, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwdChromaDC2x2_H264_16s_C1I(a, nullptr, 0, &count, 0, 1, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwdChromaDC2x4_H264_32s_C1I(c, d, 0, nullptr, 0, 1, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwdLumaDC4x4_H264_16s_C1I(a, b, 0, &count, 1, nullptr, &last, nullptr),
            StatusNullPointer);
  EXPECT_EQ(zeliTransformQuantFwdLumaDC4x4_H264_32s_C1I(c, d, 0, &count, 1, scan, nullptr, nullptr), StatusNullPointer);
  // The highest QP accepted by each form; one more, or -1, is out of range.
  struct Range {
    Dc kind;
    int good16, good32;
  } ranges[] = {{Dc::Chroma2x2, 39, 75}, {Dc::Chroma2x4, 39, 75}, {Dc::Luma, 51, 87}};
  for (const Range& r : ranges) {
    EXPECT_EQ(Call(r.kind, a, b, r.good16, &count, 0, 1, scan, &last, nullptr), StatusOk);
    EXPECT_EQ(Call(r.kind, a, b, r.good16 + 1, &count, 0, 1, scan, &last, nullptr), StatusOutOfRange);
    EXPECT_EQ(Call(r.kind, a, b, -1, &count, 0, 1, scan, &last, nullptr), StatusOutOfRange);
    EXPECT_EQ(Call(r.kind, c, d, r.good32, &count, 0, 1, scan, &last, nullptr), StatusOk);
    EXPECT_EQ(Call(r.kind, c, d, r.good32 + 1, &count, 0, 1, scan, &last, nullptr), StatusOutOfRange);
  }
}

}  // namespace
