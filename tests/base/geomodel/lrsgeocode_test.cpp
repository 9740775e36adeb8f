// The orbit model of a whole-orbit AVHRR scene: line times and their
// fall-backs, the mapping table, ground and image positions, refinement,
// and the satellite and sun angles with their grid.
#include "base/geomodel/lrsgeocode.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace lrsgeocode_test {

namespace {

// Builds synthetic AVHRR orbit records, turns them into orbit models and checks times, positions,
// refinement and viewing angles against known values. Scene owns the record with its orbital
// elements and time stamps, and Model initialises an LRSOrbitModel from it and releases it again.
// A fresh model evaluates the orbit in full; after LRSSetupCoordinateMapping the same calls
// interpolate in a table of satellite positions and attitudes. The angle grid is a further
// optional step on top of that. Image positions count from the corner, so the centre of the first
// sample is at 0.5.
const double kPi = 3.14159265358979323846;

// A moment as day of the year, hour, minute and seconds with their fraction.
struct Clock {
  int day, hour, minute;
  double second;
};

// A NOAA-like descending pass: epoch day 5 of 2003 at 01:00:00, lines of
// the scene stamped from `first` to `last` at six lines a second.
struct Scene {
  // Only the two end lines get stamps of their own, and the lines between repeat the first, so the
  // time span has to come from the ends. A rotated scene takes the later time as its first.
  Scene(int lines, Clock first, Clock last, bool rotated = false) {
    record = AVHCreateEphemerisSegRecord(lines);
    record->Type = GDB_ORBIT_AVHRR;
    std::snprintf(record->DateImageTaken, sizeof record->DateImageTaken, "%4d/%02d/%02d", 2003, 1, 5);
    AvhrrSeg* a = record->OrbitLine->AvhrrSegment;
    a->AvhIsImageRotated = rotated;
    // The bound of 17 leaves room for 16 characters and the terminator.
    auto set = [a](int field, const char* text) { std::snprintf(a->AvhText[field], 17, "%s", text); };
    set(2, "2003005");
    set(3, "3600000");
    set(4, "0");
    set(13, "01");
    set(14, "00");
    set(15, "00000");
    set(16, "1050000");
    set(19, "00110000");
    set(20, "09000000");
    set(21, "12000000");
    set(22, "09870000");
    set(23, "27000000");
    set(24, "07229000");
    Stamp(0, first);
    Stamp(lines - 1, last);
    // This copy has to follow the first stamp, or the middle lines would carry no time.
    for (int i = 1; i < lines - 1; ++i) a->Line[i] = a->Line[0];
  }
  ~Scene() { AVHDestroyEphemerisSegRecord(record); }
  // Writes one moment in two forms, an eight-byte time code split over two fields and the
  // milliseconds within the day. Only the code holds the day, so the milliseconds alone cannot
  // show that midnight has passed.
  void Stamp(int i, Clock c) {
    GDBAvhrrLine& l = record->OrbitLine->AvhrrSegment->Line[i];
    const int whole = int(c.second);
    // The fraction is kept in ten-thousandths, spread over two bytes: 39.8333 seconds give 39,
    // then 8333 as 83 and 33.
    const int rest = int(std::lround((c.second - whole) * 10000));
    // The day takes two bytes of two decimal digits, so day 300 is stored as 3 and 0.
    const uint8_t code[8] = {uint8_t(c.day / 100), uint8_t(c.day % 100), uint8_t(c.hour),     uint8_t(c.minute),
                             uint8_t(whole),       uint8_t(rest / 100),  uint8_t(rest % 100), 0};
    std::memcpy(l.Field28, code, 4);
    std::memcpy(l.Field32, code + 4, 4);
    // For 01:11:39.8333 this is 4260000 + 39833 = 4299833.
    l.StartScanTimeGMTMsec = ((c.hour * 60 + c.minute) * 60) * 1000 + int(std::lround(c.second * 1000));
  }
  GDBSatEphemeris* record;
};

// 600 lines from 01:10:00 on: model times 600 s to 699.83 s after the epoch.
const Clock kFirst{5, 1, 10, 0.0};
// The 599 steps between 600 lines, at a sixth of a second each, make 99.8333 seconds.
const Clock kLast{5, 1, 11, 39.0 + 5.0 / 6.0};

// Ties a model's tables to a scope. The struct is not cleared first, so the initialisation has to
// set whatever LRSDeleteOrbitModel reads.
struct Model {
  explicit Model(const GDBSatEphemeris* record) { LRSInitOrbitModel(record, &m); }
  ~Model() { LRSDeleteOrbitModel(&m); }
  LRSOrbitModel m;
};

}  // namespace

TEST(LRSOrbitModelTest, InitialisesTimesAndScanGeometryForEitherDirection) {
  Scene forward(600, kFirst, kLast), backward(600, kLast, kFirst, true);
  Model f(forward.record), b(backward.record);
  // The end time lies one line step after the last stamp, so that the last line's own duration is
  // covered: 699.8333 + 0.1667 = 700.
  const double extension = 99.833333 / 599;
  EXPECT_NEAR(f.m.dfStartTime, 600.0, 1e-6);
  EXPECT_NEAR(f.m.dfEndTime, 699.833333 + extension, 1e-3);
  EXPECT_DOUBLE_EQ(f.m.dfLineOrigin, 0.5);
  EXPECT_DOUBLE_EQ(f.m.dfPixelOrigin, 0.5);
  EXPECT_DOUBLE_EQ(f.m.dfScanAngleStep, -0.00094399);
  EXPECT_DOUBLE_EQ(f.m.dfLineTime, 1.0 / 6.0);
  // The rotated scene's last line is its earliest: origins at the far end.
  EXPECT_NEAR(b.m.dfStartTime, 600.0, 1e-6);
  EXPECT_DOUBLE_EQ(b.m.dfLineOrigin, 599.5);
  EXPECT_DOUBLE_EQ(b.m.dfPixelOrigin, 2047.5);
  EXPECT_DOUBLE_EQ(b.m.dfScanAngleStep, 0.00094399);
  EXPECT_DOUBLE_EQ(b.m.dfLineTime, -1.0 / 6.0);
  EXPECT_DOUBLE_EQ(b.m.dfSampleTime, -0.00002828);
  EXPECT_EQ(f.m.nLines, 600);
  EXPECT_EQ(f.m.nSamples, 2048);
  EXPECT_DOUBLE_EQ(f.m.dfMapStart, -150.0);
  // The table has one node a second and reaches 150 seconds beyond the scene at both ends, about
  // 400 nodes for 100 seconds. The count repeats the truncation of the model, because the span may
  // fall just below a whole number.
  EXPECT_EQ(f.m.nMapCount, int(f.m.dfEndTime - f.m.dfStartTime + 300.0) + 1);
  EXPECT_DOUBLE_EQ(f.m.dfMapEnd, -150.0 + f.m.nMapCount - 1);
  EXPECT_EQ(f.m.pasMap, nullptr);
  EXPECT_NEAR(f.m.adfElements[0], 7229.0, 1e-9);
  EXPECT_NEAR(f.m.adfElements[2], 98.7 * kPi / 180, 1e-12);
  // The scan line at the middle sample looks almost straight down.
  double angle = 0, time = 0;
  int year = 0;
  LRSScanAngleAndTime(&f.m, 1024.5, 0.5, &angle, &time, &year);
  // The middle of 2048 samples lies half a sample before this one. Half of -0.00094399 radians is
  // -0.027 degrees.
  EXPECT_NEAR(angle, -0.027, 0.001);
  // Time counts from the start of the year, so day 5 adds four whole days; to the line's time come
  // 1024 sample times and a fixed 0.005308 seconds.
  EXPECT_NEAR(time, 4 * 86400.0 + 3600.0 + 600.0 + 1024 * 0.00002828 + 0.005308, 1e-6);
  EXPECT_EQ(year, 2003);
}

TEST(LRSOrbitModelTest, InitReadsTheOrbitSegmentOfAFile) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("orbit.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBSatEphemeris* record = nullptr;
  LRSOrbitModel m;
  std::memset(&m, 0, sizeof m);
  // No orbit segment yet: the read's error reaches the caller's trap.
  EXPECT_FALSE(IMPTrap([&] { LRSInit(fp, 0, &record, &m); }));
  EXPECT_NE(IMPErrno(), 0);
  EXPECT_EQ(record, nullptr);
  Scene s(600, kFirst, kLast);
  ASSERT_EQ(GDBSatEphemerisIO(fp, 1, 0, s.record), 0);
  ASSERT_TRUE(IMPTrap([&] { LRSInit(fp, 0, &record, &m); })) << IMPErrString();
  ASSERT_NE(record, nullptr);
  // A model made straight from the record in memory is the reference, so a field lost on the way
  // through the file would show.
  Model direct(s.record);
  EXPECT_DOUBLE_EQ(m.dfStartTime, direct.m.dfStartTime);
  EXPECT_DOUBLE_EQ(m.dfEndTime, direct.m.dfEndTime);
  EXPECT_DOUBLE_EQ(m.adfElements[5], direct.m.adfElements[5]);
  EXPECT_EQ(m.nLines, 600);
  LRSDelete(&m, record);
  // LRSDelete leaves the block of the record itself to the caller, who frees it afterwards.
  std::free(record);
  GDBClose(fp);
}

TEST(LRSOrbitModelTest, TimeCodeFallBacksAndMidnightWarn) {
  struct Case {
    Clock first, last;
    bool rotated;
    const char* message;
    double span;  // end - start before the one-line extension
  } cases[] = {
      // Both codes equal: the per-line milliseconds (here equal too, so
      // the span stays 0 but finite).
      {kFirst, kFirst, false, "Using GMT time instead of satellite timecodes for orbital modeling.\n\n", 0.0},
      // A code on day 300 of a scene taken on day 5.
      {{300, 1, 10, 0.0},
       kLast,
       false,
       "Using GMT time instead of satellite timecodes for orbital modeling.\n\n",
       99.833333},
      {{5, 23, 59, 30.0},
       {5, 0, 0, 40.0},
       false,
       "Warning: Image crosses over 0h GMT - adjusting end time for orbital modeling.\n\n",
       70.0},
      {{5, 0, 0, 40.0},
       {5, 23, 59, 30.0},
       true,
       "Warning: Image crosses over 0h GMT - adjusting end time for orbital modeling.\n\n",
       70.0},
  };
  for (const Case& c : cases) {
    // 421 lines have 420 steps, which at six lines a second are the 70 seconds of the midnight
    // cases. There both stamps say day 5: 40 - 86370 = -86330, and one day more gives 70.
    Scene s(421, c.first, c.last, c.rotated);
    testing::internal::CaptureStdout();
    Model m(s.record);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    const double raw = m.m.dfEndTime - m.m.dfStartTime;
    // The model's span is longer by one line step, that is by 421/420; the factor takes this off
    // again, as from 70.1667 to 70.
    EXPECT_NEAR(raw * 420.0 / 421.0, c.span, 1e-3) << c.message;
    EXPECT_TRUE(std::isfinite(m.m.dfEndTime));
  }
}

TEST(LRSOrbitModelTest, EpochTimeMismatchWarnsAndUsesDerivedValue) {
  Scene s(600, kFirst, kLast);
  // This is 123 milliseconds off the epoch of 01:00:00 that the other fields give.
  std::snprintf(s.record->OrbitLine->AvhrrSegment->AvhText[3], 17, "%s", "3600123");
  testing::internal::CaptureStdout();
  Model m(s.record);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning: CEOS Epoch time within day value, 3600123,\nappears to be invalid. Using derived "
                     "value, 3600000, instead.\n\n"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(m.m.dfEpochSeconds, 4 * 86400.0 + 3600.0);
}

TEST(LRSOrbitModelTest, UnusableOrbitSegmentsAreErrors) {
  // A single line has no step between lines from which a line time could be derived.
  Scene oneLine(1, kFirst, kFirst);
  Scene overADay(600, kFirst, {6, 3, 0, 0.0});  // 26 hours of lines
  GDBSatEphemeris plain;
  std::memset(&plain, 0, sizeof plain);
  const GDBSatEphemeris* records[] = {oneLine.record, overADay.record, &plain};
  for (const GDBSatEphemeris* r : records) {
    LRSOrbitModel m;
    // Cleared by hand, since the checks below read the model after a failed initialisation. No
    // Model is used, because its constructor would raise the error outside the trap.
    std::memset(&m, 0, sizeof m);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(IMPTrap([&] { LRSInitOrbitModel(r, &m); }));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_EQ(m.nMapCount, 0);
    EXPECT_EQ(m.pasMap, nullptr);
  }
}

TEST(LRSOrbitModelTest, GroundAndImagePositionsRoundTripWithAndWithoutMapping) {
  Scene s(600, kFirst, kLast);
  Model m(s.record);
  const double points[][2] = {{0.5, 0.5}, {1024.5, 300.5}, {2047.5, 599.5}, {300.0, 450.0}};
  double full[4][2];
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass evaluates the orbit in full and keeps its positions; the second repeats the
    // same points through the table.
    if (pass == 1) LRSSetupCoordinateMapping(&m.m);
    for (int i = 0; i < 4; ++i) {
      double lon = 0, lat = 0, x = 0, y = 0;
      LRSImageToGeodetic(&m.m, points[i][0], points[i][1], &lon, &lat);
      ASSERT_TRUE(std::isfinite(lon) && std::isfinite(lat));
      LRSGeodeticToImage(&m.m, lon, lat, 0.0, &x, &y);
      EXPECT_NEAR(x, points[i][0], 0.02) << pass << " " << i;
      EXPECT_NEAR(y, points[i][1], 0.02) << pass << " " << i;
      if (pass == 0) {
        full[i][0] = lon;
        full[i][1] = lat;
      } else {
        // The 1-second table reproduces the full evaluation within metres.
        EXPECT_NEAR(lon, full[i][0], 1e-3);
        EXPECT_NEAR(lat, full[i][1], 1e-3);
      }
    }
  }
  // A scan swath is about 2,900 km wide: the two ends of a line are more
  // than 20 degrees of longitude apart at these latitudes, and the
  // satellite flies 830 to 870 km up.
  double sat[3], lon = 0, lat = 0, h = 0;
  LRSSatelliteXYZ(&m.m, 1024.5, 300.5, sat);
  LRSSatelliteLonLatHeight(sat, &lon, &lat, &h);
  EXPECT_GT(h, 800.0);
  EXPECT_LT(h, 900.0);
  // The ground under the satellite twenty minutes after the scene is
  // outside it.
  Model unmapped(s.record);
  // Needs a model without a table, since a mapped one would stop at its last node, some 150
  // seconds after the scene. The time is a fractional day of the year: day 5, one hour for the
  // epoch, then the seconds since the epoch.
  LRSSatelliteXYZAtTime(&unmapped.m, 5.0 + 1.0 / 24 + (unmapped.m.dfEndTime + 1200.0) / 86400.0, sat);
  LRSSatelliteLonLatHeight(sat, &lon, &lat, &h);
  // Starting from 1 shows that the call really writes its marker for a position outside the scene,
  // line -10000 and sample 0.
  double x = 1, y = 1;
  LRSGeodeticToImage(&m.m, lon, lat, 0.0, &x, &y);
  EXPECT_EQ(y, -10000.0);
  EXPECT_EQ(x, 0.0);
}

TEST(LRSOrbitModelTest, MappedQueriesOutsideTheSpanTakeTheEndNodes) {
  Scene s(600, kFirst, kLast);
  Model m(s.record);
  LRSSetupCoordinateMapping(&m.m);
  const LRSMapNode& first = m.m.pasMap[0];
  const LRSMapNode& last = m.m.pasMap[m.m.nMapCount - 1];
  const double epochDay = 5.0 + 1.0 / 24;  // epoch as a fractional day from 1
  double xyz[3];
  LRSSatelliteXYZAtTime(&m.m, epochDay + (m.m.dfStartTime - 5000.0) / 86400.0, xyz);
  // Exact equality holds because the end node is taken over as it stands, with no interpolation or
  // extrapolation.
  EXPECT_EQ(xyz[0], first.dfX);
  EXPECT_EQ(xyz[2], first.dfZ);
  LRSSatelliteXYZAtTime(&m.m, epochDay + (m.m.dfStartTime + 5000.0) / 86400.0, xyz);
  EXPECT_EQ(xyz[0], last.dfX);
  EXPECT_EQ(xyz[2], last.dfZ);
}

TEST(LRSOrbitModelTest, InterpolatedRollCrossesPlusMinusPiTheShortWay) {
  // Two hand-made nodes of one position, pitched so that a roll of pi
  // looks at the Earth's centre; rolls either side of pi meet at pi.
  auto build = [](double roll0, double roll1, LRSMapNode* nodes, LRSOrbitModel* m) {
    std::memset(m, 0, sizeof *m);
    m->dfLineTime = 1.0;
    m->dfScanAngleStep = 1e-3;
    m->nSamples = 2048;
    m->dfMapStart = 0;
    m->dfMapEnd = 1;
    m->dfMapStep = 1;
    m->nMapCount = 2;
    m->pasMap = nodes;
    nodes[0] = {7200.0, 0, 0, roll0, kPi / 2, 0};
    nodes[1] = {7200.0, 0, 0, roll1, kPi / 2, 0};
  };
  LRSMapNode across[2], straight[2];
  LRSOrbitModel a, b;
  // Halfway between pi - 0.1 and -pi + 0.1 a plain mean would be 0 and look away from the Earth.
  // Going the short way, over 0.2 radians, gives pi.
  build(kPi - 0.1, -kPi + 0.1, across, &a);
  build(kPi, kPi, straight, &b);
  double lonA = 0, latA = 0, lonB = 0, latB = 0;
  LRSImageToGeodetic(&a, 100.0, 0.5, &lonA, &latA);
  LRSImageToGeodetic(&b, 100.0, 0.5, &lonB, &latB);
  // The satellite is above longitude 0, latitude 0. A position near there shows that the view
  // meets the ground, so the comparison below does not pass on two misses.
  EXPECT_LT(std::hypot(lonB, latB), 2.0);
  EXPECT_NEAR(lonA, lonB, 1e-6);
  EXPECT_NEAR(latA, latB, 1e-6);
}

TEST(LRSOrbitModelTest, RefinementPullsAShiftedOrbitOntoItsControlPoints) {
  Scene s(600, kFirst, kLast);
  Model truth(s.record), model(s.record);
  // The control points come from this shifted model, and the other one has to find the shift from
  // them.
  truth.m.dfAnomalyCorrection = 2e-4;  // about 1.4 km along the track
  const double spots[][2] = {{100.5, 50.5}, {1900.5, 80.5}, {1024.5, 300.5}, {200.5, 550.5}, {1800.5, 590.5}};
  double x[5], y[5], h[5], lon[5], lat[5];
  for (int i = 0; i < 5; ++i) {
    x[i] = spots[i][0];
    y[i] = spots[i][1];
    h[i] = 0;
    LRSImageToGeodetic(&truth.m, x[i], y[i], &lon[i], &lat[i]);
  }
  // Worst distance in pixels between the control points and where the model puts their ground
  // positions.
  auto error = [&](const LRSOrbitModel& m) {
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
      double ex = 0, ey = 0;
      LRSGeodeticToImage(&m, lon[i], lat[i], 0.0, &ex, &ey);
      worst = std::fmax(worst, std::hypot(ex - x[i], ey - y[i]));
    }
    return worst;
  };
  const LRSOrbitModel before = model.m;
  LRSRefine(&model.m, 0, x, y, h, lon, lat);
  // With no control points the refinement must leave the whole struct as it was, byte for byte.
  EXPECT_EQ(std::memcmp(&before, &model.m, sizeof before), 0);
  const double initial = error(model.m);
  // Makes sure that the shift is visible at the start, since the limit below is relative to this
  // value.
  EXPECT_GT(initial, 0.8);
  LRSRefine(&model.m, 5, x, y, h, lon, lat);
  EXPECT_LT(error(model.m), initial * 0.3);
  EXPECT_NEAR(model.m.dfAnomalyCorrection, 2e-4, 1e-4);
}

TEST(LRSOrbitModelTest, KalmanUpdateAndItsSingularCase) {
  double state[1] = {1.0}, cov[1] = {1.0};
  const double residual[1] = {2.0}, h[1] = {1.0}, noise[1] = {1.0};
  // The gain is 1 / (1 + 1) = 0.5, so the state moves by 0.5 * 2 from 1 to 2 and the covariance
  // halves. The residual is the difference already formed, not the measurement itself.
  KalmanUpdate(1, 1, state, cov, residual, h, noise);
  EXPECT_DOUBLE_EQ(state[0], 2.0);
  EXPECT_DOUBLE_EQ(cov[0], 0.5);
  const double zero[1] = {0.0};
  testing::internal::CaptureStderr();
  // Without sensitivity and noise the matrix to invert is 0. The update prints its message and
  // leaves state and covariance alone.
  KalmanUpdate(1, 1, state, cov, residual, zero, zero);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Encountered singular matrix in KalmanUpdate.\n");
  EXPECT_DOUBLE_EQ(state[0], 2.0);
  EXPECT_DOUBLE_EQ(cov[0], 0.5);
}

// The two encodings turn by 180 degrees but differ at the seam: 180 becomes 0 for the satellite
// azimuth and 360 for the relative one.
TEST(LRSAnglesTest, AzimuthEncodingsWrapIntoTheCircle) {
  struct Case {
    double (*f)(double);
    double in, out;
  } cases[] = {
      {LRSEncodeSatAzimuthAngle, 90, 270},      {LRSEncodeSatAzimuthAngle, 180, 0},
      {LRSDecodeSatAzimuthAngle, 270, 90},      {LRSEncodeRelativeAzimuthAngle, 200, 20},
      {LRSDecodeRelativeAzimuthAngle, 20, 200}, {LRSEncodeRelativeAzimuthAngle, 180, 360},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.f(c.in), c.out) << c.in;
}

TEST(LRSAnglesTest, AnglesAreSaneAtNadirAndFiniteAtAPole) {
  Scene s(600, kFirst, kLast);
  Model m(s.record);
  double lon = 0, lat = 0, satZen = 0, satAz = 0, sunZen = 0, sunAz = 0, rel = 0;
  LRSImageToGeodetic(&m.m, 1024.0, 300.5, &lon, &lat);
  LRSComputeAngles(&m.m, 1024.0, 300.5, lon, lat, &satZen, &satAz, &sunZen, &sunAz, &rel);
  EXPECT_LT(satZen, 2.0);
  LRSImageToGeodetic(&m.m, 0.5, 300.5, &lon, &lat);
  LRSComputeAngles(&m.m, 0.5, 300.5, lon, lat, &satZen, nullptr, &sunZen, nullptr, &rel);
  // The first sample is scanned at 1023.5 * 0.00094399 radians, about 55 degrees. From an orbit
  // radius of 7229 km the Earth's curvature raises this to a zenith angle near 69 degrees. The
  // null pointers stand for angles that are not wanted.
  EXPECT_GT(satZen, 60.0);
  EXPECT_LT(satZen, 75.0);
  // Across nadir the raw satellite azimuth turns by 180 degrees; the
  // right half's encoded value continues the left half's.
  double left = 0, right = 0;
  LRSImageToGeodetic(&m.m, 600.5, 300.5, &lon, &lat);
  LRSComputeAngles(&m.m, 600.5, 300.5, lon, lat, &satZen, &left, &sunZen, &sunAz, &rel);
  LRSImageToGeodetic(&m.m, 1448.5, 300.5, &lon, &lat);
  LRSComputeAngles(&m.m, 1448.5, 300.5, lon, lat, &satZen, &right, &sunZen, &sunAz, &rel);
  // Samples 600.5 and 1448.5 lie 424 to either side of 1024.5. The remainder measures their
  // difference around the circle, so 359 and 1 count as 2 apart.
  EXPECT_NEAR(std::remainder(left - right, 360.0), 0.0, 5.0) << left << " " << right;
  // At a pole no azimuth has a direction: 0, not NaN.
  LRSComputeAngles(&m.m, 100.5, 300.5, 0.0, 90.0, &satZen, &satAz, &sunZen, &sunAz, &rel);
  EXPECT_EQ(sunAz, 0.0);
  EXPECT_TRUE(std::isfinite(satAz) && std::isfinite(rel) && std::isfinite(satZen) && std::isfinite(sunZen));
}

TEST(LRSAnglesTest, GridGeometryAndInterpolationAgreeWithBilinearOracle) {
  if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "numpy under /usr/bin/python3 is needed as the interpolation oracle";
  Scene s(41, kFirst, {5, 1, 10, 40.0 / 6.0});  // (41 - 1) is a multiple of 20
  Model m(s.record);
  LRSSetupCoordinateMapping(&m.m);
  testing::internal::CaptureStdout();
  LRSSetupOrbitModelForAngleGeneration(&m.m);
  testing::internal::GetCapturedStdout();
  // Nodes lie at every 20th sample up to 2040, which makes 103, and one more at sample 2047 closes
  // the narrower last cell of 7. The 40 line steps divide evenly into three rows with no extra
  // one.
  EXPECT_EQ(m.m.nGridColumns, 104);
  EXPECT_EQ(m.m.nGridRows, 3);
  EXPECT_EQ(m.m.nGridRemainderX, 7);
  EXPECT_EQ(m.m.nGridRemainderY, 0);
  EXPECT_EQ(m.m.nGridStepX, 20);
  // The last column holds the angles of sample 2047 exactly.
  double zen = 0, lon = 0, lat = 0;
  LRSImageToGeodetic(&m.m, 2047.5, 40.5, &lon, &lat);
  LRSComputeAngles(&m.m, 2047.5, 40.5, lon, lat, &zen, nullptr, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(m.m.padfAngleGrid[0][2 * 104 + 103], zen);

  const double queries[][2] = {{0.0, 0.0},     {13.7, 7.2},    {1023.9, 20.0}, {1030.2, 33.3}, {2039.9, 12.0},
                               {2040.0, 39.0}, {2047.9, 40.9}, {-5.0, 99.0},   {1500.5, 19.99}};
  // The process number keeps test runs that share the temporary folder apart.
  const std::string dir = ::testing::TempDir() + "lrs-grid-" + std::to_string(getpid());
  {
    // The inner block closes both streams, so their data is on disk before the script opens them.
    std::ofstream grid(dir + ".bin", std::ios::binary);
    for (int k = 0; k < 5; ++k)
      grid.write(reinterpret_cast<const char*>(m.m.padfAngleGrid[k]), sizeof(double) * 104 * 3);
    std::ofstream q(dir + ".txt");
    for (const auto& p : queries) q << p[0] << " " << p[1] << "\n";
  }
  // Repeats the lookup independently: positions are cut to whole pixels and clamped, then
  // interpolated along the samples in the three rows and between the rows. The node positions are
  // capped at 2047 and 40, which gives the last cell its true width.
  const std::string script =
      "import numpy as np,sys\n"
      "g=np.fromfile(sys.argv[1]).reshape(5,3,104)\n"
      "xs=np.minimum(20*np.arange(104),2047);ys=np.minimum(20*np.arange(3),40)\n"
      "for x,y in np.loadtxt(sys.argv[2],ndmin=2):\n"
      "  ix=min(max(int(x),0),2047);iy=min(max(int(y),0),40)\n"
      "  out=[]\n"
      "  for k in range(5):\n"
      "    rows=[np.interp(ix,xs,g[k,j]) for j in range(3)]\n"
      "    out.append('%.12f'%np.interp(iy,ys,rows))\n"
      "  print(' '.join(out))\n";
  std::ofstream(dir + ".py") << script;
  FILE* pipe = popen(("/usr/bin/python3 " + dir + ".py " + dir + ".bin " + dir + ".txt").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  for (const auto& p : queries) {
    double want[5] = {0}, got[5] = {0};
    // Stops the test when the script yields no numbers, or zeros would be compared as its answer.
    ASSERT_EQ(std::fscanf(pipe, "%lf %lf %lf %lf %lf", &want[0], &want[1], &want[2], &want[3], &want[4]), 5);
    LRSComputeInterpolatedAngles(&m.m, p[0], p[1], &got[0], &got[1], &got[2], &got[3], &got[4], 0, nullptr, nullptr);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << p[0] << "," << p[1] << " angle " << k;
  }
  pclose(pipe);
  std::remove((dir + ".bin").c_str());
  std::remove((dir + ".txt").c_str());
  std::remove((dir + ".py").c_str());

  // Decoding turns the right half's azimuths back; gains and offsets
  // apply only when both are given, after decoding.
  double raw[5], dec[5], scaled[5];
  const double gains[5] = {2, 2, 2, 2, 2}, offsets[5] = {1, 1, 1, 1, 1};
  // Gains without offsets here, and offsets without gains in the next call, must both leave the
  // angles unscaled.
  LRSComputeInterpolatedAngles(&m.m, 1500.5, 10.5, &raw[0], &raw[1], &raw[2], &raw[3], &raw[4], 0, gains, nullptr);
  LRSComputeInterpolatedAngles(&m.m, 1500.5, 10.5, &dec[0], &dec[1], &dec[2], &dec[3], &dec[4], 1, nullptr, offsets);
  LRSComputeInterpolatedAngles(&m.m, 1500.5, 10.5, &scaled[0], nullptr, &scaled[2], &scaled[3], &scaled[4], 1, gains,
                               offsets);
  EXPECT_DOUBLE_EQ(dec[1], LRSDecodeSatAzimuthAngle(raw[1]));
  EXPECT_DOUBLE_EQ(dec[4], LRSDecodeRelativeAzimuthAngle(raw[4]));
  EXPECT_DOUBLE_EQ(dec[0], raw[0]);
  EXPECT_DOUBLE_EQ(dec[3], raw[3]);
  // Angle 1 is left out because the scaled call passed a null pointer for it, so its element was
  // never written.
  for (int k : {0, 2, 3, 4}) EXPECT_DOUBLE_EQ(scaled[k], 2 * dec[k] + 1) << k;
  // Away from nadir the interpolated angles follow the rigorous ones.
  double exact[5];
  LRSImageToGeodetic(&m.m, 1500.5, 10.5, &lon, &lat);
  LRSComputeAngles(&m.m, 1500.5, 10.5, lon, lat, &exact[0], &exact[1], &exact[2], &exact[3], &exact[4]);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(raw[k], exact[k], 0.05) << k;
  // The destructor of Model releases the same struct again, so this first release has to leave
  // null pointers behind.
  LRSDeleteOrbitModel(&m.m);
  for (double* g : m.m.padfAngleGrid) EXPECT_EQ(g, nullptr);
  EXPECT_EQ(m.m.nGridColumns, 0);
  EXPECT_EQ(m.m.pasMap, nullptr);
}
}  // namespace lrsgeocode_test
