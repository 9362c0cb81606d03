// MPEG-4 sprite warping and H.263 reference picture resampling with what a stream steers: warping records
// from fuzzed point codes, point counts, sprite kinds, accuracies, roundings, fcodes and rectangles; luma and
// chroma warps of fuzzed blocks from reference planes of exactly the sprite rectangle; the global vector;
// and resampling with fuzzed sizes, warp parameters, accuracies, roundings and fill modes over planes of
// exactly their sizes. The headers promise that nothing outside the sprite or reference is read, whatever the
// parameters.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

std::int32_t Code(fz::Input& in) { return in.Byte() < 200 ? in.Range(-64, 64) : std::int32_t(in.U32()); }

void Warp(fz::Input& in) {
  std::int32_t du[4], dv[4];
  for (int i = 0; i < 4; ++i) du[i] = Code(in), dv[i] = Code(in);
  const std::int32_t points = in.Mode(0, 4), kind = in.Mode(0, 2), accuracy = in.Mode(0, 3);
  const std::int32_t rounding = in.Mode(0, 1), quarter = in.Mode(0, 1), fcode = in.Mode(1, 7);
  const Rect sprite{in.Mode(-32, 32), in.Mode(-32, 32), in.Range(0, 40), in.Range(0, 40)};
  const Rect vop{in.Mode(-32, 32), in.Mode(-32, 32), in.Range(0, 64), in.Range(0, 64)};
  zt::Guarded<std::uint8_t> record(ZelWarpBufferSize, in.Flag() ? zt::Guard::Before : zt::Guard::After);
  std::fill(record.begin(), record.end(), std::uint8_t(0));
  const ZelStatus init =
      zeliWarpInit_MPEG4(record.data(), du, dv, points, kind, accuracy, rounding, quarter, fcode, &sprite, &vop);
  const Rect block{in.Mode(-48, 48), in.Mode(-48, 48), in.Range(-1, 20), in.Range(-1, 20)};
  const int form = in.Byte() % 3;
  if (form == 2) {
    MotionVector mv;
    zeliCalcGlobalMV_MPEG4(in.Mode(-64, 64), in.Mode(-64, 64), &mv, record.data());
    return;
  }
  if (init != StatusOk) return;  // a warp of a buffer with no record is refused by its tag
  const int bw = std::max(block.width, 0), bh = std::max(block.height, 0);
  if (form == 0) {
    auto ref = fz::FuzzedPlane(in, sprite.width, sprite.height);
    auto dst = fz::FuzzedPlane(in, bw, bh, false);
    zeliWarpLuma_MPEG4_8u_C1R(ref->origin(), ref->step(), dst->origin(), dst->step(), &block, record.data());
    if (!dst->GapsIntact()) fz::Fail("luma warp wrote between rows");
  } else {
    const int cw = (sprite.width + 1) >> 1, ch = (sprite.height + 1) >> 1;
    auto cb = fz::FuzzedPlane(in, cw, ch), cr = fz::FuzzedPlane(in, cw, ch);
    auto dcb = fz::FuzzedPlane(in, bw, bh, false), dcr = fz::FuzzedPlane(in, bw, bh, false);
    zeliWarpChroma_MPEG4_8u_P2R(cb->origin(), cb->step(), cr->origin(), cr->step(), dcb->origin(), dcb->step(),
                                dcr->origin(), dcr->step(), &block, record.data());
    if (!dcb->GapsIntact() || !dcr->GapsIntact()) fz::Fail("chroma warp wrote between rows");
  }
}

Size EvenSize(fz::Input& in) {
  if (in.Byte() >= 245) return {in.Range(-1, 9), in.Range(-1, 9)};
  return {2 * in.Range(2, 20), 2 * in.Range(2, 20)};
}
bool SizeOk(Size s) { return s.width >= 4 && s.height >= 4 && s.width % 2 == 0 && s.height % 2 == 0; }

void Resample(fz::Input& in) {
  const Size source = EvenSize(in), dest = EvenSize(in);
  std::int16_t warp[8];
  for (auto& w : warp) w = in.Byte() < 200 ? std::int16_t(in.Range(-64, 64)) : in.Sample16();
  const std::int32_t accuracy = in.Mode(0, 1), rounding = in.Mode(0, 1), fill = in.Mode(0, 3);
  std::int32_t colour[3];
  for (auto& c : colour) c = in.Mode(-1, 255);
  const Size s = SizeOk(source) ? source : Size{4, 4}, d = SizeOk(dest) ? dest : Size{4, 4};
  auto y = fz::FuzzedPlane(in, s.width, s.height), cb = fz::FuzzedPlane(in, s.width / 2, s.height / 2),
       cr = fz::FuzzedPlane(in, s.width / 2, s.height / 2);
  auto dy = fz::FuzzedPlane(in, d.width, d.height, false), dcb = fz::FuzzedPlane(in, d.width / 2, d.height / 2, false),
       dcr = fz::FuzzedPlane(in, d.width / 2, d.height / 2, false);
  zeliResample_H263_8u_P3R(y->origin(), y->step(), source, cb->origin(), cb->step(), cr->origin(), cr->step(),
                           dy->origin(), dy->step(), dest, dcb->origin(), dcb->step(), dcr->origin(), dcr->step(), warp,
                           accuracy, rounding, fill, colour);
  if (!dy->GapsIntact() || !dcb->GapsIntact() || !dcr->GapsIntact()) fz::Fail("resampling wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kFamilies[])(fz::Input&) = {
      Warp,      // zeliWarpInit_MPEG4, zeliWarpLuma_MPEG4_8u_C1R, zeliWarpChroma_MPEG4_8u_P2R, zeliCalcGlobalMV_MPEG4
      Resample,  // zeliResample_H263_8u_P3R
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
