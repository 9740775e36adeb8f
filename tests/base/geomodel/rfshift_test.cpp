// The rational function block adjustment: consistent and biased control,
// zero iterations, unseen tie points, too few rows, a singular system,
// and a large block in bounded memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/geomodel/rfmodel.h"
#include "base/geomodel/rfshift.h"
#include "testsupport.h"

namespace rfshift_test {

namespace {

// A model linear in normalised ground with some height parallax, around
// (-75, 45) within 0.1 degree, on a 1000 x 1000 image.
RFInfo* LinearModel() {
  RFInfo* m = RFAllocate(nullptr, 20);
  const double p[10] = {-75, 0.1, 45, 0.1, 500, 500, 500, 500, 500, 500};
  for (int i = 0; i < 10; ++i) m->parameters[i] = p[i];
  m->sampleNumerator[1] = 1;
  m->sampleNumerator[3] = 0.1;
  m->lineNumerator[2] = -1;
  m->lineNumerator[3] = 0.05;
  m->sampleDenominator[0] = m->lineDenominator[0] = 1;
  return m;
}

// Control points of one block: observed where the model puts them, plus
// a bias per image.
struct Block {
  std::vector<RFInfo*> models;
  std::vector<int> imageModels;
  std::vector<int> image, model;
  std::vector<double> x, y, h, sx, sy, sh, sample, line;
  std::vector<int> tieCount, tieImage, tieModel;
  std::vector<double> tx, ty, th, tSample, tLine;

  explicit Block(int images) {
    for (int i = 0; i < images; ++i) {
      models.push_back(LinearModel());
      imageModels.push_back(i);
    }
  }
  ~Block() {
    for (RFInfo* m : models) RFDeallocate(m);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  void Gcp(int i, double gx, double gy, double gh, double sigma, double biasSample, double biasLine) {
    double s = 0, l = 0;
    RFGeo2Img(models[i], gx, gy, gh, &s, &l);
    image.push_back(i);
    model.push_back(i);
    x.push_back(gx);
    y.push_back(gy);
    h.push_back(gh);
    sx.push_back(sigma);
    sy.push_back(sigma);
    sh.push_back(sigma);
    sample.push_back(s + biasSample);
    line.push_back(l + biasLine);
  }
  // A tie point at a ground position seen by the given images, observed
  // with each image's bias.
  void Tie(const std::vector<int>& seen, double gx, double gy, double gh, double biasSample = 0, double biasLine = 0) {
    tieCount.push_back(static_cast<int>(seen.size()));
    for (int i : seen) {
      double s = 0, l = 0;
      RFGeo2Img(models[i], gx, gy, gh, &s, &l);
      tieImage.push_back(i);
      tieModel.push_back(i);
      tx.push_back(gx + 0.0005);  // the tie's ground position is only roughly known
      ty.push_back(gy - 0.0005);
      th.push_back(gh + 30);
      tSample.push_back(s + biasSample * i);
      tLine.push_back(l + biasLine * i);
    }
  }
  int Run(int iterations, double tolerance = 1e-4, int nGCP = -2) {
    return RFShift(static_cast<int>(models.size()), models.data(), imageModels.data(),
                   nGCP == -2 ? static_cast<int>(x.size()) : nGCP, image.data(), model.data(), x.data(), y.data(),
                   h.data(), sx.data(), sy.data(), sh.data(), sample.data(), line.data(),
                   static_cast<int>(tieCount.size()), tieCount.data(), tieImage.data(), tieModel.data(), tx.data(),
                   ty.data(), th.data(), tSample.data(), tLine.data(), iterations, tolerance);
  }
  double ShiftX(int i) const { return models[i]->parameters[10]; }
  double ShiftY(int i) const { return models[i]->parameters[13]; }
};

void FourCorners(Block& b, int i, double sigma, double biasSample, double biasLine) {
  b.Gcp(i, -75.05, 45.05, 100, sigma, biasSample, biasLine);
  b.Gcp(i, -74.95, 45.05, 300, sigma, biasSample, biasLine);
  b.Gcp(i, -75.05, 44.95, 700, sigma, biasSample, biasLine);
  b.Gcp(i, -74.95, 44.95, 900, sigma, biasSample, biasLine);
}

}  // namespace

TEST(RFShift, ConsistentAndBiasedControl) {
  {
    Block b(1);
    FourCorners(b, 0, 1.0, 0, 0);
    EXPECT_EQ(b.Run(1), 1);
    EXPECT_NEAR(b.ShiftX(0), 0, 1e-9);
    EXPECT_NEAR(b.ShiftY(0), 0, 1e-9);
    // Sigmas in metres became degrees of longitude and latitude at 45 N.
    EXPECT_NEAR(b.sx[0], 1.0 / 78849.0, 1e-12);
    EXPECT_NEAR(b.sy[0], 1.0 / 111140.8, 1e-12);
  }
  {
    Block b(1);
    FourCorners(b, 0, 0.01, 3, 0);
    TraceCapture traces(1);
    EXPECT_EQ(b.Run(20), 1);
    EXPECT_NEAR(b.ShiftX(0), 3, 0.01);
    EXPECT_NEAR(b.ShiftY(0), 0, 0.01);
    EXPECT_NE(traces.text().find("nIter=1\n"), std::string::npos);
  }
}

TEST(RFShift, ZeroIterationsUnseenTiesAndTooFewRows) {
  Block b(2);
  FourCorners(b, 0, 1.0, 2, 2);
  b.models[0]->parameters[10] = 5;
  b.models[1]->parameters[13] = -5;
  b.Tie({}, -75, 45, 500);  // seen nowhere: its unknowns only
  TraceCapture traces(1);
  EXPECT_EQ(b.Run(0), 1);
  EXPECT_EQ(b.ShiftX(0), 0);
  EXPECT_EQ(b.ShiftY(1), 0);
  // 2 x 2 shifts + 3 for the tie + 3 x 4 for the GCPs; 8 observation rows.
  EXPECT_NE(traces.text().find("nCol=19 nRow=27\n"), std::string::npos) << traces.text();

  Block few(1);
  few.models[0]->parameters[10] = 5;
  traces.clear();
  std::vector<double> sigma(1, 7.0);
  few.sx = sigma;
  EXPECT_EQ(few.Run(5, 1e-4, -1), 0);
  EXPECT_NE(traces.text().find("Number of Rows is less than number of columns\n"), std::string::npos);
  EXPECT_EQ(few.ShiftX(0), 5);
}

TEST(RFShift, SingularSystemKeepsTheLastShifts) {
  Block b(1);
  FourCorners(b, 0, 1.0, 1, 1);
  b.sh[2] = std::nan("");  // a height accuracy that is no number
  b.models[0]->parameters[10] = 5;
  TraceCapture traces(1);
  EXPECT_EQ(b.Run(5), 0);
  EXPECT_NE(traces.text().find("SingularMatrix\n"), std::string::npos);
  EXPECT_EQ(b.ShiftX(0), 0);
}

TEST(RFShift, LargeBlockAdjustsInBoundedMemory) {
  // 200 images, each with four control points and a known bias, tied
  // together by 50 points seen in every image: dense equations would take
  // several gigabytes.
  const int images = 200;
  Block b(images);
  for (int i = 0; i < images; ++i) FourCorners(b, i, 0.5, 0.01 * i, -0.005 * i);
  std::vector<int> all;
  for (int i = 0; i < images; ++i) all.push_back(i);
  for (int t = 0; t < 50; ++t) b.Tie(all, -75.04 + 0.0016 * t, 44.96 + 0.0015 * t, 100 + 15 * t, 0.01, -0.005);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(b.Run(10, 1e-3), 1);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024L * 1024L);  // kilobytes
  for (int i : {0, 57, 199}) {
    EXPECT_NEAR(b.ShiftX(i), 0.01 * i, 0.01) << i;
    EXPECT_NEAR(b.ShiftY(i), -0.005 * i, 0.01) << i;
  }
}

}  // namespace rfshift_test
