// A folder of 100,000 files (one in ten a .tif, some with the extension in
// capitals): the wild-card expansion of "*.tif" and the file dialog's
// listing of the folder under the filter "*.tif", each against
// `find DIR -maxdepth 1 -iname '*.tif'` on the same folder, run in the same
// program. The ratios are reported as "x_find".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/low/stringlist.h"
#include "platform/nw/nwdialogs.h"
#include "platform/nw/nwtest.h"
#include "wux/fileselector.h"

namespace fileselector_bench {

namespace {

constexpr int kFiles = 100000;

const std::string& Folder() {
  static std::string folder;
  if (!folder.empty()) return folder;
  char name[] = "/tmp/fsbenchXXXXXX";
  folder = mkdtemp(name) ? name : "/tmp";
  for (int i = 0; i < kFiles; ++i) {
    const char* extension = i % 10 == 0 ? (i % 20 == 0 ? ".TIF" : ".tif") : ".dat";
    const std::string path = folder + "/f" + std::to_string(i) + extension;
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
  }
  std::atexit([] { std::filesystem::remove_all(Folder()); });
  return folder;
}

double gFindSeconds = 0;

void BM_Find(benchmark::State& state) {
  const std::string command = "find '" + Folder() + "' -maxdepth 1 -iname '*.tif' | wc -l > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gFindSeconds = took.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

void BM_WildCardFilter(benchmark::State& state) {
  const std::string pattern = Folder() + "/*.tif";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    HeapList found(GetFilesViaWildCardFilter(pattern.c_str()));
    if (CountStringList(found.get()) != kFiles / 10) state.SkipWithError("wrong count");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (gFindSeconds > 0) state.counters["x_find"] = took.count() / state.iterations() / gFindSeconds;
}
BENCHMARK(BM_WildCardFilter)->Unit(benchmark::kMillisecond);

// The dialog opens, lists the folder and is cancelled at its first idle
// moment; the count of what it listed is checked there.
void BM_DialogListing(benchmark::State& state) {
  NWTestReset(1280, 1024, 24);
  static int listed = 0;
  NWTestOnDialogIdle(
      [](NWHWND dialog, void*) {
        listed = static_cast<int>(NWSendMessage(NWGetDlgItem(dialog, NW_FD_LIST), NW_LB_GETCOUNT, 0, 0));
        NWEndDialog(dialog, 0);
      },
      nullptr);
  char buffer[1024] = "";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    NWOpenFileName options{};
    options.file = buffer;
    options.maxFile = sizeof buffer;
    options.initialDir = Folder().c_str();
    options.filter = "Images\0*.tif\0";
    NWGetOpenFileName(&options);
    if (listed != kFiles / 10) state.SkipWithError("wrong count");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  NWTestOnDialogIdle(nullptr, nullptr);
  if (gFindSeconds > 0) state.counters["x_find"] = took.count() / state.iterations() / gFindSeconds;
}
BENCHMARK(BM_DialogListing)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace fileselector_bench
