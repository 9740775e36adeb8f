#include "cv/editing/clickfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/findquery.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "editingfixture.h"
#include "eventlog.h"
#include "rasterlayerfixture.h"
#include "testsupport.h"

namespace clickfinder_test {
namespace {

using editingtest::EditingApp;
using editingtest::Shape;
using editingtest::Square;

TEST(TYRNClickFinder, TheOctagonalDistanceApproximatesTheEuclideanOne) {
  struct Case {
    double x1, y1, x2, y2, distance;
  };
  const Case cases[] = {{0, 0, 3, 0, 3}, {0, 0, 0, -4, 4}, {1, 1, 4, 5, 4 + 3 - 3 * 0.4142135}, {2, 2, 2, 2, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(TYRNClickFinder::OctagonalDistance(c.x1, c.y1, c.x2, c.y2), c.distance, 1e-12);
}

// A layer whose frame line sets its extents, then, around the point P, a
// line and two polygons that hold P, all within the pick tolerance of it.
struct Scene {
  TYRNMapVectorLayer* layer = nullptr;
  double px = 0, py = 0;  // P on paper
  int line = -1, small = -1, large = -1, text = -1;
};

Scene MakeScene(EditingApp& app) {
  Scene scene;
  scene.layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}}});
  if (!scene.layer) return scene;
  TYRNMapArea* area = scene.layer->GetArea();
  const GDBVertex p{70, 30, 0};
  area->LayerGeorefToPaper(scene.layer, p.x, p.y, &scene.px, &scene.py);
  double fx = 0, fy = 0;
  area->PaperToLayerGeoref(scene.px + 5, scene.py, scene.layer, &fx, &fy);
  const double d = std::fabs(fx - p.x);
  EXPECT_GT(d, 0);
  EXPECT_LT(d, 20);
  GDBLayer_t* gdb = scene.layer->GetGDBLayer();
  auto add = [&](const std::vector<GDBVertex>& v) {
    const int id = GDBCreateShape(gdb, -1);
    GDBSetVertices(gdb, id, static_cast<int>(v.size()), v.data());
    return id;
  };
  // Nearest to P the larger polygon's edge, then the line, then the
  // smaller polygon's edge: the order of the hits is not the distance's.
  scene.large = add(Square(p.x - 0.05 * d, p.y - 0.45 * d, p.x + 0.45 * d, p.y + 0.45 * d));
  scene.line = add({{p.x - 0.4 * d, p.y + 0.1 * d, 0}, {p.x + 0.4 * d, p.y + 0.1 * d, 0}});
  scene.small = add(Square(p.x - 0.2 * d, p.y - 0.2 * d, p.x + 0.2 * d, p.y + 0.2 * d));
  // A text anchored near P, drawn with the text style of the layer's
  // shared table.
  scene.text = add({{p.x + 0.1 * d, p.y - 0.1 * d, 0}});
  LUTSetRepCode(gdb, scene.text, "label");
  editingtest::AddTextStyle(scene.layer);
  EXPECT_TRUE(scene.layer->IsTextShape(scene.text));
  return scene;
}

TEST(TYRNClickFinder, RepeatedClicksCycleTextsFirstThenLinesThenAreasSmallestFirst) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    Scene scene = MakeScene(app);
    ASSERT_NE(scene.layer, nullptr);
    TYRNClickFinder* finder = TYRNClickFinder::Create(app.map, 5);
    ASSERT_EQ(finder->GetLayerCount(), 1);
    const int id = scene.layer->GetLayerId();

    struct Click {
      double dx, dy;
      int shape;
      int layer;
    };
    const Click clicks[] = {
        {0, 0, scene.text, id},   {0, 0, scene.line, id}, {1, 1, scene.small, id},
        {-1, 2, scene.large, id}, {0, 0, scene.text, id},  // the cycle starts over
        {0, 0, scene.line, id},   {20, 0, -1, -1},         // beyond the tolerance: a new search, with nothing there
        {0, 0, scene.text, id},
    };
    for (const Click& c : clicks) {
      SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
      int layerId = -7;
      EXPECT_EQ(finder->FindAt(scene.px + c.dx, scene.py + c.dy, &layerId, 0, 0, 0), c.shape);
      EXPECT_EQ(layerId, c.layer);
    }
    int layerId = 0;
    EXPECT_EQ(finder->Current(&layerId), scene.text);

    // Raster layers only: the vector layer is never asked.
    EXPECT_EQ(finder->FindAt(scene.px + 40, scene.py, &layerId, 0, 0, 2), -1);
    EXPECT_EQ(finder->FindAt(scene.px, scene.py, &layerId, 0, 0, 2), -1);
    EXPECT_EQ(finder->FindAt(scene.px + 40, scene.py, &layerId, 0, 0, 1), -1);
    EXPECT_EQ(finder->FindAt(scene.px, scene.py, &layerId, 0, 0, 1), scene.text);

    // A layer the map gains joins the table; one that is destroyed leaves
    // it, even in the middle of a search.
    TYRNMapVectorLayer* later = app.AddLayer({{Square(0, 0, 1, 1)}});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(finder->GetLayerCount(), 2);
    app.map->DestroyLayer(scene.layer);
    EXPECT_EQ(finder->GetLayerCount(), 1);
    EXPECT_EQ(finder->FindAt(scene.px, scene.py, &layerId, 0, 0, 0), -1);
    delete finder;
  });
}

TEST(TYRNClickFinder, AFinderForOneLayerNeedsALayerOfTheMap) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    Scene scene = MakeScene(app);
    ASSERT_NE(scene.layer, nullptr);
    auto* other = new TYRNMap(app.project, "Other");
    EXPECT_EQ(TYRNClickFinder::CreateForLayer(other, scene.layer, 5), nullptr);
    TYRNClickFinder* finder = TYRNClickFinder::CreateForLayer(app.map, scene.layer, -3);
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->GetTolerance(), 0);
    finder->SetTolerance(5);
    int layerId = 0;
    EXPECT_EQ(finder->FindFirst(scene.px, scene.py, &layerId), scene.text);
    EXPECT_EQ(finder->FindNext(&layerId), scene.line);
    delete finder;
    other->DestroyNow();
  });
}

// The finder asks the layer's drawing index; its answers must be those a
// walk over every shape gives: every shape the data layer's box test
// keeps and that lies within the distance, lines before areas, areas
// smallest first. Random lines and squares, some crossing the pick box
// without a vertex in it, clicked at random places.
TEST(TYRNClickFinder, TheIndexedSearchFindsWhatAWalkOverEveryShapeFinds) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    std::srand(162);
    auto random = [](double low, double high) { return low + (high - low) * (std::rand() / (RAND_MAX + 1.0)); };
    std::vector<Shape> shapes{{{{0, 0, 0}, {100, 100, 0}}}};
    for (int i = 0; i < 300; ++i) {
      const double x = random(0, 95), y = random(0, 95), size = random(0.5, 8);
      if (i % 2)
        shapes.push_back({Square(x, y, x + size, y + size)});
      else
        shapes.push_back({{{x, y, 0}, {x + random(-size, size), y + size, 0}, {x + size, y + random(-size, size), 0}}});
    }
    TYRNMapVectorLayer* layer = app.AddLayer(shapes);
    ASSERT_NE(layer, nullptr);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    TYRNMapArea* area = layer->GetArea();
    TYRNClickFinder* finder = TYRNClickFinder::CreateForLayer(app.map, layer, 5);
    int hits = 0;
    for (int k = 0; k < 40; ++k) {
      const GDBVertex p{random(0, 100), random(0, 100), 0};
      double px = 0, py = 0, fx = 0, fy = 0;
      area->LayerGeorefToPaper(layer, p.x, p.y, &px, &py);
      area->PaperToLayerGeoref(px + 5, py, layer, &fx, &fy);
      const double d = std::fabs(fx - p.x);
      const GDBVertex low{p.x - d / 2, p.y - d / 2, 0}, high{p.x + d / 2, p.y + d / 2, 0};
      std::vector<int> found;
      int layerId = 0;
      for (int id = finder->FindFirst(px, py, &layerId); id != -1; id = finder->FindNext(&layerId)) found.push_back(id);
      // The walk, under the query switches the finder set.
      int boxed = 0, near = 0;
      int* inBox = GDBQueryLayer(gdb, &boxed, nullptr, 0, GDB_SEARCH_RECTANGLE, &low, &high);
      int* within = boxed ? GDBQueryLayer(gdb, &near, inBox, boxed, GDB_SEARCH_RADIUS_SORTED, &p, d) : nullptr;
      std::vector<int> expected(within, within + near);
      std::free(inBox);
      std::free(within);
      SCOPED_TRACE(testing::Message() << "click (" << p.x << ", " << p.y << "), distance " << d);
      // Lines first, then areas by size.
      double lastArea = -1;
      for (int id : found) {
        const std::vector<GDBVertex> v = editingtest::Vertices(layer, id);
        const bool closed = v.size() >= 4 && v.front().x == v.back().x && v.front().y == v.back().y;
        const double size = closed ? std::fabs((v[1].x - v[0].x) * (v[2].y - v[1].y)) : -1;
        EXPECT_TRUE(closed ? size >= lastArea - 1e-9 : lastArea < 0) << "shape " << id;
        if (closed) lastArea = size;
      }
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(found, expected);
      hits += static_cast<int>(found.size());
    }
    EXPECT_GT(hits, 20);  // the clicks did meet shapes
    delete finder;
  });
}

// A driver that searches by itself: it is handed the point query and its
// answer is the whole answer.
struct SearchingDriver {
  static inline std::vector<int> kinds;
  static int* Query(GDBLayer_t*, int* count, const int*, int, int type, va_list) {
    kinds.push_back(type);
    *count = 0;
    if (type != 16) return nullptr;
    auto* ids = static_cast<int*>(std::malloc(sizeof(int)));
    ids[0] = 42;
    *count = 1;
    return ids;
  }
};

TEST(TYRNClickFinder, ADriverWithItsOwnSearchAnswersThePointQuery) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    // The shapes are in the file: the layer has no edits of its own that a
    // driver's search could not know about.
    TYRNMapVectorLayer* layer = app.AddLayer({{{{0, 0, 0}, {100, 100, 0}}}});
    ASSERT_NE(layer, nullptr);
    double px = 0, py = 0;
    layer->GetArea()->LayerGeorefToPaper(layer, 50, 50, &px, &py);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    static GDBInfo_s driver;
    driver = *gdb->psInfo;
    driver.Caps.TypedQueryPushDown = 1;
    driver.TypedQuery = SearchingDriver::Query;
    GDBInfo_s* own = gdb->psInfo;
    gdb->psInfo = &driver;
    TYRNClickFinder* finder = TYRNClickFinder::Create(app.map, 5);
    int layerId = 0;
    EXPECT_EQ(finder->FindAt(px, py, &layerId, 0, 0, 0), 42);
    EXPECT_EQ(SearchingDriver::kinds, std::vector<int>{16});
    EXPECT_EQ(layerId, layer->GetLayerId());
    gdb->psInfo = own;
    delete finder;
  });
}

// An 8 x 8 class image open in the project: the left half 3, the right
// half 7, 9 (the no-data value) at the top-left pixel and 5 (a value
// without record) at the bottom-right one; records for 3 and 7.
class RasterClickTest : public rasterlayertest::RasterLayerTest {
 protected:
  void SetUp() override {
    RasterLayerTest::SetUp();
    map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    rst = new RST(0, "Classes", 0);
    const std::string path = dir.file("classes.zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
    std::vector<uint8_t> pixels(64);
    for (int i = 0; i < 64; ++i) pixels[i] = i % 8 < 4 ? 3 : 7;
    pixels[0] = 9;
    pixels[63] = 5;
    int channel = 1;
    GDBByteChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "9");
    GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "Class table");
    ASSERT_NE(table, nullptr);
    for (int value : {3, 7}) {
      GDBField field{};
      field.i = value;
      GDBSetFieldValue(table, GDBCreateShape(table, -1), GDBGetFieldIndex(table, "Class"), field);
    }
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    image = static_cast<TYRNRasterLayer*>(files->GetTYRNFile(files->OpenFile(path.c_str(), "r"))->GetLayerRef(2, 1));
  }
  void TearDown() override {
    map->DestroyNow();
    Pump();
    rst->DestroyNow();
    RasterLayerTest::TearDown();
  }
  // The paper position of a place in the image, in pixels.
  void PixelToPaper(double column, double row, double* x, double* y) const {
    double gx = 0, gy = 0;
    image->GetFileGeorefRef()->RasterToGeoref(column, row, &gx, &gy);
    area->GeorefToPaper(gx, gy, x, y);
  }

  TempDir dir;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  RST* rst = nullptr;
  TYRNRasterLayer* image = nullptr;
};

TEST_F(RasterClickTest, APixelsClassValueGivesItsRecordsShape) {
  ASSERT_NE(image, nullptr);
  const int three = image->ValueToShapeId(3);
  const int seven = image->ValueToShapeId(7);
  ASSERT_NE(three, -1);
  ASSERT_NE(seven, -1);
  ASSERT_NE(three, seven);
  // A thematic layer and a grey layer (its red channel) on the image.
  auto* pct = new TYRNMapPCTLayer(image);
  map->AddLayerToArea(pct, area, 1);
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(rst, pct));
  ASSERT_NE(thematic, nullptr);
  ASSERT_NE(area->GetGeorefRef(), nullptr);
  auto* grey = new TYRNMapRGBLayer(image, nullptr, nullptr, -1);
  map->AddLayerToArea(grey, area, 1);

  for (TYRNMapLayer* layer : std::initializer_list<TYRNMapLayer*>{thematic, grey}) {
    SCOPED_TRACE(layer->GetClassName());
    TYRNClickFinder* finder = TYRNClickFinder::CreateForLayer(map, layer, 1e-6);
    ASSERT_NE(finder, nullptr);
    struct Click {
      double column, row;
      int shape;
    };
    const Click clicks[] = {
        {1.5, 2.5, three}, {6.5, 0.5, seven}, {3.9, 7.9, three}, {0.5, 0.5, -1},  // the no-data pixel
        {7.5, 7.5, -1},                                                           // a value without a record
        {-0.5, 3.5, -1},                                                          // left of the image
        {3.5, -0.5, -1},                                                          // above it
        {8.5, 3.5, -1},                                                           // right of it
        {3.5, 8.5, -1},                                                           // below it
    };
    for (const Click& c : clicks) {
      SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
      double x = 0, y = 0;
      PixelToPaper(c.column, c.row, &x, &y);
      int layerId = -7;
      EXPECT_EQ(finder->FindFirst(x, y, &layerId), c.shape);
      EXPECT_EQ(layerId, c.shape == -1 ? -1 : layer->GetLayerId());
    }
    double x = 0, y = 0;
    PixelToPaper(6.5, 4.5, &x, &y);
    int layerId = 0;
    EXPECT_EQ(finder->FindAt(x, y, &layerId, 0, 0, 1), -1) << "vector layers only";
    PixelToPaper(5.5, 2.5, &x, &y);
    EXPECT_EQ(finder->FindAt(x, y, &layerId, 0, 0, 2), seven);
    delete finder;
  }
}

}  // namespace
}  // namespace clickfinder_test
