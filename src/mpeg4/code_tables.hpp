// The coefficient code tables of H.261, H.263 and MPEG-4 Part 2, each written once as its standard prints it
// (code words without the sign bit that follows every coefficient code). The decoding lookups, the encoding
// lookups and the LMAX and RMAX limits are derived from these rows at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zel::mpeg4 {

// One row of a table: a run of zero coefficients, the level that follows it and whether that
// coefficient ends the block. The level is a magnitude from 1 up, as its sign is a separate bit
// after the code word.
struct Tcoef {
  std::uint8_t last, run, level;
  std::string_view code;
};

// A row without a last flag, for a table whose blocks end with a code of their own,
// kH261EndOfBlock, instead of with a last coefficient.
struct RunLevel {
  std::uint8_t run, level;
  std::string_view code;
};

// The value part of a row, kept apart from its code word so that one word can carry two values and
// so that MakeEncoder can take rows from every table in one form.
struct TcoefValue {
  std::uint8_t last, run, level;
};

// The block kind picks the value and the code word stays the same: "0001" is run 1 level 1 in an
// intra block and run 0 level 2 in an inter block.
struct ReversibleTcoef {
  TcoefValue intra, inter;
  std::string_view code;
};

// clang-format off
// ITU-T H.263 Table 16, TCOEF; also ISO/IEC 14496-2 Table B-17, the MPEG-4 inter TCOEF.
inline constexpr Tcoef kInterTcoef[] = {
    {0,  0,  1, "10"}, {0,  0,  2, "1111"}, {0,  0,  3, "010101"}, {0,  0,  4, "0010111"},
    {0,  0,  5, "00011111"}, {0,  0,  6, "000100101"}, {0,  0,  7, "000100100"}, {0,  0,  8, "0000100001"},
    {0,  0,  9, "0000100000"}, {0,  0, 10, "00000000111"}, {0,  0, 11, "00000000110"}, {0,  0, 12, "00000100000"},
    {0,  1,  1, "110"}, {0,  1,  2, "010100"}, {0,  1,  3, "00011110"}, {0,  1,  4, "0000001111"},
    {0,  1,  5, "00000100001"}, {0,  1,  6, "000001010000"},
    {0,  2,  1, "1110"}, {0,  2,  2, "00011101"}, {0,  2,  3, "0000001110"}, {0,  2,  4, "000001010001"},
    {0,  3,  1, "01101"}, {0,  3,  2, "000100011"}, {0,  3,  3, "0000001101"},
    {0,  4,  1, "01100"}, {0,  4,  2, "000100010"}, {0,  4,  3, "000001010010"},
    {0,  5,  1, "01011"}, {0,  5,  2, "0000001100"}, {0,  5,  3, "000001010011"},
    {0,  6,  1, "010011"}, {0,  6,  2, "0000001011"}, {0,  6,  3, "000001010100"},
    {0,  7,  1, "010010"}, {0,  7,  2, "0000001010"},
    {0,  8,  1, "010001"}, {0,  8,  2, "0000001001"},
    {0,  9,  1, "010000"}, {0,  9,  2, "0000001000"},
    {0, 10,  1, "0010110"}, {0, 10,  2, "000001010101"},
    {0, 11,  1, "0010101"},
    {0, 12,  1, "0010100"},
    {0, 13,  1, "00011100"},
    {0, 14,  1, "00011011"},
    {0, 15,  1, "000100001"},
    {0, 16,  1, "000100000"},
    {0, 17,  1, "000011111"},
    {0, 18,  1, "000011110"},
    {0, 19,  1, "000011101"},
    {0, 20,  1, "000011100"},
    {0, 21,  1, "000011011"},
    {0, 22,  1, "000011010"},
    {0, 23,  1, "00000100010"},
    {0, 24,  1, "00000100011"},
    {0, 25,  1, "000001010110"},
    {0, 26,  1, "000001010111"},
    {1,  0,  1, "0111"}, {1,  0,  2, "000011001"}, {1,  0,  3, "00000000101"},
    {1,  1,  1, "001111"}, {1,  1,  2, "00000000100"},
    {1,  2,  1, "001110"},
    {1,  3,  1, "001101"},
    {1,  4,  1, "001100"},
    {1,  5,  1, "0010011"},
    {1,  6,  1, "0010010"},
    {1,  7,  1, "0010001"},
    {1,  8,  1, "0010000"},
    {1,  9,  1, "00011010"},
    {1, 10,  1, "00011001"},
    {1, 11,  1, "00011000"},
    {1, 12,  1, "00010111"},
    {1, 13,  1, "00010110"},
    {1, 14,  1, "00010101"},
    {1, 15,  1, "00010100"},
    {1, 16,  1, "00010011"},
    {1, 17,  1, "000011000"},
    {1, 18,  1, "000010111"},
    {1, 19,  1, "000010110"},
    {1, 20,  1, "000010101"},
    {1, 21,  1, "000010100"},
    {1, 22,  1, "000010011"},
    {1, 23,  1, "000010010"},
    {1, 24,  1, "000010001"},
    {1, 25,  1, "0000000111"},
    {1, 26,  1, "0000000110"},
    {1, 27,  1, "0000000101"},
    {1, 28,  1, "0000000100"},
    {1, 29,  1, "00000100100"},
    {1, 30,  1, "00000100101"},
    {1, 31,  1, "00000100110"},
    {1, 32,  1, "00000100111"},
    {1, 33,  1, "000001011000"},
    {1, 34,  1, "000001011001"},
    {1, 35,  1, "000001011010"},
    {1, 36,  1, "000001011011"},
    {1, 37,  1, "000001011100"},
    {1, 38,  1, "000001011101"},
    {1, 39,  1, "000001011110"},
    {1, 40,  1, "000001011111"},
};

// ISO/IEC 14496-2 Table B-16, intra TCOEF.
inline constexpr Tcoef kMpeg4IntraTcoef[] = {
    {0,  0,  1, "10"}, {0,  0,  2, "110"}, {0,  0,  3, "1111"}, {0,  0,  4, "01101"},
    {0,  0,  5, "01100"}, {0,  0,  6, "010101"}, {0,  0,  7, "010011"}, {0,  0,  8, "010010"},
    {0,  0,  9, "0010111"}, {0,  0, 10, "00011111"}, {0,  0, 11, "00011110"}, {0,  0, 12, "00011101"},
    {0,  0, 13, "000100101"}, {0,  0, 14, "000100100"}, {0,  0, 15, "000100011"}, {0,  0, 16, "000100001"},
    {0,  0, 17, "0000100001"}, {0,  0, 18, "0000100000"}, {0,  0, 19, "0000001111"}, {0,  0, 20, "0000001110"},
    {0,  0, 21, "00000000111"}, {0,  0, 22, "00000000110"}, {0,  0, 23, "00000100000"}, {0,  0, 24, "00000100001"},
    {0,  0, 25, "000001010000"}, {0,  0, 26, "000001010001"}, {0,  0, 27, "000001010010"},
    {0,  1,  1, "1110"}, {0,  1,  2, "010100"}, {0,  1,  3, "0010110"}, {0,  1,  4, "00011100"},
    {0,  1,  5, "000100000"}, {0,  1,  6, "000011111"}, {0,  1,  7, "0000001101"}, {0,  1,  8, "00000100010"},
    {0,  1,  9, "000001010011"}, {0,  1, 10, "000001010101"},
    {0,  2,  1, "01011"}, {0,  2,  2, "0010101"}, {0,  2,  3, "000011110"}, {0,  2,  4, "0000001100"},
    {0,  2,  5, "000001010110"},
    {0,  3,  1, "010001"}, {0,  3,  2, "00011011"}, {0,  3,  3, "000011101"}, {0,  3,  4, "0000001011"},
    {0,  4,  1, "010000"}, {0,  4,  2, "000100010"}, {0,  4,  3, "0000001010"},
    {0,  5,  1, "001101"}, {0,  5,  2, "000011100"}, {0,  5,  3, "0000001000"},
    {0,  6,  1, "0010010"}, {0,  6,  2, "000011011"}, {0,  6,  3, "000001010100"},
    {0,  7,  1, "0010100"}, {0,  7,  2, "000011010"}, {0,  7,  3, "000001010111"},
    {0,  8,  1, "00011001"}, {0,  8,  2, "0000001001"},
    {0,  9,  1, "00011000"}, {0,  9,  2, "00000100011"},
    {0, 10,  1, "00010111"},
    {0, 11,  1, "000011001"},
    {0, 12,  1, "000011000"},
    {0, 13,  1, "0000000111"},
    {0, 14,  1, "000001011000"},
    {1,  0,  1, "0111"}, {1,  0,  2, "001100"}, {1,  0,  3, "00010110"}, {1,  0,  4, "000010111"},
    {1,  0,  5, "0000000110"}, {1,  0,  6, "00000000101"}, {1,  0,  7, "00000000100"}, {1,  0,  8, "000001011001"},
    {1,  1,  1, "001111"}, {1,  1,  2, "000010110"}, {1,  1,  3, "0000000101"},
    {1,  2,  1, "001110"}, {1,  2,  2, "0000000100"},
    {1,  3,  1, "0010001"}, {1,  3,  2, "00000100100"},
    {1,  4,  1, "0010000"}, {1,  4,  2, "00000100101"},
    {1,  5,  1, "0010011"}, {1,  5,  2, "000001011010"},
    {1,  6,  1, "00010101"}, {1,  6,  2, "000001011011"},
    {1,  7,  1, "00010100"},
    {1,  8,  1, "00010011"},
    {1,  9,  1, "00011010"},
    {1, 10,  1, "000010101"},
    {1, 11,  1, "000010100"},
    {1, 12,  1, "000010011"},
    {1, 13,  1, "000010010"},
    {1, 14,  1, "000010001"},
    {1, 15,  1, "00000100110"},
    {1, 16,  1, "00000100111"},
    {1, 17,  1, "000001011100"},
    {1, 18,  1, "000001011101"},
    {1, 19,  1, "000001011110"},
    {1, 20,  1, "000001011111"},
};

// ITU-T H.263 Annex I Table I.2, the advanced intra TCOEF: the code words of Table 16 with other values.
inline constexpr Tcoef kAdvancedIntraTcoef[] = {
    {0,  0,  1, "10"}, {0,  0,  2, "110"}, {0,  0,  3, "1110"}, {0,  0,  4, "01100"},
    {0,  0,  5, "01101"}, {0,  0,  6, "010000"}, {0,  0,  7, "010001"}, {0,  0,  8, "010010"},
    {0,  0,  9, "0010110"}, {0,  0, 10, "00011011"}, {0,  0, 11, "000100000"}, {0,  0, 12, "000100001"},
    {0,  0, 13, "000011010"}, {0,  0, 14, "000011011"}, {0,  0, 15, "000011100"}, {0,  0, 16, "000011101"},
    {0,  0, 17, "000011110"}, {0,  0, 18, "000011111"}, {0,  0, 19, "00000100011"}, {0,  0, 20, "00000100010"},
    {0,  0, 21, "000001010111"}, {0,  0, 22, "000001010110"}, {0,  0, 23, "000001010101"}, {0,  0, 24, "000001010100"},
    {0,  0, 25, "000001010011"},
    {0,  1,  1, "1111"}, {0,  1,  2, "010100"}, {0,  1,  3, "0010100"}, {0,  1,  4, "00011110"},
    {0,  1,  5, "0000001111"}, {0,  1,  6, "00000100001"}, {0,  1,  7, "000001010000"},
    {0,  2,  1, "01011"}, {0,  2,  2, "0010101"}, {0,  2,  3, "0000001110"}, {0,  2,  4, "0000001001"},
    {0,  3,  1, "010101"}, {0,  3,  2, "00011101"}, {0,  3,  3, "0000001101"}, {0,  3,  4, "000001010001"},
    {0,  4,  1, "010011"}, {0,  4,  2, "000100011"}, {0,  4,  3, "00000000111"},
    {0,  5,  1, "0010111"}, {0,  5,  2, "000100010"}, {0,  5,  3, "000001010010"},
    {0,  6,  1, "00011100"}, {0,  6,  2, "0000001100"},
    {0,  7,  1, "00011111"}, {0,  7,  2, "0000001011"},
    {0,  8,  1, "000100101"}, {0,  8,  2, "0000001010"},
    {0,  9,  1, "000100100"}, {0,  9,  2, "00000000110"},
    {0, 10,  1, "0000100001"},
    {0, 11,  1, "0000100000"},
    {0, 12,  1, "0000001000"},
    {0, 13,  1, "00000100000"},
    {1,  0,  1, "0111"}, {1,  0,  2, "001100"}, {1,  0,  3, "0010000"}, {1,  0,  4, "00010011"},
    {1,  0,  5, "000010001"}, {1,  0,  6, "000010010"}, {1,  0,  7, "0000000100"}, {1,  0,  8, "00000100111"},
    {1,  0,  9, "00000100110"}, {1,  0, 10, "000001011111"},
    {1,  1,  1, "001111"}, {1,  1,  2, "000010011"}, {1,  1,  3, "0000000101"}, {1,  1,  4, "00000100101"},
    {1,  2,  1, "001110"}, {1,  2,  2, "000010100"}, {1,  2,  3, "00000100100"},
    {1,  3,  1, "001101"}, {1,  3,  2, "0000000110"}, {1,  3,  3, "000001011110"},
    {1,  4,  1, "0010001"}, {1,  4,  2, "0000000111"},
    {1,  5,  1, "0010011"}, {1,  5,  2, "000001011101"},
    {1,  6,  1, "0010010"}, {1,  6,  2, "000001011100"},
    {1,  7,  1, "00010100"}, {1,  7,  2, "000001011011"},
    {1,  8,  1, "00010101"},
    {1,  9,  1, "00011010"},
    {1, 10,  1, "00011001"},
    {1, 11,  1, "00011000"},
    {1, 12,  1, "00010111"},
    {1, 13,  1, "00010110"},
    {1, 14,  1, "000011001"},
    {1, 15,  1, "000010101"},
    {1, 16,  1, "000010110"},
    {1, 17,  1, "000011000"},
    {1, 18,  1, "000010111"},
    {1, 19,  1, "00000000100"},
    {1, 20,  1, "00000000101"},
    {1, 21,  1, "000001011000"},
    {1, 22,  1, "000001011001"},
    {1, 23,  1, "000001011010"},
};

// ITU-T H.261 Table 5, TCOEFF. As the first code of an inter block, run 0 level 1 is "1" in place of "11".
inline constexpr RunLevel kH261Tcoeff[] = {
    { 0,  1, "11"}, { 0,  2, "0100"}, { 0,  3, "00101"}, { 0,  4, "0000110"},
    { 0,  5, "00100110"}, { 0,  6, "00100001"}, { 0,  7, "0000001010"}, { 0,  8, "000000011101"},
    { 0,  9, "000000011000"}, { 0, 10, "000000010011"}, { 0, 11, "000000010000"}, { 0, 12, "0000000011010"},
    { 0, 13, "0000000011001"}, { 0, 14, "0000000011000"}, { 0, 15, "0000000010111"},
    { 1,  1, "011"}, { 1,  2, "000110"}, { 1,  3, "00100101"}, { 1,  4, "0000001100"},
    { 1,  5, "000000011011"}, { 1,  6, "0000000010110"}, { 1,  7, "0000000010101"},
    { 2,  1, "0101"}, { 2,  2, "0000100"}, { 2,  3, "0000001011"}, { 2,  4, "000000010100"},
    { 2,  5, "0000000010100"},
    { 3,  1, "00111"}, { 3,  2, "00100100"}, { 3,  3, "000000011100"}, { 3,  4, "0000000010011"},
    { 4,  1, "00110"}, { 4,  2, "0000001111"}, { 4,  3, "000000010010"},
    { 5,  1, "000111"}, { 5,  2, "0000001001"}, { 5,  3, "0000000010010"},
    { 6,  1, "000101"}, { 6,  2, "000000011110"},
    { 7,  1, "000100"}, { 7,  2, "000000010101"},
    { 8,  1, "0000111"}, { 8,  2, "000000010001"},
    { 9,  1, "0000101"}, { 9,  2, "0000000010001"},
    {10,  1, "00100111"}, {10,  2, "0000000010000"},
    {11,  1, "00100011"},
    {12,  1, "00100010"},
    {13,  1, "00100000"},
    {14,  1, "0000001110"},
    {15,  1, "0000001101"},
    {16,  1, "0000001000"},
    {17,  1, "000000011111"},
    {18,  1, "000000011010"},
    {19,  1, "000000011001"},
    {20,  1, "000000010111"},
    {21,  1, "000000010110"},
    {22,  1, "0000000011111"},
    {23,  1, "0000000011110"},
    {24,  1, "0000000011101"},
    {25,  1, "0000000011100"},
    {26,  1, "0000000011011"},
};

// ISO/IEC 14496-2 Table B-23, reversible codes: one code word, an intra and an inter value.
inline constexpr ReversibleTcoef kReversibleTcoef[] = {
    {{0,  0,  1}, {0,  0,  1}, "110"},
    {{0,  0,  2}, {0,  1,  1}, "111"},
    {{0,  0,  3}, {0,  2,  1}, "1010"},
    {{0,  0,  4}, {0,  5,  1}, "01001"},
    {{0,  0,  5}, {0,  7,  1}, "010100"},
    {{0,  0,  6}, {0,  8,  1}, "010101"},
    {{0,  0,  7}, {0, 11,  1}, "0110100"},
    {{0,  0,  8}, {0, 13,  1}, "01110100"},
    {{0,  0,  9}, {0, 14,  1}, "01110101"},
    {{0,  0, 10}, {0, 16,  1}, "011011101"},
    {{0,  0, 11}, {0, 17,  1}, "011101100"},
    {{0,  0, 12}, {0, 18,  1}, "0111101100"},
    {{0,  0, 13}, {0, 19,  1}, "0111101101"},
    {{0,  0, 14}, {0, 20,  1}, "0111110100"},
    {{0,  0, 15}, {0, 24,  1}, "01111101100"},
    {{0,  0, 16}, {0, 25,  1}, "01111101101"},
    {{0,  0, 17}, {0, 26,  1}, "01111110100"},
    {{0,  0, 18}, {0, 27,  1}, "011101111101"},
    {{0,  0, 19}, {0, 28,  1}, "011110111100"},
    {{0,  0, 20}, {0, 31,  1}, "0111110111101"},
    {{0,  0, 21}, {0, 32,  1}, "0111111011100"},
    {{0,  0, 22}, {0, 29,  1}, "011110111101"},
    {{0,  0, 23}, {0, 33,  1}, "0111111011101"},
    {{0,  0, 24}, {0, 34,  1}, "01111110111101"},
    {{0,  0, 25}, {0, 35,  1}, "01111111011100"},
    {{0,  0, 26}, {0, 36,  1}, "01111111011101"},
    {{0,  0, 27}, {0,  0, 19}, "001111111111100"},
    {{0,  1,  1}, {0,  0,  2}, "0001"},
    {{0,  1,  2}, {0,  4,  1}, "01000"},
    {{0,  1,  3}, {0, 10,  1}, "0101101"},
    {{0,  1,  4}, {0,  4,  2}, "01101100"},
    {{0,  1,  5}, {0, 12,  1}, "01101101"},
    {{0,  1,  6}, {0, 15,  1}, "011011100"},
    {{0,  1,  7}, {0,  9,  2}, "0111011101"},
    {{0,  1,  8}, {0, 22,  1}, "01111011100"},
    {{0,  1,  9}, {0, 23,  1}, "01111011101"},
    {{0,  1, 10}, {0, 11,  2}, "011101111100"},
    {{0,  1, 11}, {0, 30,  1}, "0111110111100"},
    {{0,  1, 12}, {0, 15,  2}, "01111101111101"},
    {{0,  1, 13}, {0, 16,  2}, "01111110111100"},
    {{0,  2,  1}, {0,  0,  3}, "00100"},
    {{0,  2,  2}, {0,  9,  1}, "0101100"},
    {{0,  2,  3}, {0,  2,  3}, "010111100"},
    {{0,  2,  4}, {0,  8,  2}, "0111011100"},
    {{0,  2,  5}, {0, 10,  2}, "01110111100"},
    {{0,  2,  6}, {0, 21,  1}, "01110111101"},
    {{0,  2,  7}, {0,  5,  4}, "0111011111101"},
    {{0,  2,  8}, {0,  8,  3}, "0111101111100"},
    {{0,  2,  9}, {0, 12,  2}, "0111101111101"},
    {{0,  2, 10}, {0, 13,  2}, "01111011111101"},
    {{0,  2, 11}, {0, 14,  2}, "01111101111100"},
    {{0,  3,  1}, {0,  3,  1}, "00101"},
    {{0,  3,  2}, {0,  1,  3}, "01011100"},
    {{0,  3,  3}, {0,  5,  2}, "010111101"},
    {{0,  3,  4}, {0,  5,  3}, "01101111101"},
    {{0,  3,  5}, {0,  6,  3}, "011011111100"},
    {{0,  3,  6}, {0,  4,  4}, "0111011111100"},
    {{0,  3,  7}, {0,  6,  4}, "01110111111101"},
    {{0,  3,  8}, {0,  9,  3}, "01111011111100"},
    {{0,  3,  9}, {0,  3,  7}, "001111111111101"},
    {{0,  4,  1}, {0,  1,  2}, "001100"},
    {{0,  4,  2}, {0,  3,  2}, "01011101"},
    {{0,  4,  3}, {0,  7,  2}, "0110111101"},
    {{0,  4,  4}, {0,  1,  7}, "001111111101"},
    {{0,  4,  5}, {0,  7,  3}, "011011111101"},
    {{0,  4,  6}, {0,  2,  7}, "01101111111101"},
    {{0,  5,  1}, {0,  6,  1}, "001101"},
    {{0,  5,  2}, {0,  1,  4}, "001111101"},
    {{0,  5,  3}, {0,  1,  6}, "01011111100"},
    {{0,  5,  4}, {0,  2,  5}, "010111111100"},
    {{0,  5,  5}, {0,  2,  6}, "01101111111100"},
    {{0,  5,  6}, {0,  3,  6}, "01110111111100"},
    {{0,  6,  1}, {0,  0,  4}, "0011100"},
    {{0,  6,  2}, {0,  1,  5}, "0101111100"},
    {{0,  6,  3}, {0,  2,  4}, "01011111101"},
    {{0,  6,  4}, {0,  3,  4}, "010111111101"},
    {{0,  6,  5}, {0,  4,  5}, "010111111111100"},
    {{0,  7,  1}, {0,  2,  2}, "0011101"},
    {{0,  7,  2}, {0,  3,  3}, "0101111101"},
    {{0,  7,  3}, {0,  4,  3}, "01101111100"},
    {{0,  7,  4}, {0,  3,  5}, "0110111111101"},
    {{0,  7,  5}, {0,  7,  4}, "010111111111101"},
    {{0,  8,  1}, {0,  0,  5}, "00111100"},
    {{0,  8,  2}, {0,  6,  2}, "0110111100"},
    {{0,  8,  3}, {0,  0, 16}, "0101111111101"},
    {{0,  8,  4}, {0,  1, 10}, "01011111111101"},
    {{0,  9,  1}, {0,  0,  6}, "00111101"},
    {{0,  9,  2}, {0,  0, 11}, "00111111101"},
    {{0,  9,  3}, {0,  1,  8}, "0110111111100"},
    {{0,  9,  4}, {0, 17,  2}, "011011111111100"},
    {{0, 10,  1}, {0,  0,  7}, "001111100"},
    {{0, 10,  2}, {0,  0, 12}, "001111111100"},
    {{0, 11,  1}, {0,  0,  8}, "0011111100"},
    {{0, 11,  2}, {0,  0, 15}, "0101111111100"},
    {{0, 12,  1}, {0,  0,  9}, "0011111101"},
    {{0, 12,  2}, {0, 37,  1}, "011011111111101"},
    {{0, 13,  1}, {0,  0, 10}, "00111111100"},
    {{0, 14,  1}, {0,  0, 13}, "0011111111100"},
    {{0, 15,  1}, {0,  0, 14}, "0011111111101"},
    {{0, 16,  1}, {0,  0, 17}, "00111111111100"},
    {{0, 17,  1}, {0,  0, 18}, "00111111111101"},
    {{0, 18,  1}, {0,  1,  9}, "01011111111100"},
    {{0, 19,  1}, {0, 38,  1}, "011101111111100"},
    {{1,  0,  1}, {1,  0,  1}, "1011"},
    {{1,  0,  2}, {1,  0,  2}, "01111000"},
    {{1,  0,  3}, {1,  0,  3}, "01111110101"},
    {{1,  0,  4}, {1,  0,  4}, "0111111101100"},
    {{1,  0,  5}, {1,  0,  5}, "01111111101100"},
    {{1,  1,  1}, {1,  1,  1}, "10010"},
    {{1,  1,  2}, {1,  1,  2}, "011101101"},
    {{1,  1,  3}, {1,  1,  3}, "011111011100"},
    {{1,  1,  4}, {1,  1,  4}, "01111111101101"},
    {{1,  1,  5}, {1,  1,  5}, "011101111111101"},
    {{1,  2,  1}, {1,  2,  1}, "10011"},
    {{1,  2,  2}, {1,  2,  2}, "01111111000"},
    {{1,  2,  3}, {1,  2,  3}, "011110111111100"},
    {{1,  3,  1}, {1,  3,  1}, "011000"},
    {{1,  3,  2}, {1,  3,  2}, "011111011101"},
    {{1,  4,  1}, {1,  4,  1}, "011001"},
    {{1,  4,  2}, {1,  4,  2}, "011111101100"},
    {{1,  5,  1}, {1,  5,  1}, "100010"},
    {{1,  5,  2}, {1,  5,  2}, "0111111101101"},
    {{1,  6,  1}, {1,  6,  1}, "100011"},
    {{1,  6,  2}, {1,  6,  2}, "0111111110100"},
    {{1,  7,  1}, {1,  7,  1}, "0110101"},
    {{1,  7,  2}, {1,  7,  2}, "0111111110101"},
    {{1,  8,  1}, {1,  8,  1}, "0111000"},
    {{1,  8,  2}, {1,  8,  2}, "0111111111000"},
    {{1,  9,  1}, {1,  9,  1}, "0111001"},
    {{1,  9,  2}, {1,  9,  2}, "0111111111001"},
    {{1, 10,  1}, {1, 10,  1}, "1000010"},
    {{1, 10,  2}, {1, 10,  2}, "01111111110100"},
    {{1, 11,  1}, {1, 11,  1}, "1000011"},
    {{1, 11,  2}, {1, 11,  2}, "01111111110101"},
    {{1, 12,  1}, {1, 12,  1}, "01111001"},
    {{1, 12,  2}, {1, 12,  2}, "01111111111000"},
    {{1, 13,  1}, {1, 13,  1}, "10000010"},
    {{1, 13,  2}, {1, 13,  2}, "011110111111101"},
    {{1, 14,  1}, {1, 14,  1}, "10000011"},
    {{1, 15,  1}, {1, 15,  1}, "011110100"},
    {{1, 16,  1}, {1, 16,  1}, "011110101"},
    {{1, 17,  1}, {1, 17,  1}, "011111000"},
    {{1, 18,  1}, {1, 18,  1}, "011111001"},
    {{1, 19,  1}, {1, 19,  1}, "100000010"},
    {{1, 20,  1}, {1, 20,  1}, "100000011"},
    {{1, 21,  1}, {1, 21,  1}, "0111110101"},
    {{1, 22,  1}, {1, 22,  1}, "0111111000"},
    {{1, 23,  1}, {1, 23,  1}, "0111111001"},
    {{1, 24,  1}, {1, 24,  1}, "1000000010"},
    {{1, 25,  1}, {1, 25,  1}, "1000000011"},
    {{1, 26,  1}, {1, 26,  1}, "01111111001"},
    {{1, 27,  1}, {1, 27,  1}, "10000000010"},
    {{1, 28,  1}, {1, 28,  1}, "10000000011"},
    {{1, 29,  1}, {1, 29,  1}, "011111101101"},
    {{1, 30,  1}, {1, 30,  1}, "011111110100"},
    {{1, 31,  1}, {1, 31,  1}, "011111110101"},
    {{1, 32,  1}, {1, 32,  1}, "011111111000"},
    {{1, 33,  1}, {1, 33,  1}, "011111111001"},
    {{1, 34,  1}, {1, 34,  1}, "100000000010"},
    {{1, 35,  1}, {1, 35,  1}, "100000000011"},
    {{1, 36,  1}, {1, 36,  1}, "1000000000010"},
    {{1, 37,  1}, {1, 37,  1}, "1000000000011"},
    {{1, 38,  1}, {1, 38,  1}, "01111111111001"},
    {{1, 39,  1}, {1, 39,  1}, "10000000000010"},
    {{1, 40,  1}, {1, 40,  1}, "10000000000011"},
    {{1, 41,  1}, {1, 41,  1}, "011111011111100"},
    {{1, 42,  1}, {1, 42,  1}, "011111011111101"},
    {{1, 43,  1}, {1, 43,  1}, "011111101111100"},
    {{1, 44,  1}, {1, 44,  1}, "011111101111101"},
};

// ISO/IEC 14496-2 Tables B-13 and B-14, dct_dc_size_luminance and dct_dc_size_chrominance, for sizes 0..12.
inline constexpr std::string_view kDcSizeLuma[] = {
    "011", "11", "10", "010", "001", "0001", "00001", "000001", "0000001", "00000001", "000000001", "0000000001",
    "00000000001",
};
// The position in the list is the size, here and in kDcSizeLuma, so rows can't be reordered: "01"
// at index 2 is size 2. The longest word, 12 bits, sets kDcSizeWindow.
inline constexpr std::string_view kDcSizeChroma[] = {
    "11", "10", "01", "001", "0001", "00001", "000001", "0000001", "00000001", "000000001", "0000000001",
    "00000000001", "000000000001",
};
// clang-format on

// The escape and end-of-block codes.
inline constexpr std::string_view kTcoefEscape = "0000011";  // H.263, MPEG-4: 7 bits
// No row of kH261Tcoeff begins with these six bits, so the escape can share one lookup with the
// rows.
inline constexpr std::string_view kH261Escape = "000001";    // 6 bits, then run (6) and level (8)
// Every row of kH261Tcoeff begins with "11" or with "0", which leaves "10" free to mean the end of
// the block.
inline constexpr std::string_view kH261EndOfBlock = "10";
inline constexpr std::string_view kReversibleEscapeHead = "00001";  // read forward
// No reversible code word ends in four zeros and none is a suffix of them, so a match from the end
// can tell the escape from a code.
inline constexpr std::string_view kReversibleEscapeTail = "0000";   // read backward, before the sign

// A code word as a number, right-aligned. The length is part of its identity because leading zeros
// count: "11" is {3, 2} and "011" is {3, 3}, two different codes.
struct CodeWord {
  std::uint32_t bits;
  int length;
};

// Builds the number from the first character on, so the first bit of the stream ends up most
// significant: "0101" goes through 0, 1, 2, 5 and gives {5, 4}. Up to 32 characters fit, and a
// character other than '1' counts as a zero bit.
constexpr CodeWord Word(std::string_view code) {
  std::uint32_t bits = 0;
  for (char c : code) bits = bits * 2 + (c == '1');
  return {bits, int(code.size())};
}

// ---- Decoding lookups ----

enum VlcKind : std::uint8_t { kCode, kLastCode, kEscape, kEndOfBlock, kSecondLevel, kNoCode };

// A code's value and its length in bits; or, for kSecondLevel, the first entry of a second level (level + 256 run)
// and, in length, the number of further bits that index it.
struct VlcEntry {
  // Level stands before run here, the reverse of the table rows. Both are bytes, so a swapped
  // initializer would still compile and exchange the two values.
  std::uint8_t level = 0, run = 0;
  // The default marks a window that no code matches. Only the kind tells this: a level of 0 is
  // also the value of an escape and of DC size 0.
  VlcKind kind = kNoCode;
  // Counts the code word alone. A sign bit after it must be consumed separately, and an unmatched
  // window has length 0, so skipping by it doesn't move the reader.
  std::uint8_t length = 0;

  // False for an escape as well, whose entry carries no run, level or last of its own.
  constexpr bool last() const { return kind == kLastCode; }
  // Puts together the index that MakeVlcLookup splits over two bytes, as one byte can't count past
  // the 256 first-level entries: level 8 and run 1 give 8 + 256 = 264.
  constexpr int next() const { return level + 256 * run; }
};

// Input to MakeVlcLookup. The length inside the entry is left at 0 here and filled from the word,
// so the two can't disagree.
struct VlcSource {
  CodeWord word;
  VlcEntry entry;
};

// A mask of the low n bits. A 32-bit value can't be shifted by 32 in C++, hence the separate case;
// n = 0 gives 0.
constexpr std::uint32_t LowBits(int n) { return n >= 32 ? ~0u : (1u << n) - 1; }

// A lookup on a window of the Window bits at the position. Forward, the first bit to read is the most
// significant; backward (reading towards lower addresses), the first bit to read is the least significant and
// the code words are matched from their ends. A first level on First bits; prefixes (forward) or suffixes
// (backward) of longer codes lead to a second level as wide as the longest of them needs.
template <int Window, int First, bool Backward, std::size_t Size>
struct VlcLookup {
  // The first 1 << First entries are the first level. The second-level blocks follow in order of
  // their prefix or suffix, each with a power of two of entries.
  std::array<VlcEntry, Size> entries;

  // Takes at most two loads for any code. A forward window must have no bits set above its Window
  // bits, since its top bits index the array unmasked; the backward index is masked.
  // ByteReader::Peek(Window) and BackwardByteReader::Peek(Window) return windows in these two
  // layouts.
  VlcEntry Find(std::uint32_t window) const {
    VlcEntry e = entries[Backward ? window & LowBits(First) : window >> (Window - First)];
    if (e.kind == kSecondLevel) {
      // Takes the e.length bits next to the First bits already used. For the inter code
      // "00000100001" in a 12-bit window, the first level gives prefix 4 and length 3; the window
      // moves right by 12 - 8 - 3 = 1 and its low three bits, 001, select entry 1 of the block.
      const std::uint32_t rest = Backward ? window >> First : window >> (Window - First - e.length);
      e = entries[e.next() + (rest & LowBits(e.length))];
    }
    // This is a code, an escape, an end of block or kNoCode, never kSecondLevel, because
    // second-level blocks hold no further links. The caller has to test for kNoCode before it uses
    // the values.
    return e;
  }
};

// The first-level slot of a code longer than First bits: its first bits forward, its last bits
// backward. The word must have at least First bits, or the forward shift count would be negative.
template <int First, bool Backward>
constexpr std::uint32_t FirstIndex(CodeWord w) {
  return Backward ? w.bits & LowBits(First) : w.bits >> (w.length - First);
}

// For each first-level slot, how many more bits the longest code through it needs; 0 means that
// the slot needs no second level. VlcLookupSize and MakeVlcLookup both work from this result,
// which keeps the array size and the layout in step.
template <int First, bool Backward, std::size_t N>
constexpr std::array<int, (1 << First)> SecondLevelWidths(const std::array<VlcSource, N>& codes) {
  std::array<int, (1 << First)> widths{};
  for (const VlcSource& c : codes)
    if (c.word.length > First) {
      // Codes of different lengths can share a slot, so the largest need wins. In the inter table,
      // slot 8 holds "000010001" (one more bit) and "0000100000" (two more), and its width becomes
      // 2.
      int& w = widths[FirstIndex<First, Backward>(c.word)];
      w = std::max(w, c.word.length - First);
    }
  return widths;
}

// The number of entries MakeVlcLookup will fill or leave empty, computed beforehand because it is
// a template argument of the lookup type.
template <int First, bool Backward, std::size_t N>
constexpr std::size_t VlcLookupSize(const std::array<VlcSource, N>& codes) {
  // The first level is always present in full. For the inter table the blocks add 68 entries to
  // these 256, so 324 in all, where one flat table on 12 bits would take 4096.
  std::size_t size = 1 << First;
  for (int w : SecondLevelWidths<First, Backward>(codes))
    if (w) size += std::size_t(1) << w;
  return size;
}

// Builds the lookup in two passes: the first lays out the second-level blocks and links them, the
// second writes each code into every entry that its window can reach. Forward, no code may be a
// prefix of another, and backward no code may be a suffix of another; otherwise the later one
// would overwrite entries of the earlier.
template <int Window, int First, bool Backward, std::size_t Size, std::size_t N>
constexpr VlcLookup<Window, First, Backward, Size> MakeVlcLookup(const std::array<VlcSource, N>& codes) {
  // Every entry starts as kNoCode, and the entries that no code covers stay so. With the luma DC
  // sizes, a window of twelve zeros leads to the second level and finds such an entry there.
  VlcLookup<Window, First, Backward, Size> t{};
  const auto widths = SecondLevelWidths<First, Backward>(codes);
  // The start of each slot's block, kept so that the second pass can reach it without decoding the
  // links.
  std::array<int, (1 << First)> base{};
  int next = 1 << First;
  // The blocks must be laid out before any long code is written, because a code's place depends on
  // the start and the width of its block.
  for (int p = 0; p < (1 << First); ++p) {
    if (!widths[p]) continue;
    // Splits the start of the block over level and run, as next() expects. In the inter table,
    // slot 0 has width 3 and starts at 256, so slot 1 starts at 264 and stores level 8, run 1 and
    // length 2. The start has to stay below 65536 to fit.
    t.entries[p] = {std::uint8_t(next % 256), std::uint8_t(next / 256), kSecondLevel, std::uint8_t(widths[p])};
    base[p] = next;
    // Advances by the full block, used or not, in the same amounts that VlcLookupSize adds up.
    next += 1 << widths[p];
  }
  for (const VlcSource& c : codes) {
    // Works on a copy to set the length; for a code in the second level this is the whole length
    // of the word, not only the part after the first level, so a reader skips once.
    VlcEntry e = c.entry;
    e.length = std::uint8_t(c.word.length);
    // Every window that begins (forward) or ends (backward) with the code finds it.
    if (c.word.length <= First) {
      // The bits of the index that the code leaves open; all their values get the same entry.
      // Forward, "10" has 6 open low bits and fills 128 to 191. Backward, the open bits lie above
      // the word, so "110" fills 6, 14, 22 and so on up to 254.
      const int free = First - c.word.length;
      for (std::uint32_t k = 0; k < (1u << free); ++k)
        t.entries[Backward ? c.word.bits | k << c.word.length : c.word.bits << free | k] = e;
    } else {
      const std::uint32_t p = FirstIndex<First, Backward>(c.word);
      // `own` is the part of the code beyond the first level and `free` the part of the block's
      // index it leaves open. The inter code "000010001" has own 1 in a block of width 2, so free
      // is 1 and it fills two entries, the third and fourth of the block.
      const int own = c.word.length - First, free = widths[p] - own;
      // The bits that the first level hasn't used: the low ones of a word read forward, the high
      // ones of a word read backward, where the low ones were used first.
      const std::uint32_t rest = Backward ? c.word.bits >> First : c.word.bits & LowBits(own);
      for (std::uint32_t k = 0; k < (1u << free); ++k)
        t.entries[base[p] + (Backward ? rest | k << own : rest << free | k)] = e;
    }
  }
  return t;
}

// Appends the escape to the rows as one more source, so that a single lookup tells it from a
// coefficient. The last flag of a row becomes the kind of its entry.
template <std::size_t N>
constexpr std::array<VlcSource, N + 1> TcoefSources(const Tcoef (&rows)[N]) {
  std::array<VlcSource, N + 1> s{};
  // The initializer names level before run to match VlcEntry, although the rows list run first.
  for (std::size_t i = 0; i < N; ++i)
    s[i] = {Word(rows[i].code), {rows[i].level, rows[i].run, rows[i].last ? kLastCode : kCode, 0}};
  // The escape has no values of its own. Its entry gives only the kind and the 7 bits to skip, and
  // the fields after it are left to the reader of the block.
  s[N] = {Word(kTcoefEscape), {0, 0, kEscape, 0}};
  return s;
}

// Sources is passed twice because the size has to be known as a template argument before the
// lookup can be built. It is a reference argument, so it has to name a constexpr object with
// static storage, which is why each source list below is a named constant.
template <int Window, int First, bool Backward, const auto& Sources>
inline constexpr auto kVlcLookup =
    MakeVlcLookup<Window, First, Backward, VlcLookupSize<First, Backward>(Sources)>(Sources);

// MPEG-4 and H.263 TCOEF: codes of 2..12 bits and the 7-bit escape, looked up on 12 bits.
inline constexpr int kTcoefWindow = 12;
inline constexpr auto kInterSources = TcoefSources(kInterTcoef);
inline constexpr auto kMpeg4IntraSources = TcoefSources(kMpeg4IntraTcoef);
inline constexpr auto kAdvancedIntraSources = TcoefSources(kAdvancedIntraTcoef);
// With a first level of 8 bits, codes of up to 8 bits, the short and so the frequent ones, need
// one load and the others two. The window must hold 12 bits even when the code turns out shorter.
inline constexpr const auto& kInterLookup = kVlcLookup<kTcoefWindow, 8, false, kInterSources>;
inline constexpr const auto& kMpeg4IntraLookup = kVlcLookup<kTcoefWindow, 8, false, kMpeg4IntraSources>;
inline constexpr const auto& kAdvancedIntraLookup = kVlcLookup<kTcoefWindow, 8, false, kAdvancedIntraSources>;

// H.261 TCOEFF: codes of 2..13 bits, the 6-bit escape and the end of block, looked up on 13 bits.
inline constexpr int kH261Window = 13;
// The rows plus the escape and the end of block. The one-bit form "1" that run 0 level 1 takes at
// the start of an inter block is not among them: followed by a sign bit of 0 it would match "10",
// the end of the block, so a reader has to handle that first code before it uses this lookup.
constexpr auto H261Sources() {
  constexpr std::size_t n = std::size(kH261Tcoeff);
  std::array<VlcSource, n + 2> s{};
  // Every row gets kCode, never kLastCode, since the end of a block is a code of its own here.
  for (std::size_t i = 0; i < n; ++i)
    s[i] = {Word(kH261Tcoeff[i].code), {kH261Tcoeff[i].level, kH261Tcoeff[i].run, kCode, 0}};
  s[n] = {Word(kH261Escape), {0, 0, kEscape, 0}};
  s[n + 1] = {Word(kH261EndOfBlock), {0, 0, kEndOfBlock, 0}};
  return s;
}
inline constexpr auto kH261Sources = H261Sources();
// Takes 312 entries: 256 and second-level blocks of 32, 16, 4 and 4 for the prefixes 0 to 3. A
// window that begins with nine zeros finds kNoCode.
inline constexpr const auto& kH261Lookup = kVlcLookup<kH261Window, 8, false, kH261Sources>;

// Reversible codes: 3..15 bits and the escape, matched forward from their first bit or backward from their
// last, with the intra or the inter values.
inline constexpr int kReversibleWindow = 15;
// The code words are the same in both directions; only the value picked and the escape differ. The
// direction of the match itself comes from the Backward argument of the lookup, which must agree
// with the one given here.
template <bool Intra, bool Backward>
constexpr auto ReversibleSources() {
  constexpr std::size_t n = std::size(kReversibleTcoef);
  std::array<VlcSource, n + 1> s{};
  for (std::size_t i = 0; i < n; ++i) {
    const TcoefValue v = Intra ? kReversibleTcoef[i].intra : kReversibleTcoef[i].inter;
    s[i] = {Word(kReversibleTcoef[i].code), {v.level, v.run, v.last ? kLastCode : kCode, 0}};
  }
  // An escape is met by its head when reading forward and by its tail when reading backward, so
  // each direction has its own word and length for it: 5 bits forward, 4 backward.
  s[n] = {Word(Backward ? kReversibleEscapeTail : kReversibleEscapeHead), {0, 0, kEscape, 0}};
  return s;
}
inline constexpr auto kReversibleIntraForwardSources = ReversibleSources<true, false>();
inline constexpr auto kReversibleInterForwardSources = ReversibleSources<false, false>();
inline constexpr auto kReversibleIntraBackwardSources = ReversibleSources<true, true>();
inline constexpr auto kReversibleInterBackwardSources = ReversibleSources<false, true>();
inline constexpr const auto& kReversibleIntraForward =
    kVlcLookup<kReversibleWindow, 8, false, kReversibleIntraForwardSources>;
inline constexpr const auto& kReversibleInterForward =
    kVlcLookup<kReversibleWindow, 8, false, kReversibleInterForwardSources>;
// Indexed by the last 8 bits of a word instead of the first 8, so its blocks differ from those of
// the forward lookup. The values found are the same: "01000" gives run 1 level 2 in either
// direction.
inline constexpr const auto& kReversibleIntraBackward =
    kVlcLookup<kReversibleWindow, 8, true, kReversibleIntraBackwardSources>;
inline constexpr const auto& kReversibleInterBackward =
    kVlcLookup<kReversibleWindow, 8, true, kReversibleInterBackwardSources>;

// MPEG-4 DC sizes: the entry's level is the size; up to 12 bits.
inline constexpr int kDcSizeWindow = 12;
// The index in the list becomes the level. Size 0 is a valid code with level 0, so a reader must
// test the kind and not the level for a failed match.
template <std::size_t N>
constexpr std::array<VlcSource, N> DcSizeSources(const std::string_view (&codes)[N]) {
  std::array<VlcSource, N> s{};
  for (std::size_t i = 0; i < N; ++i) s[i] = {Word(codes[i]), {std::uint8_t(i), 0, kCode, 0}};
  return s;
}
inline constexpr auto kDcSizeLumaSources = DcSizeSources(kDcSizeLuma);
inline constexpr auto kDcSizeChromaSources = DcSizeSources(kDcSizeChroma);
inline constexpr const auto& kDcSizeLumaLookup = kVlcLookup<kDcSizeWindow, 8, false, kDcSizeLumaSources>;
// The chroma words of 9 to 12 bits all begin with eight zeros and share one block of width 4,
// which makes 272 entries.
inline constexpr const auto& kDcSizeChromaLookup = kVlcLookup<kDcSizeWindow, 8, false, kDcSizeChromaSources>;

// ---- Encoding lookups and the run and level limits ----

inline constexpr int kMaxTableLevel = 31;  // above every level of a table

// Codes by (last, run, level) for a table whose codes of one last and run have the levels 1..LMAX. H.261
// tables use last 0 only.
template <std::size_t N>
struct TcoefEncoder {
  // Stays -1 for a last value without rows, as for last 1 in the H.261 encoder, so a comparison of
  // a run against it then fails for every run.
  std::array<int, 2> maxRun;                                        // the largest run with a code, per last
  // The bound that Find checks. The 0 of a run without codes makes every level from 1 up too
  // large, so no separate test for missing runs is needed.
  std::array<std::array<std::uint8_t, 64>, 2> lmax;                 // LMAX[last][run], 0 without a code
  // Indexes 0 to 31 exist, so a level taken from a block has to be bounded before it is used here.
  std::array<std::array<std::int8_t, kMaxTableLevel + 1>, 2> rmax;  // RMAX[last][level], -1 without a code
  // Holds 0 for a run without codes too, which is also the index of a real code; it has a meaning
  // only where lmax is above 0.
  std::array<std::array<std::uint16_t, 64>, 2> base;                // code index of (last, run, level 1)
  // In the row order given to MakeEncoder, with the levels of one last and run next to each other.
  std::array<CodeWord, N> codes;
  // True when the levels of each last and run came in as 1, 2, 3 and so on, without a gap or a
  // repeat. The index arithmetic in Find relies on this, and the static_assert below the encoders
  // checks it.
  bool levelsContiguous;

  // The code of (last, run, level), or null where the table has none. Any run and level.
  const CodeWord* Find(int last, int run, int level) const {
    // The cast turns a negative run into a large number, so one comparison covers both ends. The
    // run has to be tested first, as it indexes lmax. `last` is not tested and must be 0 or 1.
    if (unsigned(run) >= 64 || level < 1 || level > lmax[last][run]) return nullptr;
    // Level 1 sits at the base and the higher levels follow it. In the inter table run 0 takes
    // rows 0 to 11, so the base of run 1 is 12 and level 3 is row 12 + 3 - 1 = 14, "00011110".
    return &codes[base[last][run] + level - 1];
  }
};

// Fills every limit in one pass over the rows. The rows of one last and run must stand side by
// side with rising levels, because base records only where level 1 is.
template <std::size_t N>
constexpr TcoefEncoder<N> MakeEncoder(const std::array<TcoefValue, N>& values, const std::array<CodeWord, N>& words) {
  TcoefEncoder<N> e{};
  // Starts below run 0 so that run 0 counts as a maximum, and "no code" stays distinct from "run 0
  // only". The same holds for rmax.
  e.maxRun = {-1, -1};
  for (auto& r : e.rmax) r.fill(-1);
  e.levelsContiguous = true;
  for (std::size_t i = 0; i < N; ++i) {
    const TcoefValue v = values[i];
    auto& lmax = e.lmax[v.last][v.run];
    // lmax still holds the level of the previous row with this last and run, or 0 before the
    // first, so this finds a gap, a repeat or a wrong order. It must come before lmax is updated.
    if (v.level != lmax + 1) e.levelsContiguous = false;
    if (v.level == 1) e.base[v.last][v.run] = std::uint16_t(i);
    lmax = v.level;
    e.maxRun[v.last] = std::max<int>(e.maxRun[v.last], v.run);
    // The rows aren't grouped by level, so the largest run for a level is kept as a running
    // maximum. In the inter table level 1 with last 0 rises from run 0 to run 26.
    e.rmax[v.last][v.level] = std::int8_t(std::max<int>(e.rmax[v.last][v.level], v.run));
    e.codes[i] = words[i];
  }
  return e;
}

// Splits the rows into values and words at the same index. The tables of this form are already
// written in (last, run, level) order, so no sort is needed.
template <std::size_t N>
constexpr auto MakeTcoefEncoder(const Tcoef (&rows)[N]) {
  std::array<TcoefValue, N> values{};
  std::array<CodeWord, N> words{};
  for (std::size_t i = 0; i < N; ++i)
    values[i] = {rows[i].last, rows[i].run, rows[i].level}, words[i] = Word(rows[i].code);
  return MakeEncoder(values, words);
}

template <bool Intra>
constexpr auto MakeReversibleEncoder() {
  // The encoder wants the rows in (last, run, level) order; the table is in intra order.
  constexpr std::size_t n = std::size(kReversibleTcoef);
  // Sorts row numbers instead of rows, so that a value and its code word can't become separated.
  std::array<std::size_t, n> order{};
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // A number that sorts by last, then run, then level. It works while level and run stay below 64;
  // the largest here are 27 and 44. Run 0 level 19 gives 19 and run 1 level 1 gives 65, so the
  // inter value of "001111111111100" comes before that of "111".
  const auto key = [](std::size_t i) {
    const TcoefValue v = Intra ? kReversibleTcoef[i].intra : kReversibleTcoef[i].inter;
    return v.last * 4096 + v.run * 64 + v.level;
  };
  // No two rows have the same value, so the keys differ and the result doesn't depend on how the
  // sort treats equal keys.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::array<TcoefValue, n> values{};
  std::array<CodeWord, n> words{};
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = Intra ? kReversibleTcoef[order[i]].intra : kReversibleTcoef[order[i]].inter;
    words[i] = Word(kReversibleTcoef[order[i]].code);
  }
  return MakeEncoder(values, words);
}

// Gives each row last 0, which leaves the last 1 half of the limits empty: Find returns null for
// last 1, whatever the run and level.
constexpr auto MakeH261Encoder() {
  constexpr std::size_t n = std::size(kH261Tcoeff);
  std::array<TcoefValue, n> values{};
  std::array<CodeWord, n> words{};
  for (std::size_t i = 0; i < n; ++i)
    values[i] = {0, kH261Tcoeff[i].run, kH261Tcoeff[i].level}, words[i] = Word(kH261Tcoeff[i].code);
  return MakeEncoder(values, words);
}

// The encoders are built from the same rows as the lookups, so a change to a row reaches both
// directions of coding.
inline constexpr auto kInterEncoder = MakeTcoefEncoder(kInterTcoef);
inline constexpr auto kMpeg4IntraEncoder = MakeTcoefEncoder(kMpeg4IntraTcoef);
inline constexpr auto kAdvancedIntraEncoder = MakeTcoefEncoder(kAdvancedIntraTcoef);
inline constexpr auto kReversibleIntraEncoder = MakeReversibleEncoder<true>();
inline constexpr auto kReversibleInterEncoder = MakeReversibleEncoder<false>();
inline constexpr auto kH261Encoder = MakeH261Encoder();

// Stops the build when a row is missing, repeated or out of order within a run, since Find would
// then return the code of another level.
static_assert(kInterEncoder.levelsContiguous && kMpeg4IntraEncoder.levelsContiguous &&
              kAdvancedIntraEncoder.levelsContiguous && kReversibleIntraEncoder.levelsContiguous &&
              kReversibleInterEncoder.levelsContiguous && kH261Encoder.levelsContiguous);
// The limits as ISO/IEC 14496-2 Tables B-19 to B-22 give them.
static_assert(kMpeg4IntraEncoder.lmax[0][0] == 27 && kMpeg4IntraEncoder.lmax[1][0] == 8 &&
              kInterEncoder.lmax[0][0] == 12 && kInterEncoder.lmax[1][0] == 3);
// The largest run at level 1 is the run of the final row of each last group, so these values also
// show that the groups are complete at their ends.
static_assert(kMpeg4IntraEncoder.rmax[0][1] == 14 && kMpeg4IntraEncoder.rmax[1][1] == 20 &&
              kInterEncoder.rmax[0][1] == 26 && kInterEncoder.rmax[1][1] == 40);
// For the reversible tables this also checks that the right half of each row was taken: the row
// "011101111111100" is run 19 in an intra block and run 38 in an inter block.
static_assert(kInterEncoder.maxRun[0] == 26 && kInterEncoder.maxRun[1] == 40 && kAdvancedIntraEncoder.maxRun[0] == 13 &&
              kAdvancedIntraEncoder.maxRun[1] == 23 && kReversibleInterEncoder.maxRun[0] == 38 &&
              kReversibleInterEncoder.maxRun[1] == 44 && kReversibleIntraEncoder.maxRun[0] == 19 &&
              kReversibleIntraEncoder.maxRun[1] == 44);

// MPEG-4 DC size codes by size.
template <std::size_t N>
constexpr std::array<CodeWord, N> DcSizeWords(const std::string_view (&codes)[N]) {
  // Indexed by the size itself. The words carry no sign or DC bits, and a size above 12 has no
  // entry.
  std::array<CodeWord, N> w{};
  for (std::size_t i = 0; i < N; ++i) w[i] = Word(codes[i]);
  return w;
}
inline constexpr auto kDcSizeLumaWords = DcSizeWords(kDcSizeLuma);
inline constexpr auto kDcSizeChromaWords = DcSizeWords(kDcSizeChroma);

// `yes` when Choice holds, else `no`: the tables of intra and inter blocks differ in type, so that a template
// over the block kind picks its table with this.
template <bool Choice, class Yes, class No>
constexpr const auto& Choose(const Yes& yes, const No& no) {
  // A conditional expression would need one common type for both tables. Here the branch not taken
  // is discarded, so the return type follows from the other alone. The result refers to the
  // argument itself, so pass objects that outlive the use, such as the constants above, and not
  // temporaries.
  if constexpr (Choice)
    return yes;
  else
    return no;
}

}  // namespace zel::mpeg4
