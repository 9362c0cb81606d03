/*
 * Runs the DV conversions from planar 16-bit blocks to interleaved 4:2:2 bytes and compares the
 * output with simple per-pixel formulas. A table pairs each conversion, wrapped into one common
 * signature, with its output size, its luma and chroma formulas and its treatment of null entries.
 * For each call a fixture allocates guarded sources and destinations, fills the destinations with
 * a marker byte, and later derives the expected bytes from the same sources. The random comparison
 * and the null pointer test both loop over that table, while a third test calls the 4:1:1
 * conversion directly on hand-worked numbers.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/guarded.hpp"

namespace {

// Element (r, c) of slot s, of a full block and of a reduced one.
using Blocks = const int16_t*;
// Slots are 64 elements apart and rows 8 apart, so (1, 2, 3) is element 64 + 16 + 3 = 83.
int E(Blocks mb, int s, int r, int c) { return mb[64 * s + 8 * r + c]; }
// A reduced block has 4 elements to a row but still takes a whole 64-element slot, so only the row
// factor differs from E.
int R(Blocks mb, int s, int r, int c) { return mb[64 * s + 4 * r + c]; }

// The truncating mean of the elements (r0 + a, c0 + b) of slot s, a < rows, b < cols.
int Mean(Blocks mb, int s, int r0, int c0, int rows, int cols) {
  int sum = 0;
  for (int a = 0; a < rows; ++a)
    for (int b = 0; b < cols; ++b) sum += E(mb, s, r0 + a, c0 + b);
  // Integer division rounds toward zero, so a sum of -3 over 2 elements gives -1, not -2.
  return sum / (rows * cols);
}
int Mean2(int a, int b) { return (a + b) / 2; }

// The form decides how many areas a call has and how its pointers are passed: five macroblocks
// with or without a step, one macroblock, or one source pointer with ten destinations.
enum class Form { kFive, kFiveNoStep, kSingle, kDv100 };
// What a null entry inside the pointer arrays does. kFails returns StatusNullPointer for either
// array; kSourceEnds stops with StatusOk at a null source but still fails on a null destination;
// kDestinationSkips passes over a null destination but still fails on a null source.
enum class Nulls { kFails, kSourceEnds, kDestinationSkips };

struct Case {
  const char* name;
  Form form;
  Nulls nulls;
  // The size of one output area. A pair is two pixels sharing one Cb and one Cr, four bytes in
  // all, so 16 pairs make rows of 32 pixels or 64 bytes.
  int rows, pairs;
  std::function<ZelStatus(const int16_t* const*, uint8_t* const*, int32_t)> call;
  // The value of pixel x of row y, and of chroma pair j (slot cb or cr of 4:1:1, 4:2:0, 4:2:2).
  std::function<int(Blocks, int y, int x)> luma;
  std::function<int(Blocks, int s, int y, int j)> chroma;
};

// The function is a template argument, so the lambda captures nothing and each conversion gets its
// own wrapper of the common signature.
template <ZelStatus (*F)(const int16_t* const*, uint8_t* const*, int32_t)>
auto Five() {
  return [](const int16_t* const* s, uint8_t* const* d, int32_t step) { return F(s, d, step); };
}
template <ZelStatus (*F)(const int16_t* const*, uint8_t* const*)>
auto FiveNoStep() {
  // The step is dropped here; the cases of this form write a single row, so there is no second row
  // to reach.
  return [](const int16_t* const* s, uint8_t* const* d, int32_t) { return F(s, d); };
}
template <ZelStatus (*F)(const int16_t*, uint8_t*, int32_t)>
auto Single() {
  return [](const int16_t* const* s, uint8_t* const* d, int32_t step) {
    // A null array is passed on as a null block or area pointer instead of being indexed, which
    // lets the null test treat this form like the others.
    return F(s ? s[0] : nullptr, d ? d[0] : nullptr, step);
  };
}

// 4:1:1 chroma spread over twice its columns: value k on pair 2k, the mean of k and k + 1 between.
int Spread(Blocks mb, int s, int r, int c0, int count, int j) {
  // The last pair has no right neighbour and repeats the last column. With c0 = 4 and count = 4,
  // pair 7 takes column 7; a mean there would reach column 8, which is the next row. Pair 3 is the
  // mean of columns 5 and 6.
  if (j % 2 == 0 || j == 2 * count - 1) return E(mb, s, r, c0 + j / 2);
  return Mean2(E(mb, s, r, c0 + (j - 1) / 2), E(mb, s, r, c0 + (j + 1) / 2));
}

// The formulas encode how blocks tile an area. In "411" four luma slots lie side by side, so x =
// 19 is slot 2, column 3. The "411 edge" cases stack the slots two by two, and their lower half
// takes its chroma from columns 4 to 7. In "420" chroma rows repeat by alternate lines: output
// rows 4 to 7 read rows 2, 3, 2, 3. The 4:2:2 cases take luma from slots 0 and 2.
const std::vector<Case>& Cases() {
  // Static because Areas keeps a reference to its case, and so that the table is built once.
  static const std::vector<Case> cases = {
      {"411", Form::kFive, Nulls::kSourceEnds, 8, 16, Five<zeliYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, x / 8, y, x % 8); },
       [](Blocks b, int s, int y, int j) { return Spread(b, s, y, 0, 8, j); }},
      {"411 edge", Form::kSingle, Nulls::kFails, 16, 8, Single<zeliYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, 2 * (y / 8) + x / 8, y % 8, x % 8); },
       [](Blocks b, int s, int y, int j) { return Spread(b, s, y % 8, 4 * (y / 8), 4, j); }},
      {"411 16x4", Form::kFive, Nulls::kSourceEnds, 4, 8, Five<zeliYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return R(b, x / 4, y, x % 4); },
       [](Blocks b, int s, int y, int j) { return R(b, s, y, j / 2); }},
      {"411 8x8", Form::kSingle, Nulls::kFails, 8, 4, Single<zeliYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return R(b, 2 * (y / 4) + x / 4, y % 4, x % 4); },
       [](Blocks b, int s, int y, int j) { return R(b, s, y % 4, 2 * (y / 4) + j / 2); }},
      {"411 /2", Form::kFive, Nulls::kSourceEnds, 4, 8, Five<zeliYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, x / 4, 2 * y, 2 * (x % 4), 2, 2); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 2 * y, j, 2, 1); }},
      {"411 /4", Form::kFive, Nulls::kSourceEnds, 2, 4, Five<zeliYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, x / 2, 4 * y, 4 * (x % 2), 4, 4); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 4 * y, 2 * j, 4, 2); }},
      {"411 /8", Form::kFiveNoStep, Nulls::kDestinationSkips, 1, 2,
       FiveNoStep<zeliYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int, int x) { return E(b, x, 0, 0); }, [](Blocks b, int s, int, int) { return E(b, s, 0, 0); }},
      {"411 edge /2", Form::kSingle, Nulls::kFails, 8, 4, Single<zeliYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, 2 * (y / 4) + x / 4, 2 * (y % 4), 2 * (x % 4), 2, 2); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 2 * (y % 4), 4 * (y / 4) + j, 2, 1); }},
      {"411 edge /4", Form::kSingle, Nulls::kFails, 4, 2, Single<zeliYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, 2 * (y / 2) + x / 2, 4 * (y % 2), 4 * (x % 2), 4, 4); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 4 * (y % 2), 4 * (y / 2) + 2 * j, 4, 2); }},
      {"411 edge /8", Form::kSingle, Nulls::kFails, 2, 1, Single<zeliYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, 2 * y + x, 0, 0); },
       [](Blocks b, int s, int, int) { return E(b, s, 0, 0); }},
      {"420", Form::kFive, Nulls::kFails, 16, 8, Five<zeliYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, 2 * (y / 8) + x / 8, y % 8, x % 8); },
       [](Blocks b, int s, int y, int j) { return E(b, s, 2 * (y / 4) + y % 2, j); }},
      {"420 8x8", Form::kFive, Nulls::kFails, 8, 4, Five<zeliYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return R(b, 2 * (y / 4) + x / 4, y % 4, x % 4); },
       [](Blocks b, int s, int y, int j) { return R(b, s, y / 2, j); }},
      {"420 /2", Form::kFive, Nulls::kFails, 8, 4, Five<zeliYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, 2 * (y / 4) + x / 4, 2 * (y % 4), 2 * (x % 4), 2, 2); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 2 * (y / 2), 2 * j, 2, 2); }},
      {"420 /4", Form::kFive, Nulls::kFails, 4, 2, Five<zeliYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, 2 * (y / 2) + x / 2, 4 * (y % 2), 4 * (x % 2), 4, 4); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 2 * y, 4 * j, 2, 4); }},
      {"420 /8", Form::kFive, Nulls::kFails, 2, 1, Five<zeliYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, 2 * y + x, 0, 0); },
       [](Blocks b, int s, int, int) { return E(b, s, 0, 0); }},
      {"422", Form::kFive, Nulls::kFails, 8, 8, Five<zeliYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return E(b, x < 8 ? 0 : 2, y, x % 8); },
       [](Blocks b, int s, int y, int j) { return E(b, s, y, j); }},
      {"422 8x4", Form::kFive, Nulls::kFails, 4, 4, Five<zeliYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return R(b, x < 4 ? 0 : 2, y, x % 4); },
       [](Blocks b, int s, int y, int j) { return R(b, s, y, j); }},
      {"422 /2", Form::kFive, Nulls::kFails, 4, 4, Five<zeliYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, x < 4 ? 0 : 2, 2 * y, 2 * (x % 4), 2, 2); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 2 * y, 2 * j, 2, 2); }},
      {"422 /4", Form::kFive, Nulls::kFails, 2, 2, Five<zeliYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int y, int x) { return Mean(b, x < 2 ? 0 : 2, 4 * y, 4 * (x % 2), 4, 4); },
       [](Blocks b, int s, int y, int j) { return Mean(b, s, 4 * y, 4 * j, 4, 4); }},
      {"422 /8", Form::kFiveNoStep, Nulls::kFails, 1, 1,
       FiveNoStep<zeliYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R>(),
       [](Blocks b, int, int x) { return E(b, 2 * x, 0, 0); }, [](Blocks b, int s, int, int) { return E(b, s, 0, 0); }},
      {"DV100", Form::kDv100, Nulls::kFails, 8, 8,
       [](const int16_t* const* s, uint8_t* const* d, int32_t step) {
         // The 40 blocks sit in one buffer behind a single pointer, so only the destinations form
         // an array.
         return zeliYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(s ? s[0] : nullptr, d, step);
       },
       // Area a is half a % 2 of macroblock a / 2; the model gets that macroblock.
       nullptr, nullptr},
  };
  return cases;
}

// The offset is added in int, so 32767 + 128 does not wrap before the limits apply: 127 and above
// give 255, -128 and below give 0.
uint8_t Clamp(int v) { return uint8_t(std::min(std::max(v + 128, 0), 255)); }

// The areas of one call: five macroblocks (one for the single forms, ten halves for DV100).
struct Areas {
  const Case& c;
  int areas, slots;
  // These own the buffers, while src and dst below are plain pointer arrays for the call. A test
  // can null an entry there and still inspect the buffer here.
  std::vector<std::unique_ptr<zt::Guarded<int16_t>>> sources;
  std::vector<std::unique_ptr<zt::GuardedPlane<uint8_t>>> dests;
  std::vector<const int16_t*> src;
  std::vector<uint8_t*> dst;
  int32_t step;

  Areas(const Case& k, zt::Rng& rng, int range, zt::Guard guard) : c(k) {
    areas = c.form == Form::kSingle ? 1 : c.form == Form::kDv100 ? 10 : 5;
    // DV100 has five macroblocks of 8 slots in one buffer, the other forms 6 slots for each
    // macroblock.
    slots = c.form == Form::kDv100 ? 40 : 6;
    const int sourceCount = c.form == Form::kDv100 ? 1 : areas;
    for (int m = 0; m < sourceCount; ++m) {
      sources.push_back(std::make_unique<zt::Guarded<int16_t>>(size_t(64 * slots), guard));
      // The lower bound is one further out, so a range of 32767 covers every int16_t value, -32768
      // included.
      rng.Fill(sources.back()->data(), size_t(64 * slots), -range - 1, range);
      src.push_back(sources.back()->data());
    }
    const int width = 4 * c.pairs;
    // The distance is at least the row width, so rows never overlap, and it is sometimes negative
    // to lay the rows out in reverse. Single-row cases pass 0, and their plane is built with the
    // width instead.
    step = c.rows == 1 ? 0 : int32_t(width + rng.Uniform(0, 9)) * (rng.Chance(25) ? -1 : 1);
    for (int a = 0; a < areas; ++a) {
      dests.push_back(std::make_unique<zt::GuardedPlane<uint8_t>>(width, c.rows, step ? step : width, guard));
      // The marker is what Untouched looks for, so it must be in place before the call.
      for (int y = 0; y < c.rows; ++y)
        for (int x = 0; x < width; ++x) dests.back()->Set(x, y, 0xC3);
      dst.push_back(dests.back()->origin());
    }
  }

  // The expected bytes of area a.
  std::vector<uint8_t> Expected(int a) const {
    std::vector<uint8_t> out;
    const bool dv100 = c.form == Form::kDv100;
    // Reads through src, so an area whose source entry was nulled must not be asked for. For
    // DV100, area 7 is macroblock 3, starting at element 1536, and its second half.
    const Blocks mb = dv100 ? src[0] + 512 * (a / 2) : src[size_t(a)];
    const int half = a % 2;
    for (int y = 0; y < c.rows; ++y) {
      for (int j = 0; j < c.pairs; ++j) {
        for (int x : {2 * j, 2 * j + 1}) {
          out.push_back(Clamp(dv100 ? E(mb, 2 * half + x / 8, y, x % 8) : c.luma(mb, y, x)));
          // Each pixel gives its luma and then one chroma byte, Cb on even pixels and Cr on odd
          // ones, making Y Cb Y Cr. Cr is slot 4 and Cb slot 5; DV100 has one of each per half, Cr
          // in 4 and 5, Cb in 6 and 7.
          const int s = x % 2 == 0 ? (dv100 ? 6 + half : 5) : (dv100 ? 4 + half : 4);
          out.push_back(Clamp(dv100 ? E(mb, s, y, j) : c.chroma(mb, s, y, j)));
        }
      }
    }
    return out;
  }

  bool Untouched(int a) const {
    for (uint8_t v : dests[size_t(a)]->Samples())
      if (v != 0xC3) return false;
    return true;
  }

  ZelStatus Call() { return c.call(src.data(), dst.data(), step); }
};

// Every conversion against its formula, on full-range and on small values (where the means show), with the
// blocks and each area in exact-size guarded buffers, rows any distance apart.
TEST(DvConvert, MatchesTheLayouts) {
  // One generator runs through all cases, so adding or reordering cases changes the data of those
  // after it.
  zt::Rng rng(6);
  for (const Case& c : Cases()) {
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(testing::Message() << c.name << " trial " << trial);
      // The moduli 2 and 3 make trials 0 to 3 cover all four pairings of value range and guard
      // side. Full-range values mostly saturate, which would hide a wrong mean.
      Areas s(c, rng, trial % 2 ? 32767 : 200, trial % 3 ? zt::Guard::After : zt::Guard::Before);
      ASSERT_EQ(s.Call(), StatusOk);
      for (int a = 0; a < s.areas; ++a) {
        EXPECT_EQ(s.dests[size_t(a)]->Samples(), s.Expected(a)) << "area " << a;
        EXPECT_TRUE(s.dests[size_t(a)]->GapsIntact());
      }
    }
  }
}

// Hand-worked corners of the clamp and of the truncating means.
TEST(DvConvert, ClampAndMeans) {
  alignas(16) int16_t mb[6 * 64] = {};
  const int16_t row[8] = {0, 10, 20, 30, 40, 50, 60, 70};
  for (int c = 0; c < 8; ++c) mb[5 * 64 + c] = row[c];  // Cb row 0
  mb[4 * 64 + 0] = -1, mb[4 * 64 + 1] = -2;             // Cr row 0
  mb[0] = 127, mb[1] = 128, mb[2] = -128, mb[3] = -129, mb[4] = 32767, mb[5] = -32768;
  uint8_t out[64 * 8];
  // All five entries name the same block set and the same output, so each macroblock writes
  // identical bytes and one 64 x 8 buffer is enough.
  const int16_t* blocks[5] = {mb, mb, mb, mb, mb};
  uint8_t* dests[5] = {out, out, out, out, out};
  ASSERT_EQ(zeliYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(blocks, dests, 64), StatusOk);
  // Pair 0 is 0 + 128, pair 1 the mean of 0 and 10 plus 128 = 133. Pairs 14 and 15 both show the
  // last column, 70 + 128 = 198.
  const uint8_t cb[16] = {128, 133, 138, 143, 148, 153, 158, 163, 168, 173, 178, 183, 188, 193, 198, 198};
  for (int j = 0; j < 16; ++j) EXPECT_EQ(out[4 * j + 1], cb[j]) << j;
  EXPECT_EQ(out[3], 127);  // Cr -1
  // -3 / 2 truncates to -1 and so to 127; rounding down would give 126.
  EXPECT_EQ(out[7], 127);  // mean of -1 and -2 is -1
  // 127 lands exactly on 255 and -128 exactly on 0; the other four values are cut by the clamp.
  const uint8_t luma[6] = {255, 255, 0, 0, 255, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(out[2 * x], luma[x]) << x;
}

// Null arrays fail before anything is written; null entries end, skip or fail as each form says, the earlier
// macroblocks written and the later ones untouched.
TEST(DvConvert, NullPointers) {
  zt::Rng rng(7);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    {
      Areas s(c, rng, 100, zt::Guard::After);
      EXPECT_EQ(c.call(nullptr, s.dst.data(), s.step), StatusNullPointer);
      EXPECT_EQ(c.call(s.src.data(), nullptr, s.step), StatusNullPointer);
      for (int a = 0; a < s.areas; ++a) EXPECT_TRUE(s.Untouched(a));
    }
    // A single macroblock has no entries before or after a null one, and its null pointers were
    // covered above.
    if (c.form == Form::kSingle) continue;
    // A middle entry leaves areas on both sides to check. For DV100, 5 is the second half of
    // macroblock 2, so the first half, area 4, must still be written.
    const int at = c.form == Form::kDv100 ? 5 : 2;
    // A null destination entry.
    {
      Areas s(c, rng, 100, zt::Guard::After);
      s.dst[size_t(at)] = nullptr;
      const bool skips = c.nulls == Nulls::kDestinationSkips;
      EXPECT_EQ(s.Call(), skips ? StatusOk : StatusNullPointer);
      for (int a = 0; a < s.areas; ++a) {
        // Areas before the null are written even when the call fails; those after it are written
        // only where a null destination is skipped.
        if (a < at || (skips && a != at))
          EXPECT_EQ(s.dests[size_t(a)]->Samples(), s.Expected(a)) << a;
        else
          EXPECT_TRUE(s.Untouched(a)) << a;
      }
    }
    // A null source entry.
    if (c.form != Form::kDv100) {
      Areas s(c, rng, 100, zt::Guard::After);
      // Only the call's pointer is cleared. The loop below asks for expected bytes only before
      // this entry, where the sources are still set.
      s.src[size_t(at)] = nullptr;
      // An ending source entry: the destinations after it are not looked at.
      if (c.nulls == Nulls::kSourceEnds) s.dst[size_t(at + 1)] = nullptr;
      // The form that skips null destinations is expected to fail here, since skipping does not
      // extend to sources.
      EXPECT_EQ(s.Call(), c.nulls == Nulls::kSourceEnds ? StatusOk : StatusNullPointer);
      for (int a = 0; a < s.areas; ++a) {
        if (a < at)
          EXPECT_EQ(s.dests[size_t(a)]->Samples(), s.Expected(a)) << a;
        else
          EXPECT_TRUE(s.Untouched(a)) << a;
      }
    }
  }
}

}  // namespace
