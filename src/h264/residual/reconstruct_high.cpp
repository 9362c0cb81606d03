// H.264 High-profile reconstruction from a record per plane: luma with the 4x4 and 8x8 transforms for samples
// deeper than 8 bits, 4:2:0 chroma, and 4:2:2 chroma for 8-bit and deeper samples.
#include <zelvc/h264_residual.h>

#include <cstddef>

#include "h264/residual/reconstruct_walk.hpp"

namespace zel::h264 {
namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using Params = ZelReconstructParams;

// The caller fills this record in its own memory, so the offsets are part of the interface and a
// reordered field must stop the build. With 8-byte pointers the step sits at 16, the cbp at 20 and
// the QP at 24.
static_assert(offsetof(Params, ppCoeffs) == 0 && offsetof(Params, pPlane) == sizeof(void*) &&
                  offsetof(Params, step) == 2 * sizeof(void*) && offsetof(Params, cbp) == offsetof(Params, step) + 4 &&
                  offsetof(Params, qp) == offsetof(Params, step) + 8,
              "the record's fields follow one another naturally");
static_assert(sizeof(void*) != 4 || sizeof(Params) == 32, "eight 32-bit fields on 32-bit processors");

// Bit 0 is the DC block and bit n + 1 is 4x4 block n in decoding order. The half-macroblock and
// 8x8 forms count their blocks from bit 0 instead.
constexpr std::uint32_t kLuma4x4Bits = 0x1FFFE, kLumaDcBit = 1;

bool QpOutside(i32 qp, i32 limit) { return qp < 0 || qp > limit; }
// The range keeps the later shifts defined: depth 1 makes MidOf shift by 0, and depth 16 gives a
// maximum of 65535, the largest 16-bit sample.
bool DepthOutside(i32 bitDepth) { return bitDepth < 1 || bitDepth > 16; }

template <class T>
Plane<T> PlaneOf(const Params& p) {
  return Plane<T>::Samples(static_cast<T*>(p.pPlane), p.step);
}

template <class T>
Depth<T> DepthOf(i32 bitDepth) {
  // For 8-bit samples the argument has no effect, which matters because CheckChroma does not test
  // the depth of an 8-bit record. For 16-bit samples, depth 10 gives 1023.
  return {sizeof(T) == 1 ? 255 : i32((1u << bitDepth) - 1)};
}

int MidOf(i32 bitDepth) { return 1 << (bitDepth - 1); }

LevelScale4x4 Scale4x4Of(const Params& p) {
  // The flag takes effect at QP 0 alone. The callers have already rejected negative QPs, so "below
  // 1" means exactly 0.
  return {p.pLevelScale, LevelScaleRule::Of4x4(p.qp), p.bypass != 0 && p.qp < 1};
}

LevelScale8x8 Scale8x8Of(const Params& p) {
  return {p.pLevelScale, LevelScaleRule::Of8x8(p.qp), p.bypass != 0 && p.qp < 1};
}

// The checks every luma export makes, in their order.
ZelStatus CheckLuma(const Params* p, bool needsModes, const void* modes) {
  if (!p || !p->ppCoeffs || !p->pPlane || (needsModes && !modes)) return StatusNullPointer;
  // ppCoeffs is the address of the caller's stream pointer, so both levels must be non-null, even
  // when the cbp codes no block.
  if (!StreamPointer<void>(p->ppCoeffs) || !p->pLevelScale) return StatusNullPointer;
  if (p->step < 1) return StatusBadStep;
  // The depth is tested first because the QP limit is computed from it: 6 * 8 + 3 = 51 at depth 8,
  // 63 at depth 10.
  if (DepthOutside(p->bitDepth) || QpOutside(p->qp, 6 * p->bitDepth + 3)) return StatusOutOfRange;
  return StatusOk;
}

// A stream behind a record, re-read and stored at each block so that two records may share one pointer.
template <class C>
C* TakeShared(const Params& p, int count) {
  // The position is read afresh for each block because the previous block may have been taken
  // through the other record. A position cached per record would make U and V read the same values
  // when they share a pointer; with separate pointers each advances on its own.
  C* block = StreamPointer<C>(p.ppCoeffs);
  C* next = block + count;
  std::memcpy(p.ppCoeffs, &next, sizeof next);
  return block;
}

// ---- Chroma ----

// The checks of the chroma exports: both records, their steps, then their QPs against U's depth (or 39).
template <class T>
ZelStatus CheckChroma(const Params* const* pp) {
  if (!pp || !pp[0] || !pp[1]) return StatusNullPointer;
  for (int i = 0; i < 2; ++i)
    if (!pp[i]->ppCoeffs || !pp[i]->pPlane || !StreamPointer<void>(pp[i]->ppCoeffs)) return StatusNullPointer;
  if (!pp[0]->pLevelScale || !pp[1]->pLevelScale) return StatusNullPointer;
  if (pp[0]->step < 1 || pp[1]->step < 1) return StatusBadStep;
  i32 limit = 39;
  if constexpr (sizeof(T) == 2) {
    if (DepthOutside(pp[0]->bitDepth)) return StatusOutOfRange;
    // This equals 39 at depth 8 and grows by 6 with each further bit, to 51 at depth 10. V's own
    // depth field is not read: U's governs both planes.
    limit = 6 * pp[0]->bitDepth - 9;
  }
  if (QpOutside(pp[0]->qp, limit) || QpOutside(pp[1]->qp, limit)) return StatusOutOfRange;
  return StatusOk;
}

// The 4:2:0 chroma DC (c0, c1, c2, c3) with LevelScale: f = (c0 + c1 + c2 + c3, c0 - c1 + c2 - c3,
// c0 + c1 - c2 - c3, c0 - c1 - c2 + c3), then ((f LS[0]) << (QP / 6)) >> 5, all wrapping in 32 bits.
inline simd::Vec<i32, 4> ScaledChromaDc420(simd::Vec<i32, 4> c, i32 ls0, i32 qp) {
  using namespace simd;
  using V = Vec<i32, 4>;
  // A two-stage butterfly over whole vectors. For c = (10, 2, 0, 0), swapped is (2, 10, 0, 0), t
  // is (12, 8, 0, 0), halves is (0, 0, 12, 8) and f is (12, 8, 12, 8).
  const V swapped = Rearrange(c, [](std::size_t k) { return k ^ 1; });
  const V t = Select((Iota<V>() & 1) == Zero<V>(), c + swapped, swapped - c);  // c0 + c1, c0 - c1, c2 + c3, c2 - c3
  const V halves = Rearrange(t, [](std::size_t k) { return k ^ 2; });
  const V f = Select(Iota<V>() < Splat<V>(2), t + halves, halves - t);
  // The left shift runs on unsigned lanes so that lost high bits wrap; the cast back makes the
  // right shift arithmetic. With f = 4, LS[0] = 16 and QP 12, 64 << 2 = 256 and 256 >> 5 = 8.
  return BitCast<i32>(BitCast<std::uint32_t>(f * ls0) << (qp / 6)) >> 5;
}

// The residual of both chroma planes: Blocks 4 (4:2:0) or 8 (4:2:2) 4x4 blocks per plane after a DC block of
// as many values. `dcScale` is null for 4:2:0 (scaled by LS[0] and QP / 6) or the two 4:2:2 DC LevelScales.
template <class T, int Blocks>
ZelStatus ChromaResidual(const Params* const* pp, const i32* dcScale) {
  using Coef = typename Depth<T>::Coef;
  // The intra paths have already made this check before predicting; it is needed here because the
  // inter exports enter directly.
  if (const ZelStatus status = CheckChroma<T>(pp); status != StatusOk) return status;
  if (pp[0]->cbp == 0 && pp[1]->cbp == 0) return StatusOk;
  const Depth<T> depth = DepthOf<T>(pp[0]->bitDepth);
  const auto narrow = [](std::int64_t x) { return Coef(sizeof(Coef) == 2 ? Wrap16(x) : Wrap32(x)); };
  // The zeros serve a plane whose DC bit is clear, so the second loop can read a DC for each block
  // without a test.
  Coef dc[2][Blocks] = {};
  // Both DC blocks are taken before the 4x4 blocks. With a shared pointer the stream order is U's
  // DC, V's DC, U's coded blocks, V's coded blocks, so merging the two loops would misread it.
  for (int p = 0; p < 2; ++p) {
    const Params& r = *pp[p];
    if (!(r.cbp & 1)) continue;
    Coef* c = TakeShared<Coef>(r, Blocks);
    const bool bypass = r.bypass != 0 && r.qp < 1;
    if constexpr (Blocks == 4) {
      static_assert(sizeof(Coef) == 4);
      if (!bypass) simd::Store(c, ScaledChromaDc420(simd::Load<4>(c), r.pLevelScale[0], r.qp));
    } else if (!bypass) {
      std::int64_t s[4], d[4], f[Blocks];
      for (int k = 0; k < 4; ++k)
        s[k] = std::int64_t(c[2 * k]) + c[2 * k + 1], d[k] = std::int64_t(c[2 * k]) - c[2 * k + 1];
      // The eight values form four rows of two; s holds the row sums and feeds the left column of
      // f, d the differences and the right column. With only c[2] = 8, both are (0, 8, 0, 0), and
      // each column of f reads 8, 8, -8, -8 downwards.
      for (int col = 0; col < 2; ++col) {
        const std::int64_t* x = col ? d : s;
        f[col] = x[0] + x[1] + x[2] + x[3];
        f[2 + col] = x[0] + x[1] - x[2] - x[3];
        f[4 + col] = x[0] - x[1] - x[2] + x[3];
        f[6 + col] = x[0] - x[1] + x[2] - x[3];
      }
      // H.264 scales the 4:2:2 DC at QP + 3, so its LevelScale is passed separately from the
      // table: QP 10 leaves 4 modulo 6, but 13 leaves 1.
      for (int k = 0; k < Blocks; ++k)
        c[k] = narrow(LevelScaleRule::Of8x8(r.qp + 3).Apply(Wrap32(std::int64_t(narrow(f[k])) * dcScale[p])));
    }
    for (int k = 0; k < Blocks; ++k) dc[p][k] = c[k];
  }
  for (int p = 0; p < 2; ++p) {
    const Params& r = *pp[p];
    const Plane<T> plane = PlaneOf<T>(r);
    const LevelScale4x4 scale = Scale4x4Of(r);
    for (int k = 0; k < Blocks; ++k) {
      const Plane<T> block = plane.At(4 * (k & 1), 4 * (k >> 1));
      // A coded block takes 16 values, but its position 0 is replaced by the DC from the first
      // loop, even when that DC is zero. An uncoded block takes nothing from the stream.
      if (r.cbp >> (k + 1) & 1)
        AddScaled4x4(block, TakeShared<Coef>(r, 16), scale, &dc[p][k], DcOnly::Transform, depth);
      else
        AddUncodedDc4x4(block, dc[p][k], scale.bypass, depth);
    }
  }
  return StatusOk;
}

template <class T, int Height>
void PredictChromaPlanes(const Params* const* pp, int mode, bool hasTop, bool hasLeftUpper, bool hasLeftLower) {
  const i32 bitDepth = sizeof(T) == 1 ? 8 : pp[0]->bitDepth;
  const Depth<T> depth = DepthOf<T>(bitDepth);
  for (int p = 0; p < 2; ++p)
    PredictChroma<Height>(PlaneOf<T>(*pp[p]), mode, hasTop, hasLeftUpper, hasLeftLower, MidOf(bitDepth),
                          depth.maxSample);
}

template <class T, int Blocks>
ZelStatus ChromaIntra(const Params* const* pp, i32 intraMode, std::uint32_t edgeFlags, const i32* dcScale) {
  // Checked before predicting, so that a bad record leaves the samples untouched; ChromaResidual
  // alone would report it after they were overwritten.
  if (const ZelStatus status = CheckChroma<T>(pp); status != StatusOk) return status;
  // Chroma codes differ from 16x16 luma: vertical is 2 and horizontal 1, while DC (0) needs no
  // neighbour.
  if (const ZelStatus status = CheckBlockMode(intraMode, edgeFlags, 2, 1); status != StatusOk) return status;
  const bool hasLeft = !(edgeFlags & kNoLeft);
  // The height follows from the block count: 4 blocks make 8 rows and 8 make 16. One left flag
  // covers both halves.
  PredictChromaPlanes<T, 2 * Blocks>(pp, intraMode, !(edgeFlags & kNoTop), hasLeft, hasLeft);
  return ChromaResidual<T, Blocks>(pp, dcScale);
}

template <class T, int Blocks>
ZelStatus ChromaIntraHalf(const Params* const* pp, i32 intraMode, std::uint32_t edgeFlagsTop,
                          std::uint32_t edgeFlagsBottom, const i32* dcScale) {
  if (const ZelStatus status = CheckChroma<T>(pp); status != StatusOk) return status;
  // Only the DC predictor takes the upper and lower left neighbours separately, so other modes,
  // including codes above 3, end with this status.
  if (intraMode != 0) return StatusNeighbourMissing;
  // Of the bottom flags only the left one counts; the top neighbour comes from the top flags.
  PredictChromaPlanes<T, 2 * Blocks>(pp, 0, !(edgeFlagsTop & kNoTop), !(edgeFlagsTop & kNoLeft),
                                     !(edgeFlagsBottom & kNoLeft));
  return ChromaResidual<T, Blocks>(pp, dcScale);
}

}  // namespace
}  // namespace zel::h264

using namespace zel;
using namespace zel::h264;

// ---- Luma ----

ZelStatus zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams) {
  if (const ZelStatus status = CheckLuma(pParams, false, nullptr); status != StatusOk) return status;
  const Params& p = *pParams;
  if (!(p.cbp & kLuma4x4Bits)) return StatusOk;
  InterResidual<4>(Stream<i32>(p.ppCoeffs), PlaneOf<u16>(p), p.cbp, Scale4x4Of(p), DepthOf<u16>(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(const ZelReconstructParams* pParams, int32_t intraMode,
                                                             uint32_t edgeFlags) {
  if (const ZelStatus status = CheckLuma(pParams, false, nullptr); status != StatusOk) return status;
  if (const ZelStatus status = CheckBlockMode(intraMode, edgeFlags, 0, 1); status != StatusOk) return status;
  const Params& p = *pParams;
  const Plane<u16> mb = PlaneOf<u16>(p);
  const Depth<u16> depth = DepthOf<u16>(p.bitDepth);
  // Prediction precedes the cbp test because it is the whole result when nothing is coded, and the
  // residual is added onto it.
  Predict16x16(mb, intraMode, edgeFlags, MidOf(p.bitDepth), depth.maxSample);
  if (!(p.cbp & (kLuma4x4Bits | kLumaDcBit))) return StatusOk;
  // The DC block takes LS[0] with the 8x8 rule, as H.264 gives the Intra 16x16 DC the same shift
  // steps as 8x8 coefficients.
  Intra16x16Residual(Stream<i32>(p.ppCoeffs), mb, p.cbp, Scale4x4Of(p), p.pLevelScale[0], LevelScaleRule::Of8x8(p.qp),
                     depth);
  return StatusOk;
}

namespace {

template <int Blocks>
ZelStatus LumaIntra4x4(const ZelReconstructParams* pParams, const uint32_t* modes, uint32_t edgeFlags) {
  if (const ZelStatus status = CheckLuma(pParams, true, modes); status != StatusOk) return status;
  const Params& p = *pParams;
  const LevelScale4x4 scale = Scale4x4Of(p);
  const Depth<u16> depth = DepthOf<u16>(p.bitDepth);
  // Block n is coded by bit n + 1 in the whole form and by bit n in the half form. An invalid mode
  // ends the walk before the stream pointer is stored, though earlier blocks have already been
  // written.
  return Intra4x4 < u16, Blocks,
         Blocks == 16 ? 1
                      : 0 > (Stream<i32>(p.ppCoeffs), PlaneOf<u16>(p), modes, p.cbp, edgeFlags, MidOf(p.bitDepth),
                             [&](Plane<u16> block, i32* c) {
                               // The null DC leaves position 0 to the stream's own level. Outside
                               // bypass, a block with only that level keeps its dequantised values
                               // in the buffer; others get their residual there.
                               AddScaled4x4(block, c, scale, nullptr, DcOnly::KeepDequantised, depth);
                             });
}

// Mode is a parameter because the whole form takes unsigned modes and the half form signed ones;
// the walk compares them as unsigned, so a negative mode is rejected.
template <int Blocks, class Mode>
ZelStatus LumaIntra8x8(const ZelReconstructParams* pParams, const Mode* modes, uint32_t edgeFlags) {
  if (const ZelStatus status = CheckLuma(pParams, true, modes); status != StatusOk) return status;
  const Params& p = *pParams;
  return Intra8x8<u16, Blocks>(Stream<i32>(p.ppCoeffs), PlaneOf<u16>(p), modes, p.cbp, edgeFlags, Scale8x8Of(p),
                               DepthOf<u16>(p.bitDepth), MidOf(p.bitDepth));
}

}  // namespace

ZelStatus zeliReconstructLumaIntra4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams, const uint32_t* modes,
                                                           uint32_t edgeFlags) {
  return LumaIntra4x4<16>(pParams, modes, edgeFlags);
}

ZelStatus zeliReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                               const uint32_t* modes, uint32_t edgeFlags) {
  return LumaIntra4x4<8>(pParams, modes, edgeFlags);
}

ZelStatus zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams) {
  if (const ZelStatus status = CheckLuma(pParams, false, nullptr); status != StatusOk) return status;
  const Params& p = *pParams;
  // InterResidual uses bits 0 to 3 only, so a cbp with just higher bits set passes this test but
  // changes nothing.
  if (!(p.cbp & 0xFFFF)) return StatusOk;
  InterResidual<8>(Stream<i32>(p.ppCoeffs), PlaneOf<u16>(p), p.cbp, Scale8x8Of(p), DepthOf<u16>(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams, const uint32_t* modes,
                                                           uint32_t edgeFlags) {
  return LumaIntra8x8<4>(pParams, modes, edgeFlags);
}

ZelStatus zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(const ZelReconstructParams* pParams,
                                                               const int32_t* modes, uint32_t edgeFlags) {
  return LumaIntra8x8<2>(pParams, modes, edgeFlags);
}

// ---- Chroma ----

ZelStatus zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams) {
  return ChromaResidual<u16, 4>(ppParams, nullptr);
}

ZelStatus zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                             int32_t intraMode, uint32_t edgeFlags) {
  return ChromaIntra<u16, 4>(ppParams, intraMode, edgeFlags, nullptr);
}

ZelStatus zeliReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                 int32_t intraMode, uint32_t edgeFlagsTop,
                                                                 uint32_t edgeFlagsBottom) {
  return ChromaIntraHalf<u16, 4>(ppParams, intraMode, edgeFlagsTop, edgeFlagsBottom, nullptr);
}

ZelStatus zeliReconstructChroma422Inter4x4_H264High_16s8u_IP2R(const ZelReconstructParams* const* ppParams,
                                                               int32_t levelScaleDcU, int32_t levelScaleDcV) {
  // ChromaResidual indexes this array by plane, so U must come first. Both scales belong to QP +
  // 3, not to the record's QP.
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  // With 8-bit samples the coefficients are 16 bits wide and the record's bit depth is not
  // consulted.
  return ChromaResidual<u8, 8>(ppParams, dcScale);
}

ZelStatus zeliReconstructChroma422Inter4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                int32_t levelScaleDcU, int32_t levelScaleDcV) {
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  return ChromaResidual<u16, 8>(ppParams, dcScale);
}

ZelStatus zeliReconstructChroma422Intra4x4_H264High_16s8u_IP2R(const ZelReconstructParams* const* ppParams,
                                                               int32_t intraMode, uint32_t edgeFlags,
                                                               int32_t levelScaleDcU, int32_t levelScaleDcV) {
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  return ChromaIntra<u8, 8>(ppParams, intraMode, edgeFlags, dcScale);
}

ZelStatus zeliReconstructChroma422Intra4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                int32_t intraMode, uint32_t edgeFlags,
                                                                int32_t levelScaleDcU, int32_t levelScaleDcV) {
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  return ChromaIntra<u16, 8>(ppParams, intraMode, edgeFlags, dcScale);
}

ZelStatus zeliReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                   int32_t intraMode, uint32_t edgeFlagsTop,
                                                                   uint32_t edgeFlagsBottom, int32_t levelScaleDcU,
                                                                   int32_t levelScaleDcV) {
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  // The half form accepts only DC prediction, yet the residual still covers all eight blocks of
  // each plane.
  return ChromaIntraHalf<u8, 8>(ppParams, intraMode, edgeFlagsTop, edgeFlagsBottom, dcScale);
}

ZelStatus zeliReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(const ZelReconstructParams* const* ppParams,
                                                                    int32_t intraMode, uint32_t edgeFlagsTop,
                                                                    uint32_t edgeFlagsBottom, int32_t levelScaleDcU,
                                                                    int32_t levelScaleDcV) {
  const i32 dcScale[2] = {levelScaleDcU, levelScaleDcV};
  return ChromaIntraHalf<u16, 8>(ppParams, intraMode, edgeFlagsTop, edgeFlagsBottom, dcScale);
}
