/*
 * Checks the common behaviour of map layers through a small concrete layer class: numbering,
 * defaults, priority limits, descriptions, colours, group membership and saving. A counter records
 * the event codes a layer or its map sends. Changes on the layer itself are counted at once, while
 * the map's own change event is put off and needs Pump. The counts add up over a test, so the
 * expected numbers are running totals.
 */
#include "cv/cvbase/maplayer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/tyrnevents.h"
#include "base/render/tyrngeoref.h"
#include "base/render/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/appevents.h"
#include "cv/cvbase/defaultcolour.h"
#include "cv/cvbase/layerport.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/mapevents.h"
#include "cv/cvbase/tyrnmap.h"
#include "testsupport.h"

namespace {

// A layer kind of the tests: ports of the given names accepting raster
// layers, drawn by the named renderer class.
class KindLayer : public TYRNMapLayer {
 public:
  // The ports are created as children of the layer, which is why their pointers are not kept. The
  // class is registered by name here, so a layer has to exist before the registry knows it.
  explicit KindLayer(TYRNObject* parent, std::initializer_list<const char*> ports = {},
                     const char* renderer = nullptr)
      : TYRNMapLayer(parent) {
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
  // Registers the class name under which a layer looks for its group.
  MetaDouble(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
    mcRegisterTYRNClass("TYRNMetaLayer", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TYRNMetaLayer"; }
};

struct Counter {
  std::vector<int> codes;
  // A static function has no object of its own, so the counter travels as the callback's user
  // data.
  static void CB(XOMEvent* event) { static_cast<Counter*>(event->GetUserData())->codes.push_back(event->GetCode()); }
  void Watch(XOMEvObject* object, int code, EvPriority priority = EvImmediate) {
    object->AddCallback(code, CB, priority, nullptr, this);
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
};

// Delivers the queued events. Whatever a layer or map has put off happens only here.
void Pump() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

TEST(MapLayerTest, LayersAreNumberedFromOneAndStartWithTheirDefaults) {
  // The number comes from a counter shared by the process, so the names Layer_1 and Layer_2 hold
  // only where no other test has made a layer.
  IN_FRESH_PROCESS([] {
    auto* first = new KindLayer(nullptr);
    EXPECT_STREQ(first->GetNameRef(), "Layer_1");
    EXPECT_EQ(first->GetLayerId(), 1);
    first->DestroyNow();
    // The first layer is already gone, yet this one gets number 2: numbers are not used again.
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

TEST(MapLayerTest, PriorityOutsideTheRangeIsRefusedSilently) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  Counter events;
  events.Watch(layer.get(), JPriorityChangedEvent::Code);
  struct Case {
    int value;
    int answer;
    int stored;
    int events;
  } cases[] = {{32001, 0, 0, 0}, {-1, 0, 0, 0}, {32000, 1, 32000, 1}, {32000, 1, 32000, 1}};
  // The cases run in order on one layer. 32001 and -1 lie outside 0 to 32000 and leave the
  // priority at 0. The second 32000 is accepted, but as nothing changes the total stays at one
  // event.
  for (const Case& c : cases) {
    EXPECT_EQ(layer->SetPriority(c.value, 1), c.answer) << c.value;
    EXPECT_EQ(layer->GetPriority(), c.stored) << c.value;
    EXPECT_EQ(events.Count(JPriorityChangedEvent::Code), c.events) << c.value;
  }
}

TEST(MapLayerTest, DescriptionEqualButForCaseSendsNothingAndNullEmpties) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  layer->SetDescription("Roads");
  Counter events;
  events.Watch(layer.get(), JDescriptionChangedEvent::Code);
  // Differs from the held text in case only, so the old spelling stays and no event is sent.
  layer->SetDescription("ROADS");
  EXPECT_STREQ(layer->GetDescription(), "Roads");
  EXPECT_EQ(events.codes.size(), 0u);
  layer->SetDescription(nullptr);
  EXPECT_STREQ(layer->GetDescription(), "");
  EXPECT_EQ(events.codes.size(), 1u);
}

TEST(MapLayerTest, ABurstOfPropertyChangesReachesTheMapOnce) {
  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  auto* layer = new KindLayer(area);
  // Delivers what creating the area and the layer has queued, so that those events are not counted
  // below.
  Pump();
  Counter events;
  events.Watch(map.get(), JMapChangedEvent::Code);
  layer->SetWritable(0);
  layer->SetUserVisible(0);
  layer->SetDisplayable(0);
  // The three changes have only been noted so far. The map sends one event for them together when
  // the queue runs.
  EXPECT_EQ(events.codes.size(), 0u);
  Pump();
  EXPECT_EQ(events.Count(JMapChangedEvent::Code), 1);
}

TEST(MapLayerTest, MembersOfAMetaLayerCannotBeCutOrCopied) {
  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  new MetaDouble(area, "Group");
  auto* layer = new KindLayer(area);
  EXPECT_TRUE(layer->IsCutable());
  EXPECT_TRUE(layer->IsCopyable());
  // The group is found although its name is written Group, so the lookup ignores case. From here
  // on the layer belongs to it and may no longer be moved on its own.
  layer->SetMetaLayerName("group", "Slot1");
  EXPECT_NE(layer->GetMetaLayer(), nullptr);
  EXPECT_FALSE(layer->IsCutable());
  EXPECT_FALSE(layer->IsCopyable());
  EXPECT_FALSE(layer->IsPastable(nullptr));
}

TEST(MapLayerTest, SavedKeysAndAbsentKeys) {
  TYRNOwned<KindLayer> saved(new KindLayer(nullptr));
  saved->SetDescription("Saved");
  saved->SetPriority(7, 0);
  saved->SetDisplayable(0);
  // No such group exists here, but the name and the slot are kept as text and saved all the same.
  saved->SetMetaLayerName("Group", "Slot2");
  PTNSubTree tree("InstanceInfo");
  ASSERT_EQ(saved->Serialize(&tree), 1);
  // Without a file open for writing there is no "Editable".
  EXPECT_EQ(tree.GetChild("Editable"), nullptr);
  EXPECT_EQ(tree.GetChildAsInteger("Displayable"), 0);
  // The key is looked up in exactly this spelling. Changing it in the layer would make files
  // already saved lose the setting.
  EXPECT_NE(tree.GetChild("DispalywithinZoomScale"), nullptr);
  EXPECT_NE(tree.GetChild("MinimumZoomScale"), nullptr);
  EXPECT_STREQ(tree.GetChildAsString("MetaLayer"), "Group");
  EXPECT_STREQ(tree.GetChildAsString("Slot"), "Slot2");
  EXPECT_STREQ(tree.GetChildAsString("Description"), "Saved");
  EXPECT_EQ(tree.GetChildAsInteger("Priority"), 7);

  TYRNOwned<KindLayer> restored(new KindLayer(nullptr));
  // These two values differ from the defaults and have no key in the partial tree. That they
  // survive shows that absent keys leave a layer as it is and do not reset it.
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

TEST(MapLayerTest, PoolIndexChangesDropTheCustomColour) {
  TYRNOwned<KindLayer> layer(new KindLayer(nullptr));
  Counter events;
  events.Watch(layer.get(), VLYRColorChangedEvent::Code);
  layer->SetColorPoolIndex(2, 0, 1);
  EXPECT_EQ(events.codes.size(), 1u);
  // The same index again changes nothing, so the total stays at one event.
  layer->SetColorPoolIndex(2, 0, 1);
  EXPECT_EQ(events.codes.size(), 1u);

  TYRNColor red(nullptr, "Red", static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                static_cast<unsigned char>(0));
  layer->SetColor(&red, 0, 1);
  EXPECT_EQ(events.codes.size(), 2u);
  ASSERT_NE(layer->GetColor(), nullptr);
  // Compared by value, because the layer need not hold the very object it was given.
  EXPECT_TRUE(layer->GetColor()->IsEqual(&red));
  layer->SetColor(&red, 0, 1);
  EXPECT_EQ(events.codes.size(), 2u);

  // Choosing a pool colour removes the custom one, and GetColor then answers the pool's own
  // object, not a copy.
  layer->SetColorPoolIndex(4, 0, 1);
  EXPECT_EQ(events.codes.size(), 3u);
  EXPECT_EQ(layer->GetDefaultColour()->GetCustomColour(), nullptr);
  EXPECT_EQ(layer->GetColor(), GetPoolColour(4));
}

}  // namespace
