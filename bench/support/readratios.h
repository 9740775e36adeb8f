// Reading a whole image through the library against pread of the same
// bytes, the two timed alternately in one case so that both see the
// machine alike; the medians give the ratios, against the floor and
// against a reference program timed before.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"

// `lines` lines of `lineBytes` bytes of a pattern that changes along and
// across the lines, appended to the file.
inline void WritePatternLines(std::FILE* f, int lines, int64_t lineBytes) {
  std::vector<unsigned char> line(static_cast<size_t>(lineBytes));
  for (int y = 0; y < lines; ++y) {
    for (int64_t i = 0; i < lineBytes; ++i) line[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + y);
    std::fwrite(line.data(), 1, line.size(), f);
  }
}

// The file's bytes from `offset` on, `strip` bytes a call; false on a
// short read.
inline bool PreadStrips(const std::string& path, int64_t offset, int64_t bytes, std::vector<uint8_t>& strip) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool whole = true;
  for (int64_t at = 0; whole && at < bytes; at += static_cast<int64_t>(strip.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(bytes - at, static_cast<int64_t>(strip.size())));
    whole = pread(fd, strip.data(), n, offset + at) == static_cast<ssize_t>(n);
  }
  close(fd);
  return whole;
}

// All lines of a square image of `size` pixels and `channels` 8-bit
// channels (at most 3) through the data access layer's byte transfer, in
// strips as high as `strip` holds.
inline void ReadByteStrips(const std::string& path, int size, int channels, std::vector<uint8_t>& strip) {
  const int list[3] = {1, 2, 3};
  const int lines = static_cast<int>(strip.size() / (static_cast<size_t>(size) * channels));
  FILE* fp = GDBOpen(path.c_str(), "r");
  for (int y = 0; fp && y < size; y += lines)
    GDBByteChanIO(fp, 0, 0, y, size, std::min(lines, size - y), strip.data(), size, std::min(lines, size - y), channels,
                  list);
  if (fp) GDBClose(fp);
}

// Counters "over_pread" and "over_" + the reference's name: our median
// time over each.
inline void AlternatingRatios(benchmark::State& state, const std::function<void()>& ours,
                              const std::function<void()>& floor, double referenceSeconds,
                              const std::string& reference) {
  auto seconds = [](const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> a, b;
  for (auto _ : state) {
    a.push_back(seconds(ours));
    b.push_back(seconds(floor));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  const double mine = median(a), least = median(b);
  if (least > 0) state.counters["over_pread"] = mine / least;
  if (referenceSeconds > 0) state.counters["over_" + reference] = mine / referenceSeconds;
}
