// Encoding MPEG-1/2 blocks with the standard's tables, for the block-decoder tests and benchmarks.
#pragma once

#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "mpeg12/mpeg12_tables.hpp"
#include "support/bits.hpp"
#include "support/guarded.hpp"

namespace mpeg12_stream {

using namespace mpeg12_tables;

// A code list for the table builders: levels of 6, 6 and 5 bits, then the codes grouped by length.
struct Record {
  std::string code;
  int run, level;  // a plain list keeps `run` as its value
};
inline std::vector<int32_t> CodeList(const std::vector<Record>& records, bool runLevel) {
  std::vector<int32_t> list = {0, 3, 6, 6, 5};
  size_t longest = 0;
  for (const Record& r : records) longest = std::max(longest, r.code.size());
  for (size_t length = 1; length <= longest; ++length) {
    std::vector<int32_t> group;
    for (const Record& r : records) {
      if (r.code.size() != length) continue;
      group.push_back(int32_t(std::stoul(r.code, nullptr, 2)));
      group.push_back(r.run);
      if (runLevel) group.push_back(r.level);
    }
    list.push_back(int32_t(group.size() / (runLevel ? 3 : 2)));
    list.insert(list.end(), group.begin(), group.end());
  }
  list.push_back(-1);
  return list;
}

struct Table {
  explicit Table(const std::vector<int32_t>& list, bool runLevel) {
    const ZelStatus s = runLevel ? zeliHuffmanRunLevelTableInitAlloc_32s(list.data(), &words)
                                 : zeliHuffmanTableInitAlloc_32s(list.data(), &words);
    if (s != StatusOk) std::abort();
  }
  ~Table() { zeliHuffmanTableFree_32s(words); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  int32_t* words = nullptr;
};

// The run-level code list of a table: each code with its sign bit, '0' for the positive level and '1' for the
// negative one; end of block and escape as runs 254 and 255.
inline std::vector<int32_t> CoefficientList(const std::vector<RunLevelCode>& codes) {
  std::vector<Record> records;
  for (const RunLevelCode& c : codes) {
    if (c.run >= kEndOfBlock) {
      records.push_back({c.code, c.run, 0});
    } else {
      records.push_back({std::string(c.code) + "0", c.run, c.level});
      records.push_back({std::string(c.code) + "1", c.run, -c.level});
    }
  }
  return CodeList(records, true);
}

inline Table CoefficientTable(const std::vector<RunLevelCode>& codes) { return Table(CoefficientList(codes), true); }

inline Table DcSizeTable(int sizes) {
  std::vector<Record> records;
  for (int n = 0; n < sizes; ++n) records.push_back({kDcSizeLuma[n], n, 0});
  return Table(CodeList(records, false), false);
}

using Bits = zt::BitString;

// The words that hold the bits and the one after them, which a table lookup at the end may read, against a
// guard page.
struct Stream : zt::WordStream {
  explicit Stream(const Bits& bits) : WordStream(bits.text, 0, (bits.text.size() + 31) / 32 + 1) {}
};

struct Coefficient {
  int position, level;
};

enum class Form { kMpeg1Intra, kMpeg2Intra, kMpeg1Inter, kMpeg2Inter };
inline bool IsMpeg1(Form f) { return f == Form::kMpeg1Intra || f == Form::kMpeg1Inter; }
inline bool IsIntra(Form f) { return f == Form::kMpeg1Intra || f == Form::kMpeg2Intra; }

// Writes (run, level) pairs the way an encoder would: a table code with its sign, or an escape.
inline void PutCoefficient(Bits& bits, const std::vector<RunLevelCode>& table, Form form, int run, int level,
                           bool first) {
  if (first && !IsIntra(form) && run == 0 && std::abs(level) == 1) return bits.Put(level < 0 ? "11" : "10");
  for (const RunLevelCode& c : table) {
    if (c.run == run && c.level == std::abs(level)) {
      bits.Put(c.code);
      return bits.Put(level < 0, 1);
    }
  }
  bits.Put("000001");
  bits.Put(uint32_t(run), 6);
  if (!IsMpeg1(form)) return bits.Put(uint32_t(level) & 0xFFF, 12);
  if (level >= -127 && level <= 127) return bits.Put(uint32_t(level) & 0xFF, 8);
  bits.Put(level < 0 ? 0x80 : 0x00, 8);
  bits.Put(uint32_t(level) & 0xFF, 8);
}

}  // namespace mpeg12_stream
