#include "platform/file/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

void* PLTMapFile(int fd, int64_t length, int writable, int* noMemory) {
  if (noMemory) *noMemory = 0;
  if (fd < 0 || length <= 0) return nullptr;
  int prot = PROT_READ | (writable ? PROT_WRITE : 0);
  void* base = mmap(nullptr, static_cast<size_t>(length), prot, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) {
    if (noMemory) *noMemory = errno == ENOMEM;
    return nullptr;
  }
  return base;
}

void PLTUnmapFile(void* base, int64_t length) {
  if (base && length > 0) munmap(base, static_cast<size_t>(length));
}

namespace {

int SetWholeFileLock(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however far it grows
  lock.l_pid = 0;  // required for locks of the open file description
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 1 : 0;
}

}  // namespace

int PLTLockFile(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return 0;
  return SetWholeFileLock(fd, (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
}

int PLTUnlockFile(int fd) { return SetWholeFileLock(fd, F_UNLCK); }
