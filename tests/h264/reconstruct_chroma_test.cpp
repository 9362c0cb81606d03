// 8-bit H.264 4:2:0 chroma macroblock reconstruction against a model built from the formulas.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <vector>

#include "h264/reconstruct_model.hpp"
#include "support/guarded.hpp"

namespace {

using rm::i64;

// One plane's 8x8 block with its row above and left column, rows `step` apart in one guarded area.
struct ChromaBlock {
  ChromaBlock(int step, zt::Guard guard) : plane(9, 9, step, guard) {}
  // The neighbours lie at negative offsets from this pointer: one step back for the row above, one
  // byte back for the left column.
  uint8_t* Block() const { return plane.Row(1) + 1; }
  int Get(int x, int y) const { return plane.Get(1 + x, 1 + y); }
  zt::GuardedPlane<uint8_t> plane;
};

// A snapshot of the plane, packed at nine samples per row whatever the plane's step. It must be
// taken before the library call, which writes in place. At(-1, -1) is s[0] and At(0, 0) is s[10].
struct Model {
  std::vector<int> s;  // 9 x 9, the block at (1, 1)
  explicit Model(const ChromaBlock& b) {
    const auto all = b.plane.Samples();
    s.assign(all.begin(), all.end());
  }
  int& At(int x, int y) { return s[9 * (1 + y) + 1 + x]; }
  std::vector<uint8_t> Bytes() const { return {s.begin(), s.end()}; }
};

// The order carries meaning: odd values are the scaled forms, values from FlatIntra on are intra,
// and values from FlatHalfs on take the separate lower-left flag. A new form must keep this
// pattern.
enum Form { FlatInter, ScaledInter, FlatIntra, ScaledIntra, FlatHalfs, ScaledHalfs, FlatHalves, ScaledHalves };

TEST(ReconstructChroma, MatchesTheModel) {
  zt::Rng rng(41);
  for (int trial = 0; trial < 2400; ++trial) {
    const Form form = Form(trial % 8);
    const bool scaled = form % 2, intra = form >= FlatIntra, halves = form >= FlatHalfs;
    // Bypass acts only in a plane whose QP is 0. Scaled trials are odd, so the next line sets the
    // first QP to 0 in each bypass trial, while the second plane joins in only when its random QP
    // is 0.
    const bool bypass = scaled && trial % 5 == 1;
    int qp[2] = {int(rng.Uniform(0, 39)), int(rng.Uniform(0, 39))};
    if (bypass && trial % 10 == 1) qp[0] = 0;
    // The flat functions take a single QP for both planes.
    if (!scaled) qp[1] = qp[0];
    // Bits 17 and 18 mark the DC values of the two planes, and bits 19 to 26 their four blocks
    // each. The low 17 bits are random because chroma reconstruction must ignore them.
    const uint32_t cbp = uint32_t(rng.Uniform(0, 0x3FF)) << 17 | uint32_t(rng.Uniform(0, 0x1FFFF));
    // Bit 0 means no left column, bit 2 no row above and bit 4 no corner. The bottom flag removes
    // the lower half of the left column in the halves forms.
    int edgeFlags = int(rng.Uniform(0, 0x1F)) & 0x15, bottomFlags = int(rng.Uniform(0, 1));
    int mode = halves ? 0 : int(rng.Uniform(0, 3));
    // A mode whose neighbours are missing would be refused, and this test expects success, so such
    // trials fall back to DC prediction.
    if (intra && !halves &&
        ((mode == 2 && (edgeFlags & 4)) || (mode == 1 && (edgeFlags & 1)) || (mode == 3 && edgeFlags)))
      mode = 0;
    int16_t ls[2][16];
    rng.Fill(ls[0], 16, 1, 4000);
    rng.Fill(ls[1], 16, 1, 4000);
    const int step = 9 + int(rng.Uniform(0, 4));
    const zt::Guard guard = trial % 2 ? zt::Guard::Before : zt::Guard::After;
    ChromaBlock u(step, guard), v(step, guard);
    u.plane.Fill(rng, 0, 255);
    v.plane.Fill(rng, 0, 255);
    // Values are laid out as the DC groups of both planes, then the coded blocks of the first
    // plane and those of the second. Absent parts take no space.
    std::vector<int16_t> stream;
    const auto append = [&](int count, int peak) {
      for (int k = 0; k < count; ++k) stream.push_back(int16_t(rng.Shaped(-peak, peak)));
    };
    const int peak = trial % 9 == 0 ? 32767 : 200;
    for (int p = 0; p < 2; ++p)
      if (cbp >> (17 + p) & 1) append(4, peak);
    int coded = 0;
    for (int p = 0; p < 2; ++p)
      for (int b = 0; b < 4; ++b)
        if (cbp >> (19 + 4 * p + b) & 1) append(16, peak), ++coded;
    // The library overwrites the stream as it decodes, so the model makes the same writes in its
    // own copy for the comparison at the end.
    std::vector<int16_t> model = stream;

    Model m[2] = {Model(u), Model(v)};
    if (intra) {
      const bool hasTop = !(edgeFlags & 4), hasLeft = !(edgeFlags & 1),
                 hasLower = halves ? !(bottomFlags & 1) : hasLeft;
      for (Model& mm : m) {
        std::vector<int> top(8), left(8);
        for (int i = 0; i < 8; ++i) top[i] = mm.At(i, -1), left[i] = mm.At(-1, i);
        std::vector<int> pred(64);
        if (mode == 0) pred = rm::PredChromaDc(top.data(), left.data(), 8, hasTop, hasLeft, hasLower, 128);
        if (mode == 1)
          for (int k = 0; k < 64; ++k) pred[k] = left[k / 8];
        if (mode == 2)
          for (int k = 0; k < 64; ++k) pred[k] = top[k % 8];
        if (mode == 3) pred = rm::PredPlane(top.data(), left.data(), mm.At(-1, -1), 8, 8, 255);
        for (int k = 0; k < 64; ++k) mm.At(k % 8, k / 8) = pred[k];
      }
    }
    // With none of the ten chroma bits set, the stream is neither read nor advanced, and the
    // prediction is the result.
    if (cbp & 0x7FE0000) {
      int16_t* at = model.data();
      // A plane without its DC bit keeps zeros here. They still replace the first coefficient of
      // its coded blocks, so that stream value has no effect.
      int16_t dc[2][4] = {};
      for (int p = 0; p < 2; ++p) {
        if (!(cbp >> (17 + p) & 1)) continue;
        const bool bp = bypass && qp[p] == 0;
        const i64 c0 = at[0], c1 = at[1], c2 = at[2], c3 = at[3];
        if (!scaled) {
          // The division binds tighter than the shift: QP 13 takes the row for 1 and shifts it
          // left by 2.
          const i64 s = rm::kNorm4[qp[p] % 6][0] << qp[p] / 6;
          const i64 a = rm::S16(c0 + c2), b = rm::S16(c1 + c3), d = rm::S16(c0 - c2), e = rm::S16(c1 - c3);
          const i64 f[4] = {a + b, a - b, d + e, d - e};
          for (int k = 0; k < 4; ++k) dc[p][k] = rm::S16((f[k] * s) >> 1);
        } else if (bp) {
          for (int k = 0; k < 4; ++k) dc[p][k] = at[k];
        } else {
          const i64 f[4] = {rm::W16(c0 + c1 + c2 + c3), rm::W16(c0 - c1 + c2 - c3), rm::W16(c0 + c1 - c2 - c3),
                            rm::W16(c0 - c1 - c2 + c3)};
          // The shift of 5, against 1 in the flat path, means a table entry 16 times the flat
          // factor gives the same scale. The left shift is done on an unsigned value so that high
          // bits drop out without signed overflow.
          for (int k = 0; k < 4; ++k)
            dc[p][k] = rm::W16(rm::W32(i64(uint32_t(rm::W32(f[k] * ls[p][0]))) << (qp[p] / 6)) >> 5);
        }
        for (int k = 0; k < 4; ++k) at[k] = dc[p][k];
        at += 4;
      }
      // This needs a second loop because the DC groups of both planes come before any block; the
      // read position carries on from the first loop.
      for (int p = 0; p < 2; ++p) {
        const bool bp = bypass && qp[p] == 0;
        for (int b = 0; b < 4; ++b) {
          std::array<i64, 16> r{};
          if (cbp >> (19 + 4 * p + b) & 1) {
            std::array<i64, 16> d;
            if (!scaled) {
              for (int k = 0; k < 16; ++k) d[k] = rm::W16(i64(at[k]) * rm::Flat4(qp[p], k));
              d[0] = dc[p][b];
              r = rm::Idct4(d, rm::Arith::Saturate);
            } else if (bp) {
              // In bypass the stored values are the residual itself, so only the first one
              // changes, and the block is not overwritten below.
              at[0] = dc[p][b];
              for (int k = 0; k < 16; ++k) r[k] = at[k];
            } else {
              for (int k = 0; k < 16; ++k) d[k] = rm::W16(rm::Scale(at[k], ls[p][k], qp[p] / 6, 4));
              d[0] = dc[p][b];
              r = rm::Idct4(d, rm::Arith::Wrap);
            }
            // Outside bypass the coefficients in the stream are replaced by the inverse
            // transform's output.
            if (!bp)
              for (int k = 0; k < 16; ++k) at[k] = int16_t(r[k]);
            at += 16;
          } else if (!scaled) {
            // With only a DC value, the whole block gets one rounded offset, which is 0 when the
            // DC is 0. The flat path narrows the sum to 16 bits before shifting, which matters
            // only for a DC above 32735.
            r.fill(rm::W16(dc[p][b] + 32) >> 6);
          } else if (bp) {
            // Bypass applies no transform, so the DC value touches just the block's top-left
            // sample.
            r[0] = dc[p][b];
          } else {
            r.fill((dc[p][b] + 32) >> 6);
          }
          for (int k = 0; k < 16; ++k) {
            // The low bit of b picks the right half and the next bit the lower half: b = 3, k = 6
            // lands on x = 6, y = 5.
            int& s = m[p].At(4 * (b & 1) + k % 4, 4 * (b >> 1) + k / 4);
            s = int(std::clamp<i64>(s + r[k], 0, 255));
          }
        }
      }
    }

    // At least one element is allocated, so an empty stream still has a valid pointer to pass.
    zt::Guarded<int16_t> buffer(std::max<size_t>(stream.size(), 1), guard);
    std::copy(stream.begin(), stream.end(), buffer.begin());
    int16_t* pointer = buffer.data();
    const uint8_t e = uint8_t(edgeFlags), bottom = uint8_t(bottomFlags);
    const int st = u.plane.step();
    // Starting from a failure status means a form without a case below could not pass.
    ZelStatus status = StatusFailed;
    switch (form) {
      case FlatInter:
        status = zeliReconstructChromaInterMB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, cbp, qp[0]);
        break;
      case ScaledInter:
        status = zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, cbp, qp[0], qp[1],
                                                                ls[0], ls[1], bypass);
        break;
      case FlatIntra:
        status = zeliReconstructChromaIntraMB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, mode, cbp, qp[0], e);
        break;
      case ScaledIntra:
        status = zeliReconstructChromaIntra4x4MB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, mode, cbp, qp[0],
                                                                qp[1], e, ls[0], ls[1], bypass);
        break;
      case FlatHalfs:
        status = zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, 0, cbp, qp[0], e,
                                                                  bottom);
        break;
      case ScaledHalfs:
        status = zeliReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, 0, cbp, qp[0],
                                                                     qp[1], e, bottom, ls[0], ls[1], bypass);
        break;
      case FlatHalves:
        status = zeliReconstructChromaIntraHalvesMB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, 0, cbp, qp[0], e,
                                                                   bottom);
        break;
      case ScaledHalves:
        status = zeliReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(&pointer, u.Block(), v.Block(), st, 0, cbp, qp[0],
                                                                      qp[1], e, bottom, ls[0], ls[1], bypass);
        break;
    }
    SCOPED_TRACE(testing::Message() << "trial " << trial << " form " << form << " mode " << mode);
    ASSERT_EQ(status, StatusOk);
    EXPECT_EQ(u.plane.Samples(), m[0].Bytes());
    EXPECT_EQ(v.plane.Samples(), m[1].Bytes());
    const int dcBlocks = (cbp >> 17 & 1) + (cbp >> 18 & 1);
    // The caller's pointer must advance past exactly what was coded: two DC groups and three
    // blocks make 8 + 48 = 56 values.
    EXPECT_EQ(pointer, buffer.data() + ((cbp & 0x7FE0000) ? 4 * dcBlocks + 16 * coded : 0));
    for (size_t k = 0; k < model.size(); ++k) ASSERT_EQ(buffer[k], model[k]) << "value " << k;
    EXPECT_TRUE(u.plane.GapsIntact());
  }
}

TEST(ReconstructChroma, Statuses) {
  uint8_t u[16 * 16], v[16 * 16];
  std::fill(std::begin(u), std::end(u), uint8_t(3));
  std::fill(std::begin(v), std::end(v), uint8_t(3));
  // Room for both DC groups and all eight blocks of sixteen values.
  int16_t levels[8 + 128] = {};
  int16_t* stream = levels;
  int16_t* none = nullptr;
  const int16_t ls[16] = {};
  // Row 1, column 1 at a step of 16, so the row above and the left column lie inside the array.
  uint8_t* pu = u + 17;
  uint8_t* pv = v + 17;
  // The calls run while this array is initialised, so all of them are done before the checks
  // below.
  struct Case {
    const char* name;
    ZelStatus got, want;
  } cases[] = {
      {"null", zeliReconstructChromaInterMB_H264_16s8u_P2R(nullptr, pu, pv, 16, 1 << 17, 0), StatusNullPointer},
      {"stream", zeliReconstructChromaInterMB_H264_16s8u_P2R(&none, pu, pv, 16, 1 << 17, 0), StatusNullPointer},
      {"plane", zeliReconstructChromaInterMB_H264_16s8u_P2R(&stream, pu, nullptr, 16, 1 << 17, 0), StatusNullPointer},
      {"qp 40", zeliReconstructChromaInterMB_H264_16s8u_P2R(&stream, pu, pv, 16, 1 << 17, 40), StatusOutOfRange},
      {"qpV 40", zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(&stream, pu, pv, 16, 1 << 17, 0, 40, ls, ls, 0),
       StatusOutOfRange},
      {"table", zeliReconstructChromaInter4x4MB_H264_16s8u_P2R(&stream, pu, pv, 16, 1 << 17, 0, 0, ls, nullptr, 0),
       StatusNullPointer},
      {"vertical", zeliReconstructChromaIntraMB_H264_16s8u_P2R(&stream, pu, pv, 16, 2, 0, 0, 0x04),
       StatusNeighbourMissing},
      {"horizontal", zeliReconstructChromaIntraMB_H264_16s8u_P2R(&stream, pu, pv, 16, 1, 0, 0, 0x01),
       StatusNeighbourMissing},
      {"plane corner", zeliReconstructChromaIntra4x4MB_H264_16s8u_P2R(&stream, pu, pv, 16, 3, 0, 0, 0, 0x10, ls, ls, 0),
       StatusNeighbourMissing},
      {"mode 4", zeliReconstructChromaIntraMB_H264_16s8u_P2R(&stream, pu, pv, 16, 4, 0, 0, 0), StatusOutOfRange},
      {"halfs mode 1", zeliReconstructChromaIntraHalfsMB_H264_16s8u_P2R(&stream, pu, pv, 16, 1, 0, 0, 0, 0),
       StatusNeighbourMissing},
      {"halves mode 7",
       zeliReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(&stream, pu, pv, 16, 7, 0, 0, 0, 0, 0, ls, ls, 0),
       StatusNeighbourMissing},
      {"nothing coded", zeliReconstructChromaInterMB_H264_16s8u_P2R(&stream, pu, pv, 16, 0x1FFFF, 0), StatusOk},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // Both planes must still hold 3 everywhere: neither the refused calls nor the one with no chroma
  // bits set may write samples or, as checked next, move the stream pointer.
  for (int k = 0; k < 256; ++k) ASSERT_EQ(u[k] + v[k], 6);
  EXPECT_EQ(stream, levels);
}

}  // namespace
