// MPEG-1 and MPEG-2: the four block decoders with the standard's tables over streams padded by just the
// documented reach, with fuzzed scans, quantisers, weights, DC predictors and DC shifts; the transposed
// inverse DCTs with fuzzed lastPos and steps; the quantisers with fuzzed QP and weights; the MC family with
// fuzzed half-sample and rounding modes and signed steps, every plane of exactly its documented area.
#include <zelvc/zelvc.h>

#include <memory>

#include "fuzz_support.hpp"
#include "mpeg12/mpeg12_stream.hpp"

namespace {

using mpeg12_stream::Table;

// Groups the lookup tables the block decoders share: one for the DC size and the two coefficient
// tables, of which Block picks one per input.
struct Tables {
  Table dcSize = mpeg12_stream::DcSizeTable(12);
  Table zero = mpeg12_stream::CoefficientTable(mpeg12_tables::kTableZero);
  Table one = mpeg12_stream::CoefficientTable(mpeg12_tables::kTableOne);
};
// The tables are built on the first call and then reused for later inputs, as they are constant
// and do not depend on the fuzz data.
const Tables& Standard() {
  static const Tables tables;
  return tables;
}

// Template argument of Block that picks the decoder at compile time: intra or inter, MPEG-1 or
// MPEG-2.
enum class Form { kIntra1, kIntra2, kInter1, kInter2 };

template <Form kForm>
void Block(fz::Input& in) {
  const Tables& t = Standard();
  // Both coefficient tables are tried for the AC codes. The inter decoders additionally get table
  // zero in the place where the intra ones take the DC size table.
  const std::int32_t* ac = in.Flag() ? t.one.words : t.zero.words;
  std::int32_t scan[64];
  for (int i = 0; i < 64; ++i) scan[i] = i;
  if (in.Flag())  // a caller's scan: any order of the 64 indices, repeats allowed
    for (auto& s : scan) s = in.Byte() % 64;
  const std::int32_t qp = in.Byte() < 240 ? in.Range(1, 112) : std::int32_t(in.U32());
  // Only the MPEG-2 inter decoder is given a null matrix. The flag is not even read for the other
  // forms, so their inputs are laid out differently from here on.
  const bool nullMatrix = kForm == Form::kInter2 && in.Flag();
  std::int16_t matrix[64];
  // Mostly weights from 1 to 256, otherwise any 16-bit value including zero and negatives.
  for (auto& w : matrix) w = in.Byte() < 200 ? std::int16_t(1 + in.Byte()) : in.Sample16();
  std::int16_t dcPred = in.Sample16();
  const std::int32_t dcShift = in.Mode(0, 3);
  const std::int32_t bitPos = in.Byte() % 32;
  // A block is at most a DC (size code and differential, 9 + 11 bits) and 64 codes of T + 22 bits (MPEG-1;
  // T = 17, the tables' level bits) or T + 18 bits (MPEG-2), and a lookup reaches T - 1 bits further.
  constexpr int kT = 17;
  constexpr bool kMpeg1 = kForm == Form::kIntra1 || kForm == Form::kInter1;
  // The worst case from the comment above in numbers: 20 + 64 * 39 + 16 = 2532 bits for MPEG-1 and
  // 20 + 64 * 35 + 16 = 2276 for MPEG-2. Raising it would hide an overread; lowering it would
  // report reads that are allowed.
  constexpr int kBits = 20 + 64 * (kT + (kMpeg1 ? 22 : 18)) + kT - 1;
  // bitPos counts down from 31, so 31 - bitPos bits of the first word are already used. The sum is
  // rounded up to whole words: for MPEG-1, bitPos 31 needs 80 words and bitPos 0 needs 81.
  const std::size_t maxWords = std::size_t(31 - bitPos + kBits - 1) / 32 + 1;
  // Takes whatever input remains, so each parameter has to be drawn before this line.
  const auto words = fz::Words(in.Rest(), in.RestSize(), maxWords);
  zt::Guarded<std::int16_t> coeffs(64);
  const std::int16_t* weights = nullMatrix ? nullptr : matrix;
  std::int32_t lastPos = -100;
  // The predictor and lastPos are reset inside the callback, so each run starts from the same
  // state however often CheckWords invokes it.
  const auto end = fz::CheckWords(words, bitPos, maxWords, 1, [&](const std::uint32_t** s, std::int32_t* pos) {
    std::int16_t pred = dcPred;
    lastPos = -100;
    if constexpr (kForm == Form::kIntra1)
      return zeliReconstructDCTBlockIntra_MPEG1_32s(s, pos, t.dcSize.words, ac, scan, qp, weights, &pred, coeffs.data(),
                                                    &lastPos);
    else if constexpr (kForm == Form::kIntra2)
      return zeliReconstructDCTBlockIntra_MPEG2_32s(s, pos, t.dcSize.words, ac, scan, qp, weights, &pred, dcShift,
                                                    coeffs.data(), &lastPos);
    else if constexpr (kForm == Form::kInter1)
      return zeliReconstructDCTBlock_MPEG1_32s(s, pos, t.zero.words, ac, scan, qp, weights, coeffs.data(), &lastPos);
    else
      return zeliReconstructDCTBlock_MPEG2_32s(s, pos, t.zero.words, ac, scan, qp, weights, coeffs.data(), &lastPos);
  });
  // lastPos starts at -100, so a decoder that reports success without storing a position is caught
  // here too. After an error its value is not judged.
  if (end.status == StatusOk && (lastPos < 0 || lastPos > 63)) fz::Fail("block decoder: last position out of range");
}

// T is the output sample type, and kTwoPlanes selects the calls that write two 8x8 blocks into one
// destination 16 elements wide. A step below 1 must be refused; any other step must succeed.
template <class T, bool kTwoPlanes>
void Idct(fz::Input& in) {
  std::int16_t u[64], v[64];
  for (auto& c : u) c = in.Byte() < 128 ? 0 : in.Sample16();
  for (auto& c : v) c = in.Byte() < 128 ? 0 : in.Sample16();
  // Reaches past both ends of the valid positions 0 to 63. The success check below applies
  // regardless, so the transforms have to cope with such values.
  const std::int32_t lastU = in.Mode(-2, 66), lastV = in.Mode(-2, 66);
  const int rowBytes = int(sizeof(T)) * (kTwoPlanes ? 16 : 8);
  // Usually at least a full row in bytes, 32 for two planes of 16-bit output. The remaining draws
  // cover negative, zero and too narrow steps.
  const std::int32_t step = in.Byte() < 240 ? rowBytes + in.Byte() % 16 : in.Range(-64, rowBytes);
  if (step < 1) {
    // One element is enough, as a call that rejects the step has no reason to write.
    T dummy[1];
    if constexpr (kTwoPlanes) {
      if constexpr (sizeof(T) == 1) {
        if (zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(u, v, dummy, step, lastU, lastV) != StatusBadStep) fz::Fail("step");
      } else if (zeliDCT8x8Inv_AANTransposed_16s_P2C2R(u, v, dummy, step, lastU, lastV) != StatusBadStep) {
        fz::Fail("step");
      }
    } else if constexpr (sizeof(T) == 1) {
      if (zeliDCT8x8Inv_AANTransposed_16s8u_C1R(u, dummy, step, lastU) != StatusBadStep) fz::Fail("step");
    } else if (zeliDCT8x8Inv_AANTransposed_16s_C1R(u, dummy, step, lastU) != StatusBadStep) {
      fz::Fail("step");
    }
    return;
  }
  zt::GuardedPlane<T> dst(kTwoPlanes ? 16 : 8, 8, step);
  ZelStatus status;
  if constexpr (kTwoPlanes && sizeof(T) == 1)
    status = zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R(u, v, dst.origin(), step, lastU, lastV);
  else if constexpr (kTwoPlanes)
    status = zeliDCT8x8Inv_AANTransposed_16s_P2C2R(u, v, dst.origin(), step, lastU, lastV);
  else if constexpr (sizeof(T) == 1)
    status = zeliDCT8x8Inv_AANTransposed_16s8u_C1R(u, dst.origin(), step, lastU);
  else
    status = zeliDCT8x8Inv_AANTransposed_16s_C1R(u, dst.origin(), step, lastU);
  if (status != StatusOk) fz::Fail("inverse DCT failed");
  // With a step narrower than a row the rows overlap and there is no gap to inspect.
  if (step >= rowBytes && !dst.GapsIntact()) fz::Fail("inverse DCT wrote between rows");
}

// kKind chooses the function at compile time: 0 and 1 quantise with float weights, 2 and 3 do the
// inverse with integer weights.
template <int kKind>
void Quant(fz::Input& in) {
  zt::Guarded<std::int16_t> block(64);
  for (auto& c : block) c = in.Sample16();
  const std::int32_t qp = in.Byte() < 200 ? in.Range(-2, 112) : std::int32_t(in.U32());
  float inverse[64];
  std::int16_t matrix[64];
  for (auto& w : inverse) {
    // Raw bit patterns become floats, so NaN, infinities and denormals occur among the weights.
    // memcpy does this without breaking the aliasing rules.
    const std::uint32_t bits = in.U32();
    std::memcpy(&w, &bits, 4);
  }
  for (auto& w : matrix) w = in.Sample16();
  const bool withMatrix = in.Flag();
  std::int32_t count = 0;
  switch (kKind) {
    case 0:
      zeliQuantIntra_MPEG2_16s_C1I(block.data(), qp, withMatrix ? inverse : nullptr, &count);
      break;
    case 1:
      zeliQuant_MPEG2_16s_C1I(block.data(), qp, withMatrix ? inverse : nullptr, &count);
      break;
    case 2:
      // This call gets its matrix regardless of withMatrix; the other three may receive null.
      zeliQuantInvIntra_MPEG2_16s_C1I(block.data(), qp, matrix);
      break;
    default:
      zeliQuantInv_MPEG2_16s_C1I(block.data(), qp, withMatrix ? matrix : nullptr);
      break;
  }
  // The inverse quantisers do not report a count, so for them it stays at 0 and passes.
  if (count < 0 || count > 64) fz::Fail("quantiser count out of range");
}

// ---- The MC family ----

using Mc1 = ZelStatus (*)(const std::uint8_t*, std::int32_t, const std::int16_t*, std::int32_t, std::uint8_t*,
                          std::int32_t, std::int32_t, std::int32_t);
using Mc2 = ZelStatus (*)(const std::uint8_t*, std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t,
                          std::int32_t, const std::int16_t*, std::int32_t, std::uint8_t*, std::int32_t, std::int32_t);
struct McBlock {
  int width, height, neighbour;  // neighbour: bytes to the horizontal neighbour (2 for interleaved pairs)
  Mc1 one;
  Mc2 two;
};
// Each row pairs the one-reference and two-reference functions of the same block size. 16x8
// appears twice, as plain samples and as interleaved pairs, where the horizontal neighbour is 2
// bytes away.
constexpr McBlock kMcBlocks[] = {
    {16, 16, 1, zeliMC16x16_8u_C1, zeliMC16x16B_8u_C1},  {16, 8, 1, zeliMC16x8_8u_C1, zeliMC16x8B_8u_C1},
    {16, 8, 2, zeliMC16x8UV_8u_C1, zeliMC16x8BUV_8u_C1}, {16, 4, 2, zeliMC16x4_8u_C1, zeliMC16x4B_8u_C1},
    {8, 16, 1, zeliMC8x16_8u_C1, zeliMC8x16B_8u_C1},     {8, 8, 1, zeliMC8x8_8u_C1, zeliMC8x8B_8u_C1},
    {8, 4, 1, zeliMC8x4_8u_C1, zeliMC8x4B_8u_C1},        {4, 8, 1, zeliMC4x8_8u_C1, zeliMC4x8B_8u_C1},
    {4, 4, 1, zeliMC4x4_8u_C1, zeliMC4x4B_8u_C1},        {4, 2, 1, zeliMC4x2_8u_C1, zeliMC4x2B_8u_C1},
    {2, 4, 1, zeliMC2x4_8u_C1, zeliMC2x4B_8u_C1},        {2, 2, 1, zeliMC2x2_8u_C1, zeliMC2x2B_8u_C1},
};

// The magnitude is rowBytes plus 0 to 7, so rows never overlap; a negative step walks the rows
// backwards through memory.
std::int32_t Step(fz::Input& in, int rowBytes) {
  const std::int32_t step = rowBytes + in.Byte() % 8;
  return in.Flag() ? -step : step;
}

// A reference of exactly the area hpMode reads.
std::unique_ptr<zt::GuardedPlane<std::uint8_t>> Reference(fz::Input& in, const McBlock& b, std::int32_t hpMode) {
  // Bit 2 of hpMode asks for one more row and bit 3 for one more horizontal neighbour. For the
  // interleaved 16x8 block, hpMode 12 makes the reference 18 bytes wide and 9 rows high.
  const bool vertical = hpMode & 4, horizontal = hpMode & 8;
  const int w = b.width + (horizontal ? b.neighbour : 0), h = b.height + (vertical ? 1 : 0);
  auto plane = std::make_unique<zt::GuardedPlane<std::uint8_t>>(w, h, Step(in, w),
                                                                in.Flag() ? zt::Guard::Before : zt::Guard::After);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane->Set(x, y, in.Byte());
  return plane;
}

void Mc(fz::Input& in, bool two) {
  const McBlock& b = kMcBlocks[in.Byte() % std::size(kMcBlocks)];
  // The backward mode and reference are drawn even when one reference is used, so both variants
  // read the input in the same layout.
  const std::int32_t hpF = in.Mode(0, 15), hpB = in.Mode(0, 15), roundMode = in.Mode(0, 1);
  auto refF = Reference(in, b, hpF);
  auto refB = Reference(in, b, hpB);
  zt::GuardedPlane<std::int16_t> residual(b.width, b.height, Step(in, 2 * b.width));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) residual.Set(x, y, in.Sample16());
  zt::GuardedPlane<std::uint8_t> dst(b.width, b.height, Step(in, b.width));
  // Bits 2 and 3 of hpF would make the reference larger than the destination, so in-place
  // operation is limited to modes without them.
  const bool inPlace = in.Flag() && !(hpF & 12);  // in place, the destination is the reference's area
  std::uint8_t* out = inPlace ? refF->origin() : dst.origin();
  const std::int32_t outStep = inPlace ? refF->step() : dst.step();
  const ZelStatus status =
      two ? b.two(refF->origin(), refF->step(), hpF, refB->origin(), refB->step(), hpB, residual.origin(),
                  residual.step(), out, outStep, roundMode)
          : b.one(refF->origin(), refF->step(), residual.origin(), residual.step(), out, outStep, hpF, roundMode);
  if (status != StatusOk) fz::Fail("MC failed");
  // refF is checked as well because it is the output plane in the in-place case.
  if (!dst.GapsIntact() || !refF->GapsIntact()) fz::Fail("MC wrote between rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The first byte selects the entry modulo 14, so 17 runs entry 3, the MPEG-2 inter decoder.
  // Changing the order changes what stored inputs exercise. The lambdas capture nothing, which
  // lets them convert to plain function pointers.
  static void (*const kExports[])(fz::Input&) = {
      Block<Form::kIntra1>,                // zeliReconstructDCTBlockIntra_MPEG1_32s
      Block<Form::kIntra2>,                // zeliReconstructDCTBlockIntra_MPEG2_32s
      Block<Form::kInter1>,                // zeliReconstructDCTBlock_MPEG1_32s
      Block<Form::kInter2>,                // zeliReconstructDCTBlock_MPEG2_32s
      Idct<std::uint8_t, false>,           // zeliDCT8x8Inv_AANTransposed_16s8u_C1R
      Idct<std::int16_t, false>,           // zeliDCT8x8Inv_AANTransposed_16s_C1R
      Idct<std::uint8_t, true>,            // zeliDCT8x8Inv_AANTransposed_16s8u_P2C2R
      Idct<std::int16_t, true>,            // zeliDCT8x8Inv_AANTransposed_16s_P2C2R
      Quant<0>,                            // zeliQuantIntra_MPEG2_16s_C1I
      Quant<1>,                            // zeliQuant_MPEG2_16s_C1I
      Quant<2>,                            // zeliQuantInvIntra_MPEG2_16s_C1I
      Quant<3>,                            // zeliQuantInv_MPEG2_16s_C1I
      [](fz::Input& i) { Mc(i, false); },  // zeliMC<w>x<h>_8u_C1
      [](fz::Input& i) { Mc(i, true); },   // zeliMC<w>x<h>B_8u_C1
  };
  kExports[in.Byte() % std::size(kExports)](in);
  return 0;
}
