/*
 * Checks the plain and run-level Huffman table builders of zelvc against hand-worked words, by
 * decoding with built tables, and by passing in broken lists. A test spells out the flat int32
 * list itself or has List encode it from bit strings. The builder turns that list into an
 * allocated table, which is compared word by word or handed to the decoder, and then freed. Lists
 * that must be refused are checked for their status and for leaving the caller's pointer alone.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/guarded.hpp"
#include "vlc/exact_list.hpp"

namespace {

struct Code {
  std::string bits;  // first bit first
  int value, run;    // value (plain) or level (run-level)
};

// A code list: the levels, then one group per length up to the longest code.
std::vector<int32_t> List(const std::vector<int>& levelBits, const std::vector<Code>& codes, bool runLevel) {
  std::vector<int32_t> list = {0x5EED, int32_t(levelBits.size())};
  list.insert(list.end(), levelBits.begin(), levelBits.end());
  size_t longest = 0;
  for (const Code& c : codes) longest = std::max(longest, c.bits.size());
  // A length without codes still gets a group with count 0, because a group's position is what
  // tells its code length. A lone "01" gives 0 for length 1, then 1, 1, value for length 2.
  for (size_t length = 1; length <= longest; ++length) {
    list.push_back(0);
    // Kept as an index, since the push_back calls below can move the storage.
    const size_t countAt = list.size() - 1;
    for (const Code& c : codes) {
      if (c.bits.size() != length) continue;
      ++list[countAt];
      // The number loses leading zeros: "1" and "01" both become 1, and only the group tells them
      // apart.
      list.push_back(int32_t(std::stoul(c.bits, nullptr, 2)));
      if (runLevel) list.push_back(c.run);
      list.push_back(c.value);
    }
  }
  list.push_back(-1);
  return list;
}

// Copies the words as unsigned, so entries with the top bit set compare equal to hex literals. The
// table must hold at least count words.
std::vector<uint32_t> Words(const int32_t* table, size_t count) { return {table, table + count}; }

TEST(HuffmanTableInitAlloc, LaysOutTheWorkedTable) {
  const std::vector<int32_t> list = {0, 2, 2, 2, 1, 1, 5, 1, 1, 7, 1, 1, 9, 2, 1, 11, 0, 13, -1};
  // Word 0 gives the root 2 bits; words 1 to 4 answer 00, 01, 10 and 11. Code 1 leaves one bit
  // over, so 5 << 8 | 1 fills both 10 and 11. Codes 001, 0001 and 0000 share the prefix 00, whose
  // entry 0x580 links to word 5, where the second 2-bit table starts.
  const std::vector<uint32_t> expected = {0x2, 0x580, 0x700, 0x501, 0x501, 0x2, 0xD00, 0xB00, 0x901, 0x901};
  int32_t* table = nullptr;
  ASSERT_EQ(zeliHuffmanTableInitAlloc_32s(ExactList(list).data(), &table), StatusOk);
  EXPECT_EQ(Words(table, 10), expected);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 32, 0u);
  EXPECT_EQ(zeliHuffmanTableFree_32s(table), StatusOk);

  // Word 0 of the list is not read; a second build gives the same words.
  std::vector<int32_t> other = list;
  other[0] = -12345;
  ASSERT_EQ(zeliHuffmanTableInitAlloc_32s(ExactList(other).data(), &table), StatusOk);
  EXPECT_EQ(Words(table, 10), expected);
  EXPECT_EQ(zeliHuffmanTableFree_32s(table), StatusOk);
}

TEST(HuffmanTableInitAlloc, OneLevelLeavesAndEmptyEntries) {
  // Root of 3 bits: 1 (4 entries, g 2), 010 (one entry, g 0); 011 and 00x empty.
  int32_t* table = nullptr;
  ASSERT_EQ(
      zeliHuffmanTableInitAlloc_32s(ExactList(List({3}, {{"1", -1, 0}, {"010", 0x7FFFFF, 0}}, false)).data(), &table),
      StatusOk);
  const uint32_t e = ZelVlcEmptyEntry;
  EXPECT_EQ(Words(table, 9),
            (std::vector<uint32_t>{3, e, e, 0x7FFFFF00, e, 0xFFFFFF02, 0xFFFFFF02, 0xFFFFFF02, 0xFFFFFF02}));
  zeliHuffmanTableFree_32s(table);

  // Run-level leaves keep 8 bits of the run and 16 of the level, above g.
  ASSERT_EQ(zeliHuffmanRunLevelTableInitAlloc_32s(ExactList(List({2}, {{"1", -2, 0x101}, {"01", 300, 0}}, true)).data(),
                                                  &table),
            StatusOk);
  // Level 300 is 0x12C in the upper half. Run 0x101 keeps only its low byte 01, giving 0xFFFE0101
  // with level -2 and g 1.
  EXPECT_EQ(Words(table, 5), (std::vector<uint32_t>{2, e, 0x12C0000, 0xFFFE0101, 0xFFFE0101}));
  zeliHuffmanTableFree_32s(table);
}

// Random prefix-free sets, some incomplete, over random levels: every bit string of the levels' total
// length decodes to the one code that begins it, with exactly its bits consumed, or to an invalid code.
TEST(HuffmanTableInitAlloc, DecodesEveryBitStringOfRandomCodeSets) {
  zt::Rng rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<int> levelBits(size_t(rng.Uniform(1, 4)));
    int total = 0;
    // At most 4 levels of 4 bits keep total within 1 to 16, so the shifts below stay in range and
    // a trial has at most 65536 patterns.
    for (int& b : levelBits) total += b = int(rng.Uniform(1, 4));
    // Split random leaves of a binary tree, then drop some to leave holes.
    std::vector<std::string> leaves = {"0", "1"};
    for (int splits = int(rng.Uniform(0, 24)); splits > 0; --splits) {
      const size_t i = size_t(rng.Uniform(0, int64_t(leaves.size()) - 1));
      if (int(leaves[i].size()) >= total) continue;
      // The "1" child must be added before the leaf itself grows: "0" becomes "00" in place, with
      // "01" appended. Replacing a leaf by its two children keeps the set prefix-free.
      leaves.push_back(leaves[i] + "1");
      leaves[i] += "0";
    }
    std::vector<Code> codes;
    for (const std::string& bits : leaves)
      if (!rng.Chance(15)) codes.push_back({bits, int(rng.Uniform(-(1 << 23), (1 << 23) - 1)), 0});
    // A list with no codes is refused with StatusNoMemory, so it cannot serve here.
    if (codes.empty()) continue;
    int32_t* table = nullptr;
    ASSERT_EQ(zeliHuffmanTableInitAlloc_32s(ExactList(List(levelBits, codes, false)).data(), &table), StatusOk);
    for (uint32_t pattern = 0; pattern < 1u << total; ++pattern) {
      zt::Guarded<uint32_t> words(2);
      // Puts the pattern's first bit at bit 31, where bitPos starts.
      words[0] = pattern << (32 - total);
      words[1] = 0;
      const uint32_t* word = words.data();
      int32_t bitPos = 31, value = 0;
      const ZelStatus status = zeliDecodeHuffmanOne_1u32s(&word, &bitPos, &value, table);
      std::string bits;
      for (int i = total - 1; i >= 0; --i) bits += char('0' + (pattern >> i & 1));
      // No code begins another, so at most one can match.
      const auto match =
          std::find_if(codes.begin(), codes.end(), [&](const Code& c) { return bits.starts_with(c.bits); });
      SCOPED_TRACE(testing::Message() << "trial " << trial << " bits " << bits);
      if (match == codes.end()) {
        EXPECT_EQ(status, StatusBadCode);
        continue;
      }
      ASSERT_EQ(status, StatusOk);
      EXPECT_EQ(value, match->value);
      // bitPos falls by one for each bit used, so a 3-bit code leaves it at 28.
      EXPECT_EQ(31 - bitPos, int(match->bits.size()));
    }
    zeliHuffmanTableFree_32s(table);
  }
}

TEST(HuffmanTableInitAlloc, RejectsBrokenListsAndStoresNothing) {
  // The root takes words 0 to 2 and the 23-bit table 1 + 2^23 words from word 3. The third table
  // would start at word 8388612, past 2^23 = 8388608. The 24 empty groups bring the single code to
  // length 25, deep enough to need it.
  std::vector<int32_t> deep = {0, 3, 1, 23, 1};
  for (int length = 1; length < 25; ++length) deep.push_back(0);
  deep.insert(deep.end(), {1, 0, 7, -1});
  struct Case {
    const char* name;
    std::vector<int32_t> list;
    ZelStatus status;
  } cases[] = {
      {"no level", {0, 0, 1, 1, 5, -1}, StatusOutOfRange},
      {"0 bits", {0, 2, 2, 0, 1, 1, 5, -1}, StatusOutOfRange},
      {"32 bits", {0, 1, 32, 1, 1, 5, -1}, StatusOutOfRange},
      {"code longer than the levels", {0, 1, 1, 1, 0, 5, 1, 2, 6, -1}, StatusOutOfRange},
      {"through a leaf", {0, 2, 1, 1, 1, 1, 5, 1, 2, 6, -1}, StatusOutOfRange},
      {"through a leaf, one level down", {0, 3, 1, 1, 1, 0, 1, 1, 5, 1, 2, 6, -1}, StatusOutOfRange},
      {"no codes", {0, 1, 2, 0, 0, -1}, StatusNoMemory},
      {"first count negative", {0, 1, 2, -1}, StatusNoMemory},
      {"table over 2 GB", {0, 1, 30, 1, 1, 5, -1}, StatusNoMemory},
      {"link past word 2^23", deep, StatusNoMemory},
  };
  for (const Case& c : cases) {
    for (auto build : {zeliHuffmanTableInitAlloc_32s, zeliHuffmanRunLevelTableInitAlloc_32s}) {
      // Run-level records take a third word: the same groups read with a zero run.
      std::vector<int32_t> list = c.list;
      if (build == zeliHuffmanRunLevelTableInitAlloc_32s) {
        // Copies the unread word, the level count and the level sizes; the groups that follow are
        // widened record by record.
        list.assign(c.list.begin(), c.list.begin() + 2 + c.list[1]);
        for (size_t at = list.size(); c.list[at] >= 0;) {
          const int32_t count = c.list[at++];
          list.push_back(count);
          for (int32_t i = 0; i < count; ++i, at += 2) list.insert(list.end(), {c.list[at], 0, c.list[at + 1]});
        }
        list.push_back(-1);
      }
      // Starting from a non-null address shows up a builder that writes anything on failure, even
      // null.
      int32_t sentinel = 0, *table = &sentinel;
      EXPECT_EQ(build(ExactList(list).data(), &table), c.status) << c.name;
      EXPECT_EQ(table, &sentinel) << c.name;
    }
  }
  int32_t* table = nullptr;
  const int32_t list[] = {0, 1, 1, 1, 1, 5, -1};
  EXPECT_EQ(zeliHuffmanTableInitAlloc_32s(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zeliHuffmanTableInitAlloc_32s(list, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliHuffmanRunLevelTableInitAlloc_32s(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zeliHuffmanRunLevelTableInitAlloc_32s(list, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliHuffmanTableFree_32s(nullptr), StatusNullPointer);
}

}  // namespace
