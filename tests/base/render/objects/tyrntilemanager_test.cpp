/*
 * Checks how the tile manager frees memory when the total nears or passes its limit: which tiles
 * go first, which are spared, and how modified tiles are written back on the way out. Tests mostly
 * build rows of 100-byte tiles with RowOfTiles, set the limit relative to what is in use, call a
 * discard method and compare the columns that are left. Every tile starts unreferenced there, so a
 * test that wants a recently used tile touches it again. A sweep goes from the highest priority
 * level down and resumes where the last one ended, so the order of the calls decides the outcome.
 */
#include "base/render/objects/tyrntilemanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "tile_testutil.h"

namespace tyrntilemanager_test {

using tiletest::Codes;
using tiletest::Owner;

namespace {

class TYRNTileManagerTest : public tiletest::TileTest {
 protected:
  // A layer of 10 x 10 byte tiles (100 bytes each), one row of n tiles,
  // every tile filled and unreferenced.
  TYRNTileLayer* RowOfTiles(int n, int priority = 3, int lockedIfModified = 0, const char* name = "Row") {
    // Ten pixels per tile in both directions at one byte each, so byte counts in the tests are
    // simply 100 times the number of tiles.
    TYRNTileLayer* layer = MakeLayer(10.0 * n, 10, 1, 10, priority, lockedIfModified, name);
    owners.emplace_back(new Owner(layer));
    // GetTileRef fills the tile through the Owner and marks it as referenced. The mark is cleared
    // so that the first pass of a sweep may take the tile.
    for (int c = 0; c < n; ++c) layer->GetTileRef(c, 0, 0)->SetReferenced(0);
    return layer;
  }
  // Columns of row 0 that hold a tile. It asks IsTileAllocated, because fetching the tiles would
  // allocate the freed ones again.
  std::vector<int> Allocated(TYRNTileLayer* layer) {
    std::vector<int> columns;
    for (int c = 0; c < layer->GetNumCols(); ++c)
      if (layer->IsTileAllocated(c, 0)) columns.push_back(c);
    return columns;
  }
  void TearDown() override {
    // The base class goes first so that the owners are still alive for any event its teardown may
    // cause.
    TileTest::TearDown();
    for (Owner* o : owners) delete o;
  }
  // In the order of the RowOfTiles calls, so owners[0] serves the first row a test builds.
  std::vector<Owner*> owners;
};

TEST_F(TYRNTileManagerTest, SecondCallOfInitializeIsAnError) {
  EXPECT_EQ(IMPTrap([] { TYRNTileManager::InitializeTileManager(); }), 0);
  EXPECT_NE(std::string(imp_errstring).find("InitializeTileManager() called more than once"), std::string::npos);
  EXPECT_EQ(TYRNTileManager::GetDefaultManager(), manager);
}

TEST_F(TYRNTileManagerTest, RequestsOfNothingOfAllAndWithinTheHeadroom) {
  TYRNTileLayer* layer = RowOfTiles(4);
  Codes codes(manager);
  EXPECT_EQ(manager->DiscardOldMem(0), 0);
  EXPECT_EQ(codes.Count(JDiscardMeroryNeededEvent::Code), 0) << "an empty request sends nothing";

  // With 1000 bytes free a request for 100 is already met. The event is sent, no tile is freed,
  // and the return value is the whole free space rather than the 100 asked for.
  SetLimitAboveTiles(1000);
  EXPECT_EQ(manager->DiscardOldMem(100), TYRNMemoryManager::GetTotalMemLimit() - manager->GetMemUsed())
      << "the headroom";
  EXPECT_EQ(codes.Count(JDiscardMeroryNeededEvent::Code), 1);
  EXPECT_EQ(layer->GetNumTiles(), 4);

  SetLimitAboveTiles(0);
  // Four tiles of 100 bytes each; a negative request empties the manager.
  EXPECT_EQ(manager->DiscardOldMem(-1), 400) << "a negative request is all the manager uses";
  EXPECT_EQ(layer->GetNumTiles(), 0);
  EXPECT_EQ(manager->GetMemUsed(), 0);
}

TEST_F(TYRNTileManagerTest, HigherLevelsAreFreedFirst) {
  TYRNTileLayer* level3 = RowOfTiles(4, 3, 0, "Three");
  TYRNTileLayer* level4 = RowOfTiles(4, 4, 0, "Four");
  TYRNTileLayer* level0 = RowOfTiles(2, 0, 0, "Zero");
  SetLimitAboveTiles(0);
  // 300 bytes are three tiles, and level 4 can supply them alone. The layers were created in mixed
  // order, so it is the level and not the order of creation that decides.
  EXPECT_EQ(manager->DiscardOldMem(300), 300);
  EXPECT_EQ(level4->GetNumTiles(), 1);
  EXPECT_EQ(level3->GetNumTiles(), 4);
  // The sweep before lowered the memory in use, so the limit is set anew; otherwise the freed 300
  // bytes would count as headroom and nothing more would go.
  SetLimitAboveTiles(0);
  EXPECT_EQ(manager->DiscardOldMem(300), 300);
  EXPECT_EQ(level4->GetNumTiles(), 1) << "the tile where the last sweep ended is passed over";
  EXPECT_EQ(level3->GetNumTiles(), 1);
  EXPECT_EQ(level0->GetNumTiles(), 2);
}

TEST_F(TYRNTileManagerTest, RecentlyUsedTilesGetASecondChance) {
  TYRNTileLayer* layer = RowOfTiles(4);
  layer->GetTileRef(0, 0, 0);  // used again: referenced and valid
  SetLimitAboveTiles(0);
  // Tile 0 is referenced, so the sweep clears its mark and moves on. Tiles 1 and 2 supply the 200
  // bytes, and tile 3 is not needed.
  EXPECT_EQ(manager->DiscardOldMem(200), 200);
  EXPECT_EQ(Allocated(layer), (std::vector<int>{0, 3})) << "the used tile is passed over, the next ones go";
  // Reads the matrix rather than calling GetTileRef, which would mark the tile as used again and
  // spoil the next check.
  EXPECT_EQ(layer->GetTileMatrixRef()->Get(0, 0) != nullptr, true);
  EXPECT_EQ(static_cast<TYRNTile*>(layer->GetTileMatrixRef()->Get(0, 0))->IsReferenced(), 0)
      << "its second chance is used up";

  TYRNTileLayer* other = RowOfTiles(2, 4, 0, "Other");
  other->GetTileRef(0, 0, 0);
  SetLimitAboveTiles(0);
  // The first pass over level 4 frees just tile 1, or 100 bytes, and clears the mark on tile 0.
  // The second pass then takes tile 0 before any tile of level 3 is touched.
  EXPECT_EQ(manager->DiscardOldMem(200), 200);
  EXPECT_EQ(other->GetNumTiles(), 0) << "short of the target, the second pass takes the used tile too";

  TYRNTileLayer* unfilled = MakeLayer(30, 10, 1, 10, 4, 0, "Unfilled");
  // GetTileRef2 allocates the tile without requesting data, which gives a tile that is referenced
  // but not valid.
  unfilled->GetTileRef2(0, 0);  // referenced but never filled
  unfilled->GetTileRef2(1, 0);
  SetLimitAboveTiles(0);
  EXPECT_EQ(manager->DiscardOldMem(100), 100);
  EXPECT_EQ(unfilled->IsTileAllocated(0, 0), 0) << "a tile without data gets no second chance";
}

TEST_F(TYRNTileManagerTest, LockedAndHeldModifiedTilesAreNeverFreed) {
  TYRNTileLayer* held = RowOfTiles(2, 3, 1, "Held");
  TYRNTileLayer* plain = RowOfTiles(2, 3, 0, "Plain");
  held->SetValue(0, 0, 1);  // modified in a layer locked if modified
  // Takes a lock, which is to protect the tile on its own: the referenced mark is cleared next so
  // that it cannot be the reason the tile survives.
  TYRNTile* locked = plain->GetTileRef(1, 0, 1);
  locked->SetReferenced(0);
  SetLimitAboveTiles(0);
  manager->DiscardOldMem(-1);
  EXPECT_EQ(Allocated(held), std::vector<int>{0});
  EXPECT_EQ(Allocated(plain), std::vector<int>{1});
  // Lies outside both layers, so no tile is spared for overlapping it. With a limit of 0 as well,
  // the lock and the modified state are the only things left to hold a tile.
  XOMRect elsewhere(1000, 1000, 1, 1);
  TYRNMemoryManager::SetTotalMemLimit(0, 1);
  manager->DiscardAroundRegion(held, &elsewhere);
  manager->DiscardAroundRegion(plain, &elsewhere);
  EXPECT_EQ(held->GetNumTiles(), 1);
  EXPECT_EQ(plain->GetNumTiles(), 1);

  locked->DecLockCount();
  held->SetLockedIfModified(0);
  manager->DiscardAroundRegion(held, &elsewhere);
  manager->DiscardAroundRegion(plain, &elsewhere);
  EXPECT_EQ(held->GetNumTiles() + plain->GetNumTiles(), 0);
  // The single write-back belongs to the last discard; until then the modified tile was held and
  // not committed.
  EXPECT_EQ(owners[0]->commits.size(), 1u) << "the modified tile was written back as it went";
}

TEST_F(TYRNTileManagerTest, ModifiedTilesAreWrittenBackBeforeTheirMemoryIsReleased) {
  TYRNTileLayer* layer = RowOfTiles(3);
  Owner& owner = *owners[0];
  // Pixel 15 is in column 1 at offset 5, which is why the callback reads (5, 5) of the tile it is
  // given.
  layer->SetValue(15, 5, 77);
  std::vector<int64_t> usedDuringWrite;
  owner.onCommit = [&](TYRNTile* tile) {
    usedDuringWrite.push_back(manager->GetMemUsed());
    EXPECT_EQ(tile->GetValue(5, 5, nullptr), 77) << "the edit is there to be written";
  };
  SetLimitAboveTiles(0);
  const int64_t before = manager->GetMemUsed();
  manager->DiscardOldMem(-1);
  ASSERT_EQ(owner.commits.size(), 1u);
  EXPECT_EQ(owner.commits[0].col, 1);
  EXPECT_TRUE(owner.commits[0].stillInGrid);
  // The figure equals the one taken before the sweep, so not even the unmodified tiles have been
  // taken off the count when the write-back runs.
  EXPECT_EQ(usedDuringWrite[0], before) << "still counted while it is written";
  EXPECT_EQ(manager->GetMemUsed(), 0);
}

TEST_F(TYRNTileManagerTest, WriteBackInsideASweepStartsNoOtherSweep) {
  TYRNTileLayer* layer = RowOfTiles(3, 4);
  TYRNTileLayer* victim = RowOfTiles(3, 4, 0, "Victim");
  // Level 0 is the last to be swept, and the layer is there so that the callback can allocate a
  // tile while the sweep over level 4 is under way.
  TYRNTileLayer* side = MakeLayer(100, 10, 1, 10, 0, 0, "Side");
  Owner sideOwner(side);
  layer->SetValue(0, 0, 1);
  Codes codes(manager);
  int commits = 0;
  owners[0]->onCommit = [&](TYRNTile*) {
    ++commits;
    // Over the limit, reading a tile asks the manager for memory; the
    // sweep in progress must not start again.
    side->GetTileRef(commits, 0, 0);
    // Tiles the sweep has not reached yet may go away under it.
    if (GetTYRNRegistry()->Verify(victim, nullptr)) victim->DestroyNow();
  };
  // Guards against destroying the layer twice should the callback run again; Verify looks the
  // pointer up in the registry.
  SetLimitAboveTiles(0);
  manager->DiscardOldMem(-1);
  EXPECT_EQ(commits, 1);
  // One event for the whole call shows that the allocation made in the callback did not begin a
  // second sweep.
  EXPECT_EQ(codes.Count(JDiscardMeroryNeededEvent::Code), 1);
  EXPECT_EQ(layer->GetNumTiles(), 0);
  EXPECT_FALSE(GetTYRNRegistry()->Verify(victim, nullptr));
}

TEST_F(TYRNTileManagerTest, FreeingAroundARegionKeepsTheTilesThatOverlapIt) {
  TYRNTileLayer* layer = RowOfTiles(5);
  XOMRect region(12, 3, 15, 2);  // tiles 1 and 2
  SetLimitAboveTiles(100);
  manager->DiscardAroundRegion(layer, &region);
  EXPECT_EQ(layer->GetNumTiles(), 5) << "under the limit nothing goes";
  // The limit is now one tile below the memory in use, yet all three tiles outside the region go:
  // this call does not stop once it is back at the limit.
  TYRNMemoryManager::SetTotalMemLimit(TYRNMemoryManager::GetTotalMemUsed() - 100, 1);
  manager->DiscardAroundRegion(layer, &region);
  EXPECT_EQ(Allocated(layer), (std::vector<int>{1, 2}));

  manager->DiscardAroundRegion(layer, nullptr);
  EXPECT_EQ(layer->GetNumTiles(), 0);
  layer->GetTileRef(0, 0, 0);
  EXPECT_EQ(manager->GetNumTiles(), 1) << "the layer stays registered";
}

TEST_F(TYRNTileManagerTest, FreeingOutsideAPictureTakesOnlyTheTilesBelowTheOwnerAndGivesThemToTheNext) {
  TYRNObject* view = new TYRNObject(nullptr, "View");
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(50, 10);
  // No Owner is attached, so these tiles are never filled. The parent is the view, which is what
  // DiscardOutside goes by; the row on the same level has another parent and must stay intact.
  auto* below = new TYRNTileLayer(view, "Below", g, 1, 1, 0, 10, 10);
  g->DestroyNow();
  for (int c = 0; c < 5; ++c) below->GetTileRef(c, 0, 0);
  below->GetTileRef(4, 0, 1);  // locked: it stays
  TYRNTileLayer* sameLevel = RowOfTiles(5, 1, 0, "SameLevel");
  TYRNTileLayer* file = RowOfTiles(5);
  const unsigned char* buffer = below->GetTileRef(3, 0, 0)->GetDataRef();
  const int64_t used = manager->GetMemUsed();

  // The region spans pixels 12 to 26 and so overlaps tiles 1 and 2. Tile 4 is locked, which leaves
  // tiles 0 and 3 at 100 bytes each.
  EXPECT_EQ(manager->DiscardOutside(view, XOMRect(12, 3, 15, 2)), 200) << "tiles 0 and 3, whatever the limit";
  EXPECT_EQ(Allocated(below), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(sameLevel->GetNumTiles(), 5);
  EXPECT_EQ(file->GetNumTiles(), 5);
  EXPECT_EQ(manager->GetMemUsed(), used - 200);
  // Both freed tiles serve again, the one freed last first.
  TYRNTileLayer* next = RowOfTiles(2, 3, 0, "Next");
  // Compares addresses only. The buffer came from tile 3, freed after tile 0, so the first tile of
  // the new row receives it.
  EXPECT_EQ(next->GetTileRef(0, 0, 0)->GetDataRef(), buffer);
  EXPECT_EQ(manager->DiscardOutside(nullptr, XOMRect(0, 0, 1, 1)), 0);
  // Looks the tile up without adding a lock, then gives back the one taken above.
  below->GetTileRef(4, 0, 0)->DecLockCount();
  view->DestroyNow();
}

TEST_F(TYRNTileManagerTest, RemovingALayerThatIsNotRegisteredChangesNothing) {
  TYRNTileLayer* layer = RowOfTiles(2);
  manager->RemoveTileLayer(layer, 0);
  EXPECT_EQ(layer->GetNumTiles(), 0);
  EXPECT_EQ(manager->GetMemUsed(), 0);
  // A layer that has been removed can still allocate tiles. The second removal finds it
  // unregistered and must leave the new tile alone.
  layer->GetTileRef(0, 0, 0);
  manager->RemoveTileLayer(layer, 0);
  EXPECT_EQ(layer->GetNumTiles(), 1);
  EXPECT_EQ(manager->GetNumTiles(), 1);
  // Registers the layer again so that the test leaves the manager's list as it found it.
  manager->AddTileLayer(layer);
}

TEST_F(TYRNTileManagerTest, ReadingALargeLayerStaysWithinTheLimit) {
  TYRNTileLayer* layer = MakeLayer(2000, 1000, 1, 100);
  Owner owner(layer);
  const int64_t tile = layer->GetTileMemSize();
  ASSERT_EQ(manager->GetMemUsed(), TYRNMemoryManager::GetTotalMemUsed()) << "only tiles count here";
  SetLimitAboveTiles(40 * tile);
  const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
  int64_t peak = 0;
  for (int r = 0; r < layer->GetNumRows(); ++r)
    for (int c = 0; c < layer->GetNumCols(); ++c) {
      // The lock holds the tile while it is read, since the next allocation may sweep. Releasing
      // it at the end of each step keeps at most one tile locked.
      TYRNTile* t = layer->GetTileRef(c, r, 1);
      ASSERT_EQ(t->GetValue(7, 3, nullptr), (c * 100 + 7 + 3 * (r * 100 + 3)) % 251);
      peak = std::max(peak, TYRNMemoryManager::GetTotalMemUsed());
      t->DecLockCount();
    }
  EXPECT_EQ(owner.filled, 200);
  // The grid has 20 x 10 = 200 tiles but room for 40. The peak may pass the limit by the one tile
  // being allocated, hence also fewer than 42 tiles at the end.
  EXPECT_LE(peak, limit + tile);
  EXPECT_LT(layer->GetNumTiles(), 42);
}

}  // namespace

}  // namespace tyrntilemanager_test
