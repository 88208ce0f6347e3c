#include "ffgl/host_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#include <windows.h>
#elif defined(__APPLE__)
#include <mach/mach.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#elif defined(__linux__)
#include <sys/uio.h>
#include <unistd.h>
#else
#error "no fault-safe read of the process's own memory for this platform"
#endif

namespace {

// Copies `size` bytes at `address` of this process into `into`; false, without a fault, when
// any of them cannot be read. The system reports a failed read instead of raising a fault.
bool readOwnMemory(uintptr_t address, char* into, size_t size) {
#if defined(_WIN32)
  // The protection is asked first: Wine's ReadProcessMemory also reads pages that the process
  // itself may not, where Windows' refuses them.
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == 0) return false;
  const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                         PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  if (region.State != MEM_COMMIT || (region.Protect & readable) == 0 || (region.Protect & PAGE_GUARD) != 0)
    return false;
  SIZE_T read = 0;
  return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), into, size, &read) != 0 &&
         read == size;
#elif defined(__APPLE__)
  vm_size_t read = 0;
  return vm_read_overwrite(mach_task_self(), static_cast<vm_address_t>(address), static_cast<vm_size_t>(size),
                           reinterpret_cast<vm_address_t>(into), &read) == KERN_SUCCESS &&
         read == size;
#elif defined(__EMSCRIPTEN__)
  // WebAssembly memory is one block, readable wherever it lies within its current size.
  const uintptr_t end = emscripten_get_heap_size();
  if (address > end || size > end - address) return false;
  std::memcpy(into, reinterpret_cast<const void*>(address), size);
  return true;
#else
  iovec local{into, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
#endif
}

// Reads never cross a multiple of this many bytes, so that a text ending just before an
// unreadable page is still read whole: every platform's pages are a multiple of it.
constexpr uintptr_t READ_SPAN = 4096;

}  // namespace

bool copyHostText(const char* text, size_t limit, std::string& out) {
  out.clear();
  if (text == nullptr) return false;
  uintptr_t address = reinterpret_cast<uintptr_t>(text);
  while (out.size() < limit) {
    const size_t span = std::min<size_t>(READ_SPAN - address % READ_SPAN, limit - out.size());
    const size_t start = out.size();
    out.resize(start + span);
    if (!readOwnMemory(address, &out[start], span)) return false;
    if (const void* end = std::memchr(&out[start], '\0', span)) {
      out.resize(static_cast<size_t>(static_cast<const char*>(end) - out.data()));
      return true;
    }
    address += span;
  }
  return true;
}

bool copyHostRecord(const void* record, void* into, size_t size) {
  return record != nullptr && readOwnMemory(reinterpret_cast<uintptr_t>(record), static_cast<char*>(into), size);
}
