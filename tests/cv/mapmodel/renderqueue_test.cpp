/*
 * Checks how a map turns its areas and layers into an ordered queue of groups to draw. The fixture
 * builds a map with two areas under a test application, and the tests add layers, ask for a queue
 * and compare its groups, sort keys and render flags. A key combines the layer's priority with
 * 65536 times a number taken from its area, and layers of equal key share a group when they can be
 * drawn together. Further tests cover what keeps a layer out of the queue, how groups and whole
 * queues compare, and the order in which a rendering map destroys its entries.
 */
#include "cv/mapmodel/renderqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"

namespace renderqueue_test {

namespace {

// The application takes its arguments as char pointers, so the name is a writable array and the
// list ends with a null like the one main receives.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// A drawable kind of layer: drawn by a renderer class unless told
// otherwise, with a required port when asked.
class QueueLayer : public TYRNMapLayer {
 public:
  // The defaults make a layer that qualifies for the queue. A null renderer or a required port
  // that nothing is bound to takes away one condition at a time.
  QueueLayer(TYRNObject* area, int priority, const char* renderer = "TestRenderer", int requiredPort = 0)
      : TYRNMapLayer(area) {
    // GetClassName returns this same name, so the class is registered with its parent class before
    // the layer is used.
    mcRegisterTYRNClass("TestQueueLayer", "TYRNMapLayer", nullptr);
    if (requiredPort) new TYRNMapLayerPort(this, "RedImage", 1, "TYRNRasterLayer", nullptr);
    SetRendererClassName(renderer);
    StorePriority(priority);
  }
  const char* GetClassName() const override { return "TestQueueLayer"; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

// A view layer that draws nothing itself, for the queue's view-dependent
// choices.
class QuietViewLayer : public TYRNViewLayer {
 public:
  QuietViewLayer(TYRNMap* map, TYRNMapArea* area)
      : TYRNViewLayer(map, area, nullptr, nullptr, 200, 100, 0, 0, 0, 0, 0) {}
  // Left empty so that the view layer can be made with null arguments and without anything to draw
  // on.
  void CreateRenderingChain() override {}
};

// Shows the zoom-scale choice a fixed display resolution.
const TYRNMapAreaHooks kAreaSeams = [] {
  // Value initialisation leaves the other hooks null, so the resolution is the one thing replaced.
  TYRNMapAreaHooks seams{};
  seams.displayResolution = [] { return 96.0; };
  return seams;
}();

using Queue = std::unique_ptr<XOMArray, void (*)(XOMArray*)>;

// Sets up an application and a map with two areas for each test. Layers are made with plain new
// and an area as parent, and most tests leave them to go with the map.
class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new TKVApp("Test", 1, gArgv);
    // The former application is remembered so that TearDown can put it back for whatever test runs
    // next.
    formerApp = SetTKVApp(app);
    map = new TYRNMap(nullptr, "Map");
    first = NewArea();
    second = NewArea();
  }
  void TearDown() override {
    // The hooks are global, so they are cleared here for all tests, also when a failed assertion
    // ended the zoom test early.
    TYRNSetMapAreaHooks(nullptr);
    // The map goes first and pending events are pumped while this application is still the current
    // one. It is destroyed after the former one is back in place, so the current application never
    // points to a destroyed object.
    map->DestroyNow();
    Pump();
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  TYRNMapArea* NewArea() { return map->FindAreaByIndex(map->NewArea(-1.0, -1.0)); }
  // The position counts all children of the map, not just its areas. The 64-bit result keeps the
  // key arithmetic in the tests from overflowing an int.
  int64_t IndexOf(TYRNMapArea* area) { return map->GetChildren().GetIndex(area); }
  // The returned handle destroys the queue with DestroyObjectArray. In calls such as
  // QueueOf()->GetCount() it lives to the end of the full expression, so the pointer stays valid
  // while it is used.
  Queue QueueOf(TYRNViewLayer* viewLayer = nullptr) {
    return Queue(map->CreateRenderingQueue(viewLayer), DestroyObjectArray);
  }
  // The cast is unchecked: the queue must hold nothing but LayerItemArray objects, and the index
  // must be in range.
  static LayerItemArray* Group(const Queue& queue, int i) { return static_cast<LayerItemArray*>((*queue)[i]); }
  // The layers of the queue, group by group.
  static std::vector<std::vector<TYRNMapLayer*>> Layers(const Queue& queue) {
    std::vector<std::vector<TYRNMapLayer*>> groups;
    for (int i = 0; i < queue->GetCount(); ++i) {
      groups.emplace_back();
      for (int k = 0; k < Group(queue, i)->GetCount(); ++k) groups.back().push_back(Group(queue, i)->GetLayer(k));
    }
    return groups;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* first = nullptr;
  TYRNMapArea* second = nullptr;
};

TEST_F(RenderQueueTest, LayersQueueByAreaAndPriorityWithEqualKeysGrouped) {
  first->SetPriority(1, 0);
  second->SetPriority(2, 0);
  // The layers are made in an order unlike that of their priorities, so a queue that merely kept
  // the order of creation would fail.
  auto* top = new QueueLayer(first, 5);
  auto* bottom = new QueueLayer(first, 1);
  auto* twinA = new QueueLayer(first, 3);
  auto* twinB = new QueueLayer(first, 3);
  auto* other = new QueueLayer(second, 0);

  Queue queue = QueueOf();
  using Layers = std::vector<TYRNMapLayer*>;
  // Layers of one key that no renderer draws together go in groups of their
  // own, in the order queued.
  EXPECT_EQ(RenderQueueTest::Layers(queue), (std::vector<Layers>{{bottom}, {twinA}, {twinB}, {top}, {other}}));
  // The key is the layer's priority plus 65536 times the sum of the area's index and the area's
  // priority. For an area at index 0 with priority 1 the base is 65536, so the layer of priority 3
  // gets 65539.
  const int64_t base = 65536 * (IndexOf(first) + 1);
  EXPECT_EQ(Group(queue, 0)->GetPriority(), base + 1);
  EXPECT_EQ(Group(queue, 1)->GetPriority(), base + 3);
  EXPECT_EQ(Group(queue, 2)->GetPriority(), base + 3);
  EXPECT_EQ(Group(queue, 4)->GetPriority(), 65536 * (IndexOf(second) + 2));
  for (int i = 0; i < queue->GetCount(); ++i) EXPECT_EQ(Group(queue, i)->GetEnabled(), 1);
}

// A layer of the kind its class name gives, for the grouping rule.
class KindLayer : public QueueLayer {
 public:
  // The kind is kept as a bare pointer and must outlive the layer, as the string literals in the
  // tests do. While the base constructor runs, GetClassName still resolves to the one in
  // QueueLayer, so the unset pointer is not read.
  KindLayer(TYRNObject* area, const char* kind) : QueueLayer(area, 0), kind(kind) {}
  const char* GetClassName() const override { return kind; }
  const char* kind;
};

TEST_F(RenderQueueTest, InsertionGroupsByPriorityAndWhatDrawsTogether) {
  struct Layer {
    const char* kind;
    int64_t priority;
  };
  // Vectors join vectors and images of two kinds join each other, but a bitmap stays alone even
  // beside another bitmap. In the last case the vectors 0 and 2 of priority 2 share a group
  // although image 1 was inserted between them, while vector 3 comes first with its priority 1.
  struct Case {
    const char* what;
    std::vector<Layer> layers;
    // The groups by the layers' indexes, and their priorities.
    std::vector<std::vector<int>> groups;
    std::vector<int64_t> priorities;
  } cases[] = {
      {"one layer", {{"TYRNMapVectorLayer", 2}}, {{0}}, {2}},
      {"two vectors", {{"TYRNMapVectorLayer", 2}, {"TYRNMapVectorLayer", 2}}, {{0, 1}}, {2}},
      {"vector then image", {{"TYRNMapVectorLayer", 2}, {"TYRNMapRGBLayer", 2}}, {{0}, {1}}, {2, 2}},
      {"image then vector", {{"TYRNMapRGBLayer", 2}, {"TYRNMapVectorLayer", 2}}, {{0}, {1}}, {2, 2}},
      {"images", {{"TYRNMapRGBLayer", 2}, {"TYRNMapPCTLayer", 2}}, {{0, 1}}, {2}},
      {"bitmap after image", {{"TYRNMapRGBLayer", 2}, {"TYRNMapBitmapLayer", 2}}, {{0}, {1}}, {2, 2}},
      {"two bitmaps", {{"TYRNMapBitmapLayer", 2}, {"TYRNMapBitmapLayer", 2}}, {{0}, {1}}, {2, 2}},
      {"image after bitmap", {{"TYRNMapBitmapLayer", 2}, {"TYRNMapThematicLayer", 2}}, {{0}, {1}}, {2, 2}},
      {"meta layers", {{"TYRNMetaLayer", 2}, {"TYRNMetaLayer", 2}}, {{0, 1}}, {2}},
      {"5, 1, 3",
       {{"TYRNMapVectorLayer", 5}, {"TYRNMapVectorLayer", 1}, {"TYRNMapVectorLayer", 3}},
       {{1}, {2}, {0}},
       {1, 3, 5}},
      {"a vector joins its kind past an image",
       {{"TYRNMapVectorLayer", 2}, {"TYRNMapRGBLayer", 2}, {"TYRNMapVectorLayer", 2}, {"TYRNMapVectorLayer", 1}},
       {{3}, {0, 2}, {1}},
       {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TYRNMapLayer*> layers;
    XOMArray* raw = CreateRenderingQueueArray();
    Queue queue(raw, DestroyObjectArray);
    for (const Layer& l : c.layers) {
      layers.push_back(new KindLayer(first, l.kind));
      // The layer just made is the newest child of the area, so its index there is the child count
      // less one.
      InsertIntoRenderingQueue(raw, l.priority, first->GetChildCount() - 1, layers.back());
    }
    std::vector<std::vector<int>> groups;
    std::vector<int64_t> priorities;
    // SafeArrayAt gives null past the end, which is what stops this loop.
    for (int g = 0; SafeArrayAt(raw, g); ++g) {
      groups.emplace_back();
      // Layers are turned into their positions in the order of insertion, so the result compares
      // directly with the expected groups. A layer not found would give the total count, which
      // matches no expected index.
      for (int i = 0; i < SafeArrayAt(raw, g)->GetCount(); ++i)
        groups.back().push_back(static_cast<int>(
            std::find(layers.begin(), layers.end(), SafeArrayAt(raw, g)->GetLayer(i)) - layers.begin()));
      priorities.push_back(SafeArrayAt(raw, g)->GetPriority());
    }
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(priorities, c.priorities);
    EXPECT_EQ(SafeArrayAt(raw, -1), nullptr);
    // The queue is destroyed before the layers its items refer to, and the layers then go so that
    // the next case starts with an empty area.
    queue.reset();
    for (TYRNMapLayer* layer : layers) layer->DestroyNow();
  }
  EXPECT_EQ(SafeArrayAt(nullptr, 0), nullptr);
  EXPECT_EQ(CanRenderTogether(nullptr, first), 0);
}

// The 800 extra children push the last area to index 802 or higher. Its key is then at least 65536
// * (802 + 32000) + 7 = 2149711879, above the 32-bit maximum of 2147483647. Without them, at index
// 2, the key would still fit and the test would prove nothing.
TEST_F(RenderQueueTest, KeysOfHighAreaPrioritiesDoNotWrapAround) {
  // An area of the highest priority behind many other children of the map
  // gets a key past 2^31, which must still sort after the lower areas.
  for (int i = 0; i < 800; ++i) new TYRNObject(map, "Other");
  TYRNMapArea* last = NewArea();
  last->SetPriority(32000, 0);
  second->SetPriority(1, 0);
  auto* high = new QueueLayer(last, 7);
  auto* low = new QueueLayer(second, 7);

  Queue queue = QueueOf();
  ASSERT_EQ(queue->GetCount(), 2);
  EXPECT_EQ(Group(queue, 0)->GetLayer(0), low);
  EXPECT_EQ(Group(queue, 1)->GetLayer(0), high);
  EXPECT_EQ(Group(queue, 1)->GetPriority(), 7 + 65536 * (IndexOf(last) + int64_t{32000}));
  EXPECT_GT(Group(queue, 1)->GetPriority(), int64_t{INT32_MAX});
}

TEST_F(RenderQueueTest, LayersThatCannotBeDrawnStayOut) {
  struct Case {
    const char* what;
    // The function gets the area and not just a layer because one case makes the area itself
    // undrawable.
    std::function<TYRNMapLayer*(TYRNMapArea*)> make;
  };
  const std::vector<Case> cases = {
      {"undrawable layer",
       [](TYRNMapArea* area) {
         auto* layer = new QueueLayer(area, 0);
         layer->SetDrawable(0);
         return layer;
       }},
      {"no renderer class", [](TYRNMapArea* area) { return new QueueLayer(area, 0, nullptr); }},
      {"required port unbound", [](TYRNMapArea* area) { return new QueueLayer(area, 0, "TestRenderer", 1); }},
      {"undrawable area",
       [](TYRNMapArea* area) {
         area->SetDrawable(0);
         return new QueueLayer(area, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TYRNMapArea* area = NewArea();
    TYRNOwned<TYRNMapLayer> layer(c.make(area));
    EXPECT_EQ(QueueOf()->GetCount(), 0);
    // The layer goes before the area is made drawable again. The area stays in the map, so a layer
    // left in it could turn up in the queue of the next case.
    layer.reset();
    area->SetDrawable(1);
  }
}

// Being hidden and being undrawable differ: a hidden layer keeps its place in the group and merely
// has its flag at 0, whereas an undrawable one is not queued at all.
TEST_F(RenderQueueTest, AHiddenLayerIsQueuedWithoutItsRenderFlag) {
  auto* shown = new KindLayer(first, "TYRNMapVectorLayer");
  auto* hidden = new KindLayer(first, "TYRNMapVectorLayer");
  hidden->SetDisplayable(0);
  Queue queue = QueueOf();
  ASSERT_EQ(queue->GetCount(), 1);
  EXPECT_EQ(Group(queue, 0)->GetLayer(0), shown);
  EXPECT_EQ(Group(queue, 0)->GetRenderFlag(0), 1);
  EXPECT_EQ(Group(queue, 0)->GetLayer(1), hidden);
  EXPECT_EQ(Group(queue, 0)->GetRenderFlag(1), 0);
}

TEST_F(RenderQueueTest, AViewOfOneAreaQueuesThatAreaAlone) {
  second->SetPriority(4, 0);
  new QueueLayer(first, 0);
  auto* mine = new QueueLayer(second, 2);
  TYRNOwned<QuietViewLayer> view(new QuietViewLayer(map, second));
  Queue queue = QueueOf(view.get());
  ASSERT_EQ(queue->GetCount(), 1);
  EXPECT_EQ(Group(queue, 0)->GetLayer(0), mine);
  // For a view of a single area the area's index is left out of the key: 2 + 65536 * 4 = 262146,
  // although the second area does not stand at index 0.
  EXPECT_EQ(Group(queue, 0)->GetPriority(), 2 + 65536 * 4);

  // Naming an area in the view does not override its drawable flag.
  second->SetDrawable(0);
  EXPECT_EQ(QueueOf(view.get())->GetCount(), 0);
}

TEST_F(RenderQueueTest, AZoomScaleRangeLimitsOnlyViewsThatAskForIt) {
  TYRNSetMapAreaHooks(&kAreaSeams);
  auto* ranged = new QueueLayer(first, 0);
  TYRNOwned<QuietViewLayer> view(new QuietViewLayer(map, nullptr));
  // The limits in the cases are multiples of the scale measured here, so the test does not depend
  // on what that scale comes to.
  const double scale = first->GetDisplayScale(view.get(), 1);
  // With a scale of 0 all the limits would collapse to 0 and the cases could not be told apart.
  ASSERT_GT(scale, 0);
  ranged->SetDisplayWithinZoomScale(1);
  struct Case {
    double maximum, minimum;
    int scaleRangeDisplay;
    bool withView;
    int queued;
  };
  // The maximum is the smaller number of the two. At a scale of 1000, limits of 500 and 2000 let
  // the layer in, limits equal to 1000 still do, and 2000 to 4000 or 250 to 500 keep it out. The
  // last two cases use limits that would exclude it, but the map's range display is off or there
  // is no view.
  const Case cases[] = {
      {scale / 2, scale * 2, 1, true, 1}, {scale, scale, 1, true, 1},         {scale * 2, scale * 4, 1, true, 0},
      {scale / 4, scale / 2, 1, true, 0}, {scale * 2, scale * 4, 0, true, 1}, {scale * 2, scale * 4, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maximum << " " << c.minimum << " " << c.scaleRangeDisplay << c.withView);
    ranged->SetMaximumZoomScale(c.maximum);
    ranged->SetMinimumZoomScale(c.minimum);
    map->SetScaleRangeDisplay(c.scaleRangeDisplay);
    EXPECT_EQ(QueueOf(c.withView ? view.get() : nullptr)->GetCount(), c.queued);
  }
}

// ------------------------------------------------------------- the records

TEST_F(RenderQueueTest, GroupsCompareByPriorityEnabledFlagAndItems) {
  auto* a = new QueueLayer(first, 0);
  auto* b = new QueueLayer(first, 0);
  auto make = [&](int64_t priority, std::vector<TYRNMapLayer*> layers) {
    auto* group = new LayerItemArray(priority);
    // Inserting at the current count appends, so the items keep the order of the list, which the
    // "other order" case relies on.
    for (TYRNMapLayer* layer : layers) group->InsertLayer(group->GetCount(), 0, layer);
    return TYRNOwned<LayerItemArray>(group);
  };
  TYRNOwned<LayerItemArray> base = make(3, {a, b});
  struct Case {
    const char* what;
    std::function<void(LayerItemArray*)> change;
    int64_t priority;
    std::vector<TYRNMapLayer*> layers;
    int equal;
  };
  // A change runs on the second group after it is built like the first. SetRenderFlag takes the
  // flag before the index, so (0, 1) clears the flag of item 1.
  const std::vector<Case> cases = {
      {"same", nullptr, 3, {a, b}, 1},
      {"other priority", nullptr, 4, {a, b}, 0},
      {"fewer items", nullptr, 3, {a}, 0},
      {"other order", nullptr, 3, {b, a}, 0},
      {"disabled", [](LayerItemArray* g) { g->SetEnabled(0); }, 3, {a, b}, 0},
      {"render flag cleared", [](LayerItemArray* g) { g->SetRenderFlag(0, 1); }, 3, {a, b}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TYRNOwned<LayerItemArray> other = make(c.priority, c.layers);
    if (c.change) c.change(other.get());
    EXPECT_EQ(base->Equals(other.get()), c.equal);
    // Differs is checked as the exact opposite of Equals, so a field added to one comparison must
    // be in the other too.
    EXPECT_EQ(base->Differs(other.get()), !c.equal);
  }
  EXPECT_EQ(base->Equals(nullptr), 0);
}

TEST_F(RenderQueueTest, ItemsOutOfRangeReadAsNothing) {
  auto* layer = new QueueLayer(first, 0);
  TYRNOwned<LayerItemArray> group(new LayerItemArray(0));
  group->InsertLayer(0, 5, layer);
  EXPECT_EQ(group->GetKind(), 5);
  EXPECT_EQ(group->GetItem(0)->GetKind(), 5);
  // These are the nearest indexes outside a group of one item. The checks after the loop show that
  // removing at either of them left item 0 alone.
  for (int index : {-1, 1}) {
    EXPECT_EQ(group->GetLayer(index), nullptr);
    EXPECT_EQ(group->GetRenderFlag(index), 0);
    EXPECT_EQ(group->SetRenderFlag(1, index), nullptr);
    group->RemoveItem(index);
  }
  EXPECT_EQ(group->SetRenderFlag(0, 0), group->GetItem(0));
  EXPECT_EQ(group->GetRenderFlag(0), 0);
  group->RemoveItem(0);
  EXPECT_EQ(group->GetCount(), 0);
}

TEST_F(RenderQueueTest, QueuesOfTheSameMapStateAreEqual) {
  first->SetPriority(1, 0);
  new QueueLayer(first, 0);
  auto* upper = new QueueLayer(first, 1);
  new QueueLayer(second, 0);
  Queue before = QueueOf();
  EXPECT_EQ(RenderingQueuesEqual(before.get(), QueueOf().get()), 1);

  // Hiding the layer changes a render flag, while making it undrawable further down removes its
  // item. The first change is undone in between so that each difference shows by itself.
  upper->SetDisplayable(0);
  EXPECT_EQ(RenderingQueuesEqual(before.get(), QueueOf().get()), 0);
  upper->SetDisplayable(1);
  upper->SetDrawable(0);
  EXPECT_EQ(RenderingQueuesEqual(before.get(), QueueOf().get()), 0);
  EXPECT_EQ(RenderingQueuesEqual(nullptr, nullptr), 1);
  EXPECT_EQ(RenderingQueuesEqual(before.get(), nullptr), 0);
}

// A rendering map owns its entries: they go with it, the last first, and
// the names keep telling the base and the layer entries apart.
TEST(RenderingMap, ItsEntriesGoWithItTheLastFirst) {
  // Static because the callback is a lambda without captures, which could not reach a local
  // variable. It is cleared next since it would keep its contents if the test were repeated in one
  // process.
  static std::vector<const XOMEvObject*> gone;
  gone.clear();
  auto* map = new RenderingMap;
  EXPECT_STREQ(map->GetNameRef(), "RenderingMap");
  EXPECT_EQ(map->GetFlag(), 1);
  EXPECT_EQ(map->GetValue(), 0);
  std::vector<TYRNObject*> entries;
  for (const char* name : {"first", "second", "third"}) {
    auto* entry = new TYRNObject(nullptr, name);
    // The callback runs immediately, while the destruction is under way, so the list records the
    // true order.
    entry->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent* e) { gone.push_back(e->GetSource()); }, EvImmediate, nullptr, nullptr);
    map->AddEntry(entry);
    entries.push_back(entry);
  }
  ASSERT_EQ(map->GetEntryCount(), 3);
  map->SetValue(7);
  map->DestroyNow();
  // The entries are gone by now, so the pointers are compared as addresses and must not be
  // followed.
  EXPECT_EQ(gone, (std::vector<const XOMEvObject*>{entries[2], entries[1], entries[0]}));
  LayerRenderingMap item(nullptr, 0);
  EXPECT_STREQ(item.GetNameRef(), "LayerRenderingMap");
  EXPECT_EQ(item.GetEntryCount(), 0);
}

}  // namespace

}  // namespace renderqueue_test
