// H.264 entropy decoding and the CAVLC symbol preparation: the CAVLC block decoders with the standard's
// tables, built by the library's builders, and fuzzed nC, maxCoeffs, scans, bit offsets and missing tables;
// the Exp-Golomb decoders; the encoders' symbol walks with fuzzed scans and positions. Each stream buffer is
// the documented reach (28, 8 or 15 words for CAVLC blocks, 3 for Exp-Golomb) and, on success, just one word
// past the word holding the last bit.
#include <zelvc/zelvc.h>

#include "fuzz_support.hpp"
#include "h264/cavlc_tables.hpp"

namespace {

struct Tables {
  ct::CavlcTables block4x4 = ct::Tables4x4(), chroma2x2 = ct::TablesChromaDc(4), chroma2x4 = ct::TablesChromaDc(8);
};
// The tables are built on the first call and shared by all later runs. They must stay unmodified,
// or one input would influence the next.
const Tables& Standard() {
  static const Tables tables;
  return tables;
}

// The pointer arrays, with now and then one total_zeros or run_before table missing.
struct Pointers {
  // These are copies of the pointer arrays, so clearing an entry leaves the shared standard tables
  // as they were.
  std::array<const std::int32_t*, 16> totalZeros;
  std::array<const std::int32_t*, 15> runBefore;
  Pointers(fz::Input& in, const ct::CavlcTables& t) : totalZeros(t.totalZerosPointers), runBefore(t.runBeforePointers) {
    // Each array loses an entry independently, for 16 of the 256 byte values. The decoder then
    // meets a null pointer only if the stream leads it to that table.
    if (in.Byte() >= 240) totalZeros[in.Byte() % 16] = nullptr;
    if (in.Byte() >= 240) runBefore[in.Byte() % 15] = nullptr;
  }
};

template <class T>
void Block4x4(fz::Input& in) {
  const ct::CavlcTables& t = Standard().block4x4;
  Pointers tables(in, t);
  const std::int32_t nC = in.Mode(-1, 17);
  // For 250 of 256 byte values this is 15 or 16; otherwise it is any 16-bit value, negative ones
  // included.
  const std::int16_t maxCoeffs = std::int16_t(in.Byte() < 250 ? 15 + in.Byte() % 2 : in.U16());
  std::int32_t scan[16];
  // The usual entries lie in 0 to 15 but may repeat, so the scan need not be a permutation. The
  // others are arbitrary words, which would send a write far outside the 16 guarded coefficients
  // if the decoder used them unchecked.
  for (auto& s : scan) s = std::int32_t(in.Byte() < 200 ? in.Byte() % 16 : in.U32());
  const std::int32_t bitPos = in.Mode(0, 31);
  // The stream is whatever input remains once all parameters are drawn, so this has to come after
  // the last draw.
  const auto words = fz::Words(in.Rest(), in.RestSize(), 28);
  zt::Guarded<T> coeffs(16);
  std::uint16_t totalCoeff = 0;
  T* p = nullptr;
  // The callback resets the coefficient pointer and the count itself, so every call starts from
  // the same state however often CheckWords makes it.
  const auto end = fz::CheckWords(words, bitPos, 28, 1, [&](const std::uint32_t** s, std::int32_t* pos) {
    p = coeffs.data();
    // 0xFFFF is above any signed 16-bit maxCoeffs, so a decoder that reports success without
    // storing a count fails the check below.
    totalCoeff = 0xFFFF;
    if constexpr (sizeof(T) == 2)
      return zeliDecodeCAVLCCoeffs_H264_1u16s(s, pos, &totalCoeff, &p, nC, maxCoeffs, t.coeffTokenPointers.data(),
                                              tables.totalZeros.data(), tables.runBefore.data(), scan);
    else
      return zeliDecodeCAVLCCoeffs_H264_1u32s(s, pos, &totalCoeff, &p, nC, maxCoeffs, t.coeffTokenPointers.data(),
                                              tables.totalZeros.data(), tables.runBefore.data(), scan);
  });
  // On success the pointer moves by a whole block of 16, or not at all when the block has no
  // coefficients. Both sides of the count comparison are promoted to int, so a negative maxCoeffs
  // makes every success an error: even a count of 0 is greater than -1.
  if (end.status == StatusOk && (totalCoeff > maxCoeffs || p != coeffs.data() + (totalCoeff ? 16 : 0)))
    fz::Fail("4x4 CAVLC decoder: TotalCoeff or coefficient pointer wrong");
}

// kSize is the number of chroma DC coefficients, 4 for 2x2 and 8 for 2x4. It selects the tables,
// the stream reach and the distance the pointer must advance.
template <class T, int kSize>
void ChromaDc(fz::Input& in) {
  const ct::CavlcTables& t = kSize == 4 ? Standard().chroma2x2 : Standard().chroma2x4;
  Pointers tables(in, t);
  const std::int32_t bitPos = in.Mode(0, 31);
  const std::size_t maxWords = kSize == 4 ? 8 : 15;
  const auto words = fz::Words(in.Rest(), in.RestSize(), maxWords);
  zt::Guarded<T> coeffs(kSize);
  std::uint16_t totalCoeff = 0;
  T* p = nullptr;
  const auto end = fz::CheckWords(words, bitPos, maxWords, 1, [&](const std::uint32_t** s, std::int32_t* pos) {
    p = coeffs.data();
    totalCoeff = 0xFFFF;
    // Unlike the 4x4 decoders, these take a single coeff_token table instead of the array, and no
    // nC to choose one by.
    const std::int32_t* token = t.coeffTokenPointers[0];
    if constexpr (kSize == 4 && sizeof(T) == 2)
      return zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s(s, pos, &totalCoeff, &p, token, tables.totalZeros.data(),
                                                      tables.runBefore.data());
    else if constexpr (kSize == 4)
      return zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s(s, pos, &totalCoeff, &p, token, tables.totalZeros.data(),
                                                      tables.runBefore.data());
    else if constexpr (sizeof(T) == 2)
      return zeliDecodeCAVLCChroma422DcCoeffs_H264_1u16s(s, pos, &totalCoeff, &p, token, tables.totalZeros.data(),
                                                         tables.runBefore.data());
    else
      return zeliDecodeCAVLCChroma422DcCoeffs_H264_1u32s(s, pos, &totalCoeff, &p, token, tables.totalZeros.data(),
                                                         tables.runBefore.data());
  });
  // The limit is the block itself, since there is no maxCoeffs here. An untouched count of 0xFFFF
  // fails this test as well.
  if (end.status == StatusOk && (totalCoeff > kSize || p != coeffs.data() + (totalCoeff ? kSize : 0)))
    fz::Fail("chroma DC CAVLC decoder: TotalCoeff or coefficient pointer wrong");
}

template <class T>
void ExpGolomb(fz::Input& in) {
  const std::int32_t isSigned = in.Mode(0, 1);
  const std::int32_t bitPos = in.Mode(0, 31);
  const auto words = fz::Words(in.Rest(), in.RestSize(), 3);
  // The result is dropped because a decoded value has no range to test here; only the checks
  // inside CheckWords apply. The 16-bit export takes the signedness as a byte, so an unusual value
  // is cut to its low 8 bits there and passed whole to the 32-bit one.
  fz::CheckWords(words, bitPos, 3, 1, [&](const std::uint32_t** s, std::int32_t* pos) {
    T value = 0;
    if constexpr (sizeof(T) == 2)
      return zeliDecodeExpGolombOne_H264_1u16s(s, pos, &value, std::uint8_t(isSigned));
    else
      return zeliDecodeExpGolombOne_H264_1u32s(s, pos, &value, isSigned);
  });
}

template <class T, int kSize>
void Symbols(fz::Input& in) {
  zt::Guarded<T> src(kSize);
  // Zeros make runs, and values in -3 to 3 bring up the ones that count as trailing ones. The
  // remaining draws are arbitrary words cut to the width of T, which exercise extreme levels.
  for (auto& c : src) c = in.Byte() < 100 ? 0 : T(in.Byte() < 200 ? in.Range(-3, 3) : std::int32_t(in.U32()));
  zt::Guarded<T> levels(kSize);
  zt::Guarded<std::uint8_t> runs(kSize);
  // These stay uninitialised until the export writes them, so they may be read only after
  // StatusOk. The final test relies on && stopping early for that.
  std::uint8_t trailingOnes, trailingSigns, totalCoeff, totalZeros;
  ZelStatus status;
  if constexpr (kSize == 16) {
    std::int32_t scan[16];
    for (auto& s : scan) s = std::int32_t(in.Byte() < 200 ? in.Byte() % 16 : in.U32());
    // The 16-bit export takes both positions as bytes, so a draw of -1 would arrive as 255, while
    // the 32-bit export sees the value itself. The first position is 0, or 1 when the DC
    // coefficient is skipped.
    const std::int32_t firstPos = in.Mode(0, 1), lastPos = in.Mode(0, 15);
    if constexpr (sizeof(T) == 2)
      status =
          zeliEncodeCoeffsCAVLC_H264_16s(src.data(), std::uint8_t(firstPos), scan, std::uint8_t(lastPos), &trailingOnes,
                                         &trailingSigns, &totalCoeff, &totalZeros, levels.data(), runs.data());
    else
      status = zeliEncodeCoeffsCAVLC_H264_32s(src.data(), firstPos, scan, lastPos, &trailingOnes, &trailingSigns,
                                              &totalCoeff, &totalZeros, levels.data(), runs.data());
  } else if constexpr (kSize == 4 && sizeof(T) == 2) {
    status = zeliEncodeChromaDcCoeffsCAVLC_H264_16s(src.data(), &trailingOnes, &trailingSigns, &totalCoeff, &totalZeros,
                                                    levels.data(), runs.data());
  } else if constexpr (kSize == 4) {
    status = zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s(src.data(), &trailingOnes, &trailingSigns, &totalCoeff,
                                                       &totalZeros, levels.data(), runs.data());
  } else if constexpr (sizeof(T) == 2) {
    status = zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s(src.data(), &trailingOnes, &trailingSigns, &totalCoeff,
                                                       &totalZeros, levels.data(), runs.data());
  } else {
    status = zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s(src.data(), &trailingOnes, &trailingSigns, &totalCoeff,
                                                       &totalZeros, levels.data(), runs.data());
  }
  // CAVLC signals at most three trailing ones, and they are part of the total count, which in turn
  // cannot exceed the block size.
  if (status == StatusOk && (trailingOnes > 3 || trailingOnes > totalCoeff || totalCoeff > kSize))
    fz::Fail("CAVLC symbols out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  // The instantiations must match the combinations that Symbols and ChromaDc handle: their last
  // branch takes whatever is left over, so a new kSize would silently land in the 2x4 export.
  static void (*const kExports[])(fz::Input&) = {
      Block4x4<std::int16_t>,     // zeliDecodeCAVLCCoeffs_H264_1u16s
      Block4x4<std::int32_t>,     // zeliDecodeCAVLCCoeffs_H264_1u32s
      ChromaDc<std::int16_t, 4>,  // zeliDecodeCAVLCChromaDcCoeffs_H264_1u16s
      ChromaDc<std::int32_t, 4>,  // zeliDecodeCAVLCChromaDcCoeffs_H264_1u32s
      ChromaDc<std::int16_t, 8>,  // zeliDecodeCAVLCChroma422DcCoeffs_H264_1u16s
      ChromaDc<std::int32_t, 8>,  // zeliDecodeCAVLCChroma422DcCoeffs_H264_1u32s
      ExpGolomb<std::int16_t>,    // zeliDecodeExpGolombOne_H264_1u16s
      ExpGolomb<std::int32_t>,    // zeliDecodeExpGolombOne_H264_1u32s
      Symbols<std::int16_t, 16>,  // zeliEncodeCoeffsCAVLC_H264_16s
      Symbols<std::int32_t, 16>,  // zeliEncodeCoeffsCAVLC_H264_32s
      Symbols<std::int16_t, 4>,   // zeliEncodeChromaDcCoeffsCAVLC_H264_16s
      Symbols<std::int32_t, 4>,   // zeliEncodeCoeffsCAVLCChromaDC2x2_H264_32s
      Symbols<std::int16_t, 8>,   // zeliEncodeCoeffsCAVLCChromaDC2x4_H264_16s
      Symbols<std::int32_t, 8>,   // zeliEncodeCoeffsCAVLCChromaDC2x4_H264_32s
  };
  kExports[in.Byte() % std::size(kExports)](in);
  return 0;
}
