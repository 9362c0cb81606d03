// The factors of the 32-bit inverse DCT passes, each in every lane of a register, as a table in memory.
#pragma once

#include <array>
#include <cstdint>

namespace zel::mpeg12 {

// 65536 cos(k pi / 16), rounded down.
inline constexpr std::int32_t k1 = 64276, k2 = 60547, k3 = 54491, k4 = 46340, k5 = 36409, k6 = 25079, k7 = 12785;

// The sums and differences of the k's that a pass multiplies by (see Pass32).
// clang-format off
inline constexpr std::array<std::int32_t, 13> kIdctFactorValues = {
    k4, k6, k2 - k6, k2 + k6,                                                            // even half
    k3, k7 - k3, -k1 - k3, -k3 - k5, k5 - k3,                                            // odd half, shared
    k1 + k3 - k5 - k7, k1 + k3 + k5 - k7, k1 + k3 - k5 + k7, -k1 + k3 + k5 - k7};  // odd half, one output each
// clang-format on

// Each factor in eight lanes, once for each of the two passes. Defined in a file of its own, so that the
// multiplies take a row as a memory operand: a vector constant whose lanes the compiler sees to be equal it
// rebuilds from an immediate in three instructions (move, move to a vector register, broadcast) and keeps in a
// register or spills, about a fifth of a block's instructions. A row shared by both passes is loaded once
// into a register and spilled across the first pass.
using IdctFactorLanes = std::array<std::array<std::array<std::int32_t, 8>, kIdctFactorValues.size()>, 2>;
alignas(32) extern const IdctFactorLanes kIdctFactorLanes;

}  // namespace zel::mpeg12
