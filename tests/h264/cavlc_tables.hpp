// Test helper: the H.264 CAVLC code tables as code lists, built into code tables by the library, a bit
// writer for word streams and a CAVLC block encoder built on the symbol preparation exports.
#pragma once

#include <zelvc/zelvc.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ct {

// One row of a code list. The code is kept as text because its leading zeros count: "01" and "001"
// have the same value but are different codes.
struct Code {
  int first, second;  // coeff_token: TotalCoeff, TrailingOnes; total_zeros and run_before: the index, the value
  const char* bits;
};

// H.264 Table 9-5, 0 <= nC < 2: (first, second, code)
inline const Code kCoeffTokenNc0[] = {
    {0, 0, "1"},
    {1, 0, "000101"},
    {1, 1, "01"},
    {2, 0, "00000111"},
    {2, 1, "000100"},
    {2, 2, "001"},
    {3, 0, "000000111"},
    {3, 1, "00000110"},
    {3, 2, "0000101"},
    {3, 3, "00011"},
    {4, 0, "0000000111"},
    {4, 1, "000000110"},
    {4, 2, "00000101"},
    {4, 3, "000011"},
    {5, 0, "00000000111"},
    {5, 1, "0000000110"},
    {5, 2, "000000101"},
    {5, 3, "0000100"},
    {6, 0, "0000000001111"},
    {6, 1, "00000000110"},
    {6, 2, "0000000101"},
    {6, 3, "00000100"},
    {7, 0, "0000000001011"},
    {7, 1, "0000000001110"},
    {7, 2, "00000000101"},
    {7, 3, "000000100"},
    {8, 0, "0000000001000"},
    {8, 1, "0000000001010"},
    {8, 2, "0000000001101"},
    {8, 3, "0000000100"},
    {9, 0, "00000000001111"},
    {9, 1, "00000000001110"},
    {9, 2, "0000000001001"},
    {9, 3, "00000000100"},
    {10, 0, "00000000001011"},
    {10, 1, "00000000001010"},
    {10, 2, "00000000001101"},
    {10, 3, "0000000001100"},
    {11, 0, "000000000001111"},
    {11, 1, "000000000001110"},
    {11, 2, "00000000001001"},
    {11, 3, "00000000001100"},
    {12, 0, "000000000001011"},
    {12, 1, "000000000001010"},
    {12, 2, "000000000001101"},
    {12, 3, "00000000001000"},
    {13, 0, "0000000000001111"},
    {13, 1, "000000000000001"},
    {13, 2, "000000000001001"},
    {13, 3, "000000000001100"},
    {14, 0, "0000000000001011"},
    {14, 1, "0000000000001110"},
    {14, 2, "0000000000001101"},
    {14, 3, "000000000001000"},
    {15, 0, "0000000000000111"},
    {15, 1, "0000000000001010"},
    {15, 2, "0000000000001001"},
    {15, 3, "0000000000001100"},
    {16, 0, "0000000000000100"},
    {16, 1, "0000000000000110"},
    {16, 2, "0000000000000101"},
    {16, 3, "0000000000001000"},
};

// H.264 Table 9-5, 2 <= nC < 4: (first, second, code)
inline const Code kCoeffTokenNc2[] = {
    {0, 0, "11"},
    {1, 0, "001011"},
    {1, 1, "10"},
    {2, 0, "000111"},
    {2, 1, "00111"},
    {2, 2, "011"},
    {3, 0, "0000111"},
    {3, 1, "001010"},
    {3, 2, "001001"},
    {3, 3, "0101"},
    {4, 0, "00000111"},
    {4, 1, "000110"},
    {4, 2, "000101"},
    {4, 3, "0100"},
    {5, 0, "00000100"},
    {5, 1, "0000110"},
    {5, 2, "0000101"},
    {5, 3, "00110"},
    {6, 0, "000000111"},
    {6, 1, "00000110"},
    {6, 2, "00000101"},
    {6, 3, "001000"},
    {7, 0, "00000001111"},
    {7, 1, "000000110"},
    {7, 2, "000000101"},
    {7, 3, "000100"},
    {8, 0, "00000001011"},
    {8, 1, "00000001110"},
    {8, 2, "00000001101"},
    {8, 3, "0000100"},
    {9, 0, "000000001111"},
    {9, 1, "00000001010"},
    {9, 2, "00000001001"},
    {9, 3, "000000100"},
    {10, 0, "000000001011"},
    {10, 1, "000000001110"},
    {10, 2, "000000001101"},
    {10, 3, "00000001100"},
    {11, 0, "000000001000"},
    {11, 1, "000000001010"},
    {11, 2, "000000001001"},
    {11, 3, "00000001000"},
    {12, 0, "0000000001111"},
    {12, 1, "0000000001110"},
    {12, 2, "0000000001101"},
    {12, 3, "000000001100"},
    {13, 0, "0000000001011"},
    {13, 1, "0000000001010"},
    {13, 2, "0000000001001"},
    {13, 3, "0000000001100"},
    {14, 0, "0000000000111"},
    {14, 1, "00000000001011"},
    {14, 2, "0000000000110"},
    {14, 3, "0000000001000"},
    {15, 0, "00000000001001"},
    {15, 1, "00000000001000"},
    {15, 2, "00000000001010"},
    {15, 3, "0000000000001"},
    {16, 0, "00000000000111"},
    {16, 1, "00000000000110"},
    {16, 2, "00000000000101"},
    {16, 3, "00000000000100"},
};

// H.264 Table 9-5, 4 <= nC < 8: (first, second, code)
inline const Code kCoeffTokenNc4[] = {
    {0, 0, "1111"},        {1, 0, "001111"},      {1, 1, "1110"},        {2, 0, "001011"},      {2, 1, "01111"},
    {2, 2, "1101"},        {3, 0, "001000"},      {3, 1, "01100"},       {3, 2, "01110"},       {3, 3, "1100"},
    {4, 0, "0001111"},     {4, 1, "01010"},       {4, 2, "01011"},       {4, 3, "1011"},        {5, 0, "0001011"},
    {5, 1, "01000"},       {5, 2, "01001"},       {5, 3, "1010"},        {6, 0, "0001001"},     {6, 1, "001110"},
    {6, 2, "001101"},      {6, 3, "1001"},        {7, 0, "0001000"},     {7, 1, "001010"},      {7, 2, "001001"},
    {7, 3, "1000"},        {8, 0, "00001111"},    {8, 1, "0001110"},     {8, 2, "0001101"},     {8, 3, "01101"},
    {9, 0, "00001011"},    {9, 1, "00001110"},    {9, 2, "0001010"},     {9, 3, "001100"},      {10, 0, "000001111"},
    {10, 1, "00001010"},   {10, 2, "00001101"},   {10, 3, "0001100"},    {11, 0, "000001011"},  {11, 1, "000001110"},
    {11, 2, "00001001"},   {11, 3, "00001100"},   {12, 0, "000001000"},  {12, 1, "000001010"},  {12, 2, "000001101"},
    {12, 3, "00001000"},   {13, 0, "0000001101"}, {13, 1, "000000111"},  {13, 2, "000001001"},  {13, 3, "000001100"},
    {14, 0, "0000001001"}, {14, 1, "0000001100"}, {14, 2, "0000001011"}, {14, 3, "0000001010"}, {15, 0, "0000000101"},
    {15, 1, "0000001000"}, {15, 2, "0000000111"}, {15, 3, "0000000110"}, {16, 0, "0000000001"}, {16, 1, "0000000100"},
    {16, 2, "0000000011"}, {16, 3, "0000000010"},
};

// H.264 Table 9-5, nC = -1: (first, second, code)
inline const Code kCoeffTokenChromaDc2x2[] = {
    {0, 0, "01"},     {1, 0, "000111"},   {1, 1, "1"},        {2, 0, "000100"},  {2, 1, "000110"},
    {2, 2, "001"},    {3, 0, "000011"},   {3, 1, "0000011"},  {3, 2, "0000010"}, {3, 3, "000101"},
    {4, 0, "000010"}, {4, 1, "00000011"}, {4, 2, "00000010"}, {4, 3, "0000000"},
};

// H.264 Table 9-5, nC = -2: (first, second, code)
inline const Code kCoeffTokenChromaDc2x4[] = {
    {0, 0, "1"},
    {1, 0, "0001111"},
    {1, 1, "01"},
    {2, 0, "0001110"},
    {2, 1, "0001101"},
    {2, 2, "001"},
    {3, 0, "000000111"},
    {3, 1, "0001100"},
    {3, 2, "0001011"},
    {3, 3, "00001"},
    {4, 0, "000000110"},
    {4, 1, "000000101"},
    {4, 2, "0001010"},
    {4, 3, "000001"},
    {5, 0, "0000000111"},
    {5, 1, "0000000110"},
    {5, 2, "000000100"},
    {5, 3, "0001001"},
    {6, 0, "00000000111"},
    {6, 1, "00000000110"},
    {6, 2, "0000000101"},
    {6, 3, "0001000"},
    {7, 0, "000000000111"},
    {7, 1, "000000000110"},
    {7, 2, "00000000101"},
    {7, 3, "0000000100"},
    {8, 0, "0000000000111"},
    {8, 1, "000000000101"},
    {8, 2, "000000000100"},
    {8, 3, "00000000100"},
};

// H.264 Tables 9-7 and 9-8: (first, second, code)
inline const Code kTotalZeros4x4[] = {
    {1, 0, "1"},          {1, 1, "011"},       {1, 2, "010"},       {1, 3, "0011"},       {1, 4, "0010"},
    {1, 5, "00011"},      {1, 6, "00010"},     {1, 7, "000011"},    {1, 8, "000010"},     {1, 9, "0000011"},
    {1, 10, "0000010"},   {1, 11, "00000011"}, {1, 12, "00000010"}, {1, 13, "000000011"}, {1, 14, "000000010"},
    {1, 15, "000000001"}, {2, 0, "111"},       {2, 1, "110"},       {2, 2, "101"},        {2, 3, "100"},
    {2, 4, "011"},        {2, 5, "0101"},      {2, 6, "0100"},      {2, 7, "0011"},       {2, 8, "0010"},
    {2, 9, "00011"},      {2, 10, "00010"},    {2, 11, "000011"},   {2, 12, "000010"},    {2, 13, "000001"},
    {2, 14, "000000"},    {3, 0, "0101"},      {3, 1, "111"},       {3, 2, "110"},        {3, 3, "101"},
    {3, 4, "0100"},       {3, 5, "0011"},      {3, 6, "100"},       {3, 7, "011"},        {3, 8, "0010"},
    {3, 9, "00011"},      {3, 10, "00010"},    {3, 11, "000001"},   {3, 12, "00001"},     {3, 13, "000000"},
    {4, 0, "00011"},      {4, 1, "111"},       {4, 2, "0101"},      {4, 3, "0100"},       {4, 4, "110"},
    {4, 5, "101"},        {4, 6, "100"},       {4, 7, "0011"},      {4, 8, "011"},        {4, 9, "0010"},
    {4, 10, "00010"},     {4, 11, "00001"},    {4, 12, "00000"},    {5, 0, "0101"},       {5, 1, "0100"},
    {5, 2, "0011"},       {5, 3, "111"},       {5, 4, "110"},       {5, 5, "101"},        {5, 6, "100"},
    {5, 7, "011"},        {5, 8, "0010"},      {5, 9, "00001"},     {5, 10, "0001"},      {5, 11, "00000"},
    {6, 0, "000001"},     {6, 1, "00001"},     {6, 2, "111"},       {6, 3, "110"},        {6, 4, "101"},
    {6, 5, "100"},        {6, 6, "011"},       {6, 7, "010"},       {6, 8, "0001"},       {6, 9, "001"},
    {6, 10, "000000"},    {7, 0, "000001"},    {7, 1, "00001"},     {7, 2, "101"},        {7, 3, "100"},
    {7, 4, "011"},        {7, 5, "11"},        {7, 6, "010"},       {7, 7, "0001"},       {7, 8, "001"},
    {7, 9, "000000"},     {8, 0, "000001"},    {8, 1, "0001"},      {8, 2, "00001"},      {8, 3, "011"},
    {8, 4, "11"},         {8, 5, "10"},        {8, 6, "010"},       {8, 7, "001"},        {8, 8, "000000"},
    {9, 0, "000001"},     {9, 1, "000000"},    {9, 2, "0001"},      {9, 3, "11"},         {9, 4, "10"},
    {9, 5, "001"},        {9, 6, "01"},        {9, 7, "00001"},     {10, 0, "00001"},     {10, 1, "00000"},
    {10, 2, "001"},       {10, 3, "11"},       {10, 4, "10"},       {10, 5, "01"},        {10, 6, "0001"},
    {11, 0, "0000"},      {11, 1, "0001"},     {11, 2, "001"},      {11, 3, "010"},       {11, 4, "1"},
    {11, 5, "011"},       {12, 0, "0000"},     {12, 1, "0001"},     {12, 2, "01"},        {12, 3, "1"},
    {12, 4, "001"},       {13, 0, "000"},      {13, 1, "001"},      {13, 2, "1"},         {13, 3, "01"},
    {14, 0, "00"},        {14, 1, "01"},       {14, 2, "1"},        {15, 0, "0"},         {15, 1, "1"},
};

// H.264 Table 9-9 (a): (first, second, code)
inline const Code kTotalZerosChromaDc2x2[] = {
    {1, 0, "1"},  {1, 1, "01"}, {1, 2, "001"}, {1, 3, "000"}, {2, 0, "1"},
    {2, 1, "01"}, {2, 2, "00"}, {3, 0, "1"},   {3, 1, "0"},
};

// H.264 Table 9-9 (b): (first, second, code)
inline const Code kTotalZerosChromaDc2x4[] = {
    {1, 0, "1"},     {1, 1, "010"}, {1, 2, "011"}, {1, 3, "0010"}, {1, 4, "0011"}, {1, 5, "0001"}, {1, 6, "00001"},
    {1, 7, "00000"}, {2, 0, "000"}, {2, 1, "01"},  {2, 2, "001"},  {2, 3, "100"},  {2, 4, "101"},  {2, 5, "110"},
    {2, 6, "111"},   {3, 0, "000"}, {3, 1, "001"}, {3, 2, "01"},   {3, 3, "10"},   {3, 4, "110"},  {3, 5, "111"},
    {4, 0, "110"},   {4, 1, "00"},  {4, 2, "01"},  {4, 3, "10"},   {4, 4, "111"},  {5, 0, "00"},   {5, 1, "01"},
    {5, 2, "10"},    {5, 3, "11"},  {6, 0, "00"},  {6, 1, "01"},   {6, 2, "1"},    {7, 0, "0"},    {7, 1, "1"},
};

// H.264 Table 9-10; zerosLeft 7 stands for every zerosLeft above 6: (first, second, code)
inline const Code kRunBefore[] = {
    {1, 0, "1"},          {1, 1, "0"},           {2, 0, "1"},
    {2, 1, "01"},         {2, 2, "00"},          {3, 0, "11"},
    {3, 1, "10"},         {3, 2, "01"},          {3, 3, "00"},
    {4, 0, "11"},         {4, 1, "10"},          {4, 2, "01"},
    {4, 3, "001"},        {4, 4, "000"},         {5, 0, "11"},
    {5, 1, "10"},         {5, 2, "011"},         {5, 3, "010"},
    {5, 4, "001"},        {5, 5, "000"},         {6, 0, "11"},
    {6, 1, "000"},        {6, 2, "001"},         {6, 3, "011"},
    {6, 4, "010"},        {6, 5, "101"},         {6, 6, "100"},
    {7, 0, "111"},        {7, 1, "110"},         {7, 2, "101"},
    {7, 3, "100"},        {7, 4, "011"},         {7, 5, "010"},
    {7, 6, "001"},        {7, 7, "0001"},        {7, 8, "00001"},
    {7, 9, "000001"},     {7, 10, "0000001"},    {7, 11, "00000001"},
    {7, 12, "000000001"}, {7, 13, "0000000001"}, {7, 14, "00000000001"},
};

// A code table made by the library's builder from the codes (those of index `onlyFirst` alone, if given), and
// owned here: coeff_token as run-level leaves (TrailingOnes the run, TotalCoeff the level), the others as
// plain values.
class Table {
 public:
  Table() = default;
  // Lays the codes out as the flat list the builder reads: a 0, the number of lookup levels, their
  // widths in bits, then for each length from 1 to 32 a count followed by that many entries, and a
  // closing -1. For index 15 of kTotalZeros4x4 with widths {4, 5} this is 0, 2, 4, 5, then 2, 0,
  // 0, 1, 1 for the two one-bit codes, then 31 zero counts and -1.
  Table(const Code* codes, size_t count, const std::vector<int>& levelBits, bool runLevel, int onlyFirst = -1) {
    std::vector<int32_t> list = {0, int32_t(levelBits.size())};
    list.insert(list.end(), levelBits.begin(), levelBits.end());
    // Lengths are not written into the list; a group's place gives its length. So a length without
    // codes must still add its zero count, or the later groups would be taken for shorter codes.
    for (size_t length = 1; length <= 32; ++length) {
      std::vector<int32_t> group;
      for (size_t c = 0; c < count; ++c) {
        // The string length is the code length. Filtering by `first` cuts one table, such as the
        // one for a single TotalCoeff, out of a list that holds several.
        if (std::strlen(codes[c].bits) != length || (onlyFirst >= 0 && codes[c].first != onlyFirst)) continue;
        // Parsing drops the leading zeros: "000101" becomes 5, and its group restores the length
        // of six.
        group.push_back(int32_t(std::strtoul(codes[c].bits, nullptr, 2)));
        // Run-level entries are three numbers: code, TrailingOnes, TotalCoeff. "000101" of
        // kCoeffTokenNc0 becomes 5, 0, 1. Plain entries are two: code and value.
        if (runLevel)
          group.insert(group.end(), {codes[c].second, codes[c].first});
        else
          group.push_back(codes[c].second);
      }
      // The group holds whole entries, so dividing by the entry size gives the number of codes.
      list.push_back(int32_t(group.size() / (runLevel ? 3 : 2)));
      list.insert(list.end(), group.begin(), group.end());
    }
    list.push_back(-1);
    const ZelStatus status = runLevel ? zeliHuffmanRunLevelTableInitAlloc_32s(list.data(), &words_)
                                      : zeliHuffmanTableInitAlloc_32s(list.data(), &words_);
    // A refused list ends the test program here, so a constructed Table can be used without
    // checking a status.
    if (status != StatusOk) std::abort();
  }
  // A default-constructed or moved-from Table holds null and has nothing to free.
  ~Table() {
    if (words_) zeliHuffmanTableFree_32s(words_);
  }
  // Clearing the source leaves one owner, so the words are freed once. Declaring the moves also
  // removes the implicit copies, which would give two owners.
  Table(Table&& other) noexcept : words_(other.words_) { other.words_ = nullptr; }
  // The old words go to `other` and are freed by its destructor; moving a Table onto itself
  // changes nothing.
  Table& operator=(Table&& other) noexcept {
    std::swap(words_, other.words_);
    return *this;
  }
  // Borrowed: valid until the owning Table is destroyed or assigned to. A move passes the same
  // address on, so pointers taken earlier stay good as long as the new owner lives.
  const int32_t* data() const { return words_; }

 private:
  int32_t* words_ = nullptr;
};

template <size_t N>
Table RunLevelTable(const Code (&codes)[N], const std::vector<int>& levelBits) {
  return Table(codes, N, levelBits, true);
}

// The tables of one block kind and the pointer arrays the decoders take.
struct CavlcTables {
  // Index 0, 1 and 2 serve nC 0..1, 2..3 and 4..7 for 4x4 blocks; chroma DC fills index 0 alone.
  Table coeffToken[3];
  // Indexed by TotalCoeff, and runBefore by zerosLeft. Both start at 1, so entry 0 stays an empty
  // Table with a null pointer.
  Table totalZeros[16];
  Table runBefore[15];
  // These arrays hold the addresses of the library's words, not of the Table members, so they
  // remain right when the struct is returned or moved.
  std::array<const int32_t*, 3> coeffTokenPointers{};
  std::array<const int32_t*, 16> totalZerosPointers{};
  std::array<const int32_t*, 15> runBeforePointers{};

  template <size_t N>
  void SetTotalZeros(const Code (&codes)[N], int tables, std::vector<int> levelBits) {
    // A full block sends no total_zeros, so the callers pass one table fewer than the block has
    // coefficients: 15, 3 or 7.
    for (int t = 1; t <= tables; ++t) {
      totalZeros[t] = Table(codes, N, levelBits, false, t);
      totalZerosPointers[size_t(t)] = totalZeros[t].data();
    }
  }
  void SetRunBefore(int tables) {
    for (int z = 1; z <= tables; ++z) {
      // From 7 up the codes are the same, yet each slot builds its own table, because each Table
      // frees what it holds.
      runBefore[z] = Table(kRunBefore, std::size(kRunBefore), {3, 8}, false, z < 7 ? z : 7);
      runBeforePointers[size_t(z)] = runBefore[z].data();
    }
  }
};

// The widths given for a list add up to its longest code: 6 + 10 = 16 bits for the first
// coeff_token list, 4 + 5 + 5 = 14 for the second, 10 for the third, 4 + 5 = 9 for total_zeros. A
// longer code added to a list needs wider levels.
inline CavlcTables Tables4x4() {
  CavlcTables t;
  t.coeffToken[0] = RunLevelTable(kCoeffTokenNc0, {6, 10});
  t.coeffToken[1] = RunLevelTable(kCoeffTokenNc2, {4, 5, 5});
  t.coeffToken[2] = RunLevelTable(kCoeffTokenNc4, {10});
  for (int i = 0; i < 3; ++i) t.coeffTokenPointers[size_t(i)] = t.coeffToken[i].data();
  t.SetTotalZeros(kTotalZeros4x4, 15, {4, 5});
  // run_before is coded only with at least two coefficients, which leaves at most 14 zeros among
  // 16 positions.
  t.SetRunBefore(14);
  return t;
}

// `size` is the number of coefficients, 4 for 2x2; another value selects the 2x4 lists. The second
// and third coeff_token pointers stay null.
inline CavlcTables TablesChromaDc(int size) {
  CavlcTables t;
  t.coeffToken[0] =
      size == 4 ? RunLevelTable(kCoeffTokenChromaDc2x2, {3, 5}) : RunLevelTable(kCoeffTokenChromaDc2x4, {4, 9});
  t.coeffTokenPointers[0] = t.coeffToken[0].data();
  if (size == 4)
    t.SetTotalZeros(kTotalZerosChromaDc2x2, 3, {2, 1});
  else
    t.SetTotalZeros(kTotalZerosChromaDc2x4, 7, {3, 2});
  // Two coefficients are the least that need a run_before, so at most 4 - 2 or 8 - 2 zeros can be
  // left.
  t.SetRunBefore(size == 4 ? 2 : 6);
  return t;
}

// Bits into 32-bit words, the first bit in bit 31.
class BitWriter {
 public:
  // Writes the low n bits, highest first, and nothing for n = 0. Put(5, 3) on an empty writer
  // gives the word 0xA0000000. Put(1, n) therefore writes n - 1 zeros and a one, which is how
  // PutLevel writes its prefixes.
  void Put(uint32_t bits, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // A new word is opened only when a bit needs it, so a field may cross words: with 31 bits
      // written, a two-bit field puts its first bit in bit 0 and its second in bit 31 of the next
      // word.
      if (count_ % 32 == 0) words_.push_back(0);
      words_.back() |= (bits >> i & 1) << (31 - count_ % 32);
      ++count_;
    }
  }
  void Put(const char* bits) {
    for (; *bits; ++bits) Put(*bits == '1', 1);
  }
  // Bits written so far, without the unused rest of the last word or the word that Words() adds.
  size_t Count() const { return count_; }
  // The words, with one more readable word after the data.
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> w = words_;
    w.push_back(0);
    return w;
  }

 private:
  std::vector<uint32_t> words_;
  size_t count_ = 0;
};

// Looks a code up by its pair, for example (3, 6) in kTotalZeros4x4 gives "100". A pair absent
// from the list, such as more trailing ones than coefficients, aborts, so the result is never
// null.
inline const char* FindCode(const Code* codes, size_t n, int first, int second) {
  for (size_t i = 0; i < n; ++i)
    if (codes[i].first == first && codes[i].second == second) return codes[i].bits;
  std::abort();
}

// One level with the given suffixLength (H.264 9.2.2.1 run backwards), the shortest prefix that codes it.
inline void PutLevel(BitWriter& out, int32_t levelCode, int suffixLength) {
  // The code number itself is the prefix: 3 is written 0001. levelCode must not be negative.
  if (suffixLength == 0 && levelCode < 14) return out.Put(1, levelCode + 1);
  // Prefix 14 with a four-bit suffix covers 14..29: 20 is fourteen zeros, a one, then 0110 for 20
  // - 14.
  if (suffixLength == 0 && levelCode < 30) {
    out.Put(1, 15);
    return out.Put(uint32_t(levelCode - 14), 4);
  }
  // The upper part goes into the prefix and the low suffixLength bits follow: 13 with suffixLength
  // 2 has prefix 3 and suffix 1, written 0001 01.
  if (suffixLength > 0 && levelCode < (15 << suffixLength)) {
    out.Put(1, (levelCode >> suffixLength) + 1);
    return out.Put(uint32_t(levelCode & ((1 << suffixLength) - 1)), suffixLength);
  }
  // What remains above the shorter forms. They end at 15 << suffixLength, or at 30 for
  // suffixLength 0, where the extra 15 makes levelCode 30 the first escape with rest 0.
  const int32_t rest = levelCode - (15 << suffixLength) - (suffixLength == 0 ? 15 : 0);
  if (rest < 4096) {
    // Prefix 15 is fifteen zeros and a one, followed by a fixed 12-bit suffix whatever
    // suffixLength is.
    out.Put(1, 16);
    return out.Put(uint32_t(rest), 12);
  }
  // Each longer prefix adds a suffix bit and starts where the one before it stops: prefix 16 takes
  // a rest of 4096..12287 in 13 bits, prefix 17 takes 12288..28671 in 14. Trying them in ascending
  // order keeps the suffix from going negative and finds the shortest form.
  for (int prefix = 16;; ++prefix) {
    const int32_t suffix = rest + 4096 - (1 << (prefix - 3));
    if (suffix < (1 << (prefix - 3))) {
      out.Put(1, prefix + 1);
      return out.Put(uint32_t(suffix), prefix - 3);
    }
  }
}

enum class Kind { Block4x4, ChromaDc2x2, ChromaDc2x4 };

// Writes the CAVLC codes of one block given in raster order (4x4: scan through `scan`, positions
// 16 - maxCoeffs .. 15; chroma DC: the standard orders).
inline void PutBlock(BitWriter& out, Kind kind, const int32_t* coeffs, int nC = 0, int maxCoeffs = 16,
                     const int32_t* scan = nullptr) {
  // A full trace for {0, 1, 0, 2, 0, 0, 1} in scan order with nC 0: coeff_token (3, 1) 00000110,
  // sign 0, level 2 as 1, level 1 as 10, total_zeros (3, 4) 0100, runs 2 and 1 as 01 and 01, 20
  // bits in all. Block4x4 needs a scan from the caller; the chroma kinds use neither it nor nC.
  uint8_t trailingOnes, signs, totalCoeff, totalZeros, runs[16];
  int32_t levels[16];
  if (kind == Kind::Block4x4)
    zeliEncodeCoeffsCAVLC_H264_32s(coeffs, 16 - maxCoeffs, scan, 15, &trailingOnes, &signs, &totalCoeff, &totalZeros,
                                   levels, runs);
  else if (kind == Kind::ChromaDc2x2)
    zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(coeffs, &trailingOnes, &signs, &totalCoeff, &totalZeros, levels, runs);
  else
    zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(coeffs, &trailingOnes, &signs, &totalCoeff, &totalZeros, levels, runs);
  const int size = kind == Kind::Block4x4 ? maxCoeffs : kind == Kind::ChromaDc2x2 ? 4 : 8;

  // From nC 8 up coeff_token is a fixed six bits: five coefficients with two trailing ones give 4
  // << 2 | 2 = 18, or 010010. The value 3 would mean one coefficient with three trailing ones,
  // which cannot occur, so it marks the empty block.
  if (kind == Kind::Block4x4 && nC >= 8)
    out.Put(totalCoeff ? uint32_t((totalCoeff - 1) << 2 | trailingOnes) : 3u, 6);
  else if (kind == Kind::Block4x4)
    out.Put(nC < 2   ? FindCode(kCoeffTokenNc0, std::size(kCoeffTokenNc0), totalCoeff, trailingOnes)
            : nC < 4 ? FindCode(kCoeffTokenNc2, std::size(kCoeffTokenNc2), totalCoeff, trailingOnes)
                     : FindCode(kCoeffTokenNc4, std::size(kCoeffTokenNc4), totalCoeff, trailingOnes));
  else if (kind == Kind::ChromaDc2x2)
    out.Put(FindCode(kCoeffTokenChromaDc2x2, std::size(kCoeffTokenChromaDc2x2), totalCoeff, trailingOnes));
  else
    out.Put(FindCode(kCoeffTokenChromaDc2x4, std::size(kCoeffTokenChromaDc2x4), totalCoeff, trailingOnes));
  if (totalCoeff == 0) return;
  // The symbol export leaves the sign of the highest coefficient in the top used bit, and Put
  // writes that bit first, so the signs come out in walking order.
  if (trailingOnes) out.Put(signs, trailingOnes);

  int suffixLength = totalCoeff > 10 && trailingOnes < 3 ? 1 : 0;
  for (int i = 0; i < totalCoeff - trailingOnes; ++i) {
    const int32_t level = levels[i];
    // Interleaves the signs: 1, -1, 2, -2 become 0, 1, 2, 3.
    int32_t levelCode = level > 0 ? 2 * level - 2 : -2 * level - 1;
    // With fewer than three trailing ones the first level cannot be 1 or -1, as it would have been
    // a trailing one. Codes 0 and 1 are thus free, and 2 moves down to 0; the result stays
    // non-negative.
    if (i == 0 && trailingOnes < 3) levelCode -= 2;
    PutLevel(out, levelCode, suffixLength);
    // Adapts only after the level is written, since a decoder must pick the same length before it
    // knows the level. The limits are 3, 6, 12, 24 and 48. A first level of 4 coded with length 0
    // passes both steps and leaves length 2.
    if (suffixLength == 0) suffixLength = 1;
    if (std::abs(level) > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }
  // A full block has no zeros to place, and the lists have no row for it.
  if (totalCoeff < size) {
    if (kind == Kind::Block4x4)
      out.Put(FindCode(kTotalZeros4x4, std::size(kTotalZeros4x4), totalCoeff, totalZeros));
    else if (kind == Kind::ChromaDc2x2)
      out.Put(FindCode(kTotalZerosChromaDc2x2, std::size(kTotalZerosChromaDc2x2), totalCoeff, totalZeros));
    else
      out.Put(FindCode(kTotalZerosChromaDc2x4, std::size(kTotalZerosChromaDc2x4), totalCoeff, totalZeros));
  }
  int zerosLeft = totalZeros;
  // The run below the last coefficient is not sent: it is whatever zerosLeft still holds. Once no
  // zeros are left the remaining runs are all 0 and need no code either.
  for (int k = 0; k + 1 < totalCoeff && zerosLeft > 0; ++k) {
    out.Put(FindCode(kRunBefore, std::size(kRunBefore), zerosLeft < 7 ? zerosLeft : 7, runs[k]));
    zerosLeft -= runs[k];
  }
}

// The zigzag scan of 4x4 frame blocks, as raster indices.
inline constexpr int32_t kZigzag4x4[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

}  // namespace ct
