#include <zelvc/general.h>

#include <algorithm>
#include <array>

#include "frame/plane.hpp"
#include "simd/vec.hpp"

namespace zel {
namespace {

using namespace simd;
using Bytes8 = Vec<std::uint8_t, 8>;
using Bytes16 = Vec<std::uint8_t, 16>;
using Dst = Plane<std::uint8_t>;

constexpr int kStrip = 16;  // pixels of a strip, and the side of a quarter-turn tile

// The even and the odd bytes of 16.
Bytes8 EvenBytes(Bytes16 v) { return Truncate<std::uint8_t>(BitCast<std::uint16_t>(v) & std::uint16_t(0xFF)); }
Bytes8 OddBytes(Bytes16 v) { return Truncate<std::uint8_t>(BitCast<std::uint16_t>(v) >> 8); }

// 16 pixels of a line pair: both lines' luma, and the pair's chroma averaged over the two lines.
struct Strip {
  Bytes16 top, bottom;
  Bytes8 cb, cr;
};

// Packed Cb Y0 Cr Y1 lines.
struct PackedSource {
  Plane<const std::uint8_t> src;

  Strip At(int x, int y) const {
    const std::ptrdiff_t at = 2 * std::ptrdiff_t(x);
    const std::uint8_t *l0 = src.Row(y) + at, *l1 = src.Row(y + 1) + at;
    const Bytes16 a0 = Load<16>(l0), b0 = Load<16>(l0 + 16), a1 = Load<16>(l1), b1 = Load<16>(l1 + 16);
    const Bytes16 chroma = Combine(EvenBytes(AverageUp(a0, a1)), EvenBytes(AverageUp(b0, b1)));
    return {Combine(OddBytes(a0), OddBytes(b0)), Combine(OddBytes(a1), OddBytes(b1)), EvenBytes(chroma),
            OddBytes(chroma)};
  }
  int Luma(int x, int y) const { return src.Row(y)[2 * std::ptrdiff_t(x) + 1]; }
  int Cb(int x, int y) const { return src.Row(y)[2 * std::ptrdiff_t(x & ~1)]; }
  int Cr(int x, int y) const { return src.Row(y)[2 * std::ptrdiff_t(x & ~1) + 2]; }
};

// Planes Cb, Y and Cr, each line pair at its own step.
struct PlanarSource {
  Plane<const std::uint8_t> cb, y, cr;

  Strip At(int x, int line) const {
    const auto pair = [&](Plane<const std::uint8_t> p) {
      return AverageUp(Load<8>(p.Row(line) + x / 2), Load<8>(p.Row(line + 1) + x / 2));
    };
    return {Load<16>(y.Row(line) + x), Load<16>(y.Row(line + 1) + x), pair(cb), pair(cr)};
  }
  int Luma(int x, int line) const { return y.Row(line)[x]; }
  int Cb(int x, int line) const { return cb.Row(line)[x / 2]; }
  int Cr(int x, int line) const { return cr.Row(line)[x / 2]; }
};

// Where sample (x, y) of a w x h grid goes: rotation 0 none, 1 a quarter turn counterclockwise, 2 clockwise,
// 3 a half turn.
struct Turned {
  int c, r;
};
Turned Turn(int rotation, int x, int y, int w, int h) {
  switch (rotation) {
    case 1:
      return {y, w - 1 - x};
    case 2:
      return {h - 1 - y, x};
    case 3:
      return {w - 1 - x, h - 1 - y};
    default:
      return {x, y};
  }
}

// Sample by sample, for pictures smaller than a strip or a tile.
template <class Source>
void ConvertSmall(const Source& s, const std::array<Dst, 3>& dst, int w, int h, int rotation) {
  const auto put = [&](int plane, int x, int y, int gw, int gh, int v) {
    const Turned t = Turn(rotation, x, y, gw, gh);
    dst[plane].Row(t.r)[t.c] = std::uint8_t(v);
  };
  for (int i = 0; i < h; i += 2) {
    for (int j = 0; j < w; j += 2) {
      for (int k = 0; k < 4; ++k) put(0, j + k % 2, i + k / 2, w, h, s.Luma(j + k % 2, i + k / 2));
      put(1, j / 2, i / 2, w / 2, h / 2, (s.Cb(j, i) + s.Cb(j, i + 1) + 1) >> 1);
      put(2, j / 2, i / 2, w / 2, h / 2, (s.Cr(j, i) + s.Cr(j, i + 1) + 1) >> 1);
    }
  }
}

// Steps of kStrip over 0..end - kStrip, the last moved back to end - kStrip (the outputs do not overlap the
// inputs, so a strip written twice gets the same values).
template <class Body>
void ForStrips(int end, Body body) {
  for (int x = 0;; x += kStrip) {
    x = std::min(x, end - kStrip);
    body(x);
    if (x == end - kStrip) break;
  }
}

// Unturned or half-turned: line pairs, 16 pixels at a time.
template <class Source>
void ConvertRows(const Source& s, const std::array<Dst, 3>& dst, int w, int h, bool halfTurn) {
  for (int i = 0; i < h; i += 2) {
    ForStrips(w, [&](int x) {
      const Strip p = s.At(x, i);
      if (!halfTurn) {
        Store(dst[0].Row(i) + x, p.top);
        Store(dst[0].Row(i + 1) + x, p.bottom);
        Store(dst[1].Row(i / 2) + x / 2, p.cb);
        Store(dst[2].Row(i / 2) + x / 2, p.cr);
      } else {
        Store(dst[0].Row(h - 1 - i) + (w - kStrip - x), Reverse(p.top));
        Store(dst[0].Row(h - 2 - i) + (w - kStrip - x), Reverse(p.bottom));
        Store(dst[1].Row(h / 2 - 1 - i / 2) + (w - kStrip - x) / 2, Reverse(p.cb));
        Store(dst[2].Row(h / 2 - 1 - i / 2) + (w - kStrip - x) / 2, Reverse(p.cr));
      }
    });
  }
}

// Quarter turns: tiles of 16 x 16 luma and 8 x 8 chroma samples, transposed in registers.
template <class Source>
void ConvertTiles(const Source& s, const std::array<Dst, 3>& dst, int w, int h, bool clockwise) {
  // Down each column strip of the source: the strip's destination lines are written in one run each.
  ForStrips(w, [&](int x0) {
    ForStrips(h, [&](int y0) {
      std::array<Bytes16, 16> luma;
      std::array<Bytes8, 8> cb, cr;
      for (int k = 0; k < 8; ++k) {
        const Strip p = s.At(x0, y0 + 2 * k);
        luma[2 * k] = p.top;
        luma[2 * k + 1] = p.bottom;
        cb[size_t(k)] = p.cb;
        cr[size_t(k)] = p.cr;
      }
      Transpose(luma);
      Transpose(cb);
      Transpose(cr);
      // Column x of the tile becomes a destination line: counterclockwise line w - 1 - x, read downwards;
      // clockwise line x, read upwards.
      for (int k = 0; k < 16; ++k) {
        if (clockwise)
          Store(dst[0].Row(x0 + k) + (h - kStrip - y0), Reverse(luma[size_t(k)]));
        else
          Store(dst[0].Row(w - 1 - x0 - k) + y0, luma[size_t(k)]);
      }
      for (int k = 0; k < 8; ++k) {
        const int cx = x0 / 2 + k;
        if (clockwise) {
          Store(dst[1].Row(cx) + (h - kStrip - y0) / 2, Reverse(cb[size_t(k)]));
          Store(dst[2].Row(cx) + (h - kStrip - y0) / 2, Reverse(cr[size_t(k)]));
        } else {
          Store(dst[1].Row(w / 2 - 1 - cx) + y0 / 2, cb[size_t(k)]);
          Store(dst[2].Row(w / 2 - 1 - cx) + y0 / 2, cr[size_t(k)]);
        }
      }
    });
  });
}

template <class Source>
void Convert(const Source& s, const std::array<Dst, 3>& dst, Size size, int rotation) {
  const int w = size.width & ~1, h = size.height & ~1;
  const bool turned = rotation == 1 || rotation == 2;
  if (w < kStrip || (turned && h < kStrip))
    ConvertSmall(s, dst, w, h, rotation);
  else if (turned)
    ConvertTiles(s, dst, w, h, rotation == 2);
  else
    ConvertRows(s, dst, w, h, rotation == 3);
}

std::array<Dst, 3> Destination(uint8_t* const pDst[3], const int32_t dstStep[3]) {
  return {Dst::Bytes(pDst[0], dstStep[0]), Dst::Bytes(pDst[1], dstStep[1]), Dst::Bytes(pDst[2], dstStep[2])};
}

// The checks after the pointers: size, then rotation; an odd size converts its even part and warns.
ZelStatus SizeAndRotation(Size size, int32_t rotation) {
  if (size.width < 2 || size.height < 2) return StatusBadSize;
  if (rotation < 0 || rotation > 3) return StatusBadMode;
  return StatusOk;
}

ZelStatus Done(Size size) { return (size.width | size.height) & 1 ? WarningOddSize : StatusOk; }

}  // namespace
}  // namespace zel

ZelStatus zeliCbYCr422ToYCbCr420_Rotate_8u_C2P3R(const uint8_t* pSrc, int32_t srcStep, Size size,
                                                 uint8_t* const pDst[3], const int32_t dstStep[3], int32_t rotation) {
  if (!pSrc || !pDst || !pDst[0] || !pDst[1] || !pDst[2] || !dstStep) return StatusNullPointer;
  if (const ZelStatus status = zel::SizeAndRotation(size, rotation)) return status;
  zel::Convert(zel::PackedSource{zel::Plane<const std::uint8_t>::Bytes(pSrc, srcStep)}, zel::Destination(pDst, dstStep),
               size, rotation);
  return zel::Done(size);
}

ZelStatus zeliCbYCr422ToYCbCr420_Rotate_8u_P3R(const uint8_t* const pSrc[3], const int32_t srcStep[3], Size size,
                                               uint8_t* const pDst[3], const int32_t dstStep[3], int32_t rotation) {
  if (!pSrc || !pDst || !pDst[0] || !pDst[1] || !pDst[2] || !pSrc[0] || !pSrc[1] || !pSrc[2] || !srcStep || !dstStep)
    return StatusNullPointer;
  if (const ZelStatus status = zel::SizeAndRotation(size, rotation)) return status;
  using In = zel::Plane<const std::uint8_t>;
  zel::Convert(
      zel::PlanarSource{In::Bytes(pSrc[0], srcStep[0]), In::Bytes(pSrc[1], srcStep[1]), In::Bytes(pSrc[2], srcStep[2])},
      zel::Destination(pDst, dstStep), size, rotation);
  return zel::Done(size);
}
