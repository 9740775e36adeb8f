// A folder of the benchmark run's own for the files it writes: under
// $TMPDIR (else /tmp), made on first use and removed with all it holds
// when the process exits.
#pragma once

#include <stdlib.h>

#include <cstdio>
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

// The header that lets the reference tools read a raw band-sequential
// 8-bit copy of the benchmark's pixels; `extra` holds further header
// lines, such as georeferencing.
inline void WriteEnviHeader(const std::string& path, int samples, int lines, int bands, const char* extra = "") {
  FILE* hdr = std::fopen(path.c_str(), "w");
  if (!hdr) return;
  std::fprintf(hdr,
               "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\nfile type = ENVI Standard\n"
               "data type = 1\ninterleave = bsq\nbyte order = 0\n%s",
               samples, lines, bands, extra);
  std::fclose(hdr);
}
