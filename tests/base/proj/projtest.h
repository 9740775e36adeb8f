// Helpers shared by the projection tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

// The record of a system, with the given parameters set over its defaults.
inline ProjInfo_t Make(const char* geosys,
                       std::initializer_list<std::pair<int, double>> parms = {}) {
  ProjInfo_t info;
  Geosys2ProjInfo(&info, geosys, 0, 0, 1, 1);
  for (const auto& p : parms) info.parms[p.first] = p.second;
  return info;
}

// The same, marked as holding our parameters, as a transformation wants it.
inline ProjInfo_t Record(const char* geosys,
                         std::initializer_list<std::pair<int, double>> parms = {}) {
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
