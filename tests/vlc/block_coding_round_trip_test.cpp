#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <string>
#include <vector>

#include "support/guarded.hpp"

// Blocks written with an encode table built from ISO/IEC 13818-2 Table B.14 come back through a decoder
// table built from the same list.
namespace {

struct Row {
  int run, level;
  const char* code;  // without the sign bit
};

// ISO/IEC 13818-2 Table B.14 (also ISO/IEC 11172-2 Table 2-B.5c).
// clang-format off
const Row kB14[] = {
    {0, 1, "11"},
    {0, 2, "0100"},
    {0, 3, "00101"},
    {0, 4, "0000110"},
    {0, 5, "00100110"},
    {0, 6, "00100001"},
    {0, 7, "0000001010"},
    {0, 8, "000000011101"},
    {0, 9, "000000011000"},
    {0, 10, "000000010011"},
    {0, 11, "000000010000"},
    {0, 12, "0000000011010"},
    {0, 13, "0000000011001"},
    {0, 14, "0000000011000"},
    {0, 15, "0000000010111"},
    {0, 16, "00000000011111"},
    {0, 17, "00000000011110"},
    {0, 18, "00000000011101"},
    {0, 19, "00000000011100"},
    {0, 20, "00000000011011"},
    {0, 21, "00000000011010"},
    {0, 22, "00000000011001"},
    {0, 23, "00000000011000"},
    {0, 24, "00000000010111"},
    {0, 25, "00000000010110"},
    {0, 26, "00000000010101"},
    {0, 27, "00000000010100"},
    {0, 28, "00000000010011"},
    {0, 29, "00000000010010"},
    {0, 30, "00000000010001"},
    {0, 31, "00000000010000"},
    {0, 32, "000000000011000"},
    {0, 33, "000000000010111"},
    {0, 34, "000000000010110"},
    {0, 35, "000000000010101"},
    {0, 36, "000000000010100"},
    {0, 37, "000000000010011"},
    {0, 38, "000000000010010"},
    {0, 39, "000000000010001"},
    {0, 40, "000000000010000"},
    {1, 1, "011"},
    {1, 2, "000110"},
    {1, 3, "00100101"},
    {1, 4, "0000001100"},
    {1, 5, "000000011011"},
    {1, 6, "0000000010110"},
    {1, 7, "0000000010101"},
    {1, 8, "000000000011111"},
    {1, 9, "000000000011110"},
    {1, 10, "000000000011101"},
    {1, 11, "000000000011100"},
    {1, 12, "000000000011011"},
    {1, 13, "000000000011010"},
    {1, 14, "000000000011001"},
    {1, 15, "0000000000010011"},
    {1, 16, "0000000000010010"},
    {1, 17, "0000000000010001"},
    {1, 18, "0000000000010000"},
    {2, 1, "0101"},
    {2, 2, "0000100"},
    {2, 3, "0000001011"},
    {2, 4, "000000010100"},
    {2, 5, "0000000010100"},
    {3, 1, "00111"},
    {3, 2, "00100100"},
    {3, 3, "000000011100"},
    {3, 4, "0000000010011"},
    {4, 1, "00110"},
    {4, 2, "0000001111"},
    {4, 3, "000000010010"},
    {5, 1, "000111"},
    {5, 2, "0000001001"},
    {5, 3, "0000000010010"},
    {6, 1, "000101"},
    {6, 2, "000000011110"},
    {6, 3, "0000000000010100"},
    {7, 1, "000100"},
    {7, 2, "000000010101"},
    {8, 1, "0000111"},
    {8, 2, "000000010001"},
    {9, 1, "0000101"},
    {9, 2, "0000000010001"},
    {10, 1, "00100111"},
    {10, 2, "0000000010000"},
    {11, 1, "00100011"},
    {11, 2, "0000000000011010"},
    {12, 1, "00100010"},
    {12, 2, "0000000000011001"},
    {13, 1, "00100000"},
    {13, 2, "0000000000011000"},
    {14, 1, "0000001110"},
    {14, 2, "0000000000010111"},
    {15, 1, "0000001101"},
    {15, 2, "0000000000010110"},
    {16, 1, "0000001000"},
    {16, 2, "0000000000010101"},
    {17, 1, "000000011111"},
    {18, 1, "000000011010"},
    {19, 1, "000000011001"},
    {20, 1, "000000010111"},
    {21, 1, "000000010110"},
    {22, 1, "0000000011111"},
    {23, 1, "0000000011110"},
    {24, 1, "0000000011101"},
    {25, 1, "0000000011100"},
    {26, 1, "0000000011011"},
    {27, 1, "0000000000011111"},
    {28, 1, "0000000000011110"},
    {29, 1, "0000000000011101"},
    {30, 1, "0000000000011100"},
    {31, 1, "0000000000011011"},
};
// clang-format on

// The run-level list: each code twice, with sign bit 0 (+level) and 1 (-level); end of block 10 and the
// escape 000001 as runs 254 and 255.
std::vector<int32_t> B14List() {
  struct Record {
    std::string code;
    int run, level;
  };
  std::vector<Record> records = {{"10", 254, 0}, {"000001", 255, 0}};
  for (const Row& r : kB14) {
    records.push_back({std::string(r.code) + "0", r.run, r.level});
    records.push_back({std::string(r.code) + "1", r.run, -r.level});
  }
  std::vector<int32_t> list = {0, 3, 8, 5, 4};
  for (size_t length = 1; length <= 17; ++length) {
    list.push_back(0);
    const size_t countAt = list.size() - 1;
    for (const Record& r : records) {
      if (r.code.size() != length) continue;
      ++list[countAt];
      list.insert(list.end(), {int32_t(std::stoul(r.code, nullptr, 2)), r.run, r.level});
    }
  }
  list.push_back(-1);
  return list;
}

// An MPEG-2 non-intra block decoder on the generic readers: the first coefficient's 1s, then table codes
// and 24-bit escapes up to the end of block. Returns false on an invalid code.
bool DecodeNonIntra(const uint32_t** word, int32_t* bitPos, const int32_t* table, const int32_t* scan, int16_t* block) {
  for (int i = 0; i < 64; ++i) block[i] = 0;
  const auto bits = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v = v << 1 | ((**word >> *bitPos) & 1);
      if (--*bitPos < 0) *bitPos = 31, ++*word;
    }
    return v;
  };
  int position = 0;
  if ((**word >> *bitPos) & 1) {
    bits(1);
    block[0] = bits(1) ? -1 : 1;
    position = 1;
  }
  for (;;) {
    uint8_t run;
    int16_t level;
    if (zeliDecodeHuffmanPair_1u16s(word, bitPos, table, &run, &level) != StatusOk) return false;
    if (run == 254) return true;
    int fullRun = run, fullLevel = level;
    if (run == 255) {
      fullRun = int(bits(6));
      fullLevel = int(bits(12));
      if (fullLevel >= 2048) fullLevel -= 4096;
    }
    position += fullRun;
    if (position > 63) return false;
    block[position == 0 ? 0 : scan[position]] = int16_t(fullLevel);
    ++position;
  }
}

TEST(BlockCodingRoundTrip, Mpeg2TableZero) {
  const std::vector<int32_t> list = B14List();
  int32_t *encode = nullptr, *decode = nullptr;
  ASSERT_EQ(zeliCreateRLEncodeTable(list.data(), &encode), StatusOk);
  ASSERT_EQ(zeliHuffmanRunLevelTableInitAlloc_32s(list.data(), &decode), StatusOk);
  int32_t scan[64];
  for (int i = 0; i < 64; ++i) scan[i] = (i * 29) % 64;  // any permutation that keeps 0 first
  zt::Rng rng(51);
  for (int trial = 0; trial < 500; ++trial) {
    int16_t block[64];
    int nonzero = 0;
    const int density = int(rng.Uniform(1, 60));
    for (int16_t& c : block) {
      c = int16_t(rng.Chance(density) ? (rng.Chance(80) ? rng.Uniform(-3, 3) : rng.Shaped(-2047, 2047)) : 0);
      nonzero += c != 0;
    }
    if (nonzero == 0) continue;  // a coded non-intra block holds a coefficient: 10 first would read as 1s
    std::vector<uint32_t> words(64 * 24 / 32 + 3, 0);
    uint32_t* out = words.data();
    int32_t freeBits = 32 - int(rng.Uniform(0, 31));
    const int32_t startFree = freeBits;
    ASSERT_EQ(zeliPutNonIntraBlock(&out, &freeBits, block, encode, scan, 2, 2, nonzero), StatusOk);
    const uint32_t* in = words.data();
    int32_t bitPos = startFree - 1;
    int16_t decoded[64];
    ASSERT_TRUE(DecodeNonIntra(&in, &bitPos, decode, scan, decoded)) << "trial " << trial;
    EXPECT_EQ(std::vector<int16_t>(decoded, decoded + 64), std::vector<int16_t>(block, block + 64));
    EXPECT_EQ(in, out);
    EXPECT_EQ(bitPos, freeBits - 1);
  }
  zeliHuffmanTableFree_32s(encode);
  zeliHuffmanTableFree_32s(decode);
}

}  // namespace
