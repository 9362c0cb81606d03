// The walk of the block encoders: the nonzero levels of a block in scan order, each with the zeros before it,
// up to a given count.
#pragma once

#include <zelvc/types.h>

#include <cstdint>

#include "mpeg4/byte_writer.hpp"
#include "mpeg4/code_tables.hpp"
#include "mpeg4/decode_loop.hpp"

namespace zel::mpeg4 {

// Calls emit(last, run, level) for the nonzero levels from scan position `start` on, up to and including the
// count-th, which is marked last. A block with fewer is coded completely, its last nonzero level marked last.
// Returns the number of levels emitted.
template <class Emit>
int WalkLevels(const std::int16_t* block, const std::uint8_t* scan, int start, int count, Emit emit) {
  int emitted = 0, run = 0, heldRun = 0, held = 0;
  for (int pos = start; pos < 64; ++pos) {
    const int level = block[scan[pos]];
    if (!level) {
      ++run;
      continue;
    }
    // A level is held back until the next one shows that it is not the block's last.
    if (held) emit(false, heldRun, held);
    held = level, heldRun = run, run = 0;
    if (++emitted == count) break;
  }
  if (held) emit(true, heldRun, held);
  return emitted;
}

// The checks of the block encoders, before anything is read or written.
inline ZelStatus CheckEncoder(const std::int16_t* block, std::uint8_t* const* ppStream, const std::int32_t* pBitPos,
                              int count, int maxCount) {
  if (!block || PositionMissing(ppStream, pBitPos)) return StatusNullPointer;
  if (OffsetInvalid(pBitPos)) return StatusBadBitOffset;
  if (count < 1 || count > maxCount) return StatusOutOfRange;
  return StatusOk;
}

// Writes the walk's codes with put(writer, last, run, level); a block without a nonzero level from the start
// writes nothing and gives StatusOutOfRange.
template <class Put>
ZelStatus EncodeLevels(const std::int16_t* block, std::uint8_t** ppStream, std::int32_t* pBitPos,
                       const std::uint8_t* scan, int start, int count, const Put& put) {
  ByteWriter writer(*ppStream, *pBitPos);
  const int emitted =
      WalkLevels(block, scan, start, count, [&](bool last, int run, int level) { put(writer, last, run, level); });
  if (!emitted) return StatusOutOfRange;
  writer.Finish(ppStream, pBitPos);
  return StatusOk;
}

// A table code followed by its sign bit (1 negative).
inline void PutCode(ByteWriter& w, const CodeWord& code, bool negative) {
  w.Put(code.bits << 1 | std::uint32_t(negative), code.length + 1);
}

}  // namespace zel::mpeg4
