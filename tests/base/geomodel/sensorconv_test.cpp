// The sensor switch: each kind's conversions are the model's own, the
// satellite model's direction follows the last call, the rational function
// model starts from no estimate, an unknown kind converts nothing, and the
// pixel size of a given model needs no file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/gdb/sensor/satmodel.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/rfmodel.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/rtcspos.h"
#include "base/geomodel/sensorconv.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/proj/airphoto.h"
#include "base/proj/apinfo.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "rfscene.h"
#include "rtcsscene.h"
#include "sritscene.h"
#include "testsupport.h"

namespace sensorconv_test {

using rfscene::Rational;

TEST(SensorSwitch, EachKindIsTheModelsOwnCall) {
  // Satellite model.
  sritscene::SritModel s(25);
  double x = 0, y = 0, ex = 0, ey = 0, c = 0, l = 0, ec = 0, el = 0;
  ASSERT_EQ(GenImg2Geo(SENSOR_SRIT, &s.m, 1200, 3400, 250, &x, &y), 1);
  EXPECT_EQ(s.m.direction, 1);
  SRITTransform(&s.m, 1200, 3400, 250, &ex, &ey);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
  ASSERT_EQ(GenGeo2Img(SENSOR_SRIT, &s.m, x, y, 250, &c, &l), 1);
  EXPECT_EQ(s.m.direction, 0);
  EXPECT_NEAR(c, 1200, 0.01);
  EXPECT_NEAR(l, 3400, 0.01);

  // Orbital model on the synthetic radar scene.
  rtcsscene::Scene scene;
  rtcsscene::RawFile raw(scene, rtcsscene::Records(scene));
  rtcsscene::Gcps g(scene);
  RTCSModel* r = nullptr;
  ASSERT_EQ(IMPTrap([&] { r = RTCSGenModel(raw.fp, raw.segment, &g.info); }), 1);
  EXPECT_EQ(GenImg2Geo(SENSOR_RTCS, r, 400, 80.5, 300, &x, &y), RTCSCalGeodeticPosition(r, 400, 80.5, 300, &ex, &ey));
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
  EXPECT_EQ(GenGeo2Img(SENSOR_RTCS, r, x, y, 300, &c, &l), RTCSGeo2Img(r, x, y, 300, &ec, &el));
  EXPECT_EQ(c, ec);
  EXPECT_EQ(l, el);
  // Outside the lines the model's 0 comes through.
  EXPECT_EQ(GenImg2Geo(SENSOR_RTCS, r, 400, -3, 0, &x, &y), 0);
  EXPECT_EQ(CheckImgRes("/nonexistent/raw.zyq", SENSOR_RTCS, 2, r), scene.pixelRes);
  RTCSFreeModel(r);

  // Rational function model: from no estimate whatever the outputs held.
  Rational rf;
  double h = 120;
  ex = ey = -9999.0;
  const int own = RFImg2Geo(rf.m, 250, 700, &ex, &ey, &h, nullptr, 0, 0);
  for (double start : {0.0, -74.95, 1e6}) {
    x = y = start;
    EXPECT_EQ(GenImg2Geo(SENSOR_RF, rf.m, 250, 700, 120, &x, &y), own) << start;
    EXPECT_EQ(x, ex) << start;
    EXPECT_EQ(y, ey) << start;
  }
  ASSERT_EQ(GenGeo2Img(SENSOR_RF, rf.m, x, y, 120, &c, &l), 1);
  RFGeo2Img(rf.m, x, y, 120, &ec, &el);
  EXPECT_EQ(c, ec);
  EXPECT_EQ(l, el);
  // One sample is 0.0002 degree of longitude at latitude 45: about 15.7 m.
  EXPECT_NEAR(CheckImgRes("/nonexistent/rf.zyq", SENSOR_RF, 2, rf.m), 15.7, 0.2);
}

// A file that exists gives its own model, whatever model is passed.
TEST(SensorSwitch, PixelSizeOfAFilesModel) {
  TempDir dir;
  const std::string path = dir.file("scene.zyq");
  FILE* fp = IDBCreate(path.c_str(), 100, 100, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  Rational stored;
  ASSERT_EQ(GDBRFModelIO(fp, 1, 0, stored.m), stored.m);
  const int segment = IDBSegNext(fp, 180, 0);
  IDBClose(fp);
  Rational given;
  given.m->parameters[1] = 1.0;  // ten times coarser than the stored one
  EXPECT_NEAR(CheckImgRes(path.c_str(), SENSOR_RF, segment, given.m), 15.7, 0.2);
  EXPECT_GT(CheckImgRes("/nonexistent/scene.zyq", SENSOR_RF, segment, given.m), 100.0);
}

namespace {

// A vertical camera of 150 mm at 1500 m with 10 micrometre pixels on a
// 2000 x 2000 image: a pixel is 0.1 m on the ground at elevation 0 and
// (1500 - h) / 15000 m at elevation h.
AirPhotoModel* Camera(double reference) {
  AirPhotoModel* m = APAllocate(nullptr);
  double* p = m->params;
  p[0] = 150;
  p[1] = 1000;
  p[2] = 2000;
  p[3] = 1500;
  p[4] = p[8] = p[12] = 1;
  p[13] = -10, p[14] = 0.01;
  p[17] = 10, p[19] = -0.01;
  p[21] = 1000, p[22] = 100;
  p[25] = 1000, p[27] = -100;
  p[43] = 6371000;
  p[AP_REFERENCE_ELEVATION] = reference;
  m->ints[0] = m->ints[1] = 2000;
  return m;
}

}  // namespace

// The airphoto model's pixel is measured at its reference elevation; from
// a file, the image size is the file's and the model its segment's.
TEST(SensorSwitch, PixelSizeOfAnAirphotoModel) {
  AirPhotoModel* given = Camera(600);
  EXPECT_NEAR(CheckImgRes("/nonexistent/photo.zyq", SENSOR_AIRPHOTO, 2, given), 0.06, 1e-9);
  double x = 0, y = 0, ex = 0, ey = 0;
  ASSERT_EQ(GenImg2Geo(SENSOR_AIRPHOTO, given, 700, 300, 50, &x, &y), 1);
  APImg2Geo(given, 700, 300, 50, &ex, &ey);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);

  TempDir dir;
  const std::string path = dir.file("photo.zyq");
  FILE* fp = IDBCreate(path.c_str(), 2000, 2000, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  AirPhotoModel* stored = Camera(0);
  ASSERT_EQ(GDBAPModelIO(fp, 1, 0, stored), stored);
  const int segment = IDBSegNext(fp, 180, 0);
  IDBClose(fp);
  EXPECT_NEAR(CheckImgRes(path.c_str(), SENSOR_AIRPHOTO, segment, given), 0.1, 1e-9);
  // A segment that holds no airphoto model is the reader's error.
  int ok = 1;
  {
    Warnings shown;
    ok = IMPTrap([&] { CheckImgRes(path.c_str(), SENSOR_AIRPHOTO, segment + 7, given); });
  }
  EXPECT_EQ(ok, 0);
  APDeallocate(stored);
  APDeallocate(given);
}

TEST(SensorSwitch, UnknownKind) {
  double x = 7, y = 8, z = 9;
  EXPECT_EQ(GenImg2Geo(5, nullptr, 1, 1, 0, &x, &y), 0);
  EXPECT_EQ(GenGeo2Img(5, nullptr, 1, 1, 0, &x, &y), 0);
  EXPECT_EQ(CalElev(5, nullptr, 1, 1, nullptr, 2, 2, 0, &x, &y, &z), 0);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 8.0);
  EXPECT_EQ(z, 9.0);
  std::string text;
  int ok = 1;
  {
    Warnings shown;
    ok = IMPTrap([&] { CheckImgRes("/nonexistent/raw.zyq", 5, 1, nullptr); });
    text = IMPErrString() ? IMPErrString() : "";
  }
  EXPECT_EQ(ok, 0);
  EXPECT_NE(text.find("Error! Unknown Model."), std::string::npos) << text;
}

}  // namespace sensorconv_test
