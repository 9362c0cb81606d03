#include <zelvc/h264_residual.h>

#include <bit>

#include "vlc/word_reader.hpp"

namespace zel::h264 {
namespace {

// One ue(v) or se(v) code (H.264 9.1): lz zeros, a 1 and lz information bits, lz at most 31. Stores the
// mapped value in Result's width; 32 zero bits are no code and leave everything as it was.
template <class Result>
ZelStatus ReadExpGolomb(const std::uint32_t** ppStream, std::int32_t* pBitPos, Result* pDst, bool isSigned) {
  WordReader reader(*ppStream, *pBitPos);
  const std::uint32_t ahead = reader.Peek(32);
  if (ahead == 0) return StatusBadCode;
  const int zeros = std::countl_zero(ahead);
  reader.Skip(zeros);
  const std::uint32_t codeNum = reader.Read(zeros + 1) - 1;  // 2^lz - 1 + info
  std::uint32_t value = codeNum;
  if (isSigned) value = codeNum & 1 ? (codeNum + 1) >> 1 : 0u - (codeNum >> 1);
  *pDst = Result(value);
  reader.Store(ppStream, pBitPos);
  return StatusOk;
}

template <class Result>
ZelStatus DecodeExpGolomb(const std::uint32_t** ppStream, std::int32_t* pBitPos, Result* pDst, bool isSigned) {
  if (!ppStream || !pBitPos || !pDst || !*ppStream) return StatusNullPointer;
  if (std::uint32_t(*pBitPos) > 31) return StatusBadMode;
  return ReadExpGolomb(ppStream, pBitPos, pDst, isSigned);
}

}  // namespace
}  // namespace zel::h264

ZelStatus zeliDecodeExpGolombOne_H264_1u16s(const uint32_t** ppStream, int32_t* pBitPos, int16_t* pDst,
                                            uint8_t isSigned) {
  return zel::h264::DecodeExpGolomb(ppStream, pBitPos, pDst, isSigned != 0);
}

ZelStatus zeliDecodeExpGolombOne_H264_1u32s(const uint32_t** ppStream, int32_t* pBitPos, int32_t* pDst,
                                            int32_t isSigned) {
  return zel::h264::DecodeExpGolomb(ppStream, pBitPos, pDst, isSigned != 0);
}
