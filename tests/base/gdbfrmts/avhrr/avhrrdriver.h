// The AVHRR driver registered for a test, with trappable errors and warnings kept quiet, and the text segment of
// an open scene read line by line through it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhrr.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace avhrrdriver {

struct Driver {
  IMPFatalScope trappable;
  Warnings quiet;
  const GDBInfo_s* info;
  Driver() {
    AVHRegister();
    info = GDBGetFormatInfo(AVH_FORMAT);
  }
};

inline std::vector<std::string> TextOf(const GDBInfo_s* info, FILE* fp) {
  GDBTextHandle t{};
  std::vector<std::string> lines;
  if (info->TextAccess(fp, &t, "r", 1) != 0) return lines;
  char line[100];
  while (info->TextRead(&t, line, sizeof line)) lines.push_back(line);
  return lines;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace avhrrdriver
