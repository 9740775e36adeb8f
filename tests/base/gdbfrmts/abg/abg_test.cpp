// Arc/Info binary grids and grid stacks written here tile by tile and read through the data access layer: the
// channel type and no-data value of each value range, georeferencing against what GDAL reports, the probe, and a
// stack of three grids read one channel per plane.
#include "base/gdbfrmts/abg/abg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../../gdb/core/plugininstall.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/info/info.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "gridwriter.h"
#include "testsupport.h"

namespace abg_test {

namespace {

using abg_fixture::Be32;
using abg_fixture::Grid;
using abg_fixture::WriteGrid;

// Values from low to high over the grid's cells, one cell (index 6) left
// without data.
Grid Ramp(double low, double high) {
  // A default grid is 5 x 3, so n is 15 and the empty cell 6 lies in row 1, column 1, inside the
  // first 4 x 4 tile.
  Grid g;
  const int n = g.width * g.height;
  // The first and last cells come out exactly as low and high, so the statistics WriteGrid works
  // out span the range the caller named. For 0 to 254 the step is 254 / 14, and cell 1 holds 18.
  // Rounding keeps the values whole, since integer tiles would drop a fraction.
  for (int i = 0; i < n; ++i) g.values.push_back(std::round(low + (high - low) * i / (n - 1)));
  g.values[6] = NAN;
  return g;
}

// Reads one whole channel as floats, whatever its own type, so that byte, 16-bit and real grids
// can all be compared by the same code.
std::vector<float> ReadAll(FILE* fp, int channel = 1) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  std::vector<float> values(static_cast<size_t>(pixels) * static_cast<size_t>(lines));
  // Window and buffer have the same size, so each cell arrives unscaled in its own place, row by
  // row.
  GDBRealChanIO(fp, 0, 0, 0, pixels, lines, values.data(), pixels, lines, 1, &channel);
  return values;
}

// A missing list or key comes back as "(none)", because a std::string cannot be built from a null
// pointer and a failed comparison then prints something readable.
std::string Metadata(FILE* fp, const char* key) {
  // The last number is the channel: the stack test passes 2 there to reach its second grid.
  HeapList list(GDBMetaDataIO(fp, 0, 2, 1, nullptr));
  const char* value = list ? FetchAuxEntry(list.get(), key) : nullptr;
  // The text is copied into the returned string before the list goes out of scope.
  return value ? value : "(none)";
}

// What GDAL's own reader sees in the grid directory: its values row by row
// (no data as "N") and its geotransform.
std::string GdalView(const TempDir& dir, const std::string& folder) {
  // The output is two lines, and callers cut it at the first newline: the value test keeps what
  // stands before it, the georeferencing test what follows.
  return GdalPython(dir, "d = gdal.Open(r'''" + folder +
                             "''')\n"
                             "b = d.GetRasterBand(1)\n"
                             "nd = b.GetNoDataValue()\n"
                             "a = b.ReadAsArray()\n"
                             "print(' '.join('N' if v == nd else '%g' % v for v in a.flatten()))\n"
                             "print(' '.join('%g' % v for v in d.GetGeoTransform()))\n");
}

// Writes values the way GdalView prints them, with %g, single spaces and "N", but without the
// closing newline, which the caller adds. The test for no data is exact equality, which holds for
// whole numbers such as 256 or -30 that a float stores exactly.
std::string Joined(const std::vector<float>& values, float noData) {
  std::ostringstream out;
  for (size_t i = 0; i < values.size(); ++i) {
    char v[32];
    if (values[i] == noData)
      std::snprintf(v, sizeof v, "N");
    else
      std::snprintf(v, sizeof v, "%g", values[i]);
    out << (i ? " " : "") << v;
  }
  return out.str();
}

// Registers the grid and stack drivers together with the INFO one, since WriteStack lists a
// stack's members in an INFO table. Each test gets its own temporary folder, so names such as "g"
// can be used again from test to test.
class ABG : public ::testing::Test {
 protected:
  void SetUp() override {
    ABGRegister();
    STKRegister();
    INFRegister();
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(ABG, ValueRangeChoosesChannelTypeAndNoData) {
  // Each no-data value has to lie outside the range of the data. 0 to 254 leaves 255 free in a
  // byte, while 0 to 255 uses up every byte value and moves to 16 bits with 256. A negative low
  // needs a signed type and takes -6, one below -5. 70000 fits neither 16-bit type, so the channel
  // is real and takes -30, ten below -20.
  const struct Case {
    double low, high;
    int type;
    const char* noData;
  } cases[] = {
      {0, 254, GDB_CHAN_8U, "255"},
      {0, 255, GDB_CHAN_16U, "256"},
      {-5, 100, GDB_CHAN_16S, "-6"},
      {-20, 70000, GDB_CHAN_32R, "-30.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    // The high value names the folder (g254, g255, g100, g70000), so no case writes over another's
    // grid.
    const std::string folder = dir_.file("g" + std::to_string(static_cast<int>(c.high)));
    WriteGrid(folder, Ramp(c.low, c.high));
    FILE* fp = GDBOpen(folder.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(fp2type(fp), ABG_FORMAT);
    EXPECT_EQ(GDBChanType(fp, 1), c.type);
    EXPECT_EQ(Metadata(fp, "NO_DATA_VALUE"), c.noData);
    // Every cell as GDAL's reader gives it, across the edge tiles, the
    // empty cell carrying the grid's own no-data value.
    const std::string gdal = GdalView(dir_, folder);
    // Only GDAL's first line is compared, newline included. Both sides turn their own no-data
    // value into "N", so the two readers may use different numbers for it. %g keeps six
    // significant digits, enough for 70000.
    EXPECT_EQ(Joined(ReadAll(fp), static_cast<float>(std::atof(c.noData))) + "\n", gdal.substr(0, gdal.find('\n') + 1));
    GDBClose(fp);
  }
}

TEST_F(ABG, FloatGridsKeepTheirValues) {
  Grid g;
  // The values run from -3 to 18 in steps of 1.5, all exact in a float. By range alone they would
  // fit a 16-bit channel, so the real type checked below has to come from the grid's floating cell
  // type.
  for (int i = 0; i < g.width * g.height; ++i) g.values.push_back(i * 1.5 - 3);
  g.floating = true;
  WriteGrid(dir_.file("f"), g);
  FILE* fp = GDBOpen(dir_.file("f").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanType(fp, 1), GDB_CHAN_32R);
  const std::vector<float> values = ReadAll(fp);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], g.values[i]);
  GDBClose(fp);
}

TEST_F(ABG, GeoreferencingAsGdalReportsIt) {
  // Bounds with their lower-left corner at (-0.5, -0.5) are pixel
  // coordinates.
  Grid pixel = Ramp(0, 10);
  // With five columns and three rows of size 1 the bounds become -0.5 to 4.5 and -0.5 to 2.5,
  // which puts the cell centres on whole numbers.
  pixel.left = pixel.bottom = -0.5;
  WriteGrid(dir_.file("pixel"), pixel);
  Grid map = Ramp(0, 10);
  // The grid covers 500000 to 500150 across and 4000000 to 4000090 up, so its upper-left corner is
  // (500000, 4000090).
  map.left = 500000;
  map.bottom = 4000000;
  map.cell = 30;
  WriteGrid(dir_.file("map"), map);
  // This has to follow WriteGrid, which creates the folder the projection file goes into.
  WriteFile(dir_.file("map/prj.adf"),
            "Projection    UTM\nZone          11\nDatum         NAD83\nUnits         METERS\nSpheroid      "
            "GRS1980\nXshift        0.0000000000\nYshift        0.0000000000\nParameters\n");

  FILE* fp = GDBOpen(dir_.file("pixel").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  EXPECT_EQ(p.ul_x, 0);
  EXPECT_EQ(p.ul_y, 0);
  EXPECT_EQ(p.pixel_x, 1);
  EXPECT_EQ(p.pixel_y, 1);
  GDBClose(fp);

  fp = GDBOpen(dir_.file("map").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM") << p.geosys;
  EXPECT_NE(std::string(p.geosys).find("11"), std::string::npos) << p.geosys;
  const std::string gdal = GdalView(dir_, dir_.file("map"));
  char mine[200];
  // Follows the order of GDAL's geotransform: left edge, cell width, 0, top edge, 0, cell height.
  // Here that is "500000 30 0 4.00009e+06 0 -30"; the height is negative because rows run south,
  // unlike the +1 of the pixel grid above.
  std::snprintf(mine, sizeof mine, "%g %g 0 %g 0 %g\n", p.ul_x, p.pixel_x, p.ul_y, p.pixel_y);
  EXPECT_EQ(mine, gdal.substr(gdal.find('\n') + 1));
  // The projection is read, never written.
  EXPECT_EQ(ABGProjectionIO(fp, 1, &p), 0);
  GDBClose(fp);
}

TEST_F(ABG, ProbeAndAccess) {
  WriteGrid(dir_.file("g"), Ramp(0, 9));
  WriteFile(dir_.file("g/vat.adf"), std::string(32, '\0'));
  // The folder, its header and its statistics file all lead to the grid. The value table lies in
  // the same folder but must be left alone, so being inside a grid folder is not enough for a
  // match.
  const struct Case {
    std::string path;
    int mine;
  } cases[] = {
      {dir_.file("g"), 1},
      {dir_.file("g/hdr.adf"), 1},
      {dir_.file("g/vat.adf"), 0},
      {dir_.file("g/sta.adf"), 1},
  };
  for (const Case& c : cases) {
    GDBTestInfo* probe = GDBTestInfoMarshal(c.path.c_str(), nullptr);
    EXPECT_EQ(ABGTestOpen(probe), c.mine) << c.path;
    GDBTestInfoDestroy(probe);
  }
  // A grid without its tile index is no grid.
  WriteGrid(dir_.file("h"), Ramp(0, 9));
  // w001001x.adf is the index WriteGrid makes; the tile file and the header stay in place.
  std::remove(dir_.file("h/w001001x.adf").c_str());
  const std::string noIndex = dir_.file("h");
  GDBTestInfo* probe = GDBTestInfoMarshal(noIndex.c_str(), nullptr);
  EXPECT_EQ(ABGTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);

  // The grid itself is good, so the refusal comes from the update mode alone.
  EXPECT_EQ(ABGOpen(dir_.file("g").c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  // The folder exists but holds no grid files, which gives a different error from the refused
  // mode.
  mkdir(dir_.file("empty").c_str(), 0755);
  EXPECT_EQ(ABGOpen(dir_.file("empty").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
}

TEST_F(ABG, GdalFailuresComeBackAsWarnings) {
  WriteGrid(dir_.file("g"), Ramp(0, 9));
  // The first tile's bytes are cut short.
  const std::string tiles = ReadFile(dir_.file("g/w001001.adf"));
  // The file starts with a 100-byte head. The first tile follows as a 2-byte size, a 2-byte tile
  // prefix and 16 cells of 4 bytes, 68 bytes in all, and is the read named in the warning below.
  // Cutting at 120 leaves 20 of them, while header and index stay whole, so the grid still opens.
  WriteFile(dir_.file("g/w001001.adf"), tiles.substr(0, 120));
  FILE* fp = GDBOpen(dir_.file("g").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // The collector has to exist before the read, because the warning is raised while the tile is
  // fetched.
  Warnings warnings;
  ReadAll(fp);
  bool seen = false;
  for (const std::string& w : warnings.seen) seen = seen || w.find("Failure 1: Read of 68 bytes") != std::string::npos;
  EXPECT_TRUE(seen) << (warnings.seen.empty() ? "no warning" : warnings.seen[0]);
  GDBClose(fp);
}

TEST_F(ABG, ValueTableJoinsOnValue) {
  WriteGrid(dir_.file("g"), Ramp(0, 9));
  // Eight zero bytes hold no real table; the file only has to be there for the join to be
  // reported.
  WriteFile(dir_.file("g/vat.adf"), std::string(8, '\0'));
  FILE* fp = GDBOpen(dir_.file("g").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Metadata(fp, "Join1_ForeignKey"), "Value");
  EXPECT_EQ(Metadata(fp, "Join1_Status"), "activated");
  const std::string join = Metadata(fp, "JOIN1_Layer");
  EXPECT_NE(join.find("vat.adf"), std::string::npos) << join;
  // Relative to the grid itself, not naming the folder the grid lies in.
  EXPECT_EQ(join.find(dir_.path()), std::string::npos) << join;
  GDBClose(fp);
}

// Two bytes, high one first: 32 becomes 00 20.
std::string Be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// A stack folder "stack" whose INFO table lists the grids beside it, with
// the INFO folder naming the table.
void WriteStack(const TempDir& dir, const std::vector<std::string>& members) {
  mkdir(dir.file("stack").c_str(), 0755);
  mkdir(dir.file("info").c_str(), 0755);
  WriteFile(dir.file("info/arc.dir"), "");
  // The path is relative to the info folder, so "stack" and "info" must stay side by side. It is
  // padded with spaces to 80 bytes.
  std::string pointer = "../stack/stk.adf";
  pointer.resize(80, ' ');
  WriteFile(dir.file("info/arc0001.dat"), pointer);
  std::string items;
  // Positions count from 1: ID fills bytes 1 to 4 and GRID_NAME bytes 5 to 36. The records written
  // below must keep this 36-byte layout.
  const struct {
    const char* name;
    int width, position, type;
  } defs[] = {{"ID", 4, 1, 5}, {"GRID_NAME", 32, 5, 2}};
  for (const auto& d : defs) {
    // One item entry is 144 bytes: the name padded to 16, then width at 16, position at 20, the
    // width again at 26 and the type at 30. The rest stays zero.
    std::string item(144, '\0');
    std::string name = d.name;
    name.resize(16, ' ');
    item.replace(0, 16, name);
    item.replace(16, 2, Be16(d.width));
    item.replace(20, 2, Be16(d.position));
    item.replace(26, 2, Be16(d.width));
    item.replace(30, 2, Be16(d.type));
    items += item;
  }
  WriteFile(dir.file("info/arc0001.nit"), items);
  std::string records;
  for (size_t i = 0; i < members.size(); ++i) {
    // Blanks stand on both sides of the name, so a reader that does not trim them would look for a
    // folder that does not exist.
    std::string name = "  " + members[i];
    name.resize(32, ' ');
    records += Be32(static_cast<uint32_t>(i + 1)) + name;
  }
  WriteFile(dir.file("stack/stk.adf"), records);
}

TEST_F(ABG, StackOfThreeGridsReadsEachChannelIntoItsOwnPlane) {
  for (int k = 0; k < 3; ++k) {
    Grid g;
    // Cell i holds 10 + i, 20 + i or 30 + i, so a channel taken from the wrong grid shows at every
    // pixel. The highest value is 44, which keeps all three grids in bytes.
    for (int i = 0; i < g.width * g.height; ++i) g.values.push_back(10 * (k + 1) + i);
    WriteGrid(dir_.file("g" + std::to_string(k + 1)), g);
  }
  // Only the second grid has a value table, so the join looked up at the end can come from no
  // other member.
  WriteFile(dir_.file("g2/vat.adf"), std::string(8, '\0'));
  WriteStack(dir_, {"g1", "g2", "g3"});
  const std::string table = dir_.file("stack/stk.adf");
  GDBTestInfo* probe = GDBTestInfoMarshal(table.c_str(), nullptr);
  EXPECT_EQ(STKTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);

  FILE* fp = GDBOpen(dir_.file("stack").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(fp2type(fp), STK_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 5);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(channels, 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(GDBChanType(fp, c), GDB_CHAN_8U);
  // Channels 3 and 1 at once: pixel by pixel, the third grid's value then
  // the first's.
  const int list[] = {3, 1};
  // Two bytes for each of the 15 pixels, with pixel i at 2 * i and 2 * i + 1.
  std::vector<uint8_t> both(static_cast<size_t>(pixels * lines * 2));
  GDBByteChanIO(fp, 0, 0, 0, pixels, lines, both.data(), pixels, lines, 2, list);
  for (int i = 0; i < pixels * lines; ++i) {
    EXPECT_EQ(both[static_cast<size_t>(2 * i)], 30 + i) << i;
    EXPECT_EQ(both[static_cast<size_t>(2 * i + 1)], 10 + i) << i;
  }
  // 20 + 4; column 4 is the first one in the second tile across.
  EXPECT_EQ(ReadAll(fp, 2)[4], 24);
  EXPECT_EQ(Metadata(fp, "NO_DATA_VALUE"), "255");
  // A member's join reference, asked through the stack, names the member's
  // value table in full: it does not stand beside the stack.
  HeapList second(GDBMetaDataIO(fp, 0, 2, 2, nullptr));
  const char* join = second ? FetchAuxEntry(second.get(), "JOIN1_Layer") : nullptr;
  ASSERT_NE(join, nullptr);
  EXPECT_NE(std::string(join).find(dir_.file("g2/vat.adf")), std::string::npos) << join;
  GDBClose(fp);
}

TEST_F(ABG, StackWithAMissingGridDoesNotOpen) {
  Grid g = Ramp(0, 9);
  WriteGrid(dir_.file("g1"), g);
  WriteStack(dir_, {"g1", "gone"});
  // One good member is not enough: the whole stack is refused instead of opening with a single
  // channel.
  EXPECT_EQ(STKOpen(dir_.file("stack").c_str(), "r"), nullptr);
  EXPECT_NE(IMPErrno(), 0);
}

TEST_F(ABG, DriverListOpensGridsAndStacks) {
  IN_FRESH_PROCESS([&] {
    EXPECT_EQ(ALLRegister(), 0);
    for (int k = 1; k <= 3; ++k) WriteGrid(dir_.file("g" + std::to_string(k)), Ramp(0, 9));
    WriteStack(dir_, {"g1", "g2", "g3"});
    // Both kinds must be recognised from the folder and from a file inside it, now with the full
    // driver list competing for each path.
    const struct Case {
      std::string path;
      int format;
    } cases[] = {{dir_.file("g1"), ABG_FORMAT},
                 {dir_.file("g2/hdr.adf"), ABG_FORMAT},
                 {dir_.file("stack"), STK_FORMAT},
                 {dir_.file("stack/stk.adf"), STK_FORMAT}};
    for (const Case& c : cases) {
      FILE* fp = GDBOpen(c.path.c_str(), "r");
      ASSERT_NE(fp, nullptr) << c.path << ": " << (imp_errstring ? imp_errstring : "");
      EXPECT_EQ(fp2type(fp), c.format) << c.path;
      GDBClose(fp);
    }
  });
}

// The grid's ".aux" beside its folder, read by the image side-file
// plug-in, gives channel 1 its overview: a reduced read takes the
// overview's pixels, a full read the grid's, and closing the grid closes
// both.
TEST_F(ABG, OverviewsOfTheSideFileServeReducedReads) {
  IN_FRESH_PROCESS([&] {
    plugininstall::PlugInInstallation installation(ZYQ_TEST_EIILINK, {"eiilink"});
    EIIRegister();
    IDBRegister();
    Grid g;
    g.width = 64;
    g.height = 48;
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c) g.values.push_back(c < 32 ? 10 : 200);
    const std::string folder = dir_.file("grid");
    WriteGrid(folder, g);
    const std::string level = dir_.file("level2.zyq");
    FILE* overview = GDBCreate(GDB_FORMAT_NATIVE, level.c_str(), 32, 24, 1, 1, "BAND");
    ASSERT_NE(overview, nullptr) << (imp_errstring ? imp_errstring : "");
    const int one = 1;
    // 77 occurs nowhere in the grid, whose cells are 10 or 200, so a reduced read that sampled the
    // grid would be noticed.
    std::vector<uint8_t> pixels(32 * 24, 77);
    GDBByteChanIO(overview, 1, 0, 0, 32, 24, pixels.data(), 32, 24, 1, &one);
    // Closed here because the plug-in opens the same file again by its path.
    GDBClose(overview);
    // The name is built from the folder, giving "grid.aux", although the grid is opened below
    // through its hdr.adf. The tag has to be the first line, or SideOpen turns the file down.
    WriteFile(folder + ".aux", "EHFA_HEADER_TAG\n" + level + "\n");

    FILE* fp = GDBOpen((folder + "/hdr.adf").c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ASSERT_EQ(fp2type(fp), ABG_FORMAT);
    int count = 0;
    GDBOverview* listed = GDBGetOverviews(fp, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(listed[0].baseChannel, 1);
    EXPECT_EQ(listed[0].level, 2);
    // The list belongs to the caller, while the overview files in it stay open until the grid is
    // closed.
    std::free(listed);
    std::vector<uint8_t> reduced(32 * 24);
    // 64 x 48 cells into 32 x 24 pixels is a reduction by 2, exactly the overview's level.
    GDBByteChanIO(fp, 0, 0, 0, 64, 48, reduced.data(), 32, 24, 1, &one);
    EXPECT_EQ(reduced, pixels);
    std::vector<uint8_t> full(64 * 48);
    GDBByteChanIO(fp, 0, 0, 0, 64, 48, full.data(), 64, 48, 1, &one);
    EXPECT_EQ(full[0], 10);
    EXPECT_EQ(full[63], 200);
    GDBClose(fp);

    // A side file of another format is not taken.
    WriteFile(folder + ".aux", "not an image\n");
    fp = GDBOpen((folder + "/hdr.adf").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // count still holds 1 from the first grid, so the 0 shows that the call sets it even when
    // there is nothing to list.
    listed = GDBGetOverviews(fp, &count);
    EXPECT_EQ(count, 0);
    std::free(listed);
    GDBClose(fp);
  });
}

}  // namespace

}  // namespace abg_test
