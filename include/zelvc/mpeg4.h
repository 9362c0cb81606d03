/* MPEG-4 Part 2, H.263 and H.261: coefficient coding, quantisation, prediction, sprite warping, filters and resampling.
 */
#ifndef ZELVC_MPEG4_H
#define ZELVC_MPEG4_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Coefficient coding and quantisation ==== */

/* ---- Conventions of the coefficient coders and quantisers ----
 *
 * A block is 64 signed 16-bit values of one 8x8 block in raster order (row x 8 + column). The coders walk scan
 * positions 0..63; position k stands for block entry scan[k] of the chosen scan, or for entry k itself when the
 * operation is told to use no scan (the values are then stored or taken in scan order). A last index is a scan
 * position, -1 when nothing was decoded.
 *
 * Byte bitstreams: *ppStream points to the byte that holds the next bit and *pBitPos (0..7) counts the bits of
 * that byte already used, from its most significant end. A forward reader leaves the position after the last
 * bit it consumed. It may read up to 4 bytes past the byte that holds that bit, and its first read covers the 4
 * bytes at *ppStream: keep 4 readable bytes after the coded data. A writer keeps the used bits of the current
 * byte, writes every later bit of each byte it touches, completes its last byte with zeros and leaves the
 * position after its last bit; no byte after that one is read or written, so calls in sequence produce one
 * contiguous bit string.
 *
 * Checks, in this order: null pointers (the stream pointer *ppStream included), StatusNullPointer; an offset
 * outside 0..7, StatusBadBitOffset; a record whose tag does not fit, StatusWrongRecord; the quantiser,
 * StatusBadQuant; an encoder's nonzero count, StatusOutOfRange. Nothing is read or written before they pass.
 * A decoder that meets an invalid code returns StatusBadCoefficientCode with the stream position unchanged
 * (unless stated otherwise), the block holding what it had stored and the last index at the last stored scan
 * position (its start value when none), or where stated at the position a run would have reached. */

/* Scan codes of the MPEG-4 decoders and of the H.263 decoders and encoders; other values mean no scan, except
 * where an operation says otherwise. */
enum { ZelMpeg4ScanZigzag = 0, ZelMpeg4ScanAltVert = 1, ZelMpeg4ScanAltHorz = 2 };
/* The scan code of the MPEG-4 encoders and the H.261 coders that takes the entries in order. */
enum { ZelScanNone = -1 };

/* ---- MPEG-4 Part 2 coefficient decoding ----
 *
 * One block of transform-coefficient codes (last, run, level) with the intra or inter variable-length codes and
 * their three escape modes, or with reversible codes when `reversible` is nonzero. The block is cleared first;
 * with dcCodedApart nonzero (intra) entry 0 keeps the caller's value and codes start at scan position 1.
 * scanType: intra 0 zigzag, 1 alternate vertical, 2 alternate horizontal, other no scan; inter 0 zigzag,
 * 1 alternate vertical, other no scan.
 * An escape mode 1 or 2 followed by the escape code, a fixed-length escape with a marker bit 0 or with level
 * -2048 (intra also 0), a reversible escape with a bad marker, level 0 or tail, or a run past position 63 is an
 * invalid code; for a run past 63 the last index is the position it reached (64 or more).
 * Consumes at most 64 codes of at most 30 bits (1920 bits, 241 bytes from the pointer), and reads up to 4 more. */
ZELVC_API ZelStatus zeliDecodeCoeffsIntra_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                      int32_t* pLastIndex, int32_t reversible, int32_t dcCodedApart,
                                                      int32_t scanType);
ZELVC_API ZelStatus zeliDecodeCoeffsInter_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                      int32_t* pLastIndex, int32_t reversible, int32_t scanType);

/* The intra DC differential: a dct_dc_size code (luminance when chromaBlock is 0, chrominance otherwise), the
 * differential of that many bits and, above size 8, a marker bit. Writes *pDcValue (-4095..4095).
 * StatusBadCoefficientCode: no size code (more than 10 zeros luminance, 11 chrominance), nothing written; a
 * marker bit 0, with *pDcValue already written. The position is then unchanged. Consumes at most 25 bits (4 bytes),
 * and reads up to 4 more. */
ZELVC_API ZelStatus zeliDecodeDCIntra_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pDcValue,
                                                  int32_t chromaBlock);

/* Reversible codes read backward, for data partitions decoded from their end. On entry the position names the
 * last bit of the block's codes (the sign bit of its final code); the reader takes that bit first and moves
 * towards lower addresses, reading up to 4 bytes before the first byte that holds a bit it consumes. On success
 * the position names the last bit of the code before the block's first code (the stopping code, with last 1,
 * belongs to the preceding block and is left unread), ready for the preceding block.
 * The values are stored in scan order (entry k holds scan position k; apply the inverse scan), shifted so that
 * the first code lands after the start (entry 1 with dcCodedApart, which keeps the caller's entry 0; else 0);
 * the last index is that of the final code.
 * StatusBadCoefficientCode: a bad code or escape, a final code with last 0, runs that pass the start; the last
 * index is then the entry the next value would have taken and the block holds the values unshifted.
 * Reads at most 65 codes of at most 30 bits (1950 bits, 245 bytes down from the pointer), and up to 4 bytes
 * below. */
ZELVC_API ZelStatus zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos,
                                                              int16_t* pBlock, int32_t* pLastIndex,
                                                              int32_t dcCodedApart);
ZELVC_API ZelStatus zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos,
                                                              int16_t* pBlock, int32_t* pLastIndex);

/* Decodes an inter block and dequantises it: the coefficients, last index and position of
 * zeliDecodeCoeffsInter_MPEG4_1u16s followed by zeliQuantInvInter_MPEG4_16s_C1I with lastIndex 63. scanType 1
 * alternate vertical, any other value zigzag. pSpecBuffer holds an inter inverse record ("SAMC") and qp lies in
 * 1..2^(sampleBits - 3) - 1. With reversible codes the record and qp are examined after decoding, so their
 * failures come with the position advanced and the block holding levels. On an invalid code the block holds the
 * coefficients so far, without mismatch control. */
ZELVC_API ZelStatus zeliReconstructCoeffsInter_MPEG4_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                           int32_t* pLastIndex, int32_t reversible, int32_t scanType,
                                                           const uint8_t* pSpecBuffer, int32_t qp);

/* ---- MPEG-4 Part 2 coefficient encoding ----
 *
 * Writes the levels of one block read through the scan, up to and including the nonzeroCount-th nonzero level,
 * which is marked last. Variable-length codes: a table code, else escape mode 1 (level - LMAX) where the run has
 * codes and the level is at most 2 LMAX, else mode 2 (run - RMAX - 1) where that has a code, else the 30-bit
 * fixed-length mode 3 (levels -2047..2047, written as 12-bit two's complement). Reversible codes (reversible
 * nonzero): a table code, else the 30-bit escape (magnitudes up to 2047, written in 11 bits).
 * scanType: 1 alternate vertical, 2 alternate horizontal (intra only), -1 none, other zigzag. With dcCodedApart
 * nonzero the walk starts at scan position 1 and nonzeroCount counts only the AC levels.
 * A block with fewer nonzero levels than nonzeroCount is coded completely, its last nonzero level marked last;
 * one with none writes nothing and returns StatusOutOfRange. nonzeroCount outside 1..64 (1..63 with
 * dcCodedApart) is StatusOutOfRange. Writes at most 64 codes of at most 30 bits (1920 bits, 241 bytes from the
 * pointer). */
ZELVC_API ZelStatus zeliEncodeCoeffsIntra_MPEG4_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                      int32_t nonzeroCount, int32_t reversible, int32_t dcCodedApart,
                                                      int32_t scanType);
ZELVC_API ZelStatus zeliEncodeCoeffsInter_MPEG4_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                      int32_t nonzeroCount, int32_t reversible, int32_t scanType);

/* The intra DC differential: its size code (chrominance when chromaBlock is exactly 1, else luminance), its low
 * size bits (of dcValue - 1 when negative) and above size 8 a marker bit 1. Values beyond -4095..4095 are coded
 * as the nearer end of that range. Writes at most 25 bits (4 bytes). */
ZELVC_API ZelStatus zeliEncodeDCIntra_MPEG4_16s1u(int16_t dcValue, uint8_t** ppStream, int32_t* pBitPos,
                                                  int32_t chromaBlock);

/* ---- MPEG-4 quantiser records ----
 *
 * A record lies at the first 16-byte boundary at or after pSpecBuffer, in a caller buffer of the size the size
 * query gives (the record plus 16 bytes); the operations that take pSpecBuffer find it there. Fields are
 * little-endian; the tag is four characters in memory order. A record holds no pointer: a copy works only at
 * the same offset from a 16-byte boundary. Weights are per block entry in raster order.
 * Quantiser bound: qp in 1..2^(sampleBits - 3) - 1; inverse quantisation results lie in
 * -2^(sampleBits + 3)..2^(sampleBits + 3) - 1 (-2048..2047 for 8 bits). */
typedef struct Mpeg4QuantRecord {
  uint16_t weight[64];     /* W >> 1 when sampleBits < 9, else W */
  uint32_t reciprocal[64]; /* 65536 / W + 1, when sampleBits < 9 */
  int32_t sampleBits;
  int32_t matrixGiven; /* 0: no matrix, the H.263 method */
  char tag[4];         /* "UAMC" inter, "TAMC" intra */
} Mpeg4QuantRecord;    /* 396 bytes */

typedef struct Mpeg4QuantInvRecord {
  uint16_t weight[64]; /* W */
  int32_t sampleBits;  /* 4..12 */
  int32_t matrixGiven;
  char tag[4];         /* "SAMC" inter, "RAMC" intra */
} Mpeg4QuantInvRecord; /* 140 bytes */

/* Write the buffer size: 412 for the forward records, 156 for the inverse ones. StatusNullPointer, StatusOk. */
ZELVC_API ZelStatus zeliQuantInterGetSize_MPEG4(int32_t* pSize);
ZELVC_API ZelStatus zeliQuantIntraGetSize_MPEG4(int32_t* pSize);
ZELVC_API ZelStatus zeliQuantInvInterGetSize_MPEG4(int32_t* pSize);
ZELVC_API ZelStatus zeliQuantInvIntraGetSize_MPEG4(int32_t* pSize);

/* Fill a record from 64 weights (1..255), or with no matrix when pWeights is null. The forward fillers accept
 * any sampleBits (their users then reject every qp outside 4..12); the inverse fillers return StatusOutOfRange
 * for sampleBits outside 4..12, with nothing written. A zero weight gives StatusBadQuant: the entries before it
 * are written and the tag is cleared, so that no operation accepts the record. Reads 64 bytes, writes only
 * the record. */
ZELVC_API ZelStatus zeliQuantInterInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits);
ZELVC_API ZelStatus zeliQuantIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits);
ZELVC_API ZelStatus zeliQuantInvInterInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits);
ZELVC_API ZelStatus zeliQuantInvIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits);

/* ---- MPEG-4 quantisation ----
 *
 * Quantises the 64 coefficients (magnitudes up to 2047) in place with a forward record and writes the number of
 * nonzero levels (the intra DC included). With a matrix, t = 16|c| / W rounded, then |l| = t / (2 qp) (intra:
 * (t + (3 qp + 2) / 4) / (2 qp)), at most 2047; without, the H.263 method: inter (|c| - qp / 2) / (2 qp), intra
 * |c| / (2 qp). For 8 bits per sample or fewer the divisions are the record's and 65536 / (2 qp) + 1 fixed-point
 * reciprocals, whose rounding is part of the result; above 8 bits they are exact. The intra DC level is
 * (|d| + s / 2) / s with the sign of d, s the DC scaler of qp (luminance when chromaBlock is 0), at most 2047.
 * StatusWrongRecord: the tag is not "UAMC" (inter) or "TAMC" (intra); StatusBadQuant: qp outside the bound, or
 * the record's sampleBits outside 4..12. */
ZELVC_API ZelStatus zeliQuantInter_MPEG4_16s_C1I(int16_t* pBlock, const uint8_t* pSpecBuffer, int32_t qp,
                                                 int32_t* pNonzeroCount);
ZELVC_API ZelStatus zeliQuantIntra_MPEG4_16s_C1I(int16_t* pBlock, const uint8_t* pSpecBuffer, int32_t qp,
                                                 int32_t* pNonzeroCount, int32_t chromaBlock);

/* Inverse quantisation in place with an inverse record, of entries 0 up to the end of the group of four that
 * holds entry lastIndex (63 and above: all; negative: none; later entries are expected to be 0 and are left
 * alone). With a matrix: inter F = (2 l + sgn l) W qp / 16, intra AC F = l W qp / 8, truncated towards zero;
 * without: F = 2 qp l + sgn(l) qp' (qp' = qp, or qp - 1 when qp is even); 0 stays 0; results clamped to the
 * record's range. With a matrix, mismatch control: when the sum of the results (intra with the DC) is even,
 * entry 63 changes by one (odd: down, even: up), whatever lastIndex is. The intra DC becomes the clamped
 * product of its level and the DC scaler of qp (luminance when chromaBlock is 0); with lastIndex below 1 only
 * the DC is reconstructed (and, with a matrix and an even DC, entry 63 is set to 1). Levels are expected within
 * -16383..16383. StatusWrongRecord: tag not "SAMC" (inter) or "RAMC" (intra); StatusBadQuant: qp outside the
 * bound. */
ZELVC_API ZelStatus zeliQuantInvInter_MPEG4_16s_C1I(int16_t* pBlock, int32_t lastIndex, const uint8_t* pSpecBuffer,
                                                    int32_t qp);
ZELVC_API ZelStatus zeliQuantInvIntra_MPEG4_16s_C1I(int16_t* pBlock, int32_t lastIndex, const uint8_t* pSpecBuffer,
                                                    int32_t qp, int32_t chromaBlock);

/* ---- H.263 coefficient decoding ----
 *
 * One block of TCOEF codes (last, run, level) with the 22-bit escape; with modifiedQuant (Annex T) an escaped
 * level -128 announces an 11-bit extended level (-1024..1023). The intra decoder uses the Annex I table when
 * advancedIntra is nonzero; otherwise codes start at scan position 1 and entry 0 keeps the caller's value (the DC
 * of zeliDecodeDCIntra_H263_1u16s), also on failure. Escape levels 0 (and -128 without modifiedQuant), windows
 * without a code and runs past position 63 are invalid. Consumes at most 64 codes of at most 33 bits with
 * modifiedQuant (2112 bits, 265 bytes from the pointer), 22 bits without (177 bytes), and reads up to 4 more. */
ZELVC_API ZelStatus zeliDecodeCoeffsInter_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                     int32_t* pLastIndex, int32_t modifiedQuant, int32_t scanType);
ZELVC_API ZelStatus zeliDecodeCoeffsIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                     int32_t* pLastIndex, int32_t advancedIntra, int32_t modifiedQuant,
                                                     int32_t scanType);
/* The 8-bit intra DC: code 255 gives 128, codes 0 and 128 are invalid (nothing written). On success the
 * pointer moves one byte on and the offset stays. Reads up to 4 bytes from the pointer. */
ZELVC_API ZelStatus zeliDecodeDCIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pDcValue);

/* Decode one block and reconstruct each level l as F = 2 qp l + sgn(l) qp' (qp' = qp, or qp - 1 for even qp),
 * clamped to -2048..2047 without modifiedQuant and kept as its low 16 bits with it; advanced intra blocks
 * F = 2 qp l, unclamped. qp 1..31, else StatusBadQuant. The intra form without advanced intra reads the 8-bit DC
 * first (codes 0 and 128: last index -1, StatusBadCoefficientCode, nothing written), moves the pointer one byte
 * on, decodes the AC codes only when acCoded is nonzero (else the last index is 0 and entries 1..63 are left
 * alone) and stores 8 x DC (1024 for code 255) in entry 0, also when the AC codes fail (the pointer then keeps
 * the one-byte advance). scanType matters only with advancedIntra: 1 alternate vertical, 2 alternate
 * horizontal, other zigzag; otherwise the scan is zigzag. */
ZELVC_API ZelStatus zeliReconstructCoeffsInter_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                          int32_t* pLastIndex, int32_t qp, int32_t modifiedQuant);
ZELVC_API ZelStatus zeliReconstructCoeffsIntra_H263_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                          int32_t* pLastIndex, int32_t acCoded, int32_t qp,
                                                          int32_t advancedIntra, int32_t scanType,
                                                          int32_t modifiedQuant);

/* ---- H.263 quantisation ----
 *
 * In place, qp 1..31 (else StatusBadQuant), with R = 65536 / (2 qp) + 1 as the fixed-point reciprocal
 * (x R) >> 16 whose rounding is part of the result; qp 1 halves. Forward inter |l| = (|c| - qp / 2) R >> 16,
 * intra AC |l| = |c| R >> 16; without modifiedQuant levels of qp below 8 are clamped to -127..127. The intra DC
 * level is (d + 4) >> 3, 0 becoming 1 and 255 becoming 254. Advanced intra: every entry
 * |l| = (|c| + 3 qp / 4) R >> 16, clamped to -127..127 without modifiedQuant. The count of nonzero levels
 * includes the intra DC. Coefficient magnitudes are expected up to 2047. */
ZELVC_API ZelStatus zeliQuantInter_H263_16s_C1I(int16_t* pBlock, int32_t qp, int32_t* pNonzeroCount,
                                                int32_t modifiedQuant);
ZELVC_API ZelStatus zeliQuantIntra_H263_16s_C1I(int16_t* pBlock, int32_t qp, int32_t* pNonzeroCount,
                                                int32_t advancedIntra, int32_t modifiedQuant);
/* Inverse, of entries 0 up to the end of the group of four that holds entry lastIndex (0..; 63 and above all),
 * lastIndex below 0 StatusOutOfRange: F = 2 qp l + sgn(l) qp', clamped to -2048..2047 without modifiedQuant;
 * the intra DC becomes 8 d. Advanced intra: every entry 2 qp l, unclamped. Results beyond 16 bits keep their
 * low 16 bits (levels beyond what valid streams carry). */
ZELVC_API ZelStatus zeliQuantInvInter_H263_16s_C1I(int16_t* pBlock, int32_t lastIndex, int32_t qp,
                                                   int32_t modifiedQuant);
ZELVC_API ZelStatus zeliQuantInvIntra_H263_16s_C1I(int16_t* pBlock, int32_t lastIndex, int32_t qp,
                                                   int32_t advancedIntra, int32_t modifiedQuant);

/* ---- H.263 coefficient encoding ----
 *
 * Writes the levels read through the scan up to and including the nonzeroCount-th nonzero one, marked last:
 * the table code where one exists, else the 22-bit escape with the low 8 bits of the level (levels -127..127);
 * with modifiedQuant, magnitudes of 128 and more escape to the extended level (-1024..1023). The intra form
 * without advancedIntra starts at scan position 1 (the DC goes apart); with it, at position 0 with the Annex I
 * table. A block with fewer nonzero levels than nonzeroCount is coded completely, its last one marked last;
 * one with none writes nothing and returns StatusOutOfRange; nonzeroCount outside 1..64 is StatusOutOfRange.
 * Writes at most 64 codes of at most 33 bits with modifiedQuant (265 bytes from the pointer), 22 bits without
 * (177 bytes). */
ZELVC_API ZelStatus zeliEncodeCoeffsInter_H263_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                     int32_t nonzeroCount, int32_t modifiedQuant, int32_t scanType);
ZELVC_API ZelStatus zeliEncodeCoeffsIntra_H263_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                     int32_t nonzeroCount, int32_t advancedIntra, int32_t modifiedQuant,
                                                     int32_t scanType);
/* The 8-bit intra DC code: 255 for 128, else the low 8 bits of dcValue (1..254 expected). Writes 8 bits (2 bytes
 * at most). */
ZELVC_API ZelStatus zeliEncodeDCIntra_H263_16s1u(int16_t dcValue, uint8_t** ppStream, int32_t* pBitPos);

/* ---- H.261 coefficient decoding and reconstruction ----
 *
 * One block of TCOEFF codes ended by the end of block, with the 20-bit escape (levels 0 and -128 invalid); an
 * inter block may open with "1s" (run 0, level 1). Intra blocks first read the 8-bit DC (codes 0 and 128
 * invalid: last index -1, block and position untouched; 255 stands for 128) and move the pointer one byte on;
 * their codes start at scan position 1. The decoders store levels (the intra DC code as its value, also when
 * the AC codes fail, the pointer then keeping the one-byte advance), through the zigzag scan or, with scanType
 * -1, in scan order. The reconstructions use the zigzag scan, store F = 2 qp l + sgn(l) qp' clamped to
 * -2048..2047 (qp 1..31, else StatusBadQuant) and 8 x DC (1024 for code 255); on failure their position is
 * unchanged. Consumes at most 64 x 20 + 2 bits (inter; intra 8 + 63 x 20 + 2), 162 bytes from the pointer, and
 * reads up to 4 more. */
ZELVC_API ZelStatus zeliDecodeCoeffsInter_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                     int32_t* pLastIndex, int32_t scanType);
ZELVC_API ZelStatus zeliDecodeCoeffsIntra_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                     int32_t* pLastIndex, int32_t scanType);
ZELVC_API ZelStatus zeliReconstructCoeffsInter_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                          int32_t* pLastIndex, int32_t qp);
ZELVC_API ZelStatus zeliReconstructCoeffsIntra_H261_1u16s(const uint8_t** ppStream, int32_t* pBitPos, int16_t* pBlock,
                                                          int32_t* pLastIndex, int32_t qp);

/* ---- H.261 coefficient encoding ----
 *
 * Writes the block through the zigzag scan (scanType -1: in order) up to the nonzeroCount-th nonzero value (the
 * intra DC counts as one), then the end of block. The inter block's entry 0 uses "1s" for magnitude 1; the
 * intra block opens with its 8-bit DC code (255 for 128, else the low 8 bits). Pairs outside the encoder's
 * code set, which leaves (run 1, level 6), (run 1, level 7) and (run 2, level 5) to the escape, take the 20-bit
 * escape with the low 8 bits of the level (levels -127..127). A block with fewer nonzero values is coded
 * completely. nonzeroCount outside 1..64: StatusOutOfRange. Writes at most 64 x 20 + 2 bits (inter; intra 8 +
 * 63 x 20 + 2), 162 bytes from the pointer. */
ZELVC_API ZelStatus zeliEncodeCoeffsInter_H261_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                     int32_t nonzeroCount, int32_t scanType);
ZELVC_API ZelStatus zeliEncodeCoeffsIntra_H261_16s1u(const int16_t* pBlock, uint8_t** ppStream, int32_t* pBitPos,
                                                     int32_t nonzeroCount, int32_t scanType);

/* ==== Prediction, sprite warping, filters and resampling ==== */

#ifdef __cplusplus
}
#endif

#endif
