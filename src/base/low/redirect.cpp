// The redirection of standard output, error or both into one new temporary file (its name handed back), and the
// restoring of the saved descriptors.
#include "base/low/redirect.h"

#include <cstdio>
#include <cstdlib>

#include "base/low/heap.h"
#include "base/low/tempnames.h"
#include "platform/process/process.h"

namespace {

// Saved standard descriptors while redirected (-1: not redirected).
int gSavedOut = -1;
int gSavedErr = -1;

char* Redirect(bool out, bool err) {
  const char* taken = IMPTempName();
  if (!taken) return nullptr;
  int fd = PLTOpenRedirection(taken);
  if (fd < 0) return nullptr;
  char* name = _HString(taken);
  std::fflush(stdout);
  std::fflush(stderr);
  // Both streams share one open file, so that they write one after the
  // other instead of over each other.
  int savedOut = out ? PLTRedirectStdHandle(1, fd) : -1;
  int savedErr = err ? PLTRedirectStdHandle(2, fd) : -1;
  PLTCloseRedirection(fd);
  if ((out && savedOut == -1) || (err && savedErr == -1)) {
    PLTRestoreStdHandle(1, savedOut);
    PLTRestoreStdHandle(2, savedErr);
    std::free(name);
    return nullptr;
  }
  if (out) gSavedOut = savedOut;
  if (err) gSavedErr = savedErr;
  return name;
}

void Restore(bool out, bool err) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (out && gSavedOut != -1) {
    PLTRestoreStdHandle(1, gSavedOut);
    gSavedOut = -1;
  }
  if (err && gSavedErr != -1) {
    PLTRestoreStdHandle(2, gSavedErr);
    gSavedErr = -1;
  }
}

}  // namespace

char* IMPRedirectStdout() { return Redirect(true, true); }
char* IMPRedirectStdoutOnly() { return Redirect(true, false); }
char* IMPRedirectStderr() { return Redirect(false, true); }
void IMPRestoreStdout() { Restore(true, true); }
void IMPRestoreStdoutOnly() { Restore(true, false); }
void IMPRestoreStderr() { Restore(false, true); }
