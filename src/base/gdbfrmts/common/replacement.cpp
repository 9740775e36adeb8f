// The replacement file: a unique ".zyqnew" name made in the target's folder with the target's mode and owner, writes
// checked as they go, and the commit that closes it and puts it in the target's place; one never committed is removed.
#include "base/gdbfrmts/common/replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

// What a file made in place of the target would have been given: the
// target's mode and, where the system lets us, its owner and group, so
// that a rewrite changes nobody's access to the user's file. A new
// target gets what the user's umask allows.
void TakeAccessOf(int fd, const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  // The owner first: a change of owner may clear the set-id bits that
  // the mode then puts back. Another user's file keeps at least its group
  // where we belong to it.
  // Where neither is allowed the file stays ours, as a copy made by hand
  // would.
  if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0)
    Debug("<ReplacementFile: %s keeps its maker's owner>\n", target.c_str());
  fchmod(fd, st.st_mode & 07777);
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
  const size_t slash = target.find_last_of('/');
  std::string pattern = (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) + "/.zyqnewXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) IMPErrChar(4, IMP_ERROR, "filename", target_.c_str());
  name_ = buffer.data();
  TakeAccessOf(fd, target_);
  close(fd);
  stream_ = DKOpen(name_.c_str(), GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!stream_) {
    std::remove(name_.c_str());
    IMPErrChar(4, IMP_ERROR, "filename", target_.c_str());
  }
}

ReplacementFile::~ReplacementFile() {
  if (stream_) IMPTrapHere([&] { DKClose(stream_); });
  if (!committed_) std::remove(name_.c_str());
}

// The user knows the file being rewritten, not the name of its
// replacement: a failure names the target.
void ReplacementFile::Write(int64_t offset, const void* data, int64_t count) {
  int64_t written = 0;
  const bool trapped = !IMPTrapHere([&] { written = DKWrite(stream_, data, offset, count); });
  if (trapped || written != count)
    IMPErrChar(trapped && IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "filename", target_.c_str());
}

void ReplacementFile::Commit() {
  FILE* stream = stream_;
  stream_ = nullptr;
  const bool done = IMPTrapHere([&] {
    if (DKClose(stream) != 0 || !DKReplace(name_.c_str(), target_.c_str())) IMPErrMsg(339, IMP_ERROR);
  });
  if (!done) IMPErrChar(IMPErrno() ? IMPErrno() : 339, IMP_ERROR, "filename", target_.c_str());
  committed_ = true;
}
