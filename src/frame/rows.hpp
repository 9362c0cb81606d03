// Narrow blocks a register at a time: R rows of W samples stacked in one vector, the first row lowest.
#pragma once

#include <type_traits>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {

// How many rows of W samples of T to stack in one vector of at most `bytes`, for a block of h rows.
template <class T, int W, int H, int Bytes = 16>
inline constexpr int kStackedRows = W* int(sizeof(T)) >= Bytes         ? 1
                                    : Bytes / (W * int(sizeof(T))) < H ? Bytes / (W * int(sizeof(T)))
                                                                       : H;

// Rows y .. y + R - 1, columns 0 .. W - 1 of the plane.
template <int W, int R, class T>
simd::Vec<std::remove_const_t<T>, W * R> LoadRows(Plane<T> plane, int y) {
  if constexpr (R == 1) {
    return simd::Load<W>(plane.Row(y));
  } else {
    return simd::Combine(LoadRows<W, R / 2>(plane, y), LoadRows<W, R / 2>(plane, y + R / 2));
  }
}

template <int W, int R, class T>
void StoreRows(Plane<T> plane, int y, simd::Vec<T, W * R> rows) {
  if constexpr (R == 1) {
    simd::Store(plane.Row(y), rows);
  } else {
    StoreRows<W, R / 2>(plane, y, simd::LowerHalf(rows));
    StoreRows<W, R / 2>(plane, y + R / 2, simd::UpperHalf(rows));
  }
}

}  // namespace zel
