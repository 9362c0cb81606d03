// Every test program first proves which build of the library it loaded.
#include <gtest/gtest.h>
#include <zelvc/zelvc.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const VersionRecord* version = zelvcGetLibVersion();
  std::printf("loaded build: %s %s, %s\n", version->processorCode, version->versionText, version->fileNameText);
  if (std::strcmp(version->processorCode, ZELVC_EXPECTED_CODE) != 0) {
    std::printf("expected the %s build\n", ZELVC_EXPECTED_CODE);
    return 1;
  }
  return RUN_ALL_TESTS();
}
