/*
 * Drives the shape building modes with simulated clicks and checks what ends up in vector layers,
 * topologies and raster files. A test shows one layer on a view, makes it active, installs a mode
 * by name, gives it a digitizer and clicks the vertices; a vertex limit, a double click or Enter
 * then ends the shape and commits it. Results are read back as shapes, undo entries or pixels.
 * Work that needs an application runs through IN_FRESH_PROCESS, and the tests that check a saved
 * file read it in a second such process, so that only what reached the disk counts.
 */
#include "cv/editing/pedbuild.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../mapmodel/utmrgbfile.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/viewer/tkvcursor.h"
#include "editingfixture.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "xtestclick.h"

namespace pedbuild_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;

// Calls the fitting rule directly, without a view or a mode, so a failure here points at the rule
// and not at the digitizing.
TEST(PEDBuild, ShapesMustFitTheLayerType) {
  const std::vector<GDBVertex> one = {{1, 1, 0}};
  const std::vector<GDBVertex> two = {{1, 1, 0}, {4, 5, 0}};
  const std::vector<GDBVertex> flatRing = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  const std::vector<GDBVertex> ring = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  const std::vector<GDBVertex> openFlat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<GDBVertex> still = {{3, 3, 0}, {3, 3, 0}};
  // The vertices are held by reference, so the vectors above have to outlive the table.
  struct Case {
    unsigned type;
    const std::vector<GDBVertex>& v;
    int fits;
  };
  // Type 2 refuses a closed ring without area, yet accepts the same flat points when the ring is
  // left open. Type 1 refuses two vertices at one position and accepts two distinct ones. Type 5
  // takes one vertex but not two, while type 6 needs at least two.
  const std::vector<Case> cases = {
      {5, one, 1},      {5, two, 0},  {3, two, 0},      {6, one, 0},   {6, two, 1}, {4, one, 0},
      {2, flatRing, 0}, {2, ring, 1}, {2, openFlat, 1}, {1, still, 0}, {1, two, 1}, {7, one, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PEDBuildShapeFitsLayerType(c.type, static_cast<int>(c.v.size()), c.v.data()), c.fits)
        << "type " << c.type << ", " << c.v.size() << " vertices";
}

// The building mode on a view of one writable vector layer of the type.
struct BuildScene : editingtest::MachineDriver {
  // Members are built in this order and destroyed in reverse: the layer comes from the
  // application, and the view goes before the application whose map it shows.
  EditingApp app;
  TYRNMapVectorLayer* layer;
  std::unique_ptr<ScreenView> shown;
  explicit BuildScene(unsigned type) : layer(app.AddLayer({}, type)) {
    shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 120);
    app.project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    Start();
  }
  // Stops the driver while the view and the application still exist, because members are destroyed
  // only after this body.
  ~BuildScene() { Stop(); }
  void Enter() { Key(WUXKeyReturn); }
  int Shapes() { return GDBGetNumShapes(layer->GetGDBLayer()); }
};

// Ends each shape in one of three ways, then compares the layer's shape count, the stored vertices
// and the undo list. Shapes that do not fit the layer type must leave the layer empty.
TEST(PEDBuild, EachCommittedShapeLandsInTheLayerAsOneUndoStep) {
  struct Case {
    const char* what;
    unsigned type;
    int closed, maxCount;
    std::vector<std::pair<double, double>> clicks;
    bool doubleClick;
    int added;
  };
  // The second case gathers two vertices on a layer type that takes one, so ending it adds
  // nothing. The one-vertex line and polygon fail for the opposite reason, too few vertices.
  const std::vector<Case> cases = {
      {"point", 5, 0, 1, {{30, 40}}, false, 1},
      {"two points", 5, 0, -1, {{30, 40}, {60, 40}}, false, 0},
      {"one-vertex line", 6, 0, -1, {{30, 40}}, false, 0},
      {"line", 6, 0, -1, {{20, 20}, {60, 30}, {90, 80}}, true, 1},
      {"one-vertex polygon", 4, 1, -1, {{30, 40}}, false, 0},
      {"polygon", 4, 1, -1, {{20, 20}, {90, 20}, {90, 90}, {20, 90}}, true, 1},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&c] {
      BuildScene s(c.type);
      ASSERT_NE(s.layer, nullptr);
      s.machine->InstallModeByName("PEDBuild", 1, 1);
      // The cast gives null when another mode is current, so this also proves that the
      // installation by name worked.
      auto* mode = dynamic_cast<PEDBuild*>(s.machine->GetCurrentMode());
      ASSERT_NE(mode, nullptr) << c.what;
      mode->SetDigitizer(new DigitizePolyline(1, c.closed, c.maxCount, nullptr));
      for (const auto& p : c.clicks) s.Click(p.first, p.second);
      // A digitizer limited to one vertex commits on the click itself, so that case gets neither a
      // double click nor Enter. The double click repeats the last position.
      if (c.doubleClick)
        s.Mouse<CURMouseDoubleButtonPressEvent>(c.clicks.back().first, c.clicks.back().second);
      else if (c.maxCount != 1)
        s.Enter();
      ASSERT_EQ(s.Shapes(), c.added) << c.what;
      if (!c.added) return;
      // The vertices are the clicked positions in the layer's georeferencing.
      const int id = GDBGetFirst(s.layer->GetGDBLayer());
      const std::vector<GDBVertex> stored = editingtest::Vertices(s.layer, id);
      // A closed polygon also stores its first vertex again at the end, so there may be more
      // vertices than clicks; the loop compares the clicked ones.
      ASSERT_GE(stored.size(), c.clicks.size()) << c.what;
      for (size_t i = 0; i < c.clicks.size(); ++i) {
        double vx = 0, vy = 0;
        // Compared in view pixels, because a click is only as exact as a pixel, whatever the scale
        // of the layer.
        editingtest::LayerToScreen(s.layer, s.shown->view, stored[i].x, stored[i].y, &vx, &vy);
        EXPECT_NEAR(vx, c.clicks[i].first, 0.5) << c.what << " " << i;
        EXPECT_NEAR(vy, c.clicks[i].second, 0.5) << c.what << " " << i;
      }
      // The list can be null when there is nothing to undo. Entry 0 is the latest step, and the
      // text is copied before the list is destroyed.
      StringList undo = TYRNUndoManager::Get()->GetUndoList();
      const std::string top = undo ? undo[0] : "";
      DestroyStringList(undo);
      EXPECT_EQ(top, "Undo Commit Vector") << c.what;
      // A single undo has to remove the whole shape, not just its last vertex.
      ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
      EXPECT_EQ(s.Shapes(), 0) << c.what;
    });
  }
}

// What a building mode hands the layer; the layer's topology, which closes
// a traced line into areas, is not part of these cases.
struct RecordingBuild : PEDBuild {
  using PEDBuild::PEDBuild;
  std::vector<GDBVertex> added;
  // Starts at a value that is neither -1, which stands for no traced shape, nor the id 0 expected
  // below, so a commit that never happened shows up.
  int traced = -2;
  // Takes the place of the insertion into the layer. The vertices are copied, and the traced shape
  // is read here, while the commit is still under way.
  int AddShape(TYRNMapVectorLayer*, int count, const GDBVertex* vertices) override {
    added.assign(vertices, vertices + count);
    traced = GetTracedShape();
    return 0;
  }
};

// Tells snapping from mere nearness by two tolerances: the coordinate across an edge must match it
// to 1e-6, while the one along the edge is only as good as the clicked pixel.
TEST(PEDBuild, ALineTracedOnAShapeStartsAndEndsExactlyOnIt) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{editingtest::Square(10, 10, 90, 90)}}, 4);
    ASSERT_NE(layer, nullptr);
    ScreenView shown(app.map, layer->GetArea(), 160);
    app.project->SetActiveObject(layer->GetArea());
    editingtest::MachineDriver drive;
    drive.Start();
    // Creating the mode with the machine and a name is enough for the installation by that name to
    // find it, which the assertion below confirms.
    auto* mode = new RecordingBuild(drive.machine, "Recording");
    drive.machine->InstallModeByName("Recording", 1, 1);
    ASSERT_EQ(drive.machine->GetCurrentMode(), mode);
    mode->SetDigitizer(new DigitizePolyline(1, 0, -1, nullptr));
    double x0, y0, x1, y1;
    editingtest::LayerToScreen(layer, shown.view, 10, 10, &x0, &y0);
    editingtest::LayerToScreen(layer, shown.view, 90, 90, &x1, &y1);
    // The square spans 10 to 90, which is 80 layer units. At 2 pixels a unit, for example, the
    // tolerance 0.5 / step would be 0.25 units.
    const double step = (x1 - x0) / 80;  // view pixels a layer unit
    ASSERT_GT(step, 1.0);
    // Pressed two pixels inside the left edge: the line starts on it.
    double ax, ay, bx, by, cx, cy;
    editingtest::LayerToScreen(layer, shown.view, 10, 50, &ax, &ay);
    // This position is off the edge by two pixels, so an x of exactly 10 further down can only
    // come from tracing.
    drive.Click(ax + 2, ay);
    EXPECT_EQ(mode->GetTracedShape(), 0);
    editingtest::LayerToScreen(layer, shown.view, 50, 30, &bx, &by);
    drive.Click(bx, by);
    // Near the opposite edge the traced point is on it, and a double click
    // a few pixels off puts the last vertex there.
    editingtest::LayerToScreen(layer, shown.view, 50, 90, &cx, &cy);
    // Depends on which way the view's y runs: if the edge at 90 lies above the one at 10, the
    // inside of the square is further down, at a larger view y.
    const double inside = y1 < y0 ? 3 : -3;
    drive.Click(cx, cy + inside);
    EXPECT_NEAR(mode->GetTracedPoint().y, cy, 0.5);
    drive.Mouse<CURMouseDoubleButtonPressEvent>(cx, cy + inside);
    // Three clicks and a double click give three vertices: the double click ends the line at the
    // last one and adds no fourth.
    ASSERT_EQ(mode->added.size(), 3u);
    EXPECT_EQ(mode->traced, 0);
    const std::vector<GDBVertex>& v = mode->added;
    EXPECT_NEAR(v[0].x, 10, 1e-6);
    EXPECT_NEAR(v[0].y, 50, 0.5 / step);
    EXPECT_NEAR(v[1].x, 50, 0.5 / step);
    EXPECT_NEAR(v[1].y, 30, 0.5 / step);
    EXPECT_NEAR(v[2].x, 50, 0.5 / step);
    EXPECT_NEAR(v[2].y, 90, 1e-6);
    drive.Stop();
  });
}

// On a polygon topology the traced line goes into the topology: a line
// from the bottom edge of the left square to its top edge, started and
// ended a few pixels inside, cuts both edges where it meets them and
// splits the square in two.
TEST(PEDBuild, ALineTracedAcrossATopologicalAreaCutsItsArcsAndSplitsIt) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    int left = -1;
    TYRNMapVectorLayer* layer = editingtest::AddTopology(app, &left);
    ASSERT_NE(layer, nullptr);
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    // These three layers belong to the same topology, and the counts checked now are the base for
    // the counts after the cut.
    ASSERT_EQ(GDBGetTopoLayers(layer->GetGDBLayer(), &arcs, &nodes, &areas), 1);
    ASSERT_EQ(GDBGetNumShapes(arcs), 4);
    ASSERT_EQ(GDBGetNumShapes(areas), 2);
    ScreenView shown(app.map, layer->GetArea(), 160);
    app.project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    editingtest::MachineDriver drive;
    drive.Start();
    drive.machine->InstallModeByName("PEDBuild", 1, 1);
    auto* mode = dynamic_cast<PEDBuild*>(drive.machine->GetCurrentMode());
    ASSERT_NE(mode, nullptr);
    mode->SetDigitizer(new DigitizePolyline(1, 0, -1, nullptr));
    double bx, by, tx, ty;
    editingtest::LayerToScreen(layer, shown.view, 4, 0, &bx, &by);
    editingtest::LayerToScreen(layer, shown.view, 4, 10, &tx, &ty);
    // Three pixels from the bottom edge towards the top edge; subtracting it at the top moves the
    // click back into the square from there.
    const double inward = ty < by ? -3 : 3;
    drive.Click(bx, by + inward);
    EXPECT_NE(mode->GetTracedShape(), -1) << "the line starts on the square's edge";
    drive.Click(tx, ty - inward);
    drive.Mouse<CURMouseDoubleButtonPressEvent>(tx, ty - inward);

    // The new arc runs from edge to edge, and the edges are cut there.
    EXPECT_EQ(GDBGetNumShapes(arcs), 7);
    int across = 0, endsOnBottom = 0, endsOnTop = 0;
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(arcs, id, &n);
      ASSERT_GT(n, 1);
      // Looks at both ends of each arc; the comparisons count as 0 or 1. Across an edge the match
      // is strict, along it the 0.2 leaves room for the pixel position of the click.
      for (const GDBVertex* end : {&v[0], &v[n - 1]}) {
        endsOnBottom += std::fabs(end->y) < 1e-6 && std::fabs(end->x - 4) < 0.2;
        endsOnTop += std::fabs(end->y - 10) < 1e-6 && std::fabs(end->x - 4) < 0.2;
      }
      // Accepts either direction of the arc, since only the distance of 10 between its end heights
      // is compared.
      across += n >= 2 && std::fabs(v[0].x - 4) < 0.2 && std::fabs(v[n - 1].x - 4) < 0.2 &&
                std::fabs(std::fabs(v[n - 1].y - v[0].y) - 10) < 1e-6;
    }
    EXPECT_EQ(across, 1) << "one arc from the bottom edge to the top edge";
    // Three arc ends meet at the cut: the two halves of the old edge and the new line. The same
    // holds at the top.
    EXPECT_EQ(endsOnBottom, 3) << "the bottom edge cut where the line starts";
    EXPECT_EQ(endsOnTop, 3) << "the top edge cut where the line ends";
    EXPECT_EQ(GDBGetNumShapes(areas), 3) << "the left square split in two";
    drive.Stop();
  });
}

// ---------------------------------------------------------------- raster

constexpr int kWidth = 40, kHeight = 30;
// Neither value occurs in the image written by Original, whose channels stay between 11 and 37, so
// a pixel holding one of them must have been painted.
constexpr uint8_t kPaint = 200, kNoData = 9;

// Gives each channel its own range: 11 to 17, 21 to 27 and 31 to 37. Channel 2 at 3,4 holds 20 +
// 11 % 7 + 1 = 25. Neighbours in a row differ, so a shifted write shows up as well.
uint8_t Original(int c, int x, int y) { return static_cast<uint8_t>(10 * c + (x + 2 * y) % 7 + 1); }

// The folder a case shares with the processes it starts: such a process
// runs the test again from its start and must find the first one's files.
std::string SharedFolder() {
  // Set only in the process that creates the folder; one that finds the variable leaves it null
  // and so does not own the folder.
  static std::unique_ptr<TempDir> own;
  static const std::string folder = [] {
    if (const char* given = std::getenv("PEDBUILD_TEST_FOLDER")) return std::string(given);
    own = std::make_unique<TempDir>();
    // Set before any further process is started, so that those inherit the path through their
    // environment.
    setenv("PEDBUILD_TEST_FOLDER", own->path().c_str(), 1);
    return own->path();
  }();
  return folder;
}

// A UTM image of three 8-bit channels, 10 m pixels; channel 1 names a
// no-data value.
void WriteImage(const std::string& path) {
  ASSERT_TRUE(WriteUTMRGBFile(path, kWidth, kHeight, 4000000, 10, Original));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  // A fatal assertion returns from this function only, not from its caller.
  ASSERT_NE(fp, nullptr);
  GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", std::to_string(kNoData).c_str());
  GDBClose(fp);
}

// Channel c of the file as it is on disk, read by a process that never
// showed it.
std::vector<uint8_t> ReadChannel(const std::string& path, int c) {
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight, 0);
  // A function that returns a value cannot use a fatal assertion, so a failed open is recorded and
  // the zeroed buffer returned.
  FILE* fp = GDBOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) return out;
  GDBByteChanIO(fp, 0, 0, 0, kWidth, kHeight, out.data(), kWidth, kHeight, 1, &c);
  GDBClose(fp);
  return out;
}

using Pixels = std::vector<std::pair<double, double>>;

// Which pixels an outside rasterizer fills for the polygon, given in pixel
// and line positions: 1 a pixel, row by row.
std::vector<uint8_t> OutsideFill(const Pixels& ring) {
  TempDir dir;
  std::string json = "{\"type\":\"Polygon\",\"coordinates\":[[";
  // Runs one step past the last vertex and wraps to the first, because a GeoJSON ring has to
  // repeat its start.
  for (size_t i = 0; i <= ring.size(); ++i) {
    const auto& p = ring[i % ring.size()];
    json += (i ? ",[" : "[") + std::to_string(p.first) + "," + std::to_string(-p.second) + "]";
  }
  WriteFile(dir.file("ring.geojson"), json + "]]}");
  const std::string tif = dir.file("ring.tif");
  CommandOutput("gdal_rasterize -q -burn 1 -ot Byte -ts " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                " -te 0 " + std::to_string(-kHeight) + " " + std::to_string(kWidth) + " 0 " +
                ShellWord(dir.file("ring.geojson")) + " " + ShellWord(tif) + " 2>&1");
  const std::string xyz = CommandOutput("gdal_translate -q -of XYZ " + ShellWord(tif) + " /vsistdout/");
  std::vector<uint8_t> out;
  for (const std::string& line : TextLines(xyz)) {
    double x = 0, y = 0, v = 0;
    // Lines that are not three numbers are skipped; the caller compares the number of pixels,
    // which catches a tool that failed.
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &v) == 3) out.push_back(v != 0 ? 1 : 0);
  }
  return out;
}

// Projects the point on the segment and measures to the foot of the projection. For a segment from
// 0,0 to 10,0 the point 3,4 gives t = 0.3 and distance 4; the point 13,4 gives t = 1.3, held to 1,
// and distance 5.
double DistanceToSegment(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double length = dx * dx + dy * dy;
  // A segment of no length would divide by zero, so its start is used as the nearest point.
  double t = length > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - a.first - t * dx, py - a.second - t * dy);
}

double DistanceToLine(double px, double py, const Pixels& line, bool closed) {
  double best = 1e300;
  const size_t n = line.size();
  // Three vertices give two segments when open and three when closed, the last one running from
  // vertex 2 back to vertex 0.
  for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
    best = std::min(best, DistanceToSegment(px, py, line[i], line[(i + 1) % n]));
  return best;
}

// A line ends square at its end vertices.
bool NearAnEnd(double px, double py, const Pixels& line) {
  for (const auto& end : {line.front(), line.back()})
    if (std::hypot(px - end.first, py - end.second) <= 1.5) return true;
  return false;
}

// A view of the image's grey layer (channel 1 three times) or its RGB
// layer, the current layer of the map, with undo on.
struct RasterScene : editingtest::MachineDriver {
  // The view is declared after the application and so destroyed before it; the destructor body
  // stops the driver ahead of both.
  EditingApp app;
  TYRNMapRasterLayer* layer = nullptr;
  std::unique_ptr<ScreenView> shown;
  RasterScene(const std::string& path, bool grey) {
    WriteImage(path);
    FMFileManager* manager = app.project->GetFileManager();
    // Opened for writing, since the layer commits its pixels into this file.
    FILE* handle = manager->GetFileHandle(manager->OpenFile(path.c_str(), "r+"));
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(app.project->AddFileToMap(handle, 2, grey ? 1 : 0, 0, nullptr, nullptr), 0);
    layer = dynamic_cast<TYRNMapRasterLayer*>(app.map->GetCurrentLayer("TYRNMapRasterLayer"));
    // A constructor cannot use a fatal assertion, so a missing layer ends it early and the tests
    // check the pointer before using the scene.
    if (!layer) return;
    shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 160);
    app.project->SetActiveObject(layer->GetArea());
    TYRNUndoManager::Get()->EnableUndo();
    Start();
  }
  ~RasterScene() { Stop(); }
  TYRNRasterLayer* Source(int i) {
    // The array is released here, while the layer taken from it stays in use afterwards.
    std::unique_ptr<XOMArray> all(layer->GetSourceLayers());
    return dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*all)[i]));
  }
  // Where a pixel position of the image shows in the view.
  std::pair<double, double> ToView(double px, double py) {
    // Goes from pixel to georeferenced position, then to the area's paper position, then to the
    // view, so a click made there lands on the intended part of a pixel.
    double gx = 0, gy = 0, x = 0, y = 0, vx = 0, vy = 0;
    Source(0)->GetFileGeorefRef()->RasterToGeoref(px, py, &gx, &gy);
    layer->GetArea()->GeorefToPaper(gx, gy, &x, &y);
    shown->view->MapToRaster(x, y, &vx, &vy);
    return {vx, vy};
  }
  // Every pixel of the first source as the program holds it.
  std::vector<uint8_t> Held(int source) {
    // The index picks the source layer: a grey scene is read at 0 only, an RGB scene at 0 to 2.
    // The values come from the layer in memory, not from the file.
    TYRNTileLayer* tiles = Source(source)->GetTileLayerRef();
    std::vector<uint8_t> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(static_cast<uint8_t>(tiles->GetValue(x, y, nullptr)));
    return out;
  }
};

std::string TopUndo() {
  StringList undo = TYRNUndoManager::Get()->GetUndoList();
  const std::string top = undo ? undo[0] : "";
  DestroyStringList(undo);
  return top;
}

// The file as a process that never showed it reads it: the pixels painted
// hold the value, every other pixel its first value.
void CheckPainted(const char* what, const std::string& path, bool grey, bool erase, bool closed, bool polygon,
                  const Pixels& vertices) {
  // This runs in a process of its own that has no application, so the file formats are registered
  // here before the first open.
  ALLRegister();
  std::vector<uint8_t> painted(static_cast<size_t>(kWidth) * kHeight, 0);
  // Erasing writes the no-data value, painting the pen's value.
  const uint8_t value = erase ? kNoData : kPaint;
  for (int k = 1; k <= 3; ++k) {
    const std::vector<uint8_t> now = ReadChannel(path, k);
    // On a grey layer only channel 1 may change; the other two must keep their first values
    // throughout.
    const bool touched = k == 1 || !grey;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t v = now[static_cast<size_t>(y) * kWidth + x];
        // A pixel either still has its first value or holds the painted one; anything else fails.
        // Channel 1 sets the mask, and what is painted in channels 2 and 3 must lie within it.
        if (!touched || v != value) {
          ASSERT_EQ(v, Original(k, x, y)) << what << " channel " << k << " at " << x << "," << y;
        } else if (k == 1) {
          painted[static_cast<size_t>(y) * kWidth + x] = 1;
        } else {
          EXPECT_EQ(painted[static_cast<size_t>(y) * kWidth + x], 1) << what << " channel " << k;
        }
      }
  }
  // Vertices off the image are drawn 0.4 pixels inside it.
  Pixels clamped = vertices;
  for (auto& p : clamped) {
    p.first = std::min(std::max(p.first, 0.4), kWidth - 0.4);
    p.second = std::min(std::max(p.second, 0.4), kHeight - 0.4);
  }
  const std::vector<uint8_t> fill = polygon ? OutsideFill(clamped) : std::vector<uint8_t>{};
  // Checked before the loop indexes the fill, which would otherwise run past its end.
  if (polygon) {
    ASSERT_EQ(fill.size(), painted.size()) << what;
  }
  int count = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      count += painted[i];
      // Distances are taken from the pixel's centre, hence the added halves.
      const double edge = DistanceToLine(x + 0.5, y + 0.5, clamped, closed);
      // Within one pixel of a polygon's edge either answer is accepted, as rasterizers differ
      // there. For a line, pixels up to 1 from it must be painted and those beyond 2.5 must not;
      // the band between is left open.
      if (polygon && edge > 1.0) {
        EXPECT_EQ(painted[i], fill[i]) << what << " at " << x << "," << y;
      } else if (!polygon && edge <= 1.0 && !NearAnEnd(x + 0.5, y + 0.5, clamped)) {
        EXPECT_EQ(painted[i], 1) << what << " at " << x << "," << y;
      } else if (!polygon && edge > 2.5) {
        EXPECT_EQ(painted[i], 0) << what << " at " << x << "," << y;
      }
    }
  // Keeps a commit that painted nothing, or next to nothing, from passing.
  EXPECT_GT(count, 20) << what;
  // Prints the painted pixels as a picture, which shows a shift or a gap faster than the single
  // failures do.
  if (::testing::Test::HasFailure())
    for (int y = 0; y < kHeight; ++y) {
      std::string row;
      for (int x = 0; x < kWidth; ++x) row += painted[static_cast<size_t>(y) * kWidth + x] ? '#' : '.';
      std::fprintf(stderr, "%s\n", row.c_str());
    }
}

// Each case takes two processes in turn: one paints, undoes, redoes and commits, the other reads
// the file. The path is the only thing that passes between them.
TEST(PEDBuild, ARasterCommitBurnsTheShapeIntoTheFileAsOneUndoStep) {
  struct Case {
    const char* what;
    bool grey, erase, closed;
    int width, fill;
    Pixels vertices;
    // Pixels painted must be those the outside rasterizer fills (edges
    // aside); else those within half the width of the line, and none
    // farther than the width.
    bool polygon;
  };
  const std::vector<Case> cases = {
      {"filled polygon, grey", true, false, true, 1, 1, {{5.2, 4.3}, {30.7, 8.1}, {26.4, 24.6}, {9.3, 20.2}}, true},
      {"polygon past the left edge",
       true,
       false,
       true,
       1,
       1,
       {{-6, 10.2}, {12.3, 10.2}, {12.3, 20.7}, {-6, 20.7}},
       true},
      {"filled polygon, RGB", false, false, true, 1, 1, {{3.5, 3.5}, {15.5, 3.5}, {15.5, 12.5}}, true},
      {"line of width 3 by the top edge", true, false, false, 3, 1, {{1.5, 1.5}, {20.5, 2.5}, {33.5, 14.5}}, false},
      {"erased polygon, grey", true, true, true, 1, 1, {{20.1, 15.2}, {38.8, 15.2}, {38.8, 29.9}, {20.1, 29.9}}, true},
  };
  const std::string folder = SharedFolder();
  for (size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    // One file a case, numbered, so that no case finds pixels painted by an earlier one.
    const std::string path = folder + "/image" + std::to_string(index) + ".zyq";
    IN_FRESH_PROCESS([&c, &path] {
      RasterScene s(path, c.grey);
      ASSERT_NE(s.layer, nullptr) << c.what;
      ASSERT_TRUE(s.layer->IsA("TYRNMapRasterLayer"));
      TYRNRasterEditing* paint = GetRasterEditing();
      TYRNEraseEditing* wipe = GetEraseEditing();
      ASSERT_TRUE(paint && wipe);
      paint->SetPixelValue(kPaint);
      // Both pens get the same width and fill, whichever of the two modes the case installs.
      for (TYRNEraseEditing* pen : {static_cast<TYRNEraseEditing*>(paint), wipe}) {
        pen->SetFillPolygon(c.fill);
        pen->SetLineWidth(c.width);
      }
      s.machine->InstallModeByName(c.erase ? "PEDErase" : "PEDBuild", 1, 1);
      auto* mode = dynamic_cast<PEDBuild*>(s.machine->GetCurrentMode());
      ASSERT_NE(mode, nullptr);
      mode->SetDigitizer(new DigitizePolyline(1, c.closed, -1, nullptr));
      // A grey scene has one source to compare, an RGB scene three.
      std::vector<std::vector<uint8_t>> before;
      for (int k = 0; k < (c.grey ? 1 : 3); ++k) before.push_back(s.Held(k));
      for (const auto& p : c.vertices) {
        const auto at = s.ToView(p.first, p.second);
        s.Click(at.first, at.second);
      }
      s.Key(WUXKeyReturn);
      EXPECT_EQ(TopUndo(), "Undo Commit Raster") << c.what;
      // Undo puts every pixel back; redo paints them again.
      ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
      for (int k = 0; k < (c.grey ? 1 : 3); ++k) EXPECT_EQ(s.Held(k), before[k]) << c.what << " channel " << k;
      ASSERT_EQ(TYRNUndoManager::Get()->Redo(), 1);
      // Without this check an undo and a redo that both did nothing would go unnoticed.
      EXPECT_NE(s.Held(0), before[0]) << c.what;
      EXPECT_EQ(s.layer->IsModified(), 1);
      // Saves the redone state, which is what the second process expects to find in the file.
      s.layer->Commit();
    });
    IN_FRESH_PROCESS([&c, &path] { CheckPainted(c.what, path, c.grey, c.erase, c.closed, c.polygon, c.vertices); });
  }
}

TEST(PEDBuild, APixelValueTheLayerCannotHoldIsRefusedBeforeAnyPointIsTaken) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    RasterScene s(dir.file("image.zyq"), true);
    ASSERT_NE(s.layer, nullptr);
    // Static because the hook is a plain function pointer, and a lambda that becomes one cannot
    // capture a local variable.
    static int asked;
    asked = 0;
    TYRNRasterEditingHooks hooks{};
    hooks.ask = [](const char*, const char*, const char*, const char*) { return ++asked, 2; };  // Cancel
    TYRNSetRasterEditingHooks(&hooks);
    // Above 255, the largest value an 8-bit channel can hold.
    GetRasterEditing()->SetPixelValue(300);
    s.machine->InstallModeByName("PEDBuild", 1, 1);
    auto* mode = dynamic_cast<PEDBuild*>(s.machine->GetCurrentMode());
    ASSERT_NE(mode, nullptr);
    mode->SetDigitizer(new DigitizePolyline(1, 1, -1, nullptr));
    const std::vector<uint8_t> before = s.Held(0);
    for (const auto& p : Pixels{{5, 5}, {20, 5}, {20, 20}}) {
      const auto at = s.ToView(p.first, p.second);
      s.Click(at.first, at.second);
    }
    s.Key(WUXKeyReturn);
    EXPECT_GE(asked, 1);
    // The refusal comes with the clicks, so no vertex was taken and the Enter above had nothing to
    // commit.
    EXPECT_EQ(mode->GetDigitizer()->GetVertexCount(), 0);
    EXPECT_EQ(s.Held(0), before);
    EXPECT_NE(TopUndo(), "Undo Commit Raster");
    // Takes the hooks out before the local structure they were set from goes out of scope.
    TYRNSetRasterEditingHooks(nullptr);
  });
}

// ------------------------------------------------------------ on a screen

// The clicks of a person on the view's window: through the X server when
// the program runs on one, else through the headless screen's input. The
// view's own cursor turns them into the machine's gestures.
struct ScreenClicks {
  // Null means the headless input is used; otherwise this is a connection of its own, closed by
  // the destructor.
  Display* peer = nullptr;
  NWHWND hwnd;
  explicit ScreenClicks(NWHWND window) : hwnd(window) {
    if (NWTestNativeDisplay()) peer = XOpenDisplay(nullptr);
  }
  ~ScreenClicks() {
    if (peer) XCloseDisplay(peer);
  }
  // A copy would close the same connection a second time.
  ScreenClicks(const ScreenClicks&) = delete;
  ScreenClicks& operator=(const ScreenClicks&) = delete;
  // Handles events until the condition holds or the time is up, at least once in any case. It does
  // not report which of the two happened, so callers test the condition again. Without a condition
  // it runs for the full time.
  static void PumpFor(int milliseconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
      NWTestPumpUntilIdle(1000);
      editingtest::MachineDriver::Pump();
      if (done && done()) return;
      usleep(5000);
    } while (std::chrono::steady_clock::now() < end);
  }
  void Click(int x, int y) {
    NWPoint at{x, y};
    // Converts the point in place: callers give positions within the window, while both ways of
    // clicking expect screen positions.
    NWClientToScreen(hwnd, &at);
    if (peer)
      ClickThroughServer(peer, at.x, at.y);
    else
      NWTestClick(at.x, at.y);
  }
};

TEST(PEDBuildOnScreen, APolygonClickedInTheViewLandsInTheFileOfAnotherProcess) {
  const std::string path = SharedFolder() + "/drawn.zyq";
  // Carries the vertices as the first process held them to the second one, which compares them
  // with the file.
  const std::string held = SharedFolder() + "/held.txt";
  IN_FRESH_PROCESS([&path, &held] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({}, 4, path);
    ASSERT_NE(layer, nullptr);
    auto shown = std::make_unique<ScreenView>(app.map, layer->GetArea(), 200);
    app.project->SetActiveObject(layer->GetArea());
    auto* hwnd = static_cast<NWHWND>(shown->pixmap->GetNTVElement());
    ScreenClicks clicks(hwnd);
    const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
    // Without this check a failed connection would fall back to the headless input and the test
    // would pass without having used the X server.
    if (backEnd && std::string(backEnd) == "x11") {
      ASSERT_NE(clicks.peer, nullptr) << "clicks through the X server";
    }
    // The native window can appear later than the object for it, and a click sent before that
    // would miss it.
    if (clicks.peer)
      ScreenClicks::PumpFor(3000,
                            [&] { return NWTestNativeWindow(static_cast<NWHWND>(shown->window->GetNTVElement())); });
    ScreenClicks::PumpFor(200, nullptr);
    auto* machine = new FSMPED(nullptr, "FSMPED");
    // Here the view's own cursor feeds the machine instead of a driver that makes up gestures, so
    // the path from window input to gesture is tested too.
    machine->SetEventSource(static_cast<TYRNAbstractCursor*>(shown->view->GetCursor()));
    machine->InstallModeByName("PEDBuild", 1, 1);
    auto* mode = dynamic_cast<PEDBuild*>(machine->GetCurrentMode());
    ASSERT_NE(mode, nullptr);
    mode->SetDigitizer(new DigitizePolyline(1, 1, -1, nullptr));
    // Four clicks, the last one twice: a double click ends the polygon.
    const std::vector<std::pair<int, int>> points = {{40, 30}, {160, 50}, {150, 170}, {30, 140}};
    for (size_t i = 0; i < points.size(); ++i) {
      clicks.Click(points[i].first, points[i].second);
      // Each click has to arrive as a vertex before the next is sent; a lost click then fails at
      // its own index.
      ScreenClicks::PumpFor(2000, [&] { return mode->GetDigitizer()->GetVertexCount() == static_cast<int>(i + 1); });
      ASSERT_EQ(mode->GetDigitizer()->GetVertexCount(), static_cast<int>(i + 1)) << "click " << i;
    }
    clicks.Click(points.back().first, points.back().second);
    ScreenClicks::PumpFor(2000, [&] { return GDBGetNumShapes(layer->GetGDBLayer()) > 0; });
    ASSERT_EQ(GDBGetNumShapes(layer->GetGDBLayer()), 1);
    const std::vector<GDBVertex> v = editingtest::Vertices(layer, GDBGetFirst(layer->GetGDBLayer()));
    // Four clicked corners and the repeated first one make five vertices.
    ASSERT_EQ(v.size(), points.size() + 1) << "closed";
    std::ofstream out(held);
    // With 17 significant digits a double reads back from text as the same value, which the
    // comparison in the second process relies on.
    out.precision(17);
    for (size_t i = 0; i < v.size(); ++i) {
      double vx = 0, vy = 0;
      editingtest::LayerToScreen(layer, shown->view, v[i].x, v[i].y, &vx, &vy);
      // Vertex 4 is compared with point 4 % 4 = 0, the corner where the ring closes.
      EXPECT_NEAR(vx, points[i % points.size()].first, 0.5) << i;
      EXPECT_NEAR(vy, points[i % points.size()].second, 0.5) << i;
      out << v[i].x << " " << v[i].y << "\n";
    }
    // Saved, and the project closed as when the program ends.
    layer->Commit();
    // The machine listens to the view's cursor and the view shows the project's map, so they are
    // taken down in that order.
    machine->DestroyNow();
    shown.reset();
    app.project->DestroyNow();
  });
  // The file as a process that never showed it reads it.
  IN_FRESH_PROCESS([&path, &held] {
    EditingApp app;
    std::ifstream in(held);
    std::vector<GDBVertex> expected;
    for (double x, y; in >> x >> y;) expected.push_back({x, y, 0});
    // Also fails when the first process stopped before it wrote the vertices, as the list is then
    // empty.
    ASSERT_EQ(expected.size(), 5u);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // Searches from the start of the file for its first vector segment.
    GDBLayer_t* gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    ASSERT_NE(gdb, nullptr);
    ASSERT_EQ(GDBGetNumShapes(gdb), 1);
    int count = 0;
    const GDBVertex* stored = GDBGetVerticesRef(gdb, GDBGetFirst(gdb), &count);
    ASSERT_EQ(count, 5);
    for (int i = 0; i < count; ++i) {
      // Compared in layer coordinates and almost bit for bit, unlike the half pixel allowed for
      // the clicks, because saving must not move a vertex.
      EXPECT_DOUBLE_EQ(stored[i].x, expected[i].x) << i;
      EXPECT_DOUBLE_EQ(stored[i].y, expected[i].y) << i;
    }
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace pedbuild_test
