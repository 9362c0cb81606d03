#include "mpeg4/quant_record.hpp"

#include <type_traits>

namespace zel::mpeg4 {
namespace {

constexpr std::int32_t kQuantBufferSize = sizeof(Mpeg4QuantRecord) + kRecordAlignment;
constexpr std::int32_t kQuantInvBufferSize = sizeof(Mpeg4QuantInvRecord) + kRecordAlignment;

ZelStatus WriteSize(std::int32_t* pSize, std::int32_t size) {
  if (!pSize) return StatusNullPointer;
  *pSize = size;
  return StatusOk;
}

// The forward record keeps W / 2 and a 16-bit reciprocal of W for samples of up to 8 bits, W itself above.
void PutWeight(Mpeg4QuantRecord& r, int i, unsigned w) {
  if (r.sampleBits < 9) {
    r.weight[i] = std::uint16_t(w >> 1);
    r.reciprocal[i] = 65536 / w + 1;
  } else {
    r.weight[i] = std::uint16_t(w);
  }
}

void PutWeight(Mpeg4QuantInvRecord& r, int i, unsigned w) { r.weight[i] = std::uint16_t(w); }

// Places the record in the buffer and fills it, its weights only where a matrix is given. A record left half
// filled by a zero weight loses its tag, so that no operation takes it.
template <class Record>
ZelStatus Fill(const std::uint8_t* weights, std::uint8_t* buffer, std::int32_t sampleBits, const char* tag) {
  if (!buffer) return StatusNullPointer;
  if constexpr (std::is_same_v<Record, Mpeg4QuantInvRecord>) {
    if (sampleBits < 4 || sampleBits > 12) return StatusOutOfRange;
  }
  auto* r = QuantRecordIn<Record>(buffer);
  std::memcpy(r->tag, tag, 4);
  r->sampleBits = sampleBits;
  if (!weights) {
    r->matrixGiven = 0;
    return StatusOk;
  }
  for (int i = 0; i < 64; ++i) {
    if (!weights[i]) {
      std::memset(r->tag, 0, sizeof r->tag);
      return StatusBadQuant;
    }
    PutWeight(*r, i, weights[i]);
  }
  r->matrixGiven = 1;
  return StatusOk;
}

}  // namespace
}  // namespace zel::mpeg4

using namespace zel::mpeg4;

ZelStatus zeliQuantInterGetSize_MPEG4(int32_t* pSize) { return WriteSize(pSize, kQuantBufferSize); }
ZelStatus zeliQuantIntraGetSize_MPEG4(int32_t* pSize) { return WriteSize(pSize, kQuantBufferSize); }
ZelStatus zeliQuantInvInterGetSize_MPEG4(int32_t* pSize) { return WriteSize(pSize, kQuantInvBufferSize); }
ZelStatus zeliQuantInvIntraGetSize_MPEG4(int32_t* pSize) { return WriteSize(pSize, kQuantInvBufferSize); }

ZelStatus zeliQuantInterInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return Fill<Mpeg4QuantRecord>(pWeights, pSpecBuffer, sampleBits, kTagQuantInter);
}
ZelStatus zeliQuantIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return Fill<Mpeg4QuantRecord>(pWeights, pSpecBuffer, sampleBits, kTagQuantIntra);
}
ZelStatus zeliQuantInvInterInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return Fill<Mpeg4QuantInvRecord>(pWeights, pSpecBuffer, sampleBits, kTagQuantInvInter);
}
ZelStatus zeliQuantInvIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return Fill<Mpeg4QuantInvRecord>(pWeights, pSpecBuffer, sampleBits, kTagQuantInvIntra);
}
