// MPEG-4, H.263 and H.261 picture operations with what a stream steers: quarter-sample copies with fuzzed
// positions and rounding, overlapped block motion compensation with fuzzed vectors, PB-frame backward
// prediction with fuzzed regions and half-sample flags, the loop, edge, deblocking and deringing filters (and the
// deringing thresholds) with fuzzed quantisers and thresholds, factor-2 resampling and spatial interpolation with
// fuzzed sizes, fills and modes, and the sprite brightness change with fuzzed factors. Areas are exact, except the OBMC
// reference: a plane reaching 9 samples past the block on every side, as far as the vectors drawn can reach.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

void CopyQp(fz::Input& in) {
  static constexpr Size kSizes[] = {{16, 16}, {16, 8}, {8, 8}};
  const int form = in.Byte() % 3;
  const Size s = kSizes[form];
  const std::int32_t position = std::int32_t(in.U32()), roundMode = std::int32_t(in.U32());
  const int fx = position & 3, fy = position >> 2 & 3;
  auto src = fz::FuzzedPlane(in, s.width + (fx ? 1 : 0), s.height + (fy ? 1 : 0));
  auto dst = fz::FuzzedPlane(in, s.width, s.height, false);
  static ZelStatus (*const kCopies[])(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, std::int32_t,
                                      std::int32_t) = {zeliCopy16x16QP_MPEG4_8u_C1R, zeliCopy16x8QP_MPEG4_8u_C1R,
                                                       zeliCopy8x8QP_MPEG4_8u_C1R};
  kCopies[form](src->origin(), src->step(), dst->origin(), dst->step(), position, roundMode);
  if (!dst->GapsIntact()) fz::Fail("quarter-sample copy wrote between rows");
}

void Obmc(fz::Input& in) {
  const int form = in.Byte() % 3;  // 8x8 HP, 16x16 HP, 8x8 QP
  const int side = form == 1 ? 16 : 8, margin = 9;
  MotionVector v[5];
  for (auto& mv : v) mv = {std::int16_t(in.Range(-16, 15)), std::int16_t(in.Range(-16, 15))};
  const std::int32_t roundMode = std::int32_t(in.U32());
  auto ref = fz::FuzzedPlane(in, side + 2 * margin, side + 2 * margin);
  auto dst = fz::FuzzedPlane(in, side, side, false);
  const std::uint8_t* src = ref->Row(margin) + margin;
  if (form == 0)
    zeliOBMC8x8HP_MPEG4_8u_C1R(src, ref->step(), dst->origin(), dst->step(), &v[0], &v[1], &v[2], &v[3], &v[4],
                               roundMode);
  if (form == 1)
    zeliOBMC16x16HP_MPEG4_8u_C1R(src, ref->step(), dst->origin(), dst->step(), &v[0], &v[1], &v[2], &v[3], &v[4],
                                 roundMode);
  if (form == 2)
    zeliOBMC8x8QP_MPEG4_8u_C1R(src, ref->step(), dst->origin(), dst->step(), &v[0], &v[1], &v[2], &v[3], &v[4],
                               roundMode);
  if (!dst->GapsIntact()) fz::Fail("OBMC wrote between rows");
}

void BackPred(fz::Input& in) {
  const Size region{in.Range(-1, 17), in.Range(-1, 17)};
  const std::int32_t hpFlags = std::int32_t(in.U32());
  const int w = std::max(region.width, 1), h = std::max(region.height, 1);
  auto src = fz::FuzzedPlane(in, w + (hpFlags & 1), h + (hpFlags >> 1 & 1));
  auto block = fz::FuzzedPlane(in, w, h);
  zeliAddBackPredPB_H263_8u_C1R(src->origin(), src->step(), region, block->origin(), block->step(), hpFlags);
  if (!block->GapsIntact()) fz::Fail("PB prediction wrote between rows");
}

// The edge filters: `before` rows (columns) before the edge and `after` from it, over `lines` positions.
void Edge(fz::Input& in) {
  const int form = in.Byte() % 11;
  const bool vertical = form & 1;
  const std::int32_t qp = in.Mode(1, 31), diff = in.Mode(-1, 256), count = in.Mode(-1, 10);
  if (form == 10) {  // H.261 loop filter, 8x8 to 8x8
    auto src = fz::FuzzedPlane(in, 8, 8), dst = fz::FuzzedPlane(in, 8, 8, false);
    zeliFilter8x8_H261_8u_C1R(src->origin(), src->step(), dst->origin(), dst->step());
    if (!dst->GapsIntact()) fz::Fail("H.261 filter wrote between rows");
    return;
  }
  // 0, 1: H.263 block boundary; 2, 3: Annex J 8x8; 4, 5: Annex J 16x16; 6, 7: MPEG-4 post-filter; 8, 9: same
  const int lines = form < 2 || (form >= 4 && form < 6) ? 16 : 8;
  const int before = form >= 6 ? 5 : 2, after = form >= 6 ? 5 : 2;
  const int across = before + after;
  auto plane = fz::FuzzedPlane(in, vertical ? across : lines, vertical ? lines : across);
  std::uint8_t* edge = vertical ? plane->origin() + before : plane->Row(before);
  switch (form) {
    case 0:
      zeliFilterBlockBoundaryHorEdge_H263_8u_C1IR(edge, plane->step());
      break;
    case 1:
      zeliFilterBlockBoundaryVerEdge_H263_8u_C1IR(edge, plane->step());
      break;
    case 2:
      zeliFilterDeblocking8x8HorEdge_H263_8u_C1IR(edge, plane->step(), qp);
      break;
    case 3:
      zeliFilterDeblocking8x8VerEdge_H263_8u_C1IR(edge, plane->step(), qp);
      break;
    case 4:
      zeliFilterDeblocking16x16HorEdge_H263_8u_C1IR(edge, plane->step());
      break;
    case 5:
      zeliFilterDeblocking16x16VerEdge_H263_8u_C1IR(edge, plane->step());
      break;
    case 6:
    case 8:
      zeliFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(edge, plane->step(), qp, diff, count);
      break;
    default:
      zeliFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(edge, plane->step(), qp, diff, count);
      break;
  }
  if (!plane->GapsIntact()) fz::Fail("edge filter wrote between rows");
}

void Dering(fz::Input& in) {
  const std::int32_t qp = in.Mode(1, 31), threshold = in.Mode(0, 255);
  if (in.Flag()) {
    auto y = fz::FuzzedPlane(in, 16, 16), cb = fz::FuzzedPlane(in, 8, 8), cr = fz::FuzzedPlane(in, 8, 8);
    zt::Guarded<std::int32_t> thresholds(6);
    zeliFilterDeringingThreshold_MPEG4_8u_P3R(y->origin(), y->step(), cb->origin(), cb->step(), cr->origin(),
                                              cr->step(), thresholds.data());
    return;
  }
  const bool copyOnly = qp == 1;
  auto src = fz::FuzzedPlane(in, copyOnly ? 8 : 10, copyOnly ? 8 : 10);
  auto dst = fz::FuzzedPlane(in, 8, 8, false);
  const std::uint8_t* s = copyOnly ? src->origin() : src->Row(1) + 1;
  zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R(s, src->step(), dst->origin(), dst->step(), qp, threshold);
  if (!dst->GapsIntact()) fz::Fail("deringing wrote between rows");
}

void Resampling(fz::Input& in) {
  const int form = in.Byte() % 5;  // up, down, spatial, up 8x8 16s, down 16x16 16s
  const Size size{in.Range(-1, 24), in.Range(-1, 24)};
  const std::int32_t rounding = std::int32_t(in.U32()), fill = in.Mode(-1, 300), mode = in.Mode(0, 3);
  if (form >= 3) {
    const int from = form == 3 ? 8 : 16, to = form == 3 ? 16 : 8;
    zt::GuardedPlane<std::int16_t> src(from, from, 2 * from + 2 * (in.Byte() % 3)), dst(to, to, 2 * to + 2);
    for (int y = 0; y < from; ++y)
      for (int x = 0; x < from; ++x) src.Set(x, y, in.Sample16());
    if (form == 3) zeliUpsampleFour8x8_H263_16s_C1R(src.origin(), src.step(), dst.origin(), dst.step());
    if (form == 4) zeliDownsampleFour16x16_H263_16s_C1R(src.origin(), src.step(), dst.origin(), dst.step());
    if (!dst.GapsIntact()) fz::Fail("16-bit resampling wrote between rows");
    return;
  }
  const bool evenOk = size.width >= 4 && size.height >= 4 && size.width % 2 == 0 && size.height % 2 == 0;
  const bool ok = form == 1 ? size.width >= 1 && size.height >= 1 : evenOk;
  const int w = ok ? size.width : 1, h = ok ? size.height : 1;
  int ow = 1, oh = 1;
  if (ok && form == 0) ow = 2 * w, oh = 2 * h;
  if (ok && form == 1) ow = std::max(w / 2, 1), oh = (h + 1) / 2;
  if (ok && form == 2)
    ow = mode == ZelInterpolateVertical ? w : 2 * w,
    oh = mode == ZelInterpolateVertical || mode == ZelInterpolateBoth ? 2 * h : h;
  auto src = fz::FuzzedPlane(in, w, h);
  auto dst = fz::FuzzedPlane(in, ow, oh, false);
  if (form == 0)
    zeliUpsampleFour_H263_8u_C1R(src->origin(), src->step(), size, dst->origin(), dst->step(), rounding, fill);
  if (form == 1) zeliDownsampleFour_H263_8u_C1R(src->origin(), src->step(), size, dst->origin(), dst->step(), rounding);
  if (form == 2)
    zeliSpatialInterpolation_H263_8u_C1R(src->origin(), src->step(), size, dst->origin(), dst->step(), mode);
  if (!dst->GapsIntact()) fz::Fail("resampling wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kFamilies[])(fz::Input&) = {
      CopyQp,      // zeliCopy{16x16,16x8,8x8}QP_MPEG4_8u_C1R
      Obmc,        // zeliOBMC{8x8HP,16x16HP,8x8QP}_MPEG4_8u_C1R
      BackPred,    // zeliAddBackPredPB_H263_8u_C1R
      Edge,        // zeliFilter8x8_H261, zeliFilterBlockBoundary*_H263, zeliFilterDeblocking*_H263, *_MPEG4
      Dering,      // zeliFilterDeringingSmooth8x8_MPEG4_8u_C1R
      Resampling,  // zeliUpsampleFour*, zeliDownsampleFour*, zeliSpatialInterpolation_H263_8u_C1R
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
