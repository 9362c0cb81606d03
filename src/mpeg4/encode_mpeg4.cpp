/*
 * Writes MPEG-4 block coefficients and intra DC values as variable-length codes into a caller's
 * bit stream. The coefficient entry points check their arguments, pick a scan and hand a code
 * writer to EncodeLevels, which walks the nonzero levels and calls it once per level. The intra or
 * inter tables are fixed at compile time, the reversible or ordinary code at run time. The stream
 * pointer and bit offset pass through a local ByteWriter and are handed back by its Finish as the
 * last step before success, so a call that returns an error skips that step.
 */
#include <zelvc/mpeg4.h>

#include <bit>
#include <cstdlib>

#include "mpeg4/encode_walk.hpp"

namespace zel::mpeg4 {
namespace {

constexpr std::uint32_t kEscape = 0b0000011;  // 7 bits
constexpr int kMaxDc = 4095;                  // 12 bits of size

// ISO/IEC 14496-2 7.4.1.3, in the order the modes are tried: a table code; escape mode 1, the level beyond LMAX;
// mode 2, the run beyond RMAX + 1; mode 3, 30 bits of fixed length.
template <bool Intra>
[[gnu::always_inline]] inline void PutVlc(ByteWriter& w, bool last, int run, int value) {
  const auto& t = Choose<Intra>(kMpeg4IntraEncoder, kInterEncoder);
  const int level = std::abs(value);
  const bool negative = value < 0;
  if (const CodeWord* c = t.Find(last, run, level)) return PutCode(w, *c, negative);
  // A run past the table's longest has no LMAX entry. Taking 0 makes the next test fail, since the
  // walk passes nonzero levels, and keeps the index in range.
  const int lmax = run <= t.maxRun[last] ? t.lmax[last][run] : 0;
  if (level <= 2 * lmax) {
    // With LMAX 3, a level of 5 passes the test 5 <= 6 and is sent as the code for level 2 after
    // the escape; the decoder adds the 3 back.
    if (const CodeWord* c = t.Find(last, run, level - lmax)) {
      w.Put(kEscape << 1, 8);
      return PutCode(w, *c, negative);
    }
  }
  // The level indexes rmax below, so it must not exceed the largest level that the table holds for
  // this last flag, which is the one at run 0.
  if (level <= t.lmax[last][0]) {
    const int rmax = t.rmax[last][level];
    // With RMAX 10, a run of 14 is sent as run 3, and the decoder adds 10 + 1 back.
    const int shorter = run - rmax - 1;
    if (shorter >= 0 && shorter <= rmax) {
      if (const CodeWord* c = t.Find(last, shorter, level)) {
        w.Put(kEscape << 2 | 0b10, 9);
        return PutCode(w, *c, negative);
      }
    }
  }
  w.Put(kEscape << 2 | 0b11, 9);
  w.Put(std::uint32_t(last) << 7 | std::uint32_t(run) << 1 | 1, 8);
  // The level goes out as 12 bits of two's complement, so the sign needs no bit of its own: -3
  // becomes 0xFFD. The 1 after it is a marker bit.
  w.Put((std::uint32_t(value) & 0xFFF) << 1 | 1, 13);
}

// ISO/IEC 14496-2 Table B-23: a reversible code, else the escape "00001", last, run (6 bits), marker, magnitude
// (11 bits), marker, "0000" and the sign.
template <bool Intra>
[[gnu::always_inline]] inline void PutReversible(ByteWriter& w, bool last, int run, int value) {
  const int level = std::abs(value);
  const bool negative = value < 0;
  if (const CodeWord* c = Choose<Intra>(kReversibleIntraEncoder, kReversibleInterEncoder).Find(last, run, level))
    return PutCode(w, *c, negative);
  w.Put(0b00001u << 8 | std::uint32_t(last) << 7 | std::uint32_t(run) << 1 | 1, 13);
  w.Put((std::uint32_t(level) & 0x7FF) << 6 | 1 << 5 | std::uint32_t(negative), 17);
}

template <bool Intra>
ZelStatus Encode(const std::int16_t* block, std::uint8_t** ppStream, std::int32_t* pBitPos, int count, bool reversible,
                 int start, const std::uint8_t* scan) {
  // The choice is made once per block, outside the walk, so each loop has its own writer inlined.
  if (reversible)
    return EncodeLevels(
        block, ppStream, pBitPos, scan, start, count,
        [](ByteWriter & w, bool last, int run, int level)
            __attribute__((always_inline)) { PutReversible<Intra>(w, last, run, level); });
  return EncodeLevels(
      block, ppStream, pBitPos, scan, start, count,
      [](ByteWriter & w, bool last, int run, int level)
          __attribute__((always_inline)) { PutVlc<Intra>(w, last, run, level); });
}

// -1 no scan, 1 alternate vertical, 2 alternate horizontal where allowed, anything else zigzag.
const std::uint8_t* EncoderScan(int type, bool hasHorizontal) {
  return type == ZelScanNone ? kNoScan.data() : ScanOf(type, hasHorizontal, zel::kScanZigzag.data());
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliEncodeCoeffsIntra_MPEG4_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                            int32_t nonzeroCount, int32_t reversible, int32_t dcCodedApart,
                                            int32_t scanType) {
  // With the DC coded apart the walk starts at scan position 1 and runs count from there, so at
  // most 63 levels remain to be coded.
  const int start = dcCodedApart ? 1 : 0;
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64 - start)) return s;
  return Encode<true>(pBlock, ppStream, pBitPos, nonzeroCount, reversible, start, EncoderScan(scanType, true));
}

ZelStatus zeliEncodeCoeffsInter_MPEG4_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                            int32_t nonzeroCount, int32_t reversible, int32_t scanType) {
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64)) return s;
  return Encode<false>(pBlock, ppStream, pBitPos, nonzeroCount, reversible, 0, EncoderScan(scanType, false));
}

ZelStatus zeliEncodeDCIntra_MPEG4_16s1u(int16_t dcValue, uint8_t** ppStream, int32_t* pBitPos, int32_t chromaBlock) {
  if (PositionMissing(ppStream, pBitPos)) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  // Clamping first bounds the size below to 12, and with it the index into the size tables.
  const int value = dcValue < -kMaxDc ? -kMaxDc : dcValue > kMaxDc ? kMaxDc : dcValue;
  const int size = std::bit_width(unsigned(std::abs(value)));
  ByteWriter w(*ppStream, *pBitPos);
  const CodeWord sizeCode = (chromaBlock == 1 ? kDcSizeChromaWords : kDcSizeLumaWords)[size];
  w.Put(sizeCode.bits, sizeCode.length);
  // A negative value is sent as the low bits of value - 1, so its first bit is 0 where a positive
  // one has 1. 5 has size 3 and bits 101; -5 has size 3 and bits 010, the low bits of -6. A zero
  // has no bits after its size code.
  if (size) w.Put(std::uint32_t(value > 0 ? value : value - 1), size);
  // Sizes above 8 are followed by a marker bit.
  if (size > 8) w.Put(1, 1);
  w.Finish(ppStream, pBitPos);
  return StatusOk;
}
