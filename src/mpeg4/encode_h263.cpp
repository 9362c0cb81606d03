/*
 * Writes H.263 coefficient levels and the intra DC as bits. After the argument checks, an entry
 * point picks the code table, the first scan position and the scan; Encode then turns the run-time
 * quantisation flag into a template argument and hands EncodeLevels a writer that emits each
 * coefficient as a table code or an escape.
 */
#include <zelvc/mpeg4.h>

#include <cstdlib>

#include "mpeg4/encode_walk.hpp"

namespace zel::mpeg4 {
namespace {

constexpr std::uint32_t kEscape = 0b0000011;  // 7 bits
constexpr int kExtendedFrom = 128;            // magnitudes that need the Annex T extended level

// ITU-T H.263 5.4.2: a table code, else the 22-bit escape with last, run and the low 8 bits of the level; with
// modified quantisation (Annex T.4) large magnitudes write level -128 and the 11-bit extended level.
template <bool ModifiedQuant, const auto& Codes>
[[gnu::always_inline]] inline void PutTcoef(ByteWriter& w, bool last, int run, int value) {
  const int level = std::abs(value);
  if (const CodeWord* c = Codes.Find(last, run, level)) return PutCode(w, *c, value < 0);
  const bool extended = ModifiedQuant && level >= kExtendedFrom;
  // 0x80 is -128 in 8 bits and announces the extended level, so plain escapes can carry only
  // -127..127.
  const std::uint32_t field = extended ? 0x80 : std::uint32_t(value) & 0xFF;
  w.Put(kEscape << 15 | std::uint32_t(last) << 14 | std::uint32_t(run) << 8 | field, 22);
  // The low five bits go first, then the next six: 200 is 6 * 32 + 8, so 8 is written in 5 bits
  // and 6 in 6 bits.
  if (extended) w.Put((std::uint32_t(value) & 31) << 6 | (std::uint32_t(value) >> 5 & 63), 11);
}

template <const auto& Codes>
ZelStatus Encode(const std::int16_t* block, std::uint8_t** ppStream, std::int32_t* pBitPos, int count,
                 bool modifiedQuant, int start, const std::uint8_t* scan) {
  // Both branches differ only in the template argument, which settles the extended-level test at
  // compile time.
  if (modifiedQuant)
    return EncodeLevels(
        block, ppStream, pBitPos, scan, start, count,
        [](ByteWriter & w, bool last, int run, int level)
            __attribute__((always_inline)) { PutTcoef<true, Codes>(w, last, run, level); });
  return EncodeLevels(
      block, ppStream, pBitPos, scan, start, count,
      [](ByteWriter & w, bool last, int run, int level)
          __attribute__((always_inline)) { PutTcoef<false, Codes>(w, last, run, level); });
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliEncodeCoeffsInter_H263_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                           int32_t nonzeroCount, int32_t modifiedQuant, int32_t scanType) {
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64)) return s;
  return Encode<kInterEncoder>(pBlock, ppStream, pBitPos, nonzeroCount, modifiedQuant, 0,
                               ScanOf(scanType, true, kNoScan.data()));
}

ZelStatus zeliEncodeCoeffsIntra_H263_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                           int32_t nonzeroCount, int32_t advancedIntra, int32_t modifiedQuant,
                                           int32_t scanType) {
  if (const ZelStatus s = CheckEncoder(pBlock, ppStream, pBitPos, nonzeroCount, 64)) return s;
  const std::uint8_t* scan = ScanOf(scanType, true, kNoScan.data());
  // Advanced intra coding has its own table and codes entry 0 with the rest. Otherwise the inter
  // table serves from position 1, and entry 0 is left to zeliEncodeDCIntra_H263_16s1u.
  if (advancedIntra)
    return Encode<kAdvancedIntraEncoder>(pBlock, ppStream, pBitPos, nonzeroCount, modifiedQuant, 0, scan);
  return Encode<kInterEncoder>(pBlock, ppStream, pBitPos, nonzeroCount, modifiedQuant, 1, scan);
}

ZelStatus zeliEncodeDCIntra_H263_16s1u(int16_t dcValue, uint8_t** ppStream, int32_t* pBitPos) {
  if (PositionMissing(ppStream, pBitPos)) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  ByteWriter w(*ppStream, *pBitPos);
  // The DC is a fixed 8-bit field in which H.263 does not allow 10000000, so 128 is written as
  // 11111111; other values keep their low 8 bits.
  w.Put(dcValue == 128 ? 255 : std::uint32_t(dcValue) & 0xFF, 8);
  w.Finish(ppStream, pBitPos);
  return StatusOk;
}
