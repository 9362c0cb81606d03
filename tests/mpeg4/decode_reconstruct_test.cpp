// The reconstructions equal decoding followed by inverse quantisation; the reversible backward decoder's
// failures and boundaries.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "coeff_bits.hpp"
#include "support/guarded.hpp"

namespace {

// Random levels up to high in size, mostly 1 to 3 so that short codes and escapes both occur.
// Entry 63 is forced to be nonzero, so the block is never empty and there is always a final
// coefficient to code, even when the DC is left out of the count.
std::array<int16_t, 64> RandomLevels(zt::Rng& rng, int high) {
  std::array<int16_t, 64> b{};
  const int density = int(rng.Uniform(3, 70));
  for (int16_t& v : b)
    if (rng.Chance(density))
      v = int16_t((rng.Chance(80) ? rng.Uniform(1, 3) : rng.Shaped(1, high)) * (rng.Chance(50) ? -1 : 1));
  b[63] = b[63] ? b[63] : 1;
  return b;
}

// The encoders have to be told the number of nonzero entries. Pass from = 1 when the DC is coded
// separately, or the count is one too high whenever entry 0 is nonzero.
int Count(const std::array<int16_t, 64>& b, int from = 0) {
  int n = 0;
  for (int i = from; i < 64; ++i) n += b[size_t(i)] != 0;
  return n;
}

TEST(DecodeReconstruct, Mpeg4InterEqualsDecodeThenInverseQuantisation) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 400; ++trial) {
    // The digits of the trial number choose the modes, so 40 trials go through every combination
    // of code set, scan, matrix and sample size.
    const int reversible = trial % 2, scan = trial / 2 % 2, sampleBits = trial % 5 == 0 ? 12 : 8;
    const bool matrix = trial / 4 % 2;
    std::array<uint8_t, 64> weights;
    for (uint8_t& w : weights) w = uint8_t(rng.Shaped(1, 255));
    uint8_t record[156];
    ASSERT_EQ(zeliQuantInvInterInit_MPEG4(matrix ? weights.data() : nullptr, record, sampleBits), StatusOk);
    // The largest qp depends on the sample size: 31 for 8 bits and 511 for 12.
    const int qp = int(rng.Shaped(1, (1 << (sampleBits - 3)) - 1));
    const auto levels = RandomLevels(rng, 2047);
    // Ample room: 64 escapes of 30 bits take 240 bytes, and the zeros after them serve a decoder
    // that reads ahead.
    uint8_t stream[600] = {};
    uint8_t* w = stream;
    int32_t offset = int32_t(rng.Uniform(0, 7));
    const int32_t start = offset;
    ASSERT_EQ(zeliEncodeCoeffsInter_MPEG4_16s1u(levels.data(), &w, &offset, Count(levels), reversible, scan), StatusOk);

    int16_t expected[64], got[64];
    const uint8_t* p = stream;
    int32_t bitPos = start, last = 0, gotLast = 0;
    ASSERT_EQ(zeliDecodeCoeffsInter_MPEG4_1u16s(&p, &bitPos, expected, &last, reversible, scan), StatusOk);
    // 63 makes the separate quantiser treat the whole block, as the reconstruction has to.
    ASSERT_EQ(zeliQuantInvInter_MPEG4_16s_C1I(expected, 63, record, qp), StatusOk);
    // The reconstruction reads the same stream again from the same bit, so its end position can be
    // compared with the decoder's.
    const uint8_t* q = stream;
    int32_t gotPos = start;
    ASSERT_EQ(zeliReconstructCoeffsInter_MPEG4_1u16s(&q, &gotPos, got, &gotLast, reversible, scan, record, qp),
              StatusOk);
    ASSERT_EQ(std::vector<int16_t>(got, got + 64), std::vector<int16_t>(expected, expected + 64))
        << "trial " << trial << " qp " << qp;
    EXPECT_EQ(gotLast, last);
    EXPECT_EQ(q, p);
    EXPECT_EQ(gotPos, bitPos);
  }
}

// A fixed-length level of 2047 with a weight of 128 at qp 1 and 12 bits: (2 2047 + 1) 128 / 16 = 32760, exact.
TEST(DecodeReconstruct, Mpeg4LargeLevelIsExact) {
  std::array<uint8_t, 64> weights;
  weights.fill(128);
  uint8_t record[156];
  // The 12 bits matter: the output range grows with the sample size, and for 8-bit samples 32760
  // would be clamped to 2047.
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(weights.data(), record, 12), StatusOk);
  const auto bytes = ct::Bytes("0000011 11 1 000000 1 011111111111 1 0000 0000 0000 0000 0000 0000 0000 0000");
  const uint8_t* p = bytes.data();
  int32_t offset = 0, last;
  int16_t block[64];
  ASSERT_EQ(zeliReconstructCoeffsInter_MPEG4_1u16s(&p, &offset, block, &last, 0, 2, record, 1), StatusOk);
  EXPECT_EQ(block[0], 32760);
  EXPECT_EQ(block[63], 1) << "mismatch control: the sum 32760 is even";
}

// The inverse quantisation rule as a model: qp * (2 * |level| + 1), less 1 for an even qp, with
// the level's sign, and 0 for 0. Level -1 at qp 8 gives -16 - 7 = -23. Without clamping the result
// must fit 16 bits, which the caller sees to.
int Reconstruct(int level, int qp, bool clamped) {
  if (!level) return 0;
  const int f = 2 * qp * level + (level > 0 ? 1 : -1) * (qp & 1 ? qp : qp - 1);
  return clamped ? std::clamp(f, -2048, 2047) : int16_t(f);
}

TEST(DecodeReconstruct, H263AndH261EqualDecodeThenTheRule) {
  zt::Rng rng(42);
  for (int trial = 0; trial < 600; ++trial) {
    // Kinds 0 and 1 are H.263 inter without and with mq, 2 is advanced intra, 3 is plain intra,
    // and 4 is H.261.
    const int kind = trial % 5, qp = int(rng.Shaped(1, 31));
    const bool mq = kind == 1;
    auto levels = RandomLevels(rng, kind == 1 ? 1023 : 127);
    if (mq) {
      // Keeps the unclamped results within 16 bits: level 1023 at qp 31 would give 63457, while
      // the limit there, 520, gives 32271. The limit never falls below 520, so no level becomes 0
      // and the count stays right.
      for (int16_t& l : levels) l = int16_t(std::clamp<int>(l, -32767 / (2 * qp + 1), 32767 / (2 * qp + 1)));
    }
    uint8_t stream[600] = {};
    uint8_t* w = stream;
    int32_t offset = int32_t(rng.Uniform(0, 7));
    const int32_t start = offset;
    int16_t levelsDecoded[64], got[64];
    int32_t last = 0, gotLast = 0;
    // Two readers over one stream: p for the decoder, q for the reconstruction, both from the bit
    // where the writer started.
    const uint8_t *p = stream, *q = stream;
    int32_t pOffset = start, qOffset = start;
    std::vector<int16_t> expected(64);
    switch (kind) {
      case 0:
      case 1:
        ASSERT_EQ(zeliEncodeCoeffsInter_H263_16s1u(levels.data(), &w, &offset, Count(levels), mq, 0), StatusOk);
        ASSERT_EQ(zeliDecodeCoeffsInter_H263_1u16s(&p, &pOffset, levelsDecoded, &last, mq, 0), StatusOk);
        ASSERT_EQ(zeliReconstructCoeffsInter_H263_1u16s(&q, &qOffset, got, &gotLast, qp, mq), StatusOk);
        for (int i = 0; i < 64; ++i) expected[size_t(i)] = int16_t(Reconstruct(levelsDecoded[i], qp, !mq));
        break;
      case 2: {
        const int scan = int(rng.Uniform(0, 3));
        ASSERT_EQ(zeliEncodeCoeffsIntra_H263_16s1u(levels.data(), &w, &offset, Count(levels), 1, 0, scan), StatusOk);
        // Scan 3 goes unchanged to the encoder and the reconstruction but is decoded as 0, which
        // checks that both treat it as zigzag.
        ASSERT_EQ(zeliDecodeCoeffsIntra_H263_1u16s(&p, &pOffset, levelsDecoded, &last, 1, 0, scan == 3 ? 0 : scan),
                  StatusOk);
        ASSERT_EQ(zeliReconstructCoeffsIntra_H263_1u16s(&q, &qOffset, got, &gotLast, 1, qp, 1, scan, 0), StatusOk);
        // Advanced intra has no odd offset, and the DC follows the same formula as the rest. The
        // largest result, 2 * 31 * 127 = 7874, is above 2047, so this also shows that nothing is
        // clamped.
        for (int i = 0; i < 64; ++i) expected[size_t(i)] = int16_t(2 * qp * levelsDecoded[i]);
        break;
      }
      case 3: {
        // An intra block without advanced coding: the DC code, then the AC codes.
        const int dc = int(rng.Uniform(1, 254));
        ASSERT_EQ(zeliEncodeDCIntra_H263_16s1u(int16_t(dc), &w, &offset), StatusOk);
        // Counts from entry 1, because the DC has just been written with its own code.
        ASSERT_EQ(zeliEncodeCoeffsIntra_H263_16s1u(levels.data(), &w, &offset, Count(levels, 1), 0, 0, 0), StatusOk);
        int16_t dcValue;
        ASSERT_EQ(zeliDecodeDCIntra_H263_1u16s(&p, &pOffset, &dcValue), StatusOk);
        // Has to be set by hand: the AC decoder that follows leaves entry 0 to its caller. The
        // reconstruction below reads the DC from the stream itself.
        levelsDecoded[0] = dcValue;
        ASSERT_EQ(zeliDecodeCoeffsIntra_H263_1u16s(&p, &pOffset, levelsDecoded, &last, 0, 0, 0), StatusOk);
        ASSERT_EQ(zeliReconstructCoeffsIntra_H263_1u16s(&q, &qOffset, got, &gotLast, 1, qp, 0, 0, 0), StatusOk);
        expected[0] = int16_t(dc == 255 ? 1024 : 8 * dc);
        for (int i = 1; i < 64; ++i) expected[size_t(i)] = int16_t(Reconstruct(levelsDecoded[i], qp, true));
        break;
      }
      default: {
        const bool intra = rng.Chance(50);
        // Replaced before Count runs, so the DC is included in the count. The range leaves out 0,
        // which cannot be coded as an H.261 intra DC.
        if (intra) levels[0] = int16_t(rng.Uniform(1, 254));
        ASSERT_EQ((intra ? zeliEncodeCoeffsIntra_H261_16s1u : zeliEncodeCoeffsInter_H261_16s1u)(
                      levels.data(), &w, &offset, Count(levels), 0),
                  StatusOk);
        ASSERT_EQ((intra ? zeliDecodeCoeffsIntra_H261_1u16s : zeliDecodeCoeffsInter_H261_1u16s)(
                      &p, &pOffset, levelsDecoded, &last, 0),
                  StatusOk);
        ASSERT_EQ((intra ? zeliReconstructCoeffsIntra_H261_1u16s : zeliReconstructCoeffsInter_H261_1u16s)(
                      &q, &qOffset, got, &gotLast, qp),
                  StatusOk);
        for (int i = 0; i < 64; ++i) expected[size_t(i)] = int16_t(Reconstruct(levelsDecoded[i], qp, true));
        // Overrides the loop's result for entry 0, since the intra DC is scaled by 8 whatever qp
        // is.
        if (intra) expected[0] = int16_t(levels[0] == 255 ? 1024 : 8 * levels[0]);
      }
    }
    ASSERT_EQ(std::vector<int16_t>(got, got + 64), expected) << "trial " << trial << " kind " << kind;
    EXPECT_EQ(gotLast, last);
    EXPECT_EQ(q, p);
    EXPECT_EQ(qOffset, pOffset);
  }
}

// Backward, from the sign bit of a block's final code; "1011 0" is (last 1, run 0, level 1) in both value sets,
// "110 0" (last 0, run 0, level 1) inter.
struct Backward {
  std::vector<uint8_t> bytes;
  int endBit;  // the bit after the data
};

// The 32 zero bits put the data at bit 32. The string is stripped of its spaces first, because its
// length is taken as the bit count.
Backward Stream(const char* bits) {
  // Four readable bytes before the data.
  const std::string s = std::string(32, '0') + ct::Clean(bits);
  return {ct::Bytes(s), int(s.size())};
}

// The stream in a buffer guarded just below the four bytes before the data: the reader may go no lower.
ZelStatus DecodeBack(const Backward& b, bool intra, int apart, int16_t* block, int32_t* last, int* stoppedAt) {
  zt::Guarded<uint8_t> bytes(b.bytes.size(), zt::Guard::Before);
  std::copy(b.bytes.begin(), b.bytes.end(), bytes.begin());
  // Points at the last data bit, the sign of the final code. For 41 bits in all that is bit 40, so
  // byte 5 and offset 0.
  const uint8_t* p = bytes.data() + (b.endBit - 1) / 8;
  int32_t offset = (b.endBit - 1) % 8;
  const ZelStatus s = intra ? zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&p, &offset, block, last, apart)
                            : zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&p, &offset, block, last);
  *stoppedAt = int(p - bytes.data()) * 8 + offset;
  return s;
}

TEST(DecodeReconstruct, ReversibleBackwardBoundaries) {
  int16_t block[64];
  int32_t last;
  int stopped;
  // A final code with last 0 fails at once, last index 63, position unchanged.
  const Backward first = Stream("1011 0  110 0");
  // The final code of a block comes first when reading backward, and it must have last 1. Nothing
  // has been stored yet, so the last index is still at the top.
  EXPECT_EQ(DecodeBack(first, false, 0, block, &last, &stopped), StatusBadCoefficientCode);
  EXPECT_EQ(last, 63);
  EXPECT_EQ(stopped, first.endBit - 1);

  // Runs that fill the block exactly: an escape with run 62 and the final code, after the previous block's
  // last code. Inter: no shift, entries 62 and 63. Intra with the DC apart: the runs pass the start.
  const Backward full = Stream("1011 0  00001 0 111110 1 00000000011 1 0000 1  1011 0");
  std::memset(block, 0x11, sizeof block);
  // Filling goes down from 63: the final code takes 63, the escape's level takes 62, and its run
  // of 62 covers 0 to 61. That is 64 entries exactly, and the zeros have to be written over the
  // 0x11 fill.
  ASSERT_EQ(DecodeBack(full, false, 0, block, &last, &stopped), StatusOk);
  EXPECT_EQ(block[62], -3);
  EXPECT_EQ(block[63], 1);
  EXPECT_EQ(std::count(block, block + 62, 0), 62);
  EXPECT_EQ(last, 63);
  EXPECT_EQ(stopped, 32 + 4) << "on the sign bit of the previous block's last code";
  block[0] = 99;
  // With the DC apart only entries 1 to 63 are available, one fewer than this stream needs. It
  // fails, with the caller's DC intact and the position back at the start.
  EXPECT_EQ(DecodeBack(full, true, 1, block, &last, &stopped), StatusBadCoefficientCode);
  EXPECT_EQ(block[0], 99);
  EXPECT_EQ(stopped, full.endBit - 1);

  // Three codes: each lands where the forward decoder puts it, shifted down to the start.
  const Backward three = Stream("1011 0  110 1  0001 0  1011 1");
  // The values are first stored at the top of the block in reverse order, and only the previous
  // block's final code shows where this one begins. They are then moved down so that the first
  // coded value lands on entry 0.
  ASSERT_EQ(DecodeBack(three, false, 0, block, &last, &stopped), StatusOk);
  // Inter values: (0, 0, 1) -1 at 0, (0, 0, 2) 2 at 1, (1, 0, 1) -1 at 2.
  EXPECT_EQ(block[0], -1);
  EXPECT_EQ(block[1], 2);
  EXPECT_EQ(block[2], -1);
  // Also shows that the move leaves no copies at the top, and that nothing from the calls before
  // survives.
  EXPECT_EQ(std::count(block, block + 64, 0), 61);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(stopped, 32 + 4);
  // The same codes forward.
  const auto forward = ct::Bytes("110 1  0001 0  1011 1  0000 0000 0000 0000 0000 0000 0000 0000");
  const uint8_t* p = forward.data();
  int32_t offset = 0;
  int16_t again[64];
  // Scan 2 keeps the coded order. The backward decoder takes no scan, so any other order here
  // would not be comparable.
  ASSERT_EQ(zeliDecodeCoeffsInter_MPEG4_1u16s(&p, &offset, again, &last, 1, 2), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(again, again + 64), std::vector<int16_t>(block, block + 64));

  // A bad escape tail read backward.
  const Backward bad = Stream("1011 0  00001 0 000000 1 00000000011 0 0000 1  1011 0");
  EXPECT_EQ(DecodeBack(bad, false, 0, block, &last, &stopped), StatusBadCoefficientCode);
  // On failure the last index is the next entry to be filled, counting down: 63 is taken by the
  // final code, so the bad escape is reported at 62.
  EXPECT_EQ(last, 62);
  EXPECT_EQ(block[63], 1) << "the values so far stay where they were stored";
}

}  // namespace
