// What every fuzz target shares: a scratch folder of its own for the files
// an input becomes, and a quiet runtime (warnings and traces dropped, so
// that only crashes, hangs and sanitizer reports speak).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/low/imperror.h"

namespace fuzz {

inline const std::string& Scratch() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zyqfuzz.XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    std::string path = made;
    mkdir((path + "/etc").c_str(), 0700);
    InstallIMPWarningHandler([](const char*) {});
    // A run that ends by itself leaves no folder behind; the name is kept
    // where no destructor reaches it before the exit handler runs.
    static char kept[4096];
    std::snprintf(kept, sizeof kept, "%s", made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(kept, ignored);
    });
    return path;
  }();
  return dir;
}

// Writes the bytes to a file of the scratch folder; answers its path.
inline std::string Put(const char* name, const uint8_t* data, size_t size) {
  std::string path = Scratch() + "/" + name;
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) std::abort();
  if (size) std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  return path;
}

inline std::string Put(const char* name, const std::string& text) {
  return Put(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The line that separates the files of one input that holds several
// binary ones (the seeds write it; the fuzzer finds it in the compare).
constexpr const char kFileBreak[] = "\n--next file--\n";

// The whole content of a file ("" when it cannot be read).
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits an input at its first `parts - 1` zero bytes, so that one input
// can carry several files.
inline std::string Part(const uint8_t* data, size_t size, int index) {
  size_t start = 0;
  for (int k = 0; k < index; ++k) {
    while (start < size && data[start] != 0) ++start;
    if (start == size) return "";
    ++start;
  }
  size_t end = start;
  while (end < size && data[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(data) + start, end - start);
}

}  // namespace fuzz
