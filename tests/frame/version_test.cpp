/*
 * Checks the library's version record: one constant address, terminated texts and a date of fixed
 * form, read from C++ and through a function compiled as C.
 */
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstring>
#include <string>

TEST(Version, IsOneConstantRecordWithTerminatedTexts) {
  const VersionRecord* first = zelvcGetLibVersion();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, zelvcGetLibVersion());
  EXPECT_EQ(first->versionMajor, 1);
  EXPECT_EQ(std::string(first->processorCode), ZELVC_EXPECTED_CODE);
  EXPECT_EQ(first->processorCode[2], '\0');
  EXPECT_EQ(first->processorCode[3], '\0');
  EXPECT_GT(std::strlen(first->fileNameText), 0u);
  EXPECT_EQ(std::string(first->versionText).rfind("1.0.0", 0), 0u);
  // "Mmm d yyyy" or "Mmm dd yyyy": three words, one blank apart.
  const std::string date = first->buildDateText;
  EXPECT_EQ(date.find("  "), std::string::npos);
  // Length of the last word: "Mmm d yyyy" has 10 characters and its last blank at 5, so 10 - 5 - 1
  // = 4.
  EXPECT_EQ(date.size() - date.rfind(' ') - 1, 4u);
  EXPECT_EQ(date.find(' '), 3u);
}

extern "C" const char* ZelvcProcessorCodeFromC(void);

TEST(Version, HeaderWorksFromC) { EXPECT_STREQ(ZelvcProcessorCodeFromC(), ZELVC_EXPECTED_CODE); }
