// Image georeferencing records over projections and over the GCP segments
// of a data set.
#include "base/gdbfrmts/imggeo/imggeo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/imperror.h"
#include "base/proj/gcpmodel.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "gcp_testutil.h"

namespace imggeo_test {

namespace {

using namespace gcptest;

// Hands its record to ImgGeoDeallocate when the scope ends, also when a failed ASSERT leaves the
// test early. Do not copy one: both holders would release the same record.
struct RecordPtr {
  ImgGeo* r;
  explicit RecordPtr(ImgGeo* made) : r(made) {}
  ~RecordPtr() { ImgGeoDeallocate(r); }
};

TEST(ImgGeo, ProjectionPlacementBothWaysAndEmptyRecords) {
  ProjInfo_t p;
  Geosys2ProjInfo(&p, "UTM 11 S E000", 1000, 5000, 10, -10);
  RecordPtr rec(ImgGeoFromProjection(&p));
  double pixel, line, x, y;
  // Starts at -1 so that the 0 expected below proves the conversion wrote it.
  int status = -1;
  // The corner is at 1000, 5000 and the cells are 10 by -10, so pixel = (1050 - 1000) / 10 = 5 and
  // line = (4950 - 5000) / -10 = 5.
  ASSERT_EQ(ImgGeoToPixel(rec.r, 1050, 4950, 0, &pixel, &line, &status), 1);
  EXPECT_DOUBLE_EQ(pixel, 5);
  EXPECT_DOUBLE_EQ(line, 5);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ImgGeoFromPixel(rec.r, 5, 5, 0, &x, &y, nullptr), 1);
  EXPECT_DOUBLE_EQ(x, 1050);
  EXPECT_DOUBLE_EQ(y, 4950);
  ProjInfo_t back;
  ImgGeoGetProjection(rec.r, &back);
  EXPECT_EQ(back.ul_y, 5000);

  RecordPtr none(ImgGeoAllocate());
  // The nines show that a conversion on an empty record, though it answers 0, still sets both
  // outputs to zero.
  pixel = line = 9;
  EXPECT_EQ(ImgGeoToPixel(none.r, 1, 2, 0, &pixel, &line, nullptr), 0);
  EXPECT_EQ(pixel, 0);
  EXPECT_EQ(line, 0);
}

using ImgGeoGCPTest = GcpDataSetTest;

TEST_F(ImgGeoGCPTest, GCPSegmentsGiveModelsBothWays) {
  struct Case {
    int points;
    int terms;
  } cases[] = {{4, 3}, {300, 6}};  // first order below six points; 300 need a second read
  for (const Case& c : cases) {
    gNext = GcpData();
    // The segment must be filled in before Open, because the driver copies gNext at the moment a
    // data set is opened.
    gNext.segments[2] = AffinePoints(c.points);
    FILE* fp = Open("GCPT:imggeo", "r");
    ImgGeo* made = nullptr;
    // IMPTrap answers 1 when its body runs through and 0 when an error is raised in it, so the
    // record is looked at only after a 1.
    ASSERT_EQ(IMPTrap([&] { made = ImgGeoFromGCPs(fp, 2, 77); }), 1) << imp_errstring;
    RecordPtr rec(made);
    EXPECT_EQ(rec.r->kind, 2);
    EXPECT_EQ(rec.r->tag, 77);
    EXPECT_EQ(rec.r->to_pixel->nterms_x, c.terms) << c.points;
    EXPECT_EQ(rec.r->to_ground->nterms_x, c.terms) << c.points;
    EXPECT_EQ(std::strncmp(rec.r->proj.geosys, "UTM", 3), 0);
    double x, y, pixel, line;
    ImgGeoFromPixel(rec.r, 40, 30, 0, &x, &y, nullptr);
    EXPECT_NEAR(x, 430000 + 1200 + 60, 1e-4) << c.points;
    ImgGeoToPixel(rec.r, x, y, 0, &pixel, &line, nullptr);
    // Second-order normal equations in map coordinates are poorly
    // conditioned: a hundredth of a pixel is what they keep.
    EXPECT_NEAR(pixel, 40, 0.01) << c.points;
    EXPECT_NEAR(line, 30, 0.01) << c.points;
    GDBClose(fp);
  }
}

TEST_F(ImgGeoGCPTest, TooFewPointsOrRawUnitsOtherThanPixelsAreErrors) {
  struct Case {
    int points;
    const char* rawUnits;
    const char* text;
  } cases[] = {
      {1, "PIXEL", "has 1 GCPs, but we need at least 2"},
      {5, "METRE", "doesn't have a raw unit type of PIXEL.  Instead it\nhas a raw unit type of METRE"},
  };
  for (const Case& c : cases) {
    gNext = GcpData();
    gNext.segments[2] = AffinePoints(c.points);
    // Set after AffinePoints, whose result always carries the default unit PIXEL.
    gNext.segments[2].rasterUnits = c.rawUnits;
    FILE* fp = Open("GCPT:few", "r");
    EXPECT_EQ(IMPTrap([&] { ImgGeoFromGCPs(fp, 2, 0); }), 0) << c.text;
    EXPECT_NE(std::strstr(imp_errstring, c.text), nullptr) << imp_errstring;
    EXPECT_NE(std::strstr(imp_errstring, "GCP segment 2 on file GCPT:few"), nullptr) << imp_errstring;
    GDBClose(fp);
  }
}

}  // namespace

}  // namespace imggeo_test
