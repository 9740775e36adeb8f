// The hyperspectral data provider over explicit bands, and the raster
// provider's cube against numpy reading the same window through GDAL.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../spekra/hytestutil.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "cbktestutil.h"
#include "cubekit/gldata.h"
#include "spekra/hywinex.h"

namespace glhydatasrc_test {

using cbktest::Traces;

// A closed data set of `bands` real bands whose value at (x, y, band b) is
// 1000 b + 10 y + x + 0.75.
void MakeDataSet(const std::string& path, int width, int height, int bands) {
  // The data set must be closed before the provider opens it by path, so the helper creates, fills
  // and closes it in one go.
  auto ds = hytest::Created(path, width, height, bands);
  ASSERT_TRUE(ds);
  HYMission& m = ds->Mission;
  m.nYear = m.nMonth = m.nDay = m.nHour = m.nMinute = m.nSecond = -1;
  // One row is written at a time with the bands of a pixel side by side: band b of column x is at
  // x * bands + b.
  std::vector<float> line(size_t(width) * bands);
  // Channel numbers start at 1 while the band index in the formula starts at 0, so channel 1 holds
  // the values of band 0.
  std::vector<int> chans;
  for (int b = 1; b <= bands; ++b) chans.push_back(b);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bands; ++b) line[size_t(x) * bands + b] = 1000.0f * b + 10.0f * y + x + 0.75f;
    ASSERT_TRUE(
        IMPTrap([&] { GDBRealChanIO(ds->GDBFile, 1, 0, y, width, 1, line.data(), width, 1, bands, chans.data()); }));
  }
  // HYClose takes the bare pointer, so the smart pointer gives up ownership first and does not
  // dispose of the data set a second time.
  HYDataSet* raw = ds.release();
  ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(HYClose(raw), 0); })) << IMPErrString();
}

TEST(GLHYDataSrcTest, ExplicitBandsLoadThinnedAcrossStrips) {
  hytest::OneLineStrips oneLine;  // every strip a single line
  TempDir dir;
  std::string path = dir.file("cube.pix");
  MakeDataSet(path, 9, 8, 4);
  // The window is column offset, row offset, width and height. With intervals of 2 and 3, its 8
  // columns give 8 / 2 = 4 and its 7 rows give 7 / 3 = 2. The remainder is dropped, so the
  // window's last row is never sampled.
  const int window[4] = {1, 1, 8, 7};
  std::unique_ptr<GLHYDataSrc> p(
      GLHYDataSrc::CreateInstance(nullptr, path.c_str(), window, 0, nullptr, nullptr, 0, 2, 3));
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->IsQuantised());
  uint32_t x, y, z, fx, fy, fz;
  p->GetDataSize(&x, &y, &z);
  p->GetFullDataSize(&fx, &fy, &fz);
  EXPECT_EQ(x, 4u);
  EXPECT_EQ(y, 2u);
  EXPECT_EQ(z, 4u);
  EXPECT_EQ(fx, 8u);
  EXPECT_EQ(fy, 7u);
  EXPECT_EQ(p->GetDataType(), 4);
  GLDataExtents all(0, x, 0, y, 0, z, 1, 1, 1);
  std::unique_ptr<GLData> d(p->GetData(&all));
  ASSERT_TRUE(d);
  // Mismatches are counted, so a wrong load reports one number instead of a message for each
  // sample.
  int wrong = 0;
  for (uint32_t r = 0; r < y; ++r)
    for (uint32_t k = 0; k < x; ++k)
      for (uint32_t b = 0; b < z; ++b) {
        // Kept: window columns 1, 3, 5, 7 and rows 2, 5.
        double want = 1000.0 * b + 10.0 * (1 + 3 * r + 2) + (1 + 2 * k + 1) + 0.75;
        // Samples lie band by band within a pixel and pixel by pixel within a row. For r = 1, k =
        // 2, b = 3 the index is (1 * 4 + 2) * 4 + 3 = 27, and the value wanted is 3000 + 60 + 6 +
        // 0.75 = 3066.75. The comparison can be exact because float holds these quarters without
        // rounding.
        wrong += d->GetValue((uint64_t(r) * x + k) * z + b) != want;
      }
  EXPECT_EQ(wrong, 0);
  // The range covers the kept samples only. The lowest is at file column 2, row 3, which gives
  // 32.75, although the window itself starts with 11.75 at column 1, row 1.
  EXPECT_EQ(p->GetDataMin(), 10.0 * 3 + 2 + 0.75);
  EXPECT_EQ(p->GetDataMax(), 3000.0 + 10.0 * 6 + 8 + 0.75);
}

TEST(GLHYDataSrcTest, FailuresGiveNoProvider) {
  TempDir dir;
  std::string path = dir.file("small.pix");
  MakeDataSet(path, 4, 4, 2);
  const int window[4] = {0, 0, 4, 4};
  // Only the column interval varies. 9 exceeds the window's width of 4, and 0 would leave nothing
  // to divide by. Each case has its own trace, and both must also leave the constructor's.
  struct Case {
    const char* name;
    const int* window;
    int xi;
    const char* trace;
  } cases[] = {
      {"interval above the window", window, 9, "GLHYDataSrc: Sampling size is larger"},
      {"interval 0", window, 0, "Early return in GLHYDataSrc::OpenDataset"},
  };
  for (const Case& c : cases) {
    Traces traces;
    EXPECT_EQ(GLHYDataSrc::CreateInstance(nullptr, path.c_str(), c.window, 0, nullptr, nullptr, 0, c.xi, 1), nullptr)
        << c.name;
    EXPECT_TRUE(traces.Has(c.trace)) << c.name << ": " << Traces::Text();
    EXPECT_TRUE(traces.Has("Early return in GLHYDataSrc::GLHYDataSrc")) << c.name;
  }
  Traces traces;
  EXPECT_EQ(GLHYDataSrc::CreateInstance(nullptr, dir.file("none.pix").c_str(), window, 0, nullptr, nullptr, 0, 1, 1),
            nullptr);
  EXPECT_TRUE(traces.Has("Early return in GLHYDataSrc::OpenDataset"));
}

// numpy reads the window through GDAL and thins it the way the viewer
// does: columns and rows interval - 1, 2 interval - 1, ...
TEST(GLGDBDataSrcOracleTest, TheLoadedCubeEqualsNumpyOnTheSameWindow) {
  // Without the interpreter and its modules there is nothing to compare with, so the test is
  // skipped and does not fail.
  if (!hytest::HavePython(true)) GTEST_SKIP() << "/usr/bin/python3 with numpy and GDAL is not installed";
  TempDir dir;
  std::string image = dir.file("scene.img"), header = dir.file("scene.hdr"), expected = dir.file("expected.raw");
  // The sizes expected below follow from these numbers: 31 / 3 = 10 columns and 25 / 2 = 12 rows.
  const int window[4] = {3, 2, 31, 25}, xi = 3, yi = 2;
  std::string script = dir.file("make.py");
  // The seed is fixed, so each run compares the same data. Setting d to None closes the image
  // before it is read again. The slices start at interval - 1, so row 1 and column 2 of the window
  // come first, and the transpose puts the bands innermost, as the provider stores them. Every
  // 16-bit integer fits a float exactly, so the file can hold floats and still be compared for
  // equality.
  WriteFile(script,
            "import numpy as np\nfrom osgeo import gdal\n"
            "rng = np.random.default_rng(316)\n"
            "a = rng.integers(-32768, 32767, size=(3, 30, 40), dtype=np.int16)\n"
            "d = gdal.GetDriverByName('ENVI').Create('" +
                image +
                "', 40, 30, 3, gdal.GDT_Int16)\n"
                "[d.GetRasterBand(b + 1).WriteArray(a[b]) for b in range(3)]\n"
                "d = None\n"
                "r = gdal.Open('" +
                image +
                "').ReadAsArray(3, 2, 31, 25)\n"
                "t = r[:, 1::2, 2::3][:, :12, :10]\n"
                "np.ascontiguousarray(t.transpose(1, 2, 0)).astype('<f4').tofile('" +
                expected + "')\n");
  int status = -1;
  // Error output is merged into the text, so a failing script shows its Python message in the
  // assertion.
  std::string out = CommandOutput("/usr/bin/python3 '" + script + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  // The raster formats are registered before the provider opens the header file.
  RawRegister();
  NVIRegister();
  Traces traces;
  std::unique_ptr<GLGDBDataSrc> p(GLGDBDataSrc::CreateInstance(nullptr, header.c_str(), window, 0, nullptr, xi, yi));
  ASSERT_TRUE(p) << Traces::Text();
  uint32_t x, y, z;
  p->GetDataSize(&x, &y, &z);
  ASSERT_EQ(x, 10u);
  ASSERT_EQ(y, 12u);
  ASSERT_EQ(z, 3u);
  EXPECT_EQ(p->GetDataType(), 2);
  GLDataExtents all(0, x, 0, y, 0, z, 1, 1, 1);
  std::unique_ptr<GLData> d(p->GetData(&all));
  ASSERT_TRUE(d);
  std::string bytes = ReadFile(expected);
  // The loop below copies four bytes per sample without further checks. This assertion, 10 * 12 *
  // 3 * 4 = 1440 bytes, keeps it inside the string.
  ASSERT_EQ(bytes.size(), size_t(x) * y * z * 4);
  int wrong = 0;
  for (uint64_t i = 0; i < uint64_t(x) * y * z; ++i) {
    float want;
    // The bytes are copied into a float because a character buffer may not be read through a float
    // pointer.
    std::memcpy(&want, bytes.data() + 4 * i, 4);
    wrong += d->GetValue(i) != want;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace glhydatasrc_test
