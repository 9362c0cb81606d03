// H.264 8-bit macroblock reconstruction and intra prediction with what a stream steers: coded-block masks,
// intra modes (some above 8), edge flags, QPs, LevelScale tables and bypass. The coefficient stream holds
// exactly the blocks the mask announces, against a guard page; the plane is the macroblock with the row
// above (from one sample left to 8 beyond the right edge) and the column to the left.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"

namespace {

// Counts the set bits among count bits of cbp starting at bit from. With cbp 0x1FFFF, from 1 and
// count 16, the shift leaves 0xFFFF and the result is 16. count has to stay below 32, because the
// shift of 1u would otherwise be undefined; the callers here pass 16 at most.
int Bits(std::uint32_t cbp, int from, int count) { return __builtin_popcount((cbp >> from) & ((1u << count) - 1)); }

// The macroblock area (w x h) at (1, 1) of a plane with a row above and a column left, and 8 more columns
// to the right of the row above (the rows below it share the plane's width).
struct Area {
  // For a 16x16 macroblock the plane is 25 samples wide and 17 rows high, with a step of 25 to 32
  // bytes. The side the guard lies on is drawn as well, so overruns in front of the plane and
  // behind it both get their turn.
  Area(fz::Input& in, int w, int h)
      : plane(1 + w + 8, 1 + h, 1 + w + 8 + in.Byte() % 8, in.Flag() ? zt::Guard::Before : zt::Guard::After) {
    // The loop covers the full width in every row, including the 8 columns right of the macroblock
    // in the lower rows. Bytes between the width and the step are left alone, since GapsIntact
    // judges those later.
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x < 1 + w + 8; ++x) plane.Set(x, y, in.Byte());
  }
  // Points at the macroblock's top left sample, past the neighbours: at()[-1] is the left column
  // and at() - step() the row above, so prediction can read both inside the plane.
  std::uint8_t* at() const { return plane.Row(1) + 1; }
  std::int32_t step() const { return plane.step(); }
  zt::GuardedPlane<std::uint8_t> plane;
};

struct Stream {
  // The buffer holds at least one element even when the mask announces no blocks, so data() has
  // something to point at. The callers still check against the true count, so with values 0 the
  // cursor must not move at all.
  Stream(fz::Input& in, int values) : coeffs(std::size_t(std::max(values, 1))) {
    // A first byte below 128 gives a zero, which keeps blocks sparse. Otherwise a second byte
    // chooses between a small value from -64 to 64 and a full 16-bit one that can drive the
    // arithmetic to its extremes.
    for (auto& c : coeffs) c = in.Byte() < 128 ? 0 : std::int16_t(in.Byte() < 200 ? in.Range(-64, 64) : in.U16());
    p = coeffs.data();
  }
  zt::Guarded<std::int16_t> coeffs;
  // Read cursor handed to the library by address. The callee advances it, and the caller then
  // compares it with coeffs, so coeffs.data() remains the fixed start of the range.
  std::int16_t* p;
};

// For 240 of the 256 byte values the result is cut down to the documented bits; for the other 16
// it stays raw. Callers count only the documented positions, so stray bits add nothing to the
// stream and the callee must not consume coefficients for them.
std::uint32_t Mask(fz::Input& in, std::uint32_t documented) {
  return in.Byte() < 240 ? in.U32() & documented : in.U32();
}

// The result of Mode is cast to unsigned, so a negative one would reach the library as a very
// large mode number.
void Modes(fz::Input& in, std::uint32_t* modes, int n) {
  for (int i = 0; i < n; ++i) modes[i] = std::uint32_t(in.Mode(0, 8));
}

// Mostly draws entries from 0 to 4080, and now and then a full 16-bit pattern, where values above
// 32767 turn negative in the signed table.
void Scale(fz::Input& in, std::int16_t* scale, int n) {
  for (int i = 0; i < n; ++i) scale[i] = std::int16_t(in.Byte() < 240 ? in.Range(0, 4080) : in.U16());
}

void Luma4x4(fz::Input& in) {
  // Selects one of eight entry points. Kinds 5 and 7 work on half a macroblock, 8 rows with eight
  // 4x4 blocks in mask bits 0 to 7; the others use bits 1 to 16 for the blocks and keep bit 0 for
  // the DC.
  const int kind = in.Byte() % 8;
  const bool half = kind == 5 || kind == 7;
  const std::uint32_t cbp = Mask(in, half ? 0xFFu : 0x1FFFFu);
  const std::int32_t qp = in.Mode(0, 51), mode = in.Mode(0, 3);
  const std::uint8_t edge = in.Byte(), bypass = in.Byte() & 1;
  std::uint32_t modes[16];
  Modes(in, modes, 16);
  std::int16_t scale[16];
  Scale(in, scale, 16);
  // Kinds 2 and 3 are the 16x16 intra calls, the ones whose stream carries a separate DC block.
  // For the other full macroblock kinds bit 0 may be set too, but no coefficients are supplied for
  // it.
  const bool dcBlock = kind == 2 || kind == 3;
  // Must match exactly what the callee may read, since the stream has no slack behind it. With cbp
  // 0x7, kind 2 gets two blocks and the DC, 32 + 16 = 48 values; kind 0 gets 32; a half kind
  // counts bits 0 to 2 and gets 48.
  const int values = half ? 16 * Bits(cbp, 0, 8) : 16 * Bits(cbp, 1, 16) + (dcBlock && (cbp & 1) ? 16 : 0);
  Area area(in, 16, half ? 8 : 16);
  Stream s(in, values);
  // The calls receive the address of the cursor inside s, so their progress is visible in s.p
  // afterwards.
  std::int16_t** pp = &s.p;
  switch (kind) {
    case 0:
      zeliReconstructLumaInterMB_H264_16s8u_C1R(pp, area.at(), area.step(), cbp, qp);
      break;
    case 1:
      zeliReconstructLumaInter4x4MB_H264_16s8u_C1R(pp, area.at(), area.step(), cbp, qp, scale, bypass);
      break;
    case 2:
      zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(pp, area.at(), area.step(), mode, cbp, qp, edge);
      break;
    case 3:
      zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(pp, area.at(), area.step(), mode, cbp, qp, edge, scale, bypass);
      break;
    case 4:
      zeliReconstructLumaIntraMB_H264_16s8u_C1R(pp, area.at(), area.step(), modes, cbp, qp, edge);
      break;
    case 5:
      zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(pp, area.at(), area.step(), modes, cbp, qp, edge);
      break;
    case 6:
      zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(pp, area.at(), area.step(), modes, cbp, qp, edge, scale, bypass);
      break;
    default:
      zeliReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(pp, area.at(), area.step(), modes, cbp, qp, edge, scale, bypass);
      break;
  }
  // One past the last value is a legal end, reached when every announced block is consumed. The
  // status is not looked at, because masks and modes may be out of range and a refusal is then a
  // valid outcome; a refused call must still leave the cursor within bounds.
  if (s.p < s.coeffs.data() || s.p > s.coeffs.data() + values) fz::Fail("luma reconstruction moved the stream badly");
  if (!area.plane.GapsIntact()) fz::Fail("luma reconstruction wrote between rows");
}

void Luma8x8(fz::Input& in) {
  // Kind 2 is the half macroblock with two 8x8 blocks, bits 0 and 1; kinds 0 and 1 have four, bits
  // 0 to 3.
  const int kind = in.Byte() % 3;
  const bool half = kind == 2;
  const std::uint32_t cbp = Mask(in, half ? 0x3u : 0xFu);
  const std::int32_t qp = in.Mode(0, 51);
  const std::uint8_t edge = in.Byte(), bypass = in.Byte() & 1;
  std::uint32_t modes[4];
  Modes(in, modes, 4);
  std::int16_t scale[64];
  Scale(in, scale, 64);
  // Each set bit stands for 64 coefficients, so 0xF on a full macroblock gives 256 and 0x3 on a
  // half gives 128. There is no separate DC bit in this layout.
  const int values = 64 * Bits(cbp, 0, half ? 2 : 4);
  Area area(in, 16, half ? 8 : 16);
  Stream s(in, values);
  if (kind == 0) zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&s.p, area.at(), area.step(), cbp, qp, scale, bypass);
  if (kind == 1)
    zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(&s.p, area.at(), area.step(), modes, cbp, qp, edge, scale, bypass);
  if (kind == 2)
    zeliReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(&s.p, area.at(), area.step(), modes, cbp, qp, edge, scale, bypass);
  if (s.p < s.coeffs.data() || s.p > s.coeffs.data() + values) fz::Fail("8x8 reconstruction moved the stream badly");
  if (!area.plane.GapsIntact()) fz::Fail("8x8 reconstruction wrote between rows");
}

void Chroma(fz::Input& in) {
  const int kind = in.Byte() % 8;
  // The documented chroma bits are 17 to 26: 17 and 18 announce the two DC blocks, 19 to 26 the
  // eight 4x4 blocks.
  const std::uint32_t cbp = Mask(in, 0x7FE0000u);
  const std::int32_t qp = in.Mode(0, 39), qpV = in.Mode(0, 39), mode = in.Mode(0, 3);
  const std::uint8_t edge = in.Byte(), edgeBottom = in.Byte(), bypass = in.Byte() & 1;
  std::int16_t scaleU[16], scaleV[16];
  Scale(in, scaleU, 16);
  Scale(in, scaleV, 16);
  // A DC block has 4 values and a 4x4 block 16. For cbp 0xA0000, bits 17 and 19 are set, which
  // makes 4 + 16 = 20; with all ten bits the stream reaches 8 + 128 = 136.
  const int values = ((cbp >> 17) & 1) * 4 + ((cbp >> 18) & 1) * 4 + 16 * Bits(cbp, 19, 8);
  // Both planes share one step.
  const std::int32_t step = 1 + 8 + 8 + in.Byte() % 8;
  // The planes are 9 samples wide with a step of 17 to 24, so at least 8 bytes lie between rows
  // for GapsIntact to watch. Only v asks for the guard in front, while u takes the default
  // placement.
  zt::GuardedPlane<std::uint8_t> u(1 + 8, 1 + 8, step), v(1 + 8, 1 + 8, step, zt::Guard::Before);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) u.Set(x, y, in.Byte()), v.Set(x, y, in.Byte());
  Stream s(in, values);
  // Row 0 and column 0 are the neighbours, so the 8x8 block begins at (1, 1) in each plane.
  std::uint8_t* pu = u.Row(1) + 1;
  std::uint8_t* pv = v.Row(1) + 1;
  // Kinds 1, 3, 6 and 7 take a second QP, the two scale tables and bypass; 0, 2, 4 and 5 take a
  // single QP. Kinds 4 to 7 also take edgeBottom, a second set of edge flags.
  switch (kind) {
    case 0:
      zeliReconstructChromaInterMB_H264_16s8u_P2R(&s.p, pu, pv, step, cbp, qp);
      break;
    case 1:
      zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(&s.p, pu, pv, step, cbp, qp, qpV, scaleU, scaleV, bypass);
      break;
    case 2:
      zeliReconstructChromaIntraMB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, edge);
      break;
    case 3:
      zeliReconstructChromaIntra4x4MB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, qpV, edge, scaleU, scaleV,
                                                     bypass);
      break;
    case 4:
      zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, edge, edgeBottom);
      break;
    case 5:
      zeliReconstructChromaIntraHalvesMB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, edge, edgeBottom);
      break;
    case 6:
      zeliReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, qpV, edge, edgeBottom,
                                                          scaleU, scaleV, bypass);
      break;
    default:
      zeliReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(&s.p, pu, pv, step, mode, cbp, qp, qpV, edge, edgeBottom,
                                                           scaleU, scaleV, bypass);
      break;
  }
  if (s.p < s.coeffs.data() || s.p > s.coeffs.data() + values) fz::Fail("chroma reconstruction moved the stream badly");
  if (!u.GapsIntact() || !v.GapsIntact()) fz::Fail("chroma reconstruction wrote between rows");
}

void Predict(fz::Input& in) {
  const int kind = in.Byte() % 3;
  // Has to agree with the order of the predict table below: a 16x16 predictor run on the 4x4 area
  // would leave the plane.
  const int size = kind == 0 ? 4 : kind == 1 ? 16 : 8;
  // The range 0 to 8 suits the nine 4x4 modes. The 16x16 and chroma predictors have four modes in
  // H.264, so 4 to 8 exercise their handling of an invalid mode.
  const std::int32_t mode = in.Mode(0, 8), availability = std::int32_t(in.Byte());
  // 4x4: the row above reaches 4 samples right of the block (above-right).
  Area area(in, size, size);
  ZelStatus (*const predict[])(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t) = {
      zeliPredictIntra_4x4_H264_8u_C1IR, zeliPredictIntra_16x16_H264_8u_C1IR, zeliPredictIntraChroma8x8_H264_8u_C1IR};
  predict[kind](area.at(), area.step(), mode, availability);
  if (!area.plane.GapsIntact()) fz::Fail("intra prediction wrote between rows");
}

// High bit depth, luma: 32-bit coefficients, 16-bit samples, steps in samples, the record's bitDepth.
void HighLuma(fz::Input& in) {
  // Kinds 0 to 3 use 4x4 blocks and 4 to 6 use 8x8 blocks; 3 and 6 are the half macroblocks. The
  // mask layout, the stream length and the plane height below all follow from these two flags.
  const int kind = in.Byte() % 7;
  const bool eight = kind >= 4, half = kind == 3 || kind == 6;
  const std::uint32_t cbp = Mask(in, eight ? (half ? 0x3u : 0xFu) : (half ? 0xFFu : 0x1FFFFu));
  // The QP range grows by 6 for each extra bit: 51 at depth 8, 87 at depth 14. The clamp keeps
  // that bound sensible should Mode return a depth outside 8 to 14, while the unclamped depth
  // still goes to the library.
  const std::int32_t bitDepth = in.Mode(8, 14), qp = in.Mode(0, 6 * std::clamp(bitDepth, 1, 16) + 3);
  const std::int32_t mode = in.Mode(0, 3), bypass = in.Byte() & 1;
  const std::uint32_t edge = in.Byte();
  std::uint32_t modes[16];
  Modes(in, modes, 16);
  std::int16_t scale[64];
  Scale(in, scale, 64);
  int values;
  if (eight)
    values = 64 * Bits(cbp, 0, half ? 2 : 4);
  else if (half)
    values = 16 * Bits(cbp, 0, 8);
  else
    values = 16 * Bits(cbp, 1, 16) + (kind == 1 && (cbp & 1) ? 16 : 0);
  const int w = 1 + 16 + 8, h = 1 + (half ? 8 : 16);
  // Counted in samples, as the record expects, whereas the plane takes bytes. A step of 28 samples
  // is therefore passed to the plane as 56.
  const std::int32_t stepSamples = w + in.Byte() % 4;
  zt::GuardedPlane<std::uint16_t> plane(w, h, 2 * stepSamples, in.Flag() ? zt::Guard::Before : zt::Guard::After);
  // Largest sample for the depth, 1023 at 10 bits. Clamping to 16 keeps the shift defined and the
  // result within 16 bits for any depth drawn.
  const std::uint16_t top = std::uint16_t((1u << std::clamp(bitDepth, 1, 16)) - 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane.Set(x, y, std::uint16_t(in.U16() & top));
  zt::Guarded<std::int32_t> coeffs(std::size_t(std::max(values, 1)));
  for (auto& c : coeffs) c = in.Byte() < 128 ? 0 : (in.Byte() < 200 ? in.Range(-64, 64) : std::int32_t(in.U32()));
  std::int32_t* p = coeffs.data();
  // The record borrows its data: it holds the address of the local p and pointers into plane and
  // scale, so these must outlive the call. Progress through the stream shows up in p.
  ZelReconstructParams r{&p, plane.Row(1) + 1, stepSamples, cbp, qp, scale, bypass, bitDepth};
  // The half 8x8 call takes its modes as signed integers, unlike the other intra calls, so the
  // first four are converted into an array of that type.
  std::int32_t signedModes[4];
  for (int i = 0; i < 4; ++i) signedModes[i] = std::int32_t(modes[i]);
  switch (kind) {
    case 0:
      zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&r);
      break;
    case 1:
      zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, mode, edge);
      break;
    case 2:
      zeliReconstructLumaIntra4x4_H264High_32s16u_IP1R(&r, modes, edge);
      break;
    case 3:
      zeliReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(&r, modes, edge);
      break;
    case 4:
      zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(&r);
      break;
    case 5:
      zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(&r, modes, edge);
      break;
    default:
      zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&r, signedModes, edge);
      break;
  }
  if (p < coeffs.data() || p > coeffs.data() + values) fz::Fail("high-depth reconstruction moved the stream badly");
  if (!plane.GapsIntact()) fz::Fail("high-depth reconstruction wrote between rows");
}

// High bit depth, chroma: one record per plane, each with its own stream of exactly its blocks.
template <class Coeff, class Sample>
void HighChromaOf(fz::Input& in, int kind) {
  // kind: 0..2 4:2:0 32s16u inter, intra, intra half; 3..5 4:2:2 16s8u, 6..8 4:2:2 32s16u (same order)
  const bool is422 = kind >= 3;
  // 4:2:2 chroma is twice as tall as 4:2:0, which doubles the 4x4 blocks from 4 to 8 and the DC
  // values from 4 to 8.
  const int rows = is422 ? 16 : 8, acBlocks = is422 ? 8 : 4, dcValues = is422 ? 8 : 4;
  const std::int32_t bitDepth = sizeof(Sample) == 1 ? 8 : in.Mode(8, 14);
  const std::int32_t mode = in.Mode(0, 3), dcU = in.Mode(0, 4096), dcV = in.Mode(0, 4096);
  const std::uint32_t edge = in.Byte(), edgeBottom = in.Byte();
  // Holds everything one record points to. The record stores the addresses of p and scale in this
  // same object, so a filled PlaneData must not be copied or moved; the array is filled in place
  // for that reason.
  struct PlaneData {
    std::unique_ptr<zt::GuardedPlane<Sample>> plane;
    std::unique_ptr<zt::Guarded<Coeff>> coeffs;
    Coeff* p;
    int values;
    std::int16_t scale[16];
    ZelReconstructParams record;
  } planes[2];
  // Bit 0 is the DC and the bits above it the 4x4 blocks, so the mask is 0x1F for 4:2:0 and 0x1FF
  // for 4:2:2.
  const std::uint32_t documented = (2u << acBlocks) - 1;
  for (PlaneData& d : planes) {
    const std::uint32_t cbp = Mask(in, documented);
    // 8-bit samples use 0 to 39; deeper ones add 6 per extra bit, which gives 75 at depth 14.
    const std::int32_t qp =
        sizeof(Sample) == 1 ? in.Mode(0, 39) : in.Mode(0, 6 * (std::clamp(bitDepth, 8, 16) - 8) + 39);
    // A full 4:2:2 mask of 0x1FF yields 8 + 8 * 16 = 136 values, a full 4:2:0 mask of 0x1F yields
    // 4 + 64 = 68.
    d.values = ((cbp & 1) ? dcValues : 0) + 16 * Bits(cbp, 1, acBlocks);
    const int w = 1 + 8, h = 1 + rows;
    const std::int32_t stepSamples = w + in.Byte() % 4;
    d.plane = std::make_unique<zt::GuardedPlane<Sample>>(w, h, std::int32_t(sizeof(Sample)) * stepSamples,
                                                         in.Flag() ? zt::Guard::Before : zt::Guard::After);
    const std::uint32_t top = (1u << std::clamp(bitDepth, 1, 16)) - 1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d.plane->Set(x, y, Sample(in.U16() & top));
    d.coeffs = std::make_unique<zt::Guarded<Coeff>>(std::size_t(std::max(d.values, 1)));
    // When Coeff is 16 bits wide, the cast keeps the low half of the 32-bit draw.
    for (auto& c : *d.coeffs)
      c = in.Byte() < 128 ? 0 : Coeff(in.Byte() < 200 ? in.Range(-64, 64) : std::int32_t(in.U32()));
    d.p = d.coeffs->data();
    Scale(in, d.scale, 16);
    d.record = {&d.p, d.plane->Row(1) + 1, stepSamples, cbp, qp, d.scale, in.Byte() & 1, bitDepth};
  }
  const ZelReconstructParams* records[2] = {&planes[0].record, &planes[1].record};
  // The record type is the same for both sample widths, so the compiler cannot catch a mismatch;
  // this branch keeps 16-bit data with the 32s16u calls and 8-bit data with the 16s8u ones. Each
  // default stands for one remaining kind, 8 or 5, and relies on HighChroma to dispatch correctly.
  if constexpr (sizeof(Sample) == 2) {
    switch (kind) {
      case 0:
        zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(records);
        break;
      case 1:
        zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(records, mode, edge);
        break;
      case 2:
        zeliReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(records, mode, edge, edgeBottom);
        break;
      case 6:
        zeliReconstructChroma422Inter4x4_H264High_32s16u_IP2R(records, dcU, dcV);
        break;
      case 7:
        zeliReconstructChroma422Intra4x4_H264High_32s16u_IP2R(records, mode, edge, dcU, dcV);
        break;
      default:
        zeliReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(records, mode, edge, edgeBottom, dcU, dcV);
        break;
    }
  } else {
    switch (kind) {
      case 3:
        zeliReconstructChroma422Inter4x4_H264High_16s8u_IP2R(records, dcU, dcV);
        break;
      case 4:
        zeliReconstructChroma422Intra4x4_H264High_16s8u_IP2R(records, mode, edge, dcU, dcV);
        break;
      default:
        zeliReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(records, mode, edge, edgeBottom, dcU, dcV);
        break;
    }
  }
  // One call advances two independent streams, so each cursor is checked against its own buffer.
  for (const PlaneData& d : planes) {
    if (d.p < d.coeffs->data() || d.p > d.coeffs->data() + d.values)
      fz::Fail("high-depth chroma reconstruction moved a stream badly");
    if (!d.plane->GapsIntact()) fz::Fail("high-depth chroma reconstruction wrote between rows");
  }
}

void HighChroma(fz::Input& in) {
  // Kinds 3 to 5 are the 16s8u calls and need the 8-bit instantiation; 0 to 2 and 6 to 8 go to the
  // 16-bit one.
  const int kind = in.Byte() % 9;
  if (kind >= 3 && kind <= 5)
    HighChromaOf<std::int16_t, std::uint8_t>(in, kind);
  else
    HighChromaOf<std::int32_t, std::uint16_t>(in, kind);
}

// Single blocks: the 4x4 and 8x8 inverse transforms with their dequantisation, the DC transforms, with fuzzed
// QPs, DCs, hasAC flags, LevelScale tables and bit depths.
void Blocks(fz::Input& in) {
  const int kind = in.Byte() % 16;
  const std::int32_t qp = in.Mode(0, 51), qs = in.Mode(0, 51), hasAC = in.Mode(0, 1), flag = in.Mode(0, 1);
  const std::int32_t bitDepth = in.Mode(9, 14);
  std::int16_t scale[16], dc16 = in.Sample16(), pred16[16];
  Scale(in, scale, 16);
  for (auto& v : pred16) v = in.Sample16();
  const std::int32_t dc32 = std::int32_t(in.U32());
  // These decide whether the optional DC and scale pointers are null, so both forms of the
  // interface are reached.
  const bool withDc = in.Flag(), withScale = in.Flag();
  // Sized for the 8x8 transforms, the largest user; the 4x4 and DC calls work on the front part.
  zt::Guarded<std::int16_t> c16(64);
  zt::Guarded<std::int32_t> c32(64);
  for (auto& v : c16) v = in.Byte() < 128 ? 0 : in.Sample16();
  for (auto& v : c32) v = in.Byte() < 128 ? 0 : std::int32_t(in.U32());
  // Kinds 12 and 13 are the 8x8 transforms. They take no scale table, which is why 16 entries
  // suffice for scale.
  const int side = kind == 12 || kind == 13 ? 8 : 4;
  const std::int32_t step = side + in.Byte() % 4;
  zt::GuardedPlane<std::uint8_t> pred8(side, side, step), dst8(side, side, step);
  zt::GuardedPlane<std::uint16_t> pred16u(side, side, 2 * step), dst16u(side, side, 2 * step);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pred8.Set(x, y, in.Byte()), pred16u.Set(x, y, std::uint16_t(in.U16() & 0x3FFF));
  const std::int16_t* ls = withScale ? scale : nullptr;
  switch (kind) {
    case 0:
      zeliDequantTransformResidualAndAdd_H264_16s_C1I(pred8.origin(), c16.data(), withDc ? &dc16 : nullptr,
                                                      dst8.origin(), pred8.step(), dst8.step(), qp, hasAC);
      break;
    case 1: {
      // Four 16-bit values fill 8 bytes, so the step runs from 8 to 14 bytes and stays even.
      zt::GuardedPlane<std::int16_t> block(4, 4, 8 + 2 * (in.Byte() % 4));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) block.Set(x, y, in.Sample16());
      zeliDequantTransformResidual_H264_16s_C1I(block.origin(), block.step(), withDc ? &dc16 : nullptr, hasAC, qp);
      if (!block.GapsIntact()) fz::Fail("4x4 residual wrote between rows");
      break;
    }
    case 2:
      zeliDequantTransformResidual_SISP_H264_16s_C1I(c16.data(), pred16, withDc ? &dc16 : nullptr, hasAC, qp, qs, flag);
      break;
    case 3:
      zeliTransformQuantInvAddPred4x4_H264_16s_C1IR(pred8.origin(), pred8.step(), c16.data(), withDc ? &dc16 : nullptr,
                                                    dst8.origin(), dst8.step(), qp, hasAC, ls);
      break;
    case 4:
      zeliTransformQuantInvAddPred4x4_H264_32s_C1IR(pred16u.origin(), pred16u.step(), c32.data(),
                                                    withDc ? &dc32 : nullptr, dst16u.origin(), dst16u.step(),
                                                    in.Mode(0, 87), hasAC, bitDepth, ls);
      break;
    case 5:
      zeliTransformQuantInvChromaDC2x2_H264_16s_C1I(c16.data(), in.Mode(0, 39), ls);
      break;
    case 6:
      zeliTransformQuantInvChromaDC2x2_H264_32s_C1I(c32.data(), in.Mode(0, 75), ls);
      break;
    case 7:
      zeliTransformQuantInvChromaDC2x4_H264_16s_C1I(c16.data(), in.Mode(0, 39), ls);
      break;
    case 8:
      zeliTransformQuantInvChromaDC2x4_H264_32s_C1I(c32.data(), in.Mode(0, 75), ls);
      break;
    case 9:
      zeliTransformQuantInvLumaDC4x4_H264_16s_C1I(c16.data(), qp, ls);
      break;
    case 10:
      zeliTransformQuantInvLumaDC4x4_H264_32s_C1I(c32.data(), in.Mode(0, 87), ls);
      break;
    case 11:
      zeliTransformDequantChromaDC_SISP_H264_16s_C1I(c16.data(), pred16, qp, qs, flag);
      break;
    case 12:
      zeliTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred8.origin(), pred8.step(), c16.data(), dst8.origin(),
                                                    dst8.step());
      break;
    case 13:
      zeliTransformInvAddPredLuma8x8_H264_32s16u_C1R(pred16u.origin(), pred16u.step(), c32.data(), dst16u.origin(),
                                                     dst16u.step(), std::int32_t(in.U32()));
      break;
    case 14:
      zeliTransformDequantChromaDC_H264_16s_C1I(c16.data(), qp);
      break;
    default:
      zeliTransformDequantLumaDC_H264_16s_C1I(c16.data(), qp);
      break;
  }
  // Calls that transform c16 or c32 in place never receive these planes, so for them the guarded
  // buffers do the checking.
  if (!dst8.GapsIntact() || !dst16u.GapsIntact()) fz::Fail("block reconstruction wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The position in this table gives a stored input its meaning: a first byte of 9 selects 9 % 7 =
  // 2, Chroma. Reordering or inserting entries sends existing corpus inputs to other families.
  static void (*const kFamilies[])(fz::Input&) = {
      Luma4x4,     // zeliReconstructLuma{Inter,Inter4x4,Intra16x16,Intra_16x16,Intra,IntraHalf,Intra4x4,IntraHalf4x4}MB
      Luma8x8,     // zeliReconstructLuma{Inter8x8,Intra8x8,IntraHalf8x8}MB
      Chroma,      // zeliReconstructChroma{Inter,Inter4x4,Intra,Intra4x4,IntraHalfs,IntraHalves,...4x4}MB
      Predict,     // zeliPredictIntra_4x4, _16x16, Chroma8x8
      Blocks,      // the single-block inverse transforms and DC transforms
      HighChroma,  // zeliReconstructChroma{,422}{Inter4x4,Intra4x4,IntraHalf4x4}_H264High
      HighLuma,  // zeliReconstructLuma{Inter4x4,Intra16x16,Intra4x4,IntraHalf4x4,Inter8x8,Intra8x8,IntraHalf8x8}_H264High
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
