// For the tests of plug-in loading: an installation whose program folder
// holds a test plug-in library under the plug-in names given ("faklink"
// becomes exe/faklink_910.so), with a data folder of its own and the
// warnings raised collected, used for the life of the process; and what
// the tests ask of the loaded plug-ins and of the probes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/symbols.h"
#include "testsupport.h"

namespace plugininstall {

inline std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

class PlugInInstallation {
 public:
  TempDir home, data;
  ScopedEnv group{"ZYQGROUP", nullptr}, master{"ZYQMASTER", nullptr};

  PlugInInstallation(const char* library, std::initializer_list<const char*> plugIns) : library_(library) {
    mkdir(home.file("exe").c_str(), 0755);
    for (const char* name : plugIns) Install(name);
    IMPSetZYQHome(home.path().c_str());
    IMPFatal(0);
    InstallIMPWarningHandler([](const char* text) { Warnings().push_back(text); });
  }
  void Install(const char* name) const {
    std::string plugIn = ReadFile(library_);
    ASSERT_FALSE(plugIn.empty());
    WriteFile(home.file(std::string("exe/") + name + "_910.so"), plugIn);
  }
  std::string Data(const std::string& name, const std::string& bytes) const {
    WriteFile(data.file(name), bytes);
    return data.file(name);
  }

 private:
  const char* library_;
};

// A counter the loaded plug-in module exports, or -1 before it is loaded.
inline int Counter(const char* file, const char* name) {
  auto counter = reinterpret_cast<int (*)()>(IMPGetSymbol(file, name));
  return counter ? counter() : -1;
}

// What the probe of a format answers for a path.
inline int Probe(int format, const std::string& path) {
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  int answer = GDBGetFormatInfo(format)->Test(probe);
  GDBTestInfoDestroy(probe);
  return answer;
}

}  // namespace plugininstall
