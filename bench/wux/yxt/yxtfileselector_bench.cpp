// A folder of 10,000 files listed by the toolkit's file selection panel
// and shown in its detailed view (name, size and time of every entry),
// against `ls -l` of the same folder with its process start. The panel's
// case reports its time as a multiple of ls's in "x_ls".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchdir.h"
#include "benchscreen.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxtfileselector.h"
#include "wux/yxt/yxtfileviews.h"

namespace yxtfileselector_bench {

namespace {

constexpr int kFiles = 10000;
double gLsSeconds = 0;

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made = BenchDir() + "/listing";
    std::filesystem::create_directory(made);
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = made + "/scene_" + std::to_string(i) + ".txt";
      const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) continue;
      const std::string bytes(static_cast<size_t>(i % 5000), 'x');
      if (write(fd, bytes.data(), bytes.size()) < 0) std::abort();
      close(fd);
    }
    return made;
  }();
  return folder;
}

void BM_LsLong(benchmark::State& state) {
  const std::string command = "ls -l '" + Folder() + "' > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gLsSeconds = took.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond);

void BM_PanelDetailedListing(benchmark::State& state) {
  BenchScreen screen(800, 600);
  screen.window->Resize(640, 480);
  auto* panel = new YXTFileSelector(screen.window, "FS", wuxFileMask, "Text (*.txt) *.txt", wuxEnd);
  screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  panel->ChangeGeometry();
  panel->GetViews()->SetCurrentView(1);
  panel->SetFileName((Folder() + "/").c_str(), 1, 0);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    panel->UpdateTable(1);
    if (panel->GetEntries()->GetCount() != kFiles) state.SkipWithError("wrong count");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (gLsSeconds > 0) state.counters["x_ls"] = took.count() / static_cast<double>(state.iterations()) / gLsSeconds;
  panel->DestroyNow();
}
BENCHMARK(BM_PanelDetailedListing)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxtfileselector_bench
