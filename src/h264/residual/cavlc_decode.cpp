#include <zelvc/h264_residual.h>

#include <bit>

#include "vlc/word_reader.hpp"

namespace zel::h264 {
namespace {

enum class CavlcBlock { Block4x4, ChromaDc2x2, ChromaDc2x4 };

constexpr std::uint32_t kInvalidLeaf = 0xF0F1;  // bits 8..31 of a leaf that marks an invalid code
constexpr int kMaxLevelPrefix = 26;             // the longest prefix whose level code fits 32 bits

// Scan position to raster index of the 2x4 chroma DC block (2 columns, 4 rows).
constexpr std::uint8_t kChromaDc422Order[8] = {0, 2, 1, 4, 6, 3, 5, 7};

// What differs between the six decoders: the block, the coefficient width and, for the 16-bit 4x4 form
// only, full-width level codes, table values taken from leaf bits 8..15 and a position restored on every
// failure.
template <CavlcBlock Block, class Coeff>
struct CavlcForm {
  static constexpr int kSize = Block == CavlcBlock::Block4x4 ? 16 : Block == CavlcBlock::ChromaDc2x2 ? 4 : 8;
  static constexpr bool kNarrow4x4 = Block == CavlcBlock::Block4x4 && sizeof(Coeff) == 2;

  static std::int32_t Value(std::uint32_t leaf) {
    return kNarrow4x4 ? std::int32_t(leaf >> 8 & 0xFF) : std::int32_t(leaf) >> 8;
  }

  // The stored coefficient: the 32-bit 4x4 form keeps -32768..32768, the others the low 16 bits (the
  // 32-bit chroma DC forms sign-extend them).
  static Coeff Stored(std::int32_t level) {
    if constexpr (Block == CavlcBlock::Block4x4 && sizeof(Coeff) == 4)
      return level;
    else
      return Coeff(std::int16_t(level));
  }
};

// The kernel behind every CAVLC export (H.264 9.2). The export has checked every pointer it is given, the
// bit offset, nC >= 0 and maxCoeffs 15 or 16 (chroma DC blocks pass their size); coeffTokenTable is null
// when nC >= 8.
template <CavlcBlock Block, class Coeff>
ZelStatus DecodeCavlc(const std::uint32_t** ppStream, std::int32_t* pBitPos, std::uint16_t* pTotalCoeff,
                      Coeff** ppCoeffs, std::int32_t nC, int maxCoeffs, const std::uint32_t* coeffTokenTable,
                      const std::int32_t* const* totalZerosTables, const std::int32_t* const* runBeforeTables,
                      const std::int32_t* scan) {
  using Form = CavlcForm<Block, Coeff>;
  WordReader reader(*ppStream, *pBitPos);

  // A failure after coeff_token: the 16-bit 4x4 form keeps the position of entry, the others store the
  // bits read so far.
  const auto fail = [&](ZelStatus status) {
    if constexpr (!Form::kNarrow4x4) reader.Store(ppStream, pBitPos);
    return status;
  };

  int totalCoeff, trailingOnes;
  if (Block == CavlcBlock::Block4x4 && nC >= 8) {
    const std::uint32_t x = reader.Read(6);
    totalCoeff = x == 3 ? 0 : int(x >> 2) + 1;
    trailingOnes = x == 3 ? 0 : int(x & 3);
  } else {
    const std::uint32_t leaf = WalkVlc(reader, coeffTokenTable);
    if (leaf >> 8 == kInvalidLeaf) return StatusBadCode;
    trailingOnes = int(leaf >> 8 & 0xFF);
    totalCoeff = int(leaf >> 16 & 0xFF);
  }
  // More coefficients than the block has, or more trailing ones than H.264 allows, cannot be placed.
  if (totalCoeff > maxCoeffs || trailingOnes > 3) return StatusBadCode;
  *pTotalCoeff = std::uint16_t(totalCoeff);
  // An empty block ends here; only the 16-bit 4x4 form ends it before the signs of any trailing ones that a
  // caller's table gives it.
  if (totalCoeff == 0 && Form::kNarrow4x4) {
    reader.Store(ppStream, pBitPos);
    return StatusOk;
  }

  // Levels in decoding order, highest scan position first: the trailing ones, then the others.
  std::int32_t levels[16 + 3];
  if (trailingOnes > 0) {
    const std::uint32_t signs = reader.Read(trailingOnes);
    for (int k = 0; k < trailingOnes; ++k) levels[k] = 1 - 2 * std::int32_t(signs >> (trailingOnes - 1 - k) & 1);
  }
  if (totalCoeff == 0) {
    reader.Store(ppStream, pBitPos);
    return StatusOk;
  }

  Coeff* const block = *ppCoeffs;
  for (int i = 0; i < Form::kSize; ++i) block[i] = 0;

  int suffixLength = totalCoeff > 10 && trailingOnes < 3 ? 1 : 0;
  for (int i = trailingOnes; i < totalCoeff; ++i) {
    const int prefix = std::countl_zero(reader.Peek(32));
    if (prefix > kMaxLevelPrefix) return fail(StatusBadCode);
    reader.Skip(prefix + 1);
    std::int32_t code;
    int suffixBits;
    if (prefix < 15) {
      code = prefix << suffixLength;
      suffixBits = suffixLength == 0 && prefix == 14 ? 4 : suffixLength;
    } else {
      code = (15 << suffixLength) + (suffixLength == 0 ? 15 : 0) + (prefix >= 16 ? (1 << (prefix - 3)) - 4096 : 0);
      suffixBits = prefix == 15 ? 12 : prefix - 3;
    }
    if (suffixBits > 0) code += std::int32_t(reader.Read(suffixBits));
    const bool first = i == trailingOnes;
    if (first && trailingOnes < 3) code += 2;
    if constexpr (!Form::kNarrow4x4) code &= 0xFFFF;
    const std::int32_t level = code & 1 ? -((code + 1) >> 1) : (code + 2) >> 1;
    levels[i] = level;
    std::int32_t magnitude = level < 0 ? -level : level;
    if (Form::kNarrow4x4 && !first) magnitude &= 0xFFFF;
    if (suffixLength == 0) suffixLength = 1;
    if (magnitude > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }

  int zerosLeft = 0;
  if (totalCoeff < maxCoeffs) {
    const std::int32_t* table = totalZerosTables[totalCoeff];
    if (!table) return fail(StatusNullPointer);
    const std::uint32_t leaf = WalkVlc(reader, reinterpret_cast<const std::uint32_t*>(table));
    if (leaf >> 8 == kInvalidLeaf) {
      reader.Skip(int(leaf & 0xFF));  // an invalid code leaves every looked-up bit consumed
      return fail(StatusBadCode);
    }
    zerosLeft = Form::Value(leaf);
    if (std::uint32_t(zerosLeft) > std::uint32_t(maxCoeffs - totalCoeff)) return fail(StatusBadCode);
  }

  const int offset = Form::kSize - maxCoeffs;
  for (int k = 0; k < totalCoeff; ++k) {
    const int coeffsLeft = totalCoeff - k;
    std::int32_t run = zerosLeft;
    if (coeffsLeft > 1 && zerosLeft > 0) {
      const std::int32_t* table = runBeforeTables[zerosLeft];
      if (!table) return fail(StatusNullPointer);
      const std::uint32_t leaf = WalkVlc(reader, reinterpret_cast<const std::uint32_t*>(table));
      if (leaf >> 8 == kInvalidLeaf) {
        reader.Skip(int(leaf & 0xFF));
        return fail(StatusBadCode);
      }
      run = Form::Value(leaf);
    }
    const int position = zerosLeft + coeffsLeft - 1 + offset;
    int index = position;
    if constexpr (Block == CavlcBlock::Block4x4) index = scan[position] & 15;
    if constexpr (Block == CavlcBlock::ChromaDc2x4) index = kChromaDc422Order[position];
    block[index] = Form::Stored(levels[k]);
    // A run longer than the zeros left (or negative) leaves the count as it was.
    if (std::uint32_t(run) <= std::uint32_t(zerosLeft)) zerosLeft -= run;
  }

  *ppCoeffs = block + Form::kSize;
  reader.Store(ppStream, pBitPos);
  return StatusOk;
}

bool BadBitPos(const std::int32_t* pBitPos) { return std::uint32_t(*pBitPos) > 31; }

template <class Coeff>
ZelStatus Decode4x4(const std::uint32_t** ppStream, std::int32_t* pBitPos, std::uint16_t* pTotalCoeff, Coeff** ppCoeffs,
                    std::int32_t nC, std::int16_t maxCoeffs, const std::int32_t* const* ppCoeffTokenTables,
                    const std::int32_t* const* ppTotalZerosTables, const std::int32_t* const* ppRunBeforeTables,
                    const std::int32_t* pScan) {
  if (!ppStream || !pBitPos || !ppCoeffs || !pTotalCoeff || !ppCoeffTokenTables || !ppTotalZerosTables ||
      !ppRunBeforeTables || !pScan || !*ppStream || !*ppCoeffs)
    return StatusNullPointer;
  if ((maxCoeffs != 15 && maxCoeffs != 16) || nC < 0) return StatusOutOfRange;
  if (BadBitPos(pBitPos)) return StatusBadMode;
  const std::int32_t* table = nullptr;
  if (nC < 8) {
    table = ppCoeffTokenTables[nC < 2 ? 0 : nC < 4 ? 1 : 2];
    if (!table) return StatusNullPointer;
  }
  return DecodeCavlc<CavlcBlock::Block4x4>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, nC, maxCoeffs,
                                           reinterpret_cast<const std::uint32_t*>(table), ppTotalZerosTables,
                                           ppRunBeforeTables, pScan);
}

template <CavlcBlock Block, class Coeff>
ZelStatus DecodeChromaDc(const std::uint32_t** ppStream, std::int32_t* pBitPos, std::uint16_t* pTotalCoeff,
                         Coeff** ppCoeffs, const std::int32_t* pCoeffTokenTable,
                         const std::int32_t* const* ppTotalZerosTables, const std::int32_t* const* ppRunBeforeTables) {
  if (!ppStream || !pBitPos || !pTotalCoeff || !ppCoeffs || !pCoeffTokenTable || !ppTotalZerosTables ||
      !ppRunBeforeTables || !*ppStream || !*ppCoeffs)
    return StatusNullPointer;
  if (BadBitPos(pBitPos)) return StatusBadMode;
  return DecodeCavlc<Block>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, -1, CavlcForm<Block, Coeff>::kSize,
                            reinterpret_cast<const std::uint32_t*>(pCoeffTokenTable), ppTotalZerosTables,
                            ppRunBeforeTables, nullptr);
}

// The 16-bit 2x2 chroma DC decoder takes the two shortest coeff_tokens, 1 and 01, and the total_zeros
// after 1 from a 5-bit look-ahead, with the fixed codes of H.264 tables 9-5 and 9-9.
ZelStatus DecodeChromaDc2x2Fast(const std::uint32_t** ppStream, std::int32_t* pBitPos, std::uint16_t* pTotalCoeff,
                                std::int16_t** ppCoeffs, const std::int32_t* pCoeffTokenTable,
                                const std::int32_t* const* ppTotalZerosTables,
                                const std::int32_t* const* ppRunBeforeTables) {
  if (!ppStream || !pBitPos || !pTotalCoeff || !*ppStream) return StatusNullPointer;
  if (BadBitPos(pBitPos)) return StatusBadMode;
  WordReader reader(*ppStream, *pBitPos);
  const std::uint32_t ahead = reader.Peek(5);
  if (ahead & 0x10) {
    if (!ppCoeffs || !*ppCoeffs) return StatusNullPointer;
    // After the token and the sign: 1 is total_zeros 0, 01 is 1, 001 is 2, 000 is 3.
    const int zeros = ahead & 4 ? 0 : ahead & 2 ? 1 : ahead & 1 ? 2 : 3;
    std::int16_t* const block = *ppCoeffs;
    for (int i = 0; i < 4; ++i) block[i] = 0;
    block[zeros] = ahead & 8 ? -1 : 1;
    *ppCoeffs = block + 4;
    *pTotalCoeff = 1;
    reader.Skip(zeros == 3 ? 5 : 3 + zeros);
    reader.Store(ppStream, pBitPos);
    return StatusOk;
  }
  if (ahead >> 3 == 1) {
    *pTotalCoeff = 0;
    reader.Skip(2);
    reader.Store(ppStream, pBitPos);
    return StatusOk;
  }
  return DecodeChromaDc<CavlcBlock::ChromaDc2x2>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, pCoeffTokenTable,
                                                 ppTotalZerosTables, ppRunBeforeTables);
}

}  // namespace
}  // namespace zel::h264

using zel::h264::CavlcBlock;

ZelStatus zeliDecodeCAVLCCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                           int16_t** ppCoeffs, int32_t nC, int16_t maxCoeffs,
                                           const int32_t* const* ppCoeffTokenTables,
                                           const int32_t* const* ppTotalZerosTables,
                                           const int32_t* const* ppRunBeforeTables, const int32_t* pScan) {
  return zel::h264::Decode4x4(ppStream, pBitPos, pTotalCoeff, ppCoeffs, nC, maxCoeffs, ppCoeffTokenTables,
                              ppTotalZerosTables, ppRunBeforeTables, pScan);
}

ZelStatus zeliDecodeCAVLCCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                           int32_t** ppCoeffs, int32_t nC, int16_t maxCoeffs,
                                           const int32_t* const* ppCoeffTokenTables,
                                           const int32_t* const* ppTotalZerosTables,
                                           const int32_t* const* ppRunBeforeTables, const int32_t* pScan) {
  return zel::h264::Decode4x4(ppStream, pBitPos, pTotalCoeff, ppCoeffs, nC, maxCoeffs, ppCoeffTokenTables,
                              ppTotalZerosTables, ppRunBeforeTables, pScan);
}

ZelStatus zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                                   int16_t** ppCoeffs, const int32_t* pCoeffTokenTable,
                                                   const int32_t* const* ppTotalZerosTables,
                                                   const int32_t* const* ppRunBeforeTables) {
  return zel::h264::DecodeChromaDc2x2Fast(ppStream, pBitPos, pTotalCoeff, ppCoeffs, pCoeffTokenTable,
                                          ppTotalZerosTables, ppRunBeforeTables);
}

ZelStatus zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos, uint16_t* pTotalCoeff,
                                                   int32_t** ppCoeffs, const int32_t* pCoeffTokenTable,
                                                   const int32_t* const* ppTotalZerosTables,
                                                   const int32_t* const* ppRunBeforeTables) {
  return zel::h264::DecodeChromaDc<CavlcBlock::ChromaDc2x2>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, pCoeffTokenTable,
                                                            ppTotalZerosTables, ppRunBeforeTables);
}

ZelStatus zeliDecodeCAVLCChroma422DcCoeffs_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos,
                                                      uint16_t* pTotalCoeff, int16_t** ppCoeffs,
                                                      const int32_t* pCoeffTokenTable,
                                                      const int32_t* const* ppTotalZerosTables,
                                                      const int32_t* const* ppRunBeforeTables) {
  return zel::h264::DecodeChromaDc<CavlcBlock::ChromaDc2x4>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, pCoeffTokenTable,
                                                            ppTotalZerosTables, ppRunBeforeTables);
}

ZelStatus zeliDecodeCAVLCChroma422DcCoeffs_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos,
                                                      uint16_t* pTotalCoeff, int32_t** ppCoeffs,
                                                      const int32_t* pCoeffTokenTable,
                                                      const int32_t* const* ppTotalZerosTables,
                                                      const int32_t* const* ppRunBeforeTables) {
  return zel::h264::DecodeChromaDc<CavlcBlock::ChromaDc2x4>(ppStream, pBitPos, pTotalCoeff, ppCoeffs, pCoeffTokenTable,
                                                            ppTotalZerosTables, ppRunBeforeTables);
}
