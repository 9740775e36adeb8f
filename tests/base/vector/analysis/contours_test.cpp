// Contour lines: the ring round one pixel, the two flanks of a ridge, a
// level equal to a value, repeated levels and levels outside the values,
// on the real and the 16-bit grids.
#include "base/vector/analysis/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace contours_test {

namespace {

// A file of one channel of the kind (real or 16-bit signed) holding the
// values, and a layer for the lines.
class Field {
 public:
  Field(const TempDir& dir, int width, const std::vector<float>& values, bool real) : width_(width) {
    IDBRegister();
    height_ = static_cast<int>(values.size()) / width;
    fp_ =
        IDBCreate(dir.file(real ? "r.zyq" : "i.zyq").c_str(), width, height_, 0, real ? 0 : 1, 0, real ? 1 : 0, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    std::vector<float> v = values;
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height_, v.data(), width, height_, 1, &channel);
    layer_ = GDBCreateLayer(fp_, "contours", "", nullptr);
    level_ = GDBAddField(layer_, "Level", GDB_FIELD_DOUBLE, nullptr);
  }
  ~Field() { GDBClose(fp_); }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  int Run(const std::vector<double>& levels, IMPProgressFunc progress = nullptr) {
    return GenerateContours(fp_, 1, 0, 0, width_, height_, levels.data(), static_cast<int>(levels.size()), -9999,
                            layer_, level_, progress, nullptr);
  }
  // Each line's vertices in pixel units (the file has no georeferencing:
  // one unit per pixel, y down).
  std::vector<std::vector<GDBVertex>> Lines() const {
    std::vector<std::vector<GDBVertex>> lines;
    for (int id = GDBGetFirst(layer_); id != -1; id = GDBGetNext(layer_, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer_, id, &count);
      lines.emplace_back(v, v + count);
    }
    return lines;
  }
  GDBLayer_t* layer() const { return layer_; }
  int height() const { return height_; }

 private:
  int width_, height_ = 0;
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int level_ = -1;
};

}  // namespace

TEST(ContoursTest, OnePixelAboveTheLevelGivesOneClockwiseRing) {
  for (bool real : {true, false}) {
    TempDir dir;
    Field field(dir, 3, {0, 0, 0, 0, 10, 0, 0, 0, 0}, real);
    ASSERT_EQ(field.Run({5}), 1);
    const auto lines = field.Lines();
    ASSERT_EQ(lines.size(), 1u) << real;
    const std::vector<GDBVertex>& ring = lines[0];
    ASSERT_EQ(ring.size(), 5u) << real;
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    // The four crossings, 0.01 outside, east along the top first.
    const double want[4][2] = {{1.5, 0.99}, {2.01, 1.5}, {1.5, 2.01}, {0.99, 1.5}};
    const GDBVertex& origin = ring[0];
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(ring[k].x - origin.x, want[k][0] - want[0][0], 1e-12) << real << " " << k;
      EXPECT_NEAR(std::fabs(ring[k].y - origin.y), std::fabs(want[k][1] - want[0][1]), 1e-12) << real << " " << k;
      EXPECT_EQ(ring[k].z, 5);
    }
    EXPECT_EQ(GDBGetValue(field.layer(), GDBGetFirst(field.layer()), 0), 5);
  }
}

TEST(ContoursTest, ARidgeGivesOneLinePerFlankFromBorderToBorder) {
  TempDir dir;
  std::vector<float> values;
  for (int y = 0; y < 4; ++y)
    for (float v : {0.f, 0.f, 10.f, 0.f, 0.f}) values.push_back(v);
  Field field(dir, 5, values, true);
  ASSERT_EQ(field.Run({5}), 1);
  const auto lines = field.Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    ASSERT_GE(line.size(), 2u);
    double top = line.front().y, bottom = line.back().y;
    if (top > bottom) std::swap(top, bottom);
    const double span = std::fabs(line.back().y - line.front().y);
    EXPECT_DOUBLE_EQ(span, 4) << "end points on y = 0 and y = H";
    EXPECT_DOUBLE_EQ(line.front().x, line.back().x);
  }
  EXPECT_NE(lines[0][0].x, lines[1][0].x);
}

TEST(ContoursTest, LevelsEqualToAValueRepeatedOrOutsideTheValues) {
  struct Case {
    const char* what;
    std::vector<double> levels;
    int result;
    size_t lines;
  } cases[] = {
      {"equal counts as above", {10}, 1, 1},
      {"twice", {5, 5}, 1, 2},
      {"above every value", {11}, 1, 0},
      {"no level", {}, 0, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Field field(dir, 3, {0, 0, 0, 0, 10, 0, 0, 0, 0}, true);
    EXPECT_EQ(field.Run(c.levels), c.result) << c.what;
    EXPECT_EQ(field.Lines().size(), c.lines) << c.what;
  }
}

TEST(ContoursTest, AStopFromTheProgressFunctionKeepsTheLevelsDone) {
  TempDir dir;
  Field field(dir, 3, {0, 0, 0, 0, 10, 0, 0, 0, 0}, true);
  // Stops when asked for the second of two levels.
  auto progress = [](double fraction, const char*, void*) { return fraction < 0.5 ? 1 : 0; };
  EXPECT_EQ(field.Run({5, 6}, progress), 0);
  EXPECT_EQ(field.Lines().size(), 1u);
}

}  // namespace contours_test
