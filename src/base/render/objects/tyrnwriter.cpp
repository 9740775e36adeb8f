// The text writers: the check shared by all, and the socket, stdio file and growing character-array writers.

#include "base/render/objects/tyrnwriter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/low/netlink.h"
#include "base/low/xdr.h"

// A range that runs past the end of the text is refused whole, not shortened: with "abcde" and
// start 3, count 2 passes and count 3 fails. Testing start against length first keeps the unsigned
// subtraction from wrapping.
bool TYRNWriter::CanWrite(const char* text, int start, int count) const {
  if (!text || closed || count < 1 || start < 0) return false;
  const size_t length = std::strlen(text);
  if (length < static_cast<size_t>(start)) return false;
  return length - static_cast<size_t>(start) >= static_cast<size_t>(count);
}

// ---- TYRNSocketWriter ----

TYRNSocketWriter::TYRNSocketWriter(FILE* link) : link(link) { closed = link ? 0 : 1; }

void TYRNSocketWriter::Write(const char* text) {
  if (text) Write(text, 0, static_cast<int>(std::strlen(text)));
}

void TYRNSocketWriter::Write(const char* text, int start, int count) {
  if (!CanWrite(text, start, count)) return;
  // A dead link marks the writer closed, so later writes stop in CanWrite.
  if (NETFlags(link) & NET_DEAD) {
    closed = 1;
    return;
  }
  XDRSend(link, 5, count, text + start);
}

void TYRNSocketWriter::Close() {
  if (!link || closed) return;
  NETFlush(link);
  NETClose(link);
  closed = 1;
}

void TYRNSocketWriter::Flush() {
  if (link && !closed) NETFlush(link);
}

// ---- TYRNFileWriter ----

TYRNFileWriter::TYRNFileWriter(FILE* file) : file(file) { closed = file ? 0 : 1; }

// Mode "w+" empties an existing file. A null path or a failed open leaves the writer closed, and
// its writes then do nothing.
TYRNFileWriter::TYRNFileWriter(const char* path) : file(path ? std::fopen(path, "w+") : nullptr) {
  closed = file ? 0 : 1;
}

// Closes the stream even when the caller opened it and passed it in, so the caller must not close
// it again.
TYRNFileWriter::~TYRNFileWriter() {
  if (!closed) TYRNFileWriter::Close();
  closed = 1;
  file = nullptr;
}

void TYRNFileWriter::Write(const char* text) {
  if (file && text && !closed && *text) std::fputs(text, file);
}

void TYRNFileWriter::Write(const char* text, int start, int count) {
  // The characters as they are: a '%' in the text is no format.
  if (file && CanWrite(text, start, count)) std::fwrite(text + start, 1, static_cast<size_t>(count), file);
}

void TYRNFileWriter::Close() {
  if (!file || closed) return;
  std::fflush(file);
  std::fclose(file);
  // The pointer keeps its old value after fclose, so closed is what stops further use or a second
  // close.
  closed = 1;
}

void TYRNFileWriter::Flush() {
  if (file && !closed) std::fflush(file);
}

// ---- TYRNCharArrayWriter ----

TYRNCharArrayWriter::TYRNCharArrayWriter(int initialCapacity) {
  if (initialCapacity > 0) {
    array = static_cast<char*>(std::malloc(static_cast<size_t>(initialCapacity)));
    if (array) {
      array[0] = '\0';
      capacity = initialCapacity;
    }
  }
  closed = 0;
}

TYRNCharArrayWriter::~TYRNCharArrayWriter() {
  if (!closed) Close();
  std::free(array);
}

// Adds n, rounded up to whole growth steps, to the capacity rather than to the used size. The sum
// is 64-bit so the INT_MAX test can't overflow. When realloc fails, the old array and capacity
// stay valid.
bool TYRNCharArrayWriter::IncreaseBuffer(int n) {
  const int64_t steps = (static_cast<int64_t>(n) + growthStep - 1) / growthStep;
  const int64_t grown = capacity + steps * growthStep;
  if (grown > INT_MAX) return false;
  void* bigger = std::realloc(array, static_cast<size_t>(grown));
  if (!bigger) return false;
  array = static_cast<char*>(bigger);
  capacity = static_cast<int>(grown);
  return true;
}

void TYRNCharArrayWriter::Write(const char* text) {
  if (text) Write(text, 0, static_cast<int>(std::strlen(text)));
}

void TYRNCharArrayWriter::Write(const char* text, int start, int count) {
  if (!CanWrite(text, start, count)) return;
  // The extra 1 is for the terminator: at capacity 10 and size 6, 3 characters fit but 4 make it
  // grow. If growing fails, the text is dropped whole.
  if (static_cast<int64_t>(size) + count + 1 > capacity && !IncreaseBuffer(count + 1)) return;
  std::memcpy(array + size, text + start, static_cast<size_t>(count));
  size += count;
  array[size] = '\0';
}

// Keeps the allocated array for reuse and reopens a closed writer.
void TYRNCharArrayWriter::Reset() {
  if (array) array[0] = '\0';
  size = 0;
  closed = 0;
}
