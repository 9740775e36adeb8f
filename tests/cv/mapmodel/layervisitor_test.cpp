/*
 * Checks that the layer visitor walks maps, their areas and their layers in tree order, passes
 * over layers the callback's test refuses and ends when a visit answers 0. A small project of two
 * maps is built, the expected names are read from its object tree, and a recording callback is
 * compared with them.
 */
#include "cv/mapmodel/layervisitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "styletablefixture.h"

namespace layervisitor_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

class PlainLayer : public TYRNMapLayer {
 public:
  PlainLayer() : TYRNMapLayer(nullptr) {}
  const char* GetTypeDescription() const override { return "Test"; }
  const char* const* GetSourcePortNames() const override {
    // Static, because the caller receives a pointer to the list; the null entry ends it, so the
    // layer has no source ports.
    static const char* const kNone[] = {nullptr};
    return kNone;
  }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

// Records the layers it is shown and stops at the one named.
class Recorder : public TYRNLayerCallback {
 public:
  explicit Recorder(std::string stopAt = "", std::string skip = "") : stopAt(stopAt), skip(skip) {}
  int Test(TYRNObject* layer) override { return skip != layer->GetNameRef(); }
  // The name is recorded before the answer is given, so the layer that stops the walk is itself in
  // seen.
  int Visit(TYRNObject* layer) override {
    seen.push_back(layer->GetNameRef());
    return stopAt != layer->GetNameRef();
  }
  std::string stopAt, skip;
  std::vector<std::string> seen;
};

TEST(LayerVisitor, WalksMapsAreasAndLayersInOrderUntilAVisitSaysStop) {
  StyleFileProject project;
  std::vector<TYRNMap*> maps;
  for (const char* mapName : {"M1", "M2"}) {
    auto* map = new TYRNMap(gCurrent, mapName);
    maps.push_back(map);
    for (int a = 0; a < 2; ++a) {
      TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
      ASSERT_NE(area, nullptr);
      // Two maps of two areas of two layers give 8 layers, named from M1a0l0 to M2a1l1.
      for (int l = 0; l < 2; ++l) {
        auto* layer = new PlainLayer;
        layer->SetName((std::string(mapName) + "a" + std::to_string(a) + "l" + std::to_string(l)).c_str());
        map->AddLayer(layer, area, 0, 0, 0);
      }
    }
  }
  // The expected order comes from the children as the tree holds them, not from the order of
  // creation. Children of other classes are passed over.
  std::vector<std::string> all;
  for (TYRNMap* map : maps)
    for (int a = 0; a < map->GetChildCount(); ++a)
      if (map->GetChild(a)->IsA("TYRNMapArea"))
        for (int l = 0; l < map->GetChild(a)->GetChildCount(); ++l)
          if (map->GetChild(a)->GetChild(l)->IsA("TYRNMapLayer"))
            all.push_back(map->GetChild(a)->GetChild(l)->GetNameRef());
  ASSERT_EQ(all.size(), 8u);

  {
    Recorder everything("", all[5]);
    TYRNLayerVisitor walker;
    // A walk that reaches the end answers null; one that was stopped, as below, does not.
    EXPECT_EQ(walker.VisitMaps(&everything, gCurrent), nullptr);
    std::vector<std::string> tested = all;
    tested.erase(tested.begin() + 5);
    EXPECT_EQ(everything.seen, tested) << "a layer the test refuses is not visited";
  }
  {
    Recorder stopper(all[1]);
    TYRNLayerVisitor walker;
    EXPECT_NE(walker.VisitMaps(&stopper, gCurrent), nullptr);
    // Stopping at the second name leaves exactly two entries, all[0] and all[1].
    EXPECT_EQ(stopper.seen, std::vector<std::string>(all.begin(), all.begin() + 2));
    walker.ResetStopping();
    // The walker still reports the stop after ResetStopping.
    EXPECT_TRUE(walker.Stopped());
  }
  Recorder none;
  // A null project is accepted and gives an empty walk.
  EXPECT_EQ(TYRNLayerVisitor().VisitMaps(&none, nullptr), nullptr);
  // Destroyed while the project still exists, with the pump delivering the events this leaves
  // behind.
  for (TYRNMap* map : maps) map->DestroyNow();
  Pump();
}

}  // namespace

}  // namespace layervisitor_test
