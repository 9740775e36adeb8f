/*
 * Drives a map through its public calls and checks what comes back, what events go out and what
 * undo and parse trees keep. The fixture builds an application for each test, makes it the current
 * one and swaps in hooks that report the view held in a file-wide pointer. Maps made through the
 * fixture are destroyed in its teardown, so a test that hands a map to a project, or destroys it
 * itself, must first empty or bypass that list. Some events arrive during the call that causes
 * them and others wait in a queue, so the moment at which a test pumps is part of what it checks.
 */
#include "cv/mapmodel/tyrnmap.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/boundingbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "eventlog.h"

namespace tyrnmap_test {

namespace {

char gProgram[] = "brisel";
// Ends with a null pointer in the manner of a program's argv; the count handed to the application
// is 1 and leaves that entry out.
char* gArgv[] = {gProgram, nullptr};

// A viewer view as the application reports it active.
class FakeWUXView : public TYRNObject {
 public:
  // Has no parent, so the test that creates a view must also destroy it.
  FakeWUXView() : TYRNObject(nullptr, "View") {}
  const char* GetClassName() const override { return "TYRNWUXView"; }
};

// The hook below reads this on each call. A test must set it back to null before it destroys the
// view, or the hook would hand out a dangling pointer.
TYRNObject* gActiveView = nullptr;

// A map layer of a kind, as an area holds it.
class FakeLayer : public TYRNObject {
 public:
  // Keeps the pointer to the kind and not a copy, so the text must outlive the layer; the tests
  // pass literals. The area is the parent, which is how the layer comes to be found under it.
  FakeLayer(TYRNObject* area, const char* name, const char* kind) : TYRNObject(area, name), kind(kind) {}
  const char* GetClassName() const override { return kind; }
  const char* kind;
};

// A child of a map that is neither an area nor a view.
class Note : public TYRNObject {
 public:
  Note(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {}
  // Writes no keys but reports success, so a map holding a note can still be serialized.
  int Serialize(PTNSubTree*) const override { return 1; }
};

// Value-initialised first, so hooks other than the active view are null. It has static lifetime
// because SetUp passes its address on and the application may call through it during the whole
// test.
const TKVAppHooks kAppLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return gActiveView; };
  return links;
}();

// Also keeps the ids of the removed areas.
struct MapEventLog : ModelEventLog {
  std::vector<int32_t> areaIds;
  // The code is compared before the cast, since the log may watch other events too and those have
  // no area id.
  void Seen(XOMEvent* event) override {
    if (event->GetCode() == MAPAreaRemovedEvent::Code)
      areaIds.push_back(static_cast<MAPAreaRemovedEvent*>(event)->AreaId);
  }
};

class MapTest : public ::testing::Test {
 protected:
  // The base layer class is registered before the vector and raster classes that name it as their
  // parent. The hooks go in before the application is constructed, and what was installed before
  // is kept so that TearDown can put it back.
  void SetUp() override {
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(nullptr, "TYRNWUXView", "TYRNObject", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapLayer", "TYRNObject", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRasterLayer", "TYRNMapLayer", nullptr);
    formerLinks = TKVSetAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    // A global outlives a single test, so a view left by an earlier one must not leak into this
    // one.
    gActiveView = nullptr;
  }
  // The order matters: maps go first, then the pump drains what their destruction queued while
  // this application is still current. The former application is put back before this one is
  // destroyed, so the current pointer never refers to a dead object.
  void TearDown() override {
    for (TYRNMap* map : maps) map->DestroyNow();
    Pump();
    SetTKVApp(formerApp);
    app->DestroyNow();
    TKVSetAppHooks(formerLinks);
  }
  // Records the map for TearDown even when a parent is given. If the parent will destroy it, the
  // test has to clear the list, or the map would be destroyed twice.
  TYRNMap* NewMap(const char* name = nullptr, TYRNObject* parent = nullptr) {
    maps.push_back(new TYRNMap(parent, name));
    return maps.back();
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TKVAppHooks* formerLinks = nullptr;
  std::vector<TYRNMap*> maps;
};

// The map hands a file reference to the viewer's finder, bound to it, for
// the layer; without a finder, or without a reference, there is none.
TEST_F(MapTest, ALayerFromAFileReferenceComesFromTheViewersFinder) {
  TYRNMap* map = NewMap("Sheet");
  EXPECT_EQ(map->CreateLayerFromFile("/data/roads.zyq", 2, 3, "Roads"), nullptr);
  // Static because the hook is a lambda without captures, which can reach statics but not ordinary
  // locals.
  static TYRNMap* askedMap = nullptr;
  static std::string asked;
  static TYRNLayer* made = nullptr;
  TYRNMapHooks seams{};
  seams.createLayerFromFile = [](TYRNMap* on, const char* reference, int kind, int number, const char* name) {
    askedMap = on;
    asked = std::string(reference) + "|" + std::to_string(kind) + "|" + std::to_string(number) + "|" + name;
    return made;
  };
  TYRNSetMapHooks(&seams);
  struct Made : TYRNLayer {
    Made() : TYRNLayer(nullptr, nullptr, "Roads", 3, 2) {}
  };
  // Created without a parent, so it belongs to the test and is destroyed at the end.
  auto* layer = new Made;
  made = layer;
  EXPECT_EQ(map->CreateLayerFromFile("/data/roads.zyq", 2, 3, "Roads"), layer);
  EXPECT_EQ(askedMap, map);
  EXPECT_EQ(asked, "/data/roads.zyq|2|3|Roads");
  // Emptied so that a text still empty after the next call proves the finder was not asked at all,
  // rather than asked and returning nothing.
  asked.clear();
  EXPECT_EQ(map->CreateLayerFromFile(nullptr, 2, 3, "Roads"), nullptr);
  EXPECT_EQ(asked, "");
  // The hooks are a local of this test, so they must be taken out before it returns.
  TYRNSetMapHooks(nullptr);
  layer->DestroyNow();
}

TEST_F(MapTest, NewMapHasTheDefaults) {
  struct Case {
    const char* name;
    const char* description;
  } cases[] = {{nullptr, "Default Description"}, {"Survey", "Survey"}};
  // Without a name the description falls back to a fixed text; with one, the name becomes the
  // description.
  for (const Case& c : cases) {
    TYRNMap* map = NewMap(c.name);
    TYRNPaperRect paper;
    map->GetPaperRect(&paper);
    EXPECT_EQ(paper.x, 0.0);
    EXPECT_EQ(paper.y, 0.0);
    EXPECT_DOUBLE_EQ(paper.width, 215.9);
    EXPECT_DOUBLE_EQ(paper.height, 279.4);
    EXPECT_EQ(map->IsPaperInitialised(), 1);
    EXPECT_EQ(map->GetDefaultScale(), 20000.0);
    EXPECT_EQ(map->GetDefaultRSTId(), -1);
    EXPECT_EQ(map->IsUserVisible(), 1);
    EXPECT_STREQ(map->GetDescription(), c.description);
    EXPECT_STREQ(map->GetClassName(), "TYRNMap");
    EXPECT_TRUE(map->IsA("TYRNAbstractMap"));
  }
  // Ids are handed out one after another, so two maps created in succession differ by exactly 1.
  EXPECT_EQ(maps[1]->GetUniqueId(), maps[0]->GetUniqueId() + 1);
}

TEST_F(MapTest, ANewMapMarksItsProjectModified) {
  auto* project = new TYRNProject(app, "Project");
  // Clears the flag first, so that finding it set afterwards can only be due to the new map.
  SetModifiedAndNotify(project, 0);
  NewMap("Sheet", project);
  EXPECT_TRUE(project->IsModified());
  maps.clear();  // the project destroys its children
  project->DestroyNow();
}

TEST_F(MapTest, PaperSizeStoresTheSizeAndMovesTheAreas) {
  TYRNMap* map = NewMap();
  const int number = map->NewArea(-1, -1);
  TYRNMapArea* area = map->FindAreaByIndex(number);
  ASSERT_NE(area, nullptr);
  // Taken by value before the change, so it still holds the old position when the two are
  // compared.
  const ANCRect before = area->GetPaperRect();
  MapEventLog log;
  log.Watch(map, MAPPaperSizeChangedEvent::Code);

  // The arguments are two corners, not an origin and a size: 110 - 10 gives a width of 100 and 220
  // - 20 a height of 200. The paper's origin goes back to 0, 0, and the area moves by -10, -20 to
  // keep its place relative to the sheet.
  map->SetPaperSize(10, 20, 110, 220);
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  EXPECT_EQ(paper.x, 0.0);
  EXPECT_EQ(paper.y, 0.0);
  EXPECT_DOUBLE_EQ(paper.width, 100.0);
  EXPECT_DOUBLE_EQ(paper.height, 200.0);
  const ANCRect after = area->GetPaperRect();
  EXPECT_NEAR(after.x0, before.x0 - 10, 1e-9);
  EXPECT_NEAR(after.y0, before.y0 - 20, 1e-9);
  EXPECT_EQ(log.Count(MAPPaperSizeChangedEvent::Code), 1);

  // The same 100 by 200 sheet again, already at the origin, so nothing changes and the event count
  // stays at 1.
  map->SetPaperSize(0, 0, 100, 200);
  EXPECT_EQ(log.Count(MAPPaperSizeChangedEvent::Code), 1);

  // A zero width is stored, not refused, and the paper then counts as not initialised.
  map->SetPaperSize(0, 0, 0, 100);
  EXPECT_EQ(map->IsPaperInitialised(), 0);
  EXPECT_EQ(map->GetPaperWidth(), 0.0);
}

TEST_F(MapTest, DefaultScaleIgnoresInvalidAndUnchangedValues) {
  // The third value is a distinct double, since neighbours near 20000 lie about 3.6e-12 apart, so
  // the comparison must use a tolerance to call it unchanged. NaN fails every ordered comparison,
  // so a plain test for values at or below zero would let it through.
  struct Case {
    double scale;
    double expected;
    int events;
  } cases[] = {{0, 20000, 0},
               {-5, 20000, 0},
               {20000.0000000001, 20000, 0},
               {std::numeric_limits<double>::infinity(), 20000, 0},
               {std::numeric_limits<double>::quiet_NaN(), 20000, 0},
               {25000, 25000, 1}};
  for (const Case& c : cases) {
    TYRNMap* map = NewMap();
    MapEventLog log;
    log.Watch(map, MAPDefaultScaleChangedEvent::Code);
    map->SetDefaultScale(c.scale);
    EXPECT_EQ(map->GetDefaultScale(), c.expected) << c.scale;
    EXPECT_EQ(log.Count(MAPDefaultScaleChangedEvent::Code), c.events) << c.scale;
  }
}

TEST_F(MapTest, NewAreaPlacesTheAreaWithinTheMarginsAtTheDefaultScale) {
  TYRNMap* map = NewMap();
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  const ANCRect paper = area->GetPaperRect();
  // The margin is 6.35 on each side: 215.9 - 6.35 = 209.55 and 279.4 - 6.35 = 273.05.
  EXPECT_NEAR(paper.x0, 6.35, 1e-9);
  EXPECT_NEAR(paper.y0, 6.35, 1e-9);
  EXPECT_NEAR(paper.x1, 209.55, 1e-9);
  EXPECT_NEAR(paper.y1, 273.05, 1e-9);
  const ANCRect ground = area->GetGroundRect();
  // The area is 203.2 wide on paper; times the scale of 20000 and divided by 1000 that is 4064 on
  // the ground. The height follows in the same way: 266.7 * 20 = 5334.
  EXPECT_NEAR(ground.x1 - ground.x0, 4064, 1e-6);
  EXPECT_NEAR(ground.y1 - ground.y0, 5334, 1e-6);
  EXPECT_STREQ(area->GetDescription(), "New Area");
  EXPECT_EQ(area->GetFitToFirstLayer(), 1);
}

TEST_F(MapTest, NewAreasAreNamedAfterTheLargestNumberFound) {
  TYRNMap* map = NewMap();
  EXPECT_STREQ(map->FindAreaByIndex(map->NewArea(-1, -1))->GetDescription(), "New Area");
  EXPECT_STREQ(map->FindAreaByIndex(map->NewArea(-1, -1))->GetDescription(), "New Area(2)");
  // The lower case shows that the search for numbers ignores case. The largest number found is 7,
  // so the next area gets 8 even though fewer areas exist.
  map->FindAreaByIndex(map->NewArea(-1, -1))->SetDescription("new area(7)");
  EXPECT_STREQ(map->FindAreaByIndex(map->NewArea(-1, -1))->GetDescription(), "New Area(8)");
  // A number past the integers must not wrap the next one round.
  map->FindAreaByIndex(map->NewArea(-1, -1))->SetDescription("New Area(99999999999)");
  // The number is held at the largest 32-bit integer and not raised by one, which would overflow.
  EXPECT_STREQ(map->FindAreaByIndex(map->NewArea(-1, -1))->GetDescription(), "New Area(2147483647)");
}

TEST_F(MapTest, AGenerationAreaIsNeverTheCurrentArea) {
  TYRNMap* map = NewMap();
  EXPECT_EQ(map->GetCurrentArea(), nullptr);
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  EXPECT_EQ(map->GetCurrentArea(), area);
  area->SetGenerationArea(1);
  // It is still the map's sole area, yet the map reports none rather than fall back on it.
  EXPECT_EQ(map->GetCurrentArea(), nullptr);
}

// Takes over the array and deletes it, so a result can be passed straight in and must not be used
// afterwards. The objects in it survive: the test goes on to look up the same layers.
std::vector<std::string> Names(XOMArray* objects) {
  std::vector<std::string> names;
  for (int i = 0; i < objects->GetCount(); ++i) names.push_back(static_cast<TYRNObject*>((*objects)[i])->GetNameRef());
  delete objects;
  return names;
}

TEST_F(MapTest, LayersAreFoundAreaByAreaAndByKind) {
  TYRNMap* map = NewMap();
  TYRNMapArea* first = map->FindAreaByIndex(map->NewArea(-1, -1));
  TYRNMapArea* second = map->FindAreaByIndex(map->NewArea(-1, -1));
  // The raster layer comes before the vector layer in the first area, so the expected lists tell
  // child order from an order by kind. The plain object must appear in none of them.
  new FakeLayer(first, "r1", "TYRNMapRasterLayer");
  new FakeLayer(first, "v1", "TYRNMapVectorLayer");
  new FakeLayer(second, "v2", "TYRNMapVectorLayer");
  new TYRNObject(second, "plain");
  EXPECT_EQ(Names(map->GetMapLayers()), (std::vector<std::string>{"r1", "v1", "v2"}));
  EXPECT_EQ(Names(map->GetVectorLayers()), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(Names(map->GetRasterLayers()), (std::vector<std::string>{"r1"}));
  EXPECT_EQ(map->GetVectorLayerCount(), 2);

  // Without an active layer: the first layer of the current area of any
  // of the classes.
  ASSERT_EQ(map->GetCurrentArea(), first);
  // The bar separates alternative classes. The vector class is listed first, yet the raster layer
  // is returned: the order of the children decides, not that of the list.
  EXPECT_STREQ(map->GetCurrentLayer("TYRNMapVectorLayer|TYRNMapRasterLayer")->GetNameRef(), "r1");
  EXPECT_STREQ(map->GetCurrentLayer("TYRNMapVectorLayer")->GetNameRef(), "v1");
  EXPECT_EQ(map->GetCurrentLayer("TYRNBitmapLayer"), nullptr);
  EXPECT_EQ(map->GetCurrentLayer(nullptr), nullptr);
}

TEST_F(MapTest, DestroyingAnAreaIsAnnouncedOnceThenRelayed) {
  TYRNMap* map = NewMap();
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  const int32_t number = area->GetAreaId();
  // Delivers what creating the area queued, so that the log counts only events caused by the
  // removal.
  Pump();
  MapEventLog log;
  log.Watch(map, MAPAreaRemovedEvent::Code);
  log.Watch(map, JMapChangedEvent::Code, EvLow);
  area->DestroyNow();
  ASSERT_EQ(log.areaIds, std::vector<int32_t>{number});
  // The removal event has already arrived during the destruction, while the change event is still
  // queued and appears after the pump.
  EXPECT_EQ(log.Count(JMapChangedEvent::Code), 0);
  Pump();
  EXPECT_EQ(log.Count(JMapChangedEvent::Code), 1);
  EXPECT_EQ(map->GetAreaCount(), 0);
}

// ------------------------------------------------------------ trees

TEST_F(MapTest, SerializeWritesTheKeysAndRestoreReadsThemBack) {
  TYRNMap* map = NewMap("Sheet");
  map->SetPaperSize(0, 0, 300, 400);
  map->SetDefaultScale(50000);
  map->SetUserVisible(0);
  PTNSubTree tree("InstanceInfo");
  ASSERT_EQ(map->Serialize(&tree), 1);
  std::vector<std::string> names;
  for (int i = 0; i < tree.GetChildren().GetCount(); ++i)
    names.push_back(static_cast<XOMParseTreeNode*>(tree.GetChildren()[i])->GetName());
  // Compares the whole list, so an added, missing or reordered key fails the test.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Description", "PaperSizeX", "PaperSizeY", "DefaultScale", "UserVisible"}));
  EXPECT_EQ(map->Serialize(nullptr), 0);

  TYRNMap* copy = NewMap();
  ASSERT_EQ(copy->Restore(&tree), 1);
  EXPECT_STREQ(copy->GetDescription(), "Sheet");
  EXPECT_EQ(copy->GetPaperWidth(), 300.0);
  EXPECT_EQ(copy->GetPaperHeight(), 400.0);
  EXPECT_EQ(copy->GetDefaultScale(), 50000.0);
  EXPECT_EQ(copy->IsUserVisible(), 0);
  EXPECT_EQ(copy->Restore(nullptr), 0);
}

TEST_F(MapTest, GenerationAreasAreWrittenFirstThenTheOtherChildren) {
  TYRNMap* map = NewMap("Sheet");
  // Created before both areas but expected last, so the result cannot come from creation order:
  // generation areas go first, then other areas, then the remaining children.
  new Note(map, "Other");
  map->FindAreaByIndex(map->NewArea(-1, -1))->SetName("First");
  TYRNMapArea* generation = map->FindAreaByIndex(map->NewArea(-1, -1));
  generation->SetName("Generation");
  generation->SetGenerationArea(1);
  // The caller owns the returned tree and deletes it.
  PTNSubTree* tree = map->SerializeTree();
  ASSERT_NE(tree, nullptr);
  std::vector<std::string> order;
  for (int i = 0; i < tree->GetChildren().GetCount(); ++i) {
    auto* node = static_cast<XOMParseTreeNode*>(tree->GetChildren()[i]);
    // The map's own values sit in the InstanceInfo subtree, which is skipped so that just the
    // children are listed.
    if (strcmp(node->GetClassName(), "PTNSubTree") == 0 && strcmp(node->GetName(), "InstanceInfo") != 0)
      order.push_back(static_cast<PTNSubTree*>(node)->GetChildAsString("Name"));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Generation", "First", "Other"}));
  delete tree;
}

TEST_F(MapTest, RestoreKeepsTheDefaultsForMissingOrBadKeys) {
  struct Case {
    const char* what;
    // A function rather than a list of nodes, so that the nodes are created when their case runs
    // and are added to that case's tree.
    std::vector<XOMParseTreeNode*> (*leaves)();
  } cases[] = {
      {"no PaperSizeY", [] { return std::vector<XOMParseTreeNode*>{new PTNDouble("PaperSizeX", 300)}; }},
      {"text sizes",
       [] {
         // A value of the wrong type is ignored even when its text would read as a number, such as
         // "300".
         return std::vector<XOMParseTreeNode*>{new PTNString("PaperSizeX", "300"), new PTNString("PaperSizeY", "x"),
                                               new PTNString("DefaultScale", "5"), new PTNString("UserVisible", "0"),
                                               new PTNDouble("Description", 3)};
       }},
      {"negative sizes",
       [] {
         // The height of 100 is valid but comes with a negative width; the two are accepted
         // together or not at all, so both defaults stay.
         return std::vector<XOMParseTreeNode*>{new PTNDouble("PaperSizeX", -300), new PTNDouble("PaperSizeY", 100),
                                               new PTNDouble("DefaultScale", -1)};
       }},
      {"not finite",
       [] {
         // Doubling the largest double overflows to infinity, so this scale is refused as well.
         return std::vector<XOMParseTreeNode*>{new PTNDouble("PaperSizeX", std::numeric_limits<double>::infinity()),
                                               new PTNDouble("PaperSizeY", std::numeric_limits<double>::quiet_NaN()),
                                               new PTNDouble("DefaultScale", DBL_MAX * 2)};
       }},
  };
  for (const Case& c : cases) {
    PTNSubTree tree("InstanceInfo");
    for (XOMParseTreeNode* leaf : c.leaves()) tree.AddChild(leaf);
    TYRNMap* map = NewMap();
    // Bad values do not make the restore fail; it reports success and leaves the defaults in
    // place.
    EXPECT_EQ(map->Restore(&tree), 1) << c.what;
    EXPECT_DOUBLE_EQ(map->GetPaperWidth(), 215.9) << c.what;
    EXPECT_DOUBLE_EQ(map->GetPaperHeight(), 279.4) << c.what;
    EXPECT_EQ(map->IsPaperInitialised(), 1) << c.what;
    EXPECT_EQ(map->GetDefaultScale(), 20000.0) << c.what;
    EXPECT_EQ(map->IsUserVisible(), 1) << c.what;
    EXPECT_STREQ(map->GetDescription(), "Default Description") << c.what;
  }
}

TEST_F(MapTest, CloneNamesTheCopyAfterTheSource) {
  auto* project = new TYRNProject(app, "Project");
  // Not made through NewMap, because the project is the parent of both the map and its copy and
  // destroys them at the end.
  auto* map = new TYRNMap(project, "Sheet");
  // The expectations hold only if the registry creates real maps under this name. The project is
  // destroyed before the skip, since the skip leaves the test at once.
  if (GetTYRNRegistry()->GetCreateFunc("TYRNMap") != TYRNMap::CreateFromTree) {
    project->DestroyNow();
    GTEST_SKIP() << "a fake map class holds the name in this process";
  }
  map->SetDefaultScale(40000);
  map->NewArea(-1, -1);
  TYRNMap* copy = map->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, map);
  EXPECT_STREQ(copy->GetNameRef(), "Clone of Sheet");
  EXPECT_STREQ(copy->GetDescription(), "Clone of Sheet");
  EXPECT_EQ(copy->GetDefaultScale(), 40000.0);
  EXPECT_EQ(copy->GetParent(), project);
  EXPECT_EQ(copy->GetAreaCount(), 1);
  EXPECT_NE(copy->GetUniqueId(), map->GetUniqueId());
  project->DestroyNow();
}

// ------------------------------------------------------------ undo

class MapUndoTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    // The manager is shared and may already hold memory, so later readings are compared with this
    // one and not with zero.
    usedBefore = manager->GetMemUsed();
  }
  // Opens the step before marking the map, since a mark counts for the step that is open at the
  // time. Changes made to the map after this call are recorded until another step opens.
  void Step(TYRNMap* map) {
    manager->StartNewUndoStep("@Test:Test");
    map->UndoMark();
  }
  TYRNUndoManager* manager = nullptr;
  int64_t usedBefore = 0;
};

TEST_F(MapUndoTest, UndoRestoresTheValueBeforeTheStepAndRedoReplaysIt) {
  TYRNMap* map = NewMap("A");
  Step(map);
  map->SetDescription("B");
  // A second change to the same value within one step: undo must go back to "A", not to "B", and
  // redo must go forward to "C".
  map->SetDescription("C");
  map->SetDefaultScale(30000);
  map->SetPaperSize(0, 0, 100, 100);
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_STREQ(map->GetDescription(), "A");
  EXPECT_EQ(map->GetDefaultScale(), 20000.0);
  EXPECT_DOUBLE_EQ(map->GetPaperWidth(), 215.9);
  ASSERT_EQ(manager->Redo(), 1);
  EXPECT_STREQ(map->GetDescription(), "C");
  EXPECT_EQ(map->GetDefaultScale(), 30000.0);
  EXPECT_EQ(map->GetPaperWidth(), 100.0);
  // The redone step is again there to undo.
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_STREQ(map->GetDescription(), "A");
}

TEST_F(MapUndoTest, NothingIsRecordedWithoutAMark) {
  TYRNMap* map = NewMap("A");
  map->SetDescription("B");
  EXPECT_EQ(manager->CanUndo(), 0);

  // Marked for one step, changed again only after the next step opened:
  // undoing the first step must not take back the later change.
  Step(map);
  map->SetDescription("C");
  manager->StartNewUndoStep("@Test:Other");
  map->SetDefaultScale(30000);
  // The first undo takes the later step, which holds nothing because the map was not marked for
  // it, and still returns 1. The second takes back "C", and the scale of 30000 stays.
  ASSERT_EQ(manager->Undo(), 1);
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_STREQ(map->GetDescription(), "B");
  EXPECT_EQ(map->GetDefaultScale(), 30000.0);
}

TEST_F(MapUndoTest, TheUndoAccountIsBackWhenTheStepsAreGone) {
  TYRNMap* map = NewMap("A");
  for (int i = 0; i < 3; ++i) {
    Step(map);
    map->SetDescription(("text " + std::to_string(i)).c_str());
  }
  EXPECT_GT(manager->GetMemUsed(), usedBefore);
  // Leaves two steps to undo and one to redo, so destroying the map has to release the memory of
  // both kinds.
  manager->Undo();
  map->DestroyNow();
  // The map is already gone, so TearDown must not find it in the list.
  maps.clear();
  EXPECT_EQ(manager->GetMemUsed(), usedBefore);
}

// ------------------------------------------------------------ selection node

TEST_F(MapTest, EveryMapBuildsAFreshSelectionNode) {
  TYRNMap* map = NewMap();
  SelectionNode* node = map->GetSelectionNode();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->GetClassName(), "SelectionNode");
  EXPECT_EQ(node->GetShapeId(), -1);
  EXPECT_EQ(node->GetLayer(), nullptr);
  EXPECT_EQ(node->GetHighlighting(), 0);
  EXPECT_EQ(node->GetShowVertices(), 0);
  EXPECT_EQ(node->GetTracking(), 1);
  EXPECT_EQ(node->GetRingSlotCount(), 1);
  EXPECT_EQ(node->GetRingSlot(0), nullptr);
  // An empty box is stored inside out, its lowest corner at the largest double and its highest at
  // the smallest. Corner 1 has the x of corner 2, and corner 3 has its y.
  EXPECT_TRUE(node->GetBounds().IsEmpty());
  EXPECT_EQ(node->GetBounds().GetCorner(0).x, DBL_MAX);
  EXPECT_EQ(node->GetBounds().GetCorner(0).y, DBL_MAX);
  EXPECT_EQ(node->GetBounds().GetCorner(2).x, -DBL_MAX);
  EXPECT_EQ(node->GetBounds().GetCorner(2).y, -DBL_MAX);
  EXPECT_EQ(node->GetBounds().GetCorner(1).x, -DBL_MAX);
  EXPECT_EQ(node->GetBounds().GetCorner(3).y, -DBL_MAX);
  EXPECT_TRUE(node->GetStepTransform().IsIdentity());
  EXPECT_TRUE(node->GetPendingTransform().IsIdentity());
  // The offsets start with x wide open, from -DBL_MAX to DBL_MAX, but with y the other way round,
  // from DBL_MAX down to -DBL_MAX.
  EXPECT_EQ(node->GetLowerOffset().x, -DBL_MAX);
  EXPECT_EQ(node->GetLowerOffset().y, DBL_MAX);
  EXPECT_EQ(node->GetUpperOffset().x, DBL_MAX);
  EXPECT_EQ(node->GetUpperOffset().y, -DBL_MAX);
  EXPECT_EQ(node->GetView(), nullptr);
}

TEST_F(MapTest, TheSelectionNodeFollowsTheActiveView) {
  TYRNMap* map = NewMap();
  SelectionNode* node = map->GetSelectionNode();
  auto* view = new FakeWUXView;
  gActiveView = view;
  app->SendEvent(new JCurrentViewChangedEvent(nullptr));
  EXPECT_EQ(node->GetView(), nullptr);  // the node follows at normal priority
  Pump();
  EXPECT_EQ(node->GetView(), view);
  gActiveView = nullptr;
  view->DestroyNow();
  // The node lets go of the view as soon as it is destroyed, with no pump in between, so it never
  // keeps a pointer to a dead view.
  EXPECT_EQ(node->GetView(), nullptr);

  // A map built while a view is active starts on it.
  auto* second = new FakeWUXView;
  gActiveView = second;
  // No event is sent here, so the node must have asked for the active view while the map was being
  // built.
  EXPECT_EQ(NewMap()->GetSelectionNode()->GetView(), second);
  gActiveView = nullptr;
  second->DestroyNow();
}

}  // namespace

}  // namespace tyrnmap_test
