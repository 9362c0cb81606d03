// Bit strings for the coefficient coder tests: hand-written streams and the bits an encoder wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ct {

// The bits of a string of '0' and '1' (other characters ignored), after `offset` leading bits, in whole bytes
// padded with zeros.
inline std::vector<std::uint8_t> Bytes(std::string_view bits, int offset = 0) {
  int n = offset;
  for (char c : bits) n += c == '0' || c == '1';
  std::vector<std::uint8_t> out(std::size_t(n > 0 ? (n + 7) / 8 : 1), 0);
  n = offset;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (c == '1') out[std::size_t(n / 8)] |= std::uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

inline int BitCount(std::string_view bits) {
  int n = 0;
  for (char c : bits) n += c == '0' || c == '1';
  return n;
}

// `count` bits from bit `offset` of p, as '0' and '1'.
inline std::string Bits(const std::uint8_t* p, int offset, int count) {
  std::string s;
  for (int i = offset; i < offset + count; ++i) s += (p[i / 8] >> (7 - i % 8) & 1) ? '1' : '0';
  return s;
}

inline std::string Clean(std::string_view bits) {
  std::string s;
  for (char c : bits)
    if (c == '0' || c == '1') s += c;
  return s;
}

}  // namespace ct
