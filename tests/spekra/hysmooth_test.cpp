// Spectral smoothing: window sizes and ranges, the quality test, Gaussian
// weights over unequal wavelengths, the appliers for windows, code books
// and libraries, and the median against scipy inside the range.
#include "spekra/hysmooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hysmooth_test {

using hytest::Failure;
using hytest::SchemaOf;
using hytest::SchemaOwner;
using hytest::SpecOwner;
using hytest::Window;

struct ParmsFree {
  void operator()(HYSmoothParms* p) const { HYFreeSmoothParms(p); }
};
using ParmsOwner = std::unique_ptr<HYSmoothParms, ParmsFree>;
using VecOwner = std::unique_ptr<VEC, VECFree>;

std::vector<float> Wavelengths(int bands, float step = 10.0f) {
  std::vector<float> w;
  for (int b = 0; b < bands; ++b) w.push_back(400.0f + step * b);
  return w;
}

// One range over the whole of a schema's bands.
ParmsOwner Parms(float width, HYSTSchema* schema) {
  // The range ends one past the last band. The schema is borrowed: several parameter sets are made
  // and freed over the same one, so its owner must outlive them.
  ParmsOwner p(HYCreateSmoothParms(1));
  p->fWidth = width;
  p->pSTSchema = schema;
  p->pnIndex1[0] = 0;
  p->pnIndex2[0] = schema->nNumMeasFlds;
  return p;
}

VecOwner Values(const std::vector<double>& v) {
  VecOwner out(v_get(static_cast<int>(v.size())));
  for (size_t i = 0; i < v.size(); ++i) out->ve[i] = v[i];
  return out;
}

// Neighbours differ and every third value stands 10 higher, so a median visibly moves most peaks:
// the series starts 11, 3, 5, 12, 4, 1.
std::vector<double> Spiky(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(1.0 + (i * 7 % 5) + (i % 3 == 0 ? 10.0 : 0.0));
  return v;
}

TEST(HYSmoothTest, WindowSizesAndRanges) {
  SchemaOwner s20 = SchemaOf(Wavelengths(20));
  const std::vector<double> orig = Spiky(20);
  {
    // 1.4 rounds to one band: the Gaussian fails, the median changes nothing.
    ParmsOwner p = Parms(1.4f, s20.get());
    VecOwner v = Values(orig);
    // The smoothing functions return 1 for success and 0 for failure, the reverse of the appliers
    // such as HYSmoothSpectrum, where 0 is success.
    EXPECT_EQ(HYSmoothGauss(v.get(), p.get()), 0);
    EXPECT_EQ(HYSmoothMedian(v.get(), p.get()), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(v->ve[i], orig[i]);
    Window w(HY_PIXEL_INTLV, 0, 0, 2, 1, std::vector<int>(20, 0));
    EXPECT_NE(Failure([&] {
                HYSmoothWinEx(&w, p.get(), HYSmoothGauss);
              }).find("HYSmoothWinEx(): failed to smooth vector  (0, 0) from psWinEx"),
              std::string::npos);
  }
  {
    // Five bands over 0 ... 20: indexes 2 ... 17, each the median of i-2 ... i+2.
    ParmsOwner p = Parms(5.0f, s20.get());
    VecOwner v = Values(orig);
    ASSERT_EQ(HYSmoothMedian(v.get(), p.get()), 1);
    // The expected medians come from orig, which shows that windows read unsmoothed neighbours
    // although the vector is changed in place. Index 3 sees 3, 5, 12, 4, 1 and turns from 12 into
    // 4. Indexes without a full window keep their value.
    for (int i = 0; i < 20; ++i) {
      std::vector<double> win;
      if (i >= 2 && i <= 17) win.assign(orig.begin() + i - 2, orig.begin() + i + 3);
      std::sort(win.begin(), win.end());
      EXPECT_EQ(v->ve[i], win.empty() ? orig[i] : win[2]) << i;
    }
  }
  {
    // Four bands: the window of i is i-2 ... i+1, its median the mean of
    // the second and third smallest.
    SchemaOwner s4 = SchemaOf(Wavelengths(4));
    ParmsOwner p = Parms(4.0f, s4.get());
    // The range may be narrower than the vector; cutting it to 2 ... 3 leaves less than one window
    // of four.
    p->pnIndex1[0] = 2;
    p->pnIndex2[0] = 3;
    VecOwner v = Values({9, 1, 5, 3, 100});
    // The range is one index, fewer than a window: skipped.
    ASSERT_EQ(HYSmoothMedian(v.get(), p.get()), 1);
    EXPECT_EQ(v->ve[2], 5.0);
    SchemaOwner s8 = SchemaOf(Wavelengths(8));
    ParmsOwner q = Parms(4.0f, s8.get());
    VecOwner u = Values({9, 1, 5, 3, 8, 2, 7, 4});
    ASSERT_EQ(HYSmoothMedian(u.get(), q.get()), 1);
    EXPECT_EQ(u->ve[1], 1.0) << "before the range";
    EXPECT_EQ(u->ve[2], (3.0 + 5.0) / 2) << "9 1 5 3";
    EXPECT_EQ(u->ve[3], (3.0 + 5.0) / 2) << "1 5 3 8";
    EXPECT_EQ(u->ve[5], (3.0 + 7.0) / 2) << "3 8 2 7";
    EXPECT_EQ(u->ve[6], 7.0) << "after the range";
  }
  ParmsOwner p = Parms(3.0f, s20.get());
  EXPECT_NE(Failure([&] { HYSmoothGauss(nullptr, p.get()); }).find("HYSmoothGauss(): pValues == NULL."),
            std::string::npos);
}

// With the quality test a window that holds a skipped band or a 0.0 keeps
// its value; windows clear of them are smoothed. A sensor's qualities
// take the place of the spectrum's.
TEST(HYSmoothTest, TheQualityTestKeepsWindowsWithBadBands) {
  SchemaOwner s = SchemaOf(Wavelengths(10));
  SpecOwner spec(HYCreateSpec(s.get()));
  const std::vector<double> orig = Spiky(10);
  for (int i = 0; i < 10; ++i) {
    spec->pMeas->ve[i] = orig[i];
    spec->peBandQual[i] = HY_BQ_PLOT;
  }
  spec->peBandQual[3] = HY_BQ_SKIP;
  spec->pMeas->ve[8] = 0.0;
  ParmsOwner p = Parms(3.0f, s.get());
  p->bCheckQual = 1;
  ASSERT_EQ(HYSmoothSpectrum(spec.get(), p.get(), HYSmoothMedian), 0);
  // The parameters point at the spectrum's own quality array instead of a copy, so they must not
  // be used for quality tests after the spectrum is gone.
  EXPECT_EQ(p->peBandQual, spec->peBandQual);
  // With three bands, the windows of 2, 3 and 4 hold the skipped band 3, and those of 7 and 8 hold
  // the 0.0 at 8. The window of 6 spans 5 to 7 and is clear of both: 1, 13, 5 turns 13 into 5.
  for (int i : {2, 3, 4, 7, 8}) EXPECT_EQ(spec->pMeas->ve[i], i == 8 ? 0.0 : orig[i]) << i;
  std::vector<double> w(orig.begin() + 5, orig.begin() + 8);
  std::sort(w.begin(), w.end());
  EXPECT_EQ(spec->pMeas->ve[6], w[1]);

  hytest::Sensor sensor(Wavelengths(10));
  sensor.qual[6] = HY_BQ_MASK;
  p->pSensor = &sensor;
  // Smoothing works in place, so the values are restored before the second run. Now band 6 is the
  // bad one and keeps 13, while 3 becomes the median of 5, 12, 4.
  for (int i = 0; i < 10; ++i) spec->pMeas->ve[i] = orig[i];
  ASSERT_EQ(HYSmoothSpectrum(spec.get(), p.get(), HYSmoothMedian), 0);
  EXPECT_EQ(spec->pMeas->ve[3] == orig[3], false) << "the sensor calls band 3 plot";
  EXPECT_EQ(spec->pMeas->ve[6], orig[6]);
}

TEST(HYSmoothTest, GaussianWeightsFollowTheWavelengths) {
  // Width 3 is three bands and a Gaussian of width 3 nm. Equal steps: the
  // weights of every window are the same 3-tap kernel.
  SchemaOwner even = SchemaOf(Wavelengths(6, 3.0f));
  ParmsOwner p = Parms(3.0f, even.get());
  // A single 1 among zeros makes each result show one weight of the kernel. A neighbour 3 nm away
  // at width 3 weighs exp(-(3 / 3)^2), and dividing by the sum 1 + 2e gives about 0.212, 0.576,
  // 0.212.
  VecOwner v = Values({0, 0, 1, 0, 0, 0});
  ASSERT_EQ(HYSmoothGauss(v.get(), p.get()), 1);
  const double e = std::exp(-1.0);
  EXPECT_NEAR(v->ve[1], e / (1 + 2 * e), 1e-12);
  EXPECT_NEAR(v->ve[2], 1 / (1 + 2 * e), 1e-12);
  EXPECT_NEAR(v->ve[3], e / (1 + 2 * e), 1e-12);
  // Unequal steps: each window weighs its own wavelengths about their mean.
  SchemaOwner uneven = SchemaOf({400, 401, 403, 404});
  ParmsOwner q = Parms(3.0f, uneven.get());
  VecOwner u = Values({1, 2, 4, 8});
  ASSERT_EQ(HYSmoothGauss(u.get(), q.get()), 1);
  // The mean of the window, 401.33, is the centre of the Gaussian, not the middle band at 401;
  // with equal steps the two coincide.
  const float mean = (400.0f + 401.0f + 403.0f) / 3;
  double num = 0, den = 0;
  const double l[] = {400, 401, 403}, x[] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    const double w = std::exp(-(l[k] - mean) * (l[k] - mean) / 9.0);
    num += w * x[k];
    den += w;
  }
  EXPECT_NEAR(u->ve[1], num / den, 1e-9);
}

// A smoothed code book decodes into smoothed spectra; a library smooths
// spectrum by spectrum into another layer.
TEST(HYSmoothTest, CodeBooksAndLibraries) {
  SchemaOwner s = SchemaOf(Wavelengths(5));
  ParmsOwner p = Parms(3.0f, s.get());
  HYCbk cbk;
  HYInitCbk(&cbk);
  cbk.nNumBands = 5;
  cbk.nNumVects = 2;
  ASSERT_EQ(HYAllocCbk(&cbk), 0);
  const float vects[2][5] = {{1, 9, 2, 8, 3}, {4, 4, 40, 4, 4}};
  for (int v = 0; v < 2; ++v)
    for (int b = 0; b < 5; ++b) {
      cbk.panBandMap[b] = b;
      cbk.papafCodeVect[v][b] = vects[v][b];
    }
  // For the first vector the windows 1 9 2, 9 2 8 and 2 8 3 give 2, 8 and 3, and the end bands
  // stay. In the second the lone 40 disappears.
  ASSERT_EQ(HYSmoothCbk(&cbk, p.get(), HYSmoothMedian), 0);
  const float want[2][5] = {{1, 2, 8, 3, 3}, {4, 4, 4, 4, 4}};
  HYWinIM im;
  HYInitWinIM(&im);
  im.nXSize = 2;
  im.nYSize = 1;
  im.nXSampleInt = im.nYSampleInt = 1;
  ASSERT_EQ(HYAllocWinIM(&im), 0);
  // The two pixels name the vectors in reverse, so a decoder that ignored the indexes would give
  // swapped rows.
  im.papau16Start[0][0] = 1;
  im.papau16Start[0][1] = 0;
  Window w(HY_PIXEL_INTLV, 0, 0, 2, 1, {0, 1, 2, 3, 4});
  ASSERT_EQ(HYVQDecodeWin(&cbk, &im, &w), 0);
  for (int b = 0; b < 5; ++b) {
    EXPECT_EQ(w.papafStart[0][b], want[1][b]) << b;
    EXPECT_EQ(w.papafStart[0][5 + b], want[0][b]) << b;
  }
  HYFreeWinIM(&im);
  HYFreeCbk(&cbk);

  VectorRegister();
  GDBLayer_t* in = HYCreateSpectraLayer(s.get());
  // One spectrum is refilled for both shapes, so the layer must have stored the first values
  // before the second round overwrites them.
  SpecOwner spec(HYCreateSpec(s.get()));
  for (int v = 0; v < 2; ++v) {
    for (int b = 0; b < 5; ++b) spec->pMeas->ve[b] = vects[v][b];
    ASSERT_EQ(HYAddShapeFromSpec(in, s.get(), spec.get()), 0);
  }
  SchemaOwner outSchema = SchemaOf(Wavelengths(5));
  GDBLayer_t* out = HYCreateSpectraLayer(outSchema.get());
  ASSERT_EQ(HYSmoothLib(in, out, p.get(), HYSmoothMedian), 0);
  SpecOwner back(HYCreateSpec(outSchema.get()));
  int v = 0;
  // The loop count also selects the expected row, so the output shapes have to follow the input
  // order; the check after it catches a missing one.
  for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id), ++v) {
    ASSERT_EQ(HYEvalSpecFromShape(out, id, outSchema.get(), back.get()), 0);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(back->pMeas->ve[b], want[v][b]) << v << b;
  }
  EXPECT_EQ(v, 2);
  GDBClose(GDBLayer2fp(in));
  GDBClose(GDBLayer2fp(out));
}

TEST(HYSmoothTest, MedianAgreesWithScipyInsideTheRange) {
  int status = -1;
  CommandOutput("/usr/bin/python3 -c 'import scipy.ndimage' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "/usr/bin/python3 has no scipy";
  const int n = 40;
  SchemaOwner s = SchemaOf(Wavelengths(n));
  std::vector<double> orig;
  for (int i = 0; i < n; ++i) orig.push_back(std::sin(i * 0.9) * 3 + (i % 7 == 0 ? 5 : 0) + 0.01 * i);
  TempDir dir;
  std::string text;
  for (double x : orig) text += std::to_string(x) + " ";
  WriteFile(dir.file("v.txt"), text);
  for (int width : {3, 5, 7}) {
    ParmsOwner p = Parms(static_cast<float>(width), s.get());
    VecOwner v(v_get(n));
    // Parses the same six-decimal text that the script reads, so both sides start from identical
    // doubles and can be compared almost exactly.
    for (int i = 0; i < n; ++i) v->ve[i] = std::stod(std::to_string(orig[i]));
    ASSERT_EQ(HYSmoothMedian(v.get(), p.get()), 1);
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c 'import numpy as np, sys; from scipy.ndimage import median_filter; "
        "print(*median_filter(np.loadtxt(sys.argv[1]), size=int(sys.argv[2])))' " +
        ShellWord(dir.file("v.txt")) + " " + std::to_string(width));
    char* at = const_cast<char*>(out.c_str());
    const int half = width / 2;
    for (int i = 0; i < n; ++i) {
      // The number is consumed even for indexes that are not compared, or later ones would shift.
      // Near the ends scipy extends the data past the edge, whereas HYSmoothMedian leaves the
      // values there unchanged.
      const double want = std::strtod(at, &at);
      if (i >= half && i < n - half - 1) EXPECT_DOUBLE_EQ(v->ve[i], want) << width << " " << i;
    }
  }
}

}  // namespace hysmooth_test
