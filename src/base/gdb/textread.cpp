/*
 * Reads one line of text into the caller's buffer without its line end, and turns a trapped error
 * into an empty text and 0.
 */
#include "base/gdb/textread.h"

#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"

namespace {

int ReadPlainLine(FILE* stream, char* buffer, int size) {
  if (!std::fgets(buffer, size, stream)) {
    if (std::ferror(stream)) DKError(stream);
    buffer[0] = '\0';
    // At the end of the file the stream is closed here, so a caller must not read or close it
    // again after this 0; stdin stays open.
    if (stream != stdin) DKClose(stream);
    return 0;
  }
  // Files written elsewhere may end their lines with CR LF.
  size_t n = std::strlen(buffer);
  // A line longer than size - 1 characters has no newline here; it still answers 1, and the next
  // call reads on in the same line.
  if (n > 0 && buffer[n - 1] == '\n') {
    buffer[--n] = '\0';
    if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  }
  return 1;
}

}  // namespace

int GDBTextRead(FILE* stream, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  int got = 0;
  if (!stream || !IMPTrap([&] { got = ReadPlainLine(stream, buffer, size); })) {
    buffer[0] = '\0';
    return 0;
  }
  return got;
}
