/*
 * Exercises the behaviour map layers share through small concrete subclasses: defaults, property
 * setters and their events, saving and restoring, undo, colours and the wiring of ports to a
 * renderer. The plain tests build a layer alone or in the area of a fresh map; those on the
 * fixture put an application and a project into global slots and reach files through that
 * project's file manager. An event log has to be attached before the change it counts, and the
 * map's own change event arrives only after Pump(). Tables of captureless lambdas take the place
 * of the view and of adding a layer to a map, and as they are installed process-wide the fixture
 * takes them out again at teardown.
 */
#include "cv/mapmodel/maplayer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layervisitor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "styletablefixture.h"
#include "testsupport.h"

namespace maplayer_test {

namespace {

// A layer kind of the tests: ports of the given names accepting raster
// layers, drawn by the named renderer class.
class KindLayer : public TYRNMapLayer {
 public:
  // The ports are made with the layer as parent and no pointer to them is kept; tests get at them
  // again by name through FindPort. With no list the layer has no ports of its own.
  explicit KindLayer(TYRNObject* parent, std::initializer_list<const char*> ports = {}, const char* renderer = nullptr)
      : TYRNMapLayer(parent) {
    // The null last argument gives the registry no creator for this kind. SavedKind passes one,
    // which is what lets a project tree bring its layers back.
    mcRegisterTYRNClass("TestKindLayer", "TYRNMapLayer", nullptr);
    for (const char* name : ports) new TYRNMapLayerPort(this, name, 0, "TYRNRasterLayer", nullptr);
    SetRendererClassName(renderer);
  }
  const char* GetClassName() const override { return "TestKindLayer"; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

// The group a layer can belong to, as the layout model will provide it.
class MetaDouble : public TYRNObject {
 public:
  MetaDouble(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
    // Takes the class name TYRNMetaLayer itself, so code that looks for a group by class name
    // accepts this object.
    mcRegisterTYRNClass("TYRNMetaLayer", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TYRNMetaLayer"; }
};

// Layer numbers count up within the process, so the expected 1 and 2 hold only where no other test
// has built a layer before. Destroying the first layer ahead of the second shows that a number is
// not handed out again.
TEST(MapLayerTest, LayersAreNumberedFromOneAndStartWithTheirDefaults) {
  IN_FRESH_PROCESS([] {
    auto* first = new KindLayer(nullptr);
    EXPECT_STREQ(first->GetNameRef(), "Layer_1");
    EXPECT_EQ(first->GetLayerId(), 1);
    first->DestroyNow();
    auto* second = new KindLayer(nullptr);
    EXPECT_STREQ(second->GetNameRef(), "Layer_2");
    EXPECT_EQ(second->GetLayerId(), 2);
    EXPECT_TRUE(second->IsWritable());
    EXPECT_TRUE(second->IsDisplayable());
    EXPECT_TRUE(second->IsUserVisible());
    EXPECT_TRUE(second->IsDrawable());
    EXPECT_FALSE(second->IsInMemory());
    EXPECT_EQ(second->GetPriority(), 0);
    EXPECT_EQ(second->GetMinimumZoomScale(), 0.0);
    EXPECT_EQ(second->GetMaximumZoomScale(), 0.0);
    EXPECT_TRUE(second->IsA("TYRNUndo"));
    second->DestroyNow();
  });
}

// The rows run in order on one layer and one log, so stored values and event counts carry over.
// 32001 and -1 leave the priority at 0 with no event; 32000 is stored and sends one; repeating
// 32000 still answers 1 but the count stays at 1.
TEST(MapLayerTest, PriorityOutsideTheRangeIsRefusedSilently) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  ModelEventLog events;
  events.Watch(layer.get(), JPriorityChangedEvent::Code);
  struct Case {
    int value;
    int answer;
    int stored;
    int events;
  } cases[] = {{32001, 0, 0, 0}, {-1, 0, 0, 0}, {32000, 1, 32000, 1}, {32000, 1, 32000, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(layer->SetPriority(c.value, 1), c.answer) << c.value;
    EXPECT_EQ(layer->GetPriority(), c.stored) << c.value;
    EXPECT_EQ(events.Count(JPriorityChangedEvent::Code), c.events) << c.value;
  }
}

// The comparison ignores case, so "ROADS" neither replaces the stored "Roads" nor sends an event.
// Null is a real change here: it stores an empty string, and the getter then answers "" rather
// than null.
TEST(MapLayerTest, DescriptionEqualButForCaseSendsNothingAndNullEmpties) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  // Set before the log is attached, so the event of this first change is not counted.
  layer->SetDescription("Roads");
  ModelEventLog events;
  events.Watch(layer.get(), JDescriptionChangedEvent::Code);
  layer->SetDescription("ROADS");
  EXPECT_STREQ(layer->GetDescription(), "Roads");
  EXPECT_EQ(events.codes.size(), 0u);
  layer->SetDescription(nullptr);
  EXPECT_STREQ(layer->GetDescription(), "");
  EXPECT_EQ(events.codes.size(), 1u);
}

// The setters do not tell the map at once; the notice is queued and merged. Three changes
// therefore give no event before Pump() and exactly one after it.
TEST(MapLayerTest, ABurstOfPropertyChangesReachesTheMapOnce) {
  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  auto* layer = new KindLayer(area);
  // Delivers what building the map and adding the layer have queued, which would otherwise be
  // counted with the burst.
  Pump();
  ModelEventLog events;
  events.Watch(map.get(), JMapChangedEvent::Code);
  layer->SetWritable(0);
  layer->SetUserVisible(0);
  layer->SetDisplayable(0);
  EXPECT_EQ(events.codes.size(), 0u);
  Pump();
  EXPECT_EQ(events.Count(JMapChangedEvent::Code), 1);
}

TEST(MapLayerTest, MembersOfAMetaLayerCannotBeCutOrCopied) {
  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  // The group has to stand in the same area as the layer, since the layer knows it by name and
  // GetMetaLayer looks it up.
  new MetaDouble(area, "Group");
  auto* layer = new KindLayer(area);
  EXPECT_TRUE(layer->IsCutable());
  EXPECT_TRUE(layer->IsCopyable());
  // The name differs from "Group" in case only, and the group is still found. From here on the
  // layer counts as a member, which turns the answers of IsCutable and IsCopyable around.
  layer->SetMetaLayerName("group", "Slot1");
  EXPECT_NE(layer->GetMetaLayer(), nullptr);
  EXPECT_FALSE(layer->IsCutable());
  EXPECT_FALSE(layer->IsCopyable());
  EXPECT_FALSE(layer->IsPastable(nullptr));
}

// The first half checks what is written, the second what reading does with a tree that holds only
// some of the keys.
TEST(MapLayerTest, SavedKeysAndAbsentKeys) {
  TYRNOwned<KindLayer> saved(new KindLayer(nullptr));
  saved->SetDescription("Saved");
  saved->SetPriority(7, 0);
  saved->SetDisplayable(0);
  saved->SetMetaLayerName("Group", "Slot2");
  PTNSubTree tree("InstanceInfo");
  ASSERT_EQ(saved->Serialize(&tree), 1);
  // Without a file open for writing there is no "Editable".
  EXPECT_EQ(tree.GetChild("Editable"), nullptr);
  EXPECT_EQ(tree.GetChildAsInteger("Displayable"), 0);
  // The lookup goes by the exact text, so this string has to match the key letter for letter as
  // the layer writes it.
  EXPECT_NE(tree.GetChild("DispalywithinZoomScale"), nullptr);
  EXPECT_NE(tree.GetChild("MinimumZoomScale"), nullptr);
  EXPECT_STREQ(tree.GetChildAsString("MetaLayer"), "Group");
  EXPECT_STREQ(tree.GetChildAsString("Slot"), "Slot2");
  EXPECT_STREQ(tree.GetChildAsString("Description"), "Saved");
  EXPECT_EQ(tree.GetChildAsInteger("Priority"), 7);

  TYRNOwned<KindLayer> restored(new KindLayer(nullptr));
  // 5000.0 and 0 differ from the defaults 0.0 and 1. That they survive the read shows that an
  // absent key leaves the present value alone instead of setting the default again.
  restored->SetMinimumZoomScale(5000.0);
  restored->SetWritable(0);
  PTNSubTree partial("InstanceInfo");
  partial.AddChild(new PTNInteger("Displayable", 0));
  partial.AddChild(new PTNDouble("MaximumZoomScale", 250.0));
  partial.AddChild(new PTNString("Description", "Partial"));
  partial.AddChild(new PTNInteger("Priority", 3));
  EXPECT_EQ(restored->Deserialize(&partial), 1);
  EXPECT_EQ(restored->GetMinimumZoomScale(), 5000.0);
  EXPECT_EQ(restored->GetMaximumZoomScale(), 250.0);
  EXPECT_FALSE(restored->IsWritable());
  EXPECT_FALSE(restored->IsDisplayable());
  EXPECT_STREQ(restored->GetDescription(), "Partial");
  EXPECT_EQ(restored->GetPriority(), 3);
}

// A conversion that cannot be done answers 0, while the two functions without a result fall back:
// the extents become zeros or the area's paper rectangle, and a distance stays as it was.
TEST(MapLayerTest, ConversionsNeedAnAreaAndGeoreferencing) {
  TYRNOwned<KindLayer> loose(new KindLayer(nullptr, {"RedImage"}));
  double x = 0.0, y = 0.0;
  EXPECT_EQ(loose->GeorefPointToArea(1.0, 2.0, &x, &y), 0);
  EXPECT_EQ(loose->PaperToLayerGeoref(1.0, 2.0, &x, &y), 0);
  // Filled with nines so that the zeros expected below can only have been written by the call.
  double rect[4] = {9, 9, 9, 9};
  loose->GetExtentsInArea(rect);
  EXPECT_EQ(std::vector<double>(rect, rect + 4), (std::vector<double>{0, 0, 0, 0}));
  double length = 5.0;
  loose->PaperDistanceToLayer(&length);
  EXPECT_EQ(length, 5.0);

  // In an area but without a bound raster: no georeferencing of its own.
  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* placed = new KindLayer(area, {"RedImage"});
  EXPECT_EQ(placed->GetGeorefRef(), nullptr);
  EXPECT_EQ(placed->GeorefPointToArea(1.0, 2.0, &x, &y), 0);
  placed->GetExtentsInArea(rect);
  // The same call now has an area to fall back on, so the layer is taken to cover the whole paper
  // rectangle instead of 0, 0, 0, 0.
  const ANCRect paper = area->GetPaperRect();
  EXPECT_EQ(std::vector<double>(rect, rect + 4), (std::vector<double>{paper.x0, paper.y0, paper.x1, paper.y1}));
}

// Undo works on whole saved trees: the mark keeps the layer's state, Undo reads it back, and Redo
// restores the state that Undo replaced. The memory the manager counts for this has to return to
// its starting figure once the layer is gone.
TEST(MapLayerTest, UndoReadsTheSavedTreeBackAndBalancesTheAccount) {
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  manager->EnableUndo();
  // The manager is shared by the process and may already hold something, so the test compares with
  // this figure and not with zero.
  const int64_t startUsed = manager->GetMemUsed();
  {
    // The inner scope destroys the layer before the memory is compared at the end of the test.
    TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
    ModelEventLog events;
    events.Watch(layer.get(), JUndoChangedEvent::Code);
    manager->StartNewUndoStep("@Test:Layer");
    // Has to come after the step is opened and before the first change, because the state at this
    // moment is what Undo brings back: displayable, priority 0.
    layer->UndoMark();
    layer->SetDisplayable(0);
    layer->SetPriority(12, 0);
    ASSERT_EQ(manager->Undo(), 1);
    EXPECT_TRUE(layer->IsDisplayable());
    EXPECT_EQ(layer->GetPriority(), 0);
    // Two properties came back, but the tree is read as one operation and one event is sent.
    EXPECT_EQ(events.Count(JUndoChangedEvent::Code), 1);
    ASSERT_EQ(manager->Redo(), 1);
    EXPECT_FALSE(layer->IsDisplayable());
    EXPECT_EQ(layer->GetPriority(), 12);
  }
  EXPECT_EQ(manager->GetMemUsed(), startUsed);
}

// Each of the three real changes sends one event, and setting the same index or an equal colour
// again sends none, so the running count goes 1, 1, 2, 2, 3.
TEST(MapLayerTest, PoolIndexChangesDropTheCustomColour) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  ModelEventLog events;
  events.Watch(layer.get(), VLYRColorChangedEvent::Code);
  layer->SetColorPoolIndex(2, 0, 1);
  EXPECT_EQ(events.codes.size(), 1u);
  layer->SetColorPoolIndex(2, 0, 1);
  EXPECT_EQ(events.codes.size(), 1u);

  TYRNColor red(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                static_cast<unsigned char>(0));
  layer->SetColor(&red, 0, 1);
  EXPECT_EQ(events.codes.size(), 2u);
  ASSERT_NE(layer->GetColor(), nullptr);
  // Compared by value, as the layer need not hold the very object it was given.
  EXPECT_TRUE(layer->GetColor()->IsEqual(&red));
  layer->SetColor(&red, 0, 1);
  EXPECT_EQ(events.codes.size(), 2u);

  // Choosing a pool index ends the custom colour: the custom slot is null again and GetColor
  // answers the pool's own entry, hence the comparison of pointers below.
  layer->SetColorPoolIndex(4, 0, 1);
  EXPECT_EQ(events.codes.size(), 3u);
  EXPECT_EQ(layer->GetDefaultColour()->GetCustomColour(), nullptr);
  EXPECT_EQ(layer->GetColor(), GetPoolColour(4));
}

// The application's current project is the fixture's.
using styletabletest::gArgv;
using styletabletest::gCurrent;
using styletabletest::kAppLinks;

// Built once with static storage because the table is installed by address and has to outlive its
// use. The braces start each hook as null and two are then filled in; the casts rely on being
// handed maps only.
const TYRNProjectHooks kProjectLinks = [] {
  TYRNProjectHooks links{};
  links.mapSerial = [](TYRNObject* map) { return static_cast<int>(static_cast<TYRNMap*>(map)->GetUniqueId()); };
  links.currentArea = [](TYRNObject* map) -> TYRNObject* { return static_cast<TYRNMap*>(map)->GetCurrentArea(); };
  return links;
}();

// A layer kind restored from project trees: one image port.
class SavedKind : public KindLayer {
 public:
  explicit SavedKind(TYRNObject* parent) : KindLayer(parent, {"RedImage"}) {
    // The base constructor has registered TestKindLayer; this adds the second name together with
    // its creator. As it happens in the constructor, a layer of this kind must have been built in
    // the process before a project tree containing one can be read.
    mcRegisterTYRNClass("TestSavedKind", "TYRNMapLayer", Create);
  }
  const char* GetClassName() const override { return "TestSavedKind"; }
  // The creator called while a project tree is read. The name argument is ignored, since a layer
  // names itself.
  static TYRNObject* Create(TYRNObject* parent, const char*, PTNSubTree* tree) {
    auto* layer = new SavedKind(parent);
    // On a failed read the half-built layer is destroyed, so that it does not stay behind under
    // its parent, and null reports the failure.
    if (!layer->Deserialize(tree)) {
      layer->DestroyNow();
      return nullptr;
    }
    return layer;
  }
};

// Layers on files of the current project's file manager.
class MapLayerFileTest : public ::testing::Test {
 protected:
  // Formats are registered before a file can be opened, and the hooks are in place before the
  // application and project that rely on them are built. The former hooks and application are kept
  // for TearDown.
  void SetUp() override {
    ALLRegister();
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    formerLinks = TYRNSetProjectHooks(&kProjectLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    gCurrent = new TYRNProject(app, "<unnamed project>");
    // A plain object serves as the parent where a test needs no real map area. It belongs to the
    // project and goes with it, so it is not destroyed on its own.
    area = new TYRNObject(gCurrent, "Area");
    GetMessageCentre()->ClearMessages();
  }
  // Clears the layer hooks for the tests that set them, then destroys the project while its
  // application still exists, and puts the former application and hooks back.
  void TearDown() override {
    TYRNSetMapLayerHooks(nullptr);
    // A test may have put another project here, or none, so the slot is read now and not
    // remembered from SetUp.
    if (gCurrent) gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
    TYRNSetProjectHooks(formerLinks);
  }
  // Asked for anew on each call, so that it follows the current project when a test replaces it.
  FMFileManager* Manager() { return GetProjectFileManager(); }
  std::string Native(const std::string& name, int channels) { return WriteNativeFile(dir, name, channels); }
  // Channels count from 1. The file is used without a check, so callers first assert that the id
  // is not -1.
  TYRNLayer* Channel(int id, int channel) { return Manager()->GetTYRNFile(id)->GetLayerRef(2, channel); }
  TYRNMapLayerPort* Port(TYRNMapLayer* layer, const char* name) { return layer->FindPort(name); }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNObject* area = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  const TYRNProjectHooks* formerLinks = nullptr;
};

// With the ignored layer on channel 1 and the other on channel 2, a search for 1 finds nothing and
// one for 2 succeeds. Moving the other layer to channel 1 turns both answers round, which shows
// that the search compares the channel and not just the file.
TEST_F(MapLayerFileTest, SourceUseFindsOnlyAnotherLayerOnTheSoughtFileLayer) {
  const int id = Manager()->OpenFile(Native("use.zyq", 2).c_str(), "r");
  ASSERT_NE(id, -1) << imp_errstring;
  auto* map = new TYRNMap(gCurrent, "M");
  TYRNMapArea* mapArea = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(mapArea, nullptr);
  auto* mine = new KindLayer(nullptr, {"RedImage"});
  auto* other = new KindLayer(nullptr, {"RedImage"});
  // The layers were built without a parent. They have to join a map of the project, since the walk
  // goes through the project's maps and would not meet them otherwise.
  map->AddLayer(mine, mapArea, 0, 0, 0);
  map->AddLayer(other, mapArea, 0, 0, 0);
  ASSERT_EQ(Port(mine, "RedImage")->SetObject(Channel(id, 1)), 1);
  ASSERT_EQ(Port(other, "RedImage")->SetObject(Channel(id, 2)), 1);
  // Callback and visitor are new for each search, so a hit cannot carry over into the next one.
  auto seeks = [&](int channel) {
    SourceUseCallback use(Channel(id, channel), mine);
    TYRNLayerVisitor walker;
    TYRNObject* stoppedOn = walker.VisitMaps(&use, gCurrent);
    // The walk stops on the object where the callback succeeds and returns null when it runs to
    // the end, so its result and Found() have to agree.
    EXPECT_EQ(stoppedOn != nullptr, use.Found() != 0);
    return use.Found() != 0;
  };
  EXPECT_FALSE(seeks(1)) << "the layer to ignore is not another user";
  EXPECT_TRUE(seeks(2));
  ASSERT_EQ(Port(other, "RedImage")->SetObject(Channel(id, 1)), 1);
  EXPECT_TRUE(seeks(1));
  EXPECT_FALSE(seeks(2));
  map->DestroyNow();
}

TEST_F(MapLayerFileTest, EditableIsSavedOnlyForFilesOpenForWriting) {
  struct Case {
    const char* mode;
    bool written;
  } cases[] = {{"r", false}, {"r+", true}};
  for (const Case& c : cases) {
    // Each mode gets a file of its own, er.zyq and er+.zyq, so that the second open cannot be
    // answered with the entry already open for reading.
    const int id = Manager()->OpenFile(Native(std::string("e") + c.mode + ".zyq", 1).c_str(), c.mode);
    ASSERT_NE(id, -1) << c.mode;
    auto* layer = new KindLayer(area, {"RedImage"});
    ASSERT_EQ(Port(layer, "RedImage")->SetObject(Channel(id, 1)), 1);
    PTNSubTree tree("InstanceInfo");
    EXPECT_EQ(layer->Serialize(&tree), 1) << c.mode;
    EXPECT_EQ(tree.GetChild("Editable") != nullptr, c.written) << c.mode;
    // The layer keeps no file of its own here; the id comes from the channel bound to its port.
    EXPECT_EQ(layer->GetFileId(), id);
    layer->DestroyNow();
  }
}

// Guards the count of holders of a temporary file: a layer with two ports on it has one reference
// to give back, not one for each port.
TEST_F(MapLayerFileTest, AnInMemoryLayerReleasesItsSharedTemporaryFileOnce) {
  const int id = Manager()->CreateTempFile(3, 8, 8, 2, 1, "");
  ASSERT_NE(id, -1) << imp_errstring;
  FMGDBFile* entry = Manager()->GetEntry(id);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->IsHidden());
  const std::string path = entry->GetPath();
  // A second holder: a copy of the layer on the clipboard.
  ASSERT_EQ(Manager()->OpenHiddenFile(path.c_str(), "r+"), id);
  // Taken after the second open, so the figure includes both the layer's reference and the other
  // holder's.
  const int uses = entry->GetUseCount();

  auto* layer = new KindLayer(area, {"RedImage", "GreenImage"});
  ASSERT_EQ(Port(layer, "RedImage")->SetObject(Channel(id, 1)), 1);
  ASSERT_EQ(Port(layer, "GreenImage")->SetObject(Channel(id, 2)), 1);
  // Marks the layer as the holder of the temporary file, so that destroying it gives up a
  // reference.
  layer->SetInMemory(1);
  layer->DestroyNow();

  // Looked up again because the entry would be gone if the last reference had been released; the
  // old pointer must not be used to find that out.
  entry = Manager()->GetEntry(id);
  ASSERT_NE(entry, nullptr) << "the other holder's reference was released too";
  // One release takes the count down by one. Releasing for RedImage and again for GreenImage would
  // give uses - 2 and take the file away from the clipboard's copy.
  EXPECT_EQ(entry->GetUseCount(), uses - 1);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

// A renderer with image ports of tile layers and a georeferencing port.
class WiredRenderer : public TYRNRenderer {
 public:
  WiredRenderer() : TYRNRenderer(nullptr, "Renderer") {
    // The four image ports take positions 0 to 3, and the last increment leaves 4 for the
    // georeferencing port.
    int index = 0;
    for (const char* name : {"RedImage", "GreenImage", "BlueImage", "AOI"})
      SetPort(new TYRNRenderPort(this, name, 0, 1, "TYRNTileLayer"), index++);
    SetPort(new TYRNRenderPort(this, "Georef", 0, 1, "TYRNGeoref"), index);
  }
  // Nothing is drawn in these tests; the renderer exists to have its ports filled and read back.
  void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {}
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
};

struct WarpLog {
  std::vector<TYRNObject*> sources;
  std::vector<TYRNObject*> backgrounds;
};
// Global because the hooks are plain function pointers and cannot capture. A test that reads it
// has to reset it first.
WarpLog gWarps;

const TYRNMapLayerHooks kViewSeams = [] {
  TYRNMapLayerHooks seams{};
  // Answers a fixed view of 8 by 8 whatever view layer is passed, which lets the tests pass null.
  // The georeferencing is new on each call, has no parent and is not kept here.
  seams.viewGeoref = [](TYRNTKVViewLayer*, TYRNMapLayer*, XOMRect* rect) {
    rect->Set(0, 0, 8, 8);
    auto* georef = new TYRNGeoref(nullptr, "ViewGeoref");
    georef->SetXYSize(8, 8);
    return georef;
  };
  // Does no warping: it records the source and hands back that source's own tile layer. Different
  // channels thus give different results, and the number of records is the number of warps asked
  // for.
  seams.createWarpedLayer = [](TYRNTKVViewLayer*, TYRNRenderer*, TYRNObject* source, TYRNObject*, TYRNGeoref* georef,
                               const XOMRect*, TYRNMapLayer*) -> TYRNObject* {
    // Finding the prefix at position 0 means that the name starts with it. It shows that the
    // warper is given its own copy and not the view's object.
    EXPECT_EQ(std::string(georef->GetNameRef()).rfind("WarperEGeorefCopy", 0), 0u);
    gWarps.sources.push_back(source);
    return static_cast<TYRNRasterLayer*>(source)->GetTileLayerRef();
  };
  seams.setWarperBackground = [](TYRNObject*, TYRNObject* setup) { gWarps.backgrounds.push_back(setup); };
  return seams;
}();

// Four ports are bound to three channels. AOI repeats channel 1, so three warps are expected, and
// the renderer's AOI port has to receive the very layer made for RedImage.
TEST_F(MapLayerFileTest, ConnectRendererWarpsEachSourceOnce) {
  TYRNSetMapLayerHooks(&kViewSeams);
  gWarps = WarpLog();
  const int id = Manager()->OpenFile(Native("rgb.zyq", 3).c_str(), "r");
  ASSERT_NE(id, -1);
  auto* layer = new KindLayer(area, {"RedImage", "GreenImage", "BlueImage", "AOI"});
  for (int c = 1; c <= 3; ++c)
    ASSERT_EQ(layer->FindPort(c == 1 ? "RedImage" : c == 2 ? "GreenImage" : "BlueImage")->SetObject(Channel(id, c)), 1);
  ASSERT_EQ(Port(layer, "AOI")->SetObject(Channel(id, 1)), 1);

  TYRNOwned<WiredRenderer> renderer(new WiredRenderer());
  layer->ConnectRenderer(nullptr, renderer.get(), 0);
  ASSERT_EQ(gWarps.sources.size(), 3u);
  EXPECT_EQ(gWarps.sources[0], Channel(id, 1));
  EXPECT_EQ(gWarps.sources[1], Channel(id, 2));
  EXPECT_EQ(gWarps.sources[2], Channel(id, 3));
  TYRNObject* red = renderer->GetPortInfoRef("RedImage")->GetLayerRef(0);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(renderer->GetPortInfoRef("AOI")->GetLayerRef(0), red);
  EXPECT_NE(renderer->GetPortInfoRef("GreenImage")->GetLayerRef(0), red);
  TYRNObject* georef = renderer->GetPortInfoRef("Georef")->GetLayerRef(0);
  ASSERT_NE(georef, nullptr);
  // The renderer's copy is told from the warper's by the start of its name: "WarperEGeorefCopy"
  // contains this text too, but not at position 0.
  EXPECT_EQ(std::string(georef->GetNameRef()).rfind("EGeorefCopy", 0), 0u);
  // The width of the rectangle that the viewGeoref hook filled in.
  EXPECT_EQ(renderer->GetActiveArea()->width, 8);
}

TEST_F(MapLayerFileTest, UnknownRenderersAndUnconvertibleObjectsAreTraced) {
  TYRNSetMapLayerHooks(&kViewSeams);
  auto* layer = new KindLayer(area, {"RedImage"}, "NoSuchRenderer");
  // The messages are traced only while the debug mode of this class is on. The registry is shared
  // by the process, so the mode is switched off again at the end.
  GetTYRNRegistry()->SetDebugMode("TestKindLayer", 1);
  auto* colour = new TYRNColor(layer, "Odd");
  // The layer's port accepts colours, so binding succeeds. The renderer's port of the same name
  // wants a tile layer, and the mismatch shows only when ConnectRenderer tries to pass the object
  // on.
  auto* port = new TYRNMapLayerPort(layer, "GreenImage", 0, "TYRNColor", nullptr);
  ASSERT_EQ(port->SetObject(colour), 1);
  TYRNOwned<WiredRenderer> renderer(new WiredRenderer());
  TraceCapture trace(1);
  EXPECT_EQ(layer->CreateRenderer(nullptr), nullptr);
  EXPECT_NE(trace.text().find("Do not know how to create renderer of type: NoSuchRenderer\n"), std::string::npos);
  layer->ConnectRenderer(nullptr, renderer.get(), 0);
  EXPECT_NE(trace.text().find("Unable to convert TYRNColor to TYRNTileLayer.\n"), std::string::npos);
  EXPECT_EQ(renderer->GetPortInfoRef("GreenImage")->GetLayerRef(0), nullptr);
  // Left empty for another reason: nothing was ever bound to the layer's own RedImage port.
  EXPECT_EQ(renderer->GetPortInfoRef("RedImage")->GetLayerRef(0), nullptr);
  // Takes the colour off the port while both still exist; the two are children of the layer and go
  // with it at teardown.
  port->SetObject(nullptr);
  GetTYRNRegistry()->SetDebugMode("TestKindLayer", 0);
}

// Saves layers on channels 3 and 4, deletes channel 1 from the file and loads the project again.
// The remaining channels move down by one, so the layers have to be recognised by the channel ids
// and end up on 2 and 3, each with a message about the move.
TEST_F(MapLayerFileTest, AProjectFindsItsChannelsAfterAnEarlierOneWasDeleted) {
  const std::string file = Native("four.zyq", 4);
  const std::string project = dir.file("layers.gpr");
  {
    // Channels are told apart by ids made from their contents.
    FILE* fp = GDBOpen(file.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    for (int channel = 1; channel <= 4; ++channel) {
      std::vector<uint8_t> pixels(64);
      // Gives each channel its own run of values: channel 1 holds 37 to 100 and channel 4 holds
      // 148 to 211. None passes 255, so no run wraps round.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(channel * 37 + i);
      GDBByteChanIO(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    }
    GDBClose(fp);
  }
  {
    gCurrent->SetName(project.c_str(), nullptr);
    const int id = Manager()->OpenFile(file.c_str(), "r+");
    ASSERT_NE(id, -1);
    auto* map = new TYRNMap(gCurrent, "Map");
    TYRNMapArea* mapArea = map->FindAreaByIndex(map->NewArea(-1, -1));
    for (int channel : {3, 4}) {
      auto* layer = new SavedKind(mapArea);
      layer->SetDescription(("Channel " + std::to_string(channel)).c_str());
      ASSERT_EQ(layer->FindPort("RedImage")->SetObject(Channel(id, channel)), 1);
    }
    // Has to be written while the file still has four channels, so that the saved numbers 3 and 4
    // are out of date when the project is read.
    ASSERT_EQ(gCurrent->SaveProject(project.c_str()), 1);
    gCurrent->DestroyNow();
    // The project a load replaces holds none of the files: the layers read
    // must find theirs among the entries of the project being built.
    gCurrent = new TYRNProject(app, "<unnamed project>");
  }
  // Takes over the empty project, since gCurrent is pointed at the loaded one further down and
  // TearDown destroys only what stands there.
  TYRNOwned<TYRNProject> replaced(gCurrent);
  FILE* fp = GDBOpen(file.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  const int gone[] = {1};
  // Done on a handle of the test's own, after the earlier project is gone, so no file manager
  // knows of the change.
  ASSERT_EQ(GDBChanDelete(fp, 1, gone, nullptr), 1) << imp_errstring;
  GDBClose(fp);

  // Static so that the captureless lambda below can reach it, and cleared because a static
  // outlives one run of the test.
  static std::vector<TYRNMapLayer*> joined;
  joined.clear();
  TYRNMapLayerHooks seams{};
  // Replaces joining the map and records the layer instead. The area must already be the layer's
  // parent at this point; the answer 1 reports success.
  seams.addLayerToMap = [](TYRNMap*, TYRNMapLayer* layer, TYRNMapArea* area) {
    EXPECT_EQ(layer->GetParent(), area);
    joined.push_back(layer);
    return 1;
  };
  TYRNSetMapLayerHooks(&seams);
  GetMessageCentre()->ClearMessages();
  TYRNProject* loaded = LoadProject(project.c_str());
  ASSERT_NE(loaded, nullptr);
  gCurrent = loaded;
  ASSERT_EQ(loaded->GetMaps().GetCount(), 1);
  auto* map = dynamic_cast<TYRNMap*>(static_cast<XOMObject*>(loaded->GetMaps()[0]));
  ASSERT_NE(map, nullptr);
  // The array is the caller's to delete, while the layers in it stay with the map.
  XOMArray* layers = map->GetMapLayers();
  std::vector<int> channels;
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<XOMObject*>((*layers)[i]));
    ASSERT_NE(layer, nullptr);
    TYRNMapLayerPort* port = layer->FindPort("RedImage");
    ASSERT_NE(port->GetObject(), nullptr) << layer->GetDescription();
    channels.push_back(port->GetLayerIndex());
  }
  EXPECT_EQ(joined.size(), 2u) << "each restored layer joins its map once complete";
  delete layers;
  // Channels 3 and 4 became 2 and 3 when channel 1 went. Going by the saved numbers would have
  // given 3 and a channel 4 that no longer exists.
  EXPECT_EQ(channels, (std::vector<int>{2, 3}));

  // Each layer's problems stand in one message under the layer heading.
  int headed = 0;
  for (int i = 0; i < GetMessageCentre()->GetChildCount(); ++i) {
    auto* message = dynamic_cast<TYRNMessage*>(GetMessageCentre()->GetChild(i));
    if (!message) continue;
    const std::vector<std::string> lines = TakeList(message->GetAllLines());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Other messages may come up during a load; only those about a moved channel are counted.
    if (text.find("Requested Channel") == std::string::npos) continue;
    ++headed;
    // The heading is put together from the layer itself: "Test layer" is the kind's type
    // description and the quoted part begins the description set before saving.
    EXPECT_EQ(lines.front().rfind("There was a problem with the Test layer \"Channel ", 0), 0u) << text;
    EXPECT_NE(text.find("Using Channel"), std::string::npos) << text;
  }
  EXPECT_EQ(headed, 2);
}

}  // namespace

}  // namespace maplayer_test
