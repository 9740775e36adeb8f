// A model run's own cost: a chain of 20 trivial modules over a 4,000 x
// 4,000 three-band native file, each module getting its inputs through a
// pipe, its output in a new temporary file made after its master port, and
// the region check of its inputs. The reference calls the same process
// function directly, 20 times, on layers it was handed in files made
// beforehand. BM_Ratio reports ours/reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_model.h"
#include "model/m_modkinds.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/pfuncman.h"

namespace modelrun_bench {

namespace {

// The chain case builds a model of one source and twenty copying modules, joined by pipes, and
// times its execution. The direct case calls the same copying function on a single module whose
// ports are moved along a row of ready-made files. Both define their modules as text, which Read
// parses into definitions. Each case makes and removes its own files, and the ratio case compares
// the times they leave in these globals.
constexpr int kSize = 4000;
constexpr int kChain = 20;
double gOurs = 0, gReference = 0;

// Copies the first line of every input layer to its output layer.
int TouchPF(MModule* module, void*) {
  MPort* in = module->GetNamedPort("In1");
  MPort* out = module->GetNamedPort("Out1");
  std::vector<uint8_t> line(kSize);
  // Input and output layers are paired by position, so the output needs at least as many as the
  // input. Only one line of 4,000 bytes is copied per layer, which keeps the function's own work
  // small beside the cost of running it.
  for (int i = 0; i < in->GetLayerCount(kMDefaultLayers); ++i) {
    int from = in->GetLayerNumber(i, kMDefaultLayers), to = out->GetLayerNumber(i, kMDefaultLayers);
    GDBByteChanIO(in->GetLayerFile(i, kMDefaultLayers), 0, 0, 0, kSize, 1, line.data(), kSize, 1, 1, &from);
    GDBByteChanIO(out->GetLayerFile(i, kMDefaultLayers), 1, 0, 0, kSize, 1, line.data(), kSize, 1, 1, &to);
  }
  return 1;
}

// A process function gets only its module and an untyped pointer, so the open scene reaches
// SourcePF through this global. BM_ChainRun must open it before executing a model and close it
// afterwards.
FILE* gScene = nullptr;
int SourcePF(MModule* module, void*) {
  // Channels count from 1 and layer positions from 0, so channel 3 becomes layer 2.
  for (int c = 1; c <= 3; ++c) module->GetNamedPort("Out1")->SetLayer(gScene, c, 2, c - 1, kMDefaultLayers);
  return 1;
}

std::unique_ptr<MStaticModule> Read(const std::string& text) {
  PTNSubTree root("Root");
  std::vector<std::string> lines;
  std::string line;
  // A line is stored when its newline is met, so text after the last newline would be lost. Every
  // fragment passed in has to end with one.
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  std::vector<char*> list;
  // The list points into the strings held by lines, which must therefore stay unchanged until the
  // tree is built. The null pointer added after them marks the end.
  for (std::string& l : lines) list.push_back(l.data());
  list.push_back(nullptr);
  root.AddChildrenFromStringList(list.data(), nullptr, nullptr);
  return std::unique_ptr<MStaticModule>(MReadBatchModule(static_cast<PTNSubTree*>(root.GetChildren()[0])));
}

// The extra text goes unchanged inside the MStaticPort subtree, so it must be complete lines such
// as "(LayerMin Integer 1)\n".
std::string Port(const char* list, const char* name, const char* extra) {
  return std::string("(") + list + " SubTree\n(MStaticPort SubTree\n(Name String \"" + name +
         "\")\n(Type String \"Raster\")\n(LayerMax Integer 3)\n" + extra + ")\n)\n";
}

std::string Scene() { return "/tmp/modelrun_bench_" + std::to_string(getpid()) + ".zyq"; }

void BM_ChainRun(benchmark::State& state) {
  IDBRegister();
  XOMDispatcher dispatcher;
  dispatcher.InstallAppDispatcher([](int) { return 0; });
  RegisterProcessFunction("BenchTouchPF", "", TouchPF);
  RegisterProcessFunction("BenchSourcePF", "", SourcePF);
  FILE* fp = GDBCreate(3, Scene().c_str(), kSize, kSize, 3, 1, "BAND");
  GDBClose(fp);
  gScene = GDBOpen(Scene().c_str(), "r");
  auto source = Read(
      "(MSBatchModule SubTree\n(ProcessFunc String \"BenchSourcePF\")\n(MStaticModule SubTree\n(Name "
      "String \"BenchSource\")\n" +
      Port("OutputPorts", "Out1", "(IsMandatory Bool FALSE)\n") + ")\n)\n");
  // Out1 names In1 as its master port, so the model can make each output after the input that
  // arrives through the pipe.
  auto touch = Read(
      "(MSBatchModule SubTree\n(ProcessFunc String \"BenchTouchPF\")\n(MStaticModule SubTree\n(Name "
      "String \"BenchTouch\")\n" +
      Port("InputPorts", "In1", "(LayerMin Integer 1)\n") +
      Port("OutputPorts", "Out1", "(MasterPort String \"In1\")\n") + ")\n)\n");
  for (auto _ : state) {
    // A new model for each iteration means every module has yet to run when the clock starts;
    // building and connecting them is not timed.
    MModel model(nullptr, "bench.mod");
    auto* previous = new MModule(0, source.get(), nullptr);
    model.AddModule(previous);
    for (int i = 1; i <= kChain; ++i) {
      auto* next = new MModule(i, touch.get(), nullptr);
      model.AddModule(next);
      // Each module feeds the next, so data must pass through all 20 copies in order. After the
      // loop, previous is the last of them.
      model.ConnectPorts(previous->GetNamedPort("Out1"), next->GetNamedPort("In1"));
      previous = next;
    }
    auto start = std::chrono::steady_clock::now();
    model.Execute();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    // Each iteration overwrites the value, so BM_Ratio sees the last of the three, not their mean.
    gOurs = seconds;
    // The last module depends on all the others, so its state serves as the check for the whole
    // chain.
    if (previous->IsDirty() || previous->IsFailed()) state.SkipWithError(previous->GetLog());
    // Cleanup and the handling of leftover events come after the clock has stopped.
    model.Cleanup();
    dispatcher.DispatchLoop(EvAllButLowest);
  }
  GDBClose(gScene);
  unlink(Scene().c_str());
}

// The same process function called directly, 20 times, on a module whose
// ports were handed the previous step's file and the next one's, the files
// made once.
void BM_DirectReference(benchmark::State& state) {
  IDBRegister();
  // Registering and parsing again here frees this case from needing BM_ChainRun to have run first.
  RegisterProcessFunction("BenchTouchPF", "", TouchPF);
  auto touch = Read(
      "(MSBatchModule SubTree\n(ProcessFunc String \"BenchTouchPF\")\n(MStaticModule SubTree\n(Name "
      "String \"BenchTouch\")\n" +
      Port("InputPorts", "In1", "(LayerMin Integer 1)\n") +
      Port("OutputPorts", "Out1", "(MasterPort String \"In1\")\n") + ")\n)\n");
  std::vector<std::string> names;
  std::vector<FILE*> files;
  // Twenty steps need 21 files: step i reads file i - 1 and writes file i, so each output is the
  // next step's input.
  for (int i = 0; i <= kChain; ++i) {
    names.push_back("/tmp/modelrun_bench_ref_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".zyq");
    GDBClose(GDBCreate(3, names.back().c_str(), kSize, kSize, 3, 1, "BAND NOZERO"));
    files.push_back(GDBOpen(names.back().c_str(), "r+"));
  }
  {
    MModule module(0, touch.get(), nullptr);
    MPort* in = module.GetNamedPort("In1");
    MPort* out = module.GetNamedPort("Out1");
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 1; i <= kChain; ++i) {
        for (int c = 1; c <= 3; ++c) {
          // Handing over the layers is inside the timed span, so the reference pays for it at
          // every step.
          in->SetLayer(files[i - 1], c, 2, c - 1, kMDefaultLayers);
          out->SetLayer(files[i], c, 2, c - 1, kMDefaultLayers);
        }
        // The direct call passes by the lookup by name, the pipes and the creation of outputs,
        // which is the overhead the chain is measured for.
        TouchPF(&module, nullptr);
      }
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(seconds);
      gReference = seconds;
    }
    // The ports let go of their layers, and the block then ends the module, before the files are
    // closed below.
    in->ClearLayers(kMDefaultLayers);
    out->ClearLayers(kMDefaultLayers);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    GDBClose(files[i]);
    unlink(names[i].c_str());
  }
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.counters["chain ours/direct"] = gReference > 0 ? gOurs / gReference : 0;
  // Seconds for the whole chain become milliseconds per copying module: 0.1 s gives 5 ms. The
  // source's time is spread over the 20.
  state.counters["ms per module"] = gOurs / kChain * 1e3;
}

}  // namespace

BENCHMARK(BM_ChainRun)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace modelrun_bench
