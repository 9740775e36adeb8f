// Function and tiled channels through their callbacks: the cache's slot
// count by image size, a sync that writes each modified tile once, and a
// write that starts inside a line reading the line first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/imperror.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawtiles_test {

using namespace rawtest;

namespace {

struct Counts {
  int tileReads = 0, tileWrites = 0, lineReads = 0, lineWrites = 0;
};
Counts gCounts;

int ReadTile(FILE*, intptr_t, int, int, void* buffer) {
  ++gCounts.tileReads;
  std::memset(buffer, 0, 100 * 32);
  return 1;
}
int WriteTile(FILE*, intptr_t, int, int, void*) {
  ++gCounts.tileWrites;
  return 1;
}
int ReadLine(FILE*, intptr_t, int line, int pixels, void* buffer) {
  ++gCounts.lineReads;
  std::memset(buffer, line, static_cast<size_t>(pixels));
  return 1;
}
int WriteLine(FILE*, intptr_t, int, int, void*) {
  ++gCounts.lineWrites;
  return 1;
}

class RawTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RawRegister();
    gCounts = Counts{};
  }
  FILE* Open(int width, int height) {
    const std::string path = dir.file("cb" + std::to_string(height) + ".img");
    WriteFile(path, "x");
    return RawOpen(path.c_str(), "r+", width, height, 1, 1, RAW_INTERLEAVE_BAND, 0);
  }
  TempDir dir;
};

TEST_F(RawTilesTest, SlotsHoldEveryTileOfASmallImageElseOneRow) {
  struct Case {
    int height, slots;
  } cases[] = {{64, 6}, {512, 3}};  // 3 x 2 tiles, 3 x 16 tiles
  for (const Case& c : cases) {
    FILE* fp = Open(300, c.height);
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    int slots = 0;
    ASSERT_TRUE(IMPTrap([&] { slots = FCNSetTileInfo(fp, 1, 1, 0, 100, 32, ReadTile, WriteTile, 0); })) << ErrText();
    EXPECT_EQ(slots, c.slots) << c.height;
  }
}

TEST_F(RawTilesTest, SyncWritesEachModifiedTileOnce) {
  FILE* fp = Open(300, 64);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  ASSERT_TRUE(IMPTrap([&] {
    FCNSetTileInfo(fp, 1, 1, 0, 100, 32, ReadTile, WriteTile, 0);
    RawUpdateTile(fp, 1, 0, 0)[0] = 1;
    RawUpdateTile(fp, 1, 0, 0)[1] = 2;
    RawUpdateTile(fp, 1, 2, 1)[0] = 3;
    RawGetTile(fp, 1, 1, 0);
    RawSyncTiles(fp, 1);
  })) << ErrText();
  EXPECT_EQ(gCounts.tileWrites, 2);
  ASSERT_TRUE(IMPTrap([&] { RawSyncTiles(fp, 1); }));
  EXPECT_EQ(gCounts.tileWrites, 2) << "a second sync writes nothing";
}

TEST_F(RawTilesTest, AWriteInsideALineReadsTheLineFirst) {
  FILE* fp = Open(20, 10);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  ASSERT_TRUE(IMPTrap([&] { FCNSetChanInfo(fp, 1, 1, 0, ReadLine, WriteLine, 0); })) << ErrText();
  std::vector<uint8_t> rows(19 * 10, 9);
  const int one = 1;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp, 1, 1, 0, 19, 10, rows.data(), 19, 10, 1, &one); })) << ErrText();
  EXPECT_EQ(gCounts.lineReads, 10);
  EXPECT_EQ(gCounts.lineWrites, 10);
}

// Stored levels of native files carry a swapped flag on their byte
// channels; reading a window of one tile must still read that tile only.
TEST_F(RawTilesTest, AWindowOfOneTileReadsOnlyThatTileInEitherByteOrder) {
  for (int swapped : {0, 1}) {
    gCounts = Counts{};
    FILE* fp = Open(300, 512);
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    const FCNTileFunc numbered = [](FILE*, intptr_t, int column, int row, void* buffer) {
      ++gCounts.tileReads;
      std::memset(buffer, column + 10 * row, 100 * 32);
      return 1;
    };
    std::vector<uint8_t> window(100 * 32, 0);
    ASSERT_TRUE(IMPTrap([&] {
      FCNSetTileInfo(fp, 1, 1, swapped, 100, 32, numbered, nullptr, 0);
      FCNChanIO_Tiled(fp, 0, 1, 100, 32, 100, 32, window.data(), 100, 32, 1, 1);
    })) << ErrText();
    EXPECT_EQ(gCounts.tileReads, 1) << "swapped " << swapped;
    EXPECT_EQ(window, std::vector<uint8_t>(100 * 32, 11)) << "swapped " << swapped;
  }
}

}  // namespace

}  // namespace rawtiles_test
