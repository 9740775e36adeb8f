// The model editor's log: the newest text in a fixed-size buffer that the
// console shows, everything older appended to a private temporary file so
// that the whole session's log ends up on disk.
#pragma once

#include <string>

#include "base/xom/events.h"

class MLogger : public XOMEvObject {
 public:
  enum { kDefaultCapacity = 65000 };
  MLogger() = default;
  ~MLogger() override;
  const char* GetClassName() const override { return "MLogger"; }

  // Adds the text; null only makes the buffer and the file on first use.
  void Write(const char* text);
  // Appends the text to the log file; 0 when it could not be written.
  int Flush(const char* text);
  // Drops the buffer unsaved; the next write starts a new buffer and file.
  void Clear();
  // The buffered text; empty before the first write.
  const char* GetText() const { return buffer_.c_str(); }
  const char* GetFileName() const { return fileName_.c_str(); }
  // The capacity taken by the next new buffer.
  void SetCapacity(int capacity) { configured_ = capacity > 0 ? capacity : 1; }
  int GetCapacity() const { return capacity_; }

 private:
  int CreateFile();

  bool hasBuffer_ = false;
  std::string buffer_;
  std::string fileName_;
  int capacity_ = 0;
  int configured_ = kDefaultCapacity;
};
