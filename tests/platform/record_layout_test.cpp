// Records that hold pointers are natural C structs: on a 32-bit processor every field is 4 bytes and they
// follow one another; with 8-byte pointers each pointer is aligned to 8. Callers in other languages lay
// them out by these rules, so the offsets are checked here on every platform the tests run on.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstddef>

namespace {

constexpr bool kWidePointers = sizeof(void*) == 8;

TEST(RecordLayout, VersionRecord) {
  static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
  EXPECT_EQ(offsetof(VersionRecord, processorCode), 16u);
  EXPECT_EQ(offsetof(VersionRecord, fileNameText), kWidePointers ? 24u : 20u);
  EXPECT_EQ(offsetof(VersionRecord, versionText), kWidePointers ? 32u : 24u);
  EXPECT_EQ(offsetof(VersionRecord, buildDateText), kWidePointers ? 40u : 28u);
  EXPECT_EQ(sizeof(VersionRecord), kWidePointers ? 48u : 32u);
}

TEST(RecordLayout, InterpolationParametersVc1) {
  using Params = ZelInterpolateQPParamsVc1;
  EXPECT_EQ(offsetof(Params, sourceStep), kWidePointers ? 8u : 4u);
  EXPECT_EQ(offsetof(Params, pDest), kWidePointers ? 16u : 8u);
  EXPECT_EQ(offsetof(Params, destStep), kWidePointers ? 24u : 12u);
  EXPECT_EQ(offsetof(Params, roundMode), kWidePointers ? 44u : 32u);
  EXPECT_EQ(sizeof(Params), kWidePointers ? 48u : 36u);
}

TEST(RecordLayout, ReconstructionParametersH264) {
  using Params = ZelReconstructParams;
  EXPECT_EQ(offsetof(Params, pPlane), kWidePointers ? 8u : 4u);
  EXPECT_EQ(offsetof(Params, step), kWidePointers ? 16u : 8u);
  EXPECT_EQ(offsetof(Params, qp), kWidePointers ? 24u : 16u);
  EXPECT_EQ(offsetof(Params, pLevelScale), kWidePointers ? 32u : 20u);
  EXPECT_EQ(offsetof(Params, bitDepth), kWidePointers ? 44u : 28u);
  EXPECT_EQ(sizeof(Params), kWidePointers ? 48u : 32u);
}

}  // namespace
