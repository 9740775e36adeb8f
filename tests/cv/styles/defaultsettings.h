// Keeps the default styles' settings file of a test in the test's own folder,
// so that what a test saves never reaches the installation or the next test.
#pragma once

#include <cstring>
#include <string>

#include "base/low/environment.h"

namespace defaultsettings {

inline std::string& Path() {
  static std::string path;
  return path;
}

inline char* FindInTestFolder(const char* folder, const char* name) {
  if (name && std::strcmp(name, "initialdisplay") == 0) return strdup(Path().c_str());
  // Every other file is looked for where the installation keeps it.
  IMPFindFileFunc mine = IMPOverrideFindFileFunc(nullptr);
  char* found = IMPFindFile(folder, name);
  IMPOverrideFindFileFunc(mine);
  return found;
}

// Before the program starts; the file is the folder's "initialdisplay".
inline void KeepIn(const std::string& file) {
  Path() = file;
  IMPOverrideFindFileFunc(FindInTestFolder);
}

}  // namespace defaultsettings
