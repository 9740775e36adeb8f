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
  // place is a rename on one file system, with the target's mode and
  // (where the system allows) its owner and group.
  explicit ReplacementFile(const std::string& target);
  // Closes and removes the new file unless it was put in place.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Writes all the bytes or raises the error, which names the target.
  void Write(int64_t offset, const void* data, int64_t count);
  // Closes the new file, puts its data on the disk and then in the
  // target's place in one rename; an error names the target, which is
  // then as it was. Handles still open on the target go on reading the
  // old file, so a caller keeps its own until this has succeeded.
  void Commit();

 private:
  std::string target_;
  std::string name_;
  FILE* stream_ = nullptr;
  bool committed_ = false;
};
