/*
 * Decodes 64-entry blocks of H.261 transform coefficients from a bitstream, either as plain levels
 * or already scaled by the quantiser. The entry points check their arguments, clear the block,
 * choose a store (StoreLevels or StoreUniform) and go through DecodeBlock, which hands ReadTcoeff
 * to the shared DecodeCodes loop. Intra blocks first take a fixed-length DC code and then start
 * the loop at position 0, inter blocks start it at -1. The caller's stream position is a byte
 * pointer plus a bit offset of 0..7.
 */
#include <zelvc/mpeg4.h>

#include "mpeg4/decode_loop.hpp"

namespace zel::mpeg4 {
namespace {

// Lengths in bits that ReadTcoeff skips itself for the two special codes, in place of the table
// entry's length.
constexpr int kEscapeLength = 6;
constexpr int kEndOfBlockLength = 2;
constexpr int kMaxQp = 31;

// ITU-T H.261 4.2.4.3: a table code and its sign, the end of block, or the escape with run (6 bits) and level
// (8 bits, two's complement; 0 and -128 are forbidden).
[[gnu::always_inline]] inline Code ReadTcoeff(ByteReader& r) {
  // Peeking leaves the reader in place, so each case below skips just the bits its own code takes.
  const VlcEntry e = kH261Lookup.Find(r.Peek(kH261Window));
  switch (e.kind) {
    case kNoCode:
      return kInvalidCode;
    case kEndOfBlock:
      r.Skip(kEndOfBlockLength);
      return {Code::kEnd, false, 0, 0};
    case kEscape: {
      r.Skip(kEscapeLength);
      const std::uint32_t fields = r.Read(14);
      // Run sits above the level's 8 bits: fields 1022 is 3 * 256 + 254, so run 3 and level -2.
      const int level = SignExtend(fields & 255, 8);
      if (level == 0 || level == -128) return kInvalidCode;
      return {Code::kCoefficient, false, int(fields >> 8), level};
    }
    default:
      r.Skip(e.length);
      return Coefficient(false, e.run, e.level, r.Read(1));
  }
}

// The codes of one block up to its end of block. An inter block may open with "1s", run 0 and level 1.
template <class Store>
ZelStatus DecodeBlock(ByteReader& reader, bool inter, Store& store, const std::uint8_t* scan, int start,
                      const std::uint8_t** ppStream, std::int32_t* pBitPos, std::int32_t* pLastIndex) {
  // The scan position last filled, -1 while the block is still empty.
  int pos = start;
  if (inter && reader.Peek(1)) {
    // Reads both bits of "1s"; the second is the sign, 1 for negative. Only the first code of an
    // inter block can be this short form, as "10" is the end of block anywhere later.
    store.Put(scan[0], reader.Read(2) & 1 ? -1 : 1);
    pos = 0;
  }
  return DecodeCodes<Overrun::kReportsLastStored>(
      reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadTcoeff(r); }, store, scan, pos, ppStream,
      pBitPos, pLastIndex);
}

// The 8-bit intra DC code at the position: 1..254, or 255 for 128; 0 and 128 are not codes.
int DcCode(ByteReader& r) {
  // Only peeks, so the caller must move past the 8 bits itself. Valid codes are positive, which
  // leaves -1 free to signal a forbidden one.
  const int code = int(r.Peek(8));
  return code == 0 || code == 128 ? -1 : code;
}

// Step 2 qp with an offset that is odd for either parity of qp, and limits of 12 signed bits: qp 5
// gives 10 and 5, qp 6 gives 12 and 5.
StoreUniform Reconstruction(std::int16_t* block, int qp) { return {block, 2 * qp, qp & 1 ? qp : qp - 1, -2048, 2047}; }

// Every scan code other than ZelScanNone, the alternate scans included, selects zigzag.
const std::uint8_t* H261Scan(int scanType) {
  return scanType == ZelScanNone ? kNoScan.data() : zel::kScanZigzag.data();
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliDecodeCoeffsInter_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                           int32_t* pLastIndex, int32_t scanType) {
  // The null checks must come first, since OffsetInvalid reads through pBitPos.
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  ClearBlock(pBlock);
  ByteReader reader(*ppStream, *pBitPos);
  StoreLevels store{pBlock};
  return DecodeBlock(reader, true, store, H261Scan(scanType), -1, ppStream, pBitPos, pLastIndex);
}

ZelStatus zeliDecodeCoeffsIntra_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                           int32_t* pLastIndex, int32_t scanType) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  ByteReader dcReader(*ppStream, *pBitPos);
  const int code = DcCode(dcReader);
  if (code < 0) {
    *pLastIndex = -1;
    return StatusBadCoefficientCode;
  }
  // The DC code is 8 bits long, so one whole byte passes it and the bit offset stays as it was.
  ++*ppStream;
  ClearBlock(pBlock);
  ByteReader reader(*ppStream, *pBitPos);
  StoreLevels store{pBlock};
  const ZelStatus status = DecodeBlock(reader, false, store, H261Scan(scanType), 0, ppStream, pBitPos, pLastIndex);
  // Written after the AC codes, whatever their status, so a block with a bad AC code still carries
  // its DC.
  pBlock[0] = int16_t(code == 255 ? 128 : code);
  return status;
}

ZelStatus zeliReconstructCoeffsInter_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                int32_t* pLastIndex, int32_t qp) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  ClearBlock(pBlock);
  ByteReader reader(*ppStream, *pBitPos);
  StoreUniform store = Reconstruction(pBlock, qp);
  return DecodeBlock(reader, true, store, zel::kScanZigzag.data(), -1, ppStream, pBitPos, pLastIndex);
}

ZelStatus zeliReconstructCoeffsIntra_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                int32_t* pLastIndex, int32_t qp) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  ClearBlock(pBlock);
  ByteReader reader(*ppStream, *pBitPos);
  const int code = DcCode(reader);
  if (code < 0) {
    *pLastIndex = -1;
    return StatusBadCoefficientCode;
  }
  reader.Skip(8);
  // The DC has a fixed step of 8, independent of qp: code 100 gives 800, and 255 stands for 128,
  // giving 1024.
  pBlock[0] = int16_t(code == 255 ? 1024 : 8 * code);
  StoreUniform store = Reconstruction(pBlock, qp);
  return DecodeBlock(reader, false, store, zel::kScanZigzag.data(), 0, ppStream, pBitPos, pLastIndex);
}
