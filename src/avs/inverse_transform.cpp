#include "avs/inverse_transform.hpp"

#include <algorithm>
#include <cstring>

namespace zel::avs {
namespace {

using namespace simd;

using Rows16 = std::array<Vec<std::int16_t, 8>, 8>;
constexpr int kL = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;
using V = Vec<std::int32_t, kL>;

constexpr std::int16_t kFirstFour[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// Eight 16-bit values from strips of kL.
template <std::size_t M>
Vec<std::int16_t, 8> Joined(const std::array<Vec<std::int16_t, 8 / M>, M>& strips) {
  if constexpr (M == 1) {
    return strips[0];
  } else {
    return Combine(strips[0], strips[1]);
  }
}

// One stage on eight lines at once (lane i of x[k] is input k of line i): out[j] = sat16(E +- O + r) >> q,
// in 32-bit arithmetic. With kUpperZero, inputs 4..7 are zero and not read.
template <int kRound, int kShift, bool kUpperZero>
void Stage(const Rows16& x, Rows16& out) {
  constexpr int kStrips = 8 / kL;
  std::array<std::array<Vec<std::int16_t, kL>, kStrips>, 8> parts;
  for (int s = 0; s < kStrips; ++s) {
    const auto in = [&](int k) {
      if (kUpperZero && k > 3) return Zero<V>();
      if constexpr (kStrips == 1) {
        return Widen<std::int32_t>(x[k]);
      } else {
        return Widen<std::int32_t>(s ? UpperHalf(x[k]) : LowerHalf(x[k]));
      }
    };
    const V x0 = in(0), x1 = in(1), x2 = in(2), x3 = in(3), x4 = in(4), x5 = in(5), x6 = in(6), x7 = in(7);
    const V e[4] = {x0 * 8 + x4 * 8 + x2 * 10 + x6 * 4, x0 * 8 - x4 * 8 + x2 * 4 - x6 * 10,
                    x0 * 8 - x4 * 8 - x2 * 4 + x6 * 10, x0 * 8 + x4 * 8 - x2 * 10 - x6 * 4};
    const V o[4] = {x1 * 10 + x3 * 9 + x5 * 6 + x7 * 2, x1 * 9 - x3 * 2 - x5 * 10 - x7 * 6,
                    x1 * 6 - x3 * 10 + x5 * 2 + x7 * 9, x1 * 2 - x3 * 6 + x5 * 9 - x7 * 10};
    for (int j = 0; j < 4; ++j) {
      parts[j][s] = SaturateToInt16(e[j] + o[j] + kRound) >> kShift;
      parts[7 - j][s] = SaturateToInt16(e[j] - o[j] + kRound) >> kShift;
    }
  }
  for (int j = 0; j < 8; ++j) out[j] = Joined(parts[j]);
}

template <bool kCorner>
void Transform(std::int16_t* block) {
  Rows16 rows;
  for (int r = 0; r < 8; ++r) {
    rows[r] = kCorner && r > 3 ? Zero<Vec<std::int16_t, 8>>() : Load<8>(block + 8 * r);
    if (kCorner) rows[r] = rows[r] & Load<8>(kFirstFour);
  }
  // Transposed, lane i of rows[k] is coefficient k of row i: the row stage works on all rows at once.
  Transpose(rows);
  Rows16 intermediate;
  Stage<4, 3, kCorner>(rows, intermediate);
  // intermediate[j] holds output j of every row; transposed, lane i of a vector is column i.
  Transpose(intermediate);
  Rows16 out;
  Stage<64, 7, kCorner>(intermediate, out);
  for (int r = 0; r < 8; ++r) Store(block + 8 * r, out[r]);
}

}  // namespace

void Dequantise(std::int16_t* block, Extent extent, Dequant q) {
  const std::int32_t round = 1 << (q.shift - 1);
  const auto one = [&](int k) { block[k] = std::int16_t((block[k] * q.scale + round) >> q.shift); };
  if (extent == Extent::kDc) return one(0);
  if (extent == Extent::kCorner) {
    for (int k : {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24}) one(k);
    return;
  }
  for (int k = 0; k < 64; k += kL) {
    const V x = Widen<std::int32_t>(Load<kL>(block + k));
    Store(block + k, Truncate<std::int16_t>((x * q.scale + round) >> q.shift));
  }
}

void InverseTransform(std::int16_t* block, Extent extent) {
  if (extent == Extent::kDc) {
    const auto dc = std::int16_t(std::clamp(8 * block[0] + 64, -32768, 32767) >> 7);
    const auto flat = Splat<Vec<std::int16_t, 8>>(dc);
    for (int r = 0; r < 8; ++r) Store(block + 8 * r, flat);
  } else if (extent == Extent::kCorner) {
    Transform<true>(block);
  } else {
    Transform<false>(block);
  }
}

}  // namespace zel::avs
