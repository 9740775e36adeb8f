// Shapefiles: triples that GDAL writes read with the vertices ogrinfo
// lists, triples we write read back by ogrinfo and shapelib's shpdump, the
// record layout checked byte by byte, and damaged files read without
// leaving their buffers.
#include "base/gdbfrmts/shp/shp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace shp_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

uint32_t BE(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
         static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}
uint32_t LE(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
void PutBE(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void PutLE(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// x, y, z of every vertex of the first feature of each file as GDAL reads
// it (measures dropped, z 0 without one), from one Python process that
// first runs `before`; one process keeps the tests cheap.
std::vector<std::vector<double>> GdalVertices(const TempDir& dir, const std::vector<std::string>& paths,
                                              const std::string& before = "") {
  std::string script =
      "from osgeo import gdal, ogr\ngdal.UseExceptions()\n" + before +
      "def walk(g, out):\n"
      "  if g.GetGeometryCount() > 0:\n"
      "    for i in range(g.GetGeometryCount()): walk(g.GetGeometryRef(i), out)\n"
      "  for i in range(g.GetPointCount()): out.extend([g.GetX(i), g.GetY(i), g.GetZ(i) if g.Is3D() else 0.0])\n"
      "for p in [";
  for (const std::string& p : paths) script += "'" + p + "',";
  script +=
      "]:\n"
      "  ds = ogr.Open(p)\n"
      "  out = []\n"
      "  f = ds.GetLayer(0).GetNextFeature()\n"
      "  walk(f.GetGeometryRef(), out)\n"
      "  print(' '.join(repr(x) for x in out))\n";
  WriteFile(dir.file("read.py"), script);
  int status = 0;
  const std::vector<std::string> lines =
      TextLines(CommandOutput("/usr/bin/python3 '" + dir.file("read.py") + "'", &status));
  EXPECT_EQ(status, 0);
  std::vector<std::vector<double>> all;
  for (const std::string& line : lines) {
    std::vector<double> v;
    for (size_t at = 0; at < line.size();) {
      char* end = nullptr;
      v.push_back(std::strtod(line.c_str() + at, &end));
      at = static_cast<size_t>(end - line.c_str());
      while (at < line.size() && line[at] == ' ') ++at;
    }
    all.push_back(v);
  }
  all.resize(paths.size());
  return all;
}

std::vector<double> Flat(const GDBShape* shape) {
  std::vector<double> v;
  for (int i = 0; shape && i < shape->nVertices; ++i) {
    v.push_back(shape->pasVertices[i].x);
    v.push_back(shape->pasVertices[i].y);
    v.push_back(shape->pasVertices[i].z);
  }
  return v;
}

std::vector<int> List(const int32_t* l) {
  std::vector<int> v;
  for (int i = 0; l && i <= l[0]; ++i) v.push_back(l[i]);
  return v;
}

class ShpDriver : public ::testing::Test {
 protected:
  void SetUp() override { SHPRegister(); }

  // A new triple of one shape per entry, written by us with "RingStart"
  // lists where given.
  struct Shape {
    std::vector<GDBVertex> vertices;
    std::vector<int> rings;  // the "RingStart" list, empty for none
  };
  std::string WriteTriple(const std::string& name, const char* option, const std::vector<Shape>& shapes,
                          const char* layerType = nullptr) {
    const std::string path = dir_.file(name);
    FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, option);
    EXPECT_NE(fp, nullptr) << ErrText();
    if (!fp) return path;
    GDBLayer_t* layer = GDBCreateLayer(fp, "t", "t", "");
    if (layerType) GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, 1, "LAYER_TYPE", layerType);
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    for (size_t k = 0; k < shapes.size(); ++k) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* shape = GDBShapeAlloc(layer);
      shape->nVertices = static_cast<int>(shapes[k].vertices.size());
      shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (shapes[k].vertices.size() + 1)));
      std::copy(shapes[k].vertices.begin(), shapes[k].vertices.end(), shape->pasVertices);
      std::free(shape->pasRecord[0].s);
      shape->pasRecord[0].s = strdup(("s" + std::to_string(k)).c_str());
      std::free(shape->pasRecord[1].l);
      shape->pasRecord[1].l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (shapes[k].rings.size() + 1)));
      shape->pasRecord[1].l[0] = static_cast<int32_t>(shapes[k].rings.size() ? shapes[k].rings.size() - 1 : 0);
      for (size_t i = 1; i < shapes[k].rings.size(); ++i) shape->pasRecord[1].l[i] = shapes[k].rings[i];
      GDBSetShape(layer, id, shape);
      GDBShapeFree(layer, shape);
    }
    GDBClose(fp);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

std::vector<GDBVertex> Square(int n, double z = 0) {
  std::vector<GDBVertex> v;
  for (int i = 0; i < n; ++i) v.push_back({static_cast<double>(i % 2), static_cast<double>(i / 2 % 2), z});
  return v;
}

TEST_F(ShpDriver, TriplesThatGdalWritesReadWithTheVerticesOgrinfoLists) {
  const char* hole = "[[0,0],[0,10],[10,10],[10,0],[0,0]],[[2,2],[4,2],[4,4],[2,2]],[[6,6],[8,6],[8,8],[6,6]]";
  const std::string polygon = std::string("{\"type\":\"Polygon\",\"coordinates\":[") + hole + "]}";
  struct Case {
    const char* name;
    std::string geometry;
    const char* option;
    int type;
    std::vector<int> rings;  // "RingStart", empty when the type has none
  } cases[] = {
      {"point", R"({"type":"Point","coordinates":[1.5,2]})", "", 1, {}},
      {"pointz", R"({"type":"Point","coordinates":[1.5,2,7]})", "", 11, {}},
      {"multipoint", R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})", "", 8, {}},
      {"line", R"({"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]})", "", 3, {0}},
      {"multiline", R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[5,5],[6,6],[7,5]]]})", "", 3, {1, 2}},
      {"polygon", polygon, "", 5, {2, 5, 9}},
      {"multipolygon",
       R"({"type":"MultiPolygon","coordinates":[[[[0,0],[0,1],[1,1],[0,0]]],[[[5,5],[5,6],[6,6],[5,5]]]]})",
       "",
       5,
       {1, 4}},
      {"pointm", R"({"type":"Point","coordinates":[1.5,2]})", "SHPT=POINTM", 21, {}},
      {"linem", R"({"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]})", "SHPT=ARCM", 23, {0}},
      {"polygonm", polygon, "SHPT=POLYGONM", 25, {2, 5, 9}},
      {"multipointm", R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})", "SHPT=MULTIPOINTM", 28, {}},
      {"multipatch",
       std::string("{\"type\":\"Polygon\",\"coordinates\":[[[0,0,1],[0,10,2],[10,10,3],[10,0,4],[0,0,1]]]}"),
       "SHPT=MULTIPATCH",
       31,
       {0}},
  };
  // Written by ogr2ogr's own function, in the process that reads them.
  std::string make;
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    const std::string json = dir_.file(std::string(c.name) + ".json");
    WriteFile(json, "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"geometry\":" + c.geometry +
                        ",\"properties\":{\"label\":\"" + c.name + "\",\"n\":7}}]}");
    paths.push_back(dir_.file(std::string(c.name) + ".shp"));
    make += "gdal.VectorTranslate('" + paths.back() + "', '" + json +
            "', format='ESRI Shapefile', layerCreationOptions=[" +
            (*c.option ? "'" + std::string(c.option) + "'" : std::string()) + "])\n";
  }
  const std::vector<std::vector<double>> listed = GdalVertices(dir_, paths, make);
  size_t k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string(c.name) + ".shp");
    EXPECT_EQ(LE(ReadFile(path), 32), static_cast<uint32_t>(c.type));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), SHP_FORMAT);
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    ASSERT_NE(layer, nullptr);
    GDBShape* shape = GDBGetShape(layer, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Flat(shape), listed[k++]);
    EXPECT_STREQ(shape->pasRecord[GDBGetFieldIndex(layer, "label")].s, c.name);
    EXPECT_EQ(shape->pasRecord[GDBGetFieldIndex(layer, "n")].i, 7);
    const int ring = GDBGetFieldIndex(layer, "RingStart");
    EXPECT_EQ(ring >= 0, !c.rings.empty());
    if (ring >= 0) EXPECT_EQ(List(shape->pasRecord[ring].l), c.rings);
    GDBShapeFree(layer, shape);
    GDBClose(fp);
  }
}

// The ".prj" files that ogr2ogr writes: EPSG:32611 is UTM zone 11 on WGS
// 84, and its default for a GeoJSON without a system, longitudes and
// latitudes, stands where the points can be such; a table of projected
// coordinates labelled so reads as the same file without the ".prj".
TEST_F(ShpDriver, TheProjectionFileIsReadAsTheSystemOfTheCoordinates) {
  const struct Case {
    const char* name;
    const char* option;  // of ogr2ogr
    const char* point;
    const char* geosys;  // its start; null: as without the ".prj"
  } cases[] = {
      {"utm", "-a_srs EPSG:32611", "500000,4000000", "UTM    11"},
      {"degrees", "", "-117,36", "LONG/LAT"},
      {"utm labelled in degrees", "", "500000,4000000", nullptr},
  };
  auto geosysOf = [&](const std::string& path) {
    ProjInfo_t projection;
    std::memset(&projection, 0, sizeof projection);
    FILE* fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr) << ErrText();
    if (!fp) return std::string();
    GDBGetProjectionInfo(GDBGetLayer(fp, 1), &projection);
    GDBClose(fp);
    return std::string(projection.geosys);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = dir_.file(std::string(c.name) + ".json");
    WriteFile(json, std::string(R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":)") +
                        R"({"type":"Point","coordinates":[)" + c.point + R"(]},"properties":{}}]})");
    const std::string path = dir_.file(std::string(c.name) + ".shp");
    int status = 0;
    CommandOutput(std::string("ogr2ogr -f 'ESRI Shapefile' ") + c.option + " '" + path + "' '" + json + "' 2>&1",
                  &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(access(dir_.file(std::string(c.name) + ".prj").c_str(), F_OK), 0);
    const std::string geosys = geosysOf(path);
    if (c.geosys) {
      EXPECT_EQ(geosys.rfind(c.geosys, 0), 0u) << geosys;
      // WGS 84 by its datum or by its ellipsoid.
      EXPECT_TRUE(geosys.find("D000") != std::string::npos || geosys.find("E012") != std::string::npos) << geosys;
      continue;
    }
    std::remove(dir_.file(std::string(c.name) + ".prj").c_str());
    EXPECT_EQ(geosys, geosysOf(path));
    EXPECT_EQ(geosys.find("LONG"), std::string::npos) << geosys;
  }
}

TEST_F(ShpDriver, AWrittenProjectionIsEsriTextThatGdalReadsAsTheSameSystem) {
  const std::string path = dir_.file("p.shp");
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(fp, "p", "p", "");
  ProjInfo_t projection;
  std::memset(&projection, 0, sizeof projection);
  Geosys2ProjInfo(&projection, "UTM    11 S D000", 0, 0, 1, 1);
  EXPECT_EQ(layer->psInfo->SetProjectionInfo(layer, &projection), 1);
  GDBClose(fp);
  const std::string prj = ReadFile(dir_.file("p.prj"));
  EXPECT_EQ(prj.rfind("PROJCS[", 0), 0u) << prj;
  WriteFile(dir_.file("same.py"),
            "from osgeo import osr\n"
            "a = osr.SpatialReference()\n"
            "a.SetFromUserInput(open('" +
                dir_.file("p.prj") +
                "').read())\n"
                "b = osr.SpatialReference()\n"
                "b.ImportFromEPSG(32611)\n"
                "print(a.IsSame(b, ['IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES', 'CRITERION=EQUIVALENT']))\n");
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir_.file("same.py") + "' 2>&1"), "1\n");
}

TEST_F(ShpDriver, WrittenRecordsHaveThePublishedLengthsAndOtherReadersAgree) {
  struct Case {
    const char* option;
    std::vector<Shape> shapes;
    int type;
    std::vector<uint32_t> lengths;  // content bytes per record
  } cases[] = {
      {"POINT", {{{{1, 2, 0}}, {}}}, 1, {20}},
      {"POINTZ", {{{{1, 2, 3}}, {}}}, 11, {36}},
      {"ARC", {{Square(4), {}}, {Square(10), {0, 5, 9}}}, 3, {44 + 4 + 64, 44 + 12 + 160}},
      {"ARCZ", {{Square(4, 2), {}}}, 13, {60 + 4 + 96}},
      {"MULTIPOINT", {{Square(3), {}}}, 8, {40 + 48}},
      {"POLYGON", {{Square(10), {0, 5, 9}}}, 5, {44 + 12 + 160}},
  };
  std::vector<std::string> paths;
  std::vector<std::vector<double>> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string path = WriteTriple(std::string("w") + c.option + ".shp", c.option, c.shapes);
    const std::string shp = ReadFile(path), shx = ReadFile(dir_.file(std::string("w") + c.option + ".shx"));
    ASSERT_GE(shx.size(), 100u + 8 * c.lengths.size());
    EXPECT_EQ(LE(shp, 32), static_cast<uint32_t>(c.type));
    EXPECT_EQ(BE(shp, 24) * 2, shp.size());
    EXPECT_EQ(BE(shx, 24) * 2, shx.size());
    EXPECT_EQ(shx.size(), 100 + 8 * c.lengths.size());
    size_t at = 100;
    for (size_t k = 0; k < c.lengths.size(); ++k) {
      EXPECT_EQ(BE(shx, 100 + 8 * k) * 2, at);
      EXPECT_EQ(BE(shx, 104 + 8 * k) * 2, c.lengths[k]);
      EXPECT_EQ(BE(shp, at), k + 1);
      EXPECT_EQ(BE(shp, at + 4) * 2, c.lengths[k]);
      at += 8 + c.lengths[k];
    }
    EXPECT_EQ(at, shp.size());
    // What shpdump and ogrinfo list is what was written.
    const std::string dump = CommandOutput("shpdump '" + path + "'");
    EXPECT_NE(dump.find("# of Shapes: " + std::to_string(c.lengths.size())), std::string::npos) << dump;
    EXPECT_NE(CommandOutput("dbfdump '" + dir_.file(std::string("w") + c.option + ".dbf") + "'").find("s0"),
              std::string::npos);
    // Polygons are left to shpdump: GDAL may turn their rings round.
    if (c.type == 5) continue;
    paths.push_back(path);
    expected.emplace_back();
    for (const GDBVertex& v : c.shapes[0].vertices) expected.back().insert(expected.back().end(), {v.x, v.y, v.z});
  }
  EXPECT_EQ(GdalVertices(dir_, paths), expected);
  const std::string shown = CommandOutput("ogrinfo -q -al '" + paths[2] + "'");
  EXPECT_NE(shown.find("NAME (String) = s1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("MULTILINESTRING ((0 0,1 0,0 1,1 1,0 0),(1 0,0 1,1 1,0 0),(1 0))"), std::string::npos) << shown;
}

TEST_F(ShpDriver, TheFirstShapeDecidesTheTypeOfAFileCreatedWithoutOne) {
  struct Case {
    const char* name;
    std::vector<GDBVertex> vertices;
    const char* layerType;
    int type;
  } cases[] = {
      {"one", {{1, 2, 0}}, nullptr, 8},
      {"pt", {{1, 2, 0}}, "POINTS", 1},
      {"flat", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}}, nullptr, 5},
      {"high", {{0, 0, 0}, {0, 1, 4}, {1, 1, 0}, {0, 0, 0}}, nullptr, 15},
      {"open", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, nullptr, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteTriple(std::string(c.name) + ".shp", "", {{c.vertices, {}}}, c.layerType);
    EXPECT_EQ(LE(ReadFile(path), 32), static_cast<uint32_t>(c.type));
  }
}

// A created layer sends each shape to the driver as it is set, and reads
// back what was set while it stays open: a shape with its vertices and
// values, a shape set without vertices with its values. The .shp holds
// one record per shape, the one without vertices written at the save.
TEST_F(ShpDriver, ACreatedLayerWritesEachShapeAsItIsSetAndReadsItBack) {
  const std::string path = dir_.file("through.shp");
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "ARC");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(fp, "t", "t", "");
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  const int name = GDBGetFieldIndex(layer, "NAME");
  const size_t line = 8 + 44 + 4 + 16 * 4, none = 8 + 44;
  for (const auto& [text, vertices] :
       std::vector<std::pair<const char*, std::vector<GDBVertex>>>{{"line", Square(4)}, {"no vertices", {}}}) {
    SCOPED_TRACE(text);
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->nVertices = static_cast<int>(vertices.size());
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * (vertices.size() + 1)));
    std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
    std::free(shape->pasRecord[name].s);
    shape->pasRecord[name].s = strdup(text);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
    const GDBShape* back = GDBGetShapeRef(layer, id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Flat(back).size(), 3 * vertices.size());
    EXPECT_STREQ(back->pasRecord[name].s, text);
  }
  GDBSync(fp);
  EXPECT_EQ(ReadFile(path).size(), 100 + line + none) << "one record per shape";
  EXPECT_STREQ(GDBGetShapeRef(layer, 0)->pasRecord[name].s, "line");
  GDBClose(fp);
}

// Fields added to a shapefile that already holds a shape, each read back
// at once, have in the table the width and decimals their format gives,
// as GDAL reads them.
TEST_F(ShpDriver, AnAddedFieldsFormatGivesItsWidthInTheTable) {
  const std::string path = dir_.file("widths.shp");
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(fp, "w", "w", "");
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  const int id = GDBCreateShape(layer, -1);
  const GDBVertex at{3, 4, 0};
  GDBSetVertices(layer, id, 1, &at);
  GDBSync(fp);
  const struct {
    const char* name;
    int type;
    const char* format;
    const char* read;
  } cases[] = {{"LABEL", GDB_FIELD_STRING, "%-40s", "LABEL 40 0"},
               {"VALUE", GDB_FIELD_DOUBLE, "%-12.3f", "VALUE 12 3"},
               {"COUNT", GDB_FIELD_INTEGER, "%6d", "COUNT 6 0"},
               {"PLAIN", GDB_FIELD_STRING, nullptr, "PLAIN 24 0"}};
  std::string expected = "NAME 24 0\n";
  for (const auto& c : cases) {
    ASSERT_GE(GDBAddField(layer, c.name, c.type, nullptr, c.format), 0) << c.name;
    ASSERT_NE(GDBGetShapeRef(layer, id), nullptr) << c.name;
    expected += std::string(c.read) + "\n";
  }
  GDBClose(fp);
  WriteFile(dir_.file("widths.py"),
            "from osgeo import ogr\n"
            "ds = ogr.Open('" +
                path +
                "')\n"
                "d = ds.GetLayer(0).GetLayerDefn()\n"
                "for i in range(d.GetFieldCount()):\n"
                "  f = d.GetFieldDefn(i)\n"
                "  print(f.GetName(), f.GetWidth(), f.GetPrecision())\n");
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir_.file("widths.py") + "' 2>&1"), expected);
}

// With whole shapes to read, shapefiles are offered wherever a vector
// layer is read or written, not only where any geometry will do.
TEST_F(ShpDriver, FileSelectorsForVectorLayersOfferShapefiles) {
  for (const int creation : {0, 1}) {
    SCOPED_TRACE(creation ? "written" : "read");
    char* mask = GDBListFileMask(GDB_SEG_VECTOR, creation, 0, nullptr, 0);
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(std::string(mask).find("*.shp"), std::string::npos) << mask;
    std::free(mask);
  }
}

// A file opened read-only is read ahead in blocks; every record, whether
// it lies inside one block, across two or is larger than a block, read in
// any order, has the vertices a writable open reads record by record.
TEST_F(ShpDriver, ReadAheadRecordsReadAsTheyAreReadOneByOne) {
  std::vector<Shape> shapes;
  for (int k = 0; k < 1200; ++k) {
    const int n = k == 600 ? 20000 : k % 97 == 0 ? 3000 : 3 + k % 40;
    Shape shape;
    for (int i = 0; i < n; ++i) shape.vertices.push_back({k * 1e5 + i, -k - i * 0.5, 0});
    shapes.push_back(shape);
  }
  const std::string path = WriteTriple("ahead.shp", "ARC", shapes);
  FILE* reader = GDBOpen(path.c_str(), "r");
  FILE* writer = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(reader, nullptr) << ErrText();
  ASSERT_NE(writer, nullptr) << ErrText();
  GDBLayer_t* ahead = GDBGetLayer(reader, 1);
  GDBLayer_t* single = GDBGetLayer(writer, 1);
  std::vector<int> order;
  for (int id = 0; id < 1200; ++id) order.push_back(id);
  for (int id = 1199; id >= 0; --id) order.push_back(id);
  for (int id = 0; id < 1200; ++id) order.push_back(id * 7 % 1200);
  for (const int id : order) {
    int n = 0, m = 0;
    const GDBVertex* a = GDBGetVerticesRef(ahead, id, &n);
    const std::vector<GDBVertex> got(a, a + (a ? n : 0));
    const GDBVertex* b = GDBGetVerticesRef(single, id, &m);
    ASSERT_EQ(n, m) << "shape " << id;
    ASSERT_EQ(n, static_cast<int>(shapes[static_cast<size_t>(id)].vertices.size())) << "shape " << id;
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(got[static_cast<size_t>(i)].x == b[i].x && got[static_cast<size_t>(i)].y == b[i].y)
          << "shape " << id << " vertex " << i;
  }
  GDBClose(writer);
  GDBClose(reader);
}

TEST_F(ShpDriver, RingStartsRewritesAndDeletionsReadBackAsWritten) {
  std::vector<Shape> shapes(8, Shape{Square(4), {}});
  shapes[4] = {Square(10), {0, 5, 9}};
  const std::string path = WriteTriple("r.shp", "ARC", shapes);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  GDBInfo_s* driver = layer->psInfo;
  const int ring = GDBGetFieldIndex(layer, "RingStart");
  // Shape 4's vertices, a write of shape 7, then shape 4's attributes.
  int count = 0;
  driver->GetVertices(layer, 4, &count);
  EXPECT_EQ(count, 10);
  GDBShape* seven = GDBGetShape(layer, 7);
  driver->SetShape(layer, 7, seven);
  GDBShapeFree(layer, seven);
  EXPECT_EQ(List(driver->GetRecord(layer, 4)[ring].l), (std::vector<int>{2, 5, 9}));
  // Shape 3 written twice: two more records, the second read.
  const int64_t before = static_cast<int64_t>(ReadFile(path).size());
  GDBShape* three = GDBGetShape(layer, 3);
  three->pasVertices[0].x = 40;
  driver->SetShape(layer, 3, three);
  three->pasVertices[0].x = 50;
  driver->SetShape(layer, 3, three);
  GDBShapeFree(layer, three);
  GDBSync(fp);
  EXPECT_EQ(static_cast<int64_t>(ReadFile(path).size()), before + 2 * (8 + 44 + 4 + 64));
  EXPECT_EQ(driver->GetVertices(layer, 3, &count)[0].x, 50);
  GDBClose(fp);

  // Deleting shape 0 of three, and a created shape never written.
  const std::string small = WriteTriple("d.shp", "POLYGON", {{Square(4), {}}, {Square(5), {}}, {Square(6), {}}});
  fp = GDBOpen(small.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  layer = GDBGetLayer(fp, 1);
  GDBDeleteShape(layer, 0);
  GDBCreateShape(layer, -1);
  GDBDeleteShape(layer, 3);
  GDBClose(fp);
  const std::string shp = ReadFile(small), shx = ReadFile(dir_.file("d.shx"));
  EXPECT_EQ(LE(shp, 32), 5u);
  EXPECT_EQ(shx.size(), 100u + 16);
  EXPECT_EQ(BE(shp, 100), 1u);
  EXPECT_EQ(BE(shp, 100 + 8 + BE(shp, 104) * 2), 2u);
  fp = GDBOpen(small.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  layer = GDBGetLayer(fp, 1);
  for (int id = 0; id < 2; ++id) {
    GDBShape* shape = GDBGetShape(layer, id);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->nVertices, 5 + id);
    EXPECT_STREQ(shape->pasRecord[0].s, ("s" + std::to_string(id + 1)).c_str());
    GDBShapeFree(layer, shape);
  }
  EXPECT_EQ(GDBGetShape(layer, 2), nullptr);
  GDBClose(fp);
  EXPECT_NE(CommandOutput("dbfdump '" + dir_.file("d.dbf") + "'").find("s2"), std::string::npos);
}

TEST_F(ShpDriver, NamesAndCreationErrors) {
  for (const char* name : {"UP.SHX", "Mixed.Shp"}) {
    SCOPED_TRACE(name);
    WriteTriple(name, "POINT", {{{{1, 2, 0}}, {}}});
    const bool upper = std::string(name) == "UP.SHX";
    const std::string base = dir_.file(upper ? "UP." : "Mixed.");
    for (const char* ext : {"shp", "shx", "dbf"}) {
      std::string e = ext;
      if (upper)
        for (char& ch : e) ch = static_cast<char>(std::toupper(ch));
      EXPECT_TRUE(!ReadFile(base + e).empty()) << base + e;
    }
  }
  EXPECT_EQ(GDBCreate(SHP_FORMAT, dir_.file("Mixed.shp").c_str(), 512, 512, 0, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 2);
  EXPECT_NE(ErrText().find("FILE"), std::string::npos) << ErrText();
  EXPECT_EQ(GDBCreate(SHP_FORMAT, dir_.file("new.shp").c_str(), 512, 512, 0, 1, "HEXAGON"), nullptr);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(ErrText().find("Illegal file creation option: HEXAGON."), std::string::npos) << ErrText();
  FILE* fp = GDBCreate(SHP_FORMAT, dir_.file("open.shp").c_str(), 512, 512, 0, 1, "UNKNOWN");
  EXPECT_NE(fp, nullptr) << ErrText();
  if (fp) GDBClose(fp);
}

// A folder called "shp" makes no file in it a shapefile: only the name's
// own extension and the header bytes do. A table that is a copy of the
// geometry file (the header bytes of a shapefile) is refused as a table
// and leaves the triple without attributes, instead of being opened as
// a shapefile whose table is itself again and again.
TEST_F(ShpDriver, OnlyTheFilesOwnExtensionMakesAShapefile) {
  const std::string folder = dir_.file("shp maps.shp");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = WriteTriple("shp maps.shp/roads.shp", "POINT", {{{{1, 2, 0}}, {}}});
  const std::string shp = ReadFile(path);
  const std::string base = folder + "/roads.";
  struct Case {
    const char* ext;
    int accepted;
  };
  const Case cases[] = {{"shp", 1}, {"SHX", 1}, {"Shp", 1}, {"dbf", 0}, {"shp.dbf", 0}, {"shpx", 0}, {"", 0}};
  const GDBInfo_s* record = GDBGetFormatInfo(SHP_FORMAT);
  ASSERT_NE(record, nullptr);
  for (const Case& c : cases) {
    const std::string name = *c.ext ? base + c.ext : folder + "/roads";
    if (name != path) WriteFile(name, shp);
    GDBTestInfo* probe = GDBTestInfoMarshal(name.c_str(), nullptr);
    EXPECT_EQ(record->Test(probe), c.accepted) << name;
    GDBTestInfoDestroy(probe);
  }

  WriteFile(base + "dbf", shp);
  EXPECT_NE(GDBTestOpen((base + "dbf").c_str()), SHP_FORMAT);
  FILE* table = GDBOpen((base + "dbf").c_str(), "r");
  EXPECT_EQ(table, nullptr);
  if (table) GDBClose(table);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->nFields, 0);
  int count = 0;
  const GDBVertex* v = layer->psInfo->GetVertices(layer, 0, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(v[0].x, 1);
  EXPECT_EQ(v[0].y, 2);
  GDBClose(fp);
}

TEST_F(ShpDriver, DamagedFilesReadAsNoVerticesOrFailToOpen) {
  const std::string path = WriteTriple("bad.shp", "ARC", {{Square(4), {}}, {Square(4), {}}, {Square(4), {}}});
  const std::string shp = ReadFile(path), shx = ReadFile(dir_.file("bad.shx"));
  const size_t second = BE(shx, 108) * 2 + 8;
  std::string broken = shp;
  PutLE(broken, 100 + 8 + 36, 1000000);    // parts past the content
  PutLE(broken, second + 40, 0x7fffffff);  // points past the content
  WriteFile(path, broken);
  std::string index = shx;
  PutBE(index, 116, static_cast<uint32_t>(shp.size()));  // an offset past the .shp
  // One more entry than the .shp holds.
  index += std::string(8, '\0');
  PutBE(index, 124, static_cast<uint32_t>(shp.size() / 2 + 4));
  PutBE(index, 128, 56);
  PutBE(index, 24, static_cast<uint32_t>(index.size() / 2));
  WriteFile(dir_.file("bad.shx"), index);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  for (int id = 0; id < 4; ++id) {
    int count = -1;
    layer->psInfo->GetVertices(layer, id, &count);
    EXPECT_EQ(count, 0) << id;
  }
  GDBClose(fp);

  PutBE(index, 24, static_cast<uint32_t>((100 + 8 * int64_t{268435456}) / 2));
  WriteFile(dir_.file("bad.shx"), index);
  EXPECT_EQ(GDBOpen(path.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("Invalid number of records: 268435456"), std::string::npos) << ErrText();
}

// ---- saves: whole on the disk, files rewritten in place of the old ----

bool HaveOgrinfo() {
  int status = 0;
  CommandOutput("command -v ogrinfo >/dev/null 2>&1", &status);
  return status == 0;
}

// Two triangles with a NAME and an N each ("n0" 10, "n1" 11) written to
// the layer.
void AddTwoShapes(GDBLayer_t* layer) {
  for (int k = 0; k < 2; ++k) {
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = GDBShapeAlloc(layer);
    const GDBVertex v[] = {{0.0 + k, 0, 0}, {0.0 + k, 1, 0}, {1.0 + k, 1, 0}, {0.0 + k, 0, 0}};
    shape->nVertices = 4;
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof v));
    std::memcpy(shape->pasVertices, v, sizeof v);
    std::free(shape->pasRecord[0].s);
    shape->pasRecord[0].s = strdup(("n" + std::to_string(k)).c_str());
    shape->pasRecord[1].i = 10 + k;
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
}

// A new polygon triple with the fields NAME and N and no shapes, closed.
void EmptyTriple(const std::string& path) {
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POLYGON");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBCreateLayer(fp, "t", "t", "");
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "N", GDB_FIELD_INTEGER, nullptr);
  GDBClose(fp);
}

// What ogrinfo lists of every feature, and what the files' headers say
// against their sizes; an independent reader of both.
void ExpectWholeOnDisk(const std::string& path, bool extra) {
  const std::string shown = CommandOutput("ogrinfo -q -al " + ShellWord(path) + " 2>&1");
  std::vector<std::string> lines = {"NAME (String) = n0", "N (Integer) = 10", "POLYGON ((0 0,0 1,1 1,0 0))",
                                    "NAME (String) = n1", "N (Integer) = 11", "POLYGON ((1 0,1 1,2 1,1 0))"};
  if (extra) lines.push_back("EXTRA (Integer) = 5");
  for (const std::string& line : lines) EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  size_t features = 0;
  for (size_t at = shown.find("OGRFeature("); at != std::string::npos; at = shown.find("OGRFeature(", at + 1))
    ++features;
  EXPECT_EQ(features, 2u) << shown;
  const std::string base = path.substr(0, path.size() - 3);
  const std::string shp = ReadFile(path), shx = ReadFile(base + "shx"), dbf = ReadFile(base + "dbf");
  ASSERT_GE(shp.size(), 100u);
  ASSERT_GE(shx.size(), 100u);
  ASSERT_GE(dbf.size(), 12u);
  EXPECT_EQ(BE(shp, 24) * 2, shp.size());
  EXPECT_EQ(BE(shx, 24) * 2, shx.size());
  EXPECT_EQ(shx.size(), 100u + 16);
  EXPECT_EQ(LE(dbf, 4), 2u);
  EXPECT_GE(dbf.size(), (static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8) +
                            2 * (static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8));
}

// A save is whole on the disk when it returns: another program reads
// every shape and value while the triple stays open, and so it does after
// the process that saved was killed at once, with nothing closed.
TEST_F(ShpDriver, ASavedTripleIsWholeOnTheDiskWhileOpenAndAfterAKill) {
  if (!HaveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  struct Case {
    const char* what;
    bool reopened;  // shapes added to a triple closed before
    bool extra;     // a field added after the shapes, before the save
    bool killed;    // the save made in a child process killed after it
  } cases[] = {
      {"created", false, false, false},
      {"reopened", true, false, false},
      {"reopened, a field added", true, true, false},
      {"killed after the save", false, false, true},
      {"reopened, a field added, killed", true, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.file("saved " + std::to_string(n++) + ".shp");
    if (c.reopened) EmptyTriple(path);
    // 0, or where the save went wrong.
    auto save = [&](FILE** kept) {
      FILE* fp = c.reopened ? GDBOpen(path.c_str(), "r+") : GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "");
      if (!fp) return 1;
      *kept = fp;
      GDBLayer_t* layer = c.reopened ? GDBGetLayer(fp, 1) : GDBCreateLayer(fp, "t", "t", "");
      if (!c.reopened) {
        GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
        GDBAddField(layer, "N", GDB_FIELD_INTEGER, nullptr);
      }
      AddTwoShapes(layer);
      if (c.extra) {
        GDBField five;
        five.i = 5;
        GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, &five);
      }
      return IMPTrapHere([&] { GDBSync(fp); }) ? 0 : 2;
    };
    if (!c.killed) {
      FILE* fp = nullptr;
      EXPECT_EQ(save(&fp), 0) << ErrText();
      ExpectWholeOnDisk(path, c.extra);
      if (fp) GDBClose(fp);
      ExpectWholeOnDisk(path, c.extra);
      continue;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FILE* fp = nullptr;
      const int failed = save(&fp);
      if (failed) _exit(failed);
      kill(getpid(), SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
    ExpectWholeOnDisk(path, c.extra);
  }
}

struct FileAccess {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

FileAccess AccessOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// Files a user shares with a group stay shared after an edit rewrote
// them (a shape deleted and a field added: the .shp and the .dbf are
// written anew), and another user's files stay theirs where we may give
// them back.
TEST_F(ShpDriver, RewrittenFilesKeepTheModeAndOwnerOfTheFilesTheyReplace) {
  const mode_t mask = umask(022);
  const std::string path = WriteTriple("shared.shp", "POLYGON", {{Square(4), {}}, {Square(5), {}}, {Square(6), {}}});
  const std::vector<std::string> names = {path, dir_.file("shared.shx"), dir_.file("shared.dbf")};
  const bool root = geteuid() == 0;
  for (const std::string& name : names) {
    ASSERT_EQ(chmod(name.c_str(), 0664), 0);
    if (root) ASSERT_EQ(chown(name.c_str(), 1234, 1235), 0);
  }
  const std::string before = ReadFile(path);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(GDBDeleteShape(layer, 0), 1);
  GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, nullptr);
  GDBClose(fp);
  umask(mask);
  EXPECT_LT(ReadFile(path).size(), before.size());
  for (const std::string& name : names) {
    const FileAccess after = AccessOf(name);
    EXPECT_EQ(after.mode, 0664u) << name;
    if (root) EXPECT_EQ(after.uid, 1234u) << name;
    if (root) EXPECT_EQ(after.gid, 1235u) << name;
  }
  EXPECT_TRUE(LeftReplacements(dir_.path()).empty());
  const std::string dump = CommandOutput("shpdump " + ShellWord(path));
  EXPECT_NE(dump.find("# of Shapes: 2"), std::string::npos) << dump;
}

// A save whose rewrite cannot be made (no room for the replacement
// beside the table, or the disk full halfway through it) leaves the three
// files as they were, byte for byte, and the caller learns the error and
// which file it struck; once the fault is gone the close writes it all.
TEST_F(ShpDriver, AFailedSaveLeavesTheTripleAsItWasAndNamesTheFile) {
  for (const WriteFault& c : kWriteFaults) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const std::string path = folder.file("t.shp");
    EmptyTriple(path);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBLayer_t* layer = GDBGetLayer(fp, 1);
    for (int i = 0; i < 20; ++i) AddTwoShapes(layer);
    GDBSync(fp);
    std::vector<std::string> before;
    for (const char* ext : {"shp", "shx", "dbf"}) before.push_back(ReadFile(folder.file(std::string("t.") + ext)));
    GDBField five;
    five.i = 5;
    GDBAddField(layer, "EXTRA", GDB_FIELD_INTEGER, &five);
    bool saved = true;
    WithWriteFault(c, folder.path(), before[2].size() + 40, [&] { saved = IMPTrapHere([&] { GDBSync(fp); }); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(imp_errno, c.error);
    EXPECT_NE(ErrText().find(folder.file("t.dbf")), std::string::npos) << ErrText();
    size_t k = 0;
    for (const char* ext : {"shp", "shx", "dbf"})
      EXPECT_EQ(ReadFile(folder.file(std::string("t.") + ext)), before[k++]) << ext;
    EXPECT_TRUE(LeftReplacements(folder.path()).empty());
    GDBClose(fp);
    const std::string shown = CommandOutput("ogrinfo -q -al " + ShellWord(path) + " 2>&1");
    EXPECT_NE(shown.find("OGRFeature(t):39"), std::string::npos) << shown;
    EXPECT_NE(shown.find("EXTRA (Integer) = 5"), std::string::npos) << shown;
  }
}

// A close that cannot rewrite the .shp without a deleted shape leaves it
// and its index as they were, and the table keeps the deleted shape's row
// (marked) instead of being packed alone: every other shape keeps its own
// attributes.
TEST_F(ShpDriver, ATripleWhoseGeometryCannotBeRewrittenKeepsItsRowsInStep) {
  if (!HaveOgrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const std::string path = WriteTriple("step.shp", "POLYGON", {{Square(4), {}}, {Square(5), {}}, {Square(6), {}}});
  const std::string shp = ReadFile(path), shx = ReadFile(dir_.file("step.shx"));
  const int64_t table = static_cast<int64_t>(ReadFile(dir_.file("step.dbf")).size());
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(GDBDeleteShape(GDBGetLayer(fp, 1), 0), 1);
  // Room for the packed table, none for the new .shp.
  ASSERT_LT(table + 20, static_cast<int64_t>(shp.size()) - 136);
  WithFileSizeLimit(static_cast<rlim_t>(table + 20), [&] { GDBClose(fp); });
  EXPECT_EQ(ReadFile(path), shp);
  EXPECT_EQ(ReadFile(dir_.file("step.shx")), shx);
  EXPECT_TRUE(LeftReplacements(dir_.path()).empty());
  const std::string shown = CommandOutput("ogrinfo -q -al " + ShellWord(path) + " 2>&1");
  for (const char* line : {"NAME (String) = s1", "POLYGON ((0 0,1 0,0 1,1 1,0 0))", "NAME (String) = s2",
                           "POLYGON ((0 0,1 0,0 1,1 1,0 0,1 0))"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

}  // namespace

}  // namespace shp_test
