// H.264 weighted sample prediction (8.4.2.3): explicit and implicit weighting of two blocks, explicit
// weighting of one, the plain average of two 16-bit blocks, and a weighted average with a free shift.
#include <zelvc/h264_inter.h>

#include <cstdint>

#include "h264/inter/luma_interpolation.hpp"
#include "h264/inter/weighted_prediction.hpp"

namespace zel::h264 {
namespace {

bool IsWeightSide(std::int32_t side) { return side == 2 || side == 4 || side == 8 || side == 16; }

// Steps below the width, compared as unsigned (so a negative step passes) or signed.
bool ShortStep(std::int32_t step, std::int32_t width) { return std::uint32_t(step) < std::uint32_t(width); }

// The 32-bit form, out of line: the exports keep only the byte-pair path in their registers.
template <class T, class Combine>
[[gnu::noinline]] void CombineWide(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width, int height,
                                   int maxValue, Combine combine) {
  CombineBlocks<std::int32_t>(a, b, dst, width, height, maxValue, combine);
}

// ((a w1 + b w2 + round) >> shift) + offset: 8-bit samples in byte pairs where they give the same value,
// everything else in 32-bit lanes with combine. Where OneSource, b is a. Inlined, so that the arguments stay
// in registers.
template <bool OneSource, class T, class Combine>
[[gnu::always_inline]] inline void Weigh(std::int32_t w1, std::int32_t w2, std::int32_t round, std::int32_t shift,
                                         std::int32_t offset, Plane<const T> a, Plane<const T> b, Plane<T> dst,
                                         int width, int height, int maxValue, Combine combine) {
  if constexpr (sizeof(T) == 1) {
    const BytePairWeights pairs = BytePairsOf(w1, w2, round, shift, offset);
    if (pairs.shift > 0) return WeighBytePairs<OneSource>(a, b, dst, width, height, pairs);
  }
  CombineWide(a, b, dst, width, height, maxValue, combine);
}

// ((a w1 + b w2 + 2^logWD) >> (logWD + 1)) + offset, logWD taken as 0..30, for any weights: the arguments of the
// out-of-line form, passed as one reference so that the exports keep their registers for the byte-pair loop.
template <class T>
struct AnyWeights {
  Plane<const T> a, b;
  Plane<T> dst;
  int width, height;
  std::int32_t logWD, w1, w2, offset;
  int maxValue;
};

template <class T>
[[gnu::noinline]] void WeighAny(const AnyWeights<T>& p) {
  const int shift = std::min(ShiftCount(p.logWD), 30);
  const std::int32_t round = std::int32_t(1) << shift, w1 = p.w1, w2 = p.w2, offset = p.offset;
  Weigh<false>(w1, w2, round, shift + 1, offset, p.a, p.b, p.dst, p.width, p.height, p.maxValue, [=](auto x, auto y) {
    using W = typename decltype(x)::Lane;
    return ((x * W(w1) + y * W(w2) + W(round)) >> (shift + 1)) + W(offset);
  });
}

// The byte-pair weights of (a w1 + b w2 + 32) >> 6, or a shift of 0 where they do not serve. The weights H.264
// derives (8.4.2.3.1) sum to 64: then each within -63..127 is a signed byte, and no sum leaves 16 bits
// (255 * 127 + 32 < 2^15), so byte pairs serve without the general test.
inline BytePairWeights ImplicitPairs(std::int32_t w1, std::int32_t w2) {
  if (std::uint32_t(w1) + std::uint32_t(w2) == 64 && std::uint32_t(w1 + 63) <= 190) return {w1, w2, 6, 0};
  return {};
}

// (a w1 + b w2 + 32) >> 6, the form above with logWD 5.
template <class T>
[[gnu::always_inline]] inline void Implicit(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width, int height,
                                            std::int32_t w1, std::int32_t w2, int maxValue) {
  if constexpr (sizeof(T) == 1) {
    const BytePairWeights pairs = ImplicitPairs(w1, w2);
    if (pairs.shift > 0) return WeighBytePairs(a, b, dst, width, height, pairs);
  }
  WeighAny<T>({a, b, dst, width, height, 5, w1, w2, 0, maxValue});
}

// The byte-pair weights of ((a w1 + b w2 + 2^logWD) >> (logWD + 1)) + offset, or a shift of 0 where they do
// not serve. With logWD 0..7 (the H.264 range) and weights -64..63 no sum leaves 16 bits
// (255 * 126 + 2^7 < 2^15), and an offset within +-2^14 keeps the shifted sums within 16 bits: byte pairs serve
// without the general test.
inline BytePairWeights ExplicitPairs(std::int32_t logWD, std::int32_t w1, std::int32_t w2, std::int32_t offset) {
  if (((std::uint32_t(w1) + 64) | (std::uint32_t(w2) + 64)) < 128 && std::uint32_t(logWD) < 8 &&
      std::uint32_t(offset) + 16384 < 32768)
    return {w1, w2, logWD + 1, offset};
  return {};
}

// The offset of the two-block explicit form.
inline std::int32_t ExplicitOffset(std::int32_t o1, std::int32_t o2) { return (o1 + o2 + 1) >> 1; }

// ((a w1 + b w2 + 2^logWD) >> (logWD + 1)) + ((o1 + o2 + 1) >> 1), logWD taken as 0..30.
template <class T>
[[gnu::always_inline]] inline void Explicit(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width, int height,
                                            std::int32_t logWD, std::int32_t w1, std::int32_t o1, std::int32_t w2,
                                            std::int32_t o2, int maxValue) {
  const std::int32_t offset = ExplicitOffset(o1, o2);
  if constexpr (sizeof(T) == 1) {
    const BytePairWeights pairs = ExplicitPairs(logWD, w1, w2, offset);
    if (pairs.shift > 0) return WeighBytePairs(a, b, dst, width, height, pairs);
  }
  WeighAny<T>({a, b, dst, width, height, logWD, w1, w2, offset, maxValue});
}

// The byte-pair weights of the unidirectional form, or a shift of 0 where they do not serve. logWD 1..7 with a
// weight -128..127 and an offset within +-2^14 keep every sum within 16 bits (255 * 127 + 2^6 < 2^15): byte
// pairs serve without the general test. This is stricter than that test; what it leaves out (logWD 0 among
// it) takes the general path, with the same results.
inline BytePairWeights UnidirectionalPairs(std::int32_t logWD, std::int32_t w, std::int32_t offset) {
  if (std::uint32_t(logWD) - 1 < 7 && std::uint32_t(w) + 128 < 256 && std::uint32_t(offset) + 16384 < 32768)
    return {w, 0, logWD, offset};
  return {};
}

// ((a w1 + b w2 + r) >> shift) + offset, r half of 1 << shift (0 for a shift of 0), shift taken as 0..31.
// With w2 0 and b = a (OneSource): the unidirectional weighting.
template <bool OneSource, class T>
[[gnu::always_inline]] inline void Weighted(Plane<const T> a, Plane<const T> b, Plane<T> dst, int width, int height,
                                            std::int32_t shiftBits, std::int32_t w1, std::int32_t w2,
                                            std::int32_t offset, int maxValue) {
  if constexpr (OneSource && sizeof(T) == 1) {
    const BytePairWeights pairs = UnidirectionalPairs(shiftBits, w1, offset);
    if (pairs.shift > 0) return WeighBytePairs<true>(a, b, dst, width, height, pairs);
  }
  const int shift = ShiftCount(shiftBits);
  const std::int32_t round = shift ? std::int32_t(1) << (shift - 1) : 0;
  Weigh<OneSource>(w1, w2, round, shift, offset, a, b, dst, width, height, maxValue, [=](auto x, auto y) {
    using W = typename decltype(x)::Lane;
    return ((x * W(w1) + y * W(w2) + W(round)) >> shift) + W(offset);
  });
}

template <class T>
Plane<const T> In(const T* p, std::int32_t step) {
  return Plane<const T>::Samples(p, step);
}

template <class T>
Plane<T> Out(T* p, std::int32_t step) {
  return Plane<T>::Samples(p, step);
}

ZelStatus CheckBidir16u(const ZelBidirParams_16u* p) {
  if (!p || !p->pSrc1 || !p->pSrc2 || !p->pDst) return StatusNullPointer;
  if (p->srcStep1 < p->width || p->srcStep2 < p->width || p->dstStep < p->width) return StatusBadStep;
  if (!IsWeightSide(p->height) || !IsWeightSide(p->width)) return StatusBadSize;
  return StatusOk;
}

// The 8-bit exports of one step test at once whether a call takes the byte-pair form in line: a 16-wide block
// of an H.264 height, its pointers set, its steps long enough and its weights such that pairs() gives byte-pair
// weights, which this returns (else a shift of 0). Every other call, every error among them, goes to the
// export's checked form, out of line and reached by a jump with the export's own arguments: a call that
// returned to the export made it save five registers and realign its stack.
template <class Pairs>
[[gnu::always_inline]] inline BytePairWeights InLine(bool pointersSet, std::int32_t srcStep, std::int32_t dstStep,
                                                     std::int32_t width, std::int32_t height, Pairs pairs) {
  if (!pointersSet || width != 16 || ShortStep(srcStep, 16) || ShortStep(dstStep, 16) || !IsWeightSide(height))
    return {};
  return pairs();
}

[[gnu::noinline]] ZelStatus ImplicitChecked(const std::uint8_t* src1, const std::uint8_t* src2, std::uint8_t* dst,
                                            std::int32_t srcStep, std::int32_t dstStep, std::int32_t w1,
                                            std::int32_t w2, std::int32_t width, std::int32_t height) {
  if (!src1 || !src2 || !dst) return StatusNullPointer;
  if (ShortStep(srcStep, width) || ShortStep(dstStep, width)) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  Implicit(In(src1, srcStep), In(src2, srcStep), Out(dst, dstStep), width, height, w1, w2, 255);
  return StatusOk;
}

[[gnu::noinline]] ZelStatus ExplicitChecked(const std::uint8_t* src1, const std::uint8_t* src2, std::uint8_t* dst,
                                            std::int32_t srcStep, std::int32_t dstStep, std::int32_t logWD,
                                            std::int32_t w1, std::int32_t o1, std::int32_t w2, std::int32_t o2,
                                            std::int32_t width, std::int32_t height) {
  if (!src1 || !src2 || !dst) return StatusNullPointer;
  if (ShortStep(srcStep, width) || ShortStep(dstStep, width)) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  Explicit(In(src1, srcStep), In(src2, srcStep), Out(dst, dstStep), width, height, logWD, w1, o1, w2, o2, 255);
  return StatusOk;
}

[[gnu::noinline]] ZelStatus UnidirectionalChecked(std::uint8_t* srcDst, std::int32_t step, std::int32_t logWD,
                                                  std::int32_t weight, std::int32_t offset, std::int32_t width,
                                                  std::int32_t height) {
  if (!srcDst) return StatusNullPointer;
  if (ShortStep(step, width)) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  const auto block = In(srcDst, step);
  Weighted<true>(block, block, Out(srcDst, step), width, height, logWD, weight, 0, offset, 255);
  return StatusOk;
}

// Both in-place exports in line: one reaching the other would take a jump through the symbol table.
[[gnu::always_inline]] inline ZelStatus Unidirectional(std::uint8_t* srcDst, std::int32_t step, std::int32_t logWD,
                                                       std::int32_t weight, std::int32_t offset, std::int32_t width,
                                                       std::int32_t height) {
  const auto pairs =
      InLine(srcDst, step, step, width, height, [=] { return UnidirectionalPairs(logWD, weight, offset); });
  if (pairs.shift == 0) return UnidirectionalChecked(srcDst, step, logWD, weight, offset, width, height);
  const auto block = In(srcDst, step);
  WeighBytePairs16<true>(block, block, Out(srcDst, step), height, pairs);
  return StatusOk;
}

}  // namespace
}  // namespace zel::h264

using zel::h264::In;
using zel::h264::InLine;
using zel::h264::IsWeightSide;
using zel::h264::Out;
using zel::h264::ShortStep;

ZelStatus zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                     int32_t srcStep, int32_t dstStep, int32_t w1, int32_t w2,
                                                     int32_t width, int32_t height) {
  const auto pairs =
      InLine(pSrc1 && pSrc2 && pDst, srcStep, dstStep, width, height, [=] { return zel::h264::ImplicitPairs(w1, w2); });
  if (pairs.shift == 0) return zel::h264::ImplicitChecked(pSrc1, pSrc2, pDst, srcStep, dstStep, w1, w2, width, height);
  zel::h264::WeighBytePairs16(In(pSrc1, srcStep), In(pSrc2, srcStep), Out(pDst, dstStep), height, pairs);
  return StatusOk;
}

ZelStatus zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                     int32_t srcStep1, int32_t srcStep2, int32_t dstStep, int32_t w1,
                                                     int32_t w2, int32_t width, int32_t height) {
  if (!pSrc1 || !pSrc2 || !pDst) return StatusNullPointer;
  zel::h264::Implicit(In(pSrc1, srcStep1), In(pSrc2, srcStep2), Out(pDst, dstStep), width, height, w1, w2, 255);
  return StatusOk;
}

ZelStatus zeliBiDirWeightBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int32_t srcStep,
                                             int32_t dstStep, int32_t logWD, int32_t w1, int32_t o1, int32_t w2,
                                             int32_t o2, int32_t width, int32_t height) {
  const auto pairs = InLine(pSrc1 && pSrc2 && pDst, srcStep, dstStep, width, height,
                            [=] { return zel::h264::ExplicitPairs(logWD, w1, w2, zel::h264::ExplicitOffset(o1, o2)); });
  if (pairs.shift == 0)
    return zel::h264::ExplicitChecked(pSrc1, pSrc2, pDst, srcStep, dstStep, logWD, w1, o1, w2, o2, width, height);
  zel::h264::WeighBytePairs16(In(pSrc1, srcStep), In(pSrc2, srcStep), Out(pDst, dstStep), height, pairs);
  return StatusOk;
}

ZelStatus zeliBiDirWeightBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                             int32_t srcStep1, int32_t srcStep2, int32_t dstStep, int32_t logWD,
                                             int32_t w1, int32_t o1, int32_t w2, int32_t o2, int32_t width,
                                             int32_t height) {
  if (!pSrc1 || !pSrc2 || !pDst) return StatusNullPointer;
  if (ShortStep(srcStep1, width) || ShortStep(srcStep2, width) || ShortStep(dstStep, width)) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  zel::h264::Explicit(In(pSrc1, srcStep1), In(pSrc2, srcStep2), Out(pDst, dstStep), width, height, logWD, w1, o1, w2,
                      o2, 255);
  return StatusOk;
}

ZelStatus zeliBidirWeightImplicit_H264_16u_P2P1R(const ZelBidirParams_16u* pParams, int32_t w1, int32_t w2) {
  if (const ZelStatus status = zel::h264::CheckBidir16u(pParams)) return status;
  const ZelBidirParams_16u& p = *pParams;
  zel::h264::Implicit(In(p.pSrc1, p.srcStep1), In(p.pSrc2, p.srcStep2), Out(p.pDst, p.dstStep), p.width, p.height, w1,
                      w2, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliBidirWeight_H264_16u_P2P1R(const ZelBidirParams_16u* pParams, int32_t logWD, int32_t w1, int32_t o1,
                                         int32_t w2, int32_t o2) {
  if (const ZelStatus status = zel::h264::CheckBidir16u(pParams)) return status;
  const ZelBidirParams_16u& p = *pParams;
  zel::h264::Explicit(In(p.pSrc1, p.srcStep1), In(p.pSrc2, p.srcStep2), Out(p.pDst, p.dstStep), p.width, p.height,
                      logWD, w1, o1, w2, o2, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliBidir_H264_16u_P2P1R(const ZelBidirParams_16u* pParams) {
  const ZelBidirParams_16u* p = pParams;
  if (!p || !p->pSrc1 || !p->pSrc2 || !p->pDst) return StatusNullPointer;
  if (p->width < 2 || p->width > 16 || p->height < 2 || p->height > 16) return StatusBadSize;
  zel::h264::CombineBlocks<int32_t>(In(p->pSrc1, p->srcStep1), In(p->pSrc2, p->srcStep2), Out(p->pDst, p->dstStep),
                                    p->width, p->height, 65535, [](auto x, auto y) { return (x + y + 1) >> 1; });
  return StatusOk;
}

ZelStatus zeliUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, int32_t srcDstStep, int32_t logWD, int32_t weight,
                                            int32_t offset, int32_t width, int32_t height) {
  return zel::h264::Unidirectional(pSrcDst, srcDstStep, logWD, weight, offset, width, height);
}

ZelStatus zeliUniDirWeightBlock_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t logWD, int32_t weight,
                                             int32_t offset, int32_t width, int32_t height) {
  return zel::h264::Unidirectional(pSrcDst, srcDstStep, logWD, weight, offset, width, height);
}

ZelStatus zeliUnidirWeight_H264_16u_IP2P1R(uint16_t* pSrcDst, int32_t srcDstStep, int32_t logWD, int32_t weight,
                                           int32_t offset, int32_t width, int32_t height, int32_t bitDepth) {
  if (!pSrcDst) return StatusNullPointer;
  if (ShortStep(srcDstStep, width)) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  const auto block = In(pSrcDst, srcDstStep);
  zel::h264::Weighted<true>(block, block, Out(pSrcDst, srcDstStep), width, height, logWD, weight, 0, offset,
                            zel::h264::MaxSampleOfDepth(bitDepth));
  return StatusOk;
}

ZelStatus zeliWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrcDst, int32_t srcDstStep, int32_t w1,
                                           int32_t w2, int32_t shift, int32_t offset, int32_t width, int32_t height) {
  if (!pSrc1 || !pSrcDst) return StatusNullPointer;
  if (srcDstStep < width) return StatusBadStep;
  if (!IsWeightSide(height) || !IsWeightSide(width)) return StatusBadSize;
  zel::h264::Weighted<false>(In(pSrc1, srcDstStep), In(pSrcDst, srcDstStep), Out(pSrcDst, srcDstStep), width, height,
                             shift, w1, w2, offset, 255);
  return StatusOk;
}
