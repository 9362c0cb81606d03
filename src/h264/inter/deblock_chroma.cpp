// H.264 chroma deblocking: the edges of a 4:2:0 (8x8) or 4:2:2 (8 wide, 16 tall) chroma block, for 8-bit
// and deeper samples, and the pieces of a left edge in MBAFF pictures.
#include <zelvc/h264_inter.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "h264/inter/deblock_filter.hpp"

namespace zel::h264 {
namespace {

// When a group of lines gets the bS 4 filter. The operations differ here, and each keeps its own rule.
enum class StrongWhen {
  Never,     // every non-zero bS gets the bS-below-4 filter
  OwnBs4,    // a group whose own bS is 4
  AllBs4,    // every group, when all four bS are 4
  FirstBs4,  // every group, zero bS included, when the first bS is 4
};

// An edge from its four bS bytes and tc0 values.
template <class Threshold, class Level>
[[gnu::always_inline]] inline deblock::Edge<Threshold, Level> ChromaEdge(const std::uint8_t* bs, const Threshold* tc0,
                                                                         const Level* alpha, const Level* beta,
                                                                         StrongWhen when) {
  std::uint32_t strengths;
  std::memcpy(&strengths, bs, sizeof strengths);
  const bool all4 = strengths == 0x04040404;
  const bool everywhere = when == StrongWhen::AllBs4 ? all4 : when == StrongWhen::FirstBs4 ? bs[0] == 4 : false;
  return deblock::MakeEdge(bs, tc0, alpha, beta, when == StrongWhen::OwnBs4, everywhere);
}

template <class Params>
bool AnyNull(const Params* p) {
  return !p || !p->pSrcDst || !p->pAlpha || !p->pBeta || !p->pThresholds || !p->pBs;
}

// 4:2:0 horizontal edges, rows 0 and 4: bS bytes 0..3 and 8..11, tc0 values 0..3 and 4..7.
template <class T, class Threshold>
[[gnu::always_inline]] inline void Horizontal420(Plane<T> block, const std::uint8_t* bs, const Threshold* tc0,
                                                 const Threshold* alpha, const Threshold* beta,
                                                 StrongWhen macroblockEdge, int maxValue) {
  const std::array<deblock::Edge<Threshold>, 2> edges{
      ChromaEdge(bs, tc0, alpha, beta, macroblockEdge),
      ChromaEdge(bs + 8, tc0 + 4, alpha + 1, beta + 1, StrongWhen::Never)};
  deblock::FilterTwoHorizontalChromaEdges<T, 8>(block, edges, maxValue);
}

// Vertical edges, columns 0 and 4, of Rows rows: bS bytes 0..3 and 8..11, tc0 values 0..3 and 4..7. The
// chroma filters read two samples on each side of an edge and change one, so the two edges share no sample
// and are filtered together.
template <int Rows, class T, class Threshold>
[[gnu::always_inline]] inline void VerticalEdges(Plane<T> block, const std::uint8_t* bs, const Threshold* tc0,
                                                 const Threshold* alpha, const Threshold* beta, int maxValue) {
  const std::array<deblock::Edge<Threshold>, 2> edges{
      ChromaEdge(bs, tc0, alpha, beta, StrongWhen::OwnBs4),
      ChromaEdge(bs + 8, tc0 + 4, alpha + 1, beta + 1, StrongWhen::OwnBs4)};
  deblock::FilterTwoVerticalChromaEdges<T, Rows>(block, edges, maxValue);
}

// 4:2:2 horizontal edges, rows 0, 4, 8 and 12: four bS bytes and tc0 values each. No two of them share a
// sample, so they filter in pairs.
template <class T, class Threshold>
[[gnu::always_inline]] inline void Horizontal422(Plane<T> block, const std::uint8_t* bs, const Threshold* tc0,
                                                 const Threshold* alpha, const Threshold* beta, int maxValue) {
  for (int pair = 0; pair < 2; ++pair) {
    const auto edge = [&](int e) {
      return ChromaEdge(bs + 4 * e, tc0 + 4 * e, alpha + (e > 0), beta + (e > 0), StrongWhen::FirstBs4);
    };
    deblock::FilterTwoHorizontalChromaEdges<T, 8>(block.At(0, 8 * pair), std::array{edge(2 * pair), edge(2 * pair + 1)},
                                                  maxValue);
  }
}

bool NoStrength(const std::uint8_t* bs) { return !(bs[0] | bs[1] | bs[2] | bs[3]); }

// Four rows of a left edge, one to each bS byte.
template <class T, class Threshold, class Level>
[[gnu::always_inline]] inline void ChromaPiece(Plane<T> q0, const Level* alpha, const Level* beta, const Threshold* tc0,
                                               const std::uint8_t* bs, int maxValue) {
  deblock::FilterVerticalEdge<T, false, 4>(q0, ChromaEdge(bs, tc0, alpha, beta, StrongWhen::OwnBs4), maxValue);
}

}  // namespace
}  // namespace zel::h264

using zel::Plane;
using zel::h264::StrongWhen;

ZelStatus zeliFilterDeblockingChroma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha,
                                                          const uint8_t* pBeta, const uint8_t* pThresholds,
                                                          const uint8_t* pBs) {
  if (!pSrcDst || !pAlpha || !pBeta || !pThresholds || !pBs) return StatusNullPointer;
  zel::h264::Horizontal420(Plane<uint8_t>::Bytes(pSrcDst, srcDstStep), pBs, pThresholds, pAlpha, pBeta,
                           StrongWhen::AllBs4, 255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha,
                                                          const uint8_t* pBeta, const uint8_t* pThresholds,
                                                          const uint8_t* pBs) {
  if (!pSrcDst || !pAlpha || !pBeta || !pThresholds || !pBs) return StatusNullPointer;
  zel::h264::VerticalEdges<8>(Plane<uint8_t>::Bytes(pSrcDst, srcDstStep), pBs, pThresholds, pAlpha, pBeta, 255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const ZelDeblockParams_8u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_8u& p = *pParams;
  zel::h264::Horizontal422(Plane<uint8_t>::Bytes(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha, p.pBeta,
                           255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const ZelDeblockParams_8u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_8u& p = *pParams;
  zel::h264::VerticalEdges<16>(Plane<uint8_t>::Bytes(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha, p.pBeta,
                               255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChromaHorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_16u& p = *pParams;
  zel::h264::Horizontal420(Plane<uint16_t>::Samples(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha, p.pBeta,
                           StrongWhen::FirstBs4, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChromaVerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_16u& p = *pParams;
  zel::h264::VerticalEdges<8>(Plane<uint16_t>::Samples(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha,
                              p.pBeta, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma422HorEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_16u& p = *pParams;
  zel::h264::Horizontal422(Plane<uint16_t>::Samples(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha, p.pBeta,
                           zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma422VerEdge_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  if (zel::h264::AnyNull(pParams)) return StatusNullPointer;
  const ZelDeblockParams_16u& p = *pParams;
  zel::h264::VerticalEdges<16>(Plane<uint16_t>::Samples(p.pSrcDst, p.srcDstStep), p.pBs, p.pThresholds, p.pAlpha,
                               p.pBeta, zel::h264::MaxSampleOfDepth(p.bitDepth));
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, uint32_t alpha,
                                                                uint32_t beta, const uint8_t* pThresholds,
                                                                const uint8_t* pBs) {
  if (!pSrcDst || !pThresholds || !pBs) return StatusNullPointer;
  if (alpha == 0 || zel::h264::NoStrength(pBs)) return StatusOk;
  zel::h264::ChromaPiece(Plane<uint8_t>::Bytes(pSrcDst, srcDstStep), &alpha, &beta, pThresholds, pBs, 255);
  return StatusOk;
}

ZelStatus zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  const ZelDeblockParams_16u* p = pParams;
  if (!p || !p->pSrcDst || !p->pThresholds || !p->pBs || !p->pAlpha || !p->pBeta) return StatusNullPointer;
  if (p->pAlpha[0] == 0 || zel::h264::NoStrength(p->pBs)) return StatusOk;
  zel::h264::ChromaPiece(Plane<uint16_t>::Samples(p->pSrcDst, p->srcDstStep), p->pAlpha, p->pBeta, p->pThresholds,
                         p->pBs, zel::h264::MaxSampleOfDepth(p->bitDepth));
  return StatusOk;
}

// The 4:2:2 chroma edge of a macroblock pair in an MBAFF picture is not provided.
ZelStatus zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_8u_C1IR(const ZelDeblockParams_8u* pParams) {
  (void)pParams;
  return StatusNotSupported;
}

ZelStatus zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_16u_C1IR(const ZelDeblockParams_16u* pParams) {
  (void)pParams;
  return StatusNotSupported;
}
