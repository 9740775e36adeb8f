// The classifier kernels and their dispatcher on tiny one-band files, and
// methods 1, 3 and 4 against numpy on a random six-band image.
#include "base/raster/sigclassify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classify_testutil.h"

namespace sigclassify_test {

namespace {

using classifytest::BandFile;
using classifytest::SigPtr;

// A one-band signature: mean m, deviation 1, boxes of two deviations, the
// triangular factor u and the given determinant; encoding e.
SigPtr Sig1(double m, int32_t e, double determinant = 1.0, double u = 1.0) {
  // Box limits and Threshold are both 2, with a deviation of 1. The kernels widen a box by a
  // further half at each end, so a mean of 10 covers 10 - 2 * 1 - 0.5 = 7.5 to 12.5, ends
  // included.
  SigPtr s(SigCreate());
  s->Channels = 1;
  s->Mean[0] = m;
  s->StdDev[0] = 1;
  s->LowerPP[0] = s->UpperPP[0] = 2;
  s->Threshold = 2;
  s->Determinant = determinant;
  s->ICovariance[0] = u;
  s->Encoding = e;
  return s;
}

struct Run {
  int result;
  std::vector<int32_t> codes;
  std::vector<int32_t> counts;
};

// A progress callback that answers 0 asks the classifier to stop; this one does so on its first
// call.
int StopAtOnce(double, const char*, void*) { return 0; }
// A pixel filter keeps a pixel when the answer is not zero, so this one passes the odd columns and
// turns the even ones away.
int OddPixels(int x, int, void*) { return x % 2; }

}  // namespace

// Checks the default options first, then that each method number reaches the right rule, then the
// limits on signatures and channels.
TEST(SigClassify, DefaultsAndDispatch) {
  SigClassifyOptions o;
  // The struct starts out full of junk, so a field that the initializer forgot could not pass for
  // a default of zero or null.
  std::memset(&o, 0x5a, sizeof o);
  EXPECT_EQ(0, InitSigClassifyOptions(&o));
  EXPECT_EQ(3, o.method);
  EXPECT_EQ(1, o.outputChannel);
  EXPECT_EQ(&IMPDummyProgress, o.progress);
  EXPECT_EQ(nullptr, o.inputWindow);
  EXPECT_EQ(nullptr, o.backgroundValue);
  EXPECT_EQ(0, o.classCounts[256]);

  BandFile file(3, 1, 1);
  file.PutBands({1, 10, 20});
  // The boxes are -1.5 to 3.5 for code 4 and 17.5 to 22.5 for code 9. Pixel 10 lies 9 from the
  // first mean and 10 from the second, so the nearest mean gives it code 4.
  SigPtr a = Sig1(1, 4), b = Sig1(20, 9);
  std::vector<SigRecord*> sigs{a.get(), b.get()};
  // Methods 1 to 5 each reach their own kernel: 10 is inside no box, so
  // only method 1 (and 4, which always decides) gives it a class.
  const std::vector<std::vector<int32_t>> expected{{7, 7, 7}, {4, 4, 9}, {4, 0, 9}, {4, 0, 9},
                                                   {4, 4, 9}, {4, 0, 9}, {7, 7, 7}};
  // 0 and 6 lie just outside the valid methods: the call must return 0 and leave the sevens in the
  // file.
  for (int method = 0; method <= 6; ++method) {
    SCOPED_TRACE(method);
    file.PutCodes({7, 7, 7});
    SigClassifyOptions run = file.Options(sigs, method);
    // Stale counts show which elements a run resets. The total is cleared even when the method is
    // refused, while elements past the last signature keep their 1000.
    for (int64_t& c : run.classCounts) c = 1000;
    EXPECT_EQ(method >= 1 && method <= 5, SigClassify(&run));
    EXPECT_EQ(expected[method], file.Codes());
    // The caller's null windows must stay null, even though the run has to work with some window
    // of its own.
    EXPECT_EQ(nullptr, run.inputWindow);
    EXPECT_EQ(nullptr, run.outputWindow);
    EXPECT_EQ(1000, run.classCounts[2]) << "beyond the signatures";
    // The null class is a decision too.
    EXPECT_EQ(method >= 1 && method <= 5 ? 3 : 0, run.classCounts[256]);
  }
  SigClassifyOptions bad = file.Options(sigs, 1);
  bad.signatureCount = 257;
  EXPECT_EQ(0, SigClassify(&bad));
  // The signature count goes back to a valid value so that the 17 channels alone can cause the
  // next refusal.
  bad.signatureCount = 2;
  bad.channelCount = 17;
  EXPECT_EQ(0, SigClassify(&bad));
}

// Covers box edges, overlaps, the background value, the pixel filter and cancelling, all with the
// same three signatures.
TEST(SigClassify, KernelRules) {
  // Boxes: a 7.5 ... 12.5, b 9.5 ... 14.5; c far away but with a tiny
  // determinant and a flat factor, so its discriminant is the smallest.
  SigPtr a = Sig1(10, 1, 1e6), b = Sig1(12, 2, 1e6), c = Sig1(30, 3, 1e-6, 0.01);
  std::vector<SigRecord*> sigs{a.get(), b.get(), c.get()};
  const float background = 5;
  struct Case {
    const char* name;
    int method;
    std::vector<float> pixels;
    std::vector<int32_t> codes;
    // Elements 0 to 2 follow the order of the signatures, 255 counts overlaps and 256 is the
    // total. Null pixels appear in the total alone: in the first case 1 + 1 + 1 leaves one of the
    // 4 for pixel 7.4. Background pixels also get code 0 but are left out of the total.
    std::vector<int32_t> counts;  // elements 0, 1, 2, 255, 256
  } cases[] = {
      {"bounds are inside", 2, {7.5f, 12.5f, 7.4f, 14.5f}, {1, 255, 0, 2}, {1, 1, 0, 1, 4}},
      {"overlap under method 2", 2, {11, 11, 11, 11}, {255, 255, 255, 255}, {0, 0, 0, 4, 4}},
      {"overlap to least discriminant", 5, {11, 8, 11, 14.5f}, {3, 1, 3, 2}, {1, 1, 2, 0, 4}},
      {"background left out", 1, {5, 5, 10, 5}, {0, 0, 1, 0}, {1, 0, 0, 0, 1}},
      {"background under method 3", 3, {5, 10, 5, 5}, {0, 1, 0, 0}, {1, 0, 0, 0, 1}},
  };
  // At pixel 11, a and b both score ln(1e6) + 1 = 14.8, while c scores ln(1e-6) + (0.01 * 19)^2 =
  // -13.8. Method 5 therefore picks c for an overlap even though 11 is outside c's box. Pixel 8
  // lies in a's box alone and needs no such decision. Method 3 keeps to the boxes, so its pixel 10
  // goes to a.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BandFile file(4, 1, 1);
    file.PutBands(k.pixels);
    SigClassifyOptions o = file.Options(sigs, k.method);
    // Set in every case, but it matters only where a pixel equals 5. Without it, method 1 would
    // give those pixels code 1, the nearest mean.
    o.backgroundValue = &background;
    EXPECT_EQ(1, SigClassify(&o));
    EXPECT_EQ(k.codes, file.Codes());
    const std::vector<int64_t> counts{o.classCounts[0], o.classCounts[1], o.classCounts[2], o.classCounts[255],
                                      o.classCounts[256]};
    EXPECT_EQ(std::vector<int64_t>(k.counts.begin(), k.counts.end()), counts);
  }

  BandFile file(2, 2, 1);
  file.PutBands({10, 12, 30, 10});
  // A rejected pixel keeps its old code.
  file.PutCodes({7, 7, 7, 7});
  SigClassifyOptions o = file.Options(sigs, 1);
  o.pixelFilter = OddPixels;
  EXPECT_EQ(1, SigClassify(&o));
  EXPECT_EQ((std::vector<int32_t>{7, 2, 7, 1}), file.Codes());
  // Pixels turned away by the filter are not counted, so the total is 2 of 4.
  EXPECT_EQ(2, o.classCounts[256]);
  // A cancelled run writes nothing.
  file.PutCodes({7, 7, 7, 7});
  // Fresh options drop the filter, which leaves the progress answer as the one reason for the run
  // to fail.
  o = file.Options(sigs, 1);
  o.progress = StopAtOnce;
  EXPECT_EQ(0, SigClassify(&o));
  EXPECT_EQ((std::vector<int32_t>{7, 7, 7, 7}), file.Codes());
}

TEST(SigClassify, OutputWindowRepeatsPixelsAndLines) {
  BandFile file(4, 4, 1);
  std::vector<float> values(16, 0);
  // The file is four pixels wide, so elements 4 and 5 begin the second line. Together with 0 and 1
  // they form the 2 by 2 input window; the zeros around it must not be read into the result.
  values[0] = 10, values[1] = 12, values[4] = 30, values[5] = 10;
  file.PutBands(values);
  SigPtr a = Sig1(10, 1), b = Sig1(12, 2), c = Sig1(30, 3);
  std::vector<SigRecord*> sigs{a.get(), b.get(), c.get()};
  ChannelWindow in{0, 0, 2, 2}, out{0, 0, 4, 4};
  SigClassifyOptions o = file.Options(sigs, 1);
  o.inputWindow = &in;
  o.outputWindow = &out;
  EXPECT_EQ(1, SigClassify(&o));
  EXPECT_EQ((std::vector<int32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 1, 1, 3, 3, 1, 1}), file.Codes());
  // The total counts written pixels, 4 * 4, and not the four that were read.
  EXPECT_EQ(16, o.classCounts[256]);
}

TEST(SigClassify, AgreesWithNumpy) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  // The script repeats n, k and m as literals (6, 16 and 21), so a change here must be made there
  // too.
  const int w = 24, h = 16, n = 6, k = 16, m = n * (n + 1) / 2;
  std::mt19937 rng(187);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<float> pixels(static_cast<size_t>(w) * h * n);
  // Values run from 0 to 99.9 in steps of a tenth. The same floats go to the image and to the
  // script, so both sides start from identical numbers.
  for (float& v : pixels) v = static_cast<float>(std::floor(unit(rng) * 1000) / 10);
  BandFile file(w, h, n);
  file.PutBands(pixels);
  std::vector<SigPtr> owned;
  std::vector<SigRecord*> sigs;
  // Per class: mean, deviation, threshold, determinant, bias, factor.
  std::vector<double> table;
  for (int i = 0; i < k; ++i) {
    // The owning vector may move its handles as it grows, but the records stay where they are, so
    // the plain pointers in sigs remain valid.
    owned.emplace_back(SigCreate());
    SigRecord* s = owned.back().get();
    s->Channels = n;
    for (int c = 0; c < n; ++c) {
      s->Mean[c] = unit(rng) * 100;
      s->StdDev[c] = 8 + unit(rng) * 12;
    }
    s->Threshold = 1.5 + unit(rng) * 1.5;
    s->Determinant = std::exp(unit(rng) * 20);
    s->Bias = 0.5 + unit(rng);
    // p walks the upper triangle row by row, the same order as numpy's triu_indices, so the script
    // can fill U straight from the table.
    for (int r = 0, p = 0; r < n; ++r)
      for (int c = r; c < n; ++c, ++p) s->ICovariance[p] = c == r ? 0.05 + unit(rng) * 0.1 : unit(rng) * 0.02 - 0.01;
    s->Encoding = 10 + i;
    sigs.push_back(s);
    // Each class takes 6 + 6 + 3 + 21 = 36 doubles. The script slices its columns by these
    // offsets, so the order of the inserts is fixed.
    table.insert(table.end(), s->Mean, s->Mean + n);
    table.insert(table.end(), s->StdDev, s->StdDev + n);
    table.insert(table.end(), {s->Threshold, s->Determinant, s->Bias});
    table.insert(table.end(), s->ICovariance, s->ICovariance + m);
  }
  const TempDir& dir = file.dir();
  WriteFile(dir.file("x.f32"), std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4));
  WriteFile(dir.file("s.f64"), std::string(reinterpret_cast<const char*>(table.data()), table.size() * 8));
  // The discriminant g is ln(det) - 2 ln(share of bias) + |U d|^2. A class is a candidate when the
  // pixel is in its box and |U d|^2 is at most the squared threshold. Method 3 gives 0 when there
  // is no candidate; method 4 then falls back to the least g of all classes.
  WriteFile(dir.file("run.py"),
            "import numpy as np\nn, k, m = 6, 16, 21\n"
            "x = np.fromfile('" +
                dir.file("x.f32") +
                "', np.float32).reshape(-1, n).astype(float)\n"
                "t = np.fromfile('" +
                dir.file("s.f64") + "').reshape(k, -1)\n" + R"(
mean, sd, thr, det, bias = t[:, :n], t[:, n:2*n], t[:, 2*n], t[:, 2*n+1], t[:, 2*n+2]
U = np.zeros((k, n, n)); iu = np.triu_indices(n)
for i in range(k): U[i][iu] = t[i, 2*n+3:]
d = x[:, None, :] - mean[None]
g0 = np.log(det) - 2 * np.log(bias / bias.sum()); limit = thr**2 + g0; L = max(limit.max(), -1e38)
g = g0 + (np.einsum('krc,pkc->pkr', U, d)**2).sum(2)
lo = mean - (thr[:, None] * sd + 0.5); hi = mean + thr[:, None] * sd + 0.5
inside = ((x[:, None, :] >= lo) & (x[:, None, :] <= hi)).all(2)
ok = inside & (g <= limit) & (g < L)
gm = np.where(ok, g, np.inf); best = gm.argmin(1); chosen = np.isfinite(gm.min(1))
m1 = (d**2).sum(2).argmin(1) + 10
m3 = np.where(chosen, best + 10, 0)
m4 = np.where(chosen, best + 10, g.argmin(1) + 10)
print(' '.join(map(str, np.concatenate([m1, m3, m4]))))
)");
  std::vector<int32_t> expected;
  std::istringstream printed(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("run.py"))));
  for (int32_t v = 0; printed >> v;) expected.push_back(v);
  // A script that failed prints too few numbers; stopping here keeps the slices below inside the
  // vector.
  ASSERT_EQ(static_cast<size_t>(3 * w * h), expected.size());
  // Same order as the script prints its three blocks of 384 codes.
  const int methods[] = {1, 3, 4};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(methods[j]);
    SigClassifyOptions o = file.Options(sigs, methods[j]);
    EXPECT_EQ(1, SigClassify(&o));
    const std::vector<int32_t> want(expected.begin() + j * w * h, expected.begin() + (j + 1) * w * h);
    EXPECT_EQ(want, file.Codes());
    // Method 3 is the one that can answer null. Both checks make sure that the random data
    // exercises both outcomes.
    if (j == 1) {
      EXPECT_GT(std::count(want.begin(), want.end(), 0), 0) << "some pixels are null";
      EXPECT_LT(std::count(want.begin(), want.end(), 0), w * h) << "some pixels are classed";
    }
  }
}

}  // namespace sigclassify_test
