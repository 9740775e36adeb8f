/*
 * These tests drive the tile viewer's grid of channel thumbnails directly, without opening a
 * window. Build writes a small raster file, opens it through the project's file manager and hands
 * the viewer one RGB map layer per channel. The tests then act on the viewer and read results back
 * from the map model: the visible areas, the paper size, and the lookup tables under each layer's
 * ports. Each test makes its viewer first and calls Build before anything that looks up a
 * thumbnail.
 */
#include "cv/rastertools/tiletoolviewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "styletablefixture.h"

namespace tiletoolviewer_test {

namespace {

// The viewer as the tile view window makes it, without the window.
struct Viewer : TYRNTileToolViewer {
  // The channel count is set apart from the thumbnails, so a test can give the viewer more
  // channels than Build gives it layers.
  explicit Viewer(int channels) : TYRNTileToolViewer(nullptr, "Tiles") { SetChannelCount(channels); }
};

// Thumbnails of the channels of one native file of 8 x 8 pixels.
class TileToolTest : public ::testing::Test {
 protected:
  void SetUp() override { TKVAppInstallMapModel(); }
  // ramps: channel c holds the values 50 (c - 1) to 50 (c - 1) + 63.
  void Build(Viewer* viewer, int channels, bool ramps = false) {
    const std::string path = project.dir.file("bands.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, channels, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // Without ramps the loop ends at once and no pixels are written; that is enough for tests that
    // look only at visibility, layout or table identity.
    for (int c = 1; ramps && c <= channels; ++c) {
      uint8_t pixels[64];
      // The byte holds the ramps of up to four channels: channel 4 ends at 150 + 63 = 213, while a
      // fifth would reach 263 and wrap round.
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(50 * (c - 1) + i);
      GDBByteChanIO(fp, 1, 0, 0, 8, 8, pixels, 8, 8, 1, &c);
    }
    // The writing handle is closed before the same path is opened again for reading through the
    // file manager.
    GDBClose(fp);
    const int id = project.Files()->OpenFile(path.c_str(), "r");
    XOMArray layers;
    for (int c = 1; c <= channels; ++c)
      layers.Add(new TYRNMapRGBLayer(static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, c)),
                                     nullptr, nullptr, -1));
    viewer->BuildThumbnails(&layers);
  }
  // The parser returns a new array that the caller must free and reports its length through count;
  // copying it into a vector lets whole lists be compared.
  std::vector<int> Parse(Viewer* viewer, const char* text) {
    int count = -1;
    std::unique_ptr<int[]> channels(viewer->ParseChannels(0, text, &count));
    return std::vector<int>(channels.get(), channels.get() + count);
  }
  // Thumbnails are numbered from 1 and the walk stops at the first number not found, so the result
  // is in ascending order whatever order the text named them in.
  std::vector<int> Shown(Viewer* viewer) {
    std::vector<int> shown;
    for (int n = 1; TYRNMapArea* area = viewer->FindThumbnail(n); ++n)
      if (area->IsUserVisible()) shown.push_back(n);
    return shown;
  }

  // As a fixture member the project outlives the viewer local to a test body, whose layers come
  // from files opened through it.
  styletabletest::StyleFileProject project;
};

TEST_F(TileToolTest, TheChannelTextPicksTheThumbnails) {
  // Ten channels against four thumbnails tell the two limits apart: empty text gives the four
  // thumbnails, while "5-20" gives ten numbers, 5 to 14.
  TYRNOwned<Viewer> viewer(new Viewer(10));
  Build(viewer.get(), 4);
  struct Case {
    const char* text;
    std::vector<int> channels;
  } cases[] = {
      {"", {1, 2, 3, 4}},
      // The channel count limits how many a token gives, not where it ends.
      {"5-20", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"3,1", {3, 1}},
      {"8-2", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(viewer.get(), c.text), c.channels) << c.text;

  viewer->ShowChannels(0, "4,2");
  EXPECT_EQ(Shown(viewer.get()), (std::vector<int>{2, 4}));
  viewer->ShowChannels(0, "");
  EXPECT_EQ(Shown(viewer.get()), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(TYRNTileToolViewer::GetThumbnailNumber(nullptr), -1);
}

TEST_F(TileToolTest, FiveSquareThumbnailsTakeThreeColumnsAndTwoRows) {
  TYRNOwned<Viewer> viewer(new Viewer(5));
  Build(viewer.get(), 5);
  TYRNMap* map = viewer->GetThumbnailMap();
  ASSERT_NE(map, nullptr);
  map->SetPaperSize(0, 0, 250, 250);
  double cell[2] = {0, 0};
  viewer->LayoutGrid(5, viewer->FindThumbnail(1), cell);
  // Three columns share the width of 250, about 83.3 each, and two rows share the height, 125
  // each.
  EXPECT_NEAR(cell[0], 250.0 / 3, 1e-9);
  EXPECT_NEAR(cell[1], 250.0 / 2, 1e-9);
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  // The paper ends up one unit larger per column and per row, 253 by 252, though the cells were
  // worked out from the original 250.
  EXPECT_NEAR(paper.width, 250 + 3, 1e-9);
  EXPECT_NEAR(paper.height, 250 + 2, 1e-9);
}

TEST_F(TileToolTest, OneCombinedStretchForEveryShownThumbnail) {
  TYRNOwned<Viewer> viewer(new Viewer(3));
  Build(viewer.get(), 3);
  viewer->ShowChannels(0, "1,3");
  int created = -1;
  TYRNHistogram* first = viewer->GetCombinedHistogram(&created);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_STREQ(first->GetNameRef(), "CombineHist");
  // A second call must hand back the same histogram and reset the flag to 0, so callers can tell a
  // new one from one already there.
  EXPECT_EQ(viewer->GetCombinedHistogram(&created), first);
  EXPECT_EQ(created, 0);

  ModelEventLog log;
  log.Watch(viewer->GetThumbnailMap(), JMapChangedEvent::Code);
  TYRNOwned<TYRNLUT> owned(new TYRNLUT(nullptr, "Stretch"));
  TYRNLUT& table = *owned;
  TYRNEnhancement linear(2, &table, 0.0, 0.0, 255.0, 255.0);
  viewer->EnhanceCombined(linear);
  // Two thumbnails with three ports each are changed, yet the map reports a single change.
  EXPECT_EQ(log.Count(JMapChangedEvent::Code), 1);
  for (int n : {1, 3}) {
    TYRNMapArea* area = viewer->FindThumbnail(n);
    TYRNMapRGBLayer* layer = nullptr;
    for (int i = 0; !layer && i < area->GetChildCount(); ++i) layer = dynamic_cast<TYRNMapRGBLayer*>(area->GetChild(i));
    ASSERT_NE(layer, nullptr);
    for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"}) {
      TYRNMapLayerPort* port = layer->FindPort(name);
      auto* lut = port ? dynamic_cast<TYRNLUT*>(port->GetObject()) : nullptr;
      ASSERT_NE(lut, nullptr) << name;
      EXPECT_TRUE(lut->IsSame(&table)) << name;
    }
  }
  // The log is declared after the viewer and so destroyed before it; its callback must leave the
  // map while both still exist.
  viewer->GetThumbnailMap()->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
}

// Each shown thumbnail is stretched over its own values, in a table of its
// own under its red table port; "NONE" takes the tables away.
TEST_F(TileToolTest, EachShownThumbnailGetsAStretchOfItsOwn) {
  TYRNOwned<Viewer> viewer(new Viewer(3));
  Build(viewer.get(), 3, true);
  viewer->ShowChannels(0, "1,3");
  auto layerOf = [&](int n) {
    TYRNMapArea* area = viewer->FindThumbnail(n);
    TYRNMapRGBLayer* layer = nullptr;
    for (int i = 0; area && !layer && i < area->GetChildCount(); ++i)
      layer = dynamic_cast<TYRNMapRGBLayer*>(area->GetChild(i));
    return layer;
  };
  auto tableOf = [&](int n, const char* port) {
    TYRNMapLayerPort* p = layerOf(n) ? layerOf(n)->FindPort(port) : nullptr;
    return p ? dynamic_cast<TYRNLUT*>(p->GetObject()) : nullptr;
  };
  // Kept from before any stretch, so that hidden channel 2 can be compared by pointer after each
  // pass.
  TYRNLUT* hiddenBefore = tableOf(2, "RedLUT");
  ModelEventLog log;
  log.Watch(viewer->GetThumbnailMap(), JMapChangedEvent::Code);
  // The enhancement's own table is only filled: the thumbnails keep copies.
  TYRNOwned<TYRNLUT> scratch(new TYRNLUT(nullptr, "Scratch"));
  // The cast gives both list entries one type, which a bare nullptr would prevent.
  for (TYRNLUT* given : {static_cast<TYRNLUT*>(nullptr), scratch.get()}) {
    SCOPED_TRACE(given ? "with a table" : "without a table");
    // Cleared so that the second pass counts its own change event and not the first pass's as
    // well.
    log.codes.clear();
    viewer->EnhanceEach(TYRNEnhancement(2, given, 0.0, 0, 0, 0));
    EXPECT_EQ(log.Count(JMapChangedEvent::Code), 1);
    TYRNLUT* first = tableOf(1, "RedLUT");
    TYRNLUT* third = tableOf(3, "RedLUT");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(first, third);
    EXPECT_NE(first, given);
    // The red port owns the table as its parent; green and blue refer to that same object.
    EXPECT_EQ(first->GetParent(), layerOf(1)->FindPort("RedLUT"));
    for (const char* port : {"GreenLUT", "BlueLUT"}) {
      EXPECT_EQ(tableOf(1, port), first) << port;
      EXPECT_EQ(tableOf(3, port), third) << port;
    }
    // Each runs from its own darkest to its own brightest value.
    EXPECT_LT(first->LookUp(1), 10);
    // Channel 1 runs from 0 to 63, so a linear stretch puts 1 near 4 and 62 near 251; the limits
    // 10 and 245 leave some slack.
    EXPECT_GT(first->LookUp(62), 245);
    EXPECT_LT(third->LookUp(101), 10);
    EXPECT_GT(third->LookUp(162), 245);
    // The value 101 lies above all of channel 1 but next to the bottom of channel 3, which starts
    // at 100, so the two tables must disagree on it.
    EXPECT_GT(first->LookUp(101), third->LookUp(101));
    EXPECT_EQ(tableOf(2, "RedLUT"), hiddenBefore) << "a hidden thumbnail is left as it was";
  }
  viewer->EnhanceEach(TYRNEnhancement(TYRN_ENHANCE_NONE, nullptr, 0.0, 0, 0, 0));
  for (const char* port : {"RedLUT", "GreenLUT", "BlueLUT"}) EXPECT_EQ(tableOf(1, port), nullptr) << port;
  viewer->GetThumbnailMap()->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
}

}  // namespace

}  // namespace tiletoolviewer_test
