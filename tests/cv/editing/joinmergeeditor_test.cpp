#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/mapselectors.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace joinmergeeditor_test {
namespace {

using Points = std::vector<GDBVertex>;

// Lines on an untyped layer over a view of 200 pixels (one layer unit is
// about two pixels), a second layer with one line, and the frame points
// that make the area span 0 to 100.
struct Scene {
  editingtest::EditingApp app;
  TYRNMapVectorLayer* lines = nullptr;
  TYRNMapVectorLayer* other = nullptr;
  editingtest::ScreenView* screen = nullptr;
  SelectorAbstract* selector = nullptr;
  SelectionNode* node = nullptr;
  explicit Scene(const std::vector<editingtest::Shape>& shapes) {
    std::vector<editingtest::Shape> all = shapes;
    all.push_back({{{0, 0, 0}}});
    all.push_back({{{100, 100, 0}}});
    lines = app.AddLayer(all);
    other = app.AddLayer({{{{40, 90, 0}, {50, 95, 0}}}});
    if (!lines || !other) return;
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
  void Edit(int id) {
    selector->SetSelection(lines->GetLayerId(), id, kSelectVectorKind);
    editingtest::MachineDriver::Pump();
    node->Update(id, lines);
  }
  // Picks the start end at a and the target end at b, then joins.
  int Join(JoinMergeEditor* editor, int id, const GDBVertex& a, const GDBVertex& b) {
    Edit(id);
    const GDBVertex va = View(a.x, a.y), vb = View(b.x, b.y);
    if (!editor->PickStartVertex(app.map, va.x, va.y)) return -1;
    if (!editor->PickTargetVertex(app.map, vb.x, vb.y)) return -2;
    return editor->JoinEntity();
  }
  Points Shape(int id) const { return editingtest::Vertices(lines, id); }
  int Exists(int id) const { return GDBGetShapeRef(lines->GetGDBLayer(), id) != nullptr; }
};

bool Near(const Points& got, const Points& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i].x - want[i].x) > 1e-6 || std::fabs(got[i].y - want[i].y) > 1e-6) return false;
  return true;
}

TEST(JoinMergeEditor, JoinsEndsInTheirOrderAndAnswersWhyItRefuses) {
  IN_FRESH_PROCESS([] {
    // Half a unit apart: well inside the snap distance, but not the same.
    const double h = 0.5;
    Scene s({{{{10, 10, 0}, {30, 10, 0}}},                                // 0
             {{{30, 10, 0}, {30, 30, 0}}},                                // 1 touches 0's end
             {{{50, 10, 0}, {70, 10, 0}}},                                // 2
             {{{70 + h, 10, 0}, {70 + h, 30, 0}}},                        // 3 a gap away from 2's end
             {{{10, 50, 0}, {30, 50, 0}}},                                // 4
             {{{10, 50, 0}, {10, 70, 0}}},                                // 5 touches 4's start
             {{{50, 50, 0}, {70, 50, 0}, {70, 70, 0}, {50, 50 + h, 0}}},  // 6 ends near each other
             {{{80, 80, 0}, {90, 90, 0}}},                                // 7
             {{{10, 90, 0}, {30, 90, 0}}},                                // 8
             {{{30, 90, 0}, {35, 95, 0}}}});                              // 9 another code
    ASSERT_NE(s.selector, nullptr);
    JoinMergeEditor editor(s.node);
    s.Edit(0);
    ASSERT_GT(editor.GetSnapDistance(), 2 * h);
    ASSERT_LT(editor.GetSnapDistance(), 4.0);
    s.lines->SetShapeRepCode(9, "red");

    // Touching ends keep one copy of the shared vertex; the second line
    // goes.
    EXPECT_EQ(s.Join(&editor, 0, {30, 10, 0}, {30, 10, 0}), 1);
    EXPECT_TRUE(Near(s.Shape(0), {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}}));
    EXPECT_FALSE(s.Exists(1));
    // Ends apart become a segment.
    EXPECT_EQ(s.Join(&editor, 2, {70, 10, 0}, {70 + h, 10, 0}), 1);
    EXPECT_TRUE(Near(s.Shape(2), {{50, 10, 0}, {70, 10, 0}, {70 + h, 10, 0}, {70 + h, 30, 0}}));
    // At the start of the first line it is reversed: from its old end
    // through the junction into the second.
    EXPECT_EQ(s.Join(&editor, 4, {10, 50, 0}, {10, 50, 0}), 1);
    EXPECT_TRUE(Near(s.Shape(4), {{30, 50, 0}, {10, 50, 0}, {10, 70, 0}}));
    EXPECT_EQ(editor.GetStartVertex(), 2) << "the chain goes on from its new end";
    // A line joined to its own other end is closed.
    EXPECT_EQ(s.Join(&editor, 6, {50, 50 + h, 0}, {50, 50, 0}), 1);
    EXPECT_TRUE(Near(s.Shape(6), {{50, 50, 0}, {70, 50, 0}, {70, 70, 0}, {50, 50 + h, 0}, {50, 50, 0}}));
    // A closed ring, the same end, another layer, another code.
    EXPECT_EQ(s.Join(&editor, 6, {50, 50, 0}, {50, 50 + h, 0}), 5);
    EXPECT_EQ(s.Join(&editor, 7, {90, 90, 0}, {90, 90, 0}), 5);
    EXPECT_EQ(s.Join(&editor, 8, {30, 90, 0}, {40, 90, 0}), 3);
    EXPECT_EQ(s.Join(&editor, 8, {30, 90, 0}, {30, 90, 0}), 4);
    EXPECT_EQ(s.Shape(8).size(), 2u);
    EXPECT_TRUE(s.Exists(9));
    // Nothing under the second click.
    EXPECT_EQ(s.Join(&editor, 7, {90, 90, 0}, {60, 30, 0}), -2);
  });
}

TEST(JoinMergeEditor, AMergeFollowsSingleContinuationsAndStopsToAskAtAFork) {
  IN_FRESH_PROCESS([] {
    Scene s({{{{10, 10, 0}, {20, 10, 0}}},     // 0
             {{{20, 10, 0}, {30, 10, 0}}},     // 1
             {{{40, 10, 0}, {30, 10, 0}}},     // 2 runs backwards
             {{{40, 10, 0}, {50, 20, 0}}},     // 3 a fork at 40,10
             {{{40, 10, 0}, {50, 0.5, 0}}}});  // 4
    ASSERT_NE(s.selector, nullptr);
    JoinMergeEditor editor(s.node);
    s.Edit(0);
    const GDBVertex end = s.View(20, 10);
    ASSERT_EQ(editor.PickStartVertex(s.app.map, end.x, end.y), 1);
    int status = 0;
    int steps = 0;
    do {
      status = editor.CollectCandidates(s.app.map);
      ++steps;
    } while (status == 1 && steps < 10);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(steps, 3) << "two joins, then the fork";
    EXPECT_TRUE(Near(s.Shape(0), {{10, 10, 0}, {20, 10, 0}, {30, 10, 0}, {40, 10, 0}}));
    EXPECT_FALSE(s.Exists(1));
    EXPECT_FALSE(s.Exists(2));
    // Both lines of the fork are highlighted for the choice.
    ASSERT_EQ(editor.GetCandidateCount(), 2);
    Selection* selection = s.lines->GetSelection();
    EXPECT_GE(selection->IndexOf(3), 0);
    EXPECT_GE(selection->IndexOf(4), 0);
    // A click beside both ends the step; a click on one joins it.
    const GDBVertex beside = s.View(70, 70);
    EXPECT_EQ(editor.ChooseCandidate(s.app.map, beside.x, beside.y), 0);
    EXPECT_LT(selection->IndexOf(3), 0) << "the highlights go";
    ASSERT_EQ(editor.CollectCandidates(s.app.map), 2);
    const GDBVertex pick = s.View(50, 20);
    EXPECT_EQ(editor.ChooseCandidate(s.app.map, pick.x, pick.y), 1);
    EXPECT_TRUE(Near(s.Shape(0), {{10, 10, 0}, {20, 10, 0}, {30, 10, 0}, {40, 10, 0}, {50, 20, 0}}));
    EXPECT_TRUE(s.Exists(4));
  });
}

TEST(ExtentSnapEditor, AnEndSlidesAlongItsSegmentKeepsItsHeightAndSnapsToCrossings) {
  IN_FRESH_PROCESS([] {
    Scene s({{{{10, 20, 7}, {30, 20, 9}}},                            // 0 horizontal end
             {{{60, 10, 0}, {60, 30, 4}}},                            // 1 vertical end
             {{{40, 10, 0}, {40, 30, 0}}},                            // 2 crosses 0's line at 40,20
             {{{10, 60, 0}, {30, 60, 0}, {30, 80, 0}, {10, 60, 0}}},  // 3 closed
             {{{50, 60, 0}, {70, 80, 0}}}});                          // 4 diagonal
    ASSERT_NE(s.selector, nullptr);
    ExtentSnapEditor editor(s.node);
    auto drag = [&](int id, GDBVertex from, GDBVertex to, int snap) {
      s.Edit(id);
      GDBVertex a = s.View(from.x, from.y), b = s.View(to.x, to.y);
      if (!editor.StartExtend(s.app.map, a.x, a.y)) return 0;
      editor.StartDrag(&a.x, &a.y);
      editor.MoveEnd(&b.x, &b.y);
      if (snap) editor.SnapToCrossingLine(&b.x, &b.y);
      editor.ApplyExtent();
      return 1;
    };
    // The pointer above the line: the end stays at y 20, keeps its z.
    ASSERT_EQ(drag(0, {30, 20, 0}, {36, 27, 0}, 0), 1);
    Points v = s.Shape(0);
    EXPECT_NEAR(v[1].x, 36, 0.6);
    EXPECT_EQ(v[1].y, 20);
    EXPECT_EQ(v[1].z, 9);
    // Vertical: x stays.
    ASSERT_EQ(drag(1, {60, 30, 0}, {65, 37, 0}, 0), 1);
    v = s.Shape(1);
    EXPECT_EQ(v[1].x, 60);
    EXPECT_NEAR(v[1].y, 37, 0.6);
    // Near the crossing with line 2 it snaps onto it exactly.
    ASSERT_EQ(drag(0, {36, 20, 0}, {39, 20, 0}, 1), 1);
    v = s.Shape(0);
    EXPECT_NEAR(v[1].x, 40, 1e-9);
    EXPECT_EQ(v[1].y, 20);
    // Far from any crossing nothing snaps.
    ASSERT_EQ(drag(1, {60, 37, 0}, {60, 50, 0}, 1), 1);
    EXPECT_NEAR(s.Shape(1)[1].y, 50, 0.6);
    // Beyond the area the end stops on its top border along its line.
    TYRNMapArea* area = s.lines->GetArea();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    area->PaperToLayerGeoref(area->GetPaperRect().x0, area->GetPaperRect().y0, s.lines, &x0, &y0);
    area->PaperToLayerGeoref(area->GetPaperRect().x1, area->GetPaperRect().y1, s.lines, &x1, &y1);
    const double top = std::fmax(y0, y1);
    ASSERT_GT(top, 99.0);
    ASSERT_LT(top, 130.0);
    ASSERT_EQ(drag(4, {70, 80, 0}, {130, 140, 0}, 0), 1);
    v = s.Shape(4);
    EXPECT_NEAR(v[1].y, top, 1e-6);
    EXPECT_NEAR(v[1].x, 70 + (top - 80), 1e-6);
    // A closed ring has no end: refused and its vertex deselected.
    EXPECT_EQ(drag(3, {10, 60, 0}, {5, 60, 0}, 0), 0);
    EXPECT_TRUE(s.node->IsNodeSelectionEmpty());
    EXPECT_EQ(s.Shape(3).size(), 4u);
  });
}

}  // namespace
}  // namespace joinmergeeditor_test
