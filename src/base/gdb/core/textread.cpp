// Reading one line from a plain stream (line end and a CR before it dropped, the stream released at its end) or
// from a text segment through the driver.
#include "base/gdb/core/textread.h"

#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"

namespace {

// Sets *ended when the stream reached its end and was released.
int ReadPlainLine(FILE* stream, char* buffer, int size, bool* ended) {
  if (!std::fgets(buffer, size, stream)) {
    if (std::ferror(stream)) DKError(stream);
    buffer[0] = '\0';
    *ended = true;
    if (stream != stdin) DKClose(stream);
    return 0;
  }
  // Files written elsewhere may end their lines with CR LF.
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == '\n') {
    buffer[--n] = '\0';
    if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  }
  return 1;
}

int ReadStream(FILE* stream, char* buffer, int size, bool* ended) {
  if (!buffer || size < 1) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  int got = 0;
  if (!stream || !IMPTrap([&] { got = ReadPlainLine(stream, buffer, size, ended); })) {
    buffer[0] = '\0';
    return 0;
  }
  return got;
}

}  // namespace

int GDBTextRead(FILE* stream, char* buffer, int size) {
  bool ended = false;
  return ReadStream(stream, buffer, size, &ended);
}

int GDBTextRead(GDBTextHandle* handle, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  if (!handle) {
    buffer[0] = '\0';
    return 0;
  }
  if (handle->segment == 0) {
    bool ended = false;
    int got = ReadStream(handle->stream, buffer, size, &ended);
    if (ended) handle->stream = nullptr;
    return got;
  }
  int got = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(handle->fp, 11);
        if (info && info->TextRead) got = info->TextRead(handle, buffer, size);
      })) {
    buffer[0] = '\0';
    return 0;
  }
  return got;
}
