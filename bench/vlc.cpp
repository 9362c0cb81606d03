// Code-table building and block writing.
#include <benchmark/benchmark.h>
#include <zelvc/zelvc.h>

#include <vector>

namespace {

// A run-level list of 130 Exp-Golomb codes (lengths 1..15): the end of block, the escape, then runs 0..15
// with levels -4..-1 and 1..4. Levels 8, 4 and 4 bits.
std::vector<int32_t> RunLevelList() {
  struct Record {
    int32_t run, level;
  };
  // Order decides code length: record 0 gets the single 1-bit code, records 1 and 2 the 3-bit
  // codes, and so on.
  std::vector<Record> records = {{254, 0}, {255, 0}};
  for (int run = 0; run < 16; ++run)
    for (int level = 1; level <= 4; ++level) records.insert(records.end(), {{run, level}, {run, -level}});
  // The three table levels add up to 16 bits, enough for the longest code of 15.
  std::vector<int32_t> list = {0, 3, 8, 4, 4};
  for (int length = 1; length <= 15; ++length) {
    // Exp-Golomb code k has 2 floor(log2(k + 1)) + 1 bits and the value k + 1.
    const int prefix = length / 2, first = (1 << prefix) - 1;
    // Even lengths have no codes but still need their count of 0 in the list. At length 15, first
    // is 127, so only 3 of the 128 possible codes are used, which completes the 130 records.
    const int count = length % 2 ? std::min(1 << prefix, int(records.size()) - first) : 0;
    list.push_back(std::max(count, 0));
    for (int i = 0; i < count; ++i)
      list.insert(list.end(), {first + i + 1, records[size_t(first + i)].run, records[size_t(first + i)].level});
  }
  // Ends the list after the last length.
  list.push_back(-1);
  return list;
}

void HuffmanRunLevelTableInitAlloc(benchmark::State& state) {
  const std::vector<int32_t> list = RunLevelList();
  for (auto _ : state) {
    int32_t* table = nullptr;
    benchmark::DoNotOptimize(zeliHuffmanRunLevelTableInitAlloc_32s(list.data(), &table));
    // Freed inside the loop because each iteration allocates a new table, so the time covers
    // building and freeing together.
    zeliHuffmanTableFree_32s(table);
  }
}
BENCHMARK(HuffmanRunLevelTableInitAlloc);

void CreateRLEncodeTable(benchmark::State& state) {
  const std::vector<int32_t> list = RunLevelList();
  for (auto _ : state) {
    int32_t* table = nullptr;
    benchmark::DoNotOptimize(zeliCreateRLEncodeTable(list.data(), &table));
    zeliHuffmanTableFree_32s(table);
  }
}
BENCHMARK(CreateRLEncodeTable);

// A block with the argument's number of nonzero coefficients, spread over the zigzag order, some escaping.
struct Block {
  explicit Block(int nonzero) {
    // 29 and 64 share no factor, so every position appears exactly once: 0, 29, 58, 23 and so on.
    for (int i = 0; i < 64; ++i) scan[i] = (i * 29) % 64;
    // For 6 coefficients the scan indices are 0, 10, 20, 30, 40 and 50. They stay distinct up to
    // 61 coefficients; beyond that some would coincide and the block would hold fewer than asked.
    // Level 37 is not in the run-level list, which makes every fifth coefficient an escape.
    for (int k = 0; k < nonzero; ++k)
      coefficients[scan[(k * 61 / nonzero) % 64]] = int16_t(k % 5 == 4 ? 37 : 1 + k % 3);
  }
  // Must start at zero, as the constructor writes only the nonzero positions.
  int16_t coefficients[64] = {};
  int32_t scan[64];
};

void PutNonIntraBlock(benchmark::State& state) {
  const std::vector<int32_t> list = RunLevelList();
  int32_t* table = nullptr;
  zeliCreateRLEncodeTable(list.data(), &table);
  const Block block(int(state.range(0)));
  std::vector<uint32_t> words(64);
  for (auto _ : state) {
    // The call receives the write position by address, so both parts are reset to an empty first
    // word; otherwise successive blocks could run past the 64 words.
    uint32_t* word = words.data();
    int32_t freeBits = 32;
    benchmark::DoNotOptimize(
        zeliPutNonIntraBlock(&word, &freeBits, block.coefficients, table, block.scan, 2, 2, int32_t(state.range(0))));
    benchmark::ClobberMemory();
  }
  zeliHuffmanTableFree_32s(table);
}
BENCHMARK(PutNonIntraBlock)->Arg(6)->Arg(24);

void PutIntraBlock(benchmark::State& state) {
  const std::vector<int32_t> list = RunLevelList();
  int32_t* table = nullptr;
  zeliCreateRLEncodeTable(list.data(), &table);
  Block block(int(state.range(0)));
  // Scan index 0 is position 0, which the constructor has already made nonzero, so this changes
  // the value but not the number of coefficients. The call below is given that number less one,
  // leaving the DC out.
  block.coefficients[0] = 300;
  const int32_t dcSizes[2 * 12] = {4, 3, 0, 2, 1, 2, 5, 3, 6, 3, 14, 4, 30, 5, 62, 6, 126, 7, 254, 8, 510, 9, 511, 9};
  std::vector<uint32_t> words(64);
  for (auto _ : state) {
    uint32_t* word = words.data();
    // The predictor also goes in by address, and resetting it makes each iteration code the same
    // DC against 128.
    int32_t freeBits = 32, dcPred = 128;
    benchmark::DoNotOptimize(zeliPutIntraBlock(&word, &freeBits, block.coefficients, &dcPred, dcSizes, table,
                                               block.scan, 2, 2, int32_t(state.range(0)) - 1));
    benchmark::ClobberMemory();
  }
  zeliHuffmanTableFree_32s(table);
}
BENCHMARK(PutIntraBlock)->Arg(6)->Arg(24);

}  // namespace
