#include "cv/editing/entityeditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "cv/editing/mapselectors.h"
#include "cv/mapmodel/selectionnode.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/display.h"

namespace entityeditor_test {
namespace {

using editingtest::Square;
using Points = std::vector<GDBVertex>;

// A line, an L-shaped line and the frame points on an untyped layer, and a
// whole-polygon layer of a square with a hole, on a view of 200 pixels.
struct Scene {
  editingtest::EditingApp app;
  TYRNMapVectorLayer* lines = nullptr;
  TYRNMapVectorLayer* polygons = nullptr;
  editingtest::ScreenView* screen = nullptr;
  SelectorAbstract* selector = nullptr;
  SelectionNode* node = nullptr;
  Scene() {
    lines = app.AddLayer({{{{10, 50, 0}, {30, 50, 0}, {50, 50, 0}}},
                          {{{60, 10, 1}, {60, 40, 2}, {90, 40, 3}}},
                          {{{0, 0, 0}}},
                          {{{100, 100, 0}}}});
    polygons = app.AddLayer({}, 4);
    if (!lines || !polygons) return;
    GDBLayer_t* gdb = polygons->GetGDBLayer();
    GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    GDBShape* shape = GDBShapeAlloc(gdb);
    const Points outer = Square(20, 60, 80, 90), hole = Square(40, 70, 60, 80);
    GDBAddRingToShape(gdb, shape, outer.data(), 5);
    GDBAddRingToShape(gdb, shape, hole.data(), 5);
    GDBSetShape(gdb, GDBCreateShape(gdb, -1), shape);
    GDBShapeFree(gdb, shape);
    screen = new editingtest::ScreenView(app.map, lines->GetArea(), 200);
    selector = TYRNGetMapSelector(app.map);
    editingtest::MachineDriver::Pump();
    node = app.map->GetSelectionNode();
    node->SetView(screen->view);
  }
  ~Scene() { delete screen; }
  GDBVertex View(double x, double y) const {
    GDBVertex v{0, 0, 0};
    editingtest::LayerToScreen(lines, screen->view, x, y, &v.x, &v.y);
    return v;
  }
  // The shape alone selected: the vertex selection edits it.
  void Edit(TYRNMapVectorLayer* layer, int id) {
    selector->SetSelection(layer->GetLayerId(), id, kSelectVectorKind);
    editingtest::MachineDriver::Pump();
    node->Update(id, layer);
  }
  Points Ring(TYRNMapVectorLayer* layer, int id, int ring) const {
    GDBLayer_t* gdb = layer->GetGDBLayer();
    GDBShape* shape = GDBGetShapeRef(gdb, id);
    const GDBShape* r = shape ? GDBGetRingRef(gdb, shape, ring, nullptr) : nullptr;
    return r ? Points(r->pasVertices, r->pasVertices + r->nVertices) : Points();
  }
};

bool Same(const Points& a, const Points& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

TEST(EntityEditor, OnlyRingEndsWithinTheSnapDistanceArePickedWithTheirNeighbour) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.selector, nullptr);
    s.Edit(s.lines, 1);
    NodeEditor editor(s.node);
    ASSERT_EQ(editor.GetShapeId(), 1);
    EXPECT_EQ(editor.GetLayer(), s.lines);
    EXPECT_EQ(EntityEditor::GetLayerMap(s.lines), s.app.map);
    const double d = editor.GetSnapDistance();
    ASSERT_GT(d, 0.0);
    const int layerId = s.lines->GetLayerId();
    struct Case {
      double x, y;
      int found, vertex;
      GDBVertex neighbour;
    };
    const Case cases[] = {
        {60, 40, 0, -1, {}},                     // the interior corner is no end
        {60, 10, 1, 0, {60, 40, 2}},             // the first vertex: the second is its neighbour
        {90, 40, 1, 2, {60, 40, 2}},             // the last: the one before it
        {90 + d * 0.99, 40, 1, 2, {60, 40, 2}},  // just inside the square
        {90 + d * 1.5, 40, 0, -1, {}},           // beyond it
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
      const GDBVertex at = s.View(c.x, c.y);
      s.node->RemoveSelectedNodes();
      EXPECT_EQ(editor.PickEndVertex(s.app.map, at.x, at.y, layerId, 1), c.found);
      if (!c.found) continue;
      EXPECT_EQ(editor.GetVertexIndex(), c.vertex);
      EXPECT_EQ(editor.GetRingIndex(), 0);
      EXPECT_EQ(editor.GetNeighbourVertex().y, c.neighbour.y);
      EXPECT_EQ(editor.GetNeighbourVertex().z, c.neighbour.z);
      EXPECT_TRUE(s.node->IsNodeSelected(c.vertex, 0)) << "selected through the map's selector";
      EXPECT_EQ(editor.IsOtherEndNear(), 0);
    }
    // Without a map or with a shape that is not there nothing is found.
    const GDBVertex end = s.View(90, 40);
    EXPECT_EQ(editor.FindEndVertex(nullptr, end.x, end.y, layerId, 1), 0);
    EXPECT_EQ(editor.FindEndVertex(s.app.map, end.x, end.y, layerId, 42), 0);
  });
}

TEST(NodeEditor, DeletingVerticesKeepsRingsClosedAndDropsWhatIsEmptied) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.selector, nullptr);
    NodeEditor editor(s.node);
    // The polygon's closing vertex: the ring is closed again by its first
    // kept vertex.
    s.Edit(s.polygons, 0);
    ASSERT_EQ(editor.GetShapeId(), 0);
    s.node->AddNode(0, 0);
    EXPECT_EQ(editor.RemoveVertices(), 1);
    EXPECT_TRUE(Same(s.Ring(s.polygons, 0, 0), Points({{80, 60, 0}, {80, 90, 0}, {20, 90, 0}, {80, 60, 0}})));
    EXPECT_EQ(s.Ring(s.polygons, 0, 1).size(), 5u) << "the hole is kept";
    // Every vertex of the hole: only the hole goes.
    s.Edit(s.polygons, 0);
    for (int i = 0; i < 5; ++i) s.node->AddNode(i, 1);
    EXPECT_EQ(editor.RemoveVertices(), 1);
    EXPECT_EQ(GDBGetRingCount(s.polygons->GetGDBLayer(), GDBGetShapeRef(s.polygons->GetGDBLayer(), 0), nullptr), 1);
    // Nothing selected changes nothing and is no failure.
    s.Edit(s.lines, 0);
    EXPECT_EQ(editor.RemoveVertices(), 1);
    EXPECT_EQ(s.Ring(s.lines, 0, 0).size(), 3u);
    // The middle vertex of the line, then all that is left: the shape goes.
    s.node->AddNode(1, 0);
    EXPECT_EQ(editor.RemoveVertices(), 1);
    EXPECT_TRUE(Same(s.Ring(s.lines, 0, 0), Points({{10, 50, 0}, {50, 50, 0}})));
    s.Edit(s.lines, 0);
    s.node->AddNode(0, 0);
    s.node->AddNode(1, 0);
    EXPECT_EQ(editor.RemoveVertices(), 1);
    EXPECT_EQ(GDBGetShapeRef(s.lines->GetGDBLayer(), 0), nullptr);
  });
}

TEST(NodeEditor, InsertsOnSegmentsOnlyAndExtendsFromEitherEnd) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.selector, nullptr);
    NodeEditor editor(s.node);
    s.Edit(s.lines, 1);
    // On a vertex (the corner and the first vertex) there is nothing to
    // insert; on the second segment the new vertex gets the segment's z.
    for (const GDBVertex& p : {GDBVertex{60, 40, 0}, GDBVertex{60, 10, 0}}) {
      const GDBVertex at = s.View(p.x, p.y);
      EXPECT_EQ(editor.AddVertices(at.x, at.y), 0) << p.x << "," << p.y;
    }
    const GDBVertex on = s.View(75, 40);
    ASSERT_EQ(editor.AddVertices(on.x, on.y), 1);
    const Points inserted = s.Ring(s.lines, 1, 0);
    ASSERT_EQ(inserted.size(), 4u);
    EXPECT_NEAR(inserted[2].x, 75, 1.0);
    EXPECT_EQ(inserted[2].y, 40);
    EXPECT_NEAR(inserted[2].z, 2.5, 0.05);
    EXPECT_TRUE(s.node->IsNodeSelected(2, 0));

    // Extending from the first vertex puts the digitized points in front,
    // in reverse order; from the last, behind.
    s.Edit(s.lines, 0);
    const GDBVertex first = s.View(10, 50);
    ASSERT_EQ(editor.PickContinuationVertex(s.app.map, first.x, first.y), 1);
    const Points front = {{10, 50, 0}, {10, 60, 0}, {5, 70, 0}};
    ASSERT_EQ(editor.JoinEntityToDigPolyline(3, front.data()), 1);
    EXPECT_TRUE(Same(s.Ring(s.lines, 0, 0), Points({{5, 70, 0}, {10, 60, 0}, {10, 50, 0}, {30, 50, 0}, {50, 50, 0}})));
    EXPECT_EQ(s.lines->GetSelection()->GetCount(), 1) << "the shape stays selected";
    const GDBVertex last = s.View(50, 50);
    ASSERT_EQ(editor.PickContinuationVertex(s.app.map, last.x, last.y), 1);
    const Points back = {{50, 50, 0}, {55, 45, 0}};
    ASSERT_EQ(editor.JoinEntityToDigPolyline(2, back.data()), 1);
    EXPECT_EQ(s.Ring(s.lines, 0, 0).back().x, 55);
    EXPECT_EQ(s.Ring(s.lines, 0, 0).size(), 6u);
  });
}

TEST(NodeEditor, ADragStopsAtTheAreaBorderAndMovingBackFirstUsesUpWhatWasCutOff) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.selector, nullptr);
    NodeEditor editor(s.node);
    s.Edit(s.lines, 0);
    s.node->AddNode(0, 0);
    // How far left the vertex may go before it leaves the area.
    GDBVertex low{}, high{};
    s.node->GetMoveLimits(&low, &high);
    const double border = std::fmin(low.x, high.x);
    ASSERT_LT(border, -1.0);
    GDBVertex edge{};
    EntityEditor::ViewToLayer(s.lines, s.View(10, 50).x + border, s.View(10, 50).y, &edge);
    editor.MoveSelectedVertices(3 * border, 0);
    EXPECT_NEAR(editor.GetCarriedX(), 2 * border, 1e-6);
    // Half the way back is still beyond the border: the vertex stays.
    editor.MoveSelectedVertices(-border, 0);
    EXPECT_NEAR(editor.GetCarriedX(), border, 1e-6);
    editor.ApplyMove();
    EXPECT_EQ(editor.GetCarriedX(), 0.0);
    const Points moved = s.Ring(s.lines, 0, 0);
    EXPECT_NEAR(moved[0].x, edge.x, 1e-6);
    EXPECT_LT(moved[0].x, 10);
    EXPECT_EQ(moved[0].y, 50);
    EXPECT_EQ(moved[1].x, 30) << "only the selected vertex moves";
  });
}

TEST(NodeEditor, ADeletionTheTopologyRefusesIsWarnedOfAndStoresNothing) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.selector, nullptr);
    // A layer of topological arcs whose topology cannot vouch for the
    // changed arc: every deletion is refused.
    TYRNMapVectorLayer* arcs = s.app.AddLayer({{{{10, 20, 0}, {30, 20, 0}, {50, 20, 0}}}}, 1);
    ASSERT_NE(arcs, nullptr);
    editingtest::MachineDriver::Pump();
    static std::vector<std::string> shown;
    WUXDialogShower former =
        WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char* title, char** lines, char** buttons, int) {
          std::string text = title;
          for (char** l = lines; l && *l; ++l) text += std::string("|") + *l;
          for (char** b = buttons; b && *b; ++b) text += std::string("|") + *b;
          shown.push_back(text);
          return 1;
        });
    NodeEditor editor(s.node);
    s.Edit(arcs, 0);
    s.node->AddNode(1, 0);
    EXPECT_EQ(editor.RemoveVertices(), 0);
    WUXSetDialogShower(former);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Warning|Unable to complete operation since|it would break the topology.|OK"}));
    EXPECT_EQ(s.Ring(arcs, 0, 0).size(), 3u) << "nothing stored";
  });
}

// The held shape record on a layer whose records own a text: a shape
// freed with a layer without that field would leak the text, one freed
// twice fails under the sanitizer.
struct TextLayer {
  explicit TextLayer(int withField) : layer(GDBLayerAlloc(nullptr)) {
    if (withField) GDBAddField(layer, "Name", GDB_FIELD_STRING, nullptr);
  }
  ~TextLayer() { GDBLayerFree(layer); }
  GDBShape* Shape() const {
    GDBShape* shape = GDBShapeAlloc(layer);
    if (layer->nFields > 0) GDBSetFieldValueString(&shape->pasRecord[0], GDB_FIELD_STRING, "owned text");
    return shape;
  }
  GDBLayer_t* layer;
};

TEST(HeldShapeTest, SetAndRelease) {
  TextLayer first(1), second(0);
  HeldShape held;
  held.Init();
  held.Release();
  EXPECT_EQ(held.GetRingIndex(), -1);
  EXPECT_EQ(held.GetShape(), nullptr);
  EXPECT_EQ(held.GetLayer(), nullptr);

  GDBShape* shape = first.Shape();
  GDBShape* ring = first.Shape();
  held.Set(shape, ring, 2, first.layer);
  held.Set(shape, ring, 2, first.layer);  // the same pair: nothing freed
  EXPECT_EQ(held.GetShape(), shape);
  EXPECT_EQ(held.GetRing(), ring);
  EXPECT_EQ(held.GetRingIndex(), 2);

  // An incomplete pair changes nothing.
  GDBShape* spare = second.Shape();
  held.Set(spare, nullptr, 5, second.layer);
  held.Set(spare, spare, 5, nullptr);
  EXPECT_EQ(held.GetShape(), shape);
  EXPECT_EQ(held.GetRingIndex(), 2);

  // A new pair frees the old one with the old layer, whose records own
  // their text.
  GDBShape* ring2 = second.Shape();
  held.Set(spare, ring2, 0, second.layer);
  EXPECT_EQ(held.GetLayer(), second.layer);
  EXPECT_EQ(held.GetShape(), spare);
  held.Release();
  EXPECT_EQ(held.GetRingIndex(), -1);
  EXPECT_EQ(held.GetShape(), nullptr);
  EXPECT_EQ(held.GetRing(), nullptr);
  EXPECT_EQ(held.GetLayer(), nullptr);
  held.Release();
}

}  // namespace
}  // namespace entityeditor_test
