// The writer of byte bitstreams. It keeps the used bits of the current byte, writes every bit after them and
// completes its last byte with zeros; no byte after that one is read or written.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zel::mpeg4 {

class ByteWriter {
 public:
  ByteWriter(std::uint8_t* stream, int offset) : out_(stream), pending_(offset) {
    if (offset) window_ = std::uint64_t(stream[0] >> (8 - offset)) << (64 - offset);
  }

  // Appends the low `length` bits of `bits` (length 1..32), the most significant first.
  void Put(std::uint32_t bits, int length) {
    if (pending_ + length > 64) Flush4();
    window_ |= std::uint64_t(bits & (~0u >> (32 - length))) << (64 - pending_ - length);
    pending_ += length;
  }

  // Stores every pending byte, the last completed with zeros, and leaves the position after the last bit.
  void Finish(std::uint8_t** ppStream, std::int32_t* pBitPos) {
    if (pending_ >= 32) Flush4();
    const int bytes = (pending_ + 7) >> 3;
    std::uint64_t big = window_;
    if constexpr (std::endian::native == std::endian::little) big = __builtin_bswap64(big);
    std::uint8_t staged[8];
    std::memcpy(staged, &big, 8);
    std::memcpy(out_, staged, std::size_t(bytes));
    *ppStream = out_ + (pending_ >> 3);
    *pBitPos = pending_ & 7;
  }

 private:
  void Flush4() {
    std::uint32_t top = std::uint32_t(window_ >> 32);
    if constexpr (std::endian::native == std::endian::little) top = __builtin_bswap32(top);
    std::memcpy(out_, &top, 4);
    out_ += 4;
    window_ <<= 32;
    pending_ -= 32;
  }

  std::uint8_t* out_;
  std::uint64_t window_ = 0;  // the pending bits, the first most significant
  int pending_;
};

}  // namespace zel::mpeg4
