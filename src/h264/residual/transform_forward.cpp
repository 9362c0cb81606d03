#include <zelvc/h264_residual.h>

#include <cstddef>

#include "h264/residual/quant_forward.hpp"
#include "h264/residual/transform_forward.hpp"

namespace zel::h264 {
namespace {

// The forward 8x8 transform into 16-bit (the low 16 bits) or 32-bit coefficients. All 64 inputs are read
// before the first output is written, so dst may be src. Each form has one export, which holds it inlined.
template <class Coeff>
[[gnu::always_inline]] inline void TransformFwd8x8(const std::int16_t* src, Coeff* dst) {
  ForwardTransform8x8(
      src,
      [dst](int u, simd::Vec<std::int16_t, 8> row) {
        if constexpr (sizeof(Coeff) == 2) {
          simd::Store(dst + 8 * u, row);
        } else {
          simd::Store(dst + 8 * u, simd::Widen<std::int32_t>(simd::LowerHalf(row)));
          simd::Store(dst + 8 * u + 4, simd::Widen<std::int32_t>(simd::UpperHalf(row)));
        }
      },
      [dst](int u, simd::Vec<std::int32_t, 4> left, simd::Vec<std::int32_t, 4> right) {
        if constexpr (sizeof(Coeff) == 2) {
          simd::Store(dst + 8 * u, Narrow<std::int16_t>(left));
          simd::Store(dst + 8 * u + 4, Narrow<std::int16_t>(right));
        } else {
          simd::Store(dst + 8 * u, left);
          simd::Store(dst + 8 * u + 4, right);
        }
      });
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliTransformFwdLuma8x8_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst) {
  if (!pSrc || !pDst) return StatusNullPointer;
  zel::h264::TransformFwd8x8(pSrc, pDst);
  return StatusOk;
}

ZelStatus zeliTransformFwdLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst) {
  if (!pSrc || !pDst) return StatusNullPointer;
  zel::h264::TransformFwd8x8(pSrc, pDst);
  return StatusOk;
}

// The kernel reads every input before it writes, so the in-place form is the out-of-place one.
ZelStatus zeliTransformLuma8x8Fwd_H264_16s_C1I(int16_t* pSrcDst) {
  return zeliTransformFwdLuma8x8_H264_16s_C1(pSrcDst, pSrcDst);
}

ZelStatus zeliTransformPrediction_H264_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst) {
  if (!pSrc || !pDst) return StatusNullPointer;
  using namespace zel;
  h264::Rows4<simd::Vec<std::int16_t, 4>> rows;
  for (int r = 0; r < 4; ++r)
    rows[r] =
        simd::BitCast<std::int16_t>(simd::Widen<std::uint16_t>(simd::Load<4>(pSrc + r * std::ptrdiff_t(srcStep))));
  h264::ForwardTransform4x4(rows);
  for (int r = 0; r < 4; ++r) simd::Store(pDst + 4 * r, rows[r]);
  return StatusOk;
}
