/*
 * Reorders the 64 coefficients of an 8x8 block through a scan table, the forward way bounded by a
 * count of nonzeros, the inverse by the last scan position.
 */
#include <zelvc/general.h>

#include <cstring>

#include "general/scan.hpp"

namespace zel {
namespace {

// From this many nonzero coefficients on, copying all 64 positions beats searching for the last one.
constexpr int kCopyAllFrom = 20;

void ScanForward(const std::int16_t* raster, std::int16_t* scanned, int count,
                 const std::array<std::uint8_t, 64>& scan) {
  if (count >= kCopyAllFrom) {
    for (int j = 0; j < 64; ++j) scanned[j] = raster[scan[j]];
    return;
  }
  std::memset(scanned, 0, 64 * sizeof(std::int16_t));
  // Ends at the count-th nonzero: with nonzeros at raster 0 and 8 and count 2, zigzag stops after
  // j = 2. Too low a count drops later coefficients.
  for (int j = 0; j < 64 && count > 0; ++j) {
    const std::int16_t v = raster[scan[j]];
    if (v) scanned[j] = v, --count;
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliScanFwd_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t count, int32_t scanType) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (count < 1 || count > 64) return StatusOutOfRange;
  zel::ScanForward(pSrc, pDst, count, zel::ScanTable(scanType));
  return StatusOk;
}

ZelStatus zeliScanInv_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int32_t scanType) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (lastIndex < 0 || lastIndex > 63) return StatusOutOfRange;
  const auto& scan = zel::ScanTable(scanType);
  // Positions scanned after lastIndex stay zero from here. pSrc must not overlap pDst, or its
  // values are cleared before they are read.
  std::memset(pDst, 0, 64 * sizeof(int16_t));
  pDst[0] = pSrc[0];
  for (int j = 1; j <= lastIndex; ++j) pDst[scan[j]] = pSrc[j];
  return StatusOk;
}
