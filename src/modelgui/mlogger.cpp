// The log's buffer and file: the file made on the first write in the
// process's private directory, text gathered in the buffer and flushed to
// the file in buffer-sized pieces, and failures told as warnings.
#include "modelgui/mlogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/tempnames.h"

namespace {

const char kLogError[] = "Unable to create or update logging file.\nPlease check permissions/ownership or disk space.";

// Told as a warning: a log that cannot be written must not end the model
// run that is writing it.
void ReportLogError() { IMPError(-1, IMP_WARNING, "%s", kLogError); }

// One directory of the process's own, so that nobody else can place or
// read a log under a name it can guess.
const char* PrivateDir() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = IMPGetTempDir();
    std::string pattern = std::string(base ? base : "/tmp/");
    if (pattern.back() != '/') pattern += '/';
    pattern += "zyqlog.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) dir = std::string(name.data()) + "/";
  }
  return dir.empty() ? nullptr : dir.c_str();
}

}  // namespace

MLogger::~MLogger() {
  if (!buffer_.empty()) Flush(buffer_.c_str());
}

int MLogger::CreateFile() {
  const char* dir = PrivateDir();
  const char* name = dir ? IMPRelTempNameExt(dir, "LOG") : nullptr;
  fileName_ = name ? name : "";
  if (fileName_.empty()) return 0;
  // The temporary name was reserved as an empty file of our own directory;
  // it is truncated and kept private.
  const int fd = open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const int ok = fchmod(fd, 0600) == 0;
  return close(fd) == 0 && ok;
}

void MLogger::Write(const char* text) {
  if (!hasBuffer_) {
    capacity_ = configured_;
    if (!CreateFile()) {
      fileName_.clear();
      ReportLogError();
      return;
    }
    buffer_.clear();
    buffer_.reserve(static_cast<size_t>(capacity_));
    hasBuffer_ = true;
  }
  if (!text) return;
  const size_t c = static_cast<size_t>(capacity_);
  const size_t n = std::strlen(text);
  const size_t length = buffer_.size();
  if (length < c && n < c - length) {
    buffer_.append(text, n);
    return;
  }
  size_t used = length < c ? c - length : 0;
  buffer_.append(text, used);
  Flush(buffer_.c_str());
  buffer_.clear();
  while (used < n) {
    if (n - used < c) {
      buffer_.assign(text + used, n - used);
      return;
    }
    buffer_.assign(text + used, c);
    Flush(buffer_.c_str());
    buffer_.clear();
    used += c;
  }
}

int MLogger::Flush(const char* text) {
  if (fileName_.empty()) return 0;
  const int fd = open(fileName_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  bool ok = fd >= 0;
  if (ok) {
    const char* p = text;
    size_t left = std::strlen(text);
    while (ok && left > 0) {
      const ssize_t done = write(fd, p, left);
      if (done < 0 && errno == EINTR) continue;
      ok = done > 0;
      if (ok) {
        p += done;
        left -= static_cast<size_t>(done);
      }
    }
    ok = close(fd) == 0 && ok;
  }
  if (!ok) ReportLogError();
  return ok;
}

void MLogger::Clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  hasBuffer_ = false;
  capacity_ = 0;
}
