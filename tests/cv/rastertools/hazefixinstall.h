// The stand-in of the atmospheric-correction wrapper library installed for
// one case: the calls it logged and a test installation that holds it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/low/environment.h"
#include "base/low/symbols.h"
#include "cv/rastertools/atcorlib.h"
#include "testsupport.h"

namespace hazefixinstall {

inline const char* StubCalls() {
  auto calls = reinterpret_cast<const char* (*)()>(IMPGetSymbol(AtcorLib::LibraryFile(), "HazefixCalls"));
  return calls ? calls() : "";
}

// A test installation whose "exe" folder holds the stand-in (or nothing)
// under the wrapper's file name; the binding is made in a fresh process, so
// that no earlier case's library stays loaded.
inline void WithInstalled(const char* stub, void (*body)()) {
  TempDir home;
  mkdir(home.file("exe").c_str(), 0755);
  if (stub) WriteFile(home.file(std::string("exe/") + AtcorLib::LibraryFile()), ReadFile(stub));
  const std::string before = IMPMunge("$ZYQHOME");
  IMPSetZYQHome(home.path().c_str());
  IN_FRESH_PROCESS(body);
  IMPSetZYQHome(before.c_str());
}

}  // namespace hazefixinstall
