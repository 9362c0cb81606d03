// AVS macroblock reconstruction: intra prediction of each 8x8 block, then the residual of its coded block
// dequantised, inverse-transformed and added to the picture (GB/T 20090.2 9.4 to 9.6).
#include <zelvc/avs.h>

#include <algorithm>
#include <array>
#include <bit>

#include "avs/inverse_transform.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::avs {
namespace {

using namespace simd;
using Row = Vec<std::uint8_t, 8>;

// ---- Intra prediction of an 8x8 block ----

enum Missing : std::uint32_t { kLeft = 1, kTop = 4, kTopRight = 32, kBottomLeft = 64 };

// The reconstructed samples around a block at `at`: the top row T[-1..16] and left column L[-1..16], with
// T[8..15] (L[8..15]) repeating T[7] (L[7]) where the top-right (bottom-left) samples are missing, and
// T[-1] and L[-1] the corner, or T[0] and L[0] where the other side is missing. Only what is available is read.
struct Neighbours {
  Neighbours(Plane<std::uint8_t> at, std::uint32_t missing) : hasTop(!(missing & kTop)), hasLeft(!(missing & kLeft)) {
    if (hasTop) {
      for (int i = 0; i < 8; ++i) top[1 + i] = at.Row(-1)[i];
      for (int i = 8; i < 16; ++i) top[1 + i] = missing & kTopRight ? top[8] : at.Row(-1)[i];
      top[17] = top[16];
    }
    if (hasLeft) {
      for (int i = 0; i < 8; ++i) left[1 + i] = at.Row(i)[-1];
      for (int i = 8; i < 16; ++i) left[1 + i] = missing & kBottomLeft ? left[8] : at.Row(i)[-1];
      left[17] = left[16];
    }
    corner = hasTop && hasLeft ? at.Row(-1)[-1] : 0;
    top[0] = hasLeft ? corner : top[1];
    left[0] = hasTop ? corner : left[1];
  }

  int T(int i) const { return top[i + 1]; }
  int L(int i) const { return left[i + 1]; }
  int FilteredT(int i) const { return (T(i - 1) + 2 * T(i) + T(i + 1) + 2) >> 2; }
  int FilteredL(int i) const { return (L(i - 1) + 2 * L(i) + L(i + 1) + 2) >> 2; }

  bool hasTop, hasLeft;
  int corner;
  std::array<int, 18> top{}, left{};  // index i + 1 holds T[i], L[i]
};

void Fill(Plane<std::uint8_t> at, Row row) {
  for (int y = 0; y < 8; ++y) Store(at.Row(y), row);
}

Row RowOf(const std::array<std::uint8_t, 8>& values) { return Load<8>(values.data()); }

template <class F>
Row RowFrom(F f) {
  std::array<std::uint8_t, 8> values;
  for (int x = 0; x < 8; ++x) values[x] = std::uint8_t(f(x));
  return RowOf(values);
}

void PredictVertical(Plane<std::uint8_t> at, const Neighbours& n) {
  Fill(at, n.hasTop ? RowFrom([&](int x) { return n.T(x); }) : Splat<Row>(128));
}

void PredictHorizontal(Plane<std::uint8_t> at, const Neighbours& n) {
  for (int y = 0; y < 8; ++y) Store(at.Row(y), Splat<Row>(std::uint8_t(n.hasLeft ? n.L(y) : 128)));
}

void PredictDc(Plane<std::uint8_t> at, const Neighbours& n) {
  if (!n.hasTop && !n.hasLeft) return Fill(at, Splat<Row>(128));
  if (!n.hasLeft) return Fill(at, RowFrom([&](int x) { return n.FilteredT(x); }));
  if (!n.hasTop) {
    for (int y = 0; y < 8; ++y) Store(at.Row(y), Splat<Row>(std::uint8_t(n.FilteredL(y))));
    return;
  }
  // (fT(x) + fL(y)) >> 1: the average rounding down of two bytes.
  const Row top = RowFrom([&](int x) { return n.FilteredT(x); });
  for (int y = 0; y < 8; ++y) Store(at.Row(y), AverageDown(top, Splat<Row>(std::uint8_t(n.FilteredL(y)))));
}

// (fT(x + y + 1) + fL(x + y + 1)) >> 1: row y is the diagonal values 1 + y .. 8 + y.
void PredictDownLeft(Plane<std::uint8_t> at, const Neighbours& n) {
  if (!n.hasTop || !n.hasLeft) return Fill(at, Splat<Row>(128));
  std::array<std::uint8_t, 16> diagonal{};
  for (int k = 1; k < 16; ++k) diagonal[k] = std::uint8_t((n.FilteredT(k) + n.FilteredL(k)) >> 1);
  for (int y = 0; y < 8; ++y) Store(at.Row(y), Load<8>(diagonal.data() + 1 + y));
}

// D(x - y): D(0) from the corner, D(k) = fT(k - 1), D(-k) = fL(k - 1); row y is D(-y) .. D(7 - y).
void PredictDownRight(Plane<std::uint8_t> at, const Neighbours& n) {
  if (!n.hasTop || !n.hasLeft) return Fill(at, Splat<Row>(128));
  std::array<std::uint8_t, 15> d;  // d[7 + k] = D(k)
  d[7] = std::uint8_t((n.L(0) + 2 * n.corner + n.T(0) + 2) >> 2);
  for (int k = 1; k < 8; ++k) {
    d[7 + k] = std::uint8_t(n.FilteredT(k - 1));
    d[7 - k] = std::uint8_t(n.FilteredL(k - 1));
  }
  for (int y = 0; y < 8; ++y) Store(at.Row(y), Load<8>(d.data() + 7 - y));
}

// clamp((a + b (x - 3) + c (y - 3) + 16) >> 5, 0, 255); every sum fits 16 bits for 8-bit samples.
void PredictPlane(Plane<std::uint8_t> at, const Neighbours& n) {
  if (!n.hasTop || !n.hasLeft) return Fill(at, Splat<Row>(128));
  int h = 4 * (n.T(7) - n.corner), v = 4 * (n.L(7) - n.corner);
  for (int i = 0; i < 3; ++i) h += (i + 1) * (n.T(4 + i) - n.T(2 - i)), v += (i + 1) * (n.L(4 + i) - n.L(2 - i));
  const int b = (17 * h + 16) >> 5, c = (17 * v + 16) >> 5, a = 16 * (n.L(7) + n.T(7));
  using W = Vec<std::int16_t, 8>;
  const W ramp = Load<8>(std::array<std::int16_t, 8>{-3, -2, -1, 0, 1, 2, 3, 4}.data());
  W row = ramp * std::int16_t(b) + std::int16_t(a - 3 * c + 16);
  for (int y = 0; y < 8; ++y, row += Splat<W>(std::int16_t(c))) Store(at.Row(y), ClampToBytes(row >> 5));
}

void PredictFill128(Plane<std::uint8_t> at, const Neighbours&) { Fill(at, Splat<Row>(128)); }

using Predictor = void (*)(Plane<std::uint8_t>, const Neighbours&);
constexpr Predictor kLumaModes[8] = {PredictVertical,  PredictHorizontal, PredictDc,      PredictDownLeft,
                                     PredictDownRight, PredictFill128,    PredictFill128, PredictFill128};
constexpr Predictor kChromaModes[4] = {PredictDc, PredictHorizontal, PredictVertical, PredictPlane};

// ---- The residual step ----

// The next coded block's residual, added to the 8x8 area at `at`.
void AddResidual(std::int16_t*& coeffs, Plane<std::uint8_t> at, std::int32_t count, Dequant q) {
  ReconstructBlock(coeffs, count, q, at);
  coeffs += 64;
}

Plane<std::uint8_t> LumaBlock(Plane<std::uint8_t> mb, int k) { return mb.At(8 * (k & 1), 8 * (k >> 1)); }

// The availability of each luma block's neighbours within the macroblock: block 0's top-right lies in the
// macroblock above; block 1's left is block 0 and its bottom-left is not decoded yet; blocks 2 and 3 see
// blocks 0 and 1 above them.
std::uint32_t LumaFlags(std::uint32_t edgeType, int k) {
  switch (k) {
    case 0:
      return edgeType & ~std::uint32_t(kTopRight);
    case 1:
      return (edgeType & ~std::uint32_t(kLeft)) | kBottomLeft;
    case 2:
      return (edgeType & kLeft) | kBottomLeft;
    default:
      return kTopRight | kBottomLeft;
  }
}

bool AnyCoded(std::uint32_t cbp, std::uint32_t bits) { return cbp & bits; }

}  // namespace
}  // namespace zel::avs

using namespace zel::avs;

ZelStatus zeliReconstructLumaInter_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDest, int32_t destStep,
                                                 const int32_t* pCoeffCounts, uint32_t cbp, int32_t QP) {
  if (!ppCoeffs || !pDest || !*ppCoeffs || (AnyCoded(cbp, 15) && !pCoeffCounts)) return StatusNullPointer;
  if (uint32_t(QP) > 63) return StatusOutOfRange;
  const auto mb = zel::Plane<uint8_t>::Bytes(pDest, destStep);
  int16_t* coeffs = *ppCoeffs;
  // Over the coded blocks only, in order: one branch a coded block, where a test of each bit of a random
  // pattern mispredicts half the time.
  for (uint32_t left = cbp & 15; left; left &= left - 1) {
    const int k = std::countr_zero(left);
    AddResidual(coeffs, LumaBlock(mb, k), pCoeffCounts[k], kDequant[QP]);
  }
  if (AnyCoded(cbp, 15)) *ppCoeffs = coeffs;
  return StatusOk;
}

ZelStatus zeliReconstructChromaInter_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDestU, uint8_t* pDestV,
                                                   int32_t destStep, const int32_t* pCoeffCounts, uint32_t cbp,
                                                   int32_t chromaQP) {
  if (!ppCoeffs || !pDestU || !pDestV || !*ppCoeffs || (AnyCoded(cbp, 15) && !pCoeffCounts)) return StatusNullPointer;
  if (uint32_t(chromaQP) > 51) return StatusOutOfRange;
  // Bits 0 and 1 the U and V blocks, 2 and 3 the second U and V blocks, 8 rows lower.
  const zel::Plane<uint8_t> blocks[4] = {
      zel::Plane<uint8_t>::Bytes(pDestU, destStep), zel::Plane<uint8_t>::Bytes(pDestV, destStep),
      zel::Plane<uint8_t>::Bytes(pDestU, destStep).At(0, 8), zel::Plane<uint8_t>::Bytes(pDestV, destStep).At(0, 8)};
  int16_t* coeffs = *ppCoeffs;
  for (uint32_t left = cbp & 15; left; left &= left - 1) {
    const int k = std::countr_zero(left);
    AddResidual(coeffs, blocks[k], pCoeffCounts[k], kDequant[chromaQP]);
  }
  if (AnyCoded(cbp, 15)) *ppCoeffs = coeffs;
  return StatusOk;
}

ZelStatus zeliReconstructLumaIntra_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDest, int32_t destStep,
                                                 const int32_t* pIntraModes, const int32_t* pCoeffCounts, uint32_t cbp,
                                                 int32_t QP, uint32_t edgeType) {
  if (!ppCoeffs || !pDest || !*ppCoeffs || !pIntraModes || (AnyCoded(cbp, 15) && !pCoeffCounts))
    return StatusNullPointer;
  if (uint32_t(QP) > 63) return StatusOutOfRange;
  const auto mb = zel::Plane<uint8_t>::Bytes(pDest, destStep);
  int16_t* coeffs = *ppCoeffs;
  for (int k = 0; k < 4; ++k) {
    const auto block = LumaBlock(mb, k);
    kLumaModes[pIntraModes[k] & 7](block, Neighbours(block, LumaFlags(edgeType, k)));
    if (cbp >> k & 1) AddResidual(coeffs, block, pCoeffCounts[k], kDequant[QP]);
  }
  if (AnyCoded(cbp, 15)) *ppCoeffs = coeffs;
  return StatusOk;
}

ZelStatus zeliReconstructChromaIntra_AVS_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pDestU, uint8_t* pDestV,
                                                   int32_t destStep, int32_t predMode, const int32_t* pCoeffCounts,
                                                   uint32_t cbp, int32_t chromaQP, uint32_t edgeType) {
  if (!ppCoeffs || !pDestU || !pDestV || !*ppCoeffs || (AnyCoded(cbp, 3) && !pCoeffCounts)) return StatusNullPointer;
  if (uint32_t(chromaQP) > 51) return StatusOutOfRange;
  const zel::Plane<uint8_t> blocks[2] = {zel::Plane<uint8_t>::Bytes(pDestU, destStep),
                                         zel::Plane<uint8_t>::Bytes(pDestV, destStep)};
  int16_t* coeffs = *ppCoeffs;
  for (int k = 0; k < 2; ++k) {
    kChromaModes[predMode & 3](blocks[k], Neighbours(blocks[k], edgeType | kBottomLeft));
    if (cbp >> k & 1) AddResidual(coeffs, blocks[k], pCoeffCounts[k], kDequant[chromaQP]);
  }
  if (AnyCoded(cbp, 3)) *ppCoeffs = coeffs;
  return StatusOk;
}
