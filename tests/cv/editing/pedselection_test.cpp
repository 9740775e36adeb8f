#include "cv/editing/pedselection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnundo.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/layoutgrid.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/selection.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/image.h"

namespace pedselection_test {
namespace {

using editingtest::EditingApp;
using editingtest::ScreenView;
using editingtest::Square;
using Ids = std::vector<int>;

struct Scene : editingtest::SquaresScene {
  Scene() : SquaresScene("PEDElement") {}
  PEDSelection* Mode() const { return dynamic_cast<PEDSelection*>(machine->GetCurrentMode()); }
};

TEST(PEDSelection, ClicksSelectByTheirModifiersAndBoxesSelectWhatTheyHold) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    EXPECT_STREQ(s.ModeName(), "PEDElement");
    struct Step {
      double x, y;
      int modifiers;
      Ids selected;
    };
    const Step clicks[] = {
        {45, 45, 0, {1}},     // a plain click replaces
        {75, 75, 1, {1, 2}},  // Shift adds
        {45, 45, 4, {2}},     // Control toggles
        {30, 60, 0, {}},      // a plain click on nothing clears
    };
    int announced = 0;
    for (const Step& c : clicks) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.modifiers);
      s.Click(s.At(c.x, c.y), c.modifiers);
      EXPECT_EQ(s.Selected(), c.selected);
      EXPECT_EQ(s.announced, ++announced);
    }
    EXPECT_EQ(PEDMode::SelectionCode(5), kSelectWithinSelection);

    // A box around the first square selects it.
    s.Drag(s.At(5, 5), {s.At(15, 15), s.At(25, 25)}, 0);
    EXPECT_EQ(s.Selected(), Ids({0}));
    // Shift-pressed on the selected square, the drag pulls a box and adds.
    s.Drag(s.At(15, 15), {s.At(60, 60), s.At(85, 85)}, 1);
    EXPECT_EQ(s.Selected(), Ids({0, 1, 2}));
    EXPECT_EQ(editingtest::Vertices(s.layer, 0).front().x, 10) << "not moved";
    // A box dragged back to its start has no size: it selects at the point.
    s.Drag(s.At(45, 45), {s.At(60, 60), s.At(45, 45)}, 0);
    EXPECT_EQ(s.Selected(), Ids({1}));
  });
}

TEST(PEDElement, ADragOnTheSelectionMovesItAsOneStepAndEscapePutsItBack) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(s.Selected(), Ids({1}));
    // The boxes of a viewer window's views follow the selection; this view
    // is in no window.
    GetSelectionsBoundingBox(s.shown->view)->Recompute();
    const std::vector<GDBVertex> before = editingtest::Vertices(s.layer, 1);

    // Escape during a move (grabbed by its edge): the shape goes back, the
    // mode stays.
    s.Send<CURMouseButtonMotionEvent>(s.At(40, 45), 0);
    s.Send<CURMouseButtonPressEvent>(s.At(40, 45), 0);
    s.Send<CURMouseButtonMotionEvent>(s.At(50, 45), 0);
    ASSERT_TRUE(s.Mode()->IsMoving());
    s.Key(WUXKeyEscape);
    EXPECT_FALSE(s.Mode()->IsMoving());
    EXPECT_STREQ(s.ModeName(), "PEDElement");
    s.Send<CURMouseButtonReleaseEvent>(s.At(50, 45), 0);
    EXPECT_EQ(editingtest::Vertices(s.layer, 1).front().x, before.front().x);

    // A drag by 10 layer units east moves the square and makes one step.
    s.Drag(s.At(40, 45), {s.At(45, 45), s.At(50, 45)}, 0);
    const std::vector<GDBVertex> after = editingtest::Vertices(s.layer, 1);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x + 10, 0.6) << i;
      EXPECT_NEAR(after[i].y, before[i].y, 0.6) << i;
    }
    const std::vector<std::string> steps = TakeList(TYRNUndoManager::Get()->GetUndoList());
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "Undo Apply Tranformation");

    // Boxes find the square where it went, not where it was.
    s.Drag(s.At(38, 38), {s.At(42, 45), s.At(45, 52)}, 0);
    EXPECT_EQ(s.Selected(), Ids()) << "found where it was";
    s.Drag(s.At(55, 38), {s.At(58, 45), s.At(62, 52)}, 0);
    EXPECT_EQ(s.Selected(), Ids({1})) << "not found where it is";

    // With nothing moving, Escape returns to the default mode.
    s.Key(WUXKeyEscape);
    EXPECT_STREQ(s.ModeName(), "PEDDefault");
  });
}

TEST(PEDElement, AVertexSnappedWhileHoveringIsMovedExactlyOntoTheSnapTarget) {
  IN_FRESH_PROCESS([] {
    Scene s;
    TKVAppPreferences::SetSnapDefault(1);
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(s.Selected(), Ids({1}));
    GetSelectionsBoundingBox(s.shown->view)->Recompute();
    // Grabbed on its lower edge two pixels from its corner (40, 40),
    // dropped as far from the corner (70, 70) of another square: the corner
    // lands on that corner.
    const GDBVertex east = s.At(41, 40), corner = s.At(40, 40);
    const double along = 2 / std::hypot(east.x - corner.x, east.y - corner.y);
    const auto off = [&](GDBVertex p) {
      return GDBVertex{p.x + along * (east.x - corner.x), p.y + along * (east.y - corner.y), 0};
    };
    s.Send<CURMouseButtonMotionEvent>(off(s.At(40, 40)), 0);
    s.Send<CURMouseButtonPressEvent>(off(s.At(40, 40)), 0);
    EXPECT_TRUE(s.Mode()->IsMoving());
    s.Send<CURMouseButtonMotionEvent>(off(s.At(55, 55)), 0);
    s.Send<CURMouseButtonMotionEvent>(off(s.At(70, 70)), 0);
    s.Send<CURMouseButtonReleaseEvent>(off(s.At(70, 70)), 0);
    const std::vector<GDBVertex> moved = editingtest::Vertices(s.layer, 1);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front().x, 70, 1e-6);
    EXPECT_NEAR(moved.front().y, 70, 1e-6);
    EXPECT_NEAR(moved[2].x, 80, 1e-6);
    TKVAppPreferences::SetSnapDefault(0);
  });
}

// Over a snapping layout grid the moved selection's corner nearest the
// press lands on the grid point nearest the pointer.
TEST(PEDElement, OnASnappingLayoutGridTheNearestCornerOfTheSelectionLandsOnTheGrid) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Click(s.At(45, 45), 0);
    ASSERT_EQ(s.Selected(), Ids({1}));
    GetSelectionsBoundingBox(s.shown->view)->Recompute();
    TYRNMapArea* area = s.layer->GetArea();
    const auto paper = [&](double x, double y) {
      GDBVertex p{0, 0, 0};
      area->LayerGeorefToPaper(s.layer, x, y, &p.x, &p.y);
      return p;
    };
    // A grid of 0.37 of the square's side, so that no corner is on it.
    const double spacing = 0.37 * std::fabs(paper(50, 40).x - paper(40, 40).x);
    JGOLayoutGrid* grid = GetLayoutGrid(s.app.map);
    ASSERT_NE(grid, nullptr);
    grid->SetSpacingX(spacing, 0);
    grid->SetSpacingY(spacing, 0);
    grid->SetSnapToGrid(1, 0);
    TYRNWUXView* view = s.shown->view;
    const auto send = [&](auto* e, const GDBVertex& at) {
      e->Button = 1;
      e->RasterX = at.x;
      e->RasterY = at.y;
      double px = 0, py = 0;
      view->RasterToMap(at.x, at.y, &px, &py);
      e->GridFlag = SnapToLayoutGrid(&px, &py, s.app.map);
      view->MapToRaster(px, py, &e->GridX, &e->GridY);
      s.source->SendEvent(e);
      editingtest::MachineDriver::Pump();
    };
    // Pressed on the left edge nearer the corner (40, 40).
    send(new CURMouseButtonMotionEvent(s.source), s.At(40, 43));
    send(new CURMouseButtonPressEvent(s.source), s.At(40, 43));
    ASSERT_TRUE(s.Mode()->IsMoving());
    send(new CURMouseButtonMotionEvent(s.source), s.At(46, 44));
    send(new CURMouseButtonMotionEvent(s.source), s.At(52.3, 47.1));
    send(new CURMouseButtonReleaseEvent(s.source), s.At(52.3, 47.1));
    GDBVertex expected = paper(52.3, 47.1);
    ASSERT_EQ(SnapToLayoutGrid(&expected.x, &expected.y, s.app.map), 1);
    const std::vector<GDBVertex> moved = editingtest::Vertices(s.layer, 1);
    ASSERT_FALSE(moved.empty());
    const GDBVertex corner = paper(moved.front().x, moved.front().y);
    EXPECT_NEAR(corner.x, expected.x, 1e-3 * spacing);
    EXPECT_NEAR(corner.y, expected.y, 1e-3 * spacing);
    // The shape moved whole.
    EXPECT_NEAR(moved[2].x - moved[0].x, 10, 1e-6);
    EXPECT_NEAR(moved[2].y - moved[0].y, 10, 1e-6);
  });
}

TEST(PEDRotate, TheRotateCursorIsTheIconWithItsCyanSeeThroughAndNoneWithoutIt) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNOwned<PEDRotate> bare(new PEDRotate(nullptr, "Bare"));
    EXPECT_EQ(bare->GetRotateCursor(), nullptr) << "no icon, no cursor";
    editingtest::WriteIcon(app.dir.file("etc/as_rotat.bmp"));
    TYRNOwned<PEDRotate> mode(new PEDRotate(nullptr, "WithIcon"));
    WUXImageCursor* cursor = mode->GetRotateCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetHotX(), 10);
    EXPECT_EQ(cursor->GetHotY(), 10);
    const WUXImage* mask = cursor->GetMaskImage();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->GetXSize(), 20);
    // The mask is white where the cursor is see-through.
    EXPECT_EQ(mask->GetRedData()[1], 255) << "cyan";
    EXPECT_NE(mask->GetRedData()[0], 255) << "the diagonal";
    EXPECT_NE(mask->GetRedData()[20 * 7 + 7], 255) << "the diagonal";
  });
}

TEST(PEDRotate, APressOnTheCentreMovesItAndLeavesTheShapes) {
  IN_FRESH_PROCESS([] {
    Scene s;
    s.Click(s.At(45, 45), 0);
    SelectionsBoundingBox* box = GetSelectionsBoundingBox(s.shown->view);
    box->Recompute();
    s.machine->InstallModeByName("PEDRotate", 1, 1);
    ASSERT_STREQ(s.ModeName(), "PEDRotate");
    const GDBVertex centre = box->GetCentre();
    GDBVertex onScreen{0, 0, 0};
    s.shown->view->MapToRaster(centre.x, centre.y, &onScreen.x, &onScreen.y);
    const std::vector<GDBVertex> before = editingtest::Vertices(s.layer, 1);
    const GDBVertex to{onScreen.x + 30, onScreen.y, 0};
    s.Drag(onScreen, {{onScreen.x + 15, onScreen.y, 0}, to}, 0);
    EXPECT_GT(box->GetCentre().x, centre.x + 1);
    EXPECT_NEAR(box->GetCentre().y, centre.y, 1e-6);
    EXPECT_EQ(editingtest::Vertices(s.layer, 1).front().x, before.front().x);
    EXPECT_FALSE(dynamic_cast<PEDRotate*>(s.Mode())->IsMovingCentre());
  });
}

}  // namespace
}  // namespace pedselection_test
