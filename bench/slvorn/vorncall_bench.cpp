// A loop of 1,000,000 rounds calling a user function that answers X + 1,
// the loop variable a parameter of the enclosing function, run with
// RunMacro, against python3 running the same loop and function, timed in
// the same run. BM_Ratio reports ours/python (below 1: faster).
#include <benchmark/benchmark.h>

#include <string>

#include "selftimed.h"
#include "timedmacro.h"

namespace vorncall_bench {

namespace {

constexpr int kRounds = 1000000;

double gOurs = 0;
double gPython = 0;

void BM_PythonCalls(benchmark::State& state) {
  const std::string command = "python3 -c \"import time\ndef inc(x): return x + 1\ndef loop():\n for i in range(1, " +
                              std::to_string(kRounds + 1) +
                              "): inc(i)\nt=time.perf_counter(); loop(); print(time.perf_counter()-t)\"";
  gPython = SelfTimedCommand(state, command, "python3");
}

void BM_VornCallsTimed(benchmark::State& state) {
  const std::string text = "DEFINE FUNCTION INC(X)\nRETURN (X + 1)\nENDDEFINE\nDEFINE FUNCTION LOOP(I)\nFOR I = 1 TO " +
                           std::to_string(kRounds) + "\nCALL INC(I)\nENDFOR\nENDDEFINE\nCALL LOOP(0)\n";
  gOurs = TimedMacro(state, text);
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gPython, "ours/python"); }

}  // namespace

BENCHMARK(BM_VornCallsTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCalls)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vorncall_bench
