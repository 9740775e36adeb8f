/*
 * Takes a surround element through naming, generation, storage and removal, each test in a fresh
 * process with its own LayoutApp. Generate() gives the element a hidden map area and vector layer,
 * so the checks on area, layer or shapes come after it, and Degenerate() takes both away again.
 * Where a change to the area or layer reaches the element or its descriptions through events,
 * Pump() has to run before the result is read. The quick style test installs hooks shared by the
 * whole process and resets them before it ends.
 */
#include "cv/layout/srdobject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/shapeevents.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdobject_test {
namespace {

using layouttest::LayoutApp;
using layouttest::ShapesOnPaper;
using layouttest::TestRect;

// Matches on a part of the text, so a caller need not know how many messages were posted or in
// what order. Older messages would match as well, which is why the load test clears the message
// centre before it provokes its errors.
bool AnyPosted(const std::string& part) {
  for (const std::string& text : PostedTexts())
    if (text.find(part) != std::string::npos) return true;
  return false;
}

TEST(SRDObject, RenamesUniquelyAmongItsSiblings) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TestRect* title = app.AddRect("Title");
    TestRect* other = app.AddRect("Other");
    TestRect* third = app.AddRect("Third");
    EXPECT_EQ(other->SetName("Title"), 1);
    // The suffix counts up until the name is free: with "Title" and "Title (2)" taken, the third
    // element becomes "Title (3)". SetName() still returns 1, so a caller that needs the actual
    // name has to read it back.
    EXPECT_STREQ(other->GetNameRef(), "Title (2)");
    EXPECT_EQ(third->SetName("Title"), 1);
    EXPECT_STREQ(third->GetNameRef(), "Title (3)");
    EXPECT_EQ(title->SetName("Title"), 0) << "its own name";
    // An empty name is refused and leaves the old one in place, with the same 0 that an unchanged
    // name gives.
    EXPECT_EQ(title->SetName(""), 0);
    EXPECT_STREQ(title->GetNameRef(), "Title");
    // An element under any other parent is still made.
    TYRNObject holder(nullptr, "holder");
    auto* stray = new TestRect(&holder, "Stray", 0);
    EXPECT_FALSE(stray->IsParentSurround());
    EXPECT_EQ(stray->GetRST(), nullptr);
    // The validated parent insists on a proper parent, unlike IsParentSurround() and GetRST(),
    // which answer quietly with false and null. The trap turns the fatal error into a 0 that the
    // test can check.
    EXPECT_EQ(IMPTrap([&] { stray->GetValidatedParent(); }), 0) << "a fatal error";
    stray->DestroyNow();
  });
}

TEST(SRDObject, GeneratesIntoAHiddenAreaAndLayerOnce) {
  IN_FRESH_PROCESS([] {
    ModelEventLog log;
    LayoutApp app;
    TestRect* rect = app.AddRect("Box");
    log.Watch(rect, SRDElementGeneratedEvent::Code);
    log.Watch(rect, SRDElementDegeneratedEvent::Code);
    log.Watch(rect, SRDElementRegeneratedEvent::Code);
    EXPECT_EQ(rect->Degenerate(1), 0) << "never generated: a trace only";
    ASSERT_EQ(rect->Generate(1), 1);
    EXPECT_EQ(rect->Generate(1), 0) << "already generated";
    EXPECT_EQ(log.Count(SRDElementGeneratedEvent::Code), 1);
    TYRNMapArea* area = rect->GetGenerationArea();
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(rect->GetGenerationLayer());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(area->IsGenerationArea());
    EXPECT_FALSE(area->IsUserVisible());
    EXPECT_EQ(area->GetPriority(), app.area->GetPriority() + 10);
    EXPECT_STREQ(area->GetDescription(), "Box area on Town");
    EXPECT_STREQ(layer->GetDescription(), "Box layer on Town");
    EXPECT_FALSE(layer->IsUserVisible());
    EXPECT_EQ(layer->GetArea(), area);
    EXPECT_EQ(layer->GetGeneratingElement(), rect);
    EXPECT_EQ(layer->GetRST(0), rect->GetRST());
    // The descriptions follow the area's.
    app.area->SetDescription("City");
    // The new descriptions are expected only once the queued events have run.
    Pump();
    EXPECT_STREQ(area->GetDescription(), "Box area on City");
    EXPECT_STREQ(layer->GetDescription(), "Box layer on City");
    // The rectangle lies 10 mm right of and 5 mm below the area's corner.
    const ANCRect paper = ShapesOnPaper(rect);
    // The box is 20 wide (30 to 50) and 10 high (35 to 45) on the paper.
    EXPECT_NEAR(paper.x0, 30, 1e-6);
    EXPECT_NEAR(paper.y0, 35, 1e-6);
    EXPECT_NEAR(paper.x1, 50, 1e-6);
    EXPECT_NEAR(paper.y1, 45, 1e-6);
    // The generation area is fitted to what was drawn.
    const ANCRect frame = area->GetPaperRect();
    EXPECT_NEAR(frame.x0, 30, 1e-6);
    EXPECT_NEAR(frame.x1, 50, 1e-6);

    // Hidden first, because a visible element would look the same whether regenerating kept its
    // state or reset it.
    rect->SetVisible(0);
    ASSERT_EQ(rect->Regenerate(1), 1);
    EXPECT_EQ(rect->IsVisible(), 0) << "regenerating keeps the visibility";
    EXPECT_EQ(log.Count(SRDElementRegeneratedEvent::Code), 1);
    // With the second argument set, regeneration happens only for a marked element.
    // SetNeedsReposition() is mark enough, and the counter shows that it led to exactly one more
    // repositioning.
    EXPECT_EQ(rect->Regenerate(1, 1), 0) << "nothing marked";
    rect->SetNeedsReposition();
    const int repositions = rect->repositions;
    EXPECT_EQ(rect->Regenerate(1, 1), 1);
    EXPECT_EQ(rect->repositions, repositions + 1);

    // Counted while the element is generated, so the number includes its own area. Both the
    // degenerated and the failed state must therefore show one less.
    const int areas = app.map->GetAreaCount();
    ASSERT_EQ(rect->Degenerate(1), 1);
    EXPECT_EQ(app.map->GetAreaCount(), areas - 1);
    EXPECT_EQ(rect->GetGenerationLayer(), nullptr);
    // Degenerating makes the element visible again, although it was hidden above; regenerating did
    // not.
    EXPECT_EQ(rect->IsVisible(), 1);

    // Shapes that cannot be made leave the element failed, area and layer
    // gone, and ready for another try.
    rect->failShapes = 1;
    EXPECT_EQ(rect->Generate(1), 0);
    EXPECT_TRUE(rect->GenerationFailed());
    EXPECT_FALSE(rect->IsGenerated());
    EXPECT_EQ(rect->GetGenerationArea(), nullptr);
    EXPECT_EQ(app.map->GetAreaCount(), areas - 1);
    rect->failShapes = 0;
    // Regenerate() also works on an element that has no area yet: it generates from nothing and
    // clears the failed state.
    EXPECT_EQ(rect->Regenerate(1), 1);
    EXPECT_TRUE(rect->IsGenerated());
    EXPECT_FALSE(rect->GenerationFailed());
  });
}

TEST(SRDObject, TheEnlargementFollowsTheWidestStyle) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    auto* plain = new TestRect(app.surround, "Plain", 0);
    app.surround->AddSurroundElement(plain);
    // Without a style in its key table the element gets the bare margin of 5.
    EXPECT_DOUBLE_EQ(plain->GetGenerationAreaEnlargementSize(), 5.0);
    TestRect* styled = app.AddRect("Styled");
    std::string key;
    ASSERT_TRUE(styled->GetREPStyleKey("TstLn", &key));
    const double reach = styled->GetRST()->GetStylesMaxDistanceFromCentre(key.c_str());
    // From a reach of 5 upwards the margin is a tenth of the reach, below that it is a fixed 5: a
    // reach of 2 gives 7, a reach of 10 gives 11. At exactly 5 the result is 5.5, not 10.
    EXPECT_DOUBLE_EQ(styled->GetGenerationAreaEnlargementSize(), reach >= 5 ? reach * 1.1 : reach + 5);
  });
}

// The last shape of the layer deleted: the element degenerates and goes
// once the layer's event is over.
TEST(SRDObject, AnElementWhoseLastShapeIsDeletedGoes) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TestRect* rect = app.AddRect("Box");
    // A second element stays behind, so the surround still has one child to count at the end.
    app.AddRect("Keeps the surround");
    ASSERT_EQ(rect->Generate(1), 1);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(rect->GetGenerationLayer());
    ASSERT_NE(layer, nullptr);
    TYRNOwned<TYRNObject> watch(new TYRNObject(nullptr, "watch"));
    int gone = 0;
    // The callback counts through the pointer given as user data, so a zero straight after
    // DeleteShape() shows that the element still exists while the layer's call is returning.
    // Destroying it there would pull the layer away from under its own method.
    rect->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate,
        watch.get(), &gone);
    layer->DeleteShape(0);
    EXPECT_EQ(gone, 0) << "not inside the layer's call";
    Pump();
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(app.surround->GetChildCount(), 1);
  });
}

TEST(SRDObject, StoresItsKeysInEveryMode) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TestRect* rect = app.AddRect("Box");
    rect->GetKeyTable().Add("Another", "RealTwo");
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(rect->Serialize(&tree), 1);
    std::string key;
    rect->GetREPStyleKey("TstLn", &key);
    // Pairs are written as name=value and joined by a bar. The value for TstLn is looked up
    // because the style table chooses the key.
    EXPECT_EQ(std::string(tree.GetChildAsString("RST_VirtualRealLut")), "Another=RealTwo|TstLn=" + key);
    EXPECT_EQ(tree.GetChildAsInteger("Master_Moved_Reaction"), 1);
    EXPECT_EQ(tree.GetChildAsInteger("Master_Deleted_Reaction"), 4);
    EXPECT_STREQ(tree.GetChildAsString("Original_Quick_Style"), "@@Unknown");
    EXPECT_EQ(tree.GetChildAsInteger("RST_Group"), rect->GetRSTGroup());
    // The style description is written when the element can reach a style table; the parentless
    // element below writes none.
    EXPECT_NE(tree.GetChild("RST_Desc"), nullptr);
    EXPECT_EQ(tree.GetChild("Gen_Area_Name"), nullptr) << "not generated";

    // Read into an element with an empty table: the pairs come back; an
    // empty text reads nothing.
    auto* copy = new TestRect(nullptr, "Copy", 0);
    ASSERT_EQ(copy->CommonDeserialize(&tree), 1);
    EXPECT_EQ(copy->GetKeyTable().GetCount(), 2);
    EXPECT_EQ(copy->GetKeyTable().GetValueAt(0), "RealTwo");
    EXPECT_EQ(copy->GetMasterDeletedReaction(), 4);
    PTNSubTree empty("InstanceInfo");
    auto* bare = new TestRect(nullptr, "Bare", 0);
    bare->CommonSerialize(&empty);
    EXPECT_STREQ(empty.GetChildAsString("RST_VirtualRealLut"), "");
    EXPECT_EQ(empty.GetChild("RST_Desc"), nullptr);
    ASSERT_EQ(bare->CommonDeserialize(&empty), 1);
    EXPECT_EQ(bare->GetKeyTable().GetCount(), 0);
    // These two have no parent to destroy them, so the test does it.
    copy->DestroyNow();
    bare->DestroyNow();

    // The surround part names the generation area and layer.
    ASSERT_EQ(rect->Generate(1), 1);
    PTNSubTree live("InstanceInfo");
    rect->Serialize(&live);
    EXPECT_STREQ(live.GetChildAsString("Gen_Area_Name"), rect->GetGenerationArea()->GetNameRef());
    EXPECT_STREQ(live.GetChildAsString("Gen_Layer_Type"), "VECTOR");
    EXPECT_STREQ(live.GetChildAsString("Gen_Layer_Name"), rect->GetGenerationLayer()->GetNameRef());

    // Older trees name the area by number.
    TYRNMapArea* generation = rect->GetGenerationArea();
    // A stored number n stands for the area named "MapArea_n", so the area is renamed to be found
    // under number 3.
    generation->SetName("MapArea_3");
    PTNSubTree old("InstanceInfo");
    old.AddChild(new PTNInteger("Gen_Area_Id", 3));
    old.AddChild(new PTNString("Gen_Layer_Type", "VECTOR"));
    old.AddChild(new PTNString("Gen_Layer_Name", rect->GetGenerationLayer()->GetNameRef()));
    // Both links are dropped while the area stays in the map, so the pointer compared below can
    // only come from the lookup by number.
    rect->ForgetGenerationLayer();
    rect->ForgetGenerationArea();
    ASSERT_EQ(rect->SRDSurroundDeserialize(&old), 1);
    EXPECT_EQ(rect->GetGenerationArea(), generation);

    // A missing area or layer is reported and the load refused.
    GetMessageCentre()->ClearMessages();
    PTNSubTree noArea("InstanceInfo");
    noArea.AddChild(new PTNString("Gen_Area_Name", "Nowhere"));
    auto* lost = new TestRect(app.surround, "Lost", 0);
    EXPECT_EQ(lost->Deserialize(&noArea), 0);
    EXPECT_TRUE(AnyPosted("The Area needed for the Lost could not be found."));
    PTNSubTree noLayer("InstanceInfo");
    // This area exists, so loading gets past the first check and fails on the layer alone.
    noLayer.AddChild(new PTNString("Gen_Area_Name", "MapArea_3"));
    noLayer.AddChild(new PTNString("Gen_Layer_Type", "VECTOR"));
    noLayer.AddChild(new PTNString("Gen_Layer_Name", "Nothing"));
    EXPECT_EQ(lost->Deserialize(&noLayer), 0);
    EXPECT_TRUE(AnyPosted("The layer needed for the Lost could not be found."));
    lost->DestroyNow();
  });
}

}  // namespace
}  // namespace srdobject_test

namespace srdobject_test {
namespace {

// A quick style as far as its element sees it: a style table of its own
// and the element it holds.
class StubQuickStyle : public TYRNObject {
 public:
  explicit StubQuickStyle(RSTAbstract* table) : TYRNObject(nullptr, "Look"), rst(table) {}
  // Poses as a quick style by class name alone; its children are then expected to answer true to
  // IsParentQuickStyle().
  const char* GetClassName() const override { return "SRDQuickStyle"; }
  RSTAbstract* rst;
  SRDObject* held = nullptr;
};

TEST(SRDObject, AQuickStylesElementKeepsOnlyTheCommonKeys) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Value-initialised, so a hook that is not set here is null. The struct is local and its
    // address is handed over, hence the reset to null before the scope ends.
    SRDQuickStyleHooks hooks{};
    hooks.getRST = [](TYRNObject* look) { return static_cast<StubQuickStyle*>(look)->rst; };
    hooks.adoptElement = [](TYRNObject* look, SRDObject* element) {
      static_cast<StubQuickStyle*>(look)->held = element;
    };
    hooks.getElement = [](TYRNObject* look) { return static_cast<StubQuickStyle*>(look)->held; };
    SRDSetQuickStyleHooks(&hooks);
    TYRNOwned<StubQuickStyle> look(new StubQuickStyle(app.surround->GetRST()));
    auto* stored = new TestRect(look.get(), "Stored", 0);
    EXPECT_TRUE(stored->IsParentQuickStyle());
    EXPECT_EQ(stored->GetRST(), app.surround->GetRST());
    stored->SetMasterRescaledReaction(3);
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(stored->Serialize(&tree), 1);
    EXPECT_EQ(tree.GetChildAsInteger("Master_Rescaled_Reaction"), 3);
    EXPECT_EQ(tree.GetChild("Gen_Area_Name"), nullptr);
    EXPECT_EQ(stored->QuickStyleSerialize(&tree), 1);

    auto* read = new TestRect(look.get(), "Read", 0);
    ASSERT_EQ(read->Deserialize(&tree), 1);
    // Only the adoptElement hook writes this field, so the match proves that Deserialize() handed
    // the new element to its quick style.
    EXPECT_EQ(look->held, read) << "the quick style holds what it read";
    EXPECT_EQ(read->GetMasterRescaledReaction(), 3);

    // A live element takes the quick style's look and name.
    TestRect* live = app.AddRect("Live");
    // The value 3 travels from the stored element through the tree into the one that was read,
    // which the getElement hook then supplies as the source for the live one.
    ASSERT_EQ(live->SetFromQuickStyle(look.get(), 1), 1);
    EXPECT_EQ(live->GetMasterRescaledReaction(), 3);
    EXPECT_EQ(live->GetOriginalQuickStyle(), "Look");
    EXPECT_TRUE(live->NeedsRegeneration());
    SRDSetQuickStyleHooks(nullptr);
  });
}

TEST(SRDObject, OnAPixelAreaTheGenerationAreaTurnsItsGroundOver) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    ProjInfo_t pixel{};
    std::snprintf(pixel.geosys, sizeof pixel.geosys, "%s", "PIXEL");
    app.area->SetProjection(&pixel);
    ASSERT_STREQ(app.area->GetProjectionString(), "PIXEL");
    app.area->FlipGroundY();
    TestRect* rect = app.AddRect("Box");
    // Called directly and not through Generate(), so the element does not clean up here: the test
    // takes the area out of the map and then destroys it.
    TYRNMapArea* generation = rect->CreateGenerationArea();
    ASSERT_NE(generation, nullptr);
    // The image's rows run downwards: the copy is turned over, and takes
    // no projection of its own.
    const ANCRect applied = app.area->GetGroundRect();
    const ANCRect made = generation->GetGroundRect();
    ASSERT_GT(applied.y0, applied.y1);
    // The two y values change places: a source running from 80 to 0 gives a copy running from 0 to
    // 80. The x values stay as they are.
    EXPECT_DOUBLE_EQ(made.y0, applied.y1);
    EXPECT_DOUBLE_EQ(made.y1, applied.y0);
    EXPECT_DOUBLE_EQ(made.x0, applied.x0);
    // A missing projection string is compared as an empty one, since null and no projection both
    // satisfy the rule.
    EXPECT_STRNE(generation->GetProjectionString() ? generation->GetProjectionString() : "", "PIXEL");
    app.map->RemoveArea(generation->GetAreaId());
    generation->DestroyNow();
  });
}

}  // namespace
}  // namespace srdobject_test
