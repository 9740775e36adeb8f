#include "base/render/objects/tyrnrasterlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntile.h"
#include "raster_testutil.h"
#include "render_testutil.h"
#include "tile_testutil.h"

namespace tyrnrasterlayer_test {

using rastertest::FakeImage;
using rastertest::ImageOf;
using tiletest::Codes;

namespace {

class TYRNRasterLayerTest : public rastertest::RasterTest {};

TEST_F(TYRNRasterLayerTest, TileSizeIsNativeOr127) {
  FILE* fp = Open(300, 200, {1, 1});
  TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
  EXPECT_EQ(tiles->GetTileXSize(), 127);
  EXPECT_EQ(tiles->GetTileYSize(), 127);
  EXPECT_EQ(tiles->GetNumCols(), 3);
  EXPECT_EQ(Layer(fp, 2)->GetTileLayerRef(256, 256)->GetTileXSize(), 256);
  EXPECT_TRUE(fp2TYRNFile(fp)->HasSomeTileLayers());

  FILE* tiled = Open(300, 200, {1});
  ImageOf(tiled)->tileWidth = 64;
  ImageOf(tiled)->tileHeight = 32;
  TYRNRasterLayer* layer = Layer(tiled, 1);
  EXPECT_TRUE(layer->IsTiled());
  EXPECT_EQ(layer->GetTileLayerRef()->GetTileXSize(), 64);
  EXPECT_EQ(layer->GetTileLayerRef()->GetTileYSize(), 32);
}

// Every type reads the file's values; the missing tiles of a region come in
// one read for non-tiled channels and tile by tile for tiled ones.
TEST_F(TYRNRasterLayerTest, TilesAreFilledFromTheFile) {
  FILE* fp = Open(300, 200, {1, 2, 3, 4}, true, [](int c, int x, int y) {
    return c == 2 ? -(x + y * 1.0) : c == 4 ? x * 0.5 + y : x + 7.0 * y;
  });
  for (int c = 1; c <= 4; ++c) {
    TYRNTileLayer* tiles = Layer(fp, c)->GetTileLayerRef();
    EXPECT_EQ(tiles->GetDataType(), c);
    for (auto [x, y] : {std::pair{0, 0}, {130, 5}, {299, 199}, {254, 128}})
      EXPECT_EQ(tiles->GetValue(x, y, nullptr), ImageOf(fp)->At(c, x, y)) << c << ": " << x << "," << y;
  }
  FakeImage* im = ImageOf(fp);
  im->reads.clear();
  TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
  tiles->Invalidate(nullptr);
  XOMRect band(0, 127, 300, 73);  // the last tile row: 3 tiles, one read
  tiles->GetTileRegionPix(&band, 1)->DestroyNow();
  ASSERT_EQ(im->reads.size(), 1u);
  EXPECT_EQ(im->reads[0].x, 0);
  EXPECT_EQ(im->reads[0].y, 127);
  EXPECT_EQ(im->reads[0].w, 300);
  EXPECT_EQ(im->reads[0].h, 73);

  FILE* tiledFile = Open(100, 50, {3});
  ImageOf(tiledFile)->tileWidth = 40;
  ImageOf(tiledFile)->tileHeight = 40;
  TYRNTileLayer* t = Layer(tiledFile, 1)->GetTileLayerRef();
  t->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_EQ(ImageOf(tiledFile)->reads.size(), 6u);  // 3 x 2 tiles, the edge ones cut
  EXPECT_EQ(ImageOf(tiledFile)->reads.back().w, 20);
  EXPECT_EQ(ImageOf(tiledFile)->reads.back().h, 10);
  EXPECT_EQ(t->GetValue(99, 49, nullptr), ImageOf(tiledFile)->At(1, 99, 49));
}

// Under a limit far below the layer, tiles given up come back for other
// places with the buffer they had. Reads in the tiles' own type (whole
// lines copied) and converted to reals both give the file's samples in
// every type, and the part of an edge tile beyond the layer holds zeros,
// not the samples of the place its buffer served before.
TEST_F(TYRNRasterLayerTest, ReusedTilesHoldOnlyTheirOwnSamples) {
  const int w = 3000, h = 500;
  auto readAll = [&](int type) {
    FILE* fp = Open(w, h, {type}, true, [](int, int x, int y) { return double((x * 7 + y * 13) % 250 + 1); });
    TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
    const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
    TYRNMemoryManager::SetTotalMemLimit(TYRNMemoryManager::GetTotalMemUsed() + 40 * tiles->GetTileMemSize(), 1);
    const int engine = TYRNResampleTypeOfTileLayer(tiles);
    const int64_t units = TYRNResampleSampleUnits(engine);
    std::vector<float> reals(static_cast<size_t>(w) * h, -1);
    std::vector<uint8_t> own(static_cast<size_t>(w * h * units), 0xEE);
    TYRNResampleBufferFromTileLayer(reals.data(), TYRN_RESAMPLE_32R, 4, w, h, 4 * w, tiles, 0, 0, w, h);
    TYRNResampleBufferFromTileLayer(own.data(), engine, static_cast<int>(units), w, h, units * w, tiles, 0, 0, w, h);
    std::vector<float> ownAsReals(reals.size());
    TYRNResampleBufferFromBuffer(ownAsReals.data(), TYRN_RESAMPLE_32R, 4, w, h, 4 * w, own.data(), engine,
                                 static_cast<int>(units), 0, 0, w, h, units * w);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double want = ImageOf(fp)->At(1, x, y);
        const size_t i = static_cast<size_t>(y) * w + x;
        wrong += reals[i] != want || ownAsReals[i] != want;
      }
    EXPECT_EQ(wrong, 0) << "type " << type;
    // The last tile: 79 x 119 pixels of the layer in a 127 x 127 tile.
    TYRNTile* corner = tiles->GetTileRef(tiles->GetNumCols() - 1, tiles->GetNumRows() - 1, 1);
    ASSERT_NE(corner, nullptr);
    const int tw = corner->GetXSize(), inX = w - corner->GetXOff(), inY = h - corner->GetYOff();
    int stale = 0;
    for (int y = 0; y < corner->GetYSize(); ++y)
      for (int x = 0; x < tw; ++x) {
        const double v = TYRNFetchSample(corner->GetDataRef(), corner->GetDataType(), int64_t{y} * tw + x);
        if (x < inX && y < inY)
          stale += v != ImageOf(fp)->At(1, corner->GetXOff() + x, corner->GetYOff() + y);
        else
          stale += v != 0;
      }
    EXPECT_EQ(stale, 0) << "type " << type;
    corner->DecLockCount();
    TYRNMemoryManager::SetTotalMemLimit(limit, 1);
  };
  // The tiles kept for reuse stay with the process: the reads run in a
  // child, so that later tests find the tile manager as they expect.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        for (int type : {1, 2, 3, 4}) readAll(type);
        std::fprintf(stderr, "reads %s\n", ::testing::Test::HasFailure() ? "failed" : "passed");
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "reads passed");
}

// Whole tiles of a tiled file are read straight into their buffers, which
// are not cleared first: a reused buffer holds only its tile's samples, and
// a read that fails leaves it cleared, not with the samples of the place it
// served before.
TEST_F(TYRNRasterLayerTest, WholeTilesOfATiledFileHoldTheirOwnSamplesOrNoneAfterAFailedRead) {
  auto readAll = [&] {
    const int w = 1270, h = 508;  // 10 x 4 tiles of 127
    FILE* fp = Open(w, h, {1}, true, [](int, int x, int y) { return double((x * 7 + y * 13) % 250 + 1); });
    ImageOf(fp)->tileWidth = 127;
    ImageOf(fp)->tileHeight = 127;
    TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
    const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
    TYRNMemoryManager::SetTotalMemLimit(TYRNMemoryManager::GetTotalMemUsed() + 8 * tiles->GetTileMemSize(), 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0xEE);
    TYRNResampleBufferFromTileLayer(pixels.data(), TYRN_RESAMPLE_8U, 1, w, h, w, tiles, 0, 0, w, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += pixels[static_cast<size_t>(y) * w + x] != ImageOf(fp)->At(1, x, y);
    EXPECT_EQ(wrong, 0);
    // An early tile made room for later ones; read again, it fails.
    EXPECT_FALSE(tiles->IsTileAllocated(1, 0));
    ImageOf(fp)->failLine = 10;
    TYRNTile* failed = tiles->GetTileRef(1, 0, 1);
    ASSERT_NE(failed, nullptr);
    int left = 0;
    for (int64_t i = 0; i < failed->GetMemSize(); ++i) left += failed->GetDataRef()[i] != 0;
    EXPECT_EQ(left, 0);
    failed->DecLockCount();
    TYRNMemoryManager::SetTotalMemLimit(limit, 1);
  };
  // As above, in a child.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        readAll();
        std::fprintf(stderr, "reads %s\n", ::testing::Test::HasFailure() ? "failed" : "passed");
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "reads passed");
}

TEST_F(TYRNRasterLayerTest, CommitWritesEachModifiedTileOnce) {
  FILE* fp = Open(300, 200, {2});
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNTileLayer* tiles = layer->GetTileLayerRef();
  rendertest::EventLog log;
  log.Watch(layer);
  tiles->SetValue(5, 5, -1234);
  tiles->SetValue(299, 199, 4321);  // the cut corner tile
  EXPECT_TRUE(layer->GetModified());
  EXPECT_EQ(log.Count(std::string(layer->GetNameRef()) + ":728"), 1);  // overview changed, once
  tiles->SetValue(6, 5, 7);
  EXPECT_EQ(log.Count(std::string(layer->GetNameRef()) + ":728"), 1);

  Codes progress(GetTYRNProgressMonitor());
  FakeImage* im = ImageOf(fp);
  im->writes.clear();
  layer->Commit();
  EXPECT_EQ(progress.Count(JRasterCommitProgressEvent::Code), 2);
  ASSERT_EQ(im->writes.size(), 2u);
  const rastertest::Window corner = im->writes[0].x == 254 ? im->writes[0] : im->writes[1];
  EXPECT_EQ(corner.x, 254);
  EXPECT_EQ(corner.y, 127);
  EXPECT_EQ(corner.w, 46);
  EXPECT_EQ(corner.h, 73);
  EXPECT_EQ(im->At(1, 5, 5), -1234);
  EXPECT_EQ(im->At(1, 6, 5), 7);
  EXPECT_EQ(im->At(1, 299, 199), 4321);
  EXPECT_FALSE(layer->GetModified());
  EXPECT_EQ(tiles->GetModifiedRect(), nullptr);
  EXPECT_EQ(log.Count(std::string(layer->GetNameRef()) + ":769"), 0);  // no JLayerCommitedEvent
  im->writes.clear();
  layer->Commit();
  EXPECT_TRUE(im->writes.empty());
}

TEST_F(TYRNRasterLayerTest, ALayerThatCannotWriteKeepsItsEditsAndSaysSo) {
  FILE* fp = Open(50, 40, {1}, false);
  TYRNRasterLayer* layer = Layer(fp, 1);
  EXPECT_TRUE(layer->IsLocked());
  TYRNTileLayer* tiles = layer->GetTileLayerRef();
  EXPECT_TRUE(tiles->IsLockedIfModified());  // never freed while modified
  tiles->SetValue(3, 4, 99);
  std::vector<std::string> warnings;
  static std::vector<std::string>* sink;
  sink = &warnings;
  InstallIMPWarningHandler([](const char* text) { sink->push_back(text); });
  const int gui = SetIMPReportErrorGUI(1);
  layer->Commit();
  SetIMPReportErrorGUI(gui);
  PopIMPWarningHandler();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cannot be committed"), std::string::npos);
  EXPECT_TRUE(ImageOf(fp)->writes.empty());
  EXPECT_TRUE(layer->GetModified());
  EXPECT_NE(tiles->GetModifiedRect(), nullptr);
  EXPECT_EQ(tiles->GetValue(3, 4, nullptr), 99);
}

TEST_F(TYRNRasterLayerTest, UncommittedEditsAreNotDroppedSilently) {
  FILE* fp = Open(50, 40, {1});
  Layer(fp, 1)->GetTileLayerRef()->SetValue(2, 2, 9);
  std::vector<std::string> warnings;
  static std::vector<std::string>* sink;
  sink = &warnings;
  InstallIMPWarningHandler([](const char* text) { sink->push_back(text); });
  const int gui = SetIMPReportErrorGUI(1);
  GDBCloseTYRNFile(fp);
  SetIMPReportErrorGUI(gui);
  PopIMPWarningHandler();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 modified tiles that were not committed"), std::string::npos);
}

TEST_F(TYRNRasterLayerTest, HeldEditsStayUntilCommitOrDiscard) {
  FILE* fp = Open(50, 40, {1});
  TYRNRasterLayer* layer = Layer(fp, 1);
  layer->SetHoldTillCommit(1);
  ASSERT_TRUE(layer->HasTileLayer());
  TYRNTileLayer* tiles = layer->GetTileLayerRef();
  EXPECT_TRUE(tiles->IsLockedIfModified());
  tiles->SetValue(1, 1, 200);
  layer->DiscardChanges();
  EXPECT_FALSE(layer->GetModified());
  EXPECT_EQ(tiles->GetValue(1, 1, nullptr), ImageOf(fp)->At(1, 1, 1));  // read again from the file
  tiles->SetValue(1, 1, 201);
  layer->FlushReadCache();  // drops what was read, never the edits
  EXPECT_EQ(tiles->GetValue(1, 1, nullptr), 201);
  layer->Commit();
  EXPECT_EQ(ImageOf(fp)->At(1, 1, 1), 201);
}

TEST_F(TYRNRasterLayerTest, DisplayRangeIsSampledFromEverySqrtNthLine) {
  // 1000 lines: k = 31 samples lines 0, 31, ..., 992. Line 1 holds an
  // extreme that sampling skips, line 62 the sampled extremes.
  FILE* fp = Open(4, 1000, {2, 1}, true, [](int, int x, int y) {
    if (y == 1) return 30000.0;
    if (y == 62) return x == 0 ? -500.0 : 900.0;
    return 10.0;
  });
  TYRNRasterLayer* layer = Layer(fp, 1);
  EXPECT_DOUBLE_EQ(layer->GetScalingMin(), -500.5);
  EXPECT_DOUBLE_EQ(layer->GetScalingMax(), 900.5);
  EXPECT_STREQ(layer->GetMetaDataEntryRef("SCALING_MIN"), "  -5.005000000000000E+02");
  EXPECT_EQ(ImageOf(fp)->reads.size(), 33u);
  EXPECT_EQ(ImageOf(fp)->reads[2].y, 62);

  // Stored metadata wins; 8-bit channels are 0 to 255 without reading.
  ImageOf(fp)->metadata[rastertest::Key(2, 2)] = {"SCALING_MIN: 3", "SCALING_MAX: 9"};
  TYRNRasterLayer* bytes = Layer(fp, 2);
  EXPECT_EQ(bytes->GetScalingMin(), 3);
  ImageOf(fp)->metadata[rastertest::Key(2, 2)].clear();
  bytes->FlushReadCache();
  fp2TYRNFile(fp)->HardSync(1);
  EXPECT_EQ(Layer(fp, 2)->GetScalingMax(), 255);
}

TEST_F(TYRNRasterLayerTest, RangeFallsBackToTheHistogramOnARead0nlyFile) {
  // Every sampled value is the no-data value 0; the histogram sees them
  // all. A read-only file keeps the range in the layer only.
  FILE* fp = Open(3, 9, {4}, false, [](int, int x, int y) { return y % 3 == 0 ? 0.0 : x + y * 10.0; });
  ImageOf(fp)->metadata[rastertest::Key(2, 1)] = {"NO_DATA_VALUE: 0"};
  TYRNRasterLayer* layer = Layer(fp, 1);
  layer->GetTileLayerRef();
  EXPECT_DOUBLE_EQ(layer->GetScalingMin(), -0.5);
  EXPECT_DOUBLE_EQ(layer->GetScalingMax(), 82.5);
  EXPECT_EQ(layer->GetMetaDataEntryRef("SCALING_MIN"), nullptr);
}

TEST_F(TYRNRasterLayerTest, NoDataChangesArriveWithTheQueuedMetadataEvent) {
  FILE* fp = Open(20, 10, {1});
  TYRNRasterLayer* layer = Layer(fp, 1);
  layer->GetTileLayerRef();
  ASSERT_NE(layer->BuildActualHistogram(), nullptr);
  EXPECT_FALSE(layer->GetTransparencyRef()->IsValidNoDataValue());
  rendertest::EventLog log;
  log.Watch(layer);
  const std::string changed = std::string(layer->GetNameRef()) + ":764";
  layer->SetMetaDataEntry("NO_DATA_VALUE", "0");
  EXPECT_EQ(log.Count(changed), 0);  // not before the dispatcher delivers
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(log.Count(changed), 1);
  EXPECT_TRUE(layer->GetTransparencyRef()->IsNoDataValue(0));
  EXPECT_EQ(layer->GetNamedChild("ActualHistogram"), nullptr);
  layer->SetMetaDataEntry("NO_DATA_VALUE", "0");
  layer->SetMetaDataEntry("OTHER", "x");
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(log.Count(changed), 1);
}

TEST_F(TYRNRasterLayerTest, HistogramsComeFromMetadataUntilTilesChange) {
  FILE* fp = Open(20, 10, {1}, true, [](int, int x, int y) { return x + 10.0 * y; });
  ImageOf(fp)->metadata[rastertest::Key(2, 1)] = {"HIST_MIN: 5", "HIST_MAX: 6"};
  TYRNRasterLayer* layer = Layer(fp, 1);
  ASSERT_NE(layer->GetActualHistogram(), nullptr);
  EXPECT_EQ(layer->GetMinValue(), 5);
  layer->DestroyHistogram("ActualHistogram");
  EXPECT_EQ(layer->GetMetaDataEntryRef("HIST_MIN"), nullptr);

  // Built over the tiles; stale once a tile is modified; written at commit.
  EXPECT_EQ(layer->GetMaxValue(), 109);
  layer->DestroyHistogram("ActualHistogram");
  layer->GetTileLayerRef()->SetValue(0, 0, 250);
  ImageOf(fp)->metadata[rastertest::Key(2, 1)] = {"HIST_MIN: 5", "HIST_MAX: 6"};
  layer->FlushReadCache();
  EXPECT_EQ(layer->GetActualHistogram(), nullptr);
  EXPECT_EQ(layer->GetMaxValue(), 250);
  layer->Commit();
  EXPECT_EQ(std::atof(layer->GetMetaDataEntryRef("HIST_MAX")), 250);
}

TEST_F(TYRNRasterLayerTest, ReducedLayersReadTheScaledWindow) {
  FILE* fp = Open(9, 5, {1}, true, [](int, int x, int y) { return x + 10.0 * y; });
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNImageLayer* half = new TYRNImageLayer(1, fp, file, "Half", 2.0, 2.0, Layer(fp, 1)->GetTileLayerRef());
  TYRNTileLayer* tiles = half->GetTileLayerRef();
  ASSERT_NE(half->GetNamedChild("LocalGeoref"), nullptr);
  EXPECT_EQ(half->GetXSize(), 5);  // ceil(9 / 2)
  EXPECT_EQ(half->GetYSize(), 3);
  // The file window under the layer (9 x 5, cut to the channel) read at the
  // layer's size: the reader takes the sample under each centre.
  EXPECT_EQ(tiles->GetValue(0, 0, nullptr), 0);
  EXPECT_EQ(tiles->GetValue(3, 1, nullptr), 26);
  half->DestroyNow();
}

}  // namespace

}  // namespace tyrnrasterlayer_test
