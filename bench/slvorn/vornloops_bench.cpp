// A script loop of 10^7 arithmetic statements and one of 10^6 string
// concatenations, run with RunMacro, against python3 running the same
// loops, timed in the same run. The BM_Ratio cases report ours/python
// (below 1: faster).
#include <benchmark/benchmark.h>

#include <string>

#include "selftimed.h"
#include "timedmacro.h"

namespace vornloops_bench {

namespace {

// Statements of the arithmetic loop: each round runs two assignments, the
// loop's own step counting as the rest.
constexpr int kArithmeticRounds = 5000000;
constexpr int kConcatenations = 1000000;

double gOursArithmetic = 0;
double gPythonArithmetic = 0;
double gOursText = 0;
double gPythonText = 0;

void BM_VornArithmeticTimed(benchmark::State& state) {
  const std::string text = "LOCAL I, A, B\nA = 0\nB = 1\nFOR I = 1 TO " + std::to_string(kArithmeticRounds) +
                           "\nA = A + I * 2 - B\nB = A / 3 + 1\nENDFOR\n";
  gOursArithmetic = TimedMacro(state, text);
}

void BM_PythonArithmetic(benchmark::State& state) {
  const std::string command =
      "python3 -c \"import time\ndef loop():\n a = 0\n b = 1\n for i in range(1, " +
      std::to_string(kArithmeticRounds + 1) +
      "):\n  a = a + i * 2 - b\n  b = a / 3 + 1\nt=time.perf_counter(); loop(); print(time.perf_counter()-t)\"";
  gPythonArithmetic = SelfTimedCommand(state, command, "python3");
}

void BM_ArithmeticRatio(benchmark::State& state) {
  ReportRatio(state, gOursArithmetic, gPythonArithmetic, "ours/python");
}

// The text grows to a megabyte, as a report assembled line by line does.
void BM_VornConcatenationTimed(benchmark::State& state) {
  const std::string text =
      "LOCAL I, $S\n$S = \"\"\nFOR I = 1 TO " + std::to_string(kConcatenations) + "\n$S = $S + \"x\"\nENDFOR\n";
  gOursText = TimedMacro(state, text);
}

void BM_PythonConcatenation(benchmark::State& state) {
  const std::string command = "python3 -c \"import time\ndef loop():\n s = ''\n for i in range(1, " +
                              std::to_string(kConcatenations + 1) +
                              "):\n  s = s + 'x'\nt=time.perf_counter(); loop(); print(time.perf_counter()-t)\"";
  gPythonText = SelfTimedCommand(state, command, "python3");
}

void BM_ConcatenationRatio(benchmark::State& state) { ReportRatio(state, gOursText, gPythonText, "ours/python"); }

}  // namespace

BENCHMARK(BM_VornArithmeticTimed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonArithmetic)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticRatio)->Iterations(1);
BENCHMARK(BM_VornConcatenationTimed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonConcatenation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcatenationRatio)->Iterations(1);

}  // namespace vornloops_bench
