// The 8x8 scan orders: entry j is the raster index (row x 8 + column) of scan position j.
#pragma once

#include <array>
#include <cstdint>

namespace zel {

// ISO/IEC 13818-2 Figure 7-2; also ISO/IEC 11172-2, 14496-2, ITU-T H.261 and H.263.
// clang-format off
inline constexpr std::array<std::uint8_t, 64> kScanZigzag = {
     0,  1,  8, 16,  9,  2,  3, 10,
    17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63,
};

// ISO/IEC 14496-2 Figure 7-4, alternate-vertical; the alternate scan of ISO/IEC 13818-2 Figure 7-3.
inline constexpr std::array<std::uint8_t, 64> kScanAltVert = {
     0,  8, 16, 24,  1,  9,  2, 10,
    17, 25, 32, 40, 48, 56, 57, 49,
    41, 33, 26, 18,  3, 11,  4, 12,
    19, 27, 34, 42, 50, 58, 35, 43,
    51, 59, 20, 28,  5, 13,  6, 14,
    21, 29, 36, 44, 52, 60, 37, 45,
    53, 61, 22, 30,  7, 15, 23, 31,
    38, 46, 54, 62, 39, 47, 55, 63,
};

// ISO/IEC 14496-2 Figure 7-4, alternate-horizontal.
inline constexpr std::array<std::uint8_t, 64> kScanAltHorz = {
     0,  1,  2,  3,  8,  9, 16, 17,
    10, 11,  4,  5,  6,  7, 15, 14,
    13, 12, 19, 18, 24, 25, 32, 33,
    26, 27, 20, 21, 22, 23, 28, 29,
    30, 31, 34, 35, 40, 41, 48, 49,
    42, 43, 36, 37, 38, 39, 44, 45,
    46, 47, 50, 51, 56, 57, 58, 59,
    52, 53, 54, 55, 60, 61, 62, 63,
};
// clang-format on

enum ScanType { kZigzag = 0, kAlternateVertical = 1, kAlternateHorizontal = 2 };

// The table of a scan type: 1 alternate vertical, 2 alternate horizontal, anything else zigzag.
inline const std::array<std::uint8_t, 64>& ScanTable(int type) {
  return type == kAlternateVertical ? kScanAltVert : type == kAlternateHorizontal ? kScanAltHorz : kScanZigzag;
}

}  // namespace zel
