// What the reader and the writer of Digital Line Graph files share: the
// per-file record and the record-by-record view of a file's text.
#pragma once

#include <cstdio>
#include <string>

struct DLGFileInfo {
  DLGFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the record's own address, registered in the open-file table
  int created = 0;         // 1: made by Create, may be written
  int recordSize = 129;    // 129 records with line ends, 81 fixed 80-column records
  // Coordinates are written with printf's own rounding: an offset added
  // before formatting would round twice and move values like 0 to 0.01.
  const char* format = "%12.2f";
};

// The record of a handle of ours, moved to the front of the list; null
// for any other handle.
DLGFileInfo* DLGFindFile(const void* handle);
// The base name of a path: behind its last '/' or '\'.
const char* DLGBaseName(const char* path);
// Switches the file to geographic coordinates (six decimals).
void DLGUseGeographic(DLGFileInfo* file);

// The records of a file's text as the line reader hands them out: at
// most size - 1 characters, a line end ending the record (and kept in it).
class DLGRecords {
 public:
  DLGRecords(const std::string* text, int size) : text_(text), size_(size) {}
  bool Next(std::string* record);
  bool AtEnd() const { return pos_ >= text_->size(); }
  size_t Position() const { return pos_; }

 private:
  const std::string* text_;
  int size_;
  size_t pos_ = 0;
};
