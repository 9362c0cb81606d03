// MPEG-1/2 block reconstruction: blocks encoded here with the standard's tables, decoded and compared with the
// dequantisation rules.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mpeg12/mpeg12_stream.hpp"
#include "support/guarded.hpp"

namespace {

using namespace mpeg12_tables;
using namespace mpeg12_stream;

// Yields -1, 0 or 1; the 0 for a zero input is what leaves zero levels and zero results unchanged
// in Dequantised.
int Sign(int x) { return (x > 0) - (x < 0); }

// The expected coefficient for one level, worked out by plain arithmetic and not by the library.
// Level 3 with qp 2 and weight 16 gives 6 for MPEG-2 intra, 7 for MPEG-2 inter, 11 for MPEG-1
// intra (12 made odd) and 13 for MPEG-1 inter (14 made odd).
int16_t Dequantised(Form form, int level, int qp, int weight) {
  const int numerator = IsIntra(form) ? 2 * level : 2 * level + Sign(level);
  // Unsigned factors make the overflow well defined, and a negative numerator or qp still gives
  // the right low 32 bits.
  const auto product = int32_t(uint32_t(numerator) * uint32_t(qp) * uint32_t(weight));  // wraps in 32 bits
  // Signed division truncates toward zero, so opposite products give opposite results; a right
  // shift would round the negative ones down.
  int r = product / (IsMpeg1(form) ? 16 : 32);
  // An even result moves one step toward zero, 14 to 13 and -14 to -13, while 0 stays 0. This
  // comes before the clamp, so a saturated -2048 is still even.
  if (IsMpeg1(form) && r % 2 == 0) r -= Sign(r);
  return int16_t(std::clamp(r, -2048, 2047));
}

// What one call leaves behind. Where the decoder wrote nothing, coeffs and lastPos keep the values
// Decode set beforehand, which the failure tests rely on; consumed is in bits.
struct Decoded {
  ZelStatus status;
  std::array<int16_t, 64> coeffs;
  int32_t lastPos;
  size_t consumed;
};

// Runs the library function for the form from the first bit of the stream. Intra forms get dcTable
// and dcPred, inter forms get firstTable instead, and only MPEG-2 intra gets dcShift, so a caller
// may pass nullptr for a pointer its form does not use.
Decoded Decode(Form form, const Stream& stream, const int32_t* dcTable, const int32_t* firstTable,
               const int32_t* acTable, const int32_t* scan, int qp, const int16_t* weights, int16_t* dcPred,
               int dcShift) {
  Decoded d{};
  // No scan position equals -99, so finding it afterwards means that no last position was stored.
  d.lastPos = -99;
  const uint32_t* word = stream.words.data();
  int32_t bitPos = 31;
  switch (form) {
    case Form::kMpeg1Intra:
      d.status = zeliReconstructDCTBlockIntra_MPEG1_32s(&word, &bitPos, dcTable, acTable, scan, qp, weights, dcPred,
                                                        d.coeffs.data(), &d.lastPos);
      break;
    case Form::kMpeg2Intra:
      d.status = zeliReconstructDCTBlockIntra_MPEG2_32s(&word, &bitPos, dcTable, acTable, scan, qp, weights, dcPred,
                                                        dcShift, d.coeffs.data(), &d.lastPos);
      break;
    case Form::kMpeg1Inter:
      d.status = zeliReconstructDCTBlock_MPEG1_32s(&word, &bitPos, firstTable, acTable, scan, qp, weights,
                                                   d.coeffs.data(), &d.lastPos);
      break;
    case Form::kMpeg2Inter:
      d.status = zeliReconstructDCTBlock_MPEG2_32s(&word, &bitPos, firstTable, acTable, scan, qp, weights,
                                                   d.coeffs.data(), &d.lastPos);
      break;
  }
  // The decoder advances word and bitPos through their addresses; together they tell how far it
  // moved from offset 31 of the first word.
  d.consumed = stream.Consumed(word, bitPos);
  return d;
}

// Random blocks of every form through the encoder above, the decoder and the model: coefficients, last
// position, DC predictor and the bits consumed, with the stream ending at a guard page.
TEST(ReconstructDCTBlock, DecodesEncodedBlocksOfEveryForm) {
  const Table zero = CoefficientTable(kTableZero), one = CoefficientTable(kTableOne), dcSizes = DcSizeTable(12);
  zt::Rng rng(21);
  std::array<int32_t, 64> scan;
  for (int i = 0; i < 64; ++i) scan[i] = i;
  for (Form form : {Form::kMpeg1Intra, Form::kMpeg2Intra, Form::kMpeg1Inter, Form::kMpeg2Inter}) {
    for (int trial = 0; trial < 400; ++trial) {
      SCOPED_TRACE(testing::Message() << "form " << int(form) << " trial " << trial);
      // Entry 0 stays out of the shuffle, so scan position 0 remains element 0, where the intra DC
      // is expected. Each shuffle starts from the previous trial's order, so a trial's scan also
      // depends on the trials before it.
      std::shuffle(scan.begin() + 1, scan.end(), std::mt19937(unsigned(trial)));
      std::array<int16_t, 64> weights;
      rng.Fill(weights.data(), 64, 1, 255);
      const int qp = int(rng.Shaped(1, 112)), dcShift = int(rng.Uniform(0, 3));
      const bool tableOne = !IsMpeg1(form) && IsIntra(form) && rng.Chance(50);
      const auto& codes = tableOne ? kTableOne : kTableZero;
      const int maxLevel = IsMpeg1(form) ? 255 : 2047;

      // The block: a DC for intra forms, then coefficients at increasing positions.
      Bits bits;
      std::array<int16_t, 64> expected{};
      // The range leaves room for the largest differential, 2047: MPEG-1 reaches 2000 + 8 * 2047 =
      // 18376 and MPEG-2 reaches 4047 << 3 = 32376, both within int16_t.
      int16_t dcPred = int16_t(rng.Uniform(-2000, 2000)), expectedPred = dcPred;
      int position = 0;
      if (IsIntra(form)) {
        const int size = int(rng.Uniform(0, 11));
        // Size s covers magnitudes 2^(s-1) to 2^s - 1, so size 3 means 4..7. Size 0 means no
        // change and is followed by no further bits.
        const int magnitude = size ? int(rng.Uniform(1 << (size - 1), (1 << size) - 1)) : 0;
        const int differential = rng.Chance(50) ? magnitude : -magnitude;
        bits.Put(kDcSizeLuma[size]);
        // A negative differential is stored with 2^size - 1 added, which clears its top bit: at
        // size 3, +5 is written as 101 and -5 as 2, or 010.
        if (size) bits.Put(uint32_t(differential > 0 ? differential : differential + (1 << size) - 1), size);
        if (IsMpeg1(form)) {
          // MPEG-1 keeps the predictor at the scale of the coefficient, so the two are equal after
          // the block.
          expectedPred = int16_t(dcPred + 8 * differential);
          expected[0] = expectedPred;
        } else {
          // MPEG-2 keeps the predictor unshifted and applies dcShift to the stored coefficient
          // alone: predictor 100, differential 5 and shift 2 leave 105 in the predictor and 420 in
          // the block.
          expectedPred = int16_t(dcPred + differential);
          expected[0] = int16_t(expectedPred << dcShift);
        }
      } else {
        // Each coefficient advances the position by run + 1, so starting at -1 lets a first run of
        // 0 land on position 0. Intra blocks start at 0 because the DC already holds it.
        position = -1;
      }
      const int count = int(rng.Uniform(IsIntra(form) ? 0 : 1, 12));
      for (int i = 0; i < count && position < 62; ++i) {
        // The cap keeps position + run + 1 at 63 or below: from position 50 the longest run is 12,
        // which lands exactly on 63.
        const int run = int(rng.Uniform(0, std::min(20, 62 - position)));
        const int magnitude = rng.Chance(80) ? int(rng.Uniform(1, 3)) : int(rng.Shaped(1, maxLevel));
        const int level = rng.Chance(50) ? magnitude : -magnitude;
        PutCoefficient(bits, codes, form, run, level, i == 0);
        position += run + 1;
        // Both the weight and the output are indexed by the element the scan names, not by the
        // position in the scan.
        expected[scan[position]] = Dequantised(form, level, qp, weights[scan[position]]);
      }
      // The two code tables end a block with different codes, so this must agree with the table
      // passed as ac below.
      bits.Put(tableOne ? "0110" : "10");
      const Stream stream(bits);
      const int32_t lastPos = std::max(position, 0);
      // MPEG-2 forms make the sum of the block odd by flipping the low bit of element 63. A lone 8
      // sums to 8, so element 63 becomes 1; a 7 already there would become 6. This has to follow
      // all other writes, since the sum covers the saturated coefficients and the DC.
      if (!IsMpeg1(form)) {
        int sum = 0;
        for (int16_t v : expected) sum += v;
        if (sum % 2 == 0) expected[63] ^= 1;
      }

      const Table& ac = tableOne ? one : zero;
      const Decoded d =
          Decode(form, stream, dcSizes.words, zero.words, ac.words, scan.data(), qp, weights.data(), &dcPred, dcShift);
      ASSERT_EQ(d.status, StatusOk);
      EXPECT_EQ(d.coeffs, expected);
      // MPEG-2 inter reports 1 when the only coefficient is at position 0; the other forms report
      // 0 for that position.
      EXPECT_EQ(d.lastPos, form == Form::kMpeg2Inter && lastPos == 0 ? 1 : lastPos);
      EXPECT_EQ(d.consumed, bits.text.size());
      if (IsIntra(form)) {
        EXPECT_EQ(dcPred, expectedPred);
      }
    }
  }
}

// The level after an escape takes one byte when it fits, read as signed: 0x81 is -127. A first
// byte of 0x00 or 0x80 announces a second byte, so 0x00FF is 255 and 0x8001 is 1 - 256 = -255.
TEST(ReconstructDCTBlock, Mpeg1EscapesTakeOneOrTwoLevelBytes) {
  const Table zero = CoefficientTable(kTableZero);
  std::array<int32_t, 64> scan;
  for (int i = 0; i < 64; ++i) scan[i] = i;
  std::array<int16_t, 64> weights;
  // With qp 1, weight 16 cancels the MPEG-1 divisor, so level 255 comes out as 2 * 255 + 1 = 511.
  weights.fill(16);
  struct Case {
    uint32_t bytes;
    int byteCount, level;
  } cases[] = {{0x8001, 2, -255}, {0x00FF, 2, 255}, {0x81, 1, -127}, {0x7F, 1, 127}};
  for (const Case& c : cases) {
    Bits bits;
    bits.Put("000001");
    // The run follows the escape code in 6 bits. A run of 5 from the start of an inter block lands
    // on position 5.
    bits.Put(5, 6);
    bits.Put(c.bytes, 8 * c.byteCount);
    bits.Put("10");
    const Stream stream(bits);
    const Decoded d =
        Decode(Form::kMpeg1Inter, stream, nullptr, zero.words, zero.words, scan.data(), 1, weights.data(), nullptr, 0);
    ASSERT_EQ(d.status, StatusOk);
    EXPECT_EQ(d.lastPos, 5);
    EXPECT_EQ(d.coeffs[5], Dequantised(Form::kMpeg1Inter, c.level, 1, 16));
  }
}

// QP and the weights are not checked: products beyond 32 bits wrap, as the rules' 32-bit arithmetic does.
TEST(ReconstructDCTBlock, LargeQuantiserScalesWrapIn32Bits) {
  const Table zero = CoefficientTable(kTableZero), dcSizes = DcSizeTable(12);
  std::array<int32_t, 64> scan;
  for (int i = 0; i < 64; ++i) scan[i] = i;
  std::array<int16_t, 64> weights;
  weights.fill(255);
  for (Form form : {Form::kMpeg1Intra, Form::kMpeg2Intra, Form::kMpeg1Inter, Form::kMpeg2Inter}) {
    // With qp 1 << 20 the product can even change sign: for MPEG-1 inter, -511 * 255 = -130305,
    // and that times 2^20 wraps to 767 * 2^20, so the result saturates at 2047 and not at -2048.
    for (int qp : {1 << 20, 2147483647, -123456789}) {
      const int level = IsMpeg1(form) ? -255 : 2047;
      Bits bits;
      if (IsIntra(form)) bits.Put(kDcSizeLuma[0]);
      PutCoefficient(bits, kTableZero, form, 2, level, true);
      bits.Put("10");
      const Stream stream(bits);
      int16_t dcPred = 0;
      const Decoded d =
          Decode(form, stream, dcSizes.words, zero.words, zero.words, scan.data(), qp, weights.data(), &dcPred, 0);
      ASSERT_EQ(d.status, StatusOk) << int(form) << " " << qp;
      // The run of 2 counts from the DC in intra blocks and from before position 0 in inter
      // blocks.
      const int position = IsIntra(form) ? 3 : 2;
      EXPECT_EQ(d.coeffs[position], Dequantised(form, level, qp, 255)) << int(form) << " " << qp;
    }
  }
}

// Scan entries use their low 6 bits: entries with higher bits set place every coefficient as their low bits
// do, inside the block.
TEST(ReconstructDCTBlock, ScanEntriesUseTheirLowSixBits) {
  const Table zero = CoefficientTable(kTableZero), dcSizes = DcSizeTable(12);
  std::array<int32_t, 64> scan, wide;
  // Every third entry has all bits above the low six set and is negative, the others have one
  // higher bit set: entry 3 is 60 | -64 = -4 and entry 1 is 62 | 128 = 190, whose low six bits are
  // still 60 and 62.
  for (int i = 0; i < 64; ++i) scan[i] = 63 - i, wide[i] = (63 - i) | (i % 3 ? 64 << i % 20 : -64);
  std::array<int16_t, 64> weights;
  weights.fill(16);
  for (Form form : {Form::kMpeg1Intra, Form::kMpeg2Intra, Form::kMpeg1Inter, Form::kMpeg2Inter}) {
    Bits bits;
    if (IsIntra(form)) bits.Put(kDcSizeLuma[0]);
    // The runs add up to 19, so the 20 coefficients end at position 38 for inter and 39 for intra,
    // inside the block.
    for (int i = 0; i < 20; ++i) PutCoefficient(bits, kTableZero, form, i % 3, 1 + i % 5, i == 0);
    bits.Put("10");
    const Stream stream(bits);
    int16_t dcPred = 0;
    const Decoded plain =
        Decode(form, stream, dcSizes.words, zero.words, zero.words, scan.data(), 3, weights.data(), &dcPred, 0);
    // Both decodes must start from the same predictor for their blocks to be comparable.
    dcPred = 0;
    const Decoded masked =
        Decode(form, stream, dcSizes.words, zero.words, zero.words, wide.data(), 3, weights.data(), &dcPred, 0);
    ASSERT_EQ(plain.status, StatusOk) << int(form);
    ASSERT_EQ(masked.status, StatusOk) << int(form);
    EXPECT_EQ(masked.coeffs, plain.coeffs) << int(form);
  }
}

// A run past position 63 fails with what was decoded before it in place and the last position untouched.
TEST(ReconstructDCTBlock, APositionPast63IsABadCode) {
  const Table zero = CoefficientTable(kTableZero), dcSizes = DcSizeTable(12);
  std::array<int32_t, 64> scan;
  for (int i = 0; i < 64; ++i) scan[i] = i;
  std::array<int16_t, 64> weights;
  weights.fill(16);
  for (Form form : {Form::kMpeg1Intra, Form::kMpeg2Intra, Form::kMpeg1Inter, Form::kMpeg2Inter}) {
    Bits bits;
    if (IsIntra(form)) bits.Put(kDcSizeLuma[0]);
    PutCoefficient(bits, kTableZero, form, 0, 3, true);    // position 0 (inter) or 1 (intra)
    PutCoefficient(bits, kTableZero, form, 63, 1, false);  // past the end
    const Stream stream(bits);
    // For MPEG-2 intra the DC of 40 and the coefficient of 6 sum to an even number, so the zero
    // expected in element 63 below also shows that a failed block gets no parity change.
    int16_t dcPred = 40;
    const Decoded d =
        Decode(form, stream, dcSizes.words, zero.words, zero.words, scan.data(), 2, weights.data(), &dcPred, 0);
    EXPECT_EQ(d.status, StatusBadCode) << int(form);
    EXPECT_EQ(d.lastPos, -99);
    const int first = IsIntra(form) ? 1 : 0;
    EXPECT_EQ(d.coeffs[first], Dequantised(form, 3, 2, 16));
    for (int k = first + 1; k < 64; ++k) ASSERT_EQ(d.coeffs[k], 0);
    // The code that runs past the end counts as consumed too.
    EXPECT_EQ(d.consumed, bits.text.size());
  }
}

TEST(ReconstructDCTBlock, AnInvalidDcSizeLeavesThePredictor) {
  const Table zero = CoefficientTable(kTableZero), fewSizes = DcSizeTable(9);  // no code for sizes 9..11
  std::array<int32_t, 64> scan{};
  std::array<int16_t, 64> weights{};
  Bits bits;
  bits.Put("111111111");
  // Pads the nine bits above to a full 32-bit word.
  bits.Put(0, 23);
  const Stream stream(bits);
  std::vector<size_t> consumed;
  for (Form form : {Form::kMpeg1Intra, Form::kMpeg2Intra}) {
    // The failure comes before the first write, so 77 must survive and the zeroed block must stay
    // zero.
    int16_t dcPred = 77;
    const Decoded d =
        Decode(form, stream, fewSizes.words, nullptr, zero.words, scan.data(), 2, weights.data(), &dcPred, 0);
    EXPECT_EQ(d.status, StatusBadCode);
    EXPECT_EQ(dcPred, 77);
    EXPECT_EQ(d.coeffs[0], 0);
    consumed.push_back(d.consumed);
  }
  // Both forms leave every bit that the size lookup looked at consumed, as the single-code decoder does.
  EXPECT_EQ(consumed[1], consumed[0]);
}

TEST(ReconstructDCTBlock, NullPointers) {
  uint32_t words[2] = {};
  const uint32_t* word = words;
  const uint32_t* none = nullptr;
  int32_t bitPos = 31, table[4] = {1}, scan[64] = {}, lastPos;
  int16_t weights[64] = {}, coeffs[64], pred = 0;
  // The address passed is valid but the word pointer it holds is null, which is refused as well.
  EXPECT_EQ(
      zeliReconstructDCTBlockIntra_MPEG1_32s(&none, &bitPos, table, table, scan, 1, weights, &pred, coeffs, &lastPos),
      StatusNullPointer);
  EXPECT_EQ(zeliReconstructDCTBlockIntra_MPEG2_32s(&word, &bitPos, table, table, scan, 1, nullptr, &pred, 0, coeffs,
                                                   &lastPos),
            StatusNullPointer);
  EXPECT_EQ(zeliReconstructDCTBlock_MPEG1_32s(&word, &bitPos, table, table, scan, 1, nullptr, coeffs, &lastPos),
            StatusNullPointer);
  // The scan is the pointer under test here and the bit offset in the next call. The weights are
  // null in both, yet the offset test below gets StatusBadMode from this form with null weights.
  EXPECT_EQ(zeliReconstructDCTBlock_MPEG2_32s(&word, &bitPos, table, table, nullptr, 1, nullptr, coeffs, &lastPos),
            StatusNullPointer);
  EXPECT_EQ(zeliReconstructDCTBlock_MPEG2_32s(&word, nullptr, table, table, scan, 1, nullptr, coeffs, &lastPos),
            StatusNullPointer);
}

// An offset outside 0..31 names no bit: refused before anything is read or written.
TEST(ReconstructDCTBlock, BitOffsetOutsideTheWord) {
  uint32_t words[2] = {};
  int32_t table[4] = {1}, scan[64] = {}, lastPos = -5;
  int16_t weights[64] = {}, coeffs[64], pred = 7;
  for (int32_t offset : {32, -1, INT32_MIN, INT32_MAX}) {
    const uint32_t* word = words;
    int32_t bitPos = offset;
    // Marker values in the block, the predictor and the last position reveal any write. The four
    // calls share this state, so one check after them covers them all.
    std::fill(std::begin(coeffs), std::end(coeffs), int16_t(-3));
    EXPECT_EQ(
        zeliReconstructDCTBlockIntra_MPEG1_32s(&word, &bitPos, table, table, scan, 1, weights, &pred, coeffs, &lastPos),
        StatusBadMode);
    EXPECT_EQ(zeliReconstructDCTBlockIntra_MPEG2_32s(&word, &bitPos, table, table, scan, 1, weights, &pred, 0, coeffs,
                                                     &lastPos),
              StatusBadMode);
    EXPECT_EQ(zeliReconstructDCTBlock_MPEG1_32s(&word, &bitPos, table, table, scan, 1, weights, coeffs, &lastPos),
              StatusBadMode);
    EXPECT_EQ(zeliReconstructDCTBlock_MPEG2_32s(&word, &bitPos, table, table, scan, 1, nullptr, coeffs, &lastPos),
              StatusBadMode);
    EXPECT_EQ(word, words);
    EXPECT_EQ(bitPos, offset);
    EXPECT_EQ(pred, 7);
    EXPECT_EQ(lastPos, -5);
    for (int16_t c : coeffs) EXPECT_EQ(c, -3);
  }
}

}  // namespace
