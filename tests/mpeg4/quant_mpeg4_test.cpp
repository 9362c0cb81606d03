// The MPEG-4 quantiser records and quantisers against the formulas.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/guarded.hpp"

namespace {

// A record buffer at a chosen distance from a 16-byte boundary.
struct Buffer {
  // The largest size asked for is 412 bytes, and a shift of up to 15 brings that to 427, which
  // still fits. The alignment makes the shift passed to At the true distance from a boundary.
  alignas(16) uint8_t bytes[448];
  uint8_t* At(int misalignment) { return bytes + misalignment; }
};

// Finds the record at the first 16-byte boundary at or after the pointer given to the initialiser.
// An address 3 past a boundary moves on by 13; the outer % 16 keeps an aligned one where it is
// instead of moving it by 16.
template <class Record>
const Record& RecordOf(const uint8_t* buffer) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(buffer);
  return *reinterpret_cast<const Record*>(buffer + (16 - a % 16) % 16);
}

// Zero is left out because the initialisers refuse it and the models divide by the weight.
std::array<uint8_t, 64> RandomWeights(zt::Rng& rng) {
  std::array<uint8_t, 64> w;
  for (uint8_t& v : w) v = uint8_t(rng.Shaped(1, 255));
  return w;
}

// The step that divides or multiplies the intra DC, in pieces by qp. Luminance gives 8 up to qp 4,
// then 10 at 5, 16 at 8, 17 at 9, 32 at 24 and 34 at 25. Chrominance grows more slowly: 9 at qp 5,
// 18 at 24 and 19 at 25.
int DcScaler(int qp, bool chroma) {
  if (qp < 5) return 8;
  if (chroma) return qp <= 24 ? (qp + 13) / 2 : qp - 6;
  return qp <= 8 ? 2 * qp : qp <= 24 ? qp + 8 : 2 * qp - 16;
}

// ISO/IEC 14496-2 7.4.4 and the library's fixed-point forward forms; weights null: no matrix.
int QuantiseModel(std::vector<int16_t>& b, const uint8_t* weights, int sampleBits, int qp, bool intra, bool chroma) {
  // R is the reciprocal of 2 * qp scaled by 65536, with 1 added so that exact multiples do not
  // fall short. k is three quarters of qp rounded to nearest, 3 for qp 4, and is added only for
  // intra blocks with a matrix.
  const int64_t R = 65536 / (2 * qp) + 1, k = (3 * qp + 2) / 4;
  const int dc = b[0];
  int count = 0;
  // An intra block leaves entry 0 to the DC step at the end, so the loop neither changes nor
  // counts it.
  for (int i = intra ? 1 : 0; i < 64; ++i) {
    const int64_t m = std::abs(int(b[size_t(i)]));
    int64_t l;
    // Up to 8 bits the divisions are multiplications by a reciprocal and a shift, which can land
    // one above the true quotient. Above 8 bits they are exact integer divisions, so the two
    // branches cannot be merged.
    if (sampleBits <= 8) {
      if (!weights) {
        l = qp == 1 ? m >> 1 : intra ? (m * R) >> 16 : (std::max<int64_t>(m - qp / 2, 0) * R) >> 16;
      } else {
        // t is 16 * m / w, rounded. With w 16 and m 4 it is (8 + 64) * 4097 >> 16 = 4, and at qp 2
        // the next line makes that 4 * 16385 >> 16 = 1.
        const int64_t w = weights[i], t = (((w >> 1) + 16 * m) * (65536 / w + 1)) >> 16;
        l = std::min<int64_t>(((intra ? t + k : t) * R) >> 16, 2047);
      }
    } else if (!weights) {
      // The upper limit matters here because 12-bit input reaches 32768 in magnitude: at qp 1 the
      // quotient would be 16384.
      l = std::clamp<int64_t>((intra ? m : m - qp / 2) / (2 * qp), 0, 2047);
    } else {
      const int64_t w = weights[i], t = (16 * m + w / 2) / w;
      l = std::min<int64_t>((intra ? t + k : t) / (2 * qp), 2047);
    }
    b[size_t(i)] = int16_t(b[size_t(i)] < 0 ? -l : l);
    count += l != 0;
  }
  if (intra) {
    // Rounds to nearest on the magnitude, halves going away from zero, then restores the sign.
    // Unlike the H.263 DC, the level may be 0, and it is then not counted.
    const int s = DcScaler(qp, chroma), l = std::min((std::abs(dc) + s / 2) / s, 2047);
    b[0] = int16_t(dc < 0 ? -l : l);
    count += l != 0;
  }
  return count;
}

void DequantiseModel(std::vector<int16_t>& b, int lastIndex, const uint8_t* weights, int sampleBits, int qp, bool intra,
                     bool chroma) {
  // Results are held to a signed range of sampleBits + 4 bits: -128 to 127 for 4 bits, -2048 to
  // 2047 for 8, and the whole 16-bit range for 12.
  const int64_t low = -(int64_t(1) << (sampleBits + 3)), high = (int64_t(1) << (sampleBits + 3)) - 1;
  const int end = lastIndex < 0 ? 0 : lastIndex >= 63 ? 64 : (lastIndex / 4 + 1) * 4;
  const int qpOdd = qp & 1 ? qp : qp - 1;
  // Worked out before the loop, which overwrites b[0] when there is no matrix. Only intra blocks
  // use it.
  const int64_t dc = std::clamp<int64_t>(int64_t(DcScaler(qp, chroma)) * b[0], low, high);
  int64_t sum = intra ? dc : 0;
  if (intra && lastIndex < 1) {
    // With nothing but a DC, entry 63 is set to 1 outright when the DC is even, whatever it held
    // before. The general path further down adjusts the old value by one instead.
    if (weights && dc % 2 == 0) b[63] = 1;
    b[0] = int16_t(dc);
    return;
  }
  // With a matrix the DC is already in sum, so entry 0 must not be added a second time. Without
  // one the sum goes unused and b[0] is rewritten at the end, so starting at 0 does no harm.
  for (int i = intra && weights ? 1 : 0; i < end; ++i) {
    const int64_t l = b[size_t(i)];
    // The matrix forms truncate toward zero. Inter with level 1, weight 16 and qp 4 gives 3 * 16 *
    // 4 / 16 = 12; the added 1 or -1 is the half step that intra levels do without.
    int64_t f;
    if (!l)
      f = 0;
    else if (!weights)
      f = 2 * qp * l + (l > 0 ? qpOdd : -qpOdd);
    else if (intra)
      f = l * weights[i] * qp / 8;
    else
      f = (2 * l + (l > 0 ? 1 : -1)) * weights[i] * qp / 16;
    // Clamping comes before the sum, because the parity test below is made on the values actually
    // stored.
    f = std::clamp(f, low, high);
    sum += f;
    b[size_t(i)] = int16_t(f);
  }
  // Makes the total odd by moving entry 63 one step: odd values go down, even ones up. So 2047
  // becomes 2046 and -2048 becomes -2047, and neither leaves the range. It applies even when entry
  // 63 lies past the last group handled; an empty block has sum 0 and is adjusted too.
  if (weights && sum % 2 == 0) b[63] = int16_t(b[63] % 2 ? b[63] - 1 : b[63] + 1);
  if (intra) b[0] = int16_t(dc);
}

TEST(QuantRecords, LayoutAndFilling) {
  static_assert(sizeof(Mpeg4QuantRecord) == 396 && sizeof(Mpeg4QuantInvRecord) == 140);
  int32_t size = 0;
  ASSERT_EQ(zeliQuantInterGetSize_MPEG4(&size), StatusOk);
  // The 396 bytes of the record plus 16 to align it; the inverse record likewise needs 140 + 16 =
  // 156.
  EXPECT_EQ(size, 412);
  ASSERT_EQ(zeliQuantIntraGetSize_MPEG4(&size), StatusOk);
  EXPECT_EQ(size, 412);
  ASSERT_EQ(zeliQuantInvInterGetSize_MPEG4(&size), StatusOk);
  EXPECT_EQ(size, 156);
  ASSERT_EQ(zeliQuantInvIntraGetSize_MPEG4(&size), StatusOk);
  EXPECT_EQ(size, 156);

  std::array<uint8_t, 64> sixteen;
  sixteen.fill(16);
  for (int misalignment : {0, 1, 15}) {
    Buffer buffer;
    // The fill pattern differs from the values expected below, so a field left unwritten cannot
    // pass by chance.
    std::memset(buffer.bytes, 0xCD, sizeof buffer.bytes);
    uint8_t* p = buffer.At(misalignment);
    ASSERT_EQ(zeliQuantInterInit_MPEG4(sixteen.data(), p, 8), StatusOk);
    const auto& r = RecordOf<Mpeg4QuantRecord>(p);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r) - p, misalignment ? 16 - misalignment : 0);
    EXPECT_EQ(std::memcmp(r.tag, "UAMC", 4), 0);
    EXPECT_EQ(r.sampleBits, 8);
    EXPECT_EQ(r.matrixGiven, 1);
    // For 8 bits the record keeps half of each weight, the rounding term of the forward form, and
    // 65536 / 16 + 1 as its reciprocal.
    EXPECT_EQ(r.weight[17], 8);
    EXPECT_EQ(r.reciprocal[17], 4097u);
    // Above 8 bits the weights stay whole and the reciprocals untouched.
    ASSERT_EQ(zeliQuantIntraInit_MPEG4(sixteen.data(), p, 9), StatusOk);
    EXPECT_EQ(std::memcmp(r.tag, "TAMC", 4), 0);
    EXPECT_EQ(r.weight[3], 16);
    // The same buffer is filled twice on purpose: this 4097 is left over from the 8-bit call
    // above, which shows that the second call did not write it.
    EXPECT_EQ(r.reciprocal[3], 4097u);
  }
  // W = 1 and W = 255.
  Buffer buffer;
  std::array<uint8_t, 64> ends;
  ends.fill(1);
  ends[1] = 255;
  ASSERT_EQ(zeliQuantInterInit_MPEG4(ends.data(), buffer.At(0), 8), StatusOk);
  const auto& r = RecordOf<Mpeg4QuantRecord>(buffer.At(0));
  // Weight 1 halves to 0 and its reciprocal, 65537, needs more than 16 bits. Weight 255 gives 127
  // and 65536 / 255 + 1 = 258.
  EXPECT_EQ(r.weight[0], 0);
  EXPECT_EQ(r.reciprocal[0], 65537u);
  EXPECT_EQ(r.weight[1], 127);
  EXPECT_EQ(r.reciprocal[1], 258u);
  // No matrix.
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, buffer.At(3), 4), StatusOk);
  const auto& inv = RecordOf<Mpeg4QuantInvRecord>(buffer.At(3));
  EXPECT_EQ(std::memcmp(inv.tag, "SAMC", 4), 0);
  EXPECT_EQ(inv.matrixGiven, 0);
  EXPECT_EQ(inv.sampleBits, 4);
}

// A zero weight: the entries before it are written, and the record loses its tag so no user takes it.
TEST(QuantRecords, ZeroWeightLeavesNoUsableRecord) {
  std::array<uint8_t, 64> weights;
  weights.fill(20);
  weights[10] = 0;
  Buffer forward, inverse;
  std::memset(forward.bytes, 0, sizeof forward.bytes);
  // Puts a valid record in place first, so that the failing call has one to spoil.
  ASSERT_EQ(zeliQuantInterInit_MPEG4(nullptr, forward.At(0), 8), StatusOk);
  EXPECT_EQ(zeliQuantInterInit_MPEG4(weights.data(), forward.At(0), 8), StatusBadQuant);
  const auto& r = RecordOf<Mpeg4QuantRecord>(forward.At(0));
  EXPECT_EQ(r.weight[9], 10);
  EXPECT_EQ(r.reciprocal[9], 65536u / 20 + 1);
  // Inverse records keep the weight whole, hence 20 below where the forward record has 10.
  ASSERT_EQ(zeliQuantInvIntraInit_MPEG4(weights.data(), inverse.At(5), 8), StatusBadQuant);
  EXPECT_EQ(RecordOf<Mpeg4QuantInvRecord>(inverse.At(5)).weight[9], 20);

  int16_t block[64] = {100};
  int32_t count;
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, forward.At(0), 4, &count), StatusWrongRecord);
  EXPECT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(block, 63, inverse.At(5), 4, 0), StatusWrongRecord);
  EXPECT_EQ(block[0], 100);
}

TEST(QuantRecords, Statuses) {
  Buffer b;
  int16_t block[64] = {};
  int32_t count;
  EXPECT_EQ(zeliQuantInterGetSize_MPEG4(nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantInvIntraGetSize_MPEG4(nullptr), StatusNullPointer);
  // A null matrix is allowed and means no weighting, so it is the null record that is refused
  // here.
  EXPECT_EQ(zeliQuantIntraInit_MPEG4(nullptr, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, nullptr, 8), StatusNullPointer);
  std::memset(b.bytes, 0x11, sizeof b.bytes);
  // The inverse initialisers check sampleBits themselves, and 3 and 13 lie just outside the
  // accepted 4 to 12.
  EXPECT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, b.At(0), 13), StatusOutOfRange);
  EXPECT_EQ(zeliQuantInvIntraInit_MPEG4(nullptr, b.At(0), 3), StatusOutOfRange);
  EXPECT_EQ(b.bytes[136], 0x11) << "nothing written";
  // The checks that follow all use this record: inverse, intra and 4 bits.
  ASSERT_EQ(zeliQuantInvIntraInit_MPEG4(nullptr, b.At(0), 4), StatusOk);

  // Tags: an intra record to the inter user, an inverse record to a forward user.
  EXPECT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(block, 63, b.At(0), 1), StatusWrongRecord);
  EXPECT_EQ(zeliQuantIntra_MPEG4_16s_C1I(block, b.At(0), 1, &count, 0), StatusWrongRecord);
  EXPECT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(block, 63, b.At(0), 2, 0), StatusBadQuant) << "4 bits: qp up to 1";
  EXPECT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(nullptr, 63, b.At(0), 1, 0), StatusNullPointer);
  EXPECT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(block, 63, nullptr, 1, 0), StatusNullPointer);

  // The forward fillers take any sampleBits; their users refuse every qp outside 4..12.
  for (int bits : {3, 13}) {
    ASSERT_EQ(zeliQuantInterInit_MPEG4(nullptr, b.At(0), bits), StatusOk);
    EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, b.At(0), 1, &count), StatusBadQuant);
  }
  // With 8 bits qp runs from 1 to 31, so 0 and 32 are the nearest refused values, and the null
  // checks use 31 to have no other cause of failure.
  ASSERT_EQ(zeliQuantInterInit_MPEG4(nullptr, b.At(0), 8), StatusOk);
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, b.At(0), 0, &count), StatusBadQuant);
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, b.At(0), 32, &count), StatusBadQuant);
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, b.At(0), 31, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(nullptr, b.At(0), 31, &count), StatusNullPointer);
  EXPECT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, nullptr, 31, &count), StatusNullPointer);
}

TEST(QuantMpeg4, ForwardMatchesTheFormula) {
  zt::Rng rng(31);
  for (int sampleBits = 4; sampleBits <= 12; ++sampleBits) {
    for (int intra : {0, 1}) {
      for (int matrix : {0, 1}) {
        SCOPED_TRACE(testing::Message() << sampleBits << " bits, intra " << intra << " matrix " << matrix);
        for (int trial = 0; trial < 40; ++trial) {
          const auto weights = RandomWeights(rng);
          Buffer buffer;
          // The initialiser and the quantiser get the same unaligned pointer and must arrive at
          // the same record inside it.
          uint8_t* p = buffer.At(int(rng.Uniform(0, 15)));
          const uint8_t* w = matrix ? weights.data() : nullptr;
          ASSERT_EQ((intra ? zeliQuantIntraInit_MPEG4 : zeliQuantInterInit_MPEG4)(w, p, sampleBits), StatusOk);
          // The highest qp doubles with each bit: 1 for 4 bits, 31 for 8 and 511 for 12.
          const int qp = int(rng.Shaped(1, (1 << (sampleBits - 3)) - 1));
          const bool chroma = rng.Chance(50);
          zt::Guarded<int16_t> block(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
          rng.Fill(block.data(), 64, -2047, 2047);
          auto expected = block.Values();
          const int count = QuantiseModel(expected, w, sampleBits, qp, intra, chroma);
          int32_t got = -1;
          ASSERT_EQ(intra ? zeliQuantIntra_MPEG4_16s_C1I(block.data(), p, qp, &got, chroma)
                          : zeliQuantInter_MPEG4_16s_C1I(block.data(), p, qp, &got),
                    StatusOk);
          ASSERT_EQ(block.Values(), expected) << "qp " << qp;
          ASSERT_EQ(got, count);
        }
      }
    }
  }
}

// Above 8 bits the coefficients of a 12-bit picture reach the whole 16-bit range: every value at every qp.
TEST(QuantMpeg4, ForwardWithoutMatrixIsExactForEveryValue) {
  for (int intra : {0, 1}) {
    Buffer buffer;
    uint8_t* p = buffer.At(0);
    ASSERT_EQ((intra ? zeliQuantIntraInit_MPEG4 : zeliQuantInterInit_MPEG4)(nullptr, p, 12), StatusOk);
    for (int qp = 1; qp <= 511; ++qp) {
      // 1024 blocks of 64 consecutive values cover the 16-bit range. In the intra pass the first
      // value of each block goes through the DC scaler instead of the common form.
      for (int first = -32768; first < 32768; first += 64) {
        std::vector<int16_t> block(64);
        for (int i = 0; i < 64; ++i) block[size_t(i)] = int16_t(first + i);
        auto expected = block;
        const int count = QuantiseModel(expected, nullptr, 12, qp, intra, false);
        int32_t got = -1;
        ASSERT_EQ(intra ? zeliQuantIntra_MPEG4_16s_C1I(block.data(), p, qp, &got, 0)
                        : zeliQuantInter_MPEG4_16s_C1I(block.data(), p, qp, &got),
                  StatusOk);
        ASSERT_EQ(block, expected) << "intra " << intra << " qp " << qp << " from " << first;
        ASSERT_EQ(got, count);
      }
    }
  }
}

TEST(QuantMpeg4, InverseMatchesTheFormula) {
  zt::Rng rng(32);
  for (int sampleBits = 4; sampleBits <= 12; ++sampleBits) {
    for (int intra : {0, 1}) {
      for (int matrix : {0, 1}) {
        SCOPED_TRACE(testing::Message() << sampleBits << " bits, intra " << intra << " matrix " << matrix);
        for (int trial = 0; trial < 60; ++trial) {
          const auto weights = RandomWeights(rng);
          Buffer buffer;
          uint8_t* p = buffer.At(int(rng.Uniform(0, 15)));
          const uint8_t* w = matrix ? weights.data() : nullptr;
          ASSERT_EQ((intra ? zeliQuantInvIntraInit_MPEG4 : zeliQuantInvInterInit_MPEG4)(w, p, sampleBits), StatusOk);
          const int qp = int(rng.Shaped(1, (1 << (sampleBits - 3)) - 1));
          const bool chroma = rng.Chance(50);
          // -1 stands for an empty block, and values above 63 must act like 63.
          const int lastIndex = int(rng.Shaped(-1, 70));
          zt::Guarded<int16_t> block(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
          // One trial in four uses much larger levels, which drives more products into the clamp.
          rng.Fill(block.data(), 64, trial % 4 ? -2047 : -16383, trial % 4 ? 2047 : 16383);
          auto expected = block.Values();
          DequantiseModel(expected, lastIndex, w, sampleBits, qp, intra, chroma);
          ASSERT_EQ(intra ? zeliQuantInvIntra_MPEG4_16s_C1I(block.data(), lastIndex, p, qp, chroma)
                          : zeliQuantInvInter_MPEG4_16s_C1I(block.data(), lastIndex, p, qp),
                    StatusOk);
          ASSERT_EQ(block.Values(), expected) << "qp " << qp << " lastIndex " << lastIndex;
        }
      }
    }
  }
}

TEST(QuantMpeg4, HandWorkedValues) {
  Buffer plain, weighted;
  std::array<uint8_t, 64> sixteen;
  sixteen.fill(16);
  ASSERT_EQ(zeliQuantInterInit_MPEG4(nullptr, plain.At(0), 8), StatusOk);
  ASSERT_EQ(zeliQuantInterInit_MPEG4(sixteen.data(), weighted.At(0), 8), StatusOk);
  struct Case {
    uint8_t* record;
    int qp, coefficient, level;
  } cases[] = {
      {plain.At(0), 31, 1129, 17},   {plain.At(0), 31, 1130, 18},  // the fixed-point form, one above the exact
      {plain.At(0), 31, -1130, -18}, {plain.At(0), 31, 15, 0},    {plain.At(0), 1, 3, 1},
      {plain.At(0), 1, -3, -1},      {plain.At(0), 1, 1, 0},      {weighted.At(0), 2, 4, 1},
  };
  // At qp 31 the reciprocal is 1058 and 15 comes off first: 1115 * 1058 >> 16 is 18 although 1115
  // / 62 is below 18, while 1114 * 1058 >> 16 is 17.
  for (const Case& c : cases) {
    int16_t block[64] = {};
    block[9] = int16_t(c.coefficient);
    int32_t count;
    ASSERT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, c.record, c.qp, &count), StatusOk);
    EXPECT_EQ(block[9], c.level) << "qp " << c.qp << " c " << c.coefficient;
    EXPECT_EQ(count, c.level != 0);
  }
  Buffer nine;
  ASSERT_EQ(zeliQuantInterInit_MPEG4(nullptr, nine.At(0), 9), StatusOk);
  int16_t block[64] = {100, 99};
  int32_t count;
  // At 9 bits qp may exceed 31, and the division is exact: (100 - 20) / 80 = 1 and (99 - 20) / 80
  // = 0.
  ASSERT_EQ(zeliQuantInter_MPEG4_16s_C1I(block, nine.At(0), 40, &count), StatusOk);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 0);

  // Intra DC: luminance qp 3 (s 8) turns 12 into 2, -12 into -2 and 3 into an uncounted 0; chrominance qp 20
  // (s 16) 2047 into 128.
  Buffer intra;
  ASSERT_EQ(zeliQuantIntraInit_MPEG4(nullptr, intra.At(0), 8), StatusOk);
  for (const auto& [dc, qp, chroma, level] :
       {std::array{12, 3, 0, 2}, {-12, 3, 0, -2}, {3, 3, 0, 0}, {2047, 20, 1, 128}}) {
    int16_t b[64] = {int16_t(dc)};
    ASSERT_EQ(zeliQuantIntra_MPEG4_16s_C1I(b, intra.At(0), qp, &count, chroma), StatusOk);
    // The steps are (12 + 4) / 8 = 2, (3 + 4) / 8 = 0 and (2047 + 8) / 16 = 128.
    EXPECT_EQ(b[0], level);
    EXPECT_EQ(count, level != 0);
  }

  // Inverse: no matrix qp 5 gives 15 and -15, qp 4 11 and -11; W 16 qp 4 gives 12 and -12; levels all 0 with
  // lastIndex -1 still set entry 63 to 1; 2047 at qp 31 clamps to 2047 and -2047 to -2048.
  Buffer invPlain, invWeighted;
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, invPlain.At(0), 8), StatusOk);
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(sixteen.data(), invWeighted.At(0), 8), StatusOk);
  int16_t a[64] = {1, -1};
  ASSERT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(a, 1, invPlain.At(0), 5), StatusOk);
  EXPECT_EQ(a[0], 15);
  EXPECT_EQ(a[1], -15);
  int16_t b[64] = {1, -1, 2047, -2047};
  ASSERT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(b, 3, invPlain.At(0), 31), StatusOk);
  EXPECT_EQ(b[2], 2047);
  EXPECT_EQ(b[3], -2048);
  int16_t c[64] = {1, -1};
  ASSERT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(c, 1, invWeighted.At(0), 4), StatusOk);
  EXPECT_EQ(c[0], 12);
  EXPECT_EQ(c[1], -12);
  int16_t zeros[64] = {};
  ASSERT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(zeros, -1, invWeighted.At(0), 4), StatusOk);
  EXPECT_EQ(zeros[63], 1);

  // Intra: luminance qp 10 (s 18) makes a DC of 10 180, chrominance qp 30 (s 24) makes 10 240; with a matrix and
  // lastIndex 0 only the DC changes, and entry 63 becomes 1 when the DC is even.
  Buffer invIntra;
  ASSERT_EQ(zeliQuantInvIntraInit_MPEG4(sixteen.data(), invIntra.At(0), 8), StatusOk);
  int16_t d[64] = {10, 3};
  ASSERT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(d, 0, invIntra.At(0), 10, 0), StatusOk);
  EXPECT_EQ(d[0], 180);
  EXPECT_EQ(d[1], 3);
  EXPECT_EQ(d[63], 1);
  int16_t e[64] = {10};
  // A start value of 7 tells the two rules apart: setting gives 1, while stepping an odd value
  // down would give 6.
  e[63] = 7;
  ASSERT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(e, 0, invIntra.At(0), 30, 1), StatusOk);
  EXPECT_EQ(e[0], 240);
  EXPECT_EQ(e[63], 1);
  int16_t odd[64] = {1};  // s 8: 8 is even; qp 5 luminance s 10; use chrominance qp 5: (5 + 13) / 2 = 9
  // The DC becomes 9, which is odd already, so entry 63 has to keep its 7.
  odd[63] = 7;
  ASSERT_EQ(zeliQuantInvIntra_MPEG4_16s_C1I(odd, 0, invIntra.At(0), 5, 1), StatusOk);
  EXPECT_EQ(odd[0], 9);
  EXPECT_EQ(odd[63], 7);
}

}  // namespace
