// Helpers shared by the projection tests.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

// The record of a system, with the given parameters set over its defaults.
inline ProjInfo_t Make(const char* geosys, std::initializer_list<std::pair<int, double>> parms = {}) {
  ProjInfo_t info;
  Geosys2ProjInfo(&info, geosys, 0, 0, 1, 1);
  for (const auto& p : parms) info.parms[p.first] = p.second;
  return info;
}

// The same, marked as holding our parameters, as a transformation wants it.
inline ProjInfo_t Record(const char* geosys, std::initializer_list<std::pair<int, double>> parms = {}) {
  ProjInfo_t info = Make(geosys, parms);
  info.flags |= 1;
  return info;
}

// The warnings reported while a WarningCapture lives.
inline std::vector<std::string> gWarnings;

struct WarningCapture {
  WarningCapture() {
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  }
  ~WarningCapture() { PopIMPWarningHandler(); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;
  bool Saw(const char* what) const {
    for (const auto& w : gWarnings)
      if (w.find(what) != std::string::npos) return true;
    return false;
  }
};

// While it lives, the etc files named in it are found at the given paths
// ("" for a file that is absent) and every other etc file where the
// installation has it.
class EtcOverride {
 public:
  explicit EtcOverride(std::initializer_list<std::pair<const std::string, std::string>> files) {
    char* found = IMPFindFile("etc", "ellips.txt");
    std::string dir = found ? found : "";
    std::free(found);
    etcDir() = dir.substr(0, dir.find_last_of('/'));
    overrides() = std::map<std::string, std::string>(files);
    former = IMPOverrideFindFileFunc(Find);
  }
  ~EtcOverride() {
    IMPOverrideFindFileFunc(former);
    overrides().clear();
  }
  EtcOverride(const EtcOverride&) = delete;
  EtcOverride& operator=(const EtcOverride&) = delete;

 private:
  static std::map<std::string, std::string>& overrides() {
    static std::map<std::string, std::string> files;
    return files;
  }
  static std::string& etcDir() {
    static std::string dir;
    return dir;
  }
  static char* Find(const char*, const char* name) {
    auto it = overrides().find(name);
    const std::string path = it != overrides().end() ? it->second : etcDir() + "/" + name;
    return !path.empty() && DKCheck(path.c_str()) ? _HString(path.c_str()) : nullptr;
  }
  IMPFindFileFunc former;
};
