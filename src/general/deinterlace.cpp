#include <zelvc/general.h>

#include <algorithm>
#include <cstring>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;
using Src = Plane<const std::uint8_t>;
using Dst = Plane<std::uint8_t>;

constexpr int kBytes = kRegisterBytes;

void CopyLine(const std::uint8_t* from, std::uint8_t* to, int width) { std::memcpy(to, from, std::size_t(width)); }

// Runs kernel.template operator()<N>(x) over columns first..end-1: whole registers, the last one moved back
// to end where it overlaps (the outputs do not overlap the inputs), and single lanes when the run is short.
template <class Kernel>
void ForColumns(int first, int end, Kernel kernel) {
  if (end - first < kBytes) {
    for (int x = first; x < end; ++x) kernel.template operator()<1>(x);
    return;
  }
  for (int x = first;; x += kBytes) {
    x = std::min(x, end - kBytes);
    kernel.template operator()<kBytes>(x);
    if (x == end - kBytes) break;
  }
}

// ---- Edge-directed interpolation ----

// Samples x - 1, x and x + 1 of a line.
template <int N>
struct Neighbours {
  explicit Neighbours(const std::uint8_t* p) : left(Load<N>(p - 1)), centre(Load<N>(p)), right(Load<N>(p + 1)) {}
  Vec<std::uint8_t, N> left, centre, right;
};

// The line between a (above) and b (below): of the vertical and the two diagonal pairs, the average of the
// closest pair; the vertical pair wins ties, and the upper-right/lower-left diagonal wins a tie of the two.
template <int N>
Vec<std::uint8_t, N> EdgeDirected(const Neighbours<N>& a, const Neighbours<N>& b) {
  const auto d1 = AbsDiff(a.left, b.right), d2 = AbsDiff(a.right, b.left), d0 = AbsDiff(a.centre, b.centre);
  // Unsigned order through Min and ==: d2 <= d1 takes the second diagonal, d0 <= min(d1, d2) the vertical.
  const auto closest = Min(d1, d2);
  const auto diagonal = Select(closest == d2, AverageUp(a.right, b.left), AverageUp(a.left, b.right));
  return Select(Min(d0, closest) == d0, AverageUp(a.centre, b.centre), diagonal);
}

// Built lines y (and y + 1 when `two`), between source lines y + above, y + above + 1 (and y + above + 2),
// sharing the loads of the middle line.
void EdgeDetectLines(Src src, Dst dst, int y, int above, bool two, int width) {
  const std::uint8_t *a = src.Row(y + above), *b = src.Row(y + above + 1), *c = two ? src.Row(y + above + 2) : b;
  std::uint8_t *out = dst.Row(y), *next = two ? dst.Row(y + 1) : out;
  for (int k = 0; k < (two ? 2 : 1); ++k) {
    const std::uint8_t* own = src.Row(y + k);
    std::uint8_t* line = k ? next : out;
    line[0] = own[0];
    line[width - 1] = own[width - 1];
  }
  ForColumns(1, width - 1, [=]<int N>(int x) {
    const Neighbours<N> middle(b + x);
    Store(out + x, EdgeDirected<N>(Neighbours<N>(a + x), middle));
    if (two) Store(next + x, EdgeDirected<N>(middle, Neighbours<N>(c + x)));
  });
}

void EdgeDetect(Src src, Dst dst, int width, int height, bool buildOdd, bool copyBorder) {
  // Built line y lies between source lines y - 1 and y (even lines built) or y and y + 1 (odd lines built).
  const int above = buildOdd ? 0 : -1;
  int first = 0, end = height;
  if (copyBorder && buildOdd) {
    CopyLine(src.Row(height - 1), dst.Row(height - 1), width);
    end = height - 1;
  } else if (copyBorder) {
    CopyLine(src.Row(0), dst.Row(0), width);
    first = 1;
  }
  for (int y = first; y < end; y += 2) EdgeDetectLines(src, dst, y, above, y + 1 < end, width);
}

// ---- Triangle filter ----

// ((above + below) * side + centre * weight) >> 8, in 16-bit lanes: the sum is at most 255 * 256.
template <int N>
Vec<std::uint8_t, N> Triangle(const std::uint8_t* above, const std::uint8_t* centre, const std::uint8_t* below,
                              std::uint16_t side, std::uint16_t weight) {
  const auto a = Widen<std::uint16_t>(Load<N>(above)), c = Widen<std::uint16_t>(Load<N>(centre));
  const auto b = Widen<std::uint16_t>(Load<N>(below));
  return ClampToBytes(BitCast<std::int16_t>(((a + b) * side + c * weight) >> 8));
}

void TriangleLine(Src src, Dst dst, int y, int width, std::uint16_t side, std::uint16_t weight) {
  const std::uint8_t *above = src.Row(y - 1), *centre = src.Row(y), *below = src.Row(y + 1);
  std::uint8_t* out = dst.Row(y);
  const auto kernel = [=]<int N>(int x) {
    if constexpr (N == 1)
      Store(out + x, Triangle<1>(above + x, centre + x, below + x, side, weight));
    else
      for (int i = 0; i < N; i += kBytes / 2)
        Store(out + x + i, Triangle<kBytes / 2>(above + x + i, centre + x + i, below + x + i, side, weight));
  };
  ForColumns(0, width, kernel);
}

void FilterTriangle(Src src, Dst dst, int width, int height, std::uint32_t centreWeight, std::int32_t layout) {
  const std::uint16_t weight = std::uint16_t(std::min(centreWeight, 256u));
  const std::uint16_t side = std::uint16_t((256 - weight) >> 1);
  const bool first = layout == ZelDeinterlaceFirstSlice;
  const bool middle = layout == ZelDeinterlaceMiddleSlice, last = layout == ZelDeinterlaceLastSlice;
  // A middle or last slice filters the line the slice above left, and its own first line.
  const int from = middle || last ? -1 : 1;
  if (!(middle || last)) CopyLine(src.Row(0), dst.Row(0), width);
  for (int y = from; y < height - 1; ++y) TriangleLine(src, dst, y, width, side, weight);
  if (!(first || middle)) CopyLine(src.Row(height - 1), dst.Row(height - 1), width);
}

// ---- Median with a threshold ----

// The median of above, centre and below where it is at least `threshold` from the centre, else the centre.
template <int N>
Vec<std::uint8_t, N> MedianLine(const std::uint8_t* above, const std::uint8_t* centre, const std::uint8_t* below,
                                Vec<std::uint8_t, N> threshold) {
  const auto a = Load<N>(above), c = Load<N>(centre), b = Load<N>(below);
  const auto median = Max(Min(a, c), Min(Max(a, c), b));
  return Select(AbsDiff(median, c) >= threshold, median, c);
}

void MedianThreshold(Src src, Dst dst, int width, int height, std::int32_t threshold, bool buildOdd, bool copyBorder) {
  // The given field: every line of the other parity, down to the last line.
  for (int y = buildOdd ? 0 : 1; y < height; y += 2) CopyLine(src.Row(y), dst.Row(y), width);
  const int border = copyBorder ? 1 : 0;
  if (copyBorder) {
    CopyLine(src.Row(0), dst.Row(0), width);
    CopyLine(src.Row(height - 1), dst.Row(height - 1), width);
  }
  // A threshold above 255 keeps every sample; one of 0 or less takes every median.
  const std::uint8_t limit = std::uint8_t(std::clamp(threshold, 0, 255));
  for (int y = buildOdd ? 1 : 2 * border; y < height - border; y += 2) {
    const std::uint8_t *above = src.Row(y - 1), *centre = src.Row(y), *below = src.Row(y + 1);
    std::uint8_t* out = dst.Row(y);
    if (threshold > 255) {
      CopyLine(centre, out, width);
      continue;
    }
    ForColumns(0, width, [=]<int N>(int x) {
      Store(out + x, MedianLine<N>(above + x, centre + x, below + x, Splat<Vec<std::uint8_t, N>>(limit)));
    });
  }
}

}  // namespace
}  // namespace zel

ZelStatus zeliDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           Size size, int32_t fieldParity, int32_t copyBorder) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusBadSize;
  zel::EdgeDetect(zel::Src::Bytes(pSrc, srcStep), zel::Dst::Bytes(pDst, dstStep), size.width, size.height,
                  fieldParity != 0, copyBorder != 0);
  return StatusOk;
}

ZelStatus zeliDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                               Size size, uint32_t centreWeight, int32_t layout) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (size.height < 3 || size.width < 1) return StatusBadSize;
  zel::FilterTriangle(zel::Src::Bytes(pSrc, srcStep), zel::Dst::Bytes(pDst, dstStep), size.width, size.height,
                      centreWeight, layout);
  return StatusOk;
}

ZelStatus zeliDeinterlaceMedianThreshold_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                Size size, int32_t threshold, int32_t fieldParity, int32_t copyBorder) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (size.width < 1 || size.height < 2) return StatusBadSize;
  zel::MedianThreshold(zel::Src::Bytes(pSrc, srcStep), zel::Dst::Bytes(pDst, dstStep), size.width, size.height,
                       threshold, fieldParity != 0, copyBorder != 0);
  return StatusOk;
}
