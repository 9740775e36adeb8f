/*
 * Checks two constraints against a real map. AreaBoundsConstraint must take its rectangle anew
 * from the area of the project's active layer when its window reports a change, and keep it once
 * that window is gone. InsideShapeConstraint must accept or refuse raster points by one shape of a
 * layer, named by its index.
 */
#include "cv/editing/pointconstraint.h"

#include <gtest/gtest.h>

#include "cv/app/appevents.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace pointconstraint_test {
namespace {

using editingtest::EditingApp;
using editingtest::Square;

// Stands for the viewer window whose active-object changes the constraint
// follows.
struct Window : XOMEvObject {
  const char* GetClassName() const override { return "TYRNViewWindow"; }
};

// The rectangle holds two corners, not a corner and a size, so the far corner is the position plus
// the size.
void ExpectRect(const double* rect, TYRNMapArea* area) {
  ASSERT_NE(rect, nullptr);
  double x = 0, y = 0, width = 0, height = 0;
  area->GetPaperPosition(&x, &y);
  area->GetPaperSize(&width, &height);
  EXPECT_DOUBLE_EQ(rect[0], x);
  EXPECT_DOUBLE_EQ(rect[1], y);
  EXPECT_DOUBLE_EQ(rect[2], x + width);
  EXPECT_DOUBLE_EQ(rect[3], y + height);
}

TEST(AreaBoundsConstraint, TheRectangleFollowsTheActiveLayerToItsArea) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* first = app.AddLayer({{Square(0, 0, 10, 10)}});
    ASSERT_NE(first, nullptr);
    TYRNMapArea* other = app.map->FindAreaByIndex(app.map->NewArea(-1, -1));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, first->GetArea());
    other->SetPaperExtents(500, 600, 700, 900);
    auto* second = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    app.map->AddLayer(second, other, 0, 1, 0);
    ASSERT_EQ(second->GetArea(), other);

    Window window;
    app.project->SetActiveObject(first);
    AreaBoundsConstraint constraint(nullptr, &window);
    ExpectRect(constraint.GetRect(), first->GetArea());
    app.project->SetActiveObject(second);
    // The window here is a bare event object, so the change is announced by hand, and only after
    // the project has its new active layer.
    window.SendEvent(new JActiveObjectChangedEvent(&window));
    ExpectRect(constraint.GetRect(), other);
    // A window that goes leaves the last rectangle, and its registrations
    // with it.
    window.SendEvent(new WObjectDestroyEvent(&window));
    window.RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
    app.project->SetActiveObject(first);
    ExpectRect(constraint.GetRect(), other);
  });
}

TEST(InsideShapeConstraint, APointOnTheShapesBoundaryIsInside) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{Square(0, 0, 100, 100)}, {Square(20, 20, 40, 40)}});
    ASSERT_NE(layer, nullptr);
    editingtest::ScreenView screen(app.map, layer->GetArea(), 120);
    InsideShapeConstraint constraint(nullptr, layer, 1);
    struct Case {
      double x, y;
      int accepted;
    };
    // The shape asked about is the second square, 20 to 40 both ways: (20, 30) and (30, 40) lie on
    // its edges, (30, 30) in its middle, (19, 30) one unit outside, and (50, 50) only in the
    // larger first square.
    const Case cases[] = {{20, 30, 1}, {30, 40, 1}, {30, 30, 1}, {50, 50, 0}, {19, 30, 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
      double px = 0, py = 0, rx = 0, ry = 0;
      // Accept takes raster positions, so each layer point goes to paper and then through the
      // view.
      layer->GetArea()->LayerGeorefToPaper(layer, c.x, c.y, &px, &py);
      screen.view->MapToRaster(px, py, &rx, &ry);
      EXPECT_EQ(constraint.Accept(rx, ry, nullptr, nullptr, nullptr, 0), c.accepted);
    }
    // The shape is fetched at each question: one gone refuses.
    layer->DeleteShape(1);
    EXPECT_EQ(constraint.Accept(0, 0, nullptr, nullptr, nullptr, 0), 0);
  });
}

}  // namespace
}  // namespace pointconstraint_test
