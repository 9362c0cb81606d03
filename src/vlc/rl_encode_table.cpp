/*
 * Builds the run-level table that EncodeWord reads, walking the code list twice. TakeCensus
 * validates the records and gathers the counts that fix the size and layout; after allocation, a
 * second walk drops each code into its place. The caller's pointer is set only on success, and the
 * table is then the caller's to free.
 */
#include "vlc/rl_encode_table.hpp"

#include <zelvc/vlc.h>

#include <algorithm>
#include <array>

#include "frame/memory.hpp"
#include "vlc/code_list.hpp"

namespace zel {
namespace {

constexpr std::int64_t kMaxBytes = INT32_MAX;  // the allocator takes a 32-bit size

struct Census {
  std::int64_t records = 0;
  std::int32_t maxRun = 0;
  std::uint32_t header = 0;
  std::array<std::int64_t, kEncodeMaxRun + 1> count{};
  std::array<std::int64_t, kEncodeMaxRun + 1> maxLevel;
};

// Widened before negating, so INT32_MIN does not overflow.
std::int64_t Magnitude(std::int32_t level) { return level < 0 ? -std::int64_t(level) : level; }

// Counts the records and checks that each fits the layout: ordinary runs 0..63 with codes of at most 32
// bits and a nonzero level inside its run's block; the two special codes inside their 10-bit fields.
bool TakeCensus(const std::int32_t* list, Census& census) {
  // A run without codes keeps -1, which makes EncodeWord refuse every level of it.
  census.maxLevel.fill(-1);
  bool levelZero = false;
  const bool fits = ForEachCode<3>(list, [&](const std::int32_t* record, std::int32_t length) {
    const std::int32_t code = record[0], run = record[1], level = record[2];
    ++census.records;
    if (run == kEncodeEndOfBlockRun || run == kEncodeEscapeRun) {
      if (code < 0 || code >= 64 || length >= 16) return false;
      census.header |= std::uint32_t(code << 4 | length) << (run == kEncodeEndOfBlockRun ? 10 : 0);
      return true;
    }
    if (run < 0 || run > kEncodeMaxRun || length > 32) return false;
    levelZero |= level == 0;
    ++census.count[run];
    census.maxLevel[run] = std::max(census.maxLevel[run], Magnitude(level));
    census.maxRun = std::max(census.maxRun, run);
    return true;
  });
  // Level 0 would land on the centre word and overwrite the run's largest magnitude.
  if (!fits || levelZero) return false;
  // Each side of a centre has count / 2 words, so four records allow levels up to 2; a level of 3
  // would reach into a neighbouring block.
  for (int r = 0; r <= kEncodeMaxRun; ++r)
    if (census.maxLevel[r] > census.count[r] / 2) return false;
  return true;
}

}  // namespace
}  // namespace zel

ZelStatus zeliCreateRLEncodeTable(const int32_t* pCodeList, int32_t** ppTable) {
  using namespace zel;
  if (!pCodeList || !ppTable) return StatusNullPointer;
  if (pCodeList[1] < 1) return StatusOutOfRange;
  Census census;
  if (!TakeCensus(pCodeList, census)) return StatusOutOfRange;
  // One word per record, plus the header and an offset and a centre for each run 0..maxRun: 2 *
  // maxRun + 3 words.
  const std::int64_t bytes = 4 * census.records + 8 * std::int64_t(census.maxRun) + 12;
  if (bytes > kMaxBytes) return StatusNoMemory;
  auto* const table = static_cast<std::uint32_t*>(AlignedAlloc(std::int32_t(bytes)));
  if (!table) return StatusNoMemory;

  // Words no record fills hold 0, a zero length, so a writer never meets an undefined word.
  for (std::int64_t i = 0; i < bytes / 4; ++i) table[i] = 0;
  const std::int32_t maxRun = census.maxRun;
  table[0] = census.header | std::uint32_t(maxRun) << 20;
  // Run 0's centre follows the header, the offsets and its own negative levels. With maxRun 1 and
  // four records for run 0 that is byte 20, word 5.
  table[1] = std::uint32_t(8 + 4 * (maxRun + census.count[0] / 2));
  // Steps over the previous run's positive levels, this run's negative ones and one centre word:
  // two records for run 1 put its centre at byte 36.
  for (std::int32_t r = 1; r <= maxRun; ++r)
    table[1 + r] = table[r] + std::uint32_t(4 * (census.count[r - 1] / 2 + census.count[r] / 2) + 4);
  for (std::int32_t r = 0; r <= maxRun; ++r) table[table[1 + r] / 4] = std::uint32_t(census.maxLevel[r]);

  // Needs the offsets above in place; the census has already bounded every index.
  ForEachCode<3>(pCodeList, [&](const std::int32_t* record, std::int32_t length) {
    const std::int32_t code = record[0], run = record[1], level = record[2];
    if (run != kEncodeEndOfBlockRun && run != kEncodeEscapeRun)
      table[table[1 + run] / 4 + level] = std::uint32_t(code) << 16 | std::uint32_t(length);
    return true;
  });
  *ppTable = reinterpret_cast<std::int32_t*>(table);
  return StatusOk;
}
