// DV and DV100 with what a stream steers: the lookup-table builder fed code lists made from the input (list
// arrays of exactly the words a width asks for), the three segment decoders over 400-byte segments against a
// guard page with the standard table or a fuzzed one and fuzzed scans and maxPos, and the dequantisers and
// 2-4-8 transforms on fuzzed blocks and tables.
#include <zelvc/zelvc.h>

#include "dv/dv_stream.hpp"
#include "fuzz_support.hpp"

namespace {

// A list of width w: the width word, two unread words, then for each length 1..w a count and its triplets.
// Widths past 14 are valid but make tables of up to 2^28 entries; the invalid ones are kept.
std::vector<std::int32_t> List(fz::Input& in) {
  static constexpr std::int32_t kOddWidths[] = {32, 33, 255, 256 + 3, -1};
  const std::int32_t width = in.Byte() < 240 ? in.Range(0, 12) : kOddWidths[in.Byte() % 5];
  std::vector<std::int32_t> list = {width, std::int32_t(in.U32()), std::int32_t(in.U32())};
  const int lengths = width & 0xFF;
  if (lengths >= 32) return list;
  for (int length = 1; length <= lengths; ++length) {
    const std::int32_t count = in.Byte() < 240 ? in.Range(0, 4) : in.Range(-2, 0);
    list.push_back(count);
    for (int i = 0; i < count; ++i) list.insert(list.end(), {std::int32_t(in.U32()), in.Byte(), in.Range(-600, 600)});
  }
  return list;
}

struct Built {
  ~Built() {
    if (table) zeliFreeHuffmanTable_DV_32u(table);
  }
  DvCodeLookupTable* table = nullptr;
};

void Table(fz::Input& in) {
  const auto first = List(in), second = List(in);
  zt::Guarded<std::int32_t> a(first.size()), b(second.size());
  std::copy(first.begin(), first.end(), a.begin());
  std::copy(second.begin(), second.end(), b.begin());
  Built built;
  const ZelStatus status = zeliInitAllocHuffmanTable_DV_32u(a.data(), b.data(), &built.table);
  if ((status == StatusOk) != (built.table != nullptr)) fz::Fail("DV table status and table disagree");
}

const dvt::Table& Standard() {
  static const dvt::Table table;
  return table;
}

void Segment(fz::Input& in) {
  const int form = in.Byte() % 3;  // DV, DV100, DV one pass
  const int blocks = form == 1 ? 40 : 30;
  // Now and then a table of two fuzzed 9-bit lists, as the decoders need.
  Built fuzzed;
  const DvCodeLookupTable* table = Standard().get();
  if (in.Byte() >= 224) {
    std::vector<std::int32_t> lists[2];
    for (auto& list : lists) {
      list = {9, 0, 0};
      for (int length = 1; length <= 9; ++length) {
        const int count = in.Byte() % 4;
        list.push_back(count);
        for (int i = 0; i < count; ++i)
          list.insert(list.end(), {std::int32_t(in.U32()), in.Byte(), in.Range(-512, 511)});
      }
    }
    if (zeliInitAllocHuffmanTable_DV_32u(lists[0].data(), lists[1].data(), &fuzzed.table) != StatusOk)
      fz::Fail("DV table of two 9-bit lists failed");
    table = fuzzed.table;
  }
  std::int32_t scan[128];
  for (int i = 0; i < 128; ++i) scan[i] = in.Byte() < 200 ? dvt::kScans[i] : std::int32_t(in.U32());
  const std::uint8_t maxPos = in.Byte();
  zt::Guarded<std::uint8_t> segment(400);
  for (std::size_t i = 0; i < 400; ++i) segment[i] = i < in.RestSize() ? in.Rest()[i] : 0;
  zt::Guarded<std::int16_t> out(std::size_t(64 * blocks));
  zt::Guarded<DvBlockInfo> info{std::size_t(blocks)};
  std::fill(out.begin(), out.end(), std::int16_t(0));
  ZelStatus status;
  if (form == 0)
    status = zeliHuffmanDecodeSegment_DV_8u16s(segment.data(), scan, table, out.data(), info.data());
  else if (form == 1)
    status = zeliHuffmanDecodeSegment_DV100_8u16s(segment.data(), scan, table, out.data(), info.data());
  else
    status = zeliHuffmanDecodeSegmentOnePass_DV_8u16s(segment.data(), scan, table, out.data(), info.data(), maxPos);
  if (status != StatusOk) fz::Fail("DV segment decoding failed");
  for (DvBlockInfo word : info)
    if (((word & ZelDvInfoLastMask) >> ZelDvInfoLastShift) > 63) fz::Fail("DV last position out of range");
}

void Block(fz::Input& in) {
  const int form = in.Byte() % 6;
  zt::Guarded<std::int16_t> block(64), a(64), b(64);
  for (auto* t : {&block, &a, &b})
    for (auto& v : *t) v = in.Sample16();
  switch (form) {
    case 0:
      zeliQuantInv_DV_16s_C1I(block.data(), a.data());
      break;
    case 1:
      zeliQuantWeightBlockInv_DV_16s_C1I(block.data(), a.data(), b.data());
      break;
    case 2:
      zeliQuantWeightBlockInv_DV100_16s_C1I(block.data(), a.data(), std::int32_t(in.U32()));
      break;
    case 3:
      zeliDCT2x4x8Frw_16s_C1I(block.data());
      break;
    case 4:
      zeliDCT2x4x8Inv_16s_C1I(block.data());
      break;
    default:
      zeliDCT8x4x2To4x4Inv_DV_16s_C1I(block.data());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::Input in(data, size);
  static void (*const kFamilies[])(fz::Input&) = {
      Table,    // zeliInitAllocHuffmanTable_DV_32u, zeliFreeHuffmanTable_DV_32u
      Segment,  // zeliHuffmanDecodeSegment_DV_8u16s, _DV100_8u16s, OnePass_DV_8u16s
      Block,    // zeliQuantInv_DV, zeliQuantWeightBlockInv_DV, _DV100, zeliDCT2x4x8Frw/Inv, zeliDCT8x4x2To4x4Inv_DV
  };
  kFamilies[in.Byte() % std::size(kFamilies)](in);
  return 0;
}
