// The private directory ($XDG_RUNTIME_DIR when only this user can reach it, else a /tmp folder of our own made with
// mode 0700) and the opening of its files with O_NOFOLLOW, accepting only regular files this user owns.
#include "platform/rendezvous/rendezvous.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool PrivateDirectory(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

int PLTPrivateRuntimeDir(char* path, size_t size) {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && PrivateDirectory(runtime)) {
    dir = runtime;
  } else {
    dir = "/tmp/zyq-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return 0;
    if (!PrivateDirectory(dir)) return 0;
  }
  if (dir.size() + 1 > size) return 0;
  dir.copy(path, dir.size());
  path[dir.size()] = '\0';
  return 1;
}

FILE* PLTOpenPrivateFile(const char* path, int forWriting) {
  int flags = O_NOFOLLOW | O_CLOEXEC | (forWriting ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
  int fd = open(path, flags, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, forWriting ? "w" : "r");
  if (!f) close(fd);
  return f;
}
