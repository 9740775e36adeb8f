#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/shapeedithooks.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace pedvectoredits_test {
namespace {

using Points = std::vector<GDBVertex>;
constexpr int kShiftStateForTest = 1;

// The squares scene with a layer of lines beside the squares and the
// manager's nine tools in the machine; the find tool is current.
struct Scene : editingtest::SquaresScene {
  TYRNMapVectorLayer* lines = nullptr;
  PEDVectorToolsMgr* manager = nullptr;
  Scene() : SquaresScene("PEDDefault") {
    lines = app.AddLayer({{{{10, 60, 0}, {30, 60, 0}}},                 // 0
                          {{{30, 60, 0}, {30, 80, 0}}},                 // 1 continues 0
                          {{{50, 60, 0}, {70, 60, 0}}},                 // 2
                          {{{60, 55, 0}, {60, 65, 0}}},                 // 3 crosses 2
                          {{{10, 90, 0}, {20, 90, 0}, {30, 90, 0}}}});  // 4
    Pump();
    app.map->GetSelectionNode()->SetView(shown->view);
    GetSelectionsBoundingBox(shown->view);
    manager = new PEDVectorToolsMgr(machine, nullptr);
    Install("PEDFind");
  }
  ~Scene() {
    delete manager;
    Stop();
  }
  void Install(const char* tool) {
    char name[160];
    manager->ToolName(tool, name, sizeof name);
    machine->InstallModeByName(name, 1, 1);
  }
  SelectionNode* Node() const { return app.map->GetSelectionNode(); }
  PEDVectorTools* Current() const { return dynamic_cast<PEDVectorTools*>(machine->GetCurrentMode()); }
  // The find tool selects the line under the point; then the tool.
  void Edit(const GDBVertex& on, const char* tool) {
    Install("PEDFind");
    Click(At(on.x, on.y), 0);
    Install(tool);
  }
  void ClickAt(double x, double y, int modifiers = 0) { Click(At(x, y), modifiers); }
  Points Line(int id) const { return editingtest::Vertices(lines, id); }
  int Exists(int id) const { return GDBGetShapeRef(lines->GetGDBLayer(), id) != nullptr; }
  int Count() const {
    int n = 0;
    for (int id = 0; id < 20; ++id) n += Exists(id);
    return n;
  }
  static void Undo() { TYRNUndoManager::Get()->Undo(); }
};

TEST(PEDVectorTools, AddVertexInsertsOnTheLineOrExtendsItFromAnEnd) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Edit({20, 90, 0}, "PEDAddVertex");
    auto* tool = dynamic_cast<PEDAddVertex*>(s.Current());
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(s.Node()->GetShapeId(), 4);
    s.ClickAt(25, 90);
    ASSERT_EQ(s.Line(4).size(), 4u);
    EXPECT_NEAR(s.Line(4)[2].x, 25, 0.6);
    s.Undo();
    EXPECT_EQ(s.Line(4).size(), 3u) << "one undo step";

    // A release on an end starts an extension; Escape cancels it, a
    // second Escape leaves the tool.
    s.ClickAt(30, 90);
    ASSERT_NE(tool->GetExtension(), nullptr);
    EXPECT_EQ(tool->GetExtension()->GetVertexCount(), 1);
    s.Key(WUXKeyEscape);
    EXPECT_EQ(tool->GetExtension(), nullptr);
    EXPECT_EQ(s.machine->GetCurrentMode(), tool);
    s.Key(WUXKeyEscape);
    EXPECT_NE(s.machine->GetCurrentMode(), tool);

    // Extending from the last vertex by two digitized points.
    s.Edit({20, 90, 0}, "PEDAddVertex");
    s.ClickAt(30, 90);
    s.ClickAt(40, 92);
    s.ClickAt(45, 97);
    s.Key(WUXKeyReturn);
    const Points longer = s.Line(4);
    ASSERT_EQ(longer.size(), 5u);
    EXPECT_NEAR(longer[4].x, 45, 0.6);
    EXPECT_NEAR(longer[4].y, 97, 0.6);
    EXPECT_EQ(tool->GetExtension(), nullptr);
    s.Undo();
    EXPECT_EQ(s.Line(4).size(), 3u);
  });
}

TEST(PEDVectorTools, JoinMakesOneLineAndRefusesAClickBesideAnyEnd) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Edit({20, 60, 0}, "PEDJoin");
    auto* tool = dynamic_cast<PEDJoin*>(s.Current());
    ASSERT_NE(tool, nullptr);
    s.ClickAt(20, 60);
    EXPECT_STREQ(tool->GetMessage(), "@SELECT_EXTREMITY: You must select an extremity.");
    s.ClickAt(30, 60);
    EXPECT_EQ(tool->GetFirstExtremity(), 1);
    s.ClickAt(30, 60);
    EXPECT_EQ(tool->GetFirstExtremity(), 0);
    EXPECT_FALSE(s.Exists(1));
    ASSERT_EQ(s.Line(0).size(), 3u);
    EXPECT_EQ(s.Line(0)[2].y, 80);
    s.Undo();
    EXPECT_TRUE(s.Exists(1));
    EXPECT_EQ(s.Line(0).size(), 2u);

    // Join polygon on the selected polygon itself does nothing.
    s.Edit({45, 45, 0}, "PEDJoinPolygon");
    ASSERT_EQ(s.Node()->GetShapeId(), 1);
    s.ClickAt(40, 45);
    EXPECT_EQ(editingtest::Vertices(s.layer, 1).size(), 5u);
  });
}

TEST(PEDVectorTools, SplitCutsTheLineAtThePointAndASplitLineNeedsTwoPoints) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Edit({20, 90, 0}, "PEDSplit");
    ASSERT_NE(dynamic_cast<PEDSplit*>(s.Current()), nullptr);
    const int before = s.Count();
    s.ClickAt(25, 90);
    EXPECT_EQ(s.Count(), before + 1);
    EXPECT_NEAR(s.Line(4).back().x, 25, 0.6);
    s.Undo();
    EXPECT_EQ(s.Count(), before);
    EXPECT_EQ(s.Line(4).size(), 3u);

    // Split polygon: a release starts the line at the boundary; a line of
    // that one point changes nothing; Escape then cancels it only.
    s.Edit({45, 45, 0}, "PEDSplitPolygon");
    auto* polygon = dynamic_cast<PEDSplitPolygon*>(s.Current());
    ASSERT_NE(polygon, nullptr);
    s.ClickAt(50, 45);
    ASSERT_NE(polygon->GetSplitLine(), nullptr);
    EXPECT_EQ(polygon->GetSplitLine()->GetVertexCount(), 1);
    const int squares = editingtest::Vertices(s.layer, 1).size();
    polygon->SplitAlongLine();
    EXPECT_EQ(editingtest::Vertices(s.layer, 1).size(), static_cast<size_t>(squares));
    EXPECT_EQ(GDBGetShapeRef(s.layer->GetGDBLayer(), 5), nullptr) << "nothing added";
    s.ClickAt(50, 45);
    s.Key(WUXKeyEscape);
    EXPECT_EQ(polygon->GetSplitLine()->GetVertexCount(), 0);
    EXPECT_EQ(s.machine->GetCurrentMode(), polygon);
    // Shift-release on an untyped layer splits the ring at the point.
    s.ClickAt(50, 45, kShiftStateForTest);
    EXPECT_NE(GDBGetShapeRef(s.layer->GetGDBLayer(), 5), nullptr);
  });
}

TEST(PEDVectorTools, ExtendDragsAnEndAndMergeFollowsTheLineThenReturnsToFind) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Edit({60, 60, 0}, "PEDSnap");
    auto* snap = dynamic_cast<PEDSnap*>(s.Current());
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(s.Node()->GetShapeId(), 2);
    s.ClickAt(60, 61);
    EXPECT_STREQ(snap->GetMessage(), "@SELECT_EXTREMITY: You must select an extremity.");
    s.Drag(s.At(70, 60), {s.At(75, 62), s.At(80, 63)}, 0);
    EXPECT_EQ(snap->GetDragging(), 0);
    EXPECT_NEAR(s.Line(2)[1].x, 80, 0.6);
    EXPECT_EQ(s.Line(2)[1].y, 60);
    s.Undo();
    EXPECT_EQ(s.Line(2)[1].x, 70);

    // Merge from line 0's end takes line 1 in and hands over to find.
    s.Edit({20, 60, 0}, "PEDMerge");
    ASSERT_NE(dynamic_cast<PEDMerge*>(s.Current()), nullptr);
    s.ClickAt(30, 60);
    EXPECT_FALSE(s.Exists(1));
    EXPECT_EQ(s.Line(0).size(), 3u);
    EXPECT_NE(dynamic_cast<PEDFind*>(s.machine->GetCurrentMode()), nullptr);
    s.Undo();
    EXPECT_TRUE(s.Exists(1));
  });
}

TEST(PEDVectorTools, BreakHandsTheSelectedAndTheClickedShapeOnButNeverOneShapeTwice) {
  IN_FRESH_PROCESS([] {
    Scene s;
    // The breaking itself belongs to the unstructured-shape editing; here
    // only what the tool hands it is recorded.
    static std::vector<std::pair<int, int>> breaks;
    TYRNShapeEditHooks hooks = TYRNGetShapeEditHooks();
    hooks.breakUnstructShapes = [](GDBLayer_t*, int a, int b, double) { breaks.emplace_back(a, b); };
    TYRNSetShapeEditHooks(&hooks);
    s.Edit({55, 60, 0}, "PEDBreak");
    ASSERT_NE(dynamic_cast<PEDBreak*>(s.Current()), nullptr);
    s.ClickAt(55, 60);
    EXPECT_TRUE(breaks.empty());
    s.ClickAt(60, 57);
    EXPECT_EQ(breaks, (std::vector<std::pair<int, int>>{{2, 3}}));
  });
}

TEST(PEDVectorToolsMgr, VertexStepsGoRoundAClosedRingButStopAtTheEndsOfALine) {
  IN_FRESH_PROCESS([] {
    Scene s;
    PEDVectorToolsMgr* m = s.manager;
    // Where the viewer cursor is, in the layers' units.
    auto cursor = [&] {
      double px = 0, py = 0;
      GetTKVApp()->GetCursorPosition(&px, &py);
      GDBVertex v{};
      s.layer->GetArea()->PaperToLayerGeoref(px, py, s.layer, &v.x, &v.y);
      return v;
    };
    auto at = [&](double x, double y) {
      const GDBVertex v = cursor();
      return std::fabs(v.x - x) < 1e-6 && std::fabs(v.y - y) < 1e-6;
    };
    // The square 40,40 to 50,50: its last vertex repeats the first.
    s.Edit({45, 45, 0}, "PEDFind");
    ASSERT_EQ(s.Node()->GetShapeId(), 1);
    m->GoToStartVertex();
    EXPECT_TRUE(at(40, 40));
    EXPECT_TRUE(s.Node()->IsNodeSelected(0, 0));
    m->GoToPreviousVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 3) << "round the ring past the repeated vertex";
    EXPECT_TRUE(at(40, 50));
    m->GoToEndVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 4);
    m->GoToNextVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 1);
    EXPECT_TRUE(at(50, 40));
    EXPECT_TRUE(s.Node()->IsNodeSelected(1, 0));
    m->GoToMidVertex();
    EXPECT_TRUE(at(50, 45));
    EXPECT_TRUE(s.Node()->IsNodeSelectionEmpty());
    m->GoToNextVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 2) << "from the segment to its far end";

    // The open line 10,90 to 30,90: its ends are where the steps stop.
    s.Edit({20, 90, 0}, "PEDFind");
    ASSERT_EQ(s.Node()->GetShapeId(), 4);
    m->GoToEndVertex();
    m->GoToNextVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 2);
    EXPECT_TRUE(at(30, 90));
    m->GoToMidVertex();
    EXPECT_TRUE(at(30, 90)) << "no segment after the last vertex";
    m->GoToStartVertex();
    m->GoToPreviousVertex();
    EXPECT_EQ(m->GetCurrentVertex(), 0);
    EXPECT_TRUE(at(10, 90));

    // Show vertices flips the display while a vector tool is in use.
    const int shown = s.Node()->GetShowVertices();
    m->ToggleShowVertices();
    EXPECT_NE(s.Node()->GetShowVertices(), shown);
  });
}

}  // namespace
}  // namespace pedvectoredits_test
