// An application for the default style table's cases: the drivers and the
// style system, a current project, the table's classes, and an "etc"
// search that finds the standard symbol files in a folder of the case's
// own (made as empty native symbol files).
#pragma once

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "cv/mapmodel/rstdefault.h"
#include "styletablefixture.h"

namespace defaulttabletest {

inline std::string gEtc;

inline char* FindInEtc(const char* subdirectory, const char* name) {
  if (!name) return nullptr;
  if (name[0] == '/') return access(name, F_OK) == 0 ? strdup(name) : nullptr;
  const std::string path = gEtc + "/" + name;
  (void)subdirectory;
  return access(path.c_str(), F_OK) == 0 ? strdup(path.c_str()) : nullptr;
}

struct DefaultTableApp : styletabletest::StyleFileProject {
  DefaultTableApp() {
    gEtc = dir.file("etc");
    mkdir(gEtc.c_str(), 0755);
    for (const char* name : {"terravane.sym", "hatches.sym"}) {
      ARTStyleList_t* list = ARTAllocStyleList();
      ARTCreateSymbolDataSet(list, (gEtc + "/" + name).c_str(), GDB_FORMAT_NATIVE);
      ARTDestroyStyleList(list);
    }
    IMPOverrideFindFileFunc(FindInEtc);
    RegisterDefaultTableClasses();
  }
  ~DefaultTableApp() { IMPOverrideFindFileFunc(nullptr); }
};

}  // namespace defaulttabletest
