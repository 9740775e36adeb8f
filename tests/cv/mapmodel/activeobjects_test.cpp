/*
 * Checks how a map's link object follows the active area, layer, meta layer and surround item. The
 * fixture registers the class tree, builds a map with two areas and links it to a viewer called
 * "CommonViewer". A test passes objects to SetActiveObject and reads the result back by slot name
 * with Active, or from an area's own memory with Remembered. Objects are moved or destroyed
 * between those steps, so their order matters. The last test puts a manager above two link objects
 * and checks which one answers.
 */
#include "cv/mapmodel/activeobjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace activeobjects_test {

namespace {

// A writable array, because the elements of argv are char* and cannot point at a string literal.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

class TestLayer : public TYRNMapLayer {
 public:
  TestLayer(TYRNObject* area, const char* name, const char* className = "TYRNMapLayer")
      : TYRNMapLayer(nullptr), className(className) {
    SetName(name);
    ChangeParent(area);
  }
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return nullptr; }
  // The pointer is kept without copying the text, so the string must outlive the layer; the tests
  // pass literals.
  const char* className;
};

// A meta layer, a surround or a surround element: only its class counts.
class Stub : public TYRNObject {
 public:
  Stub(TYRNObject* parent, const char* name, const char* className) : TYRNObject(parent, name), className(className) {}
  const char* GetClassName() const override { return className; }
  const char* className;
};

// The answer of the surround lookup installed in SetUp, whatever object it is asked about.
// TearDown clears it so that the next test does not see a layer of this one.
TYRNObject* gElementLayer = nullptr;

class ActiveObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(nullptr, "TYRNBaseLayer", "TYRNUndo", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapLayer", "TYRNBaseLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapClipBitmapLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMetaLayer", "TYRNBaseLayer", nullptr);
    registry->RegisterClass(nullptr, "SRDSurround", "TYRNObject", nullptr);
    registry->RegisterClass(nullptr, "SRDObject", "TYRNObject", nullptr);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    map = new TYRNMap(nullptr, "Map");
    first = map->FindAreaByIndex(map->NewArea(-1, -1));
    second = map->FindAreaByIndex(map->NewArea(-1, -1));
    link = TYRNLinkMapToWindow(map, "CommonViewer");
    former = TYRNSetSurroundLayerLookup([](TYRNObject*) { return gElementLayer; });
  }
  void TearDown() override {
    TYRNSetSurroundLayerLookup(former);
    gElementLayer = nullptr;
    // A test that destroys the map itself sets the pointer to null, which prevents a second
    // destruction here.
    if (map) map->DestroyNow();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  TYRNObject* Active(const char* name) const { return link->GetActiveObject(name); }
  // The memory is a link stored on the area, and its name starts with the viewer name given in
  // SetUp.
  TYRNObject* Remembered(TYRNObject* area) const { return area->GetLink("CommonViewerAreaActiveLayer", 0); }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* first = nullptr;
  TYRNMapArea* second = nullptr;
  TYRNActiveMapObjectLink* link = nullptr;
  TYRNSurroundLayerLookup former = nullptr;
};

TEST_F(ActiveObjectsTest, EachAreaRemembersItsOwnLayerAndStaleMemoriesBreak) {
  ASSERT_EQ(map->GetLink("MapActiveObjectLink", 0), link);
  auto* a1 = new TestLayer(first, "a1");
  new TestLayer(first, "a2");
  auto* b1 = new TestLayer(second, "b1");
  link->SetActiveObject(a1);
  EXPECT_EQ(Active("MapActiveArea"), first);
  link->SetActiveObject(b1);
  EXPECT_EQ(Active("MapActiveArea"), second);
  EXPECT_EQ(Active("MapActiveLayer"), b1);
  EXPECT_EQ(Remembered(second), b1);
  link->SetActiveObject(first);
  EXPECT_EQ(Active("MapActiveLayer"), a1);
  // A null name asks for the object that was set, here the area and not the layer it brought back.
  EXPECT_EQ(Active(nullptr), first);

  // The first area's layer moves away while the second area is active.
  link->SetActiveObject(second);
  a1->ChangeParent(second);
  link->SetActiveObject(first);
  EXPECT_EQ(Active("MapActiveArea"), first);
  // The memory named a1, whose parent is now the second area, so the link is dropped. The
  // remaining a2 is not chosen in its place.
  EXPECT_EQ(Active("MapActiveLayer"), nullptr);
  EXPECT_EQ(Remembered(first), nullptr);
}

TEST_F(ActiveObjectsTest, ADestroyedActiveLayerGivesWayToTheLastUsableLayer) {
  // Member layers, their meta layer, a plain layer and a clip layer on top.
  auto* m1 = new TestLayer(second, "m1");
  auto* m2 = new TestLayer(second, "m2");
  m1->SetMetaLayerName("Meta", "Red");
  m2->SetMetaLayerName("Meta", "Green");
  auto* meta = new Stub(second, "Meta", "TYRNMetaLayer");
  auto* a1 = new TestLayer(first, "a1");
  auto* a2 = new TestLayer(first, "a2");
  // As the last child, the clip layer would be picked by a plain search from the top; the expected
  // a1 shows that it is passed over.
  new TestLayer(first, "clip", "TYRNMapClipBitmapLayer");
  auto* x = new TestLayer(second, "x");
  new TestLayer(second, "clip", "TYRNMapClipBitmapLayer");

  link->SetActiveObject(a2);
  a2->DestroyNow();
  EXPECT_EQ(Active("MapActiveLayer"), a1);
  EXPECT_EQ(Remembered(first), a1);
  // The replacement a1 fills the layer slot but does not become the default object, which went
  // with a2.
  EXPECT_EQ(Active(nullptr), nullptr);

  link->SetActiveObject(x);
  x->DestroyNow();
  // With x gone and the clip layer skipped, the meta layer is the last usable child. It brings its
  // first member m1, not m2.
  EXPECT_EQ(Active("MapActiveMetaLayer"), meta);
  EXPECT_EQ(Active("MapActiveLayer"), m1);
  EXPECT_EQ(meta->GetLink("CommonViewerMetaLayerActiveLayer", 0), m1);
  // The meta layer brings back the member it remembers.
  link->SetActiveObject(a1);
  link->SetActiveObject(meta);
  EXPECT_EQ(Active("MapActiveLayer"), m1);

  // A destroyed area leaves the other one active; a destroyed link object
  // is not called by the targets it watched.
  second->DestroyNow();
  EXPECT_EQ(Active("MapActiveArea"), first);
  EXPECT_EQ(Active("MapActiveLayer"), a1);
  link->DestroyNow();
  a1->DestroyNow();
  map->DestroyNow();
  map = nullptr;
}

TEST_F(ActiveObjectsTest, ASurroundElementBringsItsSurroundAreaAndLayer) {
  auto* a1 = new TestLayer(first, "a1");
  auto* b1 = new TestLayer(second, "b1");
  auto* b2 = new TestLayer(second, "b2");
  // This makes b1 the second area's memory before a1 takes over, so the element below has to
  // change both area and layer.
  link->SetActiveObject(b1);
  link->SetActiveObject(a1);
  auto* surround = new Stub(second, "Surround", "SRDSurround");
  auto* element = new Stub(surround, "Legend", "SRDObject");
  gElementLayer = b2;
  link->SetActiveObject(element);
  EXPECT_EQ(Active("MapActiveSurroundItem"), element);
  EXPECT_EQ(Active("MapActiveSurround"), surround);
  EXPECT_EQ(Active("MapActiveArea"), second);
  EXPECT_EQ(Active("MapActiveLayer"), b2);
  // The layer that came through the element is active without replacing the area's memory, so b1
  // and b2 differ here on purpose.
  EXPECT_EQ(Remembered(second), b1);
  EXPECT_EQ(surround->GetLink("CommonViewerSurroundActiveItem", 0), element);
  // Leaving the layout for a layer drops the surround.
  link->SetActiveObject(a1);
  EXPECT_EQ(Active("MapActiveSurround"), nullptr);
  EXPECT_EQ(Active("MapActiveSurroundItem"), nullptr);
  // The element going first, while it is still linked, leaves nothing.
  link->SetActiveObject(element);
  element->DestroyNow();
  EXPECT_EQ(Active("MapActiveSurroundItem"), nullptr);
}

TEST_F(ActiveObjectsTest, TheManagerPrefersTheListTabsDefaultObject) {
  auto* a1 = new TestLayer(first, "a1");
  TYRNOwned<TYRNActiveObjectManager> manager(new TYRNActiveObjectManager(nullptr));
  auto* other = new TYRNActiveOtherObjectLink(nullptr, "MapTreeListDefaultObject");
  manager->SetLinkObjects(other, link);
  manager->SetActiveObject(a1);
  EXPECT_EQ(manager->Find(nullptr), a1);
  EXPECT_EQ(other->GetActiveObject(nullptr), a1);
  EXPECT_EQ(manager->GetCurrent("TYRNMapLayer"), a1);
  // The layer a1 reports TYRNMapLayer, so a request for the vector class finds nothing.
  EXPECT_EQ(manager->GetCurrent("TYRNMapVectorLayer"), nullptr);
  EXPECT_EQ(manager->GetMap(), map);

  // An object of no known kind: the map keeps its default object.
  TYRNOwned<Stub> unknown(new Stub(nullptr, "Thing", "TYRNObject"));
  manager->SetActiveObject(unknown.get());
  EXPECT_EQ(link->GetActiveObject(nullptr), a1);
  EXPECT_EQ(manager->Find(nullptr), unknown.get());
  EXPECT_EQ(manager->GetActiveArea(), first);

  // Either link object may go first.
  other->DestroyNow();
  EXPECT_EQ(manager->GetOtherLinkObject(), nullptr);
  // With the other link gone the map's link answers, and the unknown object had not replaced its
  // a1.
  EXPECT_EQ(manager->Find(nullptr), a1);
  map->DestroyNow();
  map = nullptr;
  // The link goes with its map, and the manager must then answer null instead of keeping the old
  // pointer.
  EXPECT_EQ(manager->GetMapLinkObject(), nullptr);
  EXPECT_EQ(manager->Find(nullptr), nullptr);
}

}  // namespace

}  // namespace activeobjects_test
