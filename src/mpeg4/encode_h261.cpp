#include <zelvc/mpeg4.h>

#include <cstdlib>

#include "mpeg4/encode_walk.hpp"

namespace zel::mpeg4 {
namespace {

constexpr std::uint32_t kEscape = 0b000001;  // 6 bits
constexpr std::uint32_t kEndOfBlock = 0b10;

// Pairs that have codes in H.261 Table 5 but lie outside this encoder's code set (run + 2 level below 12 for
// levels 3 to 5, runs up to 10 for level 2): it writes them with the escape, which codes them validly.
struct Pair {
  int run, level;
};
constexpr Pair kEscapedPairs[] = {{1, 6}, {1, 7}, {2, 5}};

constexpr bool Escaped(int run, int level) {
  for (const Pair& p : kEscapedPairs)
    if (p.run == run && p.level == level) return true;
  return false;
}

// A table code and its sign, else the 20-bit escape with run and the low 8 bits of the level.
[[gnu::always_inline]] inline void PutTcoeff(ByteWriter& w, int run, int value) {
  const int level = std::abs(value);
  const CodeWord* c = kH261Encoder.Find(0, run, level);
  if (c && !Escaped(run, level)) return PutCode(w, *c, value < 0);
  w.Put(kEscape << 14 | std::uint32_t(run) << 8 | (std::uint32_t(value) & 0xFF), 20);
}

// Entry 0 of an inter block: "1s" for magnitude 1 (ITU-T H.261 Table 5, note), else as any first code.
void PutFirstInter(ByteWriter& w, int value) {
  if (std::abs(value) == 1)
    w.Put(0b10 | std::uint32_t(value < 0), 2);
  else
    PutTcoeff(w, 0, value);
}

// Scan positions 1..63 until `count` values are coded, runs counting the positions after `previous`, then the
// end of block.
void EncodeRest(ByteWriter& w, const std::int16_t* block, const std::uint8_t* scan, int coded, int previous,
                int count) {
  if (coded < count) {
    WalkLevels(block, scan, 1, previous, count - coded, [&](bool, int run, int value) { PutTcoeff(w, run, value); });
  }
  w.Put(kEndOfBlock, 2);
}

const std::uint8_t* H261Scan(int scanType) {
  return scanType == ZelScanNone ? kNoScan.data() : zel::kScanZigzag.data();
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliEncodeCoeffsInter_H261_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                           int32_t nonzeroCount, int32_t scanType) {
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64)) return s;
  ByteWriter w(*ppStream, *pBitPos);
  const int first = pBlock[0];
  if (first) PutFirstInter(w, first);
  EncodeRest(w, pBlock, H261Scan(scanType), first ? 1 : 0, first ? 0 : -1, nonzeroCount);
  w.Finish(ppStream, pBitPos);
  return StatusOk;
}

ZelStatus zeliEncodeCoeffsIntra_H261_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                           int32_t nonzeroCount, int32_t scanType) {
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64)) return s;
  ByteWriter w(*ppStream, *pBitPos);
  w.Put(pBlock[0] == 128 ? 255 : std::uint32_t(pBlock[0]) & 0xFF, 8);
  EncodeRest(w, pBlock, H261Scan(scanType), 1, 0, nonzeroCount);
  w.Finish(ppStream, pBitPos);
  return StatusOk;
}
