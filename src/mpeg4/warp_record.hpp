// Finding the MPEG-4 warping record in a caller's buffer, and the shifts its users make with its words.
#pragma once

#include <zelvc/mpeg4.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zel {

inline constexpr char kWarpTag[4] = {'Q', 'A', 'M', 'C'};
// The largest VOP side with a power of two W' or H' in 32 bits.
inline constexpr std::int32_t kMaxVopSide = 1 << 30;

// The record lies at the first 16-byte-aligned address at or after the buffer's start.
template <class Byte>
auto& RecordIn(Byte* buffer) {
  const auto address = (reinterpret_cast<std::uintptr_t>(buffer) + 15) & ~std::uintptr_t(15);
  using Record = std::conditional_t<std::is_const_v<Byte>, const Mpeg4WarpRecord, Mpeg4WarpRecord>;
  return *reinterpret_cast<Record*>(address);
}

inline bool IsWarpRecord(const Mpeg4WarpRecord& w) { return std::memcmp(w.tag, kWarpTag, 4) == 0; }

// 2^n modulo 2^32, for any n from 0 up.
inline std::uint32_t WrappingPowerOfTwo(std::int32_t n) { return n < 32 ? std::uint32_t(1) << n : 0; }

// x << n for any n from 0 up, wrapping as 32-bit values do: a shift by 32 or more leaves 0. A record's shifts
// reach 35.
inline std::int32_t ShiftUp(std::int32_t x, std::int32_t n) {
  return n < 32 ? std::int32_t(std::uint32_t(x) << (n < 0 ? 0 : n)) : 0;
}

}  // namespace zel
