/* Calls zelvc as a C99 caller would: prints the loaded build, checks two sums of absolute differences
 * against a plain loop, and, given a processor code (PT, S2, A2), checks that it is the build loaded. Built
 * with CONSUMER_C_ONLY it is one C file, for compiling with the flags that pkg-config gives. */
#include <zelvc/zelvc.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(CONSUMER_C_ONLY)
static int ConsumerCppSeesHeader(void) { return 1; }
#else
int ConsumerCppSeesHeader(void); /* standard.cpp */
#endif

static int32_t PlainSad(const uint8_t* a, const uint8_t* b, int step, int size) {
  int32_t sum = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) sum += abs(a[y * step + x] - b[y * step + x]);
  return sum;
}

int main(int argc, char** argv) {
  enum { kStep = 24 };
  uint8_t source[16 * kStep], reference[16 * kStep];
  uint32_t state = 12345;
  for (int i = 0; i < 16 * kStep; ++i) {
    state = state * 1664525u + 1013904223u;
    source[i] = (uint8_t)(state >> 24);
    reference[i] = (uint8_t)(state >> 16);
  }
  int32_t sad16 = -1, sad8 = -1;
  const ZelStatus status16 = zeliSAD16x16_8u32s(source, kStep, reference, kStep, &sad16, 0);
  const ZelStatus status8 = zeliSAD8x8_8u32s_C1R(source, kStep, reference, kStep, &sad8, 0);

  const VersionRecord* version = zelvcGetLibVersion();
  printf("loaded build: %s %s, %s\n", version->processorCode, version->versionText, version->fileNameText);
  int failed = !ConsumerCppSeesHeader();
  if (status16 != StatusOk || sad16 != PlainSad(source, reference, kStep, 16)) {
    printf("16x16 SAD: status %d, %d, expected %d\n", (int)status16, (int)sad16,
           (int)PlainSad(source, reference, kStep, 16));
    failed = 1;
  }
  if (status8 != StatusOk || sad8 != PlainSad(source, reference, kStep, 8)) {
    printf("8x8 SAD: status %d, %d, expected %d\n", (int)status8, (int)sad8,
           (int)PlainSad(source, reference, kStep, 8));
    failed = 1;
  }
  if (argc > 1 && strcmp(version->processorCode, argv[1]) != 0) {
    printf("expected the %s build\n", argv[1]);
    failed = 1;
  }
  return failed;
}
