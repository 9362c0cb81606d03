// H.264 luma deblocking: the four horizontal or vertical edges of a macroblock, for 8-bit and deeper
// samples, and the pieces of a left edge in MBAFF pictures.
#include <zelvc/h264_inter.h>

#include <array>
#include <cstdint>

#include "h264/inter/deblock_filter.hpp"

namespace zel::h264 {
namespace {

// Where a bS of 4 gets the bS 4 filter: the 8-bit macroblock forms only on the macroblock edge, the others
// on every edge.
enum class StrongOn { MacroblockEdge, EveryEdge };

enum class Direction { Horizontal, Vertical };

// Edge E of a macroblock: its four bS bytes and tc0 values, and the thresholds of [0] the macroblock edge or
// [1] the internal ones.
template <Direction D, StrongOn Strong, int E, class T, class Threshold, class Level>
[[gnu::always_inline]] inline void FilterMacroblockEdge(Plane<T> block, const std::uint8_t* bs, const Threshold* tc0,
                                                        const Level* alpha, const Level* beta, int maxValue) {
  const auto edge = deblock::MakeEdge(bs + 4 * E, tc0 + 4 * E, alpha + (E > 0), beta + (E > 0),
                                      E == 0 || Strong == StrongOn::EveryEdge, false);
  if constexpr (D == Direction::Horizontal)
    deblock::FilterEdge<T, true, 16>(block.At(0, 4 * E), edge, maxValue);
  else
    deblock::FilterVerticalEdge<T, true, 16>(block.At(4 * E, 0), edge, maxValue);
}

// Edges 0..3 in order, each reading what the one before wrote.
template <Direction D, StrongOn Strong, class T, class Threshold>
[[gnu::always_inline]] inline void FilterMacroblock(Plane<T> block, const std::uint8_t* bs, const Threshold* tc0,
                                                    const Threshold* alpha, const Threshold* beta, int maxValue) {
  // The thresholds read and bounded once: the samples' stores could change them for all the compiler knows.
  const std::array<std::int32_t, 2> a{deblock::Bounded(alpha[0]), deblock::Bounded(alpha[1])},
      b{deblock::Bounded(beta[0]), deblock::Bounded(beta[1])};
  FilterMacroblockEdge<D, Strong, 0>(block, bs, tc0, a.data(), b.data(), maxValue);
  FilterMacroblockEdge<D, Strong, 1>(block, bs, tc0, a.data(), b.data(), maxValue);
  FilterMacroblockEdge<D, Strong, 2>(block, bs, tc0, a.data(), b.data(), maxValue);
  FilterMacroblockEdge<D, Strong, 3>(block, bs, tc0, a.data(), b.data(), maxValue);
}

template <Direction D>
ZelStatus Luma8u(std::uint8_t* pSrcDst, std::int32_t srcDstStep, const std::uint8_t* pAlpha, const std::uint8_t* pBeta,
                 const std::uint8_t* pThresholds, const std::uint8_t* pBs) {
  if (!pSrcDst || !pAlpha || !pBeta || !pThresholds || !pBs) return StatusNullPointer;
  FilterMacroblock<D, StrongOn::MacroblockEdge>(Plane<std::uint8_t>::Bytes(pSrcDst, srcDstStep), pBs, pThresholds,
                                                pAlpha, pBeta, 255);
  return StatusOk;
}

template <Direction D>
ZelStatus Luma16u(const ZelDeblockParams_16u* p) {
  if (!p || !p->pSrcDst || !p->pAlpha || !p->pBeta || !p->pThresholds || !p->pBs) return StatusNullPointer;
  FilterMacroblock<D, StrongOn::EveryEdge>(Plane<std::uint16_t>::Samples(p->pSrcDst, p->srcDstStep), p->pBs,
                                           p->pThresholds, p->pAlpha, p->pBeta, MaxSampleOfDepth(p->bitDepth));
  return StatusOk;
}

// Eight rows of a left edge, two to each bS byte.
template <class T, class Threshold, class Level>
void LumaPiece(Plane<T> q0, const Level* alpha, const Level* beta, const Threshold* tc0, const std::uint8_t* bs,
               int maxValue) {
  deblock::FilterVerticalEdge<T, true, 8>(q0, deblock::MakeEdge(bs, tc0, alpha, beta, true, false), maxValue);
}

bool NoStrength(const std::uint8_t* bs) { return !(bs[0] | bs[1] | bs[2] | bs[3]); }

}  // namespace
}  // namespace zel::h264

using zel::h264::Direction;

ZelStatus zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha,
                                                        const uint8_t* pBeta, const uint8_t* pThresholds,
                                                        const uint8_t* pBs) {
  return zel::h264::Luma8u<Direction::Horizontal>(pSrcDst, srcDstStep, pAlpha, pBeta, pThresholds, pBs);
}

ZelStatus zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha,
                                                        const uint8_t* pBeta, const uint8_t* pThresholds,
                                                        const uint8_t* pBs) {
  return zel::h264::Luma8u<Direction::Vertical>(pSrcDst, srcDstStep, pAlpha, pBeta, pThresholds, pBs);
}

ZelStatus zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  return zel::h264::Luma16u<Direction::Horizontal>(pParams);
}

ZelStatus zeliFilterDeblockingLumaVerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  return zel::h264::Luma16u<Direction::Vertical>(pParams);
}

ZelStatus zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, uint32_t alpha,
                                                              uint32_t beta, const uint8_t* pThresholds,
                                                              const uint8_t* pBs) {
  if (!pSrcDst || !pThresholds || !pBs) return StatusNullPointer;
  if (alpha == 0 || zel::h264::NoStrength(pBs)) return StatusOk;
  zel::h264::LumaPiece(zel::Plane<uint8_t>::Bytes(pSrcDst, srcDstStep), &alpha, &beta, pThresholds, pBs, 255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  const ZelDeblockParams_16u* p = pParams;
  if (!p || !p->pSrcDst || !p->pAlpha || !p->pBeta || !p->pThresholds || !p->pBs) return StatusNullPointer;
  if (p->pAlpha[0] == 0 || zel::h264::NoStrength(p->pBs)) return StatusOk;
  zel::h264::LumaPiece(zel::Plane<uint16_t>::Samples(p->pSrcDst, p->srcDstStep), p->pAlpha, p->pBeta, p->pThresholds,
                       p->pBs, zel::h264::MaxSampleOfDepth(p->bitDepth));
  return StatusOk;
}
