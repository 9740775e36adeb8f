// 10,000 RunTask calls of /bin/true with WAIT from a script loop, run with
// RunMacro, against a shell loop running /bin/true as often, timed in the
// same run. BM_Ratio reports ours/shell (below 1: faster).
#include <benchmark/benchmark.h>

#include <string>

#include "selftimed.h"
#include "timedmacro.h"

namespace vorntask_bench {

namespace {

constexpr int kRounds = 10000;

double gOurs = 0;
double gShell = 0;

void BM_ShellLoop(benchmark::State& state) {
  const std::string command = "bash -c 'TIMEFORMAT=%R; { time (i=0; while [ $i -lt " + std::to_string(kRounds) +
                              " ]; do /bin/true; i=$((i + 1)); done); } 2>&1'";
  gShell = SelfTimedCommand(state, command, "bash");
}

void BM_RunTaskTimed(benchmark::State& state) {
  const std::string text = "LOCAL INTEGER I, R\nFOR I = 1 TO " + std::to_string(kRounds) +
                           "\nR = RunTask(\"/bin/true\", \"\", \"wait\")\nENDFOR\n";
  gOurs = TimedMacro(state, text);
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gShell, "ours/shell"); }

}  // namespace

BENCHMARK(BM_RunTaskTimed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vorntask_bench
