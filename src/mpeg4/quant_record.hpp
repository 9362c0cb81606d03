// The MPEG-4 quantiser records: where a record lies in its caller's buffer, its tags and its quantiser bound.
#pragma once

#include <zelvc/mpeg4.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zel::mpeg4 {

static_assert(sizeof(Mpeg4QuantRecord) == 396 && offsetof(Mpeg4QuantRecord, reciprocal) == 128 &&
              offsetof(Mpeg4QuantRecord, sampleBits) == 384 && offsetof(Mpeg4QuantRecord, matrixGiven) == 388 &&
              offsetof(Mpeg4QuantRecord, tag) == 392);
static_assert(sizeof(Mpeg4QuantInvRecord) == 140 && offsetof(Mpeg4QuantInvRecord, sampleBits) == 128 &&
              offsetof(Mpeg4QuantInvRecord, matrixGiven) == 132 && offsetof(Mpeg4QuantInvRecord, tag) == 136);

inline constexpr int kRecordAlignment = 16;

// The first 16-byte boundary at or after the buffer's start.
template <class Record, class Byte>
Record* QuantRecordIn(Byte* buffer) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t skip = (kRecordAlignment - a % kRecordAlignment) % kRecordAlignment;
  return reinterpret_cast<Record*>(buffer + skip);
}

using Tag = char[4];
inline constexpr char kTagQuantInter[] = "UAMC", kTagQuantIntra[] = "TAMC";
inline constexpr char kTagQuantInvInter[] = "SAMC", kTagQuantInvIntra[] = "RAMC";

inline bool HasTag(const char (&tag)[4], const char* expected) { return std::memcmp(tag, expected, 4) == 0; }

// qp lies in 1..2^(sampleBits - 3) - 1, for sampleBits 4..12.
inline bool QuantInBound(int qp, int sampleBits) {
  return sampleBits >= 4 && sampleBits <= 12 && qp >= 1 && qp <= (1 << (sampleBits - 3)) - 1;
}

// The result range of inverse quantisation, -2^(sampleBits + 3)..2^(sampleBits + 3) - 1.
inline int ResultLow(int sampleBits) { return -(1 << (sampleBits + 3)); }
inline int ResultHigh(int sampleBits) { return (1 << (sampleBits + 3)) - 1; }

// ISO/IEC 14496-2 Table 7-1, the DC scaler by qp.
inline int DcScaler(int qp, bool chroma) {
  if (qp < 5) return 8;
  if (chroma) return qp <= 24 ? (qp + 13) / 2 : qp - 6;
  return qp <= 8 ? 2 * qp : qp <= 24 ? qp + 8 : 2 * qp - 16;
}

// Mismatch control of MPEG-4 (ISO/IEC 14496-2 7.4.4.3): when the sum of the coefficients is even, the last one
// changes by one, its low bit flipped.
inline void ControlMismatch(std::int16_t* block, bool sumIsOdd) {
  if (!sumIsOdd) block[63] = std::int16_t(block[63] ^ 1);
}

}  // namespace zel::mpeg4
