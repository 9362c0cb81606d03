// Encoding AVS coefficient blocks with the two-dimensional code tables of GB/T 20090.2, for the block-decoder
// tests and benchmarks.
#pragma once

#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bits.hpp"
#include "support/guarded.hpp"

namespace avs_stream {

struct Pair {
  int run, level;
};

// One code table: its (run, level) pairs in code-number order (each pair takes a positive and then a negative
// code number), the code number that ends the block and the order of its Exp-Golomb codes.
struct CodeTable {
  int endOfBlock, order;
  std::vector<Pair> pairs;
};

// The tables of one block kind, the level magnitudes after which each is entered, and the order of the
// escapes' level codes.
struct Kind {
  std::vector<CodeTable> tables;
  std::vector<int> firstMagnitude;  // table t is entered after a magnitude of firstMagnitude[t] or more
  int escapeOrder;
  ZelStatus (*decode)(const uint32_t**, int32_t*, int32_t*, int16_t*, int32_t);
  const char* name;
};

inline const Kind& IntraLuma() {
  static const Kind kind{
      {{58, 2, {{0, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},
                {10, 1}, {0, 2},  {11, 1}, {12, 1}, {13, 1}, {14, 1}, {1, 2},  {15, 1}, {16, 1}, {0, 3},
                {17, 1}, {18, 1}, {2, 2},  {19, 1}, {20, 1}, {3, 2},  {21, 1}, {4, 2},  {22, 1}}},
       {8, 2, {{0, 1}, {1, 1},  {0, 2}, {2, 1},  {3, 1}, {4, 1},  {5, 1}, {0, 3}, {1, 2},  {6, 1},
               {7, 1}, {8, 1},  {2, 2}, {0, 4},  {9, 1}, {10, 1}, {3, 2}, {1, 3}, {11, 1}, {4, 2},
               {0, 5}, {12, 1}, {5, 2}, {13, 1}, {6, 2}, {7, 2},  {2, 3}, {0, 6}, {14, 1}}},
       {8, 2, {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {1, 2}, {0, 4}, {3, 1}, {0, 5}, {4, 1},
               {1, 3}, {2, 2}, {5, 1}, {0, 6}, {3, 2}, {6, 1}, {1, 4}, {0, 7}, {2, 3}, {4, 2},
               {7, 1}, {5, 2}, {0, 8}, {8, 1}, {1, 5}, {3, 3}, {6, 2}, {0, 9}, {9, 1}}},
       {8, 2, {{0, 1}, {0, 2}, {0, 3},  {1, 1}, {0, 4}, {0, 5}, {1, 2}, {2, 1},  {0, 6}, {1, 3},
               {0, 7}, {3, 1}, {0, 8},  {2, 2}, {1, 4}, {4, 1}, {0, 9}, {1, 5},  {3, 2}, {0, 10},
               {2, 3}, {5, 1}, {0, 11}, {1, 6}, {6, 1}, {4, 2}, {3, 3}, {0, 12}, {2, 4}}},
       {6, 2, {{0, 1}, {0, 2},  {0, 3}, {0, 4},  {0, 5},  {0, 6}, {1, 1},  {0, 7},  {0, 8}, {1, 2},
               {0, 9}, {0, 10}, {2, 1}, {1, 3},  {0, 11}, {1, 4}, {0, 12}, {0, 13}, {1, 5}, {3, 1},
               {2, 2}, {0, 14}, {1, 6}, {0, 15}, {0, 16}, {2, 3}, {4, 1},  {1, 7},  {0, 17}}},
       {0, 2, {{0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10},
               {1, 1},  {0, 11}, {0, 12}, {0, 13}, {1, 2},  {0, 14}, {0, 15}, {1, 3},  {0, 16}, {2, 1},
               {0, 17}, {1, 4},  {0, 18}, {1, 5},  {0, 19}, {0, 20}, {1, 6},  {0, 21}, {2, 2}}},
       {0, 2, {{0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10},
               {0, 11}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {1, 1},  {0, 17}, {0, 18}, {0, 19},
               {0, 20}, {0, 21}, {1, 2},  {0, 22}, {0, 23}, {0, 24}, {0, 25}, {1, 3},  {0, 26}}}},
      {0, 1, 2, 3, 5, 8, 11},
      1,
      zeliDecodeLumaBlockIntra_AVS_1u16s,
      "intra luma"};
  return kind;
}

inline const Kind& InterLuma() {
  static const Kind kind{
      {{58, 3, {{0, 1},  {1, 1},  {2, 1},  {3, 1}, {4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},
                {10, 1}, {11, 1}, {12, 1}, {0, 2}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
                {0, 3},  {19, 1}, {20, 1}, {1, 2}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}}},
       {2, 2, {{0, 1},  {1, 1}, {2, 1},  {3, 1},  {4, 1}, {5, 1},  {0, 2},  {6, 1}, {7, 1},  {8, 1},
               {9, 1},  {1, 2}, {10, 1}, {11, 1}, {0, 3}, {12, 1}, {13, 1}, {2, 2}, {14, 1}, {3, 2},
               {15, 1}, {4, 2}, {16, 1}, {0, 4},  {5, 2}, {17, 1}, {18, 1}, {6, 2}, {1, 3}}},
       {2, 2, {{0, 1}, {1, 1},  {0, 2}, {2, 1}, {3, 1}, {0, 3},  {1, 2}, {4, 1}, {5, 1}, {6, 1},
               {2, 2}, {0, 4},  {7, 1}, {1, 3}, {3, 2}, {8, 1},  {9, 1}, {0, 5}, {4, 2}, {10, 1},
               {5, 2}, {11, 1}, {2, 3}, {0, 6}, {1, 4}, {12, 1}, {6, 2}, {3, 3}, {13, 1}}},
       {2, 2, {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {1, 2}, {0, 4}, {3, 1}, {0, 5}, {4, 1},
               {1, 3}, {2, 2}, {5, 1}, {0, 6}, {3, 2}, {6, 1}, {1, 4}, {0, 7}, {2, 3}, {7, 1},
               {4, 2}, {0, 8}, {8, 1}, {3, 3}, {5, 2}, {1, 5}, {9, 1}, {0, 9}, {2, 4}}},
       {2, 2, {{0, 1},  {0, 2}, {0, 3},  {1, 1}, {0, 4}, {0, 5}, {1, 2}, {2, 1},  {0, 6}, {1, 3},
               {0, 7},  {3, 1}, {0, 8},  {2, 2}, {1, 4}, {4, 1}, {0, 9}, {1, 5},  {3, 2}, {5, 1},
               {0, 10}, {2, 3}, {0, 11}, {6, 1}, {1, 6}, {3, 3}, {4, 2}, {0, 12}, {2, 4}}},
       {0, 2, {{0, 1}, {0, 2},  {0, 3},  {0, 4}, {0, 5},  {1, 1}, {0, 6},  {0, 7}, {0, 8}, {1, 2},
               {0, 9}, {2, 1},  {0, 10}, {1, 3}, {0, 11}, {1, 4}, {0, 12}, {3, 1}, {2, 2}, {0, 13},
               {1, 5}, {0, 14}, {1, 6},  {4, 1}, {0, 15}, {2, 3}, {0, 16}, {3, 2}, {1, 7}}},
       {0, 2, {{0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6}, {0, 7},  {1, 1},  {0, 8}, {0, 9},
               {0, 10}, {0, 11}, {0, 12}, {1, 2},  {0, 13}, {2, 1}, {0, 14}, {0, 15}, {1, 3}, {0, 16},
               {0, 17}, {0, 18}, {1, 4},  {0, 19}, {0, 20}, {2, 2}, {3, 1},  {1, 5},  {0, 21}}}},
      {0, 1, 2, 3, 4, 7, 10},
      0,
      zeliDecodeLumaBlockInter_AVS_1u16s,
      "inter luma"};
  return kind;
}

inline const Kind& Chroma() {
  static const Kind kind{
      {{58, 2, {{0, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},  {0, 2},  {7, 1},  {8, 1},
                {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {0, 3},  {15, 1}, {16, 1}, {17, 1},
                {18, 1}, {19, 1}, {20, 1}, {21, 1}, {1, 2},  {22, 1}, {23, 1}, {24, 1}, {0, 4}}},
       {0, 0, {{0, 1}, {1, 1}, {0, 2}, {2, 1},  {3, 1},  {4, 1},  {5, 1},  {0, 3},  {6, 1}, {7, 1},
               {1, 2}, {8, 1}, {9, 1}, {10, 1}, {0, 4},  {11, 1}, {12, 1}, {13, 1}, {2, 2}, {14, 1},
               {3, 2}, {0, 5}, {1, 3}, {15, 1}, {16, 1}, {17, 1}, {4, 2},  {18, 1}, {19, 1}}},
       {2, 1, {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {0, 4},  {1, 2}, {3, 1}, {0, 5}, {4, 1},
               {1, 3}, {2, 2}, {5, 1}, {0, 6}, {6, 1}, {3, 2},  {0, 7}, {7, 1}, {1, 4}, {8, 1},
               {2, 3}, {4, 2}, {5, 2}, {0, 8}, {9, 1}, {10, 1}, {0, 9}, {1, 5}, {3, 3}}},
       {0, 1, {{0, 1}, {0, 2},  {0, 3}, {0, 4},  {1, 1}, {0, 5}, {1, 2},  {0, 6},  {2, 1}, {0, 7},
               {1, 3}, {0, 8},  {3, 1}, {2, 2},  {0, 9}, {1, 4}, {4, 1},  {0, 10}, {2, 3}, {1, 5},
               {3, 2}, {0, 11}, {5, 1}, {0, 12}, {6, 1}, {1, 6}, {0, 13}, {4, 2},  {7, 1}}},
       {0, 0, {{0, 1},  {0, 2},  {0, 3}, {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {1, 1},  {0, 9},
               {0, 10}, {0, 11}, {1, 2}, {0, 12}, {0, 13}, {1, 3},  {0, 14}, {2, 1},  {0, 15}, {1, 4},
               {0, 16}, {0, 17}, {1, 5}, {3, 1},  {2, 2},  {0, 18}, {1, 6},  {0, 19}, {4, 1}}}},
      {0, 1, 2, 3, 5},
      0,
      zeliDecodeChromaBlock_AVS_1u16s,
      "chroma"};
  return kind;
}

inline const Kind* const kKinds[] = {&IntraLuma(), &InterLuma(), &Chroma()};

// 8x8 zigzag scan (as in MPEG-2) and the AVS field scan: raster index of each scan position.
constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr std::array<int, 64> kFieldScan = {0,  8,  16, 1,  24, 32, 9,  17, 40, 48, 25, 2,  10, 56, 33, 18,
                                            3,  41, 49, 26, 11, 19, 4,  57, 34, 12, 42, 27, 20, 50, 35, 28,
                                            5,  13, 58, 43, 36, 21, 6,  29, 51, 44, 14, 22, 37, 59, 52, 30,
                                            45, 60, 38, 53, 46, 61, 54, 7,  62, 15, 23, 31, 39, 47, 55, 63};

// Code number of (run, level) in a table, or -1 when the table does not list it.
inline int CodeNumber(const CodeTable& table, int run, int level) {
  for (size_t i = 0; i < table.pairs.size(); ++i) {
    if (table.pairs[i].run != run || table.pairs[i].level != std::abs(level)) continue;
    const int number = 2 * int(i) + (level < 0);
    return number >= table.endOfBlock ? number + 1 : number;
  }
  return -1;
}

// Largest run listed, and one more than the largest level listed for a run (0 past the largest run).
inline int MaxRun(const CodeTable& table) {
  int most = 0;
  for (const Pair& p : table.pairs) most = std::max(most, p.run);
  return most;
}
inline int RefLevel(const CodeTable& table, int run) {
  int most = -1;
  for (const Pair& p : table.pairs)
    if (p.run == run) most = std::max(most, p.level);
  return most + 1;
}

using Bits = zt::BitString;

// Exp-Golomb code of order k: z zeros, a one and z + k further bits of codeNum + 2^k.
inline void PutExpGolomb(Bits& bits, uint64_t codeNum, int k) {
  const uint64_t v = codeNum + (uint64_t(1) << k);
  int length = 0;
  while (v >> length) ++length;
  bits.Put(0, length - 1 - k);
  bits.Put(v, length);
}

// Table index after a pair of this magnitude, given the current one: tables only move up.
inline int NextTable(const Kind& kind, int table, int magnitude) {
  int next = table;
  for (size_t t = 0; t < kind.firstMagnitude.size(); ++t)
    if (magnitude >= kind.firstMagnitude[t] && int(t) > next) next = int(t);
  return next;
}

// Writes one pair with the current table, as a table code where the table lists it, else as an escape;
// returns the next table.
inline int PutPair(Bits& bits, const Kind& kind, int table, int run, int level) {
  const CodeTable& t = kind.tables[size_t(table)];
  const int number = CodeNumber(t, run, level);
  if (number >= 0) {
    PutExpGolomb(bits, uint64_t(number), t.order);
  } else {
    PutExpGolomb(bits, uint64_t(59 + 2 * run + (level > 0)), t.order);  // odd numbers negative
    const int base = run <= MaxRun(t) ? RefLevel(t, run) : 1;
    if (std::abs(level) < base) std::abort();  // not expressible as an escape
    PutExpGolomb(bits, uint64_t(std::abs(level) - base), kind.escapeOrder);
  }
  return NextTable(kind, table, std::abs(level));
}

// The block's end-of-block code for the table it has reached.
inline void PutEnd(Bits& bits, const Kind& kind, int table) {
  const CodeTable& t = kind.tables[size_t(table)];
  PutExpGolomb(bits, uint64_t(t.endOfBlock), t.order);
}

// Levels by scan position (0 for none): the pairs from the highest position down; returns the table reached.
inline int PutPairs(Bits& bits, const Kind& kind, const std::array<int, 64>& levels) {
  int table = 0;
  for (int position = 63; position >= 0; --position) {
    if (levels[size_t(position)] == 0) continue;
    int next = position - 1;
    while (next >= 0 && levels[size_t(next)] == 0) --next;
    table = PutPair(bits, kind, table, position - next - 1, levels[size_t(position)]);
  }
  return table;
}

// The pairs, then the end of block.
inline void PutBlock(Bits& bits, const Kind& kind, const std::array<int, 64>& levels) {
  PutEnd(bits, kind, PutPairs(bits, kind, levels));
}

// The words that hold the bits, and the one after them exactly when the bits end at a word boundary (the
// decoder reads the word in which the next unread bit lies), against a guard page.
struct Stream : zt::WordStream {
  explicit Stream(const Bits& bits, size_t startBit = 0)
      : WordStream(bits.text, startBit, (startBit + bits.text.size()) / 32 + 1) {}
};

}  // namespace avs_stream
