// Every block encoder against its decoder: random blocks of levels, every start offset, exact-size guarded
// buffers (the writer touches no byte after its last, the reader stays within 4 bytes past the data).
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "coeff_bits.hpp"
#include "support/guarded.hpp"

namespace {

// Raster index of each scan position, by the codes of the scan exports; -1 is no scan.
std::array<int, 64> ScanOrder(int scanType) {
  std::array<int, 64> order;
  if (scanType < 0) {
    for (int k = 0; k < 64; ++k) order[k] = k;
    return order;
  }
  // Sending the numbers 0..63 through the library's own inverse scan reveals its order: raster[i]
  // receives the scan position that lands on index i. The 63 is the last position to move, so the
  // whole block is filled.
  int16_t positions[64], raster[64];
  for (int k = 0; k < 64; ++k) positions[k] = int16_t(k);
  EXPECT_EQ(zeliScanInv_16s_C1(positions, raster, 63, scanType), StatusOk);
  // Inverts that map. If scan position 2 lands on raster index 8, raster[8] is 2 and order[2]
  // becomes 8.
  for (int i = 0; i < 64; ++i) order[raster[i]] = i;
  return order;
}

using Encode = std::function<ZelStatus(const int16_t*, uint8_t**, int32_t*, int32_t)>;
using Decode = std::function<ZelStatus(const uint8_t**, int32_t*, int16_t*, int32_t*)>;

// An encoder and its matching decoder, with their mode arguments already bound, plus what the test
// needs to know to predict the decoded block without calling either.
struct Coder {
  std::string name;
  Encode encode;
  Decode decode;
  int scanType;    // -1 none
  int start;       // first scan position coded; entry 0 before it goes apart and is kept by the decoder
  int low, high;   // the levels coded exactly
  bool dcInBlock;  // H.261 intra: entry 0 is the 8-bit DC, 1..254 or 128
};

std::vector<Coder> Coders() {
  std::vector<Coder> all;
  // The MPEG-4 calls disagree on the code for no scan: the encoders take -1, the intra decoder 3
  // and the inter decoder 2. The Coder keeps -1, which ScanOrder understands.
  for (int scan : {0, 1, 2, -1}) {
    const int decodeScan = scan < 0 ? 3 : scan;
    for (int apart : {0, 1})
      for (int reversible : {0, 1})
        all.push_back({"mpeg4 intra scan " + std::to_string(scan) + (apart ? " dc apart" : "") +
                           (reversible ? " reversible" : ""),
                       [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                         return zeliEncodeCoeffsIntra_MPEG4_16s1u(b, s, o, n, reversible, apart, scan);
                       },
                       [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                         return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, reversible, apart, decodeScan);
                       },
                       scan, apart, -2047, 2047, false});
    // Code 2 means no scan to the inter decoder, so the third scan exists for intra blocks only.
    if (scan == 2) continue;
    const int interScan = scan < 0 ? 2 : scan;
    for (int reversible : {0, 1})
      all.push_back({"mpeg4 inter scan " + std::to_string(scan) + (reversible ? " reversible" : ""),
                     [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                       return zeliEncodeCoeffsInter_MPEG4_16s1u(b, s, o, n, reversible, scan);
                     },
                     [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                       return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, reversible, interScan);
                     },
                     scan, 0, -2047, 2047, false});
  }
  // Here both directions use 3 for no scan, so it is passed on unchanged and turned into -1 only
  // for ScanOrder.
  for (int scan : {0, 1, 2, 3})
    for (int mq : {0, 1}) {
      // The modified mode widens the exact range from 127 either way to -1024..1023; RandomBlock
      // draws its levels from these limits.
      const int low = mq ? -1024 : -127, high = mq ? 1023 : 127;
      const std::string tail = " scan " + std::to_string(scan) + (mq ? " modified" : "");
      all.push_back({"h263 inter" + tail,
                     [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                       return zeliEncodeCoeffsInter_H263_16s1u(b, s, o, n, mq, scan);
                     },
                     [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                       return zeliDecodeCoeffsInter_H263_1u16s(s, o, b, l, mq, scan);
                     },
                     scan == 3 ? -1 : scan, 0, low, high, false});
      // Without the advanced mode entry 0 is not part of the coded run, so start is 1; with it,
      // coding starts at position 0.
      for (int advanced : {0, 1})
        all.push_back({std::string("h263 intra") + (advanced ? " advanced" : "") + tail,
                       [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                         return zeliEncodeCoeffsIntra_H263_16s1u(b, s, o, n, advanced, mq, scan);
                       },
                       [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                         return zeliDecodeCoeffsIntra_H263_1u16s(s, o, b, l, advanced, mq, scan);
                       },
                       scan == 3 ? -1 : scan, advanced ? 0 : 1, low, high, false});
    }
  for (int scan : {0, -1}) {
    all.push_back({"h261 inter scan " + std::to_string(scan),
                   [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                     return zeliEncodeCoeffsInter_H261_16s1u(b, s, o, n, scan);
                   },
                   [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                     return zeliDecodeCoeffsInter_H261_1u16s(s, o, b, l, scan);
                   },
                   scan, 0, -127, 127, false});
    // The limits of 127 hold for the AC levels only, as RandomBlock gives entry 0 its own DC
    // range.
    all.push_back({"h261 intra scan " + std::to_string(scan),
                   [=](const int16_t* b, uint8_t** s, int32_t* o, int32_t n) {
                     return zeliEncodeCoeffsIntra_H261_16s1u(b, s, o, n, scan);
                   },
                   [=](const uint8_t** s, int32_t* o, int16_t* b, int32_t* l) {
                     return zeliDecodeCoeffsIntra_H261_1u16s(s, o, b, l, scan);
                   },
                   scan, 0, -127, 127, true});
  }
  return all;
}

// A sparse block: runs of zeros of any length, levels mostly small, now and then at the ends of the range.
std::array<int16_t, 64> RandomBlock(zt::Rng& rng, const Coder& c) {
  std::array<int16_t, 64> block{};
  // One density for the whole block, in percent, so that some blocks are nearly empty with long
  // zero runs and others nearly full.
  const int density = int(rng.Uniform(2, 100));
  for (int16_t& v : block) {
    if (!rng.Chance(density)) continue;
    const int magnitude = rng.Chance(70) ? int(rng.Uniform(1, 3)) : int(rng.Shaped(1, c.high));
    v = int16_t(rng.Chance(50) ? -std::min(magnitude, -c.low) : magnitude);
  }
  // Must follow the loop, which may have left entry 0 at zero or negative, outside the DC range.
  if (c.dcInBlock) block[0] = int16_t(rng.Chance(10) ? 128 : rng.Uniform(1, 254));
  return block;
}

TEST(CoeffRoundTrip, EveryEncoderDecodesToItsLevels) {
  zt::Rng rng(71);
  for (const Coder& c : Coders()) {
    SCOPED_TRACE(c.name);
    const auto order = ScanOrder(c.scanType);
    for (int trial = 0; trial < 120; ++trial) {
      auto block = RandomBlock(rng, c);
      int nonzero = 0;
      // Counts only what the encoder will code. An H.261 intra DC is included, since start is 0
      // there and the DC is never zero.
      for (int k = c.start; k < 64; ++k) nonzero += block[order[k]] != 0;
      // A block with nothing to code gets a single level at the last scan position, behind the
      // longest possible run. It also keeps the range 1..nonzero below from being empty.
      if (!nonzero) block[order[63]] = 1, nonzero = 1;
      // Now and then a count below the block's, which ends the block early.
      const int count = rng.Chance(20) ? int(rng.Uniform(1, nonzero)) : nonzero;
      std::array<int16_t, 64> expected{};
      // An H.261 intra DC already uses up one of count and stands at position 0. With count 3 the
      // DC and the first two nonzero AC levels survive; with count 1 the DC alone, and the last
      // index is 0.
      int lastIndex = c.dcInBlock ? 0 : -1, seen = c.dcInBlock ? 1 : 0;
      for (int k = c.dcInBlock ? 1 : c.start; k < 64 && seen < count; ++k)
        if (block[order[k]]) expected[order[k]] = block[order[k]], lastIndex = k, ++seen;
      // The AC loop above skips entry 0 in these modes, yet the decoded block must still hold it.
      if (c.start == 1 || c.dcInBlock) expected[0] = block[0];
      if (c.dcInBlock && block[0] == 128) expected[0] = 128;

      const int offset = int(rng.Uniform(0, 7));
      const uint8_t prefix = uint8_t(rng.Uniform(0, 255));
      // The first encoding goes into a roomy buffer just to learn the length. The 0xEE filler
      // would show in the last byte if the encoder left its unused bits alone.
      std::vector<uint8_t> scratch(600, 0xEE);
      scratch[0] = prefix;
      uint8_t* end = scratch.data();
      int32_t endOffset = offset;
      ASSERT_EQ(c.encode(block.data(), &end, &endOffset, count), StatusOk);
      // A partly filled last byte counts as well. Starting at offset 5, 14 bits end at bit 19: the
      // pointer moves 2 bytes, endOffset is 3 and bytes is 3.
      const size_t bytes = size_t(end - scratch.data()) + (endOffset ? 1 : 0);

      // The second encoding has exactly the bytes it needs, so a write past the last one runs out
      // of the buffer. The first byte must be set again, because its leading bits belong to
      // earlier data.
      zt::Guarded<uint8_t> written(bytes);
      written[0] = prefix;
      uint8_t* out = written.data();
      int32_t outOffset = offset;
      ASSERT_EQ(c.encode(block.data(), &out, &outOffset, count), StatusOk);
      ASSERT_EQ(out - written.data(), end - scratch.data());
      ASSERT_EQ(outOffset, endOffset);
      ASSERT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
                std::vector<uint8_t>(scratch.begin(), scratch.begin() + long(bytes)));
      // Offset 3 compares the top three bits; offset 0 shifts everything out and compares 0 with
      // 0, as no bit was in use.
      EXPECT_EQ(written[0] >> (8 - offset), prefix >> (8 - offset)) << "the used bits of the first byte";
      if (endOffset) {
        // With endOffset 3 the mask is 0x1F, the five bits after the last code.
        EXPECT_EQ(written[bytes - 1] & (0xFF >> endOffset), 0) << "the last byte ends in zeros";
      }

      // The reader may look at these four extra bytes, but since they are random the result must
      // not depend on them.
      zt::Guarded<uint8_t> stream(bytes + 4);
      for (size_t i = 0; i < bytes + 4; ++i) stream[i] = i < bytes ? written[i] : uint8_t(rng.Uniform(0, 255));
      std::array<int16_t, 64> decoded;
      // The filler proves that the decoder writes the zeros itself. Entry 0 is preset because
      // decoders with a separate DC leave it as they find it.
      decoded.fill(int16_t(0x5A5A));
      decoded[0] = block[0];
      const uint8_t* in = stream.data();
      int32_t inOffset = offset, decodedLast = 99;
      ASSERT_EQ(c.decode(&in, &inOffset, decoded.data(), &decodedLast), StatusOk);
      EXPECT_EQ(decoded, expected);
      // The last index is a scan position, not a raster index.
      EXPECT_EQ(decodedLast, lastIndex);
      // The reader must stop on the very bit where the writer did, or a following block would be
      // misread.
      EXPECT_EQ(in - stream.data(), end - scratch.data());
      EXPECT_EQ(inOffset, endOffset);
    }
  }
}

// Blocks written one after another with reversible codes decode backward from the end of the last one, each
// in scan order, each call leaving the position on the last bit of the block before.
TEST(CoeffRoundTrip, ReversibleBlocksDecodeBackward) {
  zt::Rng rng(72);
  for (int intra : {0, 1}) {
    // Inter coding has no separate DC, so apart stays 0 whenever intra is 0.
    for (int apart : {0, intra}) {
      SCOPED_TRACE(testing::Message() << "intra " << intra << " dc apart " << apart);
      for (int trial = 0; trial < 60; ++trial) {
        const int blocks = int(rng.Uniform(2, 6));
        std::vector<std::array<int16_t, 64>> levels(static_cast<size_t>(blocks));
        std::vector<int> lastIndex(static_cast<size_t>(blocks));
        std::vector<uint8_t> buffer(8 + 300 * size_t(blocks), 0);
        uint8_t* p = buffer.data() + 4;  // readable bytes before the first block
        int32_t offset = int32_t(rng.Uniform(0, 7));
        // p and offset carry over from block to block, so the blocks adjoin without padding and
        // can begin at any bit.
        for (auto& block : levels) {
          block.fill(0);
          const int start = apart ? 1 : 0;
          const int density = int(rng.Uniform(2, 60));
          for (int k = start; k < 64; ++k) {
            if (rng.Chance(density))
              block[size_t(k)] =
                  int16_t((rng.Chance(80) ? rng.Uniform(1, 4) : rng.Shaped(1, 2047)) * (rng.Chance(50) ? -1 : 1));
          }
          // Ensures at least one level, so that count is not zero and lastIndex gets set below.
          if (std::all_of(block.begin() + start, block.end(), [](int16_t v) { return v == 0; })) block[40] = -3;
          int count = 0;
          for (int k = start; k < 64; ++k) count += block[size_t(k)] != 0;
          for (int k = 63; k >= start; --k) {
            if (block[size_t(k)]) {
              lastIndex[size_t(&block - levels.data())] = k;
              break;
            }
          }
          // Scan -1 codes the levels in raster order, so the index k serves as the scan position
          // too and lastIndex can be compared directly.
          const ZelStatus s = intra ? zeliEncodeCoeffsIntra_MPEG4_16s1u(block.data(), &p, &offset, count, 1, apart, -1)
                                    : zeliEncodeCoeffsInter_MPEG4_16s1u(block.data(), &p, &offset, count, 1, -1);
          ASSERT_EQ(s, StatusOk);
        }
        // The backward position of the last bit written.
        const uint8_t* q = offset ? p : p - 1;
        int32_t back = offset ? offset - 1 : 7;
        // q and back are not reset between blocks, so a call that stops on the wrong bit spoils
        // the next one. Block 0 is not decoded: it has only zero bits before it, not another
        // block.
        for (int b = blocks - 1; b >= 1; --b) {
          std::array<int16_t, 64> decoded;
          decoded.fill(7);
          // With the DC apart the decoder keeps entry 0, so the filler there has to give way to
          // the original value.
          decoded[0] = levels[size_t(b)][0];
          int32_t last = -5;
          const ZelStatus s = intra ? zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&q, &back, decoded.data(), &last, apart)
                                    : zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&q, &back, decoded.data(), &last);
          ASSERT_EQ(s, StatusOk) << "block " << b;
          EXPECT_EQ(decoded, levels[size_t(b)]) << "block " << b;
          EXPECT_EQ(last, lastIndex[size_t(b)]);
        }
      }
    }
  }
}

}  // namespace
