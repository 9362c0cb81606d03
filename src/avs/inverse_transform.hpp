// The AVS 8x8 inverse integer transform (GB/T 20090.2 9.6) and the dequantisation before it.
#pragma once

#include <array>
#include <cstdint>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::avs {

// Scale and shift of each QP, 0..63 (chroma uses 0..51).
struct Dequant {
  std::int32_t scale, shift;
};

// clang-format off
inline constexpr Dequant kDequant[64] = {
    {32768, 14}, {36061, 14}, {38968, 14}, {42495, 14}, {46341, 14}, {50535, 14}, {55437, 14}, {60424, 14},
    {32932, 13}, {35734, 13}, {38968, 13}, {42495, 13}, {46177, 13}, {50535, 13}, {55109, 13}, {59933, 13},
    {65535, 13}, {35734, 12}, {38968, 12}, {42577, 12}, {46341, 12}, {50617, 12}, {55027, 12}, {60097, 12},
    {32809, 11}, {35734, 11}, {38968, 11}, {42454, 11}, {46382, 11}, {50576, 11}, {55109, 11}, {60056, 11},
    {65535, 11}, {35734, 10}, {38968, 10}, {42495, 10}, {46320, 10}, {50515, 10}, {55109, 10}, {60076, 10},
    {65535, 10}, {35744,  9}, {38968,  9}, {42495,  9}, {46341,  9}, {50535,  9}, {55099,  9}, {60087,  9},
    {65535,  9}, {35734,  8}, {38973,  8}, {42500,  8}, {46341,  8}, {50535,  8}, {55109,  8}, {60097,  8},
    {32771,  7}, {35734,  7}, {38965,  7}, {42497,  7}, {46341,  7}, {50535,  7}, {55109,  7}, {60099,  7},
};
// clang-format on

// What a block's coefficient count lets the transform skip: a lone DC, the top-left 4x4 corner, or nothing.
enum class Extent { kDc, kCorner, kFull };
constexpr Extent ExtentOf(std::int32_t count) {
  return count == 1 ? Extent::kDc : count <= 10 ? Extent::kCorner : Extent::kFull;
}

// The residual step of one coded block with its coefficient count: each coefficient x that the count's
// extent takes becomes (x * scale + 2^(shift - 1)) >> shift in 32 bits, kept to 16 (the corner takes the 13
// that the first ten zigzag positions reach); then the inverse transform, rows then columns, each output
// sat16(E +- O + r) >> q (rows r 4, q 3; columns r 64, q 7), the DC extent reading only the DC and the
// corner only rows and columns 0..3; the residual replaces the block and is added to the 8x8 area of the
// picture with a clamp to 0..255.
void ReconstructBlock(std::int16_t* block, std::int32_t count, Dequant q, Plane<std::uint8_t> picture);

}  // namespace zel::avs
