/*
 * Drives the raw image engine through whole files on disk: a test writes a data file and usually a
 * side file, opens, creates or changes an image, then checks the layout in memory and the side
 * file text after closing or syncing. The engine keeps one record per handle in the linked list
 * RawList, so several tests look at that list to see that a record was added or removed. A layout
 * can come from side file entries, from a RAW::: name, from creation options, or from another
 * driver calling RawDefine. Expected offsets are worked out by hand from width, height and sample
 * size, so a change to the layout arithmetic shows up here as plain numbers.
 */
#include "base/gdbfrmts/raw/rawengine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawengine_test {

using namespace rawtest;

namespace {

// Registers the driver before each test and gives it a folder of its own. Registering again in a
// later test is harmless, because RawRegister just returns null once the number is taken.
class RawEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { RawRegister(); }
  // Makes a file of zero bytes and returns its path. The default of 64 bytes is far less than most
  // described layouts need (100 x 50 x 3 takes 15000), so these tests also rely on an open not
  // demanding a file of full length.
  std::string Data(const std::string& name, size_t bytes = 64) {
    std::string path = dir_.file(name);
    WriteFile(path, std::string(bytes, '\0'));
    return path;
  }
  TempDir dir_;
};

// Walks RawList to its null end. Comparing the count before and after a call shows whether the
// call left a record behind or removed one.
int CountRecords() {
  int n = 0;
  for (RawFileInfo* r = RawList; r; r = r->next) ++n;
  return n;
}

TEST_F(RawEngineTest, RegistersTheRawDriver) {
  GDBInfo_s* info = GDBGetFormatInfo(RAW_FORMAT);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->ShortName, "RAW");
  EXPECT_STREQ(info->Description, "Raw Image (user described)");
  EXPECT_EQ(info->Open, &RawOpenDescribed);
  EXPECT_EQ(info->Create, &RawCreate);
  EXPECT_EQ(info->GetTileInfo, &RawGetTileInfo);
  EXPECT_EQ(RawRegister(), nullptr);  // the number is taken now
  // The caller owns the returned list and must destroy it. The count is asserted first because
  // values[3] would be out of bounds on a shorter list.
  StringList values = info->GetOptionKeywordValues("layout");
  ASSERT_EQ(CountStringList(values), 4);
  EXPECT_STREQ(values[3], "TILED#");
  DestroyStringList(values);
  // The # in the keyword marks a size that may follow it, and 62 is the tile size used when none
  // is given.
  EXPECT_STREQ(info->GetOptionKeywordDefault("TILED#"), "62");
  EXPECT_EQ(info->GetOptionKeywordValues("Other"), nullptr);
}

TEST_F(RawEngineTest, SideFileDescriptionsGiveTheLayout) {
  // Expected values of one channel: the type code, then byte offsets of the first sample, from
  // pixel to pixel and from line to line. The codes used below are 1 for 8U, 2 for 16S, 3 for 16U
  // and 4 for 32R.
  struct Chan {
    int type;
    int64_t start, pixel, line;
    int swapped;
  };
  // The hint is the interleaving the engine reports: 0 for pixel, 1 for line and 2 for band.
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    int hint;
    std::vector<Chan> channels;
  };
  // Default offsets follow from the counts. By band, channel 2 of 8U starts at 100 x 50 = 5000. By
  // pixel, two 16U channels give a step of 4 and lines of 400, with channel 2 two bytes after the
  // 512 byte header. By line, 32R after 8 bytes puts channel 2 at 8 + 100 x 4 = 408 with lines of
  // 800. A channel definition replaces the values of its own channel, while the other one keeps
  // its default place.
  const Case cases[] = {
      {"defaults: 8U band",
       {"RawDefinition: 100 50 3"},
       2,
       {{1, 0, 1, 100, 1}, {1, 5000, 1, 100, 1}, {1, 10000, 1, 100, 1}}},
      {"16U pixel after a header",
       {"RawDefinition: 100 50 2 512 16U PIXEL"},
       0,
       {{3, 512, 4, 400, 1}, {3, 514, 4, 400, 1}}},
      {"two of three optional tokens are ignored",
       {"RawDefinition: 100 50 2 512 16U"},
       2,
       {{1, 0, 1, 100, 1}, {1, 5000, 1, 100, 1}}},
      {"32R line, keywords in any case",
       {"RawDefinition: 100 50 2 8 32r line"},
       1,
       {{4, 8, 4, 800, 1}, {4, 408, 4, 800, 1}}},
      {"a channel definition, most significant byte first",
       {"RawDefinition: 100 50 2", "ChanDefinition-2: 16U 1000 2 200"},
       2,
       {{1, 0, 1, 100, 1}, {3, 1000, 2, 200, 0}}},
      {"a swapped channel definition",
       {"RawDefinition: 100 50 2", "ChanDefinition-1: 16s 7 2 200 SWAPPED"},
       2,
       {{2, 7, 2, 200, 1}, {1, 5000, 1, 100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Data("scene.img");
    WriteAux(path, c.entries);
    FILE* fp = RawOpenDescribed(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    // The guard closes the handle when the scope ends, also when a failed ASSERT leaves the test
    // early.
    RawCloser closer(fp);
    int pixels = 0, lines = 0, channels = 0;
    // IMPTrap returns false when the call raises an error, so a failure is reported here instead
    // of leaving the test.
    ASSERT_TRUE(IMPTrap([&] { RawSizeInfo(fp, &pixels, &lines, &channels); }));
    EXPECT_EQ(pixels, 100);
    EXPECT_EQ(lines, 50);
    ASSERT_EQ(channels, static_cast<int>(c.channels.size()));
    EXPECT_EQ(RawHint(fp), c.hint);
    for (int k = 1; k <= channels; ++k) {
      // Channels are numbered from 1, the expected values from 0.
      const Chan& want = c.channels[static_cast<size_t>(k - 1)];
      ChanInfo got = GetChanInfo(fp, k);
      EXPECT_EQ(got.result, 1);
      EXPECT_EQ(RawChanType(fp, k), want.type) << k;
      EXPECT_EQ(got.start, want.start) << k;
      EXPECT_EQ(got.pixel, want.pixel) << k;
      EXPECT_EQ(got.line, want.line) << k;
      EXPECT_EQ(got.swapped, want.swapped) << k;
    }
  }
}

TEST_F(RawEngineTest, TiledChannelDefinitionSurvivesASync) {
  std::string path = Data("tiles.img");
  WriteAux(path, {"RawDefinition: 130 70 2", "ChanDefinition-1: 8U 0 TILED 64"});
  FILE* fp = RawOpenDescribed(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  // A result of 0 marks a channel that has no simple pixel and line offsets, as here the tiled
  // one, and 1 a channel that has them.
  EXPECT_EQ(GetChanInfo(fp, 1).result, 0);
  EXPECT_EQ(GetChanInfo(fp, 2).result, 1);
  int tw = 0, th = 0;
  EXPECT_EQ(RawGetTileInfo(fp, 1, &tw, &th), 1);
  EXPECT_EQ(tw, 64);
  EXPECT_EQ(th, 64);
  // An untiled channel answers 0, so the two channels of one file can differ in how they are
  // stored.
  EXPECT_EQ(RawGetTileInfo(fp, 2, &tw, &th), 0);
  EXPECT_EQ(RawSetAuxDefInfo(fp), 1);
  EXPECT_EQ(RawSync(fp), 1);
  EXPECT_EQ(AuxValue(path, "RawDefinition"), "130 70 2");
  EXPECT_EQ(AuxValue(path, "ChanDefinition-1"), "8U 0 TILED 64 Unswapped");
  // Channel 2 keeps the default band place, 130 x 70 = 9100, which is counted as if channel 1 were
  // untiled. Sizes and offsets must come back unchanged from the sync.
  EXPECT_EQ(AuxValue(path, "ChanDefinition-2"), "8U 9100 1 130 Swapped");
}

// Two tiled channels described from the same byte with tiles of other
// sizes: each reads and writes with its own tiles (a tile of the other
// size would land past the smaller tile's buffer, or leave part of the
// larger one unread), also a window of one tile read straight into the
// caller's buffer.
TEST_F(RawEngineTest, TiledChannelsFromOneStartKeepTheirOwnTileSizes) {
  const int width = 100, height = 50;
  for (const auto& sizes : std::vector<std::pair<int, int>>{{64, 16}, {16, 64}}) {
    SCOPED_TRACE(std::to_string(sizes.first) + " then " + std::to_string(sizes.second));
    // Enough for both tilings: tiles of 64 need 2 x 1 tiles of 4096 bytes, which is 8192, and
    // tiles of 16 need 7 x 4 tiles of 256 bytes, which is 7168.
    std::string bytes(8192, '\0');
    // The term i / 251 matters: i * 7 alone repeats every 256 bytes, which is exactly one 16 x 16
    // tile, so reading the wrong small tile would go unnoticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    std::string path = dir_.file("shared.img");
    WriteFile(path, bytes);
    WriteAux(path, {"RawDefinition: 100 50 2", "ChanDefinition-1: 8U 0 TILED " + std::to_string(sizes.first),
                    "ChanDefinition-2: 8U 0 TILED " + std::to_string(sizes.second)});
    FILE* fp = RawOpenDescribed(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    for (int channel = 1; channel <= 2; ++channel) {
      // Tiles across are rounded up, so the last tile of a row may reach past the image: 100
      // pixels need 2 tiles of 64 or 7 tiles of 16.
      const int tile = channel == 1 ? sizes.first : sizes.second, across = (width + tile - 1) / tile;
      // Byte position of a pixel: whole tiles before it, row by row, then its place inside the
      // tile. With tiles of 16, pixel (17, 0) lies in tile 1 at column 1, so at byte 257.
      auto at = [&](int x, int y) {
        return static_cast<size_t>(((y / tile) * across + x / tile) * tile * tile + (y % tile) * tile + x % tile);
      };
      // A window of exactly one tile (not yet in the cache) is read
      // straight into the caller's buffer, of this channel's tile size.
      int wrong = 0;
      // A tile of 64 is higher than the 50 lines, so no window inside the image could cover it,
      // and just the channel with tiles of 16 takes this path.
      if (tile <= height) {
        std::vector<uint8_t> one(static_cast<size_t>(tile) * tile);
        // The window starts at x = tile, so it is the second tile and begins at byte 256 for tiles
        // of 16. It must be read before the full window below, which would bring that tile into
        // the cache.
        ASSERT_EQ(RawByteChanIO(fp, 0, tile, 0, tile, tile, one.data(), tile, tile, 1, &channel), 0) << ErrText();
        for (int y = 0; y < tile; ++y)
          for (int x = 0; x < tile; ++x)
            wrong += one[static_cast<size_t>(y) * tile + x] != static_cast<uint8_t>(bytes[at(tile + x, y)]);
        EXPECT_EQ(wrong, 0) << "one tile of channel " << channel;
        wrong = 0;
      }
      std::vector<uint8_t> got(static_cast<size_t>(width) * height);
      // The full window crosses tile borders and ends inside the partial tiles at the right and
      // lower edges, so samples must be picked out of the tiles rather than copied whole.
      ASSERT_EQ(RawByteChanIO(fp, 0, 0, 0, width, height, got.data(), width, height, 1, &channel), 0) << ErrText();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          wrong += got[static_cast<size_t>(y) * width + x] != static_cast<uint8_t>(bytes[at(x, y)]);
      EXPECT_EQ(wrong, 0) << "channel " << channel;
    }
    // A sample written through the channel of small tiles lands where its
    // tiles put it, and nothing else of the file changes.
    const int small = sizes.first < sizes.second ? 1 : 2, x = 70, y = 40;
    // The complement differs from the old byte in each bit, so a write that never reached the file
    // cannot pass.
    uint8_t value =
        static_cast<uint8_t>(~bytes[static_cast<size_t>(((y / 16) * 7 + x / 16) * 256 + (y % 16) * 16 + x % 16)]);
    ASSERT_EQ(RawByteChanIO(fp, 1, x, y, 1, 1, &value, 1, 1, 1, &small), 0) << ErrText();
    // Closing comes before reading the file back, so that written tiles still held in memory are
    // on disk. The guard is then cleared, or it would close the same handle a second time.
    RawClose(fp);
    closer.fp = nullptr;
    std::string after = ReadFile(path);
    bytes[static_cast<size_t>(((y / 16) * 7 + x / 16) * 256 + (y % 16) * 16 + x % 16)] = static_cast<char>(value);
    EXPECT_TRUE(after == bytes);
  }
}

TEST_F(RawEngineTest, DamagedDescriptionsAreErrorsNotCrashes) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // empty: no side file
    int error;
  };
  // Errors fall into groups: 177 for a missing or malformed description, 22 for an unknown data
  // type in RawDefinition, 33 for an unknown interleaving, and 11 for sizes that cannot be
  // handled. An unknown type in a channel definition gives 177, not 22. The huge layout needs
  // 2000000000 x 2000000000 x 4 = 1.6e19 bytes for one band, more than a signed 64-bit offset
  // holds. The bottom-up case would put its last line at 100 - 49 x 1000 = -48900.
  const Case cases[] = {
      {"no side file", {}, 177},
      {"no RawDefinition", {"Other: 1"}, 177},
      {"a word for a count", {"RawDefinition: 100 abc 3"}, 177},
      {"two counts", {"RawDefinition: 100 50"}, 177},
      {"negative pixels", {"RawDefinition: -5 50 1"}, 177},
      {"no lines", {"RawDefinition: 5 0 1"}, 177},
      {"a huge channel count", {"RawDefinition: 100 50 99999999"}, 177},
      {"a layout past any file", {"RawDefinition: 2000000000 2000000000 60000 0 32R BAND"}, 11},
      {"a negative header", {"RawDefinition: 100 50 1 -7 8U BAND"}, 177},
      {"an unknown data type", {"RawDefinition: 100 50 1 0 12U BAND"}, 22},
      {"an unknown interleaving", {"RawDefinition: 100 50 1 0 8U DIAGONAL"}, 33},
      {"a short channel definition", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 0 1"}, 177},
      {"a channel of an unknown type", {"RawDefinition: 100 50 1", "ChanDefinition-1: 9U 0 1 100"}, 177},
      {"a huge tile", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 0 TILED 1000000"}, 177},
      {"a tile size that is no number", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 0 TILED abc"}, 177},
      {"tiles across the widest image", {"RawDefinition: 2147483647 1 1", "ChanDefinition-1: 8U 0 TILED 64"}, 11},
      {"a negative pixel offset", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 0 -1 100"}, 177},
      {"bottom-up lines before the file", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 100 1 -1000"}, 177},
      {"a line offset past any file", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U 0 1 4611686018427387904"}, 177},
      {"a negative start", {"RawDefinition: 100 50 1", "ChanDefinition-1: 8U -512 1 100"}, 177},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Data("bad.img");
    // The cases share one path, so a side file from an earlier round has to go, or it could
    // describe the file in a case that wants none.
    std::remove(AuxPathOf(path).c_str());
    if (!c.entries.empty()) WriteAux(path, c.entries);
    // Counted just before the open, so the comparison afterwards shows whether a failed open also
    // took its record out of the list.
    int records = CountRecords();
    EXPECT_EQ(RawOpenDescribed(path.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, c.error) << ErrText();
    EXPECT_EQ(CountRecords(), records);  // nothing left behind
  }
  // The texts of the keyword errors name the keyword and the file.
  std::string path = Data("words.img");
  WriteAux(path, {"RawDefinition: 10 5 1 0 12U BAND"});
  EXPECT_EQ(RawOpenDescribed(path.c_str(), "r"), nullptr);
  // The type word is quoted as the user wrote it, together with the path, so the message leads
  // straight to the entry to correct.
  EXPECT_NE(ErrText().find("Data Type = `12U' for file `" + path + "'"), std::string::npos) << ErrText();
}

// The tile counts of the largest sizes a description can give are
// computed without overflow, and the last tile lies where it should.
TEST_F(RawEngineTest, TilesDownTheTallestImage) {
  std::string path = Data("tall.img");
  // One tile of 64 x 64 samples is 4096 bytes, while the whole image would take 33554432 tiles, or
  // 137438953472 bytes.
  WriteFile(path, std::string(4096, '\x07'));  // the first tile only; the rest reads as 0
  WriteAux(path, {"RawDefinition: 1 2147483647 1", "ChanDefinition-1: 8U 0 TILED 64"});
  FILE* fp = RawOpenDescribed(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  int one = 1;
  // Both start at values the reads must replace. In particular last is 9, so a read that succeeds
  // without storing anything is caught.
  uint8_t first = 0, last = 9;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 0, 1, 1, &first, 1, 1, 1, &one); })) << ErrText();
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 0, 0, 2147483646, 1, 1, &last, 1, 1, 1, &one); })) << ErrText();
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 0);
}

// The prefix is accepted in any case, and the words after the quoted file name stand in the same
// order as in a RawDefinition entry. A missing data file and a missing channel count both give
// 177.
TEST_F(RawEngineTest, RawNamesDescribeFilesAndLeaveASideFile) {
  std::string path = Data("named.img", 200);
  // The file's name in quotes: the tests' folders hold blanks.
  std::string missing = "Raw:::\"" + dir_.file("nothing.img") + "\" 10 4 1";
  EXPECT_EQ(RawOpenDescribed(missing.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);
  std::string tooFew = "raw:::\"" + path + "\" 10 4";
  EXPECT_EQ(RawOpenDescribed(tooFew.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 177);

  // By pixel, two 8U channels after 8 bytes give channel 1 start 8, step 2 and lines of 20. The
  // part after the star then moves channel 2 to byte 100 and makes it 16U, as a ChanDefinition
  // entry would.
  std::string name = "RAW:::\"" + path + "\" 10 4 2 8 8U PIXEL *channel 2 16U 100 2 20 swapped";
  FILE* fp = RawOpenDescribed(name.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_STREQ(fp2filename(fp), path.c_str());
  ChanInfo one = GetChanInfo(fp, 1), two = GetChanInfo(fp, 2);
  EXPECT_EQ(one.start, 8);
  EXPECT_EQ(one.pixel, 2);
  EXPECT_EQ(two.start, 100);
  EXPECT_EQ(two.line, 20);
  EXPECT_EQ(two.swapped, 1);
  EXPECT_EQ(RawChanType(fp, 2), 3);
  // Nothing is written while the file is open. The side file appears at the close, even though the
  // mode was "r".
  EXPECT_EQ(AuxValue(path, "RawDefinition"), "<none>");
  RawClose(fp);
  EXPECT_EQ(AuxValue(path, "RawDefinition"), "10 4 2");
  EXPECT_EQ(AuxValue(path, "ChanDefinition-1"), "8U 8 2 20 Swapped");
  EXPECT_EQ(AuxValue(path, "ChanDefinition-2"), "16U 100 2 20 Swapped");

  // From now on the side file describes the file for any opener.
  EXPECT_EQ(GDBTestOpen(path.c_str()), RAW_FORMAT);
  FILE* again = GDBOpen(path.c_str(), "r");
  ASSERT_NE(again, nullptr) << ErrText();
  EXPECT_EQ(GetChanInfo(again, 2).start, 100);
  EXPECT_EQ(GDBCloseHandle(again), 0);
}

TEST_F(RawEngineTest, CreatedThroughTheDataAccessLayerOpensAgain) {
  std::string path = dir_.file("made.img");
  FILE* fp = GDBCreate(RAW_FORMAT, path.c_str(), 30, 20, 2, 3, "PIXEL");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The access layer adds its own flags to the handle, and such a handle is closed with
  // GDBCloseHandle rather than RawClose.
  EXPECT_TRUE(fpTestFlag(fp, FPF_GDB | FPF_SHARE | FPF_WRITE));
  EXPECT_EQ(GDBCloseHandle(fp), 0);
  EXPECT_EQ(AuxValue(path, "RawDefinition"), "30 20 2");
  // Searching backwards from position 0 tests for a prefix. Two 16U channels by pixel put channel
  // 2 at byte 2 with a step of 4; the rest of the entry is left open.
  EXPECT_EQ(AuxValue(path, "ChanDefinition-2").rfind("16U 2 4 ", 0), 0u) << AuxValue(path, "ChanDefinition-2");

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), RAW_FORMAT);
  EXPECT_EQ(RawChanType(fp, 2), 3);
  EXPECT_EQ(GDBCloseHandle(fp), 0);

  // The data file goes, and the side file that names it with it.
  GDBDelete(RAW_FORMAT, path.c_str());
  EXPECT_EQ(DKCheck(path.c_str()), 0);
  EXPECT_EQ(DKCheck(AuxPathOf(path).c_str()), 0);
}

TEST_F(RawEngineTest, CreateOptionsChooseTheLayout) {
  struct Case {
    const char* options;
    int hint;
    int tile;  // 0: untiled
    const char* second;
  };
  // Each image is 300 x 200 with two 16U channels. By band, channel 2 starts at 300 x 200 x 2 =
  // 120000, and by line at 300 x 2 = 600. Tiles of 62 need 5 x 4 tiles of 7688 bytes, so it starts
  // at 153760; tiles of 128 need 3 x 2 tiles of 32768 bytes, which gives 196608. A null or empty
  // option means band, and TILED with no size or with 0 means 62.
  const Case cases[] = {
      {nullptr, 2, 0, "16U 120000 2 600 Swapped"},
      {"", 2, 0, "16U 120000 2 600 Swapped"},
      {"band", 2, 0, "16U 120000 2 600 Swapped"},
      {"PIXEL", 0, 0, "16U 2 4 1200 Swapped"},
      {"Line", 1, 0, "16U 600 2 1200 Swapped"},
      {"TILED", 2, 62, "16U 153760 TILED 62 Unswapped"},
      {"TILED0", 2, 62, "16U 153760 TILED 62 Unswapped"},
      {"tiled 128", 2, 128, "16U 196608 TILED 128 Unswapped"},
      {"TILED63", 2, 63, "16U 158760 TILED 63 Unswapped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(null)");
    std::string path = dir_.file("new.img");
    FILE* fp = RawCreate(path.c_str(), 300, 200, 2, 3, c.options);
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_TRUE(fpTestFlag(fp, FPF_WRITE));
    EXPECT_EQ(RawHint(fp), c.hint);
    int tw = 0, th = 0;
    EXPECT_EQ(RawGetTileInfo(fp, 2, &tw, &th), c.tile ? 1 : 0);
    if (c.tile) {
      EXPECT_EQ(tw, c.tile);
    }
    // The close writes the side file, so the entries are compared after it. The handle must not be
    // used from here on.
    RawClose(fp);
    EXPECT_EQ(AuxValue(path, "RawDefinition"), "300 200 2");
    EXPECT_EQ(AuxValue(path, "ChanDefinition-2"), c.second);
  }
  // A side file of a former file of the name does not describe the new one.
  std::string path = dir_.file("new.img");
  // Entries of three kinds are planted: the layout, the georeferencing and an overview. Keeping
  // any of them would attach a 5 x 5 image's facts to the new one.
  WriteAux(path, {"RawDefinition: 5 5 1", "MapUnits: METRE", "ChanOverview-1: 1 1 \"gdb:new.img/{IMG:1}\""});
  FILE* fp = RawCreate(path.c_str(), 300, 200, 2, 3, nullptr);
  ASSERT_NE(fp, nullptr) << ErrText();
  // Starts at -1 so that the 0 below must have been stored by the call.
  int count = -1;
  RawGetOverviews(fp, &count);
  EXPECT_EQ(count, 0);
  RawClose(fp);
  EXPECT_EQ(AuxValue(path, "MapUnits"), "<none>");
  EXPECT_EQ(AuxValue(path, "RawDefinition"), "300 200 2");

  EXPECT_EQ(RawCreate(dir_.file("bad.img").c_str(), 10, 10, 1, 1, "bogus"), nullptr);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(ErrText().find("Illegal file creation option: bogus."), std::string::npos) << ErrText();
}

// The handle is known to the file table but was never given to the engine. RawClose must leave it
// valid, since its owner still has to free it, and must not touch other records. Queries without a
// record answer with band, or with 0 and error 11.
TEST_F(RawEngineTest, CloseOfAnUnknownHandleDoesNothing) {
  FILE* fake = static_cast<FILE*>(fpAlloc("fake", 4, nullptr));
  int records = CountRecords();
  EXPECT_EQ(RawClose(fake), 0);
  EXPECT_EQ(CountRecords(), records);
  EXPECT_NE(fpValidate(fake), 0);
  fpDealloc(fake);
  EXPECT_EQ(RawHint(fake), 2);
  EXPECT_EQ(RawGetChanInfo(fake, 1, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(imp_errno, 11);
}

// Valid channel numbers run from 1 to the channel count, so 0, 3 and 5 all give error 21 on a file
// of two channels. Setters raise the error, which IMPTrap catches, while RawGetChanInfo returns 0
// and leaves the code in imp_errno.
TEST_F(RawEngineTest, ChannelSettersCheckTheirArguments) {
  std::string path = Data("set.img");
  FILE* fp = RawOpen(path.c_str(), "r+", 10, 10, 2, 1, 2, 0);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  EXPECT_FALSE(IMPTrap([&] { RawSetChanInfo(fp, 3, 0, 1, 10, 1, 0); }));
  EXPECT_EQ(imp_errno, 21);
  EXPECT_FALSE(IMPTrap([&] { RawSetChanByteSwap(fp, 0, 0); }));
  EXPECT_EQ(imp_errno, 21);
  EXPECT_EQ(RawGetChanInfo(fp, 5, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(imp_errno, 21);
  // Four bytes cannot hold the path, which must be refused with error 76 rather than cut short, as
  // a shortened name would point to another file.
  char small[4];
  int64_t start = 0;
  EXPECT_EQ(RawGetChanInfo(fp, 1, small, sizeof(small), &start, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(imp_errno, 76);
  ASSERT_TRUE(IMPTrap([&] { RawSetChanByteSwap(fp, 2, 0); }));
  EXPECT_EQ(GetChanInfo(fp, 2).swapped, 0);
}

// Channel 2 has offsets of its own, so a reopen that recomputed the default layout would put it at
// 100 instead of 1000. Channel 3 keeps its default place, 2 x 10 x 10 = 200.
TEST_F(RawEngineTest, ReopenKeepsEveryChannelWhereItWas) {
  std::string path = Data("reopen.img", 4000);
  WriteAux(path, {"RawDefinition: 10 10 3", "ChanDefinition-2: 16U 1000 2 200"});
  FILE* fp = RawOpenDescribed(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  FILE* again = RawReopen(fp);
  ASSERT_NE(again, nullptr) << ErrText();
  RawCloser closerAgain(again);
  EXPECT_NE(again, fp);
  // The second handle is writable although the first was opened with "r". Both are then open at
  // once, and each needs its own close.
  EXPECT_TRUE(fpTestFlag(again, FPF_WRITE));
  ChanInfo two = GetChanInfo(again, 2);
  EXPECT_EQ(two.start, 1000);
  EXPECT_EQ(two.swapped, 0);
  EXPECT_EQ(RawChanType(again, 2), 3);
  EXPECT_EQ(GetChanInfo(again, 3).start, 200);
  FILE* unknown = static_cast<FILE*>(fpAlloc("x", 4, nullptr));
  EXPECT_EQ(RawReopen(unknown), nullptr);
  EXPECT_EQ(imp_errno, 11);
  fpDealloc(unknown);
}

// One band is 50000 x 50000 = 2500000000 bytes, already past the largest signed 32-bit number, and
// channel 3 starts at twice that. The layout is only described, so the small data file is enough.
TEST_F(RawEngineTest, BandOffsetsBeyondTwoGigabytesAre64Bit) {
  std::string path = Data("huge.img");
  FILE* fp = DKOpen(path.c_str(), RAW_FORMAT, "r+b");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(RawDefine(fp, 50000, 50000, 3, 1, RAW_INTERLEAVE_BAND, 0), 0) << ErrText();
  EXPECT_EQ(GetChanInfo(fp, 2).start, int64_t{2500000000});
  EXPECT_EQ(GetChanInfo(fp, 3).start, int64_t{5000000000});
  RawSetAuxDefInfo(fp);
  // The record defined last is expected at the head of the list. The entries are read from memory
  // here, so no sync is needed after RawSetAuxDefInfo.
  RawFileInfo* r = RawList;
  ASSERT_EQ(r->handle, fp);
  const char* value = nullptr;
  // The entry list ends with a null pointer and may itself be null. The 18 is the length of the
  // key with its colon and blank, so value points at the text after them.
  for (int i = 0; r->entries && r->entries[i]; ++i)
    if (std::strncmp(r->entries[i], "ChanDefinition-3: ", 18) == 0) value = r->entries[i] + 18;
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "8U 5000000000 1 50000 Swapped");
  RawClose(fp);
  DKClose(fp);  // the engine did not open it
}

// ---- a driver of another format describing its pixel arrays ----

// Files "FAKERAW <pixels> <lines>\n" padded to 32 bytes, then two channels
// interleaved by pixel: a byte and a 16-bit sample stored most significant
// byte first.
const int kFakeFormat = 185;

// Opens the file with the low-level calls, reads the size from the header and hands the array
// layout to the engine. The order matters: RawDefine makes the record that the channel setters
// then change.
FILE* FakeOpen(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, kFakeFormat, std::strchr(mode, '+') ? "r+b" : "rb");
  if (!fp) return nullptr;
  // One byte more than is read, so the text stays terminated for sscanf even when all 32 bytes are
  // filled.
  char header[33] = {};
  DKRead(fp, header, 0, 32);
  int pixels = 0, lines = 0;
  if (std::sscanf(header, "FAKERAW %d %d", &pixels, &lines) != 2 ||
      RawDefine(fp, pixels, lines, 2, 1, RAW_INTERLEAVE_PIXEL, 32) != 0) {
    // RawDefine does not take over the handle, so on failure it is closed here.
    DKClose(fp);
    return nullptr;
  }
  // RawDefine knows one type for all channels, so its layout of two 8U samples is replaced: a
  // pixel takes 3 bytes, with the byte at 32 and the 16-bit sample at 33. The width is widened
  // before multiplying, so the line offset is computed in 64 bits.
  RawSetChanInfo(fp, 1, 32, 3, int64_t{pixels} * 3, 1, 1);
  RawSetChanInfo(fp, 2, 33, 3, int64_t{pixels} * 3, 3, 1);
  // Marks channel 2 as stored most significant byte first, so the bytes 1 and i read as 256 + i.
  RawSetChanByteSwap(fp, 2, 0);
  return fp;
}

// The engine lets go of its record first, while the handle is still valid, and only then is the
// file itself closed by the driver that opened it.
int FakeClose(FILE* fp) {
  RawClose(fp);
  return DKClose(fp);
}

// Compares the blank after the word too, so a longer word that merely begins the same way is not
// accepted.
int FakeTest(const GDBTestInfo* probe) {
  return probe->kind == GDB_PROBE_FILE && std::strncmp(probe->header, "FAKERAW ", 8) == 0;
}

TEST_F(RawEngineTest, AnotherDriverDescribesItsArraysToTheEngine) {
  // A null result means there is no new entry to fill, so the block is skipped. The driver
  // supplies just its test, open and close; sizes, types and samples are served by the engine's
  // functions directly.
  if (GDBInfo_s* info = GDBRegister(kFakeFormat)) {
    info->Test = FakeTest;
    info->Open = FakeOpen;
    info->Close = FakeClose;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "FAKR");
  }
  std::string bytes = "FAKERAW 4 2";
  bytes.resize(32, ' ');
  // Eight pixels for 4 x 2, each with 10 + i for channel 1 and then the bytes 1 and i for channel
  // 2.
  for (int i = 0; i < 8; ++i) {
    bytes += static_cast<char>(10 + i);
    bytes += static_cast<char>(1);
    bytes += static_cast<char>(i);
  }
  std::string path = dir_.file("fake.dat");
  WriteFile(path, bytes);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), kFakeFormat);
  GDBInfo_s* info = GDBGetFormatInfo(kFakeFormat);
  int32_t values[16] = {};
  const int list[2] = {1, 2};
  // Both channels are asked for at once, so the buffer holds them pixel by pixel: channel 1 at
  // even places and channel 2 at odd ones, 16 values in all.
  ASSERT_TRUE(IMPTrap([&] { info->IntChanIO(fp, 0, 0, 0, 4, 2, values, 4, 2, 2, list); }));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(values[2 * i], 10 + i);
    EXPECT_EQ(values[2 * i + 1], 256 + i);
  }
  EXPECT_EQ(GDBCloseHandle(fp), 0);
  EXPECT_EQ(fpValidate(fp), 0);
  // With the record gone the engine no longer knows the handle, so there is nothing left to
  // promote.
  EXPECT_EQ(RawPromote(fp), 0);
}

}  // namespace

}  // namespace rawengine_test
