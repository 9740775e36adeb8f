// The temporary directory (the first writable of $TEMP, $TMP and /tmp, else the working directory), and the names
// taken by creating each exclusively, the counter moving on past every name already there.
#include "base/low/tempnames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/tempnames_internal.h"

namespace {

int gBase = -1;
int gCounter = 0;

}  // namespace

void IMPResetTempNames(int base, int counter) {
  gBase = base;
  gCounter = counter;
}

const char* IMPGetTempDir() {
  const char* candidates[] = {IMPGetEnv("TEMP"), IMPGetEnv("TMP"), "/tmp/"};
  for (const char* dir : candidates)
    if (dir && *dir && IMPIsDirectoryWritable(dir)) return dir;
  const char* cwd = IMPGetCWD();
  return IMPIsDirectoryWritable(cwd) ? cwd : nullptr;
}

const char* IMPRelTempNameExt(const char* where, const char* extension) {
  if (!extension) extension = "tmp";
  bool hasDir = false;
  std::string dir;
  if (where && *where) {
    dir = IMPIsDirectory(where) ? where : IMPDirectoryPartOf(where);
    hasDir = !dir.empty();
    // One separator goes between directory and name; "/" itself keeps it.
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  }
  if (gBase < 0) gBase = std::abs(static_cast<int>(getpid())) % 100000;

  for (;;) {
    const char* name = hasDir ? IMPMunge("%s/%05d%03d.%s", dir.c_str(), gBase, gCounter, extension)
                              : IMPMunge("%05d%03d.%s", gBase, gCounter, extension);
    if (++gCounter > 999) {
      gCounter = 0;
      ++gBase;
    }
    // Taking the name by creating it exclusively leaves no moment in which
    // another process (one whose id has the same last five digits) or a
    // planted link could claim it between the test and the caller's open.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno == EEXIST) continue;
    // Not creatable here: answer the first name that is not taken, and let
    // the caller's own create report the trouble.
    struct stat st {};
    if (lstat(name, &st) != 0) return name;
  }
}

const char* IMPRelTempName(const char* where) { return IMPRelTempNameExt(where, "tmp"); }

const char* IMPTempName() { return IMPRelTempNameExt(nullptr, "tmp"); }
