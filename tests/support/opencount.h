// Counts how often one file is opened and read, by standing in for the C
// library's open and pread (the calls the disk file layer makes). A test
// program includes this from one of its test files only. While nothing is
// watched the calls pass straight through.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <set>
#include <string>

namespace opencount {

// The opens of the watched file, under any name, and the reads from the
// descriptors they gave.
struct Counts {
  dev_t dev = 0;
  ino_t ino = 0;
  std::set<int> fds;
  int opens = 0;
  int reads = 0;
};

inline Counts* gWatched = nullptr;

// Watches the file at the path for the life of the object.
class Watch {
 public:
  explicit Watch(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      counts_.dev = st.st_dev;
      counts_.ino = st.st_ino;
      gWatched = &counts_;
    }
  }
  ~Watch() { gWatched = nullptr; }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  int opens() const { return counts_.opens; }
  int reads() const { return counts_.reads; }

 private:
  Counts counts_;
};

inline void Opened(int fd) {
  if (!gWatched || fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_dev == gWatched->dev && st.st_ino == gWatched->ino) {
    ++gWatched->opens;
    gWatched->fds.insert(fd);
  } else {
    gWatched->fds.erase(fd);  // the number now names another file
  }
}

inline void Read(int fd) {
  if (gWatched && gWatched->fds.count(fd)) ++gWatched->reads;
}

}  // namespace opencount

extern "C" int open(const char* path, int flags, ...) {
  using Real = int (*)(const char*, int, ...);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const int fd = real(path, flags, mode);
  opencount::Opened(fd);
  return fd;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using Real = ssize_t (*)(int, void*, size_t, off_t);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pread"));
  opencount::Read(fd);
  return real(fd, buffer, count, offset);
}
