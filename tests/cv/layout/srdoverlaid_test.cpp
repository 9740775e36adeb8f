/*
 * Exercises a border whose rectangle is the map area's paper rectangle grown by a spacing on each
 * side. The tests work in both directions: spacings are set and stored, and moves, drags or vertex
 * edits are turned back into spacings or a resize. Edits made through the generated area or layer
 * arrive as events, so Pump() has to run before their effect is read. The last test checks the
 * free functions that do the same arithmetic.
 */
#include "cv/layout/srdoverlaid.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/gdb/vector/shapes.h"

#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/layout/srdneatline.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdoverlaid_test {
namespace {

using layouttest::LayoutApp;

SRDBorder* AddBorder(LayoutApp& app, double spacing = 3) {
  auto* border =
      new SRDBorder(app.surround, "Border", nullptr, nullptr, spacing, spacing, spacing, spacing, 1, 1, 1, 4);
  app.surround->AddSurroundElement(border);
  return border;
}

TEST(SRDOverlayable, SpacingsAreClampedAndReadEqualWhenKeptSo) {
  IN_FRESH_PROCESS([] {
    ModelEventLog log;
    LayoutApp app;
    SRDBorder* border = AddBorder(app, 0);
    log.Watch(border, SRDElementResizedEvent::Code);
    border->SetTopSpacing(-5000000);
    EXPECT_EQ(border->GetTopSpacing(), -1000000);
    EXPECT_TRUE(border->NeedsRegeneration());
    EXPECT_EQ(log.Count(SRDElementResizedEvent::Code), 1);
    border->ClearAllFlags();
    // Equal to the clamped value, not to the -5000000 first asked for. The flags were cleared just
    // before, so zero means that this call set none.
    border->SetTopSpacing(-1000000);
    EXPECT_EQ(border->GetFlags(), 0u) << "the same value changes nothing";
    EXPECT_EQ(log.Count(SRDElementResizedEvent::Code), 1);
    border->SetRightSpacing(4);
    const double sides[] = {-1000000, 0, 0, 4, 0};
    // Side 0 is the top and side 3 the right. The fifth round asks for side 7, which does not
    // exist and reads as 0.
    for (int side = 0; side < 5; ++side) EXPECT_EQ(border->GetSpacing(side == 4 ? 7 : side), sides[side]) << side;

    PTNSubTree tree("InstanceInfo");
    tree.AddChild(new PTNInteger("Keep_Spacings_Equal", 1));
    tree.AddChild(new PTNDouble("Top_Spacing", 3));
    tree.AddChild(new PTNDouble("Bottom_Spacing", 8));
    tree.AddChild(new PTNDouble("Left_Spacing", 9));
    ASSERT_EQ(border->CommonDeserialize(&tree), 1);
    // With the spacings kept equal the top one wins: 3 goes to all four sides, the stored 8 and 9
    // are dropped, and the absent right one is no obstacle.
    for (int side = 0; side < 4; ++side) EXPECT_EQ(border->GetSpacing(side), 3) << side;
    EXPECT_EQ(border->GetKeepSpacingsEqual(), 1);
    PTNSubTree written("InstanceInfo");
    border->CommonSerialize(&written);
    EXPECT_EQ(written.GetChildAsDouble("Left_Spacing"), 3);
    EXPECT_EQ(written.GetChildAsInteger("Keep_Spacings_Equal"), 1);
  });
}

TEST(SRDOverlayable, DraggingOrMovingTurnsIntoSpacings) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDBorder* loose = AddBorder(app);
    ASSERT_EQ(loose->MoveBy(2, 1), 1);
    // Moving keeps the size, so what one side gains the opposite one loses: 2 to the right turns
    // left 3 into 1 and right 3 into 5, and 1 upwards turns top 3 into 4 and bottom 3 into 2.
    EXPECT_EQ(loose->GetLeftSpacing(), 1);
    EXPECT_EQ(loose->GetRightSpacing(), 5);
    EXPECT_EQ(loose->GetTopSpacing(), 4);
    EXPECT_EQ(loose->GetBottomSpacing(), 2);
    EXPECT_EQ(loose->MoveBy(0, 0), 1);

    SRDBorder* border = AddBorder(app);
    ASSERT_EQ(border->Generate(1), 1);
    // The same conversion, reached by moving the generated area instead of the element.
    border->GetGenerationArea()->MoveBy(2, 0, 1, 1);
    Pump();
    EXPECT_NEAR(border->GetLeftSpacing(), 1, 1e-9);
    EXPECT_NEAR(border->GetRightSpacing(), 5, 1e-9);
    EXPECT_NEAR(border->GetTopSpacing(), 3, 1e-9);
    EXPECT_TRUE(border->IsChanged());
  });
}

TEST(SRDOverlayable, AnEditReachingPastTheDrawnRectangleResizesTheElement) {
  IN_FRESH_PROCESS([] {
    ModelEventLog log;
    LayoutApp app;
    SRDBorder* border = AddBorder(app);
    ASSERT_EQ(border->Generate(1), 1);
    log.Watch(border, SRDElementResizedEvent::Code);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(border->GetGenerationLayer());
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const int id = GDBGetFirst(gdb);
    int count = 0;
    const GDBVertex* ring = GDBGetVerticesRef(gdb, id, &count);
    ASSERT_EQ(count, 5);
    // Copied so that the wider ring can be built from the original coordinates whatever the layer
    // does with its own.
    std::vector<GDBVertex> same(ring, ring + count);
    layer->SetShapeVertices(id, count, same.data());
    Pump();
    EXPECT_EQ(log.Count(SRDElementResizedEvent::Code), 0) << "the same ring";
    std::vector<GDBVertex> wider = same;
    // Shifts two neighbouring corners, and so one whole side, 10 past the drawn rectangle. The
    // count is a running total, so 1 belongs to this edit alone.
    for (int i : {2, 3}) wider[i].x += 10;
    layer->SetShapeVertices(id, count, wider.data());
    Pump();
    EXPECT_EQ(log.Count(SRDElementResizedEvent::Code), 1);
  });
}

TEST(SRDOverlayable, TheHelpersGrowTheAreaAndReadSpacingsBack) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    ANCRect grown;
    // Spacings go in as right, left, top, bottom. The area spans (20, 30) to (120, 110), so they
    // give x1 = 120 + 1, x0 = 20 - 2, y1 = 110 + 3 and y0 = 30 - 4.
    ASSERT_EQ(GrowAreaPaperRect(app.area, 1, 2, 3, 4, &grown), 1);
    EXPECT_NEAR(grown.x0, 18, 1e-9);
    EXPECT_NEAR(grown.x1, 121, 1e-9);
    EXPECT_NEAR(grown.y0, 26, 1e-9);
    EXPECT_NEAR(grown.y1, 113, 1e-9);
    double right, left, top, bottom;
    ASSERT_EQ(SpacingsFromPaperRect(app.area, grown.x0, grown.y0, grown.x1, grown.y1, &right, &left, &top, &bottom), 1);
    EXPECT_NEAR(right, 1, 1e-9);
    EXPECT_NEAR(left, 2, 1e-9);
    EXPECT_NEAR(top, 3, 1e-9);
    EXPECT_NEAR(bottom, 4, 1e-9);
    // Zero spacings give back the area's own ground rectangle.
    ASSERT_EQ(GrowAreaGeoRect(app.area, 0, 0, 0, 0, &grown), 1);
    EXPECT_NEAR(grown.x0, 1000, 1e-6);
    EXPECT_NEAR(grown.y0, 5000, 1e-6);
    EXPECT_NEAR(grown.y1, 5080, 1e-6);
    EXPECT_EQ(GrowAreaPaperRect(nullptr, 1, 2, 3, 4, &grown), 0);
  });
}

}  // namespace
}  // namespace srdoverlaid_test
