// History records that the transfers write: the line naming the source of
// a copy, and the program tag of the history writer, which copied records
// set to their own program's for the time of their write.
#pragma once

#include <cstdio>
#include <string>

// "<done text> from <number> on <source path>", the path shortened to at
// most 60 characters and a data-source password hidden.
std::string GDBTransferHistoryLine(const char* doneText, int number, FILE* source);

// The program tag (seven characters) that history records are written
// under.
void GDBSetProgramTag(const char* tag);
// Keeps the current tag and puts it back when it goes.
class GDBProgramTagScope {
 public:
  GDBProgramTagScope();
  ~GDBProgramTagScope();
  GDBProgramTagScope(const GDBProgramTagScope&) = delete;
  GDBProgramTagScope& operator=(const GDBProgramTagScope&) = delete;
  void Restore();

 private:
  char saved_[16];
};
