// The raster grouping: runs of one line, a U joined where its arms meet,
// corner neighbours by connectivity, values of one attribute group, a
// stop from the progress function, and random rasters against
// scipy.ndimage.label.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/vector/geometry/shapegroup.h"
#include "testsupport.h"

namespace rastergrouping_test {

namespace {

// Owns the GroupPixels that RasterGrouping puts in the map: the destructor frees them even when an
// ASSERT leaves a test early. Pass it by reference, since a copy would delete the same pointers
// again.
struct Groups {
  std::multimap<int, GroupPixels*> map;
  ~Groups() {
    for (auto& e : map) delete e.second;
  }
};

// The raster of width x height values in a fresh native file.
class Image {
 public:
  // Expects width * height values in row order, and works on a copy because the caller's vector is
  // const. The check is an EXPECT because ASSERT macros return from the function, which a
  // constructor does not allow.
  Image(const TempDir& dir, int width, int height, const std::vector<float>& values) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("g.zyq").c_str(), width, height, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    std::vector<float> v = values;
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, v.data(), width, height, 1, &channel);
  }
  ~Image() { IDBClose(fp_); }
  // The destructor closes fp_, so a copy would close the same file twice.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  FILE* fp() const { return fp_; }
  // Each pixel's region, numbered by first appearance in raster order.
  std::vector<int> Labels(const std::multimap<int, GroupPixels*>& groups) const {
    // -1 marks a pixel no region has claimed yet; any left over share one label of their own after
    // Renumber.
    std::vector<int> region(static_cast<size_t>(width_) * height_, -1);
    int n = 0;
    for (const auto& [first, g] : groups) {
      // The map key has to repeat the region's own first line.
      EXPECT_EQ(first, g->firstLine);
      for (size_t l = 0; l < g->lines.size(); ++l)
        for (const PixelRun& run : g->lines[l])
          for (int x = run.first; x <= run.last; ++x) {
            // Lines are stored relative to firstLine and run.last is inclusive. With width 37,
            // firstLine 2, l 1 and x 4 the cell is (2 + 1) * 37 + 4 = 115.
            int& cell = region[(g->firstLine + l) * width_ + x];
            EXPECT_EQ(cell, -1) << "a pixel in two regions";
            cell = n;
          }
      ++n;
    }
    return Renumber(region);
  }
  // Makes two labelings comparable whatever numbers they use: {5, 5, 2, 5} becomes {0, 0, 1, 0}.
  // emplace keeps an existing entry, and the size is taken before the insertion, so a new label
  // gets the next free number.
  static std::vector<int> Renumber(const std::vector<int>& labels) {
    std::map<int, int> order;
    std::vector<int> out;
    for (int l : labels) out.push_back(order.emplace(l, static_cast<int>(order.size())).first->second);
    return out;
  }

 private:
  int width_, height_;
  FILE* fp_ = nullptr;
};

// Groups by the pixel values alone, with no attribute table set. The labels are plain numbers
// built before groups frees the regions, so nothing returned points into them.
std::vector<int> Group(const Image& image, int connectivity, int* result = nullptr, IMPProgressFunc progress = nullptr,
                       int* count = nullptr) {
  ShapeGroup grouping;
  grouping.SetLayer(image.fp(), 2, 1, connectivity);
  Groups groups;
  const int r = grouping.RasterGrouping(groups.map, progress, nullptr, nullptr);
  if (result) *result = r;
  if (count) *count = static_cast<int>(groups.map.size());
  return image.Labels(groups.map);
}

}  // namespace

TEST(RasterGroupingTest, RegionsOfTheWorkedExamples) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<float> values;
    int connectivity;
    std::vector<int> labels;
  } cases[] = {
      {"one line", 5, 1, {1, 1, 2, 1, 3}, 1, {0, 0, 1, 2, 3}},
      {"a U", 3, 3, {1, 0, 1, 1, 0, 1, 1, 1, 1}, 0, {0, 1, 0, 0, 1, 0, 0, 0, 0}},
      {"corners, 8 neighbours", 2, 2, {4, 0, 0, 4}, 1, {0, 1, 1, 0}},
      {"corners, 4 neighbours", 2, 2, {4, 0, 0, 4}, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Image always uses the same file name, so each case takes its own directory; declared first,
    // it also outlives the open file.
    TempDir dir;
    Image image(dir, c.width, c.height, c.values);
    int count = 0;
    EXPECT_EQ(Group(image, c.connectivity, nullptr, nullptr, &count), c.labels) << c.what;
  }
  // Every run of a single line is a region of first line 0; the U's arms
  // start apart on line 0 and finish as one region of first line 0.
  TempDir dir;
  Image u(dir, 3, 3, {1, 0, 1, 1, 0, 1, 1, 1, 1});
  ShapeGroup grouping;
  grouping.SetLayer(u.fp(), 2, 1, 0);
  Groups groups;
  ASSERT_EQ(grouping.RasterGrouping(groups.map, nullptr, nullptr, nullptr), 1);
  // The U and the column of zeros between its arms.
  ASSERT_EQ(groups.map.size(), 2u);
  for (const auto& [first, g] : groups.map) EXPECT_EQ(first, 0);
}

TEST(RasterGroupingTest, ValuesOfOneAttributeGroupFormOneRegion) {
  TempDir dir;
  Image image(dir, 4, 1, {3, 7, 5, 7});
  GDBLayer_t* table = GDBRasterCreateJoin(image.fp(), 1, "Class", "Classes", "");
  ASSERT_NE(table, nullptr);
  const int key = GDBGetFieldIndex(table, "Class");
  const int kind = GDBAddField(table, "Kind", GDB_FIELD_INTEGER, nullptr);
  const int classes[][2] = {{3, 1}, {7, 1}, {5, 2}};
  for (auto [value, group] : classes) {
    const int id = GDBCreateShape(table, -1);
    GDBField f{};
    f.i = value;
    GDBSetFieldValue(table, id, key, f);
    f.i = group;
    GDBSetFieldValue(table, id, kind, f);
  }
  ShapeGroup grouping;
  ASSERT_EQ(grouping.SetShapeIds(table, 0), 1);
  ASSERT_EQ(grouping.AttrGrouping(&kind, 1, nullptr, nullptr), 1);
  grouping.SetLayer(image.fp(), 2, 1, 1);
  Groups groups;
  ASSERT_EQ(grouping.RasterGrouping(groups.map, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(groups.map.size(), 3u);
  std::vector<std::set<float>> values;
  // On a one-line raster the regions share key 0, and a multimap keeps equal keys in insertion
  // order, so values[0] is the region RasterGrouping inserted first.
  for (const auto& e : groups.map) values.push_back(e.second->values);
  EXPECT_EQ(values[0], (std::set<float>{3, 7}));
  EXPECT_EQ(image.Labels(groups.map), (std::vector<int>{0, 0, 1, 2}));
}

TEST(RasterGroupingTest, AStopAtTheStartGroupsNothing) {
  TempDir dir;
  Image image(dir, 3, 2, {1, 1, 2, 2, 2, 2});
  // Starting at -1 shows that the zeros checked below were really written by the call.
  int result = -1, count = -1;
  Group(
      image, 1, &result, [](double, const char*, void*) { return 0; }, &count);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(count, 0);
}

TEST(RasterGroupingTest, RegionsEqualScipyLabels) {
  // The fixed seed gives the same rasters on every run.
  std::mt19937 random(27131);
  const int width = 37, height = 29;
  for (int connectivity : {1, 0}) {
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<float> values(width * height);
      // Blobs of three values with noise: long runs, merges and holes.
      for (int k = 0; k < width * height; ++k) {
        const int x = k % width, y = k / width;
        // The tiles are 3 + trial wide and 2 + trial high. In trial 0 the pixel (4, 5) lies in
        // tile (1, 2), giving (7 + 6) % 3 = 1.
        const int blob = ((x / (3 + trial)) * 7 + (y / (2 + trial)) * 3) % 3;
        values[k] = static_cast<float>(random() % 5 == 0 ? random() % 3 : blob);
      }
      TempDir dir;
      Image image(dir, width, height, values);
      const std::vector<int> ours = Group(image, connectivity);
      std::ostringstream script;
      script << "import numpy\nfrom scipy import ndimage\nv = numpy.array([";
      for (float v : values) script << v << ",";
      // label() only tells zero from nonzero, so the script labels each value's mask separately
      // and shifts by n to keep the numbers distinct. Structure rank 2 includes diagonal
      // neighbours, matching connectivity 1; rank 1 has the four edge neighbours.
      script << "]).reshape(" << height << "," << width << ")\n"
             << "s = ndimage.generate_binary_structure(2, " << (connectivity == 1 ? 2 : 1) << ")\n"
             << "out = numpy.zeros(v.shape, int)\nn = 0\n"
             << "for value in numpy.unique(v):\n"
             << "  l, k = ndimage.label(v == value, structure=s)\n"
             << "  out[l > 0] = l[l > 0] + n\n  n += k\n"
             << "print(' '.join(str(x) for x in out.ravel()))\n";
      std::istringstream in(GdalPython(dir, script.str()));
      std::vector<int> theirs;
      for (int l; in >> l;) theirs.push_back(l);
      // Reading stops at the first word that is not a number, so a failed script shows up here as
      // a short list.
      ASSERT_EQ(theirs.size(), values.size());
      // scipy numbers the regions value by value, ours by first appearance, so its labels are
      // renumbered before comparing.
      EXPECT_EQ(ours, Image::Renumber(theirs)) << connectivity << " " << trial;
    }
  }
}

TEST(RasterGroupingTest, TheGroupingSelfTestPassesAndIsInstalled) {
  EXPECT_EQ(ShapeGroup::Test(), 1);
  // Compares the installed function pointer itself; the hook is not called here.
  EXPECT_EQ(GDBGetEditCheckHooks().ShapeGroupTest, &ShapeGroup::Test);
}

}  // namespace rastergrouping_test
