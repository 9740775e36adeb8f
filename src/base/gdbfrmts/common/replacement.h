// A file written beside another under a unique name and then put in its
// place in one step, for drivers that rewrite a whole file (packing a
// table, dropping deleted records): readers see the old file or the new
// one, and an error on the way leaves the old one as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ReplacementFile {
 public:
  // Opens the new file in the target's own folder, so that putting it in
  // place is a rename on one file system.
  explicit ReplacementFile(const std::string& target);
  // Closes and removes the new file unless it was put in place.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Writes all the bytes or raises the error.
  void Write(int64_t offset, const void* data, int64_t count);
  // Closes the new file and puts it in the target's place; the caller has
  // closed its own handles on the target first.
  void Commit();

 private:
  std::string target_;
  std::string name_;
  FILE* stream_ = nullptr;
  bool committed_ = false;
};
