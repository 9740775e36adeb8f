// VEMBL quadtree maps written here leaf by leaf: the leaf codes, both
// header forms and byte orders, tiles of deep maps, a misplaced leaf,
// overviews by the class of largest area, and the classes, description and
// colour table a study-area library gives a map.
#include "base/gdbfrmts/vembl/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "driverfixture.h"
#include "testsupport.h"

namespace quadtree_test {

namespace {

int BitLength(int v) {
  int n = 0;
  for (unsigned u = static_cast<unsigned>(v); u; u >>= 1) ++n;
  return n;
}

// Writes a leaf stream as the format codes it: blocks of 50 words, a code
// that does not fit in a block starting the next (which then opens with an
// explicit value), and the block index of where each later block starts.
struct Leaves {
  int width, depth;
  std::vector<uint32_t> words;
  std::vector<uint32_t> index;
  int used = 32;      // bits taken in the last word
  int blockBits = 0;  // bits taken in the current block
  uint64_t address = 0;
  int last = 0;
  Leaves(int maximum, int d) : width(BitLength(maximum)), depth(d) {}
  void Bits(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 32) words.push_back(0), used = 0;
      words.back() |= (v >> i & 1u) << (31 - used);
      ++used;
    }
    blockBits += n;
  }
  // Starts a new block when the code's bits do not fit; true when it did.
  bool Room(int n) {
    if (blockBits + n <= 1600) return false;
    while (words.size() % 50 != 0) words.push_back(0);
    used = 32, blockBits = 0;
    index.push_back(static_cast<uint32_t>(address));
    return true;
  }
  void Advance(int level) { address += uint64_t{1} << (2 * (15 - level)); }
  Leaves& Leaf(int value, int level) {  // 00: value and level
    Room(6 + width);
    Bits(0, 2), Bits(static_cast<uint32_t>(value), width), Bits(static_cast<uint32_t>(level), 4), Advance(level);
    last = value;
    return *this;
  }
  Leaves& Pixel(int value) {  // 01: a value at the depth
    Room(2 + width);
    Bits(1, 2), Bits(static_cast<uint32_t>(value), width), Advance(depth);
    last = value;
    return *this;
  }
  Leaves& Again(int level) {  // 10: the last value at a level
    if (Room(6)) return Leaf(last, level);
    Bits(2, 2), Bits(static_cast<uint32_t>(level), 4), Advance(level);
    return *this;
  }
  Leaves& AgainPixel() {  // 11: the last value at the depth
    if (Room(2)) return Pixel(last);
    Bits(3, 2), Advance(depth);
    return *this;
  }
  // Covers the addresses up to the end with the largest aligned leaves.
  Leaves& FillTo(uint64_t end, int value) {
    while (address < end) {
      int level = depth;
      while (level > 1 && address % (uint64_t{1} << (2 * (16 - level))) == 0 &&
             address + (uint64_t{1} << (2 * (16 - level))) <= end)
        --level;
      Leaf(value, level);
    }
    return *this;
  }
  Leaves& End() {
    Room(6);
    Bits(2, 2), Bits(0, 4);
    return *this;
  }
};

void Put16(std::string& s, uint16_t v, bool big) {
  if (big) v = static_cast<uint16_t>(v >> 8 | v << 8);
  s.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(std::string& s, uint32_t v, bool big) {
  if (big) v = v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
  s.append(reinterpret_cast<const char*>(&v), 4);
}

// A whole file: the header of its form, the blocks, the block index.
std::string MapFile(int maximum, const Leaves& leaves, bool big = false, bool old = false) {
  std::string s;
  const uint16_t layout = static_cast<uint16_t>((BitLength(maximum) + 1) << 8 | leaves.depth);
  if (old) {
    Put16(s, static_cast<uint16_t>(maximum), big);
  } else {
    s = "v05.000";
    Put32(s, static_cast<uint32_t>(maximum), big);
  }
  Put16(s, layout, big);
  Put32(s, static_cast<uint32_t>(leaves.index.size()), big);
  for (uint32_t w : leaves.words) Put32(s, w, big);
  for (uint32_t e : leaves.index) Put32(s, e, big);
  return s;
}

std::vector<uint8_t> Bytes(FILE* fp, int x, int y, int w, int h, int bw, int bh) {
  std::vector<uint8_t> out(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0xEE);
  const int one = 1;
  EXPECT_EQ(1, IMPTrap([&] { GDBByteChanIO(fp, 0, x, y, w, h, out.data(), bw, bh, 1, &one); })) << IMPErrString();
  return out;
}

class QuadtreeDriver : public DriverFileTest<QuadtreeRegister> {};

TEST_F(QuadtreeDriver, EveryLeafCodeInBothFormsAndByteOrders) {
  // A 4 x 4 map: the lower-left quadrant one leaf of 1, the lower-right
  // four pixels of 2, 2, 3, 3 by all four codes, the upper-left 1 and the
  // upper-right 0.
  Leaves l(3, 2);
  l.Leaf(1, 1).Pixel(2).AgainPixel().Leaf(3, 2).Again(2).Leaf(1, 1).Leaf(0, 1).End();
  const std::vector<uint8_t> want = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 3, 3, 1, 1, 2, 2};
  struct Form {
    const char* name;
    bool big, old;
  } forms[] = {
      {"little.map", false, false}, {"big.map", true, false}, {"old.MAP", false, true}, {"oldbig.map", true, true}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    FILE* fp = GDBOpen(Write(form.name, MapFile(3, l, form.big, form.old)).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(QUADTREE_FORMAT, fp2type(fp));
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(4, pixels);
    EXPECT_EQ(4, lines);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(1, GDBChanType(fp, 1));
    EXPECT_EQ(want, Bytes(fp, 0, 0, 4, 4, 4, 4));
    GDBClose(fp);
  }
  // The class range sets the channel type.
  for (auto [maximum, type] : {std::pair{300, 3}, std::pair{70000, 4}}) {
    Leaves w(maximum, 2);
    w.Leaf(maximum, 1).FillTo(uint64_t{1} << 30, 0).End();
    FILE* fp = GDBOpen(Write("wide.map", MapFile(maximum, w)).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(type, GDBChanType(fp, 1)) << maximum;
    GDBClose(fp);
  }
  // An update, or a header whose width does not fit its maximum, is refused.
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("little.map").c_str(), "r+"));
  std::string bad = MapFile(3, l);
  bad[12] = 5;
  EXPECT_EQ(nullptr, GDBOpen(Write("bad.map", bad).c_str(), "r"));
}

TEST_F(QuadtreeDriver, AQuarterLeafAndTheEndInOneTile) {
  // Maximum 3, value width 2, depth 10: one tile of 1024 x 1024.
  Leaves l(3, 10);
  l.Leaf(2, 1).Again(0);
  const std::string bytes = MapFile(3, l);
  EXPECT_EQ(0x030A, static_cast<uint8_t>(bytes[11]) | static_cast<uint8_t>(bytes[12]) << 8);
  FILE* fp = GDBOpen(Write("quarter.map", bytes).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  const std::vector<uint8_t> all = Bytes(fp, 0, 0, 1024, 1024, 1024, 1024);
  auto at = [&](int x, int y) { return all[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)]; };
  EXPECT_EQ(2, at(0, 1023));
  EXPECT_EQ(2, at(511, 512));
  EXPECT_EQ(0, at(512, 512));
  EXPECT_EQ(0, at(511, 511));
  EXPECT_EQ(0, at(1023, 0));
  GDBClose(fp);
}

TEST_F(QuadtreeDriver, DeepMapsAreReadTileByTileThroughTheBlockIndex) {
  // Depth 12: 16 x 16 tiles of 256. The lower quadrants are 1 and 2, the
  // upper left 3; the upper right starts with 1000 pixels of 1, coded over
  // two blocks, then 0.
  Leaves l(3, 12);
  l.Leaf(1, 1).Leaf(2, 1).Leaf(3, 1).Pixel(1);
  for (int k = 1; k < 1000; ++k) l.AgainPixel();
  l.FillTo(uint64_t{1} << 30, 0).End();
  ASSERT_EQ(1u, l.index.size());
  FILE* fp = GDBOpen(Write("deep.map", MapFile(3, l)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(4096, pixels);
  // Pixel k of the upper right is at (2048, 2048) plus its Morton place,
  // counted from the bottom.
  auto upperRight = [](int k, int* x, int* y) {
    VEMBLMortonDecode(k, x, y);
    *x += 2048, *y = 4095 - (2048 + *y);
  };
  struct Probe {
    int k, value;
  } run[] = {{999, 1}, {0, 1}, {1000, 0}, {998, 1}, {700, 1}};
  for (const Probe& p : run) {
    int x = 0, y = 0;
    upperRight(p.k, &x, &y);
    EXPECT_EQ(p.value, Bytes(fp, x, y, 1, 1, 1, 1)[0]) << p.k;
  }
  EXPECT_EQ(1, Bytes(fp, 0, 4095, 1, 1, 1, 1)[0]);
  EXPECT_EQ(2, Bytes(fp, 4095, 4095, 1, 1, 1, 1)[0]);
  EXPECT_EQ(3, Bytes(fp, 0, 0, 1, 1, 1, 1)[0]);
  EXPECT_EQ(0, Bytes(fp, 4095, 0, 1, 1, 1, 1)[0]);
  // Overviews of 2048, 1024, 512 and 256 pixels come from the quadtree.
  int count = 0;
  GDBOverview* overviews = GDBGetOverviews(fp, &count);
  std::vector<int> sides;
  for (int i = 0; i < count; ++i) {
    int ox = 0, oy = 0, oc = 0;
    GDBSizeInfo(overviews[i].file, &ox, &oy, &oc);
    sides.push_back(ox);
  }
  std::free(overviews);
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ((std::vector<int>{256, 512, 1024, 2048}), sides);
  GDBClose(fp);
}

TEST_F(QuadtreeDriver, AMisplacedLeafIsACorruptQuadtree) {
  // Depth 15: after a level-1 leaf and one pixel, a level-3 leaf cannot
  // start at address 4^14 + 1.
  Leaves l(3, 15);
  l.Leaf(1, 1).Pixel(2).Leaf(3, 3).End();
  FILE* fp = GDBOpen(Write("corrupt.map", MapFile(3, l)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  uint8_t value = 0;
  const int one = 1;
  // Pixel (0, 16384) from the bottom is where the pixel leaf lies.
  EXPECT_EQ(0, IMPTrap([&] { GDBByteChanIO(fp, 0, 0, 32767 - 16384, 1, 1, &value, 1, 1, 1, &one); }));
  EXPECT_EQ(11, IMPErrno());
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Corrupted Quadtree")) << IMPErrString();
  GDBClose(fp);
}

TEST_F(QuadtreeDriver, OverviewsTakeTheClassOfLargestArea) {
  // Depth 10: the lower-left quadrant 1; in the lower-right the first three
  // overview pixels come from the pixels 2, 0, 0, 0 (zeros are not
  // counted), 0, 0, 0, 3 (no single sample of a pixel's four gives both)
  // and 3, 3, 2, 2 (a tie goes to the first class to reach it).
  Leaves l(3, 10);
  l.Leaf(1, 1);
  for (int v : {2, 0, 0, 0, 0, 0, 0, 3, 3, 3, 2, 2}) l.Leaf(v, 10);
  l.FillTo(uint64_t{1} << 30, 0).End();
  FILE* fp = GDBOpen(Write("mode.map", MapFile(3, l)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // Levels 9 and 8 of depth 10.
  int count = 0;
  std::free(GDBGetOverviews(fp, &count));
  EXPECT_EQ(2, count);
  const std::vector<uint8_t> half = Bytes(fp, 0, 0, 1024, 1024, 512, 512);
  auto at = [&](int x, int y) { return half[static_cast<size_t>(y) * 512 + static_cast<size_t>(x)]; };
  EXPECT_EQ(1, at(0, 511));
  EXPECT_EQ(2, at(256, 511));
  EXPECT_EQ(3, at(257, 511));
  EXPECT_EQ(3, at(256, 510));
  EXPECT_EQ(0, at(257, 510));
  GDBClose(fp);
  // A depth of 9 has none.
  Leaves small(3, 9);
  small.Leaf(1, 1).FillTo(uint64_t{1} << 30, 0).End();
  fp = GDBOpen(Write("small.map", MapFile(3, small)).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  std::free(GDBGetOverviews(fp, &count));
  EXPECT_EQ(0, count);
  GDBClose(fp);
}

TEST_F(QuadtreeDriver, ClassesDescriptionAndColoursFromTheLibrary) {
  ASSERT_EQ(VDB_OK, VDBCreate(dir_.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir_.path().c_str(), "vembl", "o"));
  std::string legend(16, '\0');
  ASSERT_EQ(VDB_OK, VDBFillNew(5, legend.data(), legend.size()));
  ASSERT_EQ(VDB_OK, VDBSetOwner(20010));
  ASSERT_EQ(VDB_OK, VDBSetOwner(20009));
  struct Class {
    int32_t value;
    const char* description;
    const char* name;
    uint16_t colour;
  } classes[] = {{1, "Mixed forest", "Forest", 5}, {2, "", "Grassland", 255}};
  for (const Class& c : classes) {
    std::string r(48, '\0');
    std::memcpy(&r[0], &c.value, 4);
    std::memcpy(&r[4], c.description, std::strlen(c.description));
    std::memcpy(&r[35], c.name, std::min<size_t>(8, std::strlen(c.name)));
    std::memcpy(&r[44], &c.colour, 2);
    ASSERT_EQ(VDB_OK, VDBFillNew(6, r.data(), r.size()));
    ASSERT_EQ(VDB_OK, VDBConnect(20009));
  }
  std::string map(88, '\0');
  std::memcpy(&map[0], "cover", 5);
  std::memcpy(&map[9], "Land cover 1990", 15);
  std::memcpy(&map[50], "cover", 5);
  ASSERT_EQ(VDB_OK, VDBFillNew(4, map.data(), map.size()));
  ASSERT_EQ(VDB_OK, VDBConnect(20010));
  VDBClose();

  Leaves l(3, 2);
  l.Leaf(1, 1).FillTo(uint64_t{1} << 30, 2).End();
  const std::string path = Write("Cover.map", MapFile(3, l));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  StringList meta = GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 1, nullptr);
  EXPECT_STREQ("0", FetchAuxEntry(meta, "NO_DATA_VALUE"));
  EXPECT_STREQ("Forest", FetchAuxEntry(meta, "Class_1_Name"));
  EXPECT_STREQ("Mixed forest", FetchAuxEntry(meta, "Class_1_Desc"));
  EXPECT_STREQ("(RGB:0 200 0)", FetchAuxEntry(meta, "Class_1_Color"));
  EXPECT_STREQ("Grasslan", FetchAuxEntry(meta, "Class_2_Name"));
  EXPECT_EQ(nullptr, FetchAuxEntry(meta, "Class_2_Desc"));
  EXPECT_STREQ("(RGB:0 0 0)", FetchAuxEntry(meta, "Class_2_Color"));
  DestroyStringList(meta);
  char text[80] = {};
  ASSERT_EQ(1, GDBChanDescIO(fp, 0, 1, text));
  EXPECT_STREQ("Land cover 1990", text);

  // The colour table: white first, black last, the grey ramp between.
  EXPECT_EQ(1, GDBSegNext(fp, GDB_SEG_PCT, 0));
  char name[80] = {};
  EXPECT_EQ(1, GDBSegDescIO(fp, 0, GDB_SEG_PCT, 1, name));
  EXPECT_STREQ("VEMBL Quadtree PCT", name);
  EXPECT_EQ(0, GDBSegDescIO(fp, 0, GDB_SEG_PCT, 2, name));
  uint8_t table[768] = {};
  ASSERT_EQ(1, GDBPctIO(fp, 0, 1, table));
  EXPECT_EQ(255, table[0]);
  EXPECT_EQ(0, table[255]);
  EXPECT_EQ(215, table[256 + 254]);
  EXPECT_EQ(8 * 5, table[512 + 189]);
  GDBClose(fp);

  // Deleting the map takes its file and its record; the legend keeps its
  // classes.
  GDBDelete(QUADTREE_FORMAT, path.c_str());
  EXPECT_EQ(nullptr, std::fopen(path.c_str(), "r"));
  ASSERT_EQ(VDB_OK, VDBOpen(dir_.path().c_str(), "vembl", "o"));
  char key[9] = "cover";
  EXPECT_EQ(VDB_NOTFOUND, VDBKeyFind(4000, key));
  VDBClose();
}

// Where the colour file is looked for while a case runs: the one path set
// here, or nowhere.
std::string gPalette;
char* FindPalette(const char* subdirectory, const char* name) {
  return std::string(subdirectory) == "etc" && std::string(name) == "palet.map" && !gPalette.empty()
             ? strdup(gPalette.c_str())
             : nullptr;
}

TEST_F(QuadtreeDriver, APaletteFileReplacesTheColoursItGives) {
  Leaves l(3, 3);
  l.FillTo(uint64_t{1} << 30, 1).End();
  const std::string path = Write("plain.map", MapFile(3, l));
  const IMPFindFileFunc former = IMPOverrideFindFileFunc(FindPalette);
  // The table is read at each open: the colour file is looked for there.
  auto table = [&] {
    std::vector<uint8_t> t(768, 0xEE);
    FILE* fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(nullptr, fp) << IMPErrString();
    if (!fp) return t;
    EXPECT_EQ(1, GDBPctIO(fp, 0, 1, t.data()));
    GDBClose(fp);
    return t;
  };
  gPalette.clear();
  const std::vector<uint8_t> builtIn = table();
  std::string tenLines, longFile;
  for (int i = 0; i < 10; ++i) tenLines += MkName("%d %d %d\n", i, 100 + i, 200 + i);
  for (int i = 0; i < 300; ++i) longFile += MkName("%d %d %d extra\n", i % 256, 7, 9);
  const struct {
    const char* what;
    std::string text;
    int given;  // entries from the file, from 0
  } cases[] = {{"ten lines", tenLines, 10},
               {"a short line ends it", "1 2 3\n4 5 6\n7 8\n9 9 9\n", 2},
               {"no more than 256 entries", longFile, 256},
               {"empty", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gPalette = Write("palet.map", c.text);
    const std::vector<uint8_t> t = table();
    for (int i = 0; i < 256; ++i) {
      const auto entry = [&](const std::vector<uint8_t>& v) {
        return std::vector<int>{v[static_cast<size_t>(i)], v[static_cast<size_t>(256 + i)],
                                v[static_cast<size_t>(512 + i)]};
      };
      if (i >= c.given) {
        EXPECT_EQ(entry(builtIn), entry(t)) << i;
        continue;
      }
      int r = 0, g = 0, b = 0;
      size_t line = 0;
      for (int k = 0; k < i; ++k) line = c.text.find('\n', line) + 1;
      std::sscanf(c.text.c_str() + line, "%d %d %d", &r, &g, &b);
      EXPECT_EQ((std::vector<int>{r, g, b}), entry(t)) << i;
    }
  }
  gPalette.clear();
  IMPOverrideFindFileFunc(former);
}

}  // namespace

}  // namespace quadtree_test
