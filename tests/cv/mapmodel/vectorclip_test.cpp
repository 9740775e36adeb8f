#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/clippolygon.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "defaulttablefixture.h"
#include "testsupport.h"

namespace vectorclip_test {
namespace {

struct ClipApp : defaulttabletest::DefaultTableApp {
  ClipApp() {
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
  }
};

// Shape ids of the file below.
enum { kPolygon = 0, kLine = 1 };

// A native file whose vector segment spans (0, 0) to (512, 512): a square
// 100..400 with a hole 200..300, an open line whose box is x 20..60,
// y 236..276, and two corner points. Its layer type is 0, so an open
// selected shape stands for its box.
std::string WriteShapesFile(const TempDir& dir, int* segment) {
  const std::string path = dir.file("shapes.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return path;
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Shapes", "D", "");
  *segment = GDBLayer2Segment(gdb);
  GDBSetLayerType(gdb, 0);
  GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBShape* shape = GDBShapeAlloc(gdb);
  const GDBVertex outer[] = {{100, 100, 0}, {400, 100, 0}, {400, 400, 0}, {100, 400, 0}, {100, 100, 0}};
  const GDBVertex hole[] = {{200, 200, 0}, {300, 200, 0}, {300, 300, 0}, {200, 300, 0}, {200, 200, 0}};
  GDBAddRingToShape(gdb, shape, outer, 5);
  GDBAddRingToShape(gdb, shape, hole, 5);
  GDBSetShape(gdb, GDBCreateShape(gdb, -1), shape);
  GDBShapeFree(gdb, shape);
  const GDBVertex line[] = {{20, 236, 0}, {60, 276, 0}};
  GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, line);
  for (double corner : {0.0, 512.0}) {
    const GDBVertex point{corner, corner, 0};
    GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 1, &point);
  }
  GDBClose(fp);
  return path;
}

// The layer's own undo step is what the cases look at.
struct StepLayer : TYRNMapVectorLayer {
  StepLayer(int fileId, int segment) : TYRNMapVectorLayer(fileId, segment, nullptr, 0) {}
  std::vector<int> StepKinds() const {
    auto* step = static_cast<LayerUndoState*>(Peek());
    std::vector<int> kinds;
    for (int i = 0; step && i < step->sequence.count; ++i) kinds.push_back(step->sequence.entries[i]->kind);
    return kinds;
  }
};

struct ClipBench {
  ClipApp app;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  StepLayer* layer = nullptr;
  TYRNMapClipBitmapLayer* target = nullptr;
  FMFileManager* files = nullptr;

  ClipBench() {
    TKVAppInstallMapModel();
    TYRNUndoManager::Get()->EnableUndo();
    TYRNProject* project = styletabletest::gCurrent;
    map = new TYRNMap(project, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    files = project->GetFileManager();
    int segment = -1;
    const int fileId = files->OpenFile(WriteShapesFile(app.dir, &segment).c_str(), "r+");
    layer = new StepLayer(fileId, segment);
    map->AddLayer(layer, area, 0, 0, 1);
    if (!layer->GetGDBLayer()) return;
    // The mask raster of a vector layer covers its extents, one layer unit
    // a pixel here.
    target = area->CreateClipBitmapLayer(layer, 0, 0);
  }
  // Set pixels of the mask as "x,y" for the probes asked.
  std::vector<int> Probe(const std::vector<std::pair<int, int>>& at) {
    auto* bitmap = dynamic_cast<TYRNLayer*>(target->FindPort("BitmapImage")->GetObject());
    const int w = 512, h = 512;
    std::vector<uint8_t> bits(size_t(w) * h / 8 + 1, 0);
    GDBBitmapIO(files->GetFileHandle(target->GetFileId()), 0, bitmap->GetIndex(), 0, 0, w, h, bits.data(), w, h);
    std::vector<int> set;
    for (const auto& p : at) {
      const int64_t bit = int64_t{p.second} * w + p.first;
      set.push_back((bits[size_t(bit / 8)] >> (7 - bit % 8)) & 1);
    }
    return set;
  }
};

// Probes: inside the square's frame, in its hole, outside it, inside the
// line's box off the line, outside the line's box, near a mask corner.
const std::vector<std::pair<int, int>> kProbes = {{150, 150}, {250, 250}, {50, 50}, {22, 270}, {70, 256}, {3, 3}};

TEST(TYRNMapVectorLayer, ClipMasksComeFromTheSelectedShapesOrTheLayersExtents) {
  IN_FRESH_PROCESS([] {
    ClipBench bench;
    ASSERT_NE(bench.layer->GetGDBLayer(), nullptr);
    ASSERT_NE(bench.target, nullptr);
    StepLayer* layer = bench.layer;
    Selection* selection = layer->GetSelection();
    ASSERT_EQ(bench.Probe(kProbes), (std::vector<int>{0, 0, 0, 0, 0, 0}));

    // Whole-layer mode: the extents rectangle, holes and all.
    layer->RasterizeShapesInto(bench.target, nullptr, 0);
    EXPECT_EQ(bench.Probe(kProbes), (std::vector<int>{1, 1, 1, 1, 1, 1}));

    // The polygon by id: its hole stays empty; the selection made for it
    // is undone again, both recorded in the layer's step.
    TYRNUndoManager::Get()->StartNewUndoStep("@Test:Mask");
    const int polygon[] = {kPolygon};
    layer->RasterizeShapesInto(bench.target, polygon, 1);
    EXPECT_EQ(bench.Probe(kProbes), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_EQ(layer->StepKinds(), (std::vector<int>{VLYR_DELTA_SELECT_ADD, VLYR_DELTA_SELECT_CLEAR}));

    // An open line on a layer of type 0 stands for its box.
    const int line[] = {kLine};
    layer->RasterizeShapesInto(bench.target, line, 1);
    EXPECT_EQ(bench.Probe(kProbes), (std::vector<int>{0, 0, 0, 1, 0, 0}));

    // From an empty selection nothing is drawn and the area stays as it was.
    layer->RasterizeInto(bench.target, 1);
    EXPECT_EQ(bench.Probe(kProbes), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(bench.area->GetClipBitmapLayer(), nullptr);
    EXPECT_EQ(bench.area->GetClipPolygon(), nullptr);

    // From the selected polygon the area clips with the target, the outer
    // ring as its outline and the inner one a hole.
    layer->SetSelection(polygon, 1);
    layer->RasterizeInto(bench.target, 1);
    EXPECT_EQ(bench.Probe(kProbes), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bench.area->GetClipBitmapLayer(), bench.target);
    const gpc_polygon* clip = bench.area->GetClipPolygon();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->count, 2);
    EXPECT_EQ(clip->holes[0], 0);
    EXPECT_EQ(clip->holes[1], 1);
    EXPECT_EQ(clip->contours[0].count, 5);
    // Layer and mask share the pixel system: the rings keep their places.
    const double firsts[2][2] = {{100, 100}, {200, 200}};
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(clip->contours[c].vertices[0].x, firsts[c][0]) << c;
      EXPECT_EQ(clip->contours[c].vertices[0].y, firsts[c][1]) << c;
    }
  });
}

// Undoing selection changes puts the earlier selection back.
TEST(TYRNMapVectorLayer, SelectionChangesAreUndoneInReverse) {
  IN_FRESH_PROCESS([] {
    ClipBench bench;
    ASSERT_NE(bench.layer->GetGDBLayer(), nullptr);
    TYRNUndoManager* manager = TYRNUndoManager::Get();
    Selection* selection = bench.layer->GetSelection();
    manager->StartNewUndoStep("@Test:Add");
    bench.layer->AddToSelection(kLine);
    manager->StartNewUndoStep("@Test:Clear");
    bench.layer->ClearSelection();
    EXPECT_EQ(selection->GetCount(), 0);
    manager->Undo();
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->GetShapeId(0), kLine);
    manager->Undo();
    EXPECT_EQ(selection->GetCount(), 0);
    manager->Redo();
    EXPECT_EQ(selection->GetCount(), 1);
  });
}

}  // namespace
}  // namespace vectorclip_test
