// The radar orbital model on a synthetic raw file whose ORBIT segment the
// test writes from a known geometry (a satellite on the equator looking at
// a swath to the north): the description's checks, the line records'
// warnings, the model built from GCPs, the dispatcher's kind and the
// conversions between ground and image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/rtcspos.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "rtcsscene.h"
#include "testsupport.h"

namespace rtcsmodel_test {

using namespace rtcsscene;

namespace {

struct Model {
  RTCSModel* m = nullptr;
  ~Model() { RTCSFreeModel(m); }
};

}  // namespace

TEST(RTCSModel, AnInvalidDescriptionStopsTheBuild) {
  struct Case {
    int field, value;
    const char* message;
  } cases[] = {{3, 0, "File has Invalid Number of Pixels \n"},    {1, 65537, "File has Invalid Number of Lines \n"},
               {4, -1, "Number of Prefix Bytes is Invalid \n"},   {5, 70000, "Number of Suffix Bytes is Invalid \n"},
               {2, 5, "Number of Bytes Per Pixel is Invalid \n"}, {0, 0, "Number of Bytes Per Record is Invalid \n"}};
  for (const Case& c : cases) {
    Scene s;
    s.description[c.field] = c.value;
    RawFile raw(s, Records(s));
    Gcps g(s);
    RTCSModel* m = nullptr;
    int ok = 1;
    const std::string out = PrintedText([&] { ok = IMPTrap([&] { m = RTCSGenModel(raw.fp, raw.segment, &g.info); }); });
    EXPECT_EQ(ok, 0) << c.message;
    EXPECT_EQ(m, nullptr);
    // Only the first invalid value is reported, and no line is read.
    EXPECT_EQ(out, c.message);
  }
  // A description claiming more lines than the segment holds.
  Scene s;
  std::vector<Line> few = Records(s);
  few.resize(20);
  RawFile raw(s, few);
  Gcps g(s);
  int ok = 1;
  PrintedText([&] { ok = IMPTrap([&] { RTCSFreeModel(RTCSGenModel(raw.fp, raw.segment, &g.info)); }); });
  EXPECT_EQ(ok, 0);
}

TEST(RTCSModel, LineRecordsAreWarnedAboutAndKept) {
  Scene s;
  s.lines = s.description[1] = 8;
  std::vector<Line> r = Records(s);
  r[0].lat[0] = 180.5;
  r[1].lon[0] = 190.0;
  r[2].slant[0] = 750000;
  r[2].slant[1] = 2000000;
  r[3].slant[0] = 749999;
  r[4].slant[1] = 2000001;
  RawFile raw(s, r);
  RTCSLineTable t{};
  double pixelRes = 0, lineRes = 0;
  int pixels = 0, lines = 0;
  const std::string out =
      PrintedText([&] { RTCSIniMap(raw.fp, raw.segment, &t, &pixelRes, &lineRes, &pixels, &lines); });
  EXPECT_EQ(out,
            "Warning! Error in latitude first value in line 1\n"
            "Warning! Error in slant range first value in line 4\n"
            "Warning! Error in slant range last value in line 5\n");
  EXPECT_EQ(pixels, 1000);
  EXPECT_EQ(lines, 8);
  EXPECT_DOUBLE_EQ(pixelRes, 111.4);
  EXPECT_DOUBLE_EQ(lineRes, 111.3);
  EXPECT_NEAR(t.latitudeFirst[0], -179.5, 1e-9);
  EXPECT_NEAR(t.longitudeFirst[1], -170.0, 1e-9);
  EXPECT_EQ(t.slantFirst[3], 749999.0);
  EXPECT_EQ(t.slantLast[4], 2000001.0);

  // The table at fractional lines: line 1 below 1, a mixture between, and
  // no angles beyond the last line.
  double sF, sL, lat[3], lon[3];
  int outside = 5;
  RTCSGetPositionInfo(&t, lines, 0.5, &sF, &sL, lat, lon, &outside);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(sF, t.slantFirst[0]);
  EXPECT_EQ(lat[1], t.latitudeMiddle[0]);
  RTCSGetPositionInfo(&t, lines, 6.25, &sF, &sL, lat, lon, &outside);
  EXPECT_NEAR(lon[2], 0.75 * t.longitudeLast[5] + 0.25 * t.longitudeLast[6], 1e-12);
  RTCSGetPositionInfo(&t, lines, lines + 0.5, &sF, &sL, lat, lon, &outside);
  EXPECT_EQ(outside, 1);
  EXPECT_EQ(lat[0], 0.0);
  EXPECT_EQ(lon[2], 0.0);
  for (double* a : {t.slantFirst, t.slantLast, t.longitudeFirst, t.longitudeMiddle, t.longitudeLast, t.latitudeFirst,
                    t.latitudeMiddle, t.latitudeLast})
    std::free(a);
}

// Image to ground and back, and ground to image and back, with and
// without elevation, across the swath; the look direction follows the
// near edge. Along the track the ground comes from the orbit sample of the
// quarter line, which is not interpolated, so the line comes back within
// that quarter.
TEST(RTCSModel, GroundAndImageRoundTrip) {
  for (bool reversed : {false, true}) {
    Scene s;
    s.reversed = reversed;
    RawFile raw(s, Records(s));
    Gcps g(s);
    Model m;
    ASSERT_EQ(IMPTrap([&] { m.m = RTCSGenModel(raw.fp, raw.segment, &g.info); }), 1);
    EXPECT_EQ(m.m->lookDirection, reversed ? -1 : 1);
    EXPECT_EQ(m.m->pixels, 1000);
    // The GCPs at elevation 0 keep their columns.
    for (size_t i = 0; i < g.pixel.size(); ++i) {
      double c = 0, l = 0;
      GCPTransform(&m.m->forward, g.x[i], g.y[i], &c, &l);
      EXPECT_NEAR(c, g.pixel[i], 0.05) << i;
      EXPECT_NEAR(l, g.line[i], 0.05) << i;
    }
    for (double h : {0.0, 800.0}) {
      for (double column : {20.0, 333.0, 900.0}) {
        const double line = 120.01;
        double lon = 0, lat = 0, c = 0, l = 0;
        ASSERT_EQ(RTCSCalGeodeticPosition(m.m, column, line, h, &lon, &lat), 1);
        ASSERT_EQ(RTCSGeo2Img(m.m, lon, lat, h, &c, &l), 1);
        EXPECT_NEAR(c, column, 0.01) << reversed << " " << h << " " << column;
        EXPECT_NEAR(l, line, 0.25) << reversed << " " << h << " " << column;
        // The ground point taken into the image comes back to itself.
        double lon2 = 0, lat2 = 0;
        ASSERT_EQ(RTCSCalGeodeticPosition(m.m, c, l, h, &lon2, &lat2), 1);
        EXPECT_LT(std::hypot((lon2 - lon) * std::cos(lat / kDeg), lat2 - lat) * 111320.0, 0.1)
            << reversed << " " << h << " " << column;
      }
    }
  }
}

TEST(RTCSModel, PositionsOutsideTheImage) {
  Scene s;
  RawFile raw(s, Records(s));
  Gcps g(s);
  Model m;
  ASSERT_EQ(IMPTrap([&] { m.m = RTCSGenModel(raw.fp, raw.segment, &g.info); }), 1);
  // Half a line before the first: 0, the position as computed.
  double c = 0, l = 0;
  EXPECT_EQ(RTCSGeo2Img(m.m, s.Longitude(0.5, 500), s.Latitude(500), 0.0, &c, &l), 0);
  EXPECT_NEAR(l, 0.5, 0.05);
  EXPECT_GT(c, 0.0);
  // A column 0.2 beyond the last pixel: both marked.
  const double past = s.Latitude(1000.2);
  EXPECT_EQ(RTCSGeo2Img(m.m, s.Longitude(100, 1000.2), past, 0.0, &c, &l), 0);
  EXPECT_EQ(c, -10000.0);
  EXPECT_EQ(l, -10000.0);
  double lon = 1, lat = 1;
  EXPECT_EQ(RTCSCalGeodetic(m.m, 10, -0.5, 0, &lon, &lat), 0);
  EXPECT_EQ(RTCSCalGeodetic(m.m, 10, s.lines + 1.0, 0, &lon, &lat), 0);
  // The last line itself uses the last orbit sample.
  EXPECT_EQ(RTCSCalGeodetic(m.m, 10, s.lines, 0, &lon, &lat), 1);

  // The same scene seen twice gives no intersection.
  double h = 1;
  EXPECT_EQ(RTCSDetGeo(m.m, m.m, 300, 100, 300, 100, &lon, &lat, &h), 0);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(h, 0.0);
}

// One ground point seen from the south and from the north of the swath.
TEST(RTCSModel, StereoIntersection) {
  Scene south, north;
  north.satelliteLatitude = 5.5;  // its first pixel is the far one
  RawFile rawS(south, Records(south)), rawN(north, Records(north));
  Gcps gS(south), gN(north);
  Model a, b;
  ASSERT_EQ(IMPTrap([&] { a.m = RTCSGenModel(rawS.fp, rawS.segment, &gS.info); }), 1);
  ASSERT_EQ(IMPTrap([&] { b.m = RTCSGenModel(rawN.fp, rawN.segment, &gN.info); }), 1);
  EXPECT_EQ(a.m->lookDirection, 1);
  EXPECT_EQ(b.m->lookDirection, -1);
  const double lon = south.Longitude(100, 400), lat = south.Latitude(400), h = 600;
  double c1, l1, c2, l2;
  ASSERT_EQ(RTCSGeo2Img(a.m, lon, lat, h, &c1, &l1), 1);
  ASSERT_EQ(RTCSGeo2Img(b.m, lon, lat, h, &c2, &l2), 1);
  double x = 0, y = 0, e = 0;
  ASSERT_EQ(RTCSDetGeo(a.m, b.m, c1, l1, c2, l2, &x, &y, &e), 1);
  EXPECT_NEAR(e, h, 30.0);
  EXPECT_NEAR(x, lon, 5e-4);
  EXPECT_NEAR(y, lat, 5e-4);
}

TEST(RTCSModel, DispatcherKind) {
  Scene s;
  RawFile raw(s, Records(s));
  RTCSOrbitInfo info{};
  InitProjInfo(&info.projection, 0);
  std::snprintf(info.projection.geosys, sizeof info.projection.geosys, "%s", "LONG/LAT    D000");
  int pixels = 0, lines = 0;
  double pixelRes = 0, lineRes = 0;
  PrintedText([&] { RTCSIniMap(raw.fp, raw.segment, &info.lineTable, &pixelRes, &lineRes, &pixels, &lines); });
  info.pixels = pixels;
  info.lines = lines;

  // More points than a fixed table of 1024 would hold, on a 40 x 30 grid.
  std::vector<double> gx, gy, gz, ix, iy;
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 30; ++b) {
      const double p = 1 + a * (999.0 / 39), l = 1 + b * (199.0 / 29);
      ix.push_back(p);
      iy.push_back(l);
      gx.push_back(s.Longitude(l, p));
      gy.push_back(s.Latitude(p));
      gz.push_back(0.0);
    }
  const int n = static_cast<int>(ix.size());
  ASSERT_GT(n, 1024);
  TRNModel* model = TRNAllocate(TRN_RTCS);
  TRNCalculate3D(model, n, gx.data(), gy.data(), gz.data(), ix.data(), iy.data(), nullptr, &info);
  ASSERT_EQ(model->bCalculated, 1);
  double c = 0, l = 0;
  EXPECT_EQ(TRNTransform(model, s.Longitude(77, 432), s.Latitude(432), &c, &l), 1);
  EXPECT_NEAR(c, 432, 0.05);
  EXPECT_NEAR(l, 77, 0.05);

  // The errors are the model's own, not a perfect fit with a trace; the
  // same as the radar model's function gives.
  double rx = -1, ry = -1, ox = -2, oy = -2;
  {
    TraceCapture trace(1);
    TRNRMSError(model, n, gx.data(), gy.data(), ix.data(), iy.data(), &rx, &ry);
    EXPECT_EQ(trace.text().find("not yet implemented"), std::string::npos);
  }
  const auto* st = static_cast<const RTCSModel*>(model->pModelData);
  RTCSRMSError(&st->forward, &st->backward, st->lineTable, st->pixels, n, gx.data(), gy.data(), gz.data(), ix.data(),
               iy.data(), &ox, &oy);
  EXPECT_EQ(rx, ox);
  EXPECT_EQ(ry, oy);
  EXPECT_GT(rx, 0.0);
  EXPECT_LT(rx, 0.05);
  // One point leaves nothing to measure.
  RTCSRMSError(&st->forward, &st->backward, st->lineTable, st->pixels, 1, gx.data(), gy.data(), gz.data(), ix.data(),
               iy.data(), &ox, &oy);
  EXPECT_EQ(ox, 0.0);
  EXPECT_EQ(oy, 0.0);

  // A point outside the raw image ends the fit, naming it.
  TRNModel* bad = TRNAllocate(TRN_RTCS);
  ix[6] = -0.5;
  std::string text;
  {
    Warnings shown;
    TRNCalculate3D(bad, n, gx.data(), gy.data(), gz.data(), ix.data(), iy.data(), nullptr, &info);
    text = IMPErrString() ? IMPErrString() : "";
  }
  EXPECT_EQ(IMPErrno(), 189);
  EXPECT_NE(text.find("X_img"), std::string::npos) << text;
  EXPECT_NE(text.find("7"), std::string::npos) << text;
  EXPECT_EQ(bad->bCalculated, 0);
  // Column exactly the width and line exactly the height are inside.
  ix[6] = pixels;
  iy[6] = lines;
  TRNCalculate3D(bad, n, gx.data(), gy.data(), gz.data(), ix.data(), iy.data(), nullptr, &info);
  EXPECT_EQ(bad->bCalculated, 1);
  TRNDeallocate(bad);
  TRNDeallocate(model);
  for (double* a : {info.lineTable.slantFirst, info.lineTable.slantLast, info.lineTable.longitudeFirst,
                    info.lineTable.longitudeMiddle, info.lineTable.longitudeLast, info.lineTable.latitudeFirst,
                    info.lineTable.latitudeMiddle, info.lineTable.latitudeLast})
    std::free(a);
}

}  // namespace rtcsmodel_test
