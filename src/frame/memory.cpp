/*
 * Copies and clears runs of bytes and allocates aligned blocks. The public functions check
 * pointers and sizes and turn counts into bytes; the array copies then choose by length between
 * memcpy, a streaming copy and a streaming copy that prefetches its source. Streaming copies and
 * large clears share one loop, which asks a callable for the data at each offset. The allocator
 * and its release function work as a pair, since the second reads back the heap address the first
 * stored.
 */
#include "frame/memory.hpp"

#include <cstdlib>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;

constexpr std::size_t kStreamingFrom = 8192;       // bytes
constexpr std::size_t kPrefetchFrom = 16384;       // bytes
constexpr std::size_t kZeroStreamingFrom = 20480;  // bytes
constexpr std::size_t kPage = 4096;
constexpr std::size_t kLine = 64;

using Register = Vec<uint8_t, kRegisterBytes>;

// Bytes to the next register-aligned address.
std::size_t Misalignment(const void* p) {
  // The outer remainder turns a full register into 0 for an address already on a boundary. With
  // 32-byte registers, an address 5 past a boundary gives 27, and an aligned one gives (32 - 0) %
  // 32 = 0.
  return (kRegisterBytes - reinterpret_cast<std::uintptr_t>(p) % kRegisterBytes) % kRegisterBytes;
}

// Writes `bytes` from `next(offset)` around the cache: the head and tail with ordinary stores, the
// register-aligned middle with streaming ones.
template <class Next>
void StreamBytes(std::uint8_t* dst, std::size_t bytes, Next next) {
  // The minimum keeps a run that ends before the next boundary from being overrun.
  std::size_t i = std::min(Misalignment(dst), bytes);
  if (i) std::memcpy(dst, next(0, i).data, i);
  for (; i + kRegisterBytes <= bytes; i += kRegisterBytes) StoreStreaming(dst + i, next(i, kRegisterBytes).vector);
  if (i < bytes) std::memcpy(dst + i, next(i, bytes - i).data, bytes - i);
  // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as a
  // flag telling another thread that the data is ready.
  FenceStreamingStores();
}

struct Chunk {
  const std::uint8_t* data;
  Register vector;
};

void CopyStreaming(const std::uint8_t* src, std::uint8_t* dst, std::size_t bytes) {
  StreamBytes(dst, bytes, [src](std::size_t offset, std::size_t length) {
    // The vector is loaded for a full register only. Head and tail are shorter and use the
    // pointer, so nothing past the end of src is read.
    return Chunk{src + offset, length == kRegisterBytes ? Load<kRegisterBytes>(src + offset) : Register{}};
  });
}

void CopyPrefetched(const std::uint8_t* src, std::uint8_t* dst, std::size_t bytes) {
  for (std::size_t done = 0; done < bytes; done += kPage) {
    const std::size_t length = std::min(kPage, bytes - done);
    // The last page may be short: 20000 bytes run as four pages of 4096 and one of 3616.
    for (std::size_t line = 0; line < length; line += kLine) PrefetchOnce(src + done + line);
    CopyStreaming(src + done, dst + done, length);
  }
}

void CopyBytes(const std::uint8_t* src, std::uint8_t* dst, std::size_t bytes) {
  if (bytes < kStreamingFrom)
    std::memcpy(dst, src, bytes);
  else if (bytes < kPrefetchFrom)
    CopyStreaming(src, dst, bytes);
  else
    CopyPrefetched(src, dst, bytes);
}

}  // namespace

void* AlignedAlloc(std::int32_t size) {
  if (size <= 0) return nullptr;
  // The heap block's address is kept in the pointer-sized word just before the aligned address. An int32_t
  // size plus this margin cannot overflow a size_t.
  const std::size_t margin = sizeof(void*) + kTableAlignment - 1;
  void* const heap = std::malloc(std::size_t(size) + margin);
  if (!heap) return nullptr;
  // Adding the margin before rounding down leaves room for the stored pointer. With 8-byte
  // pointers the margin is 39: heap 0x1010 gives 0x1037, rounded down to 0x1020.
  const std::uintptr_t aligned =
      (reinterpret_cast<std::uintptr_t>(heap) + margin) & ~std::uintptr_t(kTableAlignment - 1);
  std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &heap, sizeof(void*));
  return reinterpret_cast<void*>(aligned);
}

void AlignedFree(void* block) {
  if (!block) return;
  void* heap;
  std::memcpy(&heap, static_cast<std::uint8_t*>(block) - sizeof(void*), sizeof(void*));
  std::free(heap);
}

ZelStatus CopyArray8u(const std::uint8_t* src, std::uint8_t* dst, std::int32_t count) {
  if (!src || !dst) return StatusNullPointer;
  if (count < 1) return StatusBadSize;
  CopyBytes(src, dst, std::size_t(count));
  return StatusOk;
}

ZelStatus CopyArray16u(const std::uint16_t* src, std::uint16_t* dst, std::int32_t count) {
  if (!src || !dst) return StatusNullPointer;
  if (count < 1) return StatusBadSize;
  CopyBytes(reinterpret_cast<const std::uint8_t*>(src), reinterpret_cast<std::uint8_t*>(dst), 2 * std::size_t(count));
  return StatusOk;
}

ZelStatus CopyRegion8u(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep,
                       std::int32_t width, std::int32_t height) {
  if (!src || !dst) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusBadSize;
  // Without gaps between rows the region is one contiguous run.
  if (srcStep == width && dstStep == width) {
    std::memcpy(dst, src, std::size_t(width) * std::size_t(height));
    return StatusOk;
  }
  const auto from = Plane<const std::uint8_t>::Bytes(src, srcStep);
  const auto to = Plane<std::uint8_t>::Bytes(dst, dstStep);
  for (int y = 0; y < height; ++y) std::memcpy(to.Row(y), from.Row(y), std::size_t(width));
  return StatusOk;
}

ZelStatus ZeroFill16u(std::uint16_t* dst, std::int32_t count) {
  if (!dst) return StatusNullPointer;
  if (count < 1) return StatusBadSize;
  const std::size_t bytes = 2 * std::size_t(count);
  auto* const out = reinterpret_cast<std::uint8_t*>(dst);
  if (bytes < kZeroStreamingFrom) {
    std::memset(out, 0, bytes);
  } else {
    // One register of zeros serves every offset, because head and tail are each shorter than a
    // register.
    static constexpr std::uint8_t kZeros[kRegisterBytes] = {};
    StreamBytes(out, bytes, [](std::size_t, std::size_t) { return Chunk{kZeros, Register{}}; });
  }
  return StatusOk;
}

}  // namespace zel
