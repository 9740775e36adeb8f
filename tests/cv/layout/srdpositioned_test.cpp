/*
 * Places a title by laying one of its own nine anchor points on one of its master's and adding an
 * offset. Setting an offset or anchor only records it, and Generate() or Reposition() carries it
 * out on the paper. In the other direction, dragging the generated area is turned into offsets
 * once Pump() has delivered the events. Anchor codes outside 0 to 8 are accepted and mean the
 * paper's origin.
 */
#include "cv/layout/srdpositioned.h"

#include <gtest/gtest.h>

#include "base/gdb/vector/shapes.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/layout/srdtitle.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdpositioned_test {
namespace {

using layouttest::LayoutApp;

// Ties the title's top left (anchor 0) to the master's top right (anchor 2) with no offset. Both
// default texts are filled in, and the deletion test counts on them for at least two shapes.
SRDTitle* AddTitle(LayoutApp& app, const char* title = "Town map", const char* subtitle = "1:1000") {
  auto* element = new SRDTitle(app.surround, "Title", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, title, subtitle, 2.64, 0);
  app.surround->AddSurroundElement(element);
  return element;
}

TEST(SRDPositionable, OffsetsAreClampedAndOnlyAChangeMarksTheElement) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDTitle* title = AddTitle(app);
    title->ClearAllFlags();
    title->SetOffsetX(2000000);
    EXPECT_EQ(title->GetOffsetX(), 1000000);
    EXPECT_TRUE(title->NeedsReposition());
    EXPECT_TRUE(title->IsChanged());
    title->ClearAllFlags();
    // Near a million, neighbouring doubles lie about 1.2e-10 apart, so this is a different number
    // and only the tolerance makes it count as unchanged.
    title->SetOffsetX(1000000 - 5e-10);
    EXPECT_EQ(title->GetOffsetX(), 1000000) << "within 1e-9";
    EXPECT_EQ(title->GetFlags(), 0u);
    title->SetOffsetY(-3000000);
    EXPECT_EQ(title->GetOffsetY(), -1000000);

    PTNSubTree tree("InstanceInfo");
    title->CommonSerialize(&tree);
    EXPECT_EQ(tree.GetChildAsInteger("Master_Anchor"), 2);
    EXPECT_EQ(tree.GetChildAsInteger("My_Anchor"), 0);
    EXPECT_EQ(tree.GetChildAsDouble("X_Offset"), 1000000);
    // Absent keys read as the defaults.
    PTNSubTree bare("InstanceInfo");
    // The offsets stood at the two limits before, so reading zeros shows that an absent key
    // overwrites the old value instead of keeping it.
    ASSERT_EQ(title->CommonDeserialize(&bare), 1);
    EXPECT_EQ(title->GetMasterAnchor(), 2);
    EXPECT_EQ(title->GetOffsetX(), 0);
    EXPECT_EQ(title->GetOffsetY(), 0);
  });
}

TEST(SRDPositionable, TheDefaultsPutTheTopLeftOnTheMastersTopRightAndABadAnchorOnTheOrigin) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDTitle* title = AddTitle(app);
    ASSERT_EQ(title->Generate(1), 1);
    ANCPoint mine, master;
    // No Reposition() is needed here, since generating already puts the title in place.
    ASSERT_TRUE(title->GetMyPaperPoint(0, &mine));
    ASSERT_TRUE(title->GetMasterPaperPoint(2, &master));
    EXPECT_NEAR(master.x, 120, 1e-6) << "the area's top right";
    EXPECT_NEAR(master.y, 110, 1e-6);
    EXPECT_NEAR(mine.x, 120, 1e-6);
    EXPECT_NEAR(mine.y, 110, 1e-6);

    // An offset moves it by as much on the paper.
    title->SetOffset(5, -10);
    title->Reposition(1);
    ASSERT_TRUE(title->GetMyPaperPoint(0, &mine));
    // 120 + 5 across and 110 - 10 up: a negative y offset moves the title down.
    EXPECT_NEAR(mine.x, 125, 1e-6);
    EXPECT_NEAR(mine.y, 100, 1e-6);

    // Anchor 9 names no point: the block goes to (0, 0) plus the offsets
    // (by its lower left corner, so that it stays on the sheet).
    title->SetOffset(0, 0);
    title->SetMyAnchor(6, nullptr, nullptr);
    title->SetMasterAnchor(9, nullptr, nullptr);
    // An unknown anchor still returns true, so a caller cannot tell it from a real point by the
    // result.
    ASSERT_TRUE(title->GetMasterPaperPoint(9, &master));
    EXPECT_EQ(master.x, 0);
    EXPECT_EQ(master.y, 0);
    title->Reposition(1);
    ASSERT_TRUE(title->GetMyPaperPoint(6, &mine));
    EXPECT_NEAR(mine.x, 0, 1e-6);
    EXPECT_NEAR(mine.y, 0, 1e-6);
    EXPECT_EQ(SRDRectAnchorPoint(ANCRect{0, 0, 10, 20}, 7).x, 5);
    EXPECT_EQ(SRDRectAnchorPoint(ANCRect{0, 0, 10, 20}, 7).y, 0);
    // The rectangle starts at 1, so a 0 can only be the origin and not the lower left corner.
    EXPECT_EQ(SRDRectAnchorPoint(ANCRect{1, 1, 10, 20}, -1).x, 0);
  });
}

TEST(SRDPositionable, TheAnchorOfARectangleIsOneOfItsNinePointsWithYGrowingUpwards) {
  // (0, 0, 10, 20): y1 is the top.
  struct Case {
    // Codes run along the rows from the top left: code / 3 is the row and code % 3 the column.
    // Code 5 is row 1, column 2, which is the middle of the right side at (10, 10).
    int code;
    double x, y;
  } const cases[] = {{0, 0, 20}, {1, 5, 20}, {2, 10, 20}, {3, 0, 10}, {4, 5, 10}, {5, 10, 10},
                     {6, 0, 0},  {7, 5, 0},  {8, 10, 0},  {9, 0, 0},  {-1, 0, 0}};
  for (const Case& c : cases) {
    const ANCPoint p = SRDRectAnchorPoint(ANCRect{0, 0, 10, 20}, c.code);
    EXPECT_EQ(p.x, c.x) << c.code;
    EXPECT_EQ(p.y, c.y) << c.code;
    EXPECT_EQ(p.z, 0) << c.code;
  }
  // An object that answers none of the placement questions gives zeros.
  const ANCAnchorable plain;
  const ANCRect extents = plain.GetPaperRect();
  EXPECT_EQ(extents.x0 + extents.y0 + extents.x1 + extents.y1, 0);
  EXPECT_EQ(plain.GetAnchorGroundPoint(4).x, 0);
}

TEST(SRDPositionable, MovesAndDragsTurnIntoOffsets) {
  IN_FRESH_PROCESS([] {
    ModelEventLog log;
    LayoutApp app;
    SRDTitle* title = AddTitle(app);
    log.Watch(title, SRDElementMovedEvent::Code);
    EXPECT_EQ(title->MoveBy(0, 0), 1);
    EXPECT_EQ(title->MoveBy(3, 4), 1) << "not generated: only the offsets";
    EXPECT_EQ(title->GetOffsetX(), 3);
    EXPECT_EQ(title->GetOffsetY(), 4);
    EXPECT_EQ(log.Count(SRDElementMovedEvent::Code), 0);
    title->SetOffset(0, 0);

    ASSERT_EQ(title->Generate(1), 1);
    // Following its master keeps the offsets.
    ASSERT_EQ(title->MoveBy(2, 0), 1);
    Pump();
    EXPECT_EQ(log.Count(SRDElementMovedEvent::Code), 1);
    EXPECT_NEAR(title->GetOffsetX(), 0, 1e-9);
    // The user dragging its area moves it away from the master.
    title->GetGenerationArea()->MoveBy(-2, 0, 1, 1);
    title->GetGenerationArea()->MoveBy(1.5, -1, 1, 1);
    Pump();
    // The drags add up from an offset of 0: -2 + 1.5 = -0.5 across and -1 down. The 2 from
    // following the master does not enter into it.
    EXPECT_NEAR(title->GetOffsetX(), -0.5, 1e-9);
    EXPECT_NEAR(title->GetOffsetY(), -1, 1e-9);
  });
}

TEST(SRDPositionable, DeletingTheLastShapeRemovesTheElement) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDTitle* title = AddTitle(app);
    // Another element remains when the title goes, so the surround is still there for the last
    // lookup.
    layouttest::TestRect* keep = app.AddRect("Keeps the surround");
    (void)keep;
    ASSERT_EQ(title->Generate(1), 1);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(title->GetGenerationLayer());
    ASSERT_NE(layer, nullptr);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    const int first = GDBGetFirst(gdb);
    // Both ids are fetched before anything is deleted, because the second is found by way of the
    // first.
    const int second = GDBGetNext(gdb, first);
    ASSERT_GE(second, 0);
    layer->DeleteShape(second);
    // The events are delivered between the two deletions, so a title removed too early would
    // already be missing at the next check.
    Pump();
    ASSERT_NE(app.surround->GetNamedChild("Title"), nullptr) << "one shape is left";
    layer->DeleteShape(first);
    Pump();
    EXPECT_EQ(app.surround->GetNamedChild("Title"), nullptr);
  });
}

}  // namespace
}  // namespace srdpositioned_test
