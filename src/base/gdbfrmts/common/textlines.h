// What the drivers of line-oriented text files share: lines read through
// a disk-file handle with the byte position of each, and the one layer of
// a file named after its base name, found again from the per-file list.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/low/promote.h"

struct GDBLayer_t;

// Lines of a file without their line ends (CR, LF, CR LF or LF CR), and
// the position of the next line's first byte.
class ZYQ_API DriverTextLines {
 public:
  explicit DriverTextLines(FILE* fp);
  // The next line; false at the end of the file.
  bool Next(std::string* line);
  int64_t Tell() const { return start_ + static_cast<int64_t>(at_); }
  void Seek(int64_t position);
  void Rewind() { Seek(0); }

 private:
  int Byte();
  FILE* fp_;
  std::vector<char> buffer_;
  size_t at_ = 0, end_ = 0;  // the unread bytes of the buffer
  int64_t start_ = 0;        // file position of the buffer's first byte
};

// Every line of an open text file, from its start.
ZYQ_API std::vector<std::string> DriverReadAllLines(FILE* fp);

// A new layer of the handle appended to the array, named and described by
// the text.
ZYQ_API GDBLayer_t* DriverAddNamedLayer(FILE* fp, GDBLayer_t*** layers, int* count, const std::string& name);
// The base name of a path (without folders and extension).
ZYQ_API std::string DriverBaseName(const char* path);

// The record of a file that has one layer, when the layer is that one.
template <class Record>
Record* DriverLayerOwner(Record** head, const GDBLayer_t* layer, FILE* layerFile) {
  Record* r = layer && layerFile && Promote(layerFile, head) ? *head : nullptr;
  return r && r->layerCount > 0 && r->layers[0] == layer ? r : nullptr;
}
