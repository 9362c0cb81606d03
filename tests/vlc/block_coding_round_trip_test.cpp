#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <string>
#include <vector>

#include "mpeg12/mpeg12_stream.hpp"
#include "support/guarded.hpp"

// Blocks written with an encode table built from ISO/IEC 13818-2 Table B.14 come back through a decoder
// table built from the same list.
namespace {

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
  const std::vector<int32_t> list = mpeg12_stream::CoefficientList(mpeg12_tables::kTableZero);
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
