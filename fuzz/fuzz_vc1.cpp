// VC-1 with what a stream steers: the inverse quantisers with fuzzed double quantisers and block sizes, the
// inverse transforms with fuzzed nonzero regions, the forward pair with fuzzed quantisers, the two
// interpolations with fuzzed fractions, sizes and rounding, range mapping, overlap smoothing with fuzzed
// masks and field modes, and deblocking with fuzzed quantisers and masks; every plane exactly the area
// the header states, steps of either sign and odd.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

using Plane16 = zt::GuardedPlane<std::int16_t>;
using Plane8 = zt::GuardedPlane<std::uint8_t>;

// Draws a row step in bytes, 0 to 4 more than the row needs, then maybe negates it. For a row of
// 16 bytes, an input byte of 7 adds 2, giving 18, or -18 when the next byte is odd. The surplus
// bytes are the gaps that the GapsIntact checks look at, and odd steps put 16-bit rows at odd
// offsets.
std::int32_t Step(fz::Input& in, int rowBytes) {
  const std::int32_t step = rowBytes + in.Byte() % 5;
  return in.Flag() ? -step : step;
}
zt::Guard GuardOf(fz::Input& in) { return in.Flag() ? zt::Guard::Before : zt::Guard::After; }

// The width is in samples, so the step is built from 2 * w bytes. A leading byte under 100 makes a
// zero sample at the cost of one input byte; any other costs three. About two samples in five are
// therefore zero, and an input that has run dry leaves the rest of the block zero, since Byte()
// then returns 0.
std::unique_ptr<Plane16> Block16(fz::Input& in, int w, int h) {
  auto p = std::make_unique<Plane16>(w, h, Step(in, 2 * w), GuardOf(in));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Set(x, y, in.Byte() < 100 ? 0 : in.Sample16());
  return p;
}
std::unique_ptr<Plane8> Block8(fz::Input& in, int w, int h) {
  auto p = std::make_unique<Plane8>(w, h, Step(in, w), GuardOf(in));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Set(x, y, in.Byte());
  return p;
}

// Usually gives 4 or 8 for each side, chosen by the low bit of a byte. A selector byte of 240 or
// more gives two arbitrary 32-bit numbers instead, so callers must pass the result through Valid
// before sizing a plane with it.
Size BlockSize(fz::Input& in) {
  if (in.Byte() < 240) return {4 << (in.Byte() & 1), 4 << (in.Byte() & 1)};
  return {std::int32_t(in.U32()), std::int32_t(in.U32())};
}
bool Valid(Size s) { return (s.width == 4 || s.width == 8) && (s.height == 4 || s.height == 8); }

void QuantInv(fz::Input& in) {
  // Bit 2 selects inter, bit 1 non-uniform and bit 0 in place, so kind 5 is the inter uniform
  // quantiser working in place. Only the inter forms take a size; the intra ones stay at 8x8.
  const int kind = in.Byte() % 8;  // intra/inter, uniform/non-uniform, in place/to a destination
  const bool inter = kind & 4, nonuniform = kind & 2, inPlace = kind & 1;
  const Size size = inter ? BlockSize(in) : Size{8, 8};
  const std::int32_t q = in.Mode(2, 62);
  // An unsupported size still reaches the inter functions unchanged, while the planes fall back to
  // 8x8, so huge or negative sizes never drive an allocation.
  const Size area = Valid(size) ? size : Size{8, 8};
  auto src = Block16(in, area.width, area.height);
  auto dst = Block16(in, area.width, area.height);
  // Starts outside the accepted range on purpose: a call that returns StatusOk without filling in
  // the region leaves -1 here and fails the check below.
  Size nonzero{-1, -1};
  ZelStatus status;
  if (!inter && !nonuniform)
    status = inPlace ? zeliQuantInvIntraUniform_VC1_16s_C1IR(src->origin(), src->step(), q, &nonzero)
                     : zeliQuantInvIntraUniform_VC1_16s_C1R(src->origin(), src->step(), dst->origin(), dst->step(), q,
                                                            &nonzero);
  else if (!inter)
    status = inPlace ? zeliQuantInvIntraNonuniform_VC1_16s_C1IR(src->origin(), src->step(), q, &nonzero)
                     : zeliQuantInvIntraNonuniform_VC1_16s_C1R(src->origin(), src->step(), dst->origin(), dst->step(),
                                                               q, &nonzero);
  else if (!nonuniform)
    status = inPlace ? zeliQuantInvInterUniform_VC1_16s_C1IR(src->origin(), src->step(), q, size, &nonzero)
                     : zeliQuantInvInterUniform_VC1_16s_C1R(src->origin(), src->step(), dst->origin(), dst->step(), q,
                                                            size, &nonzero);
  else
    status = inPlace ? zeliQuantInvInterNonuniform_VC1_16s_C1IR(src->origin(), src->step(), q, size, &nonzero)
                     : zeliQuantInvInterNonuniform_VC1_16s_C1R(src->origin(), src->step(), dst->origin(), dst->step(),
                                                               q, size, &nonzero);
  // The region is compared with the block only after success; for a 4x8 block, a width of 0 to 4
  // and a height of 0 to 8 pass. A refused quantiser or size is not itself a failure.
  if (status == StatusOk &&
      (nonzero.width < 0 || nonzero.width > area.width || nonzero.height < 0 || nonzero.height > area.height))
    fz::Fail("VC-1 inverse quantiser: nonzero region out of the block");
  if (!dst->GapsIntact() || (!inPlace && !src->GapsIntact())) fz::Fail("VC-1 inverse quantiser wrote between rows");
}

using InvIR = ZelStatus (*)(std::int16_t*, std::int32_t, Size);
using InvR = ZelStatus (*)(const std::int16_t*, std::int32_t, std::int16_t*, std::int32_t, Size);
using FwdIR = ZelStatus (*)(std::int16_t*, std::int32_t);
using FwdR = ZelStatus (*)(const std::int16_t*, std::int32_t, std::int16_t*, std::int32_t);
// One block size with its four entry points. The planes are sized from width and height, so these
// must agree with the functions in the same row. Only the inverse forms take the nonzero region.
struct Transform {
  int width, height;
  InvIR invInPlace;
  InvR inv;
  FwdIR fwdInPlace;
  FwdR fwd;
};
constexpr Transform kTransforms[] = {
    {8, 8, zeliTransform8x8Inv_VC1_16s_C1IR, zeliTransform8x8Inv_VC1_16s_C1R, zeliTransform8x8Fwd_VC1_16s_C1IR,
     zeliTransform8x8Fwd_VC1_16s_C1R},
    {8, 4, zeliTransform8x4Inv_VC1_16s_C1IR, zeliTransform8x4Inv_VC1_16s_C1R, zeliTransform8x4Fwd_VC1_16s_C1IR,
     zeliTransform8x4Fwd_VC1_16s_C1R},
    {4, 8, zeliTransform4x8Inv_VC1_16s_C1IR, zeliTransform4x8Inv_VC1_16s_C1R, zeliTransform4x8Fwd_VC1_16s_C1IR,
     zeliTransform4x8Fwd_VC1_16s_C1R},
    {4, 4, zeliTransform4x4Inv_VC1_16s_C1IR, zeliTransform4x4Inv_VC1_16s_C1R, zeliTransform4x4Fwd_VC1_16s_C1IR,
     zeliTransform4x4Fwd_VC1_16s_C1R},
};

void Transforms(fz::Input& in) {
  const Transform& t = kTransforms[in.Byte() % std::size(kTransforms)];
  const int kind = in.Byte() % 4;
  // Both sides mostly fall in -1..9, which covers 0..8 and one step beyond each end, and now and
  // then are any 32-bit value. The status check below still demands StatusOk, so the inverse
  // transforms are expected to accept every such region.
  Size nonzero{in.Mode(-1, 9), in.Mode(-1, 9)};
  // Both planes are built for every kind, so the input is consumed the same way whether the
  // transform runs in place or not.
  auto src = Block16(in, t.width, t.height);
  auto dst = Block16(in, t.width, t.height);
  ZelStatus status;
  switch (kind) {
    case 0:
      status = t.invInPlace(src->origin(), src->step(), nonzero);
      break;
    case 1:
      status = t.inv(src->origin(), src->step(), dst->origin(), dst->step(), nonzero);
      break;
    case 2:
      status = t.fwdInPlace(src->origin(), src->step());
      break;
    default:
      status = t.fwd(src->origin(), src->step(), dst->origin(), dst->step());
      break;
  }
  if (status != StatusOk) fz::Fail("VC-1 transform failed");
  if (!src->GapsIntact() || !dst->GapsIntact()) fz::Fail("VC-1 transform wrote between rows");
}

// Kinds 0 and 1 are the intra forms, fixed at 8x8; kinds 2 and 3 take a fuzzed size. The returned
// status is ignored because q and size may be invalid, so the checks left are the guard page and
// the row gaps.
void Quant(fz::Input& in) {
  const int kind = in.Byte() % 4;
  const Size size = kind >= 2 ? BlockSize(in) : Size{8, 8};
  const Size area = Valid(size) ? size : Size{8, 8};
  const std::int32_t q = in.Mode(2, 62);
  auto block = Block16(in, area.width, area.height);
  switch (kind) {
    case 0:
      zeliQuantIntraUniform_VC1_16s_C1IR(block->origin(), block->step(), q);
      break;
    case 1:
      zeliQuantIntraNonuniform_VC1_16s_C1IR(block->origin(), block->step(), q);
      break;
    case 2:
      zeliQuantInterUniform_VC1_16s_C1IR(block->origin(), block->step(), q, size);
      break;
    default:
      zeliQuantInterNonuniform_VC1_16s_C1IR(block->origin(), block->step(), q, size);
      break;
  }
  if (!block->GapsIntact()) fz::Fail("VC-1 quantiser wrote between rows");
}

void Interpolate(fz::Input& in) {
  const bool bicubic = in.Flag();
  static constexpr Size kBicubic[] = {{8, 8}, {16, 8}, {16, 16}};
  static constexpr Size kBilinear[] = {{4, 4}, {8, 4}, {8, 8}, {16, 16}};
  Size size = bicubic ? kBicubic[in.Byte() % 3] : kBilinear[in.Byte() % 4];
  // The replacement can still hit a supported size, such as 8x8, so sizeOk is worked out from the
  // final value and not from this branch.
  if (in.Byte() >= 245) size = {in.Range(-1, 17), in.Range(-1, 17)};
  // The bilinear fraction is a signed remainder and so runs from -7 to 7. It is never counted as
  // an error below, where only its low two bits decide whether an extra column or row is needed:
  // -3 & 3 is 1, while 4 & 3 is 0.
  const std::int32_t fracX = bicubic ? in.Mode(0, 3) : std::int32_t(in.U32()) % 8;
  const std::int32_t fracY = bicubic ? in.Mode(0, 3) : std::int32_t(in.U32()) % 8;
  const std::int32_t roundMode = in.Mode(0, 1);
  const bool sizeOk = bicubic ? (size.width == 8 && size.height == 8) || (size.width == 16 && size.height == 8) ||
                                    (size.width == 16 && size.height == 16)
                              : (size.width == 4 && size.height == 4) || (size.width == 8 && size.height == 4) ||
                                    (size.width == 8 && size.height == 8) || (size.width == 16 && size.height == 16);
  const bool fracOk = !bicubic || (fracX >= 0 && fracX <= 3 && fracY >= 0 && fracY <= 3);
  // When the size is refused, both planes shrink to a single sample, so a call that starts work
  // before checking its arguments soon runs off them.
  const Size area = sizeOk ? size : Size{1, 1};
  // The reference rows and columns read around pSource.
  int before = 0, afterX = 0, afterY = 0, beforeY = 0;
  // Margins are added only for calls that should succeed, and only along an axis with a fraction.
  // A 16x8 bicubic block with fracX 2 and fracY 0 gets one column before and two after, so the
  // reference is 19x8.
  if (sizeOk && fracOk) {
    if (bicubic) {
      before = fracX ? 1 : 0, afterX = fracX ? 2 : 0;
      beforeY = fracY ? 1 : 0, afterY = fracY ? 2 : 0;
    } else {
      afterX = (fracX & 3) ? 1 : 0, afterY = (fracY & 3) ? 1 : 0;
    }
  }
  const int rw = area.width + before + afterX, rh = area.height + beforeY + afterY;
  auto ref = Block8(in, rw, rh);
  auto dst = Block8(in, area.width, area.height);
  ZelInterpolateQPParamsVc1 p;
  // Moves the source past the leading margin, so that the samples before the block lie inside the
  // plane. Row() takes care of a negative step.
  p.pSource = ref->Row(beforeY) + before;
  p.sourceStep = ref->step();
  p.pDest = dst->origin();
  p.destStep = dst->step();
  p.fracX = fracX;
  p.fracY = fracY;
  p.width = size.width;
  p.height = size.height;
  p.roundMode = roundMode;
  const ZelStatus status = bicubic ? zeliInterpolateQPBicubic_VC1_8u_C1R(&p) : zeliInterpolateQPBilinear_VC1_8u_C1R(&p);
  // Compares both ways: accepting bad arguments fails just as refusing good ones does. roundMode
  // is left out of the expectation, so any value of it must be accepted.
  if ((status == StatusOk) != (sizeOk && fracOk)) fz::Fail("VC-1 interpolation status");
  if (!dst->GapsIntact()) fz::Fail("VC-1 interpolation wrote between rows");
}

void RangeMap(fz::Input& in) {
  const Size size{in.Range(-1, 20), in.Range(-1, 20)};
  const std::int32_t value = in.Mode(0, 7);
  // The call below gets the raw size, while the planes need at least one sample each way; a size
  // of -1x5 gets 1x5 planes.
  const Size area{std::max(size.width, 1), std::max(size.height, 1)};
  auto src = Block8(in, area.width, area.height);
  auto dst = Block8(in, area.width, area.height);
  const bool inPlace = in.Flag();
  zeliRangeMapping_VC1_8u_C1R(src->origin(), src->step(), inPlace ? src->origin() : dst->origin(),
                              inPlace ? src->step() : dst->step(), size, value);
  if (!dst->GapsIntact() || !src->GapsIntact()) fz::Fail("range mapping wrote between rows");
}

// Overlap smoothing: two columns (vertical edge) or two rows (horizontal edge) of values on each side, and
// the four picture samples of each line.
void Smooth(fz::Input& in) {
  const int kind = in.Byte() % 4;  // chroma/luma, vertical/horizontal
  const bool luma = kind & 2, vertical = kind & 1;
  const int lines = luma ? 16 : 8;
  // The values cover two samples across the edge and the full length along it: 2x16 for a vertical
  // luma edge, 16x2 for a horizontal one.
  const int w = vertical ? 2 : lines, h = vertical ? lines : 2;
  auto before = Block16(in, w, h);
  auto after = Block16(in, w, h);
  auto picture = Block8(in, vertical ? 4 : lines, vertical ? lines : 4);
  // Points at the first sample after the edge, leaving two picture samples on each side of it
  // inside the plane.
  std::uint8_t* dest = vertical ? picture->origin() + 2 : picture->Row(2);
  // Both are drawn for every kind, but the chroma calls use neither and only the vertical luma
  // call takes fieldMode.
  const std::int32_t edgeMask = in.Mode(0, 15), fieldMode = in.Mode(0, 3);
  if (!luma && vertical)
    zeliSmoothingChroma_VerEdge_VC1_16s8u_C1R(before->origin(), before->step(), after->origin(), after->step(), dest,
                                              picture->step());
  else if (!luma)
    zeliSmoothingChroma_HorEdge_VC1_16s8u_C1R(before->origin(), before->step(), after->origin(), after->step(), dest,
                                              picture->step());
  else if (vertical)
    zeliSmoothingLuma_VerEdge_VC1_16s8u_C1R(before->origin(), before->step(), after->origin(), after->step(), dest,
                                            picture->step(), fieldMode, edgeMask);
  else
    zeliSmoothingLuma_HorEdge_VC1_16s8u_C1R(before->origin(), before->step(), after->origin(), after->step(), dest,
                                            picture->step(), edgeMask);
  if (!picture->GapsIntact()) fz::Fail("smoothing wrote between rows");
}

void Deblock(fz::Input& in) {
  const int kind = in.Byte() % 4;
  const bool luma = kind & 2, vertical = kind & 1;
  const int lines = luma ? 16 : 8;
  // Eight samples across the edge, four on each side, with the edge pointer at the fifth.
  auto picture = Block8(in, vertical ? 8 : lines, vertical ? lines : 8);
  std::uint8_t* edge = vertical ? picture->origin() + 4 : picture->Row(4);
  const std::int32_t pq = in.Mode(-1, 31), mask = in.Mode(0, 15);
  using Filter = ZelStatus (*)(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
  // Indexed by kind, so the order must follow its bits: bit 1 luma, bit 0 vertical. Kind 2 is the
  // horizontal luma edge. A swapped entry would run a filter on a plane of the wrong shape.
  static constexpr Filter kFilters[] = {
      zeliFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, zeliFilterDeblockingChroma_VerEdge_VC1_8u_C1IR,
      zeliFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, zeliFilterDeblockingLuma_VerEdge_VC1_8u_C1IR};
  // The quantiser comes before the step; both are 32-bit integers, so the compiler would not
  // notice a swap. Every pq and mask drawn above, out-of-range ones included, is expected to give
  // StatusOk.
  if (kFilters[kind](edge, pq, picture->step(), mask) != StatusOk) fz::Fail("deblocking failed");
  if (!picture->GapsIntact()) fz::Fail("deblocking wrote between rows");
}

}  // namespace

// The first input byte picks one family and the rest supplies its arguments; byte 9 modulo the 7
// entries gives 2, Quant. Reordering or adding entries changes what saved inputs exercise. A
// failed check aborts inside the family, so returning at all means the input passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kFamilies[])(fz::Input&) = {
      QuantInv,     // zeliQuantInv{Intra,Inter}{Uniform,Nonuniform}_VC1_16s_C1IR, _C1R
      Transforms,   // zeliTransform{8x8,8x4,4x8,4x4}{Inv,Fwd}_VC1_16s_C1IR, _C1R
      Quant,        // zeliQuant{Intra,Inter}{Uniform,Nonuniform}_VC1_16s_C1IR
      Interpolate,  // zeliInterpolateQP{Bicubic,Bilinear}_VC1_8u_C1R
      RangeMap,     // zeliRangeMapping_VC1_8u_C1R
      Smooth,       // zeliSmoothing{Chroma,Luma}_{Ver,Hor}Edge_VC1_16s8u_C1R
      Deblock,      // zeliFilterDeblocking{Luma,Chroma}_{Hor,Ver}Edge_VC1_8u_C1IR
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
