/*
 * Checks how a surround lives under a map area and holds its elements, neatline, style table and
 * files together. The tests go from the registered class names through the choice of master, the
 * reactions to moves and resizes and the linking of the style table to writing a surround into a
 * tree and restoring it. Each test runs in a fresh process, so registered classes, posted
 * messages, the project name and environment variables do not leak into the next. Events are
 * queued, so a test calls Pump before it looks at their effects.
 */
#include "cv/layout/srdsurround.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/low/environment.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdsurround_test {
namespace {

using layouttest::LayoutApp;
using layouttest::TestNeatline;
using layouttest::TestRect;

// Matches any piece of a posted text, so a caller can leave out the variable parts of a message.
// Older messages count too: a test that must know a message is new clears the message centre
// first.
bool AnyPosted(const std::string& part) {
  for (const std::string& text : PostedTexts())
    if (text.find(part) != std::string::npos) return true;
  return false;
}

TEST(SurroundClasses, AllFiftyThreeNamesAreKnownAfterRegistration) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TYRNRegistry* registry = GetTYRNRegistry();
    // The base is the direct superclass as registered, not just some ancestor.
    const struct {
      const char* name;
      const char* base;
    } rows[] = {{"TYRNFactoryBuilder", "TYRNUndo"},  {"SRDSurround", "TYRNFactoryBuilder"},
                {"SRDObject", "TYRNFactoryBuilder"}, {"SRDDelimeter", "SRDCloneItem"},
                {"SRDLegend", "SRDInfoCont"},        {"QSTLegend", "QSTInfoCont"},
                {"SRDNeatline", "SRDOverlayable"},   {"SRDLegendQSTList", "SRDQuickStyleList"},
                {"SRDTitle", "SRDPositionable"},     {"SRDMagneticNorthArrow", "SRDBaseArrow"}};
    for (const auto& row : rows) {
      ASSERT_TRUE(registry->IsClassRegistered(row.name)) << row.name;
      EXPECT_STREQ(registry->GetSuperClassRef(row.name), row.base) << row.name;
    }
    // SRDLegend has SRDInfoCont as its direct base, so this answer needs a walk over more than one
    // step of the chain.
    EXPECT_TRUE(registry->IsA("SRDLegend", "SRDObject"));
    // Each answer is added as 0 or 1. One missing name gives 52, without telling which one it is.
    int count = 0;
    for (const char* name : {"TYRNFactoryBuilder", "SRDSurround",        "SRDObject",
                             "SRDPositionable",    "SRDOverlayable",     "SRDQuickStyle",
                             "SRDQuickStyleList",  "SRDCommonDivision",  "SRDMainDivision",
                             "SRDSubDivision",     "SRDArrowHeading",    "SRDBaseArrow",
                             "SRDTrueNorthArrow",  "SRDGridNorthArrow",  "SRDMagneticNorthArrow",
                             "SRDNeatline",        "SRDBorder",          "SRDGrid",
                             "SRDCross",           "SRDGridLabel",       "SRDTitle",
                             "SRDScalebar",        "SRDNorthArrow",      "SRDLogo",
                             "SRDCloneItem",       "SRDRowItem",         "SRDSection",
                             "SRDGenItem",         "SRDLegendItem",      "SRDSectionTitle",
                             "SRDDelimeter",       "SRDColumn",          "SRDGenTitle",
                             "SRDInfoCont",        "SRDLegend",          "QSTNeatline",
                             "QSTBorder",          "QSTTitle",           "QSTGrid",
                             "QSTScalebar",        "QSTNorthArrow",      "QSTLogo",
                             "QSTInfoCont",        "QSTLegend",          "SRDQuickStyleManager",
                             "SRDNeatlineQSTList", "SRDBorderQSTList",   "SRDTitleQSTList",
                             "SRDGridQSTList",     "SRDScalebarQSTList", "SRDNorthArrowQSTList",
                             "SRDLogoQSTList",     "SRDLegendQSTList"})
      count += registry->IsClassRegistered(name);
    EXPECT_EQ(count, 53);
    EXPECT_NE(registry->GetCreateFunc("SRDSurround"), nullptr);
    // The abstract kinds cannot stand as a node of a stored tree.
    for (const char* name : {"SRDObject", "SRDPositionable", "SRDOverlayable", "SRDQuickStyle", "SRDQuickStyleList",
                             "SRDCommonDivision", "SRDBaseArrow", "SRDCloneItem", "SRDRowItem", "SRDGenItem",
                             "SRDInfoCont", "QSTInfoCont", "SRDQuickStyleManager", "TYRNFactoryBuilder"}) {
      EXPECT_EQ(registry->GetCreateFunc(name), nullptr) << name;
      // A missing create function is only half of the rule: a tree node bearing the abstract name
      // must also yield no object when the registry is asked to rebuild it.
      PTNSubTree node(name);
      node.AddChild(new PTNString("Name", "X"));
      EXPECT_EQ(registry->RecreateSerializedObjects(&node, app.area), nullptr) << name;
    }
  });
}

TEST(SRDSurround, OneNeatlineIsTheMasterOfTheOthers) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    ASSERT_NE(app.surround, nullptr);
    EXPECT_EQ(app.area->GetSurround(), app.surround);
    EXPECT_EQ(app.surround->GetMaster(), static_cast<ANCAnchorable*>(app.area));
    EXPECT_TRUE(app.surround->IsComplete());
    TestRect* rect = app.AddRect("Title");
    EXPECT_EQ(rect->GetMaster(), static_cast<ANCAnchorable*>(app.area));
    EXPECT_EQ(rect->GetMap(), app.map);

    auto* neatline = new TestNeatline(app.surround, "Neatline");
    ASSERT_EQ(app.surround->AddSurroundElement(neatline), 1);
    // The neatline's anchor, not the neatline itself, becomes the master, and it also takes over
    // elements added earlier, such as rect. The neatline stays tied to the area; otherwise it
    // would hang on its own anchor.
    EXPECT_EQ(app.surround->GetMaster(), neatline->GetAnchor());
    EXPECT_EQ(rect->GetMaster(), neatline->GetAnchor());
    EXPECT_EQ(neatline->GetMaster(), static_cast<ANCAnchorable*>(app.area));

    auto* second = new TestNeatline(app.surround, "Neatline");
    EXPECT_EQ(app.surround->AddSurroundElement(second), 0);
    EXPECT_TRUE(AnyPosted("It is an error to have two or more neatlines"));
    EXPECT_EQ(app.surround->GetNeatline(), neatline);
    EXPECT_EQ(rect->GetMaster(), neatline->GetAnchor()) << "the master stays";
    // The surround refused this one and did not take it as a child, so the test has to destroy it.
    second->DestroyNow();

    // Removing takes the element out of the surround without destroying it at once, since the same
    // pointer is passed again below. With no neatline left, the area is master again.
    EXPECT_EQ(app.surround->RemoveSurroundElement(neatline), 1);
    EXPECT_EQ(app.surround->GetNeatline(), nullptr);
    EXPECT_EQ(rect->GetMaster(), static_cast<ANCAnchorable*>(app.area));
    EXPECT_EQ(app.surround->RemoveSurroundElement(neatline), 0) << "no longer a child";
    EXPECT_EQ(app.surround->AddSurroundElement(nullptr), 0);
  });
}

// The area's moves reach the elements by their moved reaction; a queued
// move does not swallow a resize queued after it.
TEST(SRDSurround, FollowsTheAreasMovesAndResizesByEachReaction) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Three elements for three reactions to a moved master: this one keeps the default and is
    // shifted along, reaction 2 makes the shapes anew, and reaction 0 does nothing.
    TestRect* follows = app.AddRect("Follows");
    TestRect* regenerates = app.AddRect("Regenerates");
    regenerates->SetMasterMovedReaction(2);
    TestRect* still = app.AddRect("Still");
    still->SetMasterMovedReaction(0);
    still->SetMasterResizedReaction(0);
    app.surround->Generate();
    Pump();
    ASSERT_TRUE(follows->IsGenerated() && regenerates->IsGenerated() && still->IsGenerated());
    EXPECT_EQ(app.surround->GetGeneratedCount(), 3);
    // Taken after the first generation, so that only shapes made because of a move are counted
    // from here on.
    const int madeBefore = regenerates->shapesMade;

    // Queues a move of the area; nothing happens to the elements until Pump runs.
    auto send = [&](double dx, double dy) {
      auto* moved = new ANCMovedEvent(app.area);
      moved->DeltaX = dx;
      moved->DeltaY = dy;
      app.area->SendEvent(moved);
    };
    // So small a move counts as none and must not cost a regeneration. The 0.001 further down does
    // count, so the limit lies somewhere between the two.
    send(1e-10, -1e-10);
    Pump();
    EXPECT_EQ(follows->movedX + follows->movedY, 0);
    EXPECT_EQ(regenerates->shapesMade, madeBefore);

    send(0, 0.001);
    Pump();
    EXPECT_DOUBLE_EQ(follows->movedY, 0.001);
    EXPECT_EQ(regenerates->shapesMade, madeBefore + 1);
    EXPECT_TRUE(regenerates->IsGenerated());
    EXPECT_EQ(still->movedY, 0);

    // Both counters are read after the earlier moves, so the comparisons below concern only the
    // two events queued next.
    const int repositioned = follows->repositions;
    const int stillRepositioned = still->repositions;
    // Both events are in the queue before the single Pump, so the move is still waiting when the
    // resize arrives. If waiting events were merged regardless of their kind, the resize would be
    // lost and repositions would not grow.
    send(2, 0);
    app.area->SendEvent(new ANCResizedEvent(app.area));
    Pump();
    EXPECT_DOUBLE_EQ(follows->movedX, 2);
    EXPECT_GT(follows->repositions, repositioned) << "the resize after the move still repositions";
    EXPECT_EQ(still->repositions, stillRepositioned);
  });
}

TEST(SRDSurround, LinksItsStyleTableWhileAnyElementIsGenerated) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    RSTAbstract* rst = app.surround->GetRST();
    ASSERT_NE(rst, nullptr);
    EXPECT_TRUE(rst->IsForSurround());
    EXPECT_FALSE(rst->IsUserVisible());
    // Asks the map by the table's id on every call, because the link comes and goes as elements
    // are generated and degenerated.
    auto inMap = [&] { return app.map->FindRSTById(rst->GetUniqueId()) != nullptr; };
    TestRect* a = app.AddRect("A");
    TestRect* b = app.AddRect("B");
    EXPECT_FALSE(inMap()) << "nothing generated, nothing linked";
    ASSERT_EQ(a->Generate(1), 1);
    EXPECT_TRUE(inMap());
    EXPECT_TRUE(app.surround->IsRSTLinked());
    ASSERT_EQ(b->Generate(1), 1);
    EXPECT_EQ(app.surround->GetGeneratedCount(), 2);
    // The number of generated elements falls from 2 to 1 here, which keeps the link; the next
    // Degenerate brings it to 0 and takes the table out of the map.
    a->Degenerate(1);
    EXPECT_TRUE(inMap());
    b->Degenerate(1);
    EXPECT_FALSE(inMap()) << "the last degenerate unlinks";
    EXPECT_EQ(app.surround->GetRST(), rst) << "the table stays the surround's";
    EXPECT_EQ(app.surround->GetGeneratedCount(), 0);
  });
}

TEST(SRDSurround, RemovingTheAreaDegeneratesTheElementsAndDropsTheSurround) {
  IN_FRESH_PROCESS([] {
    // Declared before app and therefore destroyed after it, so the log outlives the application
    // whose objects it watches.
    ModelEventLog log;
    LayoutApp app;
    TestRect* rect = app.AddRect("A");
    ASSERT_EQ(rect->Generate(1), 1);
    const int areas = app.map->GetAreaCount();
    // Watching has to start before the area is removed: the degeneration happens within
    // RemoveArea, and its event is counted before Pump.
    log.Watch(rect, SRDElementDegeneratedEvent::Code);
    app.map->RemoveArea(app.area->GetAreaId());
    EXPECT_EQ(log.Count(SRDElementDegeneratedEvent::Code), 1);
    EXPECT_LT(app.map->GetAreaCount(), areas) << "the generation area went";
    Pump();
    EXPECT_EQ(app.area->GetSurround(), nullptr);
    // RemoveArea takes the area off the map but leaves the object alive, so the test destroys it
    // itself.
    app.area->DestroyNow();
  });
}

TEST(SRDSurround, NamesItsFilesBesideTheProjectOrInTheUsersDirectory) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Both variables point into the test's own directory before the first name is asked for, so
    // the case without a project name stays out of the real home directory.
    const std::string home = app.dir.file("home");
    mkdir(home.c_str(), 0755);
    setenv("USERHOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    // The Make functions return a C string that the caller must free. This copies and frees it;
    // null turns into an empty string, so a missing name fails a comparison instead of crashing.
    auto name = [](char* text) {
      std::string s = text ? text : "";
      std::free(text);
      return s;
    };
    const std::string unnamed = name(app.surround->MakeRSTFileName());
    EXPECT_EQ(unnamed.substr(unnamed.rfind('/') + 1), "surround.rst");
    EXPECT_NE(unnamed.find(home), std::string::npos) << unnamed;
    // The offset comes from the other name. That works because both files lie in the same
    // directory, so their file names start at the same position.
    EXPECT_EQ(name(app.surround->MakeLayerFileName(nullptr)).substr(unnamed.rfind('/') + 1), "surround.zyq");

    const std::string project = app.dir.file("city.prj");
    // From here on the project has a name: city.prj loses its extension and gains "_srd", which
    // gives city_srd.rst in the same directory.
    styletabletest::gCurrent->SetName(project.c_str());
    EXPECT_EQ(name(app.surround->MakeRSTFileName()), app.dir.file("city_srd.rst"));
    // With the plain name taken, the next answer must differ but still begin with city_srd.
    WriteFile(app.dir.file("city_srd.rst"), "taken");
    const std::string unique = name(app.surround->MakeRSTFileName());
    EXPECT_NE(unique, app.dir.file("city_srd.rst"));
    EXPECT_EQ(unique.find(app.dir.file("city_srd")), 0u) << unique;
    // The existing .rst file does not disturb the other two kinds: with their own extensions the
    // plain names are still free.
    EXPECT_EQ(name(app.surround->MakeLayerFileName(project.c_str())), app.dir.file("city_srd.zyq"));
    EXPECT_EQ(name(app.surround->MakeSymbolFileName()), app.dir.file("city_srd.sym"));
  });
}

TEST(SRDSurround, TheRegistrysCreateFunctionMakesASurroundOnlyUnderAnAreaFromATree) {
  IN_FRESH_PROCESS([] {
    // The 0 leaves the area without a surround, so the one found at the end must come from
    // CreateFromTree.
    LayoutApp app(0);
    PTNSubTree tree("SRDSurround");
    tree.AddChild(new PTNString("Name", "Surround"));
    const int before = app.map->GetChildCount();
    // A map is no area: nothing is made, under it or anywhere.
    EXPECT_EQ(SRDSurround::CreateFromTree(app.map, "Surround", &tree), nullptr);
    EXPECT_EQ(app.map->GetChildCount(), before);
    EXPECT_EQ(SRDSurround::CreateFromTree(app.area, "Surround", nullptr), nullptr) << "no tree, no surround";
    EXPECT_EQ(app.area->GetSurround(), nullptr);
    TYRNObject* made = SRDSurround::CreateFromTree(app.area, "Surround", &tree);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "SRDSurround");
    // The new surround is not merely returned: the area already has it as its own.
    EXPECT_EQ(app.area->GetSurround(), made);
    // Nothing can be pasted into it.
    EXPECT_EQ(static_cast<SRDSurround*>(made)->IsPastable(nullptr), 0);
  });
}

TEST(SRDSurround, ASurroundWithoutItsStyleTableIsNotKept) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // The area comes with a surround from LayoutApp. It has to go first, or the null checks below
    // would find that one instead of the result of the restore.
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->GetSurround(), nullptr);
    // Written without style table keys: read, then dropped once its
    // children are in.
    PTNSubTree bare("SRDSurround");
    bare.AddChild(new PTNString("Name", "Surround"));
    auto* info = new PTNSubTree("InstanceInfo");
    info->AddChild(new PTNString("Master_Type", "Area"));
    bare.AddChild(info);
    // The refusal shows in the answer 0 as well as in the area, which has no surround once the
    // queue has run.
    EXPECT_EQ(app.area->RestoreSurround(&bare), 0);
    Pump();
    EXPECT_EQ(app.area->GetSurround(), nullptr);

    // Its style file is gone: the four lines, and nothing restored.
    PTNSubTree lost("SRDSurround");
    lost.AddChild(new PTNString("Name", "Surround"));
    auto* keys = new PTNSubTree("InstanceInfo");
    keys->AddChild(new PTNString("RST_Filename", app.dir.file("gone_srd.rst").c_str()));
    keys->AddChild(new PTNInteger("RST_Segment", 1));
    lost.AddChild(keys);
    // The restore above may have left messages, and AnyPosted searches everything still posted.
    // Clearing first ties the four lines to the restore of lost.
    GetMessageCentre()->ClearMessages();
    EXPECT_EQ(app.area->RestoreSurround(&lost), 0);
    Pump();
    EXPECT_EQ(app.area->GetSurround(), nullptr);
    for (const char* line :
         {"A surround's RST was not found", "Surround applied on area:Town", "RST file name:", "RST segment:1"})
      EXPECT_TRUE(AnyPosted(line)) << line;
  });
}

// Written with the project's style file and read back under the same area:
// the element finds its generation area and layer again and draws the same
// rectangle.
TEST(SRDSurround, WrittenAndReadBackTheElementsFindTheirShapesAgain) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // The surround derives its style file's name from the project's, so the project must be named
    // before the tree is written.
    styletabletest::gCurrent->SetName(app.dir.file("city.prj").c_str());
    TestRect* rect = app.AddRect("Box");
    ASSERT_EQ(rect->Generate(1), 1);
    const ANCRect before = layouttest::ShapesOnPaper(rect);
    // By the time the tree is done the style file must be on disk as well. The tree holds its bare
    // name without a directory, as the file lies beside the project.
    std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
    ASSERT_NE(tree, nullptr);
    const auto* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo", "PTNSubTree"));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetChildAsString("RST_Filename"), "city_srd.rst");
    EXPECT_STREQ(info->GetChildAsString("Master_Type"), "Area");
    EXPECT_EQ(info->GetChildAsInteger("Generated_Objects"), 1);
    struct stat st;
    EXPECT_EQ(stat(app.dir.file("city_srd.rst").c_str(), &st), 0);
    // Kept to compare identity later: the restored element must find these very objects, not new
    // ones with the same names.
    TYRNMapArea* generation = rect->GetGenerationArea();
    TYRNMapLayer* layer = rect->GetGenerationLayer();

    // The surround goes without its elements' areas and layers, as a
    // project's map restores them before the surround.
    rect->ForgetGenerationLayer();
    rect->ForgetGenerationArea();
    // The link is cut from the layer's side too. The element is destroyed with its surround, and
    // the layer would otherwise keep a pointer to it.
    layer->SetGeneratingElement(nullptr);
    app.area->DestroySurround();
    Pump();
    ASSERT_EQ(app.area->GetSurround(), nullptr);
    struct stat kept;
    EXPECT_EQ(stat(app.dir.file("city_srd.rst").c_str(), &kept), 0) << "the style file stays";
    const int restoredOk = app.area->RestoreSurround(tree.get());
    // A restore that works is silent, so each posted text is a failure. The texts are reported
    // before the ASSERT on restoredOk, which would end the test without showing why.
    for (const std::string& text : PostedTexts()) ADD_FAILURE() << text;
    ASSERT_EQ(restoredOk, 1);
    Pump();
    auto* again = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    ASSERT_NE(again, nullptr);
    auto* restored = dynamic_cast<TestRect*>(again->GetNamedChild("Box"));
    ASSERT_NE(restored, nullptr);
    // Nobody has called Generate on the new element; being generated follows from the area and
    // layer it found again.
    EXPECT_TRUE(restored->IsGenerated());
    EXPECT_EQ(restored->GetGenerationArea(), generation);
    EXPECT_EQ(restored->GetGenerationLayer(), layer);
    EXPECT_EQ(again->GetGeneratedCount(), 1);
    std::string key;
    EXPECT_TRUE(restored->GetREPStyleKey("TstLn", &key));
    // Draws the rectangle anew, so the comparison below is with shapes made by the restored
    // element and not with those left from before.
    ASSERT_EQ(restored->Regenerate(1), 1);
    const ANCRect after = layouttest::ShapesOnPaper(restored);
    EXPECT_NEAR(after.x0, before.x0, 1e-6);
    EXPECT_NEAR(after.y1, before.y1, 1e-6);
  });
}

}  // namespace
}  // namespace srdsurround_test

namespace srdsurround_test {
namespace {

// A layout read before any layout object was made in the process: the
// registered names are enough to bring back the surround, its style table
// and its element.
TEST(SurroundClasses, ALayoutReadBeforeAnySurroundWasMadeComesBackWhole) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    // The element's node below names this class, and the registry can only make objects of classes
    // it has a create function for. So this must come before RestoreSurround.
    GetTYRNRegistry()->RegisterClass(nullptr, "SRDTestRect", "SRDObject", TestRect::Create);
    auto* generation = new TYRNMapArea(app.map, 20, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Box area", 0);
    app.map->AdoptArea(generation);
    // The answer is an id, not a layer, so the layer is looked up afterwards.
    const int layerId = app.map->NewVectorLayer(generation, "SURROUND", "Box layer");
    TYRNMapLayer* layer = app.map->FindLayerById(layerId);
    ASSERT_NE(layer, nullptr);

    PTNSubTree tree("SRDSurround");
    tree.AddChild(new PTNString("Name", "Surround"));
    auto* info = new PTNSubTree("InstanceInfo");
    // Points at the style file that belongs to the fixture; the table in that segment is called
    // "Rivers", which is checked after the restore.
    info->AddChild(new PTNString("RST_Filename", app.path.c_str()));
    info->AddChild(new PTNInteger("RST_Segment", styletabletest::kStyleLayer));
    info->AddChild(new PTNString("Master_Type", "Area"));
    tree.AddChild(info);
    // The node's own name selects the class to create, while its "Name" child gives the name by
    // which GetNamedChild finds the element.
    auto* element = new PTNSubTree("SRDTestRect");
    element->AddChild(new PTNString("Name", "Box"));
    auto* keys = new PTNSubTree("InstanceInfo");
    keys->AddChild(new PTNInteger("Master_Moved_Reaction", 2));
    // The element is tied to its area and layer by name alone. The names are therefore read from
    // the two objects made above, so that they match whatever the map called them.
    keys->AddChild(new PTNString("Gen_Area_Name", generation->GetNameRef()));
    keys->AddChild(new PTNString("Gen_Layer_Type", "VECTOR"));
    keys->AddChild(new PTNString("Gen_Layer_Name", layer->GetNameRef()));
    element->AddChild(keys);
    tree.AddChild(element);

    ASSERT_EQ(app.area->RestoreSurround(&tree), 1);
    Pump();
    auto* surround = dynamic_cast<SRDSurround*>(app.area->GetSurround());
    ASSERT_NE(surround, nullptr);
    ASSERT_NE(surround->GetRST(), nullptr);
    EXPECT_STREQ(surround->GetRST()->GetName(), "Rivers");
    EXPECT_EQ(surround->GetMaster(), static_cast<ANCAnchorable*>(app.area));
    auto* box = dynamic_cast<TestRect*>(surround->GetNamedChild("Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsGenerated());
    EXPECT_EQ(box->GetGenerationLayer(), layer);
    // The default reaction shifts an element instead of regenerating it, so a 2 here shows that
    // the key was read from the tree.
    EXPECT_EQ(box->GetMasterMovedReaction(), 2);
    EXPECT_EQ(box->GetRST(), surround->GetRST());
    // This tree has no "Generated_Objects" entry, so the count of 1 comes from the element that
    // found its layer, not from a stored number.
    EXPECT_EQ(surround->GetGeneratedCount(), 1);
  });
}

}  // namespace
}  // namespace srdsurround_test
