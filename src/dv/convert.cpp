// The 21 conversions of decoded DV and DV100 macroblocks to packed 4:2:2: each is a layout for the one writer,
// and a rule for null entries of its pointer arrays.
#include <zelvc/dv.h>

#include "dv/pack422.hpp"

namespace zel::dv {
namespace {

// The writer in pack422.hpp steps between slots with its own literal 64, so changing this constant
// alone would leave ConvertDv100 and the writer disagreeing about where a block starts.
constexpr int kSlot = 64;  // elements
constexpr Luma kSideBySide4{4, 1, {0, 1, 2, 3}, 8, 8, 1};
// Slots are looked up as y * across + x, so 0 and 1 form the upper block row and 2 and 3 the lower
// one.
constexpr Luma kSquare{2, 2, {0, 1, 2, 3}, 8, 8, 1};
// The right-hand block lies in slot 2, not 1. The last two entries are filler: across * down is 2,
// so the writer does not index them.
constexpr Luma kPair422{2, 1, {0, 2, 0, 0}, 8, 8, 1};

// Rows of a reduced block are packed 4 elements apart, but its slot still takes 64 elements,
// because the writer scales slot numbers by 64 whatever the side is.
constexpr Luma Reduced(Luma l) { return {l.across, l.down, {l.slots[0], l.slots[1], l.slots[2], l.slots[3]}, 4, 4, 1}; }
// A block gives 8 / cell values per output row, and row r within the block starts at element row r
// * cell: with cell 2, row 3 averages element rows 6 and 7.
constexpr Luma Cells(Luma l, int cell) {
  return {l.across, l.down, {l.slots[0], l.slots[1], l.slots[2], l.slots[3]}, 8, 8, cell};
}
// One column and cell 1 make the writer take a single value per block. The layouts using this have
// as many rows as block rows, so the row within a block is 0 and element 0 is what gets read.
constexpr Luma FirstElement(Luma l) {
  return {l.across, l.down, {l.slots[0], l.slots[1], l.slots[2], l.slots[3]}, 8, 1, 1};
}

constexpr Chroma kChroma{8, 8, 1, 1, Spread::kNone, ChromaRows::kDirect, 4, 5};
// The slots stay at Cr 4 and Cb 5; a layout with its chroma elsewhere has to spell out the whole
// Chroma, as the DV100 ones do.
constexpr Chroma With(int side, int columns, int cellRows, int cellCols, Spread spread, ChromaRows rows) {
  return {side, columns, cellRows, cellCols, spread, rows, kChroma.cr, kChroma.cb};
}

// 4:1:1
constexpr Layout k411{8, 16, kSideBySide4, With(8, 8, 1, 1, Spread::kInterpolate, ChromaRows::kDirect)};
// Row 10 reads chroma row 10 % 8 = 2 from column 10 / 8 * 4 = 4. The four values a b c d there
// fill eight pairs: a, mean(a, b), b, mean(b, c), c, mean(c, d), d, d.
constexpr Layout k411Edge{16, 8, kSquare, With(8, 4, 1, 1, Spread::kInterpolate, ChromaRows::kHalves)};
constexpr Layout k411Reduced{4, 8, Reduced(kSideBySide4), With(4, 4, 1, 1, Spread::kDuplicate, ChromaRows::kDirect)};
constexpr Layout k411EdgeReduced{8, 4, Reduced(kSquare), With(4, 2, 1, 1, Spread::kDuplicate, ChromaRows::kHalves)};
// Chroma is averaged vertically but not horizontally: 4:1:1 has one value per four pixels, so
// halving the width already leaves one for each of the 8 pairs.
constexpr Layout k411By2{4, 8, Cells(kSideBySide4, 2), With(8, 8, 2, 1, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k411By4{2, 4, Cells(kSideBySide4, 4), With(8, 8, 4, 2, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k411By8{1, 2, FirstElement(kSideBySide4), With(8, 1, 1, 1, Spread::kDuplicate, ChromaRows::kDirect)};
constexpr Layout k411EdgeBy2{8, 4, Cells(kSquare, 2), With(8, 4, 2, 1, Spread::kNone, ChromaRows::kHalves)};
// Row 3 falls in the lower half, so it reads element rows 4..7 and columns 4..7, which two cells
// of 4 rows by 2 columns reduce to the values of its 2 pairs.
constexpr Layout k411EdgeBy4{4, 2, Cells(kSquare, 4), With(8, 4, 4, 2, Spread::kNone, ChromaRows::kHalves)};
constexpr Layout k411EdgeBy8{2, 1, FirstElement(kSquare), With(8, 1, 1, 1, Spread::kNone, ChromaRows::kFirstOnly)};
// 4:2:0
constexpr Layout k420{16, 8, kSquare, With(8, 8, 1, 1, Spread::kNone, ChromaRows::kFields)};
// Neighbouring rows share chroma here, unlike the field order of k420: rows 4 to 7 read chroma
// rows 2, 2, 3, 3, where k420 reads 2, 3, 2, 3.
constexpr Layout k420Reduced{8, 4, Reduced(kSquare), With(4, 4, 1, 1, Spread::kNone, ChromaRows::kShared)};
constexpr Layout k420By2{8, 4, Cells(kSquare, 2), With(8, 8, 2, 2, Spread::kNone, ChromaRows::kShared)};
// The cells are not square because 4:2:0 chroma covers two luma rows per element but the output
// keeps one value per two pixels: 8x8 elements become 4 rows of 2 values, one row for each output
// row.
constexpr Layout k420By4{4, 2, Cells(kSquare, 4), With(8, 8, 2, 4, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k420By8{2, 1, FirstElement(kSquare), With(8, 1, 1, 1, Spread::kNone, ChromaRows::kFirstOnly)};
// 4:2:2
constexpr Layout k422{8, 8, kPair422, kChroma};
constexpr Layout k422Reduced{4, 4, Reduced(kPair422), With(4, 4, 1, 1, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k422By2{4, 4, Cells(kPair422, 2), With(8, 8, 2, 2, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k422By4{2, 2, Cells(kPair422, 4), With(8, 8, 4, 4, Spread::kNone, ChromaRows::kDirect)};
constexpr Layout k422By8{1, 1, FirstElement(kPair422), With(8, 1, 1, 1, Spread::kNone, ChromaRows::kDirect)};
// DV100: the halves of a macroblock, Y0 Y1 with Cr0 Cb0 and Y2 Y3 with Cr1 Cb1.
constexpr Layout kDv100First{
    8, 8, {2, 1, {0, 1, 0, 0}, 8, 8, 1}, {8, 8, 1, 1, Spread::kNone, ChromaRows::kDirect, 4, 6}};
// Cr occupies slots 4 and 5 and Cb 6 and 7, so going through With would take Cr1 for Cb.
constexpr Layout kDv100Second{
    8, 8, {2, 1, {2, 3, 0, 0}, 8, 8, 1}, {8, 8, 1, 1, Spread::kNone, ChromaRows::kDirect, 5, 7}};

// What a null entry of the pointer arrays does.
enum class NullEntry {
  kFails,            // StatusNullPointer, the earlier macroblocks written
  kSourceEnds,       // a null source ends the call with StatusOk; a null destination fails
  kDestinationSkips  // a null destination passes over its macroblock; a null source fails
};

// L is a reference parameter, so each layout constant gets its own instantiation with its geometry
// folded in; flatten asks for the writer's whole call tree to be inlined into that one body.
template <const Layout& L>
[[gnu::flatten]] void ConvertOne(const int16_t* blocks, uint8_t* dst, int32_t step) {
  ConvertMacroblock<L>(blocks, dst, step);
}

// The rule is a template argument, so the tests of the other rules drop out. With kFails neither
// early exit applies and the last test catches a null on either side.
template <const Layout& L, NullEntry rule>
ZelStatus ConvertFive(const int16_t* const* blocks, uint8_t* const* dst, int32_t step) {
  if (!blocks || !dst) return StatusNullPointer;
  for (int m = 0; m < 5; ++m) {
    // This comes before the general null test, so a null source ends the call with StatusOk even
    // when its destination is null too. Later entries are not looked at.
    if (rule == NullEntry::kSourceEnds && !blocks[m]) return StatusOk;
    if (rule == NullEntry::kDestinationSkips && !dst[m]) continue;
    // Reached after earlier macroblocks may have been written; a failure here does not undo them.
    if (!blocks[m] || !dst[m]) return StatusNullPointer;
    ConvertOne<L>(blocks[m], dst[m], step);
  }
  return StatusOk;
}

template <const Layout& L>
ZelStatus ConvertSingle(const int16_t* blocks, uint8_t* dst, int32_t step) {
  if (!blocks || !dst) return StatusNullPointer;
  ConvertOne<L>(blocks, dst, step);
  return StatusOk;
}

// The source is one contiguous run of five macroblocks rather than an array of pointers, while
// each of the ten halves has its own destination.
ZelStatus ConvertDv100(const int16_t* blocks, uint8_t* const* dst, int32_t step) {
  if (!blocks || !dst) return StatusNullPointer;
  for (int half = 0; half < 10; ++half) {
    if (!dst[half]) return StatusNullPointer;
    // Both halves of a pair start from the same macroblock and differ in the slots their layout
    // reads: half 7 is the second half of macroblock 3, at element 8 * 64 * 3 = 1536.
    const int16_t* macroblock = blocks + 8 * kSlot * (half / 2);
    if (half % 2)
      ConvertOne<kDv100Second>(macroblock, dst[half], step);
    else
      ConvertOne<kDv100First>(macroblock, dst[half], step);
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::dv

using zel::dv::NullEntry;

// Each destination receives 8 rows of 64 bytes (16 pairs of 4 bytes), with rows destStep bytes
// apart.
ZelStatus zeliYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                   int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k411, NullEntry::kSourceEnds>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep) {
  return zel::dv::ConvertSingle<zel::dv::k411Edge>(pBlocks, pDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                         int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k411Reduced, NullEntry::kSourceEnds>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep) {
  return zel::dv::ConvertSingle<zel::dv::k411EdgeReduced>(pBlocks, pDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k411By2, NullEntry::kSourceEnds>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k411By4, NullEntry::kSourceEnds>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest) {
  // k411By8 has a single row, so the step is only ever multiplied by 0 and can be passed as 0.
  // This is the one entry point that passes over null destinations.
  return zel::dv::ConvertFive<zel::dv::k411By8, NullEntry::kDestinationSkips>(pMbBlocks, pMbDest, 0);
}

ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep) {
  return zel::dv::ConvertSingle<zel::dv::k411EdgeBy2>(pBlocks, pDest, destStep);
}

ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep) {
  return zel::dv::ConvertSingle<zel::dv::k411EdgeBy4>(pBlocks, pDest, destStep);
}

// Writes 2 rows of one pair, 4 bytes each; the rows differ in luma and repeat the same Cb and Cr.
ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep) {
  return zel::dv::ConvertSingle<zel::dv::k411EdgeBy8>(pBlocks, pDest, destStep);
}

ZelStatus zeliYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                   int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k420, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                        int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k420Reduced, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k420By2, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k420By4, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  // Unlike the 4:1:1 and 4:2:2 versions at this scale, k420By8 has two rows, so the step matters
  // here.
  return zel::dv::ConvertFive<zel::dv::k420By8, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                   int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k422, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                        int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k422Reduced, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k422By2, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                            int32_t destStep) {
  return zel::dv::ConvertFive<zel::dv::k422By4, NullEntry::kFails>(pMbBlocks, pMbDest, destStep);
}

ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest) {
  // One row of one pair, 4 bytes per macroblock, so no step is needed; a null on either side fails
  // the call.
  return zel::dv::ConvertFive<zel::dv::k422By8, NullEntry::kFails>(pMbBlocks, pMbDest, 0);
}

ZelStatus zeliYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(const int16_t* pSegmentBlocks,
                                                                  uint8_t* const* pHalfDest, int32_t destStep) {
  // pHalfDest must hold ten entries, ordered first half then second half of each macroblock; each
  // area is 8 rows of 32 bytes.
  return zel::dv::ConvertDv100(pSegmentBlocks, pHalfDest, destStep);
}
