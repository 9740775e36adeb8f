// Tests of the map driver's write interface: vector layers placed on named
// or free levels, polygon-table layers and their tables at close, and
// channels over new surface covers written row by row and read back after
// reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/mavro/gdaclut.h"
#include "base/gdbfrmts/mavro/gdadriver.h"
#include "base/gdbfrmts/mavro/gdaelem.h"
#include "base/gdbfrmts/mavro/gdaopen.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace gdawrite_test {

// A map is created empty, opened for writing through the driver, given layers, channels or a
// georeferencing, and closed. It is then opened again, through the general library or the map
// functions, to check what was stored. Driver calls take the path of the header file, while the
// map functions take the path without its ending, so the tests cut off the last four characters.
// Some results exist only after GDBClose, such as the tables behind polygon layers, so the order
// of write, close and reopen matters.
class GDAWrite : public ::testing::Test {
 protected:
  void SetUp() override { GDARegister(); }
  // A new empty map with a raster extent of 400 by 200 map units; the
  // header file's path.
  std::string NewMap(const char* name = "new") {
    const std::string base = dir_.file(name);
    EXPECT_EQ(gdaMapCreate(base.c_str()), 0) << LastGdaError();
    MapRecord* m = nullptr;
    EXPECT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
    GdaMapExtents e;
    // The group is read, changed and set again, so that fields other than the two extents keep
    // their values.
    gdaMapGetGroup(m, 1, &e);
    const int32_t box[4] = {0, 0, 400, 200};
    for (int i = 0; i < 4; ++i) e.rasterExtent[i] = e.vectorExtent[i] = box[i];
    gdaMapSetGroup(m, 1, &e);
    EXPECT_EQ(gdaMapClose(m), 0);
    return base + ".hdr";
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(GDAWrite, LayersGoToNamedOrFreeLevels) {
  const std::string hdr = NewMap();
  FILE* fp = GDAOpenWritable(hdr.c_str());
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  // A name of the form LEVELn, in any case, picks that level. Other names take the lowest free
  // one: roads gets 3 after 1 and 2, and rivers gets 4. Polygon layers have ids above 192, given
  // in the order of creation.
  struct Case {
    const char* name;
    const char* type;
    int id;
  } cases[] = {
      {"LEVEL1", "vector", 1},     {"level2", "Point", 2},  {"roads", "Point", 3},
      {"LEVEL7", "Vector", 7},     {"rivers", "VECTOR", 4},  // searched: remembered
      {"parcels", "Polygon", 193},                           // prefers level 4
      {"lots", "polygon", 194},
  };
  for (const Case& c : cases) {
    GDBLayer_t* layer = GDACreateLayer(fp, c.name, "ignored", c.type);
    ASSERT_NE(layer, nullptr) << c.name << ": " << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(layer->nSegment, c.id) << c.name;
  }
  GDAFileInfo* f = GDAFileOf(fp);
  ASSERT_NE(f, nullptr);
  // While the file is being written, a polygon layer's id does not tell its level: 193 is on level
  // 4 and 194 on level 1. Level 4 is free for a table although the vector layer rivers uses it,
  // since tables have slots of their own.
  EXPECT_EQ(static_cast<GDALayerInfo*>(f->layers[5]->pDriverData)->level, 4);
  EXPECT_EQ(static_cast<GDALayerInfo*>(f->layers[6]->pDriverData)->level, 1);
  EXPECT_STREQ(f->layers[3]->pszName, "LEVEL7");
  char name[9] = {};
  ASSERT_EQ(gdaLevelGetName(f->map, gdaLevelOwnName, 7, name, sizeof name), 0);
  EXPECT_STREQ(name, "LEVEL7");
  ASSERT_EQ(gdaLevelGetName(f->map, gdaLevelOwnName, 3, name, sizeof name), 0);
  EXPECT_STREQ(name, "ROADS") << "level names are kept in capitals";
  // A line on the new level 7, written through the library into the open
  // map, comes back as the layer's shape.
  IndexRecord style{};
  std::strcpy(style.name, "ROAD");
  ASSERT_EQ(gdaLineIndexPut(f->map, 1, &style), 0) << LastGdaError();
  ElementDesc d{f->map, 7, 1, 0, 0, 0, 0, 0, 0};
  // Coordinates come in x, y pairs. The second pair, 300 and 150, is what the layer's shape is
  // checked against after reopening.
  const int32_t points[] = {10, 20, 300, 150};
  ElementHandle e;
  ASSERT_EQ(gdaElemMakeLine(&d, 2, points, &e), 0) << LastGdaError();
  ASSERT_EQ(gdaElemWrite(&e), 0) << LastGdaError();
  gdaElemRelease(&e);
  // Closing creates the tables for the polygon layers, so the map is opened again to look for
  // their slots.
  GDBClose(fp);

  // Each polygon-table layer got its table at close, on its level.
  MapRecord* m = nullptr;
  const std::string base = hdr.substr(0, hdr.size() - 4);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  EXPECT_NE(gdaTableSlot(m, 1, 4), 0);
  EXPECT_NE(gdaTableSlot(m, 1, 1), 0);
  GDATableInfo info;
  ASSERT_EQ(gdaTableInfo(m, 1, 4, &info), 0) << LastGdaError();
  EXPECT_STREQ(info.name, "") << "a polygon-table layer starts without a name";
  EXPECT_GT(gdaSchemaFindField(info.schema, "POLY_AREA"), 0);
  EXPECT_GT(gdaSchemaFindField(info.schema, "TAGID"), 0);
  // Level 4 carries the vector layer's name, and the polygon layer parcels on the same level has
  // not replaced it.
  ASSERT_EQ(gdaLevelGetName(m, gdaLevelOwnName, 4, name, sizeof name), 0);
  EXPECT_STREQ(name, "RIVERS");
  gdaMapClose(m);
  FILE* again = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(again, nullptr) << (imp_errstring ? imp_errstring : "");
  // After reopening, a table's id is 192 plus its level, so parcels, created as 193, is now 196.
  EXPECT_NE(GDBGetLayer(again, 4 + 192), nullptr) << "the table reads back as a layer";
  GDBLayer_t* level7 = GDBGetLayer(again, 7);
  ASSERT_NE(level7, nullptr);
  EXPECT_STREQ(level7->pszName, "LEVEL7");
  // Passing -1 starts the search, and the first shape has id 0.
  const int id = GDBGetNext(level7, -1);
  ASSERT_EQ(id, 0);
  GDBShape* shape = GDBGetShape(level7, id);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 2);
  EXPECT_EQ(shape->pasVertices[1].x, 300);
  EXPECT_EQ(shape->pasVertices[1].y, 150);
  // The shape is freed through its layer, so this has to come before the file is closed.
  GDBShapeFree(level7, shape);
  GDBClose(again);
}

TEST_F(GDAWrite, AllLevelsTakenGivesNoLayer) {
  const std::string hdr = NewMap();
  FILE* fp = GDAOpenWritable(hdr.c_str());
  ASSERT_NE(fp, nullptr);
  // Naming the levels directly takes all 64 of them, which leaves none for a name that has to
  // search for a free one.
  for (int level = 1; level <= 64; ++level)
    ASSERT_NE(GDACreateLayer(fp, ("LEVEL" + std::to_string(level)).c_str(), "", "Vector"), nullptr) << level;
  EXPECT_EQ(GDACreateLayer(fp, "one more", "", "Vector"), nullptr);
  ASSERT_NE(imp_errstring, nullptr);
  EXPECT_NE(std::string(imp_errstring).find("All levels in use"), std::string::npos) << imp_errstring;
  // A polygon table still has its own 64 numbers.
  EXPECT_NE(GDACreateLayer(fp, "table", "", "Polygon"), nullptr);
  // A null file gives no layer instead of a crash.
  EXPECT_EQ(GDACreateLayer(nullptr, "x", "", "Vector"), nullptr);
  GDBClose(fp);
}

TEST_F(GDAWrite, ChannelsOverNewCoversReadBackAfterReopening) {
  const std::string hdr = NewMap();
  FILE* fp = GDAOpenWritable(hdr.c_str());
  ASSERT_NE(fp, nullptr);
  // The option text holds pairs of cover number and channel type: cover 5 with type 1 and cover 9
  // with type 4.
  GDAChanAdd(fp, 40, 20, 2, 2, "5 1 9 4");
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  ASSERT_EQ(channels, 2) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  EXPECT_EQ(GDBChanType(fp, 2), 4);
  GDAFileInfo* f = GDAFileOf(fp);
  ASSERT_EQ(f->covers.size(), 2u);
  EXPECT_EQ(f->covers[0].number, 5);
  EXPECT_EQ(f->covers[0].valueSize, 1);
  // The second channel has type 4, so its cover holds real values, in the size asked for.
  EXPECT_EQ(f->covers[1].number, 9);
  EXPECT_EQ(f->covers[1].isReal, 1);
  EXPECT_EQ(f->covers[1].pixels, 40);
  EXPECT_EQ(f->covers[1].lines, 20);
  // Every grid row goes to the cover line it shows: line L - L x row / rows.
  std::vector<uint8_t> bytes(static_cast<size_t>(pixels));
  std::vector<float> reals(static_cast<size_t>(pixels));
  for (int row = 0; row < lines; ++row) {
    // The values depend just on the cover line and column, so several grid rows that fall on one
    // cover line carry the same data. With 20 rows, row 7 gives 20 - 7 = 13.
    const int stored = static_cast<int>(20 - 20.0 * row / lines);
    for (int x = 0; x < pixels; ++x) {
      // x * 40 / pixels is an integer division that gives the cover column, 0 to 39. The largest
      // value is 20 + 39 = 59, which fits in a byte.
      bytes[static_cast<size_t>(x)] = static_cast<uint8_t>(stored + x * 40 / pixels);
      // Steps of a quarter show that fractions survive in the real channel.
      reals[static_cast<size_t>(x)] = static_cast<float>(stored + 0.25 * (x * 40 / pixels));
    }
    int one = 1, two = 2;
    GDBByteChanIO(fp, 1, 0, row, pixels, 1, bytes.data(), pixels, 1, 1, &one);
    GDBRealChanIO(fp, 1, 0, row, pixels, 1, reals.data(), pixels, 1, 1, &two);
  }
  GDBClose(fp);

  fp = GDBOpen(hdr.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  // On reopening, the grid takes its size from the covers, so one pixel is one cover cell and the
  // values can be compared directly.
  EXPECT_EQ(pixels, 40);
  EXPECT_EQ(lines, 20);
  ASSERT_EQ(channels, 2);
  EXPECT_EQ(GDBChanType(fp, 1), 1);
  EXPECT_EQ(GDBChanType(fp, 2), 4);
  std::vector<uint8_t> b(40);
  std::vector<float> r(40);
  for (int row : {0, 7, 19}) {
    int one = 1, two = 2;
    GDBByteChanIO(fp, 0, 0, row, 40, 1, b.data(), 40, 1, 1, &one);
    GDBRealChanIO(fp, 0, 0, row, 40, 1, r.data(), 40, 1, 1, &two);
    const int stored = 20 - row;
    for (int x : {0, 13, 39}) {
      EXPECT_EQ(b[static_cast<size_t>(x)], stored + x) << row << "," << x;
      EXPECT_NEAR(r[static_cast<size_t>(x)], stored + 0.25 * x, 1e-3) << row << "," << x;
    }
  }
  GDBClose(fp);

  // A cover number already taken adds no channel and says why.
  fp = GDAOpenWritable(hdr.c_str());
  ASSERT_NE(fp, nullptr);
  // Cover 9 exists from the first part, so the channel count stays at 2 and the message names the
  // cover.
  GDAChanAdd(fp, 40, 20, 1, 1, "9");
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 2);
  ASSERT_NE(imp_errstring, nullptr);
  EXPECT_NE(std::string(imp_errstring).find("surface cover 9"), std::string::npos) << imp_errstring;
  // A channel added to a map with covers leaves the old channels reading
  // their covers.
  GDAChanAdd(fp, 40, 20, 1, 1, "10");
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 3);
  int one = 1;
  GDBByteChanIO(fp, 0, 0, 7, 40, 1, b.data(), 40, 1, 1, &one);
  EXPECT_EQ(b[13], 13 + 13);
  GDBClose(fp);
}

// A georeferencing written through the driver: the projection group under
// the first datum entry of its earth model, the grid's extent in map units
// in both header boxes and the named view, read back on reopening; a map
// open for reading keeps its own.
TEST_F(GDAWrite, GeoreferencingIsStoredForTheReader) {
  // Angles are stored as degrees times 3600000, so 15 degrees becomes 54000000, and the scale
  // 0.9996 is stored times 1e9. The meridian of zone 33 is 33 * 6 - 183 = 15. The text read back
  // may differ from the one written: the negative zone returns as 33 with a row letter.
  struct Case {
    const char* geosys;
    double parms[9];
    const char* reads;
    GdaMapProjection group;
  } cases[] = {
      {"UTM -33 E012",
       {0, 0, 0, 0, 0, 0, 0, 0, 0.9996},
       "UTM    33 C D000",
       {1, 205, 0, 15 * 3600000, {999600000, 0}, 10000000, 0, 33}},
      {"LCC D-02",
       {0, 0, 33, 45, -96, 23, 500000, 0, 0},
       "LCC         D-02",
       {4, 3, 23 * 3600000, -96 * 3600000, {33 * 3600000, 45 * 3600000}, 0, 500000, 0}},
      {"METRE", {}, "METRE           ", {0, 205, 0, 0, {0, 0}, 0, 0, 0}},  // WGS 84 by default
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geosys);
    // The maps share one temporary directory, so each case needs a file name of its own.
    const std::string hdr = NewMap(("map" + std::to_string(++made)).c_str());
    const std::string base = hdr.substr(0, hdr.size() - 4);
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
    GdaMapUnits units;
    gdaMapGetGroup(m, 2, &units);
    units.sizeA = 100000;  // a hundred map units to the metre
    gdaMapSetGroup(m, 2, &units);
    ViewHandle view;
    // The view is written before the georeferencing, so that its rectangles can be checked against
    // the new extent.
    ASSERT_EQ(gdaViewNew(m, &view), 0);
    std::strcpy(view.name, "THE_VIEW");
    ASSERT_EQ(gdaViewWrite(&view), 0) << LastGdaError();
    ASSERT_EQ(gdaMapClose(m), 0);

    FILE* fp = GDAOpenWritable(hdr.c_str());
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ProjInfo_t p{};
    // The structure is given its defaults first. The system, parameters and corner are then filled
    // in on top of them.
    InitProjInfo(&p, 0);
    ASSERT_GE(DecodeGeosys(c.geosys, p.geosys), 0);
    std::copy(c.parms, c.parms + 9, p.parms);
    p.flags |= 1;
    // The corner is the upper left one, and the pixel height is negative because rows run
    // downwards while y grows upwards.
    p.ul_x = 500000, p.ul_y = 4000000, p.pixel_x = 10, p.pixel_y = -10;
    // The second argument gives the direction: 1 stores the structure in the file, and 0, as used
    // further down, reads it.
    GDBProjectionIO(fp, 1, &p);
    GDBClose(fp);

    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    GdaMapProjection g;
    gdaMapGetGroup(m, 4, &g);
    EXPECT_EQ(g.projection, c.group.projection);
    EXPECT_EQ(g.datum, c.group.datum);
    EXPECT_EQ(g.refLatitude, c.group.refLatitude);
    EXPECT_EQ(g.refLongitude, c.group.refLongitude);
    EXPECT_EQ(g.parameter[0], c.group.parameter[0]);
    EXPECT_EQ(g.parameter[1], c.group.parameter[1]);
    EXPECT_EQ(g.falseNorthing, c.group.falseNorthing);
    EXPECT_EQ(g.falseEasting, c.group.falseEasting);
    EXPECT_EQ(g.zone, c.group.zone);
    // The grid is 512 x 512 without covers: 5120 m each way, in hundredths.
    const int32_t box[4] = {50000000, 399488000, 50512000, 400000000};
    // The box is least x, least y, greatest x, greatest y at 100 units to the metre: 500000 m
    // gives 50000000, and 5120 m to the right gives 50512000. The top is 400000000 and the bottom
    // 512000 less.
    GdaMapExtents e;
    gdaMapGetGroup(m, 1, &e);
    ASSERT_EQ(gdaViewReadByName(m, "THE_VIEW", &view), 0) << LastGdaError();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(e.vectorExtent[i], box[i]) << i;
      EXPECT_EQ(e.rasterExtent[i], box[i]) << i;
      // The rectangles of the named view must all match the same box as the two header extents.
      for (const auto& rectangle : view.rectangles) EXPECT_EQ(rectangle[i], box[i]) << i;
    }
    gdaMapClose(m);

    fp = GDBOpen(hdr.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    ProjInfo_t back{};
    GDBProjectionIO(fp, 0, &back);
    EXPECT_STREQ(back.geosys, c.reads);
    EXPECT_DOUBLE_EQ(back.ul_x, 500000);
    EXPECT_DOUBLE_EQ(back.ul_y, 4000000);
    EXPECT_DOUBLE_EQ(back.pixel_x, 10);
    EXPECT_DOUBLE_EQ(back.pixel_y, -10);
    EXPECT_DOUBLE_EQ(back.parms[2], c.parms[2]);
    EXPECT_DOUBLE_EQ(back.parms[5], c.parms[5]);
    // Read-only, the map keeps what it has.
    ProjInfo_t other = back;
    std::strcpy(other.geosys, "METRE");
    other.ul_x = 0;
    GDBProjectionIO(fp, 1, &other);
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("could not be stored"), std::string::npos);
    GDBClose(fp);
    // The map is opened afresh after the refused write, so the check is on the file itself and not
    // on values held by the driver.
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    gdaMapGetGroup(m, 1, &e);
    EXPECT_EQ(e.rasterExtent[0], box[0]);
    gdaMapClose(m);
  }
}

}  // namespace gdawrite_test
