// The perspective view of an elevation model: a flat plane against a
// parallel projection worked out here from the view's azimuth and
// elevation, rows hidden behind a ridge and partly behind a half ridge,
// ramps seen from each side, and the drape classes with their styles.
#include "base/raster/perspective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/omxcolor.h"
#include "testsupport.h"

namespace perspective_test {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180;
constexpr double kUlx = 1000, kUly = 2000, kPixel = 10;

struct Segment {
  GDBVertex a, b;
  int repCode;
};

// A one-channel 32-bit DEM of square 10 m pixels from (1000, 2000), with
// the perspective view written into a vector layer of the same file.
class Dem {
 public:
  Dem(const TempDir& dir, int width, int height, const std::function<float(int, int)>& value,
      const char* name = "dem.zyq")
      : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir.file(name).c_str(), width, height, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", kUlx, kUly, kPixel, -kPixel, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    std::vector<float> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = value(x, y);
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, pixels.data(), width, height, 1, &channel);
  }
  ~Dem() { GDBClose(fp_); }
  Dem(const Dem&) = delete;
  Dem& operator=(const Dem&) = delete;

  FILE* File() const { return fp_; }
  double CentreX() const { return kUlx + width_ * kPixel / 2; }
  double CentreY() const { return kUly - height_ * kPixel / 2; }

  // The view from the azimuth (degrees counter-clockwise from east) and
  // elevation (degrees) at the distance from the target.
  static s_PerspectiveParms Parms(double tx, double ty, double azimuth, double elevation, int lines) {
    s_PerspectiveParms p{};
    p.pszViewPoint = "1";
    p.dfTargetX = tx;
    p.dfTargetY = ty;
    const double d = 5000;
    p.dfViewX = tx + d * std::cos(elevation * kRad) * std::cos(azimuth * kRad);
    p.dfViewY = ty + d * std::cos(elevation * kRad) * std::sin(azimuth * kRad);
    p.dfViewZ = d * std::sin(elevation * kRad);
    p.dfVertExag = 1;
    p.nLines = lines;
    p.nNoData = -9999;
    return p;
  }

  // The view written into a new layer of the output file (the DEM's own
  // file when none is given).
  std::vector<Segment> View(s_PerspectiveParms p, FILE* drape = nullptr, FILE* output = nullptr) {
    if (!output) output = fp_;
    GDBLayer_t* layer = GDBCreateLayer(output, "PV", "", nullptr);
    layer_ = layer;
    EXPECT_EQ(PerspectiveView(fp_, 1, nullptr, 0, output, layer->nSegment, drape, 1, &p, nullptr, nullptr), 1);
    const int rep = GDBGetFieldIndex(layer, "RepCode");
    std::vector<Segment> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      EXPECT_EQ(n, 2);
      if (n != 2) continue;
      out.push_back({v[0], v[1], rep >= 0 ? GDBGetFieldValue(layer, id, rep)->i : -1});
    }
    return out;
  }
  GDBLayer_t* Layer() const { return layer_; }

 private:
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int width_, height_;
};

// The parallel projection onto the picture plane of a view from the
// azimuth and elevation: x across the line of sight, y up, z towards the
// viewer.
GDBVertex Project(double azimuth, double elevation, double tx, double ty, double x, double y, double z) {
  const double f = azimuth * kRad, t = elevation * kRad, dx = x - tx, dy = y - ty;
  return {-std::sin(f) * dx + std::cos(f) * dy,
          -std::sin(t) * std::cos(f) * dx - std::sin(t) * std::sin(f) * dy + std::cos(t) * z,
          std::cos(t) * std::cos(f) * dx + std::cos(t) * std::sin(f) * dy + std::sin(t) * z};
}

bool Same(const GDBVertex& a, const GDBVertex& b) {
  return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 && std::fabs(a.z - b.z) < 1e-6;
}

// Whether the segment a-b, either way round, is among the written ones.
bool Written(const std::vector<Segment>& s, const GDBVertex& a, const GDBVertex& b) {
  return std::any_of(s.begin(), s.end(), [&](const Segment& w) {
    return (Same(w.a, a) && Same(w.b, b)) || (Same(w.a, b) && Same(w.b, a));
  });
}

}  // namespace

// A flat plane seen from above shows every mesh line; each is the
// projection of its mesh nodes, which lie at the centres of N x N cells
// covering the DEM.
TEST(PerspectiveView, FlatPlaneMatchesTheParallelProjection) {
  TempDir dir;
  Dem dem(dir, 8, 8, [](int, int) { return 5.0f; });
  const double azimuth = -60, elevation = 30;
  s_PerspectiveParms p = Dem::Parms(dem.CentreX(), dem.CentreY(), azimuth, elevation, 4);
  p.dfVertExag = 2;
  const std::vector<Segment> written = dem.View(p);
  ASSERT_EQ(written.size(), 2u * 4 * 3);
  auto node = [&](int i, int j) {
    return Project(azimuth, elevation, dem.CentreX(), dem.CentreY(), kUlx + 10 + 20 * j, kUly - 10 - 20 * i, 10);
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i < 3) EXPECT_TRUE(Written(written, node(i, j), node(i + 1, j))) << i << "," << j << " down";
      if (j < 3) EXPECT_TRUE(Written(written, node(i, j), node(i, j + 1))) << i << "," << j << " across";
    }
}

// Over flat ground a wall across the middle hides the rows just behind it,
// and the far rows, higher in the picture, show again. A hidden row keeps
// only the first cross line at its start; the count is worked out from
// the rows' picture heights.
TEST(PerspectiveView, RowsBehindARidgeAreHidden) {
  TempDir dir;
  const int n = 10, ridge = 5;
  const float wall = 20;
  Dem dem(dir, n, n, [&](int, int y) { return y == ridge ? wall : 0.0f; });
  const double elevation = 30;
  const std::vector<Segment> written = dem.View(Dem::Parms(dem.CentreX(), dem.CentreY(), -90, elevation, n));
  size_t expected = 0;
  double top = -1e300, bottom = 1e300;
  int hidden = 0;
  for (int r = 0; r < n; ++r) {
    const int i = n - 1 - r;  // from the south
    const double y = std::sin(elevation * kRad) * 10 * r + std::cos(elevation * kRad) * (i == ridge ? wall : 0);
    const bool seen = y >= top - 1e-9 || y <= bottom + 1e-9;
    top = std::max(top, y);
    bottom = std::min(bottom, y);
    if (!seen) ++hidden;
    expected += seen ? (n - 1) + (r > 0 ? n : 0) : 1;
  }
  EXPECT_EQ(hidden, 3);
  EXPECT_EQ(written.size(), expected);
}

// A wall over the eastern half hides only the eastern part of the row just
// behind it: that row is cut where it meets the wall's rising end in the
// picture.
TEST(PerspectiveView, RowPartlyBehindAWallIsCutWhereItMeetsIt) {
  TempDir dir;
  const int n = 10, ridge = 5;
  const float wall = 20;
  Dem dem(dir, n, n, [&](int x, int y) { return y == ridge && x >= 5 ? wall : 0.0f; });
  const double elevation = 30, s = std::sin(elevation * kRad), c = std::cos(elevation * kRad);
  const std::vector<Segment> written = dem.View(Dem::Parms(dem.CentreX(), dem.CentreY(), -90, elevation, n));
  // The row behind the wall, 50 m north of the front row, at picture
  // height 50 s; the wall's rising line from node 4 to node 5 goes from
  // 40 s to 40 s + 20 c over 10 m.
  const double f = (50 * s - 40 * s) / (wall * c);
  const double behind = Project(-90, elevation, dem.CentreX(), dem.CentreY(), 0, kUly - 45, 0).y;
  const double cut = Project(-90, elevation, dem.CentreX(), dem.CentreY(), kUlx + 45 + 10 * f, 0, 0).x;
  const double west = Project(-90, elevation, dem.CentreX(), dem.CentreY(), kUlx + 5, 0, 0).x;
  std::vector<Segment> row;
  for (const Segment& w : written)
    if (std::fabs(w.a.y - behind) < 1e-6 && std::fabs(w.b.y - behind) < 1e-6) row.push_back(w);
  ASSERT_FALSE(row.empty());
  double least = 1e300, most = -1e300;
  for (const Segment& w : row) {
    least = std::min({least, w.a.x, w.b.x});
    most = std::max({most, w.a.x, w.b.x});
  }
  EXPECT_NEAR(least, west, 1e-6);
  EXPECT_NEAR(most, cut, 1e-6);
}

// The side facing the viewer is drawn first, from each side of a ramp
// steeper than the line of sight: facing it every line shows; from the top
// the far side falls below the crest and is drawn as the lower horizon.
// With two lines the mesh is one cell of four edges.
TEST(PerspectiveView, RampsFromEachSideAndTheSingleCell) {
  struct Case {
    const char* what;
    double azimuth;
    int lines;
    size_t written;
  } cases[] = {{"from the south, facing the ramp", -90, 10, 180},
               {"from the north, over the crest", 90, 10, 180},
               {"from the east", 0, 10, 180},
               {"from the west", 180, 10, 180},
               {"one cell", 45, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Dem dem(dir, 10, 10, [](int, int y) { return static_cast<float>((9 - y) * 20); });
    const std::vector<Segment> written = dem.View(Dem::Parms(dem.CentreX(), dem.CentreY(), c.azimuth, 30, c.lines));
    EXPECT_EQ(written.size(), c.written);
    // Each mesh line once: no two written pieces coincide.
    for (size_t a = 0; a < written.size(); ++a)
      for (size_t b = a + 1; b < written.size(); ++b)
        ASSERT_FALSE(Written({written[a]}, written[b].a, written[b].b)) << a << " " << b;
  }
}

// The drape's three values become classes 0, 1, 2 in order of first
// appearance, lines off the drape the no-data class, and the layer's
// table styles the classes black, red and green in ascending value.
TEST(PerspectiveView, DrapeClassesAndTheirStyles) {
  TempDir dir;
  Dem dem(dir, 4, 4, [](int, int) { return 0.0f; });
  // Columns 0-1 of the drape hold 30, column 2 holds 10, column 3 is off
  // its width (three pixels), row 3 holds 20.
  IDBRegister();
  FILE* drape = IDBCreate(dir.file("drape.zyq").c_str(), 3, 4, 0, 0, 0, 1, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", kUlx, kUly, kPixel, -kPixel, 0, 0);
  GDBProjectionIO(drape, 1, &p);
  float values[12] = {30, 30, 10, 30, 30, 10, 30, 30, 10, 20, 20, 20};
  const int channel = 1;
  GDBRealChanIO(drape, 1, 0, 0, 3, 4, values, 3, 4, 1, &channel);
  ARTInitSystem();
  // The native file keeps no style tables: the view goes to a memory file
  // georeferenced as the DEM.
  MRYRegister();
  FILE* output = GDBCreate(60, "view", 512, 512, 0, 1, "");
  ASSERT_NE(output, nullptr);
  GDBProjectionIO(output, 1, &p);
  s_PerspectiveParms parms = Dem::Parms(dem.CentreX(), dem.CentreY(), -90, 45, 4);
  const std::vector<Segment> written = dem.View(parms, drape, output);
  GDBClose(drape);
  struct Closer {
    FILE* fp;
    ~Closer() { GDBClose(fp); }
  } closer{output};
  ASSERT_EQ(written.size(), 24u);
  // Each line's class is that of its first end in map order (west, then
  // south); the first edges made run down column 0 from the top row.
  auto classAt = [&](double x, double y) {
    const int px = static_cast<int>((x - kUlx) / kPixel), py = static_cast<int>((kUly - y) / kPixel);
    if (px >= 3) return -9999;
    const float v = values[py * 3 + px];
    return v == 30 ? 0 : v == 10 ? 1 : 2;
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      auto node = [&](int ii, int jj) {
        return Project(-90, 45, dem.CentreX(), dem.CentreY(), kUlx + 5 + 10 * jj, kUly - 5 - 10 * ii, 0);
      };
      auto codeOf = [&](const GDBVertex& a, const GDBVertex& b) {
        for (const Segment& w : written)
          if ((Same(w.a, a) && Same(w.b, b)) || (Same(w.a, b) && Same(w.b, a))) return w.repCode;
        return -12345;
      };
      const double x = kUlx + 5 + 10 * j, y = kUly - 5 - 10 * i;
      if (i < 3) EXPECT_EQ(codeOf(node(i, j), node(i + 1, j)), classAt(x, y - 10)) << i << "," << j;
      if (j < 3) EXPECT_EQ(codeOf(node(i, j), node(i, j + 1)), classAt(x, y)) << i << "," << j;
    }
  ARTStyleList_t* table = GDBGetRepTable(dem.Layer());
  ASSERT_NE(table, nullptr);
  const struct {
    int code;
    uint8_t r, g, b;
  } styles[] = {{1, 0, 0, 0}, {2, 255, 0, 0}, {0, 0, 255, 0}};  // values 10, 20, 30
  for (const auto& s : styles) {
    ARTStyle_t* style = ARTGetStyleById(table, s.code);
    ASSERT_NE(style, nullptr) << s.code;
    EXPECT_STREQ(style->name, "Poligonal Area");
    const OMXColor2_t* colour = nullptr;
    ASSERT_EQ(ARTGetPartParam(ARTGetPart(style, 0), ART_PARAM_COLOR, &colour), 0);
    const OMXColor2_t want = OMXMakeRGB(s.r, s.g, s.b);
    EXPECT_TRUE(OMXAreColorsEqual(colour, &want)) << s.code;
  }
  EXPECT_EQ(ARTGetStyleById(table, 3), nullptr);
}

// Heights of the missing value: with the flat border flag they drop to the
// mesh's lowest height; without it they are heights like any other. The
// target-at-centre flag lifts the target and the view to mid height.
TEST(PerspectiveView, MissingHeightsAndTheCentredTarget) {
  struct Case {
    const char* what;
    int flat, centre;
    double nodeZ;  // the height of the missing node as drawn
    double targetZ;
  } cases[] = {{"missing heights kept", 0, 0, -9999, 0},
               {"flat border", 1, 0, 100, 0},
               {"flat border, centred", 1, 1, 100, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Dem dem(dir, 2, 2, [](int x, int y) { return x == 0 && y == 0 ? -9999.0f : x == 1 && y == 1 ? 200.0f : 100.0f; });
    s_PerspectiveParms p = Dem::Parms(dem.CentreX(), dem.CentreY(), -90, 30, 2);
    p.bFlatBorder = c.flat;
    p.bTargetCentre = c.centre;
    GDBLayer_t* layer = GDBCreateLayer(dem.File(), "PV", "", nullptr);
    ASSERT_EQ(PerspectiveView(dem.File(), 1, nullptr, 0, dem.File(), layer->nSegment, nullptr, 0, &p, nullptr, nullptr),
              1);
    EXPECT_DOUBLE_EQ(p.dfTargetZ, c.targetZ);
    EXPECT_NEAR(p.dfViewZ, 5000 * std::sin(30 * kRad) + c.targetZ, 1e-6);
    const GDBVertex want = Project(-90, 30, dem.CentreX(), dem.CentreY(), kUlx + 5, kUly - 5, c.nodeZ - c.targetZ);
    bool found = false;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      for (int k = 0; k < count; ++k) found = found || Same(v[k], want);
    }
    EXPECT_TRUE(found);
  }
}

// A mesh placed by the output layer's georeferencing may reach past the
// DEM: its nodes there lie at 0, or at the lowest height read with the
// flat border flag.
TEST(PerspectiveView, NodesOffTheDem) {
  for (const int flat : {0, 1}) {
    SCOPED_TRACE(flat);
    TempDir dir;
    Dem dem(dir, 2, 2, [](int x, int y) { return static_cast<float>(100 + 100 * x + 200 * y); });
    // The output lies 10 m east of the DEM: the mesh's eastern nodes at
    // x = 1025 are off it, the western ones read 200 and 400.
    MRYRegister();
    FILE* output = GDBCreate(60, "view", 512, 512, 0, 1, "");
    ASSERT_NE(output, nullptr);
    struct Closer {
      FILE* fp;
      ~Closer() { GDBClose(fp); }
    } closer{output};
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", kUlx + 10, kUly, kPixel, -kPixel, 0, 0);
    GDBProjectionIO(output, 1, &p);
    s_PerspectiveParms parms = Dem::Parms(1020, 1990, -90, 30, 2);
    parms.bFlatBorder = flat;
    const std::vector<Segment> written = dem.View(parms, nullptr, output);
    ASSERT_EQ(written.size(), 4u);
    const double off = flat ? 200 : 0;
    EXPECT_TRUE(
        Written(written, Project(-90, 30, 1020, 1990, 1015, 1995, 200), Project(-90, 30, 1020, 1990, 1025, 1995, off)));
    EXPECT_TRUE(
        Written(written, Project(-90, 30, 1020, 1990, 1015, 1985, 400), Project(-90, 30, 1020, 1990, 1025, 1985, off)));
  }
}

}  // namespace perspective_test
