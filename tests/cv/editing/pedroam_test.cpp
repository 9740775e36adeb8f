#include "cv/editing/pedroam.h"

#include <gtest/gtest.h>

#include <string>

#include "cv/app/appevents.h"
#include "cv/editing/pedzoom.h"
#include "cv/mapmodel/fmowner.h"
#include "editingfixture.h"
#include "testsupport.h"
#include "wux/image.h"

namespace pedroam_test {
namespace {

// The view zoomed in by 4, so that it has room to roam, its viewport in
// the middle of the raster.
struct Scene : editingtest::SquaresScene {
  Scene() : SquaresScene("PEDELT") {
    shown->view->ZoomByFactor(4.0);
    Pump();
    shown->view->SetViewportClamped(300, 300);
    Pump();
  }
  PEDELT* Mode() const { return dynamic_cast<PEDELT*>(machine->GetCurrentMode()); }
  int X() const { return shown->view->GetViewportXOff(); }
  int Y() const { return shown->view->GetViewportYOff(); }
};

TEST(PEDELT, ADragMovesTheViewWithThePointerAndFastFiveTimesAsFar) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    struct Case {
      int fast;
      double dx, dy;
      int moveX, moveY;
    };
    for (const Case& c : {Case{0, -10, 6, 10, -6}, Case{1, -4, 2, 20, -10}}) {
      SCOPED_TRACE(c.fast);
      s.Mode()->SetFast(c.fast);
      const int x = s.X(), y = s.Y();
      s.Drag({100, 100, 0}, {{100 + c.dx / 2, 100 + c.dy / 2, 0}, {100 + c.dx, 100 + c.dy, 0}}, 0);
      EXPECT_EQ(s.X() - x, c.moveX);
      EXPECT_EQ(s.Y() - y, c.moveY);
      EXPECT_STREQ(s.ModeName(), "PEDELT");
    }
  });
}

TEST(PEDELT, EscapeRestoresTheStartAndAStillDragChangesNothing) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    // A press and release without moving: no refresh, nothing modified.
    TYRNProject* project = s.app.project;
    SetModifiedAndNotify(project, 0);
    s.shown->view->SetNeedsFullRefresh(0);
    const int x = s.X(), y = s.Y();
    s.Click({100, 100, 0}, 0);
    EXPECT_FALSE(s.shown->view->NeedsFullRefresh());
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(s.X(), x);

    // Escape in the middle of a drag: back to the start, then the default.
    s.Send<CURMouseButtonMotionEvent>({100, 100, 0}, 0);
    s.Send<CURMouseButtonPressEvent>({100, 100, 0}, 0);
    s.Send<CURMouseButtonMotionEvent>({80, 90, 0}, 0);
    s.Send<CURMouseButtonMotionEvent>({70, 80, 0}, 0);
    ASSERT_NE(s.X(), x);
    s.Key(WUXKeyEscape);
    EXPECT_EQ(s.X(), x);
    EXPECT_EQ(s.Y(), y);
    EXPECT_STREQ(s.ModeName(), "PEDDefault");
  });
}

TEST(PEDELT, RecentringRoamTravelsTowardsThePointOnEveryRefreshUntilStopped) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(s.Mode(), nullptr);
    const int x = s.X(), y = s.Y();
    const int half = s.shown->view->GetViewportXSize() / 2;
    CURMouseButtonPressEvent at(nullptr);
    at.RasterX = half + 30;
    at.RasterY = half - 10;
    s.Mode()->Auxiliary1(&at);
    EXPECT_TRUE(s.Mode()->IsRecentring());
    EXPECT_EQ(s.X() - x, 30);
    EXPECT_EQ(s.Y() - y, -10);
    const auto refreshed = [&] {
      s.shown->view->SendEvent(new JCompletedRefreshEvent(s.shown->view));
      s.Pump();
    };
    // Each step's own redraw completes in turn: the view keeps travelling
    // the same way until the edge of what it shows stops it.
    refreshed();
    EXPECT_GE(s.X() - x, 60);
    EXPECT_LE(s.Y() - y, -20);
    s.Mode()->Auxiliary2(&at);
    EXPECT_FALSE(s.Mode()->IsRecentring());
    const int stoppedX = s.X(), stoppedY = s.Y();
    s.shown->view->SetViewportClamped(stoppedX - 40, stoppedY + 40);
    s.Pump();
    refreshed();
    EXPECT_EQ(s.X(), stoppedX - 40) << "stopped";
    EXPECT_EQ(s.Y(), stoppedY + 40);
  });
}

// The right button zooms as in the zoom mode: a right drag zooms to its
// box and the roam stays; a right click goes back to the view before.
TEST(PEDELT, ARightDragZoomsToItsBoxAndARightClickGoesBack) {
  IN_FRESH_PROCESS([] {
    static std::string asked;
    PEDZoomBoxHooks box{};
    box.startBox = [](TYRNWUXView*, double, double) { asked += "start "; };
    box.pullBox = [](TYRNWUXView*, double, double) { asked += "pull "; };
    box.finishBox = [](TYRNWUXView* view, double, double) {
      asked += "finish ";
      view->ZoomByFactor(2.0);
    };
    box.discardBox = [](TYRNWUXView*) { asked += "discard "; };
    Scene s;
    // After the map model, which installs the zoomer's own.
    PEDSetZoomBoxHooks(&box);
    ASSERT_NE(s.Mode(), nullptr);
    const auto right = [&s](auto* e, double x, double y) {
      e->Button = 3;
      e->RasterX = x;
      e->RasterY = y;
      s.source->SendEvent(e);
      editingtest::MachineDriver::Pump();
    };
    const double before = s.shown->view->GetRasterXSize();
    const int x = s.X(), y = s.Y();
    right(new CURMouseButtonPressEvent(s.source), 50, 50);
    right(new CURMouseButtonMotionEvent(s.source), 80, 80);
    right(new CURMouseButtonMotionEvent(s.source), 120, 110);
    right(new CURMouseButtonReleaseEvent(s.source), 120, 110);
    EXPECT_EQ(asked, "start pull pull finish ");
    EXPECT_NEAR(s.shown->view->GetRasterXSize(), 2 * before, 1e-6);
    EXPECT_STREQ(s.ModeName(), "PEDELT");

    asked.clear();
    right(new CURMouseButtonPressEvent(s.source), 100, 100);
    right(new CURMouseButtonReleaseEvent(s.source), 100, 100);
    EXPECT_NEAR(s.shown->view->GetRasterXSize(), before, 1e-6) << "back to the view before the box";
    EXPECT_EQ(s.X(), x);
    EXPECT_EQ(s.Y(), y);
    EXPECT_STREQ(s.ModeName(), "PEDELT");
    PEDSetZoomBoxHooks(nullptr);
  });
}

TEST(PEDELT, TheHandCursorIsTheIconAndNoneWithoutIt) {
  IN_FRESH_PROCESS([] {
    editingtest::EditingApp app;
    TYRNOwned<PEDELT> bare(new PEDELT(nullptr, "Bare"));
    EXPECT_EQ(bare->GetHandCursor(), nullptr);
    editingtest::WriteIcon(app.dir.file("etc/cv_hand.bmp"));
    TYRNOwned<PEDELT> mode(new PEDELT(nullptr, "WithIcon"));
    ASSERT_NE(mode->GetHandCursor(), nullptr);
    EXPECT_EQ(mode->GetHandCursor()->GetHotX(), 10);
    EXPECT_EQ(mode->GetHandCursor()->GetMaskImage()->GetRedData()[1], 255) << "cyan is see-through";
  });
}

}  // namespace
}  // namespace pedroam_test
