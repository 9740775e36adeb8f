/*
 * Checks the shape blob decoder against geometry that ogr2ogr has written, and the mapping from
 * shape types to kinds and layer type texts. A WKT text goes through a CSV file into a shapefile,
 * whose bytes after the headers are handed to the decoder. Both output vectors are shared by the
 * decoding calls, so each call has to replace what the last one left.
 */
#include "gdbfrmtsdyn/common/dbspatial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport.h"

namespace dbspatial_test {

// The first record's content of a shapefile that ogr2ogr writes from one
// geometry: the layout of a shape blob.
std::vector<uint8_t> ShapeBlobFromOgr(const TempDir& dir, const std::string& name, const std::string& wkt) {
  // The WKT is quoted because its commas would otherwise split it into several CSV columns.
  WriteFile(dir.file(name + ".csv"), "id,WKT\n1,\"" + wkt + "\"\n");
  const std::string command = "ogr2ogr -q -f 'ESRI Shapefile' " + ShellWord(dir.file(name + ".shp")) + " " +
                              ShellWord(dir.file(name + ".csv")) +
                              " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO";
  if (std::system(command.c_str()) != 0) return {};
  const std::string shp = ReadFile(dir.file(name + ".shp"));
  // The first record's content starts at 108: a 100-byte file header, then an 8-byte record
  // header. With one geometry in the file, it runs to the end.
  if (shp.size() < 108) return {};
  return std::vector<uint8_t>(shp.begin() + 108, shp.end());
}

TEST(DBSpatial, ShapeBlobsAsAShapefileWriterLaysThemOut) {
  if (std::system("command -v ogr2ogr > /dev/null") != 0) GTEST_SKIP() << "ogr2ogr is not installed";
  TempDir dir;
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> rings;
  const std::vector<uint8_t> three =
      ShapeBlobFromOgr(dir, "three", "MULTILINESTRING ((0 0,1 0,2 0,3 0,4 0),(0 1,1 1,2 1,3 1),(0 2,1 2,2 2))");
  ASSERT_FALSE(three.empty());
  ASSERT_TRUE(DBDecodeShapeBlob(DB_KIND_LINES, three.data(), three.size(), &vertices, &rings));
  ASSERT_EQ(vertices.size(), 12u);
  EXPECT_DOUBLE_EQ(vertices[5].x, 0.0);
  EXPECT_DOUBLE_EQ(vertices[5].y, 1.0);
  EXPECT_DOUBLE_EQ(vertices[11].x, 2.0);
  // The first entry counts the further parts and the rest are their first vertices: parts of 5, 4
  // and 3 points give 2, then 5 and 5 + 4 = 9. A single part gives just 0.
  EXPECT_EQ(rings, (std::vector<int32_t>{2, 5, 9}));
  const std::vector<uint8_t> one =
      ShapeBlobFromOgr(dir, "one", "LINESTRING (0 0,1 0,2 0,3 0,4 0,5 0,6 0,7 0,8 0,9 0,10 0,11 0)");
  ASSERT_TRUE(DBDecodeShapeBlob(DB_KIND_POLYGONS, one.data(), one.size(), &vertices, &rings));
  EXPECT_EQ(vertices.size(), 12u);
  EXPECT_EQ(rings, std::vector<int32_t>{0});
  // A layer without kind reads no vertices.
  EXPECT_FALSE(DBDecodeShapeBlob(DBKindOfShapeType(2), three.data(), three.size(), &vertices, &rings));
  EXPECT_TRUE(vertices.empty());
  // A blob cut short gives no more than it holds.
  EXPECT_TRUE(DBDecodeShapeBlob(DB_KIND_LINES, three.data(), 100, &vertices, &rings));
  // The points start at 44 + 3 * 4 = 56, so 100 bytes hold (100 - 56) / 16 = 2 whole vertices.
  EXPECT_EQ(vertices.size(), 2u);
  const std::vector<uint8_t> point = ShapeBlobFromOgr(dir, "point", "POINT (3.5 -4.25)");
  ASSERT_TRUE(DBDecodeShapeBlob(DB_KIND_POINTS, point.data(), point.size(), &vertices, &rings));
  ASSERT_EQ(vertices.size(), 1u);
  EXPECT_DOUBLE_EQ(vertices[0].x, 3.5);
  EXPECT_DOUBLE_EQ(vertices[0].y, -4.25);
}

TEST(DBSpatial, ReservedNamesAndLayerTypes) {
  EXPECT_TRUE(DBIsReservedTableName("roads_Shape_Index"));
  EXPECT_TRUE(DBIsReservedTableName("GDB_Items"));
  EXPECT_FALSE(DBIsReservedTableName("gdb_items"));
  EXPECT_FALSE(DBIsReservedTableName("roads"));
  struct Case {
    bool geometry;
    int shapeType;
    const char* value;
  } cases[] = {
      {true, 1, "POINTS"}, {true, 3, "ARCS"}, {true, 4, "WHOLE_POLYGNS"}, {true, 2, nullptr}, {false, 0, "TABLE"}};
  for (const Case& c : cases) {
    const char* value = DBLayerTypeValue(c.geometry, DBKindOfShapeType(c.shapeType));
    if (c.value)
      EXPECT_STREQ(value, c.value) << c.shapeType;
    else
      EXPECT_EQ(value, nullptr) << c.shapeType;
  }
}

}  // namespace dbspatial_test
