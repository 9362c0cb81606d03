// Bit strings for the stream tests: codes are written as text ("0101"), the way the standards print them, and
// packed into 32-bit words first bit first, the layout every word reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/guarded.hpp"

namespace zt {

struct BitString {
  std::string text;
  void Put(const std::string& code) { text += code; }
  // The low n bits of value, most significant first.
  void Put(std::uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) text += (value >> i & 1) ? '1' : '0';
  }
};

// Zeroes words[0..count) and packs bits into them from bit startBit on, bit 0 of the string at bit 31 of a word.
inline void PackWords(const std::string& bits, std::size_t startBit, std::uint32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) words[i] = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const std::size_t bit = startBit + i;
    if (bits[i] == '1') words[bit / 32] |= 1u << (31 - bit % 32);
  }
}

// A bit string packed into a guarded buffer of exactly `count` words from bit startBit on, and the reader
// position as a count of bits read.
struct WordStream {
  WordStream(const std::string& bits, std::size_t startBit, std::size_t count) : words(count) {
    PackWords(bits, startBit, words.data(), count);
  }
  std::size_t Consumed(const std::uint32_t* word, std::int32_t bitPos) const {
    return std::size_t(word - words.data()) * 32 + std::size_t(31 - bitPos);
  }
  Guarded<std::uint32_t> words;
};

}  // namespace zt
