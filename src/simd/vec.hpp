// The vector layer: the only place in the library that knows an instruction set.
//
// Vec<T, N> is N lanes of T held in the low end of one register. Kernels are written once on it and compiled
// per target: portable (the compiler's vector extensions alone), sse2 and avx2. A vector never spans more
// than one register (kRegisterBytes); kernels wider than that loop over strips. Lanes above N, where a
// register holds more, have unspecified values: loads fill them with zeros and nothing reads them back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#if !defined(ZELVC_PORTABLE) && (defined(__SSE2__) || defined(_M_X64))
#define ZELVC_SIMD_X86 1
#include <immintrin.h>
#endif

namespace zel::simd {

#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
inline constexpr int kRegisterBytes = 32;
#else
inline constexpr int kRegisterBytes = 16;
#endif

// How many lanes of T fill a register.
template <class T>
inline constexpr int kLanes = kRegisterBytes / int(sizeof(T));

template <class T, int N>
struct Vec {
  static_assert(N >= 1 && (N & (N - 1)) == 0, "lane counts are powers of two");
  using Lane = T;
  static constexpr int kN = N;
  static constexpr int kBytes = N * int(sizeof(T));
  static constexpr int kRawBytes = kBytes < 16 ? 16 : kBytes;
  static_assert(kRawBytes <= kRegisterBytes, "a vector fits one register");
  static constexpr int kRawLanes = kRawBytes / int(sizeof(T));
  typedef T Raw __attribute__((vector_size(kRawBytes)));
  Raw raw;

  T operator[](int i) const { return raw[i]; }

  friend Vec operator+(Vec a, Vec b) { return {a.raw + b.raw}; }
  friend Vec operator-(Vec a, Vec b) { return {a.raw - b.raw}; }
  friend Vec operator*(Vec a, Vec b) { return {a.raw * b.raw}; }
  friend Vec operator+(Vec a, T b) { return {a.raw + b}; }
  friend Vec operator-(Vec a, T b) { return {a.raw - b}; }
  friend Vec operator*(Vec a, T b) { return {a.raw * b}; }
  friend Vec operator-(Vec a) { return {-a.raw}; }
  friend Vec operator&(Vec a, Vec b) { return {a.raw & b.raw}; }
  friend Vec operator|(Vec a, Vec b) { return {a.raw | b.raw}; }
  friend Vec operator^(Vec a, Vec b) { return {a.raw ^ b.raw}; }
  friend Vec operator&(Vec a, T b) { return {a.raw & b}; }
  friend Vec operator|(Vec a, T b) { return {a.raw | b}; }
  friend Vec operator^(Vec a, T b) { return {a.raw ^ b}; }
  friend Vec operator~(Vec a) { return {~a.raw}; }
  friend Vec operator<<(Vec a, int bits) { return {a.raw << bits}; }
  friend Vec operator>>(Vec a, int bits) { return {a.raw >> bits}; }
  Vec& operator+=(Vec b) { return *this = *this + b; }
  Vec& operator-=(Vec b) { return *this = *this - b; }

  // Comparisons give masks: all bits of a lane set where the comparison holds.
  friend Vec operator==(Vec a, Vec b) { return {Raw(a.raw == b.raw)}; }
  friend Vec operator<(Vec a, Vec b) { return {Raw(a.raw < b.raw)}; }
  friend Vec operator>(Vec a, Vec b) { return {Raw(a.raw > b.raw)}; }
  friend Vec operator<=(Vec a, Vec b) { return {Raw(a.raw <= b.raw)}; }
  friend Vec operator>=(Vec a, Vec b) { return {Raw(a.raw >= b.raw)}; }
};

using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

namespace detail {

template <class V>
using Raw = typename V::Raw;

// The raw vector as the register type of the intrinsics.
template <class V>
auto Reg(V v) {
#if defined(ZELVC_SIMD_X86)
  if constexpr (V::kRawBytes == 32) {
    return __m256i(v.raw);
  } else {
    return __m128i(v.raw);
  }
#else
  return v.raw;
#endif
}

template <class V, class R>
V FromReg(R r) {
  return {Raw<V>(r)};
}

// Picks lanes of the pair (a, b) by index, as __builtin_shufflevector does, for index lists made at compile
// time. Index k >= lanes picks lane k - lanes of b.
template <class R, class Pick, std::size_t... I>
auto Shuffle(R a, R b, Pick pick, std::index_sequence<I...>) {
  return __builtin_shufflevector(a, b, pick(I)...);
}

template <class V, class Pick>
V Permute(V a, V b, Pick pick) {
  return {Shuffle(a.raw, b.raw, pick, std::make_index_sequence<V::kRawLanes>{})};
}

// f(a[i], b[i]) for every lane of the register, through arrays: the compilers' vectorizers make one
// instruction of a high product written this way, which no vector expression reaches. The loop stays rolled
// for the loop vectorizer: unrolled first, it was left to the straight-line one, which inside some callers
// gave up and multiplied lane by lane.
template <class V, class F>
V LaneWise(V a, V b, F f) {
  using T = typename V::Lane;
  T x[V::kRawLanes], y[V::kRawLanes], r[V::kRawLanes];
  std::memcpy(x, &a.raw, sizeof x);
  std::memcpy(y, &b.raw, sizeof y);
#pragma GCC unroll 1
  for (int i = 0; i < V::kRawLanes; ++i) r[i] = T(f(x[i], y[i]));
  V out;
  std::memcpy(&out.raw, r, sizeof r);
  return out;
}

// The lanes of the register converted to the narrower type U as the language converts them (keeping the
// low bits), in a register of R; the lanes beyond the converted ones are zero.
template <class R, class V>
R Narrow(V v) {
  using U = typename R::Lane;
  typedef U Converted __attribute__((vector_size(V::kRawLanes * sizeof(U))));
  const Converted c = __builtin_convertvector(v.raw, Converted);
  if constexpr (sizeof(Converted) == R::kRawBytes) {
    return {c};
  } else {
    const auto pick = [](std::size_t i) { return int(i < std::size_t(V::kRawLanes) ? i : V::kRawLanes); };
    return {Shuffle(c, Converted{}, pick, std::make_index_sequence<R::kRawLanes>{})};
  }
}

// SSE2 (and the portable form on it) has no byte shuffle.
#if defined(__SSE2__) && !defined(__SSSE3__)
inline constexpr bool kNoByteShuffle = true;
#else
inline constexpr bool kNoByteShuffle = false;
#endif

// The distinct distances pick(i) - i over lanes 0..N-1.
struct Distances {
  int count = 0;
  int distance[64] = {};
};

template <int N, class Pick>
constexpr Distances Offsets(Pick pick) {
  Distances d;
  for (int i = 0; i < N; ++i) {
    const int k = int(pick(std::size_t(i))) - i;
    bool seen = false;
    for (int j = 0; j < d.count; ++j) seen = seen || d.distance[j] == k;
    if (!seen) d.distance[d.count++] = k;
  }
  return d;
}

}  // namespace detail

// ---- Making, loading and storing ----

// 0 in every lane.
template <class V>
V Zero() {
  return {typename V::Raw{}};
}

// x in every lane.
template <class V>
V Splat(typename V::Lane x) {
  return {typename V::Raw{} + x};
}

// Lane i holds i.
template <class V>
V Iota() {
  using T = typename V::Lane;
  return [&]<std::size_t... I>(std::index_sequence<I...>) { return V{typename V::Raw{T(I)...}}; }
  (std::make_index_sequence<V::kRawLanes>{});
}

// Reads exactly N elements at any alignment; the lanes above N are zero.
template <int N, class T>
Vec<T, N> Load(const T* p) {
  using V = Vec<T, N>;
  if constexpr (V::kBytes >= 16) {
    V v;
    std::memcpy(&v.raw, p, V::kBytes);
    return v;
  } else {
#if defined(ZELVC_SIMD_X86)
    // The loads that zero the rest of the register: the general form below adds a move that clears it again.
    if constexpr (V::kBytes == 8) {
      return detail::FromReg<V>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    } else if constexpr (V::kBytes == 4) {
      int32_t bits;
      std::memcpy(&bits, p, 4);
      return detail::FromReg<V>(_mm_cvtsi32_si128(bits));
    }
#endif
    // Through an integer: a short copy into a vector would go by way of the stack.
    using Bits = std::conditional_t<
        V::kBytes == 8, uint64_t,
        std::conditional_t<V::kBytes == 4, uint32_t, std::conditional_t<V::kBytes == 2, uint16_t, uint8_t>>>;
    Bits bits;
    std::memcpy(&bits, p, V::kBytes);
    return {typename V::Raw(typename Vec<uint64_t, 2>::Raw{uint64_t(bits), 0})};
  }
}

// Writes exactly N elements at any alignment.
template <class T, int N>
void Store(T* p, Vec<T, N> v) {
  std::memcpy(p, &v.raw, Vec<T, N>::kBytes);
}

// Writes a whole register around the cache, to a register-aligned address.
template <class T, int N>
void StoreStreaming(T* p, Vec<T, N> v) {
  static_assert(Vec<T, N>::kBytes == kRegisterBytes);
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  _mm256_stream_si256(reinterpret_cast<__m256i*>(p), __m256i(v.raw));
#elif defined(ZELVC_SIMD_X86)
  _mm_stream_si128(reinterpret_cast<__m128i*>(p), __m128i(v.raw));
#else
  Store(p, v);
#endif
}

// Lanes 0..N/2-1 of v written to low and lanes N/2..N-1 to high, each exactly and at any alignment: two rows
// held in one vector. A 16-byte vector's upper half goes straight from the register, not shifted down first.
template <class T, int N>
void StoreHalves(T* low, T* high, Vec<T, N> v) {
#if defined(ZELVC_SIMD_X86)
  if constexpr (Vec<T, N>::kBytes == 16) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(low), detail::Reg(v));
    _mm_storeh_pi(reinterpret_cast<__m64*>(high), _mm_castsi128_ps(detail::Reg(v)));
    return;
  }
#endif
  constexpr int half = Vec<T, N>::kBytes / 2;
  if constexpr (half <= 8) {
    // Each half as one lane of its width: compilers move a lane out of a register in one step, where the
    // general UpperHalf of a short vector is built lane by lane.
    using Half =
        std::conditional_t<half == 8, uint64_t,
                           std::conditional_t<half == 4, uint32_t, std::conditional_t<half == 2, uint16_t, uint8_t>>>;
    const auto halves = BitCast<Half>(v);
    const Half first = halves[0], second = halves[1];
    std::memcpy(low, &first, half);
    std::memcpy(high, &second, half);
  } else {
    Store(low, LowerHalf(v));
    Store(high, UpperHalf(v));
  }
}

// Orders streaming stores before what follows.
inline void FenceStreamingStores() {
#if defined(ZELVC_SIMD_X86)
  _mm_sfence();
#endif
}

// Asks for the line at p without keeping it in the nearer caches.
inline void PrefetchOnce(const void* p) { __builtin_prefetch(p, 0, 0); }

// Reinterprets the bits of a vector as lanes of another type.
template <class U, class T, int N>
Vec<U, N* int(sizeof(T)) / int(sizeof(U))> BitCast(Vec<T, N> v) {
  return {typename Vec<U, N* int(sizeof(T)) / int(sizeof(U))>::Raw(v.raw)};
}

// ---- Lane-wise arithmetic ----

namespace detail {
// SSE2 has no unsigned 16-bit minimum or maximum. There min(a, b) is a minus the saturated a - b, one
// psubusw; the portable form moves the lanes to the signed range, where the comparison is one instruction.
#if defined(__SSE2__) && !defined(__SSE4_1__)
inline constexpr bool kNoUnsignedWordMin = true;
#else
inline constexpr bool kNoUnsignedWordMin = false;
#endif
}  // namespace detail

// The smaller of a and b, lane by lane.
template <class V>
V Min(V a, V b) {
  if constexpr (detail::kNoUnsignedWordMin && std::is_same_v<typename V::Lane, uint16_t>) {
#if defined(ZELVC_SIMD_X86)
    return a - detail::FromReg<V>(_mm_subs_epu16(detail::Reg(a), detail::Reg(b)));
#else
    using S = typename Vec<int16_t, V::kN>::Raw;
    const S x = S(a.raw ^ 0x8000), y = S(b.raw ^ 0x8000);
    return {typename V::Raw(x < y ? x : y) ^ 0x8000};
#endif
  } else {
    return {a.raw < b.raw ? a.raw : b.raw};
  }
}

// The larger of a and b, lane by lane.
template <class V>
V Max(V a, V b) {
  if constexpr (detail::kNoUnsignedWordMin && std::is_same_v<typename V::Lane, uint16_t>) {
#if defined(ZELVC_SIMD_X86)
    return b + detail::FromReg<V>(_mm_subs_epu16(detail::Reg(a), detail::Reg(b)));
#else
    using S = typename Vec<int16_t, V::kN>::Raw;
    const S x = S(a.raw ^ 0x8000), y = S(b.raw ^ 0x8000);
    return {typename V::Raw(x > y ? x : y) ^ 0x8000};
#endif
  } else {
    return {a.raw > b.raw ? a.raw : b.raw};
  }
}

// v limited to low..high, lane by lane.
template <class V>
V Clamp(V v, V low, V high) {
  return Min(Max(v, low), high);
}

// |v|, lane by lane; the lowest value of a signed type stays as it is.
template <class V>
V Abs(V v) {
  return {v.raw < 0 ? -v.raw : v.raw};
}

// mask ? a : b, lane by lane; mask lanes are all ones or all zeros. One byte blend where the target has it.
template <class V>
V Select(V mask, V a, V b) {
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (V::kRawBytes == 32)
    return detail::FromReg<V>(_mm256_blendv_epi8(detail::Reg(b), detail::Reg(a), detail::Reg(mask)));
  else
    return detail::FromReg<V>(_mm_blendv_epi8(detail::Reg(b), detail::Reg(a), detail::Reg(mask)));
#else
  return (mask & a) | (~mask & b);
#endif
}

// (a + b + 1) >> 1 without overflow, for unsigned 8- and 16-bit lanes.
template <class T, int N>
Vec<T, N> AverageUp(Vec<T, N> a, Vec<T, N> b) {
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>);
#if defined(ZELVC_SIMD_X86)
  using V = Vec<T, N>;
  if constexpr (V::kRawBytes == 32) {
    if constexpr (sizeof(T) == 1)
      return detail::FromReg<V>(_mm256_avg_epu8(detail::Reg(a), detail::Reg(b)));
    else
      return detail::FromReg<V>(_mm256_avg_epu16(detail::Reg(a), detail::Reg(b)));
  } else {
    if constexpr (sizeof(T) == 1)
      return detail::FromReg<V>(_mm_avg_epu8(detail::Reg(a), detail::Reg(b)));
    else
      return detail::FromReg<V>(_mm_avg_epu16(detail::Reg(a), detail::Reg(b)));
  }
#else
  return (a | b) - ((a ^ b) >> 1);
#endif
}

// (a + b) >> 1 without overflow, for unsigned 8- and 16-bit lanes.
template <class T, int N>
Vec<T, N> AverageDown(Vec<T, N> a, Vec<T, N> b) {
  return AverageUp(a, b) - ((a ^ b) & T(1));
}

// Sums and differences clamped to the lane type's range, for 8- and 16-bit lanes.
template <class T, int N>
Vec<T, N> AddSaturated(Vec<T, N> a, Vec<T, N> b) {
  using V = Vec<T, N>;
  static_assert(sizeof(T) <= 2);
#if defined(ZELVC_SIMD_X86)
  const auto x = detail::Reg(a), y = detail::Reg(b);
  if constexpr (V::kRawBytes == 32) {
    if constexpr (std::is_same_v<T, uint8_t>) return detail::FromReg<V>(_mm256_adds_epu8(x, y));
    if constexpr (std::is_same_v<T, int8_t>) return detail::FromReg<V>(_mm256_adds_epi8(x, y));
    if constexpr (std::is_same_v<T, uint16_t>) return detail::FromReg<V>(_mm256_adds_epu16(x, y));
    if constexpr (std::is_same_v<T, int16_t>) return detail::FromReg<V>(_mm256_adds_epi16(x, y));
  } else {
    if constexpr (std::is_same_v<T, uint8_t>) return detail::FromReg<V>(_mm_adds_epu8(x, y));
    if constexpr (std::is_same_v<T, int8_t>) return detail::FromReg<V>(_mm_adds_epi8(x, y));
    if constexpr (std::is_same_v<T, uint16_t>) return detail::FromReg<V>(_mm_adds_epu16(x, y));
    if constexpr (std::is_same_v<T, int16_t>) return detail::FromReg<V>(_mm_adds_epi16(x, y));
  }
#else
  if constexpr (std::is_unsigned_v<T>) {
    return a + Min(b, ~a);
  } else if constexpr (sizeof(T) == 2) {
    // a clamped to the range in which a + b stays in range (a lane minimum exists for 16 bits everywhere).
    constexpr T low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
    return Clamp(a, Splat<V>(low) - Min(b, Zero<V>()), Splat<V>(high) - Max(b, Zero<V>())) + b;
  } else {
    const V sum = a + b;
    const V overflow = ((a ^ sum) & (b ^ sum)) < Zero<V>();
    const V limit = (a >> (8 * int(sizeof(T)) - 1)) ^ Splat<V>(std::numeric_limits<T>::max());
    return Select(overflow, limit, sum);
  }
#endif
}

template <class T, int N>
Vec<T, N> SubSaturated(Vec<T, N> a, Vec<T, N> b) {
  using V = Vec<T, N>;
  static_assert(sizeof(T) <= 2);
#if defined(ZELVC_SIMD_X86)
  const auto x = detail::Reg(a), y = detail::Reg(b);
  if constexpr (V::kRawBytes == 32) {
    if constexpr (std::is_same_v<T, uint8_t>) return detail::FromReg<V>(_mm256_subs_epu8(x, y));
    if constexpr (std::is_same_v<T, int8_t>) return detail::FromReg<V>(_mm256_subs_epi8(x, y));
    if constexpr (std::is_same_v<T, uint16_t>) return detail::FromReg<V>(_mm256_subs_epu16(x, y));
    if constexpr (std::is_same_v<T, int16_t>) return detail::FromReg<V>(_mm256_subs_epi16(x, y));
  } else {
    if constexpr (std::is_same_v<T, uint8_t>) return detail::FromReg<V>(_mm_subs_epu8(x, y));
    if constexpr (std::is_same_v<T, int8_t>) return detail::FromReg<V>(_mm_subs_epi8(x, y));
    if constexpr (std::is_same_v<T, uint16_t>) return detail::FromReg<V>(_mm_subs_epu16(x, y));
    if constexpr (std::is_same_v<T, int16_t>) return detail::FromReg<V>(_mm_subs_epi16(x, y));
  }
#else
  if constexpr (std::is_unsigned_v<T>) {
    return a - Min(a, b);
  } else {
    const V difference = a - b;
    const V overflow = ((a ^ b) & (a ^ difference)) < Zero<V>();
    const V limit = (a >> (8 * int(sizeof(T)) - 1)) ^ Splat<V>(std::numeric_limits<T>::max());
    return Select(overflow, limit, difference);
  }
#endif
}

// Whether AddSaturated and SubSaturated of 16-bit lanes are one instruction each on this target. Where they are
// not (the generic forms take several operations), kernels may prefer plain sums where no value can
// overflow, which give the same lanes.
#if defined(ZELVC_SIMD_X86)
inline constexpr bool kSaturatingAdd16 = true;
#else
inline constexpr bool kSaturatingAdd16 = false;
#endif

// a with the sign of b, lane by lane: a where b > 0, -a (wrapping) where b < 0, 0 where b is 0; for signed 8-,
// 16- and 32-bit lanes. One instruction on avx2 (see kSignInstruction), where the generic form takes five.
template <class T, int N>
Vec<T, N> ApplySign(Vec<T, N> a, Vec<T, N> b) {
  static_assert(std::is_signed_v<T> && sizeof(T) <= 4);
  using V = Vec<T, N>;
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  const auto x = detail::Reg(a), y = detail::Reg(b);
  if constexpr (V::kRawBytes == 32) {
    if constexpr (sizeof(T) == 1) return detail::FromReg<V>(_mm256_sign_epi8(x, y));
    if constexpr (sizeof(T) == 2) return detail::FromReg<V>(_mm256_sign_epi16(x, y));
    if constexpr (sizeof(T) == 4) return detail::FromReg<V>(_mm256_sign_epi32(x, y));
  } else {
    if constexpr (sizeof(T) == 1) return detail::FromReg<V>(_mm_sign_epi8(x, y));
    if constexpr (sizeof(T) == 2) return detail::FromReg<V>(_mm_sign_epi16(x, y));
    if constexpr (sizeof(T) == 4) return detail::FromReg<V>(_mm_sign_epi32(x, y));
  }
#else
  const V sign = b >> (8 * int(sizeof(T)) - 1), kept = a & ~(b == Zero<V>());
  return (kept ^ sign) - sign;
#endif
}

// Whether ApplySign is one instruction on this target (where it is not, see ApplySignOfNonzero).
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
inline constexpr bool kSignInstruction = true;
#else
inline constexpr bool kSignInstruction = false;
#endif

// a with the sign of b, for an a that is 0 wherever b is (a size measured from b, say): ApplySign where that is
// one instruction, elsewhere (a ^ s) - s with s all ones where b is negative, two operations fewer than its
// general form. Negation wraps.
template <class T, int N>
Vec<T, N> ApplySignOfNonzero(Vec<T, N> a, Vec<T, N> b) {
  static_assert(std::is_signed_v<T>);
  if constexpr (kSignInstruction) {
    return ApplySign(a, b);
  } else {
    const auto negative = b >> (8 * int(sizeof(T)) - 1);
    return (a ^ negative) - negative;
  }
}

// |a - b| for unsigned lanes, without overflow.
template <class T, int N>
Vec<T, N> AbsDiff(Vec<T, N> a, Vec<T, N> b) {
  static_assert(std::is_unsigned_v<T>);
#if defined(ZELVC_SIMD_X86)
  return SubSaturated(a, b) | SubSaturated(b, a);
#else
  return Max(a, b) - Min(a, b);
#endif
}

// The high 16 bits of the 32-bit products of signed 16-bit lanes.
template <int N>
Vec<int16_t, N> MulHigh(Vec<int16_t, N> a, Vec<int16_t, N> b) {
#if defined(ZELVC_SIMD_X86)
  using V = Vec<int16_t, N>;
  if constexpr (V::kRawBytes == 32)
    return detail::FromReg<V>(_mm256_mulhi_epi16(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<V>(_mm_mulhi_epi16(detail::Reg(a), detail::Reg(b)));
#else
  return detail::LaneWise(a, b, [](int32_t x, int32_t y) { return (x * y) >> 16; });
#endif
}

// The high 16 bits of the 32-bit products of unsigned 16-bit lanes.
template <int N>
Vec<uint16_t, N> MulHigh(Vec<uint16_t, N> a, Vec<uint16_t, N> b) {
#if defined(ZELVC_SIMD_X86)
  using V = Vec<uint16_t, N>;
  if constexpr (V::kRawBytes == 32)
    return detail::FromReg<V>(_mm256_mulhi_epu16(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<V>(_mm_mulhi_epu16(detail::Reg(a), detail::Reg(b)));
#else
  return detail::LaneWise(a, b, [](uint32_t x, uint32_t y) { return (x * y) >> 16; });
#endif
}

// (x + 2^(K - 1)) >> K of signed 16-bit lanes, for K in 2..15, exact for every x (the sum never wraps). One
// rounding multiply where the target has it: (x 2^(15 - K) + 2^14) >> 15 is the same value.
template <int K, int N>
Vec<int16_t, N> RoundingShiftRight(Vec<int16_t, N> x) {
  static_assert(K >= 2 && K <= 15);
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  using V = Vec<int16_t, N>;
  if constexpr (V::kRawBytes == 32)
    return detail::FromReg<V>(_mm256_mulhrs_epi16(detail::Reg(x), _mm256_set1_epi16(int16_t(1 << (15 - K)))));
  else
    return detail::FromReg<V>(_mm_mulhrs_epi16(detail::Reg(x), _mm_set1_epi16(int16_t(1 << (15 - K)))));
#else
  return ((x >> 1) + int16_t(1 << (K - 2))) >> (K - 1);
#endif
}

// (x + 2^(k - 1)) >> k of signed 16-bit lanes, for a count k in 1..15 known only at run time; exact where the
// sum stays within 16 bits (avx2: for every x, by one rounding multiply with 2^(15 - k)).
template <int N>
Vec<int16_t, N> RoundingShiftRight(Vec<int16_t, N> x, int k) {
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  using V = Vec<int16_t, N>;
  if constexpr (V::kRawBytes == 32)
    return detail::FromReg<V>(_mm256_mulhrs_epi16(detail::Reg(x), _mm256_set1_epi16(int16_t(1 << (15 - k)))));
  else
    return detail::FromReg<V>(_mm_mulhrs_epi16(detail::Reg(x), _mm_set1_epi16(int16_t(1 << (15 - k)))));
#else
  return (x + int16_t(1 << (k - 1))) >> k;
#endif
}

// x / 2^n of signed lanes, truncated toward zero as C's division is, for n in 0..bits - 1: an arithmetic shift
// after adding 2^n - 1 to the negative lanes.
template <class T, int N>
Vec<T, N> DivideByPowerOfTwo(Vec<T, N> x, int n) {
  static_assert(std::is_signed_v<T>);
  constexpr int bits = 8 * int(sizeof(T));
  return (x + ((x >> (bits - 1)) & T((std::uint64_t(1) << n) - 1))) >> n;
}

// Whether MulAddPairs is one instruction on this target, as on every x86 one. Its generic form takes several
// operations, where kernels may prefer the two products it sums.
#if defined(ZELVC_SIMD_X86)
inline constexpr bool kPairMultiplyAdd = true;
#else
inline constexpr bool kPairMultiplyAdd = false;
#endif

// Pairs of signed 16-bit products summed into 32-bit lanes: lane i is a[2i] b[2i] + a[2i+1] b[2i+1].
template <int N>
Vec<int32_t, N / 2> MulAddPairs(Vec<int16_t, N> a, Vec<int16_t, N> b) {
#if defined(ZELVC_SIMD_X86)
  using R = Vec<int32_t, N / 2>;
  if constexpr (Vec<int16_t, N>::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_madd_epi16(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<R>(_mm_madd_epi16(detail::Reg(a), detail::Reg(b)));
#else
  // The 32-bit products from their low and high halves, one 16-bit multiply each for all lanes, then the
  // products of neighbouring lanes added. Whole registers, so that the shuffles are the plain unpacks.
  using W = Vec<int16_t, Vec<int16_t, N>::kRawLanes>;
  using P = Vec<int32_t, W::kN / 2>;
  const W x{a.raw}, y{b.raw}, low = x * y, high = MulHigh(x, y);
  const P first = BitCast<int32_t>(InterleaveLower(low, high)), second = BitCast<int32_t>(InterleaveUpper(low, high));
  const auto odd = [](std::size_t i) { return int(2 * i + 1); };
  return {(ConcatEven(first, second) + detail::Permute(first, second, odd)).raw};
#endif
}

// The squares of neighbouring lanes summed into 32-bit lanes, lane i v[2i]^2 + v[2i+1]^2, for lanes in
// -255..255 (8-bit samples and their differences). The same values as MulAddPairs(v, v); without a pair
// multiply, each square fits an unsigned 16-bit lane, which spares the generic form two 32-bit multiplies.
template <int N>
Vec<int32_t, N / 2> SquarePairs(Vec<int16_t, N> v) {
#if defined(ZELVC_SIMD_X86)
  return MulAddPairs(v, v);
#else
  const auto squares = BitCast<uint32_t>(BitCast<uint16_t>(v * v));
  return BitCast<int32_t>((squares & 0xFFFFu) + (squares >> 16));
#endif
}

// Pairs of products of unsigned by signed bytes, summed into signed 16-bit lanes with saturation: lane i is
// a[2i] b[2i] + a[2i+1] b[2i+1].
template <int N>
Vec<int16_t, N / 2> MulAddBytePairs(Vec<uint8_t, N> a, Vec<int8_t, N> b) {
  using R = Vec<int16_t, N / 2>;
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (Vec<uint8_t, N>::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_maddubs_epi16(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<R>(_mm_maddubs_epi16(detail::Reg(a), detail::Reg(b)));
#else
  // Each product fits 16 bits; only their sum can leave the range.
  const auto words = BitCast<int16_t>(a), weights = BitCast<int16_t>(b);
  const R even = BitCast<int16_t>(BitCast<uint16_t>(words) & uint16_t(0xFF)) * ((weights << 8) >> 8);
  const R odd = BitCast<int16_t>(BitCast<uint16_t>(words) >> 8) * (weights >> 8);
  return AddSaturated(even, odd);
#endif
}

// Whether MulAddBytePairs is one instruction on this target. Where it is not, its generic form takes six
// operations, and kernels may prefer widened samples, which give the same sums where none saturates.
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
inline constexpr bool kByteMultiplyAdd = true;
#else
inline constexpr bool kByteMultiplyAdd = false;
#endif

// The lanes of v clamped to low..high, a NaN lane giving 0.
template <int N>
Vec<double, N> ClampOrZero(Vec<double, N> v, double low, double high) {
  using Raw = typename Vec<double, N>::Raw;
  const Raw lo = Raw{} + low, hi = Raw{} + high;
  const Raw clamped = v.raw < lo ? lo : v.raw > hi ? hi : v.raw;
  return {v.raw == v.raw ? clamped : Raw{}};
}

// ---- Widening and narrowing ----

// The N lanes widened to twice their width, zero- or sign-extended by the lane type.
template <class W, class T, int N>
Vec<W, N> Widen(Vec<T, N> v) {
  static_assert(sizeof(W) == 2 * sizeof(T) && std::is_integral_v<W> && std::is_integral_v<T>);
  using R = Vec<W, N>;
#if defined(ZELVC_SIMD_X86)
  if constexpr (R::kRawBytes == 32) {
    const __m128i x = __m128i(v.raw);
    if constexpr (std::is_same_v<T, uint8_t>) return detail::FromReg<R>(_mm256_cvtepu8_epi16(x));
    if constexpr (std::is_same_v<T, int8_t>) return detail::FromReg<R>(_mm256_cvtepi8_epi16(x));
    if constexpr (std::is_same_v<T, uint16_t>) return detail::FromReg<R>(_mm256_cvtepu16_epi32(x));
    if constexpr (std::is_same_v<T, int16_t>) return detail::FromReg<R>(_mm256_cvtepi16_epi32(x));
    if constexpr (std::is_same_v<T, uint32_t>) return detail::FromReg<R>(_mm256_cvtepu32_epi64(x));
    if constexpr (std::is_same_v<T, int32_t>) return detail::FromReg<R>(_mm256_cvtepi32_epi64(x));
  } else {
    const __m128i x = detail::Reg(v);
    const __m128i high = std::is_signed_v<T> ? __m128i(v.raw < 0) : __m128i{};
    if constexpr (sizeof(T) == 1) return detail::FromReg<R>(_mm_unpacklo_epi8(x, high));
    if constexpr (sizeof(T) == 2) return detail::FromReg<R>(_mm_unpacklo_epi16(x, high));
    if constexpr (sizeof(T) == 4) return detail::FromReg<R>(_mm_unpacklo_epi32(x, high));
  }
#else
  const typename Vec<T, N>::Raw high =
      std::is_signed_v<T> ? typename Vec<T, N>::Raw(v.raw < 0) : typename Vec<T, N>::Raw{};
  // Interleaving each lane with its extension gives the wide lanes in little-endian order.
  constexpr int lanes = Vec<T, N>::kRawLanes;
  const auto pick = [](std::size_t i) { return int(i % 2 ? lanes + i / 2 : i / 2); };
  return {typename R::Raw(detail::Shuffle(v.raw, high, pick, std::make_index_sequence<lanes>{}))};
#endif
}

// The lanes of v (32-bit integers or floats) as doubles, exactly; N doubles fill at most a register.
template <class T, int N>
Vec<double, N> ToDouble(Vec<T, N> v) {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>);
  using R = Vec<double, N>;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return R{__builtin_convertvector(__builtin_shufflevector(v.raw, v.raw, int(I)...), typename R::Raw)};
  }
  (std::make_index_sequence<N>{});
}

// Lanes N/2.. of v, as a vector of N/2 lanes.
template <class T, int N>
Vec<T, N / 2> UpperHalf(Vec<T, N> v) {
  using R = Vec<T, N / 2>;
#if defined(ZELVC_SIMD_X86)
  if constexpr (Vec<T, N>::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_extracti128_si256(detail::Reg(v), 1));
  else {
    constexpr int half = Vec<T, N>::kBytes / 2;
    return detail::FromReg<R>(_mm_srli_si128(detail::Reg(v), half));
  }
#else
  constexpr int lanes = Vec<T, N>::kRawLanes;
  const auto pick = [](std::size_t i) { return int(i + N / 2 < std::size_t(lanes) ? i + N / 2 : lanes); };
  return {typename R::Raw(
      detail::Shuffle(v.raw, typename Vec<T, N>::Raw{}, pick, std::make_index_sequence<R::kRawLanes>{}))};
#endif
}

// Lanes 0..N/2-1 of v, as a vector of N/2 lanes.
template <class T, int N>
Vec<T, N / 2> LowerHalf(Vec<T, N> v) {
  using R = Vec<T, N / 2>;
  if constexpr (R::kRawBytes == Vec<T, N>::kRawBytes) {
    return {v.raw};
  } else {
#if defined(ZELVC_SIMD_X86)
    return detail::FromReg<R>(_mm256_castsi256_si128(detail::Reg(v)));
#else
    return {typename R::Raw(detail::Shuffle(
        v.raw, v.raw, [](std::size_t i) { return int(i); }, std::make_index_sequence<R::kRawLanes>{}))};
#endif
  }
}

// The lanes of low followed by those of high.
template <class T, int N>
Vec<T, 2 * N> Combine(Vec<T, N> low, Vec<T, N> high) {
  using R = Vec<T, 2 * N>;
#if defined(ZELVC_SIMD_X86)
  if constexpr (R::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_inserti128_si256(_mm256_castsi128_si256(detail::Reg(low)), detail::Reg(high), 1));
#endif
  if constexpr (Vec<T, N>::kBytes <= 8) {
    // Each half as one lane of its width, interleaved: one unpack, where compilers would move narrow lanes
    // one by one.
    using Piece = std::conditional_t<Vec<T, N>::kBytes == 8, uint64_t,
                                     std::conditional_t<Vec<T, N>::kBytes == 4, uint32_t,
                                                        std::conditional_t<Vec<T, N>::kBytes == 2, uint16_t, uint8_t>>>;
    typedef Piece Pieces __attribute__((vector_size(R::kRawBytes)));
    constexpr int lanes = R::kRawBytes / int(sizeof(Piece));
    const auto pick = [](std::size_t i) { return int(i % 2 ? lanes + i / 2 : i / 2); };
    return {
        typename R::Raw(detail::Shuffle(Pieces(low.raw), Pieces(high.raw), pick, std::make_index_sequence<lanes>{}))};
  } else {
    constexpr int lanes = Vec<T, N>::kRawLanes;
    const auto pick = [](std::size_t i) { return int(i < std::size_t(N) ? i : i - N + lanes); };
    return {typename R::Raw(detail::Shuffle(low.raw, high.raw, pick, std::make_index_sequence<R::kRawLanes>{}))};
  }
}

// Combine(v, zero): v in the lower half of a vector twice as wide. One move, or none after a load, where both fit
// one 16-byte register; the general Combine inserts the zero half as a lane.
template <class T, int N>
Vec<T, 2 * N> CombineWithZero(Vec<T, N> v) {
#if defined(ZELVC_SIMD_X86)
  if constexpr (Vec<T, N>::kBytes == 8) return detail::FromReg<Vec<T, 2 * N>>(_mm_move_epi64(detail::Reg(v)));
#endif
  return Combine(v, Zero<Vec<T, N>>());
}

// The K bytes (4 or 8) at `low` repeated to fill the first 16-byte block and the K bytes at `high` the second:
// short rows, or a group's values, a 32-byte vector, each in a block of its own, so that per-block shuffles and
// packs keep them apart. Reads exactly K bytes at each address, at any alignment; for targets whose registers
// hold 32 bytes. With AVX2 two broadcasting loads and a blend, where putting a loaded row into the upper block
// would take a lane-crossing insert.
template <int K, class T>
Vec<T, 32 / sizeof(T)> LoadRepeatedInBlocks(const T* low, const T* high) {
  static_assert(K == 4 || K == 8);
  using Word = std::conditional_t<K == 8, std::uint64_t, std::uint32_t>;
  Word a, b;
  std::memcpy(&a, low, K);
  std::memcpy(&b, high, K);
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  const auto repeated = [](Word w) {
    if constexpr (K == 8)
      return _mm256_set1_epi64x(std::int64_t(w));
    else
      return _mm256_set1_epi32(std::int32_t(w));
  };
  return detail::FromReg<Vec<T, 32 / sizeof(T)>>(_mm256_blend_epi32(repeated(a), repeated(b), 0xF0));
#else
  using Q = Vec<Word, 16 / K>;
  return BitCast<T>(Combine(Splat<Q>(a), Splat<Q>(b)));
#endif
}

// The lanes of v (at most 16 bytes) in each 16-byte block of a 32-byte vector, repeated to fill the block;
// for targets whose registers hold 32 bytes. With AVX2 one broadcast, which takes a load as its operand,
// where the repeat written as a shuffle went through a lane-crossing permute.
template <class T, int N>
Vec<T, 32 / sizeof(T)> InEachBlock(Vec<T, N> v) {
  using R = Vec<T, 32 / sizeof(T)>;
  constexpr int kBytes = Vec<T, N>::kBytes;
  static_assert(kBytes <= 16);
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  const __m128i x = detail::Reg(v);
  if constexpr (kBytes == 16) return detail::FromReg<R>(_mm256_broadcastsi128_si256(x));
  if constexpr (kBytes == 8) return detail::FromReg<R>(_mm256_broadcastq_epi64(x));
  if constexpr (kBytes == 4) return detail::FromReg<R>(_mm256_broadcastd_epi32(x));
  if constexpr (kBytes == 2) return detail::FromReg<R>(_mm256_broadcastw_epi16(x));
  if constexpr (kBytes == 1) return detail::FromReg<R>(_mm256_broadcastb_epi8(x));
#else
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return R{typename R::Raw(__builtin_shufflevector(v.raw, v.raw, int(I % N)...))};
  }
  (std::make_index_sequence<R::kRawLanes>{});
#endif
}

// The low half of each lane: wrapping narrowing to the half-width type U.
template <class U, class T, int N>
Vec<U, N> Truncate(Vec<T, N> v) {
  static_assert(2 * sizeof(U) == sizeof(T));
  using R = Vec<U, N>;
#if defined(ZELVC_SIMD_X86) && !defined(__AVX2__)
  // SSE2 has no byte shuffle: the low halves are made to fit, so that a saturating pack keeps them.
  if constexpr (sizeof(T) == 2) {
    const auto x = detail::Reg(BitCast<uint16_t>(v) & uint16_t(0xFF));
    return detail::FromReg<R>(_mm_packus_epi16(x, x));
  } else if constexpr (sizeof(T) == 4) {
    const auto x = detail::Reg(BitCast<int32_t>(v) << 16 >> 16);
    return detail::FromReg<R>(_mm_packs_epi32(x, x));
  }
#elif !defined(ZELVC_SIMD_X86)
  return detail::Narrow<R>(v);
#endif
  const auto halves = BitCast<U>(v);
  constexpr int lanes = decltype(halves)::kRawLanes;
  const auto pick = [](std::size_t i) { return int(2 * i % lanes); };
  return {typename R::Raw(detail::Shuffle(halves.raw, halves.raw, pick, std::make_index_sequence<R::kRawLanes>{}))};
}

// The low half of each lane of a, then of b: wrapping narrowing of two vectors into one of twice the lanes.
template <class U, class T, int N>
Vec<U, 2 * N> Truncate(Vec<T, N> a, Vec<T, N> b) {
  static_assert(2 * sizeof(U) == sizeof(T) && sizeof(T) == 4);
  using R = Vec<U, 2 * N>;
  static_assert(R::kBytes >= 16 && R::kRawBytes == Vec<T, N>::kRawBytes);
#if defined(ZELVC_SIMD_X86)
  // Each low half sign-extended, so that the signed saturating pack keeps it.
  const auto x = detail::Reg(BitCast<int32_t>(a) << 16 >> 16), y = detail::Reg(BitCast<int32_t>(b) << 16 >> 16);
  if constexpr (R::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_permute4x64_epi64(_mm256_packs_epi32(x, y), 0xD8));
  else
    return detail::FromReg<R>(_mm_packs_epi32(x, y));
#else
  return Combine(Truncate<U>(a), Truncate<U>(b));
#endif
}

// The lanes of v truncated toward zero to 32-bit integers; each must lie in the 32-bit range.
template <int N>
Vec<int32_t, N> TruncateToInt32(Vec<double, N> v) {
  using R = Vec<int32_t, N>;
  typedef int32_t Exact __attribute__((vector_size(N * 4)));
  const Exact t = __builtin_convertvector(v.raw, Exact);
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return R{__builtin_shufflevector(t, Exact{}, int(I < std::size_t(N) ? I : N)...)};
  }
  (std::make_index_sequence<R::kRawLanes>{});
}

// Signed 16-bit lanes clamped to 0..255, as bytes.
template <int N>
Vec<uint8_t, N> ClampToBytes(Vec<int16_t, N> v) {
  using R = Vec<uint8_t, N>;
#if defined(ZELVC_SIMD_X86)
  if constexpr (Vec<int16_t, N>::kRawBytes == 32) {
    const __m256i x = detail::Reg(v);
    return detail::FromReg<R>(_mm_packus_epi16(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1)));
  } else {
    return detail::FromReg<R>(_mm_packus_epi16(detail::Reg(v), detail::Reg(v)));
  }
#else
  using V = Vec<int16_t, N>;
  return detail::Narrow<R>(Clamp(v, Zero<V>(), Splat<V>(255)));
#endif
}

// Signed 16-bit lanes clamped to 0..255 as bytes: within each 16-byte block, the block of a, then the block of
// b. It undoes InterleaveLowerPerBlock and InterleaveUpperPerBlock of bytes, given the lower interleave as a.
// Up to 16 bytes, the lanes of a, then of b.
template <int N>
Vec<uint8_t, 2 * N> ClampToBytesPerBlock(Vec<int16_t, N> a, Vec<int16_t, N> b) {
  using R = Vec<uint8_t, 2 * N>;
  if constexpr (Vec<int16_t, N>::kBytes < 16) {
    return ClampToBytes(Combine(a, b));
  } else {
#if defined(ZELVC_SIMD_X86)
    if constexpr (R::kRawBytes == 32)
      return detail::FromReg<R>(_mm256_packus_epi16(detail::Reg(a), detail::Reg(b)));
    else
      return detail::FromReg<R>(_mm_packus_epi16(detail::Reg(a), detail::Reg(b)));
#else
    using V = Vec<int16_t, N>;
    const auto x = BitCast<uint8_t>(Clamp(a, Zero<V>(), Splat<V>(255)));
    const auto y = BitCast<uint8_t>(Clamp(b, Zero<V>(), Splat<V>(255)));
    constexpr int lanes = R::kRawLanes;
    // Lane i: block i / 16, byte i % 16 of it; the first eight from a's words, the rest from b's.
    const auto pick = [](std::size_t i) {
      const int start = int(i) / 16 * 16, j = int(i) % 16;
      return start + 2 * (j % 8) + (j < 8 ? 0 : lanes);
    };
    return {typename R::Raw(detail::Shuffle(x.raw, y.raw, pick, std::make_index_sequence<lanes>{}))};
#endif
  }
}

// Signed 32-bit lanes clamped to 0..65535, as unsigned 16-bit lanes.
template <int N>
Vec<uint16_t, N> ClampToUint16(Vec<int32_t, N> v) {
  using R = Vec<uint16_t, N>;
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (Vec<int32_t, N>::kRawBytes == 32) {
    const __m256i x = detail::Reg(v);
    return detail::FromReg<R>(_mm_packus_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1)));
  } else {
    return detail::FromReg<R>(_mm_packus_epi32(detail::Reg(v), detail::Reg(v)));
  }
#elif defined(ZELVC_SIMD_X86)
  // Negative lanes to 0, then signed saturation of v - 32768, moved back: the unsigned clamp.
  const __m128i x = detail::Reg(v);
  const __m128i positive = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_setzero_si128()));
  const __m128i biased = _mm_sub_epi32(positive, _mm_set1_epi32(32768));
  return detail::FromReg<R>(_mm_xor_si128(_mm_packs_epi32(biased, biased), _mm_set1_epi16(-32768)));
#else
  using V = Vec<int32_t, N>;
  return detail::Narrow<R>(Clamp(v, Zero<V>(), Splat<V>(65535)));
#endif
}

// Signed 32-bit lanes clamped to 0..max, as unsigned 16-bit lanes; max lanes lie in 0..65535, v lanes in
// -2^31 + 32768..2^31 - 1.
template <int N>
Vec<uint16_t, N> ClampToUint16(Vec<int32_t, N> v, Vec<int32_t, N> max) {
#if defined(ZELVC_SIMD_X86) && !defined(__SSE4_1__)
  // Without a 32-bit minimum or an unsigned pack: moved down by 32768, the signed pack clamps to 0..65535 and
  // a signed 16-bit minimum to max, in four instructions where the general form takes ten.
  const auto low = SaturateToInt16(v - 32768), top = SaturateToInt16(max - 32768);
  return BitCast<uint16_t>(Min(low, top) ^ int16_t(-32768));
#elif defined(ZELVC_SIMD_X86)
  return ClampToUint16(Min(v, max));
#else
  // max lies in 0..65535 already: two bounds, not the three of clamping to max and then to 0..65535.
  return Truncate<uint16_t>(Clamp(v, Zero<Vec<int32_t, N>>(), max));
#endif
}

// Signed 32-bit lanes known to lie in 0..65535, as unsigned 16-bit lanes: one unsigned pack where the target
// has it, else a signed pack of v - 32768 moved back.
template <int N>
Vec<uint16_t, N> NarrowToUint16(Vec<int32_t, N> v) {
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  return ClampToUint16(v);
#elif defined(ZELVC_SIMD_X86)
  using R = Vec<uint16_t, N>;
  const __m128i biased = _mm_sub_epi32(detail::Reg(v), _mm_set1_epi32(32768));
  return detail::FromReg<R>(_mm_xor_si128(_mm_packs_epi32(biased, biased), _mm_set1_epi16(-32768)));
#else
  return Truncate<uint16_t>(v);
#endif
}

// Signed 32-bit lanes clamped to the signed 16-bit range.
template <int N>
Vec<int16_t, N> SaturateToInt16(Vec<int32_t, N> v) {
#if defined(ZELVC_SIMD_X86)
  using R = Vec<int16_t, N>;
  if constexpr (Vec<int32_t, N>::kRawBytes == 32) {
    const __m256i x = detail::Reg(v);
    return detail::FromReg<R>(_mm_packs_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1)));
  } else {
    return detail::FromReg<R>(_mm_packs_epi32(detail::Reg(v), detail::Reg(v)));
  }
#else
  using V = Vec<int32_t, N>;
  return detail::Narrow<Vec<int16_t, N>>(Clamp(v, Splat<V>(-32768), Splat<V>(32767)));
#endif
}

// The lanes of a, then of b, clamped to the signed 16-bit range.
template <int N>
Vec<int16_t, 2 * N> SaturateToInt16(Vec<int32_t, N> a, Vec<int32_t, N> b) {
  using R = Vec<int16_t, 2 * N>;
  static_assert(R::kRawBytes == Vec<int32_t, N>::kRawBytes, "whole registers");
  using V = Vec<int32_t, N>;
#if defined(ZELVC_SIMD_X86)
  // A pack of registers puts b's lanes after a whole register of a's: narrower vectors are joined after.
  if constexpr (V::kBytes < V::kRawBytes)
    return Combine(SaturateToInt16(a), SaturateToInt16(b));
  else if constexpr (R::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_permute4x64_epi64(_mm256_packs_epi32(detail::Reg(a), detail::Reg(b)), 0xD8));
  else
    return detail::FromReg<R>(_mm_packs_epi32(detail::Reg(a), detail::Reg(b)));
#else
  if constexpr (V::kBytes == V::kRawBytes) {
    // The clamped lanes' lower halves, which are the even 16-bit lanes in little-endian order.
    const auto x = Clamp(a, Splat<V>(-32768), Splat<V>(32767)), y = Clamp(b, Splat<V>(-32768), Splat<V>(32767));
    return ConcatEven(BitCast<int16_t>(x), BitCast<int16_t>(y));
  } else {
    return Combine(SaturateToInt16(a), SaturateToInt16(b));
  }
#endif
}

// The lanes of a and b clamped to the signed 16-bit range, each 16-byte block holding the lanes of a's block,
// then those of b's: the order of the pack instructions, which keep to their blocks. For whole registers.
template <int N>
Vec<int16_t, 2 * N> SaturateToInt16PerBlock(Vec<int32_t, N> a, Vec<int32_t, N> b) {
  using R = Vec<int16_t, 2 * N>;
  static_assert(Vec<int32_t, N>::kBytes == Vec<int32_t, N>::kRawBytes, "whole registers");
#if defined(ZELVC_SIMD_X86)
  if constexpr (R::kRawBytes == 32)
    return detail::FromReg<R>(_mm256_packs_epi32(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<R>(_mm_packs_epi32(detail::Reg(a), detail::Reg(b)));
#else
  using V = Vec<int32_t, N>;
  const auto x = Clamp(a, Splat<V>(-32768), Splat<V>(32767)), y = Clamp(b, Splat<V>(-32768), Splat<V>(32767));
  // Lane i of the result is the low half of 32-bit lane i % 8 of its block (of 4) in a or, from 4 on, in b.
  const auto pick = [](std::size_t i) {
    const int lane = int(i / 8 * 4 + i % 4);
    return i % 8 < 4 ? 2 * lane : 2 * lane + R::kRawLanes;
  };
  return detail::Permute(BitCast<int16_t>(x), BitCast<int16_t>(y), pick);
#endif
}

// The upper 16 bits of each 32-bit lane, of a, then of b, for whole registers: a >> 16 and b >> 16 narrowed,
// which always fit.
template <int N>
Vec<int16_t, 2 * N> UpperHalves(Vec<int32_t, N> a, Vec<int32_t, N> b) {
  static_assert(Vec<int32_t, N>::kBytes == Vec<int32_t, N>::kRawBytes, "whole registers");
#if defined(ZELVC_SIMD_X86)
  return SaturateToInt16(a >> 16, b >> 16);
#else
  // The odd 16-bit lanes in little-endian order, without the clamp of a saturating narrowing.
  const auto odd = [](std::size_t i) { return int(2 * i + 1); };
  return detail::Permute(BitCast<int16_t>(a), BitCast<int16_t>(b), odd);
#endif
}

// The lanes of a and b clamped to the signed 16-bit range and interleaved: a0 b0 a1 b1 ..., the pairs that
// MulAddPairs takes.
template <int N>
Vec<int16_t, 2 * N> SaturateToInt16Interleaved(Vec<int32_t, N> a, Vec<int32_t, N> b) {
  using R = Vec<int16_t, 2 * N>;
  static_assert(R::kRawBytes == Vec<int32_t, N>::kRawBytes, "whole registers");
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  // The pack works within 128-bit halves, so interleaving each half puts every pair in place.
  const auto pick = [](std::size_t i) { return int(i / 8 * 8 + (i % 2 ? 4 : 0) + i % 8 / 2); };
  if constexpr (R::kRawBytes == 32)
    return detail::Permute(detail::FromReg<R>(_mm256_packs_epi32(detail::Reg(a), detail::Reg(b))), R{}, pick);
  else
    return detail::Permute(detail::FromReg<R>(_mm_packs_epi32(detail::Reg(a), detail::Reg(b))), R{}, pick);
#elif defined(ZELVC_SIMD_X86)
  const __m128i x = _mm_packs_epi32(detail::Reg(a), detail::Reg(a)),
                y = _mm_packs_epi32(detail::Reg(b), detail::Reg(b));
  return detail::FromReg<R>(_mm_unpacklo_epi16(x, y));
#else
  // Each clamped lane of a in the lower half of a 32-bit lane, b's in the upper: little-endian pairs.
  using V = Vec<int32_t, N>;
  const auto x = Clamp(a, Splat<V>(-32768), Splat<V>(32767)), y = Clamp(b, Splat<V>(-32768), Splat<V>(32767));
  return BitCast<int16_t>((x & 0xFFFF) | (y << 16));
#endif
}

// ---- Rearranging lanes ----

// Lanes K.. of the concatenation (low, high): K lanes of high move in at the top.
template <int K, class T, int N>
Vec<T, N> Slide(Vec<T, N> low, Vec<T, N> high) {
  static_assert(Vec<T, N>::kBytes >= 16 || K == 0, "slide whole registers");
  if constexpr (detail::kNoByteShuffle && K > 0 && K < N) {
    // Without a byte alignment instruction: each register shifted by whole bytes, zeros moving in, and the
    // two joined; compilers otherwise build the result lane by lane.
    using V = Vec<T, N>;
    const auto down = [](std::size_t i) { return int(i + K < std::size_t(N) ? i + K : N); };
    const auto up = [](std::size_t i) { return int(i + K >= std::size_t(N) ? i + K : 0); };
    return detail::Permute(low, Zero<V>(), down) | detail::Permute(Zero<V>(), high, up);
  } else {
    const auto pick = [](std::size_t i) { return int(i + K); };
    return detail::Permute(low, high, pick);
  }
}

// Lanes 0..N/2-1 of a and b interleaved: a0 b0 a1 b1 ...
template <class T, int N>
Vec<T, N> InterleaveLower(Vec<T, N> a, Vec<T, N> b) {
  constexpr int lanes = Vec<T, N>::kRawLanes;
  const auto pick = [](std::size_t i) { return int(i % 2 ? lanes + i / 2 : i / 2); };
  return detail::Permute(a, b, pick);
}

// Lanes N/2..N-1 of a and b interleaved.
template <class T, int N>
Vec<T, N> InterleaveUpper(Vec<T, N> a, Vec<T, N> b) {
  constexpr int lanes = Vec<T, N>::kRawLanes;
  const auto pick = [](std::size_t i) { return int((i % 2 ? lanes : 0) + N / 2 + i / 2); };
  return detail::Permute(a, b, pick);
}

namespace detail {

// The lanes of one 16-byte block of a vector.
template <class T>
inline constexpr int kBlockLanes = 16 / int(sizeof(T));

}  // namespace detail

// Within each 16-byte block, the lower halves of the blocks of a and b interleaved: one instruction on every
// target, where InterleaveLower of a 32-byte vector crosses blocks. The same as InterleaveLower up to 16 bytes.
template <class T, int N>
Vec<T, N> InterleaveLowerPerBlock(Vec<T, N> a, Vec<T, N> b) {
  if constexpr (Vec<T, N>::kBytes <= 16) {
    return InterleaveLower(a, b);
  } else {
#if defined(ZELVC_SIMD_X86)
    using V = Vec<T, N>;
    const auto x = detail::Reg(a), y = detail::Reg(b);
    if constexpr (sizeof(T) == 1) return detail::FromReg<V>(_mm256_unpacklo_epi8(x, y));
    if constexpr (sizeof(T) == 2) return detail::FromReg<V>(_mm256_unpacklo_epi16(x, y));
    if constexpr (sizeof(T) == 4) return detail::FromReg<V>(_mm256_unpacklo_epi32(x, y));
    if constexpr (sizeof(T) == 8) return detail::FromReg<V>(_mm256_unpacklo_epi64(x, y));
#else
    constexpr int lanes = Vec<T, N>::kRawLanes, block = detail::kBlockLanes<T>;
    const auto pick = [](std::size_t i) {
      const int start = int(i) / block * block, j = int(i) % block;
      return start + j / 2 + (j % 2 ? lanes : 0);
    };
    return detail::Permute(a, b, pick);
#endif
  }
}

// Within each 16-byte block, the upper halves of the blocks of a and b interleaved.
template <class T, int N>
Vec<T, N> InterleaveUpperPerBlock(Vec<T, N> a, Vec<T, N> b) {
  if constexpr (Vec<T, N>::kBytes <= 16) {
    return InterleaveUpper(a, b);
  } else {
#if defined(ZELVC_SIMD_X86)
    using V = Vec<T, N>;
    const auto x = detail::Reg(a), y = detail::Reg(b);
    if constexpr (sizeof(T) == 1) return detail::FromReg<V>(_mm256_unpackhi_epi8(x, y));
    if constexpr (sizeof(T) == 2) return detail::FromReg<V>(_mm256_unpackhi_epi16(x, y));
    if constexpr (sizeof(T) == 4) return detail::FromReg<V>(_mm256_unpackhi_epi32(x, y));
    if constexpr (sizeof(T) == 8) return detail::FromReg<V>(_mm256_unpackhi_epi64(x, y));
#else
    constexpr int lanes = Vec<T, N>::kRawLanes, block = detail::kBlockLanes<T>;
    const auto pick = [](std::size_t i) {
      const int start = int(i) / block * block, j = int(i) % block;
      return start + block / 2 + j / 2 + (j % 2 ? lanes : 0);
    };
    return detail::Permute(a, b, pick);
#endif
  }
}

// Within each 16-byte block, lanes K.. of the concatenation of the blocks of low and high: Slide applied to
// each block on its own, one instruction with AVX2, where Slide of a 32-byte vector crosses blocks. The same as
// Slide up to 16 bytes.
template <int K, class T, int N>
Vec<T, N> SlidePerBlock(Vec<T, N> low, Vec<T, N> high) {
  if constexpr (Vec<T, N>::kBytes <= 16) {
    return Slide<K>(low, high);
  } else {
    constexpr int block = detail::kBlockLanes<T>;
    static_assert(K >= 0 && K < block, "slide within a block");
#if defined(ZELVC_SIMD_X86)
    return detail::FromReg<Vec<T, N>>(_mm256_alignr_epi8(detail::Reg(high), detail::Reg(low), K * int(sizeof(T))));
#else
    constexpr int lanes = Vec<T, N>::kRawLanes;
    const auto pick = [](std::size_t i) {
      const int start = int(i) / block * block, j = int(i) % block + K;
      return j < block ? start + j : lanes + start + j - block;
    };
    return detail::Permute(low, high, pick);
#endif
  }
}

// The even lanes of a, then the even lanes of b: a0 a2 .. b0 b2 ..; for whole registers of 32-bit lanes and
// narrower. The compilers make one or two shuffles of it on every target.
template <class T, int N>
Vec<T, N> ConcatEven(Vec<T, N> a, Vec<T, N> b) {
  static_assert(Vec<T, N>::kBytes == Vec<T, N>::kRawBytes, "whole registers");
  const auto pick = [](std::size_t i) { return int(i < std::size_t(N / 2) ? 2 * i : N + 2 * (i - N / 2)); };
  return detail::Permute(a, b, pick);
}

// The lanes in reverse order.
template <class T, int N>
Vec<T, N> Reverse(Vec<T, N> v) {
  if constexpr (detail::kNoByteShuffle && N > 1 && (sizeof(T) == 1 || (sizeof(T) == 2 && N == 8))) {
    // Without a byte shuffle: the pairs of lanes reversed as lanes of twice the width, then each pair swapped
    // by shifts. (Four 16-bit lanes are one word shuffle already.)
    using Wide = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;
    const auto pairs = BitCast<Wide>(Reverse(BitCast<Wide>(v)));
    constexpr int bits = 8 * int(sizeof(T));
    return BitCast<T>((pairs << bits) | (pairs >> bits));
  } else {
    const auto pick = [](std::size_t i) { return int(i < std::size_t(N) ? N - 1 - i : i); };
    return detail::Permute(v, v, pick);
  }
}

// Lane I of v in every lane.
template <int I, class T, int N>
Vec<T, N> Broadcast(Vec<T, N> v) {
  return detail::Permute(v, v, [](std::size_t) { return I; });
}

// Within each group of Group consecutive lanes, lane Lane of the group in all of them.
template <int Group, int Lane, class T, int N>
Vec<T, N> BroadcastInGroups(Vec<T, N> v) {
  static_assert(Lane < Group && N % Group == 0);
  return detail::Permute(v, v, [](std::size_t i) { return int(i / Group * Group + Lane); });
}

// Each lane of v repeated K times: lane i of the result is lane i / K of v.
template <int K, class T, int N>
Vec<T, N * K> Stretch(Vec<T, N> v) {
  using R = Vec<T, N * K>;
  if constexpr (detail::kNoByteShuffle && sizeof(T) == 2 && K > 2 && K % 2 == 0) {
    // Without a word shuffle the compilers move such 16-bit lanes one at a time; a repeat by two and one of
    // the pairs as 32-bit lanes are an interleave and a 32-bit shuffle.
    return BitCast<T>(Stretch<K / 2>(BitCast<std::uint32_t>(Stretch<2>(v))));
  } else if constexpr (detail::kNoByteShuffle && sizeof(T) == 1 && K > 2 && K % 2 == 0) {
    // Bytes alike: a repeat by two, which is an interleave, and one of the pairs as 16-bit lanes.
    return BitCast<T>(Stretch<K / 2>(BitCast<std::uint16_t>(Stretch<2>(v))));
  } else {
    // The lanes above N * K repeat those above N, which keeps the pattern one the compilers recognise.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return R{typename R::Raw(__builtin_shufflevector(v.raw, v.raw, int(I / K)...))};
    }
    (std::make_index_sequence<R::kRawLanes>{});
  }
}

namespace detail {

// A pick of eight 16-bit lanes as one word shuffle within each half of the register followed by one shuffle
// of 32-bit lanes, where that exists: each output pair of lanes comes from one half of the input, and each
// half gives at most two distinct pairs. The compilers find each step alone, but not their composition,
// which they build lane by lane without a byte shuffle.
struct WordPairShuffle {
  bool possible = false;
  int words[8] = {0, 1, 2, 3, 4, 5, 6, 7};  // within each half: lane i takes words[i] of the input
  int dwords[4] = {0, 1, 2, 3};             // then 32-bit lane j takes 32-bit lane dwords[j]
};

template <class Pick>
constexpr WordPairShuffle WordPairsOf(Pick pick) {
  WordPairShuffle w;
  int first[4] = {-1, -1, -1, -1}, second[4] = {-1, -1, -1, -1};  // the pair in each 32-bit slot
  for (int j = 0; j < 4; ++j) {
    const int a = int(pick(2 * std::size_t(j))), b = int(pick(2 * std::size_t(j) + 1));
    const int half = a / 4;
    if (b / 4 != half) return w;
    int slot = -1;
    for (int k = 2 * half; k < 2 * half + 2; ++k)
      if (first[k] == a && second[k] == b) slot = k;
    // A new pair: its own place if that is free (a pair already in place needs no word shuffle), else any.
    const int preferred[3] = {j / 2 == half ? j : -1, a % 2 == 0 && b == a + 1 ? a / 2 : -1, -1};
    for (int p = 0; p < 2 && slot < 0; ++p)
      if (preferred[p] >= 0 && first[preferred[p]] < 0) slot = preferred[p];
    for (int k = 2 * half; k < 2 * half + 2 && slot < 0; ++k)
      if (first[k] < 0) slot = k;
    if (slot < 0) return w;
    first[slot] = a, second[slot] = b;
    w.words[2 * slot] = a, w.words[2 * slot + 1] = b;
    w.dwords[j] = slot;
  }
  w.possible = true;
  return w;
}

// A pick of sixteen byte lanes that interleaves two runs, lane 2x taking lane first + x and lane 2x + 1 lane
// second + x: two whole-register shifts and one interleave, where the shifts by each distance would take
// eight or more.
struct InterleavedRuns {
  bool possible = false;
  int first = 0, second = 0;
};

template <class Pick>
constexpr InterleavedRuns InterleavedRunsOf(Pick pick) {
  InterleavedRuns r{true, int(pick(0)), int(pick(1))};
  for (int x = 0; x < 8; ++x)
    r.possible =
        r.possible && int(pick(2 * std::size_t(x))) == r.first + x && int(pick(2 * std::size_t(x) + 1)) == r.second + x;
  r.possible = r.possible && r.first + 7 < 16 && r.second + 7 < 16;
  return r;
}

}  // namespace detail

// Lanes of v picked by an index list made at compile time: lane i of the result is v[pick(i)]. pick is a
// captureless lambda from a lane number to a lane number below N, called for every lane of the register.
template <class Pick, class T, int N>
Vec<T, N> Rearrange(Vec<T, N> v, Pick) {
  using V = Vec<T, N>;
  constexpr auto runs =
      detail::InterleavedRunsOf([](std::size_t i) { return i < std::size_t(N) ? int(Pick{}(i)) : int(i); });
  if constexpr (detail::kNoByteShuffle && sizeof(T) == 1 && V::kRawBytes == 16 && runs.possible) {
    const auto from = [&v]<int K>() {
      return detail::Permute(v, Zero<V>(), [](std::size_t i) { return int(i) + K < 16 ? int(i) + K : 16; });
    };
    return InterleaveLower(from.template operator()<runs.first>(), from.template operator()<runs.second>());
  } else if constexpr (detail::kNoByteShuffle && sizeof(T) == 1) {
    // Without a byte shuffle: for each distance a lane moves, the register shifted by it and masked to the
    // lanes that move so far; a shift is one instruction, where the compilers build bytes one at a time.
    constexpr auto offsets = detail::Offsets<N>(Pick{});
    return [&]<std::size_t... K>(std::index_sequence<K...>) {
      const auto moved = [&](auto k) {
        constexpr int d = offsets.distance[decltype(k)::value];
        const auto shift = [](std::size_t i) {
          return int(i) + d >= 0 && int(i) + d < V::kRawLanes ? int(i) + d : V::kRawLanes;
        };
        const V mask = [&]<std::size_t... I>(std::index_sequence<I...>) {
          return V{typename V::Raw{T(int(I) < N && int(Pick{}(I)) - int(I) == d ? -1 : 0)...}};
        }
        (std::make_index_sequence<V::kRawLanes>{});
        return detail::Permute(v, Zero<V>(), shift) & mask;
      };
      return (moved(std::integral_constant<std::size_t, K>{}) | ...);
    }
    (std::make_index_sequence<offsets.count>{});
  } else {
    const auto inRange = [](std::size_t i) { return i < std::size_t(N) ? int(Pick{}(i)) : int(i); };
    if constexpr (detail::kNoByteShuffle && sizeof(T) == 2 && V::kRawBytes == 16) {
      constexpr auto shuffle = detail::WordPairsOf(inRange);
      if constexpr (shuffle.possible) {
        const V words = detail::Permute(v, v, [](std::size_t i) { return shuffle.words[i]; });
        return BitCast<T>(detail::Permute(BitCast<uint32_t>(words), BitCast<uint32_t>(words),
                                          [](std::size_t j) { return shuffle.dwords[j]; }));
      }
    }
    return detail::Permute(v, v, inRange);
  }
}

// Whether LookupBytes is one instruction on this target; elsewhere it goes lane by lane.
#if defined(ZELVC_SIMD_X86) && defined(__SSSE3__)
inline constexpr bool kLookupBytesFast = true;
#else
inline constexpr bool kLookupBytesFast = false;
#endif

// Lane i of table[index[i]] for index lanes 0..15, or 0 where an index lane has its top bit set: bytes picked by
// indices known only at run time.
inline Vec<uint8_t, 16> LookupBytes(Vec<uint8_t, 16> table, Vec<uint8_t, 16> index) {
#if defined(ZELVC_SIMD_X86) && defined(__SSSE3__)
  return detail::FromReg<Vec<uint8_t, 16>>(_mm_shuffle_epi8(detail::Reg(table), detail::Reg(index)));
#else
  Vec<uint8_t, 16> r;
  for (int i = 0; i < 16; ++i) r.raw[i] = index[i] & 0x80 ? 0 : table[index[i] & 15];
  return r;
#endif
}

// LookupBytes within each 16-byte block: lane i is lane index[i] & 15 of the table's block holding lane i, or 0
// where index[i] has its top bit set.
template <int N>
Vec<uint8_t, N> LookupBytesPerBlock(Vec<uint8_t, N> table, Vec<uint8_t, N> index) {
  static_assert(N % 16 == 0, "whole blocks");
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (N == 32)
    return detail::FromReg<Vec<uint8_t, N>>(_mm256_shuffle_epi8(detail::Reg(table), detail::Reg(index)));
  else
    return LookupBytes(table, index);
#else
  if constexpr (N == 16) {
    return LookupBytes(table, index);
  } else {
    Vec<uint8_t, N> r;
    for (int i = 0; i < N; ++i) r.raw[i] = index[i] & 0x80 ? 0 : table[i / 16 * 16 + (index[i] & 15)];
    return r;
  }
#endif
}

// Lane i of b where pick(i) holds, else lane i of a, for a pick made at compile time (a captureless lambda from a
// lane number to a bool). One blend instruction where the target has it (see kBlendInstruction), which leaves
// the shuffle units that interleaves need free.
template <class Pick, class T, int N>
Vec<T, N> Blend(Vec<T, N> a, Vec<T, N> b, Pick) {
  using V = Vec<T, N>;
  return detail::Permute(a, b,
                         [](std::size_t i) { return int(i < std::size_t(N) && Pick{}(i) ? i + V::kRawLanes : i); });
}

// Whether Blend of 16-bit lanes is one instruction on this target.
#if defined(ZELVC_SIMD_X86) && defined(__SSE4_1__)
inline constexpr bool kBlendInstruction = true;
#else
inline constexpr bool kBlendInstruction = false;
#endif

// Rows become columns: a square of N vectors of N lanes.
template <class T, int N, std::size_t M>
[[gnu::always_inline]] inline void Transpose(std::array<Vec<T, N>, M>& rows) {
  static_assert(M == std::size_t(N));
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (N == 8 && sizeof(T) == 4) {
    // Interleaving within 128-bit halves, then one exchange of halves: the rounds below would cross halves
    // at every step.
    using V = Vec<T, 8>;
    const auto r = [&rows](int i) { return detail::Reg(rows[i]); };
    const __m256i t0 = _mm256_unpacklo_epi32(r(0), r(1)), t1 = _mm256_unpackhi_epi32(r(0), r(1));
    const __m256i t2 = _mm256_unpacklo_epi32(r(2), r(3)), t3 = _mm256_unpackhi_epi32(r(2), r(3));
    const __m256i t4 = _mm256_unpacklo_epi32(r(4), r(5)), t5 = _mm256_unpackhi_epi32(r(4), r(5));
    const __m256i t6 = _mm256_unpacklo_epi32(r(6), r(7)), t7 = _mm256_unpackhi_epi32(r(6), r(7));
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    rows[0] = detail::FromReg<V>(_mm256_permute2x128_si256(u0, u4, 0x20));
    rows[1] = detail::FromReg<V>(_mm256_permute2x128_si256(u1, u5, 0x20));
    rows[2] = detail::FromReg<V>(_mm256_permute2x128_si256(u2, u6, 0x20));
    rows[3] = detail::FromReg<V>(_mm256_permute2x128_si256(u3, u7, 0x20));
    rows[4] = detail::FromReg<V>(_mm256_permute2x128_si256(u0, u4, 0x31));
    rows[5] = detail::FromReg<V>(_mm256_permute2x128_si256(u1, u5, 0x31));
    rows[6] = detail::FromReg<V>(_mm256_permute2x128_si256(u2, u6, 0x31));
    rows[7] = detail::FromReg<V>(_mm256_permute2x128_si256(u3, u7, 0x31));
    return;
  }
#endif
  if constexpr (N == 8 && sizeof(T) == 1) {
    // Eight 8-byte rows: interleave pairs of rows by bytes, then by 2 and 4 bytes, in whole registers.
    using Bytes = Vec<T, 16>;
    const auto row = [&](int r) { return Combine(rows[r], Zero<Vec<T, 8>>()); };
    std::array<Vec<uint16_t, 8>, 4> pairs;
    for (int j = 0; j < 4; ++j) pairs[j] = BitCast<uint16_t>(InterleaveLower(row(2 * j), row(2 * j + 1)));
    std::array<Vec<uint32_t, 4>, 4> quads;  // rows 4g..4g+3: columns 0..3, then 4..7
    for (int g = 0; g < 2; ++g) {
      quads[2 * g] = BitCast<uint32_t>(InterleaveLower(pairs[2 * g], pairs[2 * g + 1]));
      quads[2 * g + 1] = BitCast<uint32_t>(InterleaveUpper(pairs[2 * g], pairs[2 * g + 1]));
    }
    for (int h = 0; h < 2; ++h) {
      const Bytes low = BitCast<T>(InterleaveLower(quads[h], quads[2 + h]));
      const Bytes high = BitCast<T>(InterleaveUpper(quads[h], quads[2 + h]));
      rows[4 * h] = LowerHalf(low), rows[4 * h + 1] = UpperHalf(low);
      rows[4 * h + 2] = LowerHalf(high), rows[4 * h + 3] = UpperHalf(high);
    }
    return;
  }
  // log2(N) rounds of interleaving pairs of rows N/2 apart.
  for (int round = 1; round < N; round *= 2) {
    std::array<Vec<T, N>, N> next;
    for (int i = 0; i < N / 2; ++i) {
      next[2 * i] = InterleaveLower(rows[i], rows[i + N / 2]);
      next[2 * i + 1] = InterleaveUpper(rows[i], rows[i + N / 2]);
    }
    rows = next;
  }
}

// The columns of the 8x8 square of 16-bit values at p, row by row: the 64 values read and transposed. Where a
// blend is one instruction, the first of the three rounds pairs rows 2i and 2i + 1 as (a0 b0 a2 b2 ..) and
// (a1 b1 a3 b3 ..), each by blending one row with the other read one value off: loads and blends in place of
// eight interleaves. Every read lies within the 64 values.
template <class T>
[[gnu::always_inline]] inline std::array<Vec<T, 8>, 8> LoadTransposed8x8(const T* p) {
  static_assert(sizeof(T) == 2);
  std::array<Vec<T, 8>, 8> columns;
  if constexpr (kBlendInstruction) {
    const auto odd = [](std::size_t i) { return i % 2 == 1; };
    std::array<Vec<uint32_t, 4>, 8> w;  // the even columns of row pairs 0..3, then the odd columns
    for (int i = 0; i < 4; ++i) {
      const T* a = p + 16 * i;
      w[std::size_t(i)] = BitCast<uint32_t>(Blend(Load<8>(a), Load<8>(a + 7), odd));
      w[std::size_t(i) + 4] = BitCast<uint32_t>(Blend(Load<8>(a + 1), Load<8>(a + 8), odd));
    }
    // Rows 0..3 then 4..7 of two columns in each register, then whole columns.
    for (int h = 0; h < 2; ++h) {
      const auto x0 = BitCast<uint64_t>(InterleaveLower(w[4 * h], w[4 * h + 1]));
      const auto x1 = BitCast<uint64_t>(InterleaveUpper(w[4 * h], w[4 * h + 1]));
      const auto y0 = BitCast<uint64_t>(InterleaveLower(w[4 * h + 2], w[4 * h + 3]));
      const auto y1 = BitCast<uint64_t>(InterleaveUpper(w[4 * h + 2], w[4 * h + 3]));
      columns[h] = BitCast<T>(InterleaveLower(x0, y0));
      columns[h + 2] = BitCast<T>(InterleaveUpper(x0, y0));
      columns[h + 4] = BitCast<T>(InterleaveLower(x1, y1));
      columns[h + 6] = BitCast<T>(InterleaveUpper(x1, y1));
    }
  } else {
    for (int i = 0; i < 8; ++i) columns[std::size_t(i)] = Load<8>(p + 8 * i);
    Transpose(columns);
  }
  return columns;
}

// Each 16-byte block of the eight rows transposed on its own, as eight rows of eight lanes: every interleave
// stays within its block, so that two 8x8 squares side by side in 256-bit registers cost what one does.
template <class T, int N>
[[gnu::always_inline]] inline void TransposePerBlock(std::array<Vec<T, N>, 8>& rows) {
  static_assert(16 / sizeof(T) == 8, "a block holds one row of eight lanes");
  for (int round = 0; round < 3; ++round) {
    std::array<Vec<T, N>, 8> next;
    for (int i = 0; i < 4; ++i) {
      next[2 * i] = InterleaveLowerPerBlock(rows[i], rows[i + 4]);
      next[2 * i + 1] = InterleaveUpperPerBlock(rows[i], rows[i + 4]);
    }
    rows = next;
  }
}

// ---- Reductions ----

// The sum of the N lanes, in the lane type (wrapping as it does).
template <class T, int N>
T ReduceAdd(Vec<T, N> v) {
  if constexpr (N == 1) {
    return v.raw[0];
  } else {
    return ReduceAdd(LowerHalf(v) + UpperHalf(v));
  }
}

// Per group of eight byte lanes, the sum of |a - b|, in 64-bit lanes; for accumulating over many rows.
template <int N>
Vec<uint64_t, N / 8> SumsAbsDiff(Vec<uint8_t, N> a, Vec<uint8_t, N> b) {
  static_assert(N >= 8, "whole groups");
  using R = Vec<uint64_t, N / 8>;
#if defined(ZELVC_SIMD_X86)
  if constexpr (N == 32)
    return detail::FromReg<R>(_mm256_sad_epu8(detail::Reg(a), detail::Reg(b)));
  else
    return detail::FromReg<R>(_mm_sad_epu8(detail::Reg(a), detail::Reg(b)));
#else
  // Neighbouring sums added in pairs three times: bytes to 16-, 32- and 64-bit sums.
  using Bytes = Vec<uint8_t, N>;
  const auto d = AbsDiff(a, b);
  typedef uint16_t Words __attribute__((vector_size(Bytes::kRawBytes)));
  typedef uint32_t Ints __attribute__((vector_size(Bytes::kRawBytes)));
  typedef uint64_t Longs __attribute__((vector_size(Bytes::kRawBytes)));
  const Words w = Words(d.raw);
  const Ints i = Ints((w & 0xFF) + (w >> 8));
  const Longs l = Longs((i & 0xFFFF) + (i >> 16));
  return {typename R::Raw((l & 0xFFFFFFFF) + (l >> 32))};
#endif
}

// The sum of |a - b| over the N byte lanes.
template <int N>
uint32_t SumAbsDiff(Vec<uint8_t, N> a, Vec<uint8_t, N> b) {
#if defined(ZELVC_SIMD_X86)
  if constexpr (N == 32) {
    using Sums = Vec<uint64_t, N / 8>;
    return uint32_t(ReduceAdd(detail::FromReg<Sums>(_mm256_sad_epu8(detail::Reg(a), detail::Reg(b)))));
  } else {
    const auto sums = Vec<uint64_t, 2>{typename Vec<uint64_t, 2>::Raw(_mm_sad_epu8(detail::Reg(a), detail::Reg(b)))};
    return uint32_t(N > 8 ? sums[0] + sums[1] : sums[0]);
  }
#else
  if constexpr (N < 8) {
    // Zeros add nothing: widen to a whole group.
    using V = Vec<uint8_t, N>;
    return SumAbsDiff(Combine(a, Zero<V>()), Combine(b, Zero<V>()));
  } else {
    return uint32_t(ReduceAdd(SumsAbsDiff(a, b)));
  }
#endif
}

// The number of lanes of a mask (all bits of a lane set or none) that are set.
template <class T, int N>
int CountTrue(Vec<T, N> mask) {
#if defined(ZELVC_SIMD_X86) && defined(__POPCNT__)
  constexpr int bits = Vec<T, N>::kBytes;
  std::uint32_t m;
  if constexpr (Vec<T, N>::kRawBytes == 32)
    m = std::uint32_t(_mm256_movemask_epi8(detail::Reg(mask)));
  else
    m = std::uint32_t(_mm_movemask_epi8(detail::Reg(mask)));
  if constexpr (bits < 32) m &= (1u << bits) - 1;
  return __builtin_popcount(m) / int(sizeof(T));
#else
  // Each set lane is -1. (Without a population count instruction the compilers call a library function.)
  return -int(ReduceAdd(BitCast<std::make_signed_t<T>>(mask)));
#endif
}

// The number of set lanes over several masks (all bits of a lane set or none): a population count of each
// where the target counts bits, else the masks summed lane by lane (a set lane is -1) and reduced once, where
// counting each would reduce each.
template <class T, int N, std::size_t K>
int CountTrue(const std::array<Vec<T, N>, K>& masks) {
#if defined(ZELVC_SIMD_X86) && defined(__POPCNT__)
  int count = 0;
  if constexpr (sizeof(T) == 2 && K % 2 == 0 && Vec<T, N>::kBytes == 32) {
    // Two 16-bit masks packed to one of bytes (in another lane order, which the count ignores): one mask
    // move and one population count for both.
    for (std::size_t k = 0; k < K; k += 2)
      count += __builtin_popcount(
          std::uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(detail::Reg(masks[k]), detail::Reg(masks[k + 1])))));
  } else {
    for (const auto& mask : masks) count += CountTrue(mask);
  }
  return count;
#else
  using S = std::make_signed_t<T>;
  static_assert(K * std::size_t(N) <= std::size_t(std::numeric_limits<S>::max()), "the count fits a lane");
  auto sum = Zero<Vec<S, N>>();
  for (const auto& mask : masks) sum -= BitCast<S>(mask);
  return int(ReduceAdd(sum));
#endif
}

// Whether a lane of a mask (all bits of a lane set or none) is set: CountTrue without the count, which
// targets without a population count instruction would call a library for.
template <class T, int N>
bool AnyTrue(Vec<T, N> mask) {
#if defined(ZELVC_SIMD_X86)
  constexpr int bits = Vec<T, N>::kBytes;
  std::uint32_t m;
  if constexpr (Vec<T, N>::kRawBytes == 32)
    m = std::uint32_t(_mm256_movemask_epi8(detail::Reg(mask)));
  else
    m = std::uint32_t(_mm_movemask_epi8(detail::Reg(mask)));
  if constexpr (bits < 32) m &= (1u << bits) - 1;
  return m != 0;
#else
  bool any = false;
  for (int i = 0; i < N; ++i) any |= mask[i] != 0;
  return any;
#endif
}

// Whether every bit of v is zero; v fills whole registers. One test instruction where the target has it.
template <class T, int N>
bool AllZero(Vec<T, N> v) {
  static_assert(Vec<T, N>::kBytes == Vec<T, N>::kRawBytes, "whole registers");
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (Vec<T, N>::kRawBytes == 32)
    return _mm256_testz_si256(detail::Reg(v), detail::Reg(v)) != 0;
  else
    return _mm_testz_si128(detail::Reg(v), detail::Reg(v)) != 0;
#elif defined(ZELVC_SIMD_X86)
  return _mm_movemask_epi8(_mm_cmpeq_epi8(detail::Reg(v), _mm_setzero_si128())) == 0xFFFF;
#else
  std::uint64_t any = 0;
  const auto words = BitCast<uint64_t>(v);
  for (int i = 0; i < decltype(words)::kN; ++i) any |= words[i];
  return any == 0;
#endif
}

// Whether a & b has no bit set; a and b fill whole registers. One test instruction where the target has it,
// where AllZero(a & b) takes two.
template <class T, int N>
bool NoCommonBits(Vec<T, N> a, Vec<T, N> b) {
  static_assert(Vec<T, N>::kBytes == Vec<T, N>::kRawBytes, "whole registers");
#if defined(ZELVC_SIMD_X86) && defined(__AVX2__)
  if constexpr (Vec<T, N>::kRawBytes == 32)
    return _mm256_testz_si256(detail::Reg(a), detail::Reg(b)) != 0;
  else
    return _mm_testz_si128(detail::Reg(a), detail::Reg(b)) != 0;
#else
  return AllZero(a & b);
#endif
}

}  // namespace zel::simd
