// Edge replication for block prediction from a whole reference plane, and the full-sample block copy.
//
// A block predictor that knows the plane's size first finds the reference area its filter needs (the block
// plus the filter's reach, at the vector's full-sample position). When that area leaves the plane, the area
// is copied into a scratch block in which every sample outside the plane reads as the nearest sample on the
// plane's edge (H.264 8.4.2.2.1: coordinates clamped to the plane), and the filter runs on the scratch.
// H.264 and AVS block interpolation share these kernels: they check nothing, the callers have.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {

// The samples a block's filter reads, in plane coordinates: `x`, `y` of its first sample (any value, also
// far outside the plane) and its size (1..32 samples each way).
struct ReferenceArea {
  std::int64_t x, y;
  int width, height;
};

// The area of a block at plane position (blockX, blockY) moved by the full-sample vector (mvX, mvY), whose
// filter reads `before` samples before it and `after` after it on each axis where `filtered` holds.
inline ReferenceArea AreaOf(std::int32_t blockX, std::int32_t blockY, std::int32_t mvX, std::int32_t mvY, int width,
                            int height, bool filteredX, bool filteredY, int before, int after) {
  return {std::int64_t(blockX) + mvX - (filteredX ? before : 0), std::int64_t(blockY) + mvY - (filteredY ? before : 0),
          width + (filteredX ? before + after : 0), height + (filteredY ? before + after : 0)};
}

// The sides the area leaves the plane by: 1 left, 2 right, 4 above, 8 below (0: wholly inside).
enum EdgeSide { kEdgeLeft = 1, kEdgeRight = 2, kEdgeAbove = 4, kEdgeBelow = 8 };

inline int EdgeMask(const ReferenceArea& area, std::int32_t frameWidth, std::int32_t frameHeight) {
  return (area.x < 0 ? kEdgeLeft : 0) | (area.x + area.width > frameWidth ? kEdgeRight : 0) |
         (area.y < 0 ? kEdgeAbove : 0) | (area.y + area.height > frameHeight ? kEdgeBelow : 0);
}

// Fills `scratch` (area.height rows of area.width samples) with the area of the plane whose sample (0, 0)
// is at `origin`, each sample at the plane coordinates clamped to 0..frameWidth - 1 and 0..frameHeight - 1,
// so that both sides are replicated where the area is wider or taller than the plane. Reads only samples
// of the plane; frameWidth and frameHeight must be at least 1. Scratch rows of at least 32 samples may be
// written whole.
template <class T>
void ReplicateEdges(Plane<const T> origin, std::int32_t frameWidth, std::int32_t frameHeight, const ReferenceArea& area,
                    Plane<T> scratch) {
  const auto clamp = [](std::int64_t v, std::int64_t low, std::int64_t high) { return std::clamp(v, low, high); };
  // Columns 0..left - 1 repeat plane column 0, columns right.. repeat column frameWidth - 1, the others are
  // copied from the plane.
  const int left = int(clamp(-area.x, 0, area.width));
  const int right = int(clamp(frameWidth - area.x, left, area.width));
  const std::int64_t firstColumn = clamp(area.x + left, 0, frameWidth - 1);
  // Where the scratch rows hold kWide samples, rows move as kWide samples at once: whole scratch rows, and
  // plane rows where as many samples lie inside the plane from the area's first column on.
  constexpr int kWide = 32;
  const bool wide = area.width <= kWide && scratch.step >= std::ptrdiff_t(kWide * sizeof(T));
  const bool wideFromPlane = wide && left == 0 && firstColumn + kWide <= frameWidth;
  const auto copyWide = [](T* out, const T* in) { std::memcpy(out, in, kWide * sizeof(T)); };
  const auto build = [&](const T* row, T* out) {
    if (wideFromPlane) return copyWide(out, row + firstColumn);
    const T first = row[0], last = row[frameWidth - 1];
    std::fill(out, out + left, first);
    if (right > left) std::memcpy(out + left, row + firstColumn, std::size_t(right - left) * sizeof(T));
    std::fill(out + right, out + area.width, last);
  };
  // Rows 0..top - 1 repeat plane row 0, rows bottom.. repeat the last plane row.
  int top = int(clamp(-area.y, 0, area.height));
  int bottom = int(clamp(frameHeight - area.y, top, area.height));
  const std::int64_t firstRow = clamp(area.y + top, 0, frameHeight - 1);
  if (bottom > top) {
    for (int r = top; r < bottom; ++r) build(origin.Row(firstRow + r - top), scratch.Row(r));
  } else {
    // Wholly above or below the plane: every row is the edge row.
    build(origin.Row(firstRow), scratch.Row(0));
    top = 0;
    bottom = 1;
  }
  const std::size_t rowBytes = std::size_t(area.width) * sizeof(T);
  const auto copyRow = [&](int to, int from) {
    if (wide)
      copyWide(scratch.Row(to), scratch.Row(from));
    else
      std::memcpy(scratch.Row(to), scratch.Row(from), rowBytes);
  };
  for (int r = 0; r < top; ++r) copyRow(r, top);
  for (int r = bottom; r < area.height; ++r) copyRow(r, bottom - 1);
}

// Where the plane is at least kSlackRow samples wide: ReplicateEdges for areas up to kSlackRow samples wide,
// each scratch row made of one register-wide copy from the plane and one fill, whatever the area's position.
// Those two stores reach up to kSlackRow samples before and after the kSlackRow samples of a row, so the
// scratch rows need a step of 2 kSlackRow samples, and kSlackRow samples to spare before the first row and
// after the last. Narrower planes take ReplicateEdges.
inline constexpr int kSlackRow = 32;

template <class T>
void ReplicateEdgesWithSlack(Plane<const T> origin, std::int32_t frameWidth, std::int32_t frameHeight,
                             const ReferenceArea& area, Plane<T> scratch) {
  constexpr int kRow = kSlackRow, kVector = simd::kLanes<T>;
  if (frameWidth < kRow) return ReplicateEdges(origin, frameWidth, frameHeight, area, scratch);
  const auto copy = [](T* out, const T* in) {
    for (int i = 0; i < kRow; i += kVector) simd::Store(out + i, simd::Load<kVector>(in + i));
  };
  const auto fill = [](T* out, T value) {
    const auto v = simd::Splat<simd::Vec<T, kVector>>(value);
    for (int i = 0; i < kRow; i += kVector) simd::Store(out + i, v);
  };
  // The kRow plane samples from column `first` on lie within the plane; sample j of them goes to scratch
  // column j + shift, and the columns the shift leaves open take the plane's edge sample on that side.
  const std::int64_t first = std::clamp<std::int64_t>(area.x, 0, frameWidth - kRow);
  const int shift = int(std::clamp<std::int64_t>(first - area.x, -kRow, kRow));
  for (int r = 0; r < area.height; ++r) {
    const T* row = origin.Row(std::clamp<std::int64_t>(area.y + r, 0, frameHeight - 1)) + first;
    T* out = scratch.Row(r);
    if (shift >= 0) {
      fill(out, row[0]);
      copy(out + shift, row);
    } else {
      copy(out + shift, row);
      fill(out + kRow + shift, row[kRow - 1]);
    }
  }
}

// Copies `height` rows of `width` samples; rows of 4, 8, 16 or 32 bytes move as one vector each.
template <class T>
void CopyBlock(Plane<const T> src, Plane<T> dst, int width, int height) {
  const auto rows = [&]<int Bytes>() {
    for (int y = 0; y < height; ++y)
      simd::Store(reinterpret_cast<std::uint8_t*>(dst.Row(y)),
                  simd::Load<Bytes>(reinterpret_cast<const std::uint8_t*>(src.Row(y))));
  };
  switch (width * int(sizeof(T))) {
    case 4:
      return rows.template operator()<4>();
    case 8:
      return rows.template operator()<8>();
    case 16:
      return rows.template operator()<16>();
    case 32:
      if constexpr (simd::kRegisterBytes >= 32) return rows.template operator()<32>();
      [[fallthrough]];
    default:
      for (int y = 0; y < height; ++y) std::memcpy(dst.Row(y), src.Row(y), std::size_t(width) * sizeof(T));
  }
}

}  // namespace zel
