// The consumer's C++ stays C++17 when it links zelvc: the library's own C++20 does not leak.
#include <zelvc/zelvc.h>

static_assert(__cplusplus == 201703L, "zelvc changed the consumer's C++ standard");

extern "C" int ConsumerCppSeesHeader(void) { return zelvcGetLibVersion() != nullptr; }
