/*
 * Quantises and dequantises 8x8 coefficient blocks in place by the H.263 rules. Each entry point
 * checks its pointers and the quantiser range 1..31 before it touches the block, then leaves the
 * coefficient loop to the shared kernels, choosing the rounding, offset and limits for them. Plain
 * intra blocks treat the DC apart, with a fixed step of 8, while advanced intra sends it through
 * the same rule as the other coefficients.
 */
#include <zelvc/mpeg4.h>

#include "mpeg4/quant_kernels.hpp"

namespace zel::mpeg4 {
namespace {

constexpr int kMaxQp = 31;

// Without modified quantisation (H.263 Annex T) levels of fine quantisers are limited to 8-bit escapes.
std::uint16_t LevelLimit(bool limited) { return limited ? 127 : 65535; }

// The offset added to a level's magnitude on reconstruction, kept odd: both 7 and 8 give 7. At qp
// 8, level 3 becomes 16 * 3 + 7 = 55.
int OddQuant(int qp) { return qp & 1 ? qp : qp - 1; }

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliQuantInter_H263_16s_C1I(int16_t* pBlock, int32_t qp, int32_t* pNonzeroCount, int32_t modifiedQuant) {
  if (!pBlock || !pNonzeroCount) return StatusNullPointer;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  const ForwardRule rule{std::uint16_t(qp / 2), 0, 65535, QuantReciprocal(qp), LevelLimit(!modifiedQuant && qp < 8)};
  *pNonzeroCount = QuantiseBlock(pBlock, rule);
  return StatusOk;
}

ZelStatus zeliQuantIntra_H263_16s_C1I(int16_t* pBlock, int32_t qp, int32_t* pNonzeroCount, int32_t advancedIntra,
                                      int32_t modifiedQuant) {
  if (!pBlock || !pNonzeroCount) return StatusNullPointer;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  if (advancedIntra) {
    // Annex I rounds the magnitude up by 3 qp / 4 before the division.
    const std::uint16_t add = std::uint16_t(qp == 1 ? 0 : 3 * qp / 4);
    *pNonzeroCount = QuantiseBlock<true>(pBlock, {0, add, 32767, QuantReciprocal(qp), LevelLimit(!modifiedQuant)});
    return StatusOk;
  }
  // Saved first, because the kernel quantises the whole block in place, DC included.
  const int dc = pBlock[0];
  const int ac = QuantiseBlock(pBlock, {0, 0, 65535, QuantReciprocal(qp), LevelLimit(!modifiedQuant && qp < 8)});
  // The DC level is an 8-bit code of 1..254 (255 stands for 128 and 0 is forbidden).
  int level = (dc + 4) >> 3;
  // A DC of 100 gives 104 >> 3 = 13, while 2040 gives 255 and is sent as 254.
  level = level == 0 ? 1 : level == 255 ? 254 : level;
  *pNonzeroCount = ac - (pBlock[0] != 0) + 1;
  // Stored after the count, which still needs the level the kernel left here: that one is taken
  // out, and the DC is counted as one because its code is never 0.
  pBlock[0] = int16_t(level);
  return StatusOk;
}

ZelStatus zeliQuantInvInter_H263_16s_C1I(int16_t* pBlock, int32_t lastIndex, int32_t qp, int32_t modifiedQuant) {
  if (!pBlock) return StatusNullPointer;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  if (lastIndex < 0) return StatusOutOfRange;
  const int count = ProcessedCount(lastIndex);
  if (modifiedQuant)
    DequantiseUniformWrapping(pBlock, count, 2 * qp, OddQuant(qp));
  else
    DequantiseUniformClamped(pBlock, count, 2 * qp, OddQuant(qp), 2047, 2048);
  return StatusOk;
}

ZelStatus zeliQuantInvIntra_H263_16s_C1I(int16_t* pBlock, int32_t lastIndex, int32_t qp, int32_t advancedIntra,
                                         int32_t modifiedQuant) {
  if (!pBlock) return StatusNullPointer;
  if (qp < 1 || qp > kMaxQp) return StatusBadQuant;
  if (lastIndex < 0) return StatusOutOfRange;
  const int count = ProcessedCount(lastIndex);
  if (advancedIntra) {
    // Advanced intra has no odd offset, and the DC is scaled like the rest: at qp 8, level 3
    // becomes 48.
    DequantiseUniformWrapping(pBlock, count, 2 * qp, 0);
    return StatusOk;
  }
  const int dc = pBlock[0];
  // An index of 0 means that the DC is the last coefficient, so there is no AC level to scale.
  if (lastIndex > 0) {
    if (modifiedQuant)
      DequantiseUniformWrapping(pBlock, count, 2 * qp, OddQuant(qp));
    else
      DequantiseUniformClamped(pBlock, count, 2 * qp, OddQuant(qp), 2047, 2048);
  }
  // Written last from the saved level, replacing what the kernel made of the DC: 13 becomes 104.
  pBlock[0] = int16_t(8 * dc);
  return StatusOk;
}
