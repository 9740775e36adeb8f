// Chip correlation: correlation stages from coarse to fine (the stage of
// the hierarchical correlation), a 3 x 3 score surface at full resolution
// and its quadratic peak; the array matchers and the sample area.
#include "base/geomodel/chipmatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/imggeo/imggeo.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/chipcorrelation.h"

namespace {

// Locates a chip in a search image to a fraction of a pixel. An area around the chip's expected
// position is chosen first; correlation stages then narrow the region from coarse to full
// resolution, and a quadratic fitted to the last 3 x 3 scores gives the fraction. The two array
// matchers stand apart from those stages and share the removal of the means and the scoring of one
// offset, differing in whether they seek the highest correlation or the smallest difference.
const double kFailedPass = -2.0;  // what a correlation stage answers when it fails

// Sum of products of deviations over the deviations' root: 0 where a set
// does not vary.
double CorrelationOf(double sumAB, double sumAA, double sumBB) {
  // The guard avoids dividing by zero for a flat set. Sums of 6, 4 and 9 give 6 / sqrt(36) = 1, a
  // perfect match.
  const double root = sumAA * sumBB;
  return root > 0 ? sumAB / std::sqrt(root) : 0.0;
}

// A region of the given size centred on (x, y), its corner clamped at 0 and
// its extent cut at the image's edge.
void CentredRegion(int x, int y, int width, int height, int imageWidth, int imageHeight, int region[4]) {
  // The two edges act differently. With a width of 40, x = 10 shifts the region to start at 0 and
  // keeps all 40, while x = 100 in an image 110 wide starts at 80 and is cut to 30.
  region[0] = std::max(0, x - width / 2);
  region[1] = std::max(0, y - height / 2);
  region[2] = std::min(width, imageWidth - region[0]);
  region[3] = std::min(height, imageHeight - region[1]);
}

// The window copy and score of one template offset, shared by both matchers.
struct HVWindowMatch {
  // The score is a correlation coefficient, higher being better; the difference is a sum of
  // absolute differences after both means are removed, lower being better.
  double score;
  double difference;
};
// Here j is the column and i the row of the window's corner. The caller must make sure that n rows
// and n columns from there lie inside search, as nothing is checked.
HVWindowMatch MatchAt(const std::vector<double>& dev, double sumTT, int n, const double* search, int rowLength, int j,
                      int i) {
  std::vector<double> w(static_cast<size_t>(n) * n);
  double mean = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      mean += w[static_cast<size_t>(a) * n + b] = search[static_cast<size_t>(i + a) * rowLength + j + b];
  mean /= n * n;
  double sumTW = 0, sumWW = 0, difference = 0;
  for (size_t q = 0; q < w.size(); ++q) {
    const double d = w[q] - mean;
    sumTW += dev[q] * d;
    sumWW += d * d;
    difference += std::fabs(dev[q] - d);
  }
  return {CorrelationOf(sumTW, sumTT, sumWW), difference};
}

// Done once per template, so that each offset only has to process its own window. n must be at
// least 1, because the mean is divided by the number of values.
std::vector<double> Deviations(const double* templ, int n, double* sumTT) {
  std::vector<double> dev(templ, templ + static_cast<size_t>(n) * n);
  double mean = 0;
  for (double v : dev) mean += v;
  mean /= dev.size();
  *sumTT = 0;
  for (double& v : dev) {
    v -= mean;
    *sumTT += v * v;
  }
  return dev;
}

}  // namespace

// Each stage searches the region left by the one before, and any failed stage ends the search. The
// answer is the number of scores recorded, which can be above 0 after a failure, so success shows
// in *x and *y not being -1.
int HVCorrelate(const float* search, int searchWidth, int searchHeight, const float* chip, int chipWidth,
                int chipHeight, int chipX, int chipY, int coarseWindow, int fineWindow, int levels, float background,
                float* x, float* y, double** scores) {
  std::vector<double> recorded;
  auto finish = [&](bool found, double fx, double fy) {
    *x = found ? static_cast<float>(fx) : -1.0f;
    *y = found ? static_cast<float>(fy) : -1.0f;
    if (scores) {
      *scores = nullptr;
      // With no score recorded *scores is null; otherwise it is a malloc array of the answered
      // length, for the caller to free.
      if (!recorded.empty()) {
        *scores = static_cast<double*>(std::malloc(recorded.size() * sizeof(double)));
        std::copy(recorded.begin(), recorded.end(), *scores);
      }
    }
    return static_cast<int>(recorded.size());
  };
  auto pass = [&](const int region[4], int window, int level, double* surface, int* fx, int* fy) {
    return HVCorrelateLevel(search, searchWidth, searchHeight, region[0], region[1], region[2], region[3], chip,
                            chipWidth, chipHeight, chipX, chipY, window, level, background, fx, fy, surface);
  };

  // Small chips start at a finer level because they have few pixels to give up: a chip 128 wide
  // starts at 4 and runs levels 4 and 2 before full resolution. Only chips of 200 or wider use the
  // caller's levels.
  int level = chipWidth >= 200 ? levels : chipWidth >= 100 ? 4 : chipWidth >= 50 ? 2 : 1;
  int region[4] = {0, 0, searchWidth, searchHeight};
  int fx = 0, fy = 0;
  for (int narrowing = 1; level > 1; level /= 2) {
    const double score = pass(region, coarseWindow, level, nullptr, &fx, &fy);
    if (score == kFailedPass) return finish(false, 0, 0);
    // The region shrinks as the position becomes surer: for a chip of 128 the sides are (128 + 16)
    // / 2 = 72 after level 4 and 144 / 4 = 36 after level 2.
    narrowing *= 2;
    CentredRegion(fx, fy, (chipWidth + 16) / narrowing, (chipHeight + 16) / narrowing, searchWidth, searchHeight,
                  region);
    recorded.push_back(score);
  }
  // This stage only moves the position and its score is not recorded, so a chip 128 wide ends with
  // three scores: two coarse ones and the final one.
  if (pass(region, fineWindow, 1, nullptr, &fx, &fy) == kFailedPass) return finish(false, 0, 0);
  // The 3 x 3 surface needs the whole 9 x 9 region.
  int fine[4];
  CentredRegion(fx, fy, 9, 9, searchWidth, searchHeight, fine);
  // Only the far edges can cut the region: in an image 100 wide, x = 95 still gives 91 to 99, but
  // x = 97 leaves 7 columns and fails.
  if (fine[2] < 9 || fine[3] < 9) return finish(false, 0, 0);
  double surface[9] = {0};
  // A 7 x 7 window fits a 9 x 9 region in three positions each way, which yields exactly the nine
  // scores for the fit.
  const double score = pass(fine, 7, 1, surface, &fx, &fy);
  if (score == kFailedPass) return finish(false, 0, 0);
  recorded.push_back(score);
  double dx = 0, dy = 0;
  SubPixel(surface[0], surface[1], surface[2], surface[3], surface[4], surface[5], surface[6], surface[7], surface[8],
           &dx, &dy);
  // The fit's y runs up the surface, from its last row to its first; image
  // lines run down.
  return finish(true, fx + dx, fy - dy);
}

// Tries m x m offsets, so search needs n + m - 1 rows and columns. On equal scores the first in
// row order wins. The starting value lies below any coefficient, so the outputs are set whenever m
// is at least 1.
void MeanMatch(const double* templ, int n, const double* search, int rowLength, double* surface, int m,
               double* bestScore, int* bestColumn, int* bestRow) {
  double sumTT = 0;
  const std::vector<double> dev = Deviations(templ, n, &sumTT);
  double best = -100000.0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      const double score = MatchAt(dev, sumTT, n, search, rowLength, j, i).score;
      surface[j + i * m] = score;
      if (score > best) {
        best = score;
        *bestColumn = j;
        *bestRow = i;
      }
    }
  *bestScore = best;
}

// Picks the offset by the smallest difference; bestScore is the correlation at that same place,
// not the highest one. The surface holds differences here, and bestDifference drops the fraction,
// 12.9 becoming 12.
void DiffMatch(const double* templ, int n, const double* search, int rowLength, double* surface, int m,
               int* bestDifference, double* bestScore, int* bestColumn, int* bestRow) {
  double sumTT = 0;
  const std::vector<double> dev = Deviations(templ, n, &sumTT);
  double best = 1e38;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      const HVWindowMatch match = MatchAt(dev, sumTT, n, search, rowLength, j, i);
      surface[j + i * m] = match.difference;
      if (match.difference < best) {
        best = match.difference;
        *bestScore = match.score;
        *bestColumn = j;
        *bestRow = i;
      }
    }
  *bestDifference = static_cast<int>(std::trunc(best));
}

void SubPixel(double z1, double z2, double z3, double z4, double z5, double z6, double z7, double z8, double z9,
              double* dx, double* dy) {
  const double s = z1 + z2 + z3 + z4 + z5 + z6 + z7 + z8 + z9;
  // These are the least-squares coefficients of a quadratic over x and y of -1, 0 and 1, with z1
  // to z3 as the row at y = 1 and z7 to z9 at y = -1.
  const double cyy = (3 * (z1 + z2 + z3 + z7 + z8 + z9) - 2 * s) / 6;
  const double cxx = (3 * (z1 + z3 + z4 + z6 + z7 + z9) - 2 * s) / 6;
  const double exy = (z3 - z1 + z7 - z9) / 4;
  const double gx = (z3 + z6 + z9 - z1 - z4 - z7) / 6;
  const double hy = (z1 + z2 + z3 - z7 - z8 - z9) / 6;
  // The determinant of the two equations that set the slopes to zero; near 0 there is no single
  // peak and both offsets stay 0. With curvatures of -1, no cross term and gx = 0.5, d is 4 and dx
  // is (2 * 0.5) / 4 = 0.25.
  const double d = 4 * cxx * cyy - exy * exy;
  *dx = std::fabs(d) > 1e-7 ? (exy * hy - 2 * cyy * gx) / d : 0.0;
  *dy = std::fabs(d) > 1e-7 && std::fabs(exy) > 1e-7 ? -(gx + 2 * cxx * *dx) / exy : 0.0;
}

int HVFindSampleArea(const CDBChipPointer* chip, int chipWidth, int chipHeight, const ImgGeo* model,
                     const ProjInfo_t* chipProjection, int imageWidth, int imageHeight, int* x, int* y, int* width,
                     int* height) {
  ProjInfo_t from = *chipProjection, to{};
  ImgGeoGetProjection(model, &to);
  double gx = chip->x, gy = chip->y;
  // Compatible systems use the chip's coordinates as they are; only otherwise must the transform
  // succeed.
  if (!ProjCompatible(&from, &to) && !GCTPTransform(&from, chip->x, chip->y, &to, &gx, &gy)) return 0;
  double pixel = 0, line = 0;
  if (!ImgGeoToPixel(model, gx, gy, 0, &pixel, &line, nullptr)) return 0;
  // The extra 100 pixels leave 50 on each side for an error in the model: a chip 64 wide expected
  // at pixel 500.7 gives an area 164 wide starting at 418.
  const int areaWidth = chipWidth + 100, areaHeight = chipHeight + 100;
  *x = std::max(0, static_cast<int>(pixel - areaWidth / 2));
  *y = std::max(0, static_cast<int>(line - areaHeight / 2));
  // An area over the left or top edge has been shifted to 0, but one over the right or bottom edge
  // is refused. By then *x and *y are already written, so the outputs count only when the answer
  // is 1.
  if (*x + areaWidth > imageWidth || *y + areaHeight > imageHeight) return 0;
  *width = areaWidth;
  *height = areaHeight;
  return 1;
}
