// The DV AC code table (IEC 61834-2, SMPTE 314M) as the library's callers hand it over, two code lists with
// sign bits appended, the two scans, and a small encoder that packs blocks into a segment the way the
// standard distributes the codes over the areas.
#pragma once

#include <zelvc/zelvc.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dvt {

struct AcCode {
  int run, amplitude;
  const char* bits;  // without the sign bit
};

// run, amplitude, code
inline const AcCode kAcCodes[] = {
    {0, 0, "11111001110"},   {0, 1, "00"},           {0, 2, "010"},           {0, 3, "1000"},
    {0, 4, "1001"},          {0, 5, "10110"},        {0, 6, "10111"},         {0, 7, "110010"},
    {0, 8, "110011"},        {0, 9, "1101101"},      {0, 10, "1101110"},      {0, 11, "1101111"},
    {0, 12, "11101010"},     {0, 13, "11101011"},    {0, 14, "11101100"},     {0, 15, "11101101"},
    {0, 16, "11101110"},     {0, 17, "11101111"},    {0, 18, "111101011"},    {0, 19, "111101100"},
    {0, 20, "111101101"},    {0, 21, "111101110"},   {0, 22, "111101111"},    {1, 0, "11111001111"},
    {1, 1, "0111"},          {1, 2, "10101"},        {1, 3, "1101011"},       {1, 4, "1101100"},
    {1, 5, "11100111"},      {1, 6, "11101000"},     {1, 7, "11101001"},      {1, 8, "111101010"},
    {1, 9, "1111100100"},    {1, 10, "1111100101"},  {1, 11, "1111100110"},   {1, 12, "11111010011"},
    {1, 13, "11111010100"},  {1, 14, "11111010101"}, {1, 15, "111110111101"}, {1, 16, "111110111110"},
    {1, 17, "111110111111"}, {2, 0, "111110101100"}, {2, 1, "10100"},         {2, 2, "1101010"},
    {2, 3, "11100110"},      {2, 4, "111101000"},    {2, 5, "111101001"},     {2, 6, "1111100011"},
    {2, 7, "111110111000"},  {2, 8, "111110111001"}, {2, 9, "111110111010"},  {2, 10, "111110111011"},
    {2, 11, "111110111100"}, {3, 0, "111110101101"}, {3, 1, "110000"},        {3, 2, "11100100"},
    {3, 3, "111100110"},     {3, 4, "1111100001"},   {3, 5, "1111100010"},    {3, 6, "11111010010"},
    {3, 7, "111110110111"},  {4, 0, "111110101110"}, {4, 1, "110001"},        {4, 2, "11100101"},
    {4, 3, "111100111"},     {4, 4, "11111010001"},  {4, 5, "111110110110"},  {5, 0, "111110101111"},
    {5, 1, "1101000"},       {5, 2, "111100100"},    {5, 3, "1111100000"},    {6, 1, "1101001"},
    {6, 2, "111100101"},     {6, 3, "11111010000"},  {7, 1, "11100000"},      {7, 2, "111110110000"},
    {7, 3, "111110110100"},  {8, 1, "11100001"},     {8, 2, "111110110001"},  {8, 3, "111110110101"},
    {9, 1, "11100010"},      {9, 2, "111110110010"}, {10, 1, "11100011"},     {10, 2, "111110110011"},
    {11, 1, "111100000"},    {12, 1, "111100001"},   {13, 1, "111100010"},    {14, 1, "111100011"},
};

inline const char kEndOfBlock[] = "0110";
inline const char kRunEscape[] = "1111110";        // then the run in 6 bits (6..61), amplitude 0
inline const char kAmplitudeEscape[] = "1111111";  // then the amplitude in 8 bits and the sign

// Position to raster index, 8-8 mode then 2-4-8 mode.
inline const int32_t kScans[128] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20,
    13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45,
    38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 0,  32, 1,  33, 8,  40, 2,  34, 9,  41, 16, 48, 24, 56,
    17, 49, 10, 42, 3,  35, 4,  36, 11, 43, 18, 50, 25, 57, 26, 58, 19, 51, 12, 44, 5,  37, 6,  38, 13, 45,
    20, 52, 27, 59, 28, 60, 21, 53, 14, 46, 7,  39, 15, 47, 22, 54, 29, 61, 30, 62, 23, 55, 31, 63,
};

struct ListCode {
  std::string bits;
  int run, level;
};

// Every code of the table, each sign of a nonzero amplitude its own code, the end of block (run 63) and
// the run escapes.
inline std::vector<ListCode> AllCodes() {
  std::vector<ListCode> codes;
  for (const AcCode& c : kAcCodes) {
    if (c.amplitude == 0) {
      codes.push_back({c.bits, c.run, 0});
    } else {
      codes.push_back({std::string(c.bits) + "0", c.run, c.amplitude});
      codes.push_back({std::string(c.bits) + "1", c.run, -c.amplitude});
    }
  }
  codes.push_back({kEndOfBlock, 63, 0});
  for (int run = 6; run <= 61; ++run) {
    std::string bits = kRunEscape;
    for (int b = 5; b >= 0; --b) bits += char('0' + (run >> b & 1));
    codes.push_back({bits, run, 0});
  }
  return codes;
}

// A code list of width `width` from codes of at most that many bits.
inline std::vector<int32_t> MakeList(const std::vector<ListCode>& codes, int width) {
  std::vector<int32_t> list = {width, 0, 0};
  for (int length = 1; length <= width; ++length) {
    std::vector<int32_t> group;
    for (const ListCode& c : codes) {
      if (int(c.bits.size()) != length) continue;
      group.push_back(int32_t(std::stoul(c.bits, nullptr, 2)));
      group.push_back(c.run);
      group.push_back(c.level);
    }
    list.push_back(int32_t(group.size() / 3));
    list.insert(list.end(), group.begin(), group.end());
  }
  return list;
}

// The first list (codes not beginning with 1111) and the second (those that do, without the four ones),
// leaving out the amplitude escape, which is no list code.
struct Lists {
  std::vector<int32_t> first, second;
};

inline Lists DvLists() {
  std::vector<ListCode> first, second;
  for (const ListCode& c : AllCodes()) {
    if (c.bits.compare(0, 4, "1111") == 0)
      second.push_back({c.bits.substr(4), c.run, c.level});
    else
      first.push_back(c);
  }
  return {MakeList(first, 9), MakeList(second, 9)};
}

// The table of the two lists, freed with the object.
class Table {
 public:
  Table() {
    const Lists lists = DvLists();
    zeliInitAllocHuffmanTable_DV_32u(lists.first.data(), lists.second.data(), &table_);
  }
  ~Table() { zeliFreeHuffmanTable_DV_32u(table_); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  const DvCodeLookupTable* get() const { return table_; }

 private:
  DvCodeLookupTable* table_ = nullptr;
};

inline std::string Binary(int value, int bits) {
  std::string s;
  for (int b = bits - 1; b >= 0; --b) s += char('0' + (value >> b & 1));
  return s;
}

// One code of a block: the zeros it skips, the value it writes (level x 64; 0 for a zero) and its bits.
struct Code {
  int run, value;
  std::string bits;
  bool endOfBlock;
};

inline const AcCode* Find(int run, int amplitude) {
  for (const AcCode& c : kAcCodes)
    if (c.run == run && c.amplitude == amplitude) return &c;
  return nullptr;
}

// The codes of a block of levels by scan position (1..63) and its end of block: table codes where there are,
// else a run code (table or escape) for the zeros and the amplitude alone.
inline std::vector<Code> EncodeLevels(const int* levels) {
  std::vector<Code> codes;
  int run = 0;
  for (int p = 1; p < 64; ++p) {
    const int level = levels[p];
    if (level == 0) {
      ++run;
      continue;
    }
    const int amplitude = level < 0 ? -level : level;
    const std::string sign = level < 0 ? "1" : "0";
    if (const AcCode* c = Find(run, amplitude)) {
      codes.push_back({run, 64 * level, c->bits + sign, false});
    } else {
      if (run > 0) {
        // run - 1 zeros and one zero coefficient
        const AcCode* zeros = Find(run - 1, 0);
        codes.push_back({run - 1, 0, zeros ? zeros->bits : kRunEscape + Binary(run - 1, 6), false});
      }
      const AcCode* single = Find(0, amplitude);
      codes.push_back(
          {0, 64 * level, single ? single->bits + sign : kAmplitudeEscape + Binary(amplitude, 8) + sign, false});
    }
    run = 0;
  }
  codes.push_back({63, 0, kEndOfBlock, true});
  return codes;
}

struct Format {
  int blocks;
  std::vector<int> offsets, lengths;  // bytes
  bool dv100;
};

inline const Format kDv = {6, {4, 18, 32, 46, 60, 70}, {14, 14, 14, 14, 10, 10}, false};
inline const Format kDv100 = {8, {4, 14, 24, 34, 44, 54, 64, 72}, {10, 10, 10, 10, 10, 10, 8, 8}, true};

struct Block {
  int dc;  // -256..255
  int mode, klass;
  std::vector<Code> codes;
};

struct Macroblock {
  int qno;
  std::vector<Block> blocks;
};

// Packs the five macroblocks, and reports whether every block's codes found room. Bits nobody uses are
// taken from `filler`.
inline bool Pack(const Format& format, const std::vector<Macroblock>& mbs, uint8_t* segment, uint32_t filler) {
  std::vector<int> bits(400 * 8);
  for (int i = 0; i < 400 * 8; ++i) {
    filler = filler * 1664525u + 1013904223u;
    bits[i] = int(filler >> 31);
  }
  struct Area {
    int pos, end;
  };
  std::vector<Area> areas;
  std::vector<std::string> rest;  // of each block, still to place
  for (int m = 0; m < 5; ++m) {
    for (int b = 0; b < format.blocks; ++b) {
      const Block& block = mbs[m].blocks[b];
      const int start = 8 * (80 * m + format.offsets[b]);
      std::string s = Binary(block.dc & 511, 9) + char('0' + block.mode) + Binary(block.klass, 2);
      for (const Code& c : block.codes) s += c.bits;
      areas.push_back({start, start + 8 * format.lengths[b]});
      rest.push_back(s);
    }
  }
  const auto put = [&](int k, Area& a) {
    while (!rest[k].empty() && a.pos < a.end) {
      bits[a.pos++] = rest[k][0] - '0';
      rest[k].erase(0, 1);
    }
  };
  const int n = 5 * format.blocks;
  for (int k = 0; k < n; ++k) put(k, areas[k]);
  const auto share = [&](int from, int to) {
    int area = from;
    for (int k = from; k < to; ++k) {
      while (!rest[k].empty()) {
        while (area < to && areas[area].pos == areas[area].end) ++area;
        if (area == to) return;
        put(k, areas[area]);
      }
    }
  };
  for (int m = 0; m < 5; ++m) share(m * format.blocks, (m + 1) * format.blocks);
  share(0, n);
  std::memset(segment, 0, 400);
  for (int i = 0; i < 400 * 8; ++i) segment[i / 8] |= uint8_t(bits[i] << (7 - i % 8));
  for (int m = 0; m < 5; ++m) segment[80 * m + 3] = uint8_t((segment[80 * m + 3] & 0xF0) | mbs[m].qno);
  bool fits = true;
  for (const std::string& s : rest) fits = fits && s.empty();
  return fits;
}

}  // namespace dvt
