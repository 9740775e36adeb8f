#include "cv/editing/pedlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "cv/editing/layoutgrid.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace pedlayout_test {
namespace {

// A paper of 200 by 100 mm with two areas on it, the whole paper on a
// view of 200 pixels, the machine in "PEDLayout".
struct Scene : editingtest::MachineDriver {
  editingtest::EditingApp app;
  std::unique_ptr<editingtest::ScreenView> shown;
  TYRNMapArea* a = nullptr;
  TYRNMapArea* b = nullptr;
  Scene() {
    app.map->SetPaperSize(0, 0, 200, 100);
    // Ground in metres at 1:1000, one paper millimetre a metre.
    a = new TYRNMapArea(app.map, 20, 20, 0, 0, 0, 0, 40, 40, 1000, "A", 1);
    b = new TYRNMapArea(app.map, 100, 20, 0, 0, 0, 0, 60, 30, 1000, "B", 1);
    app.map->AdoptArea(a);
    app.map->AdoptArea(b);
    shown = std::make_unique<editingtest::ScreenView>(app.map, nullptr, 200);
    TYRNUndoManager::Get()->EnableUndo();
    Start();
    machine->InstallModeByName("PEDLayout", 1, 1);
  }
  ~Scene() {
    Stop();
    shown.reset();
  }
  PEDLayout* Mode() const { return dynamic_cast<PEDLayout*>(machine->GetCurrentMode()); }
  GDBVertex View(double px, double py) const {
    GDBVertex v{0, 0, 0};
    shown->view->MapToRaster(px, py, &v.x, &v.y);
    return v;
  }
  void Drag(const GDBVertex& from, const GDBVertex& to) {
    Mouse<CURMouseButtonMotionEvent>(from.x, from.y);
    Mouse<CURMouseButtonPressEvent>(from.x, from.y);
    Mouse<CURMouseButtonMotionEvent>((from.x + to.x) / 2, (from.y + to.y) / 2);
    Mouse<CURMouseButtonMotionEvent>(to.x, to.y);
    Mouse<CURMouseButtonReleaseEvent>(to.x, to.y);
  }
  // A pointer event as the view's cursor makes it over a snapping layout
  // grid: the grid position is the nearest grid point.
  template <class Event>
  void GridMouse(const GDBVertex& at) {
    auto* e = new Event(source);
    e->Button = 1;
    e->RasterX = at.x;
    e->RasterY = at.y;
    double px = 0, py = 0;
    shown->view->RasterToMap(at.x, at.y, &px, &py);
    e->GridFlag = SnapToLayoutGrid(&px, &py, app.map);
    const GDBVertex grid = View(px, py);
    e->GridX = grid.x;
    e->GridY = grid.y;
    source->SendEvent(e);
    Pump();
  }
  void GridDrag(const GDBVertex& from, const GDBVertex& to) {
    GridMouse<CURMouseButtonMotionEvent>(from);
    GridMouse<CURMouseButtonPressEvent>(from);
    GridMouse<CURMouseButtonMotionEvent>({(from.x + to.x) / 2, (from.y + to.y) / 2, 0});
    GridMouse<CURMouseButtonMotionEvent>(to);
    GridMouse<CURMouseButtonReleaseEvent>(to);
  }
};

TEST(PEDLayout, TwoFramedAreasMoveTogetherAndStopAtThePaperEdge) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    ASSERT_NE(s.a, nullptr);
    ASSERT_NE(s.b, nullptr);
    s.Mode()->AddArea(s.a, 0);
    s.Mode()->AddArea(s.b, 0);
    ASSERT_EQ(s.Mode()->GetFrames().size(), 2u);
    ASSERT_NEAR(s.b->GetPaperRect().x1, 160, 1e-6);
    ASSERT_NEAR(s.b->GetPaperRect().y1, 50, 1e-6);
    // Two frames: no handles, the inside (within 5 pixels) of either.
    const GDBVertex corner = s.View(20, 60);
    const GDBVertex nearB = s.View(160, 35);
    EXPECT_EQ(s.Mode()->HitTest(corner.x, corner.y), 8);
    EXPECT_EQ(s.Mode()->HitTest(nearB.x + 4, nearB.y), 8);
    EXPECT_EQ(s.Mode()->HitTest(nearB.x + 9, nearB.y), -1);

    // Dragged 80 mm to the right, B would leave the paper: both stop where
    // B meets the edge, 40 mm on.
    s.Drag(s.View(40, 40), s.View(120, 40));
    const ANCRect ra = s.a->GetPaperRect(), rb = s.b->GetPaperRect();
    EXPECT_NEAR(rb.x1, 200, 0.6);
    EXPECT_NEAR(rb.x0, 140, 0.6);
    EXPECT_NEAR(ra.x0, 60, 0.6);
    EXPECT_NEAR(ra.y0, 20, 0.6);
    const std::vector<std::string> steps = TakeList(TYRNUndoManager::Get()->GetUndoList());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "Undo Layout mode");

    // One step puts both back and brings both again.
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_NEAR(s.a->GetPaperRect().x0, 20, 1e-6);
    EXPECT_NEAR(s.b->GetPaperRect().x0, 100, 1e-6);
    ASSERT_EQ(TYRNUndoManager::Get()->Redo(), 1);
    EXPECT_NEAR(s.b->GetPaperRect().x0, rb.x0, 1e-6);

    // The project saved and read back holds the areas where they were laid.
    const std::string path = s.app.dir.file("laid.gpr");
    ASSERT_EQ(s.app.project->SaveProject(path.c_str()), 1);
    // Saving keeps the step.
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    EXPECT_NEAR(s.a->GetPaperRect().x0, 20, 1e-6);
    ASSERT_EQ(TYRNUndoManager::Get()->Redo(), 1);
    TYRNProject* loaded = LoadProject(path.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetMaps().GetCount(), 1);
    auto* map = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(loaded->GetMaps()[0]));
    ASSERT_NE(map, nullptr);
    // Each area where it was laid, whatever order the file keeps them in.
    const auto rects = [](TYRNMap* of) {
      std::unique_ptr<XOMArray> areas(of->GetAreas());
      std::vector<std::vector<double>> all;
      for (int i = 0; i < areas->GetCount(); ++i) {
        const ANCRect r = static_cast<TYRNMapArea*>(static_cast<XOMObject*>((*areas)[i]))->GetPaperRect();
        all.push_back({std::round(r.x0 * 1e3), std::round(r.y0 * 1e3), std::round(r.x1 * 1e3), std::round(r.y1 * 1e3)});
      }
      std::sort(all.begin(), all.end());
      return all;
    };
    EXPECT_EQ(rects(map), rects(s.app.map));
  });
}

TEST(PEDLayout, ACornerDragWithKeepAspectKeepsTheRatioAndAGoneAreaDropsItsFrame) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    s.Mode()->AddArea(s.b, 1);
    ASSERT_EQ(s.Mode()->GetFrames().size(), 1u);
    const GDBVertex handle = s.View(160, 50);  // x2, y2: handle 2
    EXPECT_EQ(s.Mode()->HitTest(handle.x + 3, handle.y - 3), 2);
    s.Drag(handle, s.View(180, 60));
    const ANCRect r = s.b->GetPaperRect();
    EXPECT_NEAR((r.x1 - r.x0) / (r.y1 - r.y0), 2.0, 0.05);
    EXPECT_GT(r.y1 - r.y0, 30 + 5);

    s.b->DestroyNow();
    EXPECT_TRUE(s.Mode()->GetFrames().empty());
  });
}

TEST(PEDLayout, AnAreaBeingPlacedMovesWithoutAnUndoStep) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    s.Mode()->PlaceArea(s.a, 0);
    ASSERT_EQ(s.Mode()->GetFrames().size(), 1u);
    s.Drag(s.View(40, 40), s.View(50, 45));
    EXPECT_NEAR(s.a->GetPaperRect().x0, 30, 0.6) << "moved";
    EXPECT_TRUE(TakeList(TYRNUndoManager::Get()->GetUndoList()).empty());
  });
}

// With the map's layout grid snapping, a dragged edge, a dragged corner
// and a moved area each end on grid lines, wherever the pointer let go.
TEST(PEDLayout, OnASnappingLayoutGridTheGrabbedHandleEndsOnTheGrid) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    JGOLayoutGrid* grid = GetLayoutGrid(s.app.map);
    ASSERT_NE(grid, nullptr);
    grid->SetSpacingX(7, 0);
    grid->SetSpacingY(7, 0);
    grid->SetSnapToGrid(1, 0);
    struct Case {
      const char* what;
      GDBVertex from, to;  // paper millimetres
      double x0, y0, x1, y1;
    } const cases[] = {
        // B is (100, 20)-(160, 50): its right edge (handle 3) let go at
        // x 173.4 ends on 175.
        {"right edge", {160, 35, 0}, {173.4, 36, 0}, 100, 20, 175, 50},
        // Its top right corner (handle 2) let go at (180.2, 57.9) ends on
        // (182, 56).
        {"corner", {160, 50, 0}, {180.2, 57.9, 0}, 100, 20, 182, 56},
        // Moved from inside, the handle nearest the pointer goes from grid
        // point to grid point: the right middle (160, 35) ends on (168, 35).
        {"move", {150, 35, 0}, {159.1, 36.2, 0}, 108, 20, 168, 50},
    };
    for (const Case& c : cases) {
      s.Mode()->AddArea(s.b, 0);
      s.GridDrag(s.View(c.from.x, c.from.y), s.View(c.to.x, c.to.y));
      const ANCRect r = s.b->GetPaperRect();
      EXPECT_NEAR(r.x0, c.x0, 0.01) << c.what;
      EXPECT_NEAR(r.y0, c.y0, 0.01) << c.what;
      EXPECT_NEAR(r.x1, c.x1, 0.01) << c.what;
      EXPECT_NEAR(r.y1, c.y1, 0.01) << c.what;
      ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1) << c.what;
    }
  });
}

}  // namespace
}  // namespace pedlayout_test
