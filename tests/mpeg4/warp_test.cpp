// The MPEG-4 warping record, the luma and chroma warps, the global motion vector and the brightness change.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/guarded.hpp"

namespace {

// Checks the warping record and the routines that use it by recomputing their results
// independently. WarpSetup carries the arguments, Init turns them into a record inside Record, and
// the tests read that record by word index. Positions derives sample positions from the same words
// and Sprite interpolates at them, giving expected blocks to compare with the library's output.
// The record must be initialised before a warp or motion vector call. Random tests seed their own
// generator, so a failing trial can be repeated. Brightness is tested apart, on plain planes with
// no record.
struct Record {
  alignas(16) uint8_t buffer[ZelWarpBufferSize + 16];
  // Words() skips 16 bytes for a nonzero offset, because the first 16-byte boundary at or after
  // buffer + 1 through buffer + 15 is buffer + 16. Offsets must therefore stay within 0 to 15,
  // which is also what the 16 spare bytes allow.
  int offset = 0;  // of the buffer handed over, from a 16-byte boundary
  uint8_t* Buffer() { return buffer + offset; }
  const int32_t* Words() const { return reinterpret_cast<const int32_t*>(buffer + (offset ? 16 : 0)); }
  int32_t operator[](int i) const { return Words()[i]; }
  // Ten doubles lie in words 50 to 69, two words each, so index 9 starts at word 68. Copying the
  // bytes avoids reading int32_t storage through a double pointer.
  double Double(int k) const {
    double d;
    std::memcpy(&d, Words() + 50 + 2 * k, sizeof d);
    return d;
  }
};

// Tests fill this by position, so the order of the members matters. Accuracy 0 to 3 means 2 <<
// accuracy steps per sample, from half to sixteenth. In the tests kind 1 goes with a static sprite
// and kind 2 with GMC.
struct WarpSetup {
  int points, kind, accuracy, rounding, quarter, fcode;
  int32_t du[4], dv[4];
  Rect sprite, vop;
};

// The buffer is filled with a pattern first, so that nothing can lean on words a record leaves unwritten.
ZelStatus Init(Record& r, const WarpSetup& s) {
  // The fill covers the spare bytes as well as the record, and runs again when a test initialises
  // the same Record twice, so words from an earlier setup cannot satisfy a later check.
  std::memset(r.buffer, 0x5A, sizeof r.buffer);
  return zeliWarpInit_MPEG4(r.Buffer(), s.du, s.dv, s.points, s.kind, s.accuracy, s.rounding, s.quarter, s.fcode,
                            &s.sprite, &s.vop);
}

TEST(WarpRecord, SizeAndStatuses) {
  int32_t size = 0;
  EXPECT_EQ(zeliWarpGetSize_MPEG4(nullptr), StatusNullPointer);
  ASSERT_EQ(zeliWarpGetSize_MPEG4(&size), StatusOk);
  EXPECT_EQ(size, 328);

  // Valid in every argument, so a case built on it fails only for the pointer that its flag
  // replaces with null. The other cases spell out a whole setup with one bad value; five points
  // uses kind 1, so the limit on GMC points is not what rejects it.
  const WarpSetup good{2, 2, 3, 1, 0, 2, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 64, 64}, {0, 0, 32, 32}};
  struct Case {
    const char* what;
    WarpSetup setup;
    bool nullBuffer, nullSprite, nullVop, nullDu;
    ZelStatus status;
  } cases[] = {
      {"buffer", good, true, false, false, false, StatusNullPointer},
      {"sprite rect", good, false, true, false, false, StatusNullPointer},
      {"vop rect", good, false, false, true, false, StatusNullPointer},
      {"points -1",
       {-1, 2, 3, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"points 5",
       {5, 1, 3, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"4 points of GMC",
       {4, 2, 3, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"accuracy 4",
       {2, 2, 4, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"fcode 0",
       {2, 2, 3, 1, 0, 0, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"fcode 8",
       {2, 2, 3, 1, 0, 8, {}, {}, {0, 0, 64, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusOutOfRange},
      {"sprite width",
       {2, 2, 3, 1, 0, 2, {}, {}, {0, 0, 0, 64}, {0, 0, 32, 32}},
       false,
       false,
       false,
       false,
       StatusBadSize},
      {"vop height",
       {2, 2, 3, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, 32, -1}},
       false,
       false,
       false,
       false,
       StatusBadSize},
      {"vop above 2^30",
       {2, 2, 3, 1, 0, 2, {}, {}, {0, 0, 64, 64}, {0, 0, (1 << 30) + 1, 32}},
       false,
       false,
       false,
       false,
       StatusBadSize},
      {"null codes", good, false, false, false, true, StatusNullPointer},
  };
  for (const Case& c : cases) {
    Record r;
    // The pattern goes in before the call, so the check below can tell a rejected call from one
    // that wrote part of a record first. It is also checked in the null buffer case, where it must
    // trivially hold.
    std::memset(r.buffer, 0x5A, sizeof r.buffer);
    const WarpSetup& s = c.setup;
    const ZelStatus status = zeliWarpInit_MPEG4(c.nullBuffer ? nullptr : r.Buffer(), c.nullDu ? nullptr : s.du, s.dv,
                                                s.points, s.kind, s.accuracy, s.rounding, s.quarter, s.fcode,
                                                c.nullSprite ? nullptr : &s.sprite, c.nullVop ? nullptr : &s.vop);
    EXPECT_EQ(status, c.status) << c.what;
    for (uint8_t byte : r.buffer) ASSERT_EQ(byte, 0x5A) << c.what << ": a failure leaves the buffer untouched";
  }
  Record r;
  const WarpSetup none{0, 2, 0, 0, 0, 1, {}, {}, {-3, 5, 7, 9}, {0, 0, 16, 16}};
  // With zero points there are no displacements to read, so null arrays are accepted here, while
  // the two-point case above rejects them. The negative sprite origin is legal too; only the sizes
  // are restricted.
  EXPECT_EQ(zeliWarpInit_MPEG4(r.Buffer(), nullptr, nullptr, 0, 2, 0, 0, 0, 1, &none.sprite, &none.vop), StatusOk);
  EXPECT_EQ(std::memcmp(&r.Words()[70], "QAMC", 4), 0);
}

TEST(WarpRecord, WordsOfHandWorkedSetups) {
  // The three offsets cover a buffer already aligned, one that needs the longest move of 15 bytes,
  // and one that needs the shortest move of 1 byte.
  for (int offset : {0, 1, 15}) {
    Record r;
    r.offset = offset;
    // The odd negative origin tells division from shifting: -3 / 2 is -1 but -3 >> 1 is -2. A VOP
    // width of 176 is padded to the next power of two, 256, and that padded width is the W' behind
    // the steps checked below.
    ASSERT_EQ(Init(r, {2, 2, 0, 1, 1, 1, {0, 0}, {0, 0}, {-3, -5, 7, 9}, {4, 6, 176, 144}}), StatusOk);
    EXPECT_EQ(std::memcmp(&r.Words()[70], "QAMC", 4), 0) << "the record sits at the first 16-byte boundary";
    // The vector range is -(16 << fcode) to (16 << fcode) - 1. Fcode 1 gives -32 to 31, and fcode
    // 7 further down gives -2048 to 2047.
    EXPECT_EQ(r[17], -32);
    EXPECT_EQ(r[18], 31);
    EXPECT_EQ(r[23], -1);  // -3 / 2 toward zero
    EXPECT_EQ(r[24], -2);
    EXPECT_EQ(r[25], 4);  // (7 + 1) >> 1
    EXPECT_EQ(r[26], 5);
    EXPECT_EQ(r[43], 256);
    EXPECT_EQ(r[45], 8);
    EXPECT_EQ(r[12], 1);
    EXPECT_EQ(r[13], 1);
    EXPECT_EQ(r[47], 128 - 8);
    // Over a 16x16 block the column offsets sum to 16 * (0 + 1 + ... + 15) = 1920. Multiplied by
    // the 2 steps per sample of accuracy 0, this is the amount the global motion vector takes off
    // its sum.
    EXPECT_EQ(r[71], 2 * 1920);
    // No warp: the column step is 16 W' along x, the row step 16 W' along y.
    EXPECT_EQ(r[75], 16 * 256);
    EXPECT_EQ(r[76], 0);
    EXPECT_EQ(r[73], 0);
    EXPECT_EQ(r[74], 16 * 256);
    // The shift is the 8 bits of the padded width plus rho = 3 - accuracy = 3. One column then
    // advances 16 * 256 >> 11 = 2 steps, which is one whole sample at half-sample accuracy. The
    // rounding word is half of 1 << 11.
    EXPECT_EQ(r[77], 8 + 3);
    EXPECT_EQ(r[72], 1 << 10);
    EXPECT_EQ(r[48], 256);
    EXPECT_EQ(r[0], r[73]);
    EXPECT_EQ(r[5], 2 * r[75]);
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(r[9], r[75]);
  }
  Record r;
  // Width 1 pads to 1 and adds no bits, and accuracy 3 makes rho 0, so the shift of 7 comes wholly
  // from the height of 128. The rounding argument is 1 on purpose, to show that a static sprite
  // ignores it.
  ASSERT_EQ(Init(r, {3, 1, 3, 1, 0, 7, {1, -2, 3}, {-1, 2, 5}, {0, 0, 200, 100}, {0, 0, 1, 128}}), StatusOk);
  EXPECT_EQ(r[17], -2048);
  EXPECT_EQ(r[18], 2047);
  EXPECT_EQ(r[12], 0) << "a static sprite has no rounding control";
  EXPECT_EQ(r[43], 1);
  EXPECT_EQ(r[45], 0);
  EXPECT_EQ(r[44], 128);
  EXPECT_EQ(r[46], 7);
  EXPECT_EQ(r[71], 16 * 1920);
  EXPECT_EQ(r[77], 7);
  // A VOP one sample wide with two points at sixteenth accuracy has shift 0 and rounding 0.
  ASSERT_EQ(Init(r, {2, 2, 3, 0, 0, 1, {1, 1}, {1, 1}, {0, 0, 16, 16}, {0, 0, 1, 1}}), StatusOk);
  // With a shift of 0 there is no fraction to round, and half of 1 << 0 is not an integer, so the
  // rounding word has to be 0.
  EXPECT_EQ(r[77], 0);
  EXPECT_EQ(r[72], 0);
}

// g, h and D of a 720x576 perspective warp leave 32 bits: they are exact.
TEST(WarpRecord, PerspectiveTermsAreExact) {
  Record r;
  const WarpSetup s{4, 1, 3, 0, 0, 1, {12, -20, 30, 97}, {-9, 25, -17, -80}, {0, 0, 720, 576}, {0, 0, 720, 576}};
  ASSERT_EQ(Init(r, s), StatusOk);
  // Displacements are in half samples, so a factor of 8 turns them into sixteenths, the unit of
  // accuracy 3. The int64_t type carries through all the products below.
  const int64_t W = 720, H = 576, a = 8;
  // Each corner adds up the displacements of the corners it depends on: the second adds du[1] to
  // du[0], and the fourth adds all four. Sizes are doubled because the displacements count half
  // samples.
  const int64_t qx0 = s.du[0] * a, qy0 = s.dv[0] * a, qx1 = (2 * W + s.du[0] + s.du[1]) * a,
                qy1 = (s.dv[0] + s.dv[1]) * a;
  const int64_t qx2 = (s.du[0] + s.du[2]) * a, qy2 = (2 * H + s.dv[0] + s.dv[2]) * a;
  const int64_t qx3 = (2 * W + s.du[0] + s.du[1] + s.du[2] + s.du[3]) * a;
  const int64_t qy3 = (2 * H + s.dv[0] + s.dv[1] + s.dv[2] + s.dv[3]) * a;
  const int64_t g = ((qx0 - qx1 - qx2 + qx3) * (qy2 - qy3) - (qx2 - qx3) * (qy0 - qy1 - qy2 + qy3)) * H;
  const int64_t h = ((qx1 - qx3) * (qy0 - qy1 - qy2 + qy3) - (qx0 - qx1 - qx2 + qx3) * (qy1 - qy3)) * W;
  const int64_t D = (qx1 - qx3) * (qy2 - qy3) - (qx2 - qx3) * (qy1 - qy3);
  // Guards the test itself: g works out to -7425600 * 576 = -4277145600 here, so 32-bit arithmetic
  // would wrap. With smaller displacements the exactness checks could pass without proving
  // anything.
  ASSERT_GT(std::abs(g), int64_t(1) << 31);
  EXPECT_EQ(r.Double(6), double(g));
  EXPECT_EQ(r.Double(7), double(h));
  EXPECT_EQ(r.Double(8), double(D));
  // Exact comparison is valid because these integers and their products stay below 2^53, where a
  // double still holds every integer.
  EXPECT_EQ(r.Double(0), ((double(qx1 - qx0) * double(D)) * double(H)) + double(qx1) * double(g));
  EXPECT_EQ(r.Double(9), double(H) * (double(D) * double(W)));
}

// ---- The warps against the formulas, sample by sample ----

struct Sprite {
  // Held by reference, so the plane must outlive the functor. The tests build it as a temporary
  // for a single call.
  const zt::GuardedPlane<uint8_t>& plane;
  int32_t rounding;

  uint8_t operator()(int32_t x16, int32_t y16) const {
    // The shift rounds down and the mask gives a fraction of 0 to 15, also for negative positions:
    // -5 splits into sample -1 and fraction 11, as -16 + 11 = -5.
    const int x = x16 >> 4, y = y16 >> 4, fx = x16 & 15, fy = y16 & 15;
    const auto at = [&](int cx, int cy) {
      // Each of the four neighbours is clamped on its own. A position past an edge therefore
      // blends copies of the edge sample instead of reading beyond the plane.
      return int(plane.Get(std::clamp(cx, 0, plane.width() - 1), std::clamp(cy, 0, plane.height() - 1)));
    };
    const int top = 16 * at(x, y) + fx * (at(x + 1, y) - at(x, y));
    const int bottom = 16 * at(x, y + 1) + fx * (at(x + 1, y + 1) - at(x, y + 1));
    // The two blends scale the sample by 256, hence the shift by 8. Rounding is 128, or 120 with
    // rounding control on. At a whole-sample position the sum is 256 * p + rounding, so either
    // value returns p unchanged.
    return uint8_t((16 * top + fy * (bottom - top) + rounding) >> 8);
  }
};

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. The tiny excess over 0.5 keeps a quotient
// that division left just below a half from rounding the other way.
int32_t PerspectiveRound(double v) { return int32_t(v < 0.0 ? v - 0.5000000001 : v + 0.5000000001); }

// Positions (X16, Y16) of every sample of a block, as the standard's equations give them.
std::vector<std::pair<int32_t, int32_t>> Positions(const Record& r, Rect b, bool chroma) {
  std::vector<std::pair<int32_t, int32_t>> at;
  const int points = r[14], rho = 3 - r[15], s = 2 << r[15];
  const int32_t sx = chroma ? r[23] : r[19], sy = chroma ? r[24] : r[20];
  const int32_t i0 = r[27], j0 = r[28];
  // Only the affine branches use K and k; the cases with zero, one and four points leave them
  // alone. K shifts a sum down to the record's accuracy, and k is the part of it that comes from
  // the padded sizes.
  const int K = r[77], k = K - rho;
  if (points == 4) {
    const double a = r.Double(0), bb = r.Double(1), c = r.Double(2), d = r.Double(3), e = r.Double(4), f = r.Double(5);
    const double g = r.Double(6), h = r.Double(7), dwh = r.Double(9);
    double nX, nY, den, cX, cY, cD, rX, rY, rD;
    if (!chroma) {
      const double x0 = b.x - i0, y0 = b.y - j0;
      nX = a * x0 + bb * y0 + c, nY = d * x0 + e * y0 + f, den = x0 * g + y0 * h + dwh;
      cX = a, cY = d, cD = g, rX = bb, rY = e, rD = h;
    } else {
      // A chroma sample sits at luma position 2x + 1/2, and xc is twice that, relative to the VOP
      // origin. The quotient below equals half the luma position less a quarter sample: the
      // numerator is four times the luma one minus tm * S, and the denominator is eight times the
      // luma one.
      const double xc = 4 * b.x - 2 * i0 + 1, yc = 4 * b.y - 2 * j0 + 1, S = s;
      const double tm = dwh + dwh + g * xc + h * yc;
      nX = c * 4.0 - tm * S + (a + a) * xc + (bb + bb) * yc;
      nY = (d + d) * xc + (e + e) * yc + f * 4.0 - tm * S;
      den = (xc * g + yc * h) * 4.0 + dwh * 8.0;
      // One chroma column raises xc by 4, so these steps are 4 times the xc coefficients above: 2a
      // becomes 8a, and 4g in the denominator becomes 16g.
      cX = a * 8.0 - g * 4.0 * S, cY = d * 8.0 - g * 4.0 * S, cD = g * 16.0;
      rX = bb * 8.0 - 4.0 * h * S, rY = 8.0 * e - 4.0 * h * S, rD = h * 16.0;
    }
    for (int v = 0; v < b.height; ++v) {
      // Each row restarts from its own left edge, so rounding errors gathered along the columns do
      // not carry into the next row.
      double x = nX, y = nY, dd = den;
      for (int u = 0; u < b.width; ++u) {
        const double q = 1.0 / dd;
        // The rounded quotient is in steps of the record's accuracy, and 1 << rho scales it to
        // sixteenths. Multiplication is used because the value can be negative.
        at.push_back({PerspectiveRound(q * x) * (1 << rho) - 16 * sx, PerspectiveRound(y * q) * (1 << rho) - 16 * sy});
        x += cX, y += cY, dd += cD;
      }
      nX += rX, nY += rY, den += rD;
    }
    return at;
  }
  for (int v = 0; v < b.height; ++v)
    for (int u = 0; u < b.width; ++u) {
      if (points == 0) {
        at.push_back({16 * (b.x - sx + u), 16 * (b.y - sy + v)});
      } else if (points == 1) {
        const int32_t px = chroma ? r[41] : r[29], py = chroma ? r[42] : r[30];
        // The VOP origin is halved for chroma, matching the separate chroma translation in words
        // 41 and 42.
        const int32_t ci0 = chroma ? i0 / 2 : i0, cj0 = chroma ? j0 / 2 : j0;
        at.push_back(
            {16 * (b.x + u - ci0 + (px >> 4) - sx) + (px & 15), 16 * (b.y + v - cj0 + (py >> 4) - sy) + (py & 15)});
      } else if (!chroma) {
        const int32_t x = b.x - i0 + u, y = b.y - j0 + v;
        // The first point is stored in sixteenths and the sum is scaled by K bits above the
        // accuracy step, so the shift by k = K - rho brings both to one scale. Shifting down by K
        // and up by rho drops the bits finer than the accuracy.
        const int32_t xn = ((r[29] - 16 * sx) << k) + r[72] + r[75] * x + r[73] * y;
        const int32_t yn = ((r[30] - 16 * sy) << k) + r[72] + r[76] * x + r[74] * y;
        at.push_back({(xn >> K) << rho, (yn >> K) << rho});
      } else {
        const int32_t xc = 4 * (b.x + u) - 2 * i0 + 1, yc = 4 * (b.y + v) - 2 * j0 + 1;
        // The same mapping as luma with two more fraction bits, since xc counts half luma samples
        // and the result is halved. The - 8 is half a luma sample in sixteenths and places the
        // chroma sample. Four times the rounding word is half of the wider divisor.
        const int32_t xn = r[75] * xc + r[73] * yc + 2 * r[48] * (r[29] - 8) + 4 * r[72] - ((16 * sx) << (k + 2));
        const int32_t yn = r[76] * xc + r[74] * yc + 2 * r[48] * (r[30] - 8) + 4 * r[72] - ((16 * sy) << (k + 2));
        at.push_back({(xn >> (K + 2)) << rho, (yn >> (K + 2)) << rho});
      }
    }
  return at;
}

// Every draw comes from the caller's generator, and braced lists evaluate left to right, so the
// sequence is fixed. Adding or moving a draw changes all later trials of that test.
WarpSetup RandomSetup(zt::Rng& rng, int points) {
  WarpSetup s{};
  s.points = points;
  // Four points are rejected for kind 2, so they force kind 1; other counts use either.
  s.kind = points == 4 ? 1 : int(rng.Uniform(1, 2));
  s.accuracy = int(rng.Uniform(0, 3));
  s.rounding = int(rng.Uniform(0, 1));
  s.quarter = int(rng.Uniform(0, 1));
  s.fcode = int(rng.Uniform(1, 7));
  const int reach = points == 4 ? 3 : 12;
  for (int i = 0; i < 4; ++i)
    s.du[i] = int32_t(rng.Uniform(-reach, reach)), s.dv[i] = int32_t(rng.Uniform(-reach, reach));
  // Nearly translations too, whose rows read runs of neighbouring samples.
  if (rng.Chance(30))
    for (int k = 1; k < 4; ++k) s.du[k] = s.dv[k] = int32_t(rng.Uniform(0, 1));
  s.sprite = {int32_t(rng.Uniform(-24, 8)), int32_t(rng.Uniform(-24, 8)), int32_t(rng.Uniform(1, 72)),
              int32_t(rng.Uniform(1, 72))};
  // Small sprites mostly test edge clamping. Raising most of them to at least 20 samples a side
  // leaves enough interior for real interpolation.
  if (rng.Chance(80)) s.sprite.width = std::max(s.sprite.width, 20), s.sprite.height = std::max(s.sprite.height, 20);
  s.vop = {int32_t(rng.Uniform(0, 16)), int32_t(rng.Uniform(0, 16)), int32_t(rng.Uniform(16, 80)),
           int32_t(rng.Uniform(16, 80))};
  return s;
}

TEST(Warp, LumaAndChromaMatchTheEquationsAndReadOnlyTheSprite) {
  zt::Rng rng(21);
  for (int trial = 0; trial < 600; ++trial) {
    const int points = trial % 5;
    const WarpSetup s = RandomSetup(rng, points);
    Record r;
    ASSERT_EQ(Init(r, s), StatusOk);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " points " << points);
    // Guard sides alternate by 2 and point counts by 5, so every ten trials pair each point count
    // with both sides.
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    for (bool chroma : {false, true}) {
      const int32_t ws = chroma ? r[25] : r[21], hs = chroma ? r[26] : r[22];
      const int32_t sx = chroma ? r[23] : r[19], sy = chroma ? r[24] : r[20];
      zt::GuardedPlane<uint8_t> cb(ws, hs, ws + int(rng.Uniform(0, 5)), guard), cr(ws, hs, ws + 3, guard);
      cb.Fill(rng, 0, 255);
      cr.Fill(rng, 0, 255);
      const int side = chroma ? 8 : 16;
      const bool square = rng.Chance(50);
      // The block may start up to 20 samples before the sprite or just past its far edge, so
      // clamping is tested on all sides. Half the blocks have the standard macroblock size, 16 for
      // luma and 8 for chroma, and the rest have arbitrary sizes.
      const Rect block{int32_t(sx + rng.Uniform(-20, ws + 4)), int32_t(sy + rng.Uniform(-20, hs + 4)),
                       square ? side : int32_t(rng.Uniform(1, 40)), square ? side : int32_t(rng.Uniform(1, 20))};
      zt::GuardedPlane<uint8_t> outCb(block.width, block.height, block.width + 2, guard);
      zt::GuardedPlane<uint8_t> outCr(block.width, block.height, block.width + 1, guard);
      // One list serves both planes because Cb and Cr share a mapping. In the luma pass the Cb
      // plane stands in for luma and the Cr results are not compared.
      const auto positions = Positions(r, block, chroma);
      std::vector<uint8_t> expectCb, expectCr;
      for (auto [x16, y16] : positions) {
        // Zero points copy clamped whole samples; a zero-point record has no rounding word.
        const int32_t rounding = points == 0 ? 0 : r[47];
        expectCb.push_back(Sprite{cb, rounding}(x16, y16));
        expectCr.push_back(Sprite{cr, rounding}(x16, y16));
      }
      if (chroma) {
        ASSERT_EQ(zeliWarpChroma_MPEG4_8u_P2R(cb.origin(), cb.step(), cr.origin(), cr.step(), outCb.origin(),
                                              outCb.step(), outCr.origin(), outCr.step(), &block, r.Buffer()),
                  StatusOk);
        EXPECT_EQ(outCr.Samples(), expectCr);
      } else {
        ASSERT_EQ(zeliWarpLuma_MPEG4_8u_C1R(cb.origin(), cb.step(), outCb.origin(), outCb.step(), &block, r.Buffer()),
                  StatusOk);
      }
      EXPECT_EQ(outCb.Samples(), expectCb)
          << (chroma ? "chroma " : "luma ") << block.x << "," << block.y << " " << block.width << "x" << block.height;
      EXPECT_TRUE(outCb.GapsIntact());
    }
  }
}

// Perspective positions beyond 32 bits and zero denominators take edge samples and read nothing outside.
TEST(Warp, DegenerateRecordsStayInsideTheSprite) {
  zt::Rng rng(22);
  Record r;
  ASSERT_EQ(Init(r, {4, 1, 3, 0, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 24, 24}, {0, 0, 24, 24}}), StatusOk);
  zt::GuardedPlane<uint8_t> ref(24, 24, 24);
  ref.Fill(rng, 0, 255);
  for (double dwh : {0.0, 1e-300, -1e-300}) {
    // Word 68 is the double at index 9, the constant term of the denominator. Zero displacements
    // make g and h zero, so this one value becomes the denominator of every sample.
    std::memcpy(const_cast<int32_t*>(r.Words()) + 50 + 18, &dwh, sizeof dwh);
    const Rect block{0, 0, 16, 16};
    uint8_t out[256];
    ASSERT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref.origin(), 24, out, 16, &block, r.Buffer()), StatusOk);
    for (int i = 1; i < 256; ++i) {
      const int x = i % 16, y = i / 16;
      // For this setup D is -384 * 384, so the numerators are negative for x and y above 0.
      // Dividing by zero or 1e-300 gives a huge negative position and corner 0, while -1e-300
      // gives a huge positive one and corner 23. Row 0 and column 0 are left out because a
      // numerator there is zero.
      const uint8_t corner = ref.Get(dwh < 0 ? 23 : 0, dwh < 0 ? 23 : 0);
      if (x > 0 && y > 0) {
        ASSERT_EQ(out[i], corner) << i;
      }
    }
  }
}

// Whatever the mapping words hold, every read stays inside the sprite (the planes are exactly the sprite, with
// guard pages on either side) and every call completes.
TEST(Warp, ArbitraryMappingWordsReadOnlyTheSprite) {
  zt::Rng rng(25);
  for (int trial = 0; trial < 300; ++trial) {
    Record r;
    const int points = 1 + trial % 4;
    ASSERT_EQ(Init(r, RandomSetup(rng, points)), StatusOk);
    int32_t* words = const_cast<int32_t*>(r.Words());
    // The tag, the point count and the sprite bounds in words 19 to 26 are left intact. The planes
    // are sized from those bounds, so changing them would make reads outside the planes
    // legitimate.
    for (int word : {15, 27, 28, 29, 30, 41, 42, 47, 48, 72, 73, 74, 75, 76, 77})
      if (rng.Chance(50)) words[word] = int32_t(rng.Shaped(INT32_MIN, INT32_MAX));
    for (int k = 0; k < 10 && points == 4; ++k) {
      // Magnitudes reach about 2e15 or stay within about 2147, and a fifth are exactly zero, which
      // covers overflow, near-zero and zero denominators.
      const double d = rng.Chance(20) ? 0.0 : double(int32_t(rng.Next())) * (rng.Chance(50) ? 1e6 : 1e-6);
      if (rng.Chance(30)) std::memcpy(words + 50 + 2 * k, &d, sizeof d);
    }
    for (bool chroma : {false, true}) {
      const int32_t ws = chroma ? r[25] : r[21], hs = chroma ? r[26] : r[22];
      const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
      zt::GuardedPlane<uint8_t> cb(ws, hs, ws, guard), cr(ws, hs, ws + 1, guard);
      cb.Fill(rng, 0, 255);
      cr.Fill(rng, 0, 255);
      const Rect block{int32_t(rng.Shaped(-100000, 100000)), int32_t(rng.Shaped(-100000, 100000)), 16, 16};
      // Output values are not compared, since no formula is meaningful for such words. The test
      // rests on the status and on the guard pages.
      std::vector<uint8_t> out(256), other(256);
      const ZelStatus status =
          chroma ? zeliWarpChroma_MPEG4_8u_P2R(cb.origin(), cb.step(), cr.origin(), cr.step(), out.data(), 16,
                                               other.data(), 16, &block, r.Buffer())
                 : zeliWarpLuma_MPEG4_8u_C1R(cb.origin(), cb.step(), out.data(), 16, &block, r.Buffer());
      ASSERT_EQ(status, StatusOk) << trial;
    }
  }
}

TEST(Warp, Statuses) {
  Record r;
  ASSERT_EQ(Init(r, {0, 2, 0, 0, 0, 1, {}, {}, {0, 0, 16, 16}, {0, 0, 16, 16}}), StatusOk);
  uint8_t ref[256] = {}, out[256], cr[256];
  std::memset(out, 7, sizeof out);
  const Rect block{0, 0, 16, 16};
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref, 16, out, 16, &block, nullptr), StatusNullPointer);
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(nullptr, 16, out, 16, &block, r.Buffer()), StatusNullPointer);
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref, 16, nullptr, 16, &block, r.Buffer()), StatusNullPointer);
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref, 16, out, 16, nullptr, r.Buffer()), StatusNullPointer);
  EXPECT_EQ(zeliWarpChroma_MPEG4_8u_P2R(ref, 8, nullptr, 8, out, 8, cr, 8, &block, r.Buffer()), StatusNullPointer);
  EXPECT_EQ(zeliWarpChroma_MPEG4_8u_P2R(ref, 8, ref, 8, out, 8, cr, 8, nullptr, r.Buffer()), StatusNullPointer);
  // Flipping one bit of the tag makes the record unrecognised, and the same XOR further down
  // restores it. The output must still hold its fill of 7 after all the rejected calls.
  const_cast<int32_t*>(r.Words())[70] ^= 1;
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref, 16, out, 16, &block, r.Buffer()), StatusWrongRecord);
  EXPECT_EQ(zeliWarpChroma_MPEG4_8u_P2R(ref, 8, ref, 8, out, 8, cr, 8, &block, r.Buffer()), StatusWrongRecord);
  for (uint8_t v : out) ASSERT_EQ(v, 7);
  const_cast<int32_t*>(r.Words())[70] ^= 1;
  // An empty block is a success that writes nothing, not a size error.
  const Rect empty{0, 0, 0, 5};
  EXPECT_EQ(zeliWarpLuma_MPEG4_8u_C1R(ref, 16, out, 16, &empty, r.Buffer()), StatusOk);
  for (uint8_t v : out) ASSERT_EQ(v, 7);
}

// ---- Global motion vector and brightness ----

TEST(GlobalMotion, VectorMatchesTheMeanDisplacement) {
  zt::Rng rng(23);
  for (int trial = 0; trial < 300; ++trial) {
    // Stops at three points, because a four-point record is refused by this call.
    const int points = trial % 4;
    WarpSetup s = RandomSetup(rng, points);
    if (trial % 7 == 0) s.vop.x = s.vop.y = 0;
    Record r;
    ASSERT_EQ(Init(r, s), StatusOk);
    const int32_t mbX = int32_t(rng.Uniform(0, 64)), mbY = int32_t(rng.Uniform(0, 64));
    int32_t vx = 0, vy = 0;
    const int qs = r[13];
    if (points == 1) {
      // The translation is in sixteenths: a shift by 3 gives half samples, and by 2 quarter
      // samples when the quarter flag is set.
      vx = int16_t(r[29] >> (3 - qs)), vy = int16_t(r[30] >> (3 - qs));
    } else if (points > 1) {
      const int accuracy = r[15], rho = 3 - accuracy, sc = 2 << accuracy, n = 8 + accuracy - qs;
      // Sums position minus s times the sample's own coordinate over 256 samples. The first point
      // and the macroblock origin are the same for each sample, so they are multiplied by 256
      // once, and word 71 removes the inner offsets.
      int32_t sx = 256 * ((r[29] >> rho) - sc * mbX) - r[71], sy = 256 * ((r[30] >> rho) - sc * mbY) - r[71];
      for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) {
          sx += (r[75] * (mbX + u) + r[73] * (mbY + v) + r[72]) >> r[77];
          sy += (r[76] * (mbX + u) + r[74] * (mbY + v) + r[72]) >> r[77];
        }
      // Divides by 1 << n, rounding halves away from zero. With n = 8, a sum of 128 gives 1, and
      // -128 gives (-128 - 1 + 128) >> 8 = -1; without the - 1 it would give 0.
      vx = (sx - (sx < 0) + (1 << (n - 1))) >> n;
      vy = (sy - (sy < 0) + (1 << (n - 1))) >> n;
    }
    if (points > 0) vx = std::clamp(vx, r[17], r[18]), vy = std::clamp(vy, r[17], r[18]);
    // Starts at a value the zero-point case does not expect, so a call that reports success
    // without writing the vector is caught.
    MotionVector mv{-1, -1};
    ASSERT_EQ(zeliCalcGlobalMV_MPEG4(mbX, mbY, &mv, r.Buffer()), StatusOk);
    EXPECT_EQ(mv.x, vx) << trial;
    EXPECT_EQ(mv.y, vy) << trial;
  }
}

TEST(GlobalMotion, HandWorkedVectorsAndStatuses) {
  Record r;
  MotionVector mv;
  ASSERT_EQ(Init(r, {1, 2, 0, 0, 0, 1, {3}, {-3}, {0, 0, 64, 64}, {0, 0, 64, 64}}), StatusOk);
  ASSERT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, r.Buffer()), StatusOk);
  EXPECT_EQ(mv.x, 3);
  EXPECT_EQ(mv.y, -3);
  ASSERT_EQ(Init(r, {1, 2, 0, 0, 1, 1, {3}, {-3}, {0, 0, 64, 64}, {0, 0, 64, 64}}), StatusOk);
  ASSERT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, r.Buffer()), StatusOk);
  EXPECT_EQ(mv.x, 6);
  EXPECT_EQ(mv.y, -6);
  // In quarter samples 40 becomes 80, which fcode 1 clamps to 31, and -80 clamps to -32.
  ASSERT_EQ(Init(r, {1, 2, 0, 0, 1, 1, {40}, {-40}, {0, 0, 64, 64}, {0, 0, 64, 64}}), StatusOk);
  ASSERT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, r.Buffer()), StatusOk);
  EXPECT_EQ(mv.x, 31);
  EXPECT_EQ(mv.y, -32);
  // With no displacement the mapped positions cancel the macroblock's own, wherever it lies:
  // -196608 - 30720 from the origin terms against the same total from the 256 samples.
  ASSERT_EQ(Init(r, {2, 2, 3, 0, 0, 1, {0, 0}, {0, 0}, {0, 0, 64, 64}, {0, 0, 64, 64}}), StatusOk);
  ASSERT_EQ(zeliCalcGlobalMV_MPEG4(48, 16, &mv, r.Buffer()), StatusOk);
  EXPECT_EQ(mv.x, 0);
  EXPECT_EQ(mv.y, 0);

  EXPECT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, nullptr, r.Buffer()), StatusNullPointer);
  EXPECT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, nullptr), StatusNullPointer);
  ASSERT_EQ(Init(r, {4, 1, 0, 0, 0, 1, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 64, 64}, {0, 0, 64, 64}}), StatusOk);
  EXPECT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, r.Buffer()), StatusWrongRecord) << "four points lack the affine words";
  uint8_t junk[ZelWarpBufferSize] = {};
  EXPECT_EQ(zeliCalcGlobalMV_MPEG4(0, 0, &mv, junk), StatusWrongRecord);
}

TEST(SpriteBrightness, MatchesTheFormula) {
  zt::Rng rng(24);
  for (int factor : {-112, -111, -50, -1, 1, 7, 100, 999, 1648}) {
    // Turns a percentage into a gain with 10 fraction bits, where 1024 leaves a sample unchanged.
    // The 50 takes the sign of the factor because division truncates toward zero. Factor -112
    // gives -1147 + 1024 = -123, a negative gain that clamps every sample to 0.
    const int f = (factor * 1024 + (factor < 0 ? -50 : 50)) / 100 + 1024;
    for (int width : {1, 7, 8, 33, 64}) {
      zt::GuardedPlane<uint8_t> sprite(width, 3, width + 2, factor % 2 ? zt::Guard::Before : zt::Guard::After);
      sprite.Fill(rng, 0, 255);
      std::vector<uint8_t> expected;
      for (uint8_t p : sprite.Samples()) expected.push_back(uint8_t(std::clamp((p * f + 520) >> 10, 0, 255)));
      ASSERT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(sprite.origin(), sprite.step(), width, 3, factor), StatusOk);
      EXPECT_EQ(sprite.Samples(), expected) << factor << " " << width;
      EXPECT_TRUE(sprite.GapsIntact());
    }
  }
  uint8_t p[4] = {15, 14, 100, 255};
  ASSERT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(p, 4, 4, 1, 1648), StatusOk);
  // Factor 1648 gives a gain of 17900. Sample 15 reaches 262 and clamps to 255, while 14 gives
  // (250600 + 520) >> 10 = 245, just below the limit.
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 245);
  uint8_t q[2] = {100, 200};
  ASSERT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 2, 1, 1), StatusOk);
  EXPECT_EQ(q[0], 101);
  ASSERT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 2, 1, -112), StatusOk);
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(nullptr, 2, 2, 1, 5), StatusNullPointer);
  EXPECT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 2, 1, -113), StatusOutOfRange);
  EXPECT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 2, 1, 1649), StatusOutOfRange);
  q[1] = 9;
  // Factor 0 gives a gain of exactly 1024, so samples keep their values. The next call has zero
  // width and must also succeed without touching q.
  EXPECT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 2, 1, 0), StatusOk);
  EXPECT_EQ(zeliChangeSpriteBrightness_MPEG4_8u_C1IR(q, 2, 0, 1, 50), StatusOk);
  EXPECT_EQ(q[1], 9);
}

}  // namespace
