/*
 * Turns one block of 64 coefficients into variable-length codes in a word bitstream. Both entry
 * points open a WordWriter at the caller's position, code the coefficient at index 0 in their own
 * way, and leave the rest to PutCoefficients. The end-of-block code follows, and Finish must come
 * last because it stores the part-filled word and hands the new position back.
 */
#include <zelvc/vlc.h>

#include <bit>

#include "vlc/rl_encode_table.hpp"
#include "vlc/word_writer.hpp"

namespace zel {
namespace {

// A pair without a code: 000001, then 6 bits of run and 12 of level (ISO/IEC 13818-2 B.5).
void PutEscape(WordWriter& out, std::int32_t run, std::int32_t level) {
  // The masks keep a negative level out of the run and prefix bits: run 3, level -2 gives
  // 0x043FFE.
  out.Put(24, 1u << 18 | (std::uint32_t(run) & 63) << 12 | (std::uint32_t(level) & 0xFFF));
}

void PutRunLevel(WordWriter& out, const std::uint32_t* table, std::int32_t run, std::int32_t level) {
  const std::uint32_t word = EncodeWord(table, run, level);
  // A zero length means the table has no code, either because the pair is out of range or because
  // its word was never filled.
  if (word & 0xFFFF)
    out.Put(word & 0xFFFF, word >> 16);
  else
    PutEscape(out, run, level);
}

// Scan positions 1..63 until `count` nonzero coefficients are written, then the end of block; run is the
// number of zeros already met before position 1.
void PutCoefficients(WordWriter& out, const std::int16_t* src, const std::uint32_t* table, const std::int32_t* scan,
                     std::int32_t run, std::int32_t written, std::int32_t count) {
  // Stopping at `count` leaves trailing zeros unwritten; the end-of-block code implies them.
  for (int p = 1; p < 64 && written < count; ++p) {
    const std::int32_t c = src[scan[p] & 63];
    if (c == 0) {
      ++run;
    } else {
      PutRunLevel(out, table, run, c);
      ++written;
      run = 0;
    }
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliPutIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pSrc, int32_t* pDcPred,
                            const int32_t* pDcSizeCodes, const int32_t* pEncodeTable, const int32_t* pScan,
                            int32_t eobLength, int32_t eobCode, int32_t acCount) {
  using namespace zel;
  if (!ppStream || !pFreeBits || !pSrc || !*ppStream || !pDcPred || !pDcSizeCodes || !pEncodeTable || !pScan)
    return StatusNullPointer;
  WordWriter out(*ppStream, *pFreeBits);
  const std::int32_t dc = pSrc[0];
  const std::uint32_t diff = std::uint32_t(dc) - std::uint32_t(*pDcPred);  // wraps as 32-bit
  *pDcPred = dc;
  const std::uint32_t magnitude = std::int32_t(diff) < 0 ? 0 - diff : diff;
  // The bit length of the magnitude, 0 when the prediction is exact; then only the size code is
  // written.
  const int size = 32 - std::countl_zero(magnitude);
  out.Put(std::uint32_t(pDcSizeCodes[2 * size + 1]), std::uint32_t(pDcSizeCodes[2 * size]));
  // A negative difference is sent as diff + 2^size - 1, so its top bit is 0: -3 has size 2 and
  // goes out as 00, +3 as 11.
  if (size) out.Put(std::uint32_t(size), std::int32_t(diff) > 0 ? diff : diff + std::uint32_t((1ull << size) - 1));
  PutCoefficients(out, pSrc, reinterpret_cast<const std::uint32_t*>(pEncodeTable), pScan, 0, 0, acCount);
  out.Put(std::uint32_t(eobLength), std::uint32_t(eobCode));
  out.Finish(ppStream, pFreeBits);
  return StatusOk;
}

ZelStatus zeliPutNonIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pSrc,
                               const int32_t* pEncodeTable, const int32_t* pScan, int32_t eobLength, int32_t eobCode,
                               int32_t nonzeroCount) {
  using namespace zel;
  if (!ppStream || !pFreeBits || !pSrc || !pEncodeTable || !pScan || !*ppStream) return StatusNullPointer;
  WordWriter out(*ppStream, *pFreeBits);
  const auto* table = reinterpret_cast<const std::uint32_t*>(pEncodeTable);
  const std::int32_t first = pSrc[0];
  // Unlike acCount in the intra case, nonzeroCount includes the first coefficient, so it starts as
  // written.
  std::int32_t run = 0, written = 1;
  if (first == 0) {
    run = 1;
    written = 0;
  } else if (first == 1 || first == -1) {
    out.Put(2, first == 1 ? 2 : 3);  // the first coefficient's own code, 1s (ISO/IEC 13818-2 Table B.14 note)
  } else {
    PutRunLevel(out, table, 0, first);
  }
  PutCoefficients(out, pSrc, table, pScan, run, written, nonzeroCount);
  out.Put(std::uint32_t(eobLength), std::uint32_t(eobCode));
  out.Finish(ppStream, pFreeBits);
  return StatusOk;
}
