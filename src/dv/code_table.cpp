// The DV code table: two code lists become one direct lookup table of 4-byte entries.
#include <zelvc/dv.h>

#include <cstddef>
#include <cstdint>

#include "frame/memory.hpp"

namespace zel {
namespace {

static_assert(sizeof(DvCodeLookupEntry) == 4 && offsetof(DvCodeLookupEntry, run) == 1 &&
              offsetof(DvCodeLookupEntry, value) == 2);

constexpr std::uint8_t kEmpty = 255;
constexpr int kWidthLimit = 32;                // the shifts below need a width under 32
constexpr std::int64_t kEntryLimit = 1 << 29;  // 4-byte entries within a positive 32-bit byte count

int Width(const DvCodeTableSource* list) { return int(std::uint32_t(list[0]) & 0xFF); }

// Enters one list at `table` (its 2^width entries); the lengths count `prefix` bits more than the list's.
void Enter(const DvCodeTableSource* list, int width, int prefix, DvCodeLookupEntry* table) {
  if (width == 0) return;
  const std::uint32_t mask = (std::uint32_t(1) << width) - 1;
  const DvCodeTableSource* word = list + 3;
  for (int length = 1; length <= width; ++length) {
    const std::int32_t count = *word++;
    for (std::int32_t i = 0; i < count; ++i, word += 3) {
      const std::uint32_t index = (std::uint32_t(word[0]) << (width - length)) & mask;
      // The level's 10 bits in bits 6..15: a signed level times 64.
      const DvCodeLookupEntry entry = {std::uint8_t(length + prefix), std::uint8_t(word[1]),
                                       std::int16_t(std::uint16_t(std::uint32_t(word[2]) << 6))};
      for (std::uint32_t k = 0; k < std::uint32_t(1) << (width - length); ++k) table[index + k] = entry;
    }
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliInitAllocHuffmanTable_DV_32u(const DvCodeTableSource* pCodesFirst, const DvCodeTableSource* pCodesSecond,
                                           DvCodeLookupTable** ppTable) {
  using namespace zel;
  if (!pCodesFirst || !pCodesSecond || !ppTable) return StatusNullPointer;
  const int first = Width(pCodesFirst), second = Width(pCodesSecond);
  *ppTable = nullptr;
  if (first >= kWidthLimit || second >= kWidthLimit) return StatusNoMemory;
  const std::int64_t entries = (std::int64_t(1) << first) + (std::int64_t(1) << second);
  if (entries >= kEntryLimit) return StatusNoMemory;
  auto* table = static_cast<DvCodeLookupEntry*>(AlignedAlloc(std::int32_t(entries * 4)));
  if (!table) return StatusNoMemory;
  for (std::int64_t i = 0; i < entries; ++i) table[i] = {kEmpty, 0, 0};
  Enter(pCodesFirst, first, 0, table);
  Enter(pCodesSecond, second, 4, table + (std::int64_t(1) << first));
  *ppTable = table;
  return StatusOk;
}

ZelStatus zeliFreeHuffmanTable_DV_32u(DvCodeLookupTable* pTable) {
  if (!pTable) return StatusNullPointer;
  zel::AlignedFree(pTable);
  return StatusOk;
}
