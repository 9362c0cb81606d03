// MPEG-1 and MPEG-2 block reconstruction: the coefficients of one 8x8 block from a word bitstream,
// dequantised in place of their scan positions.
#include <zelvc/mpeg12.h>
#include <zelvc/vlc.h>

#include <cstring>

#include "vlc/word_reader.hpp"

namespace zel::mpeg12 {
namespace {

enum class Standard { kMpeg1, kMpeg2 };

struct Form {
  Standard standard;
  bool intra;
};

constexpr int kEndOfBlock = 254, kEscape = 255;
constexpr int kLargestDcSize = 32;  // the most bits the reader takes at once

struct RunLevel {
  int run, level;
};

int Sign(int x) { return (x > 0) - (x < 0); }

// One code of a run-level table, an escape's fixed-length fields included. The MPEG-2 non-intra form reads
// the level as 16 bits of the leaf, the others as a signed byte.
template <Form F>
RunLevel DecodeRunLevel(WordReader& reader, const std::uint32_t* table) {
  const std::uint32_t leaf = WalkVlc(reader, table);
  const int run = int(leaf >> 8 & 0xFF);
  if (run != kEscape) {
    const bool wide = F.standard == Standard::kMpeg2 && !F.intra;
    return {run, wide ? int(std::int16_t(leaf >> 16)) : int(std::int8_t(leaf >> 16))};
  }
  if constexpr (F.standard == Standard::kMpeg1) {
    // ISO/IEC 11172-2 2.4.3.7: 6 bits of run, then 8 bits of level, or 16 where the first byte is 0x00 or 0x80.
    const int escapedRun = int(reader.Read(6));
    const int first = std::int8_t(reader.Read(8));
    if (first & 0x7F) return {escapedRun, first};
    const int second = int(reader.Read(8));
    return {escapedRun, first ? second - 256 : second};
  } else {
    // ISO/IEC 13818-2 B.5: 6 bits of run and 12 of signed level.
    const std::uint32_t bits = reader.Read(18);
    return {int(bits >> 12), int(bits << 20) >> 20};
  }
}

// ISO/IEC 11172-2 2.4.4 and ISO/IEC 13818-2 7.4.2: 32-bit arithmetic, truncating divisions, MPEG-1 values made
// odd towards zero, then saturated to -2048..2047.
template <Form F>
std::int16_t Dequantise(int level, std::int32_t qp, int weight) {
  const int numerator = F.intra ? 2 * level : 2 * level + Sign(level);
  int r = numerator * qp * weight / (F.standard == Standard::kMpeg1 ? 16 : 32);
  if (F.standard == Standard::kMpeg1 && !(r & 1)) r -= Sign(r);
  return std::int16_t(r < -2048 ? -2048 : r > 2047 ? 2047 : r);
}

struct Block {
  const std::int32_t* scan;
  std::int32_t qp;
  const std::int16_t* weights;  // null: 16 everywhere
  std::int16_t* coeffs;

  // Scan entries use their low 6 bits, so that no scan table can place a coefficient outside the block.
  template <Form F>
  void Put(int position, int level) const {
    const std::int32_t k = scan[position] & 63;
    coeffs[k] = Dequantise<F>(level, qp, weights ? weights[k] : 16);
  }
};

// The intra DC: a size code, then that many bits of differential (ISO/IEC 13818-2 7.2.1). Returns false for a
// size the reader cannot take.
template <Form F>
bool DecodeDc(WordReader& reader, std::int32_t size, std::int16_t* dcPred, std::int32_t dcShift, std::int16_t* dc) {
  if (size < 0 || size > kLargestDcSize) return false;
  std::int64_t differential = 0;
  if (size > 0) {
    const std::int64_t v = reader.Read(size);
    differential = v >> (size - 1) ? v : v + 1 - (std::int64_t(1) << size);
  }
  if constexpr (F.standard == Standard::kMpeg1) {
    *dcPred = std::int16_t(*dcPred + 8 * differential);
    *dc = *dcPred;
  } else {
    *dcPred = std::int16_t(*dcPred + differential);
    *dc = std::int16_t(std::int32_t(std::uint32_t(*dcPred) << (dcShift & 31)));
  }
  return true;
}

// The AC loop from position p, until the end of block; false when a position passes 63.
template <Form F>
bool DecodeCoefficients(WordReader& reader, const std::uint32_t* table, const Block& block, int& p) {
  for (;;) {
    const RunLevel c = DecodeRunLevel<F>(reader, table);
    if (c.run == kEndOfBlock) return true;
    p += c.run + 1;
    if (p > 63) return false;
    block.Put<F>(p, c.level);
  }
}

// ISO/IEC 13818-2 7.4.4: an even sum toggles the lowest bit of coefficient 63.
void ControlMismatch(std::int16_t* coeffs) {
  std::int32_t sum = 0;
  for (int k = 0; k < 64; ++k) sum += coeffs[k];
  if (!(sum & 1)) coeffs[63] = std::int16_t(coeffs[63] ^ 1);
}

template <Form F>
ZelStatus Finish(WordReader& reader, const std::uint32_t** ppStream, std::int32_t* pBitPos, bool decoded, int p,
                 const Block& block, std::int32_t* pLastPos) {
  reader.Store(ppStream, pBitPos);
  if (!decoded) return StatusBadCode;
  *pLastPos = F.standard == Standard::kMpeg2 && !F.intra && p == 0 ? 1 : p;
  if (F.standard == Standard::kMpeg2) ControlMismatch(block.coeffs);
  return StatusOk;
}

template <Form F>
ZelStatus DecodeIntra(const std::uint32_t** ppStream, std::int32_t* pBitPos, const std::int32_t* dcSizeTable,
                      const std::int32_t* acTable, const Block& block, std::int16_t* dcPred, std::int32_t dcShift,
                      std::int32_t* pLastPos) {
  if (!IsBitOffset(*pBitPos)) return StatusBadMode;
  std::memset(block.coeffs, 0, 64 * sizeof(std::int16_t));
  std::int32_t size;
  if constexpr (F.standard == Standard::kMpeg1) {
    if (zeliDecodeHuffmanOne_1u32s(ppStream, pBitPos, &size, dcSizeTable) != StatusOk) return StatusBadCode;
  }
  WordReader reader(*ppStream, *pBitPos);
  if constexpr (F.standard == Standard::kMpeg2) {
    const std::uint32_t leaf = WalkVlc(reader, reinterpret_cast<const std::uint32_t*>(dcSizeTable));
    size = std::int32_t(leaf) >> 8;
    if (size == ZelVlcInvalidValue) {
      reader.Skip(int(leaf & 0xFF));  // as in the MPEG-1 form, every looked-up bit stays consumed
      reader.Store(ppStream, pBitPos);
      return StatusBadCode;
    }
  }
  if (!DecodeDc<F>(reader, size, dcPred, dcShift, &block.coeffs[0])) {
    reader.Store(ppStream, pBitPos);
    return StatusBadCode;
  }
  int p = 0;
  const bool decoded = DecodeCoefficients<F>(reader, reinterpret_cast<const std::uint32_t*>(acTable), block, p);
  return Finish<F>(reader, ppStream, pBitPos, decoded, p, block, pLastPos);
}

template <Form F>
ZelStatus DecodeInter(const std::uint32_t** ppStream, std::int32_t* pBitPos, const std::int32_t* firstTable,
                      const std::int32_t* acTable, const Block& block, std::int32_t* pLastPos) {
  if (!IsBitOffset(*pBitPos)) return StatusBadMode;
  std::memset(block.coeffs, 0, 64 * sizeof(std::int16_t));
  WordReader reader(*ppStream, *pBitPos);
  // The first coefficient: '1s' is run 0 and level +-1; otherwise a code of the first table.
  RunLevel first;
  if (reader.Peek(1)) {
    reader.Skip(1);
    first = {0, reader.Read(1) ? -1 : 1};
  } else {
    first = DecodeRunLevel<F>(reader, reinterpret_cast<const std::uint32_t*>(firstTable));
  }
  int p = first.run;
  bool decoded = p <= 63;
  if (decoded) {
    block.Put<F>(p, first.level);
    decoded = DecodeCoefficients<F>(reader, reinterpret_cast<const std::uint32_t*>(acTable), block, p);
  }
  return Finish<F>(reader, ppStream, pBitPos, decoded, p, block, pLastPos);
}

constexpr Form kMpeg1Intra{Standard::kMpeg1, true}, kMpeg2Intra{Standard::kMpeg2, true};
constexpr Form kMpeg1Inter{Standard::kMpeg1, false}, kMpeg2Inter{Standard::kMpeg2, false};

}  // namespace
}  // namespace zel::mpeg12

ZelStatus zeliReconstructDCTBlockIntra_MPEG1_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                 const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                 const int32_t* pScan, int32_t QP, const int16_t* pQuantMatrix,
                                                 int16_t* pDcPred, int16_t* pCoeffs, int32_t* pLastPos) {
  if (!ppStream || !pBitPos || !*ppStream || !pDcSizeTable || !pAcTable || !pScan || !pQuantMatrix || !pDcPred ||
      !pCoeffs || !pLastPos)
    return StatusNullPointer;
  using namespace zel::mpeg12;
  return DecodeIntra<kMpeg1Intra>(ppStream, pBitPos, pDcSizeTable, pAcTable, {pScan, QP, pQuantMatrix, pCoeffs},
                                  pDcPred, 0, pLastPos);
}

ZelStatus zeliReconstructDCTBlockIntra_MPEG2_32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                 const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                 const int32_t* pScan, int32_t QP, const int16_t* pQuantMatrix,
                                                 int16_t* pDcPred, int32_t dcShift, int16_t* pCoeffs,
                                                 int32_t* pLastPos) {
  if (!ppStream || !pBitPos || !*ppStream || !pDcSizeTable || !pAcTable || !pScan || !pQuantMatrix || !pDcPred ||
      !pCoeffs || !pLastPos)
    return StatusNullPointer;
  using namespace zel::mpeg12;
  return DecodeIntra<kMpeg2Intra>(ppStream, pBitPos, pDcSizeTable, pAcTable, {pScan, QP, pQuantMatrix, pCoeffs},
                                  pDcPred, dcShift, pLastPos);
}

ZelStatus zeliReconstructDCTBlock_MPEG1_32s(const uint32_t** ppStream, int32_t* pBitPos, const int32_t* pFirstTable,
                                            const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                            const int16_t* pQuantMatrix, int16_t* pCoeffs, int32_t* pLastPos) {
  if (!ppStream || !pBitPos || !*ppStream || !pFirstTable || !pAcTable || !pScan || !pQuantMatrix || !pCoeffs ||
      !pLastPos)
    return StatusNullPointer;
  using namespace zel::mpeg12;
  return DecodeInter<kMpeg1Inter>(ppStream, pBitPos, pFirstTable, pAcTable, {pScan, QP, pQuantMatrix, pCoeffs},
                                  pLastPos);
}

ZelStatus zeliReconstructDCTBlock_MPEG2_32s(const uint32_t** ppStream, int32_t* pBitPos, const int32_t* pFirstTable,
                                            const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                            const int16_t* pQuantMatrix, int16_t* pCoeffs, int32_t* pLastPos) {
  if (!ppStream || !pBitPos || !*ppStream || !pFirstTable || !pAcTable || !pScan || !pCoeffs || !pLastPos)
    return StatusNullPointer;
  using namespace zel::mpeg12;
  return DecodeInter<kMpeg2Inter>(ppStream, pBitPos, pFirstTable, pAcTable, {pScan, QP, pQuantMatrix, pCoeffs},
                                  pLastPos);
}
