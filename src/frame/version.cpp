#include <zelvc/frame.h>

#include <array>

namespace zel {
namespace {

// __DATE__ is "Mmm dd yyyy" with a blank for the tens of a day below 10: one blank between the parts here.
constexpr auto kBuildDate = [] {
  constexpr char date[] = __DATE__;
  std::array<char, sizeof(date)> text{};
  int n = 0;
  for (int i = 0; date[i]; ++i)
    if (!(date[i] == ' ' && date[i + 1] == ' ')) text[n++] = date[i];
  return text;
}();

#if defined(_WIN32)
#define ZELVC_FILE_NAME "zelvc.dll"
#else
#define ZELVC_FILE_NAME "libzelvc.so.1"
#endif

#define ZELVC_STRING(x) ZELVC_STRING_OF(x)
#define ZELVC_STRING_OF(x) #x

constexpr VersionRecord kVersion = {
    ZELVC_VERSION_MAJOR,
    ZELVC_VERSION_MINOR,
    ZELVC_VERSION_PATCH,
    0,
    ZELVC_PROCESSOR_CODE,
    ZELVC_FILE_NAME,
    ZELVC_STRING(ZELVC_VERSION_MAJOR) "." ZELVC_STRING(ZELVC_VERSION_MINOR) "." ZELVC_STRING(
        ZELVC_VERSION_PATCH) " (" ZELVC_TARGET_NAME ")",
    kBuildDate.data(),
};

}  // namespace
}  // namespace zel

const VersionRecord* zelvcGetLibVersion(void) { return &zel::kVersion; }
