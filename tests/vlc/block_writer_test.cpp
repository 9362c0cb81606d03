#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/guarded.hpp"
#include "vlc/exact_list.hpp"

namespace {

struct Record {
  std::string code;
  int run, level;
};

// A run-level list (level count 1, 8 bits) with one group per length up to the longest code.
std::vector<int32_t> List(const std::vector<Record>& records) {
  std::vector<int32_t> list = {0, 1, 8};
  size_t longest = 0;
  for (const Record& r : records) longest = std::max(longest, r.code.size());
  for (size_t length = 1; length <= longest; ++length) {
    list.push_back(0);
    const size_t countAt = list.size() - 1;
    for (const Record& r : records) {
      if (r.code.size() != length) continue;
      ++list[countAt];
      list.insert(list.end(), {int32_t(std::stoul(r.code, nullptr, 2)), r.run, r.level});
    }
  }
  list.push_back(-1);
  return list;
}

// Runs 0, 1 and 3 have codes; run 2 has none, so every pair of it escapes.
const std::vector<Record> kRecords = {
    {"10", 254, 0},    {"000001", 255, 0}, {"110", 0, 1},      {"111", 0, -1},      {"01000", 0, 2},
    {"01001", 0, -2},  {"0110", 1, 1},     {"0111", 1, -1},    {"001010", 3, 1},    {"001011", 3, -1},
    {"0000111", 0, 3}, {"0000110", 0, -3}, {"00100110", 1, 2}, {"00100111", 1, -2},
};

struct Table {
  Table() { EXPECT_EQ(zeliCreateRLEncodeTable(ExactList(List(kRecords)).data(), &words), StatusOk); }
  ~Table() { zeliHuffmanTableFree_32s(words); }
  int32_t* words = nullptr;
};

std::string Bits(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char('0' + (v >> i & 1));
  return s;
}

// The block syntax, written as a bit string from the records.
struct Model {
  std::map<std::pair<int, int>, std::string> codes;
  Model() {
    for (const Record& r : kRecords)
      if (r.run < 64) codes[{r.run, r.level}] = r.code;
  }
  std::string Pair(int run, int level) const {
    const auto it = codes.find({run, level});
    return it != codes.end() ? it->second : "000001" + Bits(uint32_t(run), 6) + Bits(uint32_t(level), 12);
  }
  std::string Coefficients(const int16_t* src, const int32_t* scan, int run, int written, int count) const {
    std::string s;
    for (int p = 1; p < 64 && written < count; ++p) {
      const int c = src[scan[p]];
      if (!c) {
        ++run;
        continue;
      }
      s += Pair(run, c);
      ++written;
      run = 0;
    }
    return s + "10";
  }
  std::string NonIntra(const int16_t* src, const int32_t* scan, int count) const {
    if (src[0] == 0) return Coefficients(src, scan, 1, 0, count);
    const std::string first = src[0] == 1 ? "10" : src[0] == -1 ? "11" : Pair(0, src[0]);
    return first + Coefficients(src, scan, 0, 1, count);
  }
  std::string Intra(const int16_t* src, const int32_t* scan, int predictor, int count) const {
    const int diff = src[0] - predictor;
    int size = 0;
    while ((diff < 0 ? -diff : diff) >> size) ++size;
    std::string s = Bits(uint32_t(size + 4), 3 + size % 2);  // the test's DC size codes
    if (size) s += Bits(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
    return s + Coefficients(src, scan, 0, 0, count);
  }
};

// The test's DC size codes: size s is the (3 + s % 2)-bit number s + 4.
std::vector<int32_t> DcSizeCodes() {
  std::vector<int32_t> codes;
  for (int s = 0; s <= 12; ++s) codes.insert(codes.end(), {s + 4, 3 + s % 2});
  return codes;
}

// Runs one writer on a guarded buffer of exactly the words its bits reach, after `used` bits already in
// word 0, and checks the words and the final position.
template <class Write>
void ExpectWrites(const std::string& bits, int used, uint32_t heldBits, Write write) {
  const size_t total = size_t(used) + bits.size();
  zt::Guarded<uint32_t> words((total + 31) / 32);
  for (uint32_t& w : words) w = 0;
  if (used) words[0] = heldBits << (32 - used);
  std::vector<uint32_t> expected(words.Values());
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') expected[(used + i) / 32] |= 1u << (31 - (used + i) % 32);
  uint32_t* word = words.data();
  int32_t freeBits = 32 - used;
  ASSERT_EQ(write(&word, &freeBits), StatusOk);
  EXPECT_EQ(words.Values(), expected) << bits;
  EXPECT_EQ(word, words.data() + total / 32);
  EXPECT_EQ(freeBits, 32 - int(total % 32));
}

TEST(CreateRLEncodeTable, LaysOutTheWorkedTable) {
  const std::vector<Record> records = {{"10", 254, 0}, {"000001", 255, 0}, {"110", 0, 1},
                                       {"111", 0, -1}, {"0110", 1, 1},     {"0111", 1, -1}};
  int32_t* table = nullptr;
  ASSERT_EQ(zeliCreateRLEncodeTable(ExactList(List(records)).data(), &table), StatusOk);
  const std::vector<uint32_t> expected = {0x108816, 16, 28, 0x70003, 1, 0x60003, 0x70004, 1, 0x60004, 0, 0};
  EXPECT_EQ(std::vector<uint32_t>(table, table + 11), expected);
  EXPECT_EQ(zeliHuffmanTableFree_32s(table), StatusOk);
}

TEST(CreateRLEncodeTable, RejectsListsThatBreakTheLayout) {
  const auto with = [](Record extra) {
    std::vector<Record> records = {{"10", 254, 0}, {"000001", 255, 0}, {"110", 0, 1}, {"111", 0, -1}};
    records.push_back(extra);
    return List(records);
  };
  std::vector<int32_t> noLevels = with({"0110", 1, 1});
  noLevels[1] = -5;  // would start the groups before the list
  std::vector<int32_t> longCode = {0, 1, 8};
  for (int length = 1; length < 33; ++length) longCode.push_back(0);
  longCode.insert(longCode.end(), {1, 0, 0, 1, -1});
  struct Case {
    const char* name;
    std::vector<int32_t> list;
  } cases[] = {
      {"run 64", with({"0110", 64, 1})},
      {"negative run", with({"0110", -1, 1})},
      {"level 0", with({"0110", 1, 0})},
      {"level outside its block", with({"0110", 0, 2})},
      {"level -2147483648", with({"0110", 0, INT32_MIN})},
      {"escape code 64", with({"1000000", 255, 0})},
      {"end-of-block length 16", with({"0000000000000001", 254, 0})},
      {"level count below 1", noLevels},
      {"code of 33 bits", longCode},
  };
  for (const Case& c : cases) {
    int32_t sentinel = 0, *table = &sentinel;
    EXPECT_EQ(zeliCreateRLEncodeTable(ExactList(c.list).data(), &table), StatusOutOfRange) << c.name;
    EXPECT_EQ(table, &sentinel) << c.name;
  }
  int32_t* table = nullptr;
  EXPECT_EQ(zeliCreateRLEncodeTable(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zeliCreateRLEncodeTable(cases[0].list.data(), nullptr), StatusNullPointer);
}

// A run whose levels leave a word of its block unfilled (+1 twice, no -1): that word holds 0 and the pair
// it stands for is written as an escape.
TEST(CreateRLEncodeTable, UnfilledWordsEscape) {
  const std::vector<Record> records = {{"10", 254, 0}, {"000001", 255, 0}, {"110", 0, 1},
                                       {"111", 0, -1}, {"0110", 1, 1},     {"0111", 1, 1}};
  int32_t* table = nullptr;
  ASSERT_EQ(zeliCreateRLEncodeTable(ExactList(List(records)).data(), &table), StatusOk);
  EXPECT_EQ(uint32_t(table[6]), 0u);
  int32_t scan[64];
  for (int i = 0; i < 64; ++i) scan[i] = i;
  int16_t src[64] = {1, 0, -1};
  ExpectWrites(
      "10"
      "000001"
      "000001"
      "111111111111"
      "10",
      0, 0, [&](uint32_t** w, int32_t* f) { return zeliPutNonIntraBlock(w, f, src, table, scan, 2, 2, 2); });
  zeliHuffmanTableFree_32s(table);
}

// Random blocks, scans, counts and start positions against the model, in buffers of exactly the words
// written.
TEST(PutBlock, MatchesTheBlockSyntax) {
  Table table;
  const Model model;
  const std::vector<int32_t> dcSizes = DcSizeCodes();
  zt::Rng rng(5);
  for (int trial = 0; trial < 400; ++trial) {
    zt::Guarded<int16_t> src(64, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    zt::Guarded<int32_t> scan(64);
    int nonzero = 0;
    for (int i = 0; i < 64; ++i) {
      const int kind = int(rng.Uniform(0, 9));
      src[i] = int16_t(kind < 6 ? 0 : kind < 9 ? rng.Uniform(-3, 3) : rng.Shaped(-2048, 2047));
      nonzero += src[i] != 0;
      scan[i] = i;
    }
    for (int i = 63; i > 1; --i) std::swap(scan[i], scan[size_t(rng.Uniform(1, i))]);
    const int used = int(rng.Uniform(0, 31));
    const uint32_t held = uint32_t(rng.Next());
    const int acCount = nonzero - (src[0] != 0) - int(rng.Uniform(0, 2));
    const int count = nonzero - int(rng.Uniform(0, 2));
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    ExpectWrites(model.NonIntra(src.data(), scan.data(), count), used, held, [&](uint32_t** w, int32_t* f) {
      return zeliPutNonIntraBlock(w, f, src.data(), table.words, scan.data(), 2, 2, count);
    });
    const int predictor = int(rng.Uniform(-2047, 2047));
    src[0] = int16_t(rng.Uniform(-2047, 2047));
    int32_t dcPred = predictor;
    ExpectWrites(model.Intra(src.data(), scan.data(), predictor, acCount), used, held, [&](uint32_t** w, int32_t* f) {
      return zeliPutIntraBlock(w, f, src.data(), &dcPred, dcSizes.data(), table.words, scan.data(), 2, 2, acCount);
    });
    EXPECT_EQ(dcPred, src[0]);
  }
}

TEST(PutBlock, HandWorkedBlocks) {
  Table table;
  const std::vector<int32_t> dcSizes = DcSizeCodes();
  int32_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = i;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> coefficients;  // raster index, value
    bool intra;
    int predictor, count;
    std::string bits;  // spaces for reading only
  } cases[] = {
      {"first -1", {{0, -1}}, false, 0, 1, "11 10"},
      {"first 2 uses the table", {{0, 2}}, false, 0, 1, "01000 10"},
      {"first 0 counts into the run", {{1, 1}}, false, 0, 1, "0110 10"},
      {"empty non-intra block", {}, false, 0, 0, "10"},
      {"run past maxRun escapes", {{5, -1}}, false, 0, 1, "000001 000101 111111111111 10"},
      {"level past maxLevel escapes", {{0, 1}, {1, 4}}, false, 0, 2, "10 000001 000000 000000000100 10"},
      {"run without codes escapes", {{0, 1}, {3, 1}}, false, 0, 2, "10 000001 000010 000000000001 10"},
      {"DC equal to the predictor", {{0, 7}, {2, -2}}, true, 7, 1, "100 00100111 10"},
      {"DC differential -3", {{0, 4}}, true, 7, 0, "110 00 10"},
      {"DC differential +3", {{0, 10}}, true, 7, 0, "110 11 10"},
      {"count past the block stops at 63", {{63, 1}}, false, 0, 9, "000001 111111 000000000001 10"},
      {"intra count past the block", {{0, 7}, {63, -1}}, true, 7, 5, "100 000001 111110 111111111111 10"},
  };
  for (const Case& c : cases) {
    zt::Guarded<int16_t> src(64);
    for (int16_t& v : src) v = 0;
    for (auto [at, value] : c.coefficients) src[size_t(at)] = int16_t(value);
    zt::Guarded<int32_t> scan(64);
    for (int i = 0; i < 64; ++i) scan[i] = raster[i];
    SCOPED_TRACE(c.name);
    for (int used : {0, 5, 30}) {
      ExpectWrites(std::regex_replace(c.bits, std::regex(" "), ""), used, 0x5A5A5A5Au, [&](uint32_t** w, int32_t* f) {
        int32_t dcPred = c.predictor;
        return c.intra ? zeliPutIntraBlock(w, f, src.data(), &dcPred, dcSizes.data(), table.words, scan.data(), 2, 2,
                                           c.count)
                       : zeliPutNonIntraBlock(w, f, src.data(), table.words, scan.data(), 2, 2, c.count);
      });
    }
  }
}

// A code that runs into the next word sets that word; one that ends at a word's end leaves the next alone.
TEST(PutBlock, WordBoundaries) {
  Table table;
  int32_t scan[64];
  for (int i = 0; i < 64; ++i) scan[i] = i;
  int16_t src[64] = {-1};
  uint32_t words[2] = {0, 0xFFFFFFFFu};
  uint32_t* word = words;
  int32_t freeBits = 3;  // 11 then 10: one bit runs over
  ASSERT_EQ(zeliPutNonIntraBlock(&word, &freeBits, src, table.words, scan, 2, 2, 1), StatusOk);
  EXPECT_EQ(words[0], 0x7u);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(word, words + 1);
  EXPECT_EQ(freeBits, 31);

  words[0] = 0;
  words[1] = 0xFFFFFFFFu;
  word = words;
  freeBits = 4;
  ASSERT_EQ(zeliPutNonIntraBlock(&word, &freeBits, src, table.words, scan, 2, 2, 1), StatusOk);
  EXPECT_EQ(words[0], 0xEu);
  EXPECT_EQ(words[1], 0xFFFFFFFFu);
  EXPECT_EQ(word, words + 1);
  EXPECT_EQ(freeBits, 32);
}

TEST(PutBlock, NullPointers) {
  Table table;
  int32_t scan[64] = {}, dcPred = 0;
  const std::vector<int32_t> dcSizes = DcSizeCodes();
  int16_t src[64] = {};
  uint32_t buffer[4] = {};
  uint32_t *word = buffer, *none = nullptr;
  int32_t freeBits = 32;
  const int32_t* t = table.words;
  EXPECT_EQ(zeliPutIntraBlock(nullptr, &freeBits, src, &dcPred, dcSizes.data(), t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, nullptr, src, &dcPred, dcSizes.data(), t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, &freeBits, nullptr, &dcPred, dcSizes.data(), t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&none, &freeBits, src, &dcPred, dcSizes.data(), t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, &freeBits, src, nullptr, dcSizes.data(), t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, &freeBits, src, &dcPred, nullptr, t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, &freeBits, src, &dcPred, dcSizes.data(), nullptr, scan, 2, 2, 0),
            StatusNullPointer);
  EXPECT_EQ(zeliPutIntraBlock(&word, &freeBits, src, &dcPred, dcSizes.data(), t, nullptr, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(nullptr, &freeBits, src, t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(&word, nullptr, src, t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(&word, &freeBits, nullptr, t, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(&word, &freeBits, src, nullptr, scan, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(&word, &freeBits, src, t, nullptr, 2, 2, 0), StatusNullPointer);
  EXPECT_EQ(zeliPutNonIntraBlock(&none, &freeBits, src, t, scan, 2, 2, 0), StatusNullPointer);
  // Nothing was written, the predictor included.
  EXPECT_EQ(buffer[0], 0u);
  EXPECT_EQ(dcPred, 0);
  EXPECT_EQ(word, buffer);
  EXPECT_EQ(freeBits, 32);
}

}  // namespace
