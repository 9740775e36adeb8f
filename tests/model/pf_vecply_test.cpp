// Vector polygons to a thematic raster through the process-function frame:
// nested rings, tags and their error marks, merging of small polygons,
// areas and perimeters, far coordinates, agreement with gdal_rasterize and
// shapely, and the shipped module run from a model file.
#include "model/pf_vecply.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_vecply_test {

namespace {

using Ring = std::vector<std::pair<double, double>>;

constexpr int kSize = 20;

// A closed ring of the rectangle, counter-clockwise from its lower left.
Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

class PolygonsToRaster : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }

  // A 20 x 20 raster of 1-unit pixels whose lower left corner is at
  // (ox, oy), with the boundaries (offsets from that corner) and the tag
  // points, each carrying a "Code" of 100 + its order.
  void Make(double ox, double oy, const std::vector<Ring>& boundaries, const Ring& tags) {
    ox_ = ox;
    oy_ = oy;
    path_ = dir_.file("input" + std::to_string(files_++) + ".zyq");
    pftest::WriteRaster(path_, kSize, kSize, 1, 1, [](int, int, int) { return 0.0f; });
    FILE* fp = GDBOpen(path_.c_str(), "r+");
    ProjInfo_t georef{};
    Geosys2ProjInfo2(&georef, "METRE", ox, oy + kSize, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &georef);
    std::vector<std::vector<GDBVertex>> shapes;
    for (const Ring& ring : boundaries) {
      shapes.emplace_back();
      for (auto& p : ring) shapes.back().push_back(GDBVertex{ox + p.first, oy + p.second, 0});
    }
    lines_ = pftest::AddShapes(fp, "Lines", shapes, &georef, 6);
    tags_ = 0;
    if (!tags.empty()) {
      std::vector<std::vector<GDBVertex>> points;
      for (auto& p : tags) points.push_back({GDBVertex{ox + p.first, oy + p.second, 0}});
      tags_ = pftest::AddShapes(fp, "Tags", points, &georef, 5);
      GDBLayer_t* layer = GDBGetLayer(fp, tags_);
      GDBAddField(layer, "Code", 4, nullptr);
      int k = 0;
      for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) GDBSetValue(layer, id, 0, 100 + k++);
      GDBSyncLayer(layer);
    }
    GDBClose(fp);
  }

  int Run(const std::vector<std::pair<const char*, const char*>>& values, IMPProgressFunc progress = nullptr) {
    definition_ = pftest::Shipped("VecplyPF");
    if (!definition_) return -1;
    module_ = std::make_unique<MModule>(1, definition_.get(), nullptr);
    for (auto& [name, value] : values) module_->GetNamedParameter(name)->SetValue(value);
    FILE* fp = GDBOpen(path_.c_str(), "r");
    MPort* input = module_->GetNamedPort("VectorInputLayer");
    input->SetConnected(1);
    input->SetLayer(fp, lines_, 116, 0, kMDefaultLayers);
    module_->GetNamedPort("InputArea")->SetConnected(1);
    module_->GetNamedPort("InputArea")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    if (progress) module_->SetProgressFunction(progress, nullptr, 100);
    if (tags_) {
      module_->GetNamedPort("DBInputLayer")->SetConnected(1);
      module_->GetNamedPort("DBInputLayer")->SetLayer(fp, tags_, 116, 0, kMDefaultLayers);
    }
    module_->GetNamedPort("OutputLayer")->SetConnected(1);
    GDBClose(fp);
    return PFTExecute(FindProcessFunction("VecplyPF", ""), module_.get(), nullptr);
  }

  FILE* Output() { return module_->GetNamedPort("OutputLayer")->GetLayerFile(0, kMDefaultLayers); }
  std::vector<float> Pixels() {
    return pftest::ReadLayer(Output(), module_->GetNamedPort("OutputLayer")->GetLayerNumber(0, kMDefaultLayers));
  }
  // The pixel whose centre is (x + 0.5, y + 0.5) from the lower left.
  static float At(const std::vector<float>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(kSize - 1 - y) * kSize + x];
  }
  GDBLayer_t* Attributes() { return GDBGetLayer(Output(), GDBLayerNameToSeg(Output(), "Attributes")); }
  // Record fields by "PixelValue".
  std::map<int, double> Field(const char* name) {
    GDBLayer_t* layer = Attributes();
    std::map<int, double> values;
    const int key = GDBGetFieldIndex(layer, "PixelValue"), field = GDBGetFieldIndex(layer, name);
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id))
      values[static_cast<int>(GDBGetValue(layer, id, key))] = field >= 0 ? GDBGetValue(layer, id, field) : NAN;
    return values;
  }

  pftest::Dispatching events_;
  TempDir dir_;
  std::string path_;
  int files_ = 0, lines_ = 0, tags_ = 0;
  double ox_ = 0, oy_ = 0;
  std::unique_ptr<MSBatchModule> definition_;
  std::unique_ptr<MModule> module_;
};

}  // namespace

// A ring round a core; tags in the ring, twice in the core and outside
// every polygon; the same at several reduction factors and far from the
// origin, west of 0 and beyond 32-bit coordinates in resolution units.
TEST_F(PolygonsToRaster, NestedPolygonsGiveTheRingAndTheCore) {
  struct Case {
    double ox, oy;
    const char* factor;
  } cases[] = {{1000, 1980, "1"}, {1000, 1980, "3"}, {-30, 22000000, "1"}, {-30.5, 22000000, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ox) + " " + c.factor);
    Make(c.ox, c.oy, {Box(2, 2, 14, 14), Box(5, 5, 9, 9)}, {{3.3, 3.3}, {6.2, 6.2}, {17.5, 17.5}, {8.2, 8.2}});
    ASSERT_EQ(Run({{"REDUCTFACT", c.factor}, {"CALCPERIMETER", "1"}}), 1) << module_->GetLog() << IMPErrString();
    const std::vector<float> pixels = Pixels();
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool core = x >= 5 && x < 9 && y >= 5 && y < 9;
        const bool ring = !core && x >= 2 && x < 14 && y >= 2 && y < 14;
        // The later of the two core tags identifies the core.
        ASSERT_EQ(At(pixels, x, y), core ? 4 : ring ? 1 : 0) << x << "," << y;
      }
    const std::map<int, double> marks = Field("ERRORTHEME");
    EXPECT_EQ(marks, (std::map<int, double>{{1, 4}, {2, 6}, {3, 5}, {4, 7}}));
    EXPECT_EQ(Field("Code").at(3), 102);
    const std::map<int, double> area = Field("Area");
    EXPECT_NEAR(area.at(1), (144 - 16) * 1e-4, 1e-12);
    EXPECT_NEAR(area.at(4), 16 * 1e-4, 1e-12);
    EXPECT_EQ(area.at(2), 0);
    EXPECT_NE(std::string(module_->GetLog()).find("Two linkages in same polygon : 2 4\n"), std::string::npos);
    EXPECT_NE(std::string(module_->GetLog()).find("Invalid position of linkage at 3\n"), std::string::npos);
  }
}

// Without tags every polygon gets a new one; a polygon of fewer pixels
// than the minimum takes the value on its left, one of exactly that many
// stays.
TEST_F(PolygonsToRaster, SmallPolygonsMergeIntoTheirLeftNeighbour) {
  struct Case {
    double right;
    size_t records;
  } cases[] = {{9, 1}, {11, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    Make(1000, 1980, {Box(2, 2, 14, 14), Box(6, 6, c.right, 7)}, {});
    ASSERT_EQ(Run({{"REDUCTFACT", "1"}, {"MINPOLYPIXEL", "5"}}), 1) << module_->GetLog();
    const std::vector<float> pixels = Pixels();
    const std::map<int, double> marks = Field("ERRORTHEME");
    ASSERT_EQ(marks.size(), c.records);
    for (auto& [tag, mark] : marks) EXPECT_EQ(mark, 3) << tag;
    EXPECT_EQ(At(pixels, 5, 6), 1);
    for (int x = 6; x < c.right; ++x) EXPECT_EQ(At(pixels, x, 6), c.records == 1 ? 1 : 2) << x;
    EXPECT_NE(std::string(module_->GetLog()).find("Polygons with less than 5 pixels will be merged with neighbours\n"),
              std::string::npos);
    EXPECT_EQ(GDBGetFieldIndex(Attributes(), "Perimeter"), -1);
  }
}

TEST_F(PolygonsToRaster, ReductionFactorPerimeterAndLabelPoint) {
  Make(1000, 1980, {Box(5, 5, 6, 6)}, {});
  EXPECT_EQ(Run({{"REDUCTFACT", "2"}}), 0);
  EXPECT_NE(std::string(module_->GetLog()).find("\nReduction factor should be 1, 3, 5, 7, 9 or 11.\n"),
            std::string::npos);
  ASSERT_EQ(Run({{"REDUCTFACT", "1"}, {"CALCPERIMETER", "1"}}), 1) << module_->GetLog();
  const std::vector<float> pixels = Pixels();
  EXPECT_EQ(At(pixels, 5, 5), 1);
  EXPECT_EQ(At(pixels, 4, 5) + At(pixels, 6, 5) + At(pixels, 5, 4) + At(pixels, 5, 6), 0);
  // One pixel of 100 x 100 resolution units: four half diagonals.
  EXPECT_NEAR(Field("Perimeter").at(1), 4 * std::sqrt(20000.0) * 0.5 * 0.01, 1e-9);
  EXPECT_NEAR(Field("Area").at(1), 1e-4, 1e-15);
  GDBLayer_t* layer = Attributes();
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, GDBGetFirst(layer), &count);
  ASSERT_EQ(count, 1);
  // The new record sits on the centre of its polygon's pixel.
  EXPECT_DOUBLE_EQ(v[0].x, 1005.5);
  EXPECT_DOUBLE_EQ(v[0].y, 1985.5);
}

// 34 lines make 256 one-pixel polygons: more tags than an 8-bit channel
// holds fail with a message rather than wrapping round.
TEST_F(PolygonsToRaster, MorePolygonsThanTheChannelHoldsFail) {
  // n lines each way from 2 to n + 1: (n - 1)^2 closed cells.
  auto grid = [](int n) {
    std::vector<Ring> lines;
    for (int k = 2; k <= n + 1; ++k) {
      lines.push_back({{k, 2}, {k, n + 1}});
      lines.push_back({{2, k}, {n + 1, k}});
    }
    return lines;
  };
  Make(1000, 1980, grid(17), {});
  EXPECT_EQ(Run({{"REDUCTFACT", "1"}}), 0);
  EXPECT_NE(std::string(module_->GetLog()).find("256 polygon tags do not fit the output channel's values."),
            std::string::npos)
      << module_->GetLog();
  Make(1000, 1980, grid(16), {});
  ASSERT_EQ(Run({{"REDUCTFACT", "1"}}), 1) << module_->GetLog();
  EXPECT_NE(std::string(module_->GetLog()).find("225 polygon(s) created\n"), std::string::npos) << module_->GetLog();
}

// A stop asked for while the lines are scanned ends the run as failed.
TEST_F(PolygonsToRaster, AStopDuringTheScanFails) {
  Make(1000, 1980, {Box(2, 2, 14, 14)}, {});
  static int calls;
  calls = 0;
  auto stopAtFifthLine = [](double, const char* message, void*) {
    return std::string(message).rfind("Total Lines", 0) == 0 && ++calls == 5 ? 0 : 1;
  };
  EXPECT_EQ(Run({{"REDUCTFACT", "1"}}, stopAtFifthLine), 0);
  EXPECT_EQ(calls, 5);
  EXPECT_NE(std::string(IMPErrString() ? IMPErrString() : "").find("User cancelled"), std::string::npos);
}

// Slanted outlines against gdal_rasterize (pixel centres inside the
// polygon) and the areas against shapely's.
TEST_F(PolygonsToRaster, AgreesWithGdalRasterizeAndShapely) {
  if (CommandOutput("command -v gdal_rasterize").empty()) GTEST_SKIP() << "gdal-bin is not installed";
  const Ring outer = {{1.3, 2.1}, {17.7, 1.4}, {18.6, 12.2}, {9.1, 18.7}, {2.3, 13.9}, {1.3, 2.1}};
  const Ring inner = {{6.1, 5.3}, {13.4, 6.6}, {8.7, 12.9}, {6.1, 5.3}};
  Make(1000, 1980, {outer, inner}, {});
  // Sub-pixels keep the narrow tip of the core joined to the rest of it.
  ASSERT_EQ(Run({{"REDUCTFACT", "3"}}), 1) << module_->GetLog();
  const std::vector<float> pixels = Pixels();
  auto coordinates = [&](const Ring& ring) {
    std::string text;
    for (auto& p : ring)
      text +=
          (text.empty() ? "[" : ",[") + std::to_string(1000 + p.first) + "," + std::to_string(1980 + p.second) + "]";
    return "[" + text + "]";
  };
  auto feature = [&](int id, const std::string& rings) {
    return "{\"type\":\"Feature\",\"properties\":{\"id\":" + std::to_string(id) +
           "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" + rings + "]}}";
  };
  const std::string csv = dir_.file("shapes.geojson");
  WriteFile(csv, "{\"type\":\"FeatureCollection\",\"features\":[" +
                     feature(1, coordinates(outer) + "," + coordinates(inner)) + "," + feature(2, coordinates(inner)) +
                     "]}");
  const std::string tif = dir_.file("oracle.tif");
  int status = -1;
  const std::string said = CommandOutput(
      "gdal_rasterize -q -a id -ot Byte -te 1000 1980 1020 2000 -tr 1 1 '" + csv + "' '" + tif + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  const std::string values =
      CommandOutput("/usr/bin/python3 -c \"from osgeo import gdal; a=gdal.Open('" + tif +
                        "').ReadAsArray(); print(' '.join(str(int(v)) for v in a.flatten()))\" 2>&1",
                    &status);
  if (status != 0) GTEST_SKIP() << "python3-gdal is not installed";
  std::istringstream in(values);
  // Our tags number the polygons from the bottom; match them by class.
  std::map<float, int> match;
  for (size_t i = 0; i < pixels.size(); ++i) {
    int oracle = -1;
    in >> oracle;
    ASSERT_GE(oracle, 0);
    if (match.count(pixels[i]) == 0) match[pixels[i]] = oracle;
    EXPECT_EQ(match[pixels[i]], oracle) << "pixel " << i % kSize << "," << i / kSize;
  }
  EXPECT_EQ(match.size(), 3u);
  const std::string areas = CommandOutput(
      "/usr/bin/python3 -c \"from shapely.geometry import Polygon; o=" + std::string("[") +
          [&] {
            std::string t;
            for (auto& p : outer) t += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "),";
            return t;
          }() +
          "]; i=[" +
          [&] {
            std::string t;
            for (auto& p : inner) t += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "),";
            return t;
          }() +
          "]; print(Polygon(o,[i]).area, Polygon(o,[i]).length + Polygon(i).length, Polygon(i).area, "
          "Polygon(i).length)\" 2>&1",
      &status);
  if (status != 0) GTEST_SKIP() << "shapely is not installed: " << areas;
  std::istringstream exact(areas);
  double ringArea = 0, ringLength = 0, coreArea = 0, coreLength = 0;
  exact >> ringArea >> ringLength >> coreArea >> coreLength;
  // Counting pixels errs by at most half a pixel along the outline.
  for (auto& [tag, area] : Field("Area")) {
    const int oracle = match[static_cast<float>(tag)];
    ASSERT_TRUE(oracle == 1 || oracle == 2) << tag;
    const double want = oracle == 1 ? ringArea : coreArea, slack = (oracle == 1 ? ringLength : coreLength) * 0.5;
    EXPECT_NEAR(area * 1e4, want, slack) << tag;
  }
}

// The shipped module in a model file run by the runner: vectors imported,
// the polygon raster exported.
TEST_F(PolygonsToRaster, TheShippedModuleRunsInAModelFile) {
  Make(1000, 1980, {Box(2, 2, 14, 14), Box(5, 5, 9, 9)}, {});
  const std::string out = dir_.file("polygons.zyq");
  using pftest::ModelArea, pftest::ModelModule, pftest::ModelPipe, pftest::ModelValues, pftest::Tree;
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           ModelModule(
               0, "Import",
               ModelArea("OutputPortArea", "Output", "OutputVector1", "Vector") +
                   ModelValues({{"Filename", path_}, {"LayerSelection", path_ + "|2^" + std::to_string(lines_)}})) +
               ModelModule(1, "VECPLY", ModelValues({{"REDUCTFACT", "1"}, {"XPixSize", "1"}, {"YPixSize", "1"}})) +
               ModelModule(2, "Export",
                           ModelArea("InputPortArea", "Input", "InputRaster1", "Raster") +
                               ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", ModelPipe(0, "OutputVector1", 0, "VectorInputLayer", 1, "Vector") +
                                       ModelPipe(1, "OutputLayer", 1, "InputRaster1", 2, "Raster")));
  int status = -1;
  const std::string said = pftest::RunModelText(dir_, model, &status);
  ASSERT_EQ(status, 0) << said;
  FILE* result = GDBOpen(out.c_str(), "r");
  ASSERT_NE(result, nullptr);
  // 13 x 13 pixels from the lines' upper left corner.
  ASSERT_EQ(GDBChanXSize(result), 13);
  const std::vector<float> pixels = pftest::ReadLayer(result, 1);
  GDBClose(result);
  std::set<float> classes(pixels.begin(), pixels.end());
  EXPECT_EQ(classes, (std::set<float>{0, 1, 2}));
  // Rows from the top: the ring at the left border, the core at (4, 5).
  const float ring = pixels[static_cast<size_t>(6) * 13 + 0], core = pixels[static_cast<size_t>(6) * 13 + 4];
  EXPECT_NE(ring, 0);
  EXPECT_NE(core, 0);
  EXPECT_NE(ring, core);
  EXPECT_EQ(pixels[static_cast<size_t>(6) * 13 + 12], 0);
}

}  // namespace pf_vecply_test
