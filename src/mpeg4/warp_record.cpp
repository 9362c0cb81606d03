// The MPEG-4 warping record: reference, virtual and sprite points of ISO/IEC 14496-2 7.8.4, the increments
// of the affine mapping and the perspective coefficients, computed once per picture.
#include <zelvc/mpeg4.h>

#include <cstddef>
#include <cstring>

#include "mpeg4/warp_record.hpp"

namespace zel {

// Fills the caller's warping record with just the parts that the number of points calls for. Init
// checks the arguments, stores the rectangles and vector limits, and stops there for zero points.
// One point adds the reference points, two or three continue into WriteAffine, and four go to
// WritePerspective instead. Both writers read w.accuracy, and WriteAffine also reads w.p0 and
// w.numPoints, so Init must store those first. Fields outside the chosen path keep what the buffer
// held, so readers go by numPoints.
static_assert(sizeof(Mpeg4WarpRecord) == 312);
static_assert(offsetof(Mpeg4WarpRecord, roundingFlag) == 4 * 12);
static_assert(offsetof(Mpeg4WarpRecord, spriteRect) == 4 * 19);
static_assert(offsetof(Mpeg4WarpRecord, vopX) == 4 * 27);
static_assert(offsetof(Mpeg4WarpRecord, chromaP0) == 4 * 41);
static_assert(offsetof(Mpeg4WarpRecord, sampleRounding) == 4 * 47);
static_assert(offsetof(Mpeg4WarpRecord, a) == 4 * 50);
static_assert(offsetof(Mpeg4WarpRecord, tag) == 4 * 70);
static_assert(offsetof(Mpeg4WarpRecord, affineShift) == 4 * 77);

namespace {

// The smallest power of two not below n (1 for n below 2), and its log2; n is at most 2^30.
struct PowerOfTwo {
  std::int32_t value, log2;
};

// Doubles from 1, so 352 gives 512 and 9. The bound on n keeps the last doubling within 32 bits;
// Init enforces it through kMaxVopSide.
PowerOfTwo CeilPowerOfTwo(std::int32_t n) {
  PowerOfTwo p{1, 0};
  while (p.value < n) {
    p.value *= 2;
    ++p.log2;
  }
  return p;
}

// n / d rounded to nearest, halves away from zero; d positive.
std::int32_t DivRound(std::int32_t n, std::int32_t d) { return (n + (n < 0 ? -(d >> 1) : d >> 1)) / d; }

// Needs four entries in du and dv. They are differences: corner 1 adds entry 1 to entry 0, corner
// 2 adds entry 2, and corner 3 adds all four. Corners are in units of 1 / (2 << accuracy) sample.
void WritePerspective(Mpeg4WarpRecord& w, const std::int32_t* du, const std::int32_t* dv, Rect vop) {
  const std::int32_t i0 = vop.x, j0 = vop.y, width = vop.width, height = vop.height, scale = 1 << w.accuracy;
  const std::int32_t qx0 = (2 * i0 + du[0]) * scale, qy0 = (2 * j0 + dv[0]) * scale;
  const std::int32_t qx1 = (2 * (i0 + width) + du[0] + du[1]) * scale, qy1 = (2 * j0 + dv[0] + dv[1]) * scale;
  const std::int32_t qx2 = (2 * i0 + du[0] + du[2]) * scale, qy2 = (2 * (j0 + height) + dv[0] + dv[2]) * scale;
  const std::int32_t qx3 = (2 * (i0 + width) + du[0] + du[1] + du[2] + du[3]) * scale;
  const std::int32_t qy3 = (2 * (j0 + height) + dv[0] + dv[1] + dv[2] + dv[3]) * scale;

  // The products overflow 32 bits for ordinary pictures; in 64 bits they are exact, and so are the doubles.
  using Wide = std::int64_t;
  // Both sums are 0 when the corners form a parallelogram; g and h then vanish and the mapping is
  // affine.
  const Wide sx = Wide(qx0) - qx1 - qx2 + qx3, sy = Wide(qy0) - qy1 - qy2 + qy3;
  const Wide g = (sx * (qy2 - qy3) - Wide(qx2 - qx3) * sy) * height;
  const Wide h = (Wide(qx1 - qx3) * sy - sx * (qy1 - qy3)) * width;
  const Wide D = Wide(qx1 - qx3) * (qy2 - qy3) - Wide(qx2 - qx3) * (qy1 - qy3);

  const double G = double(g), Hd = double(h), Dd = double(D), W = width, H = height;
  // An unmoved 16x16 VOP at the origin with accuracy 0 has D = -1024, a = -524288 and DWH =
  // -262144; a / DWH = 2 half samples per column. Regrouping the factors can change the last bits
  // of large products.
  w.a = ((double(qx1 - qx0) * Dd) * H) + (double(qx1) * G);
  w.b = ((double(qx2 - qx0) * Dd) * W) + (double(qx2) * Hd);
  w.c = ((double(qx0) * Dd) * W) * H;
  w.d = ((double(qy1 - qy0) * Dd) * H) + (double(qy1) * G);
  w.e = ((double(qy2 - qy0) * Dd) * W) + (double(qy2) * Hd);
  w.f = ((double(qy0) * Dd) * W) * H;
  w.g = G;
  w.h = Hd;
  w.D = Dd;
  w.DWH = H * (Dd * W);
}

// Halves a luma position in the units of the accuracy, then scales it back to sixteenths. Static
// sprites round halves up, the others force an odd v to an odd result: p = 24 with rho = 3 has v =
// 3 and gives 16 or 8.
std::int32_t ChromaPoint(std::int32_t p, std::int32_t rho, bool staticSprite) {
  const std::int32_t v = p >> rho;
  return (staticSprite ? (v + 1) >> 1 : (v >> 1) | (v & 1)) * (1 << rho);
}

void WriteAffine(Mpeg4WarpRecord& w, const std::int32_t* du, const std::int32_t* dv, Rect vop) {
  const std::int32_t i0 = vop.x, j0 = vop.y, width = vop.width, height = vop.height, rho = 3 - w.accuracy;
  const PowerOfTwo vw = CeilPowerOfTwo(width);
  w.virtualWidth = vw.value;
  w.log2VirtualWidth = vw.log2;
  w.p1[0] = 16 * (i0 + width) + 8 * (du[0] + du[1]);
  w.p1[1] = 16 * j0 + 8 * (dv[0] + dv[1]);
  const std::int32_t p0x = w.p0[0], p0y = w.p0[1];
  // Extends the top edge linearly from the real width to the power of two, so that users can shift
  // instead of divide. With width 352 and displacements 0 and 16, the virtual corner moves by 512
  // * 16 / 352, rounded to 23. A width that is already a power of two gives v1 = p1.
  w.v1[0] = 16 * (i0 + vw.value) +
            DivRound((width - vw.value) * (p0x - 16 * i0) + vw.value * (w.p1[0] - 16 * (i0 + width)), width);
  w.v1[1] = 16 * j0 + DivRound((width - vw.value) * (p0y - 16 * j0) + vw.value * (w.p1[1] - 16 * j0), width);

  PowerOfTwo vh{0, 0};
  if (w.numPoints == 3) {
    vh = CeilPowerOfTwo(height);
    w.virtualHeight = vh.value;
    w.log2VirtualHeight = vh.log2;
    w.p2[0] = 16 * i0 + 8 * (du[0] + du[2]);
    w.p2[1] = 16 * (j0 + height) + 8 * (dv[0] + dv[2]);
    w.v2[0] = 16 * i0 + DivRound((height - vh.value) * (p0x - 16 * i0) + vh.value * (w.p2[0] - 16 * i0), height);
    w.v2[1] = 16 * (j0 + vh.value) +
              DivRound((height - vh.value) * (p0y - 16 * j0) + vh.value * (w.p2[1] - 16 * (j0 + height)), height);
  }

  w.macroblockColumnSum = 1920 << (w.accuracy + 1);
  std::int32_t k;
  if (w.numPoints == 2) {
    k = vw.log2;
    // Without a third point the row step is the column step turned by a right angle, (x, y) to
    // (-y, x), which allows only rotation, uniform scaling and translation.
    w.rowStepX = p0y - w.v1[1];
    w.rowStepY = w.v1[0] - p0x;
    w.columnStepX = w.v1[0] - p0x;
    w.columnStepY = w.v1[1] - p0y;
    w.virtualSize = vw.value;
  } else if (vw.log2 >= vh.log2) {
    k = vw.log2;
    // Both steps need one common denominator, the larger virtual side. For 512 by 256 the row
    // steps double and k is 9.
    w.rowStepX = (w.v2[0] - p0x) * (std::int32_t(1) << (vw.log2 - vh.log2));
    w.rowStepY = (w.v2[1] - p0y) * (std::int32_t(1) << (vw.log2 - vh.log2));
    w.columnStepX = w.v1[0] - p0x;
    w.columnStepY = w.v1[1] - p0y;
    w.virtualSize = vw.value;
  } else {
    k = vh.log2;
    w.rowStepX = w.v2[0] - p0x;
    w.rowStepY = w.v2[1] - p0y;
    w.columnStepX = (w.v1[0] - p0x) * (std::int32_t(1) << (vh.log2 - vw.log2));
    w.columnStepY = (w.v1[1] - p0y) * (std::int32_t(1) << (vh.log2 - vw.log2));
    w.virtualSize = vh.value;
  }
  // Shifting by k divides by the virtual side, and rho more goes from sixteenths to the units of
  // the accuracy. With k = 9 and accuracy 0 the shift is 12 and the rounding term 2048. A shift of
  // 0 needs no rounding term, hence the separate case.
  w.affineShift = k + rho;
  // Up to 33 for a VOP wider than 2^29 at half-sample accuracy: the rounding term wraps as 32-bit values do.
  w.affineRounding = w.affineShift == 0 ? 0 : std::int32_t(WrappingPowerOfTwo(w.affineShift - 1));
  w.rowStepXPair[0] = w.rowStepXPair[1] = w.rowStepX;
  w.rowStepYPair[0] = w.rowStepYPair[1] = w.rowStepY;
  // Two columns advance together: a step of 5 starts them at offsets 0 and 5, and each then moves
  // by 10.
  w.columnPairStepX[0] = w.columnPairStepX[1] = 2 * w.columnStepX;
  w.columnPairStepY[0] = w.columnPairStepY[1] = 2 * w.columnStepY;
  w.columnOffsetX[0] = w.columnOffsetY[0] = 0;
  w.columnOffsetX[1] = w.columnStepX;
  w.columnOffsetY[1] = w.columnStepY;
}

// All checks come before the first write, so a refused call leaves the buffer untouched. du and dv
// need numPoints entries each and may be null when that is 0.
ZelStatus Init(std::uint8_t* buffer, const std::int32_t* du, const std::int32_t* dv, std::int32_t numPoints,
               std::int32_t spriteKind, std::int32_t accuracy, std::int32_t roundingType, std::int32_t quarterSample,
               std::int32_t fcode, const Rect* spriteRect, const Rect* vopRect) {
  if (!buffer || !spriteRect || !vopRect) return StatusNullPointer;
  if (numPoints < 0 || numPoints > 4 || (numPoints == 4 && spriteKind != ZelSpriteStatic)) return StatusOutOfRange;
  if (accuracy < 0 || accuracy > 3 || fcode < 1 || fcode > 7) return StatusOutOfRange;
  const Rect sprite = *spriteRect, vop = *vopRect;
  if (sprite.width < 1 || sprite.height < 1 || vop.width < 1 || vop.height < 1) return StatusBadSize;
  if (vop.width > kMaxVopSide || vop.height > kMaxVopSide) return StatusBadSize;
  if (numPoints > 0 && (!du || !dv)) return StatusNullPointer;

  Mpeg4WarpRecord& w = RecordIn(buffer);
  std::memcpy(w.tag, kWarpTag, 4);
  w.accuracy = accuracy;
  w.numPoints = numPoints;
  w.spriteKind = spriteKind;
  w.spriteRect = sprite;
  // Odd sizes round up, 5 to 3, without the overflow that adding 1 first would risk at the largest
  // width. The origin truncates toward zero, -3 to -1.
  w.chromaSpriteRect = {sprite.x / 2, sprite.y / 2, (sprite.width >> 1) + (sprite.width & 1),
                        (sprite.height >> 1) + (sprite.height & 1)};
  // fcode 1 gives -32..31 and fcode 7 gives -2048..2047.
  w.minVector = -(16 << fcode);
  w.maxVector = (16 << fcode) - 1;
  w.vopX = vop.x;
  w.vopY = vop.y;
  if (numPoints == 0) return StatusOk;

  const std::int32_t rho = 3 - accuracy;
  w.roundingFlag = spriteKind != ZelSpriteStatic && roundingType != 0;
  // With the flag set, accuracy 0 gives 120 and accuracy 3 gives 127; otherwise the term is 128.
  // Static sprites ignore roundingType.
  w.sampleRounding = 128 - (w.roundingFlag << rho);
  w.quarterSample = quarterSample != 0;
  if (numPoints == 4) {
    WritePerspective(w, du, dv, vop);
    return StatusOk;
  }
  w.p0[0] = 16 * vop.x + 8 * du[0];
  w.p0[1] = 16 * vop.y + 8 * dv[0];
  w.chromaP0[0] = ChromaPoint(w.p0[0], rho, spriteKind == ZelSpriteStatic);
  w.chromaP0[1] = ChromaPoint(w.p0[1], rho, spriteKind == ZelSpriteStatic);
  if (numPoints == 1) return StatusOk;
  WriteAffine(w, du, dv, vop);
  return StatusOk;
}

}  // namespace
}  // namespace zel

ZelStatus zeliWarpGetSize_MPEG4(int32_t* pSize) {
  if (!pSize) return StatusNullPointer;
  *pSize = ZelWarpBufferSize;
  return StatusOk;
}

// pSpecBuffer may have any alignment, as the record starts up to 15 bytes in. Copying the bytes to
// an address with another remainder modulo 16 would make RecordIn look in the wrong place.
ZelStatus zeliWarpInit_MPEG4(uint8_t* pSpecBuffer, const int32_t* pDu, const int32_t* pDv, int32_t numPoints,
                             int32_t spriteKind, int32_t accuracy, int32_t roundingType, int32_t quarterSample,
                             int32_t fcode, const Rect* pSpriteRect, const Rect* pVopRect) {
  return zel::Init(pSpecBuffer, pDu, pDv, numPoints, spriteKind, accuracy, roundingType, quarterSample, fcode,
                   pSpriteRect, pVopRect);
}
