#include <zelvc/vlc.h>

#include "vlc/word_reader.hpp"

namespace zel {
namespace {

constexpr std::int32_t kInvalidValue = 0xF0F1;  // a plain leaf's value that marks an invalid code
constexpr std::uint32_t kInvalidPair = 0xF0F1;  // bits 8..31 of a run-level leaf that mark one

}  // namespace
}  // namespace zel

ZelStatus zeliDecodeHuffmanOne_1u32s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pValue,
                                     const int32_t* pTable) {
  if (!ppStream || !pBitPos || !pTable || !*ppStream || !pValue) return StatusNullPointer;
  if (!zel::IsBitOffset(*pBitPos)) return StatusBadMode;
  zel::WordReader reader(*ppStream, *pBitPos);
  const std::uint32_t leaf = zel::WalkVlc(reader, reinterpret_cast<const std::uint32_t*>(pTable));
  const std::int32_t value = std::int32_t(leaf) >> 8;
  ZelStatus status = StatusOk;
  if (value == zel::kInvalidValue) {
    reader.Skip(int(leaf & 0xFF));  // an invalid code leaves every looked-up bit consumed
    status = StatusBadCode;
  }
  *pValue = value;
  reader.Store(ppStream, pBitPos);
  return status;
}

ZelStatus zeliDecodeHuffmanPair_1u16s(const uint32_t** ppStream, int32_t* pBitPos, const int32_t* pTable, uint8_t* pRun,
                                      int16_t* pLevel) {
  if (!ppStream || !pBitPos || !pTable || !pRun || !pLevel || !*ppStream) return StatusNullPointer;
  if (!zel::IsBitOffset(*pBitPos)) return StatusBadMode;
  zel::WordReader reader(*ppStream, *pBitPos);
  const std::uint32_t leaf = zel::WalkVlc(reader, reinterpret_cast<const std::uint32_t*>(pTable));
  if (leaf >> 8 == zel::kInvalidPair) return StatusBadCode;  // the position stays as it was
  *pRun = std::uint8_t(leaf >> 8);
  *pLevel = std::int16_t(leaf >> 16);
  reader.Store(ppStream, pBitPos);
  return StatusOk;
}
