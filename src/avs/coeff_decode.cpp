// AVS coefficient decoding: context-adaptive two-dimensional variable-length codes (GB/T 20090.2 7.2.4).
#include <zelvc/avs.h>

#include <array>
#include <cstring>

#include "general/scan.hpp"
#include "vlc/word_reader.hpp"

namespace zel::avs {
namespace {

struct RunLevel {
  int run, level;
};

// A table as the standard prints it: the Exp-Golomb order of its codes, the code number that ends the
// block, and the (run, level) pairs in code-number order, each taking two numbers, level positive then
// negative, the end-of-block number passed over.
struct Table {
  int order, endOfBlock;
  std::array<RunLevel, 29> pairs;
};

// clang-format off
constexpr Table kIntraLuma[] = {
    {2, 58, {{{0,1}, {1,1}, {2,1}, {3,1}, {4,1}, {5,1}, {6,1}, {7,1}, {8,1}, {9,1}, {10,1}, {0,2}, {11,1}, {12,1}, {13,1}, {14,1}, {1,2}, {15,1}, {16,1}, {0,3}, {17,1}, {18,1}, {2,2}, {19,1}, {20,1}, {3,2}, {21,1}, {4,2}, {22,1}}}},
    {2, 8, {{{0,1}, {1,1}, {0,2}, {2,1}, {3,1}, {4,1}, {5,1}, {0,3}, {1,2}, {6,1}, {7,1}, {8,1}, {2,2}, {0,4}, {9,1}, {10,1}, {3,2}, {1,3}, {11,1}, {4,2}, {0,5}, {12,1}, {5,2}, {13,1}, {6,2}, {7,2}, {2,3}, {0,6}, {14,1}}}},
    {2, 8, {{{0,1}, {0,2}, {1,1}, {0,3}, {2,1}, {1,2}, {0,4}, {3,1}, {0,5}, {4,1}, {1,3}, {2,2}, {5,1}, {0,6}, {3,2}, {6,1}, {1,4}, {0,7}, {2,3}, {4,2}, {7,1}, {5,2}, {0,8}, {8,1}, {1,5}, {3,3}, {6,2}, {0,9}, {9,1}}}},
    {2, 8, {{{0,1}, {0,2}, {0,3}, {1,1}, {0,4}, {0,5}, {1,2}, {2,1}, {0,6}, {1,3}, {0,7}, {3,1}, {0,8}, {2,2}, {1,4}, {4,1}, {0,9}, {1,5}, {3,2}, {0,10}, {2,3}, {5,1}, {0,11}, {1,6}, {6,1}, {4,2}, {3,3}, {0,12}, {2,4}}}},
    {2, 6, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {0,6}, {1,1}, {0,7}, {0,8}, {1,2}, {0,9}, {0,10}, {2,1}, {1,3}, {0,11}, {1,4}, {0,12}, {0,13}, {1,5}, {3,1}, {2,2}, {0,14}, {1,6}, {0,15}, {0,16}, {2,3}, {4,1}, {1,7}, {0,17}}}},
    {2, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {0,6}, {0,7}, {0,8}, {0,9}, {0,10}, {1,1}, {0,11}, {0,12}, {0,13}, {1,2}, {0,14}, {0,15}, {1,3}, {0,16}, {2,1}, {0,17}, {1,4}, {0,18}, {1,5}, {0,19}, {0,20}, {1,6}, {0,21}, {2,2}}}},
    {2, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {0,6}, {0,7}, {0,8}, {0,9}, {0,10}, {0,11}, {0,12}, {0,13}, {0,14}, {0,15}, {0,16}, {1,1}, {0,17}, {0,18}, {0,19}, {0,20}, {0,21}, {1,2}, {0,22}, {0,23}, {0,24}, {0,25}, {1,3}, {0,26}}}},
};

constexpr Table kInterLuma[] = {
    {3, 58, {{{0,1}, {1,1}, {2,1}, {3,1}, {4,1}, {5,1}, {6,1}, {7,1}, {8,1}, {9,1}, {10,1}, {11,1}, {12,1}, {0,2}, {13,1}, {14,1}, {15,1}, {16,1}, {17,1}, {18,1}, {0,3}, {19,1}, {20,1}, {1,2}, {21,1}, {22,1}, {23,1}, {24,1}, {25,1}}}},
    {2, 2, {{{0,1}, {1,1}, {2,1}, {3,1}, {4,1}, {5,1}, {0,2}, {6,1}, {7,1}, {8,1}, {9,1}, {1,2}, {10,1}, {11,1}, {0,3}, {12,1}, {13,1}, {2,2}, {14,1}, {3,2}, {15,1}, {4,2}, {16,1}, {0,4}, {5,2}, {17,1}, {18,1}, {6,2}, {1,3}}}},
    {2, 2, {{{0,1}, {1,1}, {0,2}, {2,1}, {3,1}, {0,3}, {1,2}, {4,1}, {5,1}, {6,1}, {2,2}, {0,4}, {7,1}, {1,3}, {3,2}, {8,1}, {9,1}, {0,5}, {4,2}, {10,1}, {5,2}, {11,1}, {2,3}, {0,6}, {1,4}, {12,1}, {6,2}, {3,3}, {13,1}}}},
    {2, 2, {{{0,1}, {0,2}, {1,1}, {0,3}, {2,1}, {1,2}, {0,4}, {3,1}, {0,5}, {4,1}, {1,3}, {2,2}, {5,1}, {0,6}, {3,2}, {6,1}, {1,4}, {0,7}, {2,3}, {7,1}, {4,2}, {0,8}, {8,1}, {3,3}, {5,2}, {1,5}, {9,1}, {0,9}, {2,4}}}},
    {2, 2, {{{0,1}, {0,2}, {0,3}, {1,1}, {0,4}, {0,5}, {1,2}, {2,1}, {0,6}, {1,3}, {0,7}, {3,1}, {0,8}, {2,2}, {1,4}, {4,1}, {0,9}, {1,5}, {3,2}, {5,1}, {0,10}, {2,3}, {0,11}, {6,1}, {1,6}, {3,3}, {4,2}, {0,12}, {2,4}}}},
    {2, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {1,1}, {0,6}, {0,7}, {0,8}, {1,2}, {0,9}, {2,1}, {0,10}, {1,3}, {0,11}, {1,4}, {0,12}, {3,1}, {2,2}, {0,13}, {1,5}, {0,14}, {1,6}, {4,1}, {0,15}, {2,3}, {0,16}, {3,2}, {1,7}}}},
    {2, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {0,6}, {0,7}, {1,1}, {0,8}, {0,9}, {0,10}, {0,11}, {0,12}, {1,2}, {0,13}, {2,1}, {0,14}, {0,15}, {1,3}, {0,16}, {0,17}, {0,18}, {1,4}, {0,19}, {0,20}, {2,2}, {3,1}, {1,5}, {0,21}}}},
};

constexpr Table kChroma[] = {
    {2, 58, {{{0,1}, {1,1}, {2,1}, {3,1}, {4,1}, {5,1}, {6,1}, {0,2}, {7,1}, {8,1}, {9,1}, {10,1}, {11,1}, {12,1}, {13,1}, {14,1}, {0,3}, {15,1}, {16,1}, {17,1}, {18,1}, {19,1}, {20,1}, {21,1}, {1,2}, {22,1}, {23,1}, {24,1}, {0,4}}}},
    {0, 0, {{{0,1}, {1,1}, {0,2}, {2,1}, {3,1}, {4,1}, {5,1}, {0,3}, {6,1}, {7,1}, {1,2}, {8,1}, {9,1}, {10,1}, {0,4}, {11,1}, {12,1}, {13,1}, {2,2}, {14,1}, {3,2}, {0,5}, {1,3}, {15,1}, {16,1}, {17,1}, {4,2}, {18,1}, {19,1}}}},
    {1, 2, {{{0,1}, {0,2}, {1,1}, {0,3}, {2,1}, {0,4}, {1,2}, {3,1}, {0,5}, {4,1}, {1,3}, {2,2}, {5,1}, {0,6}, {6,1}, {3,2}, {0,7}, {7,1}, {1,4}, {8,1}, {2,3}, {4,2}, {5,2}, {0,8}, {9,1}, {10,1}, {0,9}, {1,5}, {3,3}}}},
    {1, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {1,1}, {0,5}, {1,2}, {0,6}, {2,1}, {0,7}, {1,3}, {0,8}, {3,1}, {2,2}, {0,9}, {1,4}, {4,1}, {0,10}, {2,3}, {1,5}, {3,2}, {0,11}, {5,1}, {0,12}, {6,1}, {1,6}, {0,13}, {4,2}, {7,1}}}},
    {0, 0, {{{0,1}, {0,2}, {0,3}, {0,4}, {0,5}, {0,6}, {0,7}, {0,8}, {1,1}, {0,9}, {0,10}, {0,11}, {1,2}, {0,12}, {0,13}, {1,3}, {0,14}, {2,1}, {0,15}, {1,4}, {0,16}, {0,17}, {1,5}, {3,1}, {2,2}, {0,18}, {1,6}, {0,19}, {4,1}}}},
};

// Scan type 1, the AVS field scan.
constexpr std::array<std::uint8_t, 64> kFieldScan = {
     0,  8, 16,  1, 24, 32,  9, 17, 40, 48, 25,  2, 10, 56, 33, 18,  3, 41, 49, 26, 11, 19,  4, 57, 34, 12, 42, 27,
    20, 50, 35, 28,  5, 13, 58, 43, 36, 21,  6, 29, 51, 44, 14, 22, 37, 59, 52, 30, 45, 60, 38, 53, 46, 61, 54,  7,
    62, 15, 23, 31, 39, 47, 55, 63,
};
// clang-format on

constexpr int kEscape = 59;         // code numbers from here on are escapes
constexpr int kEndRun = 64;         // the run that the end-of-block entry holds
constexpr int kLongestPrefix = 24;  // leading zero bits of the longest code that can give a 16-bit level

// What decoding needs of a table, derived from its pairs: the entry of each code number below 59, the
// largest run, and refLevel[run], one more than the largest level listed for the run.
struct Lookup {
  int order, maxRun;
  std::array<RunLevel, kEscape> entries;
  std::array<int, 32> refLevel;
};

constexpr Lookup MakeLookup(const Table& t) {
  Lookup l{t.order, 0, {}, {}};
  for (int n = 0, i = 0; n < kEscape; ++n) {
    if (n == t.endOfBlock) {
      l.entries[n] = {kEndRun, 0};
      continue;
    }
    const RunLevel p = t.pairs[i / 2];
    l.entries[n] = {p.run, i % 2 ? -p.level : p.level};
    ++i;
    if (p.run > l.maxRun) l.maxRun = p.run;
    if (p.level + 1 > l.refLevel[p.run]) l.refLevel[p.run] = p.level + 1;
  }
  return l;
}

template <std::size_t N>
constexpr std::array<Lookup, N> MakeLookups(const Table (&tables)[N]) {
  std::array<Lookup, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = MakeLookup(tables[i]);
  return out;
}

// A block kind: its tables, the order of its escapes' level codes, and the table to move to after a level
// magnitude m (the tables move only upward).
struct Kind {
  const Lookup* tables;
  int escapeOrder;
  int (*tableFor)(int m);
};

constexpr auto kIntraLookups = MakeLookups(kIntraLuma);
constexpr auto kInterLookups = MakeLookups(kInterLuma);
constexpr auto kChromaLookups = MakeLookups(kChroma);

constexpr Kind kIntra{kIntraLookups.data(), 1, [](int m) {
                        return m <= 2 ? m : m <= 4 ? 3 : m <= 7 ? 4 : m <= 10 ? 5 : 6;
                      }};
constexpr Kind kInter{kInterLookups.data(), 0, [](int m) { return m <= 3 ? m : m <= 6 ? 4 : m <= 9 ? 5 : 6; }};
constexpr Kind kChromaKind{kChromaLookups.data(), 0, [](int m) { return m <= 2 ? m : m <= 4 ? 3 : 4; }};

// An Exp-Golomb code of order k: z zero bits, a one, and z + k more bits; its number is v - 2^k for those
// z + k + 1 bits v. False for a prefix longer than any valid code's.
bool ReadExpGolomb(WordReader& reader, int k, std::uint32_t* codeNum) {
  const int zeros = reader.LeadingZeros(kLongestPrefix);
  if (zeros > kLongestPrefix) return false;
  reader.Skip(zeros);
  *codeNum = reader.Read(zeros + k + 1) - (std::uint32_t(1) << k);
  return true;
}

ZelStatus Decode(const Kind& kind, const std::uint32_t** ppStream, std::int32_t* pBitPos, std::int32_t* pCoeffCount,
                 std::int16_t* pDest, std::int32_t scanType) {
  if (!ppStream || !*ppStream || !pBitPos || !pCoeffCount || !pDest) return StatusNullPointer;
  if (!IsBitOffset(*pBitPos)) return StatusBadMode;
  WordReader reader(*ppStream, *pBitPos);
  // The pairs in decoding order; at most 64 fit before the position passes 63.
  RunLevel pairs[64];
  int count = 0, c = 0, table = 0;
  for (;;) {
    const Lookup& t = kind.tables[table];
    std::uint32_t codeNum;
    if (!ReadExpGolomb(reader, t.order, &codeNum)) return StatusBadCode;
    RunLevel p;
    if (codeNum < kEscape) {
      p = t.entries[codeNum];
      if (c + p.run > 63) break;
    } else {
      const int run = int((codeNum - kEscape) / 2);
      std::uint32_t e;
      if (!ReadExpGolomb(reader, kind.escapeOrder, &e)) return StatusBadCode;
      if (c + run > 63) break;
      const int magnitude = int(e) + (run <= t.maxRun ? t.refLevel[run] : 1);
      p = {run, codeNum % 2 ? -magnitude : magnitude};
    }
    pairs[count++] = p;
    c += p.run + 1;
    const int m = p.level < 0 ? -p.level : p.level;
    const int next = kind.tableFor(m);
    if (next > table) table = next;
  }
  reader.Store(ppStream, pBitPos);
  std::memset(pDest, 0, 64 * sizeof(std::int16_t));
  *pCoeffCount = scanType ? 63 : c;
  // Coded from the highest position down: the last pair decoded sits at its own run.
  const std::uint8_t* scan = (scanType & 1 ? kFieldScan : kScanZigzag).data();
  for (int i = count - 1, position = -1; i >= 0; --i) {
    position += pairs[i].run + 1;
    pDest[scan[position]] = std::int16_t(pairs[i].level);
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::avs

ZelStatus zeliDecodeLumaBlockIntra_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pCoeffCount,
                                             int16_t* pDest, int32_t scanType) {
  return zel::avs::Decode(zel::avs::kIntra, ppStream, pBitPos, pCoeffCount, pDest, scanType);
}

ZelStatus zeliDecodeLumaBlockInter_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pCoeffCount,
                                             int16_t* pDest, int32_t scanType) {
  return zel::avs::Decode(zel::avs::kInter, ppStream, pBitPos, pCoeffCount, pDest, scanType);
}

ZelStatus zeliDecodeChromaBlock_AVS_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pCoeffCount,
                                          int16_t* pDest, int32_t scanType) {
  return zel::avs::Decode(zel::avs::kChromaKind, ppStream, pBitPos, pCoeffCount, pDest, scanType);
}
