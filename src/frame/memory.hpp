// The aligned allocator of the table builders, and the copies and fills that several families share.
#pragma once

#include <zelvc/types.h>

#include <cstdint>

namespace zel {

inline constexpr int kTableAlignment = 32;

// At least `size` bytes at a multiple of 32, or null when size is not positive or the heap is exhausted.
void* AlignedAlloc(std::int32_t size);
// Releases a block of AlignedAlloc; null is ignored.
void AlignedFree(void* block);

// Copies `count` bytes (values for 16u). Null pointer: StatusNullPointer; count below 1: StatusBadSize.
// Runs of 8192 bytes and more go around the cache, and from 16384 bytes on the source is prefetched
// a page ahead. Overlapping runs are not supported.
ZelStatus CopyArray8u(const std::uint8_t* src, std::uint8_t* dst, std::int32_t count);
ZelStatus CopyArray16u(const std::uint16_t* src, std::uint16_t* dst, std::int32_t count);
// Copies width x height bytes row by row; the bytes between rows are not touched.
ZelStatus CopyRegion8u(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
                       std::int32_t width, std::int32_t height);
// Clears `count` 16-bit values; 10240 and more go around the cache.
ZelStatus ZeroFill16u(std::uint16_t* dst, std::int32_t count);

}  // namespace zel
