// The source line of a transfer's history, the program tag, and the scope that puts the tag back.
#include "base/gdb/core/transferhistory.h"

#include <cstring>

#include "base/gdb/core/gdbopen.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/impinfo.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"

std::string GDBTransferHistoryLine(const char* doneText, int number, FILE* source) {
  std::string path = GDBMaskPassword(fp2filename(source));
  GlobPtr glob(IMPFile2Glob(path.c_str(), IMP_PATH_HOST));
  HeapText shortened(glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 60) : nullptr);
  return MkName("%s from %d on %s", doneText ? doneText : "", number, shortened ? shortened.get() : path.c_str());
}

void GDBSetProgramTag(const char* tag) {
  std::strncpy(IMPInfo.taskName, tag ? tag : "", sizeof IMPInfo.taskName - 1);
  IMPInfo.taskName[sizeof IMPInfo.taskName - 1] = '\0';
}

GDBProgramTagScope::GDBProgramTagScope() { std::memcpy(saved_, IMPInfo.taskName, sizeof saved_); }
GDBProgramTagScope::~GDBProgramTagScope() { Restore(); }
void GDBProgramTagScope::Restore() { std::memcpy(IMPInfo.taskName, saved_, sizeof saved_); }
