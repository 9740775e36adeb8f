// The satellite model's conversions on a model of known parameters: the
// Toutin equations back and forth for each form, the curvature and tilt
// switches, SPOT attitude lines and level-1B positions, the residuals, a
// model kept in a "MODEL" segment, and the stereo intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "orbitrecords.h"
#include "sritscene.h"
#include "testsupport.h"

namespace srit_test {

using Model = sritscene::SritModel;

namespace {

void Forward(const SRITInfo& m, double column, double line, double z, double* X, double* Y) {
  toutin_1(&m, m.Parameters[4] - column, line - m.Parameters[10], z, X, Y);
}

}  // namespace

TEST(SRITToutin, EachFormGoesBackToItsImagePosition) {
  struct Case {
    int code;
    double tilt;
    bool attitude;
  } cases[] = {{0, 0, false},  {1, 0, true},      {23, 0, false}, {24, 0, false},
               {25, 0, false}, {25, 0.02, false}, {38, 0, false}};
  for (const Case& c : cases) {
    Model a(c.code);
    a.m.Parameters[18] = c.tilt;
    if (c.code == 38) {
      a.m.Parameters[19] = 1e-9;
      a.m.Parameters[20] = 1e-13;
      a.m.Parameters[21] = 1e-12;
      a.m.Parameters[22] = 1e-6;
    }
    if (c.attitude) {
      a.m.Orbit = orbittest::Make(GDB_ORBIT_ATTITUDE, 6000).release();
      a.m.Orbit->NumberImageLine = 6000;
      for (int i = 0; i < 6000; ++i) a.m.Orbit->OrbitLine->AttitudeSeg->Line[i] = {0.5 + 1e-4 * i, -0.25};
    }
    for (double z : {0.0, 1500.0})
      for (double column : {10.0, 2999.0, 5900.0})
        for (double line : {20.0, 3300.0, 5980.0}) {
          double X = 0, Y = 0, col = 0, lin = 0;
          Forward(a.m, column, line, z, &X, &Y);
          toutin(&a.m, X, Y, z, &col, &lin);
          EXPECT_NEAR(col, column, 0.01) << c.code << " " << z << " " << column << " " << line;
          EXPECT_NEAR(lin, line, 0.01) << c.code << " " << z << " " << column << " " << line;
        }
  }
}

TEST(SRITToutin, CurvatureAttitudeAndTiltSwitches) {
  // SPOT without attitude lines is code 23 but for the earth curvature,
  // which only acts away from the reference column.
  Model spot(0), tm(23), other(25), tiny(25);
  tiny.m.Parameters[18] = 5e-8;
  double xs, ys, xt, yt;
  Forward(spot.m, 3000, 100, 500, &xs, &ys);
  Forward(tm.m, 3000, 100, 500, &xt, &yt);
  EXPECT_NEAR(xs, xt, 1e-9);
  EXPECT_NEAR(ys, yt, 1e-9);
  Forward(spot.m, 100, 100, 500, &xs, &ys);
  Forward(tm.m, 100, 100, 500, &xt, &yt);
  EXPECT_GT(std::hypot(xs - xt, ys - yt), 0.01);
  // A tilt coefficient below 1e-7 is no tilt in either direction.
  double xo, yo, xn, yn, co, lo, cn, ln;
  Forward(other.m, 100, 200, 800, &xo, &yo);
  Forward(tiny.m, 100, 200, 800, &xn, &yn);
  EXPECT_EQ(xo, xn);
  EXPECT_EQ(yo, yn);
  toutin(&other.m, xo, yo, 800, &co, &lo);
  toutin(&tiny.m, xo, yo, 800, &cn, &ln);
  EXPECT_EQ(co, cn);
  EXPECT_EQ(lo, ln);
  // Attitude lines shift the ground; line numbers outside them shift
  // nothing.
  Model att(0);
  att.m.Orbit = orbittest::Make(GDB_ORBIT_ATTITUDE, 10).release();
  for (int i = 0; i < 10; ++i) att.m.Orbit->OrbitLine->AttitudeSeg->Line[i] = {3.0, 2.0};
  Forward(att.m, 100, 5, 0, &xt, &yt);
  Forward(spot.m, 100, 5, 0, &xs, &ys);
  EXPECT_GT(std::hypot(xs - xt, ys - yt), 1.0);
  Forward(att.m, 100, 11, 0, &xt, &yt);
  Forward(spot.m, 100, 11, 0, &xs, &ys);
  EXPECT_EQ(xs, xt);
  EXPECT_EQ(ys, yt);
}

// A level-1B SPOT scene whose two polynomial sets are inverse: the model
// converts both ways and comes back; without the block it does not convert.
TEST(SRITModel, LevelOneBAndTheModelSegment) {
  Model b(0), a(0);
  for (Model* m : {&b, &a}) {
    m->m.Orbit = orbittest::Make(GDB_ORBIT_ATTITUDE, 2).release();
    std::strcpy(m->m.Orbit->SatelliteSensor, "PLA");
  }
  double* K = b.m.Orbit->SPOT1_A;
  b.m.Orbit->SPOT1Count = 20;
  K[0] = 5, K[1] = 1;          // line 1A to 1B
  K[4] = 2, K[5] = 1;          // column 1A to 1B before the line term
  K[8] = -5, K[9] = 1;         // line 1B to 1A
  K[12] = -2, K[13] = 1;       // column 1B to 1A after the line term
  K[16] = 1.5, K[17] = 0.001;  // the line term
  double c = 1234.5, l = 2345.25;
  SPOT1BTo1A(&b.m, &c, &l);
  EXPECT_NEAR(l, 2340.25, 1e-9);
  SPOT1ATo1B(&b.m, &c, &l);
  EXPECT_NEAR(c, 1234.5, 1e-9);
  EXPECT_NEAR(l, 2345.25, 1e-9);

  ProjInfo_t proj;
  InitProjInfo(&proj, 0);
  b.m.Projection = a.m.Projection = &proj;
  double c1b, l1b, c1a, l1a, x, y;
  b.m.direction = a.m.direction = 0;
  SRITTransform(&b.m, 503000, 4001000, 300, &c1b, &l1b);
  SRITTransform(&a.m, 503000, 4001000, 300, &c1a, &l1a);
  EXPECT_NEAR(l1b - l1a, 5.0, 1e-6);
  b.m.direction = 1;
  SRITTransform(&b.m, c1b, l1b, 300, &x, &y);
  EXPECT_NEAR(x, 503000, 0.01);
  EXPECT_NEAR(y, 4001000, 0.01);

  // Kept in a "MODEL" segment and read back, the model transforms alike.
  TempDir dir;
  FILE* fp = IDBCreate(dir.file("scene.zyq").c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  b.m.Projection = nullptr;
  std::strcpy(b.m.GCPUnit, "UTM 11 S E000");
  ASSERT_EQ(GDBSatModelIO(fp, 1, 0, &b.m), &b.m) << IMPErrString();
  const int segment = IDBSegNext(fp, 180, 0);
  Model read(0);
  ASSERT_EQ(GDBSatModelIO(fp, 0, segment, &read.m), &read.m) << IMPErrString();
  IDBClose(fp);
  b.m.Projection = &proj;
  double c2, l2;
  read.m.direction = b.m.direction = 0;
  ProjInfo_t* kept = read.m.Projection;
  read.m.Projection = &proj;
  SRITTransform(&read.m, 503000, 4001000, 300, &c2, &l2);
  EXPECT_NEAR(c2, c1b, 1e-6);
  EXPECT_NEAR(l2, l1b, 1e-6);
  read.m.Projection = kept;
  std::free(read.m.Projection);
  read.m.Projection = nullptr;
  std::free(read.m.DistanceChanges);
  std::free(read.m.AttitudeChanges);
  std::free(b.m.DistanceChanges);
  b.m.Projection = a.m.Projection = nullptr;
}

TEST(SRITModel, ResidualsAndStereo) {
  Model m(25);
  std::vector<double> gx, gy, gz, ix, iy;
  for (double column : {100.0, 3000.0, 5000.0}) {
    double X, Y;
    Forward(m.m, column, 1000, 200, &X, &Y);
    gx.push_back(X);
    gy.push_back(Y);
    gz.push_back(200);
    ix.push_back(column);
    iy.push_back(1000);
  }
  double rx = -1, ry = -1;
  SRITRMSError(&m.m, 1, gx.data(), gy.data(), gz.data(), ix.data(), iy.data(), &rx, &ry);
  EXPECT_EQ(rx, 0.0);
  EXPECT_EQ(ry, 0.0);
  ix[1] += 0.3;
  SRITRMSError(&m.m, 3, gx.data(), gy.data(), gz.data(), ix.data(), iy.data(), &rx, &ry);
  EXPECT_NEAR(rx, std::sqrt(0.09 / 2), 1e-3);
  EXPECT_NEAR(ry, 0.0, 1e-3);

  // Looking from both sides at a point 700 m up.
  Model left(25, 0.3), right(25, -0.3);
  const double X = 501000, Y = 4002000, h = 700;
  double c1, l1, c2, l2;
  toutin(&left.m, X, Y, h, &c1, &l1);
  toutin(&right.m, X, Y, h, &c2, &l2);
  const SRITInfo* pair[2] = {&left.m, &right.m};
  double x, y, e;
  ASSERT_EQ(SRITDetGeo(pair, c1, l1, c2, l2, &x, &y, &e), 1);
  EXPECT_NEAR(x, X, 2.0);
  EXPECT_NEAR(y, Y, 2.0);
  EXPECT_NEAR(e, h, 5.0);
  // One ray twice: no intersection, and nothing half-solved left behind.
  const SRITInfo* same[2] = {&left.m, &left.m};
  EXPECT_EQ(SRITDetGeo(same, c1, l1, c1, l1, &x, &y, &e), 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(e, 0.0);
}

}  // namespace srit_test
