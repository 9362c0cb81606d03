#include "mpeg4/quant_record.hpp"

namespace zel::mpeg4 {
namespace {

constexpr std::int32_t kQuantBufferSize = sizeof(Mpeg4QuantRecord) + kRecordAlignment;
constexpr std::int32_t kQuantInvBufferSize = sizeof(Mpeg4QuantInvRecord) + kRecordAlignment;

ZelStatus WriteSize(std::int32_t* pSize, std::int32_t size) {
  if (!pSize) return StatusNullPointer;
  *pSize = size;
  return StatusOk;
}

// A record left half filled by a zero weight loses its tag, so that no operation takes it.
template <class Record>
ZelStatus RefuseRecord(Record* r) {
  std::memset(r->tag, 0, sizeof r->tag);
  return StatusBadQuant;
}

ZelStatus FillQuant(const std::uint8_t* weights, std::uint8_t* buffer, std::int32_t sampleBits, const char* tag) {
  if (!buffer) return StatusNullPointer;
  auto* r = QuantRecordIn<Mpeg4QuantRecord>(buffer);
  std::memcpy(r->tag, tag, 4);
  r->sampleBits = sampleBits;
  if (!weights) {
    r->matrixGiven = 0;
    return StatusOk;
  }
  for (int i = 0; i < 64; ++i) {
    const unsigned w = weights[i];
    if (!w) return RefuseRecord(r);
    if (sampleBits < 9) {
      r->weight[i] = std::uint16_t(w >> 1);
      r->reciprocal[i] = 65536 / w + 1;
    } else {
      r->weight[i] = std::uint16_t(w);
    }
  }
  r->matrixGiven = 1;
  return StatusOk;
}

ZelStatus FillQuantInv(const std::uint8_t* weights, std::uint8_t* buffer, std::int32_t sampleBits, const char* tag) {
  if (!buffer) return StatusNullPointer;
  if (sampleBits < 4 || sampleBits > 12) return StatusOutOfRange;
  auto* r = QuantRecordIn<Mpeg4QuantInvRecord>(buffer);
  std::memcpy(r->tag, tag, 4);
  r->sampleBits = sampleBits;
  if (!weights) {
    r->matrixGiven = 0;
    return StatusOk;
  }
  for (int i = 0; i < 64; ++i) {
    if (!weights[i]) return RefuseRecord(r);
    r->weight[i] = weights[i];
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
  return FillQuant(pWeights, pSpecBuffer, sampleBits, kTagQuantInter);
}
ZelStatus zeliQuantIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return FillQuant(pWeights, pSpecBuffer, sampleBits, kTagQuantIntra);
}
ZelStatus zeliQuantInvInterInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return FillQuantInv(pWeights, pSpecBuffer, sampleBits, kTagQuantInvInter);
}
ZelStatus zeliQuantInvIntraInit_MPEG4(const uint8_t* pWeights, uint8_t* pSpecBuffer, int32_t sampleBits) {
  return FillQuantInv(pWeights, pSpecBuffer, sampleBits, kTagQuantInvIntra);
}
