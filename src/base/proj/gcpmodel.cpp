// The polynomial fits: one or two points give a shift or a shift and scale, more a least-squares fit on normalised
// coordinates with longitudes across the 180 degree meridian made continuous; evaluation, errors and GCP list upkeep.
#include "base/proj/gcpmodel.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/lsqsolve.h"

namespace {

// Fits a pair of polynomials that carry source points to target points, and applies them. Both
// regressions settle order and term count, then go through Fit, which solves for the coefficients
// and measures the error with GCPRootMeanSq, itself built on GCPTransform. Fitting and evaluation
// share the exponent tables kE and kF, so a coefficient has meaning only by its position in them.
// GCPRegression2 may shift the caller's longitudes in place, and the errors are taken against
// those shifted values.
constexpr int kMaxTerms = 21;
// Term i is x to the power kE[i] times y to the power kF[i]: term 3 is xy and term 6 is x squared
// times y. Terms are sorted by total degree, so the first 3, 6, 10, 15 or 21 form the complete
// polynomial of order 1 to 5. Reordering them would change the meaning of stored coefficients.
constexpr int kE[kMaxTerms] = {0, 1, 0, 1, 2, 0, 2, 1, 3, 0, 2, 3, 1, 4, 0, 3, 2, 4, 1, 5, 0};
constexpr int kF[kMaxTerms] = {0, 0, 1, 1, 0, 2, 1, 2, 0, 3, 2, 1, 3, 0, 4, 2, 3, 1, 4, 0, 5};
// Indexed by the order itself; entry 0 only fills the place. Order o has (o + 1)(o + 2) / 2 terms,
// so order 3 has 10.
constexpr int kTermsOfOrder[6] = {0, 3, 6, 10, 15, 21};
constexpr int kGeographicCode = 3;

// Powers 0 to 5 of a value; 0 to the power 0 counts as 1.
void Powers(double v, double* p) {
  p[0] = 1.0;
  for (int i = 1; i <= 5; ++i) p[i] = p[i - 1] * v;
}

// Works in place, and only if every point lies in the outer thirds, beyond 60 degrees east or from
// 60 degrees west outwards, with points on both sides. The smaller group is moved by a full turn:
// 170, 175 and -178 become 170, 175 and 182. On a tie the western points move.
void UnwrapLongitudes(const char* geosys, double* lon, int n) {
  if (n <= 0 || !geosys || DecodeGeosys(geosys, nullptr) != kGeographicCode) return;
  int east = 0, west = 0, neither = 0;
  for (int i = 0; i < n; ++i) {
    // Moves the range to 0 to 360, where above 240 is east and up to 120 is west. A longitude of
    // 190 becomes 370, then 10, and counts as west like -170.
    double w = lon[i] + 180.0;
    if (w > 360.0) w -= 360.0;
    if (w < 0.0) w += 360.0;
    if (w > 240.0)
      ++east;
    else if (w <= 120.0)
      ++west;
    else
      ++neither;
  }
  // A point in the middle third means the data may really span the globe, so nothing is moved.
  if (!east || !west || neither) return;
  for (int i = 0; i < n; ++i) {
    if (east < west) {
      if (lon[i] >= 0.0) lon[i] -= 360.0;
    } else if (lon[i] <= 0.0) {
      lon[i] += 360.0;
    }
  }
}

void Identity(GCPPolyModel* m) {
  m->nterms_x = m->nterms_y = 3;
  const double cx[3] = {0, 1, 0}, cy[3] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    m->coef_x[i] = m->lin_x[i] = cx[i];
    m->coef_y[i] = m->lin_y[i] = cy[i];
  }
}

// One or two points: a shift, or a shift with a scale per axis.
void FitFewPoints(GCPPolyModel* m, const double* sx, const double* sy, const double* tx, const double* ty, int n) {
  m->nterms_x = m->nterms_y = 3;
  double scaleX = 1.0, scaleY = 1.0;
  int r = 0;
  if (n == 2) {
    // Takes the point with the smaller source x as the fixed one. This matters when the scales
    // stay 1, because then only that point is met exactly.
    r = sx[1] <= sx[0] ? 1 : 0;
    // If the points agree in any source or target coordinate, both scales stay 1, which also
    // avoids a division by zero.
    if (!(tx[1] == tx[0] || sx[1] == sx[0] || ty[1] == ty[0] || sy[1] == sy[0])) {
      scaleX = (tx[0] - tx[1]) / (sx[0] - sx[1]);
      scaleY = (ty[0] - ty[1]) / (sy[0] - sy[1]);
    }
  }
  // Chosen so that point r maps exactly: source x 10 and 20 with targets 100 and 300 give scale 20
  // and shift 100 - 10 * 20 = -100, and 20 then maps to 300.
  m->coef_x[0] = tx[r] - sx[r] * scaleX;
  m->coef_x[1] = scaleX;
  m->coef_x[2] = 0.0;
  m->coef_y[0] = ty[r] - sy[r] * scaleY;
  m->coef_y[1] = 0.0;
  m->coef_y[2] = scaleY;
  std::memcpy(m->lin_x, m->coef_x, sizeof m->lin_x);
  std::memcpy(m->lin_y, m->coef_y, sizeof m->lin_y);
}

// Largest magnitude in the array, used to bring values into -1 to 1. A leading zero starts the
// search at 1, so an array of zeros yields 1 and not a zero divisor.
double ArrayScale(const double* v, int n) {
  double s = std::fabs(v[0]);
  if (s == 0.0) s = 1.0;
  for (int i = 1; i < n; ++i) {
    double a = std::fabs(v[i]);
    if (a != 0.0 && a > s) s = a;
  }
  return s;
}

// Solves the leading t x t block of the normal equations for both right
// sides, one factorisation, and scales the solutions back into coefX and
// coefY.
void SolveNormal(const double (&normal)[kMaxTerms][kMaxTerms], const double* rx, const double* ry, int t,
                 const double* scales, double* coefX, double* coefY) {
  double x[kMaxTerms * kMaxTerms];
  // Packed as t by t to agree with the leading dimension passed to dqrlsc. The matrix is
  // symmetric, so row or column order makes no difference.
  for (int i = 0; i < t; ++i)
    for (int j = 0; j < t; ++j) x[i * t + j] = normal[i][j];
  double bx[kMaxTerms], by[kMaxTerms], rsd[kMaxTerms], qraux[kMaxTerms], work[kMaxTerms];
  int jpvt[kMaxTerms], rank = 0, status = 0;
  dqrlsc(x, t, t, 1e-16, &rank, rx, bx, rsd, jpvt, qraux, work, 1, &status);
  // Task 2 reuses the factors that the first call left in x, jpvt and qraux, so the two calls
  // cannot change places and nothing may alter those arrays between them.
  dqrlsc(x, t, t, 1e-16, &rank, ry, by, rsd, jpvt, qraux, work, 2, &status);
  const double ssx = scales[0], ssy = scales[1], stx = scales[2], sty = scales[3];
  for (int i = 0; i < t; ++i) {
    // Undoes the normalisation of a term: with source scales 1000 and 500 and target scale 2000, a
    // solved 0.5 for xy becomes 2000 * 0.5 / 500000 = 0.002. If the powers underflow to 0, the
    // coefficient keeps its earlier value.
    double divisor = std::pow(ssx, kE[i]) * std::pow(ssy, kF[i]);
    if (divisor == 0.0) continue;
    coefX[i] = stx * bx[i] / divisor;
    coefY[i] = sty * by[i] / divisor;
  }
}

// Least squares over t terms with the points normalised per array.
void FitPolynomial(GCPPolyModel* m, const double* sx, const double* sy, const double* tx, const double* ty, int n,
                   int t) {
  const double scales[4] = {ArrayScale(sx, n), ArrayScale(sy, n), ArrayScale(tx, n), ArrayScale(ty, n)};
  double normal[kMaxTerms][kMaxTerms] = {};
  double rx[kMaxTerms] = {}, ry[kMaxTerms] = {};
  for (int k = 0; k < n; ++k) {
    double pu[6], pv[6], p[kMaxTerms];
    Powers(sx[k] / scales[0], pu);
    Powers(sy[k] / scales[1], pv);
    const double X = tx[k] / scales[2], Y = ty[k] / scales[3];
    for (int i = 0; i < t; ++i) p[i] = pu[kE[i]] * pv[kF[i]];
    for (int i = 0; i < t; ++i) {
      for (int j = 0; j < t; ++j) normal[i][j] += p[i] * p[j];
      rx[i] += p[i] * X;
      ry[i] += p[i] * Y;
    }
  }
  // The first three terms are 1, x and y, so the leading 3 by 3 block is already the linear fit's
  // system. That solution is copied to lin_x and lin_y before the full solve overwrites the
  // coefficients.
  SolveNormal(normal, rx, ry, 3, scales, m->coef_x, m->coef_y);
  std::memcpy(m->lin_x, m->coef_x, sizeof m->lin_x);
  std::memcpy(m->lin_y, m->coef_y, sizeof m->lin_y);
  if (t > 3) SolveNormal(normal, rx, ry, t, scales, m->coef_x, m->coef_y);
  m->nterms_x = m->nterms_y = t;
}

// The limits are the term counts of the next order, so an order is allowed only with at least as
// many points as coefficients: 12 points allow order 3 with 10 terms, not order 4 with 15.
int OrderLimitForPoints(int n) {
  if (n < 6) return 1;
  if (n < 10) return 2;
  if (n < 15) return 3;
  if (n < 21) return 4;
  return 5;
}

// The fit shared by both regressions once order and terms are settled.
void Fit(GCPPolyModel* m, double* sx, double* sy, double* tx, double* ty, int n, int t, double* rmsX, double* rmsY) {
  if (n < 3) {
    FitFewPoints(m, sx, sy, tx, ty, n);
  } else {
    FitPolynomial(m, sx, sy, tx, ty, n, t);
  }
  GCPRootMeanSq(m, sx, sy, tx, ty, n, rmsX, rmsY);
}

// Clears the coefficients so that those beyond the fitted terms are zero. False means there were
// no points and the model is already the identity. Only in that case may order, rmsX and rmsY be
// null; with points they are written through.
bool Begin(GCPPolyModel* m, int n, int* order, double* rmsX, double* rmsY) {
  std::memset(m->coef_x, 0, sizeof m->coef_x);
  std::memset(m->coef_y, 0, sizeof m->coef_y);
  if (n >= 1) return true;
  if (order) *order = 1;
  Identity(m);
  if (rmsX) *rmsX = 0.0;
  if (rmsY) *rmsY = 0.0;
  return false;
}

}  // namespace

void GCPRegression2(GCPPolyModel* model, const char* srcGeosys, double* srcX, double* srcY, const char* dstGeosys,
                    double* dstX, double* dstY, int n, int* order, int nterms, double* rmsX, double* rmsY) {
  if (!Begin(model, n, order, rmsX, rmsY)) return;
  UnwrapLongitudes(srcGeosys, srcX, n);
  UnwrapLongitudes(dstGeosys, dstX, n);
  int t = nterms;
  if (n < 3) {
    *order = 1;
    t = 3;
  } else {
    int o = *order;
    // An order outside 1 to 5 is derived from the term count, rounded up to the order that
    // contains it: 8 terms give order 3. A count below 4 or above 21 gives order 1.
    if (o < 1 || o > 5) {
      if (t < 4 || t > kMaxTerms)
        o = 1;
      else if (t < 7)
        o = 2;
      else if (t < 11)
        o = 3;
      else if (t < 16)
        o = 4;
      else
        o = 5;
    }
    if (o > OrderLimitForPoints(n)) o = OrderLimitForPoints(n);
    *order = o;
    // A positive term count is kept and only capped at 21; otherwise the limited order sets it.
    // Order 5 with no count and 12 points becomes order 3 with 10 terms.
    if (t < 1) t = kTermsOfOrder[o];
    if (t > kMaxTerms) t = kMaxTerms;
  }
  Fit(model, srcX, srcY, dstX, dstY, n, t, rmsX, rmsY);
}

void GCPRegression2WithErrors(GCPPolyModel* model, const char* srcGeosys, double* srcX, double* srcY,
                              const char* dstGeosys, double* dstX, double* dstY, int n, int* order, int nterms,
                              double* rmsX, double* rmsY, double* errX, double* errY) {
  // Must run first: it may unwrap longitudes inside srcX and dstX, and the differences below are
  // right only against those same values.
  GCPRegression2(model, srcGeosys, srcX, srcY, dstGeosys, dstX, dstY, n, order, nterms, rmsX, rmsY);
  for (int i = 0; i < n; ++i) {
    double x, y;
    GCPTransform(model, srcX[i], srcY[i], &x, &y);
    errX[i] = std::fabs(dstX[i] - x);
    errY[i] = std::fabs(dstY[i] - y);
  }
}

// Takes no coordinate system, so longitudes are used as they stand. An order below 1 counts as 1,
// and the term count always follows from the order.
void GCPRegression(GCPPolyModel* model, double* srcX, double* srcY, double* dstX, double* dstY, int n, int* order,
                   double* rmsX, double* rmsY) {
  if (!Begin(model, n, order, rmsX, rmsY)) return;
  int o = *order < 1 ? 1 : *order;
  if (o > OrderLimitForPoints(n)) o = OrderLimitForPoints(n);
  if (n < 3) o = 1;
  *order = o;
  Fit(model, srcX, srcY, dstX, dstY, n, kTermsOfOrder[o], rmsX, rmsY);
}

void GCPTransform(const GCPPolyModel* model, double x, double y, double* outX, double* outY) {
  // The count indexes kE and kF, so it has to lie between 1 and 21.
  if (model->nterms_x < 1 || model->nterms_x > kMaxTerms) IMPErrInt(11, IMP_ERROR, "PBX", model->nterms_x, -1);
  if (model->nterms_y < 1 || model->nterms_y > kMaxTerms) IMPErrInt(11, IMP_ERROR, "PBY", model->nterms_y, -1);
  double px[6], py[6];
  Powers(x, px);
  Powers(y, py);
  double sumX = 0.0, sumY = 0.0;
  for (int i = 0; i < model->nterms_x; ++i) sumX += model->coef_x[i] * px[kE[i]] * py[kF[i]];
  for (int i = 0; i < model->nterms_y; ++i) sumY += model->coef_y[i] * px[kE[i]] * py[kF[i]];
  *outX = sumX;
  *outY = sumY;
}

void GCPRootMeanSq(const GCPPolyModel* model, const double* srcX, const double* srcY, const double* dstX,
                   const double* dstY, int n, double* rmsX, double* rmsY) {
  if (n <= 0) return;
  double sumX = 0.0, sumY = 0.0;
  for (int i = 0; i < n; ++i) {
    double x, y;
    GCPTransform(model, srcX[i], srcY[i], &x, &y);
    sumX += (dstX[i] - x) * (dstX[i] - x);
    sumY += (dstY[i] - y) * (dstY[i] - y);
  }
  // Divides by the points left over after the coefficients, not by n: 10 points, 3 terms and a
  // squared sum of 28 give sqrt(28 / 7) = 2. With nothing left over the result is 0.
  const int freedom = n - (model->nterms_x > model->nterms_y ? model->nterms_x : model->nterms_y);
  *rmsX = freedom > 0 ? std::sqrt(sumX / freedom) : 0.0;
  *rmsY = freedom > 0 ? std::sqrt(sumY / freedom) : 0.0;
}

void GCPList(int remove, int* count, int* ids, double* a1, double* a2, double* a3, double* a4, double* a5, double* a6,
             int extra, double* a7, double* a8, double* a9) {
  // All arrays run parallel to ids and must move together. The last three are touched only when
  // extra is nonzero.
  double* arrays[9] = {a1, a2, a3, a4, a5, a6, a7, a8, a9};
  const int arrayCount = extra ? 9 : 6;
  int n = *count;
  // remove counts from 1; a value outside the list deletes nothing and the call only sorts.
  // Removing 2 from ids 3, 1, 2 leaves 3, 2, which the sort turns into 2, 3.
  if (remove >= 1 && remove <= n) {
    for (int i = remove; i < n; ++i) {
      ids[i - 1] = ids[i];
      for (int a = 0; a < arrayCount; ++a) arrays[a][i - 1] = arrays[a][i];
    }
    *count = --n;
  }
  for (int pass = 0; pass < n - 1; ++pass) {
    bool swapped = false;
    for (int i = n - 1; i > 0; --i) {
      // Equal ids are not exchanged, so they keep their order.
      if (ids[i] >= ids[i - 1]) continue;
      std::swap(ids[i], ids[i - 1]);
      for (int a = 0; a < arrayCount; ++a) std::swap(arrays[a][i], arrays[a][i - 1]);
      swapped = true;
    }
    // A pass without an exchange proves the list sorted, so a list already in order costs one
    // pass.
    if (!swapped) break;
  }
}
