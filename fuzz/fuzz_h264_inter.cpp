// H.264 inter prediction with what a stream steers: luma and chroma interpolation with fuzzed fractions,
// sizes and picture-edge rows, whole-plane block prediction with any motion vector and block position,
// weighted prediction with fuzzed weights, offsets and shifts, plane expansion, and the deblocking filters
// with fuzzed bS, alpha, beta and tc0. Each plane is exactly the area the header says is read.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

template <class T>
using Plane = zt::GuardedPlane<T>;

zt::Guard GuardOf(fz::Input& in) { return in.Flag() ? zt::Guard::Before : zt::Guard::After; }

// A plane of w x h samples with a step of at least the row (in bytes), either sign.
template <class T>
std::unique_ptr<Plane<T>> Make(fz::Input& in, int w, int h, bool anySign = true) {
  // The step is never smaller than the row, and it is a whole number of samples, which Samples
  // relies on. Unlike a size taken straight from the input, w and h must be at least 1 here;
  // callers replace bad sizes first.
  std::int32_t step = std::int32_t(sizeof(T)) * (w + in.Byte() % 4);
  if (anySign && in.Flag()) step = -step;
  auto p = std::make_unique<Plane<T>>(w, h, step, GuardOf(in));
  // 16-bit samples are cut to 10 bits, 0 to 1023, whatever bit depth the caller passes on later.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Set(x, y, T(sizeof(T) == 1 ? in.Byte() : in.U16() & 0x3FF));
  return p;
}
template <class T>
std::int32_t Samples(const Plane<T>& p) {
  // The 16-bit exports count steps in samples: 40 bytes become 20. The cast to a signed type
  // matters, because dividing a negative step by an unsigned sizeof would give a huge positive
  // number.
  return p.step() / std::int32_t(sizeof(T));
}

// For 11 of 256 byte values the size is arbitrary, from -1 to 17 each way, and can still turn out
// valid by chance. That is why callers test it with LumaOk instead of remembering which way it was
// drawn.
Size LumaSize(fz::Input& in) {
  static constexpr int kW[] = {4, 8, 16}, kH[] = {4, 8, 12, 16};
  if (in.Byte() >= 245) return {in.Range(-1, 17), in.Range(-1, 17)};
  return {kW[in.Byte() % 3], kH[in.Byte() % 4]};
}
// A height of 12 is accepted but a width of 12 is not. This predicate decides how much memory a
// call gets, so it must agree with what the exports accept: if it were stricter, a valid call
// would run out of its planes.
bool LumaOk(Size s) {
  return (s.width == 4 || s.width == 8 || s.width == 16) && s.height >= 4 && s.height <= 16 && s.height % 4 == 0;
}

void Luma(fz::Input& in) {
  const int form = in.Byte() % 6;  // 8u plain, top, bottom; 16u plain, top, bottom
  const bool wide = form >= 3;
  Size size = LumaSize(in);
  if (wide) {
    static constexpr Size kPartitions[] = {{16, 16}, {16, 8}, {8, 16}, {8, 8}, {8, 4}, {4, 8}, {4, 4}};
    // The general list holds sizes such as 4x12 that are no H.264 partition, so for 16 bits a
    // valid size is exchanged for one of the seven partitions. An invalid size is kept, to test
    // its rejection.
    if (LumaOk(size)) size = kPartitions[in.Byte() % 7];
  }
  const std::int32_t dx = in.Mode(0, 3), dy = in.Mode(0, 3), outside = in.Mode(-20, 20);
  const bool ok = LumaOk(size) && dx >= 0 && dx <= 3 && dy >= 0 && dy <= 3;
  // A call expected to fail gets planes of a single sample, while the exports still receive the
  // original size.
  const Size area = ok ? size : Size{1, 1};
  // The six-tap luma filter reads two samples before and three after each position, and only along
  // an axis with a nonzero fraction. An 8x8 block with dx = 1 and dy = 0 needs a reference of
  // 13x8, with the block starting at column 2.
  const int left = ok && dx ? 2 : 0, right = ok && dx ? 3 : 0, top = ok && dy ? 2 : 0, bottom = ok && dy ? 3 : 0;
  const int rw = area.width + left + right, rh = area.height + top + bottom;
  if (!wide) {
    auto ref = Make<std::uint8_t>(in, rw, rh);
    auto dst = Make<std::uint8_t>(in, area.width, area.height);
    const std::uint8_t* src = ref->Row(top) + left;
    if (form == 0) zeliInterpolateLuma_H264_8u_C1R(src, ref->step(), dst->origin(), dst->step(), dx, dy, size);
    // The reference area is the same for every value of outside, so rows beyond the picture edge
    // get no extra memory in the Top and Bottom forms.
    if (form == 1)
      zeliInterpolateLumaTop_H264_8u_C1R(src, ref->step(), dst->origin(), dst->step(), dx, dy, outside, size);
    if (form == 2)
      zeliInterpolateLumaBottom_H264_8u_C1R(src, ref->step(), dst->origin(), dst->step(), dx, dy, outside, size);
    if (!dst->GapsIntact()) fz::Fail("luma interpolation wrote between rows");
  } else {
    // The 16-bit planes are made with positive steps only, here and in the other 16-bit
    // interpolation calls.
    auto ref = Make<std::uint16_t>(in, rw, rh, false);
    auto dst = Make<std::uint16_t>(in, area.width, area.height, false);
    // Steps are in samples in this record, and the size is the drawn one, not the fallback area.
    // The bit depth varies from 8 to 14 independently of the 10-bit samples, so with a depth of 8
    // the input may exceed the nominal maximum of 255.
    ZelInterpolateParams_16u p{ref->Row(top) + left, Samples(*ref), dst->origin(), Samples(*dst), dx, dy,
                               size.width,           size.height,   in.Mode(8, 14)};
    if (form == 3) zeliInterpolateLuma_H264_16u_C1R(&p);
    if (form == 4) zeliInterpolateLumaTop_H264_16u_C1R(&p, outside);
    if (form == 5) zeliInterpolateLumaBottom_H264_16u_C1R(&p, outside);
    if (!dst->GapsIntact()) fz::Fail("16-bit luma interpolation wrote between rows");
  }
}

void Chroma(fz::Input& in) {
  const int form = in.Byte() % 6;
  const bool wide = form >= 3;
  static constexpr Size kSizes8[] = {{2, 2}, {2, 4}, {4, 2}, {4, 4}, {4, 8}, {8, 4}, {8, 8}, {8, 16}, {2, 16}};
  static constexpr Size kSizes16[] = {{2, 2}, {4, 4}, {8, 8}, {16, 16}, {2, 16}, {16, 2}, {8, 4}};
  Size size = wide ? kSizes16[in.Byte() % 7] : kSizes8[in.Byte() % 9];
  if (in.Byte() >= 245) size = {in.Range(-1, 17), in.Range(-1, 17)};
  const std::int32_t dx = in.Mode(0, 7), dy = in.Mode(0, 7), outside = in.Mode(-20, 20);
  // The two widths follow different rules. In 8 bits a block 8 wide needs a height divisible by 4,
  // so 8x6 is invalid while 4x6 is fine; in 16 bits both dimensions must be 2, 4, 8 or 16.
  const bool sizeOk =
      wide ? ((size.width == 2 || size.width == 4 || size.width == 8 || size.width == 16) &&
              (size.height == 2 || size.height == 4 || size.height == 8 || size.height == 16))
           : ((size.width == 2 || size.width == 4 || size.width == 8) && size.height >= 2 && size.height % 2 == 0 &&
              (size.width != 8 || size.height % 4 == 0) && (form == 0 || size.height <= 16));
  const bool ok = sizeOk && dx >= 0 && dx <= 7 && dy >= 0 && dy <= 7;
  const Size area = ok ? size : Size{1, 1};
  // The 8-bit forms read the column right of the block and the row below only for a nonzero fraction, the
  // 16-bit forms at every fraction.
  const int rw = area.width + (ok && (dx || wide) ? 1 : 0), rh = area.height + (ok && (dy || wide) ? 1 : 0);
  // An 8x8 block with dx = 3 and dy = 0 thus has a reference of 9x8 in 8 bits but 9x9 in 16 bits.
  // The chroma filter is bilinear, so one extra sample on each axis is enough.
  if (!wide) {
    auto ref = Make<std::uint8_t>(in, rw, rh);
    auto dst = Make<std::uint8_t>(in, area.width, area.height);
    if (form == 0)
      zeliInterpolateChroma_H264_8u_C1R(ref->origin(), ref->step(), dst->origin(), dst->step(), dx, dy, size);
    if (form == 1)
      zeliInterpolateChromaTop_H264_8u_C1R(ref->origin(), ref->step(), dst->origin(), dst->step(), dx, dy, outside,
                                           size);
    if (form == 2)
      zeliInterpolateChromaBottom_H264_8u_C1R(ref->origin(), ref->step(), dst->origin(), dst->step(), dx, dy, outside,
                                              size);
    if (!dst->GapsIntact()) fz::Fail("chroma interpolation wrote between rows");
  } else {
    // 16-bit chroma steps must be at least 8 samples.
    const int rowW = std::max(rw, 8), dstW = std::max(area.width, 8);
    // Widening the row is what guarantees the step, because Make never returns one below the
    // width. A block 4 wide would otherwise have a reference row of 5 samples and could get a step
    // of 5.
    auto ref = Make<std::uint16_t>(in, rowW, rh, false);
    auto dst = Make<std::uint16_t>(in, dstW, area.height, false);
    ZelInterpolateParams_16u p{
        ref->origin(), Samples(*ref), dst->origin(), Samples(*dst), dx, dy, size.width, size.height, 10};
    if (form == 3) zeliInterpolateChroma_H264_16u_C1R(&p);
    if (form == 4) zeliInterpolateChromaTop_H264_16u_C1R(&p, outside);
    if (form == 5) zeliInterpolateChromaBottom_H264_16u_C1R(&p, outside);
    if (!dst->GapsIntact()) fz::Fail("16-bit chroma interpolation wrote between rows");
  }
}

// Whole-plane prediction: any vector and block position; outside the plane the samples are clamped to it,
// so the reference is exactly the plane.
void Block(fz::Input& in) {
  // Bit 0 of the form selects the sample width and the upper half selects chroma, so 3 is 16-bit
  // chroma.
  const int form = in.Byte() % 4;  // luma 8u, luma 16u, chroma 8u, chroma 16u
  const bool chroma = form >= 2, wide = form & 1;
  // The frame can be as small as 1x1, smaller than the block, so that every reference sample may
  // need clamping.
  const Size frame{in.Range(1, 40), in.Range(1, 40)};
  Size block = chroma ? Size{2 * in.Range(1, 7), 2 * in.Range(1, 8)} : Size{4 * in.Range(1, 4), 4 * in.Range(1, 4)};
  if (in.Byte() >= 250) block = {in.Range(-1, 17), in.Range(-1, 17)};
  const Point pos{in.Mode(-24, 48), in.Mode(-24, 48)};
  Point mv{in.Mode(-256, 256), in.Mode(-256, 256)};
  // A zero vector copies the block as it stands: it must lie in the plane.
  const bool inside = pos.x >= 0 && pos.y >= 0 && std::int64_t(pos.x) + block.width <= frame.width &&
                      std::int64_t(pos.y) + block.height <= frame.height;
  // A zero vector on a block that leaves the plane is turned into (1, 0), which takes the clamping
  // path instead of the plain copy. Without this the copy would read past the guarded plane and
  // report an error that is only a broken precondition.
  if (mv.x == 0 && mv.y == 0 && !inside) mv.x = 1;
  const Size area{std::max(block.width, 1), std::max(block.height, 1)};
  // Value initialisation clears the fields that are not set below, so no stray stack contents
  // reach the export.
  ZelInterpolateBlockParams p{};
  p.frameSize = frame;
  p.blockSize = block;
  p.blockPos = pos;
  p.mv = mv;
  p.bitDepth = 10;
  if (!wide) {
    auto src0 = std::make_unique<Plane<std::uint8_t>>(frame.width, frame.height, frame.width + 3, GuardOf(in));
    auto src1 = std::make_unique<Plane<std::uint8_t>>(frame.width, frame.height, frame.width + 3, GuardOf(in));
    // The step is one sample wider than the block, which leaves a gap after each row for
    // GapsIntact to examine.
    Plane<std::uint8_t> dst0(area.width, area.height, area.width + 1), dst1(area.width, area.height, area.width + 1);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) src0->Set(x, y, in.Byte()), src1->Set(x, y, in.Byte());
    p.pSrc[0] = src0->origin();
    p.pSrc[1] = src1->origin();
    // One step serves both sources and one serves both destinations, so each pair has to be built
    // with equal steps. The luma calls get the second pair too, which keeps the input consumption
    // the same for both.
    p.srcStep = src0->step();
    p.pDst[0] = dst0.origin();
    p.pDst[1] = dst1.origin();
    p.dstStep = dst0.step();
    chroma ? zeliInterpolateChromaBlock_H264_8u_P2R(&p) : zeliInterpolateLumaBlock_H264_8u_P1R(&p);
    if (!dst0.GapsIntact() || !dst1.GapsIntact()) fz::Fail("block prediction wrote between rows");
  } else {
    auto src0 = std::make_unique<Plane<std::uint16_t>>(frame.width, frame.height, 2 * (frame.width + 3), GuardOf(in));
    auto src1 = std::make_unique<Plane<std::uint16_t>>(frame.width, frame.height, 2 * (frame.width + 3), GuardOf(in));
    Plane<std::uint16_t> dst0(area.width, area.height, 2 * (area.width + 1)),
        dst1(area.width, area.height, 2 * (area.width + 1));
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) src0->Set(x, y, in.U16() & 0x3FF), src1->Set(x, y, in.U16() & 0x3FF);
    p.pSrc[0] = src0->origin();
    p.pSrc[1] = src1->origin();
    // The same step as above, now in samples: a frame 10 wide has a plane step of 26 bytes and a
    // srcStep of 13.
    p.srcStep = frame.width + 3;
    p.pDst[0] = dst0.origin();
    p.pDst[1] = dst1.origin();
    p.dstStep = area.width + 1;
    chroma ? zeliInterpolateChromaBlock_H264_16u_P2R(&p) : zeliInterpolateLumaBlock_H264_16u_P1R(&p);
    if (!dst0.GapsIntact() || !dst1.GapsIntact()) fz::Fail("16-bit block prediction wrote between rows");
  }
}

void Weight(fz::Input& in) {
  const int form = in.Byte() % 8;
  static constexpr int kSizes[] = {2, 4, 8, 16};
  Size size{kSizes[in.Byte() % 4], kSizes[in.Byte() % 4]};
  if (in.Byte() >= 245) size = {in.Range(-1, 17), in.Range(-1, 17)};
  // The planes need at least one sample each way, while the exports are still given the drawn
  // size, which may be 0 or -1.
  const Size area{std::max(size.width, 1), std::max(size.height, 1)};
  const std::int32_t w1 = in.Mode(-128, 127), w2 = in.Mode(-128, 127), o1 = in.Mode(-128, 127), o2 = in.Mode(-128, 127),
                     logWD = in.Mode(0, 7);
  // One step for the blocks that share it.
  const std::int32_t step = area.width + in.Byte() % 4;
  // The two sources have their guards on opposite sides, so one run covers overruns of one and
  // underruns of the other. The destination is not filled from the input.
  Plane<std::uint8_t> a(area.width, area.height, step), b(area.width, area.height, step, zt::Guard::Before),
      d(area.width, area.height, step);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) a.Set(x, y, in.Byte()), b.Set(x, y, in.Byte());
  switch (form) {
    case 0:
      zeliBiDirWeightBlockImplicit_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), step, step, w1, w2, size.width,
                                                 size.height);
      break;
    case 1:
      zeliBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), step, step, step, w1, w2,
                                                 size.width, size.height);
      break;
    case 2:
      zeliBiDirWeightBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), step, step, logWD, w1, o1, w2, o2,
                                         size.width, size.height);
      break;
    case 3:
      zeliBiDirWeightBlock_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), step, step, step, logWD, w1, o1, w2, o2,
                                         size.width, size.height);
      break;
    case 4:
      // This form and the next get only the destination block, which they weight in place; the
      // second weight and offset go unused.
      zeliUniDirWeightBlock_H264_8u_C1R(d.origin(), step, logWD, w1, o1, size.width, size.height);
      break;
    case 5:
      zeliUniDirWeightBlock_H264_8u_C1IR(d.origin(), step, logWD, w1, o1, size.width, size.height);
      break;
    case 6:
      // The first block is the source here and the destination is also the second operand, with
      // the shift passed after the weights.
      zeliWeightedAverage_H264_8u_C1IR(a.origin(), d.origin(), step, w1, w2, logWD, o1, size.width, size.height);
      break;
    default:
      zeliInterpolateBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), size.width, size.height, step);
      break;
  }
  if (!d.GapsIntact()) fz::Fail("weighting wrote between rows");
}

void Expand(fz::Input& in) {
  // The height is even except for 6 of 256 byte values, which add one line to test an odd height.
  const std::int32_t width = in.Range(0, 24), height = 2 * in.Range(0, 12) + (in.Byte() >= 250 ? 1 : 0);
  const std::int32_t border = in.Range(-1, 8), mode = in.Mode(0, 2);
  const int b = std::max(border, 0);
  // The border surrounds the picture on all four sides: 10x8 with a border of 3 needs a plane of
  // 16x14. A negative border counts as 0 for the memory but is passed on as drawn.
  const int w = std::max(width, 1) + 2 * b, h = std::max(height, 1) + 2 * b;
  Plane<std::uint8_t> plane(w, h, w + in.Byte() % 4, GuardOf(in));
  // The pointer is the first picture sample, b rows down and b columns in, so the expansion writes
  // before it as well as after it.
  zeliExpandPlane_H264_8u_C1R(plane.Row(b) + b, width, height, plane.step(), border, mode);
  if (!plane.GapsIntact()) fz::Fail("plane expansion wrote between rows");
}

void Deblock(fz::Input& in) {
  const int form = in.Byte() % 6;  // luma hor, luma ver, chroma hor, chroma ver, MBAFF luma, MBAFF chroma
  // The first four forms take these pairs by pointer. The MBAFF forms take single values instead,
  // drawn as whole 32-bit words at the call.
  std::uint8_t alpha[2], beta[2];
  for (auto& v : alpha) v = in.Byte();
  for (auto& v : beta) v = in.Byte();
  zt::Guarded<std::uint8_t> tc0(16), bs(16);
  for (auto& v : tc0) v = in.Byte();
  // The standard's bS values are 0 to 4; 16 of 256 draws give any byte instead. tc0 above is not
  // limited at all.
  for (auto& v : bs) v = in.Byte() < 240 ? in.Byte() % 5 : in.Byte();
  const bool luma = form == 0 || form == 1 || form == 4;
  // For a vertical edge the filter works along the rows, so the samples across the edge become the
  // plane's width and the lines along it the height.
  const bool vertical = form != 0 && form != 2;
  const int lines = form == 4 ? 8 : form == 5 ? 4 : luma ? 16 : 8;
  // The ordinary forms reach over the whole block, because they filter its inner edges as well as
  // the outer one. Vertical luma gives 4 + 16 = 20 columns by 16 rows, MBAFF luma only 4 + 4 = 8
  // columns by 8 rows.
  const int before = luma ? 4 : 2, depth = form >= 4 ? before : (luma ? 16 : 8);
  // Across the edges: `before` samples outside the block, then the block (MBAFF: q0..q3 or q0..q1 of the one edge).
  const int across = before + depth;
  auto plane = Make<std::uint8_t>(in, vertical ? across : lines, vertical ? lines : across);
  // q0 is the first sample on the block's side of the edge. Going through Row for a horizontal
  // edge keeps this right when the step is negative.
  std::uint8_t* q0 = vertical ? plane->origin() + before : plane->Row(before);
  switch (form) {
    case 0:
      zeliFilterDeblockingLuma_HorEdge_H264_8u_C1IR(q0, plane->step(), alpha, beta, tc0.data(), bs.data());
      break;
    case 1:
      zeliFilterDeblockingLuma_VerEdge_H264_8u_C1IR(q0, plane->step(), alpha, beta, tc0.data(), bs.data());
      break;
    case 2:
      zeliFilterDeblockingChroma_HorEdge_H264_8u_C1IR(q0, plane->step(), alpha, beta, tc0.data(), bs.data());
      break;
    case 3:
      zeliFilterDeblockingChroma_VerEdge_H264_8u_C1IR(q0, plane->step(), alpha, beta, tc0.data(), bs.data());
      break;
    case 4:
      zeliFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(q0, plane->step(), in.U32(), in.U32(), tc0.data(), bs.data());
      break;
    default:
      zeliFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(q0, plane->step(), in.U32(), in.U32(), tc0.data(),
                                                            bs.data());
      break;
  }
  if (!plane->GapsIntact()) fz::Fail("deblocking wrote between rows");
}

// The record forms: 16-bit luma and chroma, 4:2:2 chroma in 8 and 16 bits, 16-bit MBAFF.
void DeblockRecords(fz::Input& in) {
  const int form = in.Byte() % 12;
  // luma hor, luma ver, chroma hor, chroma ver, 422 hor, 422 ver (16u); 422 hor, 422 ver (8u); MBAFF luma,
  // MBAFF chroma (16u); the two 4:2:2 MBAFF stubs (8u, 16u)
  const bool wide = form < 6 || form == 8 || form == 9 || form == 11;
  // The 4:2:2 MBAFF stubs, forms 10 and 11, are not counted as 4:2:2 for the dimensions below, so
  // they get the plain chroma plane of 10x8.
  const bool luma = form <= 1 || form == 8;
  const bool vertical = form == 1 || form == 3 || form == 5 || form == 7 || form >= 8;
  const bool is422 = (form >= 4 && form <= 7);
  const int lines = form == 8 ? 8 : form == 9 ? 4 : luma ? 16 : is422 ? (vertical ? 16 : 8) : 8;
  const int before = luma ? 4 : 2;
  // 4:2:2 chroma is 8 wide and 16 high, so its depth depends on the edge direction. Form 4 gets 8
  // columns by 2 + 16 = 18 rows, form 5 gets 2 + 8 = 10 columns by 16 rows.
  const int depth = form == 8 || form == 9 ? before : luma ? 16 : is422 && !vertical ? 16 : 8;
  const int across = before + depth;
  zt::Guarded<std::uint8_t> tc0(16), bs(16);
  for (auto& v : tc0) v = in.Byte();
  for (auto& v : bs) v = in.Byte() < 240 ? in.Byte() % 5 : in.Byte();
  const int w = vertical ? across : lines, h = vertical ? lines : across;
  if (wide) {
    // The 16-bit record takes these 16-bit thresholds in place of the byte tc0 array, which only
    // the 8-bit record uses.
    std::uint16_t alpha[2], beta[2], thresholds[16];
    for (auto& v : alpha) v = in.U16() & 0x3FF;
    for (auto& v : beta) v = in.U16() & 0x3FF;
    for (auto& v : thresholds) v = in.U16() & 0x3FF;
    auto plane = Make<std::uint16_t>(in, w, h);
    std::uint16_t* q0 = vertical ? plane->origin() + before : plane->Row(before);
    ZelDeblockParams_16u p{q0, Samples(*plane), alpha, beta, thresholds, bs.data(), in.Mode(8, 14)};
    // The table is indexed by form directly, so the entries for the 8-bit forms 6, 7 and 10 are
    // null to keep the others in position. The test of wide keeps those forms out of this branch;
    // a change to one must be matched in the other.
    static ZelStatus (*const kFilters[])(const ZelDeblockParams_16u*) = {
        zeliFilterDeblockingLumaHorEdge_H264_16u_C1IR,
        zeliFilterDeblockingLumaVerEdge_H264_16u_C1IR,
        zeliFilterDeblockingChromaHorEdge_H264_16u_C1IR,
        zeliFilterDeblockingChromaVerEdge_H264_16u_C1IR,
        zeliFilterDeblockingChroma422HorEdge_H264_16u_C1IR,
        zeliFilterDeblockingChroma422VerEdge_H264_16u_C1IR,
        nullptr,
        nullptr,
        zeliFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR,
        zeliFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR,
        nullptr,
        zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_16u_C1IR};
    kFilters[form](&p);
    if (!plane->GapsIntact()) fz::Fail("16-bit deblocking wrote between rows");
  } else {
    std::uint8_t alpha[2], beta[2];
    for (auto& v : alpha) v = in.Byte();
    for (auto& v : beta) v = in.Byte();
    auto plane = Make<std::uint8_t>(in, w, h);
    std::uint8_t* q0 = vertical ? plane->origin() + before : plane->Row(before);
    ZelDeblockParams_8u p{q0, plane->step(), alpha, beta, tc0.data(), bs.data()};
    if (form == 6) zeliFilterDeblockingChroma422HorEdge_H264_8u_C1IR(&p);
    if (form == 7) zeliFilterDeblockingChroma422VerEdge_H264_8u_C1IR(&p);
    // The call comes after the form test, so the stub runs only for form 10, and anything but
    // StatusNotSupported is an error. The 16-bit stub's status is not examined.
    if (form == 10 && zeliFilterDeblockingChroma422VerEdgeMBAFF_H264_8u_C1IR(&p) != StatusNotSupported)
      fz::Fail("4:2:2 MBAFF stub");
    if (!plane->GapsIntact()) fz::Fail("4:2:2 deblocking wrote between rows");
  }
}

// The 16-bit weighting forms and the three-step average, steps in samples.
void Weight16(fz::Input& in) {
  const int form = in.Byte() % 5;
  static constexpr int kSizes[] = {2, 4, 8, 16};
  Size size{kSizes[in.Byte() % 4], kSizes[in.Byte() % 4]};
  if (in.Byte() >= 245) size = {in.Range(-1, 17), in.Range(-1, 17)};
  const Size area{std::max(size.width, 1), std::max(size.height, 1)};
  // Offsets span -512 to 511 here, against -128 to 127 in the 8-bit forms, to suit the wider
  // samples.
  const std::int32_t w1 = in.Mode(-128, 127), w2 = in.Mode(-128, 127), o1 = in.Mode(-512, 511), o2 = in.Mode(-512, 511),
                     logWD = in.Mode(0, 7), bitDepth = in.Mode(8, 14);
  if (form == 4) {
    // Each plane draws its own step and sign, so the three steps can differ in size and direction,
    // unlike the shared step in Weight.
    auto a = Make<std::uint8_t>(in, area.width, area.height), b = Make<std::uint8_t>(in, area.width, area.height);
    auto d = Make<std::uint8_t>(in, area.width, area.height);
    zeliInterpolateBlock_H264_8u_P3P1R(a->origin(), b->origin(), d->origin(), size.width, size.height, a->step(),
                                       b->step(), d->step());
    if (!d->GapsIntact()) fz::Fail("three-step average wrote between rows");
    return;
  }
  auto a = Make<std::uint16_t>(in, area.width, area.height, false);
  auto b = Make<std::uint16_t>(in, area.width, area.height, false);
  auto d = Make<std::uint16_t>(in, area.width, area.height, false);
  // Only the first three forms use this record; the one-block form below takes its arguments
  // separately and weights the destination in place. All three planes are made and filled before
  // the choice.
  ZelBidirParams_16u p{a->origin(), Samples(*a), b->origin(), Samples(*b), d->origin(),
                       Samples(*d), size.width,  size.height, bitDepth};
  switch (form) {
    case 0:
      zeliBidirWeightImplicit_H264_16u_P2P1R(&p, w1, w2);
      break;
    case 1:
      zeliBidirWeight_H264_16u_P2P1R(&p, logWD, w1, o1, w2, o2);
      break;
    case 2:
      zeliBidir_H264_16u_P2P1R(&p);
      break;
    default:
      zeliUnidirWeight_H264_16u_IP2P1R(d->origin(), Samples(*d), logWD, w1, o1, size.width, size.height, bitDepth);
      break;
  }
  if (!d->GapsIntact()) fz::Fail("16-bit weighting wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The first input byte picks the family and each family draws the rest in its own order, so
  // changing a draw or this order gives existing inputs another meaning. The families ignore the
  // returned status except for the one stub, leaving guard faults and writes between rows as the
  // signs of an error.
  static void (*const kFamilies[])(fz::Input&) = {
      Luma,            // zeliInterpolateLuma{,Top,Bottom}_H264_{8u,16u}_C1R
      Chroma,          // zeliInterpolateChroma{,Top,Bottom}_H264_{8u,16u}_C1R
      Block,           // zeliInterpolate{Luma,Chroma}Block_H264_{8u,16u}
      Weight,          // zeliBiDirWeightBlock*, zeliUniDirWeightBlock*, zeliWeightedAverage, zeliInterpolateBlock P2P1R
      Expand,          // zeliExpandPlane_H264_8u_C1R
      Deblock,         // zeliFilterDeblocking{Luma,Chroma}_{Hor,Ver}Edge_H264_8u_C1IR, MBAFF 8u
      Weight16,        // zeliBidirWeightImplicit, zeliBidirWeight, zeliBidir, zeliUnidirWeight (16u); P3P1R average
      DeblockRecords,  // the 16-bit, 4:2:2 and 16-bit MBAFF deblocking exports
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  // Zero tells libFuzzer that the input may be kept in the corpus, even if the operation refused
  // its parameters.
  return 0;
}
