/*
 * Checks how a map area orders its layers and graph objects, takes its projection from the first
 * layer, announces changes and collects clip contours. The fixture installs hooks through which
 * the area reads a test layer's georeference and sets its flags. A test takes an area from
 * FreshArea, adds layers directly or through Stack, and then looks at Order, the priorities, an
 * EventLog or the clip polygon. The hooks are global, so TearDown resets them, then destroys the
 * maps in owned, and destroys the app last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/clippolygon.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace arealayers_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// The remaining arguments are fixed, because a layer's real corners are set afterwards on its
// georeference.
ProjInfo_t Projection(const char* geosys) {
  ProjInfo_t p;
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  return p;
}

// A map layer of the class it is told, with its own georeferencing when it
// is given a system.
class TestLayer : public TYRNMapLayer {
 public:
  TestLayer(const char* className, int priority, const char* geosys = nullptr, double x0 = 0, double y0 = 0,
            double x1 = 1000, double y1 = 1000)
      : TYRNMapLayer(nullptr), className(className) {
    // The number is stored before the layer has a parent, so there is nothing to re-sort yet;
    // SetPriority is used later where a new order is wanted.
    StorePriority(priority);
    // Without a system georef stays null, and the layerGeoref hook passes that null on to the
    // area.
    if (!geosys) return;
    georef = new TYRNGeoref(this, "Georef");
    ProjInfo_t p = Projection(geosys);
    georef->SetProjection(&p);
    georef->SetXYSize(100, 100);
    // The upper left corner comes first, so y1 goes with x0. For 500000, 4000000, 510000, 4005000
    // the corners are (500000, 4005000) and (510000, 4000000).
    georef->SetULLRCorners(x0, y1, x1, y0);
  }
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return gdb; }

  const char* className;
  GDBLayer_t* gdb = nullptr;
  TYRNGeoref* georef = nullptr;
};

// Both names must match the classes registered in SetUp, where the second descends from
// TYRNMapRasterLayer and therefore counts as a raster.
constexpr const char* kVector = "TYRNMapVectorLayer";
constexpr const char* kImage = "TYRNMapRGBLayer";

struct EventLog {
  struct Entry {
    int code;
    int32_t areaId;
    int32_t layerId;
  };
  std::vector<Entry> entries;
  static void CB(XOMEvent* event) {
    auto* log = static_cast<EventLog*>(event->GetUserData());
    // Both ids stay -1 for a code that is neither added nor removed, such as the list change
    // watched in the graph object test.
    Entry entry{event->GetCode(), -1, -1};
    if (event->GetCode() == ARELayerAddedEvent::Code) {
      entry.areaId = static_cast<ARELayerAddedEvent*>(event)->AreaId;
      entry.layerId = static_cast<ARELayerAddedEvent*>(event)->LayerId;
    } else if (event->GetCode() == ARELayerRemovedEvent::Code) {
      entry.areaId = static_cast<ARELayerRemovedEvent*>(event)->AreaId;
      entry.layerId = static_cast<ARELayerRemovedEvent*>(event)->LayerId;
    }
    log->entries.push_back(entry);
  }
  // With EvImmediate the entry is there as soon as AddLayer or RemoveLayer returns, so the tests
  // need no dispatch loop before reading it. The log travels as user data, which is how the static
  // CB finds it.
  void Watch(XOMEvObject* object, int code) { object->AddCallback(code, CB, EvImmediate, nullptr, this); }
};

class AreaLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRasterLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRGBLayer", "TYRNMapRasterLayer", nullptr);
    registry->RegisterClass(nullptr, "MahMap", "TYRNMap", nullptr);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    // The empty braces zero the hooks that are not assigned below.
    TYRNMapAreaHooks seams{};
    // These casts are unchecked, so a layer that reaches the hooks must be a TestLayer.
    seams.layerGeoref = [](TYRNObject* layer) { return static_cast<TestLayer*>(layer)->georef; };
    seams.setLayerDrawable = [](TYRNObject* layer, int32_t flag) { static_cast<TestLayer*>(layer)->SetDrawable(flag); };
    seams.setLayerDisplayable = [](TYRNObject* layer, int32_t flag) {
      static_cast<TestLayer*>(layer)->SetDisplayable(flag);
    };
    TYRNSetMapAreaHooks(&seams);
  }
  void TearDown() override {
    TYRNSetMapAreaHooks(nullptr);
    for (TYRNObject* object : owned) object->DestroyNow();
    // Events still queued are run while the app exists, before the former app is put back.
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  // A new area of a new map, waiting for its first layer.
  TYRNMapArea* FreshArea() {
    auto* map = new TYRNMap(nullptr, "Map");
    // The map is kept for TearDown to destroy; the returned area belongs to it and is not released
    // by the test.
    owned.push_back(map);
    return map->FindAreaByIndex(map->NewArea(-1, -1));
  }
  // Adds unplaced layers of the given kinds and priorities in that order.
  std::vector<TestLayer*> Stack(TYRNMapArea* area, std::vector<std::pair<const char*, int>> layers) {
    std::vector<TestLayer*> added;
    for (const auto& [kind, priority] : layers) {
      added.push_back(new TestLayer(kind, priority));
      // The final 0 leaves the stored priority alone, so a stack may start with gaps such as 5, 7,
      // 9.
      area->AddLayer(added.back(), 0, 0);
    }
    return added;
  }
  // The area's base layers from bottom to top.
  static std::vector<TYRNObject*> Order(TYRNMapArea* area) {
    std::vector<TYRNObject*> order;
    // The cast leaves out children that are not base layers, so indexes in the result can differ
    // from child indexes.
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (dynamic_cast<TYRNBaseLayer*>(area->GetChild(i))) order.push_back(area->GetChild(i));
    return order;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  std::vector<TYRNObject*> owned;
};

TEST_F(AreaLayersTest, TheFirstGeoreferencedLayerDefinesTheAreaAndLaterOnesAreChecked) {
  TYRNMapArea* area = FreshArea();
  ASSERT_NE(area, nullptr);
  auto* first = new TestLayer(kVector, 0, "UTM 11 D000", 500000, 4000000, 510000, 4005000);
  EXPECT_EQ(area->AddLayer(first, 0, 0), first->GetLayerId());
  EXPECT_EQ(std::string(area->GetProjectionString()).substr(0, 3), "UTM");
  const ANCRect ground = area->GetGroundRect();
  EXPECT_NEAR(ground.x0, 500000, 1e-6);
  EXPECT_NEAR(ground.y1, 4005000, 1e-6);
  // The first layer has fixed the ground, so the area no longer waits for one; this flag returns
  // to 1 when the last layer is removed.
  EXPECT_EQ(area->GetFitToFirstLayer(), 0);
  EXPECT_EQ(area->IsYReversed(), 0);

  // Zone 12 differs from the area's zone 11 but can be converted to it, so the layer stays
  // drawable. PIXEL below has no such conversion, and the layer loses both flags.
  auto* convertible = new TestLayer(kVector, 0, "UTM 12 D000", 100000, 4000000, 110000, 4005000);
  area->AddLayer(convertible, 0, 0);
  EXPECT_EQ(convertible->IsDrawable(), 1);
  auto* unprojectable = new TestLayer(kVector, 0, "PIXEL", 0, 0, 100, 100);
  area->AddLayer(unprojectable, 0, 0);
  EXPECT_EQ(unprojectable->IsDrawable(), 0);
  EXPECT_EQ(unprojectable->IsDisplayable(), 0);
  EXPECT_EQ(area->GetLayerCount(), 3) << "an undrawable layer still joins";
  EXPECT_STREQ(area->GetProjectionString(), first->georef->GetProjectionRef()->geosys)
      << "later layers leave the projection";
  EXPECT_EQ(area->AddLayer(nullptr, 0, 0), -1);
}

TEST_F(AreaLayersTest, APixelFirstLayerFlipsTheGroundOnlyWhenItIsAVectorLayer) {
  struct Case {
    const char* kind;
    int reversed;
  } cases[] = {{kVector, 1}, {kImage, 0}};
  for (const Case& c : cases) {
    TYRNMapArea* area = FreshArea();
    area->AddLayer(new TestLayer(c.kind, 0, "PIXEL", 0, 0, 100, 100), 0, 0);
    EXPECT_EQ(area->IsYReversed(), c.reversed) << c.kind;
    // A second layer that toggled the flag would turn the vector case back to 0, so the repeat
    // shows that the first layer alone decides.
    area->AddLayer(new TestLayer(c.kind, 0, "PIXEL", 0, 0, 100, 100), 0, 0);
    EXPECT_EQ(area->IsYReversed(), c.reversed) << c.kind << ": once only";
  }
}

TEST_F(AreaLayersTest, AddingAndRemovingAnnounceOnAreaAndMapAndTheLastLayerResetsTheArea) {
  TYRNMapArea* area = FreshArea();
  EventLog onArea, onMap;
  for (int code : {int(ARELayerAddedEvent::Code), int(ARELayerRemovedEvent::Code)}) {
    onArea.Watch(area, code);
    onMap.Watch(area->GetMap(), code);
  }
  // A pixel vector layer sets the reversed flag to 1, which makes the reset to 0 at the end a
  // visible change.
  auto* layer = new TestLayer(kVector, 0, "PIXEL", 0, 0, 100, 100);
  const int id = area->AddLayer(layer, 0, 0);
  ASSERT_EQ(onArea.entries.size(), 1u);
  EXPECT_EQ(onArea.entries[0].areaId, area->GetAreaId());
  EXPECT_EQ(onArea.entries[0].layerId, id);
  ASSERT_EQ(onMap.entries.size(), 1u);
  EXPECT_EQ(onMap.entries[0].layerId, id);
  ASSERT_EQ(area->IsYReversed(), 1);

  // RemoveLayer answers 0 for success and 1 for an unknown id, the opposite sense of MoveLayer and
  // AddClipContour.
  EXPECT_EQ(area->RemoveLayer(id + 1000), 1) << "an unknown id changes nothing";
  EXPECT_EQ(onArea.entries.size(), 1u);
  EXPECT_EQ(area->RemoveLayer(id), 0);
  ASSERT_EQ(onArea.entries.size(), 2u);
  EXPECT_EQ(onArea.entries[1].code, ARELayerRemovedEvent::Code);
  EXPECT_EQ(onArea.entries[1].layerId, id);
  EXPECT_EQ(onArea.entries[1].areaId, area->GetAreaId());
  EXPECT_EQ(area->GetUnitsIndex(), 2);
  EXPECT_EQ(area->GetFitToFirstLayer(), 1);
  EXPECT_EQ(area->IsYReversed(), 0);
}

TEST_F(AreaLayersTest, PlacedVectorLayersGoOnTopAndImagesBelowTheVectorsAboveTheRasters) {
  TYRNMapArea* area = FreshArea();
  auto* raster = new TestLayer(kImage, 0);
  auto* lower = new TestLayer(kVector, 0);
  auto* upper = new TestLayer(kVector, 0);
  // The final 1 asks the area to choose the priority, so the zeros given to the constructors do
  // not decide the order.
  for (TestLayer* layer : {raster, lower, upper}) area->AddLayer(layer, 0, 1);
  EXPECT_EQ(upper->GetPriority(), lower->GetPriority() + 1);
  EXPECT_EQ(upper->GetPriority(), area->GetMaxLayerPriority());

  auto* image = new TestLayer(kImage, 0);
  area->AddLayer(image, 0, 1);
  EXPECT_EQ(Order(area), (std::vector<TYRNObject*>{raster, image, lower, upper}));
  const std::vector<int> priorities{raster->GetPriority(), image->GetPriority(), lower->GetPriority(),
                                    upper->GetPriority()};
  // The new image takes 1, just above the raster at 0, and the two vectors end up at 2 and 3.
  EXPECT_EQ(priorities, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(AreaLayersTest, MovingBetweenNeighboursRenumbersTheLayersAboveUntilAGap) {
  TYRNMapArea* area = FreshArea();
  std::vector<TestLayer*> l = Stack(area, {{kVector, 3}, {kVector, 4}, {kVector, 5}, {kVector, 9}, {kImage, 7}});
  TestLayer* moved = l[4];
  // The moved layer takes priority 4 from l[1], which goes to 5 and pushes l[2] to 6. The
  // renumbering stops there, because l[3] at 9 is already higher.
  EXPECT_EQ(area->MoveLayer(moved, l[1], 0), 1);
  EXPECT_EQ(Order(area), (std::vector<TYRNObject*>{l[0], moved, l[1], l[2], l[3]}));
  std::vector<int> priorities;
  for (TYRNObject* layer : Order(area)) priorities.push_back(static_cast<TestLayer*>(layer)->GetPriority());
  EXPECT_EQ(priorities, (std::vector<int>{3, 4, 5, 6, 9}));

  EXPECT_EQ(area->MoveLayer(nullptr, nullptr, 1), 0);
  TestLayer stranger(kVector, 1);
  EXPECT_EQ(area->MoveLayer(moved, &stranger, 1), 0) << "before must be a child";
}

TEST_F(AreaLayersTest, APriorityChangeResortsImagesBelowVectorsOfTheSamePriority) {
  TYRNMapArea* area = FreshArea();
  std::vector<TestLayer*> l = Stack(area, {{kVector, 1}, {kImage, 2}, {kVector, 3}});
  ASSERT_EQ(area->LayersOutOfOrder(), 0);
  // The priorities 1, 2, 3 become 1, 2, 0, which sends l[2] to the bottom. Setting l[1] to 1 next
  // creates the tie with l[0].
  l[2]->SetPriority(0, 1);
  EXPECT_EQ(Order(area), (std::vector<TYRNObject*>{l[2], l[0], l[1]}));
  l[1]->SetPriority(1, 1);
  EXPECT_EQ(Order(area), (std::vector<TYRNObject*>{l[2], l[1], l[0]})) << "the image sorts below at equal priority";
  // The check wants strictly rising priorities, so 0, 1, 1 is reported although the sort has
  // settled the order.
  EXPECT_EQ(area->LayersOutOfOrder(), 1) << "equal priorities never count as ordered";
}

TEST_F(AreaLayersTest, LookupsOverTheLayers) {
  TYRNMapArea* area = FreshArea();
  EXPECT_EQ(area->GetFirstLayer(), nullptr);
  EXPECT_EQ(area->GetLastBaseLayer(), nullptr);
  // An empty area gives the same 0 as one whose top layer has priority 0, so this value cannot
  // tell whether layers exist.
  EXPECT_EQ(area->GetMaxLayerPriority(), 0);
  std::vector<TestLayer*> l = Stack(area, {{kImage, 1}, {kVector, 4}, {kVector, 6}});
  // Hiding a layer lowers the visible count from 3 to 2; the other counts, the last layer and the
  // highest priority still include it.
  l[2]->SetDisplayable(0);
  EXPECT_EQ(area->GetLayerCount(), 3);
  EXPECT_EQ(area->GetRasterLayerCount(), 1);
  EXPECT_EQ(area->GetVectorLayerCount(), 2);
  EXPECT_EQ(area->CountVisibleLayers(), 2);
  EXPECT_EQ(area->GetFirstLayer(), l[0]);
  EXPECT_EQ(area->GetLastBaseLayer(), l[2]);
  EXPECT_EQ(area->GetMaxLayerPriority(), 6);
  EXPECT_EQ(area->FindLayerById(l[1]->GetLayerId()), l[1]);
  EXPECT_EQ(area->FindLayerById(-5), nullptr);
  EXPECT_EQ(area->FindLayerByName(l[2]->GetNameRef()), l[2]);
  EXPECT_EQ(area->FindLayerByName(nullptr), nullptr);
  EXPECT_EQ(area->FindLayerByName("nothing"), nullptr);
  XOMArray* files = area->GetFiles();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->GetCount(), 0) << "layers without bound ports have no files";
  // The caller owns the returned array and deletes it, even when it is empty.
  delete files;
}

// A drawing on the area, as the layout model will provide it.
class GraphDouble : public TYRNObject {
 public:
  explicit GraphDouble(int32_t priority) : TYRNObject(nullptr, "Graph"), priority(priority) {}
  const char* GetClassName() const override { return "TYRNGraphObject"; }
  int32_t priority;
};

TEST_F(AreaLayersTest, GraphObjectsFollowTheOtherChildrenInTheirPriorityOrder) {
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNGraphObject", "TYRNObject", nullptr);
  // Starting from the installed hooks keeps those of SetUp; a fresh structure would drop the
  // georeference and flag hooks that the layers rely on.
  TYRNMapAreaHooks seams = GetMapAreaHooks();
  seams.graphObjectPriority = [](TYRNObject* object) { return static_cast<GraphDouble*>(object)->priority; };
  TYRNSetMapAreaHooks(&seams);
  TYRNMapArea* area = FreshArea();
  EventLog log;
  log.Watch(area, JGOListChangedEvent::Code);
  auto* high = new GraphDouble(5);
  auto* low = new GraphDouble(2);
  area->AddGraphObject(high);
  // The layer is added between the two drawings to show that it still ends up below both.
  TYRNObject* layer = Stack(area, {{kVector, 1}})[0];
  area->AddGraphObject(low);
  // The check covers the last three children, so it does not depend on what else the area holds
  // before them.
  const int n = area->GetChildCount();
  ASSERT_GE(n, 3);
  EXPECT_EQ((std::vector<TYRNObject*>{area->GetChild(n - 3), area->GetChild(n - 2), area->GetChild(n - 1)}),
            (std::vector<TYRNObject*>{layer, low, high}));
  // The two drawings account for one list change apiece, and the layer added between them for
  // none.
  EXPECT_EQ(log.entries.size(), 2u);

  // Changing the field moves nothing by itself. The area re-sorts when the dispatcher delivers the
  // event, and 9 then puts this drawing above the one at 5.
  low->priority = 9;
  low->SendEvent(new JPriorityChangedEvent(low));
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_EQ(area->GetChild(n - 1), low);
  EXPECT_EQ(log.entries.size(), 3u);

  // The area refuses this object, so the test keeps ownership and has to release it.
  TYRNOwned<TYRNObject> stranger(new TYRNObject(nullptr, "Other"));
  area->AddGraphObject(stranger.get());
  EXPECT_EQ(stranger->GetParent(), nullptr) << "only graph objects join";
  EXPECT_EQ(log.entries.size(), 3u);
}

TEST_F(AreaLayersTest, ClipContoursKeepTheirVerticesAndAHoleFlag) {
  TYRNMapArea* area = FreshArea();
  // Nine numbers make three vertices of x, y, z: (0, 0), (10, 0) and (10, 10), with z 7. Reading
  // them in pairs would give 7 for the second x, where the test expects 10.
  const double square[] = {0, 0, 7, 10, 0, 7, 10, 10, 7};
  EXPECT_EQ(area->AddClipContour(nullptr, 3, 0), 0);
  EXPECT_EQ(area->AddClipContour(square, 0, 0), 0);
  EXPECT_EQ(area->GetClipPolygon(), nullptr);
  EXPECT_EQ(area->GetClipMode(), 0);
  struct Case {
    int32_t hole;
    // A nonzero hole flag is stored as 1, as the 5 shows.
    int32_t stored;
  } cases[] = {{0, 0}, {5, 1}, {1, 1}};
  for (const Case& c : cases) EXPECT_EQ(area->AddClipContour(square, 3, c.hole), 1);
  const gpc_polygon* polygon = area->GetClipPolygon();
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(area->GetClipMode(), 1);
  ASSERT_EQ(polygon->count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(polygon->holes[i], cases[i].stored) << cases[i].hole;
  ASSERT_EQ(polygon->contours[1].count, 3);
  EXPECT_EQ(polygon->contours[1].vertices[1].x, 10);
  EXPECT_EQ(polygon->contours[1].vertices[2].y, 10);

  auto* clipLayer = new TestLayer(kImage, 0);
  const int32_t clipId = area->GetMap()->AddLayer(clipLayer, area, 0, 0, 1);
  area->SetClipBitmapLayer(clipLayer);
  // The clipping layer takes precedence in the mode: it is 2 although the three contours are still
  // there.
  EXPECT_EQ(area->GetClipMode(), 2);
  area->SetClippingEnabled(1);
  area->ClearClipping();
  EXPECT_EQ(area->GetClipBitmapLayer(), nullptr);
  EXPECT_EQ(area->GetLayerCount(), 0) << "the clipping layer goes with the clipping";
  // The lookup goes by the id saved earlier, so the layer pointer is not used once ClearClipping
  // has removed the layer.
  EXPECT_EQ(area->GetMap()->FindLayerById(clipId), nullptr);
  EXPECT_EQ(area->GetClipPolygon(), nullptr);
  EXPECT_EQ(area->GetClipMode(), 0);
  EXPECT_EQ(area->IsClippingEnable(), 0);
}

TEST_F(AreaLayersTest, AShapeGivesItsOutlineAndHolesInTheClippingLayersSystem) {
  // The memory format has to be registered before GDBCreate asks for it by name.
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "shapes", 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
  ASSERT_NE(gdb, nullptr);
  // The field is added before the shape is allocated, so that the shape has room for the ring
  // starts its second ring needs.
  GDBAddField(gdb, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  GDBShape* shape = GDBShapeAlloc(gdb);
  const GDBVertex outline[] = {{0, 0, 4}, {0, 10, 4}, {10, 10, 4}, {10, 0, 4}};
  const GDBVertex hole[] = {{2, 2, 4}, {2, 4, 4}, {4, 4, 4}};
  GDBAddRingToShape(gdb, shape, outline, 4);
  // The result is the index of the new ring: the outline is 0 and the hole is 1.
  ASSERT_EQ(GDBAddRingToShape(gdb, shape, hole, 3), 1);
  ASSERT_EQ(GDBCreateShape(gdb, 7), 7);
  GDBSetShape(gdb, 7, shape);
  // The layer has its shape by now, so the working shape can be freed; AddClipShape later reads
  // shape 7 from the layer.
  GDBShapeFree(gdb, shape);

  TYRNMapArea* area = FreshArea();
  auto* vector = new TestLayer(kVector, 0, "UTM 11 D000", 0, 0, 100, 100);
  vector->gdb = gdb;
  area->AddLayer(vector, 0, 0);
  EXPECT_EQ(area->AddClipShape(vector, 7), 0) << "no clipping layer to carry the shape into";
  // Both layers use the same system, so the vertices should arrive unchanged and can be compared
  // to within 1e-9.
  auto* clip = new TestLayer(kImage, 0, "UTM 11 D000", 0, 0, 100, 100);
  area->AddLayer(clip, 0, 0);
  area->SetClipBitmapLayer(clip);
  EXPECT_EQ(area->AddClipShape(vector, 99), 0) << "a missing shape";
  EXPECT_EQ(area->AddClipShape(nullptr, 7), 0);
  ASSERT_EQ(area->AddClipShape(vector, 7), 1);
  const gpc_polygon* polygon = area->GetClipPolygon();
  ASSERT_NE(polygon, nullptr);
  // Two contours for two rings also shows that the three refused calls before left nothing behind.
  ASSERT_EQ(polygon->count, 2);
  EXPECT_EQ(polygon->holes[0], 0);
  EXPECT_EQ(polygon->holes[1], 1);
  EXPECT_EQ(polygon->contours[0].count, 4);
  ASSERT_EQ(polygon->contours[1].count, 3);
  EXPECT_NEAR(polygon->contours[1].vertices[2].x, 4, 1e-9);
  EXPECT_NEAR(polygon->contours[1].vertices[1].y, 4, 1e-9);
  GDBClose(fp);
}

}  // namespace

}  // namespace arealayers_test
