// Overviews of ZYQDSK files: the automatic levels, overview layers made
// once and recorded in the channel's metadata, attached again after a
// reopen and used by reduced reads, and overviews in a ".ovr" container.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace zyqdsk_overviews_test {

namespace {

// Builds overviews on small files and checks them through three views: the list from
// GDBGetOverviews, the "_Overview_<level>" metadata entries of a channel, and the layers opened as
// data sets through "/SIS=". An entry holds the layer and a validity flag, "0" after a NEAREST
// build and "1" once the file is synced, so several tests sync or close before they look. The
// fixture registers the driver and keeps the files in a TempDir, while OverviewSizes reduces the
// list to sizes that compare directly.
struct Size {
  int width, height;
  // EXPECT_EQ on vectors of Size needs this comparison.
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

std::vector<Size> OverviewSizes(FILE* fp) {
  int count = 0;
  GDBOverview* list = GDBGetOverviews(fp, &count);
  std::vector<Size> sizes;
  for (int i = 0; i < count; ++i) {
    Size s{0, 0};
    GDBSizeInfo(list[i].file, &s.width, &s.height, nullptr);
    sizes.push_back(s);
  }
  std::free(list);
  // Sorting widest first frees the expected lists from the order in which the overviews are
  // attached. The handles in the list are not closed here, only the array is freed.
  std::sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) { return a.width > b.width; });
  return sizes;
}

class ZyqdskOverviews : public ::testing::Test {
 protected:
  void SetUp() override { IDBRegister(); }

  FILE* Create(const std::string& name, int width, int height, int channels, const char* layout = "BAND") {
    FILE* fp = GDBCreate(3, dir_.file(name).c_str(), width, height, channels, 1, layout);
    EXPECT_NE(fp, nullptr) << imp_errstring;
    return fp;
  }

  TempDir dir_;
};

// An image too small for every level gets no overview, and the caller is
// told so: 0 and a warning that says why, never a success.
TEST_F(ZyqdskOverviews, AutomaticLevelsFollowTheImageSize) {
  // Sizes are divided by 3, 9 and 27 and rounded down: 2000 gives 666, 222 and 74. 1000 x 9 stops
  // after 333 x 3, since level 9 would be one line high. 7 x 7 would become 2 x 2 and 1000 x 3
  // would become 333 x 1, so neither gets any.
  struct Case {
    int width, height;
    std::vector<Size> sizes;
  } cases[] = {
      {400, 300, {{133, 100}}},
      {1000, 200, {{333, 66}, {111, 22}}},
      {2000, 2000, {{666, 666}, {222, 222}, {74, 74}}},
      {1000, 9, {{333, 3}}},
      {7, 7, {}},
      {1, 1, {}},
      {1000, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    FILE* fp = Create("a.zyq", c.width, c.height, 1);
    Warnings warnings;
    // A channel count of -1 with no list stands for all channels, and level 0 asks for the
    // automatic levels.
    EXPECT_EQ(GDBBuildOverviews(fp, -1, nullptr, 0, 0, "NEAREST", nullptr, nullptr), c.sizes.empty() ? 0 : 1)
        << imp_errstring;
    EXPECT_EQ(OverviewSizes(fp), c.sizes);
    if (c.sizes.empty()) {
      ASSERT_EQ(warnings.seen.size(), 1u);
      EXPECT_NE(warnings.seen[0].find("No overview level applies to `" + dir_.file("a.zyq") + "' of " +
                                      std::to_string(c.width) + " x " + std::to_string(c.height) +
                                      " pixels:\nan overview must be at least 3 x 3 pixels."),
                std::string::npos)
          << warnings.seen[0];
    } else {
      EXPECT_TRUE(warnings.seen.empty());
    }
    GDBClose(fp);
    // Every case uses the same name, so the file has to go before the next one is created.
    DKDelete(dir_.file("a.zyq").c_str());
  }
  // A level asked for by number, inside the file or beside it.
  FILE* fp = Create("b.zyq", 20, 8, 1);
  // This is the channel number, and the 3 in the calls is the level. 20 x 8 would shrink to 6 x 2,
  // which is too low, so both calls answer 0 with one warning each.
  const int one = 1;
  Warnings warnings;
  EXPECT_EQ(GDBBuildOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr), 0);
  // Starting from -1 shows that the 0 checked below came from the call.
  int answer = -1;
  ASSERT_TRUE(IMPTrap([&] { answer = IDBBuildExternalOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr); }));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(warnings.seen.size(), 2u);
  EXPECT_TRUE(OverviewSizes(fp).empty());
  EXPECT_FALSE(DKCheck(dir_.file("b.ovr").c_str()));
  GDBClose(fp);
}

TEST_F(ZyqdskOverviews, LayersAreMadeOnceRecordedAndAttachedAgain) {
  FILE* fp = Create("b.zyq", 90, 60, 2);
  std::vector<uint8_t> pixels(90 * 60);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251);
  int two = 2;
  GDBByteChanIO(fp, 1, 0, 0, 90, 60, pixels.data(), 90, 60, 1, &two);
  ASSERT_EQ(GDBBuildOverviews(fp, 1, &two, 3, 0, "NEAREST", nullptr, nullptr), 1) << imp_errstring;
  // The repeated request succeeds but must reuse the existing layer, so a single 30 x 20 overview
  // remains.
  ASSERT_EQ(GDBBuildOverviews(fp, 1, &two, 3, 0, "NEAREST", nullptr, nullptr), 1) << imp_errstring;
  EXPECT_EQ(OverviewSizes(fp), (std::vector<Size>{{30, 20}}));
  // The arguments 2, 2 select channel-level metadata of channel 2. The copy in a std::string keeps
  // the old text for comparison after the sync changes the flag; cutting off the two characters "
  // 0" leaves the layer.
  const std::string recorded = GDBFetchMetaDataEntry(fp, 2, 2, "_Overview_3");
  ASSERT_EQ(recorded.substr(recorded.size() - 2), " 0");
  const std::string layer = recorded.substr(0, recorded.size() - 2);
  GDBSync(fp);
  EXPECT_EQ(std::string(GDBFetchMetaDataEntry(fp, 2, 2, "_Overview_3")), layer + " 1");
  EXPECT_EQ(GDBFetchMetaDataEntry(fp, 2, 1, "_Overview_3"), nullptr);
  GDBClose(fp);

  // The overview gets values of its own, so that reads from it show.
  const std::string path = dir_.file("b.zyq");
  FILE* overview = GDBOpen((path + "/SIS=" + layer).c_str(), "r+");
  ASSERT_NE(overview, nullptr) << imp_errstring;
  std::vector<uint8_t> marks(30 * 20, 77);
  int one = 1;
  GDBByteChanIO(overview, 1, 0, 0, 30, 20, marks.data(), 30, 20, 1, &one);
  GDBClose(overview);

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  int count = 0;
  GDBOverview* list = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0].baseChannel, 2);
  EXPECT_EQ(list[0].valid, 1);
  std::free(list);
  std::vector<uint8_t> reduced(30 * 20);
  // Reading 90 x 60 into 30 x 20 is a reduction by 3, which the overview matches. The channel's
  // own first sample is 0 and its last is 5399 % 251 = 128, so 77 at both ends can only come from
  // the marked layer. The full-size read below must bypass it.
  GDBByteChanIO(fp, 0, 0, 0, 90, 60, reduced.data(), 30, 20, 1, &two);
  EXPECT_EQ(reduced[0], 77);
  EXPECT_EQ(reduced[30 * 20 - 1], 77);
  std::vector<uint8_t> full(90 * 60);
  GDBByteChanIO(fp, 0, 0, 0, 90, 60, full.data(), 90, 60, 1, &two);
  EXPECT_EQ(full, pixels);
  GDBClose(fp);
}

TEST_F(ZyqdskOverviews, ADeletedChannelTakesItsOverviewLayersAlong) {
  FILE* fp = Create("d.zyq", 90, 60, 2);
  ASSERT_EQ(GDBBuildOverviews(fp, -1, nullptr, 3, 0, "NEAREST", nullptr, nullptr), 1) << imp_errstring;
  GDBSync(fp);
  const std::string gone = GDBFetchMetaDataEntry(fp, 2, 1, "_Overview_3");
  const std::string kept = GDBFetchMetaDataEntry(fp, 2, 2, "_Overview_3");
  int first = 1;
  ASSERT_EQ(GDBChanDelete(fp, 1, &first, nullptr), 1) << imp_errstring;
  // With channel 1 gone, the former channel 2 moves down to number 1 and brings its entry along
  // unchanged.
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 2, 1, "_Overview_3"), kept.c_str());
  const std::string path = dir_.file("d.zyq");
  // Tells whether the layer named before the space in an entry can still be opened.
  // IMPWithoutFatal lets a failed open come back as a null handle instead of ending the test.
  auto opens = [&](const std::string& entry) {
    FILE* layer =
        IMPWithoutFatal([&] { return GDBOpen((path + "/SIS=" + entry.substr(0, entry.find(' '))).c_str(), "r"); });
    if (layer) GDBClose(layer);
    return layer != nullptr;
  };
  EXPECT_FALSE(opens(gone));
  EXPECT_TRUE(opens(kept));
  GDBClose(fp);
}

TEST_F(ZyqdskOverviews, DamagedEntriesAreSkipped) {
  FILE* fp = Create("c.zyq", 90, 60, 1);
  // The first entry has a third word and so does not parse. The second is well formed but names
  // layer 99, which this file does not have. Neither may show up in the list.
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "_Overview_3", "5 1 extra"), 0);
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "_Overview_9", "99 1"), 0);
  GDBClose(fp);
  // Capturing starts before the open so that the message is caught whether the entries are read
  // then or by GDBGetOverviews.
  TraceCapture trace(1);
  fp = GDBOpen(dir_.file("c.zyq").c_str(), "r");
  int count = -1;
  std::free(GDBGetOverviews(fp, &count));
  EXPECT_EQ(count, 0);
  EXPECT_NE(trace.text().find("<Apparently Corrupt Overview (_Overview_3: 5 1 extra)>"), std::string::npos);
  GDBClose(fp);
}

TEST_F(ZyqdskOverviews, OverviewsOfFewLinesStayRecordedUnderTheirLevel) {
  // 1400 x 11 at level 3 is 467 x 3: its sizes' ratio rounds to 4, not 3.
  // Recorded under a second key, the overview was left marked out of date
  // under its first, and the file's compaction deleted its layer while it
  // was in use: the build failed.
  struct Case {
    int width, height;
    std::vector<const char*> levels;
  } cases[] = {{1400, 11, {"_Overview_3"}}, {3001, 30, {"_Overview_3", "_Overview_9"}}};
  for (const Case& c : cases) {
    const std::string name = "few" + std::to_string(c.height) + ".zyq";
    FILE* fp = Create(name, c.width, c.height, 1);
    ASSERT_EQ(GDBBuildOverviews(fp, -1, nullptr, 0, 0, "AVERAGE", nullptr, nullptr), 1) << imp_errstring;
    GDBClose(fp);
    fp = GDBOpen(dir_.file(name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // Fetching only the expected keys would miss a surplus one, so the whole metadata list of the
    // channel is read and the keys with the overview prefix are counted.
    StringList entries = GDBMetaDataIO(fp, 0, 2, 1, nullptr);
    int overviewEntries = 0;
    for (int i = 0; entries && entries[i]; ++i) overviewEntries += std::string(entries[i]).find("_Overview_") == 0;
    DestroyStringList(entries);
    EXPECT_EQ(overviewEntries, static_cast<int>(c.levels.size())) << c.width << " x " << c.height;
    for (const char* level : c.levels) {
      const char* value = GDBFetchMetaDataEntry(fp, 2, 1, level);
      ASSERT_NE(value, nullptr) << level;
      // Everything from the space on must be " 1". No GDBSync was called, so closing the file has
      // to bring the flag up to date.
      EXPECT_EQ(std::string(value).substr(std::string(value).find(' ')), " 1") << level;
    }
    int count = 0;
    GDBOverview* list = GDBGetOverviews(fp, &count);
    EXPECT_EQ(count, static_cast<int>(c.levels.size()));
    for (int i = 0; i < count; ++i) EXPECT_EQ(list[i].valid, 1);
    std::free(list);
    GDBClose(fp);
  }
}

TEST_F(ZyqdskOverviews, TiledFilesGiveTheirLayoutToOverviews) {
  FILE* fp = Create("t.zyq", 400, 300, 1, "TILED64");
  ASSERT_EQ(GDBBuildOverviews(fp, -1, nullptr, 3, 0, "AVERAGE", nullptr, nullptr), 1) << imp_errstring;
  int count = 0;
  GDBOverview* list = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 1);
  int tw = 0, th = 0;
  // The tile size is asked of the overview's own handle, so 64 shows that the layer took over
  // TILED64 from its parent.
  GDBGetTileInfo(list[0].file, 1, &tw, &th);
  EXPECT_EQ(tw, 64);
  std::free(list);
  GDBClose(fp);
}

TEST_F(ZyqdskOverviews, ExternalOverviewsGoToAContainerBesideTheImage) {
  struct Case {
    const char* image;
    const char* container;
  } names[] = {
      {"/d/image.tif", "/d/image.ovr"},
      {"/d/name", "/d/name.ovr"},
      {"/d/dir.v1/image", "/d/dir.v1/image.ovr"},
      {"C:\\a.b\\img", "C:\\a.b\\img.ovr"},
  };
  // Only a dot after the last separator starts an extension: the one in "dir.v1" stays and ".ovr"
  // is appended. A backslash counts as a separator too.
  for (const Case& c : names) EXPECT_EQ(IDBOverviewContainerName(c.image), c.container) << c.image;

  // A native file serves as the image here: any data set the raw engine
  // serves can have its overviews outside.
  FILE* fp = Create("image.tif", 90, 60, 1);
  int one = 1;
  ASSERT_TRUE(IMPTrap([&] { IDBBuildExternalOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr); }))
      << imp_errstring;
  int count = 0;
  GDBOverview* list = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 1);
  const std::string holder = fp2filename(list[0].file);
  // rfind with position 0 tests for a prefix: the overview must be a layer inside image.ovr,
  // whatever its number.
  EXPECT_EQ(holder.rfind(dir_.file("image.ovr/SIS="), 0), 0u) << holder;
  EXPECT_EQ(list[0].valid, 1);
  std::free(list);
  // Building again must find the layer in the container and not add a second one.
  ASSERT_TRUE(IMPTrap([&] { IDBBuildExternalOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr); }));
  EXPECT_EQ(OverviewSizes(fp).size(), 1u);
  GDBClose(fp);

  FILE* container = GDBOpen(dir_.file("image.ovr").c_str(), "r");
  ASSERT_NE(container, nullptr);
  // The container is marked in its file-level metadata and has no channels itself; the pixels sit
  // in its layers.
  EXPECT_STREQ(GDBFetchMetaDataEntry(container, 1, 0, "_SISFlag"), "Container");
  EXPECT_EQ(GDBChanNum(container), 0);
  GDBClose(container);
}

}  // namespace

}  // namespace zyqdsk_overviews_test
