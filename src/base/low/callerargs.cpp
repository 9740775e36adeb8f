// The task's arguments as a fixed-length text, and a wait by unit.
#include "base/low/callerargs.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/low/process.h"

int CommandLineArguments(const char* line, char* buffer) {
  if (!line) return 0;
  while (*line == ' ') ++line;
  while (*line && *line != ' ') ++line;
  while (*line == ' ') ++line;
  const int length = static_cast<int>(std::strlen(line));
  std::memcpy(buffer, line, length < 128 ? length : 128);
  return length;
}

int FGETCMD(char* buffer) {
  char* line = NTGetCmdLine();
  const int length = CommandLineArguments(line, buffer);
  std::free(line);
  return length;
}

void waitpr_(const int* amount, const int* unit, const int*, const int* yield) {
  if (*yield) {
    std::this_thread::yield();
    return;
  }
  static const long kMilliseconds[4] = {0, 1, 1000, 60000};
  if (*unit < 1 || *unit > 3 || *amount <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(*amount) * kMilliseconds[*unit]));
}
