// The accuracy assessment's arithmetic: where samples fall, the mode filter, the error matrix and its
// texts, the figures against scikit-learn and statsmodels on the same samples, and the random draws.
#include "cv/classification/accuracyreport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace accuracyreport_test {

// 4 x 3 pixels of 10 m from (100, 200), values from the table.
AccuracyImage Image(std::vector<int> values, int width = 4, int height = 3) {
  AccuracyImage image;
  image.upperLeftX = 100;
  image.pixelWidth = 10;
  // North is up: the negative pixel height makes y fall as the row grows, so row 2 spans 180 down
  // to 170.
  image.upperLeftY = 200;
  image.pixelHeight = -10;
  image.width = width;
  image.height = height;
  // The values are captured by copy, so the image stays usable after the argument is gone. They
  // lie row by row, and the index is not range checked here.
  image.value = [values, width](int c, int r) { return values[static_cast<size_t>(r * width + c)]; };
  return image;
}

AccuracySample At(double x, double y, int value) {
  AccuracySample s;
  s.x = x;
  s.y = y;
  s.classValue = value;
  return s;
}

TEST(AccuracyReport, SamplesFallInPixelsByFloor) {
  const AccuracyImage image = Image(std::vector<int>(12, 1));
  // At x = 139.9 the column is floor(3.99) = 3, while 140 is already outside, as is the bottom
  // edge at 170. At x = 99.5 the quotient is -0.05: floor gives -1 and so outside, where cutting
  // off the decimals would give column 0.
  const struct {
    double x, y;
    int inside, column, row;
  } cases[] = {{100, 200, 1, 0, 0},   {139.9, 170.1, 1, 3, 2}, {140, 195, 0, 0, 0}, {99.5, 195, 0, 0, 0},
               {105, 200.5, 0, 0, 0}, {105, 170, 0, 0, 0},     {115, 185, 1, 1, 1}};
  for (const auto& c : cases) {
    int column = -1, row = -1;
    // Column and row are compared for inside points only; nothing is asked of them for a point
    // outside.
    EXPECT_EQ(AccuracyPixelOf(image, c.x, c.y, &column, &row), c.inside) << c.x << ", " << c.y;
    if (c.inside) EXPECT_EQ(std::make_pair(column, row), std::make_pair(c.column, c.row)) << c.x << ", " << c.y;
  }
}

// At the border the window is cut to the pixels that exist: four at a corner, six along an edge.
// An image one pixel high gives 0 instead of a mode.
TEST(AccuracyReport, ModeFilterWindows) {
  // 1 1 2 2
  // 3 2 2 1
  // 3 3 1 1
  const AccuracyImage image = Image({1, 1, 2, 2, 3, 2, 2, 1, 3, 3, 1, 1});
  EXPECT_EQ(AccuracyModeValue(image, 0, 0), 1) << "the corner's 2 x 2: 1, 1, 3, 2";
  EXPECT_EQ(AccuracyModeValue(image, 1, 1), 2) << "2 four times in the 3 x 3";
  EXPECT_EQ(AccuracyModeValue(image, 3, 2), 1) << "bottom right: 2, 1, 1, 1";
  EXPECT_EQ(AccuracyModeValue(image, 0, 1), 3) << "left edge: 1 1 3 2 3 3 - 3 wins";
  EXPECT_EQ(AccuracyModeValue(Image({5, 6, 7}, 3, 1), 1, 0), 0) << "an image one pixel high";
}

// An unknown classified value lands in the Unknown row and names
// "unknown"; a sample outside the image or unassigned is left out, an
// invalid class counted and kept out of the matrix; N is what entered it.
TEST(AccuracyReport, UnknownValuesInvalidClassesAndN) {
  const std::vector<AccuracyClass> classes = {{1, "Water"}, {2, "Forest"}};
  const AccuracyImage image = Image({1, 1, 2, 9, 1, 1, 2, 9, 1, 1, 2, 9});
  // In order: Water right, Forest right, Forest on a 9, Forest classified as Water, one left of
  // the image, one with the invalid class 300 and one unassigned. The first four enter the matrix.
  std::vector<AccuracySample> samples = {At(105, 195, 1), At(125, 195, 2),   At(135, 195, 2), At(105, 185, 2),
                                         At(99, 195, 1),  At(105, 195, 300), At(105, 195, -1)};
  samples[3].reference = "Forest";
  const AccuracyMatrix m = AccuracyFillMatrix(classes, samples, image, 0);
  EXPECT_EQ(m.entered, 4);
  EXPECT_EQ(m.invalid, 1);
  // The first index is the reference class and the second the classified one; index 2, one past
  // the two classes, collects unknown values.
  EXPECT_EQ(m.cells[1][2], 1) << "reference Forest, classified 9: Unknown column";
  EXPECT_EQ(m.cells[0][0], 1);
  EXPECT_EQ(m.cells[1][1], 1);
  EXPECT_EQ(m.cells[1][0], 1);
  const AccuracyFigures f = AccuracyComputeFigures(m);
  EXPECT_FLOAT_EQ(f.overall, 50.0f) << "2 of the 4 in the matrix, not of the 6 assigned";
  const std::string listing = AccuracyListingText(classes, samples, image);
  EXPECT_NE(listing.find("|    9 unknown  |   2 "), std::string::npos) << listing;
  // The number counts listed samples, not positions in the vector: the fifth sample is outside, so
  // the sixth is listed as 5.
  EXPECT_NE(listing.find("\n     5 |      105.00     195.00 |    0      0     |    1 Water    | 300"),
            std::string::npos)
      << "an assigned sample is listed even with an invalid class\n"
      << listing;
  EXPECT_EQ(listing.find("\n     6 |"), std::string::npos) << "the one outside and the unassigned one are not";
  const std::string matrix = AccuracyMatrixText(classes, m);
  // The text turns the matrix round, with classified values as rows and reference classes as
  // columns: Unknown has 0 Water, 1 Forest and a total of 1.
  EXPECT_NE(matrix.find("Unknown   |       0        1 |       1"), std::string::npos) << matrix;
  EXPECT_NE(matrix.find(" 1 class values were invalid."), std::string::npos);
}

TEST(AccuracyReport, ColumnBlocksOfSix) {
  // Pairs of class count and expected blocks: 13 classes need 6 + 6 + 1, so three. Six still fit
  // in one block, as Unknown is a row of the text and takes no column.
  for (const auto& c : {std::make_pair(7, 2), std::make_pair(13, 3), std::make_pair(6, 1)}) {
    std::vector<AccuracyClass> classes;
    for (int v = 1; v <= c.first; ++v) classes.push_back({v, "C" + std::to_string(v)});
    const AccuracyMatrix m = AccuracyFillMatrix(classes, {}, Image(std::vector<int>(12, 1)), 0);
    const std::string text = AccuracyMatrixText(classes, m);
    int headings = 0, totals = 0;
    // A block's heading is recognised by ten blanks before the bar, and its text is searched on
    // from one character further.
    for (size_t at = text.find("          |"); at != std::string::npos; at = text.find("          |", at + 1))
      ++headings;
    for (size_t at = text.find("|  Totals"); at != std::string::npos; at = text.find("|  Totals", at + 1)) ++totals;
    EXPECT_EQ(headings, c.second) << c.first << " classes\n" << text;
    EXPECT_EQ(totals, 1) << "the Totals column on the last block only";
  }
}

TEST(AccuracyReport, EmptyRowsAndNoSamplesGiveZeros) {
  const std::vector<AccuracyClass> classes = {{1, "Water"}, {2, "Forest"}};
  const AccuracyImage image = Image({1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2});
  // Both samples are Water in the reference, one classified as Water and one as Forest. The Forest
  // row stays empty, and the Forest column holds a single wrong sample.
  const AccuracyMatrix m = AccuracyFillMatrix(classes, {At(105, 195, 1), At(125, 195, 1)}, image, 0);
  const AccuracyFigures f = AccuracyComputeFigures(m);
  // Comparing with 0 also rules out a NaN from dividing by the empty row's total, since NaN equals
  // nothing.
  EXPECT_EQ(f.producers[1], 0.0f) << "Forest has no reference sample";
  EXPECT_EQ(f.producersLow[1], 0.0f);
  EXPECT_EQ(f.producersHigh[1], 0.0f);
  EXPECT_EQ(f.usersLow[1], 0.0f);
  EXPECT_EQ(f.usersHigh[1], 0.0f);
  const AccuracyFigures none = AccuracyComputeFigures(AccuracyFillMatrix(classes, {}, image, 0));
  EXPECT_EQ(none.overall, 0.0f);
  EXPECT_EQ(none.overallLow, 0.0f);
  EXPECT_EQ(none.overallHigh, 0.0f);
  EXPECT_EQ(none.kappa, 0.0f);
  EXPECT_EQ(none.kappaVariance, 0.0f);
  EXPECT_NE(AccuracyStatisticsText(classes, m).find("Overall Accuracy       : 50.000%"), std::string::npos);
}

// Overall accuracy, kappa and its variance on 300 samples of a 30 x 30
// image of five classes, against confusion_matrix, cohen_kappa_score and
// statsmodels' cohens_kappa on the same labels.
TEST(AccuracyReport, FiguresMatchScikitLearnAndStatsmodels) {
  // Error output is joined to the probe's text, so a failed import or even a warning skips the
  // case.
  const std::string probe = CommandOutput("/usr/bin/python3 -c 'import sklearn, statsmodels' 2>&1");
  if (!probe.empty()) GTEST_SKIP() << "scikit-learn or statsmodels missing: " << probe;
  const int w = 30, h = 30;
  // The fixed seed gives the same image and samples on each run.
  std::mt19937 random(295);
  std::vector<int> values(static_cast<size_t>(w * h));
  for (int& v : values) v = 1 + static_cast<int>(random() % 5);
  const AccuracyImage image = Image(values, w, h);
  std::vector<AccuracyClass> classes;
  for (int v = 1; v <= 5; ++v) classes.push_back({v, "C" + std::to_string(v)});
  std::vector<AccuracySample> samples;
  TempDir dir;
  std::ofstream labels(dir.file("labels.txt"));
  for (int i = 0; i < 300; ++i) {
    const int c = static_cast<int>(random() % w), r = static_cast<int>(random() % h);
    // A quarter of the samples get a random class, which is right one time in five, so about 0.75
    // + 0.05 = 80 % agree.
    const int truth = random() % 4 == 0 ? 1 + static_cast<int>(random() % 5) : values[static_cast<size_t>(r * w + c)];
    // Adding 5 puts the sample in the middle of its 10 m pixel, away from the edges where rounding
    // could move it.
    samples.push_back(At(100 + 10 * c + 5, 200 - 10 * r - 5, truth));
    labels << truth << " " << values[static_cast<size_t>(r * w + c)] << "\n";
  }
  // Closing flushes the labels to disk before python reads them.
  labels.close();
  const AccuracyMatrix m = AccuracyFillMatrix(classes, samples, image, 0);
  const AccuracyFigures f = AccuracyComputeFigures(m);
  const std::string script =
      "import numpy as np\n"
      "from sklearn.metrics import confusion_matrix, cohen_kappa_score, accuracy_score\n"
      "from statsmodels.stats.inter_rater import cohens_kappa\n"
      "import sys\n"
      "d = np.loadtxt(sys.argv[1], dtype=int)\n"
      "t = confusion_matrix(d[:,0], d[:,1], labels=[1,2,3,4,5])\n"
      "print(accuracy_score(d[:,0], d[:,1]) * 100, cohen_kappa_score(d[:,0], d[:,1]), cohens_kappa(t).var_kappa)\n";
  // The unnamed stream is gone at the end of the statement, so the script is complete before it is
  // run.
  std::ofstream(dir.file("oracle.py")) << script;
  std::istringstream answer(
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " " + ShellWord(dir.file("labels.txt"))));
  double overall = 0, kappa = 0, variance = 0;
  ASSERT_TRUE(answer >> overall >> kappa >> variance);
  EXPECT_NEAR(f.overall, overall, 1e-3);
  EXPECT_NEAR(f.kappa, kappa, 1e-5);
  EXPECT_NEAR(f.kappaVariance, variance, 1e-6);
}

TEST(RandomSample, DrawsReachEveryPixel) {
  EXPECT_EQ(RandomSampleSimpleIndex(0.0, 4, 3), 0);
  EXPECT_EQ(RandomSampleSimpleIndex(0.9999999, 4, 3), 11) << "the last pixel can be drawn";
  // The result fits in 32 bits, but the pixel count of 2,500,000,000 it is taken from does not.
  EXPECT_EQ(RandomSampleSimpleIndex(0.5, 50000, 50000), 1250000000LL) << "in 64 bits";
  EXPECT_EQ(RandomSampleInstance(0.7, 1), 1) << "a one-pixel stratum yields it";
  // Instances count from 1: 0.2 of two pixels falls in the first, 0.7 in the second.
  EXPECT_EQ(RandomSampleInstance(0.2, 2), 1);
  EXPECT_EQ(RandomSampleInstance(0.7, 2), 2) << "a two-pixel stratum yields its second pixel too";
}

TEST(RandomSample, StrataQuotasAndTheNullClasses) {
  int64_t counts[256] = {};
  counts[3] = 50;
  counts[5] = 25;
  counts[9] = 25;
  const auto never = [] { return 0.0; };
  // Two samples over shares of 50, 25 and 25 % come to 1, 0.5 and 0.5, yet the quotas are 1 each.
  // Their sum of 3 exceeds the 2 wanted, so RandomSampleRecords has to stop at 2.
  std::vector<RandomStratum> strata = RandomSampleStrata(counts, 2, 0, never);
  ASSERT_EQ(strata.size(), 3u);
  EXPECT_EQ(strata[0].value, 3);
  for (const RandomStratum& s : strata) EXPECT_EQ(s.quota, 1) << s.value;
  EXPECT_EQ(RandomSampleRecords(strata, 2), (std::vector<int>{1, 1, 0})) << "the last stratum stays empty";
  EXPECT_FALSE(RandomSampleStratifiedAllowed(2, 3)) << "fewer samples than classes: simple sampling only";
  EXPECT_TRUE(RandomSampleStratifiedAllowed(3, 3));

  int64_t withNull[256] = {};
  withNull[0] = 40;
  withNull[255] = 40;
  withNull[7] = 20;
  // With the flag set, the values 0 and 255 form no strata and 7 alone is left.
  EXPECT_EQ(RandomSampleStrata(withNull, 10, 1, never).size(), 1u);
  EXPECT_EQ(RandomSampleStrata(withNull, 10, 0, never).size(), 3u);

  // The missing samples go where the numbers drawn say: the same numbers,
  // the same strata.
  int64_t thirds[256] = {};
  // Four samples over three equal strata give 1.33 each: three are placed evenly and the fourth
  // goes by the drawn number.
  thirds[1] = thirds[2] = thirds[4] = 30;
  std::vector<double> numbers = {0.9, 0.1, 0.5, 0.9};
  auto replay = [&] {
    // The position is local to the call, so both replays start at 0.9; the remainder lets the list
    // wrap if more numbers are drawn.
    size_t at = 0;
    return RandomSampleStrata(thirds, 4, 0, [&] { return numbers[at++ % numbers.size()]; });
  };
  std::vector<RandomStratum> first = replay(), second = replay();
  int total = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].quota, second[i].quota);
    total += first[i].quota;
  }
  EXPECT_EQ(total, 4);
}

}  // namespace accuracyreport_test
