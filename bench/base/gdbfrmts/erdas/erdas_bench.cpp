// Reading all three channels of a 10,000 x 10,000 8-bit ERDAS image
// (channels interleaved by line) through the data access layer's byte
// transfer, in strips, against pread of the same bytes (the floor) and
// "gdalinfo -checksum" of the file (gdal-bin), timed in the same run. The
// counters "over_pread" and "over_gdalinfo" of the last case give our time
// over each reference's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/erdas/erdas.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace {

const int kSize = 10000;
const int kChannels = 3;
const int kStrip = 400;
const int64_t kLineBytes = int64_t{kSize} * kChannels;

double gOurs = 0, gPread = 0, gGdal = 0;

void Put(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

const std::string& ImageFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/image.lan";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    unsigned char head[ERD_HEADER_SIZE];
    for (unsigned char& c : head) c = ' ';
    for (int i = 0; i < 6; ++i) head[i] = static_cast<unsigned char>("HEAD74"[i]);
    Put(head + 6, 0, 2);
    Put(head + 8, kChannels, 2);
    Put(head + 16, kSize, 4);
    Put(head + 20, kSize, 4);
    Put(head + 88, 1, 2);
    const float one = 1;
    for (int at : {120, 124}) std::memcpy(head + at, &one, 4);
    std::fwrite(head, 1, sizeof head, f);
    std::vector<unsigned char> line(static_cast<size_t>(kLineBytes));
    for (int y = 0; y < kSize; ++y) {
      for (int64_t i = 0; i < kLineBytes; ++i) line[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + y);
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    ERDRegister();
  }
  return path;
}

void BM_PreadSameBytes(benchmark::State& state) {
  const std::string& path = ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    for (int y = 0; y < kSize; y += kStrip) {
      if (pread(fd, strip.data(), strip.size(), ERD_HEADER_SIZE + y * kLineBytes) !=
          static_cast<ssize_t>(strip.size())) {
        state.SkipWithError("short read");
        break;
      }
      benchmark::DoNotOptimize(strip.data());
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * kLineBytes * kSize);
}

void BM_ErdasByteChanIO(benchmark::State& state) {
  const std::string& path = ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  const int channels[3] = {1, 2, 3};
  for (auto _ : state) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    if (!fp) {
      state.SkipWithError("the image did not open");
      return;
    }
    for (int y = 0; y < kSize; y += kStrip) {
      GDBByteChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, kChannels, channels);
      benchmark::DoNotOptimize(strip.data());
    }
    GDBClose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kLineBytes * kSize);
}

void BM_GdalinfoChecksum(benchmark::State& state) {
  const std::string& path = ImageFile();
  gGdal = TimedCommand(state, "gdalinfo -checksum '" + path + "' > /dev/null 2>&1", BenchDir() + "/none", "gdalinfo");
}

// Each side timed again here, alternating, so that both see the machine
// alike; the medians give the ratios.
void BM_Ratios(benchmark::State& state) {
  const std::string& path = ImageFile();
  std::vector<uint8_t> strip(static_cast<size_t>(kLineBytes) * kStrip);
  const int channels[3] = {1, 2, 3};
  auto seconds = [](auto&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> ours, floor;
  for (auto _ : state) {
    ours.push_back(seconds([&] {
      FILE* fp = GDBOpen(path.c_str(), "r");
      for (int y = 0; fp && y < kSize; y += kStrip)
        GDBByteChanIO(fp, 0, 0, y, kSize, kStrip, strip.data(), kSize, kStrip, kChannels, channels);
      if (fp) GDBClose(fp);
    }));
    floor.push_back(seconds([&] {
      int fd = open(path.c_str(), O_RDONLY);
      for (int y = 0; y < kSize; y += kStrip)
        if (pread(fd, strip.data(), strip.size(), ERD_HEADER_SIZE + y * kLineBytes) < 0) break;
      close(fd);
    }));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  gOurs = median(ours);
  gPread = median(floor);
  if (gPread > 0) state.counters["over_pread"] = gOurs / gPread;
  if (gGdal > 0) state.counters["over_gdalinfo"] = gOurs / gGdal;
}

BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ErdasByteChanIO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalinfoChecksum)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratios)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
