#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <string>
#include <vector>

#include "h264/cavlc_tables.hpp"
#include "support/guarded.hpp"

namespace {

using ct::Kind;

// Bit strings joined.
std::string Join(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all.append(part);
  return all;
}

// A random block of `size` raster coefficients: mostly zeros and small levels, some large ones that need
// the escape codes, up to `largest` in magnitude.
std::vector<int32_t> RandomBlock(zt::Rng& rng, int size, int32_t largest) {
  std::vector<int32_t> block(size_t(size), 0);
  const int density = int(rng.Uniform(0, 100));
  for (int32_t& c : block) {
    if (!rng.Chance(density)) continue;
    const int32_t magnitude = rng.Chance(70) ? int32_t(rng.Uniform(1, 3)) : int32_t(rng.Shaped(1, largest));
    c = rng.Chance(50) ? -magnitude : magnitude;
  }
  return block;
}

// A stream copied into a buffer of exactly its words plus the one word a decoder may look at past them,
// with a guard page after it.
struct Stream {
  explicit Stream(const ct::BitWriter& bits) : words(bits.Words().size()) {
    const auto w = bits.Words();
    for (size_t i = 0; i < w.size(); ++i) words[i] = w[i];
  }
  zt::Guarded<uint32_t> words;
};

size_t BitsRead(const Stream& s, const uint32_t* at, int32_t bitPos) {
  return size_t(at - s.words.data()) * 32 + size_t(31 - bitPos);
}

template <class Coeff>
using Decode4x4 = ZelStatus (*)(const uint32_t**, int32_t*, uint16_t*, Coeff**, int32_t, int16_t, const int32_t* const*,
                                const int32_t* const*, const int32_t* const*, const int32_t*);

// Random blocks of every nC class and both maxCoeffs, written one after another by the test encoder, come
// back from both decoders with the block, TotalCoeff and position that the encoder wrote.
template <class Coeff>
void RoundTrip4x4(Decode4x4<Coeff> decode) {
  const ct::CavlcTables tables = ct::Tables4x4();
  zt::Rng rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    ct::BitWriter bits;
    struct Block {
      std::vector<int32_t> raster;
      int nC, maxCoeffs;
      size_t end;
    };
    std::vector<Block> blocks;
    for (int b = 0; b < 24; ++b) {
      const int maxCoeffs = rng.Chance(50) ? 16 : 15;
      auto raster = RandomBlock(rng, 16, rng.Chance(10) ? 32767 : 40);
      if (maxCoeffs == 15) raster[0] = 0;
      const int nC = int(rng.Uniform(0, 17));
      ct::PutBlock(bits, Kind::Block4x4, raster.data(), nC, maxCoeffs, ct::kZigzag4x4);
      blocks.push_back({raster, nC, maxCoeffs, bits.Count()});
    }
    const Stream stream(bits);
    std::vector<Coeff> out(16 * blocks.size() + 1, Coeff(0x5A5A));
    const uint32_t* at = stream.words.data();
    int32_t bitPos = 31;
    Coeff* next = out.data();
    for (const Block& block : blocks) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " nC " << block.nC << " max " << block.maxCoeffs);
      uint16_t totalCoeff = 99;
      Coeff* const start = next;
      ASSERT_EQ(
          decode(&at, &bitPos, &totalCoeff, &next, block.nC, int16_t(block.maxCoeffs), tables.coeffTokenPointers.data(),
                 tables.totalZerosPointers.data(), tables.runBeforePointers.data(), ct::kZigzag4x4),
          StatusOk);
      int nonzero = 0;
      for (int32_t c : block.raster) nonzero += c != 0;
      EXPECT_EQ(totalCoeff, nonzero);
      EXPECT_EQ(next, start + (nonzero ? 16 : 0));
      for (int i = 0; nonzero && i < 16; ++i) EXPECT_EQ(int32_t(start[i]), block.raster[size_t(i)]) << i;
      ASSERT_EQ(BitsRead(stream, at, bitPos), block.end);
    }
    EXPECT_EQ(*next, Coeff(0x5A5A));
  }
}

TEST(CavlcDecode, RandomBlocksComeBackFromTheirCodes16s) { RoundTrip4x4<int16_t>(zeliDecodeCAVLCCoeffs_H264_1u16s); }
TEST(CavlcDecode, RandomBlocksComeBackFromTheirCodes32s) { RoundTrip4x4<int32_t>(zeliDecodeCAVLCCoeffs_H264_1u32s); }

template <class Coeff>
using DecodeDc = ZelStatus (*)(const uint32_t**, int32_t*, uint16_t*, Coeff**, const int32_t*, const int32_t* const*,
                               const int32_t* const*);

template <class Coeff>
void RoundTripChromaDc(DecodeDc<Coeff> decode, Kind kind) {
  const int size = kind == Kind::ChromaDc2x2 ? 4 : 8;
  const ct::CavlcTables tables = ct::TablesChromaDc(size);
  zt::Rng rng(12 + size);
  for (int trial = 0; trial < 200; ++trial) {
    ct::BitWriter bits;
    const auto raster = RandomBlock(rng, size, rng.Chance(10) ? 32767 : 20);
    ct::PutBlock(bits, kind, raster.data());
    const Stream stream(bits);
    std::vector<Coeff> out(size_t(size), Coeff(0x5A5A));
    const uint32_t* at = stream.words.data();
    int32_t bitPos = 31;
    Coeff* next = out.data();
    uint16_t totalCoeff = 99;
    ASSERT_EQ(decode(&at, &bitPos, &totalCoeff, &next, tables.coeffTokenPointers[0], tables.totalZerosPointers.data(),
                     tables.runBeforePointers.data()),
              StatusOk);
    int nonzero = 0;
    for (int32_t c : raster) nonzero += c != 0;
    EXPECT_EQ(totalCoeff, nonzero);
    EXPECT_EQ(next, out.data() + (nonzero ? size : 0));
    for (int i = 0; nonzero && i < size; ++i) EXPECT_EQ(int32_t(out[size_t(i)]), raster[size_t(i)]) << trial;
    EXPECT_EQ(BitsRead(stream, at, bitPos), bits.Count());
  }
}

TEST(CavlcDecode, ChromaDcBlocksComeBackFromTheirCodes) {
  RoundTripChromaDc<int16_t>(zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s, Kind::ChromaDc2x2);
  RoundTripChromaDc<int32_t>(zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s, Kind::ChromaDc2x2);
  RoundTripChromaDc<int16_t>(zeliDecodeCAVLCChroma422DcCoeffs_H264_1u16s, Kind::ChromaDc2x4);
  RoundTripChromaDc<int32_t>(zeliDecodeCAVLCChroma422DcCoeffs_H264_1u32s, Kind::ChromaDc2x4);
}

// One 4x4 block from a bit string, at a chosen start offset, with both decoders.
struct Decoded {
  ZelStatus status16, status32;
  uint16_t totalCoeff = 0xEEEE;
  int16_t block16[16];
  int32_t block32[16];
  size_t bits16, bits32;  // the position afterwards, in bits from the start
  bool moved16, moved32;  // whether the coefficient pointer moved
};

Decoded Decode(const char* code, int nC, int maxCoeffs = 16, const ct::CavlcTables& tables = ct::Tables4x4(),
               int startBit = 5) {
  ct::BitWriter bits;
  bits.Put(0, 31 - startBit);
  bits.Put(code);
  const Stream stream(bits);
  Decoded d;
  for (int i = 0; i < 16; ++i) d.block16[i] = d.block32[i] = 0x5A5A;
  {
    const uint32_t* at = stream.words.data();
    int32_t bitPos = startBit;
    int16_t* next = d.block16;
    d.status16 = zeliDecodeCAVLCCoeffs_H264_1u16s(&at, &bitPos, &d.totalCoeff, &next, nC, int16_t(maxCoeffs),
                                                  tables.coeffTokenPointers.data(), tables.totalZerosPointers.data(),
                                                  tables.runBeforePointers.data(), ct::kZigzag4x4);
    d.bits16 = BitsRead(stream, at, bitPos) - size_t(31 - startBit);
    d.moved16 = next != d.block16;
  }
  {
    const uint32_t* at = stream.words.data();
    int32_t bitPos = startBit;
    int32_t* next = d.block32;
    uint16_t totalCoeff = 0xEEEE;
    d.status32 = zeliDecodeCAVLCCoeffs_H264_1u32s(&at, &bitPos, &totalCoeff, &next, nC, int16_t(maxCoeffs),
                                                  tables.coeffTokenPointers.data(), tables.totalZerosPointers.data(),
                                                  tables.runBeforePointers.data(), ct::kZigzag4x4);
    d.bits32 = BitsRead(stream, at, bitPos) - size_t(31 - startBit);
    d.moved32 = next != d.block32;
    EXPECT_EQ(totalCoeff, d.totalCoeff);
  }
  return d;
}

// The worked example of the H.264 literature: 0 3 -1 0 / 0 -1 1 0 / 1 0 0 0 / 0 0 0 0 with nC 0 is
// 0000100 011 1 0010 111 10 1 1 01. Started at every offset of a word, so that codes straddle words.
TEST(CavlcDecode, DecodesTheWorkedExampleAtEveryOffset) {
  const int16_t expected[16] = {0, 3, -1, 0, 0, -1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int start = 0; start < 32; ++start) {
    const Decoded d = Decode("000010001110010111101101", 0, 16, ct::Tables4x4(), start);
    ASSERT_EQ(d.status16, StatusOk);
    ASSERT_EQ(d.status32, StatusOk);
    EXPECT_EQ(d.totalCoeff, 5);
    EXPECT_EQ(d.bits16, 24u);
    EXPECT_EQ(d.bits32, 24u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.block16[i], expected[i]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.block32[i], expected[i]);
  }
}

TEST(CavlcDecode, FixedLengthTokensOfLargeNc) {
  // 000011: no coefficients; the block and the coefficient pointer stay as they were.
  Decoded d = Decode("000011", 8);
  EXPECT_EQ(d.status16, StatusOk);
  EXPECT_EQ(d.totalCoeff, 0);
  EXPECT_EQ(d.bits16, 6u);
  EXPECT_FALSE(d.moved16);
  EXPECT_EQ(d.block16[0], 0x5A5A);
  // 000010 (TotalCoeff 1, TrailingOnes 2; not in valid streams): both sign bits are read, the first is
  // placed; total_zeros "011" (1) is read, no run_before.
  d = Decode(
      "000010"
      "10"
      "011",
      16);
  EXPECT_EQ(d.status16, StatusOk);
  EXPECT_EQ(d.totalCoeff, 1);
  EXPECT_EQ(d.bits16, 11u);
  EXPECT_EQ(d.block16[ct::kZigzag4x4[1]], -1);
  EXPECT_EQ(d.block32[ct::kZigzag4x4[1]], -1);
  // 111100: TotalCoeff 16 in an AC block of 15 cannot be placed.
  d = Decode("111100", 8, 15);
  EXPECT_EQ(d.status16, StatusBadCode);
  EXPECT_EQ(d.status32, StatusBadCode);
  EXPECT_EQ(d.totalCoeff, 0xEEEE);
  EXPECT_EQ(d.bits16, 0u);
  EXPECT_EQ(d.bits32, 0u);
}

// A caller's coeff_token leaf with TotalCoeff 0 but trailing ones: the 32-bit decoder reads their signs
// before it ends the empty block, the 16-bit one stops right after the token. Neither writes the block.
TEST(CavlcDecode, EmptyBlockWithTrailingOnes) {
  ct::CavlcTables tables = ct::Tables4x4();
  const ct::Code token[] = {{0, 2, "1"}, {1, 0, "01"}};
  tables.coeffToken[0] = ct::RunLevelTable(token, {2});
  tables.coeffTokenPointers[0] = tables.coeffToken[0].data();
  const Decoded d = Decode(
      "1"
      "10",
      0, 16, tables);
  EXPECT_EQ(d.status16, StatusOk);
  EXPECT_EQ(d.status32, StatusOk);
  EXPECT_EQ(d.totalCoeff, 0);
  EXPECT_EQ(d.bits16, 1u);
  EXPECT_EQ(d.bits32, 3u);
  EXPECT_FALSE(d.moved16);
  EXPECT_FALSE(d.moved32);
  EXPECT_EQ(d.block32[0], 0x5A5A);
}

// maxCoeffs 15: TotalCoeff 15 from the 6-bit code fills scan positions 1..15 without total_zeros and leaves
// position 0 at zero.
TEST(CavlcDecode, FullAcBlockSkipsTotalZeros) {
  // TotalCoeff 15 and TrailingOnes 0 start with suffix length 1; "10" is level code 0: +2 for the first
  // level, +1 for the others.
  std::string code = "111000";
  for (int i = 0; i < 15; ++i) code.append("10");
  const Decoded d = Decode(code.c_str(), 9, 15);
  ASSERT_EQ(d.status16, StatusOk);
  EXPECT_EQ(d.bits16, code.size());
  EXPECT_EQ(d.block16[0], 0);
  EXPECT_EQ(d.block16[ct::kZigzag4x4[15]], 2);
  for (int p = 1; p < 15; ++p) EXPECT_EQ(d.block16[ct::kZigzag4x4[p]], 1) << p;
}

// Escapes: level_prefix 26 reads 23 suffix bits. The 16-bit decoder forms the full level code and keeps
// the low 16 bits of the level; the 32-bit one takes the code modulo 65536 first. 27 zeros are no prefix.
TEST(CavlcDecode, LongEscapesAndTheirLimit) {
  const std::string zeros26(26, '0');
  const std::string token = "000101";  // TotalCoeff 1, TrailingOnes 0, nC 0
  Decoded d = Decode(Join({token, zeros26, "1", std::string(23, '0'), "1"}).c_str(), 0);
  ASSERT_EQ(d.status16, StatusOk);
  ASSERT_EQ(d.status32, StatusOk);
  EXPECT_EQ(d.bits16, 57u);
  // levelCode 15 + 15 + 2^23 - 4096 + 2 = 8384544: level 4192273, or 30737 from 8384544 mod 65536.
  EXPECT_EQ(d.block16[0], int16_t(4192273 & 0xFFFF));
  EXPECT_EQ(d.block32[0], 30737);
  d = Decode(Join({token, zeros26, "01", std::string(23, '0'), "1"}).c_str(), 0);
  EXPECT_EQ(d.status16, StatusBadCode);
  EXPECT_EQ(d.status32, StatusBadCode);
  EXPECT_EQ(d.totalCoeff, 1);
  EXPECT_EQ(d.block16[0], 0);  // the block was cleared
  EXPECT_FALSE(d.moved16);
  EXPECT_EQ(d.bits16, 0u);
  // Level prefix 14 with suffixLength 0 reads 4 bits; prefix 15 reads 12 and adds 15.
  d = Decode(Join({token, std::string(14, '0'), "1", "0101", "1"}).c_str(), 0);
  EXPECT_EQ(d.block16[0], -((14 + 5 + 2 + 1) >> 1));
  d = Decode(Join({token, std::string(15, '0'), "1", "000000000100", "1"}).c_str(), 0);
  EXPECT_EQ(d.block32[0], (30 + 4 + 2 + 2) >> 1);
}

// A run_before with no code: the 16-bit decoder keeps the position of entry, the 32-bit one stands after
// the bits it looked up; both have stored TotalCoeff, the cleared block and the levels placed before.
TEST(CavlcDecode, InvalidRunBeforeLeavesThePlacedLevels) {
  ct::CavlcTables tables = ct::Tables4x4();
  const ct::Code onlyZero[] = {{2, 0, "1"}};  // zerosLeft 2: only run 0 has a code
  tables.runBefore[2] = ct::Table(onlyZero, 1, {3}, false, 2);
  tables.runBeforePointers[2] = tables.runBefore[2].data();
  // TotalCoeff 3, TrailingOnes 3 (00011), signs +++, total_zeros 2 (TotalCoeff 3: "110"); the first run is
  // coded "1" (run 0) and the second "0xx", which has no code.
  const Decoded d = Decode(
      "00011"
      "000"
      "110"
      "1"
      "011",
      0, 16, tables);
  EXPECT_EQ(d.status16, StatusBadCode);
  EXPECT_EQ(d.status32, StatusBadCode);
  EXPECT_EQ(d.totalCoeff, 3);
  EXPECT_EQ(d.bits16, 0u);
  EXPECT_EQ(d.bits32, 15u);  // the three bits of the failed lookup stay consumed
  EXPECT_FALSE(d.moved16);
  EXPECT_EQ(d.block16[ct::kZigzag4x4[4]], 1);
  EXPECT_EQ(d.block16[ct::kZigzag4x4[3]], 0);
  EXPECT_EQ(d.block32[ct::kZigzag4x4[4]], 1);
}

// A total_zeros table that delivers more zeros than the block has room for.
TEST(CavlcDecode, TotalZerosBeyondTheBlockIsABadCode) {
  ct::CavlcTables tables = ct::Tables4x4();
  const ct::Code tooMany[] = {{3, 14, "1"}};
  tables.totalZeros[3] = ct::Table(tooMany, 1, {1}, false, 3);
  tables.totalZerosPointers[3] = tables.totalZeros[3].data();
  const Decoded d = Decode(
      "00011"
      "000"
      "1",
      0, 16, tables);
  EXPECT_EQ(d.status16, StatusBadCode);
  EXPECT_EQ(d.status32, StatusBadCode);
  EXPECT_FALSE(d.moved32);
  tables.totalZerosPointers[3] = nullptr;
  const Decoded n = Decode(
      "00011"
      "000"
      "1",
      0, 16, tables);
  EXPECT_EQ(n.status16, StatusNullPointer);
  EXPECT_EQ(n.status32, StatusNullPointer);
  EXPECT_EQ(n.totalCoeff, 3);
  EXPECT_EQ(n.bits16, 0u);
  EXPECT_EQ(n.bits32, 8u);
}

TEST(CavlcDecode, Statuses) {
  const ct::CavlcTables tables = ct::Tables4x4();
  uint32_t words[2] = {0x80000000u, 0};
  const uint32_t* at = words;
  const uint32_t* nullStream = nullptr;
  int32_t bitPos = 31, badPos = 32;
  uint16_t totalCoeff;
  int16_t block[16];
  int16_t* next = block;
  int16_t* nullNext = nullptr;
  const int32_t* noTokens[3] = {nullptr, nullptr, nullptr};
  const auto* tokens = tables.coeffTokenPointers.data();
  const auto* zeros = tables.totalZerosPointers.data();
  const auto* runs = tables.runBeforePointers.data();
  const int32_t* scan = ct::kZigzag4x4;
  struct Case {
    const uint32_t** stream;
    int32_t* bitPos;
    uint16_t* totalCoeff;
    int16_t** coeffs;
    int32_t nC;
    int16_t maxCoeffs;
    const int32_t* const* tokens;
    const int32_t* const* zeros;
    const int32_t* const* runs;
    const int32_t* scan;
    ZelStatus expected;
  } cases[] = {
      {nullptr, &bitPos, &totalCoeff, &next, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, nullptr, &totalCoeff, &next, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, nullptr, &next, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, nullptr, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &next, 0, 16, nullptr, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &next, 0, 16, tokens, nullptr, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &next, 0, 16, tokens, zeros, nullptr, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &next, 0, 16, tokens, zeros, runs, nullptr, StatusNullPointer},
      {&nullStream, &bitPos, &totalCoeff, &next, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &nullNext, 0, 16, tokens, zeros, runs, scan, StatusNullPointer},
      {&at, &bitPos, &totalCoeff, &next, 0, 14, tokens, zeros, runs, scan, StatusOutOfRange},
      {&at, &bitPos, &totalCoeff, &next, -1, 16, tokens, zeros, runs, scan, StatusOutOfRange},
      {&at, &badPos, &totalCoeff, &next, 0, 16, tokens, zeros, runs, scan, StatusBadMode},
      {&at, &bitPos, &totalCoeff, &next, 5, 16, noTokens, zeros, runs, scan, StatusNullPointer},
      // nC 8 needs no table: 100000 is TotalCoeff 9, and the zeros after it hold no level.
      {&at, &bitPos, &totalCoeff, &next, 8, 16, noTokens, zeros, runs, scan, StatusBadCode},
      {&at, &bitPos, &totalCoeff, &next, 0, 16, tokens, zeros, runs, scan, StatusOk},
  };
  for (const Case& c : cases) {
    at = words;
    bitPos = 31;
    EXPECT_EQ(zeliDecodeCAVLCCoeffs_H264_1u16s(c.stream, c.bitPos, c.totalCoeff, c.coeffs, c.nC, c.maxCoeffs, c.tokens,
                                               c.zeros, c.runs, c.scan),
              c.expected)
        << &c - cases;
  }
}

// The 16-bit 2x2 decoder's short tokens: 1 s z and 01 need no tables, and 01 not even the coefficients.
TEST(CavlcDecode, ShortChromaDcTokensNeedNoTables) {
  struct Case {
    const char* code;
    int totalCoeff, bits, index, value;
  } cases[] = {{"01", 0, 2, -1, 0},
               {"1"
                "0"
                "1",
                1, 3, 0, 1},
               {"1"
                "1"
                "01",
                1, 4, 1, -1},
               {"1"
                "0"
                "001",
                1, 5, 2, 1},
               {"1"
                "1"
                "000",
                1, 5, 3, -1}};
  for (const Case& c : cases) {
    for (int start : {31, 2, 0}) {
      ct::BitWriter bits;
      bits.Put(0, 31 - start);
      bits.Put(c.code);
      const Stream stream(bits);
      const uint32_t* at = stream.words.data();
      int32_t bitPos = start;
      uint16_t totalCoeff = 99;
      int16_t block[4] = {7, 7, 7, 7};
      int16_t* next = block;
      ASSERT_EQ(zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &bitPos, &totalCoeff, c.totalCoeff ? &next : nullptr,
                                                         nullptr, nullptr, nullptr),
                StatusOk);
      EXPECT_EQ(totalCoeff, c.totalCoeff);
      EXPECT_EQ(BitsRead(stream, at, bitPos) - size_t(31 - start), size_t(c.bits));
      for (int i = 0; c.totalCoeff && i < 4; ++i) EXPECT_EQ(block[i], i == c.index ? c.value : 0);
    }
  }
  // Any other token needs the tables; the 32-bit decoder checks every pointer first.
  uint32_t words[2] = {0x10000000u, 0};
  const uint32_t* at = words;
  int32_t bitPos = 31;
  uint16_t totalCoeff;
  int16_t block[4];
  int16_t* next = block;
  int32_t block32[4];
  int32_t* next32 = block32;
  EXPECT_EQ(zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &bitPos, &totalCoeff, &next, nullptr, nullptr, nullptr),
            StatusNullPointer);
  words[0] = 0x40000000u;
  EXPECT_EQ(zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s(&at, &bitPos, &totalCoeff, &next32, nullptr, nullptr, nullptr),
            StatusNullPointer);
  bitPos = -1;
  EXPECT_EQ(zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &bitPos, &totalCoeff, &next, nullptr, nullptr, nullptr),
            StatusBadMode);
}

}  // namespace
