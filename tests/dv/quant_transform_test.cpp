/*
 * Checks the in-place exports that dequantise, weight and transform 8x8 blocks of 16-bit values
 * against scalar models written here. A random block goes to InPlace, which hands the export a
 * guarded copy, so the untouched input can still feed the model. The two results must be equal bit
 * for bit, which is why the models repeat the shifts, rounding terms and wraps in order. The
 * hand-worked tests call the exports directly, with expected values that do not depend on the
 * models.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <array>
#include <cstdint>

#include "support/guarded.hpp"

namespace {

using Block = std::array<int16_t, 64>;

// The library's arithmetic is 32-bit and wraps; the models compute exactly and wrap where a shift follows.
int32_t W32(int64_t x) { return int32_t(uint32_t(uint64_t(x))); }
// Keeps the low 16 bits as a signed value: 65532 becomes -4 and 32768 becomes -32768.
int16_t W16(int64_t x) { return int16_t(uint16_t(uint64_t(x))); }

Block Random(zt::Rng& rng, int low, int high) {
  Block b;
  rng.Fill(b.data(), 64, low, high);
  return b;
}

// Runs an in-place export on a guarded copy of the block.
template <class F>
Block InPlace(const Block& in, zt::Guard guard, F f) {
  zt::Guarded<int16_t> block(64, guard);
  std::copy(in.begin(), in.end(), block.begin());
  // A status other than StatusOk is reported here, but the block is still returned and compared.
  EXPECT_EQ(f(block.data()), StatusOk);
  Block out;
  std::copy(block.begin(), block.end(), out.begin());
  return out;
}

// ---- Dequantisation and weighting ----

TEST(DvQuant, MatchesTheFormulas) {
  zt::Rng rng(1);
  for (int trial = 0; trial < 400; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const Block x = Random(rng, -32768, 32767), a = Random(rng, -32768, 32767), b = Random(rng, -32768, 32767);
    const int32_t quant = int32_t(rng.Shaped(-70000, 70000));
    Block q, w, w100;
    for (int i = 0; i < 64; ++i) {
      // A product of two 16-bit values is at most 2^30 and fits an int, so only the final times 4
      // can leave 16 bits.
      q[size_t(i)] = W16(((x[size_t(i)] * a[size_t(i)]) >> 16) * 4);
      // The three factors can reach 2^42, so the product is formed in 64 bits and cut to its low
      // 32 before the shift.
      w[size_t(i)] = W16(W32(int64_t(x[size_t(i)] >> 3) * a[size_t(i)] * b[size_t(i)]) >> 16);
      // Element 0 uses neither the quantiser nor its weight, only a shift by 5.
      w100[size_t(i)] = i ? W16(W32(int64_t(x[size_t(i)] >> 6) * quant * a[size_t(i)]) >> 5) : int16_t(x[0] >> 5);
    }
    zt::Guarded<int16_t> ga(64, guard), gb(64, guard);
    std::copy(a.begin(), a.end(), ga.begin());
    std::copy(b.begin(), b.end(), gb.begin());
    EXPECT_EQ(InPlace(x, guard, [&](int16_t* p) { return zeliQuantInv_DV_16s_C1I(p, ga.data()); }), q);
    EXPECT_EQ(
        InPlace(x, guard, [&](int16_t* p) { return zeliQuantWeightBlockInv_DV_16s_C1I(p, ga.data(), gb.data()); }), w);
    EXPECT_EQ(InPlace(x, guard, [&](int16_t* p) { return zeliQuantWeightBlockInv_DV100_16s_C1I(p, ga.data(), quant); }),
              w100);
  }
}

TEST(DvQuant, HandWorkedValues) {
  Block x{}, t{};
  x[0] = 64, t[0] = 16384;  // a quarter, times 4
  x[1] = -1, t[1] = 1;
  x[2] = 32767, t[2] = 32767;  // 16383 << 2 wraps
  zeliQuantInv_DV_16s_C1I(x.data(), t.data());
  EXPECT_EQ(x[0], 64);
  EXPECT_EQ(x[1], -4);
  EXPECT_EQ(x[2], -4);

  Block y{}, a{}, b{};
  y[5] = -8, a[5] = 3, b[5] = 5;  // -15 >> 16 rounds toward minus infinity
  zeliQuantWeightBlockInv_DV_16s_C1I(y.data(), a.data(), b.data());
  EXPECT_EQ(y[5], -1);

  Block z{}, weights{};
  // weights[0] stays 0, so -32 >> 5 = -1 shows that element 0 ignores its weight. For element 1,
  // 320 >> 6 is 5, 5 * 2 * 16 is 160, and 160 >> 5 is 5 again.
  z[0] = -32;
  z[1] = 320, weights[1] = 16;
  zeliQuantWeightBlockInv_DV100_16s_C1I(z.data(), weights.data(), 2);
  EXPECT_EQ(z[0], -1);
  EXPECT_EQ(z[1], 5);
  z[0] = 31;
  zeliQuantWeightBlockInv_DV100_16s_C1I(z.data(), weights.data(), 2);
  EXPECT_EQ(z[0], 0);
}

TEST(DvQuant, NullPointers) {
  Block x{}, t{};
  // The tables are all zero, so a call that processed x in spite of the null would turn this 5
  // into 0.
  x[0] = 5;
  EXPECT_EQ(zeliQuantInv_DV_16s_C1I(nullptr, t.data()), StatusNullPointer);
  EXPECT_EQ(zeliQuantInv_DV_16s_C1I(x.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantWeightBlockInv_DV_16s_C1I(nullptr, t.data(), t.data()), StatusNullPointer);
  EXPECT_EQ(zeliQuantWeightBlockInv_DV_16s_C1I(x.data(), nullptr, t.data()), StatusNullPointer);
  EXPECT_EQ(zeliQuantWeightBlockInv_DV_16s_C1I(x.data(), t.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zeliQuantWeightBlockInv_DV100_16s_C1I(nullptr, t.data(), 1), StatusNullPointer);
  EXPECT_EQ(zeliQuantWeightBlockInv_DV100_16s_C1I(x.data(), nullptr, 1), StatusNullPointer);
  EXPECT_EQ(x[0], 5);
}

// ---- 2-4-8 transforms ----

int32_t Tan(int64_t v) { return W32(27146 * v + 32768) >> 16; }

// Columns come first: each pair of lines gives a sum and a difference, and a 4-point transform
// puts the sums in rows 0 to 3 and the differences in rows 4 to 7. An 8-point transform of each
// row follows.
Block Forward(const Block& x) {
  Block mid, out;
  for (int col = 0; col < 8; ++col) {
    const auto at = [&](int line) { return int64_t(x[size_t(8 * line + col)]); };
    for (int half = 0; half < 2; ++half) {
      int64_t u[4];
      for (int j = 0; j < 4; ++j) u[j] = half ? at(2 * j) - at(2 * j + 1) : at(2 * j) + at(2 * j + 1);
      const int64_t a = u[0] + u[3], b = u[1] + u[2], c = u[0] - u[3], d = u[1] - u[2];
      // The odd outputs take one Tan product each, which leaves them short of a common factor; the
      // row pass supplies it.
      const int64_t v[4] = {a + b, c + Tan(d), a - b, Tan(c) - d};
      for (int j = 0; j < 4; ++j) mid[size_t(8 * (4 * half + j) + col)] = W16(v[j]);
    }
  }
  for (int row = 0; row < 8; ++row) {
    const bool odd = row % 2;
    // The constants of odd rows are about 1.3066 times those of even rows (10703 / 8192), the
    // factor left out of outputs 1 and 3 in the column pass.
    const int64_t g = odd ? 10703 : 8192, o1 = odd ? 14846 : 11363, o3 = odd ? 12586 : 9633, o5 = odd ? 8410 : 6436,
                  o7 = odd ? 2953 : 2260, e1 = odd ? 13985 : 10703, e2 = odd ? 5793 : 4433;
    const auto c = [&](int k) { return int64_t(mid[size_t(8 * row + k)]); };
    int64_t b[4], a[4];
    // Sums of mirrored columns feed the even coefficients, differences the odd ones.
    for (int k = 0; k < 4; ++k) b[k] = c(k) + c(7 - k), a[k] = c(k) - c(7 - k);
    const int64_t sums[8] = {g * (b[0] + b[1] + b[2] + b[3]),         o1 * a[0] + o3 * a[1] + o5 * a[2] + o7 * a[3],
                             e1 * (b[0] - b[3]) + e2 * (b[1] - b[2]), o3 * a[0] - o7 * a[1] - o1 * a[2] - o5 * a[3],
                             g * (b[0] - b[1] - b[2] + b[3]),         o5 * a[0] - o1 * a[1] + o7 * a[2] + o3 * a[3],
                             e2 * (b[0] - b[3]) - e1 * (b[1] - b[2]), o7 * a[0] - o5 * a[1] + o3 * a[2] - o1 * a[3]};
    for (int k = 0; k < 8; ++k) out[size_t(8 * row + k)] = W16(W32(sums[k] + 32768) >> 16);
  }
  return out;
}

// Undoes Forward in the opposite order, rows and then columns, with 16-bit wrapping between the
// passes.
Block Inverse(const Block& in) {
  Block mid, out;
  for (int row = 0; row < 8; ++row) {
    const auto x = [&](int k) { return int64_t(in[size_t(8 * row + k)]); };
    const int64_t a = 22725 * x(1) + 4520 * x(7), b = 4520 * x(1) - 22725 * x(7);
    const int64_t c = 19265 * x(3) + 12872 * x(5), d = 19265 * x(5) - 12872 * x(3);
    // 11585 / 16384 is about 0.7071. The shift by 14 is split into 11 before the product and 3
    // after it, and the bits lost in the first part show in the result, so the split must stay as
    // it is.
    const int64_t o[4] = {a + c, int64_t(W32(int64_t(W32(a + b - c - d + 1024) >> 11) * 11585) >> 3),
                          int64_t(W32(int64_t(W32(a - b - c + d + 1024) >> 11) * 11585) >> 3), b + d};
    const int64_t f = 21406 * x(2) + 8866 * x(6), g = 8866 * x(2) - 21406 * x(6);
    const int64_t e[4] = {16384 * (x(0) + x(4)) + f, 16384 * (x(0) - x(4)) + g, 16384 * (x(0) - x(4)) - g,
                          16384 * (x(0) + x(4)) - f};
    for (int j = 0; j < 4; ++j) {
      mid[size_t(8 * row + j)] = W16(W32(e[j] + o[j] + 8192) >> 14);
      mid[size_t(8 * row + 7 - j)] = W16(W32(e[j] - o[j] + 8192) >> 14);
    }
  }
  for (int col = 0; col < 8; ++col) {
    int16_t z[2][4];
    for (int half = 0; half < 2; ++half) {
      const auto X = [&](int k) { return int64_t(mid[size_t(8 * (4 * half + k) + col)]); };
      const int64_t p = 16384 * X(0), q = 16384 * X(2), f = 21406 * X(1) + 8866 * X(3), g = 8866 * X(1) - 21406 * X(3);
      // 17 is the 14 bits of the constants plus a division by 8; 65536 is half of that step.
      z[half][0] = W16(W32(p + q + f + 65536) >> 17);
      z[half][1] = W16(W32(p - q + g + 65536) >> 17);
      z[half][2] = W16(W32(p - q - g + 65536) >> 17);
      z[half][3] = W16(W32(p + q - f + 65536) >> 17);
    }
    for (int k = 0; k < 4; ++k) {
      out[size_t(8 * (2 * k) + col)] = W16(z[0][k] + z[1][k]);
      out[size_t(8 * (2 * k + 1) + col)] = W16(z[0][k] - z[1][k]);
    }
  }
  return out;
}

Block InverseTo4x4(const Block& in) {
  Block out = Inverse(in);
  Block means = out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const int sum = out[size_t(16 * r + 2 * c)] + out[size_t(16 * r + 2 * c + 1)] + out[size_t(16 * r + 8 + 2 * c)] +
                      out[size_t(16 * r + 8 + 2 * c + 1)];
      // The 16 means are packed into the first two rows of the block, and elements 16 to 63 keep
      // the inverse. The division truncates toward zero: a sum of -3 gives 0, where a shift would
      // give -1.
      means[size_t(4 * r + c)] = int16_t(sum / 4);
    }
  return means;
}

// Random blocks of samples, of realistic coefficients and of any 16-bit values, where everything wraps.
TEST(Dv248, MatchesTheFixedPointSteps) {
  zt::Rng rng(2);
  for (int trial = 0; trial < 600; ++trial) {
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    const int range = trial % 3 == 0 ? 255 : trial % 3 == 1 ? 2048 : 32767;
    const Block x = Random(rng, -range - 1, range);
    EXPECT_EQ(InPlace(x, guard, zeliDCT2x4x8Frw_16s_C1I), Forward(x)) << trial;
    EXPECT_EQ(InPlace(x, guard, zeliDCT2x4x8Inv_16s_C1I), Inverse(x)) << trial;
    EXPECT_EQ(InPlace(x, guard, zeliDCT8x4x2To4x4Inv_DV_16s_C1I), InverseTo4x4(x)) << trial;
  }
}

TEST(Dv248, HandWorkedBlocks) {
  Block flat;
  flat.fill(100);
  zeliDCT2x4x8Frw_16s_C1I(flat.data());
  // Each column sums to 800 and each row of those to 6400; 6400 * 8192 >> 16 is 800.
  EXPECT_EQ(flat[0], 800);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(flat[size_t(i)], 0) << i;
  for (const std::pair<int, int>& dcSample : {std::pair{64, 8}, {8, 1}, {-8, -1}}) {
    Block b{};
    // The row pass spreads the DC over row 0 unchanged. The column pass then gives (16384 * 64 +
    // 65536) >> 17 = 8 (8.5 rounded down), and for -8 it gives -0.5, which rounds down to -1.
    b[0] = int16_t(dcSample.first);
    zeliDCT2x4x8Inv_16s_C1I(b.data());
    for (int16_t v : b) EXPECT_EQ(v, dcSample.second) << dcSample.first;
  }
  // A flat block of 5: the means are 5 and rows 2..7 stay as the inverse left them.
  Block b{};
  // (16384 * 40 + 65536) >> 17 is 5, and four samples of 5 have the mean 5.
  b[0] = 40;
  zeliDCT8x4x2To4x4Inv_DV_16s_C1I(b.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[size_t(i)], 5);
  for (int i = 16; i < 64; ++i) EXPECT_EQ(b[size_t(i)], 5);
}

TEST(Dv248, NullPointers) {
  EXPECT_EQ(zeliDCT2x4x8Frw_16s_C1I(nullptr), StatusNullPointer);
  EXPECT_EQ(zeliDCT2x4x8Inv_16s_C1I(nullptr), StatusNullPointer);
  EXPECT_EQ(zeliDCT8x4x2To4x4Inv_DV_16s_C1I(nullptr), StatusNullPointer);
}

}  // namespace
