// Shared pieces of the fuzz targets: a reader that turns the fuzz input into arguments, and stream buffers
// that end at a guard page exactly where an operation's documented reach ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "support/guarded.hpp"

namespace fz {

// Takes arguments from the front of the input; once it runs dry every value is 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
  std::uint16_t U16() { return std::uint16_t(Byte() | Byte() << 8); }
  std::uint32_t U32() { return std::uint32_t(U16()) | std::uint32_t(U16()) << 16; }
  // Uniform enough in low..high, both included.
  std::int32_t Range(std::int32_t low, std::int32_t high) {
    const std::uint32_t span = std::uint32_t(high) - std::uint32_t(low) + 1;
    return std::int32_t(std::uint32_t(low) + (span == 0 ? U32() : U32() % span));
  }
  // Mostly in low..high, now and then any 32-bit value, so that range checks are reached too.
  std::int32_t Mode(std::int32_t low, std::int32_t high) {
    return Byte() < 240 ? Range(low, high) : std::int32_t(U32());
  }
  bool Flag() { return Byte() & 1; }
  std::int16_t Sample16() { return std::int16_t(U16()); }

  // What is left: the stream.
  const std::uint8_t* Rest() const { return data_ + used_; }
  std::size_t RestSize() const { return size_ - used_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// A plane of w x h samples (at least 1 x 1) with a fuzzed step of either sign and guard side, its samples
// from the input unless `fill` is false.
inline std::unique_ptr<zt::GuardedPlane<std::uint8_t>> FuzzedPlane(Input& in, int w, int h, bool fill = true) {
  std::int32_t step = std::max(w, 1) + in.Byte() % 4;
  if (in.Flag()) step = -step;
  auto p = std::make_unique<zt::GuardedPlane<std::uint8_t>>(std::max(w, 1), std::max(h, 1), step,
                                                            in.Flag() ? zt::Guard::Before : zt::Guard::After);
  if (fill)
    for (int y = 0; y < std::max(h, 1); ++y)
      for (int x = 0; x < std::max(w, 1); ++x) p->Set(x, y, in.Byte());
  return p;
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// ---- Word bitstreams ----
//
// The stream bytes as words whose first byte is the most significant one, `count` words, zeros after the
// input's end.
inline std::vector<std::uint32_t> Words(const std::uint8_t* bytes, std::size_t size, std::size_t count) {
  std::vector<std::uint32_t> words(count, 0);
  for (std::size_t i = 0; i < size && i < 4 * count; ++i) words[i / 4] |= std::uint32_t(bytes[i]) << (24 - 8 * (i % 4));
  return words;
}

// For CheckWords: the decoder reads the words of the bits it takes and the word of the next unread bit.
constexpr std::ptrdiff_t kThroughNextBit = 1000;

struct WordEnd {
  std::int32_t status;
  std::ptrdiff_t word;  // words moved on
  std::int32_t bitPos;
};

// Calls decode(const uint32_t** ppStream, int32_t* pBitPos) on a buffer of exactly `maxWords` words, the
// whole reach the operation documents, against a guard page. Where it succeeds, calls it again on a buffer
// that ends `after` words past the word holding its last bit (1 for decoders that may read the next word;
// negative: no such bound is documented), so that any read beyond that faults, and checks that both calls
// agree.
template <class Decode>
WordEnd CheckWords(const std::vector<std::uint32_t>& words, std::int32_t bitPos, std::size_t maxWords,
                   std::ptrdiff_t after, Decode decode) {
  WordEnd first{};
  {
    zt::Guarded<std::uint32_t> buffer(maxWords);
    std::copy(words.begin(), words.begin() + std::ptrdiff_t(std::min(maxWords, words.size())), buffer.begin());
    const std::uint32_t* p = buffer.data();
    std::int32_t pos = bitPos;
    first.status = decode(&p, &pos);
    first.word = p - buffer.data();
    first.bitPos = pos;
  }
  if (first.status < 0 || after < 0) return first;
  const std::ptrdiff_t bitsUsed = first.word * 32 + (31 - first.bitPos) - (31 - bitPos);
  if (bitsUsed <= 0) return first;
  const std::ptrdiff_t lastBitWord = first.bitPos == 31 ? first.word - 1 : first.word;
  const std::size_t reach = std::size_t(after == kThroughNextBit ? first.word + 1 : lastBitWord + 1 + after);
  if (reach >= maxWords) return first;
  zt::Guarded<std::uint32_t> tight(reach);
  std::copy(words.begin(), words.begin() + std::ptrdiff_t(std::min(reach, words.size())), tight.begin());
  const std::uint32_t* p = tight.data();
  std::int32_t pos = bitPos;
  const std::int32_t status = decode(&p, &pos);
  if (status != first.status || p - tight.data() != first.word || pos != first.bitPos)
    Fail("word decoder gave another result on the tight buffer");
  return first;
}

// ---- Byte bitstreams ----

struct ByteEnd {
  std::int32_t status;
  std::ptrdiff_t byte;
  std::int32_t bitPos;
};

// As CheckWords for the forward byte readers: `maxBytes` is the documented reach (consumed bytes plus the
// 4 it may read past them); the tight buffer ends 4 bytes past the byte holding the last consumed bit, and
// holds at least the 4 bytes of the first read.
template <class Decode>
ByteEnd CheckBytes(const std::uint8_t* bytes, std::size_t size, std::int32_t bitPos, std::size_t maxBytes,
                   Decode decode) {
  std::vector<std::uint8_t> content(maxBytes, 0);
  std::memcpy(content.data(), bytes, std::min(size, maxBytes));
  ByteEnd first{};
  {
    zt::Guarded<std::uint8_t> buffer(maxBytes);
    std::memcpy(buffer.data(), content.data(), maxBytes);
    const std::uint8_t* p = buffer.data();
    std::int32_t pos = bitPos;
    first.status = decode(&p, &pos);
    first.byte = p - buffer.data();
    first.bitPos = pos;
  }
  if (first.status < 0) return first;
  const std::ptrdiff_t lastBitByte = first.bitPos == 0 ? first.byte - 1 : first.byte;
  const std::size_t reach = std::max<std::size_t>(4, std::size_t(std::max<std::ptrdiff_t>(lastBitByte, 0)) + 1 + 4);
  if (reach >= maxBytes) return first;  // the first call had no more than the documented reach
  zt::Guarded<std::uint8_t> tight(reach);
  std::memcpy(tight.data(), content.data(), reach);
  const std::uint8_t* p = tight.data();
  std::int32_t pos = bitPos;
  const std::int32_t status = decode(&p, &pos);
  if (status != first.status || p - tight.data() != first.byte || pos != first.bitPos)
    Fail("byte decoder gave another result on the tight buffer");
  return first;
}

}  // namespace fz
