// Ground-to-image and image-to-ground conversions of the rational function
// model, on a DEM when one is given, and the stereo ray intersection.
#include "base/geomodel/rfmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/dem/detdem.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace {

// Positions in the model's parameters array. Each offset is followed directly by its scale, and
// Normalised depends on that by reading offset + 1. The two shifts sit apart at 10 and 13, the
// same slots RFShift writes its solved shifts to.
enum {
  kXOff = 0,
  kXScale,
  kYOff,
  kYScale,
  kHOff,
  kHScale,
  kSampleOff,
  kSampleScale,
  kLineOff,
  kLineScale,
  kSampleShift,
  kLineShift = 13
};

const double kNoStart = -9999.0;
// Serves two tests in RFNewtonStep: the smallest usable determinant and the largest step that
// counts as converged. Both apply to normalised coordinates, not ground units.
const double kConverged = 0.00001;
const int kMaxSteps = 20;

// The twenty cubic terms and their derivatives by x, y and h.
void RFTerms(double x, double y, double h, double t[20], double dx[20], double dy[20], double dh[20]) {
  // The order of the terms is fixed by the coefficient arrays they are multiplied with, and the
  // three derivative tables must keep it too. Entry 14, for example, is x * x * y here, 2 * x * y
  // in ax, x * x in ay and 0 in ah.
  const double v[20] = {1,         x,         y,         h,         x * y,     x * h,     y * h,
                        x * x,     y * y,     h * h,     x * y * h, x * x * x, x * y * y, x * h * h,
                        x * x * y, y * y * y, y * h * h, x * x * h, y * y * h, h * h * h};
  const double ax[20] = {0,     1,         0,     0,     y,         h, 0, 2 * x,     0, 0,
                         y * h, 3 * x * x, y * y, h * h, 2 * x * y, 0, 0, 2 * x * h, 0, 0};
  const double ay[20] = {0,     0, 1,         0, x,     0,         h,     0, 2 * y,     0,
                         x * h, 0, 2 * x * y, 0, x * x, 3 * y * y, h * h, 0, 2 * y * h, 0};
  const double ah[20] = {0,     0, 0, 1,         0, x, y,         0,     0,     2 * h,
                         x * y, 0, 0, 2 * x * h, 0, 0, 2 * y * h, x * x, y * y, 3 * h * h};
  std::copy(v, v + 20, t);
  std::copy(ax, ax + 20, dx);
  std::copy(ay, ay + 20, dy);
  std::copy(ah, ah + 20, dh);
}

// One ratio and its three derivatives; a zero denominator counts as 1.
void RFRatio(const double* num, const double* den, int terms, const double t[20], const double* const dt[3],
             double* ratio, double* d) {
  double n = 0, m = 0, dn[3] = {0, 0, 0}, dm[3] = {0, 0, 0};
  for (int k = 0; k < terms; ++k) {
    n += num[k] * t[k];
    m += den[k] * t[k];
    for (int a = 0; a < 3; ++a) {
      dn[a] += num[k] * dt[a][k];
      dm[a] += den[k] * dt[a][k];
    }
  }
  // With the denominator replaced by the constant 1 its derivatives must vanish as well, so that
  // the quotient rule below reduces to the numerator's derivatives. A model with no terms lands
  // here and yields a ratio of 0 with zero derivatives.
  if (m == 0) {
    m = 1;
    dm[0] = dm[1] = dm[2] = 0;
  }
  *ratio = n / m;
  for (int a = 0; a < 3; ++a) d[a] = (dn[a] * m - n * dm[a]) / (m * m);
}

double Normalised(const RFInfo* m, int offset, double value) {
  const double scale = m->parameters[offset + 1];
  return (value - m->parameters[offset]) / (scale == 0 ? 1.0 : scale);
}

// One Newton step at a fixed normalised height: false when the Jacobian is
// singular. *small tells whether both changes were below the limit.
bool RFNewtonStep(const RFInfo* m, double s, double l, double* x, double* y, double h, bool* small) {
  const RFRatios r = RFEvaluate(m, *x, *y, h);
  // The Jacobian is [a b; c d], sample in the first row and line in the second, by x and y. The
  // height derivatives d[2] and d[5] are left out because h is held fixed. The 2 x 2 system is
  // solved by Cramer's rule: with a = 2, d = 4, b = c = 0 and errors 1 and 2, both steps are 0.5.
  const double a = r.d[0], b = r.d[1], c = r.d[3], d = r.d[4];
  const double det = a * d - b * c;
  // Leaves before x, y and *small are touched, so the caller keeps its last position.
  if (std::fabs(det) < kConverged) return false;
  const double es = r.sample - s, el = r.line - l;
  const double stepX = (d * es - b * el) / det;
  const double stepY = (a * el - c * es) / det;
  *x -= stepX;
  *y -= stepY;
  *small = std::fabs(stepX) < kConverged && std::fabs(stepY) < kConverged;
  return true;
}

// The DEM under model positions: its projection and georeferencing, the
// two-line cache of the bilinear lookup, and the transform into the DEM's
// system when the two systems differ.
class RFDemLookup {
 public:
  RFDemLookup(const RFInfo* model, FILE* dem, double noData, int channel)
      : dem_(dem), noData_(noData), channel_(channel) {
    InitProjInfo(&demProj_, 0);
    GDBProjectionIO(dem, 0, &demProj_);
    if (model->projection) modelProj_ = *model->projection;
    // A model read from a segment may name its system only in its text.
    if (!modelProj_.geosys[0] && model->geosys)
      snprintf(modelProj_.geosys, sizeof modelProj_.geosys, "%s", model->geosys);
    if (!ProjCompatible(&modelProj_, &demProj_)) {
      if (!IsProjectable(demProj_.geosys, &demProj_) || !IsProjectable(modelProj_.geosys, &modelProj_))
        IMPError(32, IMP_ERROR, "%s",
                 NLSLookup("@DemNotProjectableToInputProjection:DEM is not projectable to input projection."));
      reproject_ = true;
    }
    GDBSizeInfo(dem, &pixels_, &lines_, nullptr);
    // Two rows of pixels_ + 2 floats, the same row length that At passes to DetDem; the two must
    // change together. A DEM 100 pixels wide gets 204 floats.
    cache_.assign(2 * (static_cast<size_t>(std::max(pixels_, 0)) + 2), 0.0f);
  }

  double At(double x, double y) {
    if (reproject_) {
      double tx = x, ty = y;
      if (!GCTPTransform(&modelProj_, x, y, &demProj_, &tx, &ty)) return noData_;
      x = tx;
      y = ty;
    }
    double value = noData_;
    DetDem(dem_, x, y, &value, demProj_.ul_x, demProj_.ul_y, demProj_.pixel_x, demProj_.pixel_y, pixels_, lines_,
           channel_, &reload_, cache_.data(), pixels_ + 2, noData_, &cachedLine_);
    return value;
  }

 private:
  FILE* dem_;
  double noData_;
  int channel_;
  ProjInfo_t demProj_{};
  ProjInfo_t modelProj_{};
  bool reproject_ = false;
  int pixels_ = 0, lines_ = 0;
  std::vector<float> cache_;
  // Handed to DetDem by address together with cachedLine_, so the state of the line cache carries
  // over from one At call to the next.
  int reload_ = 1;
  int cachedLine_ = -1;
};

}  // namespace

RFRatios RFEvaluate(const RFInfo* model, double x, double y, double h) {
  double t[20], dx[20], dy[20], dh[20];
  RFTerms(x, y, h, t, dx, dy, dh);
  const double* dt[3] = {dx, dy, dh};
  // The term arrays hold 20 entries, so a count outside 0 to 20 is clamped before it can index
  // past them.
  const int terms = std::min(std::max(model->terms, 0), 20);
  RFRatios r{};
  RFRatio(model->sampleNumerator, model->sampleDenominator, terms, t, dt, &r.sample, r.d);
  RFRatio(model->lineNumerator, model->lineDenominator, terms, t, dt, &r.line, r.d + 3);
  return r;
}

void RFGeo2Img(const RFInfo* model, double x, double y, double height, double* sample, double* line) {
  const double* p = model->parameters;
  const RFRatios r =
      RFEvaluate(model, Normalised(model, kXOff, x), Normalised(model, kYOff, y), Normalised(model, kHOff, height));
  *sample = r.sample * p[kSampleScale] + p[kSampleShift] + p[kSampleOff];
  *line = r.line * p[kLineScale] + p[kLineShift] + p[kLineOff];
}

int RFImg2Geo(const RFInfo* model, double sample, double line, double* x, double* y, double* height, FILE* dem,
              double demNoData, int demChannel) {
  const double* p = model->parameters;
  // Undoes the last step of RFGeo2Img. With offset 1000, scale 500 and shift 5, sample 1105
  // becomes (1105 - 5 - 1000) / 500 = 0.2.
  const double s = (sample - p[kSampleShift] - p[kSampleOff]) / (p[kSampleScale] == 0 ? 1.0 : p[kSampleScale]);
  const double l = (line - p[kLineShift] - p[kLineOff]) / (p[kLineScale] == 0 ? 1.0 : p[kLineScale]);
  const double startX = (*x == 0.0 || *x == kNoStart) ? p[kXOff] : *x;
  const double startY = (*y == 0.0 || *y == kNoStart) ? p[kYOff] : *y;
  const double startH = *height == kNoStart ? p[kHOff] : *height;
  double nx = Normalised(model, kXOff, startX);
  double ny = Normalised(model, kYOff, startY);
  const double nh = Normalised(model, kHOff, startH);

  bool small = false;
  int steps = 0;
  // First solve at a constant height. Giving up here returns before *x and *y are written.
  while (!small) {
    if (++steps > kMaxSteps || !RFNewtonStep(model, s, l, &nx, &ny, nh, &small)) return -1;
  }
  auto groundX = [&] { return nx * p[kXScale] + p[kXOff]; };
  auto groundY = [&] { return ny * p[kYScale] + p[kYOff]; };
  *x = groundX();
  *y = groundY();
  if (!dem) return 1;

  RFDemLookup lookup(model, dem, demNoData, demChannel);
  int result = -1;
  double elevation = demNoData;
  // Each pass reads the elevation under the current position and takes a single Newton step at
  // that height, so position and height settle together. A small step means the position hardly
  // moved from where the elevation was read.
  for (steps = 0; steps < kMaxSteps; ++steps) {
    elevation = lookup.At(*x, *y);
    small = false;
    if (!RFNewtonStep(model, s, l, &nx, &ny, Normalised(model, kHOff, elevation), &small)) break;
    *x = groundX();
    *y = groundY();
    if (small) {
      result = 1;
      break;
    }
  }
  *height = elevation;
  return result;
}

int RFDetGeo(RFInfo* const* pair, double sample1, double line1, double sample2, double line2, double* x, double* y,
             double* height) {
  // Keeps its last x and y, so each further At starts Newton from the previous solution. The
  // height goes in through a copy, and no DEM is passed, so the ray is cut at exactly h.
  struct Ray {
    const RFInfo* model;
    double sample, line;
    double x = kNoStart, y = kNoStart;
    void At(double h) {
      double z = h;
      RFImg2Geo(model, sample, line, &x, &y, &z, nullptr, 0, 0);
    }
  };
  Ray first{pair[0], sample1, line1}, second{pair[1], sample2, line2};
  Ray first5000 = first, second5000 = second;
  first.At(0);
  second.At(0);
  first5000.At(5000);
  second5000.At(5000);
  // Change of the x separation, first minus second, per unit of height, taken from cuts at 0 and
  // 5000; o is the same for y.
  const double m = (first5000.x - first.x) / 5000 - (second5000.x - second.x) / 5000;
  const double o = (first5000.y - first.y) / 5000 - (second5000.y - second.y) / 5000;
  const double norm = m * m + o * o;
  if (norm == 0) return 0;

  double h = 0;
  for (int pass = 0; pass < 10; ++pass) {
    first.At(h);
    second.At(h);
    // Least-squares height change that closes the gap between the rays. If first.x = 0.002h and
    // second.x = 10 - 0.003h, with equal y, then m = 0.005 and the first pass gives u = 10 * 0.005
    // / 0.000025 = 2000, where both rays are at x = 4.
    const double u = ((second.x - first.x) * m + (second.y - first.y) * o) / norm;
    if (std::fabs(u) < 2) break;
    h += u;
  }
  // When the passes run out, h has changed since the rays were last cut, so the first ray is cut
  // again to make x and y belong to the returned height.
  Ray last{pair[0], sample1, line1};
  last.At(h);
  *x = last.x;
  *y = last.y;
  *height = h;
  return 1;
}
