// Readers of byte bitstreams: bytes in increasing address order, each most significant bit first. A position is
// a byte pointer and the number of bits of that byte already used (0..7).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zel::mpeg4 {

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// Reads forward. The window holds the bits from the position on, the next one most significant; it is refilled
// from the 4 bytes at the byte that holds the next bit, so no load reaches more than 4 bytes past the byte that
// holds the last bit consumed, and the first load covers the 4 bytes at the starting pointer.
class ByteReader {
 public:
  static constexpr int kMaxPeek = 25;  // the fewest bits a refill holds

  ByteReader(const std::uint8_t* stream, int offset) : stream_(stream), position_(std::uint32_t(offset)) { Refill(); }

  // The next n bits (1..25), the first most significant.
  std::uint32_t Peek(int n) {
    if (available_ < n) Refill();
    return std::uint32_t(window_ >> (64 - n));
  }
  void Skip(int n) {
    window_ <<= n;
    available_ -= n;
    position_ += std::uint32_t(n);
  }
  std::uint32_t Read(int n) {
    const std::uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

  const std::uint8_t* Pointer() const { return stream_ + (position_ >> 3); }
  int Offset() const { return int(position_ & 7); }
  void Save(const std::uint8_t** ppStream, std::int32_t* pBitPos) const {
    *ppStream = Pointer();
    *pBitPos = Offset();
  }

 private:
  void Refill() {
    window_ = std::uint64_t(LoadBigEndian32(Pointer())) << (32 + Offset());
    available_ = 32 - Offset();
  }

  const std::uint8_t* stream_;
  std::uint32_t position_;  // bits from stream_
  std::uint64_t window_;
  int available_;
};

// Reads backward, towards lower addresses: the position names the next bit to read, the last bit of the data
// still to read. The window holds the bits up to the position, that bit least significant, so that n bits read
// form the number they form in the stream. It is refilled from the 4 bytes that end with the byte that holds
// the next bit.
class BackwardByteReader {
 public:
  static constexpr int kMaxPeek = 25;

  BackwardByteReader(const std::uint8_t* stream, int offset) : stream_(stream), position_(offset) { Refill(); }

  // The n bits that end at the position (1..25), the one at the position least significant.
  std::uint32_t Peek(int n) {
    if (available_ < n) Refill();
    return window_ & ((1u << n) - 1);
  }
  void Skip(int n) {
    window_ >>= n;
    available_ -= n;
    position_ -= n;
  }
  std::uint32_t Read(int n) {
    const std::uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

  void Save(const std::uint8_t** ppStream, std::int32_t* pBitPos) const {
    *ppStream = stream_ + (position_ >> 3);
    *pBitPos = position_ & 7;
  }

 private:
  void Refill() {
    const int offset = position_ & 7;
    window_ = LoadBigEndian32(stream_ + (position_ >> 3) - 3) >> (7 - offset);
    available_ = 25 + offset;
  }

  const std::uint8_t* stream_;
  std::int32_t position_;  // bits from stream_; negative once the reader passes below it
  std::uint32_t window_;
  int available_;
};

}  // namespace zel::mpeg4
