// A current project for the map model's cases (the application's links
// answer the project in gCurrent), and for style-table cases an
// application whose project holds the files and one style file with a
// single style in its layer 1.
#pragma once

#include <string>

#include "base/gdbfrmts/registration.h"
#include "base/omxrst/artregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "testsupport.h"

namespace styletabletest {

inline char gProgram[] = "brisel";
inline char* gArgv[] = {gProgram, nullptr};
inline TYRNProject* gCurrent = nullptr;

inline const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  links.setProject = [](TKVApp*, TYRNProject* project) { gCurrent = project; };
  return links;
}();

inline const int kStyleLayer = 1;

// A style file whose layer 1 holds one line style.
inline void WriteRiversStyleFile(const std::string& path) {
  WriteFile(path,
            "GDBRST 3.0 Representation Style Table\n"
            "Table \"Rivers\"\n"
            "Repcodes\n"
            "3, 0, -1, 1010, 2, \"stream\"\n"
            "\tWidth = 0.75\n"
            "EndTable\n");
}

// An application whose current project holds the files, and one style file
// with a single style.
struct StyleFileProject {
  TempDir dir;
  std::string path;

  StyleFileProject() {
    ALLRegister();
    ARTInitSystem();
    TYRNSetProjectAppHooks(&kAppLinks);
    SetTKVApp(new TKVApp("Test", 1, gArgv));
    gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    path = dir.file("Rivers.rst");
    WriteRiversStyleFile(path);
  }
  FMFileManager* Files() const { return GetProjectFileManager(); }
  int Uses() const {
    FMGDBFile* entry = Files()->FindById(Files()->FindFileIdByName(path.c_str()));
    return entry ? entry->GetUseCount() : 0;
  }
};

}  // namespace styletabletest
