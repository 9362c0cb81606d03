// AVS coefficient decoding: blocks encoded here with the standard's tables and decoded back, hand-worked code
// numbers, blocks that run past the last position, damaged streams and null pointers.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cstdint>
#include <vector>

#include "avs/avs_stream.hpp"
#include "support/guarded.hpp"

namespace {

using namespace avs_stream;

constexpr int16_t kUntouched = 0x5A5A;

struct Decoded {
  ZelStatus status;
  std::vector<int16_t> coeffs;
  int32_t count;
  size_t consumed;
};

Decoded Decode(const Kind& kind, const Stream& stream, int32_t scanType, size_t startBit = 0) {
  zt::Guarded<int16_t> dest(64);
  for (int16_t& c : dest) c = kUntouched;
  const uint32_t* word = stream.words.data() + startBit / 32;
  int32_t bitPos = int32_t(31 - startBit % 32), count = -77;
  const ZelStatus status = kind.decode(&word, &bitPos, &count, dest.data(), scanType);
  return {status, dest.Values(), count, stream.Consumed(word, bitPos) - startBit};
}

// A block decoded whole: StatusOk, these coefficients and count, and exactly the block's bits read.
void ExpectDecoded(const Decoded& d, const std::vector<int16_t>& coeffs, int32_t count, size_t consumed) {
  ASSERT_EQ(d.status, StatusOk);
  EXPECT_EQ(d.coeffs, coeffs);
  EXPECT_EQ(d.count, count);
  EXPECT_EQ(d.consumed, consumed);
}

// Raster coefficients of levels by scan position.
std::vector<int16_t> Placed(const std::array<int, 64>& levels, int32_t scanType) {
  const auto& scan = scanType & 1 ? kFieldScan : kZigzag;
  std::vector<int16_t> raster(64, 0);
  for (int p = 0; p < 64; ++p) raster[size_t(scan[size_t(p)])] = int16_t(levels[size_t(p)]);
  return raster;
}

int32_t Count(const std::array<int, 64>& levels, int32_t scanType) {
  if (scanType != 0) return 63;
  for (int p = 63; p >= 0; --p)
    if (levels[size_t(p)]) return p + 1;
  return 0;
}

// Random blocks of every kind and scan, from empty to full, with small levels, escapes and levels up to the
// 16-bit limit, starting at every bit offset; the stream ends at a guard page after the word that may be read.
TEST(AvsDecodeBlock, DecodesEncodedBlocks) {
  zt::Rng rng(101);
  for (const Kind* kind : kKinds) {
    for (int trial = 0; trial < 600; ++trial) {
      SCOPED_TRACE(testing::Message() << kind->name << " trial " << trial);
      const int32_t scanTypes[] = {0, 1, 0, 1, 2, 3, -1};
      const int32_t scanType = scanTypes[rng.Uniform(0, 6)];
      std::array<int, 64> levels{};
      const int density = int(rng.Shaped(0, 100));
      const int reach = int(rng.Uniform(1, 64));
      for (int p = 0; p < reach; ++p) {
        if (!rng.Chance(density)) continue;
        const int roll = int(rng.Uniform(0, 99));
        const int magnitude = roll < 70   ? int(rng.Uniform(1, 3))
                              : roll < 90 ? int(rng.Uniform(1, 30))
                                          : int(rng.Shaped(1, 32767));
        levels[size_t(p)] = rng.Chance(50) ? magnitude : -magnitude;
      }
      Bits bits;
      PutBlock(bits, *kind, levels);
      const size_t startBit = size_t(rng.Uniform(0, 31));
      const Stream stream(bits, startBit);
      ExpectDecoded(Decode(*kind, stream, scanType, startBit), Placed(levels, scanType), Count(levels, scanType),
                    bits.text.size());
    }
  }
}

// Blocks of mixed kinds back to back in one stream: each call continues where the last one stopped, across
// word boundaries.
TEST(AvsDecodeBlock, ContinuesTheStream) {
  zt::Rng rng(102);
  std::vector<std::array<int, 64>> blocks;
  std::vector<const Kind*> kinds;
  Bits bits;
  for (int b = 0; b < 300; ++b) {
    std::array<int, 64> levels{};
    for (int p = 0, end = int(rng.Uniform(0, 64)); p < end; ++p)
      if (rng.Chance(25))
        levels[size_t(p)] = int(rng.Chance(80) ? rng.Uniform(1, 2) : rng.Uniform(3, 200)) * (rng.Chance(50) ? 1 : -1);
    kinds.push_back(kKinds[rng.Uniform(0, 2)]);
    blocks.push_back(levels);
    PutBlock(bits, *kinds.back(), levels);
  }
  const Stream stream(bits);
  const uint32_t* word = stream.words.data();
  int32_t bitPos = 31;
  for (size_t b = 0; b < blocks.size(); ++b) {
    int16_t dest[64];
    int32_t count;
    ASSERT_EQ(kinds[b]->decode(&word, &bitPos, &count, dest, 0), StatusOk) << "block " << b;
    ASSERT_EQ(std::vector<int16_t>(dest, dest + 64), Placed(blocks[b], 0)) << "block " << b;
    ASSERT_EQ(count, Count(blocks[b], 0));
  }
  EXPECT_EQ(stream.Consumed(word, bitPos), bits.text.size());
}

// Code numbers worked by hand from the tables, each followed by the code that ends the block.
TEST(AvsDecodeBlock, HandWorkedCodes) {
  struct Code {
    uint64_t number;
    int order;
  };
  struct Case {
    const char* name;
    const Kind& kind;
    std::vector<Code> codes;
    int32_t scanType;
    std::vector<std::pair<int, int>> expected;  // (raster index, coefficient)
    int32_t count;
  } cases[] = {
      {"empty, zigzag", IntraLuma(), {{58, 2}}, 0, {}, 0},
      {"empty, field", IntraLuma(), {{58, 2}}, 1, {}, 63},
      {"empty inter, order 3", InterLuma(), {{58, 3}}, 0, {}, 0},
      {"empty chroma", Chroma(), {{58, 2}}, 0, {}, 0},
      {"0/1, then the end in table 1", IntraLuma(), {{0, 2}, {8, 2}}, 0, {{0, 1}}, 1},
      // 2/1 (code 4), then 0/3 of table 1 (code 15, past the end-of-block code 8), ending in table 3.
      {"2/1 then 0/3", IntraLuma(), {{4, 2}, {15, 2}, {8, 2}}, 0, {{0, 3}, {16, 1}}, 4},
      // Escapes with a level code of 0: refLevel[0] is 4; run 30 lies beyond the largest run 22.
      {"escape 60", IntraLuma(), {{60, 2}, {0, 1}, {8, 2}}, 0, {{0, 4}}, 1},
      {"escape 59", IntraLuma(), {{59, 2}, {0, 1}, {8, 2}}, 0, {{0, -4}}, 1},
      {"escape 120", IntraLuma(), {{120, 2}, {0, 1}, {8, 2}}, 0, {{21, 1}}, 31},
      // A level of 11 (escape, 4 + 7) moves to table 6, whose end-of-block code is 0 and 1/1 is code 33.
      {"table 6", IntraLuma(), {{60, 2}, {7, 1}, {33, 2}, {0, 2}}, 0, {{8, 11}, {1, 1}}, 3},
      // Inter: order 3 in table 0 (1/1), order 2 once it has moved (0/1, then the end code 2 of table 1).
      {"inter orders", InterLuma(), {{2, 3}, {0, 2}, {2, 2}}, 0, {{8, 1}, {0, 1}}, 3},
      // Chroma: 0/2 of table 0 (code 14), then table 2, order 1, 1/1 (code 5, past the end code 2).
      {"chroma", Chroma(), {{14, 2}, {5, 1}, {2, 1}}, 0, {{8, 2}, {1, 1}}, 3},
      {"field scan", Chroma(), {{14, 2}, {5, 1}, {2, 1}}, 1, {{16, 2}, {8, 1}}, 63},
      // A first code of 24 leading zeros is an escape whose run passes 63: both its codes end the block.
      {"run past 63", IntraLuma(), {{(1u << 26) - 4, 2}, {0, 1}}, 0, {}, 0},
      // An escape level code of 24 leading zeros is still a code: 4 + 2^24 + 4 keeps its low 16 bits.
      {"long escape", InterLuma(), {{59, 3}, {(1u << 24) + 4, 0}, {0, 2}}, 0, {{0, -8}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bits bits;
    for (const Code& code : c.codes) PutExpGolomb(bits, code.number, code.order);
    const Stream stream(bits);
    std::vector<int16_t> expected(64, 0);
    for (auto [index, value] : c.expected) expected[size_t(index)] = int16_t(value);
    ExpectDecoded(Decode(c.kind, stream, c.scanType), expected, c.count, bits.text.size());
  }
}

// Sixty-four pairs of run 0 fill the block; the code after them ends it and is consumed, whether it is the
// end-of-block code or one more pair.
TEST(AvsDecodeBlock, SixtyFourPairsFillTheBlock) {
  for (const Kind* kind : kKinds) {
    for (bool extraPair : {false, true}) {
      SCOPED_TRACE(testing::Message() << kind->name << (extraPair ? ", one pair more" : ""));
      std::array<int, 64> levels;
      for (int p = 0; p < 64; ++p) levels[size_t(p)] = p % 3 ? -1 - p % 5 : 1 + p;
      Bits bits;
      int table = 0;
      for (int p = 63; p >= 0; --p) table = PutPair(bits, *kind, table, 0, levels[size_t(p)]);
      if (extraPair)
        PutPair(bits, *kind, table, 0, 1);
      else
        PutEnd(bits, *kind, table);
      const size_t length = bits.text.size();
      bits.Put("1111");  // the next block, not to be read
      const Stream stream(bits);
      ExpectDecoded(Decode(*kind, stream, 0), Placed(levels, 0), 64, length);
    }
  }
}

// A pair whose run would carry the position past 63 ends the block like the end-of-block code: its code (both
// codes of an escape) is consumed and the pair dropped.
TEST(AvsDecodeBlock, PairPastTheLastPositionEndsTheBlock) {
  for (const Kind* kind : kKinds) {
    for (int lastRun : {4, 30, 63}) {
      SCOPED_TRACE(testing::Message() << kind->name << " run " << lastRun);
      std::array<int, 64> levels{};  // up to position 59: the pairs span 60 positions
      for (int p = 59; p >= 0; p -= 3) levels[size_t(p)] = p % 2 ? 2 : -1;
      Bits bits;
      PutPair(bits, *kind, PutPairs(bits, *kind, levels), lastRun, -1);
      const size_t length = bits.text.size();
      bits.Put("1");  // the next block, not to be read
      const Stream stream(bits);
      ExpectDecoded(Decode(*kind, stream, 0), Placed(levels, 0), 60, length);
    }
  }
}

// A code of more than 24 leading zero bits is in no table: StatusBadCode, nothing written, position kept. All-
// zero streams from every start offset, a damaged code after good pairs, and a damaged escape level code.
TEST(AvsDecodeBlock, OverlongZeroRunsAreBadCodes) {
  for (const Kind* kind : kKinds) {
    SCOPED_TRACE(kind->name);
    for (int startBit = 0; startBit + 25 <= 64; ++startBit) {
      zt::Guarded<uint32_t> words(2);
      words[0] = words[1] = 0;
      zt::Guarded<int16_t> dest(64);
      for (int16_t& c : dest) c = kUntouched;
      const uint32_t* word = words.data() + startBit / 32;
      int32_t bitPos = 31 - startBit % 32, count = -77;
      EXPECT_EQ(kind->decode(&word, &bitPos, &count, dest.data(), 0), StatusBadCode) << "start " << startBit;
      EXPECT_EQ(word, words.data() + startBit / 32);
      EXPECT_EQ(bitPos, 31 - startBit % 32);
      EXPECT_EQ(count, -77);
      EXPECT_EQ(dest.Values(), std::vector<int16_t>(64, kUntouched));
    }
    Bits afterPairs, badEscape;
    int table = PutPair(afterPairs, *kind, 0, 0, 1);
    PutPair(afterPairs, *kind, table, 3, -2);
    afterPairs.Put(0, 25);
    afterPairs.Put(1, 1);
    PutExpGolomb(badEscape, 59 + 2 * 40, kind->tables[0].order);  // run 40: an escape in every first table
    badEscape.Put(0, 25);
    badEscape.Put(7, 3);
    for (const Bits* bits : {&afterPairs, &badEscape}) {
      const Stream stream(*bits);
      const Decoded d = Decode(*kind, stream, 0);
      EXPECT_EQ(d.status, StatusBadCode);
      EXPECT_EQ(d.consumed, 0u);
      EXPECT_EQ(d.count, -77);
      EXPECT_EQ(d.coeffs, std::vector<int16_t>(64, kUntouched));
    }
  }
}

TEST(AvsDecodeBlock, NullPointersChangeNothing) {
  uint32_t words[2] = {0xFFFFFFFFu, 0};
  for (const Kind* kind : kKinds) {
    const uint32_t* word = words;
    const uint32_t* nullWord = nullptr;
    int32_t bitPos = 31, count = -77;
    int16_t dest[64];
    for (int16_t& c : dest) c = kUntouched;
    EXPECT_EQ(kind->decode(nullptr, &bitPos, &count, dest, 0), StatusNullPointer);
    EXPECT_EQ(kind->decode(&nullWord, &bitPos, &count, dest, 0), StatusNullPointer);
    EXPECT_EQ(kind->decode(&word, nullptr, &count, dest, 0), StatusNullPointer);
    EXPECT_EQ(kind->decode(&word, &bitPos, nullptr, dest, 0), StatusNullPointer);
    EXPECT_EQ(kind->decode(&word, &bitPos, &count, nullptr, 0), StatusNullPointer);
    for (int32_t offset : {32, -1, INT32_MIN, INT32_MAX}) {
      int32_t badPos = offset;
      EXPECT_EQ(kind->decode(&word, &badPos, &count, dest, 0), StatusBadMode) << offset;
      EXPECT_EQ(badPos, offset);
    }
    EXPECT_EQ(word, words);
    EXPECT_EQ(bitPos, 31);
    EXPECT_EQ(count, -77);
    for (int16_t c : dest) EXPECT_EQ(c, kUntouched);
  }
}

}  // namespace
