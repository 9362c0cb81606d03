// 8-bit H.264 4:2:0 chroma macroblock reconstruction: the residual of both planes, flat or with LevelScale,
// after an optional intra prediction.
#include <zelvc/h264_residual.h>

#include "h264/residual/reconstruct_walk.hpp"

namespace zel::h264 {
namespace {

using u8 = std::uint8_t;
using i16 = std::int16_t;
using Chroma = Plane<u8>;

constexpr Depth<u8> kDepth8{255};
// Bits 17 to 26 of cbp: two DC flags followed by eight block flags.
constexpr std::uint32_t kChromaBits = 0x7FE0000;
// Bit 17 is the U DC and bit 18 the V DC; bits 19 to 22 are the U blocks and 23 to 26 the V
// blocks.
constexpr int kDcBitU = 17, kBlockBitU = 19;

// The cast turns a negative QP into a huge value, so one comparison rejects both ends of the
// range: -1 becomes 4294967295.
bool QpAbove(std::int32_t qp, std::uint32_t limit) { return std::uint32_t(qp) > limit; }

// Takes the place of the DC values of a plane without a DC block, so that the block loops can read
// a DC for any block without a special case.
constexpr i16 kZeroDc[4] = {};

// Blocks are numbered in raster order within the 8x8 plane: 1 is at (4, 0), 2 at (0, 4) and 3 at
// (4, 4).
Chroma BlockOf(Chroma plane, int b) { return plane.At(4 * (b & 1), 4 * (b >> 1)); }

// The 2x2 DC transform of (c0, c1, c2, c3) times s: f = (a + b, a - b, d + e, d - e) s with a = c0 + c2,
// b = c1 + c3, d = c0 - c2, e = c1 - c3 formed by the arithmetic A, in 32-bit lanes. Each output is the sum of a
// pair of products, exact in 32 bits.
template <Arith A>
simd::Vec<std::int32_t, 4> ChromaDcTransform(const i16* v, i16 s) {
  using namespace simd;
  // Treating two coefficients as one 32-bit word lets a broadcast repeat the pair: first is (c0,
  // c1, c0, c1) and second is (c2, c3, c2, c3).
  const auto words = BitCast<std::uint32_t>(Load<4>(v));  // (c0, c1), (c2, c3)
  const Vec<i16, 4> first = BitCast<i16>(Broadcast<0>(words)), second = BitCast<i16>(Broadcast<1>(words));
  // Gives (a, b, a, b, d, e, d, e). The negative scale in every fourth lane then turns the second
  // sum of each half into a difference. For (10, 2, 4, 0) and s = 1, a = 14, b = 2, d = 6 and e =
  // 2, so the result is (16, 12, 8, 4).
  const Vec<i16, 8> pairs = Combine(Add<A>(first, second), Sub<A>(first, second));
  const Vec<i16, 8> scales{{s, s, s, i16(-s), s, s, s, i16(-s)}};
  return MulAddPairs(pairs, scales);
}

// The flat chroma DC (8.5.11.2): butterflies saturating to 16 bits, then (f s) >> 1 saturated.
void FlatChromaDc(i16* v, int qp) {
  simd::Store(v, simd::SaturateToInt16(ChromaDcTransform<Arith::Saturate16>(v, i16(FlatChromaDcScale(qp))) >> 1));
}

// The LevelScale chroma DC: sums wrapping in 16 bits, ((f LS[0]) << (QP / 6)) >> 5, low 16 bits.
void ScaledChromaDc(i16* v, std::int32_t ls0, int qp) {
  using namespace simd;
  // Only a, b, d and e wrap inside the transform; their pair sums are 32 bits wide, so the shifts
  // wrap these as well, 40000 becoming -25536.
  const auto f = (ChromaDcTransform<Arith::Wrap16>(v, 1) << 16) >> 16;  // the sums' low 16 bits
  // The left shift is done unsigned so that overflow wraps, the right shift signed so that
  // negative values keep their sign. With f = 16, LS[0] = 160 and QP 12 this is (2560 << 2) >> 5 =
  // 320.
  const auto scaled = BitCast<std::int32_t>(BitCast<std::uint32_t>(f * ls0) << (qp / 6)) >> 5;
  Store(v, Truncate<i16>(scaled));
}

ZelStatus CheckIntraMode(std::int32_t intraMode, std::uint8_t edgeFlags) {
  return CheckBlockMode(intraMode, edgeFlags, 2, 1);
}

// Predicts both planes with the same mode and neighbours. The left edge is given in two halves
// because the callers with separate top and bottom flags may have only one of them.
void PredictPlanes(u8* pU, u8* pV, std::int32_t step, int mode, bool hasTop, bool hasLeftUpper, bool hasLeftLower) {
  for (u8* plane : {pU, pV})
    PredictChroma<8>(Chroma::Bytes(plane, step), mode, hasTop, hasLeftUpper, hasLeftLower, 128, 255);
}

}  // namespace
}  // namespace zel::h264

using namespace zel;
using namespace zel::h264;

// Adds the residual to whatever the planes hold, which is how the intra forms reuse it after
// predicting. The coefficients are read in the order U DC, V DC, then the blocks, and *ppCoeffs
// moves on past what was consumed.
ZelStatus zeliReconstructChromaInterMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                      uint32_t cbp, int32_t qp) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 39)) return StatusOutOfRange;
  // Without chroma bits neither the planes nor *ppCoeffs change.
  if (!(cbp & kChromaBits)) return StatusOk;
  i16* at = *ppCoeffs;
  const i16* dc[2] = {kZeroDc, kZeroDc};
  // A DC block takes four values, and only if its flag is set. It is transformed in place, so the
  // caller's coefficient buffer is modified.
  for (int p = 0; p < 2; ++p) {
    if (!(cbp >> (kDcBitU + p) & 1)) continue;
    FlatChromaDc(at, qp);
    // The block's address is kept before the cursor moves on. *ppCoeffs has to be past both DC
    // blocks by the time FlatResidual4x4 receives it.
    dc[p] = at;
    *ppCoeffs = at += 4;
  }
  // Blocks 0..3 of U, then of V.
  const Chroma planes[2] = {Chroma::Bytes(pU, step), Chroma::Bytes(pV, step)};
  // Bit k stands for block k, 0 to 3 in U and 4 to 7 in V. The complement passed below names the
  // blocks without coefficients of their own, which may still have a nonzero DC.
  const std::uint32_t coded = cbp >> kBlockBitU & 0xFF;
  // Block 6, for example, is block 2 of V and takes its DC from dc[1] + 2.
  FlatResidual4x4([&planes](int k) { return BlockOf(planes[k >> 2], k & 3); },
                  [&dc](int k) { return dc[k >> 2] + (k & 3); }, coded, ~coded & 0xFF, ppCoeffs, qp, true);
  return StatusOk;
}

// The form with a QP and a LevelScale table for each plane. It reads the stream in the same order,
// at most 2 * 4 + 8 * 16 = 136 values.
ZelStatus zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                         uint32_t cbp, int32_t qpU, int32_t qpV,
                                                         const int16_t* pLevelScaleU, const int16_t* pLevelScaleV,
                                                         uint8_t bypass) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs || !pLevelScaleU || !pLevelScaleV) return StatusNullPointer;
  if (QpAbove(qpU, 39) || QpAbove(qpV, 39)) return StatusOutOfRange;
  if (!(cbp & kChromaBits)) return StatusOk;
  const std::int32_t qps[2] = {qpU, qpV};
  const i16* const tables[2] = {pLevelScaleU, pLevelScaleV};
  u8* const planes[2] = {pU, pV};
  LevelScale4x4 scales[2];
  // Bypass takes effect only at QP 0 and is decided for each plane, so U may skip scaling while V
  // does not.
  for (int p = 0; p < 2; ++p) scales[p] = {tables[p], LevelScaleRule::Of4x4(qps[p]), bypass && qps[p] == 0};
  Stream<i16> stream(ppCoeffs);
  const i16* dc[2] = {kZeroDc, kZeroDc};
  for (int p = 0; p < 2; ++p) {
    if (!(cbp >> (kDcBitU + p) & 1)) continue;
    i16* block = stream.Take(4);
    stream.Store();
    // In bypass the DC values are used as they stand in the stream. Otherwise only entry 0 of the
    // plane's table scales them.
    if (!scales[p].bypass) ScaledChromaDc(block, tables[p][0], qps[p]);
    dc[p] = block;
  }
  for (int p = 0; p < 2; ++p) {
    const Chroma plane = Chroma::Bytes(planes[p], step);
    for (int b = 0; b < 4; ++b) {
      const Chroma block = BlockOf(plane, b);
      // Block 2 of V, for example, is tested at bit 19 + 4 + 2 = 25.
      if (cbp >> (kBlockBitU + 4 * p + b) & 1) {
        i16* c = stream.Take(16);
        stream.Store();
        // A coded block takes 16 values from the stream, but its DC is still handed over
        // separately from the plane's DC block.
        AddScaled4x4(block, c, scales[p], dc[p] + b, DcOnly::Transform, kDepth8);
      } else {
        // Nothing is taken from the stream here; the DC alone is added, and it is 0 if the plane
        // had no DC block.
        AddUncodedDc4x4(block, dc[p][b], scales[p].bypass, kDepth8);
      }
    }
  }
  return StatusOk;
}

// Predicts both planes, then adds the residual through the inter form. The inter form's checks are
// made here first, since by the time it runs the prediction has overwritten the planes.
ZelStatus zeliReconstructChromaIntraMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                      int32_t intraMode, uint32_t cbp, int32_t qp, uint8_t edgeFlags) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 39)) return StatusOutOfRange;
  if (const ZelStatus status = CheckIntraMode(intraMode, edgeFlags); status != StatusOk) return status;
  // One flag covers the whole left edge, so both halves get the same value.
  const bool hasLeft = !(edgeFlags & kNoLeft);
  PredictPlanes(pU, pV, step, intraMode, !(edgeFlags & kNoTop), hasLeft, hasLeft);
  // With no chroma bits in cbp this returns at once and the prediction is the final picture.
  return zeliReconstructChromaInterMB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, cbp, qp);
}

// The same sequence for the LevelScale form, with both QPs and both tables checked before the
// planes are touched.
ZelStatus zeliReconstructChromaIntra4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                         int32_t intraMode, uint32_t cbp, int32_t qpU, int32_t qpV,
                                                         uint8_t edgeFlags, const int16_t* pLevelScaleU,
                                                         const int16_t* pLevelScaleV, uint8_t bypass) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs || !pLevelScaleU || !pLevelScaleV) return StatusNullPointer;
  if (QpAbove(qpU, 39) || QpAbove(qpV, 39)) return StatusOutOfRange;
  if (const ZelStatus status = CheckIntraMode(intraMode, edgeFlags); status != StatusOk) return status;
  const bool hasLeft = !(edgeFlags & kNoLeft);
  PredictPlanes(pU, pV, step, intraMode, !(edgeFlags & kNoTop), hasLeft, hasLeft);
  return zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, cbp, qpU, qpV, pLevelScaleU,
                                                        pLevelScaleV, bypass);
}

// Takes the left neighbour's availability separately for the upper and lower half of the
// macroblock. The top edge comes from edgeFlagsTop alone; of edgeFlagsBottom only the left flag is
// used.
ZelStatus zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                           int32_t intraMode, uint32_t cbp, int32_t qp,
                                                           uint8_t edgeFlagsTop, uint8_t edgeFlagsBottom) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 39)) return StatusOutOfRange;
  // Only mode 0 is accepted with split flags; other modes are refused before anything is written.
  if (intraMode != 0) return StatusNeighbourMissing;
  PredictPlanes(pU, pV, step, 0, !(edgeFlagsTop & kNoTop), !(edgeFlagsTop & kNoLeft), !(edgeFlagsBottom & kNoLeft));
  return zeliReconstructChromaInterMB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, cbp, qp);
}

// The same function under a second exported name, with the arguments passed on unchanged.
ZelStatus zeliReconstructChromaIntraHalvesMB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV, int32_t step,
                                                            int32_t intraMode, uint32_t cbp, int32_t qp,
                                                            uint8_t edgeFlagsTop, uint8_t edgeFlagsBottom) {
  return zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, intraMode, cbp, qp, edgeFlagsTop,
                                                          edgeFlagsBottom);
}

// Combines the split left edge, again for mode 0 only, with the QP and LevelScale table of each
// plane.
ZelStatus zeliReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                              int32_t step, int32_t intraMode, uint32_t cbp,
                                                              int32_t qpU, int32_t qpV, uint8_t edgeFlagsTop,
                                                              uint8_t edgeFlagsBottom, const int16_t* pLevelScaleU,
                                                              const int16_t* pLevelScaleV, uint8_t bypass) {
  if (!ppCoeffs || !pU || !pV || !*ppCoeffs || !pLevelScaleU || !pLevelScaleV) return StatusNullPointer;
  if (QpAbove(qpU, 39) || QpAbove(qpV, 39)) return StatusOutOfRange;
  if (intraMode != 0) return StatusNeighbourMissing;
  PredictPlanes(pU, pV, step, 0, !(edgeFlagsTop & kNoTop), !(edgeFlagsTop & kNoLeft), !(edgeFlagsBottom & kNoLeft));
  return zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, cbp, qpU, qpV, pLevelScaleU,
                                                        pLevelScaleV, bypass);
}

// Second exported name of the function above, so a change there applies to both.
ZelStatus zeliReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(int16_t** ppCoeffs, uint8_t* pU, uint8_t* pV,
                                                               int32_t step, int32_t intraMode, uint32_t cbp,
                                                               int32_t qpU, int32_t qpV, uint8_t edgeFlagsTop,
                                                               uint8_t edgeFlagsBottom, const int16_t* pLevelScaleU,
                                                               const int16_t* pLevelScaleV, uint8_t bypass) {
  return zeliReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(ppCoeffs, pU, pV, step, intraMode, cbp, qpU, qpV,
                                                             edgeFlagsTop, edgeFlagsBottom, pLevelScaleU, pLevelScaleV,
                                                             bypass);
}
