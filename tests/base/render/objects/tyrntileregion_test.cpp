/*
 * Covers the objects that work on blocks of tiles: regions, which lock the tiles they span and can
 * repack them into one contiguous buffer; iterators over one tile or over a window of a layer; and
 * the amalgamater, which merges three layers into buffers and splits them back. Data reaches the
 * tiles through an Owner, mostly with a pattern computed from the pixel position, so a misplaced
 * copy shows up as a wrong value. Locks are the shared concern: whoever holds tiles has to release
 * them, and several tests count the locks before and after.
 */
#include "base/render/objects/tyrntileregion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "tile_testutil.h"

namespace tyrntileregion_test {

using tiletest::Background;
using tiletest::Owner;
using tiletest::RectText;

namespace {

class TYRNTileRegionTest : public tiletest::TileTest {
 protected:
  // Locks held on the layer's allocated tiles, in total.
  int Locks(TYRNTileLayer* layer) {
    int locks = 0;
    XOMContainer* tiles = layer->GetValidTiles();
    XOMIter it;
    for (XOMObject* o = it.Start(tiles); o; o = it.Next()) locks += static_cast<TYRNTile*>(o)->GetLockCount();
    // The container is the caller's to delete; the tiles in it still belong to the layer.
    delete tiles;
    return locks;
  }
};

TEST_F(TYRNTileRegionTest, ExtentValidityAndLocks) {
  TYRNTileLayer* layer = MakeLayer(250, 130, 1, 100);
  Owner owner(layer);
  XOMRect outside(5, 5, 1, 1);
  TYRNTileRegion* empty = layer->GetTileRegion(&outside, 1, nullptr, 0, 1);
  EXPECT_EQ(empty->GetNumCols() * empty->GetNumRows(), 0);
  EXPECT_EQ(empty->IsValid(), 1) << "an empty region is valid";
  empty->DestroyNow();

  // Columns 1 and 2 of a 3 x 2 grid. The last column is 50 pixels wide and the last row 30 lines
  // high, hence 250 - 100 = 150 by 130 pixels.
  XOMRect tiles(1, 0, 2, 2);
  TYRNTileRegion* region = layer->GetTileRegion(&tiles, 1, nullptr, 0, 1);
  EXPECT_EQ(region->IsValid(), 1);
  EXPECT_EQ(Locks(layer), 4);
  EXPECT_EQ(region->GetXOff(), 100);
  EXPECT_EQ(region->GetXSize(), 150) << "clipped to the layer";
  EXPECT_EQ(region->GetYSize(), 130);
  std::unique_ptr<XOMRect> rect(region->GetRegionRect());
  EXPECT_EQ(RectText(*rect), "100,0,150,130");
  int x = 20, y = 500;
  // The upper bound is the region's end, 130, and not its last line, 129. The layer's own
  // ClipPoint stops at the last pixel instead.
  region->ClipPoint(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 130) << "the end is one past the last pixel";
  region->DestroyNow();
  EXPECT_EQ(Locks(layer), 0);
  EXPECT_EQ(layer->GetNumTiles(), 4) << "the tiles stay";

  TYRNTileRegion* held = layer->GetTileRegion(&tiles, 1, nullptr, 0, 1);
  layer->DestroyNow();  // the layer takes its live regions with it
  // Only the pointer value is looked up in the registry; the region itself is gone and must not be
  // used.
  EXPECT_FALSE(GetTYRNRegistry()->Verify(held, nullptr));
}

TEST_F(TYRNTileRegionTest, RepackedDataIsLaidOutLineByLine) {
  for (int type : {1, 3}) {
    TYRNTileLayer* layer = MakeLayer(25, 17, type, 10);
    Owner owner(layer);
    // Values grow by 100 per line and so soon pass 255. That makes 8-bit tiles clamp, as with x =
    // 0, y = 3 where 300 becomes 255, while 16 bits hold the maximum of 24 + 1600 = 1624.
    owner.pattern = [](int x, int y) { return x + 100 * y; };
    TYRNTileRegion* region = layer->GetTileRegion(nullptr, 1, nullptr, 0, 1);
    int x0, y0, x1, y1;
    void* data = region->RepackTileData(&x0, &y0, &x1, &y1);
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, 0, 25, 17}));
    const int s = type == 1 ? 1 : 2;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 25; ++x) {
        // Lines follow each other without padding at the layer's width of 25, whatever the tile
        // width. Pixel (0, 1) is therefore sample 25, not 30 as three full tiles would make it.
        const unsigned char* p = static_cast<unsigned char*>(data) + (y * 25 + x) * s;
        const int value = s == 1 ? *p : *reinterpret_cast<const uint16_t*>(p);
        const int expected = s == 1 ? std::min(x + 100 * y, 255) : x + 100 * y;
        ASSERT_EQ(value, expected) << "type " << type << " at " << x << "," << y;
      }
    // The repacked buffer passes to the caller and is released with free, not delete.
    std::free(data);
    region->DestroyNow();
  }
}

TEST_F(TYRNTileRegionTest, RepackedBitsAndMasks) {
  TYRNTileLayer* layer = MakeLayer(13, 6, 10, 8, 3, 0, "Bits", 4);
  Owner owner(layer);
  owner.pattern = [](int x, int y) { return (x * y) % 3 == 0 ? 1 : 0; };
  TYRNTileRegion* region = layer->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  unsigned char* bits = static_cast<unsigned char*>(region->RepackTileData(nullptr, nullptr, nullptr, nullptr));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x) {
      // Bits are packed across line ends with the highest bit first. Pixel (0, 1) is bit 13, found
      // in byte 1 at shift 7 - 5 = 2, so lines do not start on a byte boundary.
      const int n = y * 13 + x;
      ASSERT_EQ((bits[n / 8] >> (7 - n % 8)) & 1, (x * y) % 3 == 0 ? 1 : 0) << x << "," << y;
    }
  std::free(bits);

  int allSet = -1, allClear = -1;
  // A null result is no failure here: when the mask is uniform no buffer is built, and the two
  // flags tell which case applies.
  EXPECT_EQ(region->RepackTileMask(&allSet, &allClear), nullptr);
  EXPECT_EQ(allSet, 1) << "every mask full";
  EXPECT_EQ(allClear, 0);
  layer->ClearMaskPixel(9, 5);
  unsigned char* mask = region->RepackTileMask(&allSet, &allClear);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(allSet, 0);
  // The cleared pixel (9, 5) is bit 5 * 13 + 9 = 74, the one zero expected in the whole buffer.
  for (int n = 0; n < 13 * 6; ++n) ASSERT_EQ((mask[n / 8] >> (7 - n % 8)) & 1, n == 5 * 13 + 9 ? 0 : 1) << n;
  std::free(mask);
  region->DestroyNow();

  TYRNTileLayer* unfilled = MakeLayer(20, 20, 1, 10, 3, 0, "Unfilled");
  // The layer has no Owner, so nothing fills its tiles and their masks stay clear. This is the
  // opposite uniform case, again without a buffer.
  region = unfilled->GetTileRegion(nullptr, 0, nullptr, 0, 1);
  EXPECT_EQ(region->RepackTileMask(&allSet, &allClear), nullptr);
  EXPECT_EQ(allClear, 1);
  region->DestroyNow();
}

TEST_F(TYRNTileRegionTest, TileIteratorWalksItsWindow) {
  TYRNTileLayer* layer = MakeLayer(10, 10, 1, 10);
  Owner owner(layer);
  TYRNTile* tile = layer->GetTileRef(0, 0, 1);
  TYRNTileIter* iter = new TYRNTileIter(tile, 4, 2, 3, 2);
  std::vector<std::pair<int, int>> visited;
  int n = 0;
  while (iter->HasMoreValues()) {
    visited.emplace_back(iter->GetX(), iter->GetY());
    // Current reads without moving on; the step is made by SetValue below, which stores, advances
    // and returns 0 once the window is used up.
    EXPECT_EQ(iter->Current(), (iter->GetX() + 3 * iter->GetY()) % 251);
    ++n;
    EXPECT_EQ(iter->SetValue(n), n < 6 ? 1 : 0) << "0 exactly on the sixth store";
  }
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}, {6, 2}, {4, 3}, {5, 3}, {6, 3}}));
  EXPECT_EQ(tile->GetValue(6, 3, nullptr), 6);
  EXPECT_EQ(tile->GetValue(7, 3, nullptr), (7 + 9) % 251) << "nothing outside the window";

  Background bg(-1, {5});
  layer->SetTileBGValue2(&bg);
  tile->GetMaskRef()->Clear(4, 2);  // holds 1: not transparent
  tile->GetMaskRef()->Clear(4, 3);  // holds 4
  tile->SetValue(5, 2, 5);
  tile->GetMaskRef()->Clear(5, 2);  // holds 5: transparent
  iter->Start(tile, 4, 2, 2, -1);
  EXPECT_EQ(iter->GetYSize(), 8) << "a negative height reaches the tile's edge";
  EXPECT_EQ(iter->GetValue(), -1) << "no data";
  EXPECT_EQ(iter->GetValue(), 5) << "the stored value when the background calls it transparent";
  EXPECT_EQ(iter->GetValue(), -1);
  layer->SetTileBGValue2(nullptr);
  iter->DestroyNow();
  tile->DecLockCount();
}

TEST_F(TYRNTileRegionTest, LayerIteratorWalksBandsAndRequestsAllTilesAtOnce) {
  TYRNTileLayer* layer = MakeLayer(100, 100, 1, 10);
  Owner owner(layer);
  // From the middle of tile (2, 3) over 3 x 2 tiles.
  TYRNTileLayerIter* iter = new TYRNTileLayerIter(layer, 25, 36, 24, 12);
  EXPECT_EQ(owner.regions, std::vector<int>{6}) << "one request for all six tiles before the first value";
  std::vector<std::pair<int, int>> visited;
  int count = 0;
  while (iter->HasMoreValues()) {
    // The position is read first because GetValue moves the iterator on.
    const int x = iter->GetX(), y = iter->GetY();
    visited.emplace_back(x, y);
    ASSERT_EQ(iter->GetValue(), (x + 3 * y) % 251) << x << "," << y;
    ++count;
  }
  EXPECT_EQ(count, 24 * 12);
  // Band by band, each band tile by tile: the first band's first tile is
  // walked line by line before the next tile.
  EXPECT_EQ(visited[0], std::make_pair(25, 36));
  EXPECT_EQ(visited[4], std::make_pair(29, 36));
  EXPECT_EQ(visited[5], std::make_pair(25, 37));
  EXPECT_EQ(visited[5 * 4], std::make_pair(30, 36)) << "second tile of the first band";
  EXPECT_EQ(visited[24 * 4], std::make_pair(25, 40)) << "second band";
  EXPECT_EQ(visited.back(), std::make_pair(48, 47));
  EXPECT_EQ(Locks(layer), 0);
  iter->DestroyNow();

  iter = new TYRNTileLayerIter(layer, 5, 5, -1, 20);
  EXPECT_EQ(iter->GetXSize(), 95) << "a negative width reaches the layer's edge";
  // The count is chosen to stop inside a tile: the first band takes 25 values from the first tile
  // and 50 from each of the next three, so 200 ends halfway through the fifth.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(iter->SetValue(7), 1);
  EXPECT_EQ(Locks(layer), 1) << "one tile held while it is current";
  iter->DestroyNow();
  EXPECT_EQ(Locks(layer), 0) << "destroyed early, it leaves nothing locked";
  EXPECT_EQ(layer->GetValue(5, 5, nullptr), 7);
}

TEST_F(TYRNTileRegionTest, AmalgamaterCopiesThreeLayersIntoBuffersAndBack) {
  TYRNTileLayer* rgb[3];
  std::vector<std::unique_ptr<Owner>> owners;
  for (int k = 0; k < 3; ++k) {
    rgb[k] = MakeLayer(40, 30, 1, 10, 3, 0, k == 0 ? "R" : k == 1 ? "G" : "B");
    owners.emplace_back(new Owner(rgb[k]));
    owners.back()->pattern = [k](int x, int y) { return (k * 50 + x + y) % 256; };
  }
  TYRNObject* view = new TYRNObject(nullptr, "View");
  TYRNTileAmalgamater* amalgamater = TYRNTileAmalgamater::GetInstance(view);
  EXPECT_EQ(TYRNTileAmalgamater::GetInstance(view), amalgamater) << "one per owner";
  EXPECT_EQ(amalgamater->GetStartCol(), -1);

  // Fill all but (2, 1) of the green layer; (1, 1) of every layer.
  for (int k = 0; k < 3; ++k) rgb[k]->GetTileRef(1, 1, 0);
  rgb[1]->GetTileRef(2, 1, 0);
  // The bounds go in as first and last row, then first and last column. The corners of the 4 x 3
  // grid are invalid, so nothing can be trimmed.
  ASSERT_EQ(amalgamater->CreateMinimalRegion(rgb[0], rgb[1], rgb[2], 0, 2, 0, 3, 1), 1);
  EXPECT_EQ(std::vector<int>({amalgamater->GetStartCol(), amalgamater->GetEndCol(), amalgamater->GetStartRow(),
                              amalgamater->GetEndRow()}),
            std::vector<int>({0, 3, 0, 2}));
  // Column 1 stays because tile (1, 2) is invalid, and row 1 stays because tile (2, 1) lacks data
  // in red and blue. A region shrinks by whole rows or columns, not by single tiles.
  ASSERT_EQ(amalgamater->CreateMinimalRegion(rgb[0], rgb[1], rgb[2], 1, 2, 1, 2, 1), 1);
  EXPECT_EQ(amalgamater->GetStartCol(), 1) << "(1, 1) is valid everywhere but (2, 1) is not";
  EXPECT_EQ(amalgamater->GetStartRow(), 1);
  EXPECT_EQ(amalgamater->GetNumTilesPerCol(), 2);
  EXPECT_EQ(amalgamater->GetColTileSize(), 20);
  EXPECT_EQ(amalgamater->GetTileXOffset(), 10);

  XOMBag* visited = amalgamater->MergeTilesIntoBuffers(1);
  ASSERT_NE(visited, nullptr);
  // Two by two positions in three layers make 12 tiles, including those whose data was not copied.
  EXPECT_EQ(visited->GetCount(), 12) << "every visited tile, copied or not";
  EXPECT_EQ(amalgamater->GetTotalTileSize(), 400);
  const unsigned char* green = amalgamater->GetGreenDataRef();
  // Position (1, 2) is in the region's second row, first column: every
  // tile there is invalid, so it was copied (zeros, nobody filled it);
  // (2, 1) is copied with its valid green tile; (1, 1) is skipped.
  EXPECT_EQ(green[0 * 20 + 10], (50 + 20 + 10) % 256) << "(2, 1): green valid tile copied";
  XOMIter it;
  // The merge hands its tiles over locked. The caller has to undo each lock and delete the bag, or
  // the tiles could not be freed later.
  for (XOMObject* o = it.Start(visited); o; o = it.Next()) static_cast<TYRNTile*>(o)->DecLockCount();
  delete visited;

  std::memset(amalgamater->GetRedDataRef(), 42, 400);
  amalgamater->SplitBuffersIntoTiles(0);
  // Red tile (1, 1) was skipped by the merge but is written by the split, so the split covers the
  // whole region. Byte 99 is the last one of tile (2, 2), the far corner of the buffer.
  EXPECT_EQ(rgb[0]->GetTileRef2(1, 1)->GetDataRef()[0], 42);
  EXPECT_EQ(rgb[0]->GetTileRef2(2, 2)->GetDataRef()[99], 42);
  view->DestroyNow();
}

}  // namespace

}  // namespace tyrntileregion_test
