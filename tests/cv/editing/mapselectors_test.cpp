#include "cv/editing/mapselectors.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/rings.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "classedchannel.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "editingfixture.h"
#include "rasterlayerfixture.h"
#include "testsupport.h"

namespace mapselectors_test {
namespace {

using editingtest::EditingApp;
using editingtest::Square;

// Layer A: three squares along the diagonal; layer B: one square beside
// them. A view of 200 pixels shows the area.
struct Scene {
  EditingApp app;
  TYRNMapVectorLayer* a = nullptr;
  TYRNMapVectorLayer* b = nullptr;
  editingtest::ScreenView* screen = nullptr;
  SelectorAbstract* selector = nullptr;
  Scene() {
    // Frame points keep the area at 0..100 so that every region lies inside
    // the view.
    a = app.AddLayer({{Square(10, 10, 20, 20)},
                      {Square(40, 40, 50, 50)},
                      {Square(70, 70, 80, 80)},
                      {{{0, 0, 0}}},
                      {{{100, 100, 0}}}});
    b = app.AddLayer({{Square(60, 10, 70, 20)}});
    if (!a || !b) return;
    screen = new editingtest::ScreenView(app.map, a->GetArea(), 200);
    selector = TYRNGetMapSelector(app.map);
    // The selector learns of the layers from the map's queued events.
    editingtest::MachineDriver::Pump();
  }
  ~Scene() { delete screen; }
  GDBVertex View(TYRNMapVectorLayer* layer, double x, double y) const {
    GDBVertex v{0, 0, 0};
    editingtest::LayerToScreen(layer, screen->view, x, y, &v.x, &v.y);
    return v;
  }
  // A view rectangle around a layer rectangle.
  SelectorRegion Box(double x0, double y0, double x1, double y1) const {
    SelectorRegion region;
    region.corner[0] = View(a, x0, y0);
    region.corner[1] = View(a, x1, y1);
    return region;
  }
  static std::vector<int> Ids(TYRNMapVectorLayer* layer) {
    Selection* s = layer->GetSelection();
    return std::vector<int>(s->GetShapeIds(), s->GetShapeIds() + s->GetCount());
  }
  int Pick(TYRNMapVectorLayer* layer, double x, double y, int mode, int* layerId) {
    const GDBVertex v = View(layer, x, y);
    return selector->Pick(v.x, v.y, layerId, mode, kSelectVectorKind);
  }
};

using Ids = std::vector<int>;

TEST(MapSelectors, PicksAndRegionsReplaceAddToggleAndStartNodeEditing) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.selector, nullptr);
    auto* composite = dynamic_cast<CompositeSelector*>(scene.selector);
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->GetSelectorCount(), 3);
    EXPECT_EQ(composite->GetSelector(0)->AcceptsKind(kSelectRasterKind), 0);
    EXPECT_EQ(composite->GetSelector(1)->AcceptsKind(kSelectRasterKind), 1);
    EXPECT_EQ(composite->AcceptsKind(kSelectAnyKind), 0);
    SelectionContext bare(scene.app.map, nullptr);
    EXPECT_EQ(VShapeSelector(&bare).GetTolerance(), 5.0);
    SelectionNode* node = scene.app.map->GetSelectionNode();
    const int idA = scene.a->GetLayerId();
    const int idB = scene.b->GetLayerId();

    // A click inside a square selects it and edits its nodes.
    int layerId = -1;
    EXPECT_EQ(scene.Pick(scene.a, 45, 45, kSelectReplace, &layerId), 1);
    EXPECT_EQ(layerId, idA);
    EXPECT_EQ(Scene::Ids(scene.a), Ids({1}));
    EXPECT_EQ(node->GetShapeId(), 1);
    EXPECT_EQ(node->GetLayer(), scene.a);
    // A second layer's shape added, then a click on empty map clears both.
    EXPECT_EQ(scene.Pick(scene.b, 65, 15, kSelectAdd, &layerId), 0);
    EXPECT_EQ(Scene::Ids(scene.b), Ids({0}));
    EXPECT_EQ(scene.Pick(scene.a, 25, 75, kSelectReplace, &layerId), -1);
    EXPECT_EQ(layerId, -1);
    EXPECT_EQ(Scene::Ids(scene.a), Ids());
    EXPECT_EQ(Scene::Ids(scene.b), Ids());
    EXPECT_EQ(node->GetShapeId(), -1);

    // Find-only picks answer the shape and select nothing.
    for (int mode : {kSelectFindOnly, kSelectFindOnlyAll}) {
      EXPECT_EQ(scene.Pick(scene.a, 45, 45, mode, &layerId), 1) << mode;
      EXPECT_EQ(Scene::Ids(scene.a), Ids()) << mode;
    }

    struct Step {
      int mode;
      double x0, y0, x1, y1;
      Ids selected;
      int nodeShape;
    };
    const Step steps[] = {
        {kSelectReplace, 8, 8, 22, 22, {0}, 0},  // one shape in the whole map: node editing on it
        {kSelectAdd, 68, 68, 82, 82, {0, 2}, -1},    {kSelectToggle, 38, 38, 52, 52, {0, 1, 2}, -1},
        {kSelectToggle, 38, 38, 52, 52, {0, 2}, -1},  // twice toggled: unselected again
        {kSelectReplace, 38, 38, 52, 52, {1}, 1},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << s.mode << " " << s.x0);
      scene.selector->SelectInRegion(s.mode, kSelectAnyKind, kSearchRectangle, scene.Box(s.x0, s.y0, s.x1, s.y1));
      EXPECT_EQ(Scene::Ids(scene.a), s.selected);
      EXPECT_EQ(node->GetShapeId(), s.nodeShape);
    }

    // Held to the active layer B (of the viewer window's active objects),
    // a click on A's shape clears B and takes nothing.
    TYRNLinkMapToWindow(scene.app.map, "Window")->SetActiveObject(scene.b);
    ASSERT_EQ(scene.app.map->GetActiveLayer(), scene.b);
    TKVAppPreferences::SetSelectionConstraintToLayer(1);
    scene.selector->SetSelection(idB, 0, kSelectVectorKind);
    scene.a->GetSelection()->Clear();
    EXPECT_EQ(Scene::Ids(scene.b), Ids({0}));
    EXPECT_EQ(scene.Pick(scene.a, 15, 15, kSelectReplace, &layerId), -1);
    EXPECT_EQ(Scene::Ids(scene.b), Ids());
    EXPECT_EQ(Scene::Ids(scene.a), Ids());
    TKVAppPreferences::SetSelectionConstraintToLayer(0);
  });
}

TEST(MapSelectors, NodesArePickedWithinFiveUnitsAndARectangleKeepsEveryRing) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.selector, nullptr);
    // A square with a square hole as shape 1 of layer B.
    GDBLayer_t* gdb = scene.b->GetGDBLayer();
    GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBShape* shape = GDBShapeAlloc(gdb);
    const std::vector<GDBVertex> outer = Square(20, 60, 80, 90), hole = Square(40, 70, 60, 80);
    GDBAddRingToShape(gdb, shape, outer.data(), 5);
    GDBAddRingToShape(gdb, shape, hole.data(), 5);
    const int id = GDBCreateShape(gdb, -1);
    GDBSetShape(gdb, id, shape);
    GDBShapeFree(gdb, shape);
    const int layerId = scene.b->GetLayerId();
    SelectionNode* node = scene.app.map->GetSelectionNode();

    // 6 view units from the corner vertex: nothing; 4 units: that vertex.
    const GDBVertex corner = scene.View(scene.b, 80, 90);
    const GDBVertex far = scene.View(scene.b, 50, 75);  // between the rings, far from both
    EXPECT_EQ(scene.selector->PickNode(far.x, far.y, layerId, id, kSelectReplace, kSelectAnyKind), 0);
    EXPECT_EQ(scene.selector->PickNode(corner.x + 6, corner.y + 6, layerId, id, kSelectReplace, kSelectAnyKind), 0);
    EXPECT_EQ(node->CountSelectedNodes(), 0);
    EXPECT_EQ(scene.selector->PickNode(corner.x + 4, corner.y - 4, layerId, id, kSelectReplace, kSelectAnyKind), 1);
    EXPECT_TRUE(node->IsNodeSelected(2, 0));
    EXPECT_EQ(node->CountSelectedNodes(), 1);

    // A rectangle over the right halves of both rings keeps the nodes of
    // both: two of the outer ring, two of the hole.
    const GDBVertex p = scene.View(scene.b, 55, 55), q = scene.View(scene.b, 85, 95);
    scene.selector->SelectNodesInRect(layerId, id, p.x, p.y, q.x, q.y, kSelectReplace, kSelectAnyKind);
    EXPECT_TRUE(node->IsNodeSelected(1, 0));
    EXPECT_TRUE(node->IsNodeSelected(2, 0));
    EXPECT_TRUE(node->IsNodeSelected(1, 1));
    EXPECT_TRUE(node->IsNodeSelected(2, 1));
    EXPECT_FALSE(node->IsNodeSelected(0, 0));
    EXPECT_FALSE(node->IsNodeSelected(3, 1));
  });
}

TEST(MapSelectors, TheCompositeRelaysTheDataLayersSelectionEventsUntilTheyLeave) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_NE(scene.selector, nullptr);
    auto* composite = static_cast<CompositeSelector*>(scene.selector);
    EXPECT_EQ(composite->GetWatchedCount(), 2);
    static int relayed = 0;
    static int value = -2;
    composite->AddCallback(
        JSelectionChangeEvent::Code,
        [](XOMEvent* e) {
          ++relayed;
          value = static_cast<JSelectionChangeEvent*>(e)->value;
        },
        EvImmediate, nullptr, nullptr);
    GDBAddToLayerSelection(scene.b->GetGDBLayer(), 0);
    EXPECT_EQ(relayed, 1);
    EXPECT_EQ(value, 0);
    // Once B leaves the map, its data layer is no longer watched.
    GDBLayer_t* gdbA = scene.a->GetGDBLayer();
    scene.app.map->DestroyLayer(scene.b);
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(composite->GetWatchedCount(), 1);
    const int before = relayed;
    GDBAddToLayerSelection(gdbA, 2);
    EXPECT_EQ(relayed, before + 1);
    EXPECT_EQ(value, 2);
  });
}

// The classes of a grey image with a class table of three records.
class RasterSelectorTest : public rasterlayertest::RasterLayerTest {};

TEST_F(RasterSelectorTest, ADeselectedClassLeavesTheOthersInTheirOrder) {
  TempDir dir;
  auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  const std::string path = dir.file("classes.zyq");
  WriteClassedChannel(path, 8, 8, std::vector<uint8_t>(64, 1), {1, 2, 3});
  if (::testing::Test::HasFatalFailure()) return;
  FMFileManager* files = GetProjectFileManager();
  auto* image =
      static_cast<TYRNRasterLayer*>(files->GetTYRNFile(files->OpenFile(path.c_str(), "r"))->GetLayerRef(2, 1));
  ASSERT_NE(image, nullptr);
  auto* grey = new TYRNMapRGBLayer(image, nullptr, nullptr, -1);
  map->AddLayerToArea(grey, area, 1);
  {
    SelectionContext context(map, nullptr);
    RasterSelector selector(&context);
    const int id = grey->GetLayerId();
    GDBLayer_t* classes = selector.GetLayerHandle(id);
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(selector.AcceptsKind(kSelectVectorKind), 0);
    selector.SelectAllInLayer(id, kSelectRasterKind);
    const int* held = GDBGetLayerSelectionRef(classes);
    ASSERT_EQ(GDBGetLayerSelectionCount(classes), 3);
    const std::vector<int> all(held, held + 3);
    selector.Deselect(id, all[1], kSelectRasterKind);
    held = GDBGetLayerSelectionRef(classes);
    EXPECT_EQ(std::vector<int>(held, held + GDBGetLayerSelectionCount(classes)), (std::vector<int>{all[0], all[2]}));
    EXPECT_EQ(selector.IsSelected(id, all[1]), 0);
    EXPECT_EQ(selector.IsSelected(id, all[2]), 1);
    selector.Deselect(id, all[0], kSelectVectorKind);  // not its kind: nothing
    EXPECT_EQ(GDBGetLayerSelectionCount(classes), 2);
  }
  map->DestroyNow();
  editingtest::MachineDriver::Pump();
}

}  // namespace
}  // namespace mapselectors_test
