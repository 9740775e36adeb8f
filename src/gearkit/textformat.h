// A printf-style text as a string, for the labels and cells the file
// utilities build.
#pragma once

#include <cstdlib>
#include <string>

#include "base/low/debug.h"

// Formats through the runtime's heap formatter, so a text of any length
// fits.
template <class... Args>
std::string GKFormat(const char* format, Args... args) {
  char* text = HSPrintf(format, args...);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}
