// Finite-difference elevation gridding: the parameter record and its
// errors, the output window, the scan of points and segments, the
// directional passes with break lines, and planes, cones and the contours
// of a real raster gridded back against the surfaces they came from.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/demgrd.h"
#include "testsupport.h"

namespace demgrd_test {

namespace {

constexpr float kMissing = 1.0e24f;

int FilesIn(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// A native file of one 32-bit real channel of one-unit pixels with its
// upper-left corner at (0, lines), vector layers in the same system, and
// the working folder inside the test's folder, where the run's temporary
// file goes.
class Grid {
 public:
  Grid(int pixels, int lines, const char* geosys = "METRE", double left = 0, double top = -1)
      : pixels_(pixels), lines_(lines), here_(dir_.path()) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("dem.zyq").c_str(), pixels, lines, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    Geosys2ProjInfo2(&p_, geosys, left, top == -1 ? lines : top, 1, -1, 0, 0);
    GDBProjectionIO(fp_, 1, &p_);
    DGRParamsInit(&params);
    params.outFile = fp_;
  }
  ~Grid() {
    if (fp_) IDBClose(fp_);
  }
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  void Add(int kind, const std::vector<std::vector<GDBVertex>>& shapes, ProjInfo_t* system = nullptr) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, "Features", "", nullptr);
    GDBSetProjectionInfo(layer, system ? system : &p_);
    for (const auto& s : shapes) GDBSetVertices(layer, GDBCreateShape(layer, -1), int(s.size()), s.data());
    DGRAddLayer(&params, layer, kind, -1);
  }
  // The error number of a trapped run, 0 when it ran through.
  int Run() {
    return IMPTrap([&] { DEMGRD(&params); }) ? 0 : IMPErrno();
  }
  // The stages up to the scan, with the window and extent DEMGRD derives.
  void Scan() {
    params.iterations = 0;
    params.method = 5;  // stops DEMGRD after it has set the window up
    IMPTrap([&] { DEMGRD(&params); });
    params.method = 0;
    ASSERT_TRUE(IMPTrap([&] {
      DGRFDMInit(&params);
      DGRFDMScanInData(&params);
    })) << IMPErrString();
  }
  void Pass(int direction, int values, int fill) {
    ASSERT_TRUE(IMPTrap([&] { DGRFDMInterpolate(&params, direction, values, fill); })) << IMPErrString();
  }
  // The working grid as it stands, through the output channel.
  std::vector<float> Now() {
    EXPECT_TRUE(IMPTrap([&] { DGRFDMOutputDEM(&params); })) << IMPErrString();
    return Read();
  }
  void Finish() { DGRFDMCleanup(); }
  // The four passes without smoothing, then the grid.
  std::vector<float> Interpolated() {
    Scan();
    EXPECT_TRUE(IMPTrap([&] { DGRFDMGridInit(&params); })) << IMPErrString();
    std::vector<float> v = Now();
    Finish();
    return v;
  }
  std::vector<float> Read() {
    std::vector<float> v(static_cast<size_t>(pixels_) * lines_);
    int channel = 1;
    GDBRealChanIO(fp_, 0, 0, 0, pixels_, lines_, v.data(), pixels_, lines_, 1, &channel);
    return v;
  }
  float At(const std::vector<float>& v, int column, int line) const {
    return v[static_cast<size_t>(line) * pixels_ + column];
  }
  const TempDir& dir() const { return dir_; }
  ProjInfo_t* system() { return &p_; }

  DGRParams params;

 private:
  TempDir dir_;
  int pixels_, lines_;
  InFolder here_;
  FILE* fp_ = nullptr;
  ProjInfo_t p_{};
};

}  // namespace

TEST(DEMGRDTest, DefaultsAndTheLayerLimit) {
  DGRParams p;
  DGRParamsInit(&p);
  EXPECT_EQ(p.method, 0);
  EXPECT_EQ(p.layerCount, 0);
  EXPECT_EQ(p.outChannel, 1);
  EXPECT_EQ(p.xOff, -1);
  EXPECT_EQ(p.ySize, -1);
  EXPECT_EQ(p.iterations, 10);
  EXPECT_DOUBLE_EQ(p.percentRange, 2.0);
  EXPECT_DOUBLE_EQ(p.absDiff, 1.0);
  EXPECT_EQ(p.missingValue, kMissing);
  EXPECT_EQ(p.fixedContours, 1);
  EXPECT_EQ(p.fixedPoints, 1);
  EXPECT_EQ(p.outProj.flags, 0);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(DGRAddLayer(&p, nullptr, 0, -1), k);
  EXPECT_EQ(IMPTrap([&] { DGRAddLayer(&p, nullptr, 1, -1); }), 0);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(IMPErrString()).find("MAX = 64"), std::string::npos) << IMPErrString();
  EXPECT_EQ(p.layerCount, 64);
}

TEST(DEMGRDTest, NoElevationStopsWithError70AndNoWorkingFile) {
  {
    Grid g(10, 10);
    const int before = FilesIn(g.dir().path());
    EXPECT_EQ(g.Run(), 70);
    EXPECT_EQ(FilesIn(g.dir().path()), before);
  }
  // A 2D break line alone carries no elevation either; nor does a window
  // of one line, in which nothing is scanned.
  Grid g(10, 10);
  g.Add(DGR_2D_RIVERS, {{{0.5, 5.5, 0}, {9.5, 5.5, 0}}});
  EXPECT_EQ(g.Run(), 70);
  DGRParamsInit(&g.params);
  g.Add(DGR_POINTS, {{{4.5, 4.5, 10}}});
  g.params.outFile = nullptr;
  EXPECT_EQ(g.Run(), 3);
  DGRParamsInit(&g.params);
  Grid one(10, 1);
  one.Add(DGR_POINTS, {{{4.5, 0.5, 10}}});
  const int before = FilesIn(one.dir().path());
  EXPECT_EQ(one.Run(), 70);
  EXPECT_EQ(FilesIn(one.dir().path()), before);
}

TEST(DEMGRDTest, WholeChannelOrOnlyTheWindow) {
  const std::vector<std::vector<GDBVertex>> points = {{{1.5, 1.5, 10}}, {{10.5, 1.5, 40}}, {{5.5, 8.5, 25}}};
  {
    Grid g(12, 10);
    g.Add(DGR_POINTS, points);
    ASSERT_EQ(g.Run(), 0) << IMPErrString();
    EXPECT_EQ(g.params.xSize, 12);
    EXPECT_EQ(g.params.ySize, 10);
    const std::vector<float> v = g.Read();
    for (float x : v) {
      EXPECT_GE(x, 9.0f);
      EXPECT_LE(x, 41.0f);
    }
    EXPECT_FLOAT_EQ(g.At(v, 1, 8), 10);
    EXPECT_FLOAT_EQ(g.At(v, 10, 8), 40);
    EXPECT_FLOAT_EQ(g.At(v, 5, 1), 25);
  }
  Grid g(12, 10);
  g.Add(DGR_POINTS, points);
  g.params.xOff = 1;
  g.params.yOff = 1;
  g.params.xSize = 10;
  g.params.ySize = 8;
  ASSERT_EQ(g.Run(), 0) << IMPErrString();
  const std::vector<float> v = g.Read();
  for (int line = 0; line < 10; ++line)
    for (int column = 0; column < 12; ++column) {
      const bool inside = column >= 1 && column < 11 && line >= 1 && line < 9;
      if (inside)
        EXPECT_NE(g.At(v, column, line), 0.0f) << column << " " << line;
      else
        EXPECT_EQ(g.At(v, column, line), 0.0f) << column << " " << line;
    }
  EXPECT_FLOAT_EQ(g.At(v, 1, 8), 10);
  EXPECT_FLOAT_EQ(g.At(v, 10, 8), 40);
  EXPECT_FLOAT_EQ(g.At(v, 5, 1), 25);
  // A window outside the channel is refused.
  Grid bad(12, 10);
  bad.Add(DGR_POINTS, points);
  bad.params.xOff = 8;
  bad.params.yOff = 0;
  bad.params.xSize = 6;
  bad.params.ySize = 5;
  EXPECT_NE(bad.Run(), 0);
}

TEST(DEMGRDTest, PointsOnTheRightAndTopEdgesStayInTheGrid) {
  Grid g(8, 6);
  g.Add(DGR_POINTS, {{{8.0, 6.0, 7}}, {{0.0, 0.0, 3}}, {{3.5, 2.5, 5}}});
  g.Scan();
  const std::vector<float> v = g.Now();
  g.Finish();
  EXPECT_FLOAT_EQ(g.At(v, 7, 0), 7);
  EXPECT_FLOAT_EQ(g.At(v, 0, 5), 3);
  EXPECT_FLOAT_EQ(g.At(v, 3, 3), 5);
  int written = 0;
  for (float x : v) written += x != kMissing;
  EXPECT_EQ(written, 3);
}

TEST(DEMGRDTest, SegmentsWriteOnlyTheirCellsInsideTheGrid) {
  struct Case {
    const char* name;
    std::vector<GDBVertex> line;
    std::vector<std::pair<int, int>> cells;  // (column, line) written
  };
  const std::vector<Case> cases = {
      {"left of the grid", {{-5.5, 2.5, 9}, {-0.5, 4.5, 9}}, {}},
      {"above the grid", {{1.5, 8.5, 9}, {6.5, 7.5, 9}}, {}},
      {"from the left into the grid", {{-3.5, 3.5, 9}, {2.5, 3.5, 9}}, {{0, 2}, {1, 2}, {2, 2}}},
      {"leaving at the bottom", {{4.5, 1.5, 9}, {4.5, -3.5, 9}}, {{4, 4}, {4, 5}}},
      // Two columns and two lines apart: five cells, each a side
      // neighbour of the one before.
      {"diagonal", {{1.2, 4.8, 9}, {3.7, 2.3, 9}}, {{1, 1}, {3, 3}}},
  };
  for (const Case& c : cases) {
    Grid g(8, 6);
    g.Add(DGR_CONTOURS, {c.line});
    g.Scan();
    const std::vector<float> v = g.Now();
    g.Finish();
    std::vector<std::pair<int, int>> written;
    for (int line = 0; line < 6; ++line)
      for (int column = 0; column < 8; ++column)
        if (g.At(v, column, line) != kMissing) {
          written.push_back({column, line});
          EXPECT_FLOAT_EQ(g.At(v, column, line), 9) << c.name;
        }
    if (std::string(c.name) == "diagonal") {
      // The walk may turn either way at a corner: its ends and its count.
      ASSERT_EQ(written.size(), 5u) << c.name;
      EXPECT_EQ(written.front(), c.cells.front());
      EXPECT_EQ(written.back(), c.cells.back());
      continue;
    }
    EXPECT_EQ(written, c.cells) << c.name;
  }
}

TEST(DEMGRDTest, EqualAnchorsWaitForTheFillPass) {
  Grid g(20, 2);
  g.Add(DGR_POINTS, {{{2.5, 1.5, 50}}, {{17.5, 1.5, 50}}});
  g.Scan();
  g.Pass(2, 0, 0);
  g.Pass(1, 0, 0);
  g.Pass(1, 1, 0);
  std::vector<float> v = g.Now();
  for (int column = 3; column < 17; ++column) EXPECT_EQ(g.At(v, column, 0), kMissing) << column;
  // The column pass over interpolated values carried each anchor down.
  EXPECT_FLOAT_EQ(g.At(v, 2, 1), 50);
  g.Pass(2, 1, 1);
  v = g.Now();
  g.Finish();
  for (float x : v) EXPECT_FLOAT_EQ(x, 50);
}

TEST(DEMGRDTest, TruePassesStopAtTheAverageSpacing) {
  Grid g(20, 2);
  g.Add(DGR_POINTS, {{{2.5, 1.5, 0}}, {{17.5, 1.5, 150}}});
  g.Scan();
  g.Pass(2, 0, 0);
  g.Pass(1, 0, 0);
  const std::vector<float> v = g.Now();
  g.Finish();
  // Two nodes in 40 cells: a spacing of 4 cells from the nearer anchor.
  for (int k = 1; k < 15; ++k) {
    const float x = g.At(v, 2 + k, 0);
    if (std::min(k, 15 - k) <= 4)
      EXPECT_NEAR(x, 10.0 * k, 1e-3) << k;
    else
      EXPECT_EQ(x, kMissing) << k;
  }
}

TEST(DEMGRDTest, RiversTakeTheSmallerRidgesTheLargerValue) {
  struct Case {
    int kind;
    float expected;
  };
  for (const Case& c : {Case{DGR_2D_RIVERS, 30}, Case{DGR_2D_RIDGES, 50}, Case{DGR_CONTOURS, 0}}) {
    Grid g(21, 21);
    // Row 10: 40 and 60 give 50 at column 10; column 10: 20 and 40 give 30
    // at line 10.
    g.Add(DGR_POINTS, {{{5.5, 10.5, 40}}, {{15.5, 10.5, 60}}, {{10.5, 15.5, 20}}, {{10.5, 5.5, 40}}});
    if (c.kind != DGR_CONTOURS) g.Add(c.kind, {{{10.2, 10.5, 0}, {10.8, 10.5, 0}}});
    g.Scan();
    g.Pass(2, 0, 0);
    g.Pass(1, 0, 0);
    const std::vector<float> v = g.Now();
    g.Finish();
    if (c.kind == DGR_CONTOURS) {
      // Without a break line the two writes blend by distance.
      EXPECT_FLOAT_EQ(g.At(v, 10, 10), 40) << c.kind;
    } else {
      EXPECT_FLOAT_EQ(g.At(v, 10, 10), c.expected) << c.kind;
    }
  }
}

TEST(DEMGRDTest, LowerContourWinsAndZeroIsKept) {
  struct Case {
    double first, second, expected;
  };
  for (const Case& c : {Case{30, 20, 20}, Case{20, 30, 20}, Case{30, 0, 0}, Case{0, 30, 0}}) {
    Grid g(10, 4);
    g.Add(DGR_CONTOURS, {{{0.5, 2.5, c.first}, {9.5, 2.5, c.first}}});
    g.Add(DGR_CONTOURS, {{{0.5, 2.5, c.second}, {9.5, 2.5, c.second}}});
    g.Scan();
    const std::vector<float> v = g.Now();
    g.Finish();
    for (int column = 0; column < 10; ++column)
      EXPECT_FLOAT_EQ(g.At(v, column, 1), c.expected) << c.first << " then " << c.second;
  }
}

TEST(DEMGRDTest, TwoDimensionalBreakLinesStartAtTheirExtremes) {
  struct Case {
    int kind;
    float value;
  };
  for (const Case& c : {Case{DGR_2D_RIVERS, 3.4e21f}, Case{DGR_2D_RIDGES, -3.4e21f}, Case{DGR_2D_CLIFFS, -3.4e21f}}) {
    Grid g(10, 4);
    g.Add(DGR_POINTS, {{{0.5, 0.5, 1}}});
    g.Add(c.kind, {{{2.5, 1.5, 0}, {7.5, 1.5, 0}}});
    g.Scan();
    const std::vector<float> v = g.Now();
    g.Finish();
    for (int column = 2; column <= 7; ++column) EXPECT_FLOAT_EQ(g.At(v, column, 2), c.value) << c.kind;
  }
}

TEST(DEMGRDTest, ContourCrossingARiverIsCutBack) {
  // A river rising one unit a column, 100 at column 10, and a contour down
  // column 10 across it.
  struct Case {
    double contour;
    bool shortRiver;
    std::vector<int> empty;  // lines of column 10 left empty
  };
  const std::vector<Case> cases = {
      // |98 - 100| / half the river's local range (1) + 0.5: two cells cut,
      // the crossing's own ring entry first, and the next two writes.
      {98, false, {4, 6, 7}},
      {100, false, {}},
      // Without two river cells about the crossing nothing is cut.
      {98, true, {}},
  };
  for (const Case& c : cases) {
    Grid g(21, 11);
    if (c.shortRiver)
      g.Add(DGR_3D_RIVERS, {{{10.2, 5.5, 100}, {10.8, 5.5, 100}}});
    else
      g.Add(DGR_3D_RIVERS, {{{0.5, 5.5, 90}, {20.5, 5.5, 110}}});
    g.Add(DGR_CONTOURS, {{{10.5, 10.5, c.contour}, {10.5, 0.5, c.contour}}});
    g.Scan();
    const std::vector<float> v = g.Now();
    g.Finish();
    EXPECT_FLOAT_EQ(g.At(v, 10, 5), 100) << c.contour;
    for (int line = 0; line < 11; ++line) {
      if (line == 5) continue;
      const bool empty = std::find(c.empty.begin(), c.empty.end(), line) != c.empty.end();
      EXPECT_FLOAT_EQ(g.At(v, 10, line), empty ? kMissing : float(c.contour)) << c.contour << " line " << line;
    }
  }
}

TEST(DEMGRDTest, RowAndColumnWritesBlendByTheirDistances) {
  Grid g(21, 21);
  // Row 10: 6 and 14 give 10 at column 10, two cells from either; column
  // 10: 14 and 26 give 20 at line 10, six cells from either.
  g.Add(DGR_POINTS, {{{8.5, 10.5, 6}}, {{12.5, 10.5, 14}}, {{10.5, 16.5, 14}}, {{10.5, 4.5, 26}}});
  g.Scan();
  g.Pass(2, 0, 0);
  g.Pass(1, 0, 0);
  const std::vector<float> v = g.Now();
  g.Finish();
  EXPECT_FLOAT_EQ(g.At(v, 10, 10), 12.5f);
}

TEST(DEMGRDTest, CliffsSplitTheGap) {
  struct Case {
    const char* name;
    std::vector<GDBVertex> cliff;
    int kind;
    std::vector<float> row;  // columns 2 to 17 of line 0
  };
  std::vector<float> split, flat, linear;
  for (int column = 2; column <= 17; ++column) {
    split.push_back(column <= 10 ? 100.0f : 50.0f);
    flat.push_back(column < 17 ? 50.0f : 100.0f);
  }
  const std::vector<Case> cases = {
      {"cliff between 100 and 50", {{10.2, 1.5, 0}, {10.8, 1.5, 0}}, DGR_2D_CLIFFS, split},
      {"end anchor a cliff at 100", {{17.2, 1.5, 100}, {17.8, 1.5, 100}}, DGR_3D_CLIFFS, flat},
  };
  for (const Case& c : cases) {
    Grid g(20, 2);
    const double start = c.kind == DGR_2D_CLIFFS ? 100 : 50;
    g.Add(DGR_POINTS, {{{2.5, 1.5, start}}});
    if (c.kind == DGR_2D_CLIFFS) g.Add(DGR_POINTS, {{{17.5, 1.5, 50}}});
    g.Add(c.kind, {c.cliff});
    const std::vector<float> v = g.Interpolated();
    for (int column = 2; column <= 17; ++column)
      EXPECT_FLOAT_EQ(g.At(v, column, 0), c.row[size_t(column - 2)]) << c.name << " column " << column;
  }
}

TEST(DEMGRDTest, SmoothingKeepsDataCellsOnlyWhenFixed) {
  for (int fixed : {1, 0}) {
    Grid g(9, 9);
    g.Add(DGR_POINTS, {{{0.5, 0.5, 10}}, {{8.5, 0.5, 10}}, {{0.5, 8.5, 10}}, {{8.5, 8.5, 10}}, {{4.5, 4.5, 100}}});
    g.params.fixedContours = g.params.fixedPoints = fixed;
    g.params.absDiff = 0.01;
    g.params.percentRange = 0;
    ASSERT_EQ(g.Run(), 0) << IMPErrString();
    const std::vector<float> v = g.Read();
    if (fixed)
      EXPECT_FLOAT_EQ(g.At(v, 4, 4), 100);
    else
      EXPECT_LT(g.At(v, 4, 4), 99);
  }
}

TEST(DEMGRDTest, LayerInAnotherSystemIsReprojected) {
  Grid g(10, 10, "UTM 17 D000", 500000, 4000010);
  ProjInfo_t geographic{};
  Geosys2ProjInfo2(&geographic, "LONG/LAT D000", 0, 0, 1, -1, 0, 0);
  // Pixel (3, 6) of the raster, its centre in degrees.
  double lon = 0, lat = 0;
  ASSERT_TRUE(GCTPTransform(g.system(), 500003.5, 4000003.5, &geographic, &lon, &lat));
  g.Add(DGR_POINTS, {{{lon, lat, 5}}}, &geographic);
  g.Scan();
  const std::vector<float> v = g.Now();
  g.Finish();
  EXPECT_FLOAT_EQ(g.At(v, 3, 6), 5);
  int written = 0;
  for (float x : v) written += x != kMissing;
  EXPECT_EQ(written, 1);
}

TEST(DEMGRDTest, WideWindowIsRefusedAndATallOneStreamsInStrips) {
  // 262,143 pixels leave room for fewer than three lines in a strip.
  {
    Grid g(262143, 1);
    g.Add(DGR_POINTS, {{{4.5, 0.5, 10}}});
    EXPECT_EQ(g.Run(), 67);
  }
  // 1,000 pixels by 1,600 lines: strips of 784 lines, row blocks of as
  // many, column blocks of 491 columns. Vertical contours of z = x cross
  // the strips' shared lines; the passes reproduce the plane between them
  // in every strip and block.
  Grid g(1000, 1600);
  std::vector<std::vector<GDBVertex>> contours;
  for (int k = 0; k < 20; ++k) {
    const double x = 25.5 + 50 * k;
    contours.push_back({{x, 1599.9, x}, {x, 800.3, x}, {x, 0.1, x}});
  }
  g.Add(DGR_CONTOURS, contours);
  g.params.iterations = 0;
  ASSERT_EQ(g.Run(), 0) << IMPErrString();
  const std::vector<float> v = g.Read();
  double worst = 0;
  for (int line = 0; line < 1600; line += 7)
    for (int column = 25; column <= 975; ++column)
      worst = std::max(worst, std::fabs(g.At(v, column, line) - (column + 0.5)));
  EXPECT_LT(worst, 1e-3);
  // Beyond the first and last contour the values run on flat.
  EXPECT_FLOAT_EQ(g.At(v, 3, 1000), 25.5f);
  EXPECT_FLOAT_EQ(g.At(v, 999, 10), 975.5f);
}

TEST(DEMGRDTest, PlaneAndConeComeBackClose) {
  // A plane sampled every fourth cell: the passes reproduce it exactly.
  {
    Grid g(33, 33);
    std::vector<std::vector<GDBVertex>> points;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        const double x = 0.5 + 4 * i, y = 0.5 + 4 * j;
        points.push_back({{x, y, 3.0 * x - 2.0 * y + 100}});
      }
    g.Add(DGR_POINTS, points);
    g.params.iterations = 0;
    ASSERT_EQ(g.Run(), 0) << IMPErrString();
    const std::vector<float> v = g.Read();
    double worst = 0;
    for (int line = 0; line < 33; ++line)
      for (int column = 0; column < 33; ++column) {
        const double x = column + 0.5, y = 33 - line - 0.5;
        worst = std::max(worst, std::fabs(g.At(v, column, line) - (3.0 * x - 2.0 * y + 100)));
      }
    EXPECT_LT(worst, 1e-3);
  }
  // A cone z = 100 - r drawn as circular contours every 5 units.
  Grid g(64, 64);
  std::vector<std::vector<GDBVertex>> rings;
  for (int r = 5; r <= 30; r += 5) {
    std::vector<GDBVertex> ring;
    for (int k = 0; k <= 90; ++k) {
      const double a = 2 * M_PI * k / 90;
      ring.push_back({32 + r * std::cos(a), 32 + r * std::sin(a), 100.0 - r});
    }
    rings.push_back(ring);
  }
  g.Add(DGR_CONTOURS, rings);
  g.Add(DGR_POINTS, {{{32, 32, 100}}});
  ASSERT_EQ(g.Run(), 0) << IMPErrString();
  const std::vector<float> v = g.Read();
  double sum = 0;
  int n = 0;
  for (int line = 0; line < 64; ++line)
    for (int column = 0; column < 64; ++column) {
      const double r = std::hypot(column + 0.5 - 32, 64 - line - 0.5 - 32);
      if (r > 28) continue;
      sum += std::fabs(g.At(v, column, line) - (100 - r));
      ++n;
    }
  EXPECT_LT(sum / n, 1.0);
}

TEST(DEMGRDTest, ContoursOfElevGridBackCloseToTheRaster) {
  if (std::system("which gdal_contour >/dev/null 2>&1") != 0 ||
      std::system("/usr/bin/python3 -c 'from osgeo import ogr' 2>/dev/null") != 0)
    GTEST_SKIP() << "gdal_contour or python3-gdal is not installed";
  TempDir dir;
  const std::string elev = std::string(ZYQ_TERRA_DIR) + "/elev.tif";
  const std::string shp = dir.file("contours.shp");
  CommandOutput("gdal_contour -q -i 25 -a elev " + ShellWord(elev) + " " + ShellWord(shp));
  std::istringstream in(GdalPython(dir,
                                   "from osgeo import ogr\n"
                                   "d = gdal.Open('" +
                                       elev +
                                       "')\n"
                                       "g = d.GetGeoTransform()\n"
                                       "print(d.RasterXSize, d.RasterYSize, *g)\n"
                                       "s = ogr.Open('" +
                                       shp +
                                       "')\n"
                                       "l = s.GetLayer(0)\n"
                                       "print(l.GetFeatureCount())\n"
                                       "for f in l:\n"
                                       "  p = f.GetGeometryRef().GetPoints()\n"
                                       "  print(f.GetField('elev'), len(p))\n"
                                       "  for q in p: print(repr(q[0]), repr(q[1]))\n"
                                       "print(d.GetRasterBand(1).GetNoDataValue())\n"
                                       "for r in d.GetRasterBand(1).ReadAsArray():\n"
                                       "  print(' '.join(str(float(v)) for v in r))\n"));
  int w = 0, h = 0, count = 0;
  double gt[6];
  in >> w >> h >> gt[0] >> gt[1] >> gt[2] >> gt[3] >> gt[4] >> gt[5] >> count;
  ASSERT_TRUE(in);
  ASSERT_GT(count, 5);
  InFolder here(dir.path());
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("dem.zyq").c_str(), w, h, 0, 0, 0, 1, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", gt[0], gt[3], gt[1], gt[5], 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Contours", "", nullptr);
  GDBSetProjectionInfo(layer, &p);
  double lowest = 1e30, highest = -1e30;
  for (int c = 0; c < count; ++c) {
    double z = 0;
    int n = 0;
    in >> z >> n;
    std::vector<GDBVertex> v(static_cast<size_t>(n));
    for (GDBVertex& q : v) {
      in >> q.x >> q.y;
      q.z = z;
    }
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
    GDBSetVertices(layer, GDBCreateShape(layer, -1), n, v.data());
  }
  double noData = 0;
  in >> noData;
  std::vector<double> truth(static_cast<size_t>(w) * h);
  for (double& t : truth) in >> t;
  ASSERT_TRUE(in);
  DGRParams params;
  DGRParamsInit(&params);
  DGRAddLayer(&params, layer, DGR_CONTOURS, -1);
  params.outFile = fp;
  ASSERT_TRUE(IMPTrap([&] { DEMGRD(&params); })) << IMPErrString();
  IDBClose(fp);
  // The new elevations as the file holds them, opened afresh.
  FILE* written = GDBOpen(dir.file("dem.zyq").c_str(), "r");
  ASSERT_NE(written, nullptr) << IMPErrString();
  std::vector<float> out(truth.size());
  int channel = 1;
  GDBRealChanIO(written, 0, 0, 0, w, h, out.data(), w, h, 1, &channel);
  GDBClose(written);
  double error = 0, signedSum = 0;
  int used = 0;
  for (size_t k = 0; k < truth.size(); ++k) {
    if (truth[k] == noData || truth[k] < lowest || truth[k] > highest) continue;
    ASSERT_NE(out[k], kMissing) << k;
    error += std::fabs(out[k] - truth[k]);
    signedSum += out[k] - truth[k];
    ++used;
  }
  ASSERT_GT(used, w * h / 3);
  // Contours every 25 m over rugged ground: the surface between them
  // stays within about half an interval of the raster they were traced
  // from, and not far below or above it on the whole.
  EXPECT_LT(error / used, 15.0);
  EXPECT_LT(std::fabs(signedSum / used), 10.0);
}

}  // namespace demgrd_test
