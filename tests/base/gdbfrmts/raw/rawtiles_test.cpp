// Function and tiled channels through their callbacks: the cache's slot
// count by image size, a sync that writes each modified tile once, and a
// write that starts inside a line reading the line first, and a window
// write that changes only the tiles under it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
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

// A window of exactly one tile is read straight from the file unless the
// cache holds the tile: a changed tile in the cache reads as changed, an
// absent tile as zeros whatever the window held.
TEST_F(RawTilesTest, AWindowOfOneWholeTileReadsTheCachedChangesOrTheFile) {
  FILE* fp = Open(300, 512);
  ASSERT_NE(fp, nullptr) << ErrText();
  RawCloser closer(fp);
  const FCNTileFunc numbered = [](FILE*, intptr_t, int column, int row, void* buffer) {
    ++gCounts.tileReads;
    if (row == 3) return 0;  // absent
    std::memset(buffer, column + 10 * row, 100 * 32);
    return 1;
  };
  std::vector<uint8_t> window(100 * 32, 0xEE);
  std::vector<uint8_t> changed(100 * 32, 11);
  changed[5] = 99;
  std::vector<uint8_t> absent(100 * 32, 0xEE);
  ASSERT_TRUE(IMPTrap([&] {
    FCNSetTileInfo(fp, 1, 1, 0, 100, 32, numbered, WriteTile, 0);
    RawUpdateTile(fp, 1, 1, 1)[5] = 99;
    FCNChanIO_Tiled(fp, 0, 1, 100, 32, 100, 32, window.data(), 100, 32, 1, 1);
    FCNChanIO_Tiled(fp, 0, 1, 200, 96, 100, 32, absent.data(), 100, 32, 1, 1);
  })) << ErrText();
  EXPECT_EQ(window, changed);
  EXPECT_EQ(absent, std::vector<uint8_t>(100 * 32, 0));
  std::vector<uint8_t> plain(100 * 32, 0);
  ASSERT_TRUE(IMPTrap([&] { FCNChanIO_Tiled(fp, 0, 1, 200, 64, 100, 32, plain.data(), 100, 32, 1, 1); }));
  EXPECT_EQ(plain, std::vector<uint8_t>(100 * 32, 22));
}

// Tiles kept in memory, numbered by column and row, for the span writes.
struct Stored {
  std::map<int, std::vector<uint8_t>> tiles;
  std::set<int> read, written;
  size_t tileBytes = 0;
};
Stored gStored;

int ReadStoredTile(FILE*, intptr_t, int column, int row, void* buffer) {
  const int key = column + 10 * row;
  gStored.read.insert(key);
  std::vector<uint8_t>& tile = gStored.tiles[key];
  if (tile.empty()) tile.assign(gStored.tileBytes, static_cast<uint8_t>(key));
  std::memcpy(buffer, tile.data(), tile.size());
  return 1;
}
int WriteStoredTile(FILE*, intptr_t, int column, int row, void* buffer) {
  const int key = column + 10 * row;
  gStored.written.insert(key);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  gStored.tiles[key].assign(bytes, bytes + gStored.tileBytes);
  return 1;
}

// A window write changes the tiles under the window only: the others of
// its tile rows are neither read nor written, and the pixels of a changed
// tile outside the window keep their values, in either byte order.
TEST_F(RawTilesTest, AWindowWriteTouchesOnlyTheTilesUnderIt) {
  struct Case {
    int type, swapped, x, width;
    std::set<int> tiles;
  } cases[] = {
      {1, 0, 120, 60, {1}},       // inside one tile
      {1, 1, 90, 20, {0, 1}},     // across two tiles
      {3, 1, 150, 150, {1, 2}},   // 16-bit, swapped, to the image's right edge
      {3, 0, 0, 300, {0, 1, 2}},  // whole lines
  };
  for (const Case& c : cases) {
    gStored = Stored{};
    FILE* fp = Open(300, 64);
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    const int p = c.type == 1 ? 1 : 2;
    gStored.tileBytes = size_t{100} * 32 * p;
    const int32_t value = p == 1 ? 0xA5 : 0x5AA5;
    // The bytes of the value as a tile holds them: most significant first
    // unless the channel is swapped.
    const uint8_t first = p == 2 && !c.swapped ? 0x5A : 0xA5, second = c.swapped ? 0x5A : 0xA5;
    std::vector<int32_t> window(static_cast<size_t>(c.width) * 4, value), back(window.size(), 0);
    const int one = 1;
    ASSERT_TRUE(IMPTrap([&] {
      FCNSetTileInfo(fp, 1, c.type, c.swapped, 100, 32, ReadStoredTile, WriteStoredTile, 0);
      RawIntChanIO(fp, 1, c.x, 10, c.width, 4, window.data(), c.width, 4, 1, &one);
      RawSyncTiles(fp, 1);
    })) << ErrText();
    EXPECT_EQ(gStored.written, c.tiles) << c.x << " " << c.width;
    for (int key : {0, 1, 2, 10, 11, 12})
      if (!c.tiles.count(key)) EXPECT_FALSE(gStored.read.count(key)) << "tile " << key << " was read";
    for (int key : c.tiles) {
      const std::vector<uint8_t>& tile = gStored.tiles[key];
      const int left = (key % 10) * 100;
      for (int line : {9, 10, 13, 14})
        for (int x : {c.x - 1, c.x, c.x + c.width - 1, c.x + c.width}) {
          if (x < left || x >= left + 100) continue;
          const bool inside = line >= 10 && line < 14 && x >= c.x && x < c.x + c.width;
          for (int b = 0; b < p; ++b) {
            const uint8_t expected = !inside ? static_cast<uint8_t>(key) : b == 0 ? first : second;
            EXPECT_EQ(tile[static_cast<size_t>(((line % 32) * 100 + x - left) * p + b)], expected)
                << "tile " << key << " line " << line << " x " << x << " byte " << b;
          }
        }
    }
    ASSERT_TRUE(IMPTrap([&] { RawIntChanIO(fp, 0, c.x, 10, c.width, 4, back.data(), c.width, 4, 1, &one); }))
        << ErrText();
    EXPECT_EQ(back, window) << "read back " << c.x << " " << c.width;
  }
}

}  // namespace

}  // namespace rawtiles_test
