// What a shell command prints on its standard output ("" when it cannot
// be started), for the benchmarks whose references run as scripts.
#pragma once

#include <cstdio>
#include <string>

inline std::string CommandText(const std::string& command) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
  pclose(p);
  return text;
}
