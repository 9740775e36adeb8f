/*
 * Checks how a tile tool viewer turns channel text into shown thumbnails, lays them out in a grid
 * and stretches them through one shared histogram. Each case makes a viewer with a channel count,
 * then has the fixture create a small file, open it through the project and hand one layer per
 * channel to BuildThumbnails. The build has to come first, because visibility, layout and
 * histogram are all checked on the thumbnails it leaves, which are looked up by numbers from 1.
 */
#include "cv/cvbase/tiletoolviewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/containers.h"
#include "cv/cvbase/layerport.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/maprgblayer.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/tkvapp.h"
#include "eventlog.h"
#include "styletablefixture.h"

namespace tiletoolviewer_test {

namespace {

// The viewer as the tile view window makes it, without the window.
struct Viewer : TYRNTileToolViewer {
  // This count is set apart from the number of thumbnails built later, so a case can make the two
  // differ.
  explicit Viewer(int channels) : TYRNTileToolViewer(nullptr, "Tiles") { SetChannelCount(channels); }
};

// Thumbnails of the channels of one native file of 8 x 8 pixels.
class TileToolTest : public ::testing::Test {
 protected:
  void SetUp() override { TKVAppInstallMapModel(); }
  void Build(Viewer* viewer, int channels) {
    const std::string path = project.dir.file("bands.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, channels, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    const int id = project.Files()->OpenFile(path.c_str(), "r");
    XOMArray layers;
    // Channels count from 1 in the file, as the thumbnails do in the viewer.
    for (int c = 1; c <= channels; ++c)
      layers.Add(new TYRNMapRGBLayer(static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, c)),
                                     nullptr, nullptr, -1));
    viewer->BuildThumbnails(&layers);
  }
  std::vector<int> Parse(Viewer* viewer, const char* text) {
    int count = -1;
    // The array is the caller's to free with delete[]; its length comes back in count.
    std::unique_ptr<int[]> channels(viewer->ParseChannels(0, text, &count));
    return std::vector<int>(channels.get(), channels.get() + count);
  }
  std::vector<int> Shown(Viewer* viewer) {
    std::vector<int> shown;
    // The walk ends at the first number without a thumbnail, so it relies on numbers without gaps.
    // A hidden thumbnail is still found and only left out of the list.
    for (int n = 1; TYRNMapArea* area = viewer->FindThumbnail(n); ++n)
      if (area->IsUserVisible()) shown.push_back(n);
    return shown;
  }

  styletabletest::StyleFileProject project;
};

TEST_F(TileToolTest, TheChannelTextPicksTheThumbnails) {
  // The viewer has ten channels but four thumbnails. "5-20" gives ten channels from 5, so 5 to 14,
  // while the empty text gives just the four that were built.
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
  // Shown walks the numbers upwards, so "4,2" reads back as 2, 4.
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
  // Three columns and two rows on 250 x 250 paper give cells of about 83.3 x 125.
  EXPECT_NEAR(cell[0], 250.0 / 3, 1e-9);
  EXPECT_NEAR(cell[1], 250.0 / 2, 1e-9);
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  // The paper grows by one unit for each column and each row: 253 x 252.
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
  EXPECT_EQ(viewer->GetCombinedHistogram(&created), first);
  EXPECT_EQ(created, 0);

  // Watching starts after the set-up, so the single event counted is that of the stretch, though
  // two thumbnails change.
  ModelEventLog log;
  log.Watch(viewer->GetThumbnailMap(), JMapChangedEvent::Code);
  TYRNOwned<TYRNLUT> owned(new TYRNLUT(nullptr, "Stretch"));
  TYRNLUT& table = *owned;
  TYRNEnhancement linear(2, &table, 0.0, 0.0, 255.0, 255.0);
  viewer->EnhanceCombined(linear);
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
  // The log is declared after the viewer and so is destroyed before it; its callbacks have to come
  // off the map first.
  viewer->GetThumbnailMap()->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
}

}  // namespace

}  // namespace tiletoolviewer_test
