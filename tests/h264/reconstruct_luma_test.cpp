// 8-bit H.264 luma macroblock reconstruction against a model built from the single-block formulas.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/reconstruct_model.hpp"
#include "support/guarded.hpp"

namespace {

using rm::i64;

// A macroblock with the row above it (from the corner to 8 samples beyond its right edge) and its left column.
struct Picture {
  // 25 samples a row are the corner, 16 of the macroblock and 8 beyond its right edge. A step of
  // 28 leaves 3 bytes between rows, where stray writes can be detected.
  explicit Picture(zt::Guard guard, int rows = 16) : plane(25, rows + 1, 28, guard), rows(rows) {}
  uint8_t* Mb() const { return plane.Row(1) + 1; }
  // Coordinates are relative to the macroblock, so -1 reaches the row above and the left column.
  int Get(int x, int y) const { return plane.Get(1 + x, 1 + y); }
  void Set(int x, int y, int v) const { plane.Set(1 + x, 1 + y, uint8_t(v)); }
  std::vector<uint8_t> All() const { return plane.Samples(); }
  zt::GuardedPlane<uint8_t> plane;
  int rows;
};

// A copy of a picture's samples to run the model on, with the same coordinates.
struct Image {
  // Takes its copy at construction, so it has to be built after the picture is filled and before
  // the call under test changes it.
  explicit Image(const Picture& p) {
    const auto all = p.All();
    s.assign(all.begin(), all.end());
  }
  // The stride is the 25 samples of a Picture row without the gap; (0, 0) is element 26.
  int& At(int x, int y) { return s[25 * (1 + y) + 1 + x]; }
  std::vector<int> s;
  // Narrows back to bytes without loss as long as the samples stay in 0..255, which the clamp in
  // AddResidual keeps up.
  std::vector<uint8_t> Bytes() const { return {s.begin(), s.end()}; }
};

// Levels of one 4x4 block: mostly small, some at the 16-bit ends, some blocks with a DC alone.
void FillLevels(zt::Rng& rng, int16_t* c, int count, int qp) {
  // One block in ten uses the full 16-bit range, one keeps its first level alone and one is all
  // zero although it is marked as coded. The others shrink as QP rises: at QP 51 the peak is 600
  // >> 8 = 2.
  const int kind = int(rng.Uniform(0, 9));
  const int peak = kind == 0 ? 32767 : 600 >> qp / 6;
  rng.Fill(c, count, -peak, peak);
  if (kind == 1)
    for (int k = 1; k < count; ++k) c[k] = 0;
  if (kind == 2)
    for (int k = 0; k < count; ++k) c[k] = 0;
}

// Adds a size x size residual stored row by row and clamps to 8 bits. The clamped samples are what
// later blocks predict from.
void AddResidual(Image& im, int x0, int y0, int size, const i64* r) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      im.At(x0 + x, y0 + y) = int(std::clamp<i64>(im.At(x0 + x, y0 + y) + r[size * y + x], 0, 255));
}

// The scaled 8-bit residual of a 4x4 block in place of its levels: the levels themselves under the bypass, else
// dequantised (position 0 then taking dc when given) and transformed with wrapping sums. With `keep`, a block
// without AC levels keeps its dequantised values and adds (d0 + 32) >> 6.
std::array<i64, 16> ScaledResidual(int16_t* c, const int16_t* ls, int qp, bool bypass, const int16_t* dc, bool keep) {
  std::array<i64, 16> d;
  // A given DC is stored in the levels as well, because the tests compare the stream buffer after
  // the call. The other levels stay as they are.
  if (bypass) {
    if (dc) c[0] = *dc;
    for (int p = 0; p < 16; ++p) d[p] = c[p];
    return d;
  }
  // Tested on the levels before scaling, so a level that scales to zero still counts as AC and
  // sends the block through the full transform.
  bool ac = false;
  for (int p = 1; p < 16; ++p) ac |= c[p] != 0;
  for (int p = 0; p < 16; ++p) d[p] = rm::W16(rm::Scale(c[p], ls[p], qp / 6, 4));
  if (dc) d[0] = *dc;
  // Two paths leave different things behind: here the dequantised values, with a given DC at
  // position 0, and below the finished residual. The sum with 32 is not wrapped to 16 bits on this
  // path.
  if (keep && !ac) {
    for (int p = 0; p < 16; ++p) c[p] = int16_t(d[p]);
    std::array<i64, 16> r;
    r.fill((d[0] + 32) >> 6);
    return r;
  }
  const auto r = rm::Idct4(d, rm::Arith::Wrap);
  for (int p = 0; p < 16; ++p) c[p] = int16_t(r[p]);
  return r;
}

// The form without a scaling table: the factor depends on QP and position, products wrap to 16
// bits, and the transform saturates where the scaled form wraps. Without writeBack the levels keep
// their coded values, as the flat Intra 16x16 form expects.
std::array<i64, 16> FlatResidual(int16_t* c, int qp, const int16_t* dc, bool writeBack) {
  std::array<i64, 16> d;
  for (int p = 0; p < 16; ++p) d[p] = rm::W16(i64(c[p]) * rm::Flat4(qp, p));
  if (dc) d[0] = *dc;
  const auto r = rm::Idct4(d, rm::Arith::Saturate);
  if (writeBack)
    for (int p = 0; p < 16; ++p) c[p] = int16_t(r[p]);
  return r;
}

// The neighbour rules of the Intra 4x4 macroblock exports.
int Availability(int n, int edgeFlags) {
  // Turns flags for what is missing into a mask of what is present: 1 above, 2 left, 0x20 corner,
  // 0x40 above right. Block 5 with flags 0x20 gives 1 + 2 + 0x20 = 0x23.
  const bool onTop = rm::BlockY(n) == 0, onLeft = rm::BlockX(n) == 0;
  const bool noTop = onTop && (edgeFlags & 4), noLeft = onLeft && (edgeFlags & 1);
  const bool noCorner = n == 0 ? (edgeFlags & 0x10) : noTop || noLeft;
  // Above and to the right of these blocks lie samples that are decoded later or are outside the
  // macroblock, so no flag can make them available.
  const bool later = n == 3 || n == 7 || n == 11 || n == 13 || n == 15;
  // Block 5 alone looks beyond the macroblock's right edge in the row above, which has its own
  // flag; the remaining blocks of the top row depend on the row above as a whole.
  const bool noTopRight = later || (n == 5 ? (edgeFlags & 0x20) != 0 : noTop);
  return (noTop ? 0 : 1) | (noLeft ? 0 : 2) | (noCorner ? 0 : 0x20) | (noTopRight ? 0 : 0x40);
}

// Predicts block n of the image by the 4x4 formulas; returns whether a group was replaced.
bool PredictBlock(Image& im, int n, int mode, int availability) {
  const int x0 = rm::BlockX(n), y0 = rm::BlockY(n);
  const bool top = availability & 1, left = availability & 2, corner = availability & 0x20,
             topRight = availability & 0x40;
  int t[8], l[4];
  // A missing edge reads as 128, the middle of the 8-bit range.
  for (int i = 0; i < 4; ++i) t[i] = top ? im.At(x0 + i, y0 - 1) : 128, l[i] = left ? im.At(x0 - 1, y0 + i) : 128;
  // Without samples above and to the right, the fourth sample above is repeated. It has been set
  // by the line before, to 128 if the row is missing.
  for (int i = 4; i < 8; ++i) t[i] = topRight ? im.At(x0 + i, y0 - 1) : t[3];
  const auto p = rm::Pred4x4(mode, t, l, corner ? im.At(x0 - 1, y0 - 1) : 128, top, left, 128);
  // Written straight into the image, so the next blocks see this one. The neighbours were copied
  // out first and are not disturbed.
  for (int k = 0; k < 16; ++k) im.At(x0 + k % 4, y0 + k / 4) = p[k];
  // Reports a replacement when the mode really reads the missing edge. DC is in neither list
  // because it averages what exists, and repeating the top-right samples is not reported.
  const bool readsTop = mode == 0 || (mode >= 3 && mode <= 7), readsLeft = mode == 1 || (mode >= 4 && mode != 7);
  const bool readsCorner = mode >= 4 && mode <= 6;
  return (readsTop && !top) || (readsLeft && !left) || (readsCorner && !corner);
}

struct Stream {
  std::vector<int16_t> values;
  // The pointer to the new block is taken after the resize, since growing the vector may move its
  // storage.
  void Append(zt::Rng& rng, int count, int qp) {
    values.resize(values.size() + count);
    FillLevels(rng, values.data() + values.size() - count, count, qp);
  }
};

// Intra 4x4: the four exports over random modes, masks, flags and QPs.
TEST(ReconstructLumaIntra4x4, MatchesTheModel) {
  // The four forms share one prediction model and differ in how the residual is computed and in
  // what stays behind in the stream buffer, so the buffer is compared along with the picture.
  zt::Rng rng(31);
  enum { FlatWhole, FlatHalf, ScaledWhole, ScaledHalf };
  for (int trial = 0; trial < 1200; ++trial) {
    const int form = trial % 4, blocks = form == FlatHalf || form == ScaledHalf ? 8 : 16;
    // The whole forms keep block n at bit n + 1, the half forms at bit n.
    const int firstBit = blocks == 16 ? 1 : 0;
    const int qp = int(rng.Uniform(0, 51)), edgeFlags = int(rng.Uniform(0, 63));
    const bool bypass = form >= ScaledWhole && trial % 7 == 0;
    // The bypass needs both its flag and QP 0. Trials with the flag and another QP must behave as
    // if it were not set.
    const int q = bypass && trial % 14 == 0 ? 0 : qp;
    // 18 random bits, more than any form uses: bits 0 and 17 for the whole forms and bits 8 and up
    // for the half forms must have no effect.
    uint32_t modes[16], cbp = uint32_t(rng.Uniform(0, 0x3FFFF));
    for (uint32_t& m : modes) m = uint32_t(rng.Uniform(0, 8));
    int16_t ls[16];
    rng.Fill(ls, 16, 1, 4000);
    Picture pic(trial % 2 ? zt::Guard::Before : zt::Guard::After, blocks == 16 ? 16 : 8);
    pic.plane.Fill(rng, 0, 255);
    Stream stream;
    // Counts the coded blocks, which fixes how far the pointer has to move.
    int coded = 0;
    for (int n = 0; n < blocks; ++n)
      if (cbp >> (n + firstBit) & 1) stream.Append(rng, 16, q), ++coded;
    stream.values.push_back(0);  // never read: the area must end where the blocks do
    std::vector<int16_t> model = stream.values;

    Image im(pic);
    bool warned = false;
    int16_t* at = model.data();
    // Each block is predicted and completed before the next, because the next one predicts from
    // its final samples. An uncoded block is predicted as well but takes nothing from the stream.
    for (int n = 0; n < blocks; ++n) {
      warned |= PredictBlock(im, n, int(modes[n]), Availability(n, edgeFlags));
      if (!(cbp >> (n + firstBit) & 1)) continue;
      std::array<i64, 16> r;
      if (form == FlatWhole) {
        r = FlatResidual(at, q, nullptr, true);
      } else if (form == FlatHalf) {
        // The flat half form differs from the flat whole form: its transform wraps instead of
        // saturating, and a block without AC levels takes the short path.
        const auto flat = [&] {
          std::array<int16_t, 16> t;
          for (int p = 0; p < 16; ++p) t[p] = int16_t(rm::Flat4(q, p));
          return t;
        }();
        std::array<i64, 16> d;
        bool ac = false;
        for (int p = 0; p < 16; ++p) d[p] = rm::W16(i64(at[p]) * flat[p]), ac |= p > 0 && at[p];
        // With AC levels the residual replaces the levels. Without them the dequantised values
        // stay and all samples get (d0 + 32) >> 6.
        if (ac) {
          r = rm::Idct4(d, rm::Arith::Wrap);
          for (int p = 0; p < 16; ++p) at[p] = int16_t(r[p]);
        } else {
          r.fill((d[0] + 32) >> 6);
          for (int p = 0; p < 16; ++p) at[p] = int16_t(d[p]);
        }
      } else {
        // Only the whole form has the short path for blocks without AC levels. The half form
        // transforms those too and leaves the residual in their place.
        r = ScaledResidual(at, ls, q, bypass && q == 0, nullptr, form == ScaledWhole);
      }
      AddResidual(im, rm::BlockX(n), rm::BlockY(n), 4, r.data());
      at += 16;
    }

    zt::Guarded<int16_t> buffer(stream.values.size());
    std::copy(stream.values.begin(), stream.values.end(), buffer.begin());
    int16_t* pointer = buffer.data();
    ZelStatus status;
    if (form == FlatWhole)
      status = zeliReconstructLumaIntraMB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, q,
                                                         uint8_t(edgeFlags));
    else if (form == FlatHalf)
      status = zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, q,
                                                             uint8_t(edgeFlags));
    else if (form == ScaledWhole)
      status = zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, q,
                                                            uint8_t(edgeFlags), ls, bypass);
    else
      status = zeliReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, q,
                                                                uint8_t(edgeFlags), ls, bypass);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " form " << form);
    // One replaced neighbour in any block turns the status of the whole macroblock into the
    // warning, while the picture is still completed.
    ASSERT_EQ(status, warned ? WarningNeighbourReplaced : StatusOk);
    EXPECT_EQ(pic.All(), im.Bytes());
    // Ends at the last coded block, one short of the extra zero value.
    EXPECT_EQ(pointer, buffer.data() + 16 * coded);
    // The levels are overwritten during the call, so the buffer is compared with what the model
    // left, including the extra value at the end, which must be unchanged.
    EXPECT_EQ(buffer.Values(), model);
    EXPECT_TRUE(pic.plane.GapsIntact());
  }
}

// A mode above 8 at block 3: blocks 0..2 are reconstructed and consumed, the stream pointer stays.
TEST(ReconstructLumaIntra4x4, ModeOutOfRangeStopsAtItsBlock) {
  Picture pic(zt::Guard::After);
  // A flat 100 everywhere, neighbours included, makes each prediction easy to work out by hand.
  for (int y = -1; y < 16; ++y)
    for (int x = -1; x < 24; ++x) pic.Set(x, y, 100);
  uint32_t modes[16] = {2, 2, 2, 9, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  std::vector<int16_t> levels(64, 0);
  for (int b = 0; b < 4; ++b) levels[16 * b] = 64;  // DC 64 x 10 = 640: +10 at QP 0
  int16_t* pointer = levels.data();
  // Pattern 0x1E sets bits 1 to 4, so blocks 0 to 3 are coded and the bad mode sits in a coded
  // block.
  ASSERT_EQ(zeliReconstructLumaIntraMB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, 0x1E, 0, 0),
            StatusOutOfRange);
  EXPECT_EQ(pointer, levels.data());
  EXPECT_EQ(pic.Get(0, 0), 110);
  EXPECT_EQ(pic.Get(4, 0), 115);  // DC of 100 above and 110 to the left, + 10
  EXPECT_EQ(pic.Get(0, 4), 115);
  // Block 3 keeps its old samples: its mode is refused before it is predicted and its levels are
  // not added.
  EXPECT_EQ(pic.Get(4, 4), 100);
  EXPECT_EQ(levels[16], 10);  // block 1's residual
  // Every mode 0 with the top missing: blocks 0, 1, 4, 5 predict 128, with the warning.
  uint32_t vertical[16] = {};
  // The earlier call left the pointer alone, but the levels no longer hold their first values. The
  // calls from here on code nothing, so prediction alone decides the result.
  pointer = levels.data();
  const int16_t ls[16] = {};
  EXPECT_EQ(
      zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), vertical, 0, 10, 0x04, ls, 0),
      WarningNeighbourReplaced);
  // Column 13 passes through blocks 5, 7, 13 and 15, so the 128 put in at the top is copied down
  // to the last row.
  EXPECT_EQ(pic.Get(13, 15), 128);
  uint32_t dc[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  // Both edges are missing, yet there is no warning: DC without neighbours is defined as 128 and
  // does not count as a replacement.
  EXPECT_EQ(zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), dc, 0, 10, 0x05, ls, 0),
            StatusOk);
  EXPECT_EQ(pic.Get(0, 0), 128);
}

// Inter: flat and scaled, and the 8x8 inter export, against the model; the stream values are consumed.
TEST(ReconstructLumaInter, MatchesTheModel) {
  // No prediction takes part here, so the blocks are independent of each other and the residual is
  // added to random samples.
  zt::Rng rng(32);
  for (int trial = 0; trial < 1500; ++trial) {
    const int form = trial % 3;  // flat 4x4, scaled 4x4, scaled 8x8
    const int qp = int(rng.Uniform(0, 51));
    const bool bypass = form > 0 && trial % 5 == 0;
    const int q = bypass && trial % 10 == 0 ? 0 : qp;
    // Holds bits no form reads: 0 and 17 for the 4x4 forms, 4 and up for the 8x8 form.
    const uint32_t cbp = uint32_t(rng.Uniform(0, 0x3FFFF));
    int16_t ls[64];
    rng.Fill(ls, 64, 1, 4000);
    // Every fourth trial swaps the random table for the one rm::FlatLs8 gives for q % 6. The 4x4
    // form reads just the first 16 entries of either.
    if (trial % 4 == 0) {
      const auto flat = rm::FlatLs8(q % 6);
      std::copy(flat.begin(), flat.end(), ls);
    }
    Picture pic(trial % 2 ? zt::Guard::Before : zt::Guard::After);
    pic.plane.Fill(rng, 0, 255);
    Stream stream;
    // An 8x8 block takes 64 levels and has its bit at its own index, without the offset of one
    // that the 4x4 blocks have.
    const int blocks = form == 2 ? 4 : 16, size = form == 2 ? 64 : 16, firstBit = form == 2 ? 0 : 1;
    int coded = 0;
    for (int n = 0; n < blocks; ++n)
      if (cbp >> (n + firstBit) & 1) stream.Append(rng, size, q), ++coded;
    std::vector<int16_t> model = stream.values;
    Image im(pic);
    int16_t* at = model.data();
    for (int n = 0; n < blocks; ++n) {
      if (!(cbp >> (n + firstBit) & 1)) continue;
      if (form == 2) {
        std::array<i64, 64> d;
        // Under the bypass the levels go into the picture as they are and the buffer keeps them;
        // otherwise the 64 products wrap to 16 bits before the transform.
        for (int k = 0; k < 64; ++k) d[k] = bypass && q == 0 ? at[k] : rm::W16(rm::Scale(at[k], ls[k], q / 6, 6));
        std::array<i64, 64> r = d;
        if (!(bypass && q == 0)) {
          r = rm::Idct8(d, true);
          // The result wraps to 16 bits after the rounding shift, and that wrapped value is both
          // added to the picture and left in the buffer.
          for (i64& v : r) v = rm::W16((v + 32) >> 6);
          for (int k = 0; k < 64; ++k) at[k] = int16_t(r[k]);
        }
        AddResidual(im, 8 * (n % 2), 8 * (n / 2), 8, r.data());
        at += 64;
      } else {
        // Neither 4x4 inter form keeps dequantised values: a block with a DC alone also goes
        // through the transform and ends as its residual.
        const auto r = form == 0 ? FlatResidual(at, q, nullptr, true)
                                 : ScaledResidual(at, ls, q, bypass && q == 0, nullptr, false);
        AddResidual(im, rm::BlockX(n), rm::BlockY(n), 4, r.data());
        at += 16;
      }
    }
    // At least one element, so that an empty stream still has a buffer to point into.
    zt::Guarded<int16_t> buffer(std::max<size_t>(stream.values.size(), 1));
    std::copy(stream.values.begin(), stream.values.end(), buffer.begin());
    int16_t* pointer = buffer.data();
    ZelStatus status;
    if (form == 0)
      status = zeliReconstructLumaInterMB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), cbp, q);
    else if (form == 1)
      status = zeliReconstructLumaInter4x4MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), cbp, q, ls, bypass);
    else
      status = zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), cbp, q, ls, bypass);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " form " << form);
    ASSERT_EQ(status, StatusOk);
    EXPECT_EQ(pic.All(), im.Bytes());
    EXPECT_EQ(pointer, buffer.data() + size * coded);
    // Runs over the model's size because the buffer has one extra element when nothing is coded.
    for (size_t k = 0; k < model.size(); ++k) ASSERT_EQ(buffer[k], model[k]) << "value " << k;
  }
}

// Intra 16x16, flat and scaled, over every mode the flags allow.
TEST(ReconstructLumaIntra16x16, MatchesTheModel) {
  // Prediction uses the outer edges of the macroblock alone, so the model predicts all 256 samples
  // first and then adds the residuals. Odd trials use the form with a scaling table.
  zt::Rng rng(33);
  for (int trial = 0; trial < 1500; ++trial) {
    const bool scaled = trial % 2;
    // Two trials in three have every neighbour, which leaves all four modes possible. The mask
    // keeps the bits for left, above and corner.
    const int qp = int(rng.Uniform(0, 51)), edgeFlags = trial % 3 ? 0 : int(rng.Uniform(0, 0x15) & 0x15);
    const bool bypass = scaled && trial % 6 == 1;
    const int q = bypass && trial % 12 == 1 ? 0 : qp;
    int mode = int(rng.Uniform(0, 3));
    // A mode without its neighbours would be refused, so it becomes DC. Plane prediction needs the
    // left column, the row above and the corner, so any flag rules it out.
    if ((mode == 0 && (edgeFlags & 4)) || (mode == 1 && (edgeFlags & 1)) || (mode == 3 && edgeFlags)) mode = 2;
    // Every fifth macroblock codes its DC block alone, which the flat form adds by whole rows.
    const uint32_t cbp = trial % 5 == 4 ? 1 : uint32_t(rng.Uniform(0, 0x1FFFF));
    int16_t ls[16];
    rng.Fill(ls, 16, 1, 4000);
    Picture pic(trial % 4 < 2 ? zt::Guard::Before : zt::Guard::After);
    pic.plane.Fill(rng, 0, 255);
    Stream stream;
    // The DC block comes first in the stream and counts as a coded block of 16 levels when the
    // pointer is checked.
    if (cbp & 1) stream.Append(rng, 16, q);
    int coded = cbp & 1;
    for (int n = 0; n < 16; ++n)
      if (cbp >> (n + 1) & 1) stream.Append(rng, 16, q), ++coded;
    std::vector<int16_t> model = stream.values;

    Image im(pic);
    // Copied before the prediction overwrites the macroblock, and passed on as plain arrays to the
    // plane model.
    std::vector<int> top(16), left(16);
    for (int i = 0; i < 16; ++i) top[i] = im.At(i, -1), left[i] = im.At(-1, i);
    const bool hasTop = !(edgeFlags & 4), hasLeft = !(edgeFlags & 1);
    std::vector<int> p(256);
    if (mode == 0)
      for (int k = 0; k < 256; ++k) p[k] = top[k % 16];
    if (mode == 1)
      for (int k = 0; k < 256; ++k) p[k] = left[k / 16];
    if (mode == 2) {
      int st = 0, sl = 0;
      for (int i = 0; i < 16; ++i) st += top[i], sl += left[i];
      // Rounded by half the number of samples: 32 with both edges, 16 with one, and 128 when there
      // is none.
      p.assign(256, hasTop && hasLeft ? (st + sl + 16) >> 5 : hasTop ? (st + 8) >> 4 : hasLeft ? (sl + 8) >> 4 : 128);
    }
    if (mode == 3) p = rm::PredPlane(top.data(), left.data(), im.At(-1, -1), 16, 16, 255);
    for (int k = 0; k < 256; ++k) im.At(k % 16, k / 16) = p[k];
    // With nothing coded the prediction stands as it is.
    if (cbp & 0x1FFFF) {
      int16_t* at = model.data();
      int16_t dc[16] = {};
      if (cbp & 1) {
        // The DC block: Hadamard (saturating, flat; wrapping, scaled), then the scale.
        i64 f[16];
        for (int k = 0; k < 16; ++k) f[k] = at[k];
        // Applied to every intermediate sum, because saturation depends on the order of the
        // additions. In the flat form 30000 + 10000 stops at 32767, and adding -20000 then gives
        // 12767, not 20000.
        const auto n16 = [&](i64 x) { return scaled ? i64(rm::W16(x)) : i64(rm::S16(x)); };
        // A 4-point Hadamard pass built from pair sums and differences. Replacing it by a single
        // sum of four terms would change the results when a pair overflows.
        const auto pass = [&](i64* x, int stride) {
          const i64 s01 = n16(x[0] + x[stride]), d01 = n16(x[0] - x[stride]);
          const i64 s23 = n16(x[2 * stride] + x[3 * stride]), d23 = n16(x[2 * stride] - x[3 * stride]);
          x[0] = n16(s01 + s23), x[stride] = n16(s01 - s23), x[2 * stride] = n16(d01 - d23);
          x[3 * stride] = n16(d01 + d23);
        };
        // Rows first, then columns; with limited intermediate sums the two orders need not agree.
        for (int i = 0; i < 4; ++i) pass(f + 4 * i, 1);
        for (int j = 0; j < 4; ++j) pass(f + j, 4);
        for (int k = 0; k < 16; ++k) {
          if (!scaled) {
            // Below QP 12 the result is shifted down, by 2 and then by 1, and s serves as its own
            // rounding term since half of 4 is 2 and half of 2 is 1. With a norm of 10 at QP 0, a
            // value of 3 gives (30 + 2) >> 2 = 8. From QP 12 up the norm is shifted left instead.
            const int s = q < 6 ? 2 : q < 12 ? 1 : 0;
            dc[k] = rm::S16((f[k] * (rm::kNorm4[q % 6][0] << std::max(0, q / 6 - 2)) + s) >> s);
          } else {
            dc[k] = bypass && q == 0 ? at[k] : rm::W16(rm::Scale(f[k], ls[0], q / 6, 6));
          }
          // The scaled DC values replace the DC levels in the buffer, in both forms.
          at[k] = dc[k];
        }
        at += 16;
      }
      for (int n = 0; n < 16; ++n) {
        // Raster order with four values to a row: the block at (4, 8) takes entry 8 + 1 = 9.
        const int16_t blockDc = dc[rm::BlockY(n) + rm::BlockX(n) / 4];
        std::array<i64, 16> r;
        if (cbp >> (n + 1) & 1) {
          if (scaled)
            r = ScaledResidual(at, ls, q, bypass && q == 0, &blockDc, true);
          else
            r = FlatResidual(at, q, &blockDc, false);
          // The block's own first level is skipped along with the rest; its DC came from the
          // separate block.
          at += 16;
        } else {
          // A block without coded levels gets its DC alone. The flat form wraps the sum with 32 to
          // 16 bits and the scaled form does not, so a DC of 32767 gives -512 in one and 512 in
          // the other.
          r.fill(scaled ? (bypass && q == 0 ? 0 : (blockDc + 32) >> 6) : rm::W16(blockDc + 32) >> 6);
          // Under the bypass there is no transform to spread the DC, so the first sample alone
          // receives it.
          if (scaled && bypass && q == 0) r[0] = blockDc;
        }
        AddResidual(im, rm::BlockX(n), rm::BlockY(n), 4, r.data());
      }
    }
    zt::Guarded<int16_t> buffer(std::max<size_t>(stream.values.size(), 1));
    std::copy(stream.values.begin(), stream.values.end(), buffer.begin());
    int16_t* pointer = buffer.data();
    // The two names differ by an underscore: the one with _16x16MB takes the scaling table and the
    // bypass flag.
    const ZelStatus status =
        scaled ? zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), mode, cbp, q,
                                                                 uint8_t(edgeFlags), ls, bypass)
               : zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), mode, cbp, q,
                                                                uint8_t(edgeFlags));
    SCOPED_TRACE(testing::Message() << "trial " << trial << " mode " << mode << " scaled " << scaled);
    ASSERT_EQ(status, StatusOk);
    EXPECT_EQ(pic.All(), im.Bytes());
    // The count includes the DC block, so a macroblock with that block alone moves the pointer by
    // 16.
    EXPECT_EQ(pointer, buffer.data() + 16 * coded);
    for (size_t k = 0; k < model.size(); ++k) ASSERT_EQ(buffer[k], model[k]) << "value " << k;
  }
}

// Intra 8x8: hand-worked figures of the reference filter and the modes.
TEST(ReconstructLumaIntra8x8, HandWorkedFigures) {
  const int16_t ls[64] = {};
  int16_t levels[64] = {};
  // Restarts from the same levels for every call. The default table is all zero and the default
  // pattern codes nothing, so a case shows pure prediction unless it asks for more.
  const auto run = [&](Picture& pic, const uint32_t* modes, int edgeFlags, uint32_t cbp = 0, int qp = 10,
                       const int16_t* scale = nullptr, int bypass = 0) {
    int16_t* pointer = levels;
    return zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, qp,
                                                        uint8_t(edgeFlags), scale ? scale : ls, uint8_t(bypass));
  };
  {  // The row above 0 for x = -1..3 and 64 for 4..15, vertical: 0, 0, 0, 16, 48, 64, 64, 64.
    Picture pic(zt::Guard::After);
    for (int x = -1; x < 24; ++x) pic.Set(x, -1, x < 4 ? 0 : 64);
    const uint32_t modes[4] = {0, 0, 0, 0};
    ASSERT_EQ(run(pic, modes, 0), StatusOk);
    // Vertical copies the filtered row. The step from 0 to 64 is smoothed with weights 1, 2, 1: at
    // x = 3, (0 + 0 + 64 + 2) >> 2 = 16, and at x = 4, (0 + 128 + 64 + 2) >> 2 = 48.
    const int want[8] = {0, 0, 0, 16, 48, 64, 64, 64};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pic.Get(x, 0), want[x]);
  }
  {  // Top missing, top-right present and all 200, block 1 in mode 3.
    Picture pic(zt::Guard::After);
    // The 7s mark a row that is flagged as missing and must not be read; any of them in the result
    // would pull it away from 128 and 200.
    for (int x = -1; x < 24; ++x) pic.Set(x, -1, x >= 16 ? 200 : 7);
    const uint32_t modes[4] = {2, 3, 2, 2};
    ASSERT_EQ(run(pic, modes, 0x04), StatusOk);
    // The eight samples above count as 128 and, without a real row above, are not filtered, so the
    // edge to 200 stays sharp until the mode itself averages: (128 + 256 + 200 + 2) >> 2 = 146 and
    // (128 + 400 + 200 + 2) >> 2 = 182.
    const int first[8] = {128, 128, 128, 128, 128, 128, 146, 182};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pic.Get(8 + x, 0), first[x]);
    // Row 7 at the block's left edge lies on the same diagonal as column 7 of the first row, hence
    // the same 182; beyond it every sample comes from the 200s.
    EXPECT_EQ(pic.Get(8, 7), 182);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(pic.Get(8 + x, 7), 200);
  }
  {  // DC and vertical with nothing around: 128; a DC level of 1 at QP 24 with LS 320: +1 everywhere.
    Picture pic(zt::Guard::After);
    const uint32_t modes[4] = {2, 0, 2, 2};
    int16_t scale[64];
    std::fill(scale, scale + 64, int16_t(320));
    // The level scales to 80, and (80 + 32) >> 6 = 1 is added to the predicted 128.
    levels[0] = 1;
    ASSERT_EQ(run(pic, modes, 0x15, 1, 24, scale), StatusOk);
    EXPECT_EQ(pic.Get(0, 0), 129);
    EXPECT_EQ(pic.Get(7, 7), 129);
    EXPECT_EQ(levels[0], 80);  // (320 + 2) >> 2, kept dequantised
  }
  {  // Equal neighbours predict their value in every mode; a mode of 9 stops at its block.
    Picture pic(zt::Guard::After);
    for (uint32_t mode = 0; mode < 9; ++mode) {
      for (int y = -1; y < 16; ++y)
        for (int x = -1; x < 24; ++x) pic.Set(x, y, 77);
      const uint32_t modes[4] = {mode, mode, mode, mode};
      ASSERT_EQ(run(pic, modes, 0), StatusOk);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(pic.Get(x, y), 77) << "mode " << mode;
    }
    const uint32_t bad[4] = {2, 9, 2, 2};
    // The inside differs from the neighbours, so a predicted block can be told from an untouched
    // one: block 0 becomes 77, and block 1 with its bad mode keeps 5.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pic.Set(x, y, 5);
    // Block 0 is coded, but the all-zero table scales its levels to nothing, so the prediction
    // shows through. The pointer must not move past it once the call has failed.
    int16_t* pointer = levels;
    EXPECT_EQ(zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), bad, 1, 10, 0, ls, 0),
              StatusOutOfRange);
    EXPECT_EQ(pointer, levels);
    EXPECT_EQ(pic.Get(0, 0), 77);
    EXPECT_EQ(pic.Get(8, 0), 5);
  }
  {  // The bypass adds the levels as they stand, in any mode.
    Picture pic(zt::Guard::After);
    for (int y = -1; y < 16; ++y)
      for (int x = -1; x < 24; ++x) pic.Set(x, y, 3);
    std::fill(levels, levels + 64, int16_t(-5));
    // Element 9 is row 1, column 1: 3 + 7 = 10 there, while its neighbours reach 3 - 5 and are
    // clamped to 0.
    levels[9] = 7;
    const uint32_t modes[4] = {1, 1, 1, 1};
    ASSERT_EQ(run(pic, modes, 0, 1, 0, nullptr, 1), StatusOk);
    EXPECT_EQ(pic.Get(0, 0), 0);
    EXPECT_EQ(pic.Get(1, 1), 10);
    // The bypass leaves the levels in the buffer unchanged, unlike the transform path.
    EXPECT_EQ(levels[9], 7);
  }
}

// Predicts 8x8 block k of the image by the Intra 8x8 formulas (8.3.2.2), from the samples around it.
void PredictBlock8x8(Image& im, int k, uint32_t mode, int edgeFlags) {
  // The references are copied out and filtered first, and then every sample is computed from the
  // filtered values. The block must be run in order 0 to 3, as each one reads the finished samples
  // of those before it.
  const bool top = !(edgeFlags & 0x04), left = !(edgeFlags & 0x01);
  const int bx = 8 * (k % 2), by = 8 * (k / 2);
  // Availability of block k's neighbours: above, left, above-left, above-right.
  const bool hasTop = k >= 2 || top, hasLeft = k % 2 == 1 || left;
  // Block 0's corner has its own flag. Block 1's lies in the row above, block 2's in the left
  // column and block 3's inside the macroblock.
  const bool hasCorner = k == 0 ? !(edgeFlags & 0x10) : k == 1 ? top : k == 2 ? left : true;
  // Block 2 finds block 1 above and to its right, which is already done. Block 3 has nothing
  // usable there, and block 1 looks beyond the macroblock, which 0x20 governs.
  const bool hasTopRight = k == 0 ? top : k == 1 ? !(edgeFlags & 0x20) : k == 2;
  // p[x, -1] for x = -1..15 and p[-1, y] for y = 0..7, substituted where missing.
  int t[17], l[8];
  // Entry 0 is the corner, so sample x is at 1 + x. Going upwards matters: the samples from 8 on
  // may repeat sample 7, which has to be set by then.
  for (int x = 0; x < 16; ++x) {
    const bool there = x < 8 ? hasTop : hasTopRight;
    t[1 + x] = there ? im.At(bx + x, by - 1) : x < 8 ? 128 : t[1 + 7];
  }
  t[0] = hasCorner ? im.At(bx - 1, by - 1) : 128;
  for (int y = 0; y < 8; ++y) l[y] = hasLeft ? im.At(bx - 1, by + y) : 128;
  // The filtered p'.
  int ft[17], fl[8];
  const int q = t[0];
  for (int x = 0; x < 16; ++x) {
    // At the ends of the row the filter has one neighbour too few and counts the sample itself
    // again: the first does so when the corner is missing, the sixteenth in any case.
    const int before = x == 0 ? (hasCorner ? q : t[1]) : t[x], after = x == 15 ? t[16] : t[x + 2];
    // With the row above missing nothing is filtered, not even samples above and to the right that
    // do exist.
    ft[1 + x] = hasTop ? (before + 2 * t[1 + x] + after + 2) >> 2 : t[1 + x];
  }
  // A corner that exists is filtered with the first sample of each edge, and a missing edge is
  // replaced by the corner's own value.
  if (!hasCorner)
    ft[0] = 128;
  else
    ft[0] = ((hasLeft ? l[0] : q) + 2 * q + (hasTop ? t[1] : q) + 2) >> 2;
  for (int y = 0; y < 8; ++y) {
    // The left column is filtered in the same way, with its last sample counted again at the
    // bottom.
    const int before = y == 0 ? (hasCorner ? q : l[0]) : l[y - 1], after = y == 7 ? l[7] : l[y + 1];
    fl[y] = hasLeft ? (before + 2 * l[y] + after + 2) >> 2 : 128;
  }
  // p'[x, y] with x = -1 or y = -1.
  const auto P = [&](int x, int y) { return y < 0 ? ft[1 + x] : fl[y]; };
  // The two averages the directional modes are built from, both rounded: 1 and 2 give 2, and 0, 0,
  // 64 give 16.
  const auto two = [](int a, int b) { return (a + b + 1) >> 1; };
  const auto three = [](int a, int b, int c) { return (a + 2 * b + c + 2) >> 2; };
  int dc = 128;
  {
    int st = 0, sl = 0;
    for (int i = 0; i < 8; ++i) st += P(i, -1), sl += P(-1, i);
    // Averages the filtered samples, 16 of them with both edges and 8 with one.
    dc = hasTop && hasLeft ? (st + sl + 8) >> 4 : hasTop ? (st + 4) >> 3 : hasLeft ? (sl + 4) >> 3 : 128;
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int v = 0;
      switch (mode) {
        case 0:
          v = P(x, -1);
          break;
        case 1:
          v = P(-1, y);
          break;
        case 2:
          v = dc;
          break;
        case 3:
          // The last sample of the block would need a seventeenth reference, so the sixteenth
          // takes weight 3 instead.
          v = x == 7 && y == 7 ? (P(14, -1) + 3 * P(15, -1) + 2) >> 2
                               : three(P(x + y, -1), P(x + y + 1, -1), P(x + y + 2, -1));
          break;
        case 4:
          // Samples on one diagonal share a value. Right of the main diagonal it comes from the
          // row above, left of it from the left column, and on it from both sides of the corner.
          v = x > y   ? three(P(x - y - 2, -1), P(x - y - 1, -1), P(x - y, -1))
              : x < y ? three(P(-1, y - x - 2), P(-1, y - x - 1), P(-1, y - x))
                      : three(P(0, -1), P(-1, -1), P(-1, 0));
          break;
        case 5: {
          // z tells which edge the direction hits. Even values from 0 up average two samples above
          // and odd ones three; -1 goes around the corner and lower values run down the left
          // column. At x = 3, y = 1, z is 5 and i is 3, so samples 1, 2 and 3 above are used.
          const int z = 2 * x - y, i = x - (y >> 1);
          v = z >= 0 && z % 2 == 0 ? two(P(i - 1, -1), P(i, -1))
              : z > 0              ? three(P(i - 2, -1), P(i - 1, -1), P(i, -1))
              : z == -1            ? three(P(-1, 0), P(-1, -1), P(0, -1))
                                   : three(P(-1, y - 2 * x - 1), P(-1, y - 2 * x - 2), P(-1, y - 2 * x - 3));
          break;
        }
        case 6: {
          // Mode 5 mirrored, with x and y changing places and the left column taking the part of
          // the row above.
          const int z = 2 * y - x, j = y - (x >> 1);
          v = z >= 0 && z % 2 == 0 ? two(P(-1, j - 1), P(-1, j))
              : z > 0              ? three(P(-1, j - 2), P(-1, j - 1), P(-1, j))
              : z == -1            ? three(P(-1, 0), P(-1, -1), P(0, -1))
                                   : three(P(x - 2 * y - 1, -1), P(x - 2 * y - 2, -1), P(x - 2 * y - 3, -1));
          break;
        }
        case 7: {
          // Even rows average two samples and odd rows three, moving one sample to the right every
          // two rows. The furthest index is 7 + 3 + 2 = 12, within the sixteen references.
          const int i = x + (y >> 1);
          v = y % 2 == 0 ? two(P(i, -1), P(i + 1, -1)) : three(P(i, -1), P(i + 1, -1), P(i + 2, -1));
          break;
        }
        default: {
          // Mode 8 reads the left column downwards and runs out of samples: from z = 14 on the
          // last one is repeated, and at 13 it has weight 3. Any larger mode would land here too,
          // so callers have to stop at those before calling.
          const int z = x + 2 * y, j = y + (x >> 1);
          v = z > 13    ? P(-1, 7)
              : z == 13 ? (P(-1, 6) + 3 * P(-1, 7) + 2) >> 2
              : z % 2   ? three(P(-1, j), P(-1, j + 1), P(-1, j + 2))
                        : two(P(-1, j), P(-1, j + 1));
          break;
        }
      }
      im.At(bx + x, by + y) = v;
    }
}

// Intra 8x8 prediction alone (no coded block) against 8.3.2.2, for every mode and neighbourhood.
TEST(ReconstructLumaIntra8x8, PredictionMatchesTheFormulas) {
  // With nothing coded the picture shows the prediction alone, so an error here cannot come from
  // the residual path.
  zt::Rng rng(88);
  const int16_t ls[64] = {};
  for (int trial = 0; trial < 600; ++trial) {
    Picture pic(trial % 2 ? zt::Guard::After : zt::Guard::Before);
    pic.plane.Fill(rng, 0, 255);
    if (trial % 5 == 0)  // extremes
      for (int y = -1; y < 16; ++y)
        for (int x = -1; x < 24; ++x) pic.Set(x, y, rng.Chance(50) ? 255 : 0);
    // Builds the four flags separately: 1 and 4 from the first draw, 0x10 and 0x20 from the
    // second, so all their combinations can occur, even a missing row with samples above and to
    // its right.
    const int edgeFlags = (int(rng.Uniform(0, 15)) & 0x5) | (int(rng.Uniform(0, 3)) << 4);
    uint32_t modes[4];
    for (uint32_t& m : modes) m = uint32_t(rng.Uniform(0, 8));
    Image im(pic);
    for (int k = 0; k < 4; ++k) PredictBlock8x8(im, k, modes[k], edgeFlags);
    // A single level is enough because the pattern is 0 and none may be taken.
    int16_t levels[1] = {};
    int16_t* pointer = levels;
    // Success is expected for every neighbourhood: unlike the 4x4 forms, this one replaces missing
    // samples without a warning.
    ASSERT_EQ(zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, 0, 10,
                                                           uint8_t(edgeFlags), ls, 0),
              StatusOk);
    ASSERT_EQ(pic.All(), im.Bytes()) << "trial " << trial << " flags " << edgeFlags;
  }
}

// The 8-bit residual of an 8x8 block in place of its levels: the levels themselves under the bypass, else
// dequantised and transformed with row results wrapping to 16 bits. With `keep`, a block without AC levels
// keeps its dequantised values and adds (d0 + 32) >> 6.
std::array<i64, 64> ScaledResidual8x8(int16_t* c, const int16_t* ls, int qp, bool bypass, bool keep) {
  std::array<i64, 64> d;
  for (int k = 0; k < 64; ++k) d[k] = bypass ? c[k] : rm::W16(rm::Scale(c[k], ls[k], qp / 6, 6));
  if (bypass) return d;
  // Looks at the levels and not at the scaled values, so an AC level that scales to zero still
  // selects the full transform.
  bool ac = false;
  for (int k = 1; k < 64; ++k) ac |= c[k] != 0;
  std::array<i64, 64> r;
  // Leaves the dequantised values in the buffer, as the 4x4 model does for the same case, and the
  // transform path below leaves the residual.
  if (keep && !ac) {
    r.fill((d[0] + 32) >> 6);
    for (int k = 0; k < 64; ++k) c[k] = int16_t(d[k]);
    return r;
  }
  r = rm::Idct8(d, true);
  // The wrapped residual goes into the result and into the levels in one step, so the two cannot
  // differ.
  for (int k = 0; k < 64; ++k) c[k] = int16_t(r[k] = rm::W16((r[k] + 32) >> 6));
  return r;
}

// Intra 8x8 with every mix of coded and uncoded blocks against the formulas, whole and half, with a mode above
// 8 in some: coded blocks side by side may share one transform, which must not show, not even in the levels of
// a block that a bad mode leaves untouched.
TEST(ReconstructLumaIntra8x8, CodedBlocksMatchTheModel) {
  zt::Rng rng(89);
  for (int trial = 0; trial < 1600; ++trial) {
    const bool half = trial % 4 == 3;
    const int blocks = half ? 2 : 4;
    // Cycles through all 16 patterns. Half trials have trial % 4 == 3, so their two blocks are
    // both coded, and bits 2 and 3 of the pattern must be ignored there.
    const uint32_t cbp = uint32_t(trial % 16);
    const int qp = int(rng.Uniform(0, 51));
    const int edgeFlags = (int(rng.Uniform(0, 15)) & 0x5) | (int(rng.Uniform(0, 3)) << 4);
    const bool bypass = trial % 9 == 0;
    const int q = bypass && trial % 18 == 0 ? 0 : qp;
    uint32_t modes[4];
    for (uint32_t& m : modes) m = uint32_t(rng.Uniform(0, 8));
    // The bad mode goes to block 1 or 3, the right-hand one of a pair, so the block to its left is
    // complete before the call fails.
    if (trial % 10 == 5) modes[1 + 2 * int(rng.Uniform(0, blocks / 2 - 1))] = 9;
    int16_t ls[64];
    rng.Fill(ls, 64, 1, 4000);
    if (trial % 3 == 0) {
      const auto flat = rm::FlatLs8(q % 6);
      std::copy(flat.begin(), flat.end(), ls);
    }
    Picture pic(trial % 2 ? zt::Guard::After : zt::Guard::Before, half ? 8 : 16);
    pic.plane.Fill(rng, 0, 255);
    Stream stream;
    int coded = 0;
    for (int k = 0; k < blocks; ++k)
      if (cbp >> k & 1) stream.Append(rng, 64, q), ++coded;
    if (trial % 3 == 1)  // sparse small levels, as coded blocks mostly are: the 16-bit paths
      for (int16_t& v : stream.values) v = rng.Chance(20) ? int16_t(rng.Uniform(-4, 4)) : 0;
    stream.values.push_back(0);  // never read: the area must end where the blocks do
    std::vector<int16_t> model = stream.values;

    Image im(pic);
    bool failed = false;
    int16_t* at = model.data();
    // Stops at the bad mode before predicting. Levels from there on stay as they were in the
    // model, and the buffer comparison below expects the same of the call.
    for (int k = 0; k < blocks && !failed; ++k) {
      if ((failed = modes[k] > 8)) break;
      PredictBlock8x8(im, k, modes[k], edgeFlags);
      if (!(cbp >> k & 1)) continue;
      const auto r = ScaledResidual8x8(at, ls, q, bypass && q == 0, true);
      AddResidual(im, 8 * (k % 2), 8 * (k / 2), 8, r.data());
      at += 64;
    }

    zt::Guarded<int16_t> buffer(stream.values.size());
    std::copy(stream.values.begin(), stream.values.end(), buffer.begin());
    int16_t* pointer = buffer.data();
    // The two functions have the same signature, so one call below serves both.
    const auto run =
        half ? zeliReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R : zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R;
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    ASSERT_EQ(run(&pointer, pic.Mb(), pic.plane.step(), modes, cbp, q, uint8_t(edgeFlags), ls, bypass),
              failed ? StatusOutOfRange : StatusOk);
    EXPECT_EQ(pic.All(), im.Bytes());
    // A failed call leaves the pointer at the start even when earlier blocks were coded and their
    // samples written.
    EXPECT_EQ(pointer, buffer.data() + (failed ? 0 : 64 * coded));
    EXPECT_EQ(buffer.Values(), model);
    EXPECT_TRUE(pic.plane.GapsIntact());
  }
}

// The half export writes only its 16x8 area.
TEST(ReconstructLumaIntra8x8, HalfWritesItsArea) {
  Picture pic(zt::Guard::After, 8);
  zt::Rng rng(34);
  pic.plane.Fill(rng, 0, 255);
  const auto before = pic.All();
  const uint32_t modes[2] = {4, 7};
  const int16_t ls[64] = {};
  int16_t levels[1] = {};
  int16_t* pointer = levels;
  // Pattern 0xC sets the bits of blocks 2 and 3, which a half does not have. The call must succeed
  // without taking levels, and the buffer holds just one.
  ASSERT_EQ(
      zeliReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(&pointer, pic.Mb(), pic.plane.step(), modes, 0xC, 10, 0, ls, 0),
      StatusOk);
  const auto after = pic.All();
  // Compares what surrounds the 16x8 area: the row above, the left column and the 8 samples to its
  // right. The inside is left out, as prediction changes it.
  for (int y = -1; y < 8; ++y)
    for (int x = -1; x < 24; ++x)
      if (y < 0 || x < 0 || x >= 16) {
        ASSERT_EQ(after[25 * (y + 1) + x + 1], before[25 * (y + 1) + x + 1]);
      }
  EXPECT_EQ(pointer, levels);
}

// Each case breaks one argument or sets bits that a function has to ignore. None of them may
// change the plane or move the stream, so both are checked once at the end.
TEST(ReconstructLuma, Statuses) {
  uint8_t plane[32 * 32];
  // A value other than zero, so that clearing the samples by mistake would show as well as writing
  // to them.
  std::fill(std::begin(plane), std::end(plane), uint8_t(9));
  uint8_t* mb = plane + 33;
  // Room for the DC block and 16 blocks of 4x4, the most an Intra 16x16 macroblock can take.
  int16_t levels[16 * 17] = {};
  int16_t* stream = levels;
  int16_t* none = nullptr;
  const uint32_t modes[16] = {};
  const int16_t ls[64] = {};
  // The calls are made while the table is filled. The last two are accepted calls whose set bits
  // lie outside the blocks of their form, so they succeed and still consume nothing.
  struct Case {
    const char* name;
    ZelStatus got, want;
  } cases[] = {
      {"inter null", zeliReconstructLumaInterMB_H264_16s8u_C1R(nullptr, mb, 32, 2, 0), StatusNullPointer},
      {"inter stream", zeliReconstructLumaInterMB_H264_16s8u_C1R(&none, mb, 32, 2, 0), StatusNullPointer},
      {"inter qp", zeliReconstructLumaInterMB_H264_16s8u_C1R(&stream, mb, 32, 2, 52), StatusOutOfRange},
      {"inter qp -1", zeliReconstructLumaInterMB_H264_16s8u_C1R(&stream, mb, 32, 2, -1), StatusOutOfRange},
      {"inter4x4 table", zeliReconstructLumaInter4x4MB_H264_16s8u_C1R(&stream, mb, 32, 2, 0, nullptr, 0),
       StatusNullPointer},
      {"16x16 plane", zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(&stream, mb, 32, 3, 0, 0, 0x10),
       StatusNeighbourMissing},
      {"16x16 vertical", zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(&stream, mb, 32, 0, 0, 0, 0x04),
       StatusNeighbourMissing},
      {"16x16 mode 4", zeliReconstructLumaIntra16x16MB_H264_16s8u_C1R(&stream, mb, 32, 4, 0, 0, 0), StatusOutOfRange},
      {"16x16 scaled qp", zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&stream, mb, 32, 4, 0, 52, 0, ls, 0),
       StatusOutOfRange},
      {"16x16 scaled table", zeliReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&stream, mb, 32, 2, 0, 0, 0, nullptr, 0),
       StatusNullPointer},
      {"4x4 modes", zeliReconstructLumaIntraMB_H264_16s8u_C1R(&stream, mb, 32, nullptr, 0, 0, 0), StatusNullPointer},
      {"half step", zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(&stream, mb, 0, modes, 0, 0, 0), StatusBadStep},
      {"half qp", zeliReconstructLumaIntraHalfMB_H264_16s8u_C1R(&stream, mb, 32, modes, 0, 52, 0), StatusOutOfRange},
      {"4x4 scaled", zeliReconstructLumaIntra4x4MB_H264_16s8u_C1R(&stream, mb, 32, modes, 0, 52, 0, ls, 0),
       StatusOutOfRange},
      {"8x8 inter", zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&stream, mb, 32, 1, 52, ls, 0), StatusOutOfRange},
      {"8x8 intra", zeliReconstructLumaIntra8x8MB_H264_16s8u_C1R(&stream, mb, 32, modes, 1, 0, 0, nullptr, 0),
       StatusNullPointer},
      {"inter dc bit only", zeliReconstructLumaInterMB_H264_16s8u_C1R(&stream, mb, 32, 1 | 1 << 17, 0), StatusOk},
      {"8x8 inter bit 4", zeliReconstructLumaInter8x8MB_H264_16s8u_C1R(&stream, mb, 32, 0x10, 0, ls, 0), StatusOk},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  for (uint8_t v : plane) EXPECT_EQ(v, 9);
  // Holds for the accepted calls too, since none of the blocks they have is coded.
  EXPECT_EQ(stream, levels);
}

}  // namespace
