// The word-bitstream reader that every word-stream decoder shares, and the walk of a code table.
//
// A stream is 32-bit words, read as native loads, whose bit 31 comes first. The reader keeps up to 63 bits
// in a 64-bit window, the next bit at the top, and loads a word only when a lookup needs its bits: it never
// reads a word that holds no bit it looks at.
#pragma once

#include <cstdint>
#include <cstring>

namespace zel {

// A bit offset outside 31..0 names no bit of a word: every word-stream decoder refuses it, with StatusBadMode
// after its null tests, before it reads or writes anything.
inline bool IsBitOffset(std::int32_t bitPos) { return std::uint32_t(bitPos) <= 31; }

class WordReader {
 public:
  // `word` holds the next unread bit, at offset `bitPos` (31..0, 31 the most significant).
  WordReader(const std::uint32_t* word, std::int32_t bitPos) : next_(word + 1), count_(bitPos + 1) {
    window_ = std::uint64_t(Word(word)) << (63 - bitPos);
  }

  // The next n bits (1..32), the first bit most significant; they stay unread.
  std::uint32_t Peek(int n) {
    if (count_ < n) {
      window_ |= std::uint64_t(Word(next_++)) << (32 - count_);
      count_ += 32;
    }
    return std::uint32_t(window_ >> (64 - n));
  }

  // Consumes n bits, no more than the last Peek looked at.
  void Skip(int n) {
    window_ <<= n;
    count_ -= n;
  }

  // The number of zero bits before the next one bit, looking no further than limit + 1 bits: limit + 1 when
  // they are all zero. Loads a word only while every bit so far is zero.
  int LeadingZeros(int limit) {
    for (;;) {
      if (window_) {
        const int zeros = __builtin_clzll(window_);
        if (zeros < count_) return zeros <= limit ? zeros : limit + 1;
      }
      if (count_ > limit || count_ > 32) return limit + 1;
      window_ |= std::uint64_t(Word(next_++)) << (32 - count_);
      count_ += 32;
    }
  }

  std::uint32_t Read(int n) {
    const std::uint32_t bits = Peek(n);
    Skip(n);
    return bits;
  }

  // The position of the next unread bit, as the caller's word pointer and offset.
  const std::uint32_t* Position() const { return next_ - (count_ + 31) / 32; }
  std::int32_t BitPos() const { return (count_ + 31) % 32; }

  void Store(const std::uint32_t** ppStream, std::int32_t* pBitPos) const {
    *ppStream = Position();
    *pBitPos = BitPos();
  }

 private:
  static std::uint32_t Word(const std::uint32_t* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }

  const std::uint32_t* next_;  // the first word not yet in the window
  std::uint64_t window_;       // the next count_ bits, at the top
  int count_;
};

// Code tables (the generic VlcTable layout): a sub-table is a header word b and 2^b entries indexed by the
// next b bits. An entry with bit 7 set links to the sub-table at word index entry >> 8; any other entry is a
// leaf whose low byte g counts the bits looked up beyond the end of its code.
inline constexpr std::uint32_t kVlcLink = 0x80;
inline constexpr std::uint32_t kVlcEmpty = 0x00F0F101;

// Walks `table` from the reader's position and returns the leaf. Consumes every bit of every level looked
// up except the leaf's give-back count (so an empty entry leaves g = 1 looked-up bit unread).
inline std::uint32_t WalkVlc(WordReader& reader, const std::uint32_t* table) {
  std::int32_t at = 0;
  for (;;) {
    const int bits = int(table[at]);
    const std::uint32_t entry = table[at + 1 + std::int32_t(reader.Peek(bits))];
    if (!(entry & kVlcLink)) {
      reader.Skip(bits - int(entry & 0xFF));
      return entry;
    }
    reader.Skip(bits);
    at = std::int32_t(entry) >> 8;
  }
}

}  // namespace zel
