// Seeded random input for the tests: the same in every run, shaped to reach the ends of every range.
#pragma once

#include <cstdint>
#include <vector>

namespace zt {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 1) : state_(seed) {}

  std::uint32_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
  }

  // Uniform in low..high, both included.
  std::int64_t Uniform(std::int64_t low, std::int64_t high) {
    const std::uint64_t span = std::uint64_t(high - low) + 1;
    const std::uint64_t wide = (std::uint64_t(Next()) << 32) | Next();
    return span ? low + std::int64_t(wide % span) : low + std::int64_t(wide);
  }

  bool Chance(int percent) { return Uniform(0, 99) < percent; }

  // In low..high, but one time in four at an end of the range or next to it, where overflow and
  // saturation live.
  std::int64_t Shaped(std::int64_t low, std::int64_t high) {
    if (!Chance(25)) return Uniform(low, high);
    switch (Uniform(0, 3)) {
      case 0:
        return low;
      case 1:
        return high;
      case 2:
        return low < high ? low + 1 : low;
      default:
        return low < high ? high - 1 : high;
    }
  }

  // Fills n values of T at p with Shaped(low, high).
  template <class T>
  void Fill(T* p, std::size_t n, std::int64_t low, std::int64_t high) {
    for (std::size_t i = 0; i < n; ++i) p[i] = T(Shaped(low, high));
  }

 private:
  std::uint64_t state_;
};

}  // namespace zt
