// DV and DV100 dequantisation and weighting, in place on one block.
#include <zelvc/dv.h>

#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

// Both lane counts have to divide 64, since the loops step by them and handle no remainder.
constexpr int kN16 = kLanes<int16_t> < 16 ? kLanes<int16_t> : 16;
constexpr int kN32 = kLanes<int32_t>;
using V16 = Vec<int16_t, kN16>;
using V32 = Vec<int32_t, kN32>;

void QuantInv(int16_t* block, const int16_t* table) {
  // The high half of the product is a shift right by 16, so a table entry of 16384 is unity: 1000
  // * 16384 >> 16 is 250, and << 2 restores 1000.
  for (int i = 0; i < 64; i += kN16) Store(block + i, MulHigh(Load<kN16>(block + i), Load<kN16>(table + i)) << 2);
}

V32 Load32(const int16_t* p) { return Widen<int32_t>(Load<kN32>(p)); }

void WeightDv(int16_t* block, const int16_t* a, const int16_t* b) {
  for (int i = 0; i < 64; i += kN32) {
    // Dropping three bits first leaves x in -4096..4095, so the triple product fits 32 bits while
    // a * b stays below 2^19.
    const V32 x = Load32(block + i) >> 3;
    Store(block + i, Truncate<std::int16_t>((x * Load32(a + i) * Load32(b + i)) >> 16));
  }
}

void WeightDv100(int16_t* block, const int16_t* weights, int32_t quant) {
  // Taken before the loop, whose first store overwrites block[0].
  const int16_t dc = int16_t(block[0] >> 5);
  for (int i = 0; i < 64; i += kN32) {
    const V32 x = Load32(block + i) >> 6;
    // For 640, quant 4 and weight 16: 10 * 4 * 16 >> 5 = 20.
    Store(block + i, Truncate<std::int16_t>((x * quant * Load32(weights + i)) >> 5));
  }
  block[0] = dc;
}

}  // namespace
}  // namespace zel

ZelStatus zeliQuantInv_DV_16s_C1I(int16_t* pBlock, const int16_t* pTable) {
  if (!pBlock || !pTable) return StatusNullPointer;
  zel::QuantInv(pBlock, pTable);
  return StatusOk;
}

ZelStatus zeliQuantWeightBlockInv_DV_16s_C1I(int16_t* pBlock, const int16_t* pWeightA, const int16_t* pWeightB) {
  if (!pBlock || !pWeightA || !pWeightB) return StatusNullPointer;
  zel::WeightDv(pBlock, pWeightA, pWeightB);
  return StatusOk;
}

// A zero quant clears everything but the DC, which skips both factors.
ZelStatus zeliQuantWeightBlockInv_DV100_16s_C1I(int16_t* pBlock, const int16_t* pWeights, int32_t quant) {
  if (!pBlock || !pWeights) return StatusNullPointer;
  zel::WeightDv100(pBlock, pWeights, quant);
  return StatusOk;
}
