/*
 * Checks writing single pixels into tiled layers through TYRNLayerMaskSet, and undoing such a
 * burn. A set is bound to a tile layer, reads and writes by pixel position, and keeps the tiles it
 * touches locked until it is unbound or ends. For undo, a step is started and the area is recorded
 * through the bound sets before new values are written, because the recording saves what the
 * pixels hold at that moment. The undo manager is shared, so memory is compared with a figure
 * taken within the test.
 */
#include "cv/mapmodel/pixelburn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../base/render/objects/tile_testutil.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/rect.h"
#include "channellayer.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/maplayer.h"

namespace pixelburn_test {

namespace {

using tiletest::Owner;

using channellayer::ChannelLayer;

class PixelBurnTest : public tiletest::TileTest {
 protected:
  // 20 x 20 pixels in tiles of 8: three tiles across and down.
  TYRNTileLayer* Channel(int type = 1) { return MakeLayer(20, 20, type, 8); }
  // Answers -1 for a tile that is not allocated, to keep it apart from 0, a tile present but not
  // locked.
  static int LockCount(TYRNTileLayer* layer, int column, int row) {
    TYRNTile* tile = layer->GetAllocTileRef2(column, row);
    return tile ? tile->GetLockCount() : -1;
  }
};

TEST_F(PixelBurnTest, ARectangleAcrossTileBordersUsesEachPixelsOwnTileFetchedOnce) {
  TYRNTileLayer* layer = Channel();
  Owner owner(layer);
  TYRNLayerMaskSet set;
  set.Bind(layer);
  // 20 pixels in tiles of 8 need three tiles each way, the last one partly filled, which makes 9.
  EXPECT_EQ(set.GetTileCount(), 9);
  // Pixels 6..9 cross the border at 8 both ways: four tiles.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 6; y < 10; ++y)
      for (int x = 6; x < 10; ++x) EXPECT_EQ(set.Get(x, y), owner.pattern(x, y)) << x << "," << y;
  // The two passes read 32 pixels, yet the owner was asked for four regions: later reads are
  // served from tiles the set already holds.
  EXPECT_EQ(owner.regions.size(), 4u) << "each tile fetched once";
  // These values run from 166 at (6, 6) to 199 at (9, 9). They differ for each pixel and fit the
  // type's range of 0 to 255, so clamping cannot hide a misplaced write.
  for (int y = 6; y < 10; ++y)
    for (int x = 6; x < 10; ++x) set.Set(x, y, 100 + x + 10 * y);
  for (int y = 6; y < 10; ++y)
    for (int x = 6; x < 10; ++x) EXPECT_EQ(layer->GetValue(x, y, nullptr), 100 + x + 10 * y) << x << "," << y;
  EXPECT_EQ(layer->GetValue(5, 5, nullptr), owner.pattern(5, 5)) << "outside the rectangle";
  // One lock for each tile, however many pixels were read and written in it.
  EXPECT_EQ(LockCount(layer, 0, 0), 1);
  EXPECT_EQ(LockCount(layer, 1, 1), 1);
  set.Unbind();
  EXPECT_EQ(LockCount(layer, 0, 0), 0) << "the locks are given back";
  EXPECT_EQ(LockCount(layer, 1, 1), 0);
  EXPECT_EQ(set.Get(7, 7), 0.0) << "unbound";
}

TEST_F(PixelBurnTest, WritesAreClampedToTheTypeAndSetTheMaskBitEvenForAnUnchangedValue) {
  // Integer types cut the fraction off toward zero (17.9 gives 17, -3.7 gives -3) and stop at
  // their limits (300.7 gives 255). Type 10 turns whatever is not zero into 1, and type 4 keeps
  // the nearest float, hence 0.1f.
  struct Case {
    int type;
    double written;
    double read;
  } cases[] = {{1, 300.7, 255},     {1, -1.5, 0},  {1, 17.9, 17},     {2, 40000, 32767},
               {2, -40000, -32768}, {2, -3.7, -3}, {3, 70000, 65535}, {3, -2, 0},
               {10, 0.25, 1},       {10, 0, 0},    {4, 0.1, 0.1f},    {4, -12.5e6, -12.5e6}};
  for (const Case& c : cases) {
    TYRNTileLayer* layer = Channel(c.type);
    Owner owner(layer);
    owner.pattern = [](int, int) { return 1.0; };
    TYRNLayerMaskSet set;
    set.Bind(layer);
    // With tiles of 8, pixel (11, 3) lies in column 1, row 0, the tile whose mask is cleared
    // below.
    set.Set(11, 3, c.written);
    EXPECT_EQ(set.Get(11, 3), c.read) << "type " << c.type << " value " << c.written;
    // The tile layer answers a bit by its weight within its byte.
    const double stored = layer->GetValue(11, 3, nullptr);
    EXPECT_EQ(c.type == 10 ? (stored != 0) : stored, c.read) << "type " << c.type << " value " << c.written;
    // The same value again, with the tile's mask cleared first.
    layer->GetAllocTileRef2(1, 0)->GetMaskRef()->ClearAll();
    // The pixel already holds this value, so the mask bit alone can show that the write took
    // place. Its neighbour's bit must stay clear.
    set.Set(11, 3, c.read);
    EXPECT_TRUE(layer->IsMaskSetPixel(11, 3)) << "type " << c.type;
    EXPECT_FALSE(layer->IsMaskSetPixel(12, 3)) << "type " << c.type;
  }
}

TEST_F(PixelBurnTest, AnUnknownTypeIsReportedOnceNotForEveryPixel) {
  TYRNTileLayer* layer = Channel(7);
  TYRNLayerMaskSet set;
  // Capturing starts before Bind, so a report made while binding would be counted too.
  testing::internal::CaptureStderr();
  set.Bind(layer);
  for (int x = 0; x < 5; ++x) {
    set.Set(x, 0, 9);
    EXPECT_EQ(set.Get(x, 0), 0.0);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string text = "The type of layer for Set is not known.\n";
  ASSERT_NE(said.find(text), std::string::npos) << said;
  // The search goes on one character past the first hit; finding nothing proves that five writes
  // gave a single report. Get stays silent and answers 0.
  EXPECT_EQ(said.find(text, said.find(text) + 1), std::string::npos) << said;
  EXPECT_EQ(said.find("for Get"), std::string::npos) << said;
}

TEST_F(PixelBurnTest, DestroyingTheTileLayerUnbindsTheSet) {
  TYRNTileLayer* layer = Channel();
  Owner owner(layer);
  TYRNLayerMaskSet set;
  set.Bind(layer);
  set.Set(3, 3, 9);
  // The two writes touch tiles (0, 0) and (1, 1), so the set has tiles in use when the layer goes.
  set.Set(15, 15, 9);
  layer->DestroyNow();
  EXPECT_EQ(set.GetTileLayer(), nullptr);
  EXPECT_EQ(set.GetTileCount(), 0);
  EXPECT_EQ(set.Get(3, 3), 0.0);
  set.Set(3, 3, 1);  // nothing to write into, and no fault
}

TEST_F(PixelBurnTest, UndoThenRedoGivesBackTheEditedPixelsAndBalancesTheAccount) {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  undo->EnableUndo();
  const int64_t before = undo->GetMemUsed();
  TYRNTileLayer* red = Channel();
  TYRNTileLayer* green = Channel();
  Owner redOwner(red), greenOwner(green);
  // Green gets a pattern of its own, so that values restored into the wrong channel would show.
  greenOwner.pattern = [](int x, int y) { return (7 * x + y) % 200; };
  auto* layer = new ChannelLayer({red, green});
  const XOMRect rect(5, 6, 6, 5);  // across the borders at 8
  auto edited = [](int channel, int x, int y) { return 10.0 * channel + x + y; };
  {
    // The sets live in this inner block, so their locks are given back before the undo begins.
    TYRNLayerMaskSet sets[2];
    TYRNLayerMaskSet* bound[2] = {sets[0].Bind(red), sets[1].Bind(green)};
    undo->StartNewUndoStep("@CommitRaster:Commit Raster");
    layer->UndoMark();
    // Must come before the first Set: recorded later, the new values would be saved as the old
    // ones.
    layer->RecordBurn(&rect, bound, 2);
    for (int k = 0; k < 2; ++k)
      for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x) bound[k]->Set(x, y, edited(k, x, y));
  }
  const int64_t recorded = undo->GetMemUsed();
  // Two channels of 6 x 5 pixels, 8 bytes each, make at least 480 bytes; bookkeeping may add to
  // that.
  EXPECT_GE(recorded - before, int64_t{2} * 30 * 8) << "the saved values are accounted";
  auto expect = [&](bool isEdited, const char* when) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = rect.x <= x && x < rect.x + rect.width && rect.y <= y && y < rect.y + rect.height;
        ASSERT_EQ(red->GetValue(x, y, nullptr), inside && isEdited ? edited(0, x, y) : redOwner.pattern(x, y))
            << when << " " << x << "," << y;
        ASSERT_EQ(green->GetValue(x, y, nullptr), inside && isEdited ? edited(1, x, y) : greenOwner.pattern(x, y))
            << when << " " << x << "," << y;
      }
  };
  expect(true, "edited");
  ASSERT_EQ(undo->Undo(), 1);
  expect(false, "undone");
  ASSERT_EQ(undo->Redo(), 1);
  expect(true, "redone");
  ASSERT_EQ(undo->Undo(), 1);
  expect(false, "undone again");
  // Undo saves the edited values as it puts the old ones back, and redo does the reverse, so the
  // amount held stays the same.
  EXPECT_EQ(undo->GetMemUsed(), recorded) << "each replay holds the values it overwrote";
  EXPECT_EQ(LockCount(red, 0, 0), 0) << "the replay's sets gave their locks back";
  layer->DestroyNow();
  // Destroying the layer also releases its undo records, which brings the account back to where it
  // began.
  EXPECT_EQ(undo->GetMemUsed(), before);
}

TEST_F(PixelBurnTest, ABurnTooLargeToKeepIsNotRecordedAndTheUserIsTold) {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  undo->EnableUndo();
  TYRNTileLayer* channel = Channel();
  Owner owner(channel);
  auto* layer = new ChannelLayer({channel});
  TYRNLayerMaskSet set;
  TYRNLayerMaskSet* bound[] = {set.Bind(channel)};
  undo->StartNewUndoStep("@CommitRaster:Commit Raster");
  const int64_t before = undo->GetMemUsed();
  const XOMRect tooLarge(0, 0, 2048, 1600);  // 26,214,400 bytes of doubles
  testing::internal::CaptureStderr();
  layer->RecordBurn(&tooLarge, bound, 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot be restored"), std::string::npos) << said;
  EXPECT_EQ(undo->GetMemUsed(), before) << "nothing recorded, no step marked";
  // As no step was marked, the layer has nothing to go back to and answers 0.
  EXPECT_EQ(layer->Undo(), 0);
  const XOMRect largest(0, 0, 2048, 1599);
  // One row fewer makes 26,198,016 bytes, which is still recorded. The size is reckoned from the
  // rectangle, although the channel itself has just 20 x 20 pixels.
  layer->RecordBurn(&largest, bound, 1);
  EXPECT_GE(undo->GetMemUsed() - before, int64_t{2048} * 1599 * 8);
  layer->DestroyNow();
}

}  // namespace

}  // namespace pixelburn_test
