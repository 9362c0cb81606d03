// H.264 normAdjust (clause 8.5.9): the dequantisation scale by QP % 6 and position class, and the classes.
#pragma once

#include <cstdint>

namespace zel::h264 {

// 4x4 classes of (row i, column j): 0 both even, 1 both odd, 2 the rest.
constexpr int NormClass4x4(int i, int j) { return i % 2 == 0 && j % 2 == 0 ? 0 : i % 2 && j % 2 ? 1 : 2; }

// 8x8 classes: 0 i % 4 = j % 4 = 0; 1 both odd; 2 i % 4 = j % 4 = 2; 3 one a multiple of 4 and the other
// odd; 4 one a multiple of 4 and the other 2 or 6; 5 the rest.
constexpr int NormClass8x8(int i, int j) {
  if (i % 4 == 0 && j % 4 == 0) return 0;
  if (i % 2 && j % 2) return 1;
  if (i % 4 == 2 && j % 4 == 2) return 2;
  if ((i % 4 == 0 && j % 2) || (j % 4 == 0 && i % 2)) return 3;
  if ((i % 4 == 0 && j % 4 == 2) || (j % 4 == 0 && i % 4 == 2)) return 4;
  return 5;
}

inline constexpr std::uint8_t kNormAdjust4x4[6][3] = {
    {10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23},
};

inline constexpr std::uint8_t kNormAdjust8x8[6][6] = {
    {20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
    {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43},
};

// normAdjust at raster position p of a 4x4 or 8x8 block, for m = QP % 6.
constexpr int NormAdjust4x4(int m, int p) { return kNormAdjust4x4[m][NormClass4x4(p / 4, p % 4)]; }
constexpr int NormAdjust8x8(int m, int p) { return kNormAdjust8x8[m][NormClass8x8(p / 8, p % 8)]; }

}  // namespace zel::h264
