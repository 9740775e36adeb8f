// The replacement file: a unique ".zyqnew" name made in the target's folder, writes checked as they go, and the
// commit that closes it and puts it in the target's place; one never committed is removed.
#include "base/gdbfrmts/common/replacement.h"

#include <unistd.h>

#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
  const size_t slash = target.find_last_of('/');
  std::string pattern = (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) + "/.zyqnewXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) IMPErrChar(4, IMP_ERROR, "filename", pattern.c_str());
  close(fd);
  name_ = buffer.data();
  stream_ = DKOpen(name_.c_str(), GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!stream_) {
    std::remove(name_.c_str());
    IMPErrChar(4, IMP_ERROR, "filename", name_.c_str());
  }
}

ReplacementFile::~ReplacementFile() {
  if (stream_) IMPTrapHere([&] { DKClose(stream_); });
  if (!committed_) std::remove(name_.c_str());
}

void ReplacementFile::Write(int64_t offset, const void* data, int64_t count) {
  if (DKWrite(stream_, data, offset, count) != count)
    IMPErrChar(IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "filename", name_.c_str());
}

void ReplacementFile::Commit() {
  FILE* stream = stream_;
  stream_ = nullptr;
  if (DKClose(stream) != 0) IMPErrChar(4, IMP_ERROR, "filename", name_.c_str());
  if (!DKReplace(name_.c_str(), target_.c_str())) IMPErrChar(339, IMP_ERROR, "filename", target_.c_str());
  committed_ = true;
}
