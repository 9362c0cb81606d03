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

/* ---- Decoding from a word bitstream ----
 *
 * The position is *ppStream (the word holding the next bit) and *pBitPos (its offset, 31..0, 31 read
 * first; it must be in that range, and is not checked). A decoder reads only the words that hold bits it
 * looks up: the buffer must be readable up to the word holding the last bit of the longest lookup, at most
 * the sum of the table's level bits past the position. */

/* Decodes one code with a plain table and stores its value, sign-extended from 24 bits, at pValue.
 * An invalid code (a leaf holding 0xF0F1) stores 0xF0F1, leaves every looked-up bit consumed and returns
 * StatusBadCode; otherwise the position moves past the code.
 * Statuses: StatusNullPointer if ppStream, pBitPos, pTable, *ppStream or pValue is null; StatusBadCode;
 * StatusOk. */
ZELVC_API ZelStatus zeliDecodeHuffmanOne_1u32s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pValue,
                                               const int32_t* pTable);

/* Decodes one code with a run-level table and stores its run (0..255) and level. An invalid code (a leaf
 * whose bits 8..31 are 0x00F0F1) stores nothing, leaves the position as it was and returns StatusBadCode.
 * Statuses: StatusNullPointer if ppStream, pBitPos, pTable, pRun, pLevel or *ppStream is null;
 * StatusBadCode; StatusOk. */
ZELVC_API ZelStatus zeliDecodeHuffmanPair_1u16s(const uint32_t** ppStream, int32_t* pBitPos, const int32_t* pTable,
                                                uint8_t* pRun, int16_t* pLevel);

#ifdef __cplusplus
}
#endif

#endif
