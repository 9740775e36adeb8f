// Names reserved beside a target (made with mkstemps in the target's folder, ending in its extension) and the rename
// that puts a finished file in place and gives its handle the target's name.
#include "base/gdbfrmts/common/besidefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace {

// Where the file name of a path begins.
size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The extension with its dot, "" when the file name has none.
std::string DottedExtension(const std::string& path) {
  const size_t start = NameStart(path), dot = path.find_last_of('.');
  return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

}  // namespace

std::string ReserveNameBeside(const std::string& target) {
  const size_t start = NameStart(target);
  const std::string folder = start == 0 ? std::string("./") : target.substr(0, start);
  const std::string extension = DottedExtension(target);
  const std::string pattern = folder + ".zyqnewXXXXXX" + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemps(buffer.data(), static_cast<int>(extension.size()));
  if (fd < 0) IMPErrChar(4, IMP_ERROR, "filename", pattern.c_str());
  // The new file is the user's as any other they write (a private name
  // is no reason for a private file): the mode of the file it replaces,
  // else what the process's mask gives a new one.
  struct stat old {};
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask));
  close(fd);
  return buffer.data();
}

void PutInPlace(const std::string& written, const std::string& target, FILE* fp) {
  if (fp && DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "filename", target.c_str());
  if (!DKReplace(written.c_str(), target.c_str())) IMPErrChar(339, IMP_ERROR, "filename", target.c_str());
  if (fp) fpRealloc(fp, target.c_str(), fp2type(fp));
}
