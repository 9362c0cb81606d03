// Hand-worked encodes: the codes and escape modes each encoder chooses, the blocks it ends early or refuses,
// and the DC encoders.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <functional>
#include <map>
#include <vector>

#include "coeff_bits.hpp"

namespace {

using Encode = std::function<ZelStatus(const int16_t*, uint8_t**, int32_t*)>;

struct Case {
  const char* name;
  Encode encode;
  std::map<int, int> entries;  // raster index: level
  const char* bits;            // what is written; empty with a failure
  ZelStatus status = StatusOk;
};

Encode Mpeg4Inter(int count, int reversible = 0, int scan = 0) {
  return [=](const int16_t* b, uint8_t** s, int32_t* o) {
    return zeliEncodeCoeffsInter_MPEG4_16s1u(b, s, o, count, reversible, scan);
  };
}
Encode Mpeg4Intra(int count, int apart, int reversible = 0) {
  return [=](const int16_t* b, uint8_t** s, int32_t* o) {
    return zeliEncodeCoeffsIntra_MPEG4_16s1u(b, s, o, count, reversible, apart, 0);
  };
}
Encode Mpeg4Dc(int value, int chroma) {
  return [=](const int16_t*, uint8_t** s, int32_t* o) {
    return zeliEncodeDCIntra_MPEG4_16s1u(int16_t(value), s, o, chroma);
  };
}
Encode H263Inter(int count, int mq) {
  return [=](const int16_t* b, uint8_t** s, int32_t* o) {
    return zeliEncodeCoeffsInter_H263_16s1u(b, s, o, count, mq, 0);
  };
}
Encode H263Intra(int count, int advanced) {
  return [=](const int16_t* b, uint8_t** s, int32_t* o) {
    return zeliEncodeCoeffsIntra_H263_16s1u(b, s, o, count, advanced, 0, 0);
  };
}
Encode H263Dc(int value) {
  return [=](const int16_t*, uint8_t** s, int32_t* o) { return zeliEncodeDCIntra_H263_16s1u(int16_t(value), s, o); };
}
Encode H261(bool intra, int count, int scan = 0) {
  return [=](const int16_t* b, uint8_t** s, int32_t* o) {
    return intra ? zeliEncodeCoeffsIntra_H261_16s1u(b, s, o, count, scan)
                 : zeliEncodeCoeffsInter_H261_16s1u(b, s, o, count, scan);
  };
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"mpeg4 inter 1", Mpeg4Inter(1), {{0, 1}}, "0111 0"},
      {"mpeg4 inter 13 takes mode 1", Mpeg4Inter(2), {{0, 13}, {1, 1}}, "0000011 0 10 0  0111 0"},
      {"mpeg4 inter run 30 takes mode 2", Mpeg4Inter(2), {{21, 1}, {28, -1}}, "0000011 10 01101 0  0111 1"},
      {"mpeg4 inter 50 takes mode 3", Mpeg4Inter(2), {{0, 50}, {1, 1}}, "0000011 11 0 000000 1 000000110010 1  0111 0"},
      {"mpeg4 inter -50", Mpeg4Inter(1), {{0, -50}}, "0000011 11 1 000000 1 111111001110 1"},
      {"mpeg4 intra 13 after run 1", Mpeg4Intra(1, 1), {{0, 99}, {8, 13}}, "0000011 11 1 000001 1 000000001101 1"},
      {"mpeg4 intra mode 1", Mpeg4Intra(2, 0), {{0, 28}, {1, 1}}, "0000011 0 10 0 0111 0"},
      {"mpeg4 reversible escape", Mpeg4Inter(1, 1), {{0, -300}}, "00001 1 000000 1 00100101100 1 0000 1"},
      {"mpeg4 no scan", Mpeg4Inter(1, 0, -1), {{2, 1}}, "001110 0"},
      {"mpeg4 scan 2 is zigzag for inter", Mpeg4Inter(1, 0, 2), {{8, 1}}, "001110 0"},
      // A count above the block's nonzero levels: the block is coded completely, its last level marked last.
      {"mpeg4 count above the block", Mpeg4Inter(3), {{0, 1}}, "0111 0"},
      {"mpeg4 reversible count above the block", Mpeg4Inter(5, 1), {{0, 1}, {1, -1}}, "110 0 1011 1"},
      {"mpeg4 intra count above the block", Mpeg4Intra(9, 1), {{0, 5}, {1, 1}}, "0111 0"},
      {"mpeg4 no level", Mpeg4Inter(2), {}, "", StatusOutOfRange},
      {"mpeg4 reversible no level", Mpeg4Inter(2, 1), {}, "", StatusOutOfRange},
      {"mpeg4 dc apart, only the dc", Mpeg4Intra(1, 1), {{0, 5}}, "", StatusOutOfRange},
      {"mpeg4 dc apart, count 64", Mpeg4Intra(64, 1), {{1, 1}}, "", StatusOutOfRange},
      {"mpeg4 count 0", Mpeg4Inter(0), {{1, 1}}, "", StatusOutOfRange},
      {"mpeg4 count 65", Mpeg4Inter(65), {{1, 1}}, "", StatusOutOfRange},
      {"dc luminance 0", Mpeg4Dc(0, 0), {}, "011"},
      {"dc chrominance -3", Mpeg4Dc(-3, 1), {}, "01 00"},
      {"dc chromaBlock 2 is luminance", Mpeg4Dc(-3, 2), {}, "10 00"},
      {"dc luminance 300", Mpeg4Dc(300, 0), {}, "00000001 100101100 1"},
      {"dc beyond 4095", Mpeg4Dc(5000, 0), {}, "00000000001 111111111111 1"},
      {"dc below -4095", Mpeg4Dc(-32768, 1), {}, "000000000001 000000000000 1"},
      {"h263 inter -1", H263Inter(1, 0), {{0, -1}}, "0111 1"},
      {"h263 13 escapes", H263Inter(2, 0), {{0, 13}, {1, 1}}, "0000011 0 000000 00001101  0111 0"},
      {"h263 extended -200", H263Inter(1, 1), {{8, -200}}, "0000011 1 000010 10000000 11000 111001"},
      {"h263 -127 plain", H263Inter(1, 0), {{0, -127}}, "0000011 1 000000 10000001"},
      {"h263 intra skips the dc", H263Intra(1, 0), {{0, 50}, {1, 1}}, "0111 0"},
      {"h263 advanced intra 2", H263Intra(1, 1), {{0, 2}}, "001100 0"},
      {"h263 count above the block", H263Intra(4, 0), {{0, 50}, {8, -3}}, "0000011 1 000001 11111101"},
      {"h263 no level", H263Inter(1, 0), {}, "", StatusOutOfRange},
      {"h263 dc 128", H263Dc(128), {}, "11111111"},
      {"h263 dc 64", H263Dc(64), {}, "01000000"},
      {"h261 inter -1", H261(false, 1), {{0, -1}}, "11 10"},
      {"h261 inter, level at 1", H261(false, 1), {{1, 1}}, "011 0 10"},
      {"h261 inter opens with 3", H261(false, 2), {{0, 3}, {1, 1}}, "00101 0 11 0 10"},
      {"h261 inter 20 escapes", H261(false, 1), {{0, -20}}, "000001 000000 11101100 10"},
      {"h261 run 1 level 6 escapes", H261(false, 2), {{0, 1}, {8, 6}}, "10 000001 000001 00000110 10"},
      {"h261 run 1 level 7 escapes", H261(false, 2), {{0, 1}, {8, -7}}, "10 000001 000001 11111001 10"},
      {"h261 run 2 level 5 escapes", H261(false, 2), {{0, 1}, {16, 5}}, "10 000001 000010 00000101 10"},
      {"h261 run 1 level 5 has a code", H261(false, 2), {{0, 1}, {8, 5}}, "10 000000011011 0 10"},
      {"h261 intra dc 128", H261(true, 1), {{0, 128}}, "11111111 10"},
      {"h261 intra dc and a level", H261(true, 2), {{0, 10}, {2, 1}}, "00001010 00110 0 10"},
      {"h261 no scan", H261(false, 1, -1), {{2, 1}}, "0101 0 10"},
      {"h261 zigzag", H261(false, 1, 5), {{2, 1}}, "000111 0 10"},
      {"h261 count above the block", H261(false, 7), {{0, 1}}, "10 10"},
      {"h261 count 65", H261(false, 65), {{0, 1}}, "", StatusOutOfRange},
  };
  return cases;
}

TEST(EncodeCases, HandWorkedCodes) {
  for (const Case& c : Cases()) {
    for (int offset : {0, 3, 6}) {
      SCOPED_TRACE(testing::Message() << c.name << " at offset " << offset);
      int16_t block[64] = {};
      for (const auto& [index, level] : c.entries) block[index] = int16_t(level);
      std::vector<uint8_t> stream(80, 0xA5);
      uint8_t* p = stream.data();
      int32_t bitPos = offset;
      ASSERT_EQ(c.encode(block, &p, &bitPos), c.status);
      const std::string expected = ct::Clean(c.bits);
      EXPECT_EQ(int(p - stream.data()) * 8 + bitPos - offset, int(expected.size()));
      if (c.status != StatusOk) {
        EXPECT_EQ(stream, std::vector<uint8_t>(80, 0xA5)) << "nothing written";
        continue;
      }
      EXPECT_EQ(ct::Bits(stream.data(), offset, int(expected.size())), expected);
      EXPECT_EQ(ct::Bits(stream.data(), 0, offset), ct::Bits(std::vector<uint8_t>{0xA5}.data(), 0, offset));
      const int end = offset + int(expected.size());
      EXPECT_EQ(ct::Bits(stream.data(), end, (8 - end % 8) % 8), std::string(size_t((8 - end % 8) % 8), '0'));
      EXPECT_EQ(stream[size_t((end + 7) / 8)], 0xA5) << "the byte after the last is untouched";
    }
  }
}

}  // namespace
