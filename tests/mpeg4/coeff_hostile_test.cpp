// Hostile input: random streams into every decoder and levels outside the encoders' domains, in guarded
// buffers. Nothing may be read or written outside them, and a decoder reports success or an invalid code.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <functional>
#include <vector>

#include "support/guarded.hpp"

namespace {

using Decode = std::function<ZelStatus(const uint8_t**, int32_t*, int16_t*, int32_t*)>;

// Feeds random bytes to decoders bound to one common signature. The guarded buffers catch a stray
// access, while the assertions check the status and that the returned position still lies within
// the stream.
TEST(CoeffHostile, RandomStreamsStayInsideTheirBuffers) {
  uint8_t record[156];
  // The reconstructing MPEG-4 inter decoder below takes this record, so it has to be set up before
  // the first trial.
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, record, 12), StatusOk);
  // Each lambda fixes the mode arguments, so that one loop can drive calls with different
  // parameter lists. The DC decoder has no last-position output and ignores that argument.
  const std::vector<Decode> forward = {
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, 0, 1, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, 1, 0, 3); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, 0, 2); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, 1, 1); },
      [&](auto s, auto o, auto b, auto l) {
        return zeliReconstructCoeffsInter_MPEG4_1u16s(s, o, b, l, 0, 1, record, 511);
      },
      [](auto s, auto o, auto b, auto) { return zeliDecodeDCIntra_MPEG4_1u16s(s, o, b, 1); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_H263_1u16s(s, o, b, l, 1, 2); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_H263_1u16s(s, o, b, l, 1, 0, 3); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsInter_H263_1u16s(s, o, b, l, 31, 1); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsIntra_H263_1u16s(s, o, b, l, 1, 31, 1, 1, 1); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsIntra_H263_1u16s(s, o, b, l, 1, 31, 0, 0, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_H261_1u16s(s, o, b, l, -1); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsInter_H261_1u16s(s, o, b, l, 31); },
  };
  // These read towards lower addresses, so they are kept apart: they need another starting point
  // and the guard on the other side.
  const std::vector<Decode> backward = {
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(s, o, b, l, 1); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(s, o, b, l); },
  };
  zt::Rng rng(91);
  constexpr size_t kBytes = 300;  // more than any block consumes, plus the reading margin
  for (int trial = 0; trial < 3000; ++trial) {
    // Streams biased towards zeros reach the escapes and long codes.
    const int zeros = int(rng.Uniform(0, 90));
    const bool back = trial % 4 == 0;
    // The guard goes where the reader is heading: before the data for a backward decoder, after it
    // for a forward one.
    zt::Guarded<uint8_t> stream(kBytes, back ? zt::Guard::Before : zt::Guard::After);
    for (uint8_t& b : stream) b = rng.Chance(zeros) ? 0 : uint8_t(rng.Uniform(0, 255));
    const auto& decoders = back ? backward : forward;
    const Decode& decode = decoders[size_t(trial) % decoders.size()];
    zt::Guarded<int16_t> block(64);
    // A backward reader starts in the last byte, a forward one in the first; the offset drawn
    // below is the bit within that byte.
    const uint8_t* p = back ? stream.data() + kBytes - 1 : stream.data();
    int32_t offset = int32_t(rng.Uniform(0, 7)), last = 0;
    const ZelStatus s = decode(&p, &offset, block.data(), &last);
    ASSERT_TRUE(s == StatusOk || s == StatusBadCoefficientCode) << s;
    // A forward reader may finish one past the last byte, hence the inclusive upper bound. The bit
    // offset must come back within 0..7, with whole bytes carried into the pointer.
    ASSERT_GE(p, stream.data());
    ASSERT_LE(p, stream.data() + kBytes);
    ASSERT_GE(offset, 0);
    ASSERT_LE(offset, 7);
  }
}

// Only the status and the guards are checked here, not the bits written: levels this large have no
// exact code in some of these formats, yet the encoders must still return StatusOk.
TEST(CoeffHostile, LevelsOutsideTheDomainStayInsideTheTables) {
  // The two DC encoders take a level by value, so their lambdas pass just the first entry of the
  // block.
  const std::vector<std::function<ZelStatus(const int16_t*, uint8_t**, int32_t*)>> encoders = {
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_MPEG4_16s1u(b, s, o, 64, 0, 0, 2); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_MPEG4_16s1u(b, s, o, 64, 1, -1); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_H263_16s1u(b, s, o, 64, 1, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_H263_16s1u(b, s, o, 64, 1, 0, 1); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_H261_16s1u(b, s, o, 64, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_H261_16s1u(b, s, o, 64, -1); },
      [](auto b, auto s, auto o) { return zeliEncodeDCIntra_MPEG4_16s1u(b[0], s, o, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeDCIntra_H263_16s1u(b[0], s, o); },
  };
  zt::Rng rng(92);
  for (int trial = 0; trial < 400; ++trial) {
    zt::Guarded<int16_t> block(64);
    rng.Fill(block.data(), 64, -32768, 32767);
    // Entry 0 is drawn again on its own because it is all that the DC encoders see.
    block[0] = int16_t(rng.Shaped(-32768, 32767));
    zt::Guarded<uint8_t> stream(64 * 5);  // 64 codes of at most 40 bits
    uint8_t* p = stream.data();
    int32_t offset = int32_t(rng.Uniform(0, 7));
    ASSERT_EQ(encoders[size_t(trial) % encoders.size()](block.data(), &p, &offset), StatusOk);
  }
}

}  // namespace
