// A view of samples: the first sample of a region and the byte distance between its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zel {

template <class T>
struct Plane {
  using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;

  T* origin;
  std::ptrdiff_t step;  // bytes; may be negative, and odd for 16-bit samples

  // The callers' steps are 32-bit; they widen before any multiplication.
  static Plane Bytes(T* origin, std::int32_t stepBytes) { return {origin, stepBytes}; }
  static Plane Samples(T* origin, std::int32_t stepSamples) {
    return {origin, std::ptrdiff_t(stepSamples) * std::ptrdiff_t(sizeof(T))};
  }

  // A row may be misaligned for T when the step is odd: read and write it through the vector layer.
  T* Row(std::ptrdiff_t y) const { return reinterpret_cast<T*>(reinterpret_cast<Byte*>(origin) + y * step); }
  Plane At(std::ptrdiff_t x, std::ptrdiff_t y) const { return {Row(y) + x, step}; }

  operator Plane<const T>() const { return {origin, step}; }
};

}  // namespace zel
