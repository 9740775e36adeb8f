/*
 * Drives TYRNTileLayer through grid arithmetic, data requests, invalidation, modified rectangles,
 * pixel access, resizing, undo and mask copying. A test usually builds a layer with MakeLayer,
 * attaches an Owner that answers the layer's data requests and records how many tiles a request
 * covered, then reads tiles back. Unless a test sets another pattern, the Owner fills pixel (x, y)
 * with (x + 3 * y) % 251, so expected values follow from layer coordinates. Codes records the
 * events an object sends and, where they carry one, their rectangles. The Owner has to be attached
 * before the first GetTileRef or GetValue whose data is checked, since a tile nobody fills stays
 * invalid.
 */
#include "base/render/objects/tyrntilelayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "render_testutil.h"
#include "tile_testutil.h"

namespace tyrntilelayer_test {

using tiletest::Background;
using tiletest::Codes;
using tiletest::Owner;
using tiletest::RectText;

namespace {

class TYRNTileLayerTest : public tiletest::TileTest {};

TEST_F(TYRNTileLayerTest, GridArithmetic) {
  struct Case {
    double width, height;
    int tile;
    int columns, rows;
    int64_t tileBytes;
  };
  // Sizes lie just at and just past a tile edge because the counts round up. 1016 = 8 * 127 gives
  // 8 columns, while 1017 needs a ninth that holds a single pixel column. A 1 x 1 layer still gets
  // one full tile of 127 * 127 = 16129 bytes.
  const Case cases[] = {
      {1000, 600, 127, 8, 5, 16129}, {1016, 635, 127, 8, 5, 16129}, {1017, 636, 127, 9, 6, 16129},
      {127, 127, 127, 1, 1, 16129},  {1, 1, 127, 1, 1, 16129},      {256, 256, 256, 1, 1, 65536},
  };
  for (const Case& c : cases) {
    TYRNTileLayer* layer = MakeLayer(c.width, c.height, 1, c.tile);
    EXPECT_EQ(layer->GetNumCols(), c.columns) << c.width;
    EXPECT_EQ(layer->GetNumRows(), c.rows) << c.height;
    EXPECT_EQ(layer->GetTileMemSize(), c.tileBytes);
  }
  TYRNTileLayer* layer = MakeLayer(1000, 600, 4, 127);
  EXPECT_EQ(layer->GetTileMemSize(), 4 * 16129);
  EXPECT_EQ(layer->PixelToCol(999), 7);
  EXPECT_EQ(layer->LineToRow(508), 4);
  EXPECT_EQ(layer->Contains(999, 599), 1);
  EXPECT_EQ(layer->Contains(1000, 0), 0);
  int x = -4, y = 700;
  // The two coordinates are clipped separately, each to the nearest pixel inside the layer: -4
  // becomes 0 and 700 becomes 599, the last line.
  layer->ClipPoint(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 599);
  EXPECT_EQ(layer->IsAllTilesInvalid(), 1);

  TYRNTileLayer* unknown = MakeLayer(100, 100, 5, 10, 3, 0, "Unknown");
  EXPECT_EQ(unknown->GetTileRef(0, 0, 0), nullptr) << "no tiles of an unknown sample type";
  // 2147483647 squared is about 4.6e18 and still fits a signed 64-bit integer, but four bytes per
  // pixel take it past the limit of about 9.2e18. The size is then reported as 0 and no tile can
  // be allocated.
  TYRNTileLayer* huge = MakeLayer(100, 100, 4, 2147483647, 3, 0, "Huge");
  EXPECT_EQ(huge->GetTileMemSize(), 0) << "a tile size whose bytes overflow";
  EXPECT_EQ(huge->GetTileRef2(0, 0), nullptr);
}

TEST_F(TYRNTileLayerTest, OneDataEventPerRegionOfInvalidTiles) {
  TYRNTileLayer* layer = MakeLayer(1000, 600, 1, 127);
  Owner owner(layer);
  // The rectangle counts tiles, not pixels: columns 2 to 4 and rows 1 to 2, six tiles in one
  // request.
  XOMRect tiles(2, 1, 3, 2);
  TYRNTileRegion* region = layer->GetTileRegion(&tiles, 1, nullptr, 0, 1);
  EXPECT_EQ(owner.regions, std::vector<int>{6}) << "one event carrying the whole region";
  EXPECT_EQ(region->IsValid(), 1);
  region->DestroyNow();
  EXPECT_EQ(layer->IsAllTilesInvalid(), 0);

  region = layer->GetTileRegion(&tiles, 1, nullptr, 0, 1);
  EXPECT_EQ(owner.regions.size(), 1u) << "all valid: no event";
  region->DestroyNow();

  // Tile (3, 2) lies inside the region. Marking it invalid makes the next request cover six tiles
  // again, not just the one that lacks data.
  layer->GetTileRef(3, 2, 0)->SetValid(0);
  region = layer->GetTileRegion(&tiles, 1, nullptr, 0, 1);
  EXPECT_EQ(owner.regions, (std::vector<int>{6, 6})) << "one invalid tile asks for the region";
  region->DestroyNow();

  // The grid is 8 x 5, so of the tiles from (6, 3) on only columns 6 and 7 and rows 3 and 4 exist.
  XOMRect beyond(6, 3, 5, 5);
  region = layer->GetTileRegion(&beyond, 1, nullptr, 0, 1);
  EXPECT_EQ(region->GetNumCols(), 2) << "clipped to the grid";
  EXPECT_EQ(region->GetNumRows(), 2);
  region->DestroyNow();
}

TEST_F(TYRNTileLayerTest, ProgressOnlyForLargeRegionsWithAText) {
  TYRNTileLayer* layer = MakeLayer(1000, 600, 1, 100);
  Owner owner(layer);
  Codes progress(GetTYRNProgressMonitor());
  // The small region has 6 tiles and the other two have 9, which puts them on either side of the
  // size from which progress is reported. The third rectangle shares no tile with the first two;
  // its tiles must still be invalid when it is requested with a text, or there would be nothing to
  // report.
  XOMRect small(0, 0, 2, 3), large(0, 0, 3, 3), other(3, 0, 3, 3);
  layer->GetTileRegion(&small, 1, "Loading", 0, 1)->DestroyNow();
  layer->GetTileRegion(&large, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_EQ(progress.Count(JTileRegionFetchProgressEvent::Code), 0);
  layer->GetTileRegion(&other, 1, "Loading", 0, 1)->DestroyNow();
  EXPECT_EQ(progress.Count(JTileRegionFetchProgressEvent::Code), 9);
  layer->GetTileRegion(&other, 1, "Loading", 0, 1)->DestroyNow();
  EXPECT_EQ(progress.Count(JTileRegionFetchProgressEvent::Code), 9) << "nothing to fetch, nothing to report";
}

TEST_F(TYRNTileLayerTest, QueuedRequestsNeverOutliveTheirRegion) {
  TYRNTileLayer* layer = MakeLayer(500, 500, 1, 100);
  // Static so that the callback lambda can reach it without a capture. It therefore outlives the
  // test body and has to be cleared before use.
  static std::vector<TYRNTileRegion*> delivered;
  delivered.clear();
  layer->AddCallback(
      JDataRequestEvent::Code, [](XOMEvent* e) { delivered.push_back(static_cast<JDataRequestEvent*>(e)->region); },
      EvNormal, nullptr, nullptr);
  XOMRect first(0, 0, 2, 2), second(2, 2, 1, 1);
  // A second argument of 0 queues the data request instead of sending it during the call. Both
  // requests are still waiting when the first region is destroyed.
  TYRNTileRegion* gone = layer->GetTileRegion(&first, 0, nullptr, 0, 1);
  TYRNTileRegion* kept = layer->GetTileRegion(&second, 0, nullptr, 0, 1);
  gone->DestroyNow();
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(delivered, std::vector<TYRNTileRegion*>{kept}) << "the request of the destroyed region was dropped";
  // The callback merely notes the region pointer and fills no tile, so the region remains invalid
  // even though its request has been delivered.
  EXPECT_EQ(kept->IsValid(), 0) << "a queued request fills nothing before the dispatcher runs it";
  kept->DestroyNow();
}

TEST_F(TYRNTileLayerTest, InvalidationKeepsTilesAndRefillsThem) {
  TYRNTileLayer* layer = MakeLayer(1000, 600, 1, 127);
  Codes codes(layer);
  // No tile holds data yet, so there is nothing to invalidate and no event is due. This must run
  // before the Owner fills a tile.
  layer->Invalidate(nullptr);
  EXPECT_EQ(codes.Count(JTileInvalidatedEvent::Code), 0) << "all tiles invalid already";

  Owner owner(layer);
  layer->InitializeTile(1, 9);
  TYRNTile* tile = layer->GetTileRef(7, 4, 0);
  TYRNTile* other = layer->GetTileRef(0, 0, 0);
  // The first pixel of tile (7, 4) is layer pixel (889, 508), so the pattern gives (889 + 1524) %
  // 251 = 154. That differs from the initialize value 9, which lets the later check tell the two
  // apart.
  ASSERT_EQ(tile->GetDataRef()[0], (7 * 127 + 3 * 4 * 127) % 251);
  // Invalidate takes tiles while the event reports pixels. Columns 6 and 7 start at 6 * 127 = 762
  // and end at the layer's edge, giving 1000 - 762 = 238; rows 3 and 4 give 600 - 381 = 219.
  XOMRect corner(6, 3, 4, 4);
  layer->Invalidate(&corner);
  ASSERT_EQ(codes.Count(JTileInvalidatedEvent::Code), 1);
  EXPECT_EQ(RectText(codes.rects.back()), "762,381,238,219") << "cut at the layer's edge";
  // Looks in the matrix directly, because GetTileRef would request data and make the tile valid
  // again before the next checks.
  EXPECT_EQ(layer->GetTileMatrixRef()->Get(7, 4), tile) << "the tile stays allocated";
  EXPECT_EQ(tile->IsValid(), 0);
  EXPECT_EQ(tile->GetDataRef()[0], 9) << "refilled with the initialize value";
  EXPECT_EQ(other->IsValid(), 1);

  EXPECT_EQ(layer->GetTileRef(7, 4, 0), tile);
  EXPECT_EQ(tile->IsValid(), 1) << "refilled in place on next use";
  layer->InvalidatePix(nullptr);
  EXPECT_EQ(RectText(codes.rects.back()), "0,0,1000,600");
  EXPECT_EQ(other->IsValid(), 0);
  EXPECT_EQ(layer->IsAllTilesInvalid(), 1);
}

TEST_F(TYRNTileLayerTest, ModifiedRectangleRules) {
  TYRNTileLayer* layer = MakeLayer(1000, 600, 1, 100);
  Owner owner(layer);
  Codes codes(layer);
  TYRNTile* a = layer->GetTileRef(1, 1, 0);
  TYRNTile* b = layer->GetTileRef(3, 2, 0);
  // The rectangle is in pixels and falls inside tile (1, 1), which covers 100 to 199 in both
  // directions.
  XOMRect inside(110, 120, 5, 5);
  layer->SetModified(1, &inside);
  ASSERT_NE(layer->GetModifiedRect(), nullptr);
  EXPECT_EQ(RectText(*layer->GetModifiedRect()), "100,100,100,100") << "grown by the whole tile";
  EXPECT_EQ(RectText(codes.rects.back()), "110,120,5,5") << "the event carries the exact rectangle";
  EXPECT_EQ(a->IsModified(), 1);
  EXPECT_EQ(b->IsModified(), 0);

  // Writing a pixel marks its tile modified without a call to SetModified. Tile (3, 2) starts at
  // (300, 200), so the union with tile (1, 1) runs from (100, 100) to (400, 300), a size of 300 x
  // 200.
  b->SetValue(5, 5, 1);
  EXPECT_EQ(RectText(*layer->GetModifiedRect()), "100,100,300,200") << "bounding both tiles";
  // The normalised rectangle reaches back about 50 pixels from (399, 299) and so lies in tile (3,
  // 2). The next one ends at pixel 99, just short of tile (1, 1), and a null rectangle intersects
  // nothing.
  EXPECT_EQ(layer->IsIntersectModifiedTiles(399, 299, -50, -50), 1) << "negative sizes are normalised";
  EXPECT_EQ(layer->IsIntersectModifiedTiles(0, 0, 100, 100), 0);
  EXPECT_EQ(layer->IsIntersectModifiedTiles(nullptr), 0);

  const size_t events = codes.codes.size();
  layer->SetModified(0, &inside);
  EXPECT_EQ(a->IsModified(), 0);
  EXPECT_EQ(b->IsModified(), 1);
  EXPECT_NE(layer->GetModifiedRect(), nullptr) << "clearing part keeps the rectangle";
  EXPECT_EQ(codes.codes.size(), events) << "and sends nothing";
  layer->SetModified(0, nullptr);
  EXPECT_EQ(layer->GetModifiedRect(), nullptr);
  EXPECT_EQ(b->IsModified(), 0);

  layer->SetModified(1, nullptr);
  EXPECT_EQ(RectText(codes.rects.back()), "0,0,1000,600");
  EXPECT_EQ(RectText(*layer->GetModifiedRect()), "0,0,1000,600");
}

TEST_F(TYRNTileLayerTest, PixelAccessAllocatesAndRequestsTheTile) {
  TYRNTileLayer* layer = MakeLayer(300, 300, 3, 64);
  Owner owner(layer);
  int validity = -1;
  EXPECT_EQ(layer->IsTileAllocated(2, 3), 0);
  // With tiles of 64, pixel (130, 200) belongs to column 2 (from 128) and row 3 (from 192).
  // Reading it allocates that tile and sends a request for one tile; the value is 730 % 251 = 228.
  EXPECT_EQ(layer->GetValue(130, 200, &validity), (130 + 600) % 251);
  EXPECT_EQ(validity, 1);
  EXPECT_EQ(layer->IsTileAllocated(2, 3), 1);
  EXPECT_EQ(owner.regions, std::vector<int>{1});
  // Sample type 3 holds 16 unsigned bits, so 70000 is clamped to 65535 rather than wrapped around.
  layer->SetValue(130, 200, 70000);
  EXPECT_EQ(layer->GetValue(130, 200, nullptr), 65535);
  layer->ClearMaskPixel(130, 200);
  EXPECT_EQ(layer->IsMaskSetPixel(130, 200), 0);
  EXPECT_EQ(layer->GetValue(130, 200, &validity), TYRNTileLayer::BGValueUndefined);
  layer->SetMaskPixel(130, 200);
  EXPECT_EQ(layer->IsMaskSetPixel(130, 200), 1);
  EXPECT_EQ(layer->GetValue(300, 5, &validity), TYRNTileLayer::BGValueUndefined) << "outside the layer";
  EXPECT_EQ(validity, 0);
  // 300 pixels in tiles of 64 make five columns, 0 to 4, so column 5 is the first one outside.
  EXPECT_EQ(layer->GetTileRef(5, 0, 0), nullptr);
}

TEST_F(TYRNTileLayerTest, BackgroundAndFailedValuesReachEveryTile) {
  TYRNTileLayer* layer = MakeLayer(200, 200, 1, 100);
  // This tile exists before the background and the failed value are set, so the checks below show
  // that the setters also update tiles already allocated.
  TYRNTile* tile = layer->GetTileRef2(1, 1);
  Codes codes(layer);
  layer->SetTileBGValue2(nullptr);
  layer->SetTileFailedValue(0.0);
  EXPECT_EQ(codes.Count(JMiscChangedEvent::Code), 0) << "unchanged values send nothing";
  Background bg(-1, {3});
  layer->SetTileBGValue2(&bg);
  layer->SetTileFailedValue(-2.5);
  EXPECT_EQ(codes.Count(JMiscChangedEvent::Code), 2);
  EXPECT_EQ(tile->GetBGValue2(), &bg);
  EXPECT_EQ(tile->GetFailedValue(), -2.5);
  EXPECT_EQ(layer->GetNoDataValue(), -1);
  EXPECT_EQ(layer->GetHonourBGValue(), 1);
  EXPECT_EQ(layer->GetTileRef2(0, 0)->GetBGValue2(), &bg) << "new tiles take it too";
  // The layer and its tiles keep the address of the local background, so it is taken off before
  // the variable goes out of scope.
  layer->SetTileBGValue2(nullptr);
}

TEST_F(TYRNTileLayerTest, ResizeDetachesEveryTile) {
  TYRNTileLayer* layer = MakeLayer(1000, 600, 1, 100);
  TYRNAffineTransform* transform = new TYRNAffineTransform(nullptr, "T");
  transform->SetTransform(2, 0, 10, 0, -2, 20);
  layer->GetGeorefRef()->SetAffineTransform(transform);
  transform->DestroyNow();
  TYRNTile* tile = layer->GetTileRef2(9, 5);
  Codes codes(layer);
  // Resizing to the current size is a no-op: no event is sent, and the tile stays attached until
  // the real resize.
  layer->Resize(1000, 600);
  EXPECT_TRUE(codes.codes.empty());
  layer->Resize(500, 300);
  EXPECT_EQ(codes.codes, (std::vector<int>{JResizeEvent::Code, JGeorefChangedEvent::Code}));
  EXPECT_EQ(layer->GetNumCols(), 5);
  EXPECT_EQ(layer->GetNumRows(), 3);
  EXPECT_EQ(layer->GetNumTiles(), 0);
  EXPECT_EQ(tile->GetTileLayerRef(), nullptr);
  double a, b, c, d, e, f;
  layer->GetGeorefRef()->GetAffineTransformRef()->GetTransform(&a, &b, &c, &d, &e, &f);
  // The size halves from 1000 x 600 to 500 x 300 while the ground covered stays the same, so the
  // pixel size doubles from 2 to 4 and from -2 to -4.
  EXPECT_EQ(a, 4) << "pixels twice as large";
  EXPECT_EQ(e, -4);
}

TEST_F(TYRNTileLayerTest, UndoBringsBackTheTilesAndTheirData) {
  TYRNTileLayer* layer = MakeLayer(200, 100, 1, 100);
  Owner owner(layer);
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  layer->EnableUndo(1);
  // The last argument takes a lock on the tile. It keeps this tile in memory through the discard
  // further down and is released at the end of the test.
  TYRNTile* first = layer->GetTileRef(0, 0, 1);
  EXPECT_EQ(first->IsUndoEnabled(), 1);

  undo->StartNewUndoStep("Paint");
  // The mark has to come before the edit, since the state it records is what Undo restores: 5 + 3
  // * 5 = 20 at pixel (5, 5).
  layer->UndoMark();
  layer->SetValue(5, 5, 200);
  TYRNTile* later = layer->GetTileRef(1, 0, 0);  // allocated after the mark
  EXPECT_EQ(layer->GetValue(5, 5, nullptr), 200);

  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_EQ(layer->GetValue(5, 5, nullptr), (5 + 15) % 251);
  EXPECT_EQ(later->GetTileLayerRef(), nullptr) << "a tile the step did not hold is detached";
  // The detached tile is free to go; the redo state must not bring it back.
  TYRNMemoryManager::SetTotalMemLimit(0, 1);
  manager->DiscardOldMem(-1);
  ASSERT_EQ(undo->Redo(), 1);
  EXPECT_EQ(layer->GetValue(5, 5, nullptr), 200);
  EXPECT_NE(layer->GetTileRef(1, 0, 0), nullptr);
  first->DecLockCount();
  layer->EnableUndo(0);
}

TEST_F(TYRNTileLayerTest, CopyMaskBetweenLayers) {
  // With 50 both layers have the same tile grid; with 64 the grids do not line up, so one source
  // tile spreads over several target tiles. The result must be the same.
  for (int tile : {50, 64}) {
    TYRNTileLayer* source = MakeLayer(100, 100, 1, 50, 3, 0, "Source");
    TYRNTileLayer* target = MakeLayer(100, 100, 1, tile, 3, 0, "Target");
    Owner sourceOwner(source), targetOwner(target);
    source->ClearMaskPixel(10, 60);
    target->ClearMaskPixel(70, 70);
    // The copy replaces the target's mask and does not combine the two: pixel (70, 70), cleared in
    // the target but set in the source, ends up set.
    target->CopyMask(source, 0, 0, 100, 100, 0, 0);
    EXPECT_EQ(target->IsMaskSetPixel(10, 60), 0) << tile;
    EXPECT_EQ(target->IsMaskSetPixel(70, 70), 1) << tile;
    EXPECT_EQ(target->IsMaskSetPixel(11, 60), 1) << tile;
  }
}

}  // namespace

}  // namespace tyrntilelayer_test
