// 250,000 rounds of three text functions (F$EXTRACT, FindSubString,
// F$STRING) and one update of a STRUCTURE's INTEGER field, 10^6
// operations in all, run with RunMacro, against python3 doing the same
// slice, search, formatting and attribute update, timed in the same run. BM_Ratio reports
// ours/python (below 1: faster).
#include <benchmark/benchmark.h>

#include <string>

#include "selftimed.h"
#include "timedmacro.h"

namespace vorntext_bench {

namespace {

constexpr int kRounds = 250000;

double gOurs = 0;
double gPython = 0;

void BM_PythonText(benchmark::State& state) {
  const std::string command =
      "python3 -c \"import time\nclass Counter:\n __slots__ = ('width', 'hits')\n def __init__(self):\n  "
      "self.width = 0.0\n  self.hits = 0\ndef loop():\n c = Counter()\n for i in range(1, " +
      std::to_string(kRounds + 1) +
      "):\n  t = 'Hello World'[2:7]\n  c.hits = 'hello world'.find('world'.lower()) + 1\n  s = '%g' % i\n"
      "t=time.perf_counter(); loop(); print(time.perf_counter()-t)\"";
  gPython = SelfTimedCommand(state, command, "python3");
}

void BM_VornTextTimed(benchmark::State& state) {
  const std::string text =
      "DEFINE STRUCTURE Counter\nDOUBLE Width\nINTEGER Hits\nENDDEFINE\n"
      "DEFINE FUNCTION TEXTLOOP(I)\nLOCAL $S, $T\nLOCAL Counter C\nFOR I = 1 TO " +
      std::to_string(kRounds) +
      "\n$T = F$EXTRACT(\"Hello World\", 3, 5)\nC.Hits = FindSubString(\"Hello World\", \"world\")\n"
      "$S = F$STRING(I)\nENDFOR\nENDDEFINE\nCALL TEXTLOOP(0)\n";
  gOurs = TimedMacro(state, text);
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gPython, "ours/python"); }

}  // namespace

BENCHMARK(BM_VornTextTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonText)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vorntext_bench
