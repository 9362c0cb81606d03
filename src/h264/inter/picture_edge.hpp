// The scratch of the picture-edge interpolation forms: the reference rows a filter reads, with the rows
// beyond the top or bottom picture edge replaced by the edge row.
#pragma once

#include <algorithm>
#include <cstdint>

#include "frame/memory.hpp"
#include "frame/plane.hpp"

namespace zel::h264 {

enum class PictureEdge { Top, Bottom };

// Block rows first .. first + count - 1 are read. At the top edge, `outsideRows` block rows lie above the
// picture, so block row outsideRows is its first row; at the bottom edge, block row
// height - 1 - outsideRows is its last.
struct EdgeRows {
  int first, count;
  PictureEdge edge;
  std::int32_t outsideRows;
  int height;

  // The edge row, kept among the rows read whatever outsideRows is, so that nothing else is read.
  int EdgeRow() const {
    const std::int64_t e =
        edge == PictureEdge::Top ? std::int64_t(outsideRows) : height - 1 - std::int64_t(outsideRows);
    return int(std::clamp<std::int64_t>(e, first, first + count - 1));
  }
};

inline void CopyRow(const std::uint8_t* src, std::uint8_t* dst, int count) { CopyArray8u(src, dst, count); }
inline void CopyRow(const std::uint16_t* src, std::uint16_t* dst, int count) { CopyArray16u(src, dst, count); }

// Fills scratch rows 0..count - 1 (`scratchStep` samples apart) with `columns` samples of block rows
// first.. of src, each row beyond the edge taken from the edge row.
template <class T>
void CopyRowsAtEdge(const EdgeRows& rows, Plane<const T> src, T* scratch, int scratchStep, int columns) {
  const int e = rows.EdgeRow();
  for (int k = 0; k < rows.count; ++k) {
    const int r = rows.first + k;
    const bool beyond = rows.edge == PictureEdge::Top ? r < e : r > e;
    CopyRow(src.Row(beyond ? e : r), scratch + k * scratchStep, columns);
  }
}

}  // namespace zel::h264
