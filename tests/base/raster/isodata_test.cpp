// ISODATA on one-band files of a few dozen pixels, whose clusters the
// cases lay out exactly, and the rectangle overlap test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/raster/clustering.h"
#include "classify_testutil.h"

namespace isodata_test {

namespace {

using classifytest::BandFile;

struct Outcome {
  int result = 0;
  std::string printed, error;
  std::vector<double> means;
  std::vector<int> samples, encodings;
  std::vector<std::string> reports;
  std::vector<int> discarded;
  double lumpDistance = 0;
};

Outcome* current = nullptr;
void Report(SigRecord**, int, int, const char* text) { current->reports.push_back(text); }
void Discard(int cluster, void*) { current->discarded.push_back(cluster); }
int Nothing(int, int, void*) { return 0; }

// A 16-pixel-wide file of the given values, clustered with the defaults
// changed by `set`; seeds, when given, become the initial means.
template <class Set>
Outcome Cluster(const std::vector<float>& values, Set&& set, std::vector<double> seeds = {}) {
  Outcome out;
  current = &out;
  BandFile file(16, static_cast<int>(values.size() / 16), 1);
  file.PutBands(values);
  std::vector<SigRecord*> none;
  SigClassifyOptions o = file.Options(none, 1);
  o.signatures = nullptr;
  IsoDataParms p;
  InitIsoDataParms(&p);
  p.report = Report;
  p.discardCallback = Discard;
  set(p, o);
  if (!seeds.empty()) {
    p.seeded = 1;
    o.signatures = static_cast<SigRecord**>(std::calloc(seeds.size(), sizeof(SigRecord*)));
    for (size_t i = 0; i < seeds.size(); ++i) {
      o.signatures[i] = SigCreate();
      o.signatures[i]->Mean[0] = seeds[i];
    }
  }
  testing::internal::CaptureStdout();
  out.result = IsoDataSigGenerate(&o, &p);
  out.printed = testing::internal::GetCapturedStdout();
  if (!out.result) out.error = IMPErrString();
  out.lumpDistance = p.lumpDistance;
  if (out.result) {
    for (int i = 0; i < o.signatureCount; ++i) {
      out.means.push_back(o.signatures[i]->Mean[0]);
      out.samples.push_back(o.signatures[i]->Samples);
      out.encodings.push_back(o.signatures[i]->Encoding);
    }
    for (int i = 0; i < p.maxClusters; ++i) SigFree(o.signatures[i]);
    std::free(o.signatures);
  }
  std::free(o.inputWindow);
  current = nullptr;
  return out;
}

// `count` copies of each value, in order.
std::vector<float> Runs(const std::vector<std::pair<float, int>>& runs) {
  std::vector<float> v;
  for (auto [value, count] : runs) v.insert(v.end(), count, value);
  return v;
}

}  // namespace

TEST(IsoData, DefaultsOnlyReassignForTwentyIterations) {
  std::vector<float> values;
  for (int i = 0; i < 128; ++i) values.push_back(static_cast<float>(i % 16));
  const Outcome out = Cluster(values, [](IsoDataParms&, SigClassifyOptions&) {});
  ASSERT_EQ(1, out.result) << out.error;
  ASSERT_EQ(20u, out.reports.size());
  EXPECT_EQ("1", out.reports.front());
  EXPECT_EQ("20", out.reports.back());
  EXPECT_EQ("", out.printed) << "no convergence test";
  EXPECT_EQ(0.0, out.lumpDistance) << "the last iteration clears it";
  ASSERT_EQ(16u, out.means.size());
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(i, out.means[i]);
    EXPECT_EQ(8, out.samples[i]);
    EXPECT_EQ(i + 1, out.encodings[i]);
  }
}

TEST(IsoData, DiscardMergeSortAndConverge) {
  auto three = [](IsoDataParms& p, SigClassifyOptions&) {
    p.numClusters = p.maxClusters = 3;
    p.minClusters = 2;
    p.maxIterations = 3;
  };
  // The middle cluster holds two samples: discarded, its samples never
  // return, and the first iteration runs again.
  Outcome out = Cluster(Runs({{0, 7}, {5, 2}, {10, 7}}), three);
  ASSERT_EQ(1, out.result) << out.error;
  EXPECT_EQ((std::vector<std::string>{"1", "1", "2", "3"}), out.reports);
  EXPECT_EQ(std::vector<int>{2}, out.discarded);
  EXPECT_EQ((std::vector<double>{0, 10}), out.means);
  EXPECT_EQ((std::vector<int>{7, 7}), out.samples);

  // Means exactly lumpDistance apart merge into the count-weighted mean.
  out = Cluster(Runs({{0, 6}, {1, 10}}), [](IsoDataParms& p, SigClassifyOptions&) {
    p.numClusters = p.maxClusters = 2;
    p.minClusters = 1;
    p.maxIterations = 2;
  });
  ASSERT_EQ(1, out.result) << out.error;
  EXPECT_EQ(std::vector<double>{0.625}, out.means);
  EXPECT_EQ(std::vector<int>{16}, out.samples);

  // Seeds in descending order come out sorted; the means stand still, so
  // the second iteration finds convergence.
  out = Cluster(Runs({{0, 8}, {10, 8}}),
                [](IsoDataParms& p, SigClassifyOptions&) {
                  p.numClusters = 2;
                  p.maxClusters = 3;
                  p.minClusters = 1;
                },
                {10, 0});
  ASSERT_EQ(1, out.result) << out.error;
  EXPECT_EQ("Program Converged\n\n", out.printed);
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), out.reports);
  EXPECT_EQ((std::vector<double>{0, 10}), out.means);
  EXPECT_EQ((std::vector<int>{1, 2}), out.encodings);

  // A filter accepting nothing leaves every cluster empty.
  out = Cluster(Runs({{0, 16}}), [](IsoDataParms&, SigClassifyOptions& o) { o.pixelFilter = Nothing; });
  EXPECT_EQ(0, out.result);
  EXPECT_NE(std::string::npos, out.error.find("No more classes remain after reduction")) << out.error;

  // More starting clusters than the arrays hold.
  out = Cluster(Runs({{0, 16}}), [](IsoDataParms& p, SigClassifyOptions&) { p.numClusters = 17; });
  EXPECT_EQ(0, out.result);
}

TEST(IsoData, RectangleOverlap) {
  struct Case {
    double a[4], b[4];
    int overlap;
  } cases[] = {
      {{0, 0, 1, 1}, {1, 1, 2, 2}, 0},                                   // a shared corner
      {{0, 0, 1, 1}, {1, 0, 2, 1}, 0},                                   // a shared edge
      {{0, 1, 2, 1}, {1, 0, 1, 2}, 1},                                   // crossing segments
      {{0, 0, 2, 2}, {1, 1, 3, 3}, 1}, {{0, 0, 2, 2}, {0, 1, 0, 1}, 0},  // a point on the edge
      {{0, 0, 2, 2}, {3, 0, 4, 2}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.overlap, IsOverlap(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]))
        << c.a[0] << "," << c.a[1] << " " << c.b[0] << "," << c.b[1];
}

}  // namespace isodata_test
