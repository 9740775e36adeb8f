// Start-up to idle: the main program started headless with "-debug 1",
// timed until it reports that every start-up stage has run, against the
// start of a program that links the same libraries and returns from main.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "benchdir.h"

namespace startup_bench {

namespace {

// Starts the program with its output on a pipe; answers the pid.
pid_t Start(const char* program, const char* const* args, int* output) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    if (chdir(BenchDir().c_str()) != 0) _exit(90);
    unsetenv("DISPLAY");
    setenv("ZYQGROUP", BRISEL_SHARE, 1);
    execv(program, const_cast<char* const*>(args));
    _exit(91);
  }
  close(fds[1]);
  *output = fds[0];
  return pid;
}

void BM_BriselToIdle(benchmark::State& state) {
  const char* const args[] = {"brisel", "-debug", "1", nullptr};
  for (auto _ : state) {
    int output = -1;
    const pid_t pid = Start(BRISEL_PROGRAM, args, &output);
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(output, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
      if (text.find("All functions executed in init sequence.") != std::string::npos) break;
    }
    state.PauseTiming();
    kill(pid, SIGTERM);
    while (read(output, buffer, sizeof buffer) > 0) {
    }
    close(output);
    int status = 0;
    waitpid(pid, &status, 0);
    if (text.find("All functions executed") == std::string::npos) state.SkipWithError("no completion line");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BriselToIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareProgramExec(benchmark::State& state) {
  const char* const args[] = {"bare", nullptr};
  for (auto _ : state) {
    int output = -1;
    const pid_t pid = Start(BARE_PROGRAM, args, &output);
    char buffer[256];
    while (read(output, buffer, sizeof buffer) > 0) {
    }
    close(output);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_BareProgramExec)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace startup_bench
