// Parsing a long procedure: a generated VORN text of 200,000 lines
// (assignments, IF blocks, loops, calls) through the whole front end (lexer,
// parser, label resolution), against python3 compiling the same program
// written in Python, timed in the same run. BM_Ratio reports ours/python
// (below 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "selftimed.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"

namespace vornparse_bench {

namespace {

constexpr int kLines = 200000;

struct Programs {
  std::string vorn;
  std::string python;
};

// The same statements in both languages, in groups of 20 lines.
const Programs& Generated() {
  static const Programs programs = [] {
    Programs p;
    int lines = 0;
    for (int g = 0; lines < kLines; ++g) {
      const std::string n = std::to_string(g);
      p.vorn += "total" + n + " = base + step * " + n + " - 1\n";
      p.vorn += "IF total" + n + " > 10 THEN\n  level = level + 1\nELSEIF total" + n +
                " < 0 THEN\n  level = 0\nELSE\n  level = level - 1\nENDIF\n";
      p.vorn += "FOR i = 1 TO 10 BY 2\n  sum = sum + i * total" + n + "\nENDFOR\n";
      p.vorn += "WHILE count < 5\n  count = count + 1\nENDWHILE\n";
      p.vorn += "CALL report(total" + n + ", \"line\", level)\n";
      p.vorn += "ratio = (sum + 1) / (count + 2) ^ 2\n";
      p.vorn += "IF ratio = 1 OR level >= 3 THEN\n  PRINT ratio, level\nENDIF\n";
      p.python += "total" + n + " = base + step * " + n + " - 1\n";
      p.python += "if total" + n + " > 10:\n  level = level + 1\nelif total" + n +
                  " < 0:\n  level = 0\nelse:\n  level = level - 1\n";
      p.python += "for i in range(1, 11, 2):\n  sum = sum + i * total" + n + "\n";
      p.python += "while count < 5:\n  count = count + 1\n";
      p.python += "report(total" + n + ", \"line\", level)\n";
      p.python += "ratio = (sum + 1) / (count + 2) ** 2\n";
      p.python += "if ratio == 1 or level >= 3:\n  print(ratio, level)\n";
      lines += 20;
    }
    return p;
  }();
  return programs;
}

double gOurs = 0;
double gPython = 0;

// python3 times compile() of the same program itself, so that its start-up
// is not counted; it prints the seconds.
void BM_PythonCompile(benchmark::State& state) {
  const char* path = "/tmp/zyq_vornparse_bench.py";
  FILE* out = std::fopen(path, "w");
  if (!out) return state.SkipWithError("cannot write the Python program");
  std::fputs(Generated().python.c_str(), out);
  std::fclose(out);
  const std::string command = std::string("python3 -c \"import time,sys; s=open('") + path +
                              "').read(); t=time.perf_counter(); compile(s, 'p', 'exec'); "
                              "print(time.perf_counter()-t)\"";
  gPython = SelfTimedCommand(state, command, "python3");
  std::remove(path);
}

void BM_VornParseTimed(benchmark::State& state) {
  InitSymbolTable();
  vornstandins::Reset();
  const std::string& text = Generated().vorn;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VORNSetSourceText(text.c_str());
    VORNNode* entry = ParseProcedure("generated");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!entry) return state.SkipWithError("the generated procedure did not parse");
    // A fresh session for the next round (the old one's procedures go).
    vornstandins::Reset();
    state.SetIterationTime(s);
    total += s;
  }
  gOurs = total / static_cast<double>(state.iterations());
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  if (gOurs <= 0 || gPython <= 0) return state.SkipWithError("a side did not run");
  state.counters["ours/python"] = gOurs / gPython;
}

}  // namespace

BENCHMARK(BM_VornParseTimed)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonCompile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace vornparse_bench
