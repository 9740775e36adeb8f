// Spectral convolution: band ranges and the weights of each response
// shape, the convolved values and names, similar schemas and the sample
// filter, a library resampled both ways, and box and Gaussian results
// against a numpy transcription of the weighted mean.
#include "spekra/hyconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hyconv_test {

using hytest::Failure;
using hytest::SchemaOf;
using hytest::SchemaOwner;
using hytest::Sensor;
using hytest::SpecOwner;

// Releases the coefficients through the library's own free function, so that an ASSERT that leaves
// a test early still gives them back.
struct CoeffsFree {
  void operator()(HYConvCoeffs* c) const { HYFreeConvCoeffs(c); }
};
using CoeffsOwner = std::unique_ptr<HYConvCoeffs, CoeffsFree>;

// Both ends are included: the half step of slack keeps rounding in l from dropping the last value.
// Range(400, 700, 10) gives 31 values, so index j stands for 400 + 10 j. The step must be
// positive, or the loop does not end.
std::vector<float> Range(float from, float to, float step) {
  std::vector<float> w;
  for (float l = from; l <= to + step / 2; l += step) w.push_back(l);
  return w;
}

// A sensor of one band of the response given.
struct OneBand : Sensor {
  OneBand(int type, float centre, float width, float top = 0.0f) : Sensor({centre}) {
    resp[0].eRespType = type;
    resp[0].fFWHM = width;
    resp[0].fTopWidth = top;
  }
};

TEST(HYConvTest, RangesAndWeightsOfTheResponseShapes) {
  SchemaOwner lib = SchemaOf(Range(400, 700, 10));
  {
    // 490 to 510 with both limits counted: samples 9, 10 and 11.
    OneBand box(HY_RT_BOX, 500, 20);
    CoeffsOwner c(HYGenSpPrConvCoeffs(lib.get(), &box));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->panStartInd[0], 9);
    EXPECT_EQ(c->panEndInd[0], 11);
    // Weights are indexed by library sample, not by offset from the start index, and are not
    // normalised.
    for (int j = 9; j <= 11; ++j) EXPECT_EQ(c->pafCoeffs[j], 1.0f);
  }
  for (float centre : {405.0f, 695.0f}) {
    // The interval must lie strictly inside the library's span.
    OneBand edge(HY_RT_BOX, centre, 10);
    // 400 to 410 touches the first sample and 690 to 700 the last, which already puts the band out
    // of range. That is no error: the coefficients are still returned, with -1 in both indices.
    CoeffsOwner c(HYGenSpPrConvCoeffs(lib.get(), &edge));
    EXPECT_EQ(c->panStartInd[0], -1) << centre;
    EXPECT_EQ(c->panEndInd[0], -1) << centre;
  }
  SchemaOwner fine = SchemaOf(Range(400, 600, 1));
  {
    // Index j is now 400 + j. At 490 and 510, half the width from the centre, exp(-100 / (400 / (4
    // ln 2))) is exp(-ln 2), or 0.5.
    OneBand gauss(HY_RT_GAUSSIAN, 500, 20);
    CoeffsOwner c(HYGenSpPrConvCoeffs(fine.get(), &gauss));
    EXPECT_FLOAT_EQ(c->pafCoeffs[100], 1.0f);
    EXPECT_FLOAT_EQ(c->pafCoeffs[90], 0.5f);
    EXPECT_FLOAT_EQ(c->pafCoeffs[110], 0.5f);
  }
  {
    // The top spans 490 to 510. The weight of 0.5 at 485 and 515 lies midway between the edge of
    // the top, 10 from the centre, and half of 40, 20 from it.
    OneBand trap(HY_RT_TRAPEZOIDAL, 500, 40, 20);
    CoeffsOwner c(HYGenSpPrConvCoeffs(fine.get(), &trap));
    EXPECT_EQ(c->pafCoeffs[90], 1.0f);
    EXPECT_EQ(c->pafCoeffs[110], 1.0f);
    EXPECT_FLOAT_EQ(c->pafCoeffs[115], 0.5f);
    EXPECT_FLOAT_EQ(c->pafCoeffs[85], 0.5f);
  }
  {
    OneBand tri(HY_RT_TRIANGULAR, 500, 20);
    CoeffsOwner c(HYGenSpPrConvCoeffs(fine.get(), &tri));
    EXPECT_FLOAT_EQ(c->pafCoeffs[95], 0.5f);
  }
  OneBand unknown(HY_RT_UNKNOWN, 500, 20);
  EXPECT_NE(Failure([&] { HYGenSpPrConvCoeffs(fine.get(), &unknown); }).find("Unrecognized response type."),
            std::string::npos);
}

// A custom response is read only inside its samples, the last sample
// holding to the end of its range; an empty range fails.
TEST(HYConvTest, CustomResponsesStayInsideTheirSamples) {
  SchemaOwner fine = SchemaOf(Range(400, 600, 1));
  float samples[] = {0.0f, 1.0f, 0.5f};
  // The width stays 0 because a custom response takes its range from fStart and fEnd: 480 to 520
  // gives indices 80 to 120.
  OneBand custom(HY_RT_CUSTOM, 500, 0);
  custom.resp[0].fStart = 480;
  custom.resp[0].fEnd = 520;
  custom.resp[0].nNumSamples = 3;
  custom.resp[0].pafSamples = samples;
  CoeffsOwner c(HYGenSpPrConvCoeffs(fine.get(), &custom));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->panStartInd[0], 80);
  EXPECT_EQ(c->panEndInd[0], 120);
  // Step 10: samples at 480, 490, 500; halfway between the first two.
  EXPECT_FLOAT_EQ(c->pafCoeffs[85], 0.5f);
  EXPECT_FLOAT_EQ(c->pafCoeffs[90], 1.0f);
  // 495 lies midway between 1.0 at 490 and 0.5 at 500.
  EXPECT_FLOAT_EQ(c->pafCoeffs[95], 0.75f);
  EXPECT_FLOAT_EQ(c->pafCoeffs[119], 0.5f);
  custom.resp[0].fEnd = 480;
  EXPECT_NE(Failure([&] { HYGenSpPrConvCoeffs(fine.get(), &custom); }).find("fEnd <= fStart"), std::string::npos);
}

TEST(HYConvTest, ConvolvedValuesNamesAndFilters) {
  SchemaOwner lib = SchemaOf(Range(400, 700, 10));
  // One band inside the library, one whose 400 to 410 touches its edge, and one over the negative
  // values set below.
  Sensor sensor({500.0f, 405.0f, 600.0f});
  sensor.resp[0].fFWHM = 20;
  sensor.resp[1].fFWHM = 10;
  sensor.resp[2].fFWHM = 20;
  CoeffsOwner c(HYGenSpPrConvCoeffs(lib.get(), &sensor));
  SpecOwner in(HYCreateSpec(lib.get()));
  in->szTarget = strdup("Kaolinite");
  in->eRadQuant = HY_RQ_REFL;
  for (int j = 0; j < in->nNumMeasVals; ++j) {
    // Samples 0 to 18 rise from 0 to 0.18; from sample 19, at 590, they are -1, which covers the
    // 590 to 610 of the third band.
    in->pMeas->ve[j] = j < 19 ? 0.01 * j : -1.0;
    in->peBandQual[j] = HY_BQ_PLOT;
  }
  // The centre sample of the first band, left out only when the fourth argument of HYConvSpec is
  // 1.
  in->peBandQual[10] = HY_BQ_SKIP;
  const int bands[] = {0, 1, 2};
  SchemaOwner out = SchemaOf({500, 405, 600});
  SpecOwner res(HYCreateSpec(out.get()));
  ASSERT_EQ(HYConvSpec(in.get(), res.get(), c.get(), 0, bands, 3), 0);
  EXPECT_STREQ(res->szTarget, "Kaolinite (resampled)");
  EXPECT_EQ(res->eRadQuant, HY_RQ_REFL);
  EXPECT_DOUBLE_EQ(res->pMeas->ve[0], (0.09 + 0.10 + 0.11) / 3);
  EXPECT_EQ(res->peBandQual[0], HY_BQ_PLOT);
  // This band has no index range, so it gets the filler value together with the mask quality.
  EXPECT_EQ(res->pMeas->ve[1], -1.23e34);
  EXPECT_EQ(res->peBandQual[1], HY_BQ_MASK);
  // Every value under the band is negative.
  EXPECT_EQ(res->pMeas->ve[2], -1.23e34);
  EXPECT_EQ(res->peBandQual[2], HY_BQ_MASK);
  // With the quality test the skipped sample does not count.
  ASSERT_EQ(HYConvSpec(in.get(), res.get(), c.get(), 1, bands, 3), 0);
  EXPECT_DOUBLE_EQ(res->pMeas->ve[0], (0.09 + 0.11) / 2);
  // Three output values against two selected bands: the output schema has to fit the selection.
  EXPECT_NE(Failure([&] {
              HYConvSpec(in.get(), res.get(), c.get(), 0, bands, 2);
            }).find("pSpectrumOut->nNumMeasVals != nNumSelBands."),
            std::string::npos);

  // One schema has to hold the other's wavelengths, whichever comes first: 400 and 500 are both in
  // b, while a lacks the 450 of d and d lacks 500.
  SchemaOwner a = SchemaOf({400, 500}), b = SchemaOf({400, 450, 500}), d = SchemaOf({400, 450});
  EXPECT_EQ(HYSimilarSTSchema(a.get(), b.get()), 1);
  EXPECT_EQ(HYSimilarSTSchema(b.get(), a.get()), 1);
  EXPECT_EQ(HYSimilarSTSchema(a.get(), d.get()), 0);
  SpecOwner spec(HYCreateSpec(b.get()));
  spec->szTarget = strdup("Kaolinite");
  ASSERT_EQ(HYFiltSpecSamples(spec.get(), b.get()), 0);
  EXPECT_STREQ(spec->szTarget, "Kaolinite");
  // Marks the value at 500 so that its move from index 2 to index 1 can be seen once 450 is
  // dropped.
  spec->pMeas->ve[2] = 7.0;
  ASSERT_EQ(HYFiltSpecSamples(spec.get(), a.get()), 0);
  EXPECT_STREQ(spec->szTarget, "Kaolinite (selected samples)");
  ASSERT_EQ(spec->nNumMeasVals, 2);
  EXPECT_EQ(spec->pMeas->dim, 2u);
  EXPECT_EQ(spec->pafWlen[1], 500.0f);
  EXPECT_EQ(spec->pMeas->ve[1], 7.0);
}

// A library layer of spectra measured at 400, 401, ... 600.
struct Library {
  // Members are initialised in the order declared: VectorRegister has to run before the layer is
  // created, and schema must precede layer, whose initialiser reads it.
  bool registered = (VectorRegister(), true);
  SchemaOwner schema = SchemaOf(Range(400, 600, 1));
  GDBLayer_t* layer = HYCreateSpectraLayer(schema.get());
  std::vector<std::vector<double>> values;
  explicit Library(int spectra) {
    SpecOwner spec(HYCreateSpec(schema.get()));
    for (int k = 0; k < spectra; ++k) {
      values.emplace_back();
      for (int j = 0; j < spec->nNumMeasVals; ++j) {
        // The frequency depends on k, so a mix-up of spectra shows. Values stay between 0.1 and
        // 0.9, clear of the negative ones that a convolution leaves out.
        spec->pMeas->ve[j] = 0.5 + 0.4 * std::sin(0.05 * j * (k + 1));
        values.back().push_back(spec->pMeas->ve[j]);
      }
      // EXPECT rather than ASSERT, which returns from the function and so cannot be used in a
      // constructor.
      EXPECT_EQ(HYAddShapeFromSpec(layer, schema.get(), spec.get()), 0);
    }
  }
  ~Library() { GDBClose(GDBLayer2fp(layer)); }
};

TEST(HYConvTest, LibrariesAreFilteredOrConvolved) {
  Library lib(2);
  Sensor exact({450.0f, 500.0f});
  const int both[] = {0, 1};
  int count = 0;
  HYSpec** spectra = HYConvLib(lib.layer, &exact, both, 2, &count);
  ASSERT_NE(spectra, nullptr);
  ASSERT_EQ(count, 2);
  for (int k = 0; k < 2; ++k) {
    // The library holds the centres: its own values, not weighted means.
    ASSERT_EQ(spectra[k]->nNumMeasVals, 2);
    EXPECT_EQ(spectra[k]->pMeas->ve[0], lib.values[k][50]);
    EXPECT_EQ(spectra[k]->pMeas->ve[1], lib.values[k][100]);
    // The caller owns both the spectra and the array; the spectra go first, since the array holds
    // the pointers to them.
    HYFreeSpec(spectra[k]);
  }
  std::free(spectra);
  EXPECT_NE(Failure([&] { HYConvLib(lib.layer, &exact, both, 2, nullptr); }).find("pnSpectra == NULL."),
            std::string::npos);
}

TEST(HYConvTest, BoxAndGaussianAgreeWithNumpy) {
  if (!hytest::HavePython(false)) GTEST_SKIP() << "/usr/bin/python3 has no numpy";
  Library lib(3);
  // The first two centres lie between samples, so the values have to be weighted rather than
  // picked. Centres, widths and shapes are repeated in the script below and must change together
  // with it.
  Sensor sensor({450.5f, 500.25f, 520.0f, 560.0f});
  const float widths[] = {10.0f, 7.5f, 20.0f, 13.0f};
  for (int b = 0; b < 4; ++b) {
    sensor.resp[b].eRespType = b % 2 ? HY_RT_GAUSSIAN : HY_RT_BOX;
    sensor.resp[b].fFWHM = widths[b];
  }
  const int bands[] = {0, 1, 2, 3};
  int count = 0;
  HYSpec** spectra = HYConvLib(lib.layer, &sensor, bands, 4, &count);
  ASSERT_NE(spectra, nullptr);
  ASSERT_EQ(count, 3);
  TempDir dir;
  std::string values;
  for (const auto& row : lib.values) {
    // to_string writes six decimals, an error of up to 5e-7 a value; a weighted mean does not
    // enlarge it, so it fits the 1e-6 allowed below.
    for (double v : row) values += std::to_string(v) + " ";
    values += "\n";
  }
  WriteFile(dir.file("lib.txt"), values);
  // The weighted mean transcribed: box weights 1 inside [c - w/2, c + w/2],
  // Gaussian exp(-d^2 / (w^2 / (4 ln 2))).
  const std::string script =
      "import numpy as np, sys\n"
      "lib = np.loadtxt(sys.argv[1]); l = np.arange(400.0, 601.0)\n"
      "for c, w, g in ((450.5, 10, 0), (500.25, 7.5, 1), (520, 20, 0), (560, 13, 1)):\n"
      "    c = np.float32(c); h = np.float32(w) * np.float32(0.5)\n"
      "    inside = (l >= np.float32(c - h)) & (l <= np.float32(c + h))\n"
      "    wt = np.exp(-(c - l) ** 2 / (w * w / (4 * np.log(2)))) if g else np.ones_like(l)\n"
      "    wt = np.where(inside, wt.astype(np.float32), 0)\n"
      "    print(*(lib @ wt / wt.sum()))\n";
  WriteFile(dir.file("conv.py"), script);
  const std::string out =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("conv.py")) + " " + ShellWord(dir.file("lib.txt")));
  std::vector<std::string> lines = TextLines(out);
  ASSERT_EQ(lines.size(), 4u) << out;
  for (int b = 0; b < 4; ++b) {
    char* p = lines[b].data();
    for (int k = 0; k < 3; ++k) {
      // The end pointer is the next start, so p walks along the line. The script prints a line per
      // band with a number per spectrum, the reverse of how the spectra are indexed.
      const double want = std::strtod(p, &p);
      EXPECT_NEAR(spectra[k]->pMeas->ve[b], want, 1e-6) << "band " << b << " spectrum " << k;
    }
  }
  for (int k = 0; k < count; ++k) HYFreeSpec(spectra[k]);
  std::free(spectra);
}

}  // namespace hyconv_test
