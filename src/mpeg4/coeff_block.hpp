// What every coefficient coder shares: the scans by their codes, the block's clearing and the checks of a byte
// position.
#pragma once

#include <array>
#include <cstdint>

#include "general/scan.hpp"
#include "simd/vec.hpp"

namespace zel::mpeg4 {

// Scan positions in order: blocks decoded or encoded without a scan.
inline constexpr std::array<std::uint8_t, 64> kNoScan = [] {
  std::array<std::uint8_t, 64> s{};
  for (int i = 0; i < 64; ++i) s[i] = std::uint8_t(i);
  return s;
}();

// The scan of a scan code: 0 zigzag, 1 alternate vertical, 2 alternate horizontal where the operation has it;
// any other code gives `other`.
inline const std::uint8_t* ScanOf(int type, bool hasHorizontal, const std::uint8_t* other) {
  if (type == kZigzag) return kScanZigzag.data();
  if (type == kAlternateVertical) return kScanAltVert.data();
  if (type == kAlternateHorizontal && hasHorizontal) return kScanAltHorz.data();
  return other;
}

inline bool PositionMissing(const std::uint8_t* const* ppStream, const std::int32_t* pBitPos) {
  return !ppStream || !pBitPos || !*ppStream;
}
inline bool OffsetInvalid(const std::int32_t* pBitPos) { return std::uint32_t(*pBitPos) > 7; }

// Clears the 64 entries with whole-register stores.
inline void ClearBlock(std::int16_t* block) {
  using V = simd::Vec<std::int16_t, simd::kLanes<std::int16_t>>;
  for (int i = 0; i < 64; i += V::kN) simd::Store(block + i, simd::Zero<V>());
}

}  // namespace zel::mpeg4
