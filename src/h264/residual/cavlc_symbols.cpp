/*
 * Turns one block of H.264 coefficients into the symbols a CAVLC writer needs; no bits are written
 * here. Each entry point hands its arguments to a checking helper, which obtains a walk, a list of
 * source indices from the highest scan position down, either from the caller's scan table or from
 * a fixed chroma DC table. The walk goes to one shared routine that gathers the coefficients,
 * marks the nonzero ones in a mask and derives the symbols in one pass over that mask. Nothing is
 * kept between calls, and a failed check returns before an output is touched.
 */
#include <zelvc/h264_residual.h>

#include <bit>
#include <cstdint>

namespace zel::h264 {
namespace {

// Raster indices of the 2x4 chroma DC block from the highest scan position down.
constexpr std::int32_t kChromaDc422Walk[8] = {7, 5, 3, 6, 4, 1, 2, 0};
// A 2x2 block is scanned in raster order, so its walk is the plain reverse.
constexpr std::int32_t kChromaDc2x2Walk[4] = {3, 2, 1, 0};

// The CAVLC symbols of `count` coefficients src[walk[0]], src[walk[1]], ... taken from the highest scan
// position down (H.264 9.2): trailing ones and their signs, the other levels, total_zeros and run_before.
// The nonzero coefficients are found first, as a bit mask, so the walk visits only them.
template <class Coeff>
void PrepareCavlcSymbols(const Coeff* src, const std::int32_t* walk, int count, std::uint8_t* pTrailingOnes,
                         std::uint8_t* pTrailingSigns, std::uint8_t* pTotalCoeff, std::uint8_t* pTotalZeros,
                         Coeff* pLevels, std::uint8_t* pRuns) {
  Coeff values[16];
  std::uint32_t nonzero = 0;
  for (int i = 0; i < count; ++i) {
    values[i] = src[walk[i]];
    // Bit i stands for walk index i, not for a raster index, so the lowest set bit is the nonzero
    // coefficient highest in the scan. Walked values 0, 1, 0, -1, 3, 0 set bits 1, 3 and 4.
    nonzero |= std::uint32_t(values[i] != 0) << i;
  }
  int trailingOnes = 0, totalCoeff = 0;
  std::uint32_t signs = 0, runSum = 0;
  bool trailing = true;
  int previous = -1;  // walk index of the last nonzero coefficient
  // Each pass clears the lowest set bit, and an all-zero block skips the loop. The values above
  // end as two trailing ones, signs 1, the level 3, runs 1 and 0, and total_zeros 2.
  for (std::uint32_t rest = nonzero; rest; rest &= rest - 1) {
    const int i = std::countr_zero(rest);
    const Coeff c = values[i];
    if (trailing && (c == 1 || c == -1)) {
      ++trailingOnes;
      // The sign visited first ends up in the highest bit used: -1, 1, 1 gives binary 100.
      signs = (signs << 1 | std::uint32_t(c < 0)) & 0xFF;
      // At most three trailing ones are taken; a fourth 1 or -1 is stored as an ordinary level.
      trailing = trailingOnes < 3;
    } else {
      // The trailing ones take no slot, so the levels stay packed from index 0 and entries past
      // the last one keep their old contents.
      pLevels[totalCoeff - trailingOnes] = c;
      trailing = false;
    }
    if (totalCoeff > 0) {
      const std::uint32_t run = std::uint32_t(i - previous - 1);
      // The run belongs to the coefficient visited before this one, hence the index one back.
      // Zeros above the first coefficient are not counted, and the lowest coefficient gets no
      // entry.
      pRuns[totalCoeff - 1] = std::uint8_t(run);
      runSum = (runSum + run) & 0xFF;
    }
    ++totalCoeff;
    previous = i;
  }
  // The zeros below the lowest nonzero coefficient; with none, every position walked.
  const std::uint32_t below = std::uint32_t(count - 1 - previous);
  *pTrailingOnes = std::uint8_t(trailingOnes);
  *pTrailingSigns = std::uint8_t(signs);
  *pTotalCoeff = std::uint8_t(totalCoeff);
  *pTotalZeros = std::uint8_t(totalCoeff ? below + runSum : below);
}

template <class Coeff, class Position>
ZelStatus Prepare4x4(const Coeff* pSrc, Position firstPos, const std::int32_t* pScan, Position lastPos,
                     std::uint8_t* pTrailingOnes, std::uint8_t* pTrailingSigns, std::uint8_t* pTotalCoeff,
                     std::uint8_t* pTotalZeros, Coeff* pLevels, std::uint8_t* pRuns) {
  if (!pSrc || !pTrailingOnes || !pTrailingSigns || !pTotalCoeff || !pTotalZeros || !pLevels || !pRuns || !pScan)
    return StatusNullPointer;
  // Bounds count to 1..16, the size of the local arrays here and in PrepareCavlcSymbols.
  if (lastPos > 15 || lastPos < firstPos || firstPos < 0) return StatusOutOfRange;
  std::int32_t walk[16];
  const int count = int(lastPos - firstPos) + 1;
  // Only pScan[firstPos..lastPos] is read, backwards: positions 1 to 15 give 15 entries that start
  // with pScan[15]. The mask keeps each index inside the 16 coefficients whatever the table holds.
  for (int i = 0; i < count; ++i) walk[i] = pScan[int(lastPos) - i] & 15;
  PrepareCavlcSymbols(pSrc, walk, count, pTrailingOnes, pTrailingSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns);
  return StatusOk;
}

// Count is deduced from the table, so the number of coefficients read always matches the length of
// the walk.
template <class Coeff, int Count>
ZelStatus PrepareChromaDc(const Coeff* pSrc, const std::int32_t (&walk)[Count], std::uint8_t* pTrailingOnes,
                          std::uint8_t* pTrailingSigns, std::uint8_t* pTotalCoeff, std::uint8_t* pTotalZeros,
                          Coeff* pLevels, std::uint8_t* pRuns) {
  if (!pSrc || !pTrailingOnes || !pTrailingSigns || !pTotalCoeff || !pTotalZeros || !pLevels || !pRuns)
    return StatusNullPointer;
  PrepareCavlcSymbols(pSrc, walk, Count, pTrailingOnes, pTrailingSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns);
  return StatusOk;
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliEncodeCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t firstPos, const int32_t* pScan, uint8_t lastPos,
                                         uint8_t* pTrailingOnes, uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                         uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns) {
  return zel::h264::Prepare4x4(pSrc, int(firstPos), pScan, int(lastPos), pTrailingOnes, pTrailingSigns, pTotalCoeff,
                               pTotalZeros, pLevels, pRuns);
}

ZelStatus zeliEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstPos, const int32_t* pScan, int32_t lastPos,
                                         uint8_t* pTrailingOnes, uint8_t* pTrailingSigns, uint8_t* pTotalCoeff,
                                         uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns) {
  return zel::h264::Prepare4x4(pSrc, firstPos, pScan, lastPos, pTrailingOnes, pTrailingSigns, pTotalCoeff, pTotalZeros,
                               pLevels, pRuns);
}

ZelStatus zeliEncodeChromaDcCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes, uint8_t* pTrailingSigns,
                                                 uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int16_t* pLevels,
                                                 uint8_t* pRuns) {
  return zel::h264::PrepareChromaDc(pSrc, zel::h264::kChromaDc2x2Walk, pTrailingOnes, pTrailingSigns, pTotalCoeff,
                                    pTotalZeros, pLevels, pRuns);
}

ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingSigns, uint8_t* pTotalCoeff, uint8_t* pTotalZeros,
                                                    int32_t* pLevels, uint8_t* pRuns) {
  return zel::h264::PrepareChromaDc(pSrc, zel::h264::kChromaDc2x2Walk, pTrailingOnes, pTrailingSigns, pTotalCoeff,
                                    pTotalZeros, pLevels, pRuns);
}

ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingSigns, uint8_t* pTotalCoeff, uint8_t* pTotalZeros,
                                                    int16_t* pLevels, uint8_t* pRuns) {
  return zel::h264::PrepareChromaDc(pSrc, zel::h264::kChromaDc422Walk, pTrailingOnes, pTrailingSigns, pTotalCoeff,
                                    pTotalZeros, pLevels, pRuns);
}

ZelStatus zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingSigns, uint8_t* pTotalCoeff, uint8_t* pTotalZeros,
                                                    int32_t* pLevels, uint8_t* pRuns) {
  return zel::h264::PrepareChromaDc(pSrc, zel::h264::kChromaDc422Walk, pTrailingOnes, pTrailingSigns, pTotalCoeff,
                                    pTotalZeros, pLevels, pRuns);
}
