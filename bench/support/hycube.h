// The 1,000 x 1,000 x 224-band cube the hyperspectral benchmarks read: raw
// band-interleaved-by-pixel 16-bit samples with an ENVI header, written
// once in the run's folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "benchdir.h"

constexpr int kHYCubeSize = 1000;
constexpr int kHYCubeBands = 224;

// The raw samples' path.
inline std::string HYCubeData() { return BenchDir() + "/cube"; }

// The header's path, the cube written on first use.
inline const std::string& HYCubeHeader() {
  static const std::string header = [] {
    const std::string data = HYCubeData();
    std::FILE* f = std::fopen(data.c_str(), "wb");
    std::vector<int16_t> line(static_cast<size_t>(kHYCubeSize) * kHYCubeBands);
    for (int y = 0; f && y < kHYCubeSize; ++y) {
      for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<int16_t>((i * 13 + y * 7) % 4000 - 1000);
      std::fwrite(line.data(), sizeof(int16_t), line.size(), f);
    }
    if (f) std::fclose(f);
    const std::string hdr = data + ".hdr";
    std::FILE* h = std::fopen(hdr.c_str(), "w");
    if (h) {
      std::fprintf(h,
                   "ENVI\nsamples = %d\nlines = %d\nbands = %d\nheader offset = 0\nfile type = ENVI Standard\n"
                   "data type = 2\ninterleave = bip\nbyte order = 0\n",
                   kHYCubeSize, kHYCubeSize, kHYCubeBands);
      std::fclose(h);
    }
    return hdr;
  }();
  return header;
}
