// AVS reconstruction: dequantisation, the 8x8 integer transform and the saturating addition, for inter and
// intra macroblocks, against a plain model of GB/T 20090.2 on guarded pictures.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "avs/avs_stream.hpp"
#include "support/guarded.hpp"

namespace {

using Block = std::array<int16_t, 64>;

// Dequantisation scale by QP; the shift is 14 for QP 0..7 and falls by one at each row.
constexpr int kScale[64] = {32768, 36061, 38968, 42495, 46341, 50535, 55437, 60424,         // 14
                            32932, 35734, 38968, 42495, 46177, 50535, 55109, 59933, 65535,  // 13
                            35734, 38968, 42577, 46341, 50617, 55027, 60097,                // 12
                            32809, 35734, 38968, 42454, 46382, 50576, 55109, 60056, 65535,  // 11
                            35734, 38968, 42495, 46320, 50515, 55109, 60076, 65535,         // 10
                            35744, 38968, 42495, 46341, 50535, 55099, 60087, 65535,         // 9
                            35734, 38973, 42500, 46341, 50535, 55109, 60097,                // 8
                            32771, 35734, 38965, 42497, 46341, 50535, 55109, 60099};        // 7
// Finds the table row by walking kFirst, the first QP of each row, until the next row starts above
// qp. QP 16 passes 8 but not 17, so row 1 and shift 13; QP 63 stops at the closing 64 with row 7
// and shift 7. The 64 ends the search, so qp must lie in 0..63.
int Shift(int qp) {
  constexpr int kFirst[] = {0, 8, 17, 24, 33, 41, 49, 56, 64};
  int row = 0;
  while (qp >= kFirst[row + 1]) ++row;
  return 14 - row;
}

// Takes 64 bits, so a sum is clamped at its true value. The result comes back as int because Stage
// and Residual still shift it.
int Sat16(int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); }

// One stage of the transform on x[0], x[stride], ..., x[7 * stride].
void Stage(int* x, int stride, int r, int q) {
  // The inputs are copied first because the outputs go back to the same places: without the copy,
  // writing x[0] would change what the later sums read.
  int v[8];
  for (int i = 0; i < 8; ++i) v[i] = x[i * stride];
  // Even and odd inputs are combined apart, so the eight outputs need only four sums of each kind:
  // output j is e[j] + o[j] and its mirror 7 - j is e[j] - o[j].
  const int64_t e[4] = {8 * v[0] + 8 * v[4] + 10 * v[2] + 4 * v[6], 8 * v[0] - 8 * v[4] + 4 * v[2] - 10 * v[6],
                        8 * v[0] - 8 * v[4] - 4 * v[2] + 10 * v[6], 8 * v[0] + 8 * v[4] - 10 * v[2] - 4 * v[6]};
  const int64_t o[4] = {10 * v[1] + 9 * v[3] + 6 * v[5] + 2 * v[7], 9 * v[1] - 2 * v[3] - 10 * v[5] - 6 * v[7],
                        6 * v[1] - 10 * v[3] + 2 * v[5] + 9 * v[7], 2 * v[1] - 6 * v[3] + 9 * v[5] - 10 * v[7]};
  for (int j = 0; j < 4; ++j) {
    // The rounding term goes in before the clamp, and the shift comes after it. A row stage (r 4,
    // q 3) therefore yields -4096..4095 and a column stage (r 64, q 7) yields -256..255. Clamping
    // after the shift would give other values for large inputs.
    x[j * stride] = Sat16(e[j] + o[j] + r) >> q;
    x[(7 - j) * stride] = Sat16(e[j] - o[j] + r) >> q;
  }
}

// The residual of one coded block of levels with its count.
Block Residual(const Block& levels, int count, int qp) {
  // Raster positions scaled when the count is at most 10: the first four of rows 0 to 2 and the
  // first of row 3.
  constexpr int kShort[] = {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24};
  Block c = levels;
  const auto dequantise = [&](int i) {
    const int h = Shift(qp);
    // The product is formed in 64 bits, rounded by half the divisor and then cut to 16 bits, where
    // it wraps instead of saturating. For example 32767 at QP 63 gives (32767 * 60099 + 64) >> 7 =
    // 15384874, which is stored as -16086.
    c[size_t(i)] = int16_t((int64_t(levels[size_t(i)]) * kScale[qp] + (1 << (h - 1))) >> h);
  };
  Block out;
  // A count of 1 uses the DC alone, whatever the other levels hold. The single rounding agrees
  // with the two stages on a DC-only block: a DC of 128 passes the row stage as 128, and (8 * 128
  // + 64) >> 7 is 8 everywhere.
  if (count == 1) {
    dequantise(0);
    out.fill(int16_t(Sat16(8 * c[0] + 64) >> 7));
    return out;
  }
  // Zero and negative counts also land here, so a block whose coded bit is set is still
  // transformed when its count is 0 or -5.
  if (count <= 10) {
    for (int i : kShort) dequantise(i);
  } else {
    for (int i = 0; i < 64; ++i) dequantise(i);
  }
  int x[64];
  // For short counts only the top-left 4x4 enters the transform. Positions 25, 26 and 27 lie
  // inside it but not in kShort, so they go in as unscaled levels; that shows only when levels
  // stand beyond the count's reach.
  for (int i = 0; i < 64; ++i) x[i] = count <= 10 && (i % 8 > 3 || i / 8 > 3) ? 0 : c[size_t(i)];
  // Rows must come before columns. Both stages round and saturate, so swapping them would change
  // the result even though the exact transform is symmetric.
  for (int row = 0; row < 8; ++row) Stage(x + 8 * row, 1, 4, 3);
  for (int col = 0; col < 8; ++col) Stage(x + col, 8, 64, 7);
  for (int i = 0; i < 64; ++i) out[size_t(i)] = int16_t(x[i]);
  return out;
}

// A picture as plain numbers, with the residual addition.
struct Image {
  // Samples are kept row by row without gaps, so the index uses width and not the plane's step.
  // They are ints so that a sum with a residual can leave 0..255 before it is clamped.
  int width, height;
  std::vector<int> s;
  explicit Image(const zt::GuardedPlane<uint8_t>& p) : width(p.width()), height(p.height()) {
    for (uint8_t v : p.Samples()) s.push_back(v);
  }
  int& At(int x, int y) { return s[size_t(y * width + x)]; }
  void Add(int bx, int by, const Block& r) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) At(bx + x, by + y) = std::clamp(At(bx + x, by + y) + r[size_t(8 * y + x)], 0, 255);
  }
  // Narrowing to bytes loses nothing, since the values start as bytes and Add and Predict store
  // only 0..255.
  std::vector<uint8_t> Bytes() const { return {s.begin(), s.end()}; }
};

using avs_stream::kZigzag;

// A block and its count: as a decoder writes them (levels up to the count's zigzag position), or extreme
// levels anywhere with any count, which the shortened paths partly ignore.
void RandomBlock(zt::Rng& rng, Block& levels, int32_t& count) {
  levels.fill(0);
  if (rng.Chance(70)) {
    count = rng.Chance(30) ? 63 : int32_t(rng.Shaped(0, 64));
    // A count of 63 also stands with a level in the last zigzag position, so half of those blocks
    // fill up to all 64 positions. The full path must therefore scale every position and not stop
    // at the count.
    const int reach = count == 63 && rng.Chance(50) ? 64 : count;
    const int big = rng.Chance(20) ? 32767 : int(rng.Uniform(1, 300));
    // The last position within reach is always drawn, while the earlier ones are drawn 30 times in
    // 100, which leaves sparse blocks. A reach of 0 leaves the block all zero.
    for (int p = 0; p < reach; ++p)
      if (p + 1 == reach || rng.Chance(30)) levels[size_t(kZigzag[p])] = int16_t(rng.Shaped(-big, big));
  } else {
    // The counts sit on both sides of the path changes in Residual (1 and 2, 10 and 11) and
    // include values no full block would have, 0 and -5.
    const int32_t counts[] = {0, 1, 2, 10, 11, 63, 64, -5};
    count = counts[rng.Uniform(0, 7)];
    for (int16_t& v : levels) v = int16_t(rng.Shaped(-32768, 32767));
  }
}

// The coded blocks of a macroblock in one exact-size guarded area.
struct Coefficients {
  // Coded blocks are packed without holes in bit order: with cbp 10 (binary 1010), block 1 starts
  // at area[0] and block 3 at area[64]. The area ends right after the last coded block, so a read
  // past it meets the guard. One block is reserved even when none is coded, which keeps data()
  // usable as a coefficient pointer.
  Coefficients(zt::Rng& rng, uint32_t cbp, int blocks)
      : area(size_t(64 * std::max(1, std::popcount(cbp & ((1u << blocks) - 1))))), counts(4) {
    std::vector<Block> all(size_t(std::popcount(cbp & ((1u << blocks) - 1))));
    for (int k = 0, n = 0; k < 4; ++k) {
      Block levels;
      // A block is drawn for all four positions, coded or not. The counts array is thus always
      // filled, and uncoded positions hold arbitrary counts that must have no effect.
      RandomBlock(rng, levels, counts[size_t(k)]);
      if (k < blocks && cbp >> k & 1) {
        std::copy(levels.begin(), levels.end(), area.data() + 64 * n);
        byPosition[size_t(k)] = levels;
        ++n;
      }
    }
  }
  zt::Guarded<int16_t> area;
  zt::Guarded<int32_t> counts;
  std::array<Block, 4> byPosition{};
};

// Row steps with gaps, negative now and then, and the guard on either side.
int32_t StepFor(zt::Rng& rng, int width, int trial) {
  return (width + int32_t(rng.Uniform(0, 9))) * (trial % 4 == 3 ? -1 : 1);
}
zt::Guard GuardFor(int trial) { return trial % 2 ? zt::Guard::Before : zt::Guard::After; }

TEST(AvsReconstructInter, LumaMatchesTheModel) {
  zt::Rng rng(201);
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    // One time in five the bits above the four block bits are set as well. They must neither add a
    // block nor move the coefficient pointer, which is why the end position below is computed from
    // cbp & 15.
    const uint32_t cbp = uint32_t(rng.Uniform(0, 15)) | (rng.Chance(20) ? 0xFFFFFFF0u : 0u);
    const int qp = int(rng.Shaped(0, 63));
    const Coefficients coeffs(rng, cbp, 4);
    const zt::GuardedPlane<uint8_t> picture(16, 16, StepFor(rng, 16, trial), GuardFor(trial));
    picture.Fill(rng, 0, 255);
    // The model copies the picture before the call, since the call changes the samples in place.
    Image expected(picture);
    for (int k = 0; k < 4; ++k)
      if (cbp >> k & 1)
        expected.Add(8 * (k & 1), 8 * (k >> 1), Residual(coeffs.byPosition[size_t(k)], coeffs.counts[size_t(k)], qp));
    int16_t* p = coeffs.area.data();
    ASSERT_EQ(
        zeliReconstructLumaInter_AVS_16s8u_C1R(&p, picture.origin(), picture.step(), coeffs.counts.data(), cbp, qp),
        StatusOk);
    EXPECT_EQ(picture.Samples(), expected.Bytes());
    // The call consumes 64 coefficients for each coded block and leaves the pointer behind them,
    // ready for the next macroblock.
    EXPECT_EQ(p, coeffs.area.data() + 64 * std::popcount(cbp & 15));
    EXPECT_TRUE(picture.GapsIntact());
  }
}

// Chroma: U and V blocks with their second blocks 8 rows lower; any of the four bits alone is reconstructed.
TEST(AvsReconstructInter, ChromaMatchesTheModel) {
  zt::Rng rng(202);
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const uint32_t cbp = uint32_t(rng.Uniform(0, 15)) | (rng.Chance(20) ? 0xFFFFFFF0u : 0u);
    const int qp = int(rng.Shaped(0, 51));
    const Coefficients coeffs(rng, cbp, 4);
    const int step = 8 + int(rng.Uniform(0, 9));
    // Both planes share one step because the function takes a single step argument for U and V.
    zt::GuardedPlane<uint8_t> u(8, 16, step), v(8, 16, step, zt::Guard::Before);
    u.Fill(rng, 0, 255);
    v.Fill(rng, 0, 255);
    Image eu(u), ev(v);
    // Bit 0 is the upper U block, bit 1 the upper V block, bit 2 the lower U block and bit 3 the
    // lower V block. The coefficients follow in the same order, so U and V alternate in the area.
    for (int k = 0; k < 4; ++k)
      if (cbp >> k & 1)
        (k & 1 ? ev : eu).Add(0, 8 * (k >> 1), Residual(coeffs.byPosition[size_t(k)], coeffs.counts[size_t(k)], qp));
    int16_t* p = coeffs.area.data();
    ASSERT_EQ(zeliReconstructChromaInter_AVS_16s8u_C1R(&p, u.origin(), v.origin(), step, coeffs.counts.data(), cbp, qp),
              StatusOk);
    EXPECT_EQ(u.Samples(), eu.Bytes());
    EXPECT_EQ(v.Samples(), ev.Bytes());
    EXPECT_EQ(p, coeffs.area.data() + 64 * std::popcount(cbp & 15));
    EXPECT_TRUE(u.GapsIntact() && v.GapsIntact());
  }
}

// Hand-worked: DC 64 at QP 0 dequantises to 128 and lifts every sample by 8; a full block of 32767s saturates
// the row stage; the samples saturate at both ends.
TEST(AvsReconstructInter, HandWorkedBlocks) {
  struct Case {
    const char* name;
    int16_t dc, rest;
    int32_t count;
    int qp;
    uint8_t before;
    int after;  // every sample, or -1: the model's value
  } cases[] = {
      {"DC 64", 64, 0, 1, 0, 100, 108},
      {"DC to 255", 64, 0, 1, 0, 250, 255},
      {"DC to 0", -64, 0, 1, 0, 5, 0},
      {"saturated rows", 32767, 32767, 64, 63, 128, -1},
      {"saturated rows, negative", -32768, -32768, 64, 63, 128, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block levels;
    levels.fill(c.rest);
    levels[0] = c.dc;
    zt::Guarded<int16_t> area(64);
    std::copy(levels.begin(), levels.end(), area.data());
    const int32_t counts[4] = {c.count, 0, 0, 0};
    zt::GuardedPlane<uint8_t> picture(16, 16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) picture.Set(x, y, c.before);
    // The result is compared with the model over the whole picture, and the fixed value below then
    // ties both to a number worked by hand. The other three blocks must keep their samples, as cbp
    // is 1.
    Image expected(picture);
    expected.Add(0, 0, Residual(levels, c.count, c.qp));
    int16_t* p = area.data();
    ASSERT_EQ(zeliReconstructLumaInter_AVS_16s8u_C1R(&p, picture.origin(), 16, counts, 1, c.qp), StatusOk);
    EXPECT_EQ(picture.Samples(), expected.Bytes());
    if (c.after >= 0) {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.Get(x, y), c.after);
    }
  }
}

// ---- Intra ----

constexpr uint32_t kLeft = 1, kTop = 4, kTopRight = 32, kBottomLeft = 64;

// The prediction of the 8x8 block at (bx, by) of the image.
Block Predict(Image& im, int bx, int by, int predictor, uint32_t flags) {
  // The order is fixed by the callers: LumaPredictor passes modes 0 to 4 straight through as these
  // values, and both mappings return them as plain numbers.
  enum { kVer, kHor, kDc, kDownLeft, kDownRight, kPlane, kFill };
  // A set flag means that the neighbour is missing. The image is read only after this test,
  // because a missing neighbour may be outside the picture or not yet reconstructed.
  const bool left = !(flags & kLeft), top = !(flags & kTop);
  int t[18], l[18];  // t[i + 1] = T[i], i = -1..16
  int* T = t + 1;
  int* L = l + 1;
  // The corner is read only with both edges present. Each predictor that uses it directly checks
  // for both, so the 0 never reaches a sample.
  const int corner = left && top ? im.At(bx - 1, by - 1) : 0;
  if (top) {
    // Without the top-right samples, T[7] is repeated to T[15]. The rising index matters, as T[7]
    // has to be set before it is copied.
    for (int i = 0; i < 16; ++i) T[i] = i < 8 || !(flags & kTopRight) ? im.At(bx + i, by - 1) : T[7];
    // One entry beyond the row lets the filter run at index 15, which down-left reaches at x = y =
    // 7.
    T[16] = T[15];
    // With the left edge missing, T[0] stands in for the corner, so fT(0) still has a left
    // neighbour.
    T[-1] = left ? corner : T[0];
  }
  if (left) {
    for (int i = 0; i < 16; ++i) L[i] = i < 8 || !(flags & kBottomLeft) ? im.At(bx - 1, by + i) : L[7];
    L[16] = L[15];
    L[-1] = top ? corner : L[0];
  }
  // A 1-2-1 filter with rounding over the extended edge. Index i reads i - 1 to i + 1, so i may
  // run from 0 to 15. Even fT(7) reads T[8], so plain DC prediction depends on the top-right flag
  // too.
  const auto fT = [&](int i) { return (T[i - 1] + 2 * T[i] + T[i + 1] + 2) >> 2; };
  const auto fL = [&](int i) { return (L[i - 1] + 2 * L[i] + L[i + 1] + 2) >> 2; };
  Block pred;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Any predictor whose edges are missing keeps this 128, as does the fill. DC is the only one
      // that falls back to a single edge.
      int v = 128;
      switch (predictor) {
        case kVer:
          if (top) v = T[x];
          break;
        case kHor:
          if (left) v = L[y];
          break;
        case kDc:
          if (top && left)
            v = (fT(x) + fL(y)) >> 1;
          else if (top)
            v = fT(x);
          else if (left)
            v = fL(y);
          break;
        case kDownLeft:
          if (top && left) v = (fT(x + y + 1) + fL(x + y + 1)) >> 1;
          break;
        case kDownRight:
          if (top && left) {
            // Samples on one diagonal share a value. k = 0 is filtered around the corner, k > 0
            // moves along the top and k < 0 down the left: x = 3, y = 1 gives k = 2 and fT(1).
            const int k = x - y;
            v = k == 0 ? (L[0] + 2 * corner + T[0] + 2) >> 2 : k > 0 ? fT(k - 1) : fL(-k - 1);
          }
          break;
        case kPlane:
          if (top && left) {
            // The slopes weight differences taken symmetrically around index 3, with the corner
            // acting as index -1. A flat edge of 90 gives b = c = 0 and a = 16 * 180 = 2880, so
            // each sample is (2880 + 16) >> 5 = 90. Steep slopes can leave the byte range, hence
            // the clamp.
            const int h = (T[4] - T[2]) + 2 * (T[5] - T[1]) + 3 * (T[6] - T[0]) + 4 * (T[7] - corner);
            const int w = (L[4] - L[2]) + 2 * (L[5] - L[1]) + 3 * (L[6] - L[0]) + 4 * (L[7] - corner);
            const int b = (17 * h + 16) >> 5, c = (17 * w + 16) >> 5, a = 16 * (L[7] + T[7]);
            v = std::clamp((a + b * (x - 3) + c * (y - 3) + 16) >> 5, 0, 255);
          }
          break;
        default:
          break;
      }
      pred[size_t(8 * y + x)] = int16_t(v);
    }
  }
  // The prediction goes into the image itself, where the caller adds the residual. Later blocks
  // then read the reconstructed samples as their neighbours.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) im.At(bx + x, by + y) = pred[size_t(8 * y + x)];
  return pred;
}

int LumaPredictor(int32_t mode) {
  // Only the low three bits select the mode, so any 32-bit value is accepted: -1 gives 7 and so
  // the fill.
  const int m = mode & 7;
  return m <= 4 ? m : 6;  // 0 vertical .. 4 down-right; 5..7 the fill
}
int ChromaPredictor(int32_t mode) {
  // The chroma numbering differs from luma, where 0 is vertical and 2 is DC. The low two bits
  // choose, so -1 gives 3, the plane.
  constexpr int kByMode[4] = {2, 1, 0, 5};  // DC, horizontal, vertical, plane
  return kByMode[mode & 3];
}

uint32_t RandomEdges(zt::Rng& rng) {
  uint32_t e = 0;
  // Bits 2, 16 and 0x100 have no meaning in Predict. They are mixed in to show that the functions
  // ignore edge bits they do not use.
  for (uint32_t bit : {kLeft, kTop, kTopRight, kBottomLeft, 2u, 16u, 0x100u})
    if (rng.Chance(40)) e |= bit;
  return e;
}

// The macroblock at (1, 1) of a picture that holds its left column (with the 8 samples below the macroblock's
// left half), the row above and the 8 samples beyond the top-right corner.
TEST(AvsReconstructIntra, LumaMatchesTheModel) {
  zt::Rng rng(203);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const uint32_t cbp = rng.Chance(15) ? 0 : uint32_t(rng.Uniform(0, 15)) | (rng.Chance(10) ? 0xFFFFFFF0u : 0u);
    const int qp = int(rng.Shaped(0, 63));
    const Coefficients c(rng, cbp, 4);
    const uint32_t edges = RandomEdges(rng);
    zt::Guarded<int32_t> modes(4);
    for (int k = 0; k < 4; ++k) modes[k] = rng.Chance(80) ? int32_t(rng.Uniform(0, 7)) : int32_t(rng.Next());
    // The size is 1 + 16 + 8 columns by 1 + 16 rows, so the neighbours fit exactly and a read
    // further out leaves the picture.
    const zt::GuardedPlane<uint8_t> picture(25, 17, StepFor(rng, 25, trial), GuardFor(trial));
    picture.Fill(rng, 0, 255);
    if (trial % 5 == 4) {
      const uint8_t flat = uint8_t(rng.Shaped(0, 255));
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 25; ++x) picture.Set(x, y, flat);
    }
    Image expected(picture);
    // Availability for each block in decoding order. Block 0 has its top-right in the row above
    // the macroblock. Block 1 always has block 0 on its left, but block 2 below it is not done
    // yet. Block 2 has blocks 0 and 1 above. Block 3 has neither far corner. With edges 5 (left
    // and top missing) the flags are 5, 68, 65 and 96.
    const uint32_t flags[4] = {edges & ~kTopRight, (edges | kBottomLeft) & ~kLeft, (edges & kLeft) | kBottomLeft,
                               kTopRight | kBottomLeft};
    for (int k = 0; k < 4; ++k) {
      const int bx = 1 + 8 * (k & 1), by = 1 + 8 * (k >> 1);
      Predict(expected, bx, by, LumaPredictor(modes[k]), flags[k]);
      // The residual must be added before the next block is predicted, because that block's edges
      // include these samples.
      if (cbp >> k & 1) expected.Add(bx, by, Residual(c.byPosition[size_t(k)], c.counts[size_t(k)], qp));
    }
    int16_t* p = c.area.data();
    uint8_t* mb = picture.origin() + picture.step() + 1;
    ASSERT_EQ(
        zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, picture.step(), modes.data(), c.counts.data(), cbp, qp, edges),
        StatusOk);
    EXPECT_EQ(picture.Samples(), expected.Bytes()) << "edges " << edges;
    EXPECT_EQ(p, c.area.data() + 64 * std::popcount(cbp & 15));
    EXPECT_TRUE(picture.GapsIntact());
  }
}

TEST(AvsReconstructIntra, ChromaMatchesTheModel) {
  zt::Rng rng(204);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const uint32_t cbp = uint32_t(rng.Uniform(0, 15)) | (rng.Chance(10) ? 0xFFFFFFF0u : 0u);
    const int qp = int(rng.Shaped(0, 51));
    const Coefficients c(rng, cbp, 2);
    const uint32_t edges = RandomEdges(rng);
    const int32_t mode = rng.Chance(80) ? int32_t(rng.Uniform(0, 3)) : int32_t(rng.Next());
    const int step = 17 + int(rng.Uniform(0, 9));
    // The 17 columns leave room for the eight top-right samples, of which DC prediction reads the
    // first through fT(7). Nothing lies below the block, so the model always sets kBottomLeft and
    // repeats L[7].
    zt::GuardedPlane<uint8_t> u(17, 9, step), v(17, 9, step, zt::Guard::Before);
    u.Fill(rng, 0, 255);
    v.Fill(rng, 0, 255);
    if (trial % 5 == 4) {
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) u.Set(x, y, 77), v.Set(x, y, 255);
    }
    Image eu(u), ev(v);
    // Only two blocks exist here, one for each plane. Bits 2 and 3 of cbp are drawn at random as
    // well and must be ignored, which the pointer check with cbp & 3 confirms.
    for (int k = 0; k < 2; ++k) {
      Image& e = k ? ev : eu;
      Predict(e, 1, 1, ChromaPredictor(mode), edges | kBottomLeft);
      if (cbp >> k & 1) e.Add(1, 1, Residual(c.byPosition[size_t(k)], c.counts[size_t(k)], qp));
    }
    int16_t* p = c.area.data();
    ASSERT_EQ(zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, u.origin() + step + 1, v.origin() + step + 1, step, mode,
                                                       c.counts.data(), cbp, qp, edges),
              StatusOk);
    EXPECT_EQ(u.Samples(), eu.Bytes()) << "edges " << edges << " mode " << mode;
    EXPECT_EQ(v.Samples(), ev.Bytes()) << "edges " << edges << " mode " << mode;
    EXPECT_EQ(p, c.area.data() + 64 * std::popcount(cbp & 3));
    EXPECT_TRUE(u.GapsIntact() && v.GapsIntact());
  }
}

// Hand-worked predictions: DC from the top alone starts with (3 T[0] + T[1] + 2) >> 2; vertical without the
// top fills 128 even with the left available; a plane over a flat neighbourhood is flat.
TEST(AvsReconstructIntra, HandWorkedPredictions) {
  zt::GuardedPlane<uint8_t> picture(25, 17, 25);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 25; ++x) picture.Set(x, y, uint8_t(y == 0 ? 10 * x : 200));
  int16_t coeffs[64] = {};
  int16_t* p = coeffs;
  // Modes 5, 6 and 7 all select the fill, so the blocks after the first give 128 whatever their
  // neighbours are.
  const int32_t dc[4] = {ZelAvsIntraDc, 5, 6, 7}, vertical[4] = {ZelAvsIntraVertical, 5, 5, 5};
  ASSERT_EQ(zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, picture.origin() + 26, 25, dc, nullptr, 0, 0, ZelAvsLeftMissing),
            StatusOk);
  // Position (1, 1) is the block's first sample, with T[0] = 10 and T[1] = 20: (30 + 20 + 2) >> 2
  // = 13. The missing left edge makes T[0] count three times.
  EXPECT_EQ(picture.Get(1, 1), (3 * 10 + 20 + 2) >> 2);
  EXPECT_EQ(picture.Get(2, 1), (10 + 2 * 20 + 30 + 2) >> 2);
  EXPECT_EQ(picture.Get(9, 1), 128);
  EXPECT_EQ(p, coeffs);
  ASSERT_EQ(
      zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, picture.origin() + 26, 25, vertical, nullptr, 0, 0, ZelAvsTopMissing),
      StatusOk);
  EXPECT_EQ(picture.Get(1, 1), 128);
  EXPECT_EQ(picture.Get(8, 8), 128);

  zt::GuardedPlane<uint8_t> u(17, 9, 17), v(17, 9, 17);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) u.Set(x, y, 90), v.Set(x, y, 250);
  ASSERT_EQ(zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, u.origin() + 18, v.origin() + 18, 17, ZelAvsChromaPlane,
                                                     nullptr, 0, 51, 0),
            StatusOk);
  EXPECT_EQ(u.Samples(), std::vector<uint8_t>(17 * 9, 90));
  EXPECT_EQ(v.Samples(), std::vector<uint8_t>(17 * 9, 250));
}

// ---- Statuses ----

// Each failing call leaves the picture, the coefficients and the coefficient pointer as they were.
TEST(AvsReconstruct, StatusesComeBeforeAnyWrite) {
  // The chroma planes have 17 rows here, since the inter function also writes a second block 8
  // rows below the first.
  zt::GuardedPlane<uint8_t> luma(25, 17, 25), u(17, 17, 17), v(17, 17, 17);
  zt::Rng rng(205);
  luma.Fill(rng, 0, 255), u.Fill(rng, 0, 255), v.Fill(rng, 0, 255);
  const auto lumaBefore = luma.Samples(), uBefore = u.Samples(), vBefore = v.Samples();
  int16_t coeffs[4 * 64];
  for (int16_t& c : coeffs) c = 100;
  const int32_t counts[4] = {64, 64, 64, 64}, modes[4] = {2, 2, 2, 2};
  uint8_t* const mb = luma.origin() + 26;
  uint8_t *const pu = u.origin() + 18, *const pv = v.origin() + 18;
  int16_t* p = coeffs;
  int16_t* nullCoeffs = nullptr;
  // The calls run while the array is being initialised, in the order listed, and the comparisons
  // follow afterwards. All cases share the same buffers and p, so the checks after the loop cover
  // every failing call at once.
  struct Case {
    const char* name;
    ZelStatus status;
    ZelStatus expected;
  } cases[] = {
      {"luma inter ppCoeffs", zeliReconstructLumaInter_AVS_16s8u_C1R(nullptr, mb, 25, counts, 15, 64),
       StatusNullPointer},
      {"luma inter *ppCoeffs", zeliReconstructLumaInter_AVS_16s8u_C1R(&nullCoeffs, mb, 25, counts, 15, 0),
       StatusNullPointer},
      {"luma inter *ppCoeffs, cbp 0", zeliReconstructLumaInter_AVS_16s8u_C1R(&nullCoeffs, mb, 25, counts, 0, 0),
       StatusNullPointer},
      {"luma inter pDest", zeliReconstructLumaInter_AVS_16s8u_C1R(&p, nullptr, 25, counts, 15, 0), StatusNullPointer},
      {"luma inter counts", zeliReconstructLumaInter_AVS_16s8u_C1R(&p, mb, 25, nullptr, 8, 0), StatusNullPointer},
      {"luma inter QP 64", zeliReconstructLumaInter_AVS_16s8u_C1R(&p, mb, 25, counts, 15, 64), StatusOutOfRange},
      {"luma inter QP -1", zeliReconstructLumaInter_AVS_16s8u_C1R(&p, mb, 25, counts, 15, -1), StatusOutOfRange},
      {"luma inter QP 64, cbp 0", zeliReconstructLumaInter_AVS_16s8u_C1R(&p, mb, 25, counts, 0, 64), StatusOutOfRange},
      {"chroma inter ppCoeffs", zeliReconstructChromaInter_AVS_16s8u_C1R(nullptr, pu, pv, 17, counts, 3, 0),
       StatusNullPointer},
      {"chroma inter *ppCoeffs", zeliReconstructChromaInter_AVS_16s8u_C1R(&nullCoeffs, pu, pv, 17, counts, 3, 0),
       StatusNullPointer},
      {"chroma inter pDestU", zeliReconstructChromaInter_AVS_16s8u_C1R(&p, nullptr, pv, 17, counts, 3, 0),
       StatusNullPointer},
      {"chroma inter pDestV", zeliReconstructChromaInter_AVS_16s8u_C1R(&p, pu, nullptr, 17, counts, 3, 0),
       StatusNullPointer},
      {"chroma inter counts", zeliReconstructChromaInter_AVS_16s8u_C1R(&p, pu, pv, 17, nullptr, 4, 0),
       StatusNullPointer},
      {"chroma inter QP 52", zeliReconstructChromaInter_AVS_16s8u_C1R(&p, pu, pv, 17, counts, 15, 52),
       StatusOutOfRange},
      {"chroma inter QP -1", zeliReconstructChromaInter_AVS_16s8u_C1R(&p, pu, pv, 17, counts, 15, -1),
       StatusOutOfRange},
      {"luma intra ppCoeffs", zeliReconstructLumaIntra_AVS_16s8u_C1R(nullptr, mb, 25, modes, counts, 15, 0, 0),
       StatusNullPointer},
      {"luma intra *ppCoeffs", zeliReconstructLumaIntra_AVS_16s8u_C1R(&nullCoeffs, mb, 25, modes, counts, 15, 0, 0),
       StatusNullPointer},
      {"luma intra pDest", zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, nullptr, 25, modes, counts, 15, 0, 0),
       StatusNullPointer},
      {"luma intra modes", zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, 25, nullptr, counts, 15, 0, 0),
       StatusNullPointer},
      {"luma intra modes, cbp 0", zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, 25, nullptr, counts, 0, 0, 0),
       StatusNullPointer},
      {"luma intra counts", zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, 25, modes, nullptr, 8, 0, 0),
       StatusNullPointer},
      {"luma intra QP 64", zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, 25, modes, counts, 15, 64, 0),
       StatusOutOfRange},
      {"chroma intra ppCoeffs", zeliReconstructChromaIntra_AVS_16s8u_C1R(nullptr, pu, pv, 17, 0, counts, 3, 0, 0),
       StatusNullPointer},
      {"chroma intra *ppCoeffs", zeliReconstructChromaIntra_AVS_16s8u_C1R(&nullCoeffs, pu, pv, 17, 0, counts, 3, 0, 0),
       StatusNullPointer},
      {"chroma intra pDestU", zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, nullptr, pv, 17, 0, counts, 3, 0, 0),
       StatusNullPointer},
      {"chroma intra pDestV", zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, pu, nullptr, 17, 0, counts, 3, 0, 0),
       StatusNullPointer},
      {"chroma intra counts", zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, pu, pv, 17, 0, nullptr, 2, 0, 0),
       StatusNullPointer},
      {"chroma intra QP 52", zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, pu, pv, 17, 0, counts, 3, 52, 0),
       StatusOutOfRange},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  EXPECT_EQ(luma.Samples(), lumaBefore);
  EXPECT_EQ(u.Samples(), uBefore);
  EXPECT_EQ(v.Samples(), vBefore);
  EXPECT_EQ(p, coeffs);
  for (int16_t c : coeffs) EXPECT_EQ(c, 100);

  // Without a coded block the counts are not needed, and the intra forms still predict.
  EXPECT_EQ(zeliReconstructLumaInter_AVS_16s8u_C1R(&p, mb, 25, nullptr, 0xF0, 0), StatusOk);
  EXPECT_EQ(zeliReconstructChromaInter_AVS_16s8u_C1R(&p, pu, pv, 17, nullptr, 0, 51), StatusOk);
  EXPECT_EQ(luma.Samples(), lumaBefore);
  EXPECT_EQ(zeliReconstructLumaIntra_AVS_16s8u_C1R(&p, mb, 25, modes, nullptr, 0, 63, 0), StatusOk);
  EXPECT_EQ(zeliReconstructChromaIntra_AVS_16s8u_C1R(&p, pu, pv, 17, 0, nullptr, 0xFC, 51, 0), StatusOk);
  // DC prediction has replaced the random samples even without a residual, so the picture must
  // differ now. The inter calls above left it unchanged.
  EXPECT_NE(luma.Samples(), lumaBefore);
  EXPECT_EQ(p, coeffs);
}

}  // namespace
