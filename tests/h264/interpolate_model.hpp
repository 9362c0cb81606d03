// Plain models of H.264 luma and chroma interpolation, a sample at a time, from the formulas of 8.4.2.2.
#pragma once

#include <algorithm>
#include <cstdint>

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

}  // namespace model
