// AVS with what a stream steers: the three block decoders over streams of just the documented reach (205
// words, and on success through the word of the next unread bit), the reconstructions with fuzzed coded-block
// masks, coefficient counts, QPs, intra modes and edge flags over exactly the blocks the mask announces,
// deblocking with fuzzed strengths and thresholds, and luma interpolation with any motion vector.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

// Fuzzes the AVS calls through libFuzzer's entry point, where one byte picks one of five families.
// Each family draws its parameters from the shared input, builds buffers of just the size the call
// may touch, and makes the call. Beyond what the guarded buffers catch, it reports writes into the
// gaps between rows, a badly moved stream pointer or an impossible coefficient count. The order of
// the draws gives an input its meaning, so adding, removing or moving one changes what saved
// inputs exercise.
template <class T>
using Plane = zt::GuardedPlane<T>;

std::unique_ptr<Plane<std::uint8_t>> Make(fz::Input& in, int w, int h, bool anySign = true) {
  // Up to 3 gap bytes follow each row, which GapsIntact can check after the call. A negative step
  // stores the rows bottom up. With anySign false no flag is drawn for it.
  std::int32_t step = w + in.Byte() % 4;
  if (anySign && in.Flag()) step = -step;
  auto p = std::make_unique<Plane<std::uint8_t>>(w, h, step, in.Flag() ? zt::Guard::Before : zt::Guard::After);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Set(x, y, in.Byte());
  return p;
}

void Decode(fz::Input& in) {
  const int form = in.Byte() % 3;
  const std::int32_t scanType = in.Mode(0, 1), bitPos = in.Byte() % 32;
  constexpr std::size_t kWords = 205;
  // Takes the rest of the input, so every other parameter has to be drawn before this.
  const auto words = fz::Words(in.Rest(), in.RestSize(), kWords);
  zt::Guarded<std::int16_t> block(64);
  fz::CheckWords(words, bitPos, kWords, fz::kThroughNextBit, [&](const std::uint32_t** s, std::int32_t* pos) {
    // Starts out of range, so a decoder that reports success without setting the count is caught
    // below.
    std::int32_t count = -1;
    ZelStatus status;
    if (form == 0)
      status = zeliDecodeLumaBlockIntra_AVS_1u16s(s, pos, &count, block.data(), scanType);
    else if (form == 1)
      status = zeliDecodeLumaBlockInter_AVS_1u16s(s, pos, &count, block.data(), scanType);
    else
      status = zeliDecodeChromaBlock_AVS_1u16s(s, pos, &count, block.data(), scanType);
    if (status == StatusOk && (count < 0 || count > 64)) fz::Fail("AVS decoder: coefficient count out of range");
    return status;
  });
}

struct Stream {
  // An empty mask announces no blocks, yet the buffer keeps at least one element so that there is
  // a valid pointer to pass.
  Stream(fz::Input& in, int blocks) : coeffs(std::size_t(std::max(64 * blocks, 1))) {
    // About half the coefficients are zero, most of the others lie within -64..64, and the rest
    // take any 16-bit value.
    for (auto& c : coeffs) c = in.Byte() < 128 ? 0 : std::int16_t(in.Byte() < 200 ? in.Range(-64, 64) : in.U16());
    p = coeffs.data();
  }
  zt::Guarded<std::int16_t> coeffs;
  // The reconstructions get the address of this pointer and may advance it, while coeffs still
  // marks the start for the check afterwards.
  std::int16_t* p;
};

void Reconstruct(fz::Input& in) {
  const int form = in.Byte() % 4;  // luma inter, chroma inter, luma intra, chroma intra
  // Most inputs keep to the four block bits; the others set any of the 32, though only the low
  // ones count towards the stream's size. For chroma intra, a mask of 0xB announces two blocks, so
  // 128 coefficients.
  const std::uint32_t cbp = in.Byte() < 240 ? in.U32() & 0xF : in.U32();
  const std::int32_t qp = in.Mode(0, 63), chromaQp = in.Mode(0, 51), predMode = in.Mode(0, 3);
  const std::uint32_t edge = in.Byte();
  std::int32_t counts[4], modes[4];
  for (auto& c : counts) c = in.Mode(0, 64);
  for (auto& m : modes) m = in.Mode(0, 7);
  const bool chroma = form & 1, intra = form >= 2;
  // Luma: blocks 0..3; chroma inter: U, V, second U, second V; chroma intra: U, V.
  const int blocks = __builtin_popcount(cbp & (chroma && intra ? 0x3u : 0xFu));
  // The macroblock at (1, 1), with the row above, the column left, and 8 more of each beyond.
  const int w = chroma ? 8 : 16, h = chroma ? (intra ? 8 : 16) : 16;
  // For luma this is 25x25 samples.
  const int pw = 1 + w + 8, ph = 1 + h + 8;
  const std::int32_t step = pw + in.Byte() % 4;
  Plane<std::uint8_t> a(pw, ph, step), b(pw, ph, step, zt::Guard::Before);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) a.Set(x, y, in.Byte()), b.Set(x, y, in.Byte());
  Stream s(in, blocks);
  // Row 1, column 1 skips the neighbours above and to the left, which intra prediction reads.
  std::uint8_t* pa = a.Row(1) + 1;
  std::uint8_t* pb = b.Row(1) + 1;
  // The statuses are ignored because fuzzed parameters may be rejected; the checks below must hold
  // either way.
  if (form == 0) zeliReconstructLumaInter_AVS_16s8u_C1R(&s.p, pa, step, counts, cbp, qp);
  if (form == 1) zeliReconstructChromaInter_AVS_16s8u_C1R(&s.p, pa, pb, step, counts, cbp, chromaQp);
  if (form == 2) zeliReconstructLumaIntra_AVS_16s8u_C1R(&s.p, pa, step, modes, counts, cbp, qp, edge);
  if (form == 3) zeliReconstructChromaIntra_AVS_16s8u_C1R(&s.p, pa, pb, step, predMode, counts, cbp, chromaQp, edge);
  // The end itself is allowed, since a call that consumes every block stops there.
  if (s.p < s.coeffs.data() || s.p > s.coeffs.data() + 64 * blocks)
    fz::Fail("AVS reconstruction moved the stream badly");
  if (!a.GapsIntact() || !b.GapsIntact()) fz::Fail("AVS reconstruction wrote between rows");
}

void Deblock(fz::Input& in) {
  const int form = in.Byte() % 4;  // luma hor, luma ver, chroma hor, chroma ver
  const bool luma = form < 2, vertical = form & 1;
  // Across the edge there are 3 samples before it, then 16 for luma or 3 for chroma. A luma
  // horizontal edge thus gets a plane 16 wide and 19 high.
  const int lines = luma ? 16 : 8, across = 3 + (luma ? 16 : 3);
  auto plane = Make(in, vertical ? across : lines, vertical ? lines : across);
  std::uint8_t alphas[2], betas[2], clips[2];
  for (auto* t : {alphas, betas, clips}) t[0] = in.Byte(), t[1] = in.Byte();
  zt::Guarded<std::uint8_t> strengths(4);
  // Mostly strengths 0 to 2, now and then any byte.
  for (auto& v : strengths) v = in.Byte() < 240 ? in.Byte() % 3 : in.Byte();
  // Points at the first sample after the edge, leaving the 3 before it inside the plane.
  std::uint8_t* start = vertical ? plane->origin() + 3 : plane->Row(3);
  ZelDeblockParamsAvs p{start, plane->step(), alphas, betas, clips, strengths.data()};
  // Indexed by form, so the order must match the meaning of its bits above: bit 0 vertical, bit 1
  // chroma.
  static ZelStatus (*const kFilters[])(ZelDeblockParamsAvs*) = {
      zeliFilterDeblockingLuma_HorEdge_AVS_8u_C1IR, zeliFilterDeblockingLuma_VerEdge_AVS_8u_C1IR,
      zeliFilterDeblockingChroma_HorEdge_AVS_8u_C1IR, zeliFilterDeblockingChroma_VerEdge_AVS_8u_C1IR};
  kFilters[form](&p);
  if (!plane->GapsIntact()) fz::Fail("AVS deblocking wrote between rows");
}

void Interpolate(fz::Input& in) {
  const Size frame{in.Range(1, 40), in.Range(1, 40)};
  static constexpr int kSides[] = {0, 8, 16};
  Size block{kSides[in.Byte() % 3], kSides[in.Byte() % 3]};
  // About one input in forty tries odd, zero or negative sizes.
  if (in.Byte() >= 250) block = {in.Range(-1, 17), in.Range(-1, 17)};
  const Point pos{in.Mode(-24, 48), in.Mode(-24, 48)};
  Point mv{in.Mode(-256, 256), in.Mode(-256, 256)};
  // The sums are 64-bit so that a large position cannot overflow. In a frame 20 wide, a block of
  // 16 at x = 8 ends at 24 and is not inside.
  const bool inside = pos.x >= 0 && pos.y >= 0 && std::int64_t(pos.x) + block.width <= frame.width &&
                      std::int64_t(pos.y) + block.height <= frame.height;
  // The reference has no samples beyond the frame, so such a plain copy would read outside it. A
  // nonzero vector goes through interpolation instead.
  if (mv.x == 0 && mv.y == 0 && !inside) mv.x = 1;  // a zero vector copies the block as it stands
  auto ref = Make(in, frame.width, frame.height, false);
  // The plane needs at least one sample even when the block size is zero or negative.
  const Size area{std::max(block.width, 1), std::max(block.height, 1)};
  Plane<std::uint8_t> dst(area.width, area.height, area.width + 2);
  ZelInterpolateBlockParams p{};
  p.pSrc[0] = ref->origin();
  p.srcStep = ref->step();
  p.pDst[0] = dst.origin();
  p.dstStep = dst.step();
  p.frameSize = frame;
  p.blockSize = block;
  p.blockPos = pos;
  p.mv = mv;
  zeliInterpolateLumaBlock_AVS_8u_P1R(&p);
  if (!dst.GapsIntact()) fz::Fail("AVS interpolation wrote between rows");
}

void Weight(fz::Input& in) {
  static constexpr int kWidths[] = {0, 4, 8, 12, 16, 20, 24, 28};
  std::int32_t width = kWidths[in.Byte() % 8], height = 4 * in.Range(-1, 5);
  // Rarely, sizes off the multiples of 4, negative ones included.
  if (in.Byte() >= 250) width = in.Range(-1, 33), height = in.Range(-1, 20);
  const std::uint32_t scale = in.U32();
  const std::int32_t offset = std::int32_t(in.U32());
  const int w = std::max(width, 1), h = std::max(height, 1);
  auto src = Make(in, w, h);
  // Built even when the call runs in place, so the in-place flag comes after the same kind of
  // draws in both cases.
  auto dst = Make(in, w, h);
  const bool inPlace = in.Flag();
  zeliWeightPrediction_AVS_8u_C1R(src->origin(), src->step(), inPlace ? src->origin() : dst->origin(),
                                  inPlace ? src->step() : dst->step(), scale, offset, width, height);
  // Both planes are checked because an in-place call writes to src.
  if (!dst->GapsIntact() || !src->GapsIntact()) fz::Fail("AVS weighting wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The position in this table is part of the input format: reordering or adding entries sends
  // saved inputs to other families.
  static void (*const kFamilies[])(fz::Input&) = {
      Decode,       // zeliDecodeLumaBlockIntra/Inter_AVS_1u16s, zeliDecodeChromaBlock_AVS_1u16s
      Reconstruct,  // zeliReconstruct{Luma,Chroma}{Inter,Intra}_AVS_16s8u_C1R
      Deblock,      // zeliFilterDeblocking{Luma,Chroma}_{Hor,Ver}Edge_AVS_8u_C1IR
      Interpolate,  // zeliInterpolateLumaBlock_AVS_8u_P1R
      Weight,       // zeliWeightPrediction_AVS_8u_C1R
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
