/* Generic variable-length coding: code tables built from code lists, the decoders that walk them, the run-level encode
 * table and the block writers. */
#ifndef ZELVC_VLC_H
#define ZELVC_VLC_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Code lists and code tables ----
 *
 * A code list (VlcCodeList) is an array of 32-bit words: word 0 unused; word 1 the number of lookup levels L
 * (at least 1); words 2..L+1 the bits looked up at each level, root first (each 1..31); then one group per
 * code length 1, 2, 3, ...: a count n >= 0 and n records, ended by a negative count. A record is (code,
 * value) in a plain list and (code, run, level) in a run-level list, the code's bits right-aligned (bit
 * len - 1 is sent first). Leaves keep the low 24 bits of a value, 8 of a run and 16 of a level; the value
 * 0xF0F1 and the pair (run 241, level 240) are reserved as invalid codes.
 *
 * A code table (VlcTable) is an array of 32-bit words made by the builders below. A sub-table is a header word
 * b and 2^b entries indexed by the next b bits. An entry with bit 7 set, (s << 8) | 0x80, links to the
 * sub-table at word s; a plain leaf is (value << 8) | g and a run-level leaf (level << 16) | (run << 8) | g,
 * g the number of looked-up bits past the code's end; an entry that no code reaches holds 0x00F0F101. */
enum { ZelVlcEmptyEntry = 0x00F0F101, ZelVlcInvalidValue = 0xF0F1 };

/* ==== Code-table builders, run-level encode table and block writers ==== */

/* Builds a code table from a plain (code, value) list or a run-level (code, run, level) list, in one block
 * that the caller owns until zeliHuffmanTableFree_32s. The root sub-table is at word 0; sub-tables follow
 * in the order the codes first need them (list order, each code from the root down). Each code's entries
 * at its last level (the first whose bits reach its length) all hold its leaf: 2^g of them, g being the
 * bits looked up past its end. Bits of a code above its length are ignored; a later record whose entries
 * an earlier one holds overwrites them. The list is only read.
 * Statuses: StatusNullPointer if pCodeList or ppTable is null; StatusOutOfRange if the level count is below
 * 1, a level's bits are outside 1..31, a code is longer than all levels' bits together, or a code passes
 * through the entry of a shorter code; StatusNoMemory if the list holds no code or the table (or a link
 * into it past word 2^23) cannot be made; StatusOk. On failure nothing is stored at ppTable and nothing
 * stays allocated. */
ZELVC_API ZelStatus zeliHuffmanTableInitAlloc_32s(const int32_t* pCodeList, int32_t** ppTable);
ZELVC_API ZelStatus zeliHuffmanRunLevelTableInitAlloc_32s(const int32_t* pCodeList, int32_t** ppTable);

/* Releases a table of the builders above or of zeliCreateRLEncodeTable.
 * Statuses: StatusNullPointer if pTable is null; StatusOk. */
ZELVC_API ZelStatus zeliHuffmanTableFree_32s(int32_t* pTable);

/* ---- Run-level encode table and block writers ----
 *
 * A run-level encode table maps (run, level) to its code. It is built from a run-level code list (the one a
 * decoder table is built from) whose ordinary records have runs 0..63, nonzero levels and codes of at most
 * 32 bits, the levels of each run being -m..-1 and 1..m (a level left out is written as an escape); one
 * record with run 254 is the end of block and one with run 255 the escape (levels ignored, codes below 64,
 * lengths below 16). With maxRun the largest ordinary run and count_r the records of run r, the table is, in
 * 32-bit words:
 *   word 0       maxRun << 20 | eob << 10 | escape, each special field (code << 4) | length;
 *   word 1 + r   for r = 0..maxRun, the byte offset from word 0 of the centre word of run r;
 *   then per run 2 * floor(count_r / 2) + 1 words: at the centre the largest |level| of run r (-1 for none),
 *                at centre + level (code << 16) | length, the code's low 16 bits kept.
 * Its size is 4 * records + 8 * maxRun + 12 bytes; words no record fills hold 0. It is released with
 * zeliHuffmanTableFree_32s. The list is only read; its level count and level bits are not used.
 * Statuses: StatusNullPointer if pCodeList or ppTable is null; StatusOutOfRange if the level count is below
 * 1, a run is outside 0..63 (other than 254 and 255), a level is 0 or lies outside its run's block (|level|
 * above floor(count_r / 2)), an ordinary code is longer than 32 bits, or a special code does not fit its
 * field; StatusNoMemory if the table cannot be allocated; StatusOk. On failure nothing is stored at ppTable
 * and nothing stays allocated. */
ZELVC_API ZelStatus zeliCreateRLEncodeTable(const int32_t* pCodeList, int32_t** ppTable);

/* Write 8x8 blocks of quantised coefficients in ISO/IEC 13818-2 block syntax.
 *
 * The position is *ppStream (the word being filled) and *pFreeBits (its free bits, 1..32, not checked); bits
 * go from bit 31 down into native 32-bit words. Bits are OR-ed into the current word and into a word the
 * position enters at a word boundary, so their free bits must be zero (clear the buffer first); a word that
 * a code runs into is set. On return the position follows the last bit, and a word reached exactly at a
 * boundary has not been touched. Lengths above 32 (as unsigned numbers) write 32 bits.
 *
 * pSrc is 64 coefficients in raster order and pScan 64 raster indices, one per scan position (only their low
 * 6 bits are used); position 0 is raster index 0. From scan position 1 on, zeros lengthen the run and each
 * nonzero coefficient c writes (run, c) with the table, or, when the table has no code for it (run above
 * maxRun, |c| above the run's largest level, or a level left out), the escape
 * 000001, 6 bits of run and the low 12 bits of c. The walk ends once `count` nonzero coefficients are
 * written (a count above what the block holds stops after position 63); eobLength bits of eobCode end it.
 *
 * zeliPutIntraBlock: writes the DC differential diff = pSrc[0] - *pDcPred (32-bit, wrapping) and stores
 * pSrc[0] at pDcPred: size = the bits of |diff| (0..32), then pDcSizeCodes[2 * size + 1] bits of
 * pDcSizeCodes[2 * size] (pairs {code, length}, for every size that occurs), then size bits of diff, or of
 * diff + 2^size - 1 when negative; acCount counts the nonzero coefficients at positions 1..63.
 * zeliPutNonIntraBlock: a first coefficient of +1 or -1 writes 10 or 11, another nonzero one its table code
 * with run 0, and a zero one counts into the next run; nonzeroCount counts the nonzero coefficients of the
 * whole block, position 0 included.
 * Statuses: StatusNullPointer if a pointer argument or *ppStream is null, before anything is written;
 * StatusOk. */
ZELVC_API ZelStatus zeliPutIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pSrc, int32_t* pDcPred,
                                      const int32_t* pDcSizeCodes, const int32_t* pEncodeTable, const int32_t* pScan,
                                      int32_t eobLength, int32_t eobCode, int32_t acCount);
ZELVC_API ZelStatus zeliPutNonIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pSrc,
                                         const int32_t* pEncodeTable, const int32_t* pScan, int32_t eobLength,
                                         int32_t eobCode, int32_t nonzeroCount);

/* ---- Decoding from a word bitstream ----
 *
 * The position is *ppStream (the word holding the next bit) and *pBitPos (its offset, 31..0, 31 read
 * first; outside that range a decoder returns StatusBadMode, after the null tests, and touches nothing). A decoder
 * reads only the words that hold bits it looks up: the buffer must be readable up to the word holding the last bit of
 * the longest lookup, at most the sum of the table's level bits past the position. */

/* Decodes one code with a plain table and stores its value, sign-extended from 24 bits, at pValue.
 * An invalid code (a leaf holding 0xF0F1) stores 0xF0F1, leaves every looked-up bit consumed and returns
 * StatusBadCode; otherwise the position moves past the code.
 * Statuses: StatusNullPointer if ppStream, pBitPos, pTable, *ppStream or pValue is null; StatusBadMode;
 * StatusBadCode; StatusOk. */
ZELVC_API ZelStatus zeliDecodeHuffmanOne_1u32s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pValue,
                                               const int32_t* pTable);

/* Decodes one code with a run-level table and stores its run (0..255) and level. An invalid code (a leaf
 * whose bits 8..31 are 0x00F0F1) stores nothing, leaves the position as it was and returns StatusBadCode.
 * Statuses: StatusNullPointer if ppStream, pBitPos, pTable, pRun, pLevel or *ppStream is null;
 * StatusBadMode; StatusBadCode; StatusOk. */
ZELVC_API ZelStatus zeliDecodeHuffmanPair_1u16s(const uint32_t** ppStream, int32_t* pBitPos, const int32_t* pTable,
                                                uint8_t* pRun, int16_t* pLevel);

#ifdef __cplusplus
}
#endif

#endif
