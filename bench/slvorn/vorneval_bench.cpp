// Evaluating one parsed expression of 20 operators over five variables
// 1,000,000 times in a session, against python3 running the same compiled
// expression as often, timed in the same run. BM_Ratio reports
// ours/python (below 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "selftimed.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"

namespace vorneval_bench {

namespace {

// BM_VornEvalTimed defines the five variables, parses an assignment once and evaluates only its
// right-hand tree in the timed loop. BM_PythonEval gives the same text and values to python3. Each
// leaves its seconds per iteration in a global that BM_Ratio reads, so the ratio has to run last.
constexpr int kRounds = 1000000;

// a + b * c - d / e + ... : 21 operands, 20 operators.
const std::string& Expression() {
  static const std::string text = [] {
    const char* names[] = {"a", "b", "c", "d", "e"};
    const char* ops[] = {" + ", " * ", " - ", " / "};
    std::string t = names[0];
    // Operators repeat every 4 terms and names every 5, so the text ends in " / a" (i = 19:
    // ops[3], names[0]). The divisors are e, d, c, b and a in turn, and none is zero.
    for (int i = 0; i < 20; ++i) t += std::string(ops[i % 4]) + names[(i + 1) % 5];
    return t;
  }();
  return text;
}

double gOurs = 0;
double gPython = 0;

void BM_PythonEval(benchmark::State& state) {
  // compile() runs before the clock starts, so Python's parsing is left out just as ParseProcedure
  // is on the other side.
  const std::string command =
      "python3 -c \"import time; g={'a':1.5,'b':2.5,'c':3.5,'d':4.5,'e':5.5}; "
      "c=compile('for _ in range(" +
      std::to_string(kRounds) + "): r = " + Expression() +
      "', 'e', 'exec'); t=time.perf_counter(); exec(c, g); "
      "print(time.perf_counter()-t)\"";
  gPython = SelfTimedCommand(state, command, "python3");
}

void BM_VornEvalTimed(benchmark::State& state) {
  InitSymbolTable();
  vornstandins::Reset();
  const double values[] = {1.5, 2.5, 3.5, 4.5, 5.5};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    AddSymbolName(names[i], 0);
    auto* v = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
    v->head.kind = 513;
    // The name is added first so that there is an id to find here.
    v->head.code = FindSymbolId(names[i]);
    v->number = values[i];
    AddToList(10, &v->head);
  }
  const std::string text = "r = " + Expression() + "\n";
  VORNSetSourceText(text.c_str());
  VORNNode* entry = ParseProcedure("evaluated");
  if (!entry) return state.SkipWithError("the expression did not parse");
  // The path goes from the body to its first statement, to that statement's target r, and on to
  // the expression beside it. It holds only while the text is this single assignment.
  VORNNode* tree = reinterpret_cast<VORNProcedure*>(entry)->body->child->child->next;
  // The context is entered once for all rounds, after the last early return, so PopContext always
  // matches it.
  PushContext(71);
  double total = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      VORNNode* value = EvaluateExpression(tree);
      // The number is read before the node is freed. Each evaluation yields a node to release, and
      // that cost is part of the measured time.
      sum += value->value.number;
      FreeValueNode(value);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  benchmark::DoNotOptimize(sum);
  PopContext();
  gOurs = total / static_cast<double>(state.iterations());
  vornstandins::DestroySessions();
}

void BM_Ratio(benchmark::State& state) { ReportRatio(state, gOurs, gPython, "ours/python"); }

}  // namespace

// The order of registration matters: both timed cases come before BM_Ratio.
BENCHMARK(BM_VornEvalTimed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonEval)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vorneval_bench
