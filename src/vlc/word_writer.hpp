// The word-bitstream writer that every word-stream encoder shares.
//
// Bits go into 32-bit words, native stores, from bit 31 down. The position is the word being filled and its
// count of free bits (32 for a word with nothing in it yet). The writer gathers bits in a 64-bit window and
// stores a word when it is full and at the end: the word it started in, and a word it entered at a word
// boundary, keep the bits they held (the bits are OR-ed into them); a word that a code runs into is set, its
// bits after the code cleared. A word the position has just reached at a boundary is not touched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zel {

class WordWriter {
 public:
  WordWriter(std::uint32_t* word, std::int32_t freeBits) : word_(word), used_(32 - freeBits) {}

  // Writes the low n bits of v, the highest first; n above 32 writes 32.
  void Put(std::uint32_t n, std::uint32_t v) {
    n = std::min(n, 32u);
    const std::uint64_t bits = n ? std::uint64_t(v) << (64 - n) : 0;
    window_ |= bits >> used_;
    used_ += int(n);
    if (used_ >= 32) {
      StoreWord();
      ++word_;
      window_ <<= 32;
      used_ -= 32;
      keep_ = used_ == 0 ? ~0u : 0;
    }
  }

  // Stores the part-filled word and hands back the position.
  void Finish(std::uint32_t** ppStream, std::int32_t* pFreeBits) {
    if (used_) StoreWord();
    *ppStream = word_;
    *pFreeBits = 32 - used_;
  }

 private:
  void StoreWord() {
    std::uint32_t held;
    std::memcpy(&held, word_, sizeof held);
    const std::uint32_t w = std::uint32_t(window_ >> 32) | (held & keep_);
    std::memcpy(word_, &w, sizeof w);
  }

  std::uint32_t* word_;
  std::uint64_t window_ = 0;  // the current word's new bits at the top, then any that run past it
  int used_;                  // bits of the current word written, by this writer or before it
  std::uint32_t keep_ = ~0u;  // the current word's earlier bits survive unless a code ran into it
};

}  // namespace zel
