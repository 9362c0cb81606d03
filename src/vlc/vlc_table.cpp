#include <zelvc/vlc.h>

#include <algorithm>
#include <cstdint>

#include "frame/memory.hpp"
#include "vlc/code_list.hpp"
#include "vlc/word_reader.hpp"

namespace zel {
namespace {

// A link keeps its target in bits 8..31 and readers shift it out arithmetically: targets below 2^23.
constexpr std::int64_t kLinkLimit = std::int64_t(1) << 23;
constexpr std::int64_t kMaxBytes = INT32_MAX;  // the allocator takes a 32-bit size

struct Code {
  std::uint32_t bits;   // right-aligned, cut to the length
  std::int32_t length;  // 1..the sum of the level bits
};

// The first `consumed` of the code's `length` bits.
std::uint32_t Prefix(Code c, std::int64_t consumed) {
  const std::int64_t rest = c.length - consumed;
  return rest >= 32 ? 0 : c.bits >> rest;
}

std::uint32_t LowBits(std::uint32_t v, std::int64_t n) { return n >= 32 ? v : v & ((std::uint32_t(1) << n) - 1); }

// Plain leaves keep 24 bits of the value; run-level leaves 8 bits of the run and 16 of the level.
template <int RecordWords>
std::uint32_t Leaf(const std::int32_t* record) {
  if constexpr (RecordWords == 2)
    return std::uint32_t(record[1]) << 8;
  else
    return std::uint32_t(record[2]) << 16 | (std::uint32_t(record[1]) & 0xFF) << 8;
}

class TableBuilder {
 public:
  explicit TableBuilder(const std::int32_t* list) : list_(list), levels_(list[1]), bits_(list + 2) {}
  ~TableBuilder() {
    AlignedFree(links_);
    AlignedFree(table_);
  }

  // The level count is at least 1 and every level looks up 1..31 bits.
  bool LevelsValid() const {
    if (levels_ < 1) return false;
    for (std::int32_t k = 0; k < levels_; ++k)
      if (bits_[k] < 1 || bits_[k] > 31) return false;
    return true;
  }

  // Counts the codes and the levels they pass through; false when one is longer than all levels together.
  template <int RecordWords>
  bool CountCodes() {
    std::int64_t totalBits = 0;
    for (std::int32_t k = 0; k < levels_; ++k) totalBits += bits_[k];
    return ForEachCode<RecordWords>(list_, [&](const std::int32_t*, std::int32_t length) {
      ++codes_;
      if (length > totalBits) return false;
      for (std::int64_t k = 0, consumed = bits_[0]; consumed < length; consumed += bits_[++k]) ++passes_;
      return true;
    });
  }

  // Sizes the table: the root and one sub-table for each distinct prefix that a longer code passes
  // through, found by sorting the (level, prefix) pairs. False when the allocator cannot serve it.
  template <int RecordWords>
  bool SizeTable() {
    if (codes_ == 0) return false;
    size_ = 1 + (std::int64_t(1) << bits_[0]);
    if (passes_ == 0) return size_ * 4 <= kMaxBytes;
    const std::int64_t scratchBytes = passes_ * std::int64_t(sizeof(std::uint64_t));
    if (scratchBytes > kMaxBytes) return false;
    links_ = static_cast<std::uint64_t*>(AlignedAlloc(std::int32_t(scratchBytes)));
    if (!links_) return false;
    std::int64_t n = 0;
    ForEachCode<RecordWords>(list_, [&](const std::int32_t* record, std::int32_t length) {
      const Code c{LowBits(std::uint32_t(record[0]), length), length};
      for (std::int64_t k = 0, consumed = bits_[0]; consumed < length; consumed += bits_[++k])
        links_[n++] = std::uint64_t(k) << 32 | Prefix(c, consumed);
      return true;
    });
    std::sort(links_, links_ + n);
    for (std::int64_t i = 0; i < n && size_ * 4 <= kMaxBytes; ++i)
      if (i == 0 || links_[i] != links_[i - 1]) size_ += 1 + (std::int64_t(1) << bits_[(links_[i] >> 32) + 1]);
    return size_ * 4 <= kMaxBytes;
  }

  bool Allocate() {
    table_ = static_cast<std::uint32_t*>(AlignedAlloc(std::int32_t(size_ * 4)));
    return table_ != nullptr;
  }

  // Writes the sub-tables: StatusOutOfRange when a code passes through the leaf of another, StatusNoMemory
  // when a sub-table would start past what a link can reach.
  template <int RecordWords>
  ZelStatus Place() {
    for (std::int64_t i = 0; i < size_; ++i) table_[i] = kVlcEmpty;
    table_[0] = std::uint32_t(bits_[0]);
    std::int64_t next = 1 + (std::int64_t(1) << bits_[0]);
    ZelStatus status = StatusOk;
    ForEachCode<RecordWords>(list_, [&](const std::int32_t* record, std::int32_t length) {
      const Code c{LowBits(std::uint32_t(record[0]), length), length};
      std::int64_t at = 0, consumed = 0;
      for (std::int32_t k = 0;; ++k) {
        const std::int32_t b = bits_[k];
        consumed += b;
        if (consumed >= c.length) {
          // Every continuation of the code's last bits gets the leaf, with the bits looked up past its end.
          const std::int64_t g = consumed - c.length;
          const std::int64_t first = std::int64_t(LowBits(c.bits, b - g)) << g;
          const std::uint32_t leaf = Leaf<RecordWords>(record) | std::uint32_t(g);
          for (std::int64_t i = 0; i < std::int64_t(1) << g; ++i) table_[at + 1 + first + i] = leaf;
          return true;
        }
        std::uint32_t& entry = table_[at + 1 + LowBits(Prefix(c, consumed), b)];
        if (entry == kVlcEmpty) {
          if (next >= kLinkLimit) {
            status = StatusNoMemory;
            return false;
          }
          entry = std::uint32_t(next) << 8 | kVlcLink;
          table_[next] = std::uint32_t(bits_[k + 1]);
          at = next;
          next += 1 + (std::int64_t(1) << bits_[k + 1]);
        } else if (entry & kVlcLink) {
          at = std::int32_t(entry) >> 8;
        } else {
          status = StatusOutOfRange;
          return false;
        }
      }
    });
    return status;
  }

  std::int32_t* Release() {
    auto* table = reinterpret_cast<std::int32_t*>(table_);
    table_ = nullptr;
    return table;
  }

 private:
  const std::int32_t* list_;
  std::int32_t levels_;
  const std::int32_t* bits_;
  std::int64_t codes_ = 0;
  std::int64_t passes_ = 0;  // (code, level) pairs where a code passes through to the next level
  std::int64_t size_ = 0;
  std::uint64_t* links_ = nullptr;
  std::uint32_t* table_ = nullptr;
};

template <int RecordWords>
ZelStatus BuildVlcTable(const std::int32_t* list, std::int32_t** ppTable) {
  if (!list || !ppTable) return StatusNullPointer;
  TableBuilder builder(list);
  if (!builder.LevelsValid() || !builder.CountCodes<RecordWords>()) return StatusOutOfRange;
  if (!builder.SizeTable<RecordWords>() || !builder.Allocate()) return StatusNoMemory;
  if (const ZelStatus status = builder.Place<RecordWords>()) return status;
  *ppTable = builder.Release();
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliHuffmanTableInitAlloc_32s(const int32_t* pCodeList, int32_t** ppTable) {
  return zel::BuildVlcTable<2>(pCodeList, ppTable);
}

ZelStatus zeliHuffmanRunLevelTableInitAlloc_32s(const int32_t* pCodeList, int32_t** ppTable) {
  return zel::BuildVlcTable<3>(pCodeList, ppTable);
}

ZelStatus zeliHuffmanTableFree_32s(int32_t* pTable) {
  if (!pTable) return StatusNullPointer;
  zel::AlignedFree(pTable);
  return StatusOk;
}
