// The stream locks over the platform's file locks, retried twice a second apart when the caller will wait.
#include "base/low/filelock.h"

#include "base/low/utilities.h"
#include "platform/file/file.h"

int IMPLockFile(FILE* stream, int wait) {
  if (!stream) return 0;
  const int fd = fileno(stream);
  if (PLTLockFile(fd)) return 1;
  if (wait != 1) return 0;
  for (int retry = 0; retry < 2; ++retry) {
    USleep(1000000);
    if (PLTLockFile(fd)) return 1;
  }
  return 0;
}

int IMPUnlockFile(FILE* stream) {
  if (!stream) return 0;
  return PLTUnlockFile(fileno(stream));
}
