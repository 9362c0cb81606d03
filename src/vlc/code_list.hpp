// The walk over a code list shared by the table builders: word 1 the number of lookup levels, then their
// bits, then one group per code length 1, 2, 3, ... (a count and that many records), ended by a negative
// count.
#pragma once

#include <cstdint>

namespace zel {

// Calls visit(record, length) for every record in list order, record pointing at its first word (the
// code); stops early, returning false, when visit does. A group takes a list word, so a length fits
// 32 bits in any list that fits memory.
template <int RecordWords, class Visit>
bool ForEachCode(const std::int32_t* list, Visit visit) {
  std::int64_t at = std::int64_t(list[1]) + 2;
  for (std::int32_t length = 1; list[at] >= 0; ++length) {
    const std::int32_t count = list[at++];
    for (std::int32_t i = 0; i < count; ++i, at += RecordWords)
      if (!visit(list + at, length)) return false;
  }
  return true;
}

}  // namespace zel
