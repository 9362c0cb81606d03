// The half-sample prediction of one sample, as the formulas give it, for the tests of the families built on
// it. `bias` is the rounding term: 1 rounds two-sample predictions up and 0 down, and the four-sample
// prediction adds bias + 1; other values are the whole-value rounding of the prediction errors. `distance` is
// the step from a sample to its right-hand neighbour (2 in interleaved chroma rows).
#pragma once

#include <cstdint>

#include "support/guarded.hpp"

namespace zt {

template <class T>
std::int64_t HalfSamplePrediction(const GuardedPlane<T>& ref, int x, int y, bool right, bool down,
                                  std::int64_t bias = 1, int distance = 1) {
  const std::int64_t a = ref.Get(x, y);
  const int d = distance;
  if (right && down) {
    const std::int64_t t = a + ref.Get(x + d, y) + ref.Get(x, y + 1) + ref.Get(x + d, y + 1) + bias + 1;
    return t / 4;  // truncates toward zero, as the 32-bit formulas do
  }
  if (right) return (a + ref.Get(x + d, y) + bias) / 2;
  if (down) return (a + ref.Get(x, y + 1) + bias) / 2;
  return a;
}

// The area a prediction reads: one column more to the right, one row more below.
struct Area {
  int width, height;
};
inline Area ReadArea(int width, int height, bool right, bool down) { return {width + right, height + down}; }

}  // namespace zt
