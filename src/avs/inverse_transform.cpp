#include "avs/inverse_transform.hpp"

#include <algorithm>
#include <cstring>

namespace zel::avs {
namespace {

using namespace simd;

using Rows16 = std::array<Vec<std::int16_t, 8>, 8>;
constexpr int kL = kLanes<std::int32_t> < 8 ? kLanes<std::int32_t> : 8;
using V = Vec<std::int32_t, kL>;

// Eight 16-bit values from strips of kL.
template <std::size_t M>
Vec<std::int16_t, 8> Joined(const std::array<Vec<std::int16_t, 8 / M>, M>& strips) {
  if constexpr (M == 1) {
    return strips[0];
  } else {
    return Combine(strips[0], strips[1]);
  }
}

// (x * scale + 2^(shift - 1)) >> shift in 32 bits, kept to 16, for a row.
template <int L = kL>
Vec<std::int16_t, 8> Dequantised(Vec<std::int16_t, 8> x, Dequant q, std::int32_t round) {
  const auto one = [&](auto half) {
    return Truncate<std::int16_t>((Widen<std::int32_t>(half) * q.scale + round) >> q.shift);
  };
  if constexpr (L == 8) {
    return one(x);
  } else {
    return Combine(one(LowerHalf(x)), one(UpperHalf(x)));
  }
}

// Stores the residual rows over the block and adds them to the 8x8 area of the picture, each sample
// becoming clamp(sample + residual, 0, 255).
void AddRows(const Rows16& residual, std::int16_t* block, Plane<std::uint8_t> picture) {
  for (int r = 0; r < 8; ++r) {
    Store(block + 8 * r, residual[r]);
    const auto sample = Widen<std::int16_t>(Load<8>(picture.Row(r)));
    Store(picture.Row(r), ClampToBytes(AddSaturated(sample, residual[r])));
  }
}

// Inputs k and k' of every line, interleaved lane by lane, for the pair multiply-adds: all eight lines at
// once where a register holds them, else lines 0..3 (half 0) or 4..7 (half 1).
using Pairs = Vec<std::int16_t, 2 * kL>;
template <int L = kL>
Vec<std::int16_t, 2 * L> Interleaved(Vec<std::int16_t, 8> a, Vec<std::int16_t, 8> b, int half) {
  if constexpr (L == 8) {
    return Combine(InterleaveLower(a, b), InterleaveUpper(a, b));
  } else {
    return half ? InterleaveUpper(a, b) : InterleaveLower(a, b);
  }
}

// wa x + wb y for each interleaved pair (x, y).
V Dot(Pairs p, std::int16_t wa, std::int16_t wb) {
  return MulAddPairs(p, BitCast<std::int16_t>(Splat<Vec<std::int32_t, kL>>(std::int32_t(std::uint16_t(wa)) |
                                                                           std::int32_t(std::uint32_t(wb) << 16))));
}

// One stage on eight lines at once (lane i of x[k] is input k of line i): out[j] = sat16(E +- O + r) >> q,
// exact in 32 bits. With kUpperZero, inputs 4..7 are zero and not read.
template <int kRound, int kShift, bool kUpperZero>
void Stage(const Rows16& x, Rows16& out) {
  constexpr int kHalves = 8 / kL;
  std::array<std::array<Vec<std::int16_t, kL>, kHalves>, 8> parts;
  const Vec<std::int16_t, 8> none = Zero<Vec<std::int16_t, 8>>();
  for (int h = 0; h < kHalves; ++h) {
    const Pairs p04 = Interleaved(x[0], kUpperZero ? none : x[4], h);
    const Pairs p26 = Interleaved(x[2], kUpperZero ? none : x[6], h);
    const Pairs p13 = Interleaved(x[1], x[3], h);
    V e[4] = {Dot(p04, 8, 8) + Dot(p26, 10, 4), Dot(p04, 8, -8) + Dot(p26, 4, -10), Dot(p04, 8, -8) + Dot(p26, -4, 10),
              Dot(p04, 8, 8) + Dot(p26, -10, -4)};
    V o[4] = {Dot(p13, 10, 9), Dot(p13, 9, -2), Dot(p13, 6, -10), Dot(p13, 2, -6)};
    if constexpr (!kUpperZero) {
      const Pairs p57 = Interleaved(x[5], x[7], h);
      o[0] += Dot(p57, 6, 2), o[1] += Dot(p57, -10, -6), o[2] += Dot(p57, 2, 9), o[3] += Dot(p57, 9, -10);
    }
    for (int j = 0; j < 4; ++j) {
      parts[j][h] = SaturateToInt16(e[j] + o[j] + kRound) >> kShift;
      parts[7 - j][h] = SaturateToInt16(e[j] - o[j] + kRound) >> kShift;
    }
  }
  for (int j = 0; j < 8; ++j) out[j] = Joined(parts[j]);
}

// The residual of a block whose coefficients (dequantised where the extent says) are in `rows`, stored back
// over the block and added to the picture.
template <bool kCorner>
[[gnu::always_inline]] inline void TransformAndAdd(Rows16 rows, std::int16_t* block, Plane<std::uint8_t> picture) {
  // Transposed, lane i of rows[k] is coefficient k of row i: the row stage works on all rows at once.
  Transpose(rows);
  Rows16 intermediate;
  Stage<4, 3, kCorner>(rows, intermediate);
  // intermediate[j] holds output j of every row; transposed, lane i of a vector is column i.
  Transpose(intermediate);
  Rows16 out;
  Stage<64, 7, kCorner>(intermediate, out);
  AddRows(out, block, picture);
}

constexpr std::int16_t kFirstFour[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

}  // namespace

void ReconstructBlock(std::int16_t* block, std::int32_t count, Dequant q, Plane<std::uint8_t> picture) {
  const std::int32_t round = 1 << (q.shift - 1);
  const auto one = [&](int k) { block[k] = std::int16_t((block[k] * q.scale + round) >> q.shift); };
  const Extent extent = ExtentOf(count);
  if (extent == Extent::kDc) {
    one(0);
    Rows16 flat;
    flat.fill(Splat<Vec<std::int16_t, 8>>(std::int16_t(std::clamp(8 * block[0] + 64, -32768, 32767) >> 7)));
    AddRows(flat, block, picture);
  } else if (extent == Extent::kCorner) {
    // The 13 coefficients that the first ten zigzag positions reach; the transform reads rows and columns
    // 0..3 and takes the rest as zero.
    for (int k : {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24}) one(k);
    Rows16 rows;
    for (int r = 0; r < 8; ++r)
      rows[r] = r < 4 ? Load<8>(block + 8 * r) & Load<8>(kFirstFour) : Zero<Vec<std::int16_t, 8>>();
    TransformAndAdd<true>(rows, block, picture);
  } else {
    Rows16 rows;
    for (int r = 0; r < 8; ++r) {
      rows[r] = Dequantised(Load<8>(block + 8 * r), q, round);
    }
    TransformAndAdd<false>(rows, block, picture);
  }
}

}  // namespace zel::avs
