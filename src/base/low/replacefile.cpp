// The write through a unique temporary beside the path (given the old file's mode when asked), renamed over the path
// only when the writer left no stream error and the close succeeded.
#include "base/low/replacefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool DKWriteReplacing(const std::string& path, const std::function<void(FILE*)>& write, bool keepMode) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(&temporary[0]);
  if (descriptor < 0) return false;
  if (keepMode) {
    struct stat existing {};
    fchmod(descriptor, stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
  }
  FILE* file = fdopen(descriptor, "w");
  if (!file) {
    close(descriptor);
    unlink(temporary.c_str());
    return false;
  }
  write(file);
  const bool written = !std::ferror(file);
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
