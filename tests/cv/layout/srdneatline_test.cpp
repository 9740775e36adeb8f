/*
 * Checks how a neatline and a border are generated around a map area and how they come back from
 * storage. The helpers add an element with equal spacing on its four sides to the sheet's
 * surround; the tests generate it, then read its layer, frame and styles. A generated neatline
 * offers its frame as the border's master, so the neatline is generated first. The last test
 * serializes the sheet, detaches the layers, destroys the surround and restores the elements from
 * the tree.
 */
#include "cv/layout/srdneatline.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/gdb/vector/shapes.h"
#include "cv/layout/srdtitle.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdneatline_test {
namespace {

using layouttest::LayoutApp;

SRDNeatline* AddNeatline(LayoutApp& app, double spacing = 0) {
  auto* neatline =
      new SRDNeatline(app.surround, "Neatline", nullptr, nullptr, spacing, spacing, spacing, spacing, 1, 1, 1, 4);
  app.surround->AddSurroundElement(neatline);
  return neatline;
}

SRDBorder* AddBorder(LayoutApp& app, double spacing) {
  auto* border =
      new SRDBorder(app.surround, "Border", nullptr, nullptr, spacing, spacing, spacing, spacing, 1, 1, 1, 4);
  app.surround->AddSurroundElement(border);
  return border;
}

void ExpectRect(const ANCRect& got, const ANCRect& want, double tolerance, const char* what) {
  EXPECT_NEAR(got.x0, want.x0, tolerance) << what;
  EXPECT_NEAR(got.y0, want.y0, tolerance) << what;
  EXPECT_NEAR(got.x1, want.x1, tolerance) << what;
  EXPECT_NEAR(got.y1, want.y1, tolerance) << what;
}

TEST(SRDNeatline, IsOneClosedRingOnTheMasterFrameAndBecomesTheOthersMaster) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDNeatline* neatline = AddNeatline(app);
    ANCAnchorable* frame = neatline->GetAnchor();
    // Before the first Generate there is no ring to measure, so the frame answers zeros and the
    // shape id is -1.
    ExpectRect(frame->GetPaperRect(), ANCRect{}, 0, "no layer yet");
    EXPECT_EQ(frame->GetAnchorPaperPoint(2).x, 0);
    EXPECT_EQ(neatline->GetNeatlineShapeId(), -1);
    ASSERT_EQ(neatline->Generate(1), 1);
    // The neatline's area lies 15 above the map area's priority and the border's, further down, 10
    // above, so the neatline ranks 5 over the border.
    EXPECT_EQ(neatline->GetGenerationArea()->GetPriority(), app.area->GetPriority() + 15);

    GDBLayer_t* gdb = neatline->GetGenerationLayer()->GetGDBLayer();
    const int id = GDBGetFirst(gdb);
    EXPECT_EQ(id, neatline->GetNeatlineShapeId());
    EXPECT_EQ(GDBGetNext(gdb, id), -1) << "one shape";
    int count = 0;
    const GDBVertex* ring = GDBGetVerticesRef(gdb, id, &count);
    // Four corners and a fifth vertex that repeats the first: the ring is closed by its
    // coordinates, so both ends must match exactly.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(ring[0].x, ring[4].x);
    EXPECT_EQ(ring[0].y, ring[4].y);
    // The ring runs up the left side first, on the area's ground frame.
    const double xs[5] = {1000, 1000, 1100, 1100, 1000}, ys[5] = {5000, 5080, 5080, 5000, 5000};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(ring[i].x, xs[i], 1e-6) << i;
      EXPECT_NEAR(ring[i].y, ys[i], 1e-6) << i;
    }
    ExpectRect(frame->GetPaperRect(), app.area->GetPaperRect(), 1e-6, "the frame is the area's");
    std::string key;
    ASSERT_TRUE(neatline->GetREPStyleKey("Neatline", &key));
    EXPECT_STREQ(app.surround->GetRST()->GetGroupNameById(neatline->GetRSTGroup()), "@@Neatline");
    EXPECT_STREQ(app.surround->GetRST()->GetDescriptionByKey(key.c_str()), "Neatline-Canadian Standard 1:50000");

    // The border goes round the neatline's frame.
    SRDBorder* border = AddBorder(app, 3);
    EXPECT_EQ(border->GetMaster(), frame);
    ASSERT_EQ(border->Generate(1), 1);
    EXPECT_EQ(border->GetGenerationArea()->GetPriority(), app.area->GetPriority() + 10);
    // The area covers 20 to 120 by 30 to 110 mm, so a spacing of 3 gives 20 - 3 = 17, 30 - 3 = 27,
    // 120 + 3 = 123 and 110 + 3 = 113.
    ExpectRect(border->GetCoveredPaperExtents(), ANCRect{17, 27, 123, 113}, 1e-6, "3 mm outside");
    ExpectRect(border->GetAnchor()->GetPaperRect(), ANCRect{}, 0, "a border's frame answers zeros");
    EXPECT_EQ(border->GetAnchor()->GetAnchorPaperPoint(2).x, 0);
    ASSERT_TRUE(border->GetREPStyleKey("Border", &key));
    EXPECT_STREQ(app.surround->GetRST()->GetGroupNameById(border->GetRSTGroup()), "@@Border");
    EXPECT_EQ(app.surround->GetRST()->GetNumOfParts(app.surround->GetRST()->GetStyleByKey(key.c_str())), 2);
    EXPECT_TRUE(border->IsScaleIndependent());
    EXPECT_FALSE(neatline->IsScaleIndependent());
  });
}

TEST(SRDNeatline, WithoutAMasterNoShapeIsMadeAndGenerationFails) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDNeatline* neatline = AddNeatline(app);
    neatline->SetMaster(nullptr);
    EXPECT_EQ(neatline->Generate(1), 0);
    EXPECT_FALSE(neatline->IsGenerated());
    EXPECT_TRUE(neatline->GenerationFailed());
    EXPECT_EQ(neatline->GetNeatlineShapeId(), -1);
  });
}

TEST(SRDNeatline, ShapeIdIsReadOnlyWhenStored) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Built without a parent, so no surround destroys it and the test ends it itself with
    // DestroyNow.
    auto* fresh = new SRDNeatline(nullptr, "Loose");
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(fresh->CommonDeserialize(&tree), 1);
    EXPECT_EQ(fresh->GetNeatlineShapeId(), -1);
    // The same tree now carries an id. It is taken over as it stands, though this element has
    // generated no shape.
    tree.AddChild(new PTNInteger("NL_ShapeId", 7));
    ASSERT_EQ(fresh->CommonDeserialize(&tree), 1);
    EXPECT_EQ(fresh->GetNeatlineShapeId(), 7);
    PTNSubTree written("InstanceInfo");
    fresh->CommonSerialize(&written);
    EXPECT_EQ(written.GetChildAsInteger("NL_ShapeId"), 7);
    fresh->DestroyNow();
    EXPECT_EQ(SRDNeatline::MakeStyles(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(SRDBorder::MakeStyles(app.surround->GetRST(), nullptr, nullptr), -1);
  });
}

// A sheet with a neatline, a border and a title written with the layout
// and read back: every element comes back in place through its class's
// create function, with its settings.
TEST(SRDNeatline, TheSheetIsWrittenAndReadBack) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    SRDNeatline* neatline = AddNeatline(app, 1);
    SRDBorder* border = AddBorder(app, 3);
    auto* title =
        new SRDTitle(app.surround, "Title", nullptr, 4, -2, 2, 0, 1, 1, 1, 4, "Town map", "Survey 2026", 1.5, 2);
    app.surround->AddSurroundElement(title);
    ASSERT_EQ(neatline->Generate(1), 1);
    ASSERT_EQ(border->Generate(1), 1);
    ASSERT_EQ(title->Generate(1), 1);
    // Kept as a plain rectangle, because the title itself does not survive DestroySurround below.
    const ANCRect before = layouttest::ShapesOnPaper(title);
    // The tree has to be taken while the elements still know their layers, since the loop below
    // cuts those links.
    std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
    ASSERT_NE(tree, nullptr);
    for (SRDObject* element :
         {static_cast<SRDObject*>(neatline), static_cast<SRDObject*>(border), static_cast<SRDObject*>(title)}) {
      // The layer's link back is cut first, while the element can still name its layer; after this
      // the layer no longer points to an element about to be destroyed.
      element->GetGenerationLayer()->SetGeneratingElement(nullptr);
      element->ForgetGenerationLayer();
      element->ForgetGenerationArea();
    }
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->RestoreSurround(tree.get()), 1);
    // A message posted while restoring fails the test with its own text; ADD_FAILURE does not
    // stop, so all of them are reported.
    for (const std::string& text : PostedTexts()) ADD_FAILURE() << text;
    Pump();
    auto* again = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    ASSERT_NE(again, nullptr);
    auto* line = dynamic_cast<SRDNeatline*>(again->GetNamedChild("Neatline"));
    auto* round = dynamic_cast<SRDBorder*>(again->GetNamedChild("Border"));
    auto* heading = dynamic_cast<SRDTitle*>(again->GetNamedChild("Title"));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(round, nullptr);
    ASSERT_NE(heading, nullptr);
    // Restoring also gives the neatline its role back, so its frame is the master again.
    EXPECT_EQ(again->GetNeatline(), line);
    EXPECT_EQ(again->GetMaster(), line->GetAnchor());
    EXPECT_EQ(line->GetTopSpacing(), 1);
    EXPECT_NE(line->GetNeatlineShapeId(), -1);
    EXPECT_EQ(round->GetLeftSpacing(), 3);
    EXPECT_EQ(heading->GetTitle(), "Town map");
    EXPECT_EQ(heading->GetSubtitle(), "Survey 2026");
    EXPECT_EQ(heading->GetSpacing(), 1.5);
    EXPECT_EQ(heading->GetAlignment(), 2);
    EXPECT_EQ(heading->GetOffsetX(), 4);
    EXPECT_EQ(heading->GetOffsetY(), -2);
    // No Generate has run since the restore, so this shows that the title is tied to its earlier
    // layer again.
    EXPECT_TRUE(heading->IsGenerated());
    std::string key;
    EXPECT_TRUE(heading->GetREPStyleKey("RgtTtl", &key));
    // Drawing the title anew from the restored settings must give the same rectangle; a lost
    // offset, for example, would move it.
    ASSERT_EQ(heading->Regenerate(1), 1);
    const ANCRect after = layouttest::ShapesOnPaper(heading);
    ExpectRect(after, before, 1e-6, "the title stands where it stood");
  });
}

}  // namespace
}  // namespace srdneatline_test
