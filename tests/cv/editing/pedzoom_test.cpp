#include "cv/editing/pedzoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editingfixture.h"
#include "testsupport.h"

namespace pedzoom_test {
namespace {

// What the mode asked of the zoomer's box, in order; zooming in at a
// point really zooms the view, so that the history can take it back.
std::string gAsked;

const PEDZoomBoxHooks kBox = [] {
  PEDZoomBoxHooks box{};
  box.startBox = [](TYRNWUXView*, double, double) { gAsked += "start "; };
  box.pullBox = [](TYRNWUXView*, double, double) { gAsked += "pull "; };
  box.finishBox = [](TYRNWUXView*, double, double) { gAsked += "finish "; };
  box.discardBox = [](TYRNWUXView*) { gAsked += "discard "; };
  box.zoomInAt = [](TYRNWUXView* view, double, double) {
    gAsked += "zoom-in ";
    view->ZoomByFactor(2.0);
  };
  return box;
}();

struct Scene : editingtest::SquaresScene {
  Scene() : SquaresScene("PEDZoomArea") { PEDSetZoomBoxHooks(&kBox); }
  ~Scene() { PEDSetZoomBoxHooks(nullptr); }
  template <class Event>
  void Right(double x, double y) {
    auto* e = new Event(source);
    e->Button = 3;
    e->RasterX = x;
    e->RasterY = y;
    source->SendEvent(e);
    Pump();
  }
};

TEST(PEDZoomArea, ClicksZoomInDragsZoomToTheBoxAndARightClickGoesBack) {
  IN_FRESH_PROCESS([] {
    Scene s;
    ASSERT_NE(dynamic_cast<PEDZoomArea*>(s.machine->GetCurrentMode()), nullptr);
    const double start = s.shown->view->GetRasterXSize();

    gAsked.clear();
    s.Click({100, 100, 0}, 0);
    EXPECT_NE(gAsked.find("discard zoom-in"), std::string::npos) << gAsked;
    EXPECT_NEAR(s.shown->view->GetRasterXSize(), 2 * start, 1e-6);
    EXPECT_STREQ(s.ModeName(), "PEDZoomArea");

    // A right click goes back to the view the mode was entered with.
    s.Right<CURMouseButtonPressEvent>(100, 100);
    s.Right<CURMouseButtonReleaseEvent>(100, 100);
    EXPECT_NEAR(s.shown->view->GetRasterXSize(), start, 1e-6);

    // A right drag zooms to the box and stays.
    gAsked.clear();
    s.Right<CURMouseButtonPressEvent>(50, 50);
    s.Right<CURMouseButtonMotionEvent>(80, 80);
    s.Right<CURMouseButtonMotionEvent>(120, 110);
    s.Right<CURMouseButtonReleaseEvent>(120, 110);
    EXPECT_EQ(gAsked.rfind("finish "), gAsked.size() - 7) << gAsked;
    EXPECT_EQ(gAsked.find("start "), 0u) << gAsked;
    EXPECT_STREQ(s.ModeName(), "PEDZoomArea");

    // A left drag zooms to the box and ends in the default mode.
    gAsked.clear();
    s.Drag({50, 50, 0}, {{80, 80, 0}, {120, 110, 0}}, 0);
    EXPECT_NE(gAsked.find("finish "), std::string::npos) << gAsked;
    EXPECT_STREQ(s.ModeName(), "PEDDefault");
  });
}

}  // namespace
}  // namespace pedzoom_test
