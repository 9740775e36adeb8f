// A folder of the benchmark run's own for the files it writes: under
// $TMPDIR (else /tmp), made on first use and removed with all it holds
// when the process exits.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& BenchDir() {
  // Never destroyed, so that the removal at exit can still name it.
  static const std::string* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zyq_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    auto* made = new std::string(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(BenchDir(), ignored);
    });
    return made;
  }();
  return *dir;
}
