// Plane expansion: a border of replicated edge samples around a decoded picture, a frame or one field of it,
// so that predictions reaching outside find the samples H.264 defines there (8.4.2.2) without edge tests.
#include <zelvc/h264_inter.h>

#include <cstdint>
#include <cstring>

#include "frame/plane.hpp"

namespace zel::h264 {
namespace {

// The rows of one picture (the frame, or the field whose rows lie `pitch` frame rows apart): `rows` rows from
// row 0, extended by `border` rows above (`above` of them in this field) and `below` below.
void Expand(Plane<std::uint8_t> picture, int width, int rows, int border, int above, int below) {
  const std::size_t full = std::size_t(width) + 2 * std::size_t(border);
  for (int r = rows; r < rows + below; ++r) std::memcpy(picture.Row(r), picture.Row(rows - 1), std::size_t(width));
  for (int r = 0; r < rows + below; ++r) {
    std::uint8_t* row = picture.Row(r);
    std::memset(row - border, row[0], std::size_t(border));
    std::memset(row + width, row[width - 1], std::size_t(border));
  }
  for (int r = 1; r <= above; ++r) std::memcpy(picture.Row(-r) - border, picture.Row(0) - border, full);
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliExpandPlane_H264_8u_C1R(uint8_t* pSrcDst, int32_t width, int32_t height, int32_t srcDstStep,
                                      int32_t border, int32_t mode) {
  if (!pSrcDst) return StatusNullPointer;
  if (height % 2 || height < 2 || width < 1 || border < 0) return StatusBadSize;
  if (border == 0) return StatusOk;
  if (mode < 0 || mode > 2) return StatusBadMode;
  const auto frame = zel::Plane<uint8_t>::Bytes(pSrcDst, srcDstStep);
  if (mode == 0) {
    zel::h264::Expand(frame, width, height, border, border, border);
  } else {
    // A field's rows are every other frame row; the top field's border rows are the even ones, the bottom
    // field's the odd ones.
    const zel::Plane<uint8_t> field{frame.Row(mode - 1), 2 * frame.step};
    const int top = mode == 1 ? border / 2 : (border + 1) / 2, bottom = mode == 1 ? (border + 1) / 2 : border / 2;
    zel::h264::Expand(field, width, height / 2, border, top, bottom);
  }
  return StatusOk;
}
