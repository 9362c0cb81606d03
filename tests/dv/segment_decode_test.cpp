#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "dv/dv_stream.hpp"
#include "support/guarded.hpp"

namespace {

using dvt::Block;
using dvt::Code;
using dvt::Format;
using dvt::Macroblock;

constexpr int16_t kUntouched = 0x5A5A;

// Levels by scan position: about `density` percent nonzero, small mostly, now and then an escape.
std::vector<int> RandomLevels(zt::Rng& rng, int density) {
  std::vector<int> levels(64, 0);
  for (int p = 1; p < 64; ++p) {
    if (!rng.Chance(density)) continue;
    const int amplitude = rng.Chance(10) ? int(rng.Uniform(1, 255)) : int(rng.Uniform(1, 6));
    levels[p] = rng.Chance(50) ? -amplitude : amplitude;
  }
  return levels;
}

std::vector<Macroblock> RandomSegment(zt::Rng& rng, const Format& format, int density) {
  std::vector<Macroblock> mbs(5);
  for (Macroblock& mb : mbs) {
    mb.qno = int(rng.Uniform(0, 15));
    for (int b = 0; b < format.blocks; ++b) {
      const std::vector<int> levels = RandomLevels(rng, density);
      mb.blocks.push_back({int(rng.Uniform(-256, 255)), int(rng.Uniform(0, 1)), int(rng.Uniform(0, 3)),
                           dvt::EncodeLevels(levels.data())});
    }
  }
  return mbs;
}

struct Expected {
  std::vector<int16_t> blocks;
  std::vector<uint32_t> info;
};

// Each block's codes in order, as far as `budget` bits of AC codes and the end position allow (a budget
// below 0: all of them).
Expected Model(const Format& format, const std::vector<Macroblock>& mbs, int end, bool ownAreaOnly) {
  Expected e{std::vector<int16_t>(size_t(5 * format.blocks * 64), kUntouched), {}};
  for (int m = 0; m < 5; ++m) {
    for (int b = 0; b < format.blocks; ++b) {
      const Block& block = mbs[m].blocks[size_t(b)];
      int16_t* out = e.blocks.data() + 64 * (m * format.blocks + b);
      out[0] = int16_t(block.dc * 128);
      const int32_t* scan = dvt::kScans + (block.mode && !format.dv100 ? 64 : 0);
      int budget = ownAreaOnly ? 8 * format.lengths[size_t(b)] - 12 : 1 << 30;
      int position = 0;
      bool endOfBlock = false;
      if (position < end) {
        for (const Code& c : block.codes) {
          budget -= int(c.bits.size());
          if (budget < 0) break;
          if (position + c.run + 1 >= end) {
            endOfBlock = c.endOfBlock;
            break;
          }
          position += c.run + 1;
          out[scan[position]] = int16_t(c.value);
        }
      }
      e.info.push_back(uint32_t(mbs[m].qno << 16 | block.mode << 6 | block.klass << 4 | position << 8 | endOfBlock));
    }
  }
  return e;
}

struct Decoded {
  std::vector<int16_t> blocks;
  std::vector<uint32_t> info;
};

using Decoder = ZelStatus (*)(const uint8_t*, const int32_t*, const DvCodeLookupTable*, int16_t*, DvBlockInfo*);

Decoded Decode(Decoder decode, const Format& format, const uint8_t* segmentBytes, zt::Guard guard) {
  static const dvt::Table table;
  const size_t n = size_t(5 * format.blocks);
  zt::Guarded<uint8_t> segment(400, guard);
  std::memcpy(segment.data(), segmentBytes, 400);
  zt::Guarded<int16_t> blocks(64 * n, guard);
  zt::Guarded<DvBlockInfo> info(n, guard);
  for (int16_t& v : blocks) v = kUntouched;
  EXPECT_EQ(decode(segment.data(), dvt::kScans, table.get(), blocks.data(), info.data()), StatusOk);
  return {blocks.Values(), info.Values()};
}

ZelStatus OnePass(uint8_t maxPos, const uint8_t* segment, int16_t* blocks, DvBlockInfo* info) {
  static const dvt::Table table;
  return zeliHuffmanDecodeSegmentOnePass_DV_8u16s(segment, dvt::kScans, table.get(), blocks, info, maxPos);
}

void ExpectDecoded(const Decoded& got, const Expected& want) {
  for (size_t k = 0; k < want.info.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "block " << k);
    EXPECT_EQ(got.info[k], want.info[k]);
    for (size_t i = 64 * k; i < 64 * (k + 1); ++i) {
      EXPECT_EQ(got.blocks[i], want.blocks[i]) << "element " << i % 64;
      if (got.blocks[i] != want.blocks[i]) break;
    }
  }
}

// Random segments that fit: every block comes back, from wherever its codes went, and elements no code
// reached keep their contents; the bits no block uses are random.
TEST(DvSegment, RandomSegmentsComeBack) {
  zt::Rng rng(11);
  for (const Format* format : {&dvt::kDv, &dvt::kDv100}) {
    const Decoder decode = format->dv100 ? zeliHuffmanDecodeSegment_DV100_8u16s : zeliHuffmanDecodeSegment_DV_8u16s;
    int checked = 0;
    for (int trial = 0; trial < 200; ++trial) {
      const auto mbs = RandomSegment(rng, *format, int(rng.Uniform(0, 20)));
      uint8_t segment[400];
      if (!dvt::Pack(*format, mbs, segment, rng.Next())) continue;
      ++checked;
      SCOPED_TRACE(testing::Message() << (format->dv100 ? "DV100" : "DV") << " trial " << trial);
      ExpectDecoded(Decode(decode, *format, segment, trial % 2 ? zt::Guard::Before : zt::Guard::After),
                    Model(*format, mbs, 64, false));
    }
    EXPECT_GT(checked, 40);
  }
}

// One block far longer than its macroblock's areas: its codes go through its own area, the spare bits of
// its macroblock (pass 2) and those of the others (pass 3), codes split across areas.
TEST(DvSegment, ABlockSpillsOverAllThreePasses) {
  zt::Rng rng(5);
  std::vector<Macroblock> mbs = RandomSegment(rng, dvt::kDv, 0);
  std::vector<int> levels(64, 0);
  for (int p = 1; p <= 40; ++p) levels[size_t(p)] = p % 2 ? 22 + p : -(22 + p);  // amplitude escapes
  levels[50] = 1;
  levels[63] = -2;
  mbs[0].blocks[1].codes = dvt::EncodeLevels(levels.data());
  // A block of macroblock 3 that spills into its own macroblock's areas only.
  const std::vector<int> medium = RandomLevels(rng, 60);
  mbs[3].blocks[4].codes = dvt::EncodeLevels(medium.data());
  int bits = 0;
  for (const Code& c : mbs[0].blocks[1].codes) bits += int(c.bits.size());
  const int ownMacroblock = 4 * 112 + 2 * 80 - 6 * 12 - 5 * 4;
  ASSERT_GT(bits, ownMacroblock + 100);
  uint8_t segment[400];
  ASSERT_TRUE(dvt::Pack(dvt::kDv, mbs, segment, 7));
  ExpectDecoded(Decode(zeliHuffmanDecodeSegment_DV_8u16s, dvt::kDv, segment, zt::Guard::After),
                Model(dvt::kDv, mbs, 64, false));
}

// Codes that find no room leave the block open with what it has: no end-of-block bit, the last position
// that of its last coefficient.
TEST(DvSegment, BlocksWithoutRoomStayOpen) {
  zt::Rng rng(8);
  for (int trial = 0; trial < 40; ++trial) {
    const auto mbs = RandomSegment(rng, dvt::kDv, 70);
    uint8_t segment[400];
    ASSERT_FALSE(dvt::Pack(dvt::kDv, mbs, segment, rng.Next()));
    const Decoded got = Decode(zeliHuffmanDecodeSegment_DV_8u16s, dvt::kDv, segment, zt::Guard::After);
    const Expected all = Model(dvt::kDv, mbs, 64, false);
    int open = 0;
    for (size_t k = 0; k < 30; ++k) {
      if (got.info[k] & ZelDvInfoEndOfBlock) {
        EXPECT_EQ(got.info[k], all.info[k]);
        EXPECT_TRUE(
            std::equal(all.blocks.begin() + 64 * k, all.blocks.begin() + 64 * (k + 1), got.blocks.begin() + 64 * k));
      } else {
        ++open;
        // What it has is a beginning of the block.
        const int last = int(got.info[k] >> 8 & 0xFF);
        EXPECT_LT(last, int(all.info[k] >> 8 & 0xFF) + 1);
        EXPECT_EQ(got.info[k] & ~0xFF00u, all.info[k] & ~0xFF01u);
      }
    }
    EXPECT_GT(open, 0);
  }
}

// Each block from its own area alone, up to the end position; above 64 the end is 64.
TEST(DvSegment, OnePassStopsAtItsAreaAndPosition) {
  zt::Rng rng(9);
  for (int maxPos : {0, 1, 10, 40, 64, 65, 255}) {
    for (int trial = 0; trial < 30; ++trial) {
      SCOPED_TRACE(testing::Message() << "maxPos " << maxPos << " trial " << trial);
      const auto mbs = RandomSegment(rng, dvt::kDv, int(rng.Uniform(0, 60)));
      uint8_t segment[400];
      dvt::Pack(dvt::kDv, mbs, segment, rng.Next());
      zt::Guarded<int16_t> blocks(30 * 64);
      zt::Guarded<DvBlockInfo> info(30);
      for (int16_t& v : blocks) v = kUntouched;
      ASSERT_EQ(OnePass(uint8_t(maxPos), segment, blocks.data(), info.data()), StatusOk);
      ExpectDecoded({blocks.Values(), info.Values()}, Model(dvt::kDv, mbs, maxPos < 64 ? maxPos : 64, true));
    }
  }
}

// Hand-made blocks: the extreme DCs, an escape of amplitude 0 that writes a zero, the 2-4-8 scan, and an end
// of block that is the last code of its area.
TEST(DvSegment, HandWorkedBlocks) {
  zt::Rng rng(2);
  std::vector<Macroblock> mbs = RandomSegment(rng, dvt::kDv, 0);
  mbs[0].blocks[0] = {
      -256, 0, 3, {{0, 0, std::string(dvt::kAmplitudeEscape) + "000000000", false}, {63, 0, "0110", true}}};
  mbs[0].blocks[1] = {255, 1, 2, {{0, 64, "000", false}, {63, 0, "0110", true}}};
  // 112 - 12 bits: 24 codes 00s (96 bits) and the end of block.
  std::vector<Code> full;
  for (int i = 0; i < 24; ++i) full.push_back({0, i % 2 ? -64 : 64, i % 2 ? "001" : "000", false});
  full.push_back({63, 0, "0110", true});
  mbs[1].blocks[2] = {-1, 0, 1, full};
  uint8_t segment[400];
  ASSERT_TRUE(dvt::Pack(dvt::kDv, mbs, segment, 3));
  const Decoded got = Decode(zeliHuffmanDecodeSegment_DV_8u16s, dvt::kDv, segment, zt::Guard::After);
  EXPECT_EQ(got.blocks[0], -32768);
  EXPECT_EQ(got.blocks[1], 0);  // scan position 1 of the 8-8 scan
  EXPECT_EQ(got.blocks[64], 255 * 128);
  EXPECT_EQ(got.blocks[64 + 32], 64);  // scan position 1 of the 2-4-8 scan
  EXPECT_EQ(got.info[0], uint32_t(mbs[0].qno << 16 | 3 << 4 | 1 << 8 | 1));
  EXPECT_EQ(got.info[1], uint32_t(mbs[0].qno << 16 | ZelDvInfoDctMode | 2 << 4 | 1 << 8 | 1));
  EXPECT_EQ(got.info[8], uint32_t(mbs[1].qno << 16 | 1 << 4 | 24 << 8 | 1));
  EXPECT_EQ(got.blocks[8 * 64], -128);
  ExpectDecoded(got, Model(dvt::kDv, mbs, 64, false));
}

// A run escape of run 0 has no entry: with more than 16 bits of its area unread the block ends there, its
// end-of-block bit clear, and the rest of the area serves no other block.
TEST(DvSegment, ACodeTheTableLacksEndsTheBlock) {
  zt::Rng rng(12);
  std::vector<Macroblock> mbs = RandomSegment(rng, dvt::kDv, 0);
  // 3 + 13 + 84 bits fill the area after the header.
  mbs[0].blocks[0].codes = {{0, 64, "000", false}, {0, 0, "1111110000000" + std::string(84, '0'), false}};
  std::vector<int> levels(64, 0);
  for (int p = 1; p < 40; ++p) levels[size_t(p)] = 1 + p % 3;
  mbs[0].blocks[1].codes = dvt::EncodeLevels(levels.data());
  uint8_t segment[400];
  ASSERT_TRUE(dvt::Pack(dvt::kDv, mbs, segment, 1));
  const Decoded got = Decode(zeliHuffmanDecodeSegment_DV_8u16s, dvt::kDv, segment, zt::Guard::After);
  Expected want = Model(dvt::kDv, mbs, 64, false);
  std::fill(want.blocks.begin() + 1, want.blocks.begin() + 64, kUntouched);
  want.blocks[size_t(dvt::kScans[64 * mbs[0].blocks[0].mode + 1])] = 64;
  want.info[0] = uint32_t(mbs[0].qno << 16 | mbs[0].blocks[0].mode << 6 | mbs[0].blocks[0].klass << 4 | 1 << 8);
  ExpectDecoded(got, want);
}

// Any 400 bytes decode to StatusOk, reading only the segment and writing only the blocks and words.
TEST(DvSegment, AnyBytesAreSafe) {
  zt::Rng rng(4);
  static const dvt::Table table;
  for (int trial = 0; trial < 300; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    zt::Guarded<uint8_t> segment(400, guard);
    // Runs of ones reach the escapes and empty table entries.
    for (uint8_t& b : segment) b = rng.Chance(30) ? 0xFF : uint8_t(rng.Next());
    for (int kind = 0; kind < 3; ++kind) {
      const int n = kind == 1 ? 40 : 30;
      zt::Guarded<int16_t> blocks(size_t(64 * n), guard);
      zt::Guarded<DvBlockInfo> info(size_t(n), guard);
      ZelStatus status;
      if (kind == 0)
        status =
            zeliHuffmanDecodeSegment_DV_8u16s(segment.data(), dvt::kScans, table.get(), blocks.data(), info.data());
      else if (kind == 1)
        status =
            zeliHuffmanDecodeSegment_DV100_8u16s(segment.data(), dvt::kScans, table.get(), blocks.data(), info.data());
      else
        status = zeliHuffmanDecodeSegmentOnePass_DV_8u16s(segment.data(), dvt::kScans, table.get(), blocks.data(),
                                                          info.data(), uint8_t(rng.Next()));
      ASSERT_EQ(status, StatusOk);
      for (DvBlockInfo word : info) EXPECT_EQ(word & 0xFFF0008Eu, 0u);
    }
  }
}

TEST(DvSegment, NullPointersWriteNothing) {
  static const dvt::Table table;
  uint8_t segment[400] = {};
  int16_t blocks[40 * 64];
  DvBlockInfo info[40];
  const auto all = [&](const uint8_t* s, const int32_t* scan, const DvCodeLookupTable* t, int16_t* b, DvBlockInfo* i) {
    std::vector<ZelStatus> r;
    r.push_back(zeliHuffmanDecodeSegment_DV_8u16s(s, scan, t, b, i));
    r.push_back(zeliHuffmanDecodeSegment_DV100_8u16s(s, scan, t, b, i));
    r.push_back(zeliHuffmanDecodeSegmentOnePass_DV_8u16s(s, scan, t, b, i, 64));
    return r;
  };
  std::fill(std::begin(info), std::end(info), 7u);
  const std::vector<ZelStatus> nulls(3, StatusNullPointer);
  EXPECT_EQ(all(nullptr, dvt::kScans, table.get(), blocks, info), nulls);
  EXPECT_EQ(all(segment, nullptr, table.get(), blocks, info), nulls);
  EXPECT_EQ(all(segment, dvt::kScans, nullptr, blocks, info), nulls);
  EXPECT_EQ(all(segment, dvt::kScans, table.get(), nullptr, info), nulls);
  EXPECT_EQ(all(segment, dvt::kScans, table.get(), blocks, nullptr), nulls);
  for (DvBlockInfo word : info) EXPECT_EQ(word, 7u);
}

}  // namespace
