// The AVHRR orbital model: element-set lookup, initialisation, pixels to
// the ground and back, and the sun's position.
#include "base/geomodel/avhorbit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/geomodel/avhpropagate_internal.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace avhorbit_test {

namespace {

// Sets of one satellite a day apart (epochs 2002 days 120.5, 121.5, 122.5).
std::string Set(const char* day) {
  return std::string("1 23455U 94089A   02") + day +
         "  .00000100  00000-0  50000-4 0  9991\n"
         "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001\n";
}

struct Home {
  Home() {
    dir = ::testing::TempDir() + "avhorbit-home-" + std::to_string(getpid());
    mkdir((dir).c_str(), 0700);
    mkdir((dir + "/etc").c_str(), 0700);
  }
  ~Home() { Remove(); }
  // A fresh process ends without running destructors: it removes the
  // folder itself.
  void Remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir + "/etc/" + name) << text; }
  std::string dir;
};

std::string captured;
void Capture(const char* text) { captured += text; }

struct Model {
  explicit Model(int tables = 1) : m(AVHCreateOrbitalModel(tables)) {}
  ~Model() { AVHDestroyOrbitalModel(m); }
  AVHOrbitalModel* m;
};

}  // namespace

TEST(AvhOrbit, DatesAndSiderealTime) {
  EXPECT_DOUBLE_EQ(AVHComputeModifiedJulianDate(1970, 1.0), 40587.0);
  EXPECT_DOUBLE_EQ(AVHComputeModifiedJulianDate(2000, 1.5), 51544.5);
  EXPECT_DOUBLE_EQ(AVHComputeModifiedJulianDate(2001, 1.0), 51910.0);
  // At the J2000 epoch the mean sidereal angle is 280.46 degrees.
  EXPECT_NEAR(AVHComputeGreenwichSiderealTimeDeg(2000, 1.5), 280.4606, 0.001);
}

TEST(AvhOrbit, InitialisationNeedsSatelliteDateAndSize) {
  Model model;
  AVHSetSatellite(model.m, "NOAA-14");
  AVHSetImageDate(model.m, 2002, 121.0);
  captured.clear();
  DebugON();
  DebugHandler old = InstallDebugHandler(Capture);
  EXPECT_EQ(AVHInitOrbitalModel(model.m, 1.0), 0);
  InstallDebugHandler(old);
  DebugRESTORE();
  EXPECT_EQ(captured, "Orbital model init failed - model params not set up yet.\n");
}

TEST(AvhOrbit, ElementSetLookup) {
  Home home;
  // The home tree is process-wide: the cases run in a process of their own.
  IN_FRESH_PROCESS([&] {
    IMPSetZYQHome(home.dir.c_str());
    home.Write("noaa-09.2le",
               "NOAA 9\n" + Set("120.50000000") + "NOAA 9\n" + Set("121.50000000") + Set("122.50000000"));
    char l1[81], l2[81], path[1024];
    struct Case {
      double day;
      const char* epoch;
    } cases[] = {{120.9, "120.50000000"},
                 {121.0, "121.50000000"},
                 {130.0, "122.50000000"},
                 {10.0, "120.50000000"},
                 {121.5, "121.50000000"}};
    for (const auto& c : cases) {
      ASSERT_EQ(AVHGetTLELinesFromFile("NOAA-9", 2002, c.day, l1, l2, path), 1);
      EXPECT_EQ(std::string(l1).substr(20, 12), c.epoch) << c.day;
      EXPECT_EQ(l2[0], '2');
    }
    EXPECT_EQ(std::string(path), home.dir + "/etc/noaa-09.2le");

    home.Write("noaa-11.2le",
               Set("120.50000000") + "\n1 23455U 94089A   02121.50000000  .00000100  00000-0  50000-4 0  9991\n");
    EXPECT_FALSE(IMPTrap([&] { AVHGetTLELinesFromFile("NOAA-11", 2002, 125.0, l1, l2, path); }));
    EXPECT_EQ(imp_errno, 177);
    EXPECT_NE(std::string(imp_errstring).find("problem at line 4 of file"), std::string::npos);

    for (const char* name : {"../noaa-09", "etc/noaa-09", "noaa.09", "", "NOAA 9"}) {
      EXPECT_FALSE(IMPTrap([&] { AVHGetTLELinesFromFile(name, 2002, 121.0, l1, l2, path); })) << name;
      EXPECT_EQ(imp_errno, 11) << name;
    }
    EXPECT_FALSE(IMPTrap([&] { AVHGetTLELinesFromFile("NOAA-99", 2002, 121.0, l1, l2, path); }));
    EXPECT_EQ(imp_errno, 3);
    home.Remove();
  });
}

TEST(AvhOrbit, PixelsToTheGroundAndBack) {
  Home home;
  home.Write("noaa-14.2le", Set("121.50000000"));
  IN_FRESH_PROCESS([&] {
    IMPSetZYQHome(home.dir.c_str());
    Model model;
    AVHSetSatellite(model.m, "NOAA-14");
    AVHSetImageDate(model.m, 2002, 121.5);
    AVHSetImageSize(model.m, 2048, 400);
    ASSERT_EQ(AVHInitOrbitalModel(model.m, 1.0), 1);

    double lon = 0, lat = 0, pixel = 0, line = 0;
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 1024.5, 0.5, &lon, &lat), 1);
    EXPECT_LE(std::fabs(lat), 99.0);
    ASSERT_EQ(AVHConvertLonLatToPixel(model.m, lon, lat, &pixel, &line), 1);
    EXPECT_NEAR(pixel, 1024.5, 1.0);
    EXPECT_NEAR(line, 0.5, 1.0);
    // SGP4 places the same pixel within a few kilometres of SGP.
    model.m->Propagator = AVH_PROPAGATOR_SGP4;
    double lon4 = 0, lat4 = 0;
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 1024.5, 0.5, &lon4, &lat4), 1);
    EXPECT_NE(lon4, lon);
    EXPECT_NEAR(lon4, lon, 0.1);
    EXPECT_NEAR(lat4, lat, 0.1);
    model.m->Propagator = AVH_PROPAGATOR_SGP;

    // A point inside the swath round-trips; the swath edges are about
    // 1,400 km from the track, so a point 50 km past an edge is refused.
    double lonE, latE;
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 300.0, 200.5, &lonE, &latE), 1);
    ASSERT_EQ(AVHConvertLonLatToPixel(model.m, lonE, latE, &pixel, &line), 1);
    EXPECT_NEAR(pixel, 300.0, 1.0);
    EXPECT_NEAR(line, 200.5, 1.0);
    double lon0, lat0, lon1, lat1;
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 0.0, 200.5, &lon0, &lat0), 1);
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 2047.99, 200.5, &lon1, &lat1), 1);
    const double k = 50.0 / 2800.0;  // 50 km beyond the first pixel, across the track
    const double lonOff = lon0 + (lon0 - lon1) * k, latOff = lat0 + (lat0 - lat1) * k;
    EXPECT_EQ(AVHConvertLonLatToPixel(model.m, lonOff, latOff, &pixel, &line), 0);

    // The satellite looks straight down at the centre; at the edge a
    // 55.3846-degree scan from 833.3 km meets the sphere at 68.51 degrees.
    double zenith;
    AVHComputeSatelliteZenithAngle(2048, 1024.0, 0, 833.3, &zenith);
    EXPECT_NEAR(zenith, 0.0, 1e-12);
    AVHComputeSatelliteZenithAngle(2048, 0.0, 0, 833.3, &zenith);
    EXPECT_NEAR(zenith * 180 / M_PI, 68.5138, 0.001);
    home.Remove();
  });
}

TEST(AvhOrbit, OneGcpFindsTheStartOfTheScene) {
  const std::string l1 = "1 23455U 94089A   02121.50000000  .00000100  00000-0  50000-4 0  9991";
  const std::string l2 = "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001";
  Model truth(0);
  AVHSetSatellite(truth.m, "NOAA-14");
  AVHSetImageDate(truth.m, 2002, 121.5);
  AVHSetImageSize(truth.m, 2048, 100);
  AVHSetTLELines(truth.m, l1.c_str(), l2.c_str());
  ASSERT_EQ(AVHInitOrbitalModel(truth.m, 1.0), 1);
  double lon, lat;
  ASSERT_EQ(AVHConvertPixelToLonLat(truth.m, 700.0, 50.5, &lon, &lat), 1);
  // The orbit stays within the inclination's latitudes, at its height.
  EXPECT_LE(std::fabs(lat), 81.5);

  // A scene said to start 20 s early is moved to the true start.
  Model model(0);
  AVHSetSatellite(model.m, "NOAA-14");
  AVHSetImageDate(model.m, 2002, 121.5 - 20.0 / 86400.0);
  AVHSetImageSize(model.m, 2048, 100);
  AVHSetTLELines(model.m, l1.c_str(), l2.c_str());
  AVHSetGCP(model.m, lon, lat, 700.0, 50.5, 1);
  ASSERT_EQ(AVHInitOrbitalModel(model.m, 0.1), 1);
  EXPECT_NEAR((model.m->CurrentStart - model.m->NominalStart) * 86400.0, 20.0, 0.05);
  double lon2, lat2;
  ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 700.0, 50.5, &lon2, &lat2), 1);
  EXPECT_NEAR(lon2, lon, 1e-3);
  EXPECT_NEAR(lat2, lat, 1e-3);

  // A GCP far from the swath cannot be met.
  Model far(0);
  AVHSetSatellite(far.m, "NOAA-14");
  AVHSetImageDate(far.m, 2002, 121.5);
  AVHSetImageSize(far.m, 2048, 100);
  AVHSetTLELines(far.m, l1.c_str(), l2.c_str());
  AVHSetGCP(far.m, lon + 90.0, -lat, 700.0, 50.5, 1);
  EXPECT_FALSE(IMPTrap([&] { AVHInitOrbitalModel(far.m, 0.01); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_DOUBLE_EQ(far.m->CurrentStart, far.m->NominalStart);
}

// The test element set of the propagators' published report, with its
// published positions (km) and velocities (km/s).
TEST(AvhOrbit, PropagatorsReproduceThePublishedTestCase) {
  AVHOrbitalElements el{};
  el.Inclination = 72.8435;
  el.RAAN = 115.9689;
  el.Eccentricity = 0.0086731;
  el.ArgOfPerigee = 52.6988;
  el.MeanAnomaly = 110.5714;
  el.MeanMotion = 16.05824518;
  el.DecayRate = 0.00073094;
  el.DecayRateDot = 0.13844e-3;
  el.BStar = 0.66816e-4;
  struct Case {
    double minutes, r[3], v[3];
  };
  const Case sgp4[] = {
      {0, {2328.97048951, -5995.22076416, 1719.97067261}, {2.91207230, -0.98341546, -7.09081703}},
      {360, {2456.10705566, -6071.93853760, 1222.89727783}, {2.67938992, -0.44829041, -7.22879231}},
      {720, {2567.56195068, -6112.50384522, 713.96397400}, {2.44024599, 0.09810869, -7.31995916}},
      {1080, {2663.09078980, -6115.48229980, 196.39640427}, {2.19611958, 0.65241995, -7.36282432}},
      {1440, {2742.55133057, -6079.67144775, -326.38095856}, {1.94850229, 1.21106251, -7.35619372}},
  };
  const Case sgp[] = {
      {0, {2328.96594238, -5995.21600342, 1719.97894287}, {2.91110113, -0.98164053, -7.09049922}},
  };
  const auto check = [](const Case& c, void (*propagate)(const AVHOrbitalElements&, double, AVHPoint3*, AVHPoint3*),
                        const AVHOrbitalElements& el, const char* name) {
    AVHPoint3 r, v;
    propagate(el, c.minutes, &r, &v);
    const double got[6] = {r.x * 6378.135,      r.y * 6378.135,      r.z * 6378.135,
                           v.x * 6378.135 / 60, v.y * 6378.135 / 60, v.z * 6378.135 / 60};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[k], c.r[k], 0.05) << name << " " << c.minutes << " " << k;
      EXPECT_NEAR(got[3 + k], c.v[k], 5e-5) << name << " " << c.minutes << " " << k;
    }
  };
  for (const Case& c : sgp4) check(c, AVHPropagateSGP4, el, "SGP4");
  for (const Case& c : sgp) check(c, AVHPropagateSGP, el, "SGP");
}

TEST(AvhOrbit, SunNearTheSouthernTropicAtNoonOnNewYear2000) {
  // With sets given directly, no file is looked up.
  Model model(0);
  AVHSetSatellite(model.m, "ANY");
  AVHSetImageDate(model.m, 2000, 1.5);
  AVHSetImageSize(model.m, 2048, 10);
  const std::string set = "1 23455U 94089A   00001.50000000  .00000100  00000-0  50000-4 0  9991";
  const std::string set2 = "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001";
  AVHSetTLELines(model.m, set.c_str(), set2.c_str());
  ASSERT_EQ(AVHInitOrbitalModel(model.m, 1.0), 1);
  double angle;
  // Declination -23.0 degrees; the equation of time puts the sun 0.8
  // degrees east of the meridian.
  AVHComputeSolarZenithAngleLL(model.m, 0.0, 0.0, 0.0, -23.03, &angle);
  EXPECT_LT(angle * 180 / M_PI, 1.2);
  AVHComputeSolarZenithAngleLL(model.m, 0.0, 0.0, 180.0, -23.03, &angle);
  EXPECT_NEAR(angle * 180 / M_PI, 180.0 - 2 * 23.03, 1.2);  // the far side of the earth

  // A pixel's own solar zenith is the one at its ground point; relative
  // azimuths stay between 0 and pi on both sides of the track.
  double lon, lat, direct, viaLL;
  ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 400.0, 5.5, &lon, &lat), 1);
  ASSERT_EQ(AVHComputeSolarZenithAngle(model.m, 400.0, 5.5, &direct), 1);
  AVHComputeSolarZenithAngleLL(model.m, 400.0, 5.5, lon, lat, &viaLL);
  EXPECT_DOUBLE_EQ(direct, viaLL);
  for (double pixel : {100.0, 1900.0}) {
    double azimuth = -1;
    ASSERT_EQ(AVHComputeRelativeAzimuthAngle(model.m, pixel, 5.5, &azimuth), 1) << pixel;
    EXPECT_GE(azimuth, 0.0);
    EXPECT_LE(azimuth, M_PI);
  }
}

// On both sides of the scan the relative azimuth is the angle between the
// sun's azimuth and the azimuth of the scan centre, as seen from the pixel.
// The sun's azimuth comes from the solar zenith's slope on the ground (it
// falls towards the sun), the centre's from the great-circle bearing.
TEST(AvhOrbit, RelativeAzimuthOnBothSidesOfTheScan) {
  Model model(0);
  AVHSetSatellite(model.m, "ANY");
  AVHSetImageDate(model.m, 2000, 1.5);
  AVHSetImageSize(model.m, 2048, 10);
  const std::string set = "1 23455U 94089A   00001.50000000  .00000100  00000-0  50000-4 0  9991";
  const std::string set2 = "2 23455  99.0000 120.0000 0010000  90.0000 270.0000 14.12000000100001";
  AVHSetTLELines(model.m, set.c_str(), set2.c_str());
  ASSERT_EQ(AVHInitOrbitalModel(model.m, 1.0), 1);
  const double deg = M_PI / 180, line = 5.5;
  double clon, clat;
  ASSERT_EQ(AVHConvertPixelToLonLat(model.m, 1024, line, &clon, &clat), 1);
  for (double pixel : {150.0, 500.0, 1600.0, 1900.0}) {
    double lon, lat;
    ASSERT_EQ(AVHConvertPixelToLonLat(model.m, pixel, line, &lon, &lat), 1);
    const double step = 1e-3;
    double z0, ze, zn;
    AVHComputeSolarZenithAngleLL(model.m, pixel, line, lon, lat, &z0);
    AVHComputeSolarZenithAngleLL(model.m, pixel, line, lon + step / std::cos(lat * deg), lat, &ze);
    AVHComputeSolarZenithAngleLL(model.m, pixel, line, lon, lat + step, &zn);
    const double sun = std::atan2(-(ze - z0), -(zn - z0));
    const double p1 = lat * deg, p2 = clat * deg, dl = (clon - lon) * deg;
    const double centre = std::atan2(std::sin(dl) * std::cos(p2),
                                     std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    double expected = std::fabs(sun - centre);
    if (expected > M_PI) expected = 2 * M_PI - expected;
    double azimuth = -1;
    ASSERT_EQ(AVHComputeRelativeAzimuthAngle(model.m, pixel, line, &azimuth), 1) << pixel;
    EXPECT_NEAR(azimuth / deg, expected / deg, 3.0) << pixel;
  }
}

}  // namespace avhorbit_test
