// SADs within 16x16 blocks: of each 4x4 or 8x8 sub-block against a reference, and between the lines of one
// block for the frame/field decision.
#include <zelvc/general.h>

#include <algorithm>
#include <array>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using simd::Vec;

// The SADs of the sixteen 4x4 sub-blocks, in raster order. A band of four rows, seen as 4 x 4 words of four
// samples and transposed, holds one sub-block per vector.
std::array<std::uint32_t, 16> SubBlockSads(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref) {
  std::array<std::uint32_t, 16> sads;
  for (int band = 0; band < 4; ++band) {
    std::array<Vec<std::uint32_t, 4>, 4> s, r;
    for (int i = 0; i < 4; ++i) {
      s[i] = simd::BitCast<std::uint32_t>(simd::Load<16>(cur.Row(4 * band + i)));
      r[i] = simd::BitCast<std::uint32_t>(simd::Load<16>(ref.Row(4 * band + i)));
    }
    simd::Transpose(s);
    simd::Transpose(r);
    for (int k = 0; k < 4; ++k)
      sads[4 * band + k] = simd::SumAbsDiff(simd::BitCast<std::uint8_t>(s[k]), simd::BitCast<std::uint8_t>(r[k]));
  }
  return sads;
}

// 16-bit samples: the magnitudes of the differences taken modulo 65536 as signed values, 0..32768. Each
// strip of n columns adds, over the four rows of a band, the pairs of neighbouring magnitudes in 32-bit lanes:
// lanes 2c and 2c + 1 then hold the halves of sub-block c of the strip.
std::array<std::uint32_t, 16> SubBlockSads(Plane<const std::uint16_t> cur, Plane<const std::uint16_t> ref) {
  constexpr int n = std::min(16, simd::kLanes<std::uint16_t>);
  using Pairs = Vec<std::uint32_t, n / 2>;
  std::array<std::uint32_t, 16> sads;
  for (int band = 0; band < 4; ++band) {
    for (int x = 0; x < 16; x += n) {
      Pairs sum{};
      for (int i = 0; i < 4; ++i) {
        const int y = 4 * band + i;
        const auto d = simd::BitCast<std::int16_t>(simd::Load<n>(cur.Row(y) + x) - simd::Load<n>(ref.Row(y) + x));
        const Pairs m = simd::BitCast<std::uint32_t>(simd::Abs(d));
        sum += (m & 0xFFFFu) + (m >> 16);
      }
      for (int c = 0; c < n / 4; ++c) sads[4 * band + x / 4 + c] = sum[2 * c] + sum[2 * c + 1];
    }
  }
  return sads;
}

template <class T, class Result>
ZelStatus SadsOfBlocks4x4(const T* src, std::int32_t srcStep, const T* ref, std::int32_t refStep, Result* sads) {
  if (!src || !ref || !sads) return StatusNullPointer;
  const auto all = SubBlockSads(Plane<const T>::Bytes(src, srcStep), Plane<const T>::Bytes(ref, refStep));
  for (int k = 0; k < 16; ++k) sads[k] = Result(all[k]);
  return StatusOk;
}

// The four 8x8 SADs. 8-bit: the sums of absolute differences of each row's two halves, over eight rows.
// 16-bit: the magnitudes as for the 4x4 sub-blocks, added in pairs into 32-bit lanes.
std::array<std::uint32_t, 4> SadsOf8x8(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref) {
  std::array<Vec<std::uint64_t, 2>, 2> sums{};  // top, bottom: (left, right)
  for (int y = 0; y < 16; ++y) sums[y / 8] += simd::SumsAbsDiff(simd::Load<16>(cur.Row(y)), simd::Load<16>(ref.Row(y)));
  return {std::uint32_t(sums[0][0]), std::uint32_t(sums[0][1]), std::uint32_t(sums[1][0]), std::uint32_t(sums[1][1])};
}

std::array<std::uint32_t, 4> SadsOf8x8(Plane<const std::uint16_t> cur, Plane<const std::uint16_t> ref) {
  constexpr int n = std::min(16, simd::kLanes<std::uint16_t>);
  using Pairs = Vec<std::uint32_t, n / 2>;
  std::array<std::array<Pairs, 16 / n>, 2> sums{};  // top, bottom: by strip
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; x += n) {
      const auto d = simd::BitCast<std::int16_t>(simd::Load<n>(cur.Row(y) + x) - simd::Load<n>(ref.Row(y) + x));
      const Pairs m = simd::BitCast<std::uint32_t>(simd::Abs(d));
      sums[y / 8][x / n] += (m & 0xFFFFu) + (m >> 16);
    }
  }
  std::array<std::uint32_t, 4> sads{};
  for (int k = 0; k < 4; ++k)
    for (int c = 8 * (k % 2); c < 8 * (k % 2) + 8; c += 2) sads[k] += sums[k / 2][c / n][c % n / 2];
  return sads;
}

template <class T, class Result>
ZelStatus SadsOfBlocks8x8(const T* src, std::int32_t srcStep, const T* ref, std::int32_t refStep, Result* sads) {
  if (!src || !ref || !sads) return StatusNullPointer;
  const auto all = SadsOf8x8(Plane<const T>::Bytes(src, srcStep), Plane<const T>::Bytes(ref, refStep));
  for (int k = 0; k < 4; ++k) sads[k] = Result(all[k]);
  return StatusOk;
}

struct FrameField {
  std::int32_t frame, field;
};

// Lines y, y + 1 within each half for the frame sum; y, y + 2 for the field sum.
FrameField FrameFieldSads(Plane<const std::uint8_t> block) {
  std::array<Vec<std::uint8_t, 16>, 16> line;
  for (int y = 0; y < 16; ++y) line[y] = simd::Load<16>(block.Row(y));
  Vec<std::uint64_t, 2> frame{}, field{};
  for (int y = 0; y < 14; ++y) {
    if (y != 7) frame += simd::SumsAbsDiff(line[y], line[y + 1]);
    field += simd::SumsAbsDiff(line[y], line[y + 2]);
  }
  frame += simd::SumsAbsDiff(line[14], line[15]);
  return {std::int32_t(simd::ReduceAdd(frame)), std::int32_t(simd::ReduceAdd(field))};
}

// Signed 16-bit values: terms and sums wrap in 16-bit lanes, so each result is its sum modulo 65536.
FrameField FrameFieldSads(Plane<const std::int16_t> block) {
  constexpr int n = simd::kLanes<std::int16_t>;
  Vec<std::uint16_t, n> frame{}, field{};
  const auto term = [](Vec<std::int16_t, n> a, Vec<std::int16_t, n> b) {
    return simd::BitCast<std::uint16_t>(simd::Abs(a - b));
  };
  for (int x = 0; x < 16; x += n) {
    std::array<Vec<std::int16_t, n>, 16> line;
    for (int y = 0; y < 16; ++y) line[y] = simd::Load<n>(block.Row(y) + x);
    for (int y = 0; y < 14; ++y) {
      if (y != 7) frame += term(line[y], line[y + 1]);
      field += term(line[y], line[y + 2]);
    }
    frame += term(line[14], line[15]);
  }
  return {std::int32_t(simd::ReduceAdd(frame)), std::int32_t(simd::ReduceAdd(field))};
}

template <class T>
ZelStatus FrameFieldSad(const T* src, std::int32_t srcStep, std::int32_t* frame, std::int32_t* field) {
  if (!src || !frame || !field) return StatusNullPointer;
  const auto sads = FrameFieldSads(Plane<const T>::Bytes(src, srcStep));
  *frame = sads.frame;
  *field = sads.field;
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliSAD16x16Blocks4x4_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                      uint16_t* pSAD, int32_t hpMode) {
  (void)hpMode;
  return zel::SadsOfBlocks4x4(pSrc, srcStep, pRef, refStep, pSAD);
}

ZelStatus zeliSAD16x16Blocks8x8_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                      uint16_t* pSAD, int32_t hpMode) {
  (void)hpMode;
  return zel::SadsOfBlocks8x8(pSrc, srcStep, pRef, refStep, pSAD);
}

// The 16-bit forms move between rows by even steps: bit 0 of each step is cleared.
ZelStatus zeliSAD16x16Blocks4x4_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                           uint32_t* pSAD, int32_t hpMode) {
  (void)hpMode;
  return zel::SadsOfBlocks4x4(pSrc, srcStep & ~1, pRef, refStep & ~1, pSAD);
}

ZelStatus zeliSAD16x16Blocks8x8_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                           uint32_t* pSAD, int32_t hpMode) {
  (void)hpMode;
  return zel::SadsOfBlocks8x8(pSrc, srcStep & ~1, pRef, refStep & ~1, pSAD);
}

ZelStatus zeliFrameFieldSAD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                           int32_t* pFieldSAD) {
  return zel::FrameFieldSad(pSrc, srcStep, pFrameSAD, pFieldSAD);
}

ZelStatus zeliFrameFieldSAD16x16_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                            int32_t* pFieldSAD) {
  return zel::FrameFieldSad(pSrc, srcStep, pFrameSAD, pFieldSAD);
}
