/* The version query. */
#ifndef ZELVC_FRAME_H
#define ZELVC_FRAME_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The constant description of the loaded build. */
typedef struct VersionRecord {
  int32_t versionMajor;
  int32_t versionMinor;
  int32_t buildMajor;
  int32_t buildNumber;
  /* The processor target of this build, two characters and two NULs: "PT" portable, "S2" SSE2, "A2" AVX2. */
  char processorCode[4];
  const char* fileNameText;  /* the library's file name, for example "libzelvc.so.1" */
  const char* versionText;   /* for example "1.0.0 (avx2)" */
  const char* buildDateText; /* "Mmm dd yyyy", as the C preprocessor's __DATE__ */
} VersionRecord;

/* Returns the same pointer on every call, to a record in read-only memory. Never fails. */
ZELVC_API const VersionRecord* zelvcGetLibVersion(void);

#ifdef __cplusplus
}
#endif

#endif
