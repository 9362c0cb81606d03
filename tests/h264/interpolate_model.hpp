// Plain models of H.264 luma and chroma interpolation, a sample at a time, from the formulas of 8.4.2.2.
#pragma once

#include <zelvc/zelvc.h>

#include <algorithm>
#include <cstdint>

#include "support/random.hpp"

namespace model {

// s(x, y) is the reference sample at block coordinates; the result is the prediction of output (x, y).
template <class Get>
int Luma(Get s, int x, int y, int dx, int dy, int max) {
  const auto clip = [max](int v) { return std::clamp(v, 0, max); };
  const auto tapH = [&](int u, int v) {
    return s(u - 2, v) - 5 * s(u - 1, v) + 20 * s(u, v) + 20 * s(u + 1, v) - 5 * s(u + 2, v) + s(u + 3, v);
  };
  const auto tapV = [&](int u, int v) {
    return s(u, v - 2) - 5 * s(u, v - 1) + 20 * s(u, v) + 20 * s(u, v + 1) - 5 * s(u, v + 2) + s(u, v + 3);
  };
  const auto b = [&](int u, int v) { return clip((tapH(u, v) + 16) >> 5); };
  const auto h = [&](int u, int v) { return clip((tapV(u, v) + 16) >> 5); };
  const auto j = [&](int u, int v) {
    const int sum = tapH(u, v - 2) - 5 * tapH(u, v - 1) + 20 * tapH(u, v) + 20 * tapH(u, v + 1) - 5 * tapH(u, v + 2) +
                    tapH(u, v + 3);
    return clip((sum + 512) >> 10);
  };
  const auto avg = [](int a, int c) { return (a + c + 1) >> 1; };
  const int G = s(x, y);
  switch (4 * dx + dy) {
    case 0:
      return G;
    case 1:
      return avg(G, h(x, y));
    case 2:
      return h(x, y);
    case 3:
      return avg(s(x, y + 1), h(x, y));
    case 4:
      return avg(G, b(x, y));
    case 5:
      return avg(b(x, y), h(x, y));
    case 6:
      return avg(h(x, y), j(x, y));
    case 7:
      return avg(b(x, y + 1), h(x, y));
    case 8:
      return b(x, y);
    case 9:
      return avg(b(x, y), j(x, y));
    case 10:
      return j(x, y);
    case 11:
      return avg(j(x, y), b(x, y + 1));
    case 12:
      return avg(b(x, y), s(x + 1, y));
    case 13:
      return avg(b(x, y), h(x + 1, y));
    case 14:
      return avg(j(x, y), h(x + 1, y));
    default:
      return avg(b(x, y + 1), h(x + 1, y));
  }
}

template <class Get>
int Chroma(Get s, int x, int y, int dx, int dy) {
  const int w00 = (8 - dx) * (8 - dy), w10 = dx * (8 - dy), w01 = (8 - dx) * dy, w11 = dx * dy;
  const auto at = [&](int u, int v, int w) { return w ? w * s(u, v) : 0; };  // weight 0: not read
  return (at(x, y, w00) + at(x + 1, y, w10) + at(x, y + 1, w01) + at(x + 1, y + 1, w11) + 32) >> 6;
}

// ---- The picture-edge forms ----

// outsideRows for trial `trial`: now and then the ends of its range, else low..high.
inline std::int32_t OutsideRows(zt::Rng& rng, int trial, int low, int high) {
  return trial % 13 == 0 ? (trial % 26 ? INT32_MIN : INT32_MAX) : std::int32_t(rng.Uniform(low, high));
}

// The block row a picture-edge form reads for block row r: rows beyond the edge read the edge row (block row
// outsideRows at the top, height - 1 - outsideRows at the bottom), kept within the rows first..last that the
// plain form reads.
struct EdgeRows {
  bool top;
  int edge;

  EdgeRows(bool top, std::int32_t outsideRows, int height, int first, int last)
      : top(top),
        edge(int(std::clamp<std::int64_t>(top ? std::int64_t(outsideRows) : height - 1 - std::int64_t(outsideRows),
                                          first, last))) {}
  int operator()(int r) const { return top ? std::max(r, edge) : std::min(r, edge); }
};

// The top and bottom forms of one family, 8- and 16-bit.
struct EdgeForms {
  ZelStatus (*top8)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, Size);
  ZelStatus (*bottom8)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, Size);
  ZelStatus (*top16)(const ZelInterpolateParams_16u*, int32_t);
  ZelStatus (*bottom16)(const ZelInterpolateParams_16u*, int32_t);

  // Steps in bytes; depth is for the 16-bit forms.
  template <class T>
  ZelStatus Run(bool top, const T* src, std::ptrdiff_t srcStep, T* dst, std::ptrdiff_t dstStep, int dx, int dy,
                std::int32_t outsideRows, Size size, int depth) const {
    if constexpr (sizeof(T) == 1) {
      return (top ? top8 : bottom8)(src, int32_t(srcStep), dst, int32_t(dstStep), dx, dy, outsideRows, size);
    } else {
      const ZelInterpolateParams_16u p{src,        int32_t(srcStep / 2), dst,  int32_t(dstStep / 2), dx, dy,
                                       size.width, size.height,          depth};
      return (top ? top16 : bottom16)(&p, outsideRows);
    }
  }
};

}  // namespace model
