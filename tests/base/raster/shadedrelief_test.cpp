// Shaded relief of a channel: flat ground, edge rows and columns, a stop
// asked by the progress function, and agreement with gdaldem.
#include "base/raster/shadedrelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "testsupport.h"

namespace shadedrelief_test {

// The elevations go into real channel 1 when the file is created and channel 2 receives the
// result, so one open file serves as both input and output. The destructor body closes it before
// the member dir is destroyed.
struct Dem {
  TempDir dir;
  FILE* fp = nullptr;
  int w, h;
  Dem(int width, int height, const std::vector<float>& z) : w(width), h(height) {
    IDBRegister();
    fp = IDBCreate(dir.file("dem.zyq").c_str(), w, h, 0, 0, 0, 2, "BAND");
    const int c = 1;
    GDBRealChanIO(fp, 1, 0, 0, w, h, const_cast<float*>(z.data()), w, h, 1, &c);
  }
  ~Dem() { IDBClose(fp); }
  // The braces zero every field not set here, so above starts out null.
  ShadowCastParams Params(float azimuth, float elevation, double px, double py, double step) {
    ShadowCastParams p{};
    p.inputFile = p.outputFile = fp;
    p.inputChannel = 1;
    p.outputChannel = 2;
    p.azimuth = azimuth;
    p.elevation = elevation;
    p.z = step;
    // Central differences span two pixels, hence twice the spacing: 10 becomes 20.
    p.p = 2 * px;
    p.q = 2 * py;
    p.columns = w;
    p.height = h;
    return p;
  }
  std::vector<float> Output() {
    std::vector<float> out(static_cast<size_t>(w) * h);
    const int c = 2;
    GDBRealChanIO(fp, 0, 0, 0, w, h, out.data(), w, h, 1, &c);
    return out;
  }
};

// A wave on a ramp, row by row: it slopes along both axes, and the same size gives the same values
// on each call.
std::vector<float> Surface(int w, int h) {
  std::vector<float> z(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) z[y * w + x] = 100 + 20 * std::sin(x / 5.0) * std::cos(y / 7.0) + 0.5f * x;
  return z;
}

// Flat ground is lit by the sine of the elevation everywhere.
TEST(ShadowCastTest, FlatGroundAndEdges) {
  Dem flat(5, 4, std::vector<float>(20, 7));
  ShadowCastParams p = flat.Params(315, 30, 10, 10, 1);
  EXPECT_EQ(ShadowCast(&p, nullptr, nullptr), 1);
  // 255 x sin 30 degrees = 127.5, whatever the azimuth, because there is no slope to face the
  // light.
  for (float v : flat.Output()) EXPECT_NEAR(v, 255 * std::sin(30 * M_PI / 180), 1e-3);
  // ShadowCast writes into the caller's parameters: lz comes back as the sine of the elevation,
  // and no row pointer stays behind in above.
  EXPECT_NEAR(p.lz, 0.5, 1e-9);
  EXPECT_EQ(p.above, nullptr);
  // Two rows leave no difference across rows: flat light.
  Dem thin(4, 2, Surface(4, 2));
  p = thin.Params(0, 30, 1, 1, 1);
  EXPECT_EQ(ShadowCast(&p, nullptr, nullptr), 1);
  for (float v : thin.Output()) EXPECT_NEAR(v, 255 * std::sin(30 * M_PI / 180), 1e-3);

  const int w = 7, h = 6;
  Dem dem(w, h, Surface(w, h));
  p = dem.Params(135, 40, 10, 10, 3);
  EXPECT_EQ(ShadowCast(&p, nullptr, nullptr), 1);
  const std::vector<float> out = dem.Output();
  for (int x = 0; x < w; ++x) {
    // Exact equality holds because an edge row repeats its inner neighbour: with h = 6, row 0
    // equals row 1 and row 5 equals row 4.
    EXPECT_EQ(out[x], out[w + x]) << x;
    EXPECT_EQ(out[(h - 1) * w + x], out[(h - 2) * w + x]) << x;
  }
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(out[y * w], out[y * w + 1]) << y;
    EXPECT_EQ(out[y * w + w - 1], out[y * w + w - 2]) << y;
  }
}

// The progress function sees -1, each row's fraction with its message,
// and 1; returning 0 after the first row leaves only row 1 written.
TEST(ShadowCastTest, StopsWhenAsked) {
  const int w = 6, h = 5;
  Dem dem(w, h, Surface(w, h));
  const int c = 2;
  // The relief is never negative, so a pixel still at -1 was not written.
  std::vector<float> marks(w * h, -1);
  GDBRealChanIO(dem.fp, 1, 0, 0, w, h, marks.data(), w, h, 1, &c);
  struct Log {
    std::vector<double> fractions;
    std::vector<std::string> messages;
    int stopAfter;
  } log{{}, {}, 1};
  // Without captures the lambda converts to a plain function pointer; the log therefore travels
  // through the void pointer.
  const auto progress = [](double f, const char* m, void* d) {
    Log* l = static_cast<Log*>(d);
    l->fractions.push_back(f);
    l->messages.push_back(m ? m : "");
    // The opening call with -1 fails the first test and leaves the countdown alone. With stopAfter
    // at 0, the first positive fraction takes it to -1 and returns 0.
    return f > 0 && --l->stopAfter < 0 ? 0 : 1;
  };
  ShadowCastParams p = dem.Params(0, 45, 1, 1, 1);
  log.stopAfter = 0;
  EXPECT_EQ(ShadowCast(&p, progress, &log), 0);
  const std::vector<float> out = dem.Output();
  // Row 0 also keeps its marks: the edge rows are not filled until after the first computed row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(out[y * w + x] >= 0, y == 1) << x << "," << y;
  // Row 1 of 5 reports (1 + 1) / 5 = 0.4.
  EXPECT_EQ(log.fractions, (std::vector<double>{-1.0, 2.0 / h}));
  EXPECT_EQ(log.messages[1], "Surface Angle Calculation");

  log = {{}, {}, 100};
  // The parameters of the stopped run are used again as they are, so a stop must leave them fit
  // for another run.
  EXPECT_EQ(ShadowCast(&p, progress, &log), 1);
  // Five calls for h = 5: -1, then 0.4, 0.6 and 0.8 for the inner rows 1 to 3, then 1.
  EXPECT_EQ(log.fractions.size(), static_cast<size_t>(h));
  EXPECT_EQ(log.fractions.back(), 1.0);
}

// Interior values agree within 1 DN with gdaldem's Zevenbergen-Thorne
// (central differences)
// hillshade of the same elevations, spacing, light and elevation step.
TEST(ShadowCastTest, AgreesWithGdaldem) {
  int status = 0;
  CommandOutput("command -v gdaldem >/dev/null && /usr/bin/python3 -c 'from osgeo import gdal; import numpy'", &status);
  if (status != 0) GTEST_SKIP() << "gdaldem or python3-gdal with numpy is not installed";
  const int w = 40, h = 30;
  const std::vector<float> z = Surface(w, h);
  Dem dem(w, h, z);
  struct Case {
    float azimuth, elevation;
    double px, py, step;
  } cases[] = {{315, 45, 10, 10, 1}, {90, 20, 5, 8, 2.5}, {200, 70, 30, 30, 4}};
  {
    // The inner block closes the stream, which flushes the data to disk before Python reads it.
    std::ofstream raw(dem.dir.file("dem.raw"), std::ios::binary);
    raw.write(reinterpret_cast<const char*>(z.data()), z.size() * sizeof(float));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.azimuth);
    ShadowCastParams p = dem.Params(c.azimuth, c.elevation, c.px, c.py, c.step);
    ASSERT_EQ(ShadowCast(&p, nullptr, nullptr), 1);
    const std::vector<float> ours = dem.Output();
    std::ostringstream script;
    // Changing to the script's own folder lets the bare file names resolve. The negative row
    // spacing puts row 0 at the top, and d = None closes the raster so that it is complete when
    // gdaldem opens it.
    script << "import numpy as np, os, subprocess\nos.chdir(os.path.dirname(os.path.abspath(__file__)))\n"
           << "z = np.fromfile('dem.raw', dtype=np.float32).reshape(" << h << ", " << w << ")\n"
           << "d = gdal.GetDriverByName('GTiff').Create('dem.tif', " << w << ", " << h << ", 1, gdal.GDT_Float32)\n"
           << "d.SetGeoTransform((0, " << c.px << ", 0, 0, 0, " << -c.py << "))\n"
           << "d.GetRasterBand(1).WriteArray(z)\nd = None\n"
           << "subprocess.run(['gdaldem', 'hillshade', '-q', '-alg', 'ZevenbergenThorne', '-az', '" << c.azimuth
           << "', '-alt', '" << c.elevation << "', '-z', '" << c.step << "', 'dem.tif', 'hs.tif'], check=True)\n"
           << "a = gdal.Open('hs.tif').ReadAsArray()\n"
           << "print(' '.join(str(int(v)) for v in a.ravel()))\n";
    std::istringstream values(GdalPython(dem.dir, script.str()));
    std::vector<int> theirs;
    for (int v; values >> v;) theirs.push_back(v);
    // A failed script prints too few numbers; stopping here keeps the loops below from indexing
    // past the end.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(w * h));
    // gdaldem writes 1 + 254 × the cosine, rounded, and 0 only for no
    // data: brought to 255 × the cosine it is within a DN of ours.
    double worst = 0;
    // The outer pixels are left out, since gdaldem has no data there by default while ours repeat
    // the inner ones.
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x) {
        // A byte of 128 gives 127 / 254 = 0.5, to be compared with 127.5.
        const double cosine = (theirs[y * w + x] - 1) / 254.0;
        worst = std::max(worst, std::fabs(static_cast<double>(ours[y * w + x]) - 255 * std::max(cosine, 0.0)));
      }
    // Rounding to a byte alone costs up to 0.5 x 255 / 254, about 0.502, so the limit leaves
    // roughly half a DN for real differences.
    EXPECT_LE(worst, 1.0);
  }
}

}  // namespace shadedrelief_test
