// The rounded average of two 8-bit prediction blocks, (a + b + 1) >> 1, for every size from 2x2 to 16x16.
#include <zelvc/h264_inter.h>

#include <cstdint>

#include "frame/kernel_table.hpp"
#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {
namespace {

using Bytes = Plane<const std::uint8_t>;

// A row of Width samples as strips of 16, 8, 4, 2 and 1, each read and written exactly.
template <int Width>
[[gnu::always_inline]] inline void AverageRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* dst) {
  constexpr int kStrip = Width >= 16 ? 16 : Width >= 8 ? 8 : Width >= 4 ? 4 : Width >= 2 ? 2 : 1;
  simd::Store(dst, simd::AverageUp(simd::Load<kStrip>(a), simd::Load<kStrip>(b)));
  if constexpr (Width > kStrip) AverageRow<Width - kStrip>(a + kStrip, b + kStrip, dst + kStrip);
}

// An odd row first, then two rows a pass, sharing the pointer steps and the loop test; height is 1 or more.
template <int Width>
[[gnu::always_inline]] inline void AverageBlock(Bytes a, Bytes b, Plane<std::uint8_t> dst, std::ptrdiff_t height) {
  if (height % 2) {
    AverageRow<Width>(a.Row(0), b.Row(0), dst.Row(0));
    a = a.At(0, 1), b = b.At(0, 1), dst = dst.At(0, 1), --height;
  }
  // Kept a loop: peeled out to the largest height, it grows the library more than it gains.
#pragma GCC unroll 1
  for (; height > 0; height -= 2, a = a.At(0, 2), b = b.At(0, 2), dst = dst.At(0, 2)) {
    AverageRow<Width>(a.Row(0), b.Row(0), dst.Row(0));
    AverageRow<Width>(a.Row(1), b.Row(1), dst.Row(1));
  }
}

template <int Width>
void AverageKernelOf(Bytes a, Bytes b, Plane<std::uint8_t> dst, int height) {
  AverageBlock<Width>(a, b, dst, height);
}

using AverageKernel = void (*)(Bytes, Bytes, Plane<std::uint8_t>, int);

// Indexed by width - 2.
constexpr auto kAverageKernels = KernelTable<15>([]<int I> { return AverageKernel(&AverageKernelOf<I + 2>); });

[[gnu::always_inline]] inline ZelStatus Average(const std::uint8_t* src1, const std::uint8_t* src2, std::uint8_t* dst,
                                                std::int32_t width, std::int32_t height, std::int32_t src1Step,
                                                std::int32_t src2Step, std::int32_t dstStep) {
  if (!src1 || !src2 || !dst) return StatusNullPointer;
  if (std::uint32_t(width - 2) > 14 || std::uint32_t(height - 2) > 14) return StatusBadSize;
  const auto a = Bytes::Bytes(src1, src1Step), b = Bytes::Bytes(src2, src2Step);
  const auto out = Plane<std::uint8_t>::Bytes(dst, dstStep);
  // The widest H.264 partitions in line: for them the table call costs more than it saves.
  if (width == 16) {
    AverageBlock<16>(a, b, out, height);
  } else if (width == 8) {
    AverageBlock<8>(a, b, out, height);
  } else {
    kAverageKernels[width - 2](a, b, out, height);
  }
  return StatusOk;
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliInterpolateBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int32_t width,
                                             int32_t height, int32_t step) {
  return zel::h264::Average(pSrc1, pSrc2, pDst, width, height, step, step, step);
}

ZelStatus zeliInterpolateBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int32_t width,
                                             int32_t height, int32_t src1Step, int32_t src2Step, int32_t dstStep) {
  return zel::h264::Average(pSrc1, pSrc2, pDst, width, height, src1Step, src2Step, dstStep);
}
