/*
 * Decodes 64-entry blocks of H.263 transform coefficients, as plain levels or scaled by the
 * quantiser, with the intra DC also available on its own. The entry points validate their
 * arguments, choose a scan, a store and a start position, and call DecodeBlock, which turns the
 * run-time options into template arguments and runs ReadTcoef in the shared DecodeCodes loop.
 * Advanced intra blocks use a different code table and have no separate DC code, so they start at
 * -1 like inter blocks; other intra blocks start at 0.
 */
#include <zelvc/mpeg4.h>

#include <climits>

#include "mpeg4/decode_loop.hpp"

namespace zel::mpeg4 {
namespace {

constexpr int kEscapeLength = 7;
constexpr int kMaxQp = 31;

// ITU-T H.263 5.4.2: a table code and its sign, or the escape with last, run (6 bits) and level (8 bits, two's
// complement). With modified quantisation (Annex T.4) level -128 announces 11 more bits: the level's 5 low bits,
// then its 6 high bits.
template <bool ModifiedQuant, bool Advanced>
[[gnu::always_inline]] inline Code ReadTcoef(ByteReader& r) {
  // The table is fixed at compile time by Advanced. Peeking consumes nothing, so the skips below
  // decide how far the reader moves.
  const VlcEntry e = Choose<Advanced>(kAdvancedIntraLookup, kInterLookup).Find(r.Peek(kTcoefWindow));
  if (e.kind == kNoCode) return kInvalidCode;
  if (e.kind != kEscape) {
    r.Skip(e.length);
    // The sign bit follows the table code directly, hence the skip before this read.
    return Coefficient(e.last(), e.run, e.level, r.Read(1));
  }
  r.Skip(kEscapeLength);
  // From the top: last (1 bit), run (6), level (8). Fields 17149 is 16384 + 2 * 256 + 253, so last
  // is set, run is 2 and level is -3.
  const std::uint32_t fields = r.Read(15);
  int level = SignExtend(fields & 255, 8);
  if (level == 0) return kInvalidCode;
  if (level == -128) {
    if (!ModifiedQuant) return kInvalidCode;
    const std::uint32_t extended = r.Read(11);
    // The high part carries the sign and the low 5 bits are added unsigned, giving -1024..1023.
    // Level 200 is 6 * 32 + 8 and arrives as 8 * 64 + 6 = 518: 518 & 63 is 6, 518 >> 6 is 8.
    level = SignExtend(extended & 63, 6) * 32 + int(extended >> 6);
  }
  return {Code::kCoefficient, bool(fields >> 14), int(fields >> 8 & 63), level};
}

// Makes the reader at the caller's position, so a DC code must already have been passed in
// ppStream. A start of -1 leaves position 0 to the codes, 0 keeps it for the DC.
template <bool ModifiedQuant, bool Advanced, class Store>
ZelStatus DecodeBlock(const std::uint8_t** ppStream, std::int32_t* pBitPos, std::int32_t* pLastIndex, Store& store,
                      const std::uint8_t* scan, int start) {
  ByteReader reader(*ppStream, *pBitPos);
  return DecodeCodes<Overrun::kReportsLastStored>(
      reader, [](ByteReader & r) __attribute__((always_inline)) { return ReadTcoef<ModifiedQuant, Advanced>(r); },
      store, scan, start, ppStream, pBitPos, pLastIndex);
}

// Turns the run-time flag into a template argument once per block, so that ReadTcoef doesn't test
// it for each code.
template <bool Advanced, class Store>
ZelStatus DecodeBlock(bool modifiedQuant, const std::uint8_t** ppStream, std::int32_t* pBitPos,
                      std::int32_t* pLastIndex, Store& store, const std::uint8_t* scan, int start) {
  return modifiedQuant ? DecodeBlock<true, Advanced>(ppStream, pBitPos, pLastIndex, store, scan, start)
                       : DecodeBlock<false, Advanced>(ppStream, pBitPos, pLastIndex, store, scan, start);
}

// The 8-bit intra DC code at the position: 1..254, or 255 for 128; 0 and 128 are not codes.
int DcCode(const std::uint8_t* const* ppStream, const std::int32_t* pBitPos) {
  // Works on a reader of its own and leaves the caller's position alone; callers step over the
  // code only once it has proved valid.
  ByteReader r(*ppStream, *pBitPos);
  const int code = int(r.Peek(8));
  return code == 0 || code == 128 ? -1 : code;
}

// Step 2 qp, plus the odd offset of ordinary blocks: qp 8 gives 16 and 7, qp 7 gives 14 and 7.
// Without clamped the limits are the whole range of int, and without offset a level is only
// multiplied.
StoreUniform Reconstruction(std::int16_t* block, int qp, bool clamped, bool offset) {
  return {block, 2 * qp, offset ? (qp & 1 ? qp : qp - 1) : 0, clamped ? -2048 : INT_MIN, clamped ? 2047 : INT_MAX};
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliDecodeCoeffsInter_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                           int32_t* pLastIndex, int32_t modifiedQuant, int32_t scanType) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  ClearBlock(pBlock);
  StoreLevels store{pBlock};
  // A scan code that ScanOf doesn't know means no scan here, so coefficients stay in coded order.
  return DecodeBlock<false>(modifiedQuant, ppStream, pBitPos, pLastIndex, store, ScanOf(scanType, true, kNoScan.data()),
                            -1);
}

ZelStatus zeliDecodeCoeffsIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                           int32_t* pLastIndex, int32_t advancedIntra, int32_t modifiedQuant,
                                           int32_t scanType) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const std::uint8_t* scan = ScanOf(scanType, true, kNoScan.data());
  StoreLevels store{pBlock};
  // The DC is among the coded coefficients in this mode, so whatever pBlock[0] held is cleared
  // with the rest.
  if (advancedIntra) {
    ClearBlock(pBlock);
    return DecodeBlock<true>(modifiedQuant, ppStream, pBitPos, pLastIndex, store, scan, -1);
  }
  // The DC is not read from the stream here: the caller's pBlock[0] is saved across the clearing
  // and put back whatever the status. It can come from zeliDecodeDCIntra_H263_1u16s, called first
  // on the same position.
  const std::int16_t dc = pBlock[0];
  ClearBlock(pBlock);
  const ZelStatus status = DecodeBlock<false>(modifiedQuant, ppStream, pBitPos, pLastIndex, store, scan, 0);
  pBlock[0] = dc;
  return status;
}

ZelStatus zeliDecodeDCIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pDcValue) {
  if (PositionMissing(ppStream, pBitPos) || !pDcValue) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  const int code = DcCode(ppStream, pBitPos);
  // A forbidden code leaves both the stream position and *pDcValue unchanged.
  if (code < 0) return StatusBadCoefficientCode;
  *pDcValue = int16_t(code == 255 ? 128 : code);
  // Eight bits are exactly one byte, so the bit offset needs no update.
  ++*ppStream;
  return StatusOk;
}

ZelStatus zeliReconstructCoeffsInter_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                int32_t* pLastIndex, int32_t qp, int32_t modifiedQuant) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  ClearBlock(pBlock);
  // The 12-bit limits apply only without modified quantisation, whose extended levels use the wide
  // ones.
  StoreUniform store = Reconstruction(pBlock, qp, !modifiedQuant, true);
  return DecodeBlock<false>(modifiedQuant, ppStream, pBitPos, pLastIndex, store, zel::kScanZigzag.data(), -1);
}

ZelStatus zeliReconstructCoeffsIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                int32_t* pLastIndex, int32_t acCoded, int32_t qp, int32_t advancedIntra,
                                                int32_t scanType, int32_t modifiedQuant) {
  if (PositionMissing(ppStream, pBitPos) || !pBlock || !pLastIndex) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  if (advancedIntra) {
    // Annex I reconstructs every level, the DC among them, as 2 qp l.
    ClearBlock(pBlock);
    StoreUniform store = Reconstruction(pBlock, qp, false, false);
    // Unlike in the level decoders, an unknown scan code falls back to zigzag.
    return DecodeBlock<true>(modifiedQuant, ppStream, pBitPos, pLastIndex, store,
                             ScanOf(scanType, true, zel::kScanZigzag.data()), -1);
  }
  const int code = DcCode(ppStream, pBitPos);
  if (code < 0) {
    *pLastIndex = -1;
    return StatusBadCoefficientCode;
  }
  ++*ppStream;
  ZelStatus status = StatusOk;
  // Without AC codes the block isn't cleared: only pBlock[0] is written below and the other 63
  // entries keep the caller's values.
  if (acCoded) {
    ClearBlock(pBlock);
    StoreUniform store = Reconstruction(pBlock, qp, !modifiedQuant, true);
    status = DecodeBlock<false>(modifiedQuant, ppStream, pBitPos, pLastIndex, store, zel::kScanZigzag.data(), 0);
  } else {
    *pLastIndex = 0;
  }
  // Comes after the clearing, which would wipe it. The DC step is 8 whatever qp is: code 50 gives
  // 400, and 255, standing for 128, gives 1024.
  pBlock[0] = int16_t(code == 255 ? 1024 : 8 * code);
  return status;
}
