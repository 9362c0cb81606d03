// The argument checks of every coefficient coder, in their order, with nothing read or written on failure;
// and the statuses of the reconstructions' quantisers and records.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstring>
#include <functional>
#include <vector>

#include "coeff_bits.hpp"

namespace {

using Decode = std::function<ZelStatus(const uint8_t**, int32_t*, int16_t*, int32_t*)>;
using Encode = std::function<ZelStatus(const int16_t*, uint8_t**, int32_t*)>;

// Filled at the top of the first test, before any decoder is called. It sits at namespace scope so
// that the lambda that needs it can name it without a capture.
uint8_t gRecord[156];  // an inter inverse record without a matrix, for the MPEG-4 reconstruction

// Brings the decoders and reconstructions to one signature, with their remaining arguments fixed,
// so that one loop can check them all. The order matters: entries 7 and 10 are the DC decoders,
// whose wrappers drop the last index, and the test knows them by number. Add new entries at the
// end, or change those numbers too.
std::vector<Decode> Decoders() {
  return {
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, 0, 0, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_MPEG4_1u16s(s, o, b, l, 1, 1, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, 0, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_MPEG4_1u16s(s, o, b, l, 1, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(s, o, b, l, 1); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInterRVLCBack_MPEG4_1u16s(s, o, b, l); },
      [](auto s, auto o, auto b, auto l) {
        return zeliReconstructCoeffsInter_MPEG4_1u16s(s, o, b, l, 0, 0, gRecord, 1);
      },
      [](auto s, auto o, auto b, auto) { return zeliDecodeDCIntra_MPEG4_1u16s(s, o, b, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_H263_1u16s(s, o, b, l, 0, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_H263_1u16s(s, o, b, l, 1, 1, 0); },
      [](auto s, auto o, auto b, auto) { return zeliDecodeDCIntra_H263_1u16s(s, o, b); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsInter_H263_1u16s(s, o, b, l, 5, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsIntra_H263_1u16s(s, o, b, l, 1, 5, 0, 0, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsInter_H261_1u16s(s, o, b, l, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliDecodeCoeffsIntra_H261_1u16s(s, o, b, l, 0); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsInter_H261_1u16s(s, o, b, l, 5); },
      [](auto s, auto o, auto b, auto l) { return zeliReconstructCoeffsIntra_H261_1u16s(s, o, b, l, 5); },
  };
}

// The block encoders in one signature, each told that the block has 1 nonzero entry. The DC
// encoders take a value instead of a block, so the test calls them separately.
std::vector<Encode> Encoders() {
  return {
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_MPEG4_16s1u(b, s, o, 1, 0, 0, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_MPEG4_16s1u(b, s, o, 1, 1, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_H263_16s1u(b, s, o, 1, 0, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_H263_16s1u(b, s, o, 1, 1, 0, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsInter_H261_16s1u(b, s, o, 1, 0); },
      [](auto b, auto s, auto o) { return zeliEncodeCoeffsIntra_H261_16s1u(b, s, o, 1, 0); },
  };
}

TEST(CoeffStatuses, DecodersCheckPointersThenTheOffset) {
  // Entry 6 passes this record on, so it has to be valid before the loop; otherwise a call could
  // fail for its record rather than for the argument under test.
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, gRecord, 8), StatusOk);
  const auto stream = ct::Bytes("0111 0 0111 0 0111 0 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000");
  for (size_t i = 0; i < Decoders().size(); ++i) {
    SCOPED_TRACE(testing::Message() << "decoder " << i);
    const Decode decode = Decoders()[i];
    int16_t block[64];
    // Fills every entry with 0x7777, so that the loop at the end sees a single stored or cleared
    // value.
    std::memset(block, 0x77, sizeof block);
    // Starts four bytes in, because the two backward decoders read towards lower addresses while
    // the others read upwards.
    const uint8_t* p = stream.data() + 4;
    const uint8_t* none = nullptr;
    int32_t offset = 0, last = 55;
    // One null at a time with everything else valid: the stream pointer's address, the stream
    // pointer itself, the offset, then the block.
    EXPECT_EQ(decode(nullptr, &offset, block, &last), StatusNullPointer);
    EXPECT_EQ(decode(&none, &offset, block, &last), StatusNullPointer);
    EXPECT_EQ(decode(&p, nullptr, block, &last), StatusNullPointer);
    EXPECT_EQ(decode(&p, &offset, nullptr, &last), StatusNullPointer);
    // The DC wrappers ignore this argument, so the call would be a valid one for them: it would
    // decode, store a value and move the position that is checked below.
    if (i != 7 && i != 10) {
      EXPECT_EQ(decode(&p, &offset, block, nullptr), StatusNullPointer);
    }
    // A bit offset lies in 0..7; these are the nearest values outside it on either side. The
    // offset must come back as it was, not reduced into range.
    for (int bad : {8, -1}) {
      offset = bad;
      EXPECT_EQ(decode(&p, &offset, block, &last), StatusBadBitOffset);
      EXPECT_EQ(offset, bad);
    }
    EXPECT_EQ(p, stream.data() + 4);
    EXPECT_EQ(last, 55);
    for (int16_t v : block) EXPECT_EQ(v, 0x7777);
  }
}

TEST(CoeffStatuses, EncodersCheckPointersOffsetThenCount) {
  for (size_t i = 0; i < Encoders().size(); ++i) {
    SCOPED_TRACE(testing::Message() << "encoder " << i);
    const Encode encode = Encoders()[i];
    // Two nonzero entries against the count of 1 in the wrappers, so the pointer and offset
    // statuses below must come before any complaint about the count.
    int16_t block[64] = {1, 1};
    // The marker byte shows whether an encoder wrote anything before it refused its arguments.
    uint8_t bytes[8] = {0xAB};
    uint8_t* p = bytes;
    uint8_t* none = nullptr;
    int32_t offset = 0;
    EXPECT_EQ(encode(nullptr, &p, &offset), StatusNullPointer);
    EXPECT_EQ(encode(block, nullptr, &offset), StatusNullPointer);
    EXPECT_EQ(encode(block, &none, &offset), StatusNullPointer);
    EXPECT_EQ(encode(block, &p, nullptr), StatusNullPointer);
    offset = 8;
    EXPECT_EQ(encode(block, &p, &offset), StatusBadBitOffset);
    EXPECT_EQ(p, bytes);
    EXPECT_EQ(bytes[0], 0xAB);
  }
  uint8_t bytes[8] = {};
  uint8_t* p = bytes;
  int32_t offset = -1;
  EXPECT_EQ(zeliEncodeDCIntra_MPEG4_16s1u(5, &p, &offset, 0), StatusBadBitOffset);
  EXPECT_EQ(zeliEncodeDCIntra_H263_16s1u(5, &p, nullptr), StatusNullPointer);
  // Here the offset is still -1 as well, so this also fixes the order: the null pointer is
  // reported ahead of the bad offset.
  EXPECT_EQ(zeliEncodeDCIntra_MPEG4_16s1u(5, nullptr, &offset, 0), StatusNullPointer);
  offset = 9;
  EXPECT_EQ(zeliEncodeDCIntra_H263_16s1u(5, &p, &offset), StatusBadBitOffset);
}

TEST(CoeffStatuses, ReconstructionQuantisersAndRecords) {
  const auto stream = ct::Bytes("0111 0 0000 0000 0000 0000 0000 0000 0000 0000");
  int16_t block[64];
  int32_t last;
  // Makes one call from the start of the stream with the block refilled with 0x5555, and returns
  // the status with the bytes the pointer moved. The bit offset is not returned, so a test that
  // needs it has to make the call itself.
  const auto run = [&](auto call) {
    const uint8_t* p = stream.data();
    int32_t offset = 0;
    std::memset(block, 0x55, sizeof block);
    const ZelStatus s = call(&p, &offset);
    return std::pair<ZelStatus, ptrdiff_t>{s, p - stream.data()};
  };
  // The H.263 and H.261 quantisers run from 1 to 31; these are the values just outside.
  for (int qp : {0, 32}) {
    EXPECT_EQ(
        run([&](auto s, auto o) { return zeliReconstructCoeffsInter_H263_1u16s(s, o, block, &last, qp, 0); }).first,
        StatusBadQuant);
    EXPECT_EQ(run([&](auto s, auto o) {
                return zeliReconstructCoeffsIntra_H263_1u16s(s, o, block, &last, 1, qp, 1, 0, 1);
              }).first,
              StatusBadQuant);
    EXPECT_EQ(run([&](auto s, auto o) { return zeliReconstructCoeffsInter_H261_1u16s(s, o, block, &last, qp); }).first,
              StatusBadQuant);
    EXPECT_EQ(run([&](auto s, auto o) { return zeliReconstructCoeffsIntra_H261_1u16s(s, o, block, &last, qp); }).first,
              StatusBadQuant);
  }
  // As each run refills the block, this speaks for the last call only, the H.261 intra
  // reconstruction with qp 32.
  EXPECT_EQ(block[1], 0x5555);

  // Two records of equal size but different kinds: the inter reconstruction has to tell them apart
  // by their contents.
  uint8_t intraRecord[156], record[156];
  ASSERT_EQ(zeliQuantInvIntraInit_MPEG4(nullptr, intraRecord, 8), StatusOk);
  ASSERT_EQ(zeliQuantInvInterInit_MPEG4(nullptr, record, 8), StatusOk);
  const auto mpeg4 = [&](int reversible, const uint8_t* r, int qp) {
    return run([&](auto s, auto o) {
      return zeliReconstructCoeffsInter_MPEG4_1u16s(s, o, block, &last, reversible, 0, r, qp);
    });
  };
  // Variable-length codes: the record and qp are checked before anything is read.
  using Outcome = std::pair<ZelStatus, ptrdiff_t>;  // the status and how far the pointer moved
  EXPECT_EQ(mpeg4(0, nullptr, 5), Outcome(StatusNullPointer, 0));
  EXPECT_EQ(mpeg4(0, intraRecord, 5), Outcome(StatusWrongRecord, 0));
  // The record was made for 8-bit samples, where qp ends at 31.
  EXPECT_EQ(mpeg4(0, record, 32), Outcome(StatusBadQuant, 0));
  EXPECT_EQ(block[1], 0x5555);
  // Reversible codes: the block is decoded first ("0111 0" is not a reversible code, "1011 0" is).
  const auto reversible = ct::Bytes("1011 0 000 0000 0000 0000 0000 0000 0000 0000 0000");
  // Called directly, since the offset matters here. The null record is reported only after the
  // code has been decoded, so the level 1, the last index 0 and the 5 bits read all remain despite
  // the failure.
  const uint8_t* p = reversible.data();
  int32_t offset = 0;
  EXPECT_EQ(zeliReconstructCoeffsInter_MPEG4_1u16s(&p, &offset, block, &last, 1, 0, nullptr, 5), StatusNullPointer);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(offset, 5);
}

}  // namespace
