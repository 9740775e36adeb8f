// "ImageAddPF" in the streaming frame over two 10,000 x 10,000 real
// channels (a line per chunk, each line read and written through the data
// access layer) against a plain loop of GDBRealChanIO over strips of 64
// lines doing the same sum into a file of its own. BM_Ratio reports
// ours/reference. ZYQ_BENCH_IMAGEADD_SIZE sets another size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_streaming.h"
#include "model/pfgroups.h"

namespace imageadd_bench {

namespace {

// Two cases add the same pair of rasters, one through a streaming module built from a text
// definition, the other with a plain loop, and a third divides their times. The first case writes
// the input files and the second deletes them when it is done, so they must run in that order
// within one process. The times travel in these two globals, where 0 means that a side has not
// run.
double gOurs = 0, gReference = 0;

// Text that is not a number, 0 and negative values all give the default of 10000.
int Size() {
  const char* given = std::getenv("ZYQ_BENCH_IMAGEADD_SIZE");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 10000;
}

std::string Name(const char* what) { return "/tmp/imageadd_bench_" + std::to_string(getpid()) + "_" + what + ".zyq"; }

// Two inputs of one real channel, every line with values of its own.
void MakeInputs(int size) {
  IDBRegister();
  std::vector<float> line(static_cast<size_t>(size));
  for (const char* what : {"x", "y"}) {
    FILE* fp = GDBCreate(3, Name(what).c_str(), size, size, 1, 4, "BAND NOZERO");
    int channel = 1;
    for (int y = 0; y < size; ++y) {
      // The cell at x = 3, y = 5 holds 8 in the first input and 4 in the second, so its sum is 12.
      // At the default size these values and their sums are exact in a float.
      for (int x = 0; x < size; ++x) line[x] = static_cast<float>(x + y) * (what[0] == 'x' ? 1 : 0.5f);
      GDBRealChanIO(fp, 1, 0, y, size, 1, line.data(), size, 1, 1, &channel);
    }
    GDBClose(fp);
  }
}

std::unique_ptr<MSStreamingModule> Definition() {
  // The outer node names the process function and the port that drives the streaming, the nested
  // MStaticModule holds the ports. Input2 and Result1 both name Input1 as their master port.
  const std::string text =
      "(MSStreamingModule SubTree\n(ProcessFunc String \"ImageAddPF\")\n(StreamingPort String \"Input1\")\n"
      "(StreamingDataTypes StringList \"32R\")\n(MStaticModule SubTree\n(Name String \"Add\")\n"
      "(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Input1\")\n(Type String \"Raster\")\n)\n"
      "(MStaticPort SubTree\n(Name String \"Input2\")\n(Type String \"Raster\")\n(MasterPort String \"Input1\")\n)\n)\n"
      "(OutputPorts SubTree\n(MStaticPort SubTree\n(Name String \"Result1\")\n(Type String \"Raster\")\n"
      "(MasterPort String \"Input1\")\n)\n)\n)\n)\n";
  // The parser reads from an open file, so the text takes a detour through a temporary one, which
  // can go as soon as the tree is built.
  const std::string path = Name("definition");
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  PTNSubTree root("Root");
  FILE* file = DKOpen(path.c_str(), 4, "r");
  root.BuildFromFile(file);
  DKClose(file);
  unlink(path.c_str());
  // The definition is the first child of root, not root itself. The unchecked casts rely on the
  // text above opening with an MSStreamingModule subtree.
  return std::unique_ptr<MSStreamingModule>(
      static_cast<MSStreamingModule*>(MReadStreamingModule(static_cast<PTNSubTree*>(root.GetChildren()[0]))));
}

void BM_StreamingAdd(benchmark::State& state) {
  const int size = Size();
  MakeInputs(size);
  XOMDispatcher dispatcher;
  dispatcher.InstallAppDispatcher([](int) { return 0; });
  RegisterImageProcessFunctions();
  // Each module below holds a bare pointer to the definition, so it is made once, outside the
  // loop, and outlives them all.
  auto definition = Definition();
  for (auto _ : state) {
    {
      // The enclosing block destroys the module before DispatchLoop runs, so events queued by its
      // destruction are still handled in the same iteration, after the clock has stopped.
      MModule module(1, definition.get(), nullptr);
      FILE* x = GDBOpen(Name("x").c_str(), "r");
      FILE* y = GDBOpen(Name("y").c_str(), "r");
      module.GetNamedPort("Input1")->SetLayer(x, 1, 2, 0, kMDefaultLayers);
      module.GetNamedPort("Input2")->SetLayer(y, 1, 2, 0, kMDefaultLayers);
      // The bench gives up its own handles here although the run has yet to read the files: from
      // now on the ports must keep them open.
      GDBClose(x);
      GDBClose(y);
      // The result raster is set up before the clock starts, just as the reference creates its
      // output file beforehand, so neither side is charged for it.
      module.GetNamedPort("Result1")->SetupRasterLayers(1, size, size, 4, nullptr);
      auto start = std::chrono::steady_clock::now();
      int ok = definition->Execute(&module);
      // Both sides sync their output inside the timed span, so neither gains by leaving writes
      // pending.
      GDBSync(module.GetNamedPort("Result1")->GetLayerFile(0, kMDefaultLayers));
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(seconds);
      gOurs = seconds;
      // The log belongs to the module, so it has to be passed on before the block ends.
      if (!ok) state.SkipWithError(module.GetLog());
    }
    dispatcher.DispatchLoop(EvAllButLowest);
  }
}

void BM_StripLoopReference(benchmark::State& state) {
  const int size = Size();
  constexpr int kStrip = 64;
  const std::string out = Name("ref");
  // Each buffer holds one full strip, 640,000 floats at the default size. The size of b is taken
  // from a, which must therefore be declared first.
  std::vector<float> a(static_cast<size_t>(size) * kStrip), b(a.size());
  for (auto _ : state) {
    GDBClose(GDBCreate(3, out.c_str(), size, size, 1, 4, "BAND NOZERO"));
    FILE* x = GDBOpen(Name("x").c_str(), "r");
    FILE* y = GDBOpen(Name("y").c_str(), "r");
    FILE* r = GDBOpen(out.c_str(), "r+");
    int channel = 1;
    auto start = std::chrono::steady_clock::now();
    for (int top = 0; top < size; top += kStrip) {
      // The last strip may be shorter: 10,000 lines make 156 strips of 64, which is 9,984 lines,
      // and a final one of 16.
      int lines = size - top < kStrip ? size - top : kStrip;
      GDBRealChanIO(x, 0, 0, top, size, lines, a.data(), size, lines, 1, &channel);
      GDBRealChanIO(y, 0, 0, top, size, lines, b.data(), size, lines, 1, &channel);
      // The sum replaces the first operand, so a can be written out directly. Only the lines just
      // read are added, which leaves the stale tail of a short strip alone.
      for (size_t k = 0; k < static_cast<size_t>(size) * lines; ++k) a[k] += b[k];
      GDBRealChanIO(r, 1, 0, top, size, lines, a.data(), size, lines, 1, &channel);
    }
    GDBSync(r);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gReference = seconds;
    GDBClose(x);
    GDBClose(y);
    GDBClose(r);
    unlink(out.c_str());
  }
  // This case is the last reader of the inputs that BM_StreamingAdd made.
  unlink(Name("x").c_str());
  unlink(Name("y").c_str());
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  // 6 s against 4 s reports 1.5; without a reference time the counter shows 0 instead of dividing
  // by zero.
  state.counters["streaming/strip loop"] = gReference > 0 ? gOurs / gReference : 0;
}

}  // namespace

// A single iteration is enough for one time per side, which the globals then carry to BM_Ratio,
// registered last for that reason.
BENCHMARK(BM_StreamingAdd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripLoopReference)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace imageadd_bench
