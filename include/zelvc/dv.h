/* DV and DV100: segment decoding, dequantisation and weighting, the 2-4-8 transforms and conversion to packed 4:2:2. */
#ifndef ZELVC_DV_H
#define ZELVC_DV_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Code table ==== */

/* A code list (DvCodeTableSource), as 32-bit words:
 *   word 0       the index width w of the table, in bits (only the low byte counts);
 *   words 1, 2   not read;
 *   word 3       the count of codes of length 1, followed by that many triplets (code, run, level);
 *   then         the count of codes of length 2 and its triplets, and so on for every length up to w.
 * A count of zero or less adds no triplet. A code is its low L bits, right-aligned (L the length of its
 * group); the run is its low byte (0..255); the level its low 10 bits as a two's-complement number
 * (-512..511).
 * A DV table is made of two lists: the first holds the codes that do not begin with four one bits, the second
 * those that do, each without its four leading ones. The amplitude escape (seven ones) is read without the
 * table; the 13-bit run escapes (1111110 and a 6-bit run) are ordinary codes of the second list, one per run,
 * with level 0. Codes with a nonzero level end in their sign bit, one entry per sign. */
typedef int32_t DvCodeTableSource;

/* One entry of a lookup table: the whole code's length in bits (255: no code), its run, and level x 64. */
typedef struct DvCodeLookupEntry {
  uint8_t length;
  uint8_t run;
  int16_t value;
} DvCodeLookupEntry;

/* A lookup table (DvCodeLookupTable): the 2^w1 entries indexed by the next w1 bits of a stream, followed by the
 * 2^w2 entries indexed by the w2 bits after four leading ones, in one 32-byte-aligned block. A code of length
 * L fills the 2^(w - L) entries whose index begins with its bits; its length counts the four ones in the
 * second part. The segment decoders need w1 = w2 = 9 (1024 entries, 4096 bytes). A table is only read after
 * it is built: any number of calls may share it. */
typedef DvCodeLookupEntry DvCodeLookupTable;

/* Builds the lookup table of two code lists and stores its address in *ppTable; the caller owns it and
 * releases it with zeliFreeHuffmanTable_DV_32u. Every entry starts empty (length 255, run 0, value 0); the
 * triplets are entered in list order, a later code overwriting the entries of an earlier one. A list of width
 * 0 gives one empty entry and its counts are not read. The lists are not checked further.
 * Statuses: StatusNullPointer if any pointer is null (nothing written); StatusNoMemory, with *ppTable null,
 * if the block cannot be allocated or a width is 32 or more, or 2^w1 + 2^w2 is 2^29 or more; StatusOk. */
ZELVC_API ZelStatus zeliInitAllocHuffmanTable_DV_32u(const DvCodeTableSource* pCodesFirst,
                                                     const DvCodeTableSource* pCodesSecond,
                                                     DvCodeLookupTable** ppTable);
/* Releases a table of zeliInitAllocHuffmanTable_DV_32u (the table itself, not the address of its pointer).
 * Statuses: StatusNullPointer if pTable is null; StatusOk. */
ZELVC_API ZelStatus zeliFreeHuffmanTable_DV_32u(DvCodeLookupTable* pTable);

/* ==== Segment decoding ====
 *
 * A segment is five compressed macroblocks of 80 bytes (400 bytes, only read); byte 3 of a macroblock holds
 * its quantisation number QNO in the low 4 bits. Block b of macroblock m has a fixed area of bytes at offset
 * 80 m + o:
 *   DV     blocks 0..3 at o = 4, 18, 32, 46 (14 bytes), blocks 4 and 5 at 60 and 70 (10 bytes);
 *   DV100  blocks 0..5 at o = 4, 14, 24, 34, 44, 54 (10 bytes), blocks 6 and 7 at 64 and 72 (8 bytes).
 * An area starts with the DC (9 bits, two's complement), one bit (DV: the DCT mode, 0 for 8-8, 1 for 2-4-8;
 * DV100 ignores it) and the 2-bit class, then AC codes, most significant bit first. Codes that do not fit in a
 * block's area continue in the bits other blocks leave over: first (pass 2) the open blocks of a macroblock
 * take its spare areas in order, then (pass 3) the blocks still open take the spare areas of the whole segment
 * in order. A code may begin in one area and end in the next.
 *
 * pBlocks receives 30 (DV: block 6 m + b) or 40 (DV100: 8 m + b) blocks of 64 values, block k at element
 * 64 k: element 0 = DC x 128, and the AC coefficient at scan position p (1..63) at element pScan[p] as level x
 * 64 (an amplitude escape: amplitude 0..255 x 64, signed). A code whose run would carry the position to 64 or
 * beyond ends the block unwritten; the information word's end-of-block bit is set when that code is the
 * end-of-block code 0110. Elements no code reaches keep their contents: clear the blocks first. pScan holds 128
 * entries, 0..63 for DCT mode 0 and 64..127 for mode 1 (DV100 uses 0..63); only the low 6 bits of an entry are used.
 * pTable is a table of two 9-bit lists (zeliInitAllocHuffmanTable_DV_32u). pInfo receives one word per block
 * (DvBlockInfo).
 *
 * A damaged segment still decodes to StatusOk: a block whose codes find no more spare bits stays open with
 * what it has; a bit pattern with no code saves the area's bits for the block's next area like a code that does not
 * fit, except that with more than 16 such bits the block ends there (end-of-block bit clear) and the area's remaining
 * bits go to no block. Only the 400 bytes are read and only the blocks and information words written. Statuses:
 * StatusNullPointer if any pointer is null (nothing written); else StatusOk. */
typedef uint32_t DvBlockInfo;
enum {
  ZelDvInfoEndOfBlock = 1, /* the block ended with its end-of-block code */
  ZelDvInfoClassShift = 4, /* bits 4..5: the class number */
  ZelDvInfoClassMask = 0x30,
  ZelDvInfoDctMode = 0x40, /* the bit after the DC: the 2-4-8 mode (DV) */
  ZelDvInfoLastShift = 8,  /* bits 8..15: scan position of the last coefficient written, 0 if none */
  ZelDvInfoLastMask = 0xFF00,
  ZelDvInfoQnoShift = 16, /* bits 16..19: QNO of the block's macroblock */
  ZelDvInfoQnoMask = 0xF0000
};

/* DV: 30 blocks, all three passes. */
ZELVC_API ZelStatus zeliHuffmanDecodeSegment_DV_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                                      const DvCodeLookupTable* pTable, int16_t* pBlocks,
                                                      DvBlockInfo* pInfo);
/* DV100: 40 blocks, all three passes, scan entries 0..63 only. */
ZELVC_API ZelStatus zeliHuffmanDecodeSegment_DV100_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                                         const DvCodeLookupTable* pTable, int16_t* pBlocks,
                                                         DvBlockInfo* pInfo);
/* DV: 30 blocks, each from its own area only, and only up to scan position maxPos: a code that would reach
 * maxPos ends the block unwritten (maxPos 0 gives the DC alone). maxPos above 64 acts as 64. */
ZELVC_API ZelStatus zeliHuffmanDecodeSegmentOnePass_DV_8u16s(const uint8_t* pSegment, const int32_t* pScan,
                                                             const DvCodeLookupTable* pTable, int16_t* pBlocks,
                                                             DvBlockInfo* pInfo, uint8_t maxPos);

/* ==== Dequantisation and weighting ====
 *
 * In place on one block of 64 values in raster order; the tables are the caller's, 64 values each, one per
 * position. Shifts are arithmetic, products are 32-bit and wrap, and each result keeps its low 16 bits.
 * Statuses: StatusNullPointer if a pointer is null (block unchanged); else StatusOk. */

/* x = ((x * pTable[i]) >> 16) << 2. */
ZELVC_API ZelStatus zeliQuantInv_DV_16s_C1I(int16_t* pBlock, const int16_t* pTable);
/* x = ((x >> 3) * pWeightA[i] * pWeightB[i]) >> 16. */
ZELVC_API ZelStatus zeliQuantWeightBlockInv_DV_16s_C1I(int16_t* pBlock, const int16_t* pWeightA,
                                                       const int16_t* pWeightB);
/* DC (position 0): x = x >> 5; AC: x = ((x >> 6) * quant * pWeights[i]) >> 5. */
ZELVC_API ZelStatus zeliQuantWeightBlockInv_DV100_16s_C1I(int16_t* pBlock, const int16_t* pWeights, int32_t quant);

/* ==== 2-4-8 transforms ====
 *
 * In place on one 8x8 block of 16-bit values in raster order. In the coefficient domain rows 0..3 hold the
 * coefficients of the line-pair sums and rows 4..7 those of the pair differences; in the sample domain row k
 * is line k. Both are fixed-point (IEC 61834-2 2-4-8 DCT) with 32-bit intermediate sums, intermediate values
 * wrapping to 16 bits between stages: the forward transform pairs the lines (sums and differences, a 4-point
 * stage with tan(pi/8) = 27146 / 65536) and then transforms rows (8-point, 2^16 fixed point); the inverse
 * transforms rows (8-point, 2^14), then each half vertically (4-point, 2^17) and recombines the pairs.
 * A DC of 64 alone gives 8 in every sample.
 * Statuses: StatusNullPointer if pBlock is null (block unchanged); else StatusOk. */
ZELVC_API ZelStatus zeliDCT2x4x8Frw_16s_C1I(int16_t* pBlock);
ZELVC_API ZelStatus zeliDCT2x4x8Inv_16s_C1I(int16_t* pBlock);
/* The inverse, then the 4x4 means of its 2x2 cells (sums truncated toward zero) in elements 0..15 (element
 * 4 r + c); elements 16..63 keep the inverse's samples of rows 2..7. */
ZELVC_API ZelStatus zeliDCT8x4x2To4x4Inv_DV_16s_C1I(int16_t* pBlock);

/* ==== Conversion of decoded macroblocks to packed 4:2:2 ====
 *
 * Blocks are 64 signed 16-bit values (sample - 128, raster order), a macroblock's blocks in consecutive slots
 * of 64 values: 4:1:1 and 4:2:0 Y0 Y1 Y2 Y3 Cr Cb; 4:2:2 left luma in slot 0, right luma in slot 2, Cr in 4,
 * Cb in 5 (slots 1 and 3 unread); DV100 Y0 Y1 Y2 Y3 Cr0 Cr1 Cb0 Cb1. Reduced blocks (the 16x4x5MB, 8x8MB,
 * 8x8x5MB and 8x4x5MB forms, as zeliDCT8x4x2To4x4Inv_DV_16s_C1I leaves them) hold a 4x4 block in elements
 * 0..15 of each slot (4 r + c); elements 16..63 are unread.
 * pMbBlocks: five pointers at slot 0 of each macroblock; pMbDest: five pointers at the top-left byte of each
 * macroblock's area; pBlocks, pDest: the same for one macroblock. destStep is the byte distance between
 * picture rows (any value). The packed picture holds a pixel pair 2j, 2j + 1 in bytes 4j..4j + 3 as
 * Y(2j) Cb(j) Y(2j + 1) Cr(j); each byte is min(max(v + 128, 0), 255) of its value v. A mean of n values is
 * their exact sum divided by n, rounded toward zero. Exactly the areas' bytes are written.
 *
 * Macroblocks are converted in order. In the forms below marked "ends", a null pMbBlocks entry ends the call
 * with StatusOk and the later macroblocks untouched; in those marked "skips", a null pMbDest entry leaves its
 * macroblock untouched; any other null entry returns StatusNullPointer with the earlier macroblocks written.
 * Statuses: StatusNullPointer if the source argument, or else the destination argument, is null (nothing
 * written), or for a null entry as above; else StatusOk. */

/* 4:1:1, 32x8 pixels per macroblock, ends. Chroma column k lands on pair 2k; pair 2k + 1 takes the mean of
 * columns k and k + 1, and pair 15 repeats column 7. */
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                             int32_t destStep);
/* 4:1:1 right-edge macroblock, 16x16 pixels, Y0 Y1 over Y2 Y3; chroma row r gives pixel row r from columns
 * 0..3 and pixel row r + 8 from columns 4..7, each spread over 8 pairs as above (pair 7 repeating column 3 or
 * 7). */
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest, int32_t destStep);
/* 4:1:1 from reduced blocks: 16x4 pixels per macroblock (ends), or the right-edge macroblock at 8x8; every
 * value is one element, each chroma column filling two pairs. */
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                   uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest,
                                                                int32_t destStep);
/* 4:1:1 reduced by 2 (16x4 pixels per macroblock), by 4 (8x2) and by 8 (4x1, one row, no step). Luma is the
 * mean of 2x2 or 4x4 elements; chroma the mean of 2 rows of one column, or of 4 rows of 2 columns. The
 * eighth takes element 0 of each block: Y0 Cb Y1 Cr Y2 Cb Y3 Cr. By 2 and 4: ends; by 8: skips. */
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest);
/* The right-edge macroblock reduced by 2 (8x8 pixels), 4 (4x4) and 8 (2x2); chroma of the upper half from
 * columns 0..3, of the lower half from columns 4..7, as the means above (by 8: element 0 of each block). */
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest,
                                                                       int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest,
                                                                       int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(const int16_t* pBlocks, uint8_t* pDest,
                                                                       int32_t destStep);

/* 4:2:0, 16x16 pixels per macroblock, Y0 Y1 over Y2 Y3. Pixel rows 4k and 4k + 2 take chroma row 2k, rows
 * 4k + 1 and 4k + 3 chroma row 2k + 1. From reduced blocks: 8x8 pixels, rows 2k and 2k + 1 taking chroma row
 * k. */
ZELVC_API ZelStatus zeliYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                             int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                  uint8_t* const* pMbDest, int32_t destStep);
/* 4:2:0 reduced by 2 (8x8 pixels), 4 (4x4) and 8 (2x2). Luma is the mean of 2x2 or 4x4 elements; chroma of
 * 2x2 elements (rows 2k and 2k + 1 sharing it) or of 2 rows by 4 columns; by 8, element 0 of each block. */
ZELVC_API ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);

/* 4:2:2, 16x8 pixels per macroblock; from reduced blocks 8x4. Reduced by 2 (8x4), 4 (4x2) and 8 (2x1, one row,
 * no step): luma and chroma are means of 2x2 or 4x4 elements; by 8, element 0 of slot 0, Cb, slot 2, Cr. */
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks, uint8_t* const* pMbDest,
                                                             int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                  uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest, int32_t destStep);
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pMbBlocks,
                                                                      uint8_t* const* pMbDest);

/* DV100: the five macroblocks of a segment as the decoder leaves them (pSegmentBlocks, 40 slots, macroblock m in
 * slots 8m..8m + 7), written as ten halves of 16x8 pixels: half 2m is Y0 Y1 with Cr0 Cb0, half 2m + 1 is Y2 Y3
 * with Cr1 Cb1, each at its own pHalfDest entry. */
ZELVC_API ZelStatus zeliYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(const int16_t* pSegmentBlocks,
                                                                            uint8_t* const* pHalfDest,
                                                                            int32_t destStep);

#ifdef __cplusplus
}
#endif

#endif
