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

/* Unless an operation says otherwise: samples are unsigned 8-bit, steps are in bytes (any sign), each
 * operation reads exactly the area it states and writes only its destination samples (never the bytes between
 * rows), and source and destination must not overlap. No picture edge is replicated: the caller provides every
 * sample listed as read. */

/* ---- MPEG-4 quarter-sample block copies ----
 *
 * The prediction of a 16x16, 16x8 (16 wide, 8 tall) or 8x8 block at a quarter-sample position (ISO/IEC
 * 14496-2 7.6.2.2). pSource is the reference sample at the integer part of the vector; qpPosition holds the
 * horizontal fraction fx in bits 0-1 and the vertical fraction fy in bits 2-3 (a vector (mvx, mvy) in quarter
 * samples gives (mvx & 3) + 4 * (mvy & 3), and pSource at (mvx >> 2, mvy >> 2)); higher bits are ignored.
 * Bit 0 of roundMode is the MPEG-4 rounding control r, higher bits are ignored.
 *
 * Fraction 2 is the half-sample value of the 8-tap filter
 *   F = clamp((-a[-3] + 3 a[-2] - 6 a[-1] + 20 a[0] + 20 a[1] - 6 a[2] + 3 a[3] - a[4] + 16 - r) >> 5, 0, 255);
 * fractions 1 and 3 average it with the full sample on their side, (F + a + 1 - r) >> 1. Horizontal filtering
 * comes first; with both fractions nonzero, the vertical filter and its averaging work on the horizontally
 * processed rows. Samples the filter needs beyond the block are mirrored: columns -1, -2, -3 take columns 0, 1,
 * 2 and columns W + 1, W + 2, W + 3 take W, W - 1, W - 2 (rows likewise with H).
 *
 * Reads columns 0..W - 1 (0..W when fx is nonzero) of rows 0..H - 1 (0..H when fy is nonzero); writes the
 * W x H destination block. Statuses: StatusNullPointer if pSource, then pDest, is null; else StatusOk. */
ZELVC_API ZelStatus zeliCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                 int32_t destStep, int32_t qpPosition, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                int32_t destStep, int32_t qpPosition, int32_t roundMode);
ZELVC_API ZelStatus zeliCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                               int32_t destStep, int32_t qpPosition, int32_t roundMode);

/* ---- Overlapped block motion compensation (H.263 Annex F) ----
 *
 * The 8x8 or 16x16 luminance block at pDest predicted as (Wc Pc + Wlr Plr + Wab Pab + 4) >> 3 with the weights
 * of H.263 Annex F (the 16x16 forms take the 8x8 weight of (x / 2, y / 2)): Pc with pVecCurrent, Plr with
 * pVecLeft for the left half and pVecRight for the right half, Pab with pVecAbove for the upper half and
 * pVecBelow for the lower half. pSource is the reference sample co-located with the block's top-left sample;
 * each vector applies relative to it. The HP forms take half-sample vectors (integer part v >> 1, bit 0 the half
 * position) and predict each part with the half-sample copies' rules; the QP form takes quarter-sample vectors
 * and predicts every vector's whole 8x8 block as zeliCopy8x8QP_MPEG4_8u_C1R does before taking its part. Bit 0
 * of roundMode rounds the interpolation (1 rounds halves down); the final +4 is fixed.
 * Reads, for each vector, the part it predicts (QP: the whole 8x8 block) at its position, one column more for
 * a horizontal fraction and one row more for a vertical one; writes the block.
 * Statuses: StatusNullPointer if pSource, pDest or a vector pointer (in argument order) is null; StatusOk. */
ZELVC_API ZelStatus zeliOBMC8x8HP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                               int32_t destStep, const MotionVector* pVecCurrent,
                                               const MotionVector* pVecLeft, const MotionVector* pVecRight,
                                               const MotionVector* pVecAbove, const MotionVector* pVecBelow,
                                               int32_t roundMode);
ZELVC_API ZelStatus zeliOBMC16x16HP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                                 int32_t destStep, const MotionVector* pVecCurrent,
                                                 const MotionVector* pVecLeft, const MotionVector* pVecRight,
                                                 const MotionVector* pVecAbove, const MotionVector* pVecBelow,
                                                 int32_t roundMode);
ZELVC_API ZelStatus zeliOBMC8x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                               int32_t destStep, const MotionVector* pVecCurrent,
                                               const MotionVector* pVecLeft, const MotionVector* pVecRight,
                                               const MotionVector* pVecAbove, const MotionVector* pVecBelow,
                                               int32_t roundMode);

/* ---- H.263 PB-frame backward prediction (Annex G) ----
 *
 * For each sample of the regionSize region of the B block, B = (b + B) >> 1 (truncating), b being the backward
 * prediction at pSource with the half-sample position hpFlags & 3 (bit 0 horizontal, bit 1 vertical; higher bits
 * ignored), its halves rounded up as the half-sample copies round them. Reads the region of pSource, one column
 * more for a horizontal half and one row more for a vertical one; reads and writes the region of pBlock.
 * Statuses: StatusNullPointer if pSource, then pBlock, is null; StatusBadSize if the width, then the height, is
 * below 1; StatusOk. */
ZELVC_API ZelStatus zeliAddBackPredPB_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size regionSize,
                                                  uint8_t* pBlock, int32_t blockStep, int32_t hpFlags);

/* ---- MPEG-4 warping record: sprites and global motion compensation ----
 *
 * zeliWarpInit_MPEG4 turns the warping points of one picture (ISO/IEC 14496-2 7.8) into a record that the
 * warps, zeliCalcGlobalMV_MPEG4 and nothing else read. The record lies at the first 16-byte-aligned address
 * at or after the start of the caller's buffer, which zeliWarpGetSize_MPEG4 sizes (328 bytes, enough at any
 * alignment). Its 78 32-bit words are laid out below; positions are in sixteenth samples unless a field says
 * otherwise. Fields not written for a number of points keep what the buffer held. The record holds no
 * pointer; several warps may read one record at once. */
typedef struct Mpeg4WarpRecord {
  int32_t rowStepXPair[2];    /* words 0, 1: rowStepX twice */
  int32_t rowStepYPair[2];    /* words 2, 3: rowStepY twice */
  int32_t columnPairStepX[2]; /* words 4, 5: 2 x columnStepX twice */
  int32_t columnPairStepY[2]; /* words 6, 7 */
  int32_t columnOffsetX[2];   /* words 8, 9: 0, columnStepX */
  int32_t columnOffsetY[2];   /* words 10, 11: 0, columnStepY */
  int32_t roundingFlag;       /* word 12: 1 when GMC with a nonzero rounding type, 1..4 points */
  int32_t quarterSample;      /* word 13: 1 for quarter-sample motion vectors, 1..4 points */
  int32_t numPoints;          /* word 14 */
  int32_t accuracy;           /* word 15: 0..3, the warp resolves 1 / 2^(accuracy + 1) sample */
  int32_t spriteKind;         /* word 16: the caller's value, 1 a static sprite */
  int32_t minVector;          /* word 17: -(16 << fcode) */
  int32_t maxVector;          /* word 18: (16 << fcode) - 1 */
  Rect spriteRect;            /* words 19..22 */
  Rect chromaSpriteRect;      /* words 23..26: x / 2, y / 2 (toward zero), (width + 1) >> 1, (height + 1) >> 1 */
  int32_t vopX, vopY;         /* words 27, 28: the reference point i0, j0 */
  int32_t p0[2];              /* words 29, 30: first reference point, 1..3 points */
  int32_t p1[2];              /* words 31, 32: 2, 3 points */
  int32_t p2[2];              /* words 33, 34: 3 points */
  int32_t reserved35[2];      /* words 35, 36: never written */
  int32_t v1[2];              /* words 37, 38: first virtual point, 2, 3 points */
  int32_t v2[2];              /* words 39, 40: 3 points */
  int32_t chromaP0[2];        /* words 41, 42: chroma reference point in sixteenth chroma samples, 1..3 */
  int32_t virtualWidth;       /* word 43: W', the power of two not below the VOP width, 2, 3 points */
  int32_t virtualHeight;      /* word 44: H', 3 points */
  int32_t log2VirtualWidth;   /* word 45 */
  int32_t log2VirtualHeight;  /* word 46 */
  int32_t sampleRounding;     /* word 47: 128 - (roundingFlag << (3 - accuracy)), 1..4 points */
  int32_t virtualSize;        /* word 48: the larger of W' and H' as chosen for the increments */
  int32_t reserved49;         /* word 49: never written */
  double a, b, c, d, e, f, g, h, D, DWH; /* words 50..69: perspective coefficients, 4 points */
  uint8_t tag[4];                        /* word 70: "QAMC" */
  int32_t macroblockColumnSum;           /* word 71: 1920 << (accuracy + 1), 2, 3 points */
  int32_t affineRounding;                /* word 72: 2^(affineShift - 1), 0 when affineShift is 0 */
  int32_t rowStepX;                      /* word 73 */
  int32_t rowStepY;                      /* word 74 */
  int32_t columnStepX;                   /* word 75 */
  int32_t columnStepY;                   /* word 76 */
  int32_t affineShift;                   /* word 77 */
} Mpeg4WarpRecord;

enum { ZelSpriteStatic = 1, ZelWarpBufferSize = 328 };

/* Stores ZelWarpBufferSize in *pSize. Statuses: StatusNullPointer, StatusOk. */
ZELVC_API ZelStatus zeliWarpGetSize_MPEG4(int32_t* pSize);

/* Fills the record in pSpecBuffer (at least ZelWarpBufferSize bytes) for numPoints (0..4) warping points
 * whose codes pDu[n], pDv[n] are in half samples. spriteKind ZelSpriteStatic is a static sprite (the only kind
 * allowed four points), any other value global motion compensation; accuracy 0..3 (half to sixteenth
 * sample); roundingType the picture's rounding control (used for GMC only); quarterSample nonzero for
 * quarter-sample vectors; fcode 1..7, the range zeliCalcGlobalMV_MPEG4 clamps to. pSpriteRect is the area the
 * reference planes hold, pVopRect the picture being predicted (its x, y are the reference point), both in
 * luma samples. Integer arithmetic wraps at 32 bits, except the perspective terms g, h and D, which are
 * formed exactly in 64 bits before they become doubles.
 * Statuses, in this order, with the buffer untouched: StatusNullPointer if pSpecBuffer, pSpriteRect or
 * pVopRect is null; StatusOutOfRange if numPoints is outside 0..4 or is 4 for another kind than a static
 * sprite, accuracy is outside 0..3 or fcode outside 1..7; StatusBadSize if a width or height of the sprite,
 * then of the VOP, rectangle is below 1, or the VOP's is above 2^30; StatusNullPointer if numPoints is
 * nonzero and pDu or pDv is null (pDu and pDv are not read for 0 points). Else StatusOk. */
ZELVC_API ZelStatus zeliWarpInit_MPEG4(uint8_t* pSpecBuffer, const int32_t* pDu, const int32_t* pDv, int32_t numPoints,
                                       int32_t spriteKind, int32_t accuracy, int32_t roundingType,
                                       int32_t quarterSample, int32_t fcode, const Rect* pSpriteRect,
                                       const Rect* pVopRect);

/* ---- MPEG-4 sprite warping and global motion ----
 *
 * zeliWarpLuma_MPEG4_8u_C1R predicts the luma block pBlockRect (position in the coordinates of the record's
 * rectangles, and size; any size, nothing is written below 1) from the reference plane, whose sample at
 * (sprite x, sprite y) is pSource; zeliWarpChroma_MPEG4_8u_P2R predicts the Cb and Cr blocks of the chroma
 * rectangle pBlockRect (chroma coordinates) from the two chroma planes, each holding the record's chroma sprite
 * rectangle. The record (zeliWarpInit_MPEG4) gives the mapping: 0 points copy the block from the same place,
 * 1 point translates it, 2 or 3 points map it affinely (in wrapping 32-bit integers, rounded to the warp's
 * accuracy, halves up) and 4 points by perspective (in doubles, evaluated incrementally in a fixed order so that
 * every build gives the same bits; halves away from zero).
 *
 * Each sample takes, at its position (X + fx / 16, Y + fy / 16) relative to the sprite, the bilinear value
 *   ((16 - fx)(16 - fy) p00 + fx (16 - fy) p01 + (16 - fx) fy p10 + fx fy p11 + R) >> 8
 * with R the record's sampleRounding and each of the four samples read at its coordinates clamped to the sprite:
 * nothing outside the sprite rectangle is read, whatever the record and the block. A perspective denominator of
 * 0, or a position beyond 32 bits, gives the sample at the nearest edge on that side (a position that is not a
 * number, the top or left edge). Blocks of 16x16 luma or 8x8 chroma at full- or half-sample positions inside
 * the sprite are copied with the half-sample copies, with the same values.
 * Statuses: StatusNullPointer if pSpecBuffer, a source or destination (luma; chroma: Cb source, Cb
 * destination, Cr source, Cr destination) or pBlockRect is null; StatusWrongRecord if the buffer holds no
 * warping record; else StatusOk, also for a record with another number of points, which writes nothing. */
ZELVC_API ZelStatus zeliWarpLuma_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                              int32_t destStep, const Rect* pBlockRect, const uint8_t* pSpecBuffer);
ZELVC_API ZelStatus zeliWarpChroma_MPEG4_8u_P2R(const uint8_t* pSourceCb, int32_t sourceStepCb,
                                                const uint8_t* pSourceCr, int32_t sourceStepCr, uint8_t* pDestCb,
                                                int32_t destStepCb, uint8_t* pDestCr, int32_t destStepCr,
                                                const Rect* pBlockRect, const uint8_t* pSpecBuffer);

/* The vector a GMC macroblock contributes to motion-vector prediction: the mean displacement of its 256 luma
 * samples, the top-left one at (mbX, mbY), in half samples (quarter samples with the record's quarterSample
 * flag), rounded to nearest with halves away from zero and clamped to minVector..maxVector of the record. 0
 * points give (0, 0); 1 point the first point's displacement.
 * Statuses: StatusNullPointer if pSpecBuffer or pVector is null; StatusWrongRecord if the buffer holds no
 * warping record or one of 4 points, which lacks the affine words; else StatusOk. */
ZELVC_API ZelStatus zeliCalcGlobalMV_MPEG4(int32_t mbX, int32_t mbY, MotionVector* pVector, const uint8_t* pSpecBuffer);

/* The MPEG-4 sprite brightness change of factor percent (-112..1648), in place on width x height samples:
 * with F = (factor * 1024 + (factor < 0 ? -50 : 50)) / 100 + 1024 (division toward zero), each sample becomes
 * clamp((p * F + 520) >> 10, 0, 255). A width or height below 1 changes nothing; factor 0 changes nothing.
 * Statuses: StatusNullPointer; StatusOutOfRange for a factor outside -112..1648; StatusOk. */
ZELVC_API ZelStatus zeliChangeSpriteBrightness_MPEG4_8u_C1IR(uint8_t* pSprite, int32_t spriteStep, int32_t width,
                                                             int32_t height, int32_t factor);

/* ---- H.261 loop filter and H.263 edge filters ----
 *
 * Edge filters work in place on pEdge, the first sample after the edge (horizontal edge: the leftmost sample
 * of the row below it; vertical edge: the top sample of the column right of it), step being the distance
 * between rows. Across the edge the samples are s0, s1 | s2, s3: rows (columns) -2, -1, 0, 1 from pEdge. All
 * values are computed from the samples as they were before the call.
 *
 * The H.261 loop filter writes the 8x8 block pSource, smoothed by the separable (1 2 1) / 4 filter, to pDest:
 * interior samples by (1 2 1, 2 4 2, 1 2 1) / 16 rounded, edge samples by (1 2 1) / 4 along their edge, corners
 * unchanged. pDest may be pSource itself. Statuses: StatusNullPointer if pSource, then pDest, is null;
 * StatusOk. */
ZELVC_API ZelStatus zeliFilter8x8_H261_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest,
                                              int32_t destStep);

/* The H.263 block-boundary filter along 16 positions: s1' = (3 s1 + s2 + 2) >> 2, s2' = (s1 + 3 s2 + 2) >> 2.
 * Reads and writes s1 and s2 only. Statuses: StatusNullPointer, StatusOk. */
ZELVC_API ZelStatus zeliFilterBlockBoundaryHorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step);
ZELVC_API ZelStatus zeliFilterBlockBoundaryVerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step);

/* The H.263 Annex J deblocking filter over s0..s3: d = (s0 - 4 s1 + 4 s2 - s3) / 8 (toward zero); the 8x8
 * forms (8 positions) limit it by the strength S of Annex J for quantiser qp (1..31),
 * d1 = sign(d) max(0, |d| - max(0, 2 (|d| - S))); the 16x16 forms (16 positions) take d1 = d. Then
 * s1' = clamp(s1 + d1), s2' = clamp(s2 - d1), d2 = clamp((s0 - s3) / 4, -(|d1| >> 1), |d1| >> 1),
 * s0' = s0 - d2, s3' = s3 + d2.
 * Statuses: StatusNullPointer; for the 8x8 forms StatusBadQuant if qp is outside 1..31; StatusOk. */
ZELVC_API ZelStatus zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp);
ZELVC_API ZelStatus zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp);
ZELVC_API ZelStatus zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step);
ZELVC_API ZelStatus zeliFilterDeblocking16x16VerEdge_H263_8u_C1IR(uint8_t* pEdge, int32_t step);

/* ---- MPEG-4 post-filters ----
 *
 * The deblocking post-filter (ISO/IEC 14496-2 F.3.1) across one 8-sample segment of an edge, in place: at each
 * of the 8 positions the samples s0..s9 across it are rows (columns) -5..4 from pEdge, addressed as the H.263
 * edge filters are. eqCount counts the i in 0..8 with |s(i) - s(i+1)| <= diffThreshold. Below countThreshold
 * the default mode corrects s4, s5 from the edge energies (a0 = rnd8(2 s3 - 5 s4 + 5 s5 - 2 s6), where
 * |a0| < qp), moving them toward each other by at most half their difference; otherwise, where s1..s8 span less
 * than 2 qp, the DC-offset mode writes s1..s8 as the (1 1 2 2 4 2 2 1 1) / 16 means of the span padded with s0
 * (if |s1 - s0| < qp, else s1) and s9 (if |s8 - s9| < qp, else s8). rnd8 rounds x / 8 halves away from zero.
 * Reads s0..s9, writes s1..s8 at most. Thresholds are not checked: a diffThreshold below 0 counts no pair, one
 * of 255 or more every pair; a countThreshold of 0 or less always takes the DC-offset mode, 10 or more never.
 * Statuses: StatusNullPointer; StatusBadQuant if qp is outside 1..31; StatusOk. */
ZELVC_API ZelStatus zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp,
                                                                 int32_t diffThreshold, int32_t countThreshold);
ZELVC_API ZelStatus zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(uint8_t* pEdge, int32_t step, int32_t qp,
                                                                 int32_t diffThreshold, int32_t countThreshold);

/* The deringing thresholds of a 4:2:0 macroblock (ISO/IEC 14496-2 F.3.2): pBlockThresholds receives six values
 * for the luma blocks top-left, top-right, bottom-left, bottom-right (of the 16x16 area at pSourceY), Cb and Cr
 * (8x8 each): (max + min + 1) >> 1 of each block. The luma ones are 0 when every luma block spans less than 16;
 * when the widest spans 64 or more, luma blocks spanning less than 32 take the widest one's (the first of equal
 * ones). Statuses: StatusNullPointer if pSourceY, pSourceCb, pSourceCr or pBlockThresholds is null; StatusOk. */
ZELVC_API ZelStatus zeliFilterDeringingThreshold_MPEG4_8u_P3R(const uint8_t* pSourceY, int32_t sourceStepY,
                                                              const uint8_t* pSourceCb, int32_t sourceStepCb,
                                                              const uint8_t* pSourceCr, int32_t sourceStepCr,
                                                              int32_t* pBlockThresholds);

/* Writes the 8x8 block pSource, deringed with threshold (normally its entry of the thresholds), to pDest: a
 * sample whose 3x3 neighbourhood lies wholly below, or wholly at or above, the threshold becomes its (1 2 1, 2 4
 * 2, 1 2 1) / 16 mean rounded, changed by at most qp >> 1; other samples are copied. Reads rows and columns -1..8
 * of pSource (qp 1 copies the block and reads only it). Statuses: StatusNullPointer if pSource, then pDest, is
 * null; StatusBadQuant if qp is outside 1..31; StatusOk. */
ZELVC_API ZelStatus zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep,
                                                              uint8_t* pDest, int32_t destStep, int32_t qp,
                                                              int32_t threshold);

/* ---- H.263 factor-2 resampling (Annex O) ----
 *
 * zeliUpsampleFour_H263_8u_C1R doubles the width x height region pSource (both even, at least 4) into
 * 2 width x 2 height samples at pDest: output (2i + a, 2j + b) lies a quarter sample from s[i][j] toward row
 * i' = i - 1 (a = 0) or i + 1 (a = 1) and column j' = j - 1 (b = 0) or j + 1 (b = 1), and is
 *   (9 s[i][j] + 3 s[i][j'] + 3 s[i'][j] + s[i'][j'] + 7 + (roundingControl & 1)) >> 4.
 * A neighbour outside the region is the nearest region sample when fillValue is negative, else fillValue (values
 * above 255 count as 255). Reads only the region.
 * Statuses: StatusNullPointer if pSource or pDest is null; StatusBadSize if the width, then the height, is odd
 * or below 4; StatusOk. */
ZELVC_API ZelStatus zeliUpsampleFour_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size, uint8_t* pDest,
                                                 int32_t destStep, int32_t roundingControl, int32_t fillValue);

/* Halves the region: width / 2 (rounded down) by (height + 1) / 2 outputs, each
 * (s[2i][2j] + s[2i][2j + 1] + s[2i + 1][2j] + s[2i + 1][2j + 1] + 1 + (roundingControl & 1)) >> 2. An odd width
 * leaves the last column unread; an odd height pairs the last row with itself, so nothing below the region is
 * read. Statuses: StatusNullPointer; StatusBadSize if the width or height is below 1; StatusOk. */
ZELVC_API ZelStatus zeliDownsampleFour_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size,
                                                   uint8_t* pDest, int32_t destStep, int32_t roundingControl);

/* Signed 16-bit blocks, steps in bytes. zeliUpsampleFour8x8_H263_16s_C1R doubles an 8x8 block to 16x16 with
 * the weights above and the edge samples repeated: (9 s + 3 t + 3 u + v + 8) / 16 in 32 bits, toward zero,
 * except the four corner outputs, which are the corner samples. zeliDownsampleFour16x16_H263_16s_C1R halves a
 * 16x16 block to 8x8: the sum of each 2x2 square plus 2, wrapped to 16 bits, shifted right by 2 (toward minus
 * infinity). Statuses: StatusNullPointer if pSource or pDest is null; StatusOk. */
ZELVC_API ZelStatus zeliUpsampleFour8x8_H263_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                     int32_t destStep);
ZELVC_API ZelStatus zeliDownsampleFour16x16_H263_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                                         int32_t destStep);

/* The interpolated reference of a width x height region (both even, at least 4), every sample outside it taken
 * from the nearest edge sample. ZelInterpolateBoth: 2 width x 2 height, as zeliUpsampleFour_H263_8u_C1R with
 * roundingControl 1 and edge replication. ZelInterpolateVertical: width x 2 height,
 * out[2i][j] = (3 s[i][j] + s[i - 1][j] + 2) >> 2 and out[2i + 1][j] = (3 s[i][j] + s[i + 1][j] + 2) >> 2. Any
 * other mode: 2 width x height, the same along rows. Reads only the region.
 * Statuses: StatusNullPointer if pSource or pDest is null; StatusBadSize; StatusOk. */
enum { ZelInterpolateVertical = 2, ZelInterpolateBoth = 3 };
ZELVC_API ZelStatus zeliSpatialInterpolation_H263_8u_C1R(const uint8_t* pSource, int32_t sourceStep, Size size,
                                                         uint8_t* pDest, int32_t destStep, int32_t interpolationMode);

/* ---- H.263 reference picture resampling (Annex P) ----
 *
 * Resamples the 4:2:0 reference (Y sourceSize, Cb and Cr half of it each way) into the destSize picture (Cb
 * and Cr half of it), both sizes even and at least 4 each way, warped by the eight parameters pWarpParams (in
 * half luma samples: the top-left corner's displacement x, y, then the differences for the top-right, the
 * bottom-left and the second-order one for the bottom-right corner). displacementAccuracy 0 interpolates the
 * positions to half samples, any other value to sixteenth samples; every sample is the bilinear blend of the
 * four reference samples around its position, plus (roundingControl & 1) before the final shift. The corner
 * displacements are extrapolated to the virtual (power-of-two) picture in 64-bit arithmetic, exact for any
 * size. Samples outside the reference take the fill colour: ZelFillGiven reads (Y, Cb, Cr) from pFillColour
 * (clamped to 0..255), ZelFillBlack is (16, 128, 128), ZelFillGrey (128, 128, 128); any other mode, or a given Y
 * below 0, takes the nearest edge sample in all three planes instead. Nothing outside the reference planes is
 * read, whatever the parameters; every result sample is written once.
 * Statuses, in this order: StatusNullPointer if a plane pointer or pWarpParams is null; StatusBadSize for the
 * source, then the destination size; StatusNullPointer for ZelFillGiven with a null pFillColour; StatusOk. */
enum { ZelFillGiven = 0, ZelFillBlack = 1, ZelFillGrey = 2 };
ZELVC_API ZelStatus zeliResample_H263_8u_P3R(const uint8_t* pSourceY, int32_t sourceStepY, Size sourceSize,
                                             const uint8_t* pSourceCb, int32_t sourceStepCb, const uint8_t* pSourceCr,
                                             int32_t sourceStepCr, uint8_t* pDestY, int32_t destStepY, Size destSize,
                                             uint8_t* pDestCb, int32_t destStepCb, uint8_t* pDestCr, int32_t destStepCr,
                                             const int16_t* pWarpParams, int32_t displacementAccuracy,
                                             int32_t roundingControl, int32_t fillMode, const int32_t* pFillColour);

#ifdef __cplusplus
}
#endif

#endif
