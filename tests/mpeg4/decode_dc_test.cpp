// The intra DC decoders: hand-worked codes, their failures, and round trips with the DC encoders.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include "coeff_bits.hpp"
#include "support/guarded.hpp"

namespace {

// One DC code with the value and position expected after it. Any nonzero chroma above 0 selects
// the chrominance codes, which the case with 7 checks.
struct DcCase {
  const char* name;
  int chroma;  // -1: the H.263 DC
  const char* bits;
  ZelStatus status;
  // A failure does not always leave it untouched: when only the marker bit is wrong, the value has
  // already been stored.
  int value;     // written; kUntouched when not
  int consumed;  // bits; 0 when the position stays
};

// 4660, beyond the 4095 that the longest codes reach, so it cannot be mistaken for a decoded
// value.
constexpr int kUntouched = 0x1234;

// An MPEG-4 code gives a size and then that many bits. A leading 1 means the bits are the value,
// so 101 is 5; a leading 0 means 2^size - 1 is subtracted, so 00 is 0 - 3 = -3 and 011111111111 is
// 2047 - 4095 = -2048. Sizes above 8 end with a marker bit, which makes size 12 in luminance 11 +
// 12 + 1 = 24 bits.
TEST(DecodeDc, HandWorkedCodes) {
  const DcCase cases[] = {
      {"luminance 011 is 0", 0, "011", StatusOk, 0, 3},
      {"luminance size 2, 00 is -3", 0, "10 00", StatusOk, -3, 4},
      {"luminance size 1, 0 is -1", 0, "11 0", StatusOk, -1, 3},
      {"chrominance size 3, 101 is 5", 1, "001 101", StatusOk, 5, 6},
      {"chrominance size 9 with its marker", 7, "000000001 100000000 1", StatusOk, 256, 19},
      {"chrominance size 9, marker 0", 1, "000000001 100000000 0", StatusBadCoefficientCode, 256, 0},
      {"luminance size 12", 0, "00000000001 011111111111 1", StatusOk, -2048, 24},
      {"luminance, eleven zeros", 0, "00000000000 1", StatusBadCoefficientCode, kUntouched, 0},
      {"chrominance, twelve zeros", 1, "000000000000 1", StatusBadCoefficientCode, kUntouched, 0},
      {"h263 255 is 128", -1, "11111111", StatusOk, 128, 8},
      {"h263 10", -1, "00001010", StatusOk, 10, 8},
      {"h263 0", -1, "00000000", StatusBadCoefficientCode, kUntouched, 0},
      {"h263 128", -1, "10000000", StatusBadCoefficientCode, kUntouched, 0},
  };
  for (const DcCase& c : cases) {
    for (int offset : {0, 5, 7}) {
      SCOPED_TRACE(testing::Message() << c.name << " at offset " << offset);
      const auto bytes = ct::Bytes(c.bits, offset);
      zt::Guarded<uint8_t> stream(bytes.size() + 4);
      std::copy(bytes.begin(), bytes.end(), stream.begin());
      for (size_t i = bytes.size(); i < stream.size(); ++i) stream[i] = 0xFF;
      const uint8_t* p = stream.data();
      int32_t bitPos = offset;
      int16_t value = kUntouched;
      const ZelStatus s = c.chroma < 0 ? zeliDecodeDCIntra_H263_1u16s(&p, &bitPos, &value)
                                       : zeliDecodeDCIntra_MPEG4_1u16s(&p, &bitPos, &value, c.chroma);
      ASSERT_EQ(s, c.status);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(int(p - stream.data()) * 8 + bitPos - offset, c.consumed);
    }
  }
}

// Encodes and decodes every value of up to 12 bits in both MPEG-4 tables, then the H.263 values 1
// to 254. The reader has to stop exactly where the writer did.
TEST(DecodeDc, EncodersRoundTrip) {
  for (int chroma : {0, 1}) {
    for (int value = -4095; value <= 4095; ++value) {
      uint8_t bytes[12] = {};
      uint8_t* w = bytes;
      // Varies the start with the value. The mask keeps it in 0..7 for negative values as well,
      // where % would give a negative offset.
      int32_t offset = (value & 7);
      const int32_t start = offset;
      ASSERT_EQ(zeliEncodeDCIntra_MPEG4_16s1u(int16_t(value), &w, &offset, chroma), StatusOk);
      const uint8_t* r = bytes;
      int32_t readOffset = start;
      int16_t decoded;
      ASSERT_EQ(zeliDecodeDCIntra_MPEG4_1u16s(&r, &readOffset, &decoded, chroma), StatusOk) << value;
      ASSERT_EQ(decoded, value);
      ASSERT_EQ(r, w);
      ASSERT_EQ(readOffset, offset);
    }
  }
  // Includes 128, whose plain code 10000000 the decoder refuses; the round trip holds only if the
  // encoder writes 11111111 for it.
  for (int value = 1; value <= 254; ++value) {
    uint8_t bytes[8] = {};
    uint8_t* w = bytes;
    int32_t offset = value % 8;
    ASSERT_EQ(zeliEncodeDCIntra_H263_16s1u(int16_t(value), &w, &offset), StatusOk);
    const uint8_t* r = bytes;
    int32_t readOffset = value % 8;
    int16_t decoded;
    ASSERT_EQ(zeliDecodeDCIntra_H263_1u16s(&r, &readOffset, &decoded), StatusOk);
    ASSERT_EQ(decoded, value == 255 ? 128 : value);
    ASSERT_EQ(r, w);
  }
}

}  // namespace
