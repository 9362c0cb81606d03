// The run-level encode table: a header word (maxRun in bits 20..31, the end-of-block and escape fields
// below), the byte offset of each run's centre word, then each run's block: its largest level magnitude at
// the centre (-1 when the run has no code) and (code << 16) | length at centre + level.
#pragma once

#include <cstdint>

namespace zel {

inline constexpr int kEncodeMaxRun = 63;
inline constexpr std::int32_t kEncodeEndOfBlockRun = 254, kEncodeEscapeRun = 255;

// The (code << 16) | length word of (run, level), or 0 when the table has no code for it.
inline std::uint32_t EncodeWord(const std::uint32_t* table, std::int32_t run, std::int32_t level) {
  if (run > std::int32_t(table[0] >> 20)) return 0;
  const std::uint32_t* centre = table + table[1 + run] / 4;
  const std::int32_t magnitude = level < 0 ? -level : level;
  if (magnitude > std::int32_t(centre[0])) return 0;
  return centre[level];
}

}  // namespace zel
