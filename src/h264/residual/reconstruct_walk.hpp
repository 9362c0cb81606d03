// The macroblock walk of the H.264 reconstruction exports: block order and neighbours, the caller's packed
// coefficient stream, and the residual of one 4x4 or 8x8 block over the arithmetic and the sample type.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <zelvc/types.h>

#include "frame/plane.hpp"
#include "h264/residual/dequant.hpp"
#include "h264/residual/intra_predict.hpp"
#include "h264/residual/transform_inverse.hpp"
#include "simd/vec.hpp"

namespace zel::h264 {

// Decoding order of the sixteen 4x4 luma blocks (n 0..15): position in samples, raster index in the 4x4 grid.
// Looked up: a walk's n is known only at run time.
inline constexpr std::uint8_t kBlockX[16] = {0, 4, 0, 4, 8, 12, 8, 12, 0, 4, 0, 4, 8, 12, 8, 12};
inline constexpr std::uint8_t kBlockY[16] = {0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 12, 12, 8, 8, 12, 12};
constexpr int BlockX(int n) { return kBlockX[n]; }
constexpr int BlockY(int n) { return kBlockY[n]; }
constexpr int BlockRasterIndex(int n) { return BlockY(n) + BlockX(n) / 4; }

// The availability of 4x4 block n's neighbours from the macroblock's edge flags (H.264 6.4.11.4): block 5 is
// the one whose top-right samples lie in the macroblock above and to the right.
constexpr std::uint32_t Availability4x4(int n, std::uint32_t edgeFlags) {
  const bool onTop = BlockY(n) == 0, onLeft = BlockX(n) == 0;
  const bool topMissing = onTop && (edgeFlags & kNoTop), leftMissing = onLeft && (edgeFlags & kNoLeft);
  const bool cornerMissing = n == 0 ? (edgeFlags & kNoTopLeft) != 0 : topMissing || leftMissing;
  const bool laterOrRight = n == 3 || n == 7 || n == 11 || n == 13 || n == 15;
  const bool topRightMissing = laterOrRight || (n == 5 ? (edgeFlags & kNoTopRight) != 0 : topMissing);
  return (topMissing ? 0 : kHasTop) | (leftMissing ? 0 : kHasLeft) | (cornerMissing ? 0 : kHasTopLeft) |
         (topRightMissing ? 0 : kHasTopRight);
}

// Availability4x4 of the sixteen blocks for each combination of the four edge flags, so that a walk looks up
// a block's neighbours in place of working them out (indexed by EdgeFlagsIndex).
inline constexpr auto kAvailability4x4 = [] {
  std::array<std::array<std::uint8_t, 16>, 16> table{};
  for (std::uint32_t f = 0; f < 16; ++f)
    for (int n = 0; n < 16; ++n)
      table[f][n] = std::uint8_t(Availability4x4(
          n, (f & 1 ? kNoLeft : 0) | (f & 2 ? kNoTop : 0) | (f & 4 ? kNoTopLeft : 0) | (f & 8 ? kNoTopRight : 0)));
  return table;
}();
constexpr std::uint32_t EdgeFlagsIndex(std::uint32_t edgeFlags) {
  return (edgeFlags & kNoLeft) | (edgeFlags & kNoTop) >> 1 | (edgeFlags & (kNoTopLeft | kNoTopRight)) >> 2;
}

// The neighbours of 8x8 block k (raster) of a macroblock, or of the 16x8 half when `half`.
constexpr Neighbours8x8 Availability8x8(int k, std::uint32_t edgeFlags) {
  const bool top = !(edgeFlags & kNoTop), left = !(edgeFlags & kNoLeft);
  switch (k) {
    case 0:
      return {top, left, !(edgeFlags & kNoTopLeft), top};
    case 1:
      return {top, true, top, !(edgeFlags & kNoTopRight)};
    case 2:
      return {true, left, left, true};
    default:
      return {true, true, true, false};
  }
}

// The caller's stream position: taken blocks advance a local pointer, stored when the family says.
template <class C>
class Stream {
 public:
  explicit Stream(void* callerPointer) : caller_(callerPointer) { std::memcpy(&at_, caller_, sizeof at_); }
  C* Take(int count) {
    C* block = at_;
    at_ += count;
    return block;
  }
  void Store() const { std::memcpy(caller_, &at_, sizeof at_); }

 private:
  void* caller_;
  C* at_;
};

// Reads the stream pointer behind a record's or an argument's address.
template <class C>
C* StreamPointer(const void* callerPointer) {
  C* p;
  std::memcpy(&p, callerPointer, sizeof p);
  return p;
}

// ---- Intra 16x16 and chroma modes ----

// The mode tests of the 16x16 and chroma exports, in the order of the mode codes: the vertical mode needs the
// top, the horizontal the left, plane (3) all three.
inline ZelStatus CheckBlockMode(std::int32_t mode, std::uint32_t edgeFlags, int vertical, int horizontal) {
  if (mode == vertical && (edgeFlags & kNoTop)) return StatusNeighbourMissing;
  if (mode == horizontal && (edgeFlags & kNoLeft)) return StatusNeighbourMissing;
  if (mode == 3 && (edgeFlags & (kNoTop | kNoLeft | kNoTopLeft))) return StatusNeighbourMissing;
  if (std::uint32_t(mode) > 3) return StatusOutOfRange;
  return StatusOk;
}

// 16x16 luma: 0 vertical, 1 horizontal, 2 DC, 3 plane.
template <class T>
void Predict16x16(Plane<T> mb, int mode, std::uint32_t edgeFlags, int mid, int maxSample) {
  switch (mode) {
    case 0:
      PredictVertical<16>(mb, 16);
      break;
    case 1:
      PredictHorizontal<16>(mb, 16);
      break;
    case 2:
      PredictDc16x16(mb, !(edgeFlags & kNoTop), !(edgeFlags & kNoLeft), mid);
      break;
    default:
      PredictPlane<T, 16, 16>(mb, maxSample);
      break;
  }
}

// Chroma of `Height` 8 or 16 rows: 0 DC, 1 horizontal, 2 vertical, 3 plane.
template <int Height, class T>
void PredictChroma(Plane<T> block, int mode, bool hasTop, bool hasLeftUpper, bool hasLeftLower, int mid,
                   int maxSample) {
  switch (mode) {
    case 0:
      PredictDcChroma(block, Height, hasTop, hasLeftUpper, hasLeftLower, mid);
      break;
    case 1:
      PredictHorizontal<8>(block, Height);
      break;
    case 2:
      PredictVertical<8>(block, Height);
      break;
    default:
      PredictPlane<T, 8, Height>(block, maxSample);
      break;
  }
}

// ---- The sample type ----

// 8-bit samples take 16-bit coefficients and clamp to 0..255; deeper ones 32-bit and clamp to the depth.
template <class T>
struct Depth {
  using Coef = std::conditional_t<sizeof(T) == 1, std::int16_t, std::int32_t>;
  static constexpr Arith kArith = sizeof(T) == 1 ? Arith::Wrap16 : Arith::Wide32;
  std::int32_t maxSample;

  void Add4x4(Plane<T> block, const Block4<kArith>& r) const {
    if constexpr (sizeof(T) == 1)
      AddBlock4x4(block, r);
    else
      AddBlock4x4(block, r, maxSample);
  }
  void AddDc(Plane<T> block, std::int32_t r) const {
    if constexpr (sizeof(T) == 1)
      AddDc4x4(block, std::int16_t(r));
    else
      AddDc4x4(block, r, maxSample);
  }
  // One sample changed by d, clamped (a DC under the transform bypass).
  void AddOne(T* sample, std::int32_t d) const {
    const std::int32_t limited = d < -maxSample ? -maxSample : d > maxSample ? maxSample : d;
    const std::int32_t sum = *sample + limited;
    *sample = T(sum < 0 ? 0 : sum > maxSample ? maxSample : sum);
  }
  void Add8x8(Plane<T> block, const Block8& r) const {
    if constexpr (sizeof(T) == 1)
      AddBlock8x8(block, r);
    else
      AddBlock8x8(block, r, maxSample);
  }
  void AddDc8x8(Plane<T> block, std::int32_t r) const {
    Block8 b;
    for (auto& row : b) row.fill(simd::Splat<Strip8>(r));
    Add8x8(block, b);
  }
};

// (dc + 32) >> 6 of a DC-only block: exact from a 16-bit dc, wrapping in 32 bits from a 32-bit one.
template <class C>
std::int32_t DcOnlyResidual(C dc) {
  return sizeof(C) == 2 ? (std::int32_t(dc) + 32) >> 6 : Wrap32(std::int64_t(dc) + 32) >> 6;
}

// ---- Flat 4x4 blocks (the QP-only 8-bit exports) ----

// Flat dequantisation, the saturating transform and the add, from pred to dst (which may be the same).
// dc, when given, replaces position 0; with `hasAc` false only the DC is used, r = (dc + 32) >> 6 wrapping
// in 16 bits. `writeBack` stores the residual over the levels.
[[gnu::always_inline]] inline void FlatAdd4x4(Plane<const std::uint8_t> pred, Plane<std::uint8_t> dst,
                                              std::int16_t* levels, const std::int16_t* dc, int qp, bool hasAc,
                                              bool writeBack) {
  using B = Block4<Arith::Saturate16>;
  const std::int16_t* scale = kFlatDequant4x4[qp].data();
  if (!hasAc) {
    const std::int16_t dcValue = dc ? *dc : Wrap16(std::int32_t(levels[0]) * scale[0]);
    AddBlock4x4(pred, dst, B::Splat(std::int16_t(Wrap16(dcValue + 32) >> 6)));
    return;
  }
  B d = B::Load(levels);
  d.r01 = d.r01 * simd::Load<8>(scale);
  d.r23 = d.r23 * simd::Load<8>(scale + 8);
  if (dc) SetDc(d, *dc);
  const B r = InverseTransform4x4(d);
  if (writeBack) r.Store(levels);
  AddBlock4x4(pred, dst, r);
}

// The residual of FlatAdd4x4 for two coded blocks at once, each with its dc or (both null) none, where a
// register holds 16 coefficients: rows (0|1, 2|3) of the left block in the lower half, of the right one in the
// upper.
template <int N = simd::kLanes<std::int16_t>>
[[gnu::always_inline]] inline void FlatPairResidual4x4(const std::int16_t* left, const std::int16_t* right,
                                                       const std::int16_t* dcLeft, const std::int16_t* dcRight, int qp,
                                                       simd::Vec<std::int16_t, N>& r01,
                                                       simd::Vec<std::int16_t, N>& r23) {
  using namespace simd;
  using P = Vec<std::int16_t, N>;
  static_assert(N == 16);
  const std::int16_t* scale = kFlatDequant4x4[qp].data();
  const auto both = [](const std::int16_t* a, const std::int16_t* b) { return Combine(Load<8>(a), Load<8>(b)); };
  r01 = both(left, right) * both(scale, scale), r23 = both(left + 8, right + 8) * both(scale + 8, scale + 8);
  if (dcLeft) {
    P keep = Splat<P>(std::int16_t(-1)), dc = Zero<P>();
    keep.raw[0] = keep.raw[8] = 0;
    dc.raw[0] = *dcLeft;
    dc.raw[8] = *dcRight;
    r01 = (r01 & keep) | dc;
  }
  InverseTransformSaturating(r01, r23);
}

// The residual of two 4x4 blocks at a and b, which may lie anywhere, added in place: rows (0|1, 2|3) of a in the
// lower 16 bytes of r01 and r23 and of b in the upper, four rows of 4 bytes through one register.
template <int N>
[[gnu::always_inline]] inline void AddBlocks4x4(Plane<std::uint8_t> a, Plane<std::uint8_t> b,
                                                simd::Vec<std::int16_t, N> r01, simd::Vec<std::int16_t, N> r23) {
  using namespace simd;
  using Words = Vec<std::uint32_t, 4>;
  static_assert(N == 16);
  const auto rows = [&](int i, Vec<std::int16_t, N> residual) {
    std::uint8_t* const at[4] = {a.Row(i), a.Row(i + 1), b.Row(i), b.Row(i + 1)};
    std::uint32_t w[4];
    for (int k = 0; k < 4; ++k) std::memcpy(&w[k], at[k], 4);
    const Words out =
        BitCast<std::uint32_t>(AddClamped(BitCast<std::uint8_t>(Words{{w[0], w[1], w[2], w[3]}}), residual));
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t x = out[k];
      std::memcpy(at[k], &x, 4);
    }
  };
  rows(0, r01);
  rows(2, r23);
}

// The set bits of `bits`, lowest first, two at a time: pair(first, second) for each two, then single(k) for one
// left over.
template <class Pair, class Single>
[[gnu::always_inline]] inline void ForBitPairs(std::uint32_t bits, Pair pair, Single single) {
  const auto take = [&bits] {
    const int k = __builtin_ctz(bits);
    bits &= bits - 1;
    return k;
  };
  while (bits & (bits - 1)) {
    const int first = take();
    const int second = take();
    pair(first, second);
  }
  if (bits) single(take());
}

// Flat residuals added in place to 4x4 blocks, at(k) giving block k's samples and dcOf(k) its DC value or null
// for none: each block k set in `coded`, in order, dequantised, its position 0 replaced by the DC where there is
// one, transformed and added, with `writeBack` its residual over its levels, from *ppCoeffs (stored as the blocks
// are taken); each block set in `uncoded` adds (dc + 32) >> 6 of its DC, wrapping in 16 bits. Where a register
// holds 16 coefficients the blocks go two at a time wherever they lie: the count of passes, not the pattern,
// decides the branches.
template <int N = simd::kLanes<std::int16_t>, class At, class DcOf>
[[gnu::always_inline]] inline void FlatResidual4x4(At at, DcOf dcOf, std::uint32_t coded, std::uint32_t uncoded,
                                                   std::int16_t** ppCoeffs, int qp, bool writeBack) {
  using namespace simd;
  using Half = Vec<std::int16_t, 8>;
  const auto dcOnly = [&dcOf](int k) { return Splat<Half>(std::int16_t(Wrap16(*dcOf(k) + 32) >> 6)); };
  std::int16_t* c = *ppCoeffs;
  const auto single = [&](int k) __attribute__((always_inline)) {
    FlatAdd4x4(at(k), at(k), c, dcOf(k), qp, true, writeBack);
    *ppCoeffs = c += 16;
  };
  const auto singleDc = [&](int k) __attribute__((always_inline)) {
    AddBlock4x4(at(k), Block4<Arith::Saturate16>{dcOnly(k), dcOnly(k)});
  };
  if constexpr (N >= 16) {
    const auto pair = [&](int first, int second) __attribute__((always_inline)) {
      Vec<std::int16_t, N> r01, r23;
      FlatPairResidual4x4<N>(c, c + 16, dcOf(first), dcOf(second), qp, r01, r23);
      if (writeBack) {
        Store(c, LowerHalf(r01));
        Store(c + 8, LowerHalf(r23));
        Store(c + 16, UpperHalf(r01));
        Store(c + 24, UpperHalf(r23));
      }
      AddBlocks4x4(at(first), at(second), r01, r23);
      *ppCoeffs = c += 32;
    };
    const auto pairDc = [&](int first, int second) __attribute__((always_inline)) {
      const Vec<std::int16_t, N> r = Combine(dcOnly(first), dcOnly(second));
      AddBlocks4x4(at(first), at(second), r, r);
    };
    ForBitPairs(coded, pair, single);
    ForBitPairs(uncoded, pairDc, singleDc);
  } else {
    for (; coded; coded &= coded - 1) single(__builtin_ctz(coded));
    for (; uncoded; uncoded &= uncoded - 1) singleDc(__builtin_ctz(uncoded));
  }
}

// (dc + 32) >> 6 of two uncoded horizontally adjacent blocks, wrapping in 16 bits, added in place from `left`:
// each 8-sample row at once, two rows to a register where it holds 16 lanes.
template <int N = simd::kLanes<std::int16_t>>
[[gnu::always_inline]] inline void AddDcPair4x4(Plane<std::uint8_t> left, std::int16_t dcLeft, std::int16_t dcRight) {
  using namespace simd;
  constexpr int kRows = N >= 16 ? 2 : 1;
  using Half = Vec<std::int16_t, 4>;
  const auto residual = [](std::int16_t dc) { return Splat<Half>(std::int16_t(Wrap16(dc + 32) >> 6)); };
  const Vec<std::int16_t, 8> row = Combine(residual(dcLeft), residual(dcRight));
  const auto twice = [](auto v) { return Combine(v, v); };  // made only where a register holds two rows
  for (int y = 0; y < 4; y += kRows) {
    if constexpr (kRows == 2) {
      const auto out = AddClamped(Combine(Load<8>(left.Row(y)), Load<8>(left.Row(y + 1))), twice(row));
      StoreHalves(left.Row(y), left.Row(y + 1), out);
    } else {
      Store(left.Row(y), AddClamped(Load<8>(left.Row(y)), row));
    }
  }
}

// (dc + 32) >> 6 of each of the sixteen blocks of a macroblock none of which is coded, wrapping in 16 bits, from
// the DC block in raster order: whole 16-sample rows.
inline void AddDcRows16x16(Plane<std::uint8_t> mb, const std::int16_t* dc) {
  using namespace simd;
  constexpr int kW = kLanes<std::int16_t> < 16 ? kLanes<std::int16_t> : 16;  // samples to a register
  using D = Vec<std::int16_t, kW / 4>;
  for (int by = 0; by < 4; ++by)
    for (int x = 0; x < 16; x += kW) {
      const Vec<std::int16_t, kW> r = Stretch<4>((Load<kW / 4>(dc + 4 * by + x / 4) + Splat<D>(32)) >> 6);
      for (int y = 4 * by; y < 4 * by + 4; ++y) Store(mb.Row(y) + x, AddClamped(Load<kW>(mb.Row(y) + x), r));
    }
}

// FlatAdd4x4 in place on two horizontally adjacent blocks, from `left` and 4 samples right of it, each coded or
// not, with the DC values *dcLeft and *dcRight (an uncoded block adds (dc + 32) >> 6); the levels of the coded
// ones follow each other from `at`. Returns the position after the levels taken. Where a register holds 16
// coefficients FlatResidual4x4 serves instead.
template <int N = simd::kLanes<std::int16_t>>
[[gnu::always_inline]] inline std::int16_t* FlatAddRow4x4(Plane<std::uint8_t> left, bool codedLeft, bool codedRight,
                                                          std::int16_t* at, const std::int16_t* dcLeft,
                                                          const std::int16_t* dcRight, int qp, bool writeBack) {
  if (!codedLeft && !codedRight) {
    AddDcPair4x4<N>(left, *dcLeft, *dcRight);
    return at;
  }
  FlatAdd4x4(left, left, at, dcLeft, qp, codedLeft, writeBack);
  if (codedLeft) at += 16;
  const Plane<std::uint8_t> right = left.At(4, 0);
  FlatAdd4x4(right, right, at, dcRight, qp, codedRight, writeBack);
  return codedRight ? at + 16 : at;
}

// ---- 4x4 blocks with LevelScale ----

struct LevelScale4x4 {
  const std::int16_t* ls;
  LevelScaleRule rule;
  bool bypass;  // the flag is set and QP is 0
};

// What a block with only a DC keeps: the residual from the transform, or its dequantised values.
enum class DcOnly { Transform, KeepDequantised };

// Whether any of the levels after the first is nonzero, as read from the stream.
template <class C>
bool HasAc(const C* levels, int count) {
  constexpr int kN = 16 / int(sizeof(C));  // one 16-byte register
  auto any = WithLane0(simd::Load<kN>(levels), C(0));
  for (int k = kN; k < count; k += kN) any = any | simd::Load<kN>(levels + k);
  return !simd::AllZero(any);
}

// Dequantises the 16 levels of a coded block in place, sets position 0 to *dc when given, then transforms
// (the residual replaces the values) and adds. Under bypass the levels are the residual.
template <class T>
[[gnu::always_inline]] inline void AddScaled4x4(Plane<T> block, typename Depth<T>::Coef* c, const LevelScale4x4& s,
                                                const typename Depth<T>::Coef* dc, DcOnly dcOnly, Depth<T> depth) {
  using B = Block4<Depth<T>::kArith>;
  B d = B::Load(c);
  if (s.bypass) {
    if (dc) {
      c[0] = *dc;
      SetDc(d, *dc);
    }
    depth.Add4x4(block, d);
    return;
  }
  const bool keep = dcOnly == DcOnly::KeepDequantised && !HasAc(c, 16);
  d = ScaleBlock4x4(d, s.ls, s.rule);
  if (dc) SetDc(d, *dc);
  if (keep) {
    d.Store(c);
    depth.AddDc(block, DcOnlyResidual(dc ? *dc : d.Row(0)[0]));
    return;
  }
  const B r = InverseTransform4x4(d);
  r.Store(c);
  depth.Add4x4(block, r);
}

// An uncoded 4x4 block whose DC block gave it dc: (dc + 32) >> 6 everywhere, or under bypass dc on the top-left
// sample alone.
template <class T>
void AddUncodedDc4x4(Plane<T> block, std::int32_t dc, bool bypass, Depth<T> depth) {
  if (dc == 0) return;
  if (bypass)
    depth.AddOne(block.Row(0), dc);
  else
    depth.AddDc(block, DcOnlyResidual(typename Depth<T>::Coef(dc)));
}

// Whether two coded deep-sample 4x4 blocks go through one transform: where a register holds 8 lanes of 32 bits,
// one block in each 16-byte half.
template <class T>
inline constexpr bool kPairs4x4 = sizeof(T) == 2 && simd::kLanes<std::int32_t> >= 8;

// AddScaled4x4 of two coded deep-sample blocks anywhere in the macroblock (no bypass), their levels one after
// the other from c: one block in each half of 8-lane registers, the rows of both added through one register.
// `ls` holds each LevelScale row twice, widened.
template <int N>
[[gnu::always_inline]] inline void AddScaledPair4x4(Plane<std::uint16_t> a, Plane<std::uint16_t> b, std::int32_t* c,
                                                    const Blocks32<N>& ls, LevelScaleRule rule,
                                                    std::int32_t maxSample) {
  using namespace simd;
  static_assert(N == 8);
  Blocks32<N> d;
  for (int i = 0; i < 4; ++i)
    d[i] = ApplyLevelScale(Combine(Load<4>(c + 4 * i), Load<4>(c + 16 + 4 * i)) * ls[i], rule);
  const Blocks32<N> r = InverseTransformBlocks4(d);
  for (int i = 0; i < 4; ++i) {
    Store(c + 4 * i, LowerHalf(r[i]));
    Store(c + 16 + 4 * i, UpperHalf(r[i]));
    const Vec<std::uint16_t, 8> p = Combine(Load<4>(a.Row(i)), Load<4>(b.Row(i)));
    StoreHalves(a.Row(i), b.Row(i), AddClamped(p, r[i], maxSample));
  }
}

// ---- 8x8 blocks with LevelScale ----

struct LevelScale8x8 {
  const std::int16_t* ls;
  LevelScaleRule rule;
  bool bypass;
};

// Row i of each of the N / 8 blocks at p (8 values each, raster), side by side in one vector.
template <int N, class T>
[[gnu::always_inline]] inline simd::Vec<std::remove_const_t<T>, N> SideBySide(const std::array<T*, N / 8>& p, int i) {
  if constexpr (N == 8)
    return simd::Load<8>(p[0] + 8 * i);
  else
    return simd::Combine(simd::Load<8>(p[0] + 8 * i), simd::Load<8>(p[1] + 8 * i));
}

template <int N, class T>
[[gnu::always_inline]] inline void StoreSideBySide(const std::array<T*, N / 8>& p, int i, simd::Vec<T, N> v) {
  if constexpr (N == 8) {
    simd::Store(p[0] + 8 * i, v);
  } else {
    simd::Store(p[0] + 8 * i, simd::LowerHalf(v));
    simd::Store(p[1] + 8 * i, simd::UpperHalf(v));
  }
}

// The 8-bit dequantisation of N / 8 coded 8x8 blocks side by side, keeping the low 16 bits.
template <int N>
[[gnu::always_inline]] inline Blocks16<N> ScaledLevels8x8(const std::array<std::int16_t*, N / 8>& c,
                                                          const LevelScale8x8& s) {
  std::array<const std::int16_t*, N / 8> ls;
  ls.fill(s.ls);
  Blocks16<N> d;
  for (int i = 0; i < 8; ++i) d[i] = ScaleLevels(SideBySide<N>(c, i), SideBySide<N>(ls, i), s.rule);
  return d;
}

// r = (h + 32) >> 6 of the blocks side by side in h, in place and over their levels.
template <int N>
[[gnu::always_inline]] inline void StoreResidual8x8(const std::array<std::int16_t*, N / 8>& c, Blocks16<N>& h) {
  for (int i = 0; i < 8; ++i) {
    h[i] = Round16(h[i]);
    StoreSideBySide<N>(c, i, h[i]);
  }
}

// The 8-bit residual r of N / 8 blocks side by side added to the blocks at p, which may lie anywhere: row i of
// each through one register.
template <int N>
[[gnu::always_inline]] inline void AddResidual8x8(const std::array<Plane<std::uint8_t>, N / 8>& p,
                                                  const Blocks16<N>& r) {
  using namespace simd;
  for (int i = 0; i < 8; ++i) {
    if constexpr (N == 8) {
      Store(p[0].Row(i), AddClamped(Load<8>(p[0].Row(i)), r[i]));
    } else {
      const Vec<std::uint8_t, 16> rows = Combine(Load<8>(p[0].Row(i)), Load<8>(p[1].Row(i)));
      StoreHalves(p[0].Row(i), p[1].Row(i), AddClamped(rows, r[i]));
    }
  }
}

// Dequantises (64 positions), transforms and adds a coded 8x8 block; the residual replaces the values. With
// `dcShortcut` a block whose 63 levels after the first are zero adds (d0 + 32) >> 6 and keeps its dequantised
// values. 8-bit samples keep 16-bit dequantised values and row results.
template <class T>
void AddScaled8x8(Plane<T> block, typename Depth<T>::Coef* c, const LevelScale8x8& s, bool dcShortcut, Depth<T> depth) {
  using namespace simd;
  constexpr bool k8Bit = sizeof(T) == 1;
  if (s.bypass) {
    depth.Add8x8(block, LoadBlock8(c));
    return;
  }
  Block8 b;
  if constexpr (k8Bit) {
    Block16 d = ScaledLevels8x8<8>({c}, s);  // the dequantised values and the row results keep their low 16 bits
    if (dcShortcut && !HasAc(c, 64)) {
      for (int i = 0; i < 8; ++i) Store(c + 8 * i, d[i]);
      depth.AddDc8x8(block, DcOnlyResidual(d[0][0]));
      return;
    }
    if (InverseTransform8x8Narrow<true>(d, b)) {
      StoreResidual8x8<8>({c}, d);
      AddResidual8x8<8>({block}, d);
      return;
    }
  } else {
    b = LoadBlock8(c);
    for (int i = 0; i < 8; ++i)
      for (int st = 0; st < kStrips8; ++st)
        b[i][st] = ScaleLevels(b[i][st], Load<kStrip8>(s.ls + 8 * i + kStrip8 * st), s.rule);
    if (dcShortcut && !HasAc(c, 64)) {
      StoreBlock8(c, b);
      depth.AddDc8x8(block, DcOnlyResidual(b[0][0][0]));
      return;
    }
    b = InverseTransform8x8<false>(b);
  }
  const Block8 r = Round8x8(b);
  StoreBlock8(c, r);
  depth.Add8x8(block, r);
}

// Whether two horizontally adjacent coded 8-bit blocks go through one transform: where a register holds 16
// lanes of 16 bits, one block in each half.
template <class T>
inline constexpr bool kPairs8x8 = sizeof(T) == 1 && simd::kLanes<std::int16_t> >= 16;

// The transform of AddScaled8x8 on two coded blocks side by side, with their levels at c0 and c1 (no bypass, no
// DC shortcut): the residual of each over its levels and, returned, the pair's. Returns false, having written
// nothing, where the values leave the narrow bounds (each block then takes AddScaled8x8).
template <int N>
requires(N == 16) [[gnu::always_inline]] inline bool ScaledResidualPair8x8(std::int16_t* c0, std::int16_t* c1,
                                                                           const LevelScale8x8& s, Blocks16<N>& r) {
  r = ScaledLevels8x8<N>({c0, c1}, s);
  if (!InverseTransform8x8Narrow<true>(r)) return false;
  StoreResidual8x8<N>({c0, c1}, r);
  return true;
}

// ---- Walks ----

// The LevelScale luma DC block: Hadamard wrapping in 16 bits (32 for deep samples), scaled by the 8x8 rule
// with LS[0]. Wrapping sums do not depend on their order.
template <class C>
void ScaledLumaDc(C* dc, std::int16_t ls0, LevelScaleRule rule) {
  using B = Block4<sizeof(C) == 2 ? Arith::Wrap16 : Arith::Wide32>;
  std::int16_t ls[16];
  for (auto& x : ls) x = ls0;
  ScaleBlock4x4(Hadamard4x4(B::Load(dc)), ls, rule).Store(dc);
}

// Inter with the 4x4 transform (cbp bits 1..16) or the 8x8 (bits 0..3): each coded block dequantised,
// transformed and added in place, the stream pointer stored as each block is taken (as each pair is, for a pair
// of 8x8 blocks that goes through one transform).
template <int Size, class T, class Scale>
[[gnu::always_inline]] inline void InterResidual(Stream<typename Depth<T>::Coef> stream, Plane<T> mb, std::uint32_t cbp,
                                                 Scale scale, Depth<T> depth) {
  std::int16_t ls[16];  // a copy that the walk's stores cannot reach, so that the table stays in registers
  if constexpr (Size == 4) {
    std::memcpy(ls, scale.ls, sizeof ls);
    scale.ls = ls;
  }
  const auto single = [&](int bit) __attribute__((always_inline)) {
    typename Depth<T>::Coef* c = stream.Take(Size * Size);
    stream.Store();
    if constexpr (Size == 4)
      AddScaled4x4(mb.At(BlockX(bit - 1), BlockY(bit - 1)), c, scale, nullptr, DcOnly::Transform, depth);
    else
      AddScaled8x8(mb.At(8 * (bit & 1), 8 * (bit >> 1)), c, scale, false, depth);
  };
  if constexpr (Size == 8 && kPairs8x8<T>) {
    // The coded blocks two at a time in decoding order, wherever they lie: the count of passes, not the
    // pattern, decides the branches.
    if (!scale.bypass) {
      const auto at = [&mb](int k) { return mb.At(8 * (k & 1), 8 * (k >> 1)); };
      const auto pair = [&](int first, int second) __attribute__((always_inline)) {
        std::int16_t* const c0 = stream.Take(64);
        std::int16_t* const c1 = stream.Take(64);
        stream.Store();
        if (Blocks16<simd::kLanes<std::int16_t>> r; ScaledResidualPair8x8(c0, c1, scale, r)) {
          AddResidual8x8<16>({at(first), at(second)}, r);
        } else {
          AddScaled8x8(at(first), c0, scale, false, depth);
          AddScaled8x8(at(second), c1, scale, false, depth);
        }
      };
      ForBitPairs(cbp & 0xF, pair, single);
      return;
    }
  }
  if constexpr (Size == 4 && kPairs4x4<T>) {
    // The coded blocks two at a time in decoding order, wherever they lie: the count of passes, not the
    // pattern, decides the branches.
    if (!scale.bypass) {
      constexpr int kW = simd::kLanes<typename Depth<T>::Coef>;  // two rows of four
      Blocks32<kW> ls2;
      for (int i = 0; i < 4; ++i)
        ls2[i] =
            simd::Widen<std::int32_t>(simd::Combine(simd::Load<kW / 2>(ls + 4 * i), simd::Load<kW / 2>(ls + 4 * i)));
      const auto at = [&mb](int bit) { return mb.At(BlockX(bit - 1), BlockY(bit - 1)); };
      const auto pair = [&](int first, int second) __attribute__((always_inline)) {
        std::int32_t* const c = stream.Take(32);
        stream.Store();
        AddScaledPair4x4(at(first), at(second), c, ls2, scale.rule, depth.maxSample);
      };
      ForBitPairs(cbp & 0x1FFFE, pair, single);
      return;
    }
  }
  for (std::uint32_t left = cbp & (Size == 4 ? 0x1FFFE : 0xF); left; left &= left - 1) single(__builtin_ctz(left));
}

// The Intra 16x16 residual with LevelScale, after the prediction: the DC block (cbp bit 0) scaled by
// `dcLevelScale` and `dcRule` in place (left as it is under bypass), then each coded 4x4 block (bits 1..16)
// with its DC, and each other block with its DC alone. The stream pointer is stored as each block is taken.
template <class T>
[[gnu::always_inline]] inline void Intra16x16Residual(Stream<typename Depth<T>::Coef> stream, Plane<T> mb,
                                                      std::uint32_t cbp, LevelScale4x4 scale, std::int16_t dcLevelScale,
                                                      LevelScaleRule dcRule, Depth<T> depth) {
  using Coef = typename Depth<T>::Coef;
  static constexpr Coef kZeroDc[16] = {};
  const Coef* dc = kZeroDc;
  if (cbp & 1) {
    Coef* block = stream.Take(16);
    stream.Store();
    if (!scale.bypass) ScaledLumaDc(block, dcLevelScale, dcRule);
    dc = block;
  }
  for (int n = 0; n < 16; ++n) {
    const Plane<T> block = mb.At(BlockX(n), BlockY(n));
    const Coef* blockDc = dc + BlockRasterIndex(n);
    if (cbp >> (n + 1) & 1) {
      Coef* c = stream.Take(16);
      stream.Store();
      AddScaled4x4(block, c, scale, blockDc, DcOnly::KeepDequantised, depth);
    } else {
      AddUncodedDc4x4(block, *blockDc, scale.bypass, depth);
    }
  }
}

// Intra 4x4, whole macroblock (16 blocks) or upper half (8): each block predicted from the samples reconstructed
// before it, then its residual added by `addResidual(block, levels)`. The stream pointer is stored at the end.
template <class T, int Blocks, int FirstBit, class AddResidual>
ZelStatus Intra4x4(Stream<typename Depth<T>::Coef> stream, Plane<T> mb, const std::uint32_t* modes, std::uint32_t cbp,
                   std::uint32_t edgeFlags, int mid, AddResidual addResidual) {
  bool warned = false;
  const std::uint8_t* availability = kAvailability4x4[EdgeFlagsIndex(edgeFlags)].data();
  for (int n = 0; n < Blocks; ++n) {
    if (modes[n] > 8) return StatusOutOfRange;
    const Plane<T> block = mb.At(BlockX(n), BlockY(n));
    warned |= PredictIntra4x4(block, int(modes[n]), availability[n], mid);
    if (cbp >> (n + FirstBit) & 1) addResidual(block, stream.Take(16));
  }
  stream.Store();
  return warned ? WarningNeighbourReplaced : StatusOk;
}

// The residual r at c (64 values, raster) added to an 8-bit block.
inline void AddResidual8x8(Plane<std::uint8_t> block, const std::int16_t* r) {
  using namespace simd;
  for (int i = 0; i < 8; ++i) Store(block.Row(i), AddClamped(Load<8>(block.Row(i)), Load<8>(r + 8 * i)));
}

// Intra 8x8, whole macroblock (4 blocks) or upper half (2). The residual of a block does not depend on the
// prediction, so two coded blocks side by side with valid modes go through one transform first, their
// residuals kept over their levels, and are then predicted and added one after the other.
template <class T, int Blocks, class Modes>
ZelStatus Intra8x8(Stream<typename Depth<T>::Coef> stream, Plane<T> mb, const Modes* modes, std::uint32_t cbp,
                   std::uint32_t edgeFlags, const LevelScale8x8& scale, Depth<T> depth, int mid) {
  const auto predict = [&](int k) __attribute__((always_inline)) {
    const Plane<T> block = mb.At(8 * (k % 2), 8 * (k / 2));
    PredictIntra8x8(block, int(modes[k]), Availability8x8(k, edgeFlags), mid);
    return block;
  };
  const auto valid = [modes](int k) { return std::uint32_t(modes[k]) <= 8; };
  for (int k = 0; k < Blocks; ++k) {
    if constexpr (kPairs8x8<T>) {
      if (k % 2 == 0 && (cbp >> k & 3) == 3 && !scale.bypass && valid(k) && valid(k + 1)) {
        std::int16_t* const c0 = stream.Take(64);
        std::int16_t* const c1 = stream.Take(64);
        if (Blocks16<simd::kLanes<std::int16_t>> r;
            HasAc(c0, 64) && HasAc(c1, 64) && ScaledResidualPair8x8(c0, c1, scale, r)) {
          AddResidual8x8(predict(k), c0);
          AddResidual8x8(predict(k + 1), c1);
        } else {
          AddScaled8x8(predict(k), c0, scale, true, depth);
          AddScaled8x8(predict(k + 1), c1, scale, true, depth);
        }
        ++k;
        continue;
      }
    }
    if (!valid(k)) return StatusOutOfRange;
    const Plane<T> block = predict(k);
    if (cbp >> k & 1) AddScaled8x8(block, stream.Take(64), scale, true, depth);
  }
  stream.Store();
  return StatusOk;
}

}  // namespace zel::h264
