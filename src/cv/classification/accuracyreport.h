// What the accuracy assessment computes from its reference samples: the pixel under a sample, the
// mode-filtered classified value, the error matrix with its totals, the accuracy figures and the
// three report texts, and the random draws that place new samples.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

// A sample as the sample layer holds it: its position, its class field
// (the reference class value, -1 when not assigned) and its reference
// text.
struct AccuracySample {
  double x = 0, y = 0;
  int32_t classValue = -1;
  std::string reference;
};

struct AccuracyClass {
  int value = 0;
  std::string name;
};

// The image the samples are checked against: its georeferencing (upper
// left x, pixel width, upper left y, pixel height), its size and the
// classified value at a pixel.
struct AccuracyImage {
  double upperLeftX = 0, pixelWidth = 1, upperLeftY = 0, pixelHeight = 1;
  int width = 0, height = 0;
  std::function<int(int column, int row)> value;
};

// The pixel a position falls in; 1 when it lies inside the image. A
// position up to a pixel left of or above the image is outside, not in
// column or row 0.
ZYQ_API int AccuracyPixelOf(const AccuracyImage& image, double x, double y, int* column, int* row);

// The most frequent value of the 3 x 3 window clipped to the image, the
// centre's value when it is as frequent; 0 for an image one pixel wide or
// high.
ZYQ_API int AccuracyModeValue(const AccuracyImage& image, int column, int row);

// The (c + 1) x (c + 1) error matrix: cells[r][k] counts the samples of
// reference class r classified as class k; index c is "Unknown".
struct ZYQ_API AccuracyMatrix {
  int classes = 0;
  std::vector<std::vector<int64_t>> cells;
  int64_t invalid = 0;
  // The samples that entered a cell.
  int64_t entered = 0;
  int64_t ReferenceTotal(int row) const;
  int64_t ClassifiedTotal(int column) const;
};

// The class index of each value: the position in the list of the last
// class of that value, the class count for a value no class has.
ZYQ_API std::vector<int> AccuracyClassIndex(const std::vector<AccuracyClass>& classes);

ZYQ_API AccuracyMatrix AccuracyFillMatrix(const std::vector<AccuracyClass>& classes,
                                          const std::vector<AccuracySample>& samples, const AccuracyImage& image,
                                          int modeFilter);

struct ZYQ_API AccuracyFigures {
  float overall = 0, overallLow = 0, overallHigh = 0;
  float kappa = 0, kappaVariance = 0;
  std::vector<float> producers, producersLow, producersHigh;
  std::vector<float> users, usersLow, usersHigh;
  std::vector<float> classKappa;
};

// The figures of the matrix; N is the number of samples in the matrix,
// and a figure whose divisor is 0 is 0.
ZYQ_API AccuracyFigures AccuracyComputeFigures(const AccuracyMatrix& matrix);

ZYQ_API std::string AccuracyListingText(const std::vector<AccuracyClass>& classes,
                                        const std::vector<AccuracySample>& samples, const AccuracyImage& image);
ZYQ_API std::string AccuracyMatrixText(const std::vector<AccuracyClass>& classes, const AccuracyMatrix& matrix);
ZYQ_API std::string AccuracyStatisticsText(const std::vector<AccuracyClass>& classes, const AccuracyMatrix& matrix);

// ---- random draws: u() gives uniform numbers in [0, 1), so that a seed
// makes the draw repeatable ----

// The pixel index of a simple random draw: every pixel, the last one too.
ZYQ_API int64_t RandomSampleSimpleIndex(double u, int width, int height);
// The instance (from 1) of a stratum of the count drawn.
ZYQ_API int64_t RandomSampleInstance(double u, int64_t count);

struct RandomStratum {
  int value = 0;
  int64_t count = 0;
  double fraction = 0;
  int quota = 0;
};

// The strata of the value counts (0 and 255 left out with withNull), each
// with its rounded quota and the missing ones given at random, sorted by
// fraction, largest first; the records a stratified draw of n makes per
// stratum are min(quota, what n leaves).
ZYQ_API std::vector<RandomStratum> RandomSampleStrata(const int64_t counts[256], int n, int withNull,
                                                      const std::function<double()>& u);
// Stratified sampling needs at least as many samples as strata.
ZYQ_API int RandomSampleStratifiedAllowed(int n, int strata);
// The records per stratum (in the sorted order) for n samples.
ZYQ_API std::vector<int> RandomSampleRecords(const std::vector<RandomStratum>& strata, int n);
