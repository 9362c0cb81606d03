/*
 * Computes the forward VC-1 transforms of 8 x 8, 8 x 4, 4 x 8 and 4 x 4 blocks in fixed point. The
 * forward matrices are derived at compile time from the inverse ones, so the two directions stay
 * matched. Each exported function goes through Transform, which checks the pointers, to Forward,
 * which runs a row pass into a local array and then a column pass into the destination.
 */
#include <zelvc/vc1.h>

#include "frame/plane.hpp"
#include "vc1/transform.hpp"

namespace zel::vc1 {
namespace {

using namespace simd;

// F[k][n] = T[k][n] 2^Scale / (sum of squares of row k of T), rounded to the nearest integer; Scale is 21
// for 8 points and 20 for 4, so that each row of F has a norm of 2^(Scale/2) in fixed point.
template <int N>
constexpr Matrix<N> ForwardMatrix() {
  constexpr Matrix<N> t = InverseMatrix<N>();
  constexpr std::int64_t scale = std::int64_t(1) << (N == 8 ? 21 : 20);
  Matrix<N> f{};
  for (int k = 0; k < N; ++k) {
    std::int64_t norm = 0;
    for (int n = 0; n < N; ++n) norm += t[k][n] * t[k][n];
    for (int n = 0; n < N; ++n) {
      // Integer division truncates toward zero, so the magnitude is rounded and the sign put back
      // afterwards; entries of opposite sign thus stay exact negatives of each other.
      const std::int64_t scaled = t[k][n] * scale, magnitude = scaled < 0 ? -scaled : scaled;
      const std::int64_t rounded = (2 * magnitude + norm) / (2 * norm);
      f[k][n] = std::int16_t(scaled < 0 ? -rounded : rounded);
    }
  }
  return f;
}

template <int N>
constexpr Matrix<N> kForward = ForwardMatrix<N>();

// These pin the derivation: entry [0][0] is 12 * 2^21 / 1152 = 21845.3, rounded to 21845. A change
// to the matrix or the rounding that alters a listed entry stops the build.
static_assert(kForward<8>[0][0] == 21845 && kForward<8>[1][0] == 29026 && kForward<8>[1][1] == 27212 &&
              kForward<8>[1][2] == 16327 && kForward<8>[1][3] == 7257 && kForward<8>[2][0] == 28728 &&
              kForward<8>[2][1] == 10773 && kForward<8>[7][7] == -7257);
// For 4 points, 22 * 2^20 / 1168 = 19750.6 rounds to 19751.
static_assert(kForward<4>[0][0] == 15420 && kForward<4>[1][0] == 19751 && kForward<4>[1][1] == 8978 &&
              kForward<4>[3][1] == -19751);

// The row pass multiplies by F transposed: coefficient k of a row is the sum over n of F[k][n] x[n].
template <int N>
constexpr PairRows<N> kForwardPairs = [] {
  // RowProduct sums over the first index of its matrix, so the sample position n has to come first
  // here.
  Matrix<N> transposed{};
  for (int k = 0; k < N; ++k)
    for (int n = 0; n < N; ++n) transposed[n][k] = kForward<N>[k][n];
  return InterleavePairs<N>(transposed);
}();

template <int Width, int Height>
void Forward(Plane<const std::int16_t> src, Plane<std::int16_t> dst) {
  // The shifts follow from the scales. For 8 x 8, the matrices contribute 2^42 and the shifts here
  // remove 2^32, which leaves the 2^10 that the inverse removes with its shifts by 3 and 7. A
  // 4-point side has half the scale and so shifts one bit less.
  constexpr int L = kStripLanes<Width>, kRowShift = Width == 8 ? 12 : 11, kColumnShift = Height == 8 ? 20 : 19;
  using V = Vec<std::int32_t, L>;
  // The whole intermediate block is formed before anything is written, so the block may be its own destination.
  std::array<std::array<V, Height>, Width / L> rows;
  // rows[s][r] holds strip s of row r. With four 32-bit lanes to a register an 8-wide block takes
  // two strips, with eight it takes one.
  for (int s = 0; s < Width / L; ++s)
    for (int r = 0; r < Height; ++r) {
      // Adding half of the divisor before the arithmetic shift rounds to nearest. A row of eight
      // 8s gives (21845 * 64 + 2048) >> 12 = 341.
      const V t = (RowProduct<L, Width>(src.Row(r), kForwardPairs<Width>, s * L) + (1 << (kRowShift - 1))) >> kRowShift;
      rows[s][r] = (t << 16) >> 16;  // kept as its low 16 bits
    }
  for (int s = 0; s < Width / L; ++s)
    for (int k = 0; k < Height; ++k) {
      // The sum starts at the rounding term of the final shift. Eight rows of 341 give (341 *
      // 21845 * 8 + 2^19) >> 20 = 57, the DC of a flat block of 8s.
      V sum = Splat<V>(1 << (kColumnShift - 1));
#pragma GCC unroll 8
      for (int m = 0; m < Height; ++m) sum += rows[s][m] * std::int32_t(kForward<Height>[k][m]);
      Store(dst.Row(k) + s * L, LowHalves(sum >> kColumnShift));
    }
}

template <int Width, int Height>
ZelStatus Transform(const std::int16_t* src, std::int32_t srcStep, std::int16_t* dst, std::int32_t dstStep) {
  if (!src || !dst) return StatusNullPointer;
  Forward<Width, Height>(Plane<const std::int16_t>::Bytes(src, srcStep), Plane<std::int16_t>::Bytes(dst, dstStep));
  return StatusOk;
}

}  // namespace
}  // namespace zel::vc1

ZelStatus zeliTransform8x8Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep) {
  return zel::vc1::Transform<8, 8>(pBlock, blockStep, pBlock, blockStep);
}

ZelStatus zeliTransform8x8Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                          int32_t destStep) {
  return zel::vc1::Transform<8, 8>(pSource, sourceStep, pDest, destStep);
}

// The names give width before height: 8 columns by 4 rows, with shifts of 12 and 19.
ZelStatus zeliTransform8x4Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep) {
  return zel::vc1::Transform<8, 4>(pBlock, blockStep, pBlock, blockStep);
}

ZelStatus zeliTransform8x4Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                          int32_t destStep) {
  return zel::vc1::Transform<8, 4>(pSource, sourceStep, pDest, destStep);
}

// Here the row pass has 4 points and shifts by 11, the column pass 8 points and shifts by 20.
ZelStatus zeliTransform4x8Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep) {
  return zel::vc1::Transform<4, 8>(pBlock, blockStep, pBlock, blockStep);
}

ZelStatus zeliTransform4x8Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                          int32_t destStep) {
  return zel::vc1::Transform<4, 8>(pSource, sourceStep, pDest, destStep);
}

ZelStatus zeliTransform4x4Fwd_VC1_16s_C1IR(int16_t* pBlock, int32_t blockStep) {
  return zel::vc1::Transform<4, 4>(pBlock, blockStep, pBlock, blockStep);
}

ZelStatus zeliTransform4x4Fwd_VC1_16s_C1R(const int16_t* pSource, int32_t sourceStep, int16_t* pDest,
                                          int32_t destStep) {
  return zel::vc1::Transform<4, 4>(pSource, sourceStep, pDest, destStep);
}
