// MPEG-4 Part 2, H.263 and H.261 coefficient coding: every forward decoder and reconstruction over a byte
// stream of exactly its documented reach (and, on success, just 4 bytes past its last consumed bit), the
// backward reversible decoders against guard pages on both sides, the encoders into buffers of exactly
// their documented size, and the quantiser record builders and quantisers with fuzzed weights, sample
// depths, quantisers and last indices.
#include <zelvc/zelvc.h>

#include "fuzz_support.hpp"

namespace {

// The arguments a decoder takes besides its stream, drawn from the input before the stream.
struct Args {
  std::int32_t a, b, c, d;
  std::int16_t block0;
  std::uint8_t record[160];
};

struct Decoder {
  std::size_t reach;  // bytes consumed at most plus the 4 read past them
  ZelStatus (*call)(const std::uint8_t**, std::int32_t*, std::int16_t*, std::int32_t*, const Args&);
};

const Decoder kDecoders[] = {
    {241 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, x.a & 1, x.b & 1, x.c); }},
    {241 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, x.a & 1, x.c); }},
    {4 + 4, [](auto s, auto o, auto b, auto, const Args& x) { return zeliDecodeDCIntra_MPEG4_1u16s(s, o, b, x.d); }},
    {241 + 4,
     [](auto s, auto o, auto b, auto l, const Args& x) {
       return zeliReconstructCoeffsInter_MPEG4_1u16s(s, o, b, l, x.a & 1, x.c, x.record, x.d);
     }},
    {265 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliDecodeCoeffsInter_H263_1u16s(s, o, b, l, x.b, x.c); }},
    {265 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliDecodeCoeffsIntra_H263_1u16s(s, o, b, l, x.a, x.b, x.c); }},
    {4, [](auto s, auto o, auto b, auto, const Args&) { return zeliDecodeDCIntra_H263_1u16s(s, o, b); }},
    {265 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliReconstructCoeffsInter_H263_1u16s(s, o, b, l, x.d, x.b); }},
    // The DC byte comes before the AC codes.
    {1 + 265 + 4,
     [](auto s, auto o, auto b, auto l, const Args& x) {
       return zeliReconstructCoeffsIntra_H263_1u16s(s, o, b, l, x.a & 2, x.d, x.a & 1, x.c, x.b);
     }},
    {162 + 4,
     [](auto s, auto o, auto b, auto l, const Args& x) { return zeliDecodeCoeffsInter_H261_1u16s(s, o, b, l, x.c); }},
    {162 + 4,
     [](auto s, auto o, auto b, auto l, const Args& x) { return zeliDecodeCoeffsIntra_H261_1u16s(s, o, b, l, x.c); }},
    {162 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliReconstructCoeffsInter_H261_1u16s(s, o, b, l, x.d); }},
    {162 + 4, [](auto s, auto o, auto b, auto l,
                 const Args& x) { return zeliReconstructCoeffsIntra_H261_1u16s(s, o, b, l, x.d); }},
};

// An inverse quantiser record from fuzzed weights and depth, or a damaged one.
void Record(fz::Input& in, std::uint8_t* record, bool intra) {
  std::uint8_t weights[64];
  for (auto& w : weights) w = in.Byte() < 250 ? std::uint8_t(1 + in.Byte() % 255) : 0;
  const std::int32_t sampleBits = in.Mode(4, 12);
  const bool matrix = in.Flag();
  if (intra)
    zeliQuantInvIntraInit_MPEG4(matrix ? weights : nullptr, record, sampleBits);
  else
    zeliQuantInvInterInit_MPEG4(matrix ? weights : nullptr, record, sampleBits);
}

void Decode(fz::Input& in) {
  const std::size_t which = in.Byte() % std::size(kDecoders);
  const Decoder& d = kDecoders[which];
  if (std::getenv("FUZZ_TRACE")) std::fprintf(stderr, "decoder %zu\n", which);
  Args x{};
  x.a = in.Mode(0, 3);
  x.b = in.Mode(0, 1);
  x.c = in.Mode(-1, 3);
  x.d = in.Mode(0, 32);
  x.block0 = in.Sample16();
  Record(in, x.record, in.Byte() >= 240);  // an intra record, which the inter reconstruction refuses
  const std::int32_t bitPos = in.Mode(0, 7);
  zt::Guarded<std::int16_t> block(64);
  fz::CheckBytes(in.Rest(), in.RestSize(), bitPos, d.reach, [&](const std::uint8_t** s, std::int32_t* pos) {
    std::fill(block.begin(), block.end(), std::int16_t(0));
    block[0] = x.block0;
    std::int32_t last = -7;
    const ZelStatus status = d.call(s, pos, block.data(), &last, x);
    if (status == StatusOk && last != -7 && (last < -1 || last > 63)) fz::Fail("decoder: last index out of range");
    return status;
  });
}

// The backward reversible decoders: the position names the last bit of the block; the reader moves down
// at most 245 bytes and reads up to 4 below. The buffer ends at the position's byte and is guarded below,
// then again guarded above.
void DecodeBack(fz::Input& in) {
  const bool intra = in.Flag();
  const std::int32_t apart = in.Mode(0, 1);
  const std::int32_t bitPos = in.Mode(0, 7);
  constexpr std::size_t kReach = 245 + 4;
  std::vector<std::uint8_t> content(kReach, 0);
  std::memcpy(content.data(), in.Rest(), std::min(in.RestSize(), kReach));
  std::ptrdiff_t lowest = -1;
  for (zt::Guard guard : {zt::Guard::Before, zt::Guard::After}) {
    zt::Guarded<std::uint8_t> bytes(kReach, guard);
    std::copy(content.begin(), content.end(), bytes.begin());
    zt::Guarded<std::int16_t> block(64);
    const std::uint8_t* p = bytes.data() + kReach - 1;
    std::int32_t pos = bitPos, last = -7;
    const ZelStatus status = intra ? zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&p, &pos, block.data(), &last, apart)
                                   : zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&p, &pos, block.data(), &last);
    if (status == StatusOk) {
      if (last < 0 || last > 63) fz::Fail("backward decoder: last index out of range");
      lowest = p - bytes.data();  // the byte of the bit before the block: the block starts at or above it
    }
  }
  if (lowest < 0) return;
  // Tight: the reader also reads the stopping code below the block (up to 30 bits, so down to 4 bytes below
  // the position's byte) and may read 4 bytes below that.
  const std::size_t from = std::size_t(std::max<std::ptrdiff_t>(lowest - 8, 0));
  zt::Guarded<std::uint8_t> tight(kReach - from, zt::Guard::Before);
  std::copy(content.begin() + std::ptrdiff_t(from), content.end(), tight.begin());
  zt::Guarded<std::int16_t> block(64);
  const std::uint8_t* p = tight.data() + tight.size() - 1;
  std::int32_t pos = bitPos, last = -7;
  const ZelStatus status = intra ? zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&p, &pos, block.data(), &last, apart)
                                 : zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&p, &pos, block.data(), &last);
  if (status != StatusOk || std::size_t(p - tight.data()) + from != std::size_t(lowest))
    fz::Fail("backward decoder gave another result on the tight buffer");
}

struct Encoder {
  std::size_t bytes;  // the most it writes from the pointer
  ZelStatus (*call)(const std::int16_t*, std::uint8_t**, std::int32_t*, const Args&);
};

const Encoder kEncoders[] = {
    {241, [](auto b, auto s, auto o,
             const Args& x) { return zeliEncodeCoeffsIntra_MPEG4_16s1u(b, s, o, x.d, x.a & 1, x.a & 2, x.c); }},
    {241, [](auto b, auto s, auto o,
             const Args& x) { return zeliEncodeCoeffsInter_MPEG4_16s1u(b, s, o, x.d, x.a & 1, x.c); }},
    {4, [](auto b, auto s, auto o, const Args& x) { return zeliEncodeDCIntra_MPEG4_16s1u(b[0], s, o, x.b); }},
    {265,
     [](auto b, auto s, auto o, const Args& x) { return zeliEncodeCoeffsInter_H263_16s1u(b, s, o, x.d, x.b, x.c); }},
    {265, [](auto b, auto s, auto o,
             const Args& x) { return zeliEncodeCoeffsIntra_H263_16s1u(b, s, o, x.d, x.a & 1, x.b, x.c); }},
    {2, [](auto b, auto s, auto o, const Args&) { return zeliEncodeDCIntra_H263_16s1u(b[0], s, o); }},
    {162, [](auto b, auto s, auto o, const Args& x) { return zeliEncodeCoeffsInter_H261_16s1u(b, s, o, x.d, x.c); }},
    {162, [](auto b, auto s, auto o, const Args& x) { return zeliEncodeCoeffsIntra_H261_16s1u(b, s, o, x.d, x.c); }},
};

void Encode(fz::Input& in) {
  const Encoder& e = kEncoders[in.Byte() % std::size(kEncoders)];
  Args x{};
  x.a = in.Mode(0, 3);
  x.b = in.Mode(0, 1);
  x.c = in.Mode(-1, 3);
  x.d = in.Mode(1, 64);
  const std::int32_t bitPos = in.Mode(0, 7);
  zt::Guarded<std::int16_t> block(64);
  for (auto& c : block) c = in.Byte() < 128 ? 0 : std::int16_t(in.Byte() < 200 ? in.Range(-130, 130) : in.U16());
  zt::Guarded<std::uint8_t> out(e.bytes);
  for (auto& b : out) b = in.Byte();
  std::uint8_t* p = out.data();
  std::int32_t pos = bitPos;
  const ZelStatus status = e.call(block.data(), &p, &pos, x);
  if (status >= 0 && (p < out.data() || p > out.end() || pos < 0 || pos > 7 || (p == out.end() && pos != 0)))
    fz::Fail("encoder left a bad position");
}

void Quantise(fz::Input& in) {
  const int kind = in.Byte() % 8;
  zt::Guarded<std::int16_t> block(64);
  for (auto& c : block) c = in.Byte() < 128 ? std::int16_t(in.Range(-2048, 2047)) : in.Sample16();
  const std::int32_t qp = in.Mode(0, 512), lastIndex = in.Mode(-2, 70), chroma = in.Mode(0, 1);
  const std::int32_t modifiedQuant = in.Mode(0, 1), advancedIntra = in.Mode(0, 1);
  std::int32_t count = 0;
  if (kind < 4) {
    std::uint8_t weights[64];
    for (auto& w : weights) w = in.Byte() < 250 ? std::uint8_t(1 + in.Byte() % 255) : 0;
    const std::int32_t sampleBits = in.Mode(4, 12);
    const bool matrix = in.Flag();
    const bool inverse = kind >= 2, intra = kind & 1;
    using Init = ZelStatus (*)(const std::uint8_t*, std::uint8_t*, std::int32_t);
    using Size = ZelStatus (*)(std::int32_t*);
    const Init init[] = {zeliQuantInterInit_MPEG4, zeliQuantIntraInit_MPEG4, zeliQuantInvInterInit_MPEG4,
                         zeliQuantInvIntraInit_MPEG4};
    const Size sizeOf[] = {zeliQuantInterGetSize_MPEG4, zeliQuantIntraGetSize_MPEG4, zeliQuantInvInterGetSize_MPEG4,
                           zeliQuantInvIntraGetSize_MPEG4};
    // Now and then a record of another kind, which the tag check must refuse. A record is the caller's,
    // made only by its Init: its other bytes are not damaged here.
    const int made = in.Byte() >= 240 ? in.Byte() % 4 : kind;
    std::int32_t bytes = 0, madeBytes = 0;
    if (sizeOf[kind](&bytes) != StatusOk || sizeOf[made](&madeBytes) != StatusOk || bytes <= 0 || bytes > 4096)
      fz::Fail("record size");
    zt::Guarded<std::uint8_t> record(std::size_t(std::max(bytes, madeBytes)),
                                     in.Flag() ? zt::Guard::Before : zt::Guard::After);
    init[made](matrix ? weights : nullptr, record.data(), sampleBits);
    if (!inverse && !intra) zeliQuantInter_MPEG4_16s_C1I(block.data(), record.data(), qp, &count);
    if (!inverse && intra) zeliQuantIntra_MPEG4_16s_C1I(block.data(), record.data(), qp, &count, chroma);
    if (inverse && !intra) zeliQuantInvInter_MPEG4_16s_C1I(block.data(), lastIndex, record.data(), qp);
    if (inverse && intra) zeliQuantInvIntra_MPEG4_16s_C1I(block.data(), lastIndex, record.data(), qp, chroma);
  } else if (kind == 4) {
    zeliQuantInter_H263_16s_C1I(block.data(), qp, &count, modifiedQuant);
  } else if (kind == 5) {
    zeliQuantIntra_H263_16s_C1I(block.data(), qp, &count, advancedIntra, modifiedQuant);
  } else if (kind == 6) {
    zeliQuantInvInter_H263_16s_C1I(block.data(), lastIndex, qp, modifiedQuant);
  } else {
    zeliQuantInvIntra_H263_16s_C1I(block.data(), lastIndex, qp, advancedIntra, modifiedQuant);
  }
  if (count < 0 || count > 64) fz::Fail("quantiser count out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kFamilies[])(fz::Input&) = {
      Decode,      // kDecoders: the forward decoders and reconstructions
      DecodeBack,  // zeliDecodeCoeffs{Intra,Inter}RVLCBack_MPEG4_1u16s
      Encode,      // kEncoders: the coefficient and DC writers
      Quantise,    // the record builders, MPEG-4 and H.263 quantisers
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
