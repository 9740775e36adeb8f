// Trace measuring: a line of 10,000 vertices traced over a view of a UTM
// area on the headless screen, each pointer motion taking a vertex, with
// the measurement report window open (so each motion also brings the
// report up to date). Reference: the same 10,000 positions taken by the
// digitizer alone, its rubber band drawn as it grows, with nothing
// measured. "ratio" is trace measuring over the rubber band;
// "report_bytes" is the size of the final report, which lists every
// segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/proj/gctpconv.h"
#include "cv/app/appevents.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmeasure.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "editingview.h"
#include "gearkit/wpref.h"
#include "shellproject.h"

namespace measuretrace_bench {

namespace {

constexpr int kVertices = 10000;
constexpr int kSide = 1000;
// The trace runs back and forth in rows of 800 positions, 3 pixels apart.
constexpr int kRow = 800;

GDBVertex Position(int i) {
  const int row = i / kRow, column = i % kRow;
  return {100.0 + (row % 2 ? kRow - 1 - column : column), 100.0 + 3 * row, 0};
}

struct Scene {
  TYRNProject* project = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNWUXView* view = nullptr;
  TYRNObject* cursor = nullptr;
  FSMPED* machine = nullptr;
  Scene() {
    project = StartShellProject();
    TYRNInstallVectorLayerHooks();
    auto* map = new TYRNMap(project, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    ProjInfo_t p;
    Geosys2ProjInfo(&p, "UTM 11 D000", 0, 0, 1, 1);
    area->SetProjection(&p);
    area->SetGroundExtents(500000, 4000000, 510000, 4010000);
    view = ShowEditingView(map, area, kSide);
    project->SetActiveObject(area);
    cursor = new TYRNObject(nullptr, "Cursor");
    machine = new FSMPED(nullptr, "FSMPED");
    machine->SetEventSource(cursor);
    WPrefSet("Meas-LinearUnit", "Meter");
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double gRubberBand = 0;

void BM_RubberBandAlone(benchmark::State& state) {
  Scene& s = GetScene();
  double total = 0;
  for (auto _ : state) {
    DigitizePolyline band(1, 0, -1, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kVertices; ++i) {
      const GDBVertex p = Position(i);
      band.AddViewPoint(p.x, p.y);
    }
    const double seconds = Seconds(start);
    if (band.GetVertexCount() != kVertices) return state.SkipWithError("the digitizer dropped positions");
    total += seconds;
    state.SetIterationTime(seconds);
    band.Reset();
  }
  (void)s;
  gRubberBand = total / double(state.iterations());
}
BENCHMARK(BM_RubberBandAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_TraceMeasuringWithReport(benchmark::State& state) {
  Scene& s = GetScene();
  s.machine->InstallModeByName("PEDMeasure", 1, 1);
  auto* mode = dynamic_cast<PEDMeasure*>(s.machine->GetCurrentMode());
  if (!mode || !mode->GetDigitizer()) return state.SkipWithError("no measuring mode");
  WPrefSet("Meas-GenReportWindow", "True");
  double total = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    mode->SetDigitizer(new DigitizePolyline(1, 0, -1, nullptr));
    mode->SetTrace(1);
    CURMouseButtonPressEvent press(s.cursor);
    press.Button = 1;
    press.RasterX = Position(0).x;
    press.RasterY = Position(0).y;
    CURMouseButtonMotionEvent motion(s.cursor);
    motion.Button = 1;
    motion.RasterX = press.RasterX;
    motion.RasterY = press.RasterY;
    const auto start = std::chrono::steady_clock::now();
    // The pointer comes to the first position, is pressed there and drags.
    mode->Motion(&motion);
    mode->LeftButtonPressed(&press);
    for (int i = 1; i < kVertices; ++i) {
      const GDBVertex p = Position(i);
      motion.RasterX = p.x;
      motion.RasterY = p.y;
      mode->LeftDrag(&motion);
    }
    const double seconds = Seconds(start);
    if (mode->GetDigitizer()->GetVertexCount() != kVertices) return state.SkipWithError("the trace dropped positions");
    bytes = GetMeasureReportText().size();
    if (bytes == 0) return state.SkipWithError("no report");
    total += seconds;
    state.SetIterationTime(seconds);
    mode->Reset();
  }
  state.counters["report_bytes"] = double(bytes);
  if (gRubberBand > 0) state.counters["ratio"] = total / double(state.iterations()) / gRubberBand;
}
BENCHMARK(BM_TraceMeasuringWithReport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

}  // namespace measuretrace_bench
