// The generic variable-length coding family: the table builders fed code lists made from the input, the two
// decoders walking what they built over a stream padded by just the documented reach, and the run-level
// encode table with the block writers.
#include <zelvc/zelvc.h>

#include "fuzz_support.hpp"

namespace {

// A code list: `levels` lookup levels, then records grouped by code length 1, 2, ... The input picks the
// levels' bits, each record's length (up to one past what the levels reach, so the error is met too), its
// code (now and then with bits above its length) and its value or run and level.
std::vector<std::int32_t> CodeList(fz::Input& in, bool runLevel) {
  // Level bits past 12 are valid but make tables of up to 2^31 words, which tells nothing more; the
  // invalid counts and widths around the valid ones are kept.
  static constexpr std::int32_t kBadBits[] = {-1, 0, 32, 33};
  const int levels = in.Byte() < 250 ? 1 + in.Byte() % 3 : in.Range(-1, 5);
  std::vector<std::int32_t> list = {0, levels};
  int totalBits = 0;
  for (int l = 0; l < levels; ++l) {
    const int bits = in.Byte() < 250 ? 1 + in.Byte() % 12 : kBadBits[in.Byte() % 4];
    list.push_back(bits);
    totalBits += std::clamp(bits, 0, 12);
  }
  const int records = in.Byte() % 48;
  std::vector<std::vector<std::int32_t>> byLength(size_t(totalBits + 2));
  for (int r = 0; r < records; ++r) {
    const int length = 1 + in.Byte() % (totalBits + 1);
    std::uint32_t code = in.U32();
    if (in.Byte() < 240 && length < 32) code &= (1u << length) - 1;
    auto& group = byLength[size_t(length)];
    group.push_back(std::int32_t(code));
    if (runLevel) {
      group.push_back(in.Byte());
      group.push_back(std::int16_t(in.U16()));
    } else {
      group.push_back(std::int32_t(in.U32()));
    }
  }
  for (std::size_t length = 1; length < byLength.size(); ++length) {
    list.push_back(std::int32_t(byLength[length].size() / (runLevel ? 3 : 2)));
    list.insert(list.end(), byLength[length].begin(), byLength[length].end());
  }
  list.push_back(-1);
  return list;
}

int LevelBits(const std::vector<std::int32_t>& list) {
  int total = 0;
  for (int l = 0; l < list[1]; ++l) total += list[size_t(2 + l)];
  return total;
}

struct Table {
  ~Table() {
    if (words) zeliHuffmanTableFree_32s(words);
  }
  std::int32_t* words = nullptr;
};

void Decode(fz::Input& in, bool runLevel) {
  const std::vector<std::int32_t> list = CodeList(in, runLevel);
  Table table;
  const ZelStatus built = runLevel ? zeliHuffmanRunLevelTableInitAlloc_32s(list.data(), &table.words)
                                   : zeliHuffmanTableInitAlloc_32s(list.data(), &table.words);
  if ((built == StatusOk) != (table.words != nullptr)) fz::Fail("builder status and table disagree");
  if (built != StatusOk) return;
  const std::int32_t bitPos = in.Byte() % 32;
  // The decoders read at most the table's level bits past the position.
  const int reachBits = LevelBits(list);
  const std::size_t maxWords = std::size_t((31 - bitPos) + reachBits - 1) / 32 + 1;
  const auto words = fz::Words(in.Rest(), in.RestSize(), maxWords);
  fz::WordEnd end;
  if (runLevel) {
    end = fz::CheckWords(words, bitPos, maxWords, -1, [&](const std::uint32_t** p, std::int32_t* pos) {
      std::uint8_t run = 0;
      std::int16_t level = 0;
      return zeliDecodeHuffmanPair_1u16s(p, pos, table.words, &run, &level);
    });
  } else {
    end = fz::CheckWords(words, bitPos, maxWords, -1, [&](const std::uint32_t** p, std::int32_t* pos) {
      std::int32_t value = 0;
      return zeliDecodeHuffmanOne_1u32s(p, pos, &value, table.words);
    });
  }
  const std::ptrdiff_t used = end.word * 32 + (31 - end.bitPos) - (31 - bitPos);
  if (end.bitPos < 0 || end.bitPos > 31 || used < 0 || used > reachBits) fz::Fail("decoder left a bad position");
}

// A run-level list an encode table accepts, most of the time: runs 0..maxRun with levels -m..-1, 1..m, an
// end of block and an escape; the input now and then breaks one rule.
std::vector<std::int32_t> EncodeList(fz::Input& in) {
  struct Record {
    std::int32_t length, code, run, level;
  };
  std::vector<Record> records;
  const int maxRun = in.Byte() % 64;
  for (int run = 0; run <= maxRun; ++run) {
    const int m = in.Byte() % 4;
    for (int level = -m; level <= m; ++level)
      if (level != 0) records.push_back({1 + in.Byte() % 32, std::int32_t(in.U32()), run, level});
  }
  records.push_back({1 + in.Byte() % 15, in.Byte() % 64, 254, 0});
  records.push_back({1 + in.Byte() % 15, in.Byte() % 64, 255, 0});
  if (in.Byte() >= 224) {
    Record& r = records[in.Byte() % records.size()];
    switch (in.Byte() % 4) {
      case 0:
        r.run = in.Byte();
        break;
      case 1:
        r.level = std::int16_t(in.U16());
        break;
      case 2:
        r.length = in.Range(0, 40);
        break;
      default:
        r.code = std::int32_t(in.U32());
        break;
    }
  }
  std::vector<std::int32_t> list = {0, 1, 8};
  for (std::int32_t length = 1; length <= 40; ++length) {
    std::vector<std::int32_t> group;
    for (const Record& r : records)
      if (r.length == length) group.insert(group.end(), {r.code, r.run, r.level});
    list.push_back(std::int32_t(group.size() / 3));
    list.insert(list.end(), group.begin(), group.end());
  }
  list.push_back(-1);
  return list;
}

void Write(fz::Input& in, bool intra) {
  const std::vector<std::int32_t> list = EncodeList(in);
  Table table;
  const ZelStatus built = zeliCreateRLEncodeTable(list.data(), &table.words);
  if ((built == StatusOk) != (table.words != nullptr)) fz::Fail("encode table status and table disagree");
  if (built != StatusOk) return;
  std::int16_t block[64];
  std::int32_t scan[64], dcSizeCodes[66];
  for (auto& c : block) c = in.Byte() < 128 ? 0 : std::int16_t(in.Byte() < 200 ? in.Range(-4, 4) : in.U16());
  for (auto& s : scan) s = std::int32_t(in.Byte() < 200 ? in.Byte() % 64 : in.U32());
  for (std::size_t i = 0; i < 66; ++i) dcSizeCodes[i] = std::int32_t(i % 2 ? in.Mode(0, 32) : in.U32());
  const std::int32_t eobLength = in.Mode(0, 32), eobCode = std::int32_t(in.U32());
  const std::int32_t count = in.Mode(0, 64);
  std::int32_t freeBits = 1 + in.Byte() % 32;
  std::int32_t dcPred = std::int32_t(in.U32());
  // The header gives no bound on what a block writes; every code is at most 32 bits, so a block writes at
  // most 66 codes (DC size, DC bits, 63 coefficients, end of block) = 2112 bits past the position.
  constexpr std::size_t kWords = 2112 / 32 + 2;
  zt::Guarded<std::uint32_t> out(kWords);
  std::fill(out.begin(), out.end(), 0u);
  std::uint32_t* p = out.data();
  const ZelStatus status =
      intra
          ? zeliPutIntraBlock(&p, &freeBits, block, &dcPred, dcSizeCodes, table.words, scan, eobLength, eobCode, count)
          : zeliPutNonIntraBlock(&p, &freeBits, block, table.words, scan, eobLength, eobCode, count);
  if (status != StatusOk) fz::Fail("block writer failed");
  if (freeBits < 1 || freeBits > 32 || p < out.data() || p >= out.end()) fz::Fail("block writer left a bad position");
  for (std::uint32_t* w = p + 1; w < out.end(); ++w)
    if (*w != 0) fz::Fail("block writer wrote past its position");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kExports[])(fz::Input&) = {
      [](fz::Input& i) { Decode(i, false); },  // zeliHuffmanTableInitAlloc_32s, zeliDecodeHuffmanOne_1u32s
      [](fz::Input& i) { Decode(i, true); },   // zeliHuffmanRunLevelTableInitAlloc_32s, zeliDecodeHuffmanPair_1u16s
      [](fz::Input& i) { Write(i, true); },    // zeliCreateRLEncodeTable, zeliPutIntraBlock
      [](fz::Input& i) { Write(i, false); },   // zeliCreateRLEncodeTable, zeliPutNonIntraBlock
  };
  kExports[in.Byte() % std::size(kExports)](in);
  return 0;
}
