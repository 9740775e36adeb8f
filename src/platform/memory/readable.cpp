// The readability test of memory ranges, asked of the kernel: a write from
// a page that cannot be read fails with EFAULT instead of faulting.
#include "platform/memory/readable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

int PLTIsReadableMemory(const void* p, size_t bytes) {
  if (!p) return 0;
  if (bytes == 0) return 1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  const uintptr_t page = static_cast<uintptr_t>(pageSize > 0 ? pageSize : 4096);
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = at + bytes;
  int readable = end > at;
  // One byte of each page tells for the whole page.
  while (readable && at < end) {
    char back;
    if (write(fds[1], reinterpret_cast<const void*>(at), 1) != 1 || read(fds[0], &back, 1) != 1) readable = 0;
    at = (at / page + 1) * page;
  }
  close(fds[0]);
  close(fds[1]);
  return readable;
}
