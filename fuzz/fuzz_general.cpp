// The codec-neutral operations with what a stream or a caller's parameters steer: the scans with fuzzed
// counts, last indices and scan types, the half-sample copies, averages and adds with fuzzed flags and
// rounding, the deinterlacers with fuzzed sizes, parities, borders and slice layouts, and the 4:2:2
// conversions and resizing with fuzzed sizes, factors, interpolations and rotations. Every plane is exactly
// the area its comment states, steps of either sign.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

template <class T>
using Plane = zt::GuardedPlane<T>;

// The step is in bytes and covers at least one row plus 0 to 3 spare samples, and a flag makes it
// negative. For 16-bit samples, w = 5 and 2 spare samples give 2 * 7 = 14 or -14. Sizes below 1
// become 1, so callers may pass a zero dimension and still get a plane with an address.
template <class T>
std::unique_ptr<Plane<T>> Make(fz::Input& in, int w, int h, bool fill = true) {
  std::int32_t step = std::int32_t(sizeof(T)) * (std::max(w, 1) + in.Byte() % 4);
  if (in.Flag()) step = -step;
  auto p = std::make_unique<Plane<T>>(std::max(w, 1), std::max(h, 1), step,
                                      in.Flag() ? zt::Guard::Before : zt::Guard::After);
  // Destinations pass fill = false, which spends no input on samples the operation is going to
  // overwrite. For 8-bit planes the cast keeps the low byte of each 16-bit draw.
  if (fill)
    for (int y = 0; y < std::max(h, 1); ++y)
      for (int x = 0; x < std::max(w, 1); ++x) p->Set(x, y, T(in.U16()));
  return p;
}

void Scan(fz::Input& in) {
  const bool forward = in.Flag();
  // n means a count of 1 to 64 for the forward scan but a last index of 0 to 63 for the inverse,
  // so the two limits differ by one.
  const std::int32_t scanType = in.Mode(0, 2), n = forward ? in.Mode(1, 64) : in.Mode(0, 63);
  // The inverse scan may read only up to its last index, so n = 9 gets a source of exactly 10
  // coefficients. The forward scan, and an n out of range, get all 64.
  const std::size_t read = forward || n < 0 || n > 63 ? 64 : std::size_t(n + 1);
  zt::Guarded<std::int16_t> src(read), dst(64);
  for (auto& c : src) c = in.Byte() < 128 ? 0 : in.Sample16();
  const ZelStatus s = forward ? zeliScanFwd_16s_C1(src.data(), dst.data(), n, scanType)
                              : zeliScanInv_16s_C1(src.data(), dst.data(), n, scanType);
  // Success must coincide exactly with a valid n. The scan type is left out of the condition, so
  // with a valid n any scan type has to succeed.
  if ((s == StatusOk) != (forward ? n >= 1 && n <= 64 : n >= 0 && n <= 63)) fz::Fail("scan status");
}

using Copy = ZelStatus (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t, std::int32_t, std::int32_t);
struct HalfSample {
  int width, height;
  Copy copy, average;
};
constexpr HalfSample kHalfSample[] = {
    {16, 16, zeliCopy16x16HP_8u_C1R, zeliInterpolateAverage16x16_8u_C1IR},
    {16, 8, zeliCopy16x8HP_8u_C1R, zeliInterpolateAverage16x8_8u_C1IR},
    {8, 4, zeliCopy8x4HP_8u_C1R, zeliInterpolateAverage8x4_8u_C1IR},
    {8, 8, zeliCopy8x8HP_8u_C1R, zeliInterpolateAverage8x8_8u_C1IR},
};

void HalfSamples(fz::Input& in) {
  const HalfSample& b = kHalfSample[in.Byte() % std::size(kHalfSample)];
  const int form = in.Byte() % 3;  // copy, interpolate-average, add (8x8)
  const std::int32_t hpFlags = std::int32_t(in.U32()), roundMode = std::int32_t(in.U32());
  // The add exists for 8x8 only, so form 2 ignores the size of the chosen table entry.
  const int w = form == 2 ? 8 : b.width, h = form == 2 ? 8 : b.height;
  // Bit 0 of the flags adds a column to the source and bit 1 a row: flags 3 on a 16x8 block give
  // 17x9. The other bits change nothing here, yet the operation receives the whole fuzzed word.
  auto src = Make<std::uint8_t>(in, w + (hpFlags & 1), h + (hpFlags >> 1 & 1));
  auto dst = Make<std::uint8_t>(in, w, h);
  if (form == 0) b.copy(src->origin(), src->step(), dst->origin(), dst->step(), hpFlags, roundMode);
  if (form == 1) b.average(src->origin(), src->step(), dst->origin(), dst->step(), hpFlags, roundMode);
  if (form == 2) {
    auto residual = Make<std::int16_t>(in, 8, 8);
    zeliAdd8x8HP_16s8u_C1RS(residual->origin(), residual->step(), src->origin(), src->step(), dst->origin(),
                            dst->step(), hpFlags, roundMode);
  }
  if (!dst->GapsIntact()) fz::Fail("half-sample operation wrote between rows");
}

void Deinterlace(fz::Input& in) {
  const int form = in.Byte() % 3;  // edge detect, triangle, median
  const Size size{in.Range(-1, 24), in.Range(-1, 24)};
  const std::int32_t parity = in.Mode(0, 1), border = in.Mode(0, 1), threshold = in.Mode(0, 255);
  static constexpr std::int32_t kLayouts[] = {0, ZelDeinterlaceFirstSlice, ZelDeinterlaceMiddleSlice,
                                              ZelDeinterlaceLastSlice, 7};
  const std::int32_t layout = kLayouts[in.Byte() % 5];
  const std::uint32_t weight = std::uint32_t(in.Mode(0, 300));
  // Each filter has its own smallest height: three lines for the triangle, two for the median, one
  // for edge detection. A size that fails still goes to the filter unchanged, but with planes of
  // one line by one sample (plus spare step), so the filter has to turn it down before touching
  // more.
  const bool ok = form == 1   ? size.height >= 3 && size.width >= 1
                  : form == 2 ? size.width >= 1 && size.height >= 2
                              : size.width >= 1 && size.height >= 1;
  const int w = ok ? size.width : 1, h = ok ? size.height : 1;
  // The source lines read around lines 0..h-1, and the destination lines written.
  int above = 0, below = 0, dstAbove = 0;
  // Without a border, edge detection needs one more line on one side only: above for parity 0,
  // below for any other value. The conditional picks which variable is assigned.
  if (ok && form == 0 && !border) (parity == 0 ? above : below) = 1;
  if (ok && form == 1 && (layout == 4 || layout == 16)) above = 2, dstAbove = 1;
  if (ok && form == 2 && !border) above = 1, below = 1;
  auto src = Make<std::uint8_t>(in, w, h + above + below);
  auto dst = Make<std::uint8_t>(in, w, h + dstAbove, false);
  const std::uint8_t* s = src->Row(above);
  std::uint8_t* d = dst->Row(dstAbove);
  if (form == 0) zeliDeinterlaceEdgeDetect_8u_C1R(s, src->step(), d, dst->step(), size, parity, border);
  if (form == 1) zeliDeinterlaceFilterTriangle_8u_C1R(s, src->step(), d, dst->step(), size, weight, layout);
  if (form == 2) zeliDeinterlaceMedianThreshold_8u_C1R(s, src->step(), d, dst->step(), size, threshold, parity, border);
  if (!dst->GapsIntact()) fz::Fail("deinterlacing wrote between rows");
}

void Convert(fz::Input& in) {
  const bool planar = in.Flag();
  const Size size{in.Range(0, 20), in.Range(0, 20)};
  const std::int32_t rotation = in.Mode(0, 3);
  const bool ok = size.width >= 2 && size.height >= 2 && rotation >= 0 && rotation <= 3;
  const int w = ok ? size.width : 2, h = ok ? size.height : 2;
  // Odd sizes are rounded down to whole 2x2 groups, so a 7x5 picture yields 6x4 luma. The sources
  // further down keep the unrounded width and height.
  const int ew = w & ~1, eh = h & ~1;
  // Rotations 1 and 2 swap width and height, 3 does not. A 6x4 picture becomes 4x6 luma with 2x3
  // chroma under rotation 1.
  const bool quarter = rotation == 1 || rotation == 2;
  auto y = Make<std::uint8_t>(in, quarter ? eh : ew, quarter ? ew : eh, false);
  auto cb = Make<std::uint8_t>(in, quarter ? eh / 2 : ew / 2, quarter ? ew / 2 : eh / 2, false);
  auto cr = Make<std::uint8_t>(in, quarter ? eh / 2 : ew / 2, quarter ? ew / 2 : eh / 2, false);
  std::uint8_t* const dst[3] = {y->origin(), cb->origin(), cr->origin()};
  const std::int32_t dstStep[3] = {y->step(), cb->step(), cr->step()};
  if (!planar) {
    auto src = Make<std::uint8_t>(in, 2 * w, h);
    zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(src->origin(), src->step(), size, dst, dstStep, rotation);
  } else {
    auto sCb = Make<std::uint8_t>(in, w / 2, h), sY = Make<std::uint8_t>(in, w, h),
         sCr = Make<std::uint8_t>(in, w / 2, h);
    // The source order is Cb, Y, Cr while the destination order above is Y, Cb, Cr. Mixing them up
    // would hand a half-width plane to a read of full width.
    const std::uint8_t* const src[3] = {sCb->origin(), sY->origin(), sCr->origin()};
    const std::int32_t srcStep[3] = {sCb->step(), sY->step(), sCr->step()};
    zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(src, srcStep, size, dst, dstStep, rotation);
  }
  if (!y->GapsIntact() || !cb->GapsIntact() || !cr->GapsIntact()) fz::Fail("conversion wrote between rows");
}

void Resize(fz::Input& in) {
  const Size size{in.Range(0, 40), in.Range(0, 40)};
  const std::int32_t factor = in.Byte() < 240 ? 2 << (in.Byte() % 3) : in.Range(-1, 9);
  const std::int32_t interpolation = in.Mode(1, 2), rgb555 = in.Mode(0, 1), rotation = in.Mode(0, 3);
  // The factor must fit into both dimensions so that at least one pixel comes out. The divisions
  // below run only when this holds, so a drawn factor of 0 never divides.
  const bool ok = (factor == 2 || factor == 4 || factor == 8) && factor <= size.width && factor <= size.height &&
                  (interpolation == 1 || interpolation == 2) && rotation >= 0 && rotation <= 3;
  // The remainder is dropped: width 37 with factor 8 gives 4 output pixels, and the source row is
  // cut to 2 * 4 * 8 = 64 bytes although the full row would take 74.
  const int wo = ok ? size.width / factor : 1, ho = ok ? size.height / factor : 1;
  const bool quarter = rotation == 1 || rotation == 2;
  // Only the lines and columns the output pixels cover are read.
  auto src = Make<std::uint8_t>(in, ok ? 2 * wo * factor : 2, ok ? ho * factor : 1);
  auto dst = Make<std::uint16_t>(in, quarter ? ho : wo, quarter ? wo : ho, false);
  zeliResizeCCRotate_8u_C2R(src->origin(), src->step(), size, dst->origin(), dst->step(), factor, interpolation, rgb555,
                            rotation);
  if (!dst->GapsIntact()) fz::Fail("resize wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The first byte selects the entry modulo the table size, so adding, removing or reordering
  // entries changes what inputs already collected will run.
  static void (*const kFamilies[])(fz::Input&) = {
      Scan,         // zeliScanFwd_16s_C1, zeliScanInv_16s_C1
      HalfSamples,  // zeliCopy*HP_8u_C1R, zeliInterpolateAverage*_8u_C1IR, zeliAdd8x8HP_16s8u_C1RS
      Deinterlace,  // zeliDeinterlaceEdgeDetect, FilterTriangle, MedianThreshold
      Convert,      // zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R, _P3R
      Resize,       // zeliResizeCCRotate_8u_C2R
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
