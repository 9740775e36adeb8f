// Dragging a module of a large model: 500 modules joined by 600 pipes are
// built and routed, then one module is moved 100 times, each move laying
// it out again, re-routing its pipes and relaying the change events to a
// listener through the dispatcher. The reference computes the same routes
// from the same anchors with the bare router, without modules, ports or
// events. BM_Ratio reports ours/reference and the time per move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"

namespace modelroute_bench {

namespace {

constexpr int kModules = 500;
constexpr int kPipes = 600;
constexpr int kMoves = 100;

class Node : public MStaticModule {
 public:
  int Execute(MModule*) override { return 1; }
};

PTNSubTree* Ports(const char* list, const char* a, const char* b) {
  auto* ports = new PTNSubTree(list);
  for (const char* name : {a, b}) {
    auto* port = new PTNSubTree("MStaticPort");
    port->AddChild(new PTNString("Name", name));
    port->AddChild(new PTNString("Type", "Raster"));
    ports->AddChild(port);
  }
  return ports;
}

Node* Definition() {
  PTNSubTree tree("MStaticModule");
  tree.AddChild(new PTNString("Name", "Node"));
  tree.AddChild(Ports("InputPorts", "In1", "In2"));
  tree.AddChild(Ports("OutputPorts", "Out1", "Out2"));
  auto* node = new Node;
  node->Initialize(&tree);
  return node;
}

int gEvents = 0;
void Count(XOMEvent*) { ++gEvents; }

struct Built {
  XOMDispatcher dispatcher;
  std::unique_ptr<Node> definition{Definition()};
  std::unique_ptr<MModel> model{new MModel(nullptr, "drag.mod")};
  std::vector<MModule*> modules;
  Built() {
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    for (int i = 0; i < kModules; ++i) {
      auto* module = new MModule(i, definition.get(), nullptr);
      module->SetPosition(MPoint(150 * (i % 25), 120 * (i / 25)));
      module->UpdateLayout();
      model->AddModule(module);
      modules.push_back(module);
    }
    auto port = [](MModule* m, int area, int i) { return m->GetPortAreaAt(area)->GetPort(i); };
    for (int i = 0; i + 1 < kModules; ++i) model->ConnectPorts(port(modules[i], 1, 0), port(modules[i + 1], 0, 0));
    for (int i = 0; model->GetPipeCount() < kPipes; ++i)
      model->ConnectPorts(port(modules[i], 1, 1), port(modules[i + 2], 0, 1));
    model->AddCallback(-1, Count, EvImmediate, nullptr, nullptr);
    dispatcher.DispatchLoop(EvAllButLowest);
  }
  ~Built() {
    model.reset();
    dispatcher.DispatchLoop(EvAllButLowest);
  }
};

double gOurs = 0, gReference = 0;

void BM_BuildAndDrag(benchmark::State& state) {
  for (auto _ : state) {
    Built built;
    MModule* dragged = built.modules[kModules / 2];
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) {
      const MBBox& box = dragged->GetBBox();
      built.model->MoveModule(dragged, MPoint(box.x + (i % 2 ? -7 : 9), box.y + (i % 3 ? 5 : -4)));
      built.dispatcher.DispatchLoop(EvAllButLowest);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gOurs = seconds;
    state.counters["events per move"] = static_cast<double>(gEvents) / kMoves;
    gEvents = 0;
  }
}

// The routes of the dragged module's pipes from anchors moved by the same
// steps, through the router alone.
void BM_BareRoutesReference(benchmark::State& state) {
  std::vector<MPoint> route;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    MPoint at(1900, 1200);
    long sum = 0;
    for (int i = 0; i < kMoves; ++i) {
      at.x += i % 2 ? -7 : 9;
      at.y += i % 3 ? 5 : -4;
      // Two pipes in, two out, one path each.
      MPoint ends[4] = {{at.x - 23, at.y - 21}, {at.x - 23, at.y - 7}, {at.x + 53, at.y - 21}, {at.x + 53, at.y - 7}};
      for (int p = 0; p < 2; ++p) {
        MRoutePipe(MPoint(at.x - 170, at.y - 21 + 14 * p), kMRight, ends[p], kMLeft, 15, 38, route);
        sum += route.size();
        MRoutePipe(ends[p + 2], kMRight, MPoint(at.x + 200, at.y - 21 + 14 * p), kMLeft, 15, 38, route);
        sum += route.size();
      }
    }
    benchmark::DoNotOptimize(sum);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    gReference = seconds;
  }
}

void BM_Ratio(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.counters["drag ours/bare routes"] = gReference > 0 ? gOurs / gReference : 0;
  state.counters["us per move"] = gOurs / kMoves * 1e6;
}

}  // namespace

BENCHMARK(BM_BuildAndDrag)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRoutesReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace modelroute_bench
