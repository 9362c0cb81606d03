/*
 * Checks the 16-bit and 32-bit Exp-Golomb decoders against codes that the tests build themselves
 * or spell out bit by bit. PutExpGolomb appends a code to a bit writer, Reader copies the finished
 * words and holds the pointer and bit offset that a decoder advances, and SignedMapping gives the
 * value expected in signed mode. The tests compare both the value and the number of bits consumed,
 * so a Reader has to start exactly on the first bit of a code. The status test works on a plain
 * array and also checks what a failed call leaves unchanged.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/cavlc_tables.hpp"
#include "support/guarded.hpp"

namespace {

// ue(v) of codeNum: lz zeros, then codeNum + 1 in lz + 1 bits.
void PutExpGolomb(ct::BitWriter& out, uint32_t codeNum) {
  // The sum is made in 64 bits because codeNum 0xFFFFFFFF would otherwise wrap to 0, which has no
  // leading 1. For codeNum 4 the value is 5, so lz becomes 2 and the bits are 00 101.
  const uint64_t value = uint64_t(codeNum) + 1;
  int lz = 0;
  while ((value >> (lz + 1)) != 0) ++lz;
  out.Put(0, lz);
  // Only codeNum 0xFFFFFFFF gets here: its value 2^32 takes 33 bits, so the top bit goes out on
  // its own.
  if (lz + 1 > 32) {
    out.Put(uint32_t(value >> 32), lz + 1 - 32);
    out.Put(uint32_t(value), 32);
  } else {
    out.Put(uint32_t(value), lz + 1);
  }
}

// Odd codes are positive, even ones zero or negative: 1, 2, 3, 4 become 1, -1, 2, -2.
int64_t SignedMapping(uint32_t codeNum) {
  return codeNum & 1 ? int64_t((uint64_t(codeNum) + 1) >> 1) : -int64_t(codeNum >> 1);
}

struct Reader {
  explicit Reader(const ct::BitWriter& bits) : words(bits.Words().size()) {
    const auto w = bits.Words();
    for (size_t i = 0; i < w.size(); ++i) words[i] = w[i];
    at = words.data();
  }
  // bitPos counts down from 31, the top bit of a word, so 31 - bitPos bits of the current word are
  // used. One word on with bitPos 11 gives 32 + 20 = 52.
  size_t BitsRead() const { return size_t(at - words.data()) * 32 + size_t(31 - bitPos); }
  zt::Guarded<uint32_t> words;  // the data and the one word after it, then a guard page
  const uint32_t* at;
  int32_t bitPos = 31;
};

// Random codes of every length, one after another, read back by both forms with both mappings; the stream
// buffer ends one word after the last code.
TEST(ExpGolomb, RandomCodesOfEveryLength) {
  zt::Rng rng(21);
  for (int isSigned = 0; isSigned < 2; ++isSigned) {
    ct::BitWriter bits;
    std::vector<uint32_t> codeNums;
    std::vector<size_t> ends;
    for (int i = 0; i < 3000; ++i) {
      const int lz = int(rng.Shaped(0, 31));
      // A prefix of lz zeros covers codeNum 2^lz - 1 to 2^(lz + 1) - 2, for example 3 to 6 for lz
      // 2. At lz 31 the top is 2^32 - 2, which still fits uint32_t.
      const uint32_t codeNum = uint32_t((uint64_t(1) << lz) - 1 + uint64_t(rng.Uniform(0, (int64_t(1) << lz) - 1)));
      PutExpGolomb(bits, codeNum);
      codeNums.push_back(codeNum);
      ends.push_back(bits.Count());
    }
    Reader r16(bits), r32(bits);
    for (size_t i = 0; i < codeNums.size(); ++i) {
      const int64_t expected = isSigned ? SignedMapping(codeNums[i]) : int64_t(codeNums[i]);
      int16_t v16 = 0x5A5A;
      int32_t v32 = 0x5A5A;
      // Any nonzero flag has to select the signed mapping, not just 1; 0x10000 would be lost if it
      // were cut to 16 bits.
      ASSERT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&r16.at, &r16.bitPos, &v16, uint8_t(isSigned ? 0x80 : 0)), StatusOk);
      ASSERT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&r32.at, &r32.bitPos, &v32, isSigned ? 0x10000 : 0), StatusOk);
      // Values too wide for the output are expected modulo its size, so 65535 reads as -1 in 16
      // bits.
      EXPECT_EQ(v16, int16_t(uint16_t(expected))) << codeNums[i];
      EXPECT_EQ(v32, int32_t(uint32_t(expected))) << codeNums[i];
      // A wrong position would spoil the codes after it, so the test stops at the first mismatch.
      ASSERT_EQ(r16.BitsRead(), ends[i]);
      ASSERT_EQ(r32.BitsRead(), ends[i]);
    }
  }
}

TEST(ExpGolomb, HandWorkedCodes) {
  struct Case {
    const char* code;
    int isSigned;
    int32_t value32;
    int16_t value16;
  } cases[] = {
      {"1", 0, 0, 0},
      {"1", 1, 0, 0},
      {"010", 0, 1, 1},
      {"010", 1, 1, 1},
      {"011", 1, -1, -1},
      {"00100", 1, 2, 2},
      {"00101", 1, -2, -2},
      {"0000000000000001111111111111111", 0, 65534, -2},  // 15 zeros, the largest of its length
      {"00000000000000001"
       "0000000000000000",
       0, 65535, -1},  // 16 zeros, info 0
      {"00000000000000001"
       "0000000000000001",
       0, 65536, 0},
  };
  for (const Case& c : cases) {
    for (int start : {31, 17, 0}) {
      ct::BitWriter bits;
      // Zero filler makes the code begin at bit `start`; with 0, only its first bit lies in the
      // first word.
      bits.Put(0, 31 - start);
      bits.Put(c.code);
      Reader r16(bits), r32(bits);
      // The filler has to be skipped, or its zeros would count as part of the prefix.
      r16.bitPos = r32.bitPos = start;
      int16_t v16;
      int32_t v32;
      ASSERT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&r16.at, &r16.bitPos, &v16, uint8_t(c.isSigned)), StatusOk);
      ASSERT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&r32.at, &r32.bitPos, &v32, c.isSigned), StatusOk);
      EXPECT_EQ(v16, c.value16) << c.code;
      EXPECT_EQ(v32, c.value32) << c.code;
      EXPECT_EQ(r16.BitsRead(), bits.Count());
      EXPECT_EQ(r32.BitsRead(), bits.Count());
    }
  }
}

// 31 zeros, the 1 and 31 ones: codeNum 2^32 - 2, signed -(2^31 - 1); the code spans three words.
TEST(ExpGolomb, LongestCode) {
  ct::BitWriter bits;
  bits.Put(0, 20);
  PutExpGolomb(bits, 0xFFFFFFFEu);
  for (int isSigned = 0; isSigned < 2; ++isSigned) {
    Reader r(bits);
    r.bitPos = 11;  // after the 20 leading bits
    int32_t v;
    ASSERT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&r.at, &r.bitPos, &v, isSigned), StatusOk);
    // The unsigned value does not fit int32_t and reads as -2.
    EXPECT_EQ(v, isSigned ? -2147483647 : int32_t(0xFFFFFFFEu));
    EXPECT_EQ(r.BitsRead(), 20u + 63u);
  }
}

TEST(ExpGolomb, Statuses) {
  // The first 1 comes after 64 zero bits, so even a start at bit 0 of the first word meets 33
  // zeros.
  uint32_t words[3] = {0, 0, 0x80000000u};
  const uint32_t* at = words;
  const uint32_t* nullStream = nullptr;
  int32_t bitPos = 31;
  int16_t v16 = 77;
  int32_t v32 = 77;
  EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u16s(nullptr, &bitPos, &v16, 0), StatusNullPointer);
  EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&at, nullptr, &v16, 0), StatusNullPointer);
  EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&at, &bitPos, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&nullStream, &bitPos, &v32, 0), StatusNullPointer);
  for (int32_t bad : {32, -1, 0x7FFFFFFF}) {
    bitPos = bad;
    EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&at, &bitPos, &v16, 0), StatusBadMode);
    EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&at, &bitPos, &v32, 1), StatusBadMode);
    EXPECT_EQ(bitPos, bad);
  }
  // 32 zero bits are no code: nothing stored, the position stays.
  for (int32_t start : {31, 0}) {
    at = words;
    bitPos = start;
    EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u16s(&at, &bitPos, &v16, 1), StatusBadCode);
    EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&at, &bitPos, &v32, 0), StatusBadCode);
    EXPECT_EQ(at, words);
    EXPECT_EQ(bitPos, start);
    EXPECT_EQ(v16, 77);
    EXPECT_EQ(v32, 77);
  }
  // A single 1 at bit 0 moves to the next word at offset 31.
  words[0] = 1;
  at = words;
  bitPos = 0;
  EXPECT_EQ(zeliDecodeExpGolombOne_H264_1u32s(&at, &bitPos, &v32, 0), StatusOk);
  EXPECT_EQ(v32, 0);
  EXPECT_EQ(at, words + 1);
  EXPECT_EQ(bitPos, 31);
}

}  // namespace
