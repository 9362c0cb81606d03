/*
 * Turns MPEG-4 coefficient bits into a block of 64 entries, either forward through DecodeCodes or
 * backward from the block's end, and reads the intra DC differential. The block entry points check
 * pointers and bit offset, clear the block and choose a syntax, which parses one code at a time
 * for the shared loop to place. The backward path has its own loop, since it learns where the
 * coefficients belong only on meeting the preceding block's last code. A start of -1 opens entry 0
 * to codes, while 0 keeps a DC there. The caller's stream position moves only once decoding has
 * succeeded.
 */
#include <zelvc/mpeg4.h>

#include <cstring>

#include "mpeg4/decode_loop.hpp"

namespace zel::mpeg4 {
namespace {

constexpr int kEscapeLength = 7;
// Read forward, the reversible escape opens with "00001"; read backward, "0000" is met first, just
// after the sign, so each direction skips its own length.
constexpr int kReversibleEscapeHeadLength = 5;
constexpr int kReversibleEscapeTailLength = 4;

// ISO/IEC 14496-2 7.4.1.3: a table code and its sign, or the escape and one of its three modes.
template <bool Intra>
[[gnu::always_inline]] inline Code ReadVlc(ByteReader& r) {
  const auto& lookup = Choose<Intra>(kMpeg4IntraLookup, kInterLookup);
  // Peek leaves the reader in place, so the length to skip can depend on the entry found.
  VlcEntry e = lookup.Find(r.Peek(kTcoefWindow));
  if (e.kind == kNoCode) return kInvalidCode;
  if (e.kind != kEscape) {
    r.Skip(e.length);
    return Coefficient(e.last(), e.run, e.level, r.Read(1));
  }
  r.Skip(kEscapeLength);
  const std::uint32_t mode = r.Peek(2);
  if (mode != 3) {
    // Mode 1 ("0"): the level beyond LMAX; mode 2 ("10"): the run beyond RMAX + 1. An escape code here is
    // invalid in both.
    const bool levelMode = mode < 2;
    // Mode 1 is a single "0", so the second peeked bit already belongs to the table code and must
    // stay unread.
    r.Skip(levelMode ? 1 : 2);
    e = lookup.Find(r.Peek(kTcoefWindow));
    if (e.kind == kNoCode || e.kind == kEscape) return kInvalidCode;
    r.Skip(e.length);
    const auto& limits = Choose<Intra>(kMpeg4IntraEncoder, kInterEncoder);
    int run = e.run, level = e.level;
    // The limit is looked up with the code's own last and run: were it 12, a code of level 3 would
    // stand for level 15.
    if (levelMode)
      level += limits.lmax[e.last()][e.run];
    else
      run += limits.rmax[e.last()][e.level] + 1;
    return Coefficient(e.last(), run, level, r.Read(1));
  }
  // Mode 3: last, run (6 bits), marker, level (12 bits, two's complement), marker.
  r.Skip(2);
  // The head is last, run and marker: 10000101 gives last 1, run 2 and a set marker. A tail of
  // 0x1FFB drops its marker to 0xFFD, which sign-extends to -3.
  const std::uint32_t head = r.Read(8), tail = r.Read(13);
  if (!(head & 1) || !(tail & 1)) return kInvalidCode;
  const int level = SignExtend(tail >> 1, 12);
  // -2048 is refused in both kinds of block, zero only in intra ones.
  if (level == -2048 || (Intra && level == 0)) return kInvalidCode;
  return {Code::kCoefficient, bool(head >> 7), int(head >> 1 & 63), level};
}

// ISO/IEC 14496-2 Table B-23: a reversible code and its sign, or the escape "00001", last, run (6 bits), marker,
// magnitude (11 bits), marker, "0000" and the sign.
template <bool Intra>
[[gnu::always_inline]] inline Code ReadReversible(ByteReader& r) {
  const VlcEntry e = Choose<Intra>(kReversibleIntraForward, kReversibleInterForward).Find(r.Peek(kReversibleWindow));
  if (e.kind == kNoCode) return kInvalidCode;
  if (e.kind != kEscape) {
    r.Skip(e.length);
    return Coefficient(e.last(), e.run, e.level, r.Read(1));
  }
  r.Skip(kReversibleEscapeHeadLength);
  const std::uint32_t head = r.Read(8), magnitude = r.Read(12), tail = r.Read(5);
  // The tail is "0000" and the sign, so a value above 1 means one of the zeros is set; once it
  // passes, the tail itself is the sign.
  if (!(head & 1) || !(magnitude & 1) || magnitude >> 1 == 0 || tail > 1) return kInvalidCode;
  return Coefficient(head >> 7, int(head >> 1 & 63), int(magnitude >> 1), tail);
}

template <bool Intra>
ZelStatus DecodeLevels(const std::uint8_t** ppStream, std::int32_t* pBitPos, std::int16_t* block,
                       std::int32_t* pLastIndex, bool reversible, int start, const std::uint8_t* scan) {
  ByteReader reader(*ppStream, *pBitPos);
  StoreLevels store{block};
  // The syntax is chosen once, outside the loop, so each instantiation has its reader inlined. The
  // first code lands at start + run + 1. A run of 5 after position 60 fails and reports 66.
  if (reversible)
    return DecodeCodes<Overrun::kReportsReached>(
        reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadReversible<Intra>(r); }, store, scan,
        start, ppStream, pBitPos, pLastIndex);
  return DecodeCodes<Overrun::kReportsReached>(
      reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadVlc<Intra>(r); }, store, scan, start,
      ppStream, pBitPos, pLastIndex);
}

// Reads codes backward from the block's final code to the last code of the preceding block, storing them
// from entry 63 down, then moves them down to follow the start.
template <bool Intra>
ZelStatus DecodeBackward(const std::uint8_t** ppStream, std::int32_t* pBitPos, std::int16_t* block,
                         std::int32_t* pLastIndex, int start) {
  const auto& lookup = Choose<Intra>(kReversibleIntraBackward, kReversibleInterBackward);
  BackwardByteReader r(*ppStream, *pBitPos);
  int pos = 63;
  for (bool final = true;; final = false) {
    // Kept so that a code found to belong to the preceding block can be put back whole, its sign
    // included.
    const BackwardByteReader atCode = r;
    // Backward, the sign comes before the code it belongs to.
    const bool negative = r.Read(1);
    const VlcEntry e = lookup.Find(r.Peek(kReversibleWindow));
    bool last;
    int run, level;
    if (e.kind == kNoCode) {
      *pLastIndex = pos;
      return StatusBadCoefficientCode;
    }
    if (e.kind == kEscape) {
      r.Skip(kReversibleEscapeTailLength);
      // Fields arrive in reverse order, but each keeps its bits in stream order: the 12 bits of
      // magnitude have their marker on top, and the head is "00001", last and run, hence the test
      // of head >> 7 against 1.
      const std::uint32_t marker = r.Read(1), magnitude = r.Read(12), head = r.Read(12);
      if (!marker || !(magnitude >> 11) || !(magnitude & 0x7FF) || head >> 7 != 1) {
        *pLastIndex = pos;
        return StatusBadCoefficientCode;
      }
      last = head >> 6 & 1, run = int(head & 63), level = int(magnitude & 0x7FF);
    } else {
      r.Skip(e.length);
      last = e.last(), run = e.run, level = e.level;
    }
    // The first code read must be marked last and the later ones must not be. A later one so
    // marked ends this block even when it is already full; anything else here is an error.
    if (final != last || pos <= start) {
      if (!final && last) {
        r = atCode;  // the preceding block's last code
        break;
      }
      *pLastIndex = pos;
      return StatusBadCoefficientCode;
    }
    // Entries follow coded order, with no scan applied. The run counts zeros before this
    // coefficient, so it is stored first and the position then steps over both.
    block[pos] = std::int16_t(negative ? -level : level);
    pos -= run + 1;
  }
  const int excess = pos - start;
  // The run of the block's first code reached past the start. As with the other failures, the
  // coefficients stay at the top of the block, not moved down.
  if (excess < 0) {
    *pLastIndex = pos;
    return StatusBadCoefficientCode;
  }
  // With start -1, level 3 (run 0) goes to 63 and level 5 (run 1) to 62, leaving pos 60 and excess
  // 61. Entries 61..63 move to 0..2, the rest is cleared and the last index is 2. The move must
  // precede the clearing, which may cover its source.
  std::memmove(block + start + 1, block + start + 1 + excess, std::size_t(63 - start - excess) * sizeof(std::int16_t));
  std::memset(block + 64 - excess, 0, std::size_t(excess) * sizeof(std::int16_t));
  *pLastIndex = 63 - excess;
  // The reader stands between the preceding block's last code and this block's first.
  r.Save(ppStream, pBitPos);
  return StatusOk;
}

// Clears the block, keeping entry 0 when the DC was coded apart; returns the start position.
int ClearKeeping(std::int16_t* block, bool keepDc) {
  const std::int16_t dc = block[0];
  ClearBlock(block);
  if (!keepDc) return -1;
  block[0] = dc;
  return 0;
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

// With dcCodedApart set, the caller must have put the DC in entry 0 beforehand.
ZelStatus zeliDecodeCoeffsIntra_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                            int32_t* pLastIndex, int32_t reversible, int32_t dcCodedApart,
                                            int32_t scanType) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const int start = ClearKeeping(pBlock, dcCodedApart);
  return DecodeLevels<true>(ppStream, pBitPos, pBlock, pLastIndex, reversible, start,
                            ScanOf(scanType, true, kNoScan.data()));
}

ZelStatus zeliDecodeCoeffsInter_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                            int32_t* pLastIndex, int32_t reversible, int32_t scanType) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const int start = ClearKeeping(pBlock, false);
  return DecodeLevels<false>(ppStream, pBitPos, pBlock, pLastIndex, reversible, start,
                             ScanOf(scanType, false, kNoScan.data()));
}

ZelStatus zeliDecodeDCIntra_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pDcValue,
                                        int32_t chromaBlock) {
  if (PositionMissing(ppStream, pBitPos) || !pDcValue) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  ByteReader r(*ppStream, *pBitPos);
  const std::uint32_t window = r.Peek(kDcSizeWindow);
  const VlcEntry e = chromaBlock ? kDcSizeChromaLookup.Find(window) : kDcSizeLumaLookup.Find(window);
  if (e.kind == kNoCode) return StatusBadCoefficientCode;
  r.Skip(e.length);
  // ISO/IEC 14496-2 7.4.1.2: a leading 0 marks a negative differential.
  const int size = e.level;
  int value = 0;
  // Size 0 has no further bits and means a differential of 0. For size 3, the bits 101 give 5,
  // while 010 give 2 - 7 = -5.
  if (size) {
    const int bits = int(r.Read(size));
    value = bits >> (size - 1) ? bits : bits - ((1 << size) - 1);
  }
  *pDcValue = int16_t(value);
  // Sizes above 8 are followed by a marker bit. If it is 0 the value has already been written, but
  // the stream position stays.
  if (size > 8 && !r.Read(1)) return StatusBadCoefficientCode;
  r.Save(ppStream, pBitPos);
  return StatusOk;
}

ZelStatus zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                    int32_t* pLastIndex, int32_t dcCodedApart) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const int start = ClearKeeping(pBlock, dcCodedApart);
  return DecodeBackward<true>(ppStream, pBitPos, pBlock, pLastIndex, start);
}

ZelStatus zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                    int32_t* pLastIndex) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const int start = ClearKeeping(pBlock, false);
  return DecodeBackward<false>(ppStream, pBitPos, pBlock, pLastIndex, start);
}

ZelStatus zeliReconstructCoeffsInter_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                 int32_t* pLastIndex, int32_t reversible, int32_t scanType,
                                                 const uint8_t* pSpecBuffer, int32_t qp) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const std::uint8_t* scan = scanType == zel::kAlternateVertical ? zel::kScanAltVert.data() : zel::kScanZigzag.data();
  if (reversible) {
    // The record is examined only once the block has been decoded.
    ClearKeeping(pBlock, false);
    // Levels are decoded into the block, then dequantised in place. If that second step fails, the
    // stream position and last index have already been updated.
    const ZelStatus decoded = DecodeLevels<false>(ppStream, pBitPos, pBlock, pLastIndex, true, -1, scan);
    if (decoded != StatusOk) return decoded;
    return zeliQuantInvInter_MPEG4_16s_C1I(pBlock, 63, pSpecBuffer, qp);
  }
  // Here the store needs the record while decoding, so it is checked before the block is cleared
  // or a bit read.
  if (!pSpecBuffer) return StatusNullPointer;
  const auto& record = *QuantRecordIn<const Mpeg4QuantInvRecord>(pSpecBuffer);
  if (!HasTag(record.tag, kTagQuantInvInter)) return StatusWrongRecord;
  if (!QuantInBound(qp, record.sampleBits)) return StatusBadQuant;
  ClearKeeping(pBlock, false);
  ByteReader reader(*ppStream, *pBitPos);
  const int low = ResultLow(record.sampleBits), high = ResultHigh(record.sampleBits);
  if (record.matrixGiven) {
    StoreWeighted store{pBlock, record.weight, qp, low, high};
    return DecodeCodes<Overrun::kReportsReached>(
        reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadVlc<false>(r); }, store, scan, -1,
        ppStream, pBitPos, pLastIndex);
  }
  // The offset is made odd, so results before clamping are odd too: qp 4 gives offset 3, and level
  // 3 becomes 8 * 3 + 3 = 27.
  StoreUniform store{pBlock, 2 * qp, qp & 1 ? qp : qp - 1, low, high};
  return DecodeCodes<Overrun::kReportsReached>(
      reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadVlc<false>(r); }, store, scan, -1,
      ppStream, pBitPos, pLastIndex);
}
