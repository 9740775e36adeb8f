// Signatures from a training channel, checked against numpy statistics,
// the reconditioning messages, and a classification with what was made.
#include "base/raster/siggenerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "classify_testutil.h"

namespace siggenerate_test {

namespace {

using classifytest::BandFile;
using classifytest::SigPtr;

// The training file has all 7 lines; the image has one fewer, so 48 pixels carry a class, 16 for
// each code.
constexpr int kW = 8, kH = 7, kBands = 4;

// Codes 1 to 3 mixed along the rows; the last row is all zero.
int Code(int x, int y) { return y == kH - 1 ? 0 : (x + y) % 3 + 1; }

// Well separated classes with a little deterministic noise per band.
std::vector<float> Bands() {
  // Values are stored pixel by pixel with the bands innermost, the order in which the script
  // reshapes them.
  std::vector<float> v;
  uint32_t seed = 12345;
  for (int y = 0; y < kH - 1; ++y)
    for (int x = 0; x < kW; ++x)
      for (int b = 0; b < kBands; ++b) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the noise is the same on every
        // platform.
        seed = seed * 1103515245u + 12345u;
        const float noise = static_cast<float>((seed >> 16) % 1000) / 100.0f;
        // Noise stays below 10 while neighbouring codes are 40 apart in every band, so the classes
        // cannot touch.
        v.push_back(static_cast<float>(40 * Code(x, y) + 7 * b) + noise);
      }
  return v;
}

struct Call {
  double fraction;
  std::string text;
};
struct Progress {
  std::vector<Call> calls;
  // The number of calls is never -1, so by default the recording does not stop the run.
  int stopAt = -1;
};
// Logs the call first and then answers 0 if its number, counted from 1, equals stopAt. The call
// that stops the run is therefore in the log as well. A null text is stored as "(none)".
int Record(double f, const char* text, void* data) {
  auto* p = static_cast<Progress*>(data);
  p->calls.push_back({f, text ? text : "(none)"});
  return static_cast<int>(p->calls.size()) != p->stopAt;
}

// Reads cell (i, j) of a symmetric matrix kept as its upper triangle, row by row. Row i begins at
// i * 4 - i * (i - 1) / 2: cell (1,2) is at 4 - 0 + 1 = 5 and (2,2) at 8 - 1 = 7. Swapping the
// indices makes (2,1) read the same cell as (1,2).
double Packed(const double* m, int i, int j) {
  if (j < i) std::swap(i, j);
  return m[i * kBands - i * (i - 1) / 2 + (j - i)];
}

}  // namespace

// Generates five signatures in one pass, compares the three that got samples with numpy, then
// classifies the image with them. The same files also serve the channel limit and the early stop
// at the end.
TEST(SigGenerate, MatchesNumpyAndClassifiesItsTrainingPixels) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  // The image is a line shorter than the training file: reading the image
  // line of the all-zero training line would fail.
  BandFile training(kW, kH, 1), image(kW, kH - 1, kBands);
  std::vector<int32_t> codes;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) codes.push_back(Code(x, y));
  training.PutCodes(codes);
  const std::vector<float> bands = Bands();
  image.PutBands(bands);

  SigPtr s[5] = {SigPtr(SigCreate()), SigPtr(SigCreate()), SigPtr(SigCreate()), SigPtr(SigCreate()),
                 SigPtr(SigCreate())};
  const int encodings[5] = {1, 2, 3, 9, 1};  // 9 never occurs; the second 1 gets nothing
  std::vector<SigRecord*> sigs;
  for (int k = 0; k < 5; ++k) {
    s[k]->Encoding = encodings[k];
    // With 16 samples and a covariance divided by 16, no sample can have a squared distance above
    // 15 from its own mean. A threshold of 5 allows 25, so no training pixel can be rejected by
    // its own class later on.
    s[k]->Threshold = 5;
    s[k]->Channels = kBands;
    sigs.push_back(s[k].get());
  }
  // A second threshold value shows that the box limits of an empty signature come from its own
  // record.
  s[3]->Threshold = 2.5;
  Progress progress;
  ASSERT_EQ(1, IMPTrapValue(0,
                            [&] {
                              return SigGenerate(image.fp(), training.fp(), 5, sigs.data(), kBands, image.channels(), 1,
                                                 0, 0, kW, kH, Record, &progress);
                            }))
      << IMPErrString();
  // One opening call, one for each training line and one closing call. The all-zero line is
  // reported too, although it adds no sample.
  ASSERT_EQ(static_cast<size_t>(kH + 2), progress.calls.size());
  EXPECT_EQ(-1.0, progress.calls.front().fraction);
  EXPECT_EQ("(none)", progress.calls.front().text);
  for (int y = 0; y < kH; ++y) {
    // The fraction is sent before its line is counted: it runs from 0 to 6/7 and does not reach 1.
    EXPECT_DOUBLE_EQ(static_cast<double>(y) / kH, progress.calls[y + 1].fraction);
    EXPECT_EQ("Generating Signatures", progress.calls[y + 1].text);
  }
  EXPECT_EQ(1.01, progress.calls.back().fraction);
  EXPECT_EQ("(none)", progress.calls.back().text);

  // Signatures without samples must come through without a division by zero: means stay 0, no
  // factor is made, yet the box limits are still set.
  for (int k : {3, 4}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(0, s[k]->Samples);
    // All 16 channel places of the record are checked, not just the 4 in use.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(0.0, s[k]->Mean[i]);
      EXPECT_EQ(s[k]->Threshold, s[k]->LowerPP[i]);
      EXPECT_EQ(s[k]->Threshold, s[k]->UpperPP[i]);
    }
    EXPECT_EQ(0.0, s[k]->ICovariance[0]);
  }

  TempDir dir;
  WriteFile(dir.file("b.f32"), std::string(reinterpret_cast<const char*>(bands.data()), bands.size() * 4));
  // bias=True divides by the number of samples, as SigGenerate does; numpy's default of one less
  // would not match. repr prints each double so that it reads back exactly.
  WriteFile(dir.file("ref.py"), R"(import numpy as np, sys
w, h, n = 8, 7, 4
v = np.fromfile(sys.argv[1], dtype=np.float32).reshape(h - 1, w, n).astype(np.float64)
for c in (1, 2, 3):
  x = np.array([v[y, i] for y in range(h - 1) for i in range(w) if (i + y) % 3 + 1 == c])
  cov = np.cov(x.T, bias=True); inv = np.linalg.inv(cov)
  print(len(x), ' '.join(repr(float(a)) for a in list(x.mean(0)) + list(cov.ravel()) + list(inv.ravel())))
)");
  std::istringstream ref(
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.file("b.f32"))));
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    int samples = 0;
    // Reads in the order printed: sample count, 4 means, 16 covariance cells, 16 inverse cells.
    ref >> samples;
    EXPECT_EQ(samples, s[k]->Samples);
    double mean[kBands], cov[kBands][kBands], inv[kBands][kBands];
    for (double& m : mean) ref >> m;
    for (auto& row : cov)
      for (double& c : row) ref >> c;
    for (auto& row : inv)
      for (double& c : row) ref >> c;
    ASSERT_TRUE(ref);
    for (int i = 0; i < kBands; ++i) {
      EXPECT_NEAR(mean[i], s[k]->Mean[i], 1e-9);
      EXPECT_NEAR(std::sqrt(cov[i][i]), s[k]->StdDev[i], 1e-9);
      for (int j = 0; j < kBands; ++j) {
        EXPECT_NEAR(cov[i][j], Packed(s[k]->Covariance, i, j), 1e-9);
        // ICovariance holds U and not the inverse itself, so the inverse is rebuilt before
        // comparing. Terms past min(i, j) are zero in U, and Packed would swap the indices and
        // return a wrong cell for them.
        double utu = 0;  // (U'U)[i][j], U upper triangular
        for (int m = 0; m <= std::min(i, j); ++m)
          utu += Packed(s[k]->ICovariance, m, i) * Packed(s[k]->ICovariance, m, j);
        EXPECT_NEAR(inv[i][j], utu, 1e-9);
      }
    }
    EXPECT_GT(s[k]->Determinant, 0);
  }

  // Every training pixel comes back as its own class.
  std::vector<SigRecord*> three(sigs.begin(), sigs.begin() + 3);
  for (int method : {1, 3}) {
    SCOPED_TRACE(method);
    // 77 is no class code, so a pixel that was left unwritten would show up in the comparison.
    image.PutCodes(std::vector<int32_t>(kW * (kH - 1), 77));
    SigClassifyOptions o = image.Options(three, method);
    ASSERT_EQ(1, SigClassify(&o));
    // The last training line has no counterpart in the image and is cut from the expected codes.
    EXPECT_EQ(std::vector<int32_t>(codes.begin(), codes.end() - kW), image.Codes());
  }

  // Seventeen channels do not fit the record.
  EXPECT_EQ(0, IMPTrapValue(0, [&] {
              return SigGenerate(image.fp(), training.fp(), 3, sigs.data(), 17, image.channels(), 1, 0, 0, kW, kH,
                                 nullptr, nullptr);
            }));
  EXPECT_EQ(11, IMPErrno());

  // A zero answer stops at once.
  progress = Progress();
  // The third call is the one for the second line, after the opening call and the first line. The
  // result is 0 and no closing call follows.
  progress.stopAt = 3;
  EXPECT_EQ(0, SigGenerate(image.fp(), training.fp(), 3, sigs.data(), kBands, image.channels(), 1, 0, 0, kW, kH, Record,
                           &progress));
  EXPECT_EQ(3u, progress.calls.size());
}

TEST(SigGenerate, ReconditionsWhatCannotBeInverted) {
  // One sample with a zero sum makes the accumulated products the
  // covariance itself: (0,0), (0,1), (1,1).
  struct Case {
    const char* name;
    // The correlation is c01 / sqrt(c00 * c11). Exactly 0.98 either way is left alone; 0.99 and
    // -0.995 are pulled back to the limit with their sign kept. In the messages, deviations are
    // numbered from 1 but matrix cells from 0, so a constant second channel appears as deviation 2
    // and cell (1,1).
    double c00, c01, c11;
    std::vector<std::string> lines;  // the warning's lines; none: no warning
    bool dhold;
  } cases[] = {
      {"sound", 4, 1, 9, {}, false},
      {"exactly 0.98", 1, 0.98, 1, {}, false},
      {"exactly -0.98", 1, -0.98, 1, {}, false},
      {"constant channel",
       4,
       0,
       0,
       {"Statistics have been reconditioned for signature 0", "Standard deviation 2 was forced from 0.000000 to 0.001",
        "Correlation matrix cell (1,1) was forced from 0.000000 to 1.00", "A total of 2 element(s) have been modified"},
       false},
      {"too correlated",
       1,
       0.99,
       1,
       {"Statistics have been reconditioned for signature 0",
        "Correlation matrix cell (0,1) was forced from 0.990000 to 0.98", "A total of 1 element(s) have been modified"},
       false},
      {"anti-correlated",
       1,
       -0.995,
       1,
       {"Statistics have been reconditioned for signature 0",
        "Correlation matrix cell (0,1) was forced from -0.995000 to -0.98",
        "A total of 1 element(s) have been modified"},
       false},
      {"negative variance",
       -4,
       0,
       1,
       {"Statistics have been reconditioned for signature 0", "Standard deviation 1 was forced from 0.000000 to 0.001",
        "Correlation matrix cell (0,0) was forced from 0.000000 to 1.00", "A total of 2 element(s) have been modified"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SigPtr sig(SigCreate());
    SigRecord* sigs[] = {sig.get()};
    double* acc = SigGenInitialize(1, sigs, 2);
    // No pixel is read here, so the sample count that the products are divided by is set by hand.
    sig->Samples = 1;
    acc[0] = c.c00;
    acc[1] = c.c01;
    acc[2] = c.c11;
    // Created right before the call, so that it holds the warnings of the post-processing alone.
    Warnings w;
    SigGenPostProcess(1, sigs, 2, acc);
    std::string joined;
    for (const std::string& l : c.lines) joined += l + "\n";
    std::string reconditioning, dhold;
    // Warnings are sorted by their text, because the two kinds are expected independently of each
    // other.
    for (const std::string& text : w.seen) (text.find("dhold") != std::string::npos ? dhold : reconditioning) += text;
    EXPECT_EQ(c.dhold, !dhold.empty()) << dhold;
    if (joined.empty()) {
      EXPECT_EQ("", reconditioning);
    } else {
      // The lines must follow one another in this order, but other text may stand before or after
      // them.
      EXPECT_NE(std::string::npos, reconditioning.find(joined)) << reconditioning;
    }
    // Every case leaves an invertible, positive factor.
    EXPECT_GT(sig->Determinant, 0);
    EXPECT_GT(sig->ICovariance[0], 0);
  }
}

TEST(SigGenerate, AnIndefiniteClassLeavesTheOthersFinished) {
  // Correlations within +-0.98 each, yet no covariance: the first class
  // cannot be inverted; the second, after it, still gets its factor.
  SigPtr bad(SigCreate()), good(SigCreate());
  bad->Encoding = 1;
  good->Encoding = 2;
  SigRecord* sigs[] = {bad.get(), good.get()};
  double* acc = SigGenInitialize(2, sigs, 3);
  // Packed upper triangles of two 3 by 3 matrices. The first has the determinant 1 - 2 * 0.98^3 -
  // 3 * 0.98^2 = -3.76, though no single correlation is beyond the limit, so no reconditioning
  // warning is expected.
  const double cells[2][6] = {{1, 0.98, 0.98, 1, -0.98, 1}, {4, 1, 0, 9, 0, 1}};
  for (int k = 0; k < 2; ++k) {
    sigs[k]->Samples = 1;
    // Each signature owns 9 accumulators: 6 products, then 3 sums, which stay zero here.
    for (int i = 0; i < 6; ++i) acc[k * 9 + i] = cells[k][i];
  }
  Warnings w;
  SigGenPostProcess(2, sigs, 3, acc);
  ASSERT_EQ(1u, w.seen.size());
  EXPECT_NE(std::string::npos, w.seen[0].find("The determinant of the covariance matrix (-")) << w.seen[0];
  // The failed class keeps its determinant, which is not positive, and an empty factor, so a
  // caller can tell it from a finished one.
  EXPECT_LE(bad->Determinant, 0);
  EXPECT_EQ(0.0, bad->ICovariance[0]);
  EXPECT_DOUBLE_EQ(36 - 1, good->Determinant);
  EXPECT_DOUBLE_EQ(1.0, good->ICovariance[5]);  // U[2][2] of the unit third channel
}

}  // namespace siggenerate_test
