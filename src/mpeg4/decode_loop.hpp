// The one coefficient loop of the block decoders and reconstructions: a syntax reads the next code, the loop
// places it by the scan, and a store policy writes the level or its reconstruction.
#pragma once

#include <zelvc/types.h>

#include <cstdint>

#include "mpeg4/byte_reader.hpp"
#include "mpeg4/code_tables.hpp"
#include "mpeg4/coeff_block.hpp"
#include "mpeg4/quant_record.hpp"

namespace zel::mpeg4 {

// What a syntax reads: a coefficient (run zeros, then value), the end of the block, or no valid code.
struct Code {
  enum Kind : std::uint8_t { kCoefficient, kEnd, kInvalid } kind;
  bool last;
  int run;
  int value;
};

inline constexpr Code kInvalidCode{Code::kInvalid, false, 0, 0};

inline constexpr Code Coefficient(bool last, int run, int level, bool negative) {
  return {Code::kCoefficient, last, run, negative ? -level : level};
}

constexpr int SignExtend(std::uint32_t bits, int width) { return int(bits << (32 - width)) >> (32 - width); }

// Which scan position a failure for a run past position 63 reports: the one it would have reached, or that of
// the last coefficient stored.
enum class Overrun { kReportsReached, kReportsLastStored };

// Decodes codes from scan position pos + 1 on until a code marked last or the end of block. On success the
// last index is the last position stored and the reader's position is saved; on failure the last index is that
// of Overrun or the last stored position, the block holds what was stored and the stream position is untouched.
template <Overrun overrun, class Syntax, class Store>
ZelStatus DecodeCodes(ByteReader& reader, const Syntax& next, Store& store, const std::uint8_t* scan, int pos,
                      const std::uint8_t** ppStream, std::int32_t* pBitPos, std::int32_t* pLastIndex) {
  for (;;) {
    const Code c = next(reader);
    if (c.kind == Code::kInvalid) {
      *pLastIndex = pos;
      return StatusBadCoefficientCode;
    }
    if (c.kind == Code::kEnd) break;
    const int reached = pos + c.run + 1;
    if (reached > 63) {
      *pLastIndex = overrun == Overrun::kReportsReached ? reached : pos;
      return StatusBadCoefficientCode;
    }
    pos = reached;
    store.Put(scan[pos], c.value);
    if (c.last) break;
  }
  store.Finish();
  *pLastIndex = pos;
  reader.Save(ppStream, pBitPos);
  return StatusOk;
}

// ---- Store policies ----

struct StoreLevels {
  std::int16_t* block;
  void Put(int index, int value) const { block[index] = std::int16_t(value); }
  void Finish() const {}
};

// F = 2 qp l + sgn(l) offset, clamped to low..high and kept as its low 16 bits: the H.261 and H.263
// reconstructions and the MPEG-4 inverse quantisation without a matrix.
struct StoreUniform {
  std::int16_t* block;
  int twiceQp, offset, low, high;
  void Put(int index, int level) const {
    int f = twiceQp * level + (level > 0 ? offset : -offset);
    f = f < low ? low : f > high ? high : f;
    block[index] = std::int16_t(f);
  }
  void Finish() const {}
};

// F = (2 l + sgn(l)) W qp / 16 truncated towards zero, clamped; the MPEG-4 inter weighting.
struct StoreWeighted {
  std::int16_t* block;
  const std::uint16_t* weights;
  int qp, low, high;
  int parity = 0;
  void Put(int index, int level) {
    int f = (2 * level + (level > 0) - (level < 0)) * weights[index] * qp / 16;
    f = f < low ? low : f > high ? high : f;
    parity ^= f;
    block[index] = std::int16_t(f);
  }
  void Finish() const { ControlMismatch(block, parity & 1); }
};

}  // namespace zel::mpeg4
