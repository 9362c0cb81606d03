// Overlapped block motion compensation (H.263 Annex F, ISO/IEC 14496-2 7.6.6): the prediction with the
// block's own vector blended with those of its horizontal and vertical neighbours, each half of the block
// taking the neighbour on its side.
#include <zelvc/mpeg4.h>

#include <array>
#include <cstring>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using namespace simd;

// H.263 Annex F weights of an 8x8 block: the current vector, the vertical and the horizontal neighbour.
constexpr std::int16_t kCurrent[8][8] = {
    {4, 5, 5, 5, 5, 5, 5, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
    {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5}, {4, 5, 5, 5, 5, 5, 5, 4},
};
// At each position the three weights add up to 8, for example 4 + 2 + 2 in a corner and 6 + 1 + 1
// in the centre. Blend relies on this for its shift by 3 and its 16-bit range, so a change in one
// table needs a matching change in another.
constexpr std::int16_t kAboveBelow[8][8] = {
    {2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2},
};
// The transpose of kAboveBelow: the weight grows toward the left and right edges instead of the
// top and bottom.
constexpr std::int16_t kLeftRight[8][8] = {
    {2, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
    {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 1, 1, 1, 1, 1, 1, 2},
};

// The weights of a Side x Side block: the 8x8 weight at (x * 8 / Side, y * 8 / Side).
template <int Side>
struct Weights {
  // Stored as 16-bit values so that Blend can load them straight into the lanes it multiplies.
  std::int16_t current[Side][Side], aboveBelow[Side][Side], leftRight[Side][Side];
};

// For Side 16 each 8x8 weight covers a 2x2 square: columns 4 and 5 both take weight column 2.
template <int Side>
constexpr Weights<Side> MakeWeights() {
  Weights<Side> w{};
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) {
      w.current[y][x] = kCurrent[y * 8 / Side][x * 8 / Side];
      w.aboveBelow[y][x] = kAboveBelow[y * 8 / Side][x * 8 / Side];
      w.leftRight[y][x] = kLeftRight[y * 8 / Side][x * 8 / Side];
    }
  return w;
}

template <int Side>
constexpr Weights<Side> kWeights = MakeWeights<Side>();

// The three predictions of a Side x Side block, rows Side bytes apart.
template <int Side>
struct Predictions {
  // Each neighbour array holds two predictions: leftRight has the left neighbour's in its left
  // half and the right one's in its right half, aboveBelow the upper one's in its top half and the
  // lower one's in its bottom half. One weight table per array is therefore enough.
  alignas(32) std::uint8_t current[Side * Side], leftRight[Side * Side], aboveBelow[Side * Side];
};

// D = (Wc Pc + Wlr Plr + Wab Pab + 4) >> 3: at most 8 * 255 + 4, so 16 bits and 0..255.
template <int Side>
void Blend(const Predictions<Side>& p, Plane<std::uint8_t> dst) {
  // The strip is the block width or the vector width, whichever is smaller. With 8 lanes a 16-wide
  // row takes two strips, with 16 lanes one.
  constexpr int kStrip = Side < kLanes<std::int16_t> ? Side : kLanes<std::int16_t>;
  using V = Vec<std::int16_t, kStrip>;
  const Weights<Side>& w = kWeights<Side>;
  for (int y = 0; y < Side; ++y) {
    for (int x = 0; x < Side; x += kStrip) {
      const auto at = [&](const std::uint8_t* block) {
        return Widen<std::int16_t>(Load<kStrip>(block + y * Side + x));
      };
      const V sum = at(p.current) * Load<kStrip>(&w.current[y][x]) +
                    at(p.leftRight) * Load<kStrip>(&w.leftRight[y][x]) +
                    at(p.aboveBelow) * Load<kStrip>(&w.aboveBelow[y][x]) + std::int16_t(4);
      Store(dst.Row(y) + x, ClampToBytes(sum >> 3));
    }
  }
}

// The half-sample kernels of one prediction size, indexed by the position's flags.
using Kernel = void (*)(const std::uint8_t*, std::ptrdiff_t, std::uint8_t*, std::ptrdiff_t, int);

// Gives the half-sample predictor a plain function signature, with size and kind fixed at compile
// time, so that its instances can sit in a table.
template <int Width, int Height, HalfSample Kind>
void PredictBlock(const std::uint8_t* src, std::ptrdiff_t srcStep, std::uint8_t* dst, std::ptrdiff_t dstStep,
                  int roundDown) {
  const Plane<std::uint8_t> out{dst, dstStep};
  PredictHalfSample<Width, Kind>(Plane<const std::uint8_t>{src, srcStep}, Height, roundDown,
                                 [out](int y, auto row) { Store(out.Row(y), row); });
}

// The index is the HalfSample value itself: bit 0 is set for a half position in x, bit 1 for one
// in y.
template <int Width, int Height>
constexpr auto kKernels = KernelTable<4>([]<int I> { return Kernel(&PredictBlock<Width, Height, HalfSample(I)>); });

// Compares the components, not the pointers, so separate vectors with equal contents also match.
bool Same(const MotionVector& a, const MotionVector& b) { return a.x == b.x && a.y == b.y; }

// Copies a rectangle to the same place in another block. Both blocks have rows of side bytes.
void CopyPart(const std::uint8_t* from, std::uint8_t* to, int side, int x, int y, int width, int height) {
  for (int r = y; r < y + height; ++r) std::memcpy(to + r * side + x, from + r * side + x, std::size_t(width));
}

// The entry points fill this by position with five pointers of one type, so the compiler would not
// notice a changed member order.
struct Vectors {
  const MotionVector *current, *left, *right, *above, *below;
};

// Half-sample vectors: each part predicted by the kernel of its size at its own position.
template <int Side>
void PredictHalfSampleParts(Plane<const std::uint8_t> src, const Vectors& v, int round, Predictions<Side>& p) {
  constexpr int kHalf = Side / 2;
  const auto predict = [&]<int W, int H>(const MotionVector& mv, std::uint8_t* block, int x, int y) {
    // The shift rounds down and the low bit holds the remaining half, which also works for
    // negative vectors: -3 splits into -2 whole samples and one half, that is -1.5.
    const int flags = (mv.x & 1) + 2 * (mv.y & 1);
    // The part's offset x, y is added to both source and destination, so a neighbour's vector is
    // applied at the position of the current block's own samples.
    kKernels<W, H>[flags](src.At((mv.x >> 1) + x, (mv.y >> 1) + y).origin, src.step, block + y * Side + x, Side, round);
  };
  // The 16x16 block's 8-wide, 16-tall halves are two 8x8 predictions each.
  const auto column = [&](const MotionVector& mv, int x) {
    if constexpr (Side == 8) {
      predict.template operator()<4, 8>(mv, p.leftRight, x, 0);
    } else {
      predict.template operator()<8, 8>(mv, p.leftRight, x, 0);
      // The lower half of the column, eight rows further down in both source and destination.
      predict.template operator()<8, 8>(mv, p.leftRight, x, 8);
    }
  };
  // Must come first, because the parts below copy from p.current when a neighbour has the same
  // vector.
  predict.template operator()<Side, Side>(*v.current, p.current, 0, 0);
  // An equal vector reads the same source samples with the same rounding, so copying the half
  // gives the same result as predicting it and saves the interpolation.
  if (Same(*v.left, *v.current))
    CopyPart(p.current, p.leftRight, Side, 0, 0, kHalf, Side);
  else
    column(*v.left, 0);
  if (Same(*v.above, *v.current))
    CopyPart(p.current, p.aboveBelow, Side, 0, 0, Side, kHalf);
  else
    predict.template operator()<Side, kHalf>(*v.above, p.aboveBelow, 0, 0);
  // The right neighbour fills the other half of leftRight, starting at column kHalf, and leaves
  // the left half alone.
  if (Same(*v.right, *v.current))
    CopyPart(p.current, p.leftRight, Side, kHalf, 0, kHalf, Side);
  else
    column(*v.right, kHalf);
  // With this part the bottom half of aboveBelow is filled, and all three arrays are complete for
  // Blend.
  if (Same(*v.below, *v.current))
    CopyPart(p.current, p.aboveBelow, Side, 0, kHalf, Side, kHalf);
  else
    predict.template operator()<Side, kHalf>(*v.below, p.aboveBelow, 0, kHalf);
}

// Quarter-sample vectors: every neighbour's whole 8x8 prediction, of which the part on its side is kept.
void PredictQuarterSampleParts(Plane<const std::uint8_t> src, const Vectors& v, int round, Predictions<8>& p) {
  const auto predict = [&](const MotionVector& mv, std::uint8_t* block) {
    // The vector splits as in the half-sample case, with two fraction bits: -5 becomes -2 whole
    // samples and 3 quarters, that is -1.25. The kernel index is the x fraction plus four times
    // the y fraction, 0..15.
    zeliCopy8x8QP_MPEG4_8u_C1R(src.At(mv.x >> 2, mv.y >> 2).origin, std::int32_t(src.step), block, 8,
                               (mv.x & 3) + 4 * (mv.y & 3), round);
  };
  // Needed before any part, since a neighbour with an equal vector takes its samples from
  // p.current.
  predict(*v.current, p.current);
  const auto part = [&](const MotionVector& mv, std::uint8_t* to, int x, int y, int width, int height) {
    // The kernel produces a full 8x8 block, so it writes to a scratch buffer. Writing straight
    // into the shared array would overwrite the half that belongs to the opposite neighbour.
    alignas(32) std::uint8_t whole[64];
    const std::uint8_t* from = p.current;
    if (!Same(mv, *v.current)) {
      predict(mv, whole);
      from = whole;
    }
    CopyPart(from, to, 8, x, y, width, height);
  };
  part(*v.left, p.leftRight, 0, 0, 4, 8);
  part(*v.above, p.aboveBelow, 0, 0, 8, 4);
  part(*v.right, p.leftRight, 4, 0, 4, 8);
  part(*v.below, p.aboveBelow, 0, 4, 8, 4);
}

enum class Precision { Half, Quarter };

// Checks the pointers, builds the three predictions in a local buffer and blends them into dst.
// The destination is first written after all source samples are read, so an overlap between the
// two does not affect the prediction. Quarter precision works with Side 8 alone, as its predictor
// takes Predictions<8>.
template <int Side, Precision P>
ZelStatus Obmc(const std::uint8_t* src, std::int32_t srcStep, std::uint8_t* dst, std::int32_t dstStep, const Vectors& v,
               std::int32_t roundMode) {
  if (!src || !dst) return StatusNullPointer;
  // All five vectors are required. For a neighbour without a vector of its own the caller can pass
  // the current one, whose prediction is then reused.
  if (!v.current || !v.left || !v.right || !v.above || !v.below) return StatusNullPointer;
  Predictions<Side> p;
  const auto from = Plane<const std::uint8_t>::Bytes(src, srcStep);
  // Just the lowest bit of roundMode counts, so 2 acts like 0.
  if constexpr (P == Precision::Half)
    PredictHalfSampleParts<Side>(from, v, roundMode & 1, p);
  else
    PredictQuarterSampleParts(from, v, roundMode & 1, p);
  Blend<Side>(p, Plane<std::uint8_t>::Bytes(dst, dstStep));
  return StatusOk;
}

}  // namespace
}  // namespace zel

// Vectors are in half samples.
ZelStatus zeliOBMC8x8HP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                     const MotionVector* pVecCurrent, const MotionVector* pVecLeft,
                                     const MotionVector* pVecRight, const MotionVector* pVecAbove,
                                     const MotionVector* pVecBelow, int32_t roundMode) {
  return zel::Obmc<8, zel::Precision::Half>(pSource, sourceStep, pDest, destStep,
                                            {pVecCurrent, pVecLeft, pVecRight, pVecAbove, pVecBelow}, roundMode);
}

// The 8x8 weights are stretched over the 16x16 block, and the vectors are in half samples.
ZelStatus zeliOBMC16x16HP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                       const MotionVector* pVecCurrent, const MotionVector* pVecLeft,
                                       const MotionVector* pVecRight, const MotionVector* pVecAbove,
                                       const MotionVector* pVecBelow, int32_t roundMode) {
  return zel::Obmc<16, zel::Precision::Half>(pSource, sourceStep, pDest, destStep,
                                             {pVecCurrent, pVecLeft, pVecRight, pVecAbove, pVecBelow}, roundMode);
}

// Vectors are in quarter samples.
ZelStatus zeliOBMC8x8QP_MPEG4_8u_C1R(const uint8_t* pSource, int32_t sourceStep, uint8_t* pDest, int32_t destStep,
                                     const MotionVector* pVecCurrent, const MotionVector* pVecLeft,
                                     const MotionVector* pVecRight, const MotionVector* pVecAbove,
                                     const MotionVector* pVecBelow, int32_t roundMode) {
  return zel::Obmc<8, zel::Precision::Quarter>(pSource, sourceStep, pDest, destStep,
                                               {pVecCurrent, pVecLeft, pVecRight, pVecAbove, pVecBelow}, roundMode);
}
