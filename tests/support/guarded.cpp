/*
 * Backs guarded buffers with whole pages plus one inaccessible page, and pushes the data against
 * that page on the side the guard names. A failed setup aborts, since without the fence an overrun
 * would go unnoticed.
 */
#include "support/guarded.hpp"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zt {
namespace {

std::size_t PageBytes() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return std::size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

// With 4096-byte pages, 100 bytes map 8192: After puts the data at offset 3996, ending at the
// fence at 4096; Before fences offset 0 and starts the data at 4096. The slack at the other end
// stays accessible.
GuardedBytes::GuardedBytes(std::size_t bytes, Guard guard) : bytes_(bytes) {
  const std::size_t page = PageBytes();
  const std::size_t dataPages = (bytes + page - 1) / page;
  mappingBytes_ = (dataPages + 1) * page;
#if defined(_WIN32)
  mapping_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, mappingBytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!mapping_) std::abort();
  DWORD old;
  std::uint8_t* const fence = guard == Guard::After ? mapping_ + dataPages * page : mapping_;
  if (!VirtualProtect(fence, page, PAGE_NOACCESS, &old)) std::abort();
#else
  void* const p = mmap(nullptr, mappingBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  mapping_ = static_cast<std::uint8_t*>(p);
  std::uint8_t* const fence = guard == Guard::After ? mapping_ + dataPages * page : mapping_;
  if (mprotect(fence, page, PROT_NONE) != 0) std::abort();
#endif
  data_ = guard == Guard::After ? mapping_ + dataPages * page - bytes : mapping_ + page;
}

GuardedBytes::~GuardedBytes() {
#if defined(_WIN32)
  // MEM_RELEASE demands a size of 0.
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mappingBytes_);
#endif
}

}  // namespace zt
