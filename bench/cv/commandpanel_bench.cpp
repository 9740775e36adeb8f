// Loading a 10 MB script into the script command panel and saving it again
// under another name, on the headless window system. Reference: `cp` of
// the same file to the same place, the least a user would expect a load
// and a save to cost. Both are timed alternately in each round; "ratio"
// is the panel over `cp`.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchdir.h"
#include "cv/shell/commandpanel.h"
#include "cv/shell/widgetfactories.h"
#include "viewersession.h"

extern char** environ;

namespace commandpanel_bench {

namespace {

struct Session {
  Session() {
    StartViewerSession();
    InstallWidgetFactories();
    script = BenchDir() + "/big.VRN";
    FILE* fp = std::fopen(script.c_str(), "w");
    if (!fp) std::abort();
    // 10 MB of plain script lines of various lengths.
    size_t written = 0;
    for (int i = 0; written < 10u * 1024 * 1024; ++i) {
      const std::string line = "x" + std::to_string(i) + " = " + std::to_string(i * 7) + " + " +
                               std::string(static_cast<size_t>(i % 40), 'a') + "\n";
      written += std::fwrite(line.data(), 1, line.size(), fp);
    }
    std::fclose(fp);
    panel = new CommandPanel_t(0);
  }
  static Session& Get() {
    static Session* session = new Session;
    return *session;
  }
  std::string script;
  CommandPanel_t* panel = nullptr;
};

void Copy(const std::string& from, const std::string& to) {
  char cp[] = "cp";
  std::string a = from, b = to;
  char* argv[] = {cp, a.data(), b.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  if (status != 0) std::abort();
}

void BM_LoadAndSaveA10MBScript(benchmark::State& state) {
  Session& s = Session::Get();
  using Clock = std::chrono::steady_clock;
  const std::string saved = BenchDir() + "/saved.VRN", copied = BenchDir() + "/copied.VRN";
  double panel = 0, cp = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!s.panel->ReadScript(s.script.c_str()) || !s.panel->WriteScript(saved.c_str())) std::abort();
    const auto t1 = Clock::now();
    Copy(s.script, copied);
    const auto t2 = Clock::now();
    panel += std::chrono::duration<double>(t1 - t0).count();
    cp += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["ratio"] = cp > 0 ? panel / cp : 0;
  state.counters["cp_ms"] = benchmark::Counter(cp * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadAndSaveA10MBScript)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

}  // namespace commandpanel_bench
