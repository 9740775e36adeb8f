// Test layers of random shapes (empty, points, lines with rings, kept
// inside, the same for the same arguments) and rasters of numbered square
// cells with their tag layer.
#include "base/raster/rastercreation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace rastercreation_test {

namespace {

// A 40 x 20 raster of 10 x -10 metre pixels, upper left at (1000, 2000).
FILE* Frame(const TempDir& dir, const char* name) {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), 40, 20, 1, 0, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 1000, 2000, 10, -10, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  return fp;
}

struct Shape {
  std::vector<GDBVertex> vertices;
  int rings;
};

std::vector<Shape> Shapes(GDBLayer_t* layer) {
  std::vector<Shape> out;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    GDBShape* shape = GDBGetShape(layer, id);
    out.push_back(Shape{std::vector<GDBVertex>(v, v + n), GDBGetRingCount(layer, shape, nullptr)});
    GDBShapeFree(layer, shape);
  }
  return out;
}

bool Same(const std::vector<Shape>& a, const std::vector<Shape>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].rings != b[k].rings || a[k].vertices.size() != b[k].vertices.size()) return false;
    for (size_t j = 0; j < a[k].vertices.size(); ++j)
      if (a[k].vertices[j].x != b[k].vertices[j].x || a[k].vertices[j].y != b[k].vertices[j].y ||
          a[k].vertices[j].z != b[k].vertices[j].z)
        return false;
  }
  return true;
}

}  // namespace

TEST(TestLayersTest, RandomShapesInsideTheRaster) {
  struct Case {
    const char* what;
    int n, v, k, inside;
  } cases[] = {
      {"none", 0, 5, 1, 1},
      {"points", 30, 1, 1, 0},
      {"lines kept inside", 20, 8, 1, 1},
      {"lines with rings kept inside", 10, 6, 3, 1},
  };
  TempDir dir;
  FILE* fp = Frame(dir, "frame.zyq");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GDBLayer_t* first = CreateLayerAndShapes(fp, c.what, "test shapes", c.n, c.v, c.k, c.inside);
    ASSERT_NE(first, nullptr) << IMPErrString();
    EXPECT_STREQ(first->pszDescription, "test shapes");
    const std::vector<Shape> shapes = Shapes(first);
    if (c.n == 0) {
      EXPECT_TRUE(shapes.empty());
      continue;
    }
    ASSERT_GE(shapes.size(), 1u);
    EXPECT_LE(shapes.size(), static_cast<size_t>(c.n));
    for (const Shape& s : shapes) {
      if (c.v < 2) {
        EXPECT_EQ(s.vertices.size(), 1u);
      } else {
        EXPECT_EQ(s.rings, c.k);
        EXPECT_LE(s.vertices.size(), static_cast<size_t>(c.v * c.k));
      }
      // Every vertex lies in the raster's extent: points always, walks
      // when kept inside; a walk's z counts its vertices.
      for (size_t j = 0; j < s.vertices.size(); ++j) {
        const GDBVertex& p = s.vertices[j];
        if (c.v < 2 || c.inside) {
          EXPECT_TRUE(p.x >= 1000 && p.x <= 1400 && p.y >= 1800 && p.y <= 2000) << p.x << " " << p.y;
        }
        if (c.v < 2) EXPECT_EQ(p.z, 0);
      }
      if (c.v >= 2 && c.k == 1)
        for (size_t j = 0; j < s.vertices.size(); ++j) EXPECT_EQ(s.vertices[j].z, static_cast<double>(j));
    }
    // The same arguments give the same shapes.
    GDBLayer_t* again = CreateLayerAndShapes(fp, c.what, "", c.n, c.v, c.k, c.inside);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Same(Shapes(again), shapes));
  }
  GDBClose(fp);
}

TEST(TestLayersTest, RasterOfNumberedCellsWithItsTags) {
  TempDir dir;
  const std::string name = dir.file("cells.zyq");
  FILE* fp = CreateRasterPolygonFile(4, 10, 10, 2, -2, name.c_str());
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(GDBChanType(fp, 1), 3);
  std::vector<float> ids(100);
  const int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, 10, 10, ids.data(), 10, 10, 1, &channel);
  // Cells of 4 with q = 2: the first row of cells is short a pixel, 0
  // being no data.
  struct Pixel {
    int p, l;
    float id;
  } listed[] = {{0, 0, 0}, {2, 0, 0}, {3, 0, 1}, {7, 0, 2}, {0, 3, 3}, {3, 3, 4}, {9, 9, 8}};
  for (const Pixel& x : listed) EXPECT_EQ(ids[static_cast<size_t>(x.l * 10 + x.p)], x.id) << x.p << "," << x.l;
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE"), "0");
  const int segment = GDBLayerNameToSeg(fp, "Polygon Tags");
  ASSERT_GE(segment, 0);
  GDBLayer_t* tags = GDBGetLayer(fp, segment);
  ASSERT_NE(tags, nullptr);
  EXPECT_STREQ(tags->pszDescription, "Tags for polygon cover");
  ASSERT_GE(GDBGetFieldIndex(tags, "Perimeter"), 0);
  // Ids 1 to 8, in order, each tagged at its first pixel; cell 1 holds
  // 3 x 4 pixels of 4 square units.
  const int value = GDBGetFieldIndex(tags, "PixelValue"), area = GDBGetFieldIndex(tags, "Area");
  std::vector<double> values;
  for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id)) values.push_back(GDBGetValue(tags, id, value));
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  const int first = GDBGetFirst(tags);
  EXPECT_EQ(GDBGetValue(tags, first, area), 48.0);
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(tags, first, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(v[0].x, 7.0);
  EXPECT_EQ(v[0].y, -1.0);
  GDBClose(fp);

  // Cell size 0 on 35 pixels: cells of 4, so pixel 3 starts id 1 and
  // pixel 35 would start the ninth.
  FILE* wide = CreateRasterPolygonFile(0, 35, 6, 1, -1, dir.file("wide.zyq").c_str());
  ASSERT_NE(wide, nullptr) << IMPErrString();
  std::vector<float> row(35);
  GDBRealChanIO(wide, 0, 0, 0, 35, 1, row.data(), 35, 1, 1, &channel);
  EXPECT_EQ(row[2], 0);
  EXPECT_EQ(row[3], 1);
  EXPECT_EQ(row[34], 8);
  GDBClose(wide);
  EXPECT_EQ(CreateRasterPolygonFile(4, 0, 10, 1, -1, dir.file("none.zyq").c_str()), nullptr);
}

}  // namespace rastercreation_test
