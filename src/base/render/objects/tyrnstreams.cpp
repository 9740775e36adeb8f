// The byte streams: the input base with mark and skip, memory-block and file inputs, the owning decorator and the
// stream that deletes its file, and the file and growing memory outputs.

#include "base/render/objects/tyrnstreams.h"

#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/heap.h"

// ---- InputStream ----

int64_t InputStream::Available() const { return length - position; }

void InputStream::Close() { closed = 1; }

void InputStream::Mark(int limit) {
  markPosition = position;
  readLimit = limit;
}

int InputStream::MarkSupported() const { return 0; }

int InputStream::Reset() {
  if (!MarkSupported()) return 0;
  if (markPosition < 0) {
    position = 0;
    return 1;
  }
  // A limited mark is forgotten once more bytes than its limit were read
  // past it, as a caller that marked for a short look-ahead expects.
  if (readLimit >= 0 && position - markPosition > readLimit) return 0;
  position = markPosition;
  return 1;
}

int InputStream::ClampOffsetRead(const unsigned char* buffer, int64_t offset, int* count) {
  if (offset < 0 || *count < 0) return 0;
  if (!buffer) *count = 0;
  if (offset >= length) {
    position = length;
    return -1;
  }
  if (*count >= length - offset) *count = static_cast<int>(length - offset);
  return 1;
}

int64_t InputStream::Skip(int64_t count) {
  if (position == length || count < 0) return -1;
  if (count > Available()) count = Available();
  position += count;
  return count;
}

// ---- ByteArrayInputStream ----

ByteArrayInputStream::ByteArrayInputStream(unsigned char* source, int size, int copy) {
  if (!source) return;
  length = size < 0 ? 0 : size;
  if (copy) {
    data = static_cast<unsigned char*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (length > 0) std::memcpy(data, source, static_cast<size_t>(length));
  } else {
    data = source;
  }
  closed = 0;
}

ByteArrayInputStream::~ByteArrayInputStream() { std::free(data); }

int ByteArrayInputStream::Read() {
  if (position >= length) return -1;
  return data[position++];
}

int ByteArrayInputStream::Read(unsigned char* buffer, int count) {
  if (!buffer || count < 0) return 0;
  if (position >= length) return -1;
  if (count > length - position) count = static_cast<int>(length - position);
  if (count > 0) std::memcpy(buffer, data + position, static_cast<size_t>(count));
  position += count;
  return count;
}

int ByteArrayInputStream::Read(unsigned char* buffer, int64_t offset, int count) {
  const int status = ClampOffsetRead(buffer, offset, &count);
  if (status <= 0) return status;
  if (count > 0) std::memcpy(buffer, data + offset, static_cast<size_t>(count));
  position = offset + count;
  return count;
}

// ---- FileInputStream ----

// Every file stream opens a handle of its own ("u"), so that two streams
// over one file do not move each other's position.
FileInputStream::FileInputStream(const char* path) {
  if (!path) return;
  filename = _HString(path);
  fp = DKOpen(path, 0, "ru");
  if (!fp) return;
  const int64_t size = DKSize(path);
  length = size > 0 ? size : 0;
  closed = 0;
}

FileInputStream::~FileInputStream() {
  FileInputStream::Close();
  std::free(filename);
}

void FileInputStream::Close() {
  closed = 1;
  if (fp) DKClose(fp);
  fp = nullptr;
}

int FileInputStream::Read(unsigned char* buffer, int count) {
  if (closed || position >= length || !fp) return -1;
  if (!buffer || count < 0) return 0;
  const int64_t got = DKFRead(buffer, 1, count, fp);
  if (got > 0) position += got;
  return static_cast<int>(got);
}

int FileInputStream::Read(unsigned char* buffer, int64_t offset, int count) {
  if (closed || !fp) return -1;
  const int status = ClampOffsetRead(buffer, offset, &count);
  if (status <= 0) return status;
  if (count == 0) return 0;
  const int64_t got = DKRead(fp, buffer, offset, count);
  position = offset + got;
  return static_cast<int>(got);
}

int64_t FileInputStream::Skip(int64_t count) {
  const int64_t skipped = InputStream::Skip(count);
  if (skipped == -1) return -1;
  if (!fp || DKFSeek(fp, skipped, 1) != 0) {
    Close();
    return -1;
  }
  return skipped;
}

int FileInputStream::Reset() {
  // The whole 64-bit position: files of this system pass 2 GB.
  if (!InputStream::Reset() || !fp || DKFSeek(fp, position, 0) != 0) {
    Close();
    return 0;
  }
  return 1;
}

// ---- InputStreamDecorator ----

InputStreamDecorator::~InputStreamDecorator() { delete wrapped; }

void InputStreamDecorator::DestroyWrapped() {
  delete wrapped;
  wrapped = nullptr;
}

int64_t InputStreamDecorator::Available() const { return wrapped->Available(); }
void InputStreamDecorator::Close() { wrapped->Close(); }
void InputStreamDecorator::Mark(int limit) { wrapped->Mark(limit); }
int InputStreamDecorator::MarkSupported() const { return wrapped->MarkSupported(); }
int InputStreamDecorator::Read() { return wrapped->Read(); }
int InputStreamDecorator::Read(unsigned char* buffer, int count) { return wrapped->Read(buffer, count); }
int InputStreamDecorator::Read(unsigned char* buffer, int64_t offset, int count) {
  return wrapped->Read(buffer, offset, count);
}
int InputStreamDecorator::Reset() { return wrapped->Reset(); }
int64_t InputStreamDecorator::Skip(int64_t count) { return wrapped->Skip(count); }

// ---- FileDeleteInputStream ----

FileDeleteInputStream::~FileDeleteInputStream() {
  FileInputStream* file = static_cast<FileInputStream*>(GetWrapped());
  if (file) {
    file->Close();
    if (file->GetFilenameRef()) DKDelete(file->GetFilenameRef());
  }
  DestroyWrapped();
}

// ---- OutputStream ----

void OutputStream::Close() { closed = 1; }

// ---- FileOutputStream ----

FileOutputStream::FileOutputStream(const char* path) {
  if (!path) return;
  filename = _HString(path);
  fp = DKOpen(path, 0, "w+u");
  if (fp) closed = 0;
}

FileOutputStream::~FileOutputStream() {
  std::free(filename);
  filename = nullptr;
  FileOutputStream::Close();
}

void FileOutputStream::Write(int byte) {
  if (closed || !fp) return;
  const unsigned char b = static_cast<unsigned char>(byte & 0xff);
  DKFWrite(&b, 1, 1, fp);
}

int FileOutputStream::Write(unsigned char* buffer, int count) {
  if (closed || !fp) return -1;
  if (!buffer || count < 1) return 0;
  return static_cast<int>(DKFWrite(buffer, 1, count, fp));
}

int FileOutputStream::Write(unsigned char* buffer, int64_t offset, int count) {
  if (closed || !fp) return -1;
  if (!buffer || count < 1 || offset < 0) return 0;
  return static_cast<int>(DKWrite(fp, buffer, offset, count));
}

void FileOutputStream::Close() {
  if (fp) DKClose(fp);
  fp = nullptr;
  closed = 1;
}

// ---- ByteArrayOutputStream ----

ByteArrayOutputStream::ByteArrayOutputStream(int initialCapacity) {
  if (initialCapacity > 0) IncreaseBuffer(initialCapacity);
}

ByteArrayOutputStream::~ByteArrayOutputStream() { std::free(data); }

bool ByteArrayOutputStream::IncreaseBuffer(int64_t n) {
  const int64_t steps = (n + growthStep - 1) / growthStep;
  const int64_t grown = capacity + steps * growthStep;
  void* bigger = std::realloc(data, static_cast<size_t>(grown));
  if (!bigger) return false;
  data = static_cast<unsigned char*>(bigger);
  capacity = grown;
  return true;
}

int ByteArrayOutputStream::Write(unsigned char* buffer, int64_t offset, int count) {
  // A negative offset would write in front of the buffer.
  if (!buffer || count < 1 || offset < 0 || offset > INT64_MAX - count) return 0;
  const int64_t end = offset + count;
  if (end > capacity && !IncreaseBuffer(end - capacity)) return 0;
  // Bytes that were never written must not hand out whatever the heap held.
  if (offset > size) std::memset(data + size, 0, static_cast<size_t>(offset - size));
  std::memcpy(data + offset, buffer, static_cast<size_t>(count));
  if (end > size) size = end;
  return count;
}

int ByteArrayOutputStream::Write(unsigned char* buffer, int count) { return Write(buffer, size, count); }

void ByteArrayOutputStream::Write(int byte) {
  if (size >= capacity && !IncreaseBuffer(1)) return;
  data[size++] = static_cast<unsigned char>(byte & 0xff);
}
