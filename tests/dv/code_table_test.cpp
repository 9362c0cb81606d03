#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstdint>
#include <vector>

#include "dv/dv_stream.hpp"

namespace {

struct Built {
  ZelStatus status;
  std::vector<DvCodeLookupEntry> entries;
};

Built Build(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
  DvCodeLookupTable* table = reinterpret_cast<DvCodeLookupTable*>(uintptr_t(1));
  const ZelStatus status = zeliInitAllocHuffmanTable_DV_32u(first.data(), second.data(), &table);
  Built b{status, {}};
  if (status != StatusOk) {
    EXPECT_EQ(table, nullptr);
    return b;
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 32, 0u);
  const size_t n = (size_t(1) << (first[0] & 0xFF)) + (size_t(1) << (second[0] & 0xFF));
  b.entries.assign(table, table + n);
  EXPECT_EQ(zeliFreeHuffmanTable_DV_32u(table), StatusOk);
  return b;
}

bool Empty(const DvCodeLookupEntry& e) { return e.length == 255 && e.run == 0 && e.value == 0; }

// The DV lists: every 9-bit index finds the code that begins it, whatever follows.
TEST(DvCodeTable, FindsEveryDvCodeByItsPrefix) {
  const dvt::Lists lists = dvt::DvLists();
  const Built b = Build(lists.first, lists.second);
  ASSERT_EQ(b.status, StatusOk);
  ASSERT_EQ(b.entries.size(), 1024u);
  for (const dvt::ListCode& c : dvt::AllCodes()) {
    const bool second = c.bits.compare(0, 4, "1111") == 0;
    const std::string bits = second ? c.bits.substr(4) : c.bits;
    const int base = second ? 512 : 0;
    const int free = 9 - int(bits.size());
    const int index = int(std::stoul(bits, nullptr, 2)) << free;
    for (int k = 0; k < 1 << free; ++k) {
      const DvCodeLookupEntry& e = b.entries[size_t(base + index + k)];
      EXPECT_EQ(e.length, c.bits.size()) << c.bits;
      EXPECT_EQ(e.run, c.run) << c.bits;
      EXPECT_EQ(e.value, 64 * c.level) << c.bits;
    }
  }
  // The first table leaves the prefixes of four ones to the second.
  for (size_t i = 480; i < 512; ++i) EXPECT_TRUE(Empty(b.entries[i])) << i;
}

// The list format's corners: a width of 0, counts of zero or below, code bits above the length, level wraps,
// a later code overwriting an earlier one, and the four leading ones counted in the second table.
TEST(DvCodeTable, ListCorners) {
  const std::vector<int32_t> first = {0x103, 9, 9,
                                      // length 1: none; length 2: 13 (01) run 5 level -1, 11 level 511
                                      -4, 2, 13, 5, -1, 3, 7, 511,
                                      // length 3: 000 level 512 (wraps), then 000 again: run 9 level 3
                                      2, 0, 1, 512, 0, 9, 3};
  const std::vector<int32_t> second = {6, 0, 0, 0, 0, 0, 0,
                                       // length 5: 10101, run 2, level -512
                                       1, 0x15, 0x102, -512, 0};
  const Built b = Build(first, second);
  ASSERT_EQ(b.status, StatusOk);
  ASSERT_EQ(b.entries.size(), 8u + 64u);
  // First table, width 3: 000 -> 0; 01x -> 2, 3; 11x -> 6, 7.
  EXPECT_EQ(b.entries[0].length, 3);
  EXPECT_EQ(b.entries[0].run, 9);
  EXPECT_EQ(b.entries[0].value, 192);
  EXPECT_TRUE(Empty(b.entries[1]));
  for (int i : {2, 3}) {
    EXPECT_EQ(b.entries[size_t(i)].length, 2);
    EXPECT_EQ(b.entries[size_t(i)].run, 5);
    EXPECT_EQ(b.entries[size_t(i)].value, -64);
  }
  for (int i : {4, 5}) EXPECT_TRUE(Empty(b.entries[size_t(i)]));
  for (int i : {6, 7}) EXPECT_EQ(b.entries[size_t(i)].value, 32704);
  // Second table, width 6: 10101x, length 5 + 4.
  for (int i = 0; i < 64; ++i) {
    const DvCodeLookupEntry& e = b.entries[size_t(8 + i)];
    if (i >> 1 == 0x15) {
      EXPECT_EQ(e.length, 9);
      EXPECT_EQ(e.run, 2);
      EXPECT_EQ(e.value, -32768);
    } else {
      EXPECT_TRUE(Empty(e)) << i;
    }
  }
  // Width 0: one empty entry, its counts unread.
  const Built zero = Build({0, 0, 0}, {0, 0, 0});
  ASSERT_EQ(zero.status, StatusOk);
  ASSERT_EQ(zero.entries.size(), 2u);
  EXPECT_TRUE(Empty(zero.entries[0]) && Empty(zero.entries[1]));
}

// A second-list code of length 5 fills 16 entries of a 9-bit table and counts 9 bits.
TEST(DvCodeTable, SecondListLengthCountsTheOnes) {
  std::vector<int32_t> second = {9, 0, 0, 0, 0, 0, 0, 1, 0x1F, 4, 2};
  second.resize(second.size() + 4, 0);
  const Built b = Build({9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, second);
  ASSERT_EQ(b.status, StatusOk);
  int filled = 0;
  for (size_t i = 512; i < 1024; ++i) {
    if (Empty(b.entries[i])) continue;
    ++filled;
    EXPECT_EQ((i - 512) >> 4, 0x1Fu);
    EXPECT_EQ(b.entries[i].length, 9);
  }
  EXPECT_EQ(filled, 16);
}

TEST(DvCodeTable, Statuses) {
  const std::vector<int32_t> list = {0, 0, 0};
  DvCodeLookupTable* table = nullptr;
  EXPECT_EQ(zeliInitAllocHuffmanTable_DV_32u(nullptr, list.data(), &table), StatusNullPointer);
  EXPECT_EQ(zeliInitAllocHuffmanTable_DV_32u(list.data(), nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zeliInitAllocHuffmanTable_DV_32u(list.data(), list.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zeliFreeHuffmanTable_DV_32u(nullptr), StatusNullPointer);
  // Too large to allocate: 2^29 entries, and widths of 32 or more (only their low byte counts).
  for (int32_t width : {29, 31, 32, 40, 255}) {
    EXPECT_EQ(Build({width, 0, 0}, list).status, StatusNoMemory) << width;
    EXPECT_EQ(Build(list, {width, 0, 0}).status, StatusNoMemory) << width;
  }
  EXPECT_EQ(Build({28, 0, 0}, {28, 0, 0}).status, StatusNoMemory);
  EXPECT_EQ(Build({0x109, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, list).status, StatusOk);
}

}  // namespace
