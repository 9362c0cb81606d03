// 8-bit H.264 luma macroblock reconstruction: inter, Intra 16x16 and Intra 4x4 with the 4x4 transform, flat
// or with LevelScale, and inter and Intra 8x8 with the 8x8 transform.
#include <zelvc/h264_residual.h>

#include "h264/residual/reconstruct_walk.hpp"

namespace zel::h264 {
namespace {

using u8 = std::uint8_t;
using i16 = std::int16_t;
using Luma = Plane<u8>;

constexpr Depth<u8> kDepth8{255};
constexpr std::uint32_t kLuma4x4Bits = 0x1FFFE, kLumaDcBit = 1;

// The cast folds both ends into one test: a negative QP such as -1 becomes 4294967295 and counts
// as above the limit.
bool QpAbove(std::int32_t qp, std::uint32_t limit) { return std::uint32_t(qp) > limit; }

// The flat luma DC block (8.5.10): Hadamard with saturating butterflies, rows then columns, then
// (f scale + shift) >> shift saturated to 16 bits.
void FlatLumaDc(i16* dc, int qp) {
  using namespace simd;
  using B = Block4<Arith::Saturate16>;
  // Saturating sums depend on their order, so the two passes cannot be swapped as wrapping ones
  // could.
  const B f = Hadamard4x4(B::Load(dc));
  const std::int32_t scale = FlatLumaDcScale(qp), shift = FlatLumaDcShift(qp);
  // The product needs 32 bits, since a 16-bit one would lose its high bits before the shift. For a
  // shift of 1 or 2, adding the shift itself adds half a unit: with f = 3, scale 10 and shift 2,
  // (30 + 2) >> 2 = 8.
  const auto scaled = [&](Vec<i16, 4> x) { return SaturateToInt16((Widen<std::int32_t>(x) * scale + shift) >> shift); };
  const auto pair = [&](B::Pair x) { return Combine(scaled(LowerHalf(x)), scaled(UpperHalf(x))); };
  B{pair(f.r01), pair(f.r23)}.Store(dc);
}

template <int Blocks>
ZelStatus ReconstructIntra8x8(i16** ppCoeffs, u8* pPlane, std::int32_t step, const std::uint32_t* modes,
                              std::uint32_t cbp, std::int32_t qp, std::uint8_t edgeFlags, const i16* pLevelScale,
                              std::uint8_t bypass) {
  // The stream pointer is read only once ppCoeffs is known to be non-null, and it must be set even
  // when the cbp is 0.
  if (!ppCoeffs || !pPlane || !modes || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  const LevelScale8x8 scale{pLevelScale, LevelScaleRule::Of8x8(qp), bypass && qp == 0};
  // 128 is the middle of the 8-bit range. The caller's pointer moves only after the last block, so
  // an invalid mode leaves it where it was, though blocks before it may already be rebuilt.
  return Intra8x8<u8, Blocks>(Stream<i16>(ppCoeffs), Luma::Bytes(pPlane, step), modes, cbp, edgeFlags, scale, kDepth8,
                              128);
}

template <int Blocks>
ZelStatus ReconstructIntra4x4Scaled(i16** ppCoeffs, u8* pPlane, std::int32_t step, const std::uint32_t* modes,
                                    std::uint32_t cbp, std::int32_t qp, std::uint8_t edgeFlags, const i16* pLevelScale,
                                    std::uint8_t bypass) {
  if (!ppCoeffs || !pPlane || !modes || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  const LevelScale4x4 scale{pLevelScale, LevelScaleRule::Of4x4(qp), bypass && qp == 0};
  // Only the whole-macroblock form skips the transform of a block with a DC alone, keeping its levels scaled.
  const DcOnly dcOnly = Blocks == 16 ? DcOnly::KeepDequantised : DcOnly::Transform;
  // The whole form counts blocks from cbp bit 1 and the half form from bit 0, so block 3 is bit 4
  // in one and bit 3 in the other.
  return Intra4x4 < u8, Blocks,
         Blocks == 16 ? 1
                      : 0 > (Stream<i16>(ppCoeffs), Luma::Bytes(pPlane, step), modes, cbp, edgeFlags, 128,
                             [&](Luma block, i16* c) { AddScaled4x4(block, c, scale, nullptr, dcOnly, kDepth8); });
}

}  // namespace
}  // namespace zel::h264

using namespace zel;
using namespace zel::h264;

ZelStatus zeliReconstructLumaInterMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step, uint32_t cbp,
                                                    int32_t qp) {
  if (!ppCoeffs || !pPlane || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // Returning here leaves the stream and the samples untouched. A cbp of 1, the DC bit alone,
  // counts as uncoded for inter.
  if (!(cbp & kLuma4x4Bits)) return StatusOk;
  const Luma mb = Luma::Bytes(pPlane, step);
  // The callbacks receive bit numbers, hence the minus 1: bit 5 is block 4, at x 8, y 0. There is
  // no separate DC and no uncoded block to visit, and each residual overwrites its levels.
  FlatResidual4x4([mb](int bit) { return mb.At(BlockX(bit - 1), BlockY(bit - 1)); },
                  [](int) { return static_cast<const i16*>(nullptr); }, cbp & kLuma4x4Bits, 0, ppCoeffs, qp, true);
  return StatusOk;
}

ZelStatus zeliReconstructLumaInter4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step, uint32_t cbp,
                                                       int32_t qp, const int16_t* pLevelScale, uint8_t bypass) {
  if (!ppCoeffs || !pPlane || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  if (!(cbp & kLuma4x4Bits)) return StatusOk;
  const LevelScale4x4 scale{pLevelScale, LevelScaleRule::Of4x4(qp), bypass && qp == 0};
  InterResidual<4>(Stream<i16>(ppCoeffs), Luma::Bytes(pPlane, step), cbp, scale, kDepth8);
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                         int32_t intraMode, uint32_t cbp, int32_t qp,
                                                         uint8_t edgeFlags) {
  if (!ppCoeffs || !pPlane || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // The neighbour test comes before prediction, so a rejected mode leaves the macroblock
  // unwritten.
  if (const ZelStatus status = CheckBlockMode(intraMode, edgeFlags, 0, 1); status != StatusOk) return status;
  const Luma mb = Luma::Bytes(pPlane, step);
  Predict16x16(mb, intraMode, edgeFlags, 128, 255);
  if (!(cbp & (kLuma4x4Bits | kLumaDcBit))) return StatusOk;
  // Used when the DC bit is clear, so that the paths below can read a DC for each block without a
  // test.
  static constexpr i16 kZeroDc[16] = {};
  const i16* dc = kZeroDc;
  // The DC block leads the stream. It is scaled in the caller's buffer, and dc goes on pointing
  // there after the stream pointer has moved 16 values past it.
  if (cbp & kLumaDcBit) {
    FlatLumaDc(*ppCoeffs, qp);
    dc = *ppCoeffs;
    *ppCoeffs += 16;
  }
  // Only the DC bit can be set here, so each 4x4 block adds one value throughout and whole
  // 16-sample rows are handled at once.
  if (!(cbp & kLuma4x4Bits)) {
    AddDcRows16x16(mb, dc);
    return StatusOk;
  }
  if constexpr (simd::kLanes<i16> >= 16) {
    // Shifted so that bit n is block n: a cbp of 3 gives coded 0x0001 and uncoded 0xFFFE. Uncoded
    // blocks are visited too, because they still carry a DC.
    const std::uint32_t coded = cbp >> 1 & 0xFFFF;
    FlatResidual4x4([mb](int n) { return mb.At(BlockX(n), BlockY(n)); },
                    [dc](int n) { return dc + BlockRasterIndex(n); }, coded, ~coded & 0xFFFF, ppCoeffs, qp, false);
    return StatusOk;
  }
  // Blocks n and n + 1 (n even) lie side by side; an uncoded block adds (dc + 32) >> 6.
  i16* at = *ppCoeffs;
  for (int n = 0; n < 16; n += 2) {
    const bool codedLeft = cbp >> (n + 1) & 1, codedRight = cbp >> (n + 2) & 1;
    const Luma pair = mb.At(BlockX(n), BlockY(n));
    // The DC block is in raster order but n is in decoding order: blocks 2 and 3 lie at (0, 4) and
    // (4, 4), so they read entries 4 and 5.
    const i16 *dcLeft = dc + BlockRasterIndex(n), *dcRight = dc + BlockRasterIndex(n + 1);
    i16* const next = FlatAddRow4x4(pair, codedLeft, codedRight, at, dcLeft, dcRight, qp, false);
    // A pair with no coded block returns the position unchanged, so the caller's pointer is
    // rewritten only when levels were taken.
    if (next != at) *ppCoeffs = at = next;
  }
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst, int32_t srcDstStep,
                                                          int32_t mode, uint32_t cbp, int32_t qp, uint8_t edgeFlags,
                                                          const int16_t* pLevelScale, uint8_t bypass) {
  if (!ppCoeffs || !pSrcDst || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  if (const ZelStatus status = CheckBlockMode(mode, edgeFlags, 0, 1); status != StatusOk) return status;
  const Luma mb = Luma::Bytes(pSrcDst, srcDstStep);
  Predict16x16(mb, mode, edgeFlags, 128, 255);
  if (!(cbp & (kLuma4x4Bits | kLumaDcBit))) return StatusOk;
  const LevelScale4x4 scale{pLevelScale, LevelScaleRule::Of4x4(qp), bypass && qp == 0};
  // The DC block is scaled by LS[0] with the 8x8 rule, the other levels by the 4x4 rule. Under
  // bypass neither is scaled.
  Intra16x16Residual(Stream<i16>(ppCoeffs), mb, cbp, scale, pLevelScale[0], LevelScaleRule::Of8x8(qp), kDepth8);
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntraMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst, int32_t srcDstStep,
                                                    const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                    uint8_t edgeFlags) {
  if (!ppCoeffs || !pSrcDst || !modes || !*ppCoeffs) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // Position 0 comes from the levels, as no DC is passed. This path runs the transform even for a
  // block with a DC alone, and the residual overwrites the levels.
  return Intra4x4<u8, 16, 1>(Stream<i16>(ppCoeffs), Luma::Bytes(pSrcDst, srcDstStep), modes, cbp, edgeFlags, 128,
                             [qp](Luma block, i16* c) { FlatAdd4x4(block, block, c, nullptr, qp, true, true); });
}

ZelStatus zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst, int32_t srcDstStep,
                                                        const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                        uint8_t edgeFlags) {
  if (!ppCoeffs || !pSrcDst || !modes || !*ppCoeffs) return StatusNullPointer;
  // The step is tested after the pointers and before the QP, so a call that is wrong in several
  // ways gets the status of the earliest test.
  if (srcDstStep < 1) return StatusBadStep;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  // The flat table as a LevelScale with no shift: the same products, wrapping, with the wrapping transform.
  const LevelScale4x4 flat{kFlatDequant4x4[qp].data(), {0, 0}, false};
  return Intra4x4<u8, 8, 0>(
      Stream<i16>(ppCoeffs), Luma::Bytes(pSrcDst, srcDstStep), modes, cbp, edgeFlags, 128,
      [&](Luma block, i16* c) { AddScaled4x4(block, c, flat, nullptr, DcOnly::KeepDequantised, kDepth8); });
}

ZelStatus zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                       const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                       uint8_t edgeFlags, const int16_t* pLevelScale, uint8_t bypass) {
  return ReconstructIntra4x4Scaled<16>(ppCoeffs, pPlane, step, modes, cbp, qp, edgeFlags, pLevelScale, bypass);
}

ZelStatus zeliReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                           const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                           uint8_t edgeFlags, const int16_t* pLevelScale,
                                                           uint8_t bypass) {
  // Reads eight modes and cbp bits 0 to 7. Outside bypass a block with a DC alone goes through the
  // transform here, so its buffer ends up holding the residual, where the whole form leaves
  // dequantised values.
  return ReconstructIntra4x4Scaled<8>(ppCoeffs, pPlane, step, modes, cbp, qp, edgeFlags, pLevelScale, bypass);
}

ZelStatus zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step, uint32_t cbp,
                                                       int32_t qp, const int16_t* pLevelScale, uint8_t bypass) {
  if (!ppCoeffs || !pPlane || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QpAbove(qp, 51)) return StatusOutOfRange;
  if (!(cbp & 0xFFFF)) return StatusOk;
  const LevelScale8x8 scale{pLevelScale, LevelScaleRule::Of8x8(qp), bypass && qp == 0};
  // The inter walk takes no DC shortcut: outside bypass the 64 levels of each coded block are
  // replaced by its residual, even when only the first is nonzero.
  InterResidual<8>(Stream<i16>(ppCoeffs), Luma::Bytes(pPlane, step), cbp, scale, kDepth8);
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                       const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                       uint8_t edgeFlags, const int16_t* pLevelScale, uint8_t bypass) {
  return ReconstructIntra8x8<4>(ppCoeffs, pPlane, step, modes, cbp, qp, edgeFlags, pLevelScale, bypass);
}

ZelStatus zeliReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pPlane, int32_t step,
                                                           const uint32_t* modes, uint32_t cbp, int32_t qp,
                                                           uint8_t edgeFlags, const int16_t* pLevelScale,
                                                           uint8_t bypass) {
  // Two blocks cover the upper 8 rows, coded by cbp bits 0 and 1. As in the whole form, a block
  // with a DC alone keeps its dequantised values outside bypass.
  return ReconstructIntra8x8<2>(ppCoeffs, pPlane, step, modes, cbp, qp, edgeFlags, pLevelScale, bypass);
}
