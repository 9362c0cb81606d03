// The walk of the block encoders: the nonzero levels of a block in scan order, each with the zeros before it,
// up to a given count.
#pragma once

#include <zelvc/types.h>

#include <bit>
#include <cstdint>

#include "mpeg4/byte_writer.hpp"
#include "mpeg4/code_tables.hpp"
#include "mpeg4/coeff_block.hpp"

namespace zel::mpeg4 {

// Calls emit(last, run, level) for the nonzero levels from scan position `start` on, up to and including the
// count-th, which is marked last; runs count the positions after `previous` (usually start - 1). A block with
// fewer is coded completely, its last nonzero level marked last. Returns the number of levels emitted.
template <class Emit>
int WalkLevels(const std::int16_t* block, const std::uint8_t* scan, int start, int previous, int count, Emit emit) {
  // The nonzero positions as bits, found without a branch per position.
  std::uint64_t nonzero = 0;
  for (int pos = start; pos < 64; ++pos) nonzero |= std::uint64_t(block[scan[pos]] != 0) << pos;
  int emitted = 0;
  while (nonzero) {
    const int pos = std::countr_zero(nonzero);
    nonzero &= nonzero - 1;
    const bool last = !nonzero || emitted + 1 == count;
    emit(last, pos - previous - 1, block[scan[pos]]);
    ++emitted;
    previous = pos;
    if (last) break;
  }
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
  const int emitted = WalkLevels(block, scan, start, start - 1, count,
                                 [&](bool last, int run, int level) { put(writer, last, run, level); });
  if (!emitted) return StatusOutOfRange;
  writer.Finish(ppStream, pBitPos);
  return StatusOk;
}

// A table code followed by its sign bit (1 negative).
inline void PutCode(ByteWriter& w, const CodeWord& code, bool negative) {
  w.Put(code.bits << 1 | std::uint32_t(negative), code.length + 1);
}

}  // namespace zel::mpeg4
