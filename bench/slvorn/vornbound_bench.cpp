// 100,000 calls of a bound method (GetName on a tree object, which every
// map layer inherits) from a script, against 100,000 calls of a script
// function making the same assignment, timed in the same run. BM_Ratio
// reports bound/script (below 1: the bound method is cheaper).
#include <benchmark/benchmark.h>

#include <string>

#include "selftimed.h"
#include "timedmacro.h"

namespace vornbound_bench {

namespace {

constexpr int kRounds = 100000;

double gBound = 0;
double gScript = 0;

const std::string kPrologue =
    "DEFINE FUNCTION NAMEOF(X)\nRETURN (\"Layer\")\nENDDEFINE\nDEFINE FUNCTION LOOP(I)\nLOCAL TYRNObject PTR o\n"
    "LOCAL $$S\no = CreateTYRNObject(0, \"Layer\")\nFOR I = 1 TO " +
    std::to_string(kRounds) + "\n";
const std::string kEpilogue = "ENDFOR\nENDDEFINE\nCALL LOOP(0)\n";

void BM_BoundMethodTimed(benchmark::State& state) {
  gBound = TimedMacro(state, kPrologue + "$$S = o.GetName()\n" + kEpilogue);
}

void BM_ScriptFunctionTimed(benchmark::State& state) {
  gScript = TimedMacro(state, kPrologue + "$$S = NAMEOF(o)\n" + kEpilogue);
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gBound, gScript, "bound/script"); }

}  // namespace

BENCHMARK(BM_BoundMethodTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFunctionTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vornbound_bench
