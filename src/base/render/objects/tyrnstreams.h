// Byte streams with 64-bit lengths and positions.
//
// Input streams deliver the bytes of a memory block or a file until Read
// answers -1; a decorator wraps another stream and owns it, and
// FileDeleteInputStream removes its file once the stream is gone (an
// encoded image handed out from a temporary file). Output streams write to
// a file or to a memory buffer that grows in whole steps of 4096 bytes.
//
// No stream raises an error of its own: a closed stream or one at its end
// answers -1, bad arguments answer 0.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

class ZYQ_API InputStream {
 public:
  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  virtual ~InputStream() = default;

  virtual int64_t Available() const;
  virtual void Close();
  // With a read limit other than -1 the mark holds for that many bytes
  // read past it; after that Reset refuses it.
  virtual void Mark(int readLimit);
  virtual int MarkSupported() const;
  // One byte (0 to 255), or -1.
  virtual int Read() = 0;
  virtual int Read(unsigned char* buffer, int count) = 0;
  virtual int Read(unsigned char* buffer, int64_t offset, int count) = 0;
  virtual int Reset();
  virtual int64_t Skip(int64_t count);

  int IsClosed() const { return closed; }

 protected:
  // The checks of a read at an offset: 0 for bad arguments, -1 (the
  // position then at the end) for an offset at or past the end, else 1
  // with count cut to the bytes there are (0 for a null buffer).
  int ClampOffsetRead(const unsigned char* buffer, int64_t offset, int* count);

  int64_t length = 0;
  int64_t markPosition = -1;
  int readLimit = -1;
  int64_t position = 0;
  int closed = 1;
};

class ZYQ_API ByteArrayInputStream : public InputStream {
 public:
  // With copy 0 the stream takes over data (a malloc'd block) and frees it.
  ByteArrayInputStream(unsigned char* data, int size, int copy);
  ~ByteArrayInputStream() override;

  int MarkSupported() const override { return 1; }
  int Read() override;
  int Read(unsigned char* buffer, int count) override;
  int Read(unsigned char* buffer, int64_t offset, int count) override;

  int GetSize() const { return static_cast<int>(length); }
  const unsigned char* GetDataRef() const { return data; }

 private:
  unsigned char* data = nullptr;
};

class ZYQ_API FileInputStream : public InputStream {
 public:
  explicit FileInputStream(const char* path);
  ~FileInputStream() override;

  void Close() override;
  int MarkSupported() const override { return 1; }
  // Single bytes are not read from files: use the block reads.
  int Read() override { return -1; }
  int Read(unsigned char* buffer, int count) override;
  int Read(unsigned char* buffer, int64_t offset, int count) override;
  int Reset() override;
  int64_t Skip(int64_t count) override;

  const char* GetFilenameRef() const { return filename; }
  FILE* GetFP() const { return fp; }

 private:
  FILE* fp = nullptr;
  char* filename = nullptr;
};

class ZYQ_API InputStreamDecorator : public InputStream {
 public:
  ~InputStreamDecorator() override;

  int64_t Available() const override;
  void Close() override;
  void Mark(int limit) override;
  int MarkSupported() const override;
  int Read() override;
  int Read(unsigned char* buffer, int count) override;
  int Read(unsigned char* buffer, int64_t offset, int count) override;
  int Reset() override;
  int64_t Skip(int64_t count) override;

 protected:
  explicit InputStreamDecorator(InputStream* wrapped) : wrapped(wrapped) {}
  InputStream* GetWrapped() const { return wrapped; }
  // Destroys the wrapped stream now (the destructor then has nothing left).
  void DestroyWrapped();

 private:
  InputStream* wrapped;
};

class ZYQ_API FileDeleteInputStream : public InputStreamDecorator {
 public:
  explicit FileDeleteInputStream(FileInputStream* wrapped) : InputStreamDecorator(wrapped) {}
  ~FileDeleteInputStream() override;
};

class ZYQ_API OutputStream {
 public:
  OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  virtual ~OutputStream() = default;

  virtual void Write(int byte) = 0;
  virtual int Write(unsigned char* buffer, int count) = 0;
  virtual int Write(unsigned char* buffer, int64_t offset, int count) = 0;
  virtual void Close();
  virtual void Flush() {}

  int IsClosed() const { return closed; }

 protected:
  int closed = 1;
};

class ZYQ_API FileOutputStream : public OutputStream {
 public:
  // Creates or truncates the file.
  explicit FileOutputStream(const char* path);
  ~FileOutputStream() override;

  void Write(int byte) override;
  int Write(unsigned char* buffer, int count) override;
  int Write(unsigned char* buffer, int64_t offset, int count) override;
  void Close() override;

  const char* GetFilenameRef() const { return filename; }
  FILE* GetFP() const { return fp; }

 private:
  FILE* fp = nullptr;
  char* filename = nullptr;
};

class ZYQ_API ByteArrayOutputStream : public OutputStream {
 public:
  explicit ByteArrayOutputStream(int initialCapacity);
  ~ByteArrayOutputStream() override;

  void Write(int byte) override;
  int Write(unsigned char* buffer, int count) override;
  // Bytes between the old end and offset read as zeros.
  int Write(unsigned char* buffer, int64_t offset, int count) override;

  int GetSize() const { return static_cast<int>(size); }
  // The buffer itself, still owned by the stream; null before any write.
  unsigned char* GetData() const { return data; }
  int64_t GetCapacity() const { return capacity; }

 private:
  // Grows the capacity by n rounded up to whole growth steps; false when
  // the memory could not be had (the buffer then stays as it was).
  bool IncreaseBuffer(int64_t n);

  unsigned char* data = nullptr;
  int64_t size = 0;
  int64_t capacity = 0;
  int growthStep = 4096;
};
