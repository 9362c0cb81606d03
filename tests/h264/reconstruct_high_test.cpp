// H.264 High-profile reconstruction from a record per plane, against a model built from the formulas.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstring>
#include <vector>

#include "h264/reconstruct_model.hpp"
#include "support/guarded.hpp"

namespace {

using rm::i64;

// An area of w x h samples with the row above (corner to 8 beyond) and the left column, steps in samples.
template <class T>
struct Area {
  // Sample coordinates are shifted by one both ways, so the extra 9 columns are the left column
  // and corner plus 8 beyond the right edge, and the extra row is the one above. The step comes in
  // samples and is turned into bytes for the plane; at w = 16 the narrowest usable step is 25.
  Area(int w, int h, int step, zt::Guard guard) : plane(w + 9, h + 1, step * int(sizeof(T)), guard), w(w) {}
  // Sample (0, 0) of the block, past the row above and the left column, so that negative offsets
  // of one row or one sample still land inside the plane.
  T* Origin() const { return plane.Row(1) + 1; }
  // The plane keeps its step in bytes while the records take it in samples: a 16-bit area made
  // with step 25 has 50 bytes per row and gives 25 back here.
  int32_t Step() const { return plane.step() / int32_t(sizeof(T)); }
  // Widened to int so that the result compares directly with the samples of an Image, which are
  // ints as well.
  std::vector<int> Samples() const {
    const auto s = plane.Samples();
    return {s.begin(), s.end()};
  }
  zt::GuardedPlane<T> plane;
  int w;
};

// The model's working copy of an area. Coordinates start at the block, so x = -1 and y = -1 reach
// the neighbours: with a stride of 25, At(-1, -1) is element 0 and At(0, 0) is element 26. The
// stride must be the width of the plane the samples came from, not its step.
struct Image {
  std::vector<int> s;
  int stride;
  int& At(int x, int y) { return s[stride * (1 + y) + 1 + x]; }
};

// Limiting r to the sample range first cannot change the result, since p already lies in
// 0..maxSample. At 10 bits, p = 1000 and r = 5000 give 1000 + 1023, which the second clamp brings
// to 1023.
int AddClamped(int p, i64 r, int maxSample) {
  const i64 limited = std::clamp<i64>(r, -maxSample, maxSample);
  return int(std::clamp<i64>(p + limited, 0, maxSample));
}

// Under the bypass the levels are the residual themselves and no transform runs. In both paths a
// given dc replaces position 0 after scaling, so the level stored there has no effect although it
// still takes its place in the stream.
std::array<i64, 16> Residual4x4(const int32_t* c, const int16_t* ls, int qp, bool bypass, const i64* dc) {
  std::array<i64, 16> d;
  for (int k = 0; k < 16; ++k) d[k] = bypass ? c[k] : rm::Scale(c[k], ls[k], qp / 6, 4);
  if (dc) d[0] = *dc;
  return bypass ? d : rm::Idct4(d, rm::Arith::Wide);
}

// The record holds the address of the caller's stream pointer, not the pointer, which lets a call
// move it on and lets the tests check where it ended.
ZelReconstructParams Record(int32_t** stream, void* plane, int step, uint32_t cbp, int qp, const int16_t* ls,
                            int bypass, int bitDepth) {
  return ZelReconstructParams{stream, plane, step, cbp, qp, ls, bypass, bitDepth};
}

// Each trial draws its parameters, lays the levels out in stream order, runs the model on a copy
// of the samples and then makes the call. Status, samples, stream position and row gaps are
// compared afterwards, so the copy has to be taken before the call writes to the area.
TEST(ReconstructLumaHigh, FourByFourFormsMatchTheModel) {
  zt::Rng rng(51);
  enum { Inter, Intra16x16, Intra4x4, IntraHalf4x4 };
  for (int trial = 0; trial < 2000; ++trial) {
    const int form = trial % 4, bitDepth = int(rng.Uniform(8, 14)), maxSample = (1 << bitDepth) - 1;
    // The value that stands in for missing neighbours, half the range: 512 at 10 bits.
    const int mid = 1 << (bitDepth - 1);
    const bool bypass = trial % 6 == 1;
    // The bypass takes effect at QP 0 alone, so some trials set the flag with a random QP and
    // expect the ordinary path. The upper limit grows with the depth: 51 at 8 bits, 63 at 10.
    const int qp = bypass && trial % 12 == 1 ? 0 : int(rng.Uniform(0, 6 * bitDepth + 3));
    // A 16-wide area of 16 rows has 16 blocks of 4x4 and one of 8 rows has 8, so one number serves
    // for both.
    const int rows = form == IntraHalf4x4 ? 8 : 16, blocks = rows;
    // A set bit marks a neighbour as missing: 1 the left column, 4 the row above, 0x10 the corner
    // of block 0 and 0x20 the samples above and to the right of block 5.
    int edgeFlags = int(rng.Uniform(0, 63));
    int mode = int(rng.Uniform(0, 3));
    // Vertical, horizontal and plane prediction are refused with an error when the samples they
    // need are missing, so such a draw falls back to DC, which works with any neighbours.
    if (form == Intra16x16 &&
        ((mode == 0 && (edgeFlags & 4)) || (mode == 1 && (edgeFlags & 1)) || (mode == 3 && (edgeFlags & 0x15))))
      mode = 2;
    uint32_t modes[16];
    for (uint32_t& m : modes) m = uint32_t(rng.Uniform(0, 8));
    const uint32_t cbp = uint32_t(rng.Uniform(0, 0x1FFFF));
    int16_t ls[16];
    rng.Fill(ls, 16, 1, 2000);
    // The step varies from 25, where rows touch, upwards, and the guard alternates between the two
    // sides of the plane, so overruns at either end can show.
    Area<uint16_t> area(16, rows, 25 + int(rng.Uniform(0, 3)), trial % 2 ? zt::Guard::Before : zt::Guard::After);
    area.plane.Fill(rng, 0, maxSample);
    // The half form keeps block n at bit n. The others keep it at bit n + 1, because bit 0 belongs
    // to the DC block of Intra 16x16.
    const int firstBit = form == IntraHalf4x4 ? 0 : 1;
    std::vector<int32_t> stream;
    // Scaling multiplies by two for every 6 steps of QP, so the levels shrink by the same factor
    // to keep the residual in a useful range: at QP 24 the peak is 3000 >> 4 = 187. The cap of 11
    // keeps the peak at 1 or more, and every seventh trial uses very large levels instead.
    const int peak = trial % 7 == 0 ? 1 << 20 : 3000 >> std::min(qp / 6, 11);
    const auto append = [&] {
      for (int k = 0; k < 16; ++k) stream.push_back(int32_t(rng.Shaped(-peak, peak)));
    };
    // The DC block leads the stream, ahead of all the 4x4 blocks, and exists in the Intra 16x16
    // form alone; for the other forms bit 0 adds no levels.
    const bool hasDc = form == Intra16x16 && (cbp & 1);
    if (hasDc) append();
    for (int n = 0; n < blocks; ++n)
      if (cbp >> (n + firstBit) & 1) append();
    std::vector<int32_t> model = stream;
    Image im{area.Samples(), area.plane.width()};
    bool warned = false;
    int32_t* at = model.data();
    // Stays zero when no DC block is coded, and the Intra 16x16 blocks then take 0 at position 0
    // whatever their own first level says.
    i64 dc[16] = {};
    // The whole macroblock is predicted at once from its outer edges, before any residual is
    // added, unlike the 4x4 forms, which predict block by block.
    if (form == Intra16x16) {
      std::vector<int> top(16), left(16);
      for (int i = 0; i < 16; ++i) top[i] = im.At(i, -1), left[i] = im.At(-1, i);
      const bool hasTop = !(edgeFlags & 4), hasLeft = !(edgeFlags & 1);
      std::vector<int> p(256);
      int st = 0, sl = 0;
      for (int i = 0; i < 16; ++i) st += top[i], sl += left[i];
      // DC rounds by half the number of samples summed: 32 with both edges, 16 with one. With 100
      // throughout above and 101 to the left the sum is 1600 + 1616, and (3216 + 16) >> 5 gives
      // 101. Plane prediction falls through to a value here that is replaced below.
      for (int k = 0; k < 256; ++k)
        p[k] = mode == 0           ? top[k % 16]
               : mode == 1         ? left[k / 16]
               : hasTop && hasLeft ? (st + sl + 16) >> 5
               : hasTop            ? (st + 8) >> 4
               : hasLeft           ? (sl + 8) >> 4
                                   : mid;
      if (mode == 3) p = rm::PredPlane(top.data(), left.data(), im.At(-1, -1), 16, 16, maxSample);
      for (int k = 0; k < 256; ++k) im.At(k % 16, k / 16) = p[k];
      if (hasDc) {
        i64 f[16];
        for (int k = 0; k < 16; ++k) f[k] = at[k];
        if (!(bypass && qp == 0)) {
          // One 4-point Hadamard pass over elements a stride apart. It runs on the rows with
          // stride 1 and then on the columns with stride 4, each sum wrapped to 32 bits.
          const auto pass = [](i64* x, int stride) {
            const i64 a = x[0], b = x[stride], c = x[2 * stride], d = x[3 * stride];
            x[0] = rm::W32(a + b + c + d), x[stride] = rm::W32(a + b - c - d);
            x[2 * stride] = rm::W32(a - b - c + d), x[3 * stride] = rm::W32(a - b + c - d);
          };
          for (int i = 0; i < 4; ++i) pass(f + 4 * i, 1);
          for (int j = 0; j < 4; ++j) pass(f + j, 4);
          // Every DC value is scaled with the factor of position 0, and with 6 as the last
          // argument where the levels of a 4x4 block take 4.
          for (i64& v : f) v = rm::Scale(v, ls[0], qp / 6, 6);
        }
        std::copy(f, f + 16, dc);
        // Steps over the DC block, so that the loop below finds the first coded 4x4 block.
        at += 16;
      }
    }
    // Prediction and residual alternate within one loop because a 4x4 block predicts from the
    // finished samples of the blocks before it; predicting all blocks first would read the wrong
    // neighbours.
    for (int n = 0; n < blocks; ++n) {
      const int x0 = rm::BlockX(n), y0 = rm::BlockY(n);
      if (form == Intra4x4 || form == IntraHalf4x4) {
        const int e = edgeFlags;
        const bool onTop = y0 == 0, onLeft = x0 == 0;
        const bool noTop = onTop && (e & 4), noLeft = onLeft && (e & 1);
        // Flag 0x10 speaks for block 0 alone. Any other block on an edge has its corner in the row
        // above or the left column, so it is missing together with that edge.
        const bool noCorner = n == 0 ? (e & 0x10) : noTop || noLeft;
        // For these blocks the samples above and to the right lie in blocks that come later in
        // decoding order or beyond the macroblock's right edge, so they cannot be used whatever
        // the flags say.
        const bool later = n == 3 || n == 7 || n == 11 || n == 13 || n == 15;
        const bool noTopRight = later || (n == 5 ? (e & 0x20) != 0 : noTop);
        int t[8], l[4];
        for (int i = 0; i < 4; ++i)
          t[i] = noTop ? mid : im.At(x0 + i, y0 - 1), l[i] = noLeft ? mid : im.At(x0 - 1, y0 + i);
        // Missing samples above and to the right repeat the last sample above the block. If the
        // row above is missing too, that sample is already the mid value.
        for (int i = 4; i < 8; ++i) t[i] = noTopRight ? t[3] : im.At(x0 + i, y0 - 1);
        const int md = int(modes[n]);
        const auto p = rm::Pred4x4(md, t, l, noCorner ? mid : im.At(x0 - 1, y0 - 1), !noTop, !noLeft, mid);
        for (int k = 0; k < 16; ++k) im.At(x0 + k % 4, y0 + k / 4) = p[k];
        // Which edges a mode reads decides the warning: a missing edge counts when the mode uses
        // it. DC, mode 2, adapts to what is there and gives no warning, and neither does a
        // repeated top-right sample.
        const bool readsTop = md == 0 || (md >= 3 && md <= 7), readsLeft = md == 1 || (md >= 4 && md != 7);
        warned |= (readsTop && noTop) || (readsLeft && noLeft) || (md >= 4 && md <= 6 && noCorner);
      }
      // The DC values lie in raster order, four to a row. As y0 is a multiple of 4 it is already
      // the row offset: the block at (8, 4) takes entry 4 + 2 = 6.
      const i64 blockDc = dc[y0 + x0 / 4];
      std::array<i64, 16> r{};
      if (cbp >> (n + firstBit) & 1) {
        r = Residual4x4(at, ls, qp, bypass && qp == 0, form == Intra16x16 ? &blockDc : nullptr);
        at += 16;
      } else if (form == Intra16x16 && blockDc) {
        // A block without coded levels still receives its DC. The bypass adds it to the first
        // sample alone; otherwise all 16 samples get the rounded value, so a DC of 100 adds (100 +
        // 32) >> 6 = 2.
        if (bypass && qp == 0)
          r[0] = blockDc;
        else
          r.fill(rm::W32(blockDc + 32) >> 6);
      }
      for (int k = 0; k < 16; ++k) {
        int& s = im.At(x0 + k % 4, y0 + k / 4);
        s = AddClamped(s, r[k], maxSample);
      }
    }
    // Sized to the levels exactly, so reading past the last coded block leaves the buffer. At
    // least one element keeps the pointer usable when nothing is coded.
    zt::Guarded<int32_t> buffer(std::max<size_t>(stream.size(), 1));
    std::copy(stream.begin(), stream.end(), buffer.begin());
    int32_t* pointer = buffer.data();
    const auto record = Record(&pointer, area.Origin(), area.Step(), cbp, qp, ls, bypass, bitDepth);
    // Starts as a failure, so a form that reached none of the calls below could not pass.
    ZelStatus status = StatusFailed;
    if (form == Inter) status = zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&record);
    if (form == Intra16x16)
      status = zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(&record, mode, uint32_t(edgeFlags));
    if (form == Intra4x4)
      status = zeliReconstructLumaIntra4x4_H264High_32s16u_IP1R(&record, modes, uint32_t(edgeFlags));
    if (form == IntraHalf4x4)
      status = zeliReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(&record, modes, uint32_t(edgeFlags));
    SCOPED_TRACE(testing::Message() << "trial " << trial << " form " << form);
    ASSERT_EQ(status, warned ? WarningNeighbourReplaced : StatusOk);
    EXPECT_EQ(area.Samples(), im.s);
    // Each form reads its own bits: 0 to 7 for the half, 1 to 16 for inter and Intra 4x4, 0 to 16
    // for Intra 16x16. When none of them is set the pointer must stay where it was, even if a bit
    // outside the form's range is set.
    const bool anything = form == Intra16x16     ? (cbp & 0x1FFFF) != 0
                          : form == IntraHalf4x4 ? (cbp & 0xFF) != 0
                                                 : (cbp & 0x1FFFE) != 0;
    EXPECT_EQ(pointer, buffer.data() + (anything ? stream.size() : 0));
    EXPECT_TRUE(area.plane.GapsIntact());
  }
}

// Inter blocks are checked against the model with random levels. The intra forms are then checked
// with simple neighbourhoods whose result is known without a model.
TEST(ReconstructLumaHigh, EightByEightForms) {
  zt::Rng rng(52);
  for (int trial = 0; trial < 600; ++trial) {  // inter against the model
    const int bitDepth = int(rng.Uniform(8, 14)), maxSample = (1 << bitDepth) - 1;
    const bool bypass = trial % 5 == 0;
    const int qp = bypass && trial % 10 == 0 ? 0 : int(rng.Uniform(0, 6 * bitDepth + 3));
    // Bit 4 lies above the four 8x8 blocks. It adds no levels here and must not make the call
    // consume any.
    const uint32_t cbp = uint32_t(rng.Uniform(0, 31));
    int16_t ls[64];
    rng.Fill(ls, 64, 1, 3000);
    Area<uint16_t> area(16, 16, 25, trial % 2 ? zt::Guard::Before : zt::Guard::After);
    area.plane.Fill(rng, 0, maxSample);
    std::vector<int32_t> stream;
    // As for 4x4 blocks, the levels shrink as QP rises; 2000 >> 10 is still 1, so the range never
    // closes to zero.
    const int peak = trial % 7 == 0 ? 1 << 20 : 2000 >> std::min(qp / 6, 10);
    for (int k = 0; k < 4; ++k)
      if (cbp >> k & 1)
        for (int i = 0; i < 64; ++i) stream.push_back(int32_t(rng.Shaped(-peak, peak)));
    Image im{area.Samples(), area.plane.width()};
    const int32_t* at = stream.data();
    for (int k = 0; k < 4; ++k) {
      if (!(cbp >> k & 1)) continue;
      std::array<i64, 64> d;
      // Each of the 64 positions has its own scale factor, and the bypass takes the level as it
      // is.
      for (int i = 0; i < 64; ++i) d[i] = bypass && qp == 0 ? at[i] : rm::Scale(at[i], ls[i], qp / 6, 6);
      if (!(bypass && qp == 0)) {
        // The false leaves out the 16-bit wrapping that the 8-bit tests ask of this transform. The
        // rounding shift that ends the transform is done on the next line.
        d = rm::Idct8(d, false);
        for (i64& v : d) v = rm::W32(v + 32) >> 6;
      }
      for (int i = 0; i < 64; ++i) {
        // Block k sits at column k % 2 and row k / 2 of the macroblock, and i walks its 64 samples
        // row by row.
        int& s = im.At(8 * (k % 2) + i % 8, 8 * (k / 2) + i / 8);
        s = AddClamped(s, d[i], maxSample);
      }
      at += 64;
    }
    zt::Guarded<int32_t> buffer(std::max<size_t>(stream.size(), 1));
    std::copy(stream.begin(), stream.end(), buffer.begin());
    int32_t* pointer = buffer.data();
    const auto record = Record(&pointer, area.Origin(), area.Step(), cbp, qp, ls, bypass, bitDepth);
    ASSERT_EQ(zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(&record), StatusOk);
    EXPECT_EQ(area.Samples(), im.s) << "trial " << trial;
    EXPECT_EQ(pointer, buffer.data() + ((cbp & 15) ? stream.size() : 0));
  }
  // Intra: 512 at 10 bits with nothing around, for DC and vertical alike; equal neighbours give their value in
  // every mode; a mode out of range stops at its block with the stream pointer unchanged.
  const int16_t ls[64] = {};
  // Enough zero levels for the two coded 8x8 blocks of the last call in the loop.
  int32_t levels[128] = {};
  for (int half = 0; half < 2; ++half) {
    Area<uint16_t> area(16, half ? 8 : 16, 25, zt::Guard::After);
    int32_t* pointer = levels;
    const auto record = Record(&pointer, area.Origin(), area.Step(), 0, 20, ls, 0, 10);
    // Block 0 is DC in the whole form and vertical in the half form, which takes its modes as
    // signed values. With flags 0x15 neither has a neighbour to read, and the status must be plain
    // success: the 8x8 forms give no replacement warning here, although vertical misses its row.
    const uint32_t modes[4] = {2, 0, 0, 2};
    const int32_t signedModes[2] = {0, 2};
    ASSERT_EQ(half ? zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&record, signedModes, 0x15)
                   : zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(&record, modes, 0x15),
              StatusOk);
    // These are plane coordinates, one more than block coordinates, so the two checks read the
    // first and last samples of block 0's top row.
    EXPECT_EQ(area.plane.Get(1, 1), 512);
    EXPECT_EQ(area.plane.Get(8, 1), 512);
    // The neighbours are set to 3000, which fits the 12-bit record used inside the loop but not
    // the 10-bit one above.
    for (int mode = 0; mode < 9; ++mode) {
      for (int y = 0; y <= (half ? 8 : 16); ++y)
        for (int x = 0; x < 25; ++x) area.plane.Set(x, y, 3000);
      const uint32_t all[4] = {uint32_t(mode), uint32_t(mode), uint32_t(mode), uint32_t(mode)};
      const int32_t two[2] = {mode, mode};
      const auto r12 = Record(&pointer, area.Origin(), area.Step(), 0, 20, ls, 0, 12);
      ASSERT_EQ(half ? zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&r12, two, 0)
                     : zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(&r12, all, 0),
                StatusOk);
      for (int y = 1; y <= (half ? 8 : 16); ++y)
        for (int x = 1; x <= 16; ++x) ASSERT_EQ(area.plane.Get(x, y), 3000) << "mode " << mode;
    }
    const int32_t bad[2] = {2, 9};
    // Both blocks are coded, so a pointer stored after block 0 would show up as 64 levels further
    // on.
    const auto coded = Record(&pointer, area.Origin(), area.Step(), 3, 20, ls, 0, 10);
    EXPECT_EQ(zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&coded, bad, 0), StatusOutOfRange);
    EXPECT_EQ(pointer, levels);
  }
}

// Chroma, 4:2:0 and 4:2:2, with both records on one stream pointer.
TEST(ReconstructChromaHigh, MatchesTheModel) {
  zt::Rng rng(53);
  // The order carries meaning: within each group of three come inter, intra and half, so form % 3
  // gives the kind, and the comparisons below split off 4:2:2 and its 8-bit forms. A new form has
  // to keep this pattern.
  enum { Inter420, Intra420, Half420, Inter422, Intra422, Half422, Inter422Bytes, Intra422Bytes, Half422Bytes };
  for (int trial = 0; trial < 2700; ++trial) {
    const int form = trial % 9;
    const bool is422 = form >= Inter422, bytes = form >= Inter422Bytes;
    const bool intra = form % 3 == 1, half = form % 3 == 2;
    const int bitDepth = bytes ? 8 : int(rng.Uniform(8, 14)), maxSample = (1 << bitDepth) - 1;
    // The chroma limit follows 6 * bitDepth - 9, which is 51 at 10 bits and 39 at 8 bits.
    const int mid = 1 << (bitDepth - 1), qpLimit = bytes ? 39 : 6 * bitDepth - 9;
    const int height = is422 ? 16 : 8, blocks = is422 ? 8 : 4;
    const bool bypass = trial % 5 == 2;
    int qp[2] = {int(rng.Uniform(0, qpLimit)), int(rng.Uniform(0, qpLimit))};
    // Only the second plane is forced to QP 0, so one call can mix a bypassed plane with a scaled
    // one. The bypass therefore has to be decided per plane.
    if (bypass && trial % 10 == 2) qp[1] = 0;
    // One bit for the DC block and one for each 4x4 block: values up to 31 with 4 blocks and up to
    // 511 with 8.
    uint32_t cbp[2] = {uint32_t(rng.Uniform(0, (2 << blocks) - 1)), uint32_t(rng.Uniform(0, (2 << blocks) - 1))};
    int edgeFlags = int(rng.Uniform(0, 0x1F)) & 0x15, bottom = int(rng.Uniform(0, 1));
    int mode = half ? 0 : int(rng.Uniform(0, 3));
    // Chroma numbers its modes differently from luma: 0 is DC, 1 horizontal, 2 vertical and 3
    // plane. A mode whose neighbours are missing would be refused, so it becomes DC.
    if (intra && ((mode == 2 && (edgeFlags & 4)) || (mode == 1 && (edgeFlags & 1)) || (mode == 3 && edgeFlags)))
      mode = 0;
    int16_t ls[2][16];
    rng.Fill(ls[0], 16, 1, 3000);
    rng.Fill(ls[1], 16, 1, 3000);
    const int32_t dcScale[2] = {int32_t(rng.Uniform(1, 3000)), int32_t(rng.Uniform(1, 3000))};
    // The 8-bit forms take 16-bit levels, so their extreme trials stop at 32767, while the deeper
    // forms go up to 1 << 20.
    const int peak =
        bytes ? (trial % 8 == 0 ? 32767 : 150) : (trial % 8 == 0 ? 1 << 20 : 1500 >> std::min(qp[0] / 6, 10));
    std::vector<int64_t> stream;
    const auto append = [&](int count) {
      for (int k = 0; k < count; ++k) stream.push_back(rng.Shaped(-peak, peak));
    };
    // Stream order: the DC levels of the first plane, those of the second, then all 4x4 blocks of
    // the first plane and all of the second. The model and the calls both depend on it.
    for (int p = 0; p < 2; ++p)
      if (cbp[p] & 1) append(blocks);
    for (int p = 0; p < 2; ++p)
      for (int k = 0; k < blocks; ++k)
        if (cbp[p] >> (k + 1) & 1) append(16);

    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    // The two planes get different steps, so using one record's step for both planes would corrupt
    // the picture and fail the comparison.
    Area<uint16_t> deep[2] = {Area<uint16_t>(8, height, 18, guard), Area<uint16_t>(8, height, 19, guard)};
    Area<uint8_t> narrow[2] = {Area<uint8_t>(8, height, 18, guard), Area<uint8_t>(8, height, 20, guard)};
    for (int p = 0; p < 2; ++p) {
      deep[p].plane.Fill(rng, 0, maxSample);
      narrow[p].plane.Fill(rng, 0, 255);
    }
    Image im[2];
    for (int p = 0; p < 2; ++p)
      im[p] =
          bytes ? Image{narrow[p].Samples(), narrow[p].plane.width()} : Image{deep[p].Samples(), deep[p].plane.width()};
    // Wraps to the width the form works in, 16 bits for the 8-bit samples and 32 bits for the
    // deeper ones.
    const auto n = [&](i64 x) { return bytes ? i64(rm::W16(x)) : i64(rm::W32(x)); };
    if (intra || half) {
      // The half forms take the lower part of the left column from their own argument, where a set
      // bit means missing; the full forms have a single flag for the whole column.
      const bool hasTop = !(edgeFlags & 4), hasLeft = !(edgeFlags & 1), lower = half ? !(bottom & 1) : hasLeft;
      for (Image& mm : im) {
        std::vector<int> top(8), left(height);
        for (int i = 0; i < 8; ++i) top[i] = mm.At(i, -1);
        for (int i = 0; i < height; ++i) left[i] = mm.At(-1, i);
        std::vector<int> pred(8 * height);
        if (mode == 0) pred = rm::PredChromaDc(top.data(), left.data(), height, hasTop, hasLeft, lower, mid);
        if (mode == 1)
          for (int k = 0; k < 8 * height; ++k) pred[k] = left[k / 8];
        if (mode == 2)
          for (int k = 0; k < 8 * height; ++k) pred[k] = top[k % 8];
        if (mode == 3) pred = rm::PredPlane(top.data(), left.data(), mm.At(-1, -1), 8, height, maxSample);
        for (int k = 0; k < 8 * height; ++k) mm.At(k % 8, k / 8) = pred[k];
      }
    }
    if (cbp[0] || cbp[1]) {
      size_t at = 0;
      i64 dc[2][8] = {};
      for (int p = 0; p < 2; ++p) {
        if (!(cbp[p] & 1)) continue;
        // Decided per plane, since the bypass depends on that plane's own QP.
        const bool bp = bypass && qp[p] == 0;
        const i64* c = &stream[at];
        i64 f[8] = {};
        if (!is422) {
          f[0] = c[0] + c[1] + c[2] + c[3], f[1] = c[0] - c[1] + c[2] - c[3];
          f[2] = c[0] + c[1] - c[2] - c[3], f[3] = c[0] - c[1] - c[2] + c[3];
        } else {
          i64 g[2][4];
          // The 4:2:2 DC levels form 2 columns of 4 rows, stored row by row. Each column gets a
          // 4-point Hadamard transform, and then each row becomes a sum and a difference.
          for (int col = 0; col < 2; ++col) {
            const i64 a = c[col], b = c[2 + col], cc = c[4 + col], d = c[6 + col];
            g[col][0] = a + b + cc + d, g[col][1] = a + b - cc - d, g[col][2] = a - b - cc + d;
            g[col][3] = a - b + cc - d;
          }
          for (int i = 0; i < 4; ++i) f[2 * i] = g[0][i] + g[1][i], f[2 * i + 1] = g[0][i] - g[1][i];
        }
        // 4:2:0 multiplies by the plane's first scale factor, shifts up by QP / 6 and down by 5: a
        // sum of 4 with factor 160 at QP 6 gives (640 << 1) >> 5 = 40. 4:2:2 uses its separate DC
        // factor and a QP raised by 3. The unsigned cast keeps the left shift away from negative
        // values.
        for (int k = 0; k < blocks; ++k) {
          if (bp)
            dc[p][k] = c[k];
          else if (!is422)
            dc[p][k] = rm::W32(i64(uint32_t(rm::W32(n(f[k]) * ls[p][0]))) << (qp[p] / 6)) >> 5;
          else
            dc[p][k] = n(rm::Scale(n(f[k]), dcScale[p], (qp[p] + 3) / 6, 6));
        }
        at += blocks;
      }
      // A second pass over the planes, because the 4x4 blocks of the first plane start after the
      // DC levels of both.
      for (int p = 0; p < 2; ++p) {
        const bool bp = bypass && qp[p] == 0;
        for (int k = 0; k < blocks; ++k) {
          std::array<i64, 16> r{};
          if (cbp[p] >> (k + 1) & 1) {
            std::array<i64, 16> d;
            for (int i = 0; i < 16; ++i)
              d[i] = bp ? stream[at + i] : n(rm::Scale(stream[at + i], ls[p][i], qp[p] / 6, 4));
            // The transformed DC takes position 0, so the block's own first level is read past but
            // not used.
            d[0] = dc[p][k];
            r = bp ? d : rm::Idct4(d, bytes ? rm::Arith::Wrap : rm::Arith::Wide);
            at += 16;
          } else if (dc[p][k]) {
            if (bp)
              r[0] = dc[p][k];
            else
              r.fill((bytes ? dc[p][k] + 32 : rm::W32(dc[p][k] + 32)) >> 6);
          }
          // Blocks run two to a row, so block 5 of a 4:2:2 plane starts at (4, 8).
          for (int i = 0; i < 16; ++i) {
            int& s = im[p].At(4 * (k & 1) + i % 4, 4 * (k >> 1) + i / 4);
            s = bytes ? int(std::clamp<i64>(s + r[i], 0, 255)) : AddClamped(s, r[i], maxSample);
          }
        }
      }
    }

    const size_t count = std::max<size_t>(stream.size(), 1);
    zt::Guarded<int32_t> wide(count);
    zt::Guarded<int16_t> small(count);
    // Both copies are filled, though a form reads one of them. In the 8-bit forms the levels stay
    // within 32767, so the narrowing loses nothing.
    for (size_t k = 0; k < stream.size(); ++k) wide[k] = int32_t(stream[k]), small[k] = int16_t(stream[k]);
    int32_t* pointer32 = wide.data();
    int16_t* pointer16 = small.data();
    // Both records carry the address of the same pointer, which is how the second plane carries on
    // from where the first one stopped.
    void* shared = bytes ? static_cast<void*>(&pointer16) : static_cast<void*>(&pointer32);
    ZelReconstructParams records[2];
    for (int p = 0; p < 2; ++p) {
      void* plane = bytes ? static_cast<void*>(narrow[p].Origin()) : static_cast<void*>(deep[p].Origin());
      const int step = bytes ? narrow[p].Step() : deep[p].Step();
      // The second record claims a depth of 99 on purpose: the depth is taken from the first
      // record, and the call must still succeed.
      records[p] = ZelReconstructParams{shared, plane, step, cbp[p], qp[p], ls[p], bypass, p == 0 ? bitDepth : 99};
    }
    const ZelReconstructParams* pp[2] = {&records[0], &records[1]};
    const uint32_t e = uint32_t(edgeFlags), b = uint32_t(bottom);
    ZelStatus status = StatusFailed;
    switch (form) {
      case Inter420:
        status = zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(pp);
        break;
      case Intra420:
        status = zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(pp, mode, e);
        break;
      case Half420:
        status = zeliReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(pp, 0, e, b);
        break;
      case Inter422:
        status = zeliReconstructChroma422Inter4x4_H264High_32s16u_IP2R(pp, dcScale[0], dcScale[1]);
        break;
      case Intra422:
        status = zeliReconstructChroma422Intra4x4_H264High_32s16u_IP2R(pp, mode, e, dcScale[0], dcScale[1]);
        break;
      case Half422:
        status = zeliReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(pp, 0, e, b, dcScale[0], dcScale[1]);
        break;
      case Inter422Bytes:
        status = zeliReconstructChroma422Inter4x4_H264High_16s8u_IP2R(pp, dcScale[0], dcScale[1]);
        break;
      case Intra422Bytes:
        status = zeliReconstructChroma422Intra4x4_H264High_16s8u_IP2R(pp, mode, e, dcScale[0], dcScale[1]);
        break;
      default:
        status = zeliReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(pp, 0, e, b, dcScale[0], dcScale[1]);
        break;
    }
    SCOPED_TRACE(testing::Message() << "trial " << trial << " form " << form << " mode " << mode);
    ASSERT_EQ(status, StatusOk);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(bytes ? narrow[p].Samples() : deep[p].Samples(), im[p].s) << "plane " << p;
    // The shared pointer must have passed the levels of both planes; with nothing coded that means
    // it has not moved.
    if (bytes)
      EXPECT_EQ(pointer16, small.data() + stream.size());
    else
      EXPECT_EQ(pointer32, wide.data() + stream.size());
  }
}

// Argument checks on an all-zero plane with all-zero levels, so that even the one call that
// succeeds leaves the plane at zero and a single sweep at the end can show that nothing was
// written.
TEST(ReconstructHigh, Statuses) {
  uint16_t plane[20 * 20] = {};
  int32_t levels[64] = {};
  int32_t* stream = levels;
  int32_t* none = nullptr;
  const int16_t ls[64] = {};
  const uint32_t modes[16] = {};
  // Pattern 2 codes the first 4x4 block. The origin, plane + 21, is sample (1, 1) of the 20-wide
  // plane, which leaves room for a row above and a left column.
  const auto rec = [&](int step, int qp, int bitDepth, int32_t** s = nullptr) {
    return ZelReconstructParams{s ? s : &stream, plane + 21, step, 2, qp, ls, 0, bitDepth};
  };
  // noStream holds a valid address of a null pointer, a different case from a null record or a
  // null address.
  const auto good = rec(20, 0, 10), noStream = rec(20, 0, 10, &none), step0 = rec(0, 0, 10);
  const auto qp63 = rec(20, 63, 10), qp64 = rec(20, 64, 10), depth0 = rec(20, 0, 0), depth17 = rec(20, 0, 17);
  auto noTable = good;
  noTable.pLevelScale = nullptr;
  const ZelReconstructParams* chroma[2] = {&good, &qp63};
  // Both entries are the same record at QP 0, so in the cases that use it the mode and the
  // neighbour flags are what gets refused.
  const ZelReconstructParams* chromaQp51[2] = {&good, &good};
  // Each is one above the chroma limit for its depth: 51 at 10 bits and 39 at 8 bits.
  const auto qp52 = rec(20, 52, 10), qp40 = rec(20, 40, 8);
  const ZelReconstructParams* chromaV52[2] = {&good, &qp52};
  const ZelReconstructParams* chromaStep[2] = {&good, &step0};
  const ZelReconstructParams* chromaNull[2] = {&good, nullptr};
  const ZelReconstructParams* chromaV40[2] = {&good, &qp40};
  const ZelReconstructParams* chromaDepth[2] = {&depth17, &good};
  // The calls run while the table is being built, in the order written, and the loop below merely
  // compares the stored results. The case with depth 17 and null modes also fixes an order of
  // checks: the null pointer is reported ahead of the bad depth.
  struct Case {
    const char* name;
    ZelStatus got, want;
  } cases[] = {
      {"record", zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(nullptr), StatusNullPointer},
      {"stream", zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&noStream), StatusNullPointer},
      {"table", zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(&noTable), StatusNullPointer},
      {"modes", zeliReconstructLumaIntra4x4_H264High_32s16u_IP1R(&good, nullptr, 0), StatusNullPointer},
      {"step", zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&step0), StatusBadStep},
      {"qp 63 at 10 bits", zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&qp63), StatusOk},
      {"qp 64 at 10 bits", zeliReconstructLumaInter4x4_H264High_32s16u_IP1R(&qp64), StatusOutOfRange},
      {"bitDepth 0", zeliReconstructLumaIntra8x8_H264High_32s16u_IP1R(&depth0, modes, 0), StatusOutOfRange},
      {"bitDepth 17", zeliReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&depth17, nullptr, 0), StatusNullPointer},
      {"bitDepth 17", zeliReconstructLumaInter8x8_H264High_32s16u_IP1R(&depth17), StatusOutOfRange},
      {"16x16 plane", zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(&good, 3, 0x10), StatusNeighbourMissing},
      {"16x16 mode 4", zeliReconstructLumaIntra16x16_H264High_32s16u_IP1R(&good, 4, 0), StatusOutOfRange},
      {"chroma V qp", zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(chroma), StatusOutOfRange},
      {"chroma V qp 52", zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(chromaV52), StatusOutOfRange},
      {"chroma step", zeliReconstructChroma422Inter4x4_H264High_32s16u_IP2R(chromaStep, 1, 1), StatusBadStep},
      {"chroma record", zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(chromaNull, 0, 0), StatusNullPointer},
      {"chroma pair", zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(nullptr), StatusNullPointer},
      {"chroma depth", zeliReconstructChromaInter4x4_H264High_32s16u_IP2R(chromaDepth), StatusOutOfRange},
      {"422 bytes qp 40", zeliReconstructChroma422Inter4x4_H264High_16s8u_IP2R(chromaV40, 1, 1), StatusOutOfRange},
      {"chroma vertical", zeliReconstructChromaIntra4x4_H264High_32s16u_IP2R(chromaQp51, 2, 0x04),
       StatusNeighbourMissing},
      {"chroma mode 4", zeliReconstructChroma422Intra4x4_H264High_32s16u_IP2R(chromaQp51, 4, 0, 1, 1),
       StatusOutOfRange},
      {"half mode 2", zeliReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(chromaQp51, 2, 0, 0),
       StatusNeighbourMissing},
      {"422 half mode 1", zeliReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(chromaQp51, 1, 0, 0, 1, 1),
       StatusNeighbourMissing},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  for (uint16_t v : plane) ASSERT_EQ(v, 0);
}

}  // namespace
