// Contact extension over small known DEMs: the contour of a horizontal
// plane, pixels on the plane, a dipping plane over flat ground, the radius
// square, background pixels and a lone crossing, and the refusals.
#include "base/raster/contactext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace contactext_test {

namespace {

constexpr double kRadians = 0.017453292519943295;

// A 20 x 20 DEM of unit pixels from (0, 20) down to (20, 0), a point
// layer of the contact points, optionally with "Dip" and "Strike", and an
// empty output layer, all in one native file.
struct Fixture {
  TempDir dir;
  FILE* fp = nullptr;
  int points = 0;
  GDBLayer_t* output = nullptr;

  Fixture(const std::function<float(int, int)>& height, const std::vector<GDBVertex>& contacts, bool angles,
          double dip = 0, double strike = 0) {
    IDBRegister();
    fp = IDBCreate(dir.file("dem.zyq").c_str(), 20, 20, 0, 0, 0, 1, "BAND");
    ProjInfo_t georef{};
    Geosys2ProjInfo(&georef, "METRE", 0, 20, 1, -1);
    GDBProjectionIO(fp, 1, &georef);
    std::vector<float> pixels(400);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) pixels[r * 20 + c] = height(c, r);
    int channel = 1;
    GDBRealChanIO(fp, 1, 0, 0, 20, 20, pixels.data(), 20, 20, 1, &channel);
    GDBLayer_t* layer = GDBCreateLayer(fp, "Contacts", "Contacts", nullptr);
    GDBSetProjectionInfo(layer, &georef);
    int dipField = -1, strikeField = -1;
    if (angles) {
      dipField = GDBAddField(layer, "Dip", GDB_FIELD_DOUBLE, nullptr);
      strikeField = GDBAddField(layer, "Strike", GDB_FIELD_DOUBLE, nullptr);
    }
    for (const GDBVertex& v : contacts) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 1, &v);
      if (!angles) continue;
      GDBField value;
      value.d = dip;
      GDBSetFieldValue(layer, id, dipField, value);
      value.d = strike;
      GDBSetFieldValue(layer, id, strikeField, value);
    }
    GDBSyncLayer(layer);
    points = layer->nSegment;
    output = GDBCreateLayer(fp, "Traces", "Traces", nullptr);
  }
  ~Fixture() { IDBClose(fp); }

  ContactParms Parms(int shape = 0) const {
    ContactParms p{};
    p.demFile = p.outputFile = p.inputFile = fp;
    p.demChannel = 1;
    p.inputSegment = points;
    p.shapeNumber = shape;
    p.outputLayer = output;
    p.background = -1e20f;
    p.window[2] = p.window[3] = 20;
    return p;
  }

  std::vector<std::vector<GDBVertex>> Traces() const {
    std::vector<std::vector<GDBVertex>> traces;
    for (int id = GDBGetFirst(output); id != -1; id = GDBGetNext(output, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(output, id, &count);
      traces.emplace_back(v, v + count);
    }
    return traces;
  }
};

float RampEast(int c, int) { return static_cast<float>(c); }

}  // namespace

TEST(ContactExtensionTest, TracesOfKnownPlanes) {
  struct Case {
    const char* what;
    std::function<float(int, int)> height;
    GDBVertex point;
    bool fields;  // the angles come from the shape's fields
    double dip, strike;
    int radius;
    double traceX;  // every vertex lies on this column of the map
    size_t vertices;
  };
  const std::vector<Case> cases = {
      // A horizontal plane is the contour at its height, between pixels.
      {"horizontal, from the fields", RampEast, {7.3, 10, 7.3}, true, 0, -1, 0, 7.3, 20},
      // Pixels on the plane are vertices themselves; none between them.
      {"horizontal through pixels", RampEast, {7, 10, 7}, false, 0, 0, 0, 7, 20},
      // 45 degrees east through (10, 10, 5) meets flat ground at x = 15.
      {"dipping east over flat ground", [](int, int) { return 0.0f; }, {10, 10, 5}, false, 45, 0, 0, 15, 20},
      // Only the lines of the square 3 around the point: lines 6 to 12,
      // whose corners lie at y = 14 down to 8.
      {"within a radius", RampEast, {7.3, 10.5, 7.3}, false, 0, 0, 3, 7.3, 7},
  };
  for (const Case& c : cases) {
    Fixture f(c.height, {{1, 1, 0}, c.point}, c.fields, c.dip, c.strike);
    ContactParms p = f.Parms(1);
    if (!c.fields) {
      p.dipFlag = 1;
      p.dip = c.dip * kRadians;
      p.strike = c.strike * kRadians;
    }
    p.radiusFlag = c.radius > 0;
    p.radius = static_cast<float>(c.radius);
    ASSERT_EQ(ContactExtension(&p, nullptr), 1) << c.what << ": " << IMPErrString();
    const auto traces = f.Traces();
    ASSERT_EQ(traces.size(), 1u) << c.what;
    ASSERT_EQ(traces[0].size(), c.vertices) << c.what;
    for (const GDBVertex& v : traces[0]) {
      EXPECT_NEAR(v.x, c.traceX, 1e-9) << c.what;
      if (c.radius > 0) EXPECT_LE(std::fabs(v.y - c.point.y), c.radius + 1) << c.what;
    }
    // Chained from line to line.
    for (size_t k = 1; k < traces[0].size(); ++k) EXPECT_NEAR(std::fabs(traces[0][k].y - traces[0][k - 1].y), 1, 1e-9);
    const int dip = GDBGetFieldIndex(f.output, "Dip");
    const int strike = GDBGetFieldIndex(f.output, "Strike");
    ASSERT_GE(dip, 0);
    ASSERT_GE(strike, 0);
    const int id = GDBGetFirst(f.output);
    EXPECT_NEAR(GDBGetValue(f.output, id, dip), c.dip, 1e-9) << c.what;
    EXPECT_NEAR(GDBGetValue(f.output, id, strike), c.strike, 1e-9) << c.what;
    char text[128] = {0};
    GDBSegDescIO(f.fp, 0, 116, f.output->nSegment, text);
    EXPECT_EQ(std::string(text), "From channel 1 layer " + std::to_string(f.points) + " shape 1") << c.what;
  }
}

TEST(ContactExtensionTest, BackgroundPixelsGiveNoCrossingsAndALoneOneIsItsOwnShape) {
  // One raised pixel at (5, 5); its left, upper and lower neighbours are
  // background, and a second raised pixel far off at (15, 15).
  auto height = [](int c, int r) {
    if ((c == 4 && r == 5) || (c == 5 && r == 4) || (c == 5 && r == 6)) return -9999.0f;
    return (c == 5 && r == 5) || (c == 15 && r == 15) ? 10.0f : 0.0f;
  };
  Fixture f(height, {{5, 15, 5}}, false);
  ContactParms p = f.Parms();
  p.dipFlag = 1;
  p.background = -100;
  ASSERT_EQ(ContactExtension(&p, nullptr), 1) << IMPErrString();
  const auto traces = f.Traces();
  ASSERT_EQ(traces.size(), 2u);
  // Only the step to the right neighbour crosses height 5 at (5, 5).
  ASSERT_EQ(traces[0].size(), 1u);
  EXPECT_NEAR(traces[0][0].x, 5.5, 1e-9);
  EXPECT_NEAR(traces[0][0].y, 15, 1e-9);
  // Around the other pixel all four steps cross, close enough to chain.
  EXPECT_EQ(traces[1].size(), 4u);
}

TEST(ContactExtensionTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    bool fields;
    double dip, strike;
    int shape;
    const char* error;  // null: refused without a message
  };
  const std::vector<Case> cases = {
      {"past the last shape", true, 10, 10, 1, nullptr},
      {"without angle fields", false, 0, 0, 0, "does not contain dip and strike"},
      {"with both angles negative", true, -1, -1, 0, "Negative dip and strike"},
  };
  for (const Case& c : cases) {
    Fixture f(RampEast, {{5, 5, 5}}, c.fields, c.dip, c.strike);
    ContactParms p = f.Parms(c.shape);
    IMPSetErrno(0);
    EXPECT_EQ(ContactExtension(&p, nullptr), 0) << c.what;
    if (c.error) EXPECT_NE(std::string(IMPErrString()).find(c.error), std::string::npos) << c.what;
    EXPECT_TRUE(f.Traces().empty()) << c.what;
  }
}

}  // namespace contactext_test
