// The image matching and the DEM editing of the automatic DEM extraction:
// template scores against candidate windows, the slope test, the row
// despeckling and the gap, median and mean filters over a DEM grid.
#pragma once

#include <cstdint>
#include <vector>

// An image held for matching: values, and 1 where a pixel holds no data
// (a 0 of the 8-bit epipolar image, or a reduced pixel that covers one).
struct AutoDemImage {
  int width = 0, height = 0;
  std::vector<float> v;
  std::vector<uint8_t> hole;
  float At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
  bool Hole(int x, int y) const { return hole[static_cast<size_t>(y) * width + x] != 0; }
};

// The image reduced by block means of size x size (sum / size²); a block
// that covers any hole is a hole.
AutoDemImage AutoDemReduce(const AutoDemImage& image, int size);

// The best candidate of one template match.
struct AutoDemMatch {
  bool templateHole = false;  // the template met a pixel without data
  bool found = false;         // some candidate lay wholly on data
  double column = 0;          // best candidate's centre column, sub-pixel
  int row = 0;                // best candidate's centre row
  double score = 0;           // |normalised cross-correlation| in percent
  double sigma = 0;           // the template's standard deviation
};

// Matches the (2 half + 1)² template of left centred at (x, y) against the
// candidates of right centred at columns c0..c1 and rows r0..r1 by the sum
// of absolute differences of mean-removed values, each candidate given up
// as soon as its sum passes the best one. Candidates that leave the image
// or meet a hole are dropped.
AutoDemMatch AutoDemMatchTemplate(const AutoDemImage& left, int x, int y, int half, const AutoDemImage& right, int c0,
                                  int c1, int r0, int r1);

// The slope test of cell i of a DEM row: against the nearest earlier cell
// (at most 7 back) holding an elevation, z must lie within
// (0.023 z0 + 14.6) × perCell × k of it, k cells away.
bool AutoDemSlopeOk(const float* row, int i, double z, float failed, float background, double perCell);

// Turns every valid run of at most 3 cells with failures within 2 cells
// on both sides into failures.
void AutoDemDespeckle(float* row, int n, float failed);

// A DEM grid being edited: filters work in place over the window
// [x0, x1) × [y0, y1), cells already changed counting with their new
// values; a 16-bit DEM gets its new values rounded half away from zero.
struct AutoDemGrid {
  int width = 0, height = 0;
  std::vector<float> v;
  float failed = 0, background = 0;
  bool integers = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float& At(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  bool Valid(float z) const { return z != failed && z != background; }
  float Store(double z) const;
};

// Fills failure cells from the valid cells left and right (the left one
// next to it, the right one within reach) and above and below (within 8
// rows), the mean of both fills when both apply.
void AutoDemGapFill(AutoDemGrid* grid, int reach);
// A cell takes the median of the valid values of its 3 × 3 neighbourhood
// when more than 5 are valid.
void AutoDemMedian(AutoDemGrid* grid);
// A cell takes the mean of the valid values of its size × size
// neighbourhood when at least two thirds of them are valid.
void AutoDemMean(AutoDemGrid* grid, int size);
// The editing pass: three gap fills of reach 15, the median, the mean, and
// for radar pairs the 7 × 7 and 11 × 11 means.
void AutoDemEdit(AutoDemGrid* grid, bool radar);
