// Reads of a 20,000 x 20,000 x 3 byte pixel-interleaved raw file through
// the raw image engine: whole strips in sequence and random 512 x 512
// windows, through the window buffer and through the memory mapping.
// Baselines: pread of the same bytes in 16 MiB chunks here, and `cat file
// > /dev/null` timed by hand on the file the run leaves while it lasts.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/imperror.h"
#include "benchdir.h"

namespace rawengine_bench {

namespace {

const int kWidth = 20000, kHeight = 20000, kChannels = 3;
const int64_t kFileSize = int64_t{kWidth} * kHeight * kChannels;

// The fixture in the run's folder, written once per run (real data, so
// every page exists) and removed at exit.
const std::string& BenchFile() {
  static std::string path;
  if (path.empty()) {
    const std::string& dir = BenchDir();
    path = dir + "/scene.img";
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    std::vector<char> line(static_cast<size_t>(kWidth) * kChannels);
    for (int y = 0; y < kHeight; ++y) {
      for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>(i * 7 + y);
      if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
    }
    close(fd);
    if (std::FILE* aux = std::fopen((dir + "/scene.aux").c_str(), "w")) {
      std::fprintf(aux, "AuxilaryTarget: scene.img\nRawDefinition: %d %d %d 0 8U PIXEL\n", kWidth, kHeight, kChannels);
      std::fclose(aux);
    }
    std::fprintf(stderr, "fixture: %s (%lld bytes)\n", path.c_str(), static_cast<long long>(kFileSize));
  }
  return path;
}

FILE* OpenScene(const char* mode) {
  IMPFatal(0);
  FILE* fp = RawOpen(BenchFile().c_str(), mode, kWidth, kHeight, kChannels, 1, RAW_INTERLEAVE_PIXEL, 0);
  if (!fp) std::abort();
  return fp;
}

// The whole image in strips of range(0) lines, all three channels.
void Sequential(benchmark::State& state, const char* mode) {
  FILE* fp = OpenScene(mode);
  const int strip = static_cast<int>(state.range(0));
  std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * strip * kChannels);
  const int channels[3] = {1, 2, 3};
  for (auto _ : state) {
    for (int y = 0; y < kHeight; y += strip) {
      int lines = y + strip <= kHeight ? strip : kHeight - y;
      RawByteChanIO(fp, 0, 0, y, kWidth, lines, buffer.data(), kWidth, lines, kChannels, channels);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  RawClose(fp);
}

// Random 512 x 512 windows of all three channels.
void Windowed(benchmark::State& state, const char* mode) {
  FILE* fp = OpenScene(mode);
  const int size = 512;
  std::vector<uint8_t> buffer(static_cast<size_t>(size) * size * kChannels);
  const int channels[3] = {1, 2, 3};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, kWidth - size);
  for (auto _ : state) {
    RawByteChanIO(fp, 0, at(random), at(random), size, size, buffer.data(), size, size, kChannels, channels);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{size} * size * kChannels);
  RawClose(fp);
}

void SequentialPread(benchmark::State& state) {
  int fd = open(BenchFile().c_str(), O_RDONLY);
  std::vector<char> chunk(16 << 20);
  for (auto _ : state) {
    for (int64_t off = 0; off < kFileSize; off += static_cast<int64_t>(chunk.size()))
      if (pread(fd, chunk.data(), chunk.size(), off) < 0) std::abort();
    benchmark::DoNotOptimize(chunk.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
  close(fd);
}

BENCHMARK_CAPTURE(Sequential, Blocks, "r")->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Sequential, Mapped, "rm")->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SequentialPread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Windowed, Blocks, "r")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Windowed, Mapped, "rm")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

}  // namespace rawengine_bench
