// The clustering support (class matrix, cluster signatures, triangular
// factor, sampling) and K-means, the last also against scikit-learn.
#include "base/raster/clustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/raster/clustersampling.h"
#include "classify_testutil.h"

namespace clustering_test {

namespace {

using classifytest::BandFile;
using classifytest::SigPtr;

// The options' signature list as the generator left it, freed at the end.
struct Generated {
  // Points at the caller's options instead of copying them, so it can be declared before the
  // generator runs and still free the list that the run installs. The records go first, then the
  // array that holds them.
  SigClassifyOptions* o;
  ~Generated() {
    if (!o->signatures) return;
    for (int i = 0; i < o->signatureCount; ++i) SigFree(o->signatures[i]);
    std::free(o->signatures);
    std::free(o->inputWindow);
  }
};

KMeansParms Parms(int k, int iterations) {
  KMeansParms p{};
  InitKMeansParms(&p);
  p.numClusters = k;
  p.maxIterations = iterations;
  return p;
}

// Shared by the tests below, so each clears it before a run. Report appends the number that starts
// the progress text, which leaves the sequence of iterations to compare.
std::vector<int> reported;
void Report(SigRecord**, int, int, const char* text) { reported.push_back(std::atoi(text)); }

}  // namespace

TEST(Clustering, ClassMatrixAndFactor) {
  double m0[2] = {0, 0}, m1[2] = {3, 4}, m2[2] = {1, 1}, m3[2] = {-1, 2};
  double* means[4] = {m0, m1, m2, m3};
  ClassMatrix* m = createClassMatrix(4);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(3, generateClassMatrix(m, means, 4, 2));
  // Distances are squared: (3, 4) to (-1, 2) gives 16 + 4 = 20, the same in either order of the
  // indices.
  EXPECT_EQ(20.0, getClassDistance(m, 3, 1));
  EXPECT_EQ(20.0, getClassDistance(m, 1, 3));
  EXPECT_EQ(25.0, getClassDistance(m, 0, 1));
  EXPECT_EQ(0.0, getClassDistance(m, 2, 2));
  // Means 0 and 1 are 5 apart. A sample closer to mean 0 than half of that, 2.5 or 6.25 squared,
  // must be further from mean 1, so 6.0 gives 1. Exactly 6.25 gives 0, which pins the comparison
  // as strict.
  EXPECT_EQ(1, isFurtherAway(m, 0, 1, 6.0));
  EXPECT_EQ(0, isFurtherAway(m, 0, 1, 6.25));
  destroyClassMatrix(m);
  destroyClassMatrix(nullptr);
  ClassMatrix* one = createClassMatrix(1);
  EXPECT_EQ(0, generateClassMatrix(one, means, 1, 2));
  destroyClassMatrix(one);

  // U'U gives back a positive-definite matrix; the lower triangle stays.
  const double a[9] = {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3};
  double u[9];
  std::copy(a, a + 9, u);
  TriangularDecompose(3, u);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      // Only entries on or above the diagonal enter the product, hence the limit min(r, c). For
      // the middle element the factor's column is 1, 2 and the sum is 1 + 4 = 5.
      for (int k = 0; k <= std::min(r, c); ++k) s += u[k * 3 + r] * u[k * 3 + c];
      EXPECT_NEAR(a[r * 3 + c], s, 1e-12) << r << "," << c;
      if (c < r) {
        EXPECT_EQ(a[r * 3 + c], u[r * 3 + c]);
      }
    }
  // The first pivot is 0, so the rest of its row cannot be divided by it; the row must come out as
  // zeros, not as infinities.
  double singular[4] = {0, 1, 1, 5};
  TriangularDecompose(2, singular);
  EXPECT_EQ(0.0, singular[0]);
  EXPECT_EQ(0.0, singular[1]);
}

TEST(Clustering, SignaturesOfClusters) {
  // Cluster 0: (1, 2), (3, 2), (2, 5); cluster 1: two identical pixels;
  // cluster 2: none; the last sample belongs to no cluster.
  std::vector<float> band1{1, 3, 2, 7, 7, 100}, band2{2, 2, 5, 7, 7, 100};
  float* samples[2] = {band1.data(), band2.data()};
  const int16_t assigned[6] = {0, 0, 0, 1, 1, 256};
  // owned keeps the records alive, while sigs is the plain pointer array that the options need.
  std::vector<SigPtr> owned;
  std::vector<SigRecord*> sigs;
  for (int i = 0; i < 3; ++i) {
    owned.emplace_back(SigCreate());
    sigs.push_back(owned.back().get());
    // Marker values: a 7 that survives shows the inverse was not written, and a 9 that turns to 0
    // shows the mean was reset.
    sigs.back()->ICovariance[0] = 7;
    sigs.back()->Mean[0] = 9;
  }
  int channels[2] = {4, 6};
  SigClassifyOptions o;
  InitSigClassifyOptions(&o);
  o.channelCount = 2;
  o.channels = channels;
  o.signatureCount = 3;
  o.signatures = sigs.data();
  ComputeSignatureInfo(&o, 6, samples, assigned);
  const SigRecord& a = *sigs[0];
  EXPECT_EQ(3, a.Samples);
  EXPECT_DOUBLE_EQ(2.0, a.Mean[0]);
  EXPECT_DOUBLE_EQ(3.0, a.Mean[1]);
  // Population covariance: var 2/3 and 2, covariance 0.
  EXPECT_NEAR(2.0 / 3, a.Covariance[0], 1e-12);
  EXPECT_NEAR(0.0, a.Covariance[1], 1e-12);
  // The covariance is stored as a packed triangle: index 0 is band 1, 1 the cross term, 2 band 2.
  // Here (1 + 1 + 4) / 3 = 2, divided by the 3 samples and not by 2.
  EXPECT_NEAR(2.0, a.Covariance[2], 1e-12);
  EXPECT_NEAR(std::sqrt(2.0), a.StdDev[1], 1e-12);
  EXPECT_NEAR(4.0 / 3, a.Determinant, 1e-12);
  // ICovariance holds the inverse of the triangular factor, not of the covariance itself: 1 /
  // sqrt(2/3) = sqrt(1.5).
  EXPECT_NEAR(std::sqrt(1.5), a.ICovariance[0], 1e-12);
  EXPECT_NEAR(std::sqrt(0.5), a.ICovariance[2], 1e-12);
  EXPECT_EQ(4, a.ChannelList[0]);
  EXPECT_EQ(6, a.ChannelList[1]);
  EXPECT_EQ(a.Threshold, a.LowerPP[1]);
  EXPECT_EQ(1, a.Encoding);
  EXPECT_EQ(0.0, sigs[1]->Determinant) << "identical pixels";
  EXPECT_EQ(0.0, sigs[1]->StdDev[0]);
  // With a determinant of 0 there is no inverse, so the old value stays.
  EXPECT_EQ(7.0, sigs[1]->ICovariance[0]);
  const SigRecord& empty = *sigs[2];
  EXPECT_EQ(0, empty.Samples);
  EXPECT_EQ(0.0, empty.Mean[0]);
  EXPECT_EQ(0.0, empty.StdDev[0]);
  EXPECT_EQ(0.0, empty.Determinant);
  EXPECT_EQ(7.0, empty.ICovariance[0]);
  EXPECT_EQ(3, empty.Encoding);
}

TEST(Clustering, KMeansRules) {
  // Values 0 and 10 only: the middle of three diagonal means (5) is
  // equidistant from both sides and never wins, so it keeps its mean.
  BandFile file(4, 4, 1);
  std::vector<float> values(16);
  for (int i = 0; i < 16; ++i) values[i] = i % 2 ? 10.0f : 0.0f;
  values[5] = -3;  // the background: not sampled, and the grid does not move
  file.PutBands(values);
  const float background = -3;
  std::vector<SigRecord*> none;
  SigClassifyOptions o = file.Options(none, 1);
  // data() of an empty vector need not be null, so the pointer is cleared by hand.
  o.signatures = nullptr;
  o.backgroundValue = &background;
  Generated owner{&o};
  KMeansParms p = Parms(3, 10);
  p.report = Report;
  reported.clear();
  testing::internal::CaptureStdout();
  ASSERT_EQ(1, KMeansSigGenerate(&o, &p));
  EXPECT_EQ("Program Converged\n\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(16, p.sampleSize) << "the budget comes down to the image";
  EXPECT_EQ((std::vector<int>{1, 2}), reported) << "convergence at the second iteration";
  ASSERT_EQ(3, o.signatureCount);
  ASSERT_NE(nullptr, o.inputWindow);
  EXPECT_EQ(4, o.inputWindow->width);
  const double means[3] = {0, 5, 10};
  // The middle mean also shows that the background is left out of the range: halfway from 0 to 10
  // is 5, while a range from -3 would give 3.5.
  const int samples[3] = {8, 0, 7};
  // Pixel 5 would have been a 10, so that cluster has 7 samples and not 8.
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(means[i], o.signatures[i]->Mean[0]) << i;
    EXPECT_EQ(samples[i], o.signatures[i]->Samples) << i;
    EXPECT_EQ(i + 1, o.signatures[i]->Encoding);
  }

  // The copy shares the signature list that owner frees at the end, so the refused calls must
  // leave it alone. One cluster and zero iterations are both refused.
  SigClassifyOptions bad = o;
  KMeansParms rejected = Parms(1, 10);
  EXPECT_EQ(0, KMeansSigGenerate(&bad, &rejected));
  rejected = Parms(3, 0);
  EXPECT_EQ(0, KMeansSigGenerate(&bad, &rejected));
}

TEST(Clustering, KMeansAgreesWithScikitLearn) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import sklearn.cluster' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-sklearn is not installed";
  const int w = 16, h = 16, n = 3, k = 4, iterations = 5;
  std::mt19937 rng(1870);
  std::normal_distribution<double> noise(0, 14);
  std::vector<float> values(static_cast<size_t>(w) * h * n);
  for (size_t p = 0; p < values.size() / n; ++p)
    for (int c = 0; c < n; ++c) values[p * n + c] = static_cast<float>((p % k) * 20 + c * 3 + noise(rng));
  BandFile file(w, h, n);
  file.PutBands(values);
  // The seeds are the caller's malloc'd list, which the generator frees.
  std::vector<SigRecord*> none;
  SigClassifyOptions o = file.Options(none, 1);
  o.signatures = static_cast<SigRecord**>(std::calloc(k, sizeof(SigRecord*)));
  std::ostringstream init;
  // 17 significant digits carry a double through text unchanged, so both programs start from the
  // same means.
  init.precision(17);
  for (int i = 0; i < k; ++i) {
    o.signatures[i] = SigCreate();
    for (int c = 0; c < n; ++c) {
      // Seeds come from pixels 0, 7, 14 and 21, whose p % k is 0, 3, 2 and 1: one from each group.
      o.signatures[i]->Mean[c] = values[(i * 7) * n + c];
      init << o.signatures[i]->Mean[c] << (c + 1 < n ? "," : "],[");
    }
  }
  Generated owner{&o};
  KMeansParms p = Parms(k, iterations);
  // A zero threshold here and tol=0 in the script keep both sides from stopping early, so that
  // means after equally many iterations are compared.
  p.moveThreshold = 0;
  p.seeded = 1;
  p.report = Report;
  reported.clear();
  ASSERT_EQ(1, KMeansSigGenerate(&o, &p));
  EXPECT_EQ(static_cast<size_t>(iterations), reported.size()) << "every iteration ran";

  const TempDir& dir = file.dir();
  WriteFile(dir.file("x.f32"), std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
  std::string seedText = init.str();
  // Drops the "],[" left after the last seed; the script text supplies the outer brackets.
  seedText.resize(seedText.size() - 3);
  // The script spells out 3 bands, 4 clusters and 5 iterations, so a change to n, k or iterations
  // must be repeated in it.
  WriteFile(dir.file("run.py"),
            "import numpy as np\nfrom sklearn.cluster import KMeans\n"
            "x = np.fromfile('" +
                dir.file("x.f32") +
                "', np.float32).reshape(-1, 3).astype(float)\n"
                "km = KMeans(4, algorithm='lloyd', n_init=1, init=np.array([[" +
                seedText +
                "]]), max_iter=5, tol=0).fit(x)\n"
                "print(' '.join(repr(v) for v in km.cluster_centers_.ravel()))\n");
  std::istringstream printed(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("run.py"))));
  for (int i = 0; i < k; ++i)
    for (int c = 0; c < n; ++c) {
      double expected = 0;
      ASSERT_TRUE(printed >> expected);
      // Equal seeds in equal order keep the cluster numbers aligned, so no matching of centres is
      // needed.
      EXPECT_NEAR(expected, o.signatures[i]->Mean[c], 1e-9) << i << "," << c;
    }
}

TEST(Clustering, FuzzyKMeans) {
  struct Case {
    std::vector<double> d2, u;
  } cases[] = {
      {{1, 3}, {0.75, 0.25}},
      {{0, 4, 9}, {1, 0, 0}},
      {{0, 0, 2}, {1, 1, 0}},
  };
  // Memberships are inverse distances over their sum: for 1 and 3, 1 / (1 + 1/3) = 0.75. A
  // distance of 0 cannot be inverted, so such a cluster gets 1 and the others 0; two zeros both
  // get 1, and the sum is then 2.
  for (const Case& c : cases) {
    std::vector<double> u(c.d2.size());
    FuzzyMemberships(c.d2.data(), static_cast<int>(c.d2.size()), u.data());
    for (size_t i = 0; i < u.size(); ++i) EXPECT_DOUBLE_EQ(c.u[i], u[i]) << c.d2[0] << " " << i;
  }
  // The weights are the squared memberships.
  double u[2];
  const double d2[2] = {1, 3};
  FuzzyMemberships(d2, 2, u);
  EXPECT_DOUBLE_EQ(0.5625, u[0] * u[0]);
  EXPECT_DOUBLE_EQ(0.0625, u[1] * u[1]);

  // Samples on the two diagonal means keep them still.
  BandFile file(4, 4, 1);
  std::vector<float> values(16);
  for (int i = 0; i < 16; ++i) values[i] = i < 8 ? 0.0f : 10.0f;
  file.PutBands(values);
  std::vector<SigRecord*> none;
  SigClassifyOptions o = file.Options(none, 1);
  o.signatures = nullptr;
  Generated owner{&o};
  KMeansParms p = Parms(2, 10);
  p.report = Report;
  reported.clear();
  testing::internal::CaptureStdout();
  ASSERT_EQ(1, FuzzyKMeansSigGenerate(&o, &p));
  EXPECT_EQ("Program Converged\n\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ((std::vector<int>{1, 2}), reported);
  // Exact equality holds because a sample lying on one mean has membership 0 in the other, so
  // neither group pulls the other's mean.
  EXPECT_EQ(0.0, o.signatures[0]->Mean[0]);
  EXPECT_EQ(10.0, o.signatures[1]->Mean[0]);
  EXPECT_EQ(8, o.signatures[1]->Samples);
  EXPECT_EQ(2, o.signatures[1]->Encoding);
}

}  // namespace clustering_test
