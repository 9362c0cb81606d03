// Buffers of exactly an operation's area, with an inaccessible page against one end, so that a single byte
// read or written past that end faults. Run a test with the guard on either side to cover both ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/random.hpp"

namespace zt {

enum class Guard { After, Before };

class GuardedBytes {
 public:
  GuardedBytes(std::size_t bytes, Guard guard);
  ~GuardedBytes();
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return bytes_; }

 private:
  std::uint8_t* mapping_;
  std::size_t mappingBytes_;
  std::uint8_t* data_;
  std::size_t bytes_;
};

// `count` values of T. With the guard after, the start is as aligned as the size leaves it; before, the
// start is page-aligned.
template <class T>
class Guarded {
 public:
  explicit Guarded(std::size_t count, Guard guard = Guard::After) : bytes_(count * sizeof(T), guard), count_(count) {}

  T* data() const { return reinterpret_cast<T*>(bytes_.data()); }
  std::size_t size() const { return count_; }
  T& operator[](std::size_t i) const { return data()[i]; }
  T* begin() const { return data(); }
  T* end() const { return data() + count_; }
  std::vector<T> Values() const { return {begin(), end()}; }

 private:
  GuardedBytes bytes_;
  std::size_t count_;
};

// A region of width x height samples whose rows lie `step` bytes apart (negative: row 0 is last in memory).
// The memory runs exactly from the first byte of the region to its last. The bytes between rows hold a
// pattern that GapsIntact() checks.
template <class T>
class GuardedPlane {
 public:
  GuardedPlane(int width, int height, std::ptrdiff_t step, Guard guard = Guard::After)
      : width_(width),
        height_(height),
        step_(step),
        bytes_((height - 1) * (step < 0 ? -step : step) + width * std::ptrdiff_t(sizeof(T)), guard) {
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_.data()[i] = kGap;
  }

  // Rows one after another, with no bytes between them.
  static GuardedPlane Tight(int width, int height, Guard guard = Guard::After) {
    return GuardedPlane(width, height, width * std::ptrdiff_t(sizeof(T)), guard);
  }

  T* origin() const { return reinterpret_cast<T*>(bytes_.data() + (step_ < 0 ? (height_ - 1) * -step_ : 0)); }
  std::int32_t step() const { return std::int32_t(step_); }
  int width() const { return width_; }
  int height() const { return height_; }
  T* Row(int y) const { return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(origin()) + y * step_); }

  T Get(int x, int y) const {
    T v;
    std::memcpy(&v, Row(y) + x, sizeof(T));
    return v;
  }
  void Set(int x, int y, T v) const { std::memcpy(Row(y) + x, &v, sizeof(T)); }

  // Random samples in low..high, shaped towards the ends.
  void Fill(Rng& rng, std::int64_t low, std::int64_t high) const {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, T(rng.Shaped(low, high)));
  }

  // The samples, row by row.
  std::vector<T> Samples() const {
    std::vector<T> all;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) all.push_back(Get(x, y));
    return all;
  }

  bool GapsIntact() const {
    const std::ptrdiff_t rowBytes = width_ * std::ptrdiff_t(sizeof(T));
    const std::ptrdiff_t stride = step_ < 0 ? -step_ : step_;
    for (int row = 0; row + 1 < height_; ++row)
      for (std::ptrdiff_t i = rowBytes; i < stride; ++i)
        if (bytes_.data()[row * stride + i] != kGap) return false;
    return true;
  }

 private:
  static constexpr std::uint8_t kGap = 0xA5;
  int width_, height_;
  std::ptrdiff_t step_;
  GuardedBytes bytes_;
};

}  // namespace zt
