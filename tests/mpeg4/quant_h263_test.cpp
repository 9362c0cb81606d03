// The H.263 quantisers against the formulas, on random and extreme blocks in exact-size guarded buffers.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "support/guarded.hpp"

namespace {

// The added 1 keeps exact multiples from falling short after the 16-bit shift: qp 10 gives 3277,
// and 20 * 3277 = 65540 shifts down to 1, where 3276 would give 0.
int Reciprocal(int qp) { return 65536 / (2 * qp) + 1; }
int Signed(int c, int magnitude) { return c < 0 ? -magnitude : magnitude; }

struct Forward {
  int qp;
  bool intra, advanced, modified;
};

// ITU-T H.263 with the library's fixed-point division; returns the count.
int QuantiseModel(std::vector<int16_t>& b, Forward f) {
  int count = 0;
  // The loop below treats entry 0 like the others and overwrites it, so the plain intra branch
  // needs this copy.
  const int dc = b[0];
  for (int i = 0; i < 64; ++i) {
    const int m = std::abs(int(b[size_t(i)]));
    int l;
    // qp 1 just halves. Advanced adds three quarters of qp before the division, plain intra
    // truncates, and inter first takes off qp / 2, which widens the zone that becomes 0: at qp 10,
    // 25 gives 20 * 3277 >> 16 = 1 and 24 gives 19 * 3277 >> 16 = 0.
    if (f.qp == 1)
      l = m >> 1;
    else if (f.advanced)
      l = (std::min(m + 3 * f.qp / 4, 32767) * Reciprocal(f.qp)) >> 16;
    else if (f.intra)
      l = (m * Reciprocal(f.qp)) >> 16;
    else
      l = (std::max(m - f.qp / 2, 0) * Reciprocal(f.qp)) >> 16;
    // Plain forms need no clamp from qp 8 up while magnitudes stay within 2047, as 2047 * 4097 >>
    // 16 is 127. Advanced does: at qp 8 it adds 6, and 2053 * 4097 >> 16 is 128.
    if (!f.modified && (f.advanced || f.qp < 8)) l = std::min(l, 127);
    b[size_t(i)] = int16_t(Signed(b[size_t(i)], l));
    count += l != 0;
  }
  if (f.intra && !f.advanced) {
    // Takes back what the loop counted for entry 0, so it must run before b[0] is replaced. The DC
    // is then counted once whatever its value, since the mapping below never yields 0 for the
    // non-negative DCs used here.
    count -= b[0] != 0;
    int l = (dc + 4) >> 3;
    l = l == 0 ? 1 : l == 255 ? 254 : l;
    b[0] = int16_t(l);
    ++count;
  }
  return count;
}

void DequantiseModel(std::vector<int16_t>& b, int lastIndex, int qp, bool intra, bool advanced, bool modified) {
  // Entries are handled in whole groups of four: lastIndex 5 reaches entry 7, and anything from 63
  // up, such as 200, means the whole block.
  const int end = lastIndex >= 63 ? 64 : (lastIndex / 4 + 1) * 4;
  const int qpOdd = qp & 1 ? qp : qp - 1, dc = b[0];
  // A plain intra block with only a DC skips the loop; otherwise the rounding up to four would
  // also rescale entries 1 to 3.
  if (!intra || advanced || lastIndex > 0) {
    for (int i = 0; i < end; ++i) {
      const int l = b[size_t(i)];
      if (!l) continue;
      // At qp 6 a level of 3 gives 36 + 5 = 41. Advanced leaves out the odd offset and gives 36.
      int f = advanced ? 2 * qp * l : 2 * qp * l + (l > 0 ? qpOdd : -qpOdd);
      if (!modified && !advanced) f = std::clamp(f, -2048, 2047);
      b[size_t(i)] = int16_t(f);
    }
  }
  // Replaces whatever the loop made of entry 0 by 8 times the level saved beforehand.
  if (intra && !advanced) b[0] = int16_t(8 * dc);
}

TEST(QuantH263, ForwardMatchesTheFormula) {
  zt::Rng rng(21);
  for (int qp = 1; qp <= 31; ++qp) {
    for (const Forward f :
         {Forward{qp, false, false, false}, Forward{qp, false, false, true}, Forward{qp, true, false, false},
          Forward{qp, true, false, true}, Forward{qp, true, true, false}, Forward{qp, true, true, true}}) {
      SCOPED_TRACE(testing::Message() << "qp " << qp << " intra " << f.intra << " advanced " << f.advanced
                                      << " modified " << f.modified);
      for (int trial = 0; trial < 20; ++trial) {
        zt::Guarded<int16_t> block(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
        rng.Fill(block.data(), 64, -2047, 2047);
        // Up to 2040 the rounded DC level is at most 255, so both replaced levels, 0 and 255, can
        // occur.
        if (f.intra && !f.advanced) block[0] = int16_t(rng.Shaped(0, 2040));
        auto expected = block.Values();
        const int count = QuantiseModel(expected, f);
        // No count can be -1, so a call that leaves the count unwritten fails the comparison.
        int32_t got = -1;
        const ZelStatus s = f.intra ? zeliQuantIntra_H263_16s_C1I(block.data(), qp, &got, f.advanced, f.modified)
                                    : zeliQuantInter_H263_16s_C1I(block.data(), qp, &got, f.modified);
        ASSERT_EQ(s, StatusOk);
        ASSERT_EQ(block.Values(), expected);
        ASSERT_EQ(got, count);
      }
    }
  }
}

TEST(QuantH263, InverseMatchesTheFormula) {
  zt::Rng rng(22);
  for (int qp = 1; qp <= 31; ++qp) {
    // Modes 0 and 1 are inter, 2 and 3 plain intra, 4 and 5 advanced intra; the odd ones are
    // modified.
    for (int mode = 0; mode < 6; ++mode) {
      const bool intra = mode >= 2, advanced = mode >= 4, modified = mode % 2;
      SCOPED_TRACE(testing::Message() << "qp " << qp << " mode " << mode);
      for (int trial = 0; trial < 20; ++trial) {
        const int lastIndex = trial == 0 ? 0 : trial == 1 ? 63 : trial == 2 ? 200 : int(rng.Uniform(0, 63));
        zt::Guarded<int16_t> block(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
        // Levels whose products stay within 16 bits, as the domain says; extremes of -127..127 as well.
        const int high = modified || advanced ? 32767 / (2 * qp + 1) - 1 : 127;
        rng.Fill(block.data(), 64, -high, high);
        if (intra && !advanced) block[0] = int16_t(rng.Shaped(1, 254));
        auto expected = block.Values();
        DequantiseModel(expected, lastIndex, qp, intra, advanced, modified);
        const ZelStatus s = intra ? zeliQuantInvIntra_H263_16s_C1I(block.data(), lastIndex, qp, advanced, modified)
                                  : zeliQuantInvInter_H263_16s_C1I(block.data(), lastIndex, qp, modified);
        ASSERT_EQ(s, StatusOk);
        ASSERT_EQ(block.Values(), expected) << "lastIndex " << lastIndex;
      }
    }
  }
}

TEST(QuantH263, HandWorkedValues) {
  struct Case {
    const char* name;
    int qp;
    bool intra, advanced, modified;
    int coefficient, level;
  } cases[] = {
      {"inter qp 10, 25", 10, false, false, false, 25, 1},
      {"inter qp 10, 24", 10, false, false, false, 24, 0},
      {"inter qp 10, -45", 10, false, false, false, -45, -2},
      {"inter qp 4 clamps", 4, false, false, false, 2000, 127},
      {"inter qp 4 modified", 4, false, false, true, 2000, 249},
      {"advanced qp 8", 8, true, true, false, 2047, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t block[64] = {};
    // Entry 5 stays clear of the separate DC rule at entry 0.
    block[5] = int16_t(c.coefficient);
    int32_t count = 0;
    ASSERT_EQ(c.intra ? zeliQuantIntra_H263_16s_C1I(block, c.qp, &count, c.advanced, c.modified)
                      : zeliQuantInter_H263_16s_C1I(block, c.qp, &count, c.modified),
              StatusOk);
    EXPECT_EQ(block[5], c.level);
  }
  // The intra DC: 1020 gives 128, 2 gives 1 (never 0), 2036 gives 254 (never 255); a lone DC counts 1.
  for (const auto& [dc, level] : {std::pair{1020, 128}, {2, 1}, {2036, 254}}) {
    int16_t block[64] = {};
    block[0] = int16_t(dc);
    int32_t count = 0;
    ASSERT_EQ(zeliQuantIntra_H263_16s_C1I(block, 10, &count, 0, 0), StatusOk);
    EXPECT_EQ(block[0], level);
    EXPECT_EQ(count, 1);
  }
  // Inverse: qp 6 (qp' 5) turns 3 into 41 and -3 into -41; 200 at qp 31 clamps to 2047; an intra block with
  // lastIndex 0 changes only its DC.
  int16_t block[64] = {3, -3, 200};
  ASSERT_EQ(zeliQuantInvInter_H263_16s_C1I(block, 2, 6, 0), StatusOk);
  EXPECT_EQ(block[0], 41);
  EXPECT_EQ(block[1], -41);
  int16_t big[64] = {200};
  ASSERT_EQ(zeliQuantInvInter_H263_16s_C1I(big, 0, 31, 0), StatusOk);
  EXPECT_EQ(big[0], 2047);
  // Entries 1 to 3 share the DC's group of four and entry 4 starts the next one; both must stay as
  // they are.
  int16_t intra[64] = {10, 5, 5, 5, 5};
  ASSERT_EQ(zeliQuantInvIntra_H263_16s_C1I(intra, 0, 6, 0, 0), StatusOk);
  EXPECT_EQ(intra[0], 80);
  EXPECT_EQ(intra[1], 5);
  EXPECT_EQ(intra[4], 5);
}

TEST(QuantH263, Statuses) {
  int16_t block[64] = {};
  int32_t count;
  EXPECT_EQ(zeliQuantInter_H263_16s_C1I(nullptr, 5, &count, 0), StatusNullPointer);
  EXPECT_EQ(zeliQuantInter_H263_16s_C1I(block, 5, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(zeliQuantIntra_H263_16s_C1I(block, 5, nullptr, 0, 0), StatusNullPointer);
  EXPECT_EQ(zeliQuantInter_H263_16s_C1I(block, 0, &count, 0), StatusBadQuant);
  EXPECT_EQ(zeliQuantIntra_H263_16s_C1I(block, 32, &count, 1, 0), StatusBadQuant);
  EXPECT_EQ(zeliQuantInvInter_H263_16s_C1I(nullptr, 0, 5, 0), StatusNullPointer);
  EXPECT_EQ(zeliQuantInvInter_H263_16s_C1I(block, 0, 32, 0), StatusBadQuant);
  EXPECT_EQ(zeliQuantInvIntra_H263_16s_C1I(block, 0, 0, 0, 0), StatusBadQuant);
  EXPECT_EQ(zeliQuantInvInter_H263_16s_C1I(block, -1, 5, 0), StatusOutOfRange);
  EXPECT_EQ(zeliQuantInvIntra_H263_16s_C1I(block, -1, 5, 1, 0), StatusOutOfRange);
  EXPECT_EQ(zeliQuantInvIntra_H263_16s_C1I(block, -1, 0, 1, 0), StatusBadQuant) << "qp is checked first";
}

}  // namespace
