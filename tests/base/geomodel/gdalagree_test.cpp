// The warper and the models against GDAL (gdal-bin, test tools only): the
// same bytes as raw dumps with ENVI headers, warped by gdalwarp into an
// existing destination and by us into native files; GCP models against
// gdaltransform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/geomodel/reproject.h"
#include "base/geomodel/trnmodel.h"
#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"
#include "warp_testutil.h"

namespace gdalagree_test {

namespace {

using warptest::Image;
using warptest::Request;

// Both tools must start for status 0, as the && passes on the first failure; the tests then skip
// instead of failing.
bool HaveGdal() {
  int status = 0;
  CommandOutput("gdalwarp --version >/dev/null 2>&1 && gdaltransform --version >/dev/null 2>&1", &status);
  return status == 0;
}

// Blocks of 4 x 3 pixels alternate between 20 and 200, plus a ramp of 0 to 30: (5, 4) gives 20 +
// 79 % 31 = 37. Values are whole and stay within 20 to 230, so they fit a byte exactly and never
// equal the 7 that the destinations are filled with.
float Pattern(int x, int y, int) {
  return static_cast<float>(((x / 4 + y / 3) % 2 ? 200 : 20) + (x * 7 + y * 11) % 31);
}

// A raw dump of the image's first channel with an ENVI header carrying
// the map info text.
void Dump(const Image& image, const std::string& path, const std::string& mapInfo) {
  std::string bytes;
  // Through uint8_t first, because a float above 127 converted straight to a signed char is out of
  // range.
  for (float v : image.Get()) bytes += static_cast<char>(static_cast<uint8_t>(v));
  WriteFile(path + ".raw", bytes);
  std::ostringstream h;
  h << "ENVI\nsamples = " << image.width() << "\nlines = " << image.height()
    << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = "
       "0\nmap info = {"
    << mapInfo << "}\n";
  // The header shares the stem of the raw file, which is how GDAL finds it when given only the
  // .raw name.
  WriteFile(path + ".hdr", h.str());
}

std::vector<float> Undump(const std::string& path) {
  const std::string bytes = ReadFile(path + ".raw");
  std::vector<float> v;
  // Back through uint8_t, or bytes above 127 would come out negative where char is signed.
  for (char c : bytes) v.push_back(static_cast<uint8_t>(c));
  return v;
}

// Six-term geotransforms: x = g0 + g1 col + g2 row, y = g3 + g4 col + g5 row.
struct Affines {
  // Both go from pixel to ground; Through applies dst forwards and src inverted.
  double src[6], dst[6];
};
// Takes a destination pixel to the ground, then solves the source's two equations by Cramer's
// rule, so the determinant d must not be 0. In RotatedWarps d is -10000, and destination (10, 25)
// lies at ground (400000, 5000000), the source's origin, giving u = v = 0.
void Through(void* data, double x, double y, double* u, double* v) {
  const Affines* a = static_cast<const Affines*>(data);
  const double X = a->dst[0] + a->dst[1] * x + a->dst[2] * y, Y = a->dst[3] + a->dst[4] * x + a->dst[5] * y;
  const double* s = a->src;
  const double d = s[1] * s[5] - s[2] * s[4];
  *u = (s[5] * (X - s[0]) - s[2] * (Y - s[3])) / d;
  *v = (s[1] * (Y - s[3]) - s[4] * (X - s[0])) / d;
}

// Counts strictly larger differences, so tolerance 0 asks for equality; b must be at least as long
// as a.
int Differing(const std::vector<float>& a, const std::vector<float>& b, float tolerance = 0) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += std::fabs(a[i] - b[i]) > tolerance;
  return n;
}

// A source turned by 30 degrees into a north-up destination in the same
// UTM zone, nearest and bilinear.
TEST(GdalAgreement, RotatedWarps) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // One source column moves (86.6, 50) metres and one row (50, -86.6). These numbers must agree
  // with the map info texts dumped below, or the two warps would be given different geometries.
  Affines a{{400000, 100 * c, 100 * s, 5000000, 100 * s, -100 * c}, {399000, 100, 0, 5002500, 0, -100}};
  Image src(40, 30, 1);
  src.Fill(Pattern);
  TempDir dir;
  Dump(src, dir.file("src"), "UTM, 1, 1, 400000, 5000000, 100, 100, 11, North, WGS-84, units=Meters, rotation=30");
  struct Case {
    // The two scale options hold GDAL's kernel at one source pixel; otherwise it may widen the
    // kernel by a scale it estimates from the turned extents.
    int mode;
    const char* gdal;
  } cases[] = {{1, "-r near"}, {2, "-r bilinear -wo XSCALE=1 -wo YSCALE=1"}};
  for (const auto& k : cases) {
    Image dst(60, 50, 1);
    dst.Fill([](int, int, int) { return 7.0f; });
    // Dumped before our warp runs, so both warpers start from the same destination full of 7.
    Dump(dst, dir.file("dst"), "UTM, 1, 1, 399000, 5002500, 100, 100, 11, North, WGS-84, units=Meters");
    // An error threshold of 0 turns off GDAL's approximating transformer, so each pixel is
    // transformed exactly, as Through does it.
    CommandOutput("gdalwarp -q -et 0 " + std::string(k.gdal) + " " + ShellWord(dir.file("src.raw")) + " " +
                  ShellWord(dir.file("dst.raw")) + " 2>&1");
    Request r(src, dst, 1);
    r.o.resampling = k.mode;
    r.o.transform = Through;
    r.o.transformData = &a;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    const std::vector<float> ours = dst.Get(), theirs = Undump(dir.file("dst"));
    ASSERT_EQ(ours.size(), theirs.size());
    int written = 0;
    for (float v : ours) written += v != 7;
    // The source has 1200 pixels of the destination's size and nearly all land inside it, so a
    // warp that wrote little fails here.
    EXPECT_GT(written, 1000);
    if (k.mode == 1) {
      EXPECT_EQ(Differing(ours, theirs), 0);
      continue;
    }
    // Interiors: pixels whose source position lies 2 pixels inside.
    int compared = 0, off = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        // Nearer the edge some bilinear neighbours fall off the source, and the treatment of
        // missing neighbours is not compared.
        double u, v;
        Through(&a, x + 0.5, y + 0.5, &u, &v);
        if (u < 2 || v < 2 || u > 38 || v > 28) continue;
        ++compared;
        // One grey level is allowed for rounding the blended value to a byte.
        off += std::fabs(ours[y * 60 + x] - theirs[y * 60 + x]) > 1;
      }
    EXPECT_GT(compared, 500);
    EXPECT_EQ(off, 0);
  }
}

TEST(GdalAgreement, ExactReprojection) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  Image src(40, 40, 1);
  src.Fill(Pattern);
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, "UTM 11 D000", 400000, 5000000, 1000, -1000);
  // Stored before p is filled again for the destination below.
  GDBProjectionIO(src.fp(), 1, &p);
  Image dst(48, 40, 1);
  dst.Fill([](int, int, int) { return 7.0f; });
  Geosys2ProjInfo(&p, "LONG/LAT D000", -118.4, 45.2, 0.012, -0.012);
  GDBProjectionIO(dst.fp(), 1, &p);
  TempDir dir;
  Dump(src, dir.file("src"), "UTM, 1, 1, 400000, 5000000, 1000, 1000, 11, North, WGS-84, units=Meters");
  // The map info takes positive pixel sizes for a north-up image, where the projection above has a
  // negative line step.
  Dump(dst, dir.file("dst"), "Geographic Lat/Lon, 1, 1, -118.4, 45.2, 0.012, 0.012, WGS-84");
  CommandOutput("gdalwarp -q -r near -et 0 " + ShellWord(dir.file("src.raw")) + " " + ShellWord(dir.file("dst.raw")) +
                " 2>&1");
  Request r(src, dst, 1);
  ASSERT_EQ(ReprojectImage(&r.o), 1) << IMPErrString();
  const std::vector<float> ours = dst.Get(), theirs = Undump(dir.file("dst"));
  int written = 0;
  // Counted on GDAL's side, so a failed gdalwarp that left its file untouched cannot pass.
  for (float v : theirs) written += v != 7;
  EXPECT_GT(written, 1000);
  // 1920 pixels over 1000 is 1 in whole numbers: a single pixel may fall to the other neighbour.
  EXPECT_LE(Differing(ours, theirs), static_cast<int>(ours.size() / 1000));
}

// Polynomials of orders 1 to 3 and the thin-plate spline through sixteen
// points of a mapping no polynomial fits exactly.
TEST(GdalAgreement, ModelsAgainstGdaltransform) {
  if (!HaveGdal()) GTEST_SKIP() << "gdal-bin is not installed";
  std::vector<double> px, py, gx, gy;
  for (int i = 0; i < 16; ++i) {
    // A skewed 4 x 4 grid: point 5 is (100, 67). Sixteen points exceed the 10 terms of a cubic, so
    // every polynomial here is a least-squares fit.
    const double x = 10 + 83 * (i % 4) + 7 * (i / 4), y = 15 + 47 * (i / 4) + 5 * (i % 4);
    px.push_back(x), py.push_back(y);
    gx.push_back(500000 + 30 * x + 0.002 * x * y + 5 * std::sin(y / 40));
    gy.push_back(4000000 - 30 * y + 0.001 * x * x + 4 * std::cos(x / 50));
  }
  std::string gcps, points;
  char text[200];
  for (int i = 0; i < 16; ++i) {
    // 17 significant digits carry a double through text unchanged, so both sides fit the same
    // points.
    snprintf(text, sizeof text, " -gcp %.17g %.17g %.17g %.17g", px[i], py[i], gx[i], gy[i]);
    gcps += text;
  }
  // The first and third probes lie outside the points' x range of 10 to 280 and test
  // extrapolation.
  const std::vector<std::pair<double, double>> probes = {{0, 0}, {120.5, 77.25}, {300, 150}, {33.3, 140.1}};
  for (const auto& q : probes) {
    snprintf(text, sizeof text, "%.17g %.17g\n", q.first, q.second);
    points += text;
  }
  TempDir dir;
  WriteFile(dir.file("points.txt"), points);
  // -1 selects the spline.
  for (int order : {1, 2, 3, -1}) {
    const std::string how = order > 0 ? "-order " + std::to_string(order) : "-tps";
    // Two numbers come back per probe, in probe order, so the loop below must read them in the
    // same order.
    std::istringstream gdal(
        CommandOutput("gdaltransform -output_xy " + how + gcps + " < " + ShellWord(dir.file("points.txt"))));
    TRNModel* model = TRNAllocate(order > 0 ? TRN_POLY : TRN_TPS);
    int used = order;
    TRNCalculate(model, 16, px.data(), py.data(), gx.data(), gy.data(), &used);
    ASSERT_EQ(model->bCalculated, 1) << order;
    for (const auto& q : probes) {
      double x, y, ex, ey;
      ASSERT_TRUE(gdal >> ex >> ey) << order;
      TRNTransform(model, q.first, q.second, &x, &y);
      // Within a millionth of a pixel of 30 metres.
      EXPECT_NEAR(x, ex, 30e-6) << how << " at " << q.first << "," << q.second;
      EXPECT_NEAR(y, ey, 30e-6) << how << " at " << q.first << "," << q.second;
    }
    TRNDeallocate(model);
  }
}

}  // namespace

}  // namespace gdalagree_test
