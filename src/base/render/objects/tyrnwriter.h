// Sinks for text: a socket link of the runtime, a C stdio file, or a
// growing NUL-terminated character array (answers built in memory and then
// sent in one piece).
//
// A writer is open or closed; writes to a closed writer, bad arguments and
// ranges that run past the end of the text do nothing. No writer reports
// an error.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

class ZYQ_API TYRNWriter {
 public:
  TYRNWriter() = default;
  TYRNWriter(const TYRNWriter&) = delete;
  TYRNWriter& operator=(const TYRNWriter&) = delete;
  virtual ~TYRNWriter() = default;

  virtual void Write(const char* text) = 0;
  // The count characters that begin at index start of text.
  virtual void Write(const char* text, int start, int count) = 0;
  virtual void Close() = 0;
  virtual void Flush() = 0;

  int IsClosed() const { return closed; }

 protected:
  // Whether a ranged write may go ahead: an open writer, a text that holds
  // count characters from start on, and a count of at least 1.
  bool CanWrite(const char* text, int start, int count) const;

  int closed = 1;
};

class ZYQ_API TYRNSocketWriter : public TYRNWriter {
 public:
  // The link is borrowed: the writer never closes it unless told to.
  explicit TYRNSocketWriter(FILE* link);
  ~TYRNSocketWriter() override { link = nullptr; }

  void Write(const char* text) override;
  void Write(const char* text, int start, int count) override;
  // Flushes and closes the link.
  void Close() override;
  void Flush() override;

 private:
  FILE* link;
};

class ZYQ_API TYRNFileWriter : public TYRNWriter {
 public:
  // The writer takes over the file and closes it.
  explicit TYRNFileWriter(FILE* file);
  // Creates or truncates the file.
  explicit TYRNFileWriter(const char* path);
  ~TYRNFileWriter() override;

  void Write(const char* text) override;
  void Write(const char* text, int start, int count) override;
  void Close() override;
  void Flush() override;

 private:
  FILE* file;
};

class ZYQ_API TYRNCharArrayWriter : public TYRNWriter {
 public:
  explicit TYRNCharArrayWriter(int initialCapacity);
  ~TYRNCharArrayWriter() override;

  void Write(const char* text) override;
  void Write(const char* text, int start, int count) override;
  // The contents stay readable.
  void Close() override { closed = 1; }
  void Flush() override {}

  // The array itself, NUL-terminated; null while nothing was allocated.
  const char* GetCharArray() const { return array; }
  int GetSize() const { return size; }
  int GetCapacity() const { return capacity; }
  // Empties the contents and opens the writer again.
  void Reset();

 private:
  // Grows the capacity by n rounded up to whole growth steps; false when
  // the memory could not be had or the size would pass an int.
  bool IncreaseBuffer(int n);

  char* array = nullptr;
  int size = 0;
  int capacity = 0;
  int growthStep = 4076;
};
