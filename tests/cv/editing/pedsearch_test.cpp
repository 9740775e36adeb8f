#include "cv/editing/pedsearch.h"

#include <gtest/gtest.h>

#include <vector>

#include "cv/editing/digitizepolyline.h"
#include "editingfixture.h"
#include "testsupport.h"

namespace pedsearch_test {
namespace {

using Ids = std::vector<int>;

struct Scene : editingtest::SquaresScene {
  explicit Scene(const char* mode) : SquaresScene(mode) {}
  PEDSearch* Mode() const { return dynamic_cast<PEDSearch*>(machine->GetCurrentMode()); }
  // A click that the toolkit reports as the second of a double click.
  void DoubleClick(const GDBVertex& p, int modifiers) {
    Click(p, modifiers);
    Send<CURMouseDoubleButtonPressEvent>(p, modifiers);
    Send<CURMouseButtonReleaseEvent>(p, modifiers);
  }
};

TEST(PEDSearchArea, ClicksBuildThePolygonADoubleClickSearchesItAndEscapeClearsIt) {
  IN_FRESH_PROCESS([] {
    Scene s("PEDSearchArea");
    ASSERT_NE(s.Mode(), nullptr);
    // A triangle around the second square, then Escape: cleared, staying.
    for (const GDBVertex& p : {s.At(30, 30), s.At(65, 30)}) s.Click(p, 0);
    EXPECT_EQ(s.Mode()->GetPointCount(), 2);
    s.Key(WUXKeyEscape);
    EXPECT_EQ(s.Mode()->GetPointCount(), 0);
    EXPECT_STREQ(s.ModeName(), "PEDSearchArea");

    // Control on the double click toggles: the selected first square stays,
    // the second joins.
    s.layer->GetSelection()->SetShapes(Ids({0}).data(), 1);
    for (const GDBVertex& p : {s.At(30, 30), s.At(65, 30)}) s.Click(p, 0);
    s.DoubleClick(s.At(45, 65), 4);
    EXPECT_EQ(s.Selected(), Ids({0, 1}));
    EXPECT_EQ(s.Mode()->GetPointCount(), 0);
    EXPECT_GE(s.announced, 1);

    // Delete deletes the selection, not the region being drawn.
    s.Click(s.At(30, 30), 0);
    GetSelectionsBoundingBox(s.shown->view)->Recompute();
    s.Key(WUXKeyDelete);
    EXPECT_EQ(s.Mode()->GetPointCount(), 1);
    EXPECT_EQ(GDBGetShapeRef(s.layer->GetGDBLayer(), 1), nullptr);
    EXPECT_NE(GDBGetShapeRef(s.layer->GetGDBLayer(), 2), nullptr);
    s.Key(WUXKeyEscape);
    s.Key(WUXKeyEscape);
    EXPECT_STREQ(s.ModeName(), "PEDDefault");
  });
}

TEST(PEDSearchCircle, PressDragAndReleaseSearchTheCircleThroughTheReleasePoint) {
  IN_FRESH_PROCESS([] {
    Scene s("PEDSearchCircle");
    ASSERT_NE(s.Mode(), nullptr);
    s.Drag(s.At(45, 45), {s.At(50, 45), s.At(59, 45)}, 0);
    EXPECT_EQ(s.Selected(), Ids({1}));
    EXPECT_EQ(s.Mode()->GetPointCount(), 0);
    // A wider circle with Shift adds the other two.
    s.Drag(s.At(45, 45), {s.At(60, 45), s.At(98, 45)}, 1);
    EXPECT_EQ(s.Selected(), Ids({0, 1, 2}));
  });
}

}  // namespace
}  // namespace pedsearch_test
