// Prediction errors: the current block minus its half-sample prediction from one reference, or minus the
// rounded-up mean of two, as 16-bit differences. Sinks on the half-sample predictor.
#include <zelvc/general.h>

#include <algorithm>

#include "frame/kernel_table.hpp"
#include "general/half_sample.hpp"

namespace zel {
namespace {

using simd::Vec;

// Columns per strip: 8-bit samples widened to 16-bit lanes fill a register.
template <int Width>
constexpr int kStrip = std::min(Width, simd::kLanes<std::int16_t>);

// Samples 0..255 stay non-negative in signed 16-bit lanes, so the difference of two widened values
// lies in -255..255 and cannot overflow.
template <int N>
Vec<std::int16_t, N> Widened(Vec<std::uint8_t, N> v) {
  return simd::Widen<std::int16_t>(v);
}

// ---- Rounding up or down: the byte predictions of the half-sample predictor ----

template <int Width, int Height, HalfSample Kind, bool WithPrediction>
void RoundedError(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref, Plane<std::int16_t> diff,
                  Plane<std::int16_t> pred, int roundDown) {
  // With eight 16-bit lanes a 16-wide block takes two strips, and an 8-wide or 4-wide block takes
  // one strip of its own width.
  constexpr int n = kStrip<Width>;
  // Columns are the outer loop because a row generator belongs to one strip and runs down its full
  // height. The results of one strip are stored before the next strip reads its reference, so the
  // outputs must not overlap the inputs.
  for (int x = 0; x < Width; x += n) {
    // A fresh generator for each strip, starting at the top row of the reference shifted by x.
    HalfSampleRows<n, Kind> rows(ref.At(x, 0), roundDown);
    for (int y = 0; y < Height; ++y) {
      // Widened once and kept, since the same value is subtracted below and may also be stored.
      // Next() advances by one row on each call, so it must not be called a second time for the
      // store.
      const auto prediction = Widened(rows.Next());
      // The sign is current minus prediction: a current sample of 10 against a prediction of 200
      // stores -190.
      simd::Store(diff.Row(y) + x, Widened(simd::Load<n>(cur.Row(y) + x)) - prediction);
      // Without WithPrediction the store is not compiled in, so pred may then be a plane on a null
      // pointer.
      if constexpr (WithPrediction) simd::Store(pred.Row(y) + x, prediction);
    }
  }
}

// The same strip walk with two generators, which have independent kinds but share roundDown. Both
// must advance once per row, or the forward and backward rows would no longer belong to the same
// y.
template <int Width, int Height, HalfSample KindF, HalfSample KindB>
void RoundedErrorOfTwo(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> refF, Plane<const std::uint8_t> refB,
                       Plane<std::int16_t> diff, int roundDown) {
  constexpr int n = kStrip<Width>;
  for (int x = 0; x < Width; x += n) {
    HalfSampleRows<n, KindF> forward(refF.At(x, 0), roundDown);
    HalfSampleRows<n, KindB> backward(refB.At(x, 0), roundDown);
    for (int y = 0; y < Height; ++y) {
      // Averaged as bytes before widening. Predictions 10 and 13 give (10 + 13 + 1) >> 1 = 12, so
      // a current sample of 9 stores -3. roundDown has already acted inside each prediction and
      // does not reach this step.
      const auto mean = Widened(simd::AverageUp(forward.Next(), backward.Next()));
      simd::Store(diff.Row(y) + x, Widened(simd::Load<n>(cur.Row(y) + x)) - mean);
    }
  }
}

// ---- Any other roundMode: exact sums in 32-bit lanes, four samples at a time ----
// Outside the two modes codecs use, so one routine per position serves every block size.

constexpr int kBiasedStrip = 4;
using Int32x4 = Vec<std::int32_t, kBiasedStrip>;

// trunc((sum + 1 - roundMode) / 2) or trunc((sum + 2 - roundMode) / 4), wrapping in 32 bits.
template <HalfSample Kind>
Int32x4 BiasedPrediction(Int32x4 sum, std::int32_t roundMode) {
  // At a full-sample position the sum is the sample itself, so there is nothing to divide and
  // roundMode has no effect.
  if constexpr (Kind == HalfSample::Full) {
    return sum;
  } else {
    // Both adds four samples and divides by 4; the other two half-sample kinds add two samples and
    // divide by 2.
    constexpr int shift = Kind == HalfSample::Both ? 2 : 1;
    // 1 << shift >> 1 is half the divisor, 1 or 2. The subtraction is done unsigned because
    // roundMode may be any 32-bit value, and a signed subtraction could overflow, which is
    // undefined. For Both, a sum of 10 with roundMode 3 gives 10 + 2 - 3 = 9, and 9 / 4 leaves 2.
    const auto t = sum + std::int32_t(std::uint32_t(1 << shift >> 1) - std::uint32_t(roundMode));
    // A large roundMode makes t negative, and then division and a plain shift differ: a sum of 3
    // over two samples with roundMode 5 gives t = -1, which divides to 0 but would shift to -1.
    return simd::DivideByPowerOfTwo(t, shift);
  }
}

// Widens in two unsigned steps, 8 to 16 to 32 bits, so samples stay 0..255. It reads four samples
// from column x, so x + 4 must not pass the block width.
inline Int32x4 Current(Plane<const std::uint8_t> cur, int x, int y) {
  return simd::Widen<std::int32_t>(simd::Widen<std::uint16_t>(simd::Load<kBiasedStrip>(cur.Row(y) + x)));
}

// Takes kind and storing as template arguments but the size as values. The width must be a
// multiple of 4, since whole strips are loaded and stored; the callers here pass 8 or 16, which
// makes two or four strips.
template <HalfSample Kind, bool WithPrediction>
void BiasedError(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> ref, Plane<std::int16_t> diff,
                 Plane<std::int16_t> pred, int width, int height, std::int32_t roundMode) {
  for (int x = 0; x < width; x += kBiasedStrip) {
    // This generator yields the sums before rounding and division, because BiasedPrediction has to
    // add its own term first.
    HalfSampleSums<kBiasedStrip, Kind> sums(ref.At(x, 0));
    for (int y = 0; y < height; ++y) {
      const Int32x4 prediction = BiasedPrediction<Kind>(sums.Next(), roundMode);
      // An arbitrary roundMode can push the prediction outside 0..255, so the subtraction stays in
      // 32 bits and is narrowed to 16 only for the store.
      simd::Store(diff.Row(y) + x, simd::Truncate<std::int16_t>(Current(cur, x, y) - prediction));
      if constexpr (WithPrediction) simd::Store(pred.Row(y) + x, simd::Truncate<std::int16_t>(prediction));
    }
  }
}

// Each reference is rounded and divided with roundMode on its own, and only then are the two
// averaged. Summing both references first and dividing once would give other results.
template <HalfSample KindF, HalfSample KindB>
void BiasedErrorOfTwo(Plane<const std::uint8_t> cur, Plane<const std::uint8_t> refF, Plane<const std::uint8_t> refB,
                      Plane<std::int16_t> diff, int width, int height, std::int32_t roundMode) {
  for (int x = 0; x < width; x += kBiasedStrip) {
    HalfSampleSums<kBiasedStrip, KindF> forward(refF.At(x, 0));
    HalfSampleSums<kBiasedStrip, KindB> backward(refB.At(x, 0));
    for (int y = 0; y < height; ++y) {
      // The shift rounds a negative sum down, unlike the division in BiasedPrediction: predictions
      // -3 and -3 give -5 >> 1 = -3, where truncation would give -2. The sum cannot overflow,
      // because each prediction is either a plain sample or a 32-bit value already divided by at
      // least 2.
      const Int32x4 mean = (BiasedPrediction<KindF>(forward.Next(), roundMode) +
                            BiasedPrediction<KindB>(backward.Next(), roundMode) + 1) >>
                           1;
      simd::Store(diff.Row(y) + x, simd::Truncate<std::int16_t>(Current(cur, x, y) - mean));
    }
  }
}

// ---- Kernels ----

// roundMode 0 and 1 round halves up and down (the half-sample predictor, with the bit as a value); any other
// value enters the rounding term whole.
inline bool Biased(std::int32_t roundMode) { return roundMode != 0 && roundMode != 1; }

// Expects roundMode to be 0 or 1, since it is handed on as the roundDown flag; GetDiff sends other
// values elsewhere. Pointers are not tested here. When the prediction is not stored, predStep is
// replaced by 0 and its value does not matter.
template <int Width, int Height, HalfSample Kind, bool WithPrediction>
void PredictionError(const std::uint8_t* src, std::int32_t srcStep, const std::uint8_t* ref, std::int32_t refStep,
                     std::int16_t* diff, std::int32_t diffStep, std::int16_t* pred, std::int32_t predStep,
                     std::int32_t roundMode) {
  RoundedError<Width, Height, Kind, WithPrediction>(
      Plane<const std::uint8_t>::Bytes(src, srcStep), Plane<const std::uint8_t>::Bytes(ref, refStep),
      Plane<std::int16_t>::Bytes(diff, diffStep), Plane<std::int16_t>::Bytes(pred, WithPrediction ? predStep : 0),
      roundMode);
}

// S - ((PF + PB + 1) >> 1): the mean of the two predictions rounds up whatever roundMode is.
template <int Width, int Height, HalfSample KindF, HalfSample KindB>
void PredictionErrorOfTwo(const std::uint8_t* src, std::int32_t srcStep, const std::uint8_t* refF,
                          std::int32_t refStepF, const std::uint8_t* refB, std::int32_t refStepB, std::int16_t* diff,
                          std::int32_t diffStep, std::int32_t roundMode) {
  // As with one reference, roundMode becomes roundDown here, so Biased must have been ruled out by
  // the caller.
  RoundedErrorOfTwo<Width, Height, KindF, KindB>(
      Plane<const std::uint8_t>::Bytes(src, srcStep), Plane<const std::uint8_t>::Bytes(refF, refStepF),
      Plane<const std::uint8_t>::Bytes(refB, refStepB), Plane<std::int16_t>::Bytes(diff, diffStep), roundMode);
}

using OneKernel = void (*)(const std::uint8_t*, std::int32_t, const std::uint8_t*, std::int32_t, std::int16_t*,
                           std::int32_t, std::int16_t*, std::int32_t, std::int32_t);
using TwoKernel = void (*)(const std::uint8_t*, std::int32_t, const std::uint8_t*, std::int32_t, const std::uint8_t*,
                           std::int32_t, std::int16_t*, std::int32_t, std::int32_t);

// Indexed by kind + 4 x whether the prediction is stored.
template <int Width, int Height>
constexpr auto kOneReference = KernelTable<8>([]<int I> {
  return OneKernel(&PredictionError<Width, Height, HalfSample(I % 4), (I >= 4)>);
});

// Indexed by forward kind + 4 x backward kind.
template <int Width, int Height>
constexpr auto kTwoReferences = KernelTable<16>([]<int I> {
  return TwoKernel(&PredictionErrorOfTwo<Width, Height, HalfSample(I % 4), HalfSample(I / 4)>);
});

// The other roundModes take the size as a value: one kernel per position serves every block size.
using BiasedOneKernel = void (*)(Plane<const std::uint8_t>, Plane<const std::uint8_t>, Plane<std::int16_t>,
                                 Plane<std::int16_t>, int, int, std::int32_t);
using BiasedTwoKernel = void (*)(Plane<const std::uint8_t>, Plane<const std::uint8_t>, Plane<const std::uint8_t>,
                                 Plane<std::int16_t>, int, int, std::int32_t);

// Laid out like kOneReference, so the index computed in GetDiff fits either table.
constexpr auto kBiasedOneReference =
    KernelTable<8>([]<int I> { return BiasedOneKernel(&BiasedError<HalfSample(I % 4), (I >= 4)>); });
// Laid out like kTwoReferences, so that GetDiffOfTwo can use one index for both.
constexpr auto kBiasedTwoReferences =
    KernelTable<16>([]<int I> { return BiasedTwoKernel(&BiasedErrorOfTwo<HalfSample(I % 4), HalfSample(I / 4)>); });

// Checks the pointers, folds position and prediction output into one index, and lets roundMode
// choose between the sized kernels and the size-independent ones. The prediction is optional: a
// null pred selects kernels that do not store it, and is not an error.
template <int Width, int Height>
ZelStatus GetDiff(const std::uint8_t* src, std::int32_t srcStep, const std::uint8_t* ref, std::int32_t refStep,
                  std::int16_t* diff, std::int32_t diffStep, std::int16_t* pred, std::int32_t predStep,
                  std::int32_t hpMode, std::int32_t roundMode) {
  if (!src || !ref || !diff) return StatusNullPointer;
  // Kind 2 with a prediction buffer gives 2 + 4 = 6, which the tables decode as kind 6 % 4 = 2
  // with storing on. The kind must stay in 0..3, or it would spill into the storing half.
  const int index = HalfSampleOfMode(hpMode) + 4 * (pred != nullptr);
  // This test has to come before the sized kernels are used, because they read roundMode as a
  // single rounding bit.
  if (Biased(roundMode))
    kBiasedOneReference[index](Plane<const std::uint8_t>::Bytes(src, srcStep),
                               Plane<const std::uint8_t>::Bytes(ref, refStep),
                               Plane<std::int16_t>::Bytes(diff, diffStep),
                               Plane<std::int16_t>::Bytes(pred, pred ? predStep : 0), Width, Height, roundMode);
  else
    kOneReference<Width, Height>[index](src, srcStep, ref, refStep, diff, diffStep, pred, predStep, roundMode);
  return StatusOk;
}

// The counterpart of GetDiff for two references. There is no prediction output, so the second
// factor of four in the index is free for the backward kind.
template <int Width, int Height>
ZelStatus GetDiffOfTwo(const std::uint8_t* src, std::int32_t srcStep, const std::uint8_t* refF, std::int32_t refStepF,
                       std::int32_t hpModeF, const std::uint8_t* refB, std::int32_t refStepB, std::int32_t hpModeB,
                       std::int16_t* diff, std::int32_t diffStep, std::int32_t roundMode) {
  // All four pointers are required; a block with a single reference has to go through GetDiff
  // instead.
  if (!src || !refF || !refB || !diff) return StatusNullPointer;
  // Forward kind 1 and backward kind 3 give 1 + 4 * 3 = 13, decoded as 13 % 4 = 1 and 13 / 4 = 3.
  // Swapping the two terms would exchange the interpolation of the references without any error.
  const int index = HalfSampleOfMode(hpModeF) + 4 * HalfSampleOfMode(hpModeB);
  if (Biased(roundMode))
    kBiasedTwoReferences[index](Plane<const std::uint8_t>::Bytes(src, srcStep),
                                Plane<const std::uint8_t>::Bytes(refF, refStepF),
                                Plane<const std::uint8_t>::Bytes(refB, refStepB),
                                Plane<std::int16_t>::Bytes(diff, diffStep), Width, Height, roundMode);
  else
    kTwoReferences<Width, Height>[index](src, srcStep, refF, refStepF, refB, refStepB, diff, diffStep, roundMode);
  return StatusOk;
}

}  // namespace
}  // namespace zel

// pPred may be null when the caller needs just the differences; predStep is then ignored.
ZelStatus zeliGetDiff16x16_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                    int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                    int32_t roundMode) {
  return zel::GetDiff<16, 16>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, pPred, predStep, hpMode, roundMode);
}

ZelStatus zeliGetDiff16x8_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                   int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                   int32_t roundMode) {
  return zel::GetDiff<16, 8>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, pPred, predStep, hpMode, roundMode);
}

// Template arguments are width, then height: eight columns by sixteen rows.
ZelStatus zeliGetDiff8x16_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                   int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                   int32_t roundMode) {
  return zel::GetDiff<8, 16>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, pPred, predStep, hpMode, roundMode);
}

ZelStatus zeliGetDiff8x8_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                  int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                  int32_t roundMode) {
  return zel::GetDiff<8, 8>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, pPred, predStep, hpMode, roundMode);
}

ZelStatus zeliGetDiff8x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                  int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                  int32_t roundMode) {
  return zel::GetDiff<8, 4>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, pPred, predStep, hpMode, roundMode);
}

// Shares the parameter list of the larger sizes but ignores the last four: the reference is read
// at its full-sample position, and pPred is not written even when it is given.
ZelStatus zeliGetDiff4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                  int16_t* pDiff, int32_t diffStep, int16_t* pPred, int32_t predStep, int32_t hpMode,
                                  int32_t roundMode) {
  (void)pPred, (void)predStep, (void)hpMode, (void)roundMode;
  // Checked here because PredictionError is called directly, without GetDiff in front of it.
  if (!pSrc || !pRef || !pDiff) return StatusNullPointer;
  zel::PredictionError<4, 4, zel::HalfSample::Full, false>(pSrc, srcStep, pRef, refStep, pDiff, diffStep, nullptr, 0,
                                                           0);
  return StatusOk;
}

// Each reference carries its own step and half-sample mode, so the two may lie at different kinds
// of position; roundMode is common to both.
ZelStatus zeliGetDiff16x16B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                     int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                     int16_t* pDiff, int32_t diffStep, int32_t roundMode) {
  return zel::GetDiffOfTwo<16, 16>(pSrc, srcStep, pRefF, refStepF, hpModeF, pRefB, refStepB, hpModeB, pDiff, diffStep,
                                   roundMode);
}

ZelStatus zeliGetDiff16x8B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                    int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                    int16_t* pDiff, int32_t diffStep, int32_t roundMode) {
  return zel::GetDiffOfTwo<16, 8>(pSrc, srcStep, pRefF, refStepF, hpModeF, pRefB, refStepB, hpModeB, pDiff, diffStep,
                                  roundMode);
}

// Width 8 and height 16, the transpose of the export above; exchanging the template arguments
// would still compile but cover the wrong samples.
ZelStatus zeliGetDiff8x16B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                    int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                    int16_t* pDiff, int32_t diffStep, int32_t roundMode) {
  return zel::GetDiffOfTwo<8, 16>(pSrc, srcStep, pRefF, refStepF, hpModeF, pRefB, refStepB, hpModeB, pDiff, diffStep,
                                  roundMode);
}

ZelStatus zeliGetDiff8x8B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                   int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                   int16_t* pDiff, int32_t diffStep, int32_t roundMode) {
  return zel::GetDiffOfTwo<8, 8>(pSrc, srcStep, pRefF, refStepF, hpModeF, pRefB, refStepB, hpModeB, pDiff, diffStep,
                                 roundMode);
}

ZelStatus zeliGetDiff8x4B_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t refStepF,
                                   int32_t hpModeF, const uint8_t* pRefB, int32_t refStepB, int32_t hpModeB,
                                   int16_t* pDiff, int32_t diffStep, int32_t roundMode) {
  return zel::GetDiffOfTwo<8, 4>(pSrc, srcStep, pRefF, refStepF, hpModeF, pRefB, refStepB, hpModeB, pDiff, diffStep,
                                 roundMode);
}
