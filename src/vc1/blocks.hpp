// What the VC-1 quantisers and dequantisers share: the two rules and the shape of a block.
#pragma once

#include <cstdint>

namespace zel::vc1 {

// SMPTE 421M 8.1.3.8: the uniform quantiser, or the non-uniform one with its dead zone of MQUANT.
enum class Rule { Uniform, Nonuniform };

// A mask that picks lane 0 of a row: the DC of an intra block's first row.
inline constexpr std::int16_t kDcLane[8] = {-1, 0, 0, 0, 0, 0, 0, 0};

// The sides an inter block may have.
inline bool IsBlockSide(std::int32_t n) { return n == 4 || n == 8; }

// The table index of an inter block size: 2 (height 8) + (width 8).
template <int I>
inline constexpr int kIndexWidth = I % 2 ? 8 : 4;
template <int I>
inline constexpr int kIndexHeight = I / 2 ? 8 : 4;
inline int BlockIndex(std::int32_t width, std::int32_t height) { return 2 * (height == 8) + (width == 8); }

}  // namespace zel::vc1
