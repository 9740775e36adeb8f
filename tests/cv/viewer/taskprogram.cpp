// A task program for the task panel tests: it starts the runtime on the
// parameter file and writes the values of the keys named in
// $ZYQ_TEST_TASK_KEYS (separated by commas) to the file $ZYQ_TEST_TASK_OUT,
// one "KEY=value" line each; with $ZYQ_TEST_TASK_WAIT set it then waits
// until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/prmfile.h"
#include "base/low/startup.h"

int main(int argc, char** argv) {
  IMPInit("TESTTASK", 8 | 16, argc, argv);
  const char* keys = std::getenv("ZYQ_TEST_TASK_KEYS");
  const char* out = std::getenv("ZYQ_TEST_TASK_OUT");
  if (!keys || !out) return 2;
  const std::string temporary = std::string(out) + ".part";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return 3;
  std::string list = keys;
  size_t at = 0;
  while (at <= list.size()) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    const std::string key = list.substr(at, comma - at);
    at = comma + 1;
    if (key.empty()) continue;
    std::string value;
    if (IMPGetDefault(key.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) == 'C') {
      char text[65] = {};
      IMPGetChar(key.c_str(), text, 64);
      value = text;
    } else {
      float values[16] = {};
      const int count = IMPGetNumeric(key.c_str(), "R", values, 16);
      for (int i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", i ? "," : "", static_cast<double>(values[i]));
        value += number;
      }
    }
    std::fprintf(f, "%s=%s\n", key.c_str(), value.c_str());
  }
  std::fclose(f);
  // The reader sees the file whole or not at all.
  std::rename(temporary.c_str(), out);
  if (std::getenv("ZYQ_TEST_TASK_WAIT"))
    for (;;) pause();
  return 0;
}
