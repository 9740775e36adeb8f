#include "base/low/prmfile.h"

#include <string>

#include "base/low/impinfo.h"

namespace {
std::string gPrmName = "PRM.PRM";
}

const char* IMPGetPRMFilename() { return gPrmName.c_str(); }
void IMPSetPRMFilename(const char* name) { gPrmName = name ? name : "PRM.PRM"; }

int IMPOpen(int mode) {
  if (mode == 0) {
    IMPInfo.prmOpen = 0;
    return 0;
  }
  return 1;
}

int IMPGetChar(const char*, char*, int) { return 1; }

int IMPPutReal(const char*, const float*, int) { return 1; }
