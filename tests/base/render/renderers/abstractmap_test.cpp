/*
 * Checks how a map hands out view layers by size, keeps them in a locked and an unlocked list, and
 * gives memory back when it runs short. Find locks what it returns, and Unlock moves a layer to
 * the unlocked list once its last lock is gone, where a later find can take it up again. The
 * shortage test starts from both lists, lowers the memory limits and looks at which layers and
 * tiles are left.
 */
#include "base/render/renderers/abstractmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmemory.h"
#include "view_testutil.h"

namespace abstractmap_test {

namespace {

using namespace viewtest;
using List = std::vector<TYRNViewLayer*>;

class AbstractMapTest : public tiletest::TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    map = new TestMap(1000, 800);
    owned.push_back(map);
  }
  TYRNViewLayer* Find(double x, double y = 0, TYRNObject* view = nullptr) {
    return map->FindViewLayer(view, nullptr, x, y);
  }
  // Counts the allocated tiles over all rows and columns, so a test can tell a layer that lost
  // some tiles from one that kept them.
  static int Allocated(TYRNTileLayer* layer) {
    int n = 0;
    for (int r = 0; r < layer->GetNumRows(); ++r)
      for (int c = 0; c < layer->GetNumCols(); ++c) n += layer->IsTileAllocated(c, r);
    return n;
  }
  // Runs the body with memory over its limit.
  template <class F>
  void OverLimit(F body) {
    // The quota is read before it is set to 0, so that it can be put back after the body. The
    // total limit is not saved; it ends at 2^50, which lifts the shortage for what follows.
    const int64_t quota = manager->GetMemQuota();
    SetLimitAboveTiles(-1);
    manager->SetMemQuota(0);
    body();
    manager->SetMemQuota(quota);
    TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 50, 1);
  }

  TestMap* map = nullptr;
};

TEST_F(AbstractMapTest, FindReusesAMatchingViewLayerAndLocksItOncePerFind) {
  TYRNViewLayer* first = Find(400, 300);
  EXPECT_EQ(map->created, 1);
  // This second find locks the same layer again, which is why two unlocks are needed below before
  // it changes lists. IsLocked still gives 1: it is a flag here, not the count.
  EXPECT_EQ(Find(400), first) << "a y size of 0 matches any";
  EXPECT_EQ(first->IsLocked(), 1);
  TYRNViewLayer* other = Find(100, 80);
  EXPECT_EQ(map->created, 2);
  EXPECT_EQ(map->GetLockedViewLayers(), (List{first, other}));

  // Locked twice: one unlock keeps it in the locked list.
  EXPECT_EQ(map->Unlock(first), 1);
  EXPECT_EQ(map->GetLockedViewLayers(), (List{first, other}));
  EXPECT_EQ(map->Unlock(first), 0);
  EXPECT_EQ(map->GetLockedViewLayers(), (List{other}));
  EXPECT_EQ(map->GetUnlockedViewLayers(), (List{first}));
  EXPECT_EQ(Find(400, 300), first) << "zooming back relocks it";
  EXPECT_EQ(map->GetUnlockedViewLayers(), List{});
  EXPECT_EQ(map->Lock(nullptr), 0);
  EXPECT_EQ(map->IsLocked(nullptr), 0);

  // Destroyed by other means, it leaves whichever list holds it.
  map->Unlock(other);
  first->DestroyNow();
  other->DestroyNow();
  EXPECT_EQ(map->GetLockedViewLayers(), List{});
  EXPECT_EQ(map->GetUnlockedViewLayers(), List{});
}

TEST_F(AbstractMapTest, MemoryShortageFreesUnlockedResolutionsThenOffscreenTiles) {
  TestView* view = new TestView(map);
  owned.insert(owned.begin(), view);
  view->SetRasterSize(1000, 0);
  view->SetViewport(0, 0, 100, 100);
  TYRNViewLayer* shown = view->GetViewLayerRef();
  // Asking for the whole 1000 x 800 area makes the shown layer allocate all its tiles. The buffers
  // returned belong to the caller, who frees them; they start as null, which free accepts.
  auto renderAll = [&] {
    XOMRect all(0, 0, 1000, 800);
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
    shown->GetRenderedBuffers(&all, &r, &g, &b);
    for (unsigned char* p : {r, g, b}) std::free(p);
  };

  TYRNViewLayer* a = Find(200);
  TYRNViewLayer* c = Find(300);
  map->Unlock(a);
  map->Unlock(c);
  // Two unlocked: both go.
  tiletest::Codes goneA(a), goneC(c);
  OverLimit([&] { manager->SendEvent(new JDiscardMeroryNeededEvent(manager)); });
  EXPECT_EQ(goneA.Count(WObjectDestroyEvent::Code), 1);
  EXPECT_EQ(goneC.Count(WObjectDestroyEvent::Code), 1);
  EXPECT_EQ(map->GetUnlockedViewLayers(), List{});

  // A single unlocked view layer stays; the locked one loses the tiles
  // outside its view's viewport.
  TYRNViewLayer* kept = Find(500);
  map->Unlock(kept);
  renderAll();
  // The count agrees with tiles of 128 a side: 1000 / 128 rounds up to 8 columns and 800 / 128 to
  // 7 rows.
  ASSERT_EQ(Allocated(shown->GetRedLayer()), 8 * 7);
  OverLimit([&] { map->FreeUpOldResoultionView(); });
  EXPECT_EQ(map->GetUnlockedViewLayers(), List{kept});
  EXPECT_EQ(Allocated(shown->GetRedLayer()), 1) << "only the tile under the 100 x 100 viewport";
  EXPECT_EQ(map->GetLockedViewLayers(), List{shown});
}

}  // namespace

}  // namespace abstractmap_test
