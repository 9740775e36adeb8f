/*
 * Drives a TYRNMap through adding, removing, finding, saving and undoing its layers and tables,
 * with small test classes in place of real ones. The fixture installs an application and a set of
 * style hooks, then builds a map with one area. The hooks turn the map's questions about a layer's
 * table into reads and writes of plain KindLayer fields, which the tests also set and check
 * directly. LayerEventLog listens to the map or the area and is checked right after the call that
 * sent the events. The style file test at the end works without the fixture, on a project of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "styletablefixture.h"

namespace maplayers_test {

namespace {

// A writable array, because argv holds char* and a string literal does not convert to that. The
// null closes gArgv as it does a real argv, and the count of 1 given to TKVApp leaves it out.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// Both save methods answer 1 without writing anything, so a test can fill a map with named tables
// that have no file behind them.
class FakeTable : public RSTAbstract {
 public:
  explicit FakeTable(const char* name) : RSTAbstract(1, name, 0) {}
  int Save(const char*, int) override { return 1; }
  int SaveSymbolFileByIndex(int, int) override { return 1; }
};

// A layer of a kind as the later layer classes will be: a vector layer
// keeps the table it was given and whether it follows the map's default.
class KindLayer : public TYRNMapLayer {
 public:
  // The kind is kept as a pointer and not copied, so the text must outlive the layer. The tests
  // pass string literals.
  KindLayer(TYRNObject* area, const char* kind) : TYRNMapLayer(area), kind(kind) {}
  // The same C++ class serves as a vector or an RGB layer, so this name is what sets the kinds
  // apart. It must be one of the names SetUp registers.
  const char* GetClassName() const override { return kind; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  // The index is ignored: the layer has one table, whichever is asked for.
  RSTAbstract* GetRST(int) override { return rst; }
  int HasValidExtents() override { return validExtents; }
  const char* kind;
  RSTAbstract* rst = nullptr;
  int useDefault = 0;
  // Layers built by a test have extents; those made through the createVectorLayer hook have this
  // cleared.
  int validExtents = 1;
};

// The cast is unchecked. It holds because the fixture's tests and the createVectorLayer hook put
// only KindLayers in the map; a layer of another class would make the hooks write to memory that
// is not theirs.
KindLayer* AsKind(TYRNMapLayer* layer) { return static_cast<KindLayer*>(layer); }

// The hooks are installed by address, so the object lives at namespace scope and not in the
// fixture. A lambda called on the spot fills it, which lets it be const; the empty braces
// value-initialise the members that are not assigned here.
const TYRNMapStyleHooks kSeams = [] {
  TYRNMapStyleHooks seams{};
  seams.setLayerRST = [](TYRNMapLayer* layer, RSTAbstract* rst) { AsKind(layer)->rst = rst; };
  seams.usesDefaultRST = [](TYRNMapLayer* layer) { return AsKind(layer)->useDefault; };
  seams.setUseDefaultRST = [](TYRNMapLayer* layer, int on) { AsKind(layer)->useDefault = on; };
  // Uses only the area and drops the other arguments. The layer starts without valid extents, as
  // the test of CreateVectorLayer expects of a new one.
  seams.createVectorLayer = [](TYRNMapArea* area, int32_t, int, RSTAbstract*) -> TYRNMapLayer* {
    auto* layer = new KindLayer(area, "TYRNMapVectorLayer");
    layer->validExtents = 0;
    return layer;
  };
  return seams;
}();

// The map events in the order sent, with their ids.
struct LayerEventLog {
  struct Entry {
    int code;
    int32_t layerId;
    int32_t rstId;
  };
  std::vector<Entry> entries;
  // Holds an object once for each event watched on it, so the destructor may detach from the same
  // object several times. A watched object must outlive the log, because the destructor calls into
  // it.
  std::vector<XOMEvObject*> watched;
  // The map outlives the log: its closing events must not reach it.
  ~LayerEventLog() {
    for (XOMEvObject* object : watched) object->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  }
  // One function is made for each event class. The cast to Event is right only because Watch
  // registers the function under that same class's code, and the log itself comes back through the
  // user data.
  template <class Event>
  static void CB(XOMEvent* event) {
    auto* e = static_cast<Event*>(event);
    static_cast<LayerEventLog*>(event->GetUserData())->entries.push_back({e->GetCode(), e->LayerId, e->RSTId});
  }
  // Immediate delivery is what lets a test read the entries as soon as the sending call returns.
  // Event needs a static Code and the members that CB reads.
  template <class Event>
  void Watch(XOMEvObject* object) {
    object->AddCallback(Event::Code, CB<Event>, EvImmediate, nullptr, this);
    watched.push_back(object);
  }
  void WatchLayerEvents(XOMEvObject* map) {
    Watch<MAPVectorLayerListChangedEvent>(map);
    Watch<MAPVectorLayerAddedEvent>(map);
    Watch<MAPVectorLayerRemovedEvent>(map);
    Watch<MAPImageLayerListChangedEvent>(map);
    Watch<MAPImageLayerAddedEvent>(map);
    Watch<MAPImageLayerRemovedEvent>(map);
  }
  // Drops the ids, so that the order of events can be compared with a plain list of codes.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Entry& e : entries) codes.push_back(e.code);
    return codes;
  }
};

class MapLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent is registered before the two kinds that name it. The names must match those the
    // tests give to KindLayer.
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(nullptr, "TYRNMapLayer", "TYRNObject", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRGBLayer", "TYRNMapLayer", nullptr);
    // The application and the hooks are in place before the map is built. The application that was
    // set before is kept for TearDown to put back.
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    TYRNSetMapStyleHooks(&kSeams);
    map = new TYRNMap(nullptr, "Sheet");
    // NewArea answers an index, which has to be turned into the pointer that AddLayer takes.
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
  }
  void TearDown() override {
    // Takes things down in the reverse order: the map goes first and Pump runs while the hooks and
    // the application are still installed. Clearing the hooks earlier would leave the closing map
    // without them.
    map->DestroyNow();
    Pump();
    TYRNSetMapStyleHooks(nullptr);
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  // Only makes the layer in the area; the map does not list it until the test calls AddLayer, so
  // fields can be set first.
  KindLayer* NewLayer(const char* kind) { return new KindLayer(area, kind); }
  // Drops the slot that AddRST answers. In a fresh map the first call fills slot 0, the second
  // slot 1, and the tests count on that order.
  RSTAbstract* HeldTable(const char* name) {
    auto* rst = new FakeTable(name);
    map->AddRST(rst);
    return rst;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
};

// 1999 and 1032 stand in both the added and the removed list of their kind, so they are the
// list-changed codes. The list event leads when a layer joins and comes last when it leaves.
TEST_F(MapLayersTest, LayersJoinAndLeaveWithTheirKindsEvents) {
  struct Case {
    const char* kind;
    std::vector<int> added;
    std::vector<int> removed;
  } cases[] = {
      {"TYRNMapVectorLayer", {1999, 1036}, {1038, 1999}},
      {"TYRNMapRGBLayer", {1032, 1037}, {1039, 1032}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    KindLayer* layer = NewLayer(c.kind);
    // Declared inside the loop, so that each kind starts with an empty log and the previous log
    // has detached from the map.
    LayerEventLog log;
    log.WatchLayerEvents(map);
    const int id = map->AddLayer(layer, area, 1, 1, 0);
    EXPECT_EQ(id, layer->GetLayerId());
    EXPECT_EQ(log.Codes(), c.added);
    // The events of joining carry -1, even though AddLayer answers the real id; only those of
    // leaving name the layer.
    for (const auto& e : log.entries) EXPECT_EQ(e.layerId, -1);
    EXPECT_EQ(map->FindLayerById(id), layer);

    log.entries.clear();
    // Takes the layer off the map but leaves the object alive, so the test has to destroy it
    // below.
    map->RemoveLayersOfSource(id);
    EXPECT_EQ(log.Codes(), c.removed);
    for (const auto& e : log.entries) EXPECT_EQ(e.layerId, id);
    layer->DestroyNow();
  }
  EXPECT_EQ(map->AddLayer(nullptr, area, 1, 1, 0), -1);
}

// The map is not told beforehand: destroying the layer must itself send the same two events as a
// removal, and the area must report the layer's id once.
TEST_F(MapLayersTest, ALayerDestroyedAnywhereLeavesTheMapAndItsArea) {
  KindLayer* layer = NewLayer("TYRNMapVectorLayer");
  const int id = map->AddLayer(layer, area, 1, 1, 0);
  LayerEventLog log;
  log.WatchLayerEvents(map);
  LayerEventLog areaLog;
  areaLog.Watch<ARELayerRemovedEvent>(area);

  layer->DestroyNow();
  EXPECT_EQ(log.Codes(), (std::vector<int>{1038, 1999}));
  ASSERT_EQ(areaLog.entries.size(), 1u);
  EXPECT_EQ(areaLog.entries[0].layerId, id);
  EXPECT_EQ(map->FindLayerById(id), nullptr);
}

// The hook's layer has no valid extents, which rules out drawing and display but not writing. A
// first argument of -1 or a null area yields -1 in place of a layer id.
TEST_F(MapLayersTest, AVectorLayerWithoutExtentsIsNeitherDrawableNorDisplayable) {
  const int id = map->CreateVectorLayer(3, 1, 1, 2, area, 1, nullptr, 0);
  TYRNMapLayer* layer = map->FindLayerById(id);
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->IsDrawable());
  EXPECT_FALSE(layer->IsDisplayable());
  EXPECT_TRUE(layer->IsWritable());
  EXPECT_EQ(map->CreateVectorLayer(-1, 1, 1, 2, area, 1, nullptr, 0), -1);
  EXPECT_EQ(map->CreateVectorLayer(3, 1, 1, 2, nullptr, 1, nullptr, 0), -1);
}

// Adding a table again answers the slot it already has, here 1 for the second and 0 for the first,
// and the log stays at two entries. A null table answers -1.
TEST_F(MapLayersTest, AddingAHeldTableAnswersItsSlotAndSendsNothing) {
  LayerEventLog log;
  log.Watch<MAPRSTAddedEvent>(map);
  RSTAbstract* first = HeldTable("One");
  RSTAbstract* second = HeldTable("Two");
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].rstId, second->GetUniqueId());

  EXPECT_EQ(map->AddRST(second), 1);
  EXPECT_EQ(map->AddRST(first), 0);
  EXPECT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(map->AddRST(nullptr), -1);
}

// The slots go from One, Two, Three to One, hole, Three: three slots but two tables. GetRST counts
// only the tables present, so index 1 gives Three and index 2 gives null, while AddRST answers
// slot numbers and puts the next table at 3. Removal also takes the table away from the layer that
// used it.
TEST_F(MapLayersTest, RemovingATableLeavesAHoleThatLookupsSkip) {
  RSTAbstract* first = HeldTable("One");
  RSTAbstract* second = HeldTable("Two");
  RSTAbstract* third = HeldTable("Three");
  KindLayer* layer = NewLayer("TYRNMapVectorLayer");
  map->AddLayer(layer, area, 1, 1, 0);
  layer->rst = second;
  LayerEventLog log;
  log.Watch<MAPRSTRemovedEvent>(map);
  // Read before the removal, so that the test need not touch the table once the map has let go of
  // it.
  const int secondId = second->GetUniqueId();

  EXPECT_EQ(map->RemoveRST(second), 0);
  EXPECT_EQ(layer->rst, nullptr);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].rstId, secondId);
  EXPECT_EQ(map->GetRSTSlotCount(), 3);
  EXPECT_EQ(map->GetRSTCount(), 2);
  EXPECT_EQ(map->GetRST(0), first);
  EXPECT_EQ(map->GetRST(1), third);
  EXPECT_EQ(map->GetRST(2), nullptr);
  EXPECT_EQ(map->FindRSTById(secondId), nullptr);
  // A new table takes a new slot, never the hole.
  EXPECT_EQ(map->AddRST(new FakeTable("Four")), 3);
}

// Destruction without RemoveRST leaves the same kind of hole: two slots remain, one table is
// counted, and index 1 finds nothing.
TEST_F(MapLayersTest, ATableDestroyedByItsOwnerLeavesItsSlot) {
  RSTAbstract* first = HeldTable("One");
  RSTAbstract* second = HeldTable("Two");
  second->DestroyNow();
  EXPECT_EQ(map->GetRSTCount(), 1);
  EXPECT_EQ(map->GetRSTSlotCount(), 2);
  EXPECT_EQ(map->GetRST(0), first);
  EXPECT_EQ(map->GetRST(1), nullptr);
}

// The new number is one above the highest in use, not the first gap: with "New GTD" and "New
// GTD(3)" held it is 4, not 2. Case is ignored, so "new gtd" leads to "New GTD(2)". Without
// symbols the base is "New RST", so "New GTD(9)" does not count and "New RST(5)" gives 6.
TEST_F(MapLayersTest, NewTablesGetTheNextFreeNumberedName) {
  struct Case {
    std::vector<const char*> held;
    int withSymbols;
    const char* expected;
  } cases[] = {
      {{"New GTD", "New GTD(3)"}, 1, "New GTD(4)"},
      {{"new gtd"}, 1, "New GTD(2)"},
      {{}, 1, "New GTD"},
      {{"New RST(5)", "New GTD(9)"}, 0, "New RST(6)"},
  };
  for (const Case& c : cases) {
    for (const char* name : c.held) HeldTable(name);
    const int id = map->NewRST(1, c.withSymbols, 1);
    RSTAbstract* made = map->FindRSTById(id);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), c.expected);
    EXPECT_TRUE(made->IsVectorRST());
    EXPECT_EQ(made->IsClassificationRST() != 0, c.withSymbols != 0);
    // Empties the map between cases, since a name left over would raise the next case's number.
    map->RemoveAllRSTs();
    EXPECT_EQ(map->GetRSTCount(), 0);
  }
}

// The default starts at -1, so setting -1 again answers -1 and sends nothing. A real change sends
// one event from the map and one from the following layer, whose follow flag is then cleared.
// GetDefaultRSTIndex answers the table's unique id, not its slot.
TEST_F(MapLayersTest, DefaultTableChangesOnlyWhenTheIdDiffers) {
  RSTAbstract* table = HeldTable("One");
  KindLayer* follower = NewLayer("TYRNMapVectorLayer");
  map->AddLayer(follower, area, 1, 1, 0);
  follower->useDefault = 1;
  LayerEventLog log;
  log.Watch<MAPDefaultRSTChangedEvent>(map);
  int layerEvents = 0;
  follower->AddCallback(
      LYRRSTChangedEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &layerEvents);

  EXPECT_EQ(map->SetDefaultRST(-1, 1), -1);
  EXPECT_TRUE(log.entries.empty());

  EXPECT_EQ(map->SetDefaultRST(table->GetUniqueId(), 1), 0);
  EXPECT_EQ(map->GetDefaultRSTIndex(), table->GetUniqueId());
  EXPECT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(layerEvents, 1);
  EXPECT_EQ(follower->useDefault, 0);
}

TEST_F(MapLayersTest, ALayerFollowingTheDefaultGetsTheDefaultTable) {
  RSTAbstract* table = HeldTable("One");
  KindLayer* layer = NewLayer("TYRNMapVectorLayer");
  layer->useDefault = 1;
  map->AddLayer(layer, area, 1, 1, 0);
  EXPECT_EQ(layer->rst, nullptr);  // no default yet
  map->SetDefaultRST(table->GetUniqueId(), 0);
  // Set again so that the result does not depend on what SetDefaultRST did to the flag. ApplyRST
  // with a null table then has to fall back on the default one.
  layer->useDefault = 1;
  map->ApplyRST(nullptr, layer);
  EXPECT_EQ(layer->rst, table);
}

// The step is opened and the map marked before the change, so that the state recorded is the one
// with no default, -1. Redo must then bring back the table's id.
TEST_F(MapLayersTest, UndoGivesBackTheFormerDefaultTable) {
  RSTAbstract* table = HeldTable("One");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  manager->EnableUndo();
  manager->StartNewUndoStep("@Test:Test");
  map->UndoMark();
  map->SetDefaultRST(table->GetUniqueId(), 1);
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_EQ(map->GetDefaultRSTIndex(), -1);
  ASSERT_EQ(manager->Redo(), 1);
  EXPECT_EQ(map->GetDefaultRSTIndex(), table->GetUniqueId());
}

// The two keys are written only when the default table has a file and a segment. No default and a
// default without a file both leave them out; the table of file 5, segment 2 writes 5 and 2.
TEST_F(MapLayersTest, TheTreeNamesTheDefaultTableByItsFileAndSegment) {
  RSTAbstract* stored = RSTMgr::GetIndirectRSTForFile(5, 2);
  ASSERT_NE(stored, nullptr);
  map->AddRST(stored);
  RSTAbstract* plain = HeldTable("Plain");
  struct Case {
    RSTAbstract* table;
    bool keys;
  } cases[] = {{nullptr, false}, {plain, false}, {stored, true}};
  for (const Case& c : cases) {
    map->SetDefaultRST(c.table ? c.table->GetUniqueId() : -1, 0);
    PTNSubTree tree("Map");
    ASSERT_EQ(map->Serialize(&tree), 1);
    EXPECT_EQ(tree.GetChild("DefRstFileId", "PTNInteger") != nullptr, c.keys);
    EXPECT_EQ(tree.GetChild("DefRstSegId", "PTNInteger") != nullptr, c.keys);
    if (c.keys) {
      EXPECT_EQ(tree.GetChildAsInteger("DefRstFileId"), 5);
      EXPECT_EQ(tree.GetChildAsInteger("DefRstSegId"), 2);
    }
  }
  // A map outside a project knows no files: the keys change nothing.
  TYRNMap* other = new TYRNMap(nullptr, "Other");
  PTNSubTree tree("Map");
  tree.AddChild(new PTNInteger("DefRstFileId", 5));
  tree.AddChild(new PTNInteger("DefRstSegId", 2));
  EXPECT_EQ(other->Restore(&tree), 1);
  EXPECT_EQ(other->GetDefaultRSTIndex(), -1);
  EXPECT_EQ(other->GetRSTCount(), 0);
  other->DestroyNow();
}

// The map ends up with no tables either way, but only "Own" is destroyed by Close. It was added
// first, so GetRST(0) is the table whose destruction is counted.
TEST_F(MapLayersTest, ClosingKeepsOnlyTheSurroundsTables) {
  HeldTable("Own");
  RSTAbstract* surround = HeldTable("Surround");
  surround->SetForSurround(1);
  int gone = 0;
  map->GetRST(0)->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &gone);
  map->Close();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(map->GetRSTCount(), 0);
  // Still alive (the sanitizer would object otherwise): its surround
  // releases it.
  surround->DestroyNow();
}

// FindLayerByName ignores case, while FindVectorLayerByName heeds it and passes over image layers.
// For new names the image's description "roads(4)" counts against "Roads", so the answer is
// "Roads(5)"; "Road" becomes "Road(2)" beside a layer called "Roads".
TEST_F(MapLayersTest, LayerLookupsAndNewLayerNames) {
  KindLayer* vector = NewLayer("TYRNMapVectorLayer");
  vector->SetName("Roads");
  vector->SetDescription("Roads");
  map->AddLayer(vector, area, 1, 1, 0);
  KindLayer* image = NewLayer("TYRNMapRGBLayer");
  image->SetName("Scene");
  image->SetDescription("roads(4)");
  map->AddLayer(image, area, 1, 1, 0);

  EXPECT_EQ(map->FindLayerByName("SCENE"), image);
  EXPECT_EQ(map->FindVectorLayerByName("Roads"), vector);
  EXPECT_EQ(map->FindVectorLayerByName("roads"), nullptr);
  EXPECT_EQ(map->FindVectorLayerByName("Scene"), nullptr);
  EXPECT_EQ(map->FindLayerByName(nullptr), nullptr);
  EXPECT_EQ(map->FindLayerById(-1), nullptr);
  EXPECT_EQ(map->FindVectorLayerIdByGDBLayer(nullptr), -1);

  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {{"Roads", "Roads(5)"}, {"Rivers", "Rivers"}, {"Road", "Road(2)"}, {nullptr, "New Vector Layer"}};
  for (const Case& c : cases) {
    char* name = map->MakeUniqueLayerName(c.base);
    EXPECT_STREQ(name, c.expected);
    // The name is allocated for the caller, who has to release it with free.
    free(name);
  }
}

// File and segment must both match: segment 4 of the same file finds nothing, and the table
// without a file is passed over.
TEST_F(MapLayersTest, TablesAreFoundByTheirFileAndSegment) {
  RSTAbstract* stored = RSTMgr::GetIndirectRSTForFile(7, 3);
  map->AddRST(stored);
  HeldTable("Plain");
  EXPECT_EQ(map->FindRSTByFileAndSegment(7, 3), stored);
  EXPECT_EQ(map->FindRSTByFileAndSegment(7, 4), nullptr);
}

// The project is declared first and so outlives the map, which is destroyed before the scope ends.
// AddRSTsOfFileName answers a table id, not a slot or a count; a missing file or a file id of -1
// answers -1 and leaves the one table as it was.
TEST(MapStyleFileTest, TheTablesOfAStyleFileJoinTheMapOnce) {
  styletabletest::StyleFileProject project;
  auto* map = new TYRNMap(styletabletest::gCurrent, "Sheet");
  const int id = map->AddRSTsOfFileName(project.path.c_str());
  ASSERT_GE(id, 0);
  EXPECT_EQ(map->GetRSTCount(), 1);
  EXPECT_EQ(map->FindRSTByFileName(project.path.c_str(), styletabletest::kStyleLayer), map->FindRSTById(id));
  EXPECT_EQ(map->FindRSTByFileName("elsewhere.rst", styletabletest::kStyleLayer), nullptr);
  EXPECT_EQ(map->AddRSTsOfFile(-1, 1), -1);
  EXPECT_EQ(map->AddRSTsOfFileName((project.path + ".missing").c_str()), -1);
  EXPECT_EQ(map->GetRSTCount(), 1);
  map->DestroyNow();
}

}  // namespace

}  // namespace maplayers_test
