#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <string>
#include <vector>

#include "support/bits.hpp"

namespace {

// A worked table, {2, 2} bits: 1 -> 5, 01 -> 7, 001 -> 9, 0001 -> 11, 0000 -> 13.
const int32_t kPlain[] = {0x2, 0x580, 0x700, 0x501, 0x501, 0x2, 0xD00, 0xB00, 0x901, 0x901};

// One level of 3 bits: 1 -> (run 1, level -2); 01 -> (0, 300); 001 -> value -1 as a plain leaf; 000 empty.
const int32_t kPairs[] = {0x3,
                          ZelVlcEmptyEntry,
                          int32_t(0xFFFFFF00u),
                          0x12C0001,
                          0x12C0001,
                          int32_t(0xFFFE0102u),
                          int32_t(0xFFFE0102u),
                          int32_t(0xFFFE0102u),
                          int32_t(0xFFFE0102u)};

// Words from a bit string in a guarded buffer ending with the last word.
struct Stream : zt::WordStream {
  explicit Stream(const std::string& bits) : WordStream(bits, 0, (bits.size() + 31) / 32) {}
};

struct Position {
  const uint32_t* word;
  int32_t bitPos;
};

TEST(DecodeHuffmanOne, WalksLevelsAndGivesBackTheUnusedBits) {
  struct Case {
    std::string bits;
    int start, value, consumed;
  } cases[] = {
      {"0010", 0, 9, 3},
      {"0000", 0, 13, 4},
      {"1000", 0, 5, 1},
      {"01", 0, 7, 2},
      // Across a word boundary: starting at offset 1 of word 0, the lookups reach into word 1.
      {std::string(30, '0') + "0001" + std::string(28, '0'), 30, 11, 4},
      {std::string(30, '0') + "001" + std::string(29, '0'), 30, 9, 3},
      {std::string(31, '0') + "1" + std::string(32, '0'), 31, 5, 1},
  };
  for (const Case& c : cases) {
    Stream s(c.bits);
    const uint32_t* word = s.words.data() + c.start / 32;
    int32_t bitPos = 31 - c.start % 32, value = 0;
    ASSERT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, kPlain), StatusOk) << c.bits;
    EXPECT_EQ(value, c.value);
    const int next = c.start + c.consumed;
    EXPECT_EQ(word, s.words.data() + next / 32) << c.bits;
    EXPECT_EQ(bitPos, 31 - next % 32) << c.bits;
  }
}

TEST(DecodeHuffmanOne, CodeEndingAtBitZeroMovesToTheNextWord) {
  Stream s(std::string(31, '0') + "1" + "0000");
  const uint32_t* word = s.words.data();
  int32_t bitPos = 0, value = 0;
  ASSERT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, kPlain), StatusOk);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(word, s.words.data() + 1);
  EXPECT_EQ(bitPos, 31);
}

TEST(DecodeHuffmanOne, InvalidCodeLeavesEveryLookedUpBitConsumed) {
  Stream s("000");
  const uint32_t* word = s.words.data();
  int32_t bitPos = 31, value = 0;
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, kPairs), StatusBadCode);
  EXPECT_EQ(value, ZelVlcInvalidValue);
  EXPECT_EQ(bitPos, 28);
}

TEST(DecodeHuffmanOne, ValuesAreSignExtendedFrom24Bits) {
  Stream s("001");
  const uint32_t* word = s.words.data();
  int32_t bitPos = 31, value = 0;
  ASSERT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, kPairs), StatusOk);
  EXPECT_EQ(value, -1);
}

TEST(DecodeHuffmanPair, GivesRunAndSignedLevel) {
  Stream s(
      "1"
      "01"
      "000");
  const uint32_t* word = s.words.data();
  int32_t bitPos = 31;
  uint8_t run = 0;
  int16_t level = 0;
  ASSERT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, &run, &level), StatusOk);
  EXPECT_EQ(run, 1);
  EXPECT_EQ(level, -2);
  ASSERT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, &run, &level), StatusOk);
  EXPECT_EQ(run, 0);
  EXPECT_EQ(level, 300);
  EXPECT_EQ(bitPos, 28);
  // The invalid code leaves the position and the outputs untouched.
  EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, &run, &level), StatusBadCode);
  EXPECT_EQ(bitPos, 28);
  EXPECT_EQ(word, s.words.data());
  EXPECT_EQ(level, 300);
}

TEST(DecodeHuffman, NullPointers) {
  uint32_t words[2] = {};
  const uint32_t* word = words;
  const uint32_t* none = nullptr;
  int32_t bitPos = 31, value;
  uint8_t run;
  int16_t level;
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(nullptr, &bitPos, &value, kPlain), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&word, nullptr, &value, kPlain), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, nullptr, kPlain), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&none, &bitPos, &value, kPlain), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, nullptr, &level), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, &run, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&none, &bitPos, kPairs, &run, &level), StatusNullPointer);
  EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, nullptr, &run, &level), StatusNullPointer);
}

TEST(DecodeHuffman, OffsetOutsideTheWordIsRefused) {
  uint32_t words[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  for (const int32_t offset : {32, -1, INT32_MIN, INT32_MAX}) {
    const uint32_t* word = words;
    int32_t bitPos = offset, value = 7;
    uint8_t run = 7;
    int16_t level = 7;
    EXPECT_EQ(zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, kPlain), StatusBadMode) << offset;
    EXPECT_EQ(zeliDecodeHuffmanPair_1u16s(&word, &bitPos, kPairs, &run, &level), StatusBadMode) << offset;
    EXPECT_EQ(word, words);
    EXPECT_EQ(bitPos, offset);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(run, 7);
    EXPECT_EQ(level, 7);
  }
}

}  // namespace
