// DV and DV100 segment decoding: one block decoder over a bit reader whose position lives in registers,
// and the three passes that hand spare area bits to the blocks still open.
#include <zelvc/dv.h>

#include <cstdint>
#include <cstring>

namespace zel {
namespace {

constexpr int kSegmentBytes = 400;
constexpr int kMacroblockBytes = 80;
constexpr int kHeaderBits = 12;  // DC (9), DCT mode (1), class (2)
constexpr int kMaxBlocks = 40;
constexpr int kSecondTable = 512;      // entry of the second table in a table of two 9-bit lists
constexpr unsigned kSecondFrom = 480;  // 9-bit prefixes 1111xxxxx
constexpr unsigned kEscapeFrom = 508;  // 1111111xx: amplitude escape
constexpr int kEscapeBits = 16;
constexpr int kMaxSaved = 16;  // a saved code beginning

struct Format {
  int blocks;          // per macroblock
  const int* offsets;  // area offsets in a compressed macroblock, bytes
  const int* lengths;  // area lengths, bytes
  bool dctModeBit;     // the bit after the DC selects the 2-4-8 scan
};

constexpr int kDvOffsets[] = {4, 18, 32, 46, 60, 70};
constexpr int kDvLengths[] = {14, 14, 14, 14, 10, 10};
constexpr int kDv100Offsets[] = {4, 14, 24, 34, 44, 54, 64, 72};
constexpr int kDv100Lengths[] = {10, 10, 10, 10, 10, 10, 8, 8};
constexpr Format kDv = {6, kDvOffsets, kDvLengths, true};
constexpr Format kDv100 = {8, kDv100Offsets, kDv100Lengths, false};

// The segment and eight zero bytes, so that a 64-bit load at any bit of it stays inside.
struct Bits {
  alignas(16) std::uint8_t bytes[kSegmentBytes + 8];

  // The 64 bits from bit `pos` on, most significant first; at least 57 of them are the segment's.
  std::uint64_t At(std::uint32_t pos) const {
    std::uint64_t w;
    std::memcpy(&w, bytes + (pos >> 3), 8);
    return __builtin_bswap64(w) << (pos & 7);
  }
};

struct Area {
  std::uint32_t pos, end;  // bits of the segment
};

struct Block {
  std::int16_t* coefficients;
  const std::int32_t* scan;
  std::uint32_t saved;  // the first bits of a code that did not fit, right-aligned
  int savedCount;
  int position;  // scan position of the last coefficient written, 0 for the DC
  int end;       // the block ends before reaching this position
  bool endOfBlock;
};

enum Result { kOpen = -1, kFinishedUsedUp = 0, kFinishedWithSpare = 1 };

// Decodes the block's codes from the area, its saved bits first: kOpen when the area ran out first (the
// beginning of the code that did not fit is saved), else whether the area has bits left over.
[[gnu::always_inline]] inline Result DecodeBlock(const Bits& bits, Block& b, Area& a, const DvCodeLookupEntry* table) {
  // The saved bits, left-aligned, in front of the area's.
  std::uint64_t prefix = b.savedCount > 0 ? std::uint64_t(b.saved) << (64 - b.savedCount) : 0;
  int prefixCount = b.savedCount > 0 ? b.savedCount : 0;
  std::uint32_t pos = a.pos;
  const std::uint32_t end = a.end;
  int position = b.position;
  std::int16_t* const out = b.coefficients;
  const std::int32_t* const scan = b.scan;
  const auto finish = [&](bool endOfBlock) {
    b.endOfBlock = endOfBlock;
    b.position = position;
    a.pos = pos;
    return prefixCount + int(end - pos) > 0 ? kFinishedWithSpare : kFinishedUsedUp;
  };
  if (position >= b.end) return finish(b.endOfBlock);
  // The next bits, the saved ones first; `valid` of them are the stream's.
  std::uint64_t w;
  int valid;
  const auto refill = [&] {
    w = bits.At(pos);
    valid = 64 - int(pos & 7);
    if (prefixCount) {
      w = prefix | (w >> prefixCount);
      valid = valid + prefixCount < 64 ? valid + prefixCount : 64;
    }
  };
  refill();
  for (;;) {
    if (valid < kEscapeBits) refill();
    const int unread = prefixCount + int(end - pos);
    const unsigned first9 = unsigned(w >> 55);
    int length, run;
    std::int16_t value;
    if (first9 >= kEscapeFrom) {
      length = kEscapeBits;
      run = 0;
      const int amplitude = int(w >> 49) & 0xFF;
      value = std::int16_t(w >> 48 & 1 ? -64 * amplitude : 64 * amplitude);
    } else {
      const DvCodeLookupEntry e = table[first9 < kSecondFrom ? first9 : kSecondTable + (unsigned(w >> 51) & 0x1FF)];
      length = e.length;
      run = e.run;
      value = e.value;
    }
    if (length > unread) {
      if (length == 255 && unread > kMaxSaved) {
        // No code begins so: the block is damaged, and so are the rest of its bits.
        pos = end;
        prefixCount = 0;
        return finish(false);
      }
      b.saved = unread ? std::uint32_t(w >> (64 - unread)) : 0;
      b.savedCount = unread;
      b.position = position;
      a.pos = end;
      return kOpen;
    }
    if (length <= prefixCount) {
      // Only a table that is no prefix code ends a code inside the saved bits.
      prefix <<= length;
      prefixCount -= length;
    } else {
      pos += std::uint32_t(length - prefixCount);
      prefixCount = 0;
    }
    w <<= length;
    valid -= length;
    const int next = position + run + 1;
    if (next >= b.end) {
      // The first-table branch alone reports the end-of-block code (0110).
      return finish(first9 < kSecondFrom && (first9 >> 5) == 0x6);
    }
    position = next;
    out[scan[position] & 63] = value;
  }
}

// Pass 2 and 3: the blocks take the areas in order; what is left of either list goes to the caller's lists.
struct List {
  std::uint8_t items[kMaxBlocks];
  int count = 0;
  void Add(int i) { items[count++] = std::uint8_t(i); }
};

[[gnu::always_inline]] inline void Share(const Bits& bits, Block* blocks, Area* areas, const List& open,
                                         const List& spare, const DvCodeLookupEntry* table, List* openLeft,
                                         List* spareLeft) {
  int bi = 0, ai = 0;
  while (bi < open.count && ai < spare.count) {
    const Result r = DecodeBlock(bits, blocks[open.items[bi]], areas[spare.items[ai]], table);
    if (r != kOpen) ++bi;
    if (r != kFinishedWithSpare) ++ai;
  }
  if (openLeft)
    for (; bi < open.count; ++bi) openLeft->Add(open.items[bi]);
  if (spareLeft)
    for (; ai < spare.count; ++ai) spareLeft->Add(spare.items[ai]);
}

template <const Format& format, bool allPasses>
[[gnu::flatten]] void DecodeSegment(const std::uint8_t* segment, const std::int32_t* scan,
                                    const DvCodeLookupEntry* table, std::int16_t* coefficients, DvBlockInfo* info,
                                    int endPosition) {
  Bits bits;
  std::memcpy(bits.bytes, segment, kSegmentBytes);
  std::memset(bits.bytes + kSegmentBytes, 0, 8);
  Block blocks[kMaxBlocks];
  Area areas[kMaxBlocks];
  List segmentOpen, segmentSpare;
  for (int m = 0; m < 5; ++m) {
    const std::uint8_t* mb = segment + kMacroblockBytes * m;
    const std::uint32_t qno = mb[3] & 0xF;
    List open, spare;
    for (int i = 0; i < format.blocks; ++i) {
      const int k = format.blocks * m + i;
      const std::uint8_t* area = mb + format.offsets[i];
      info[k] = qno << ZelDvInfoQnoShift | (area[1] & 0x70u);
      std::int16_t* out = coefficients + 64 * k;
      // The DC's 9 bits in bits 7..15: DC x 128.
      out[0] = std::int16_t(std::uint16_t((area[0] << 8 | area[1]) & 0xFF80));
      const bool mode = format.dctModeBit && (area[1] & 0x40);
      const std::uint32_t start = std::uint32_t(8 * (kMacroblockBytes * m + format.offsets[i]));
      areas[k] = {start + kHeaderBits, start + std::uint32_t(8 * format.lengths[i])};
      blocks[k] = {out, scan + (mode ? 64 : 0), 0, 0, 0, endPosition, false};
      const Result r = DecodeBlock(bits, blocks[k], areas[k], table);
      if (r == kOpen) open.Add(k);
      if (r == kFinishedWithSpare) spare.Add(k);
    }
    if constexpr (allPasses) Share(bits, blocks, areas, open, spare, table, &segmentOpen, &segmentSpare);
  }
  if constexpr (allPasses) Share(bits, blocks, areas, segmentOpen, segmentSpare, table, nullptr, nullptr);
  for (int k = 0; k < 5 * format.blocks; ++k)
    info[k] |= std::uint32_t(blocks[k].endOfBlock) | std::uint32_t(blocks[k].position) << ZelDvInfoLastShift;
}

template <const Format& format, bool allPasses>
ZelStatus Decode(const std::uint8_t* segment, const std::int32_t* scan, const DvCodeLookupTable* table,
                 std::int16_t* blocks, DvBlockInfo* info, int endPosition) {
  if (!segment || !blocks || !info || !scan || !table) return StatusNullPointer;
  DecodeSegment<format, allPasses>(segment, scan, table, blocks, info, endPosition);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliHuffmanDecodeSegment_DV_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                            const DvCodeLookupTable* pTable, int16_t* pBlocks, DvBlockInfo* pInfo) {
  return zel::Decode<zel::kDv, true>(pSegment, pScan, pTable, pBlocks, pInfo, 64);
}

ZelStatus zeliHuffmanDecodeSegment_DV100_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                               const DvCodeLookupTable* pTable, int16_t* pBlocks, DvBlockInfo* pInfo) {
  return zel::Decode<zel::kDv100, true>(pSegment, pScan, pTable, pBlocks, pInfo, 64);
}

ZelStatus zeliHuffmanDecodeSegmentOnePass_DV_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                                   const DvCodeLookupTable* pTable, int16_t* pBlocks,
                                                   DvBlockInfo* pInfo, uint8_t maxPos) {
  return zel::Decode<zel::kDv, false>(pSegment, pScan, pTable, pBlocks, pInfo, maxPos < 64 ? maxPos : 64);
}
