// Hand-worked streams for every decoder: codes, escape modes, starts, failures and where the position ends.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <functional>
#include <map>
#include <vector>

#include "coeff_bits.hpp"
#include "support/guarded.hpp"

namespace {

using Decode = std::function<ZelStatus(const uint8_t**, int32_t*, int16_t*, int32_t*)>;

// One stream and everything the decoder must leave behind: status, all 64 entries, last index and
// position. For a successful case, consumed equals the number of digits in bits; the spaces there
// only separate the fields.
struct Case {
  const char* name;
  Decode decode;
  const char* bits;
  ZelStatus status;
  std::map<int, int> entries;  // the nonzero entries expected (raster index: value); the rest 0
  // Checked on failure too, and the decoders differ. With a value at index 0 and then a run of 63,
  // MPEG-4 reports 64, the index that was passed, while H.263 reports 0, the last one stored. It
  // is -1 where the first code already fails.
  int lastIndex;
  int consumed;  // bits the position moves on; -1: unchanged
};

// The test puts it in entry 0 before each call. A case that lists {0, kDc} says that the decoder
// leaves the entry alone; otherwise it must be overwritten or cleared.
constexpr int kDc = 77;  // the caller's entry 0, for decoders that keep it
constexpr int kUnchanged = -1;

// These helpers bind the mode arguments and return the common signature. They capture by value
// because the function outlives the helper's parameters. With apart set, decoding starts at index
// 1 and the DC stays; without it, entry 0 belongs to the decoder.
Decode Mpeg4Intra(int reversible, int apart, int scan) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, reversible, apart, scan);
  };
}
// The variable-length mode 3 escape takes 7 + 2 + 1 + 6 + 1 + 12 + 1 = 30 bits: escape, mode,
// last, run, marker, level, marker. Level 0 is accepted here and only moves the index on, so run 3
// ends at last index 3 with an empty block; the intra decoder refuses it. In the mode 2 case the
// run becomes 29, so the -1 lands on raster entry 14 in zigzag order.
Decode Mpeg4Inter(int reversible, int scan) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, reversible, scan);
  };
}
// With mq 0 the escape level 10000000 is an error. With mq 1 it announces eleven more bits, the
// low five first and then the high six: 00001 111110 is put together as 11111000001, which is -63.
// Such a code takes 7 + 1 + 6 + 8 + 5 + 6 = 33 bits.
Decode H263Inter(int mq, int scan = 0) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliDecodeCoeffsInter_H263_1u16s(s, o, b, l, mq, scan);
  };
}
// Without advanced coding the AC codes start at index 1 and the caller's DC stays, even when a
// later code fails. With it, entry 0 is coded like the others.
Decode H263Intra(int advanced, int mq) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliDecodeCoeffsIntra_H263_1u16s(s, o, b, l, advanced, mq, 0);
  };
}
// A level becomes qp * (2 * level + 1), less 1 when qp is even, with the sign put back: level 1 at
// qp 5 gives 15. Level 100 at qp 31 gives 6231, which clamps to 2047 with mq 0 and is kept with mq
// 1.
Decode H263ReconstructInter(int qp, int mq) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliReconstructCoeffsInter_H263_1u16s(s, o, b, l, qp, mq);
  };
}
// Without advanced coding the stream opens with an 8-bit DC, scaled by 8: 10 gives 80, and the
// code 255 stands for 128 and gives 1024. The AC level 1 at qp 4 gives 4 * 3 - 1 = 11. With
// advanced coding each level is just multiplied by 2 * qp, so -2 at qp 3 gives -12.
Decode H263ReconstructIntra(int acCoded, int qp, int advanced, int scan) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return zeliReconstructCoeffsIntra_H263_1u16s(s, o, b, l, acCoded, qp, advanced, scan, 0);
  };
}
// As the first code of an inter block, 1 and a sign bit mean level 1 with run 0; later on, 10 ends
// the block. So "1 0 10" is one value and the end, 4 bits. Scan 0 is zigzag and -1 keeps the coded
// order, which puts index 2 at raster entry 8 or 2.
Decode H261(bool intra, int scan) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return intra ? zeliDecodeCoeffsIntra_H261_1u16s(s, o, b, l, scan)
                 : zeliDecodeCoeffsInter_H261_1u16s(s, o, b, l, scan);
  };
}
// The same rule as for H.263, clamped: level 1 at qp 8 gives 8 * 3 - 1 = 23, and level 100 gives
// 1607. The intra DC is scaled by 8 instead, and its code 0 is refused.
Decode H261Reconstruct(bool intra, int qp) {
  return [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
    return intra ? zeliReconstructCoeffsIntra_H261_1u16s(s, o, b, l, qp)
                 : zeliReconstructCoeffsInter_H261_1u16s(s, o, b, l, qp);
  };
}

// Built on the first call and kept, so the reference stays valid. The failing cases also list the
// values stored before the bad code, because decoders leave them in the block.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // MPEG-4 variable-length codes.
      {"inter 0111s", Mpeg4Inter(0, 0), "0111 0", StatusOk, {{0, 1}}, 0, 5},
      {"intra dc apart lands at 1", Mpeg4Intra(0, 1, 0), "0111 1", StatusOk, {{0, kDc}, {1, -1}}, 1, 5},
      {"intra mode 1 adds lmax",
       Mpeg4Intra(0, 0, 0),
       "0000011 0 0010110 0  0111 0",
       StatusOk,
       {{1, 13}, {8, 1}},
       2,
       21},
      {"inter mode 2 adds rmax + 1",
       Mpeg4Inter(0, 0),
       "0000011 10 1110 1  0111 0",
       StatusOk,
       {{14, -1}, {21, 1}},
       30,
       19},
      {"inter mode 3 level 0", Mpeg4Inter(0, 0), "0000011 11 1 000011 1 000000000000 1", StatusOk, {}, 3, 30},
      {"intra mode 3 level 0",
       Mpeg4Intra(0, 0, 0),
       "0000011 11 1 000011 1 000000000000 1",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"inter mode 3 -2048",
       Mpeg4Inter(0, 0),
       "0000011 11 1 000000 1 100000000000 1",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"inter mode 3 level 2047",
       Mpeg4Inter(0, 0),
       "0000011 11 1 000000 1 011111111111 1",
       StatusOk,
       {{0, 2047}},
       0,
       30},
      {"mode 3 first marker 0",
       Mpeg4Inter(0, 0),
       "10 0 0000011 11 1 000000 0 000000000101 1",
       StatusBadCoefficientCode,
       {{0, 1}},
       0,
       kUnchanged},
      {"mode 3 second marker 0",
       Mpeg4Inter(0, 0),
       "0000011 11 1 000000 1 000000000101 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"mode 1 then the escape",
       Mpeg4Intra(0, 0, 0),
       "0000011 0 0000011 0 0111 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"mode 2 then the escape",
       Mpeg4Inter(0, 0),
       "0000011 10 0000011 0 0111 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"run to 64 reports 64",
       Mpeg4Inter(0, 0),
       "10 0  0000011 11 1 111111 1 000000000001 1",
       StatusBadCoefficientCode,
       {{0, 1}},
       64,
       kUnchanged},
      {"nine zeros", Mpeg4Inter(0, 0), "000000000 111", StatusBadCoefficientCode, {}, -1, kUnchanged},
      {"inter no scan", Mpeg4Inter(0, 2), "110 0 0111 1", StatusOk, {{1, 1}, {2, -1}}, 2, 9},
      {"inter zigzag", Mpeg4Inter(0, 0), "110 0 0111 1", StatusOk, {{1, 1}, {8, -1}}, 2, 9},
      {"intra alternate horizontal", Mpeg4Intra(0, 0, 2), "1110 0 0111 0", StatusOk, {{1, 1}, {2, 1}}, 2, 10},
      // Reversible codes, forward.
      {"reversible inter 1011s", Mpeg4Inter(1, 0), "1011 0", StatusOk, {{0, 1}}, 0, 5},
      {"reversible escape, negative",
       Mpeg4Inter(1, 0),
       "00001 1 000000 1 00000000101 1 0000 1",
       StatusOk,
       {{0, -5}},
       0,
       30},
      {"reversible escape, bad tail",
       Mpeg4Inter(1, 0),
       "00001 1 000000 1 00000000101 1 0001 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"reversible escape, level 0",
       Mpeg4Inter(1, 0),
       "00001 1 000000 1 00000000000 1 0000 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"reversible escape, marker 0",
       Mpeg4Intra(1, 0, 0),
       "00001 1 000000 0 00000000011 1 0000 0",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      // H.263.
      {"h263 inter 0111s", H263Inter(0), "0111 0", StatusOk, {{0, 1}}, 0, 5},
      {"h263 intra keeps the dc", H263Intra(0, 0), "10 0 0111 0", StatusOk, {{0, kDc}, {1, 1}, {8, 1}}, 2, 8},
      {"h263 advanced intra", H263Intra(1, 0), "110 1 0111 0", StatusOk, {{0, -2}, {1, 1}}, 1, 9},
      {"h263 escape -128 plain",
       H263Inter(0),
       "0000011 1 000000 10000000",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"h263 escape level 0", H263Inter(1), "0000011 1 000000 00000000", StatusBadCoefficientCode, {}, -1, kUnchanged},
      {"h263 extended -63", H263Inter(1), "0000011 1 000000 10000000 00001 111110", StatusOk, {{0, -63}}, 0, 33},
      {"h263 extended 1023", H263Inter(1), "0000011 1 000000 10000000 11111 011111", StatusOk, {{0, 1023}}, 0, 33},
      {"h263 extended 5", H263Inter(1), "0000011 1 000000 10000000 00101 000000", StatusOk, {{0, 5}}, 0, 33},
      {"h263 run to 64 reports the last stored",
       H263Inter(0),
       "10 0 0000011 1 111111 00000001",
       StatusBadCoefficientCode,
       {{0, 1}},
       0,
       kUnchanged},
      {"h263 intra fails, the dc stays",
       H263Intra(0, 0),
       "10 0 000000000 1",
       StatusBadCoefficientCode,
       {{0, kDc}, {1, 1}},
       1,
       kUnchanged},
      {"h263 reconstruct qp 5", H263ReconstructInter(5, 0), "10 0 0111 1", StatusOk, {{0, 15}, {1, -15}}, 1, 8},
      {"h263 reconstruct clamps",
       H263ReconstructInter(31, 0),
       "0000011 1 000000 01100100",
       StatusOk,
       {{0, 2047}},
       0,
       22},
      {"h263 reconstruct modified",
       H263ReconstructInter(31, 1),
       "0000011 1 000000 01100100",
       StatusOk,
       {{0, 6231}},
       0,
       22},
      {"h263 reconstruct intra dc 255",
       H263ReconstructIntra(1, 4, 0, 0),
       "11111111 0111 0",
       StatusOk,
       {{0, 1024}, {1, 11}},
       1,
       13},
      {"h263 reconstruct intra dc 10",
       H263ReconstructIntra(1, 4, 0, 0),
       "00001010 0111 0",
       StatusOk,
       {{0, 80}, {1, 11}},
       1,
       13},
      {"h263 reconstruct advanced qp 3",
       H263ReconstructIntra(1, 3, 1, 5),
       "110 1 0111 0",
       StatusOk,
       {{0, -12}, {1, 6}},
       1,
       9},
      // H.261.
      {"h261 inter 1s", H261(false, 0), "1 0 10", StatusOk, {{0, 1}}, 0, 4},
      {"h261 inter opens with 011s", H261(false, 0), "011 1 10", StatusOk, {{1, -1}}, 1, 6},
      {"h261 after 1s, no scan", H261(false, -1), "1 1 011 0 10", StatusOk, {{0, -1}, {2, 1}}, 2, 8},
      {"h261 after 1s, zigzag", H261(false, 0), "1 1 011 0 10", StatusOk, {{0, -1}, {8, 1}}, 2, 8},
      {"h261 intra dc only", H261(true, 0), "00001010 10", StatusOk, {{0, 10}}, 0, 10},
      {"h261 intra dc 255", H261(true, 0), "11111111 10", StatusOk, {{0, 128}}, 0, 10},
      {"h261 escape run 63 after 0",
       H261(false, 0),
       "1 0 000001 111111 00000001 10",
       StatusBadCoefficientCode,
       {{0, 1}},
       0,
       kUnchanged},
      {"h261 escape level -128",
       H261(false, 0),
       "000001 000000 10000000 10",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
      {"h261 escape run 1 level 6", H261(false, 0), "000001 000001 00000110 10", StatusOk, {{1, 6}}, 1, 22},
      {"h261 reconstruct qp 8", H261Reconstruct(false, 8), "1 0 011 1 10", StatusOk, {{0, 23}, {8, -23}}, 2, 8},
      {"h261 reconstruct 100", H261Reconstruct(false, 8), "000001 000000 01100100 10", StatusOk, {{0, 1607}}, 0, 22},
      {"h261 reconstruct clamps",
       H261Reconstruct(false, 31),
       "000001 000000 01111111 10",
       StatusOk,
       {{0, 2047}},
       0,
       22},
      {"h261 reconstruct intra dc 255", H261Reconstruct(true, 8), "11111111 10", StatusOk, {{0, 1024}}, 0, 10},
      {"h261 reconstruct intra dc 0",
       H261Reconstruct(true, 8),
       "00000000 10",
       StatusBadCoefficientCode,
       {},
       -1,
       kUnchanged},
  };
  return cases;
}

TEST(DecodeCases, HandWorkedStreams) {
  for (const Case& c : Cases()) {
    // The same codes start at a byte boundary, inside a byte and on its last bit, so they straddle
    // the bytes differently each time.
    for (int offset : {0, 3, 7}) {
      SCOPED_TRACE(testing::Message() << c.name << " at offset " << offset);
      const auto bytes = ct::Bytes(c.bits, offset);
      // Leaves four zero bytes after the data, since a decoder may read ahead of the code it is
      // working on.
      zt::Guarded<uint8_t> stream(bytes.size() + 4);
      std::copy(bytes.begin(), bytes.end(), stream.begin());
      for (size_t i = bytes.size(); i < stream.size(); ++i) stream[i] = 0;
      // The fill is not a value any case expects, so entries that a decoder forgets to clear show
      // up, also after a failure.
      std::vector<int16_t> block(64, 0x3333);
      block[0] = kDc;
      const uint8_t* p = stream.data();
      // No case expects a last index of 99, so a decoder that never stores one is caught.
      int32_t bitPos = offset, lastIndex = 99;
      ASSERT_EQ(c.decode(&p, &bitPos, block.data(), &lastIndex), c.status);
      for (int i = 0; i < 64; ++i) {
        const auto e = c.entries.find(i);
        EXPECT_EQ(block[size_t(i)], e == c.entries.end() ? 0 : e->second) << "entry " << i;
      }
      EXPECT_EQ(lastIndex, c.lastIndex);
      // Turns the byte and bit movement into bits: from offset 7, a 5-bit code ends one byte on at
      // offset 4, and 8 + 4 - 7 = 5.
      const int moved = int(p - stream.data()) * 8 + bitPos - offset;
      EXPECT_EQ(moved, c.consumed == kUnchanged ? 0 : c.consumed);
    }
  }
}

}  // namespace
