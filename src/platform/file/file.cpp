// Shared mmap mappings and open-file-description locks over fcntl, and the guarded copy: a SIGBUS from a mapping
// whose file shrank, when it falls inside the source range, jumps back and reports how many rows got across.
#include "platform/file/file.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

int PLTInMemory(const void* at) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char in = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) & ~(page - 1));
  return mincore(start, 1, &in) == 0 && (in & 1) != 0 ? 1 : 0;
}

namespace {

// Where a guarded copy on this thread goes on after a fault in its source.
struct Landing {
  sigjmp_buf jump;
  const char* low;  // the source bytes the copy reads
  const char* high;
};
thread_local Landing* tLanding = nullptr;

struct sigaction gPreviousBus;

void OnBus(int signal, siginfo_t* info, void* context) {
  Landing* landing = tLanding;
  const char* at = static_cast<const char*>(info->si_addr);
  if (landing && info->si_code > 0 && at >= landing->low && at < landing->high) {
    tLanding = nullptr;
    siglongjmp(landing->jump, 1);
  }
  if (gPreviousBus.sa_flags & SA_SIGINFO) {
    if (gPreviousBus.sa_sigaction) {
      gPreviousBus.sa_sigaction(signal, info, context);
      return;
    }
  } else if (gPreviousBus.sa_handler == SIG_IGN) {
    // Only a signal sent by a program can be ignored; a fault cannot.
    if (info->si_code <= 0) return;
  } else if (gPreviousBus.sa_handler != SIG_DFL) {
    gPreviousBus.sa_handler(signal);
    return;
  }
  // The default action: a fault re-raised here is delivered when this
  // handler returns, and ends the process as it would have without it.
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGBUS, &plain, nullptr);
  raise(SIGBUS);
}

bool InstallBusHandler() {
  struct sigaction ours = {};
  ours.sa_sigaction = OnBus;
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&ours.sa_mask);
  return sigaction(SIGBUS, &ours, &gPreviousBus) == 0;
}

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

int PLTGuardedCall(void (*routine)(void* context), void* context, const void* low, const void* high) {
  static const bool installed = InstallBusHandler();
  if (!installed) return 0;
  Landing landing;
  landing.low = static_cast<const char*>(low);
  landing.high = static_cast<const char*>(high);
  // A fault jumps back here over nothing but plain data. The jump is not
  // an error of this system (those unwind to their trap); nothing between
  // here and the routine, nor the routine itself, may own a resource,
  // since no destructor runs on the way back.
  if (sigsetjmp(landing.jump, 0) != 0) {
    // The handler's own mask is not restored by the jump.
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    // Streaming stores cut short before their fence: order them before
    // whatever the caller writes next in their place.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 0;
  }
  tLanding = &landing;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  routine(context);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tLanding = nullptr;
  return 1;
}

namespace {

struct ViewRows {
  char* out;
  const char* in;
  int64_t stride, step, count, lines;
  volatile int64_t done;  // read after a fault: kept in memory
};

void CopyRows(void* context) {
  ViewRows& rows = *static_cast<ViewRows*>(context);
  for (int64_t k = 0; k < rows.lines; ++k) {
    std::memcpy(rows.out + k * rows.stride, rows.in + k * rows.step, static_cast<size_t>(rows.count));
    rows.done = k + 1;
  }
}

}  // namespace

int64_t PLTCopyFromView(void* to, int64_t stride, const void* from, int64_t step, int64_t count, int64_t lines) {
  if (lines <= 0 || count <= 0) return 0;
  ViewRows rows{static_cast<char*>(to), static_cast<const char*>(from), stride, step, count, lines, 0};
  const int64_t last = (lines - 1) * step;
  PLTGuardedCall(CopyRows, &rows, rows.in + (last < 0 ? last : 0), rows.in + (last > 0 ? last : 0) + count);
  return rows.done;
}
