// The spline's fit (one shift for a single point, the first-order polynomial below four points, else the bordered
// system of the scaled points solved by the QR solver), its evaluation and its mean and RMS errors.
#include "base/proj/tpsmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/lsqsolve.h"

namespace {

// Fits a plane-to-plane spline and evaluates it as an affine part plus weighted terms d2 ln d2,
// taken as 0 at zero distance. TPSCalculate chooses the method by the number of points, and from
// four on FitSpline solves in scaled coordinates. It then rewrites the solution for unscaled ones,
// so TPSTransform works directly on the caller's values. TPSRMSError runs the fitted model over a
// set of points and sums up the differences.
inline double Radial(double d2) { return d2 > 0.0 ? d2 * std::log(d2) : 0.0; }

// Leaves the identity transformation, x = x and y = y, which is also the result for n <= 0. A
// radialCount of 0 makes TPSTransform skip the radial terms.
void Reset(TPSModel* m, int n) {
  std::memset(m, 0, sizeof *m);
  m->radialCount = n >= 4 ? n : 0;
  m->a[1] = 1.0;
  m->b[2] = 1.0;
}

struct Range {
  double lo, hi;
};

// Needs n >= 1, since both iterators are dereferenced.
Range RangeOf(const double* v, int n) {
  auto mm = std::minmax_element(v, v + n);
  return {*mm.first, *mm.second};
}

void FitSpline(TPSModel* m, int n, const double* x1, const double* y1, const double* x2, const double* y2, Range rx1,
               Range ry1, Range rx2, Range ry2) {
  const double wx = rx1.hi - rx1.lo, wy = ry1.hi - ry1.lo;
  // One scale serves both axes, so that distances keep their proportions. A field of 1000 by 500
  // gives s = 1000, with u up to 1 and v up to 0.5.
  double s = wx > wy ? wx : wy;
  if (s <= 0.0) s = 1.0;
  double sx = std::max(std::fabs(rx2.lo), std::fabs(rx2.hi));
  double sy = std::max(std::fabs(ry2.lo), std::fabs(ry2.hi));
  if (sx <= 0.0) sx = 1.0;
  if (sy <= 0.0) sy = 1.0;

  std::vector<double> u(n), v(n);
  for (int j = 0; j < n; ++j) {
    u[j] = (x1[j] - rx1.lo) / s;
    v[j] = (y1[j] - ry1.lo) / s;
  }
  // Unknowns 0 to 2 are the affine part and the rest the weights. Rows 0 to 2 require the weights,
  // and their products with u and with v, to sum to zero; row 3 + j requires the spline to meet
  // point j.
  const int order = n + 3;
  const size_t cells = static_cast<size_t>(order) * order;
  std::vector<double> x(cells, 0.0);
  // Column by column, the layout that the LINPACK-style solver expects.
  auto at = [&](int r, int c) -> double& { return x[static_cast<size_t>(c) * order + r]; };
  double largest = 1.0;
  for (int j = 0; j < n; ++j) {
    at(0, 3 + j) = at(3 + j, 0) = 1.0;
    at(1, 3 + j) = at(3 + j, 1) = u[j];
    at(2, 3 + j) = at(3 + j, 2) = v[j];
    for (int i = 0; i < j; ++i) {
      const double du = u[i] - u[j], dv = v[i] - v[j];
      const double r = Radial(du * du + dv * dv);
      at(3 + i, 3 + j) = at(3 + j, 3 + i) = r;
      largest = std::max(largest, std::fabs(r));
    }
  }
  std::vector<double> rhsX(order, 0.0), rhsY(order, 0.0), solX(order), solY(order), rsd(order), qraux(order),
      work(order);
  std::vector<int> jpvt(order);
  for (int j = 0; j < n; ++j) {
    rhsX[3 + j] = x2[j] / sx;
    rhsY[3 + j] = y2[j] / sy;
  }
  int rank = 0, status = 0;
  const double tol = 1e-12 / largest;
  dqrlsc(x.data(), order, order, tol, &rank, rhsX.data(), solX.data(), rsd.data(), jpvt.data(), qraux.data(),
         work.data(), -1, &status);
  if (rank == 0)
    IMPError(100, IMP_ERROR, "%s", NLSLookup("@MatrixSingular:Matrix is singular. Please check your GCPs."));
  // Solves for y with the factors that the first call left in x, jpvt and qraux, so these must not
  // change between the calls.
  dqrlsc(x.data(), order, order, tol, &rank, rhsY.data(), solY.data(), rsd.data(), jpvt.data(), qraux.data(),
         work.data(), 2, &status);

  // Undoes the scaling. With D2 = s * s * d2, the scaled term d2 ln d2 equals (D2 ln D2) / (s * s)
  // - L * d2, where L = 2 ln s. Because of the three zero sums, the weighted d2 add up to the same
  // number at every place, sumX or sumY, so this part goes into the constants a[0] and b[0].
  double sumX = 0.0, sumY = 0.0;
  for (int j = 0; j < n; ++j) {
    const double r2 = u[j] * u[j] + v[j] * v[j];
    sumX += solX[3 + j] * r2;
    sumY += solY[3 + j] * r2;
  }
  const double L = 2.0 * std::log(s);
  m->a[0] = sx * (solX[0] - (solX[1] * rx1.lo + solX[2] * ry1.lo) / s - L * sumX);
  m->b[0] = sy * (solY[0] - (solY[1] * rx1.lo + solY[2] * ry1.lo) / s - L * sumY);
  m->a[1] = sx * solX[1] / s;
  m->a[2] = sx * solX[2] / s;
  m->b[1] = sy * solY[1] / s;
  m->b[2] = sy * solY[2] / s;
  for (int j = 0; j < n; ++j) {
    // The factor 1 / (s * s) comes from the same conversion; sx and sy restore the size of the
    // target coordinates.
    m->weightX[j] = sx * solX[3 + j] / (s * s);
    m->weightY[j] = sy * solY[3 + j] / (s * s);
  }
}

}  // namespace

void TPSCalculate(TPSModel* model, int n, const double* x1, const double* y1, const double* x2, const double* y2) {
  // The record holds at most kTPSMaxPoints; more would write past it.
  if (n > kTPSMaxPoints) IMPErrInt(11, IMP_ERROR, "n", n, -1);
  Reset(model, n);
  if (n <= 0) return;
  // Must precede the test for equal coordinates, which a single point would always fail.
  if (n == 1) {
    model->a[0] = x2[0] - x1[0];
    model->b[0] = y2[0] - y1[0];
    return;
  }
  std::memcpy(model->controlX, x1, sizeof(double) * n);
  std::memcpy(model->controlY, y1, sizeof(double) * n);
  const Range rx1 = RangeOf(x1, n), ry1 = RangeOf(y1, n), rx2 = RangeOf(x2, n), ry2 = RangeOf(y2, n);
  if ((rx1.lo == rx1.hi && ry1.lo == ry1.hi) || (rx2.lo == rx2.hi && ry2.lo == ry2.hi))
    IMPError(100, IMP_ERROR, "%s",
             NLSLookup("@AllGCPCoordinatesEqual:All GCP coordinates are equal. Please check your GCPs."));
  if (n < 4) {
    // The first-order fit may unwrap nothing here ("PIXEL" to "METRE"), but
    // it takes writable arrays.
    double sx[3], sy[3], tx[3], ty[3];
    std::memcpy(sx, x1, sizeof(double) * n);
    std::memcpy(sy, y1, sizeof(double) * n);
    std::memcpy(tx, x2, sizeof(double) * n);
    std::memcpy(ty, y2, sizeof(double) * n);
    GCPPolyModel poly;
    std::memset(&poly, 0, sizeof poly);
    int order = 1;
    double rmsX, rmsY;
    GCPRegression2(&poly, "PIXEL", sx, sy, "METRE", tx, ty, n, &order, 0, &rmsX, &rmsY);
    // Reset left radialCount at 0, so these three coefficients for each axis are the whole model.
    for (int i = 0; i < 3; ++i) {
      model->a[i] = poly.coef_x[i];
      model->b[i] = poly.coef_y[i];
    }
    return;
  }
  FitSpline(model, n, x1, y1, x2, y2, rx1, ry1, rx2, ry2);
}

void TPSTransform(const TPSModel* model, double x, double y, double* outX, double* outY) {
  double ox = model->a[0] + model->a[1] * x + model->a[2] * y;
  double oy = model->b[0] + model->b[1] * x + model->b[2] * y;
  for (int j = 0; j < model->radialCount; ++j) {
    const double dx = x - model->controlX[j], dy = y - model->controlY[j];
    const double d2 = dx * dx + dy * dy;
    // At a control point its own term is 0; computing it would multiply 0 by minus infinity and
    // give NaN.
    if (d2 > 0.0) {
      const double r = d2 * std::log(d2);
      ox += r * model->weightX[j];
      oy += r * model->weightY[j];
    }
  }
  *outX = ox;
  *outY = oy;
}

// The RMS is taken about zero, not about the mean: differences of 1 and 3 give a mean of 2 and an
// RMS of sqrt(5), about 2.24. Without points all four results are 0.
void TPSRMSError(const TPSModel* model, int n, const double* x1, const double* y1, const double* x2, const double* y2,
                 double* meanX, double* meanY, double* rmsX, double* rmsY) {
  *meanX = *meanY = *rmsX = *rmsY = 0.0;
  if (n < 1) return;
  double sx = 0, sy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < n; ++i) {
    double ox, oy;
    TPSTransform(model, x1[i], y1[i], &ox, &oy);
    const double dx = ox - x2[i], dy = oy - y2[i];
    sx += dx;
    sy += dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  *meanX = sx / n;
  *meanY = sy / n;
  *rmsX = std::sqrt(sxx / n);
  *rmsY = std::sqrt(syy / n);
}
