// Image reprojection into georeferenced native files: the same system
// copies, the fitted orders against the exact mapping, the orders refused,
// points outside the source system's domain, a poor fit, and what the
// request holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/geomodel/reproject.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "warp_testutil.h"

namespace reproject_test {

namespace {

using warptest::Image;
using warptest::Request;

float Pattern(int x, int y, int) { return static_cast<float>((x * 7 + y * 13) % 250 + 1); }

void Georef(const Image& image, const char* geosys, double ulx, double uly, double px, double py) {
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, geosys, ulx, uly, px, py);
  GDBProjectionIO(image.fp(), 1, &p);
}

// A UTM zone 11 source of 40 x 40 pixels of 1 km from (400 km, 5000 km).
struct UtmSource {
  Image image{40, 40, 1};
  UtmSource() {
    image.Fill(Pattern);
    Georef(image, "UTM 11 E000", 400000, 5000000, 1000, -1000);
  }
};

// What a reprojection into a 32 x 32 destination gave: its pixels, its
// result, the warnings and the error; order 100 is ReprojectImage.
struct Outcome {
  std::vector<float> pixels;
  int result = -1;
  std::vector<std::string> warnings;
  int error = 0;
  std::string text;
};
Outcome Warp(const Image& src, int order, const char* geosys, double ulx, double uly, double px, double py) {
  Image dst(32, 32, 1);
  Georef(dst, geosys, ulx, uly, px, py);
  Request r(src, dst, 1);
  Outcome out;
  {
    Warnings shown;
    out.result = order == 100 ? ReprojectImage(&r.o) : GCPReprojectImage(&r.o, order);
    out.error = IMPErrno();
    out.text = IMPErrString() ? IMPErrString() : "";
    out.warnings = shown.seen;
  }
  out.pixels = dst.Get();
  return out;
}
bool Warned(const Outcome& o, const std::string& text) {
  for (const std::string& w : o.warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

TEST(ReprojectImage, TheSameSystemAndGeoreferencingCopies) {
  UtmSource src;
  Image dst(40, 40, 1);
  Georef(dst, "UTM 11 E000", 400000, 5000000, 1000, -1000);
  Request r(src.image, dst, 1);
  ASSERT_EQ(ReprojectImage(&r.o), 1) << IMPErrString();
  EXPECT_EQ(dst.Get(), src.image.Get());
  // The request holds the reprojection's transform, without data: it maps
  // nothing once the call is over.
  EXPECT_NE(r.o.transform, IdentityTransform);
  EXPECT_EQ(r.o.transformData, nullptr);
  double u = 0, v = 0;
  r.o.transform(r.o.transformData, 5, 5, &u, &v);
  EXPECT_EQ(u, -10000.0);
}

TEST(GCPReprojectImage, FittedOrdersAgainstTheExactMapping) {
  UtmSource src;
  // A small area in long/lat inside the source.
  const double ulx = -118.2, uly = 45.05, step = 0.005;
  const Outcome exact = Warp(src.image, 100, "LONG/LAT E000", ulx, uly, step, -step);
  ASSERT_EQ(exact.result, 1) << exact.text;
  int written = 0;
  for (float v : exact.pixels) written += v != 0;
  EXPECT_EQ(written, 32 * 32);
  EXPECT_EQ(Warp(src.image, 0, "LONG/LAT E000", ulx, uly, step, -step).pixels, exact.pixels);
  for (int order : {2, -1}) {
    const Outcome fitted = Warp(src.image, order, "LONG/LAT E000", ulx, uly, step, -step);
    EXPECT_EQ(fitted.result, 1) << fitted.text;
    EXPECT_TRUE(fitted.warnings.empty()) << order << ": " << (fitted.warnings.empty() ? "" : fitted.warnings[0]);
    int differ = 0;
    for (size_t i = 0; i < exact.pixels.size(); ++i) differ += fitted.pixels[i] != exact.pixels[i];
    EXPECT_LT(differ, 10) << "order " << order;
  }
}

TEST(GCPReprojectImage, OrdersOutsideTheListAreError11) {
  UtmSource src;
  for (int order : {6, -2}) {
    const Outcome o = Warp(src.image, order, "LONG/LAT E000", -118.2, 45.05, 0.005, -0.005);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.error, 11);
    EXPECT_NE(o.text.find("ORDER"), std::string::npos) << o.text;
  }
}

TEST(GCPReprojectImage, PointsOutsideTheDomainAndPoorFitsAreWarnings) {
  UtmSource src;
  // Lines beyond the pole cannot be carried (the projection layer refuses
  // the farthest as errors): fewer than 256 points, the fit on the rest.
  const Outcome pole = Warp(src.image, 1, "LONG/LAT E000", -118.2, 105.0, 1.0, -1.0);
  EXPECT_TRUE(Warned(pole, "GCPs out of 256 attempted")) << pole.warnings.size() << " " << pole.text;
  // Half the globe in a second-order polynomial.
  const Outcome globe = Warp(src.image, 2, "LONG/LAT E000", -170.0, 80.0, 5.0, -5.0);
  EXPECT_TRUE(Warned(globe, "RMS Error is ")) << globe.warnings.size() << " " << globe.text;
}

}  // namespace

}  // namespace reproject_test
