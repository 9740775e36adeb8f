// Radial basis interpolation: normalising the points, the MQ and TPS
// systems solved by singular value decomposition with small singular values
// dropped, the residual report, and the row-by-row writing of the surface.
#include "base/geomodel/rbf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"

namespace {

// Interpolates a surface from scattered points with multiquadric (MQ) or thin plate (TPS)
// functions and writes it row by row. RBFInterpolation drives the callbacks held in RBFParams:
// prepare, create, interpolate for each pixel, destroy. The transforms normalise the points in
// place and keep minimum and scale with the coefficients, so they must run before the create
// functions, which build a linear system and solve it through svdcmp and svdbacksub. The
// interpolate functions read currentX and currentY and leave currentZ. Arrays count from 1, and
// solver failures end in SolverError, which does not return to its caller.
[[noreturn]] void SolverError(const char* text) {
  IMPError(517, IMP_ERROR, NLSLookup("@CheckInputData_EXP_:Please check the input data.\n%s"), text);
  impexrc(517, IMP_ERROR, 0);
}

// A 1-based square matrix of order n with its row pointers.
class RBFMatrix {
 public:
  // Each row pointer sits one element before its row, so that index 1 is the first column: for n =
  // 3, rows_[2] is data + 2 and rows_[2][1] is data[3]. Pass the object by reference, as a copy's
  // pointers would still lead into the old storage. The zero fill matters too, because the create
  // functions leave the corner block unset.
  explicit RBFMatrix(int n) : n_(n), data_(static_cast<size_t>(n) * n, 0.0), rows_(static_cast<size_t>(n) + 1) {
    for (int i = 1; i <= n; ++i) rows_[i] = data_.data() + static_cast<size_t>(i - 1) * n - 1;
  }
  double** rows() { return rows_.data(); }
  double& at(int i, int j) { return rows_[i][j]; }

 private:
  int n_;
  std::vector<double> data_;
  std::vector<double*> rows_;
};

// Takes the larger side out of the root so that squaring cannot overflow: 3 and 4 give 4 * sqrt(1
// + 0.5625) = 5. Two zeros return 0 without a division.
double Hypot(double a, double b) {
  const double x = std::fabs(a), y = std::fabs(b);
  if (x > y) return x * std::sqrt(1.0 + (y / x) * (y / x));
  return y == 0.0 ? 0.0 : y * std::sqrt(1.0 + (x / y) * (x / y));
}

double SignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Finds minimum and scale of the points and normalises them in place.
void Normalise(RBFParams* p, double* xMin, double* yMin, double* scale) {
  // Needs at least one point. A second run on the same points would record minimum 0 and scale 1
  // and lose the way back to the original coordinates.
  double x0 = p->x[1], x1 = p->x[1], y0 = p->y[1], y1 = p->y[1];
  for (int i = 1; i <= p->n; ++i) {
    x0 = std::min(x0, p->x[i]), x1 = std::max(x1, p->x[i]);
    y0 = std::min(y0, p->y[i]), y1 = std::max(y1, p->y[i]);
  }
  // One scale for both axes keeps the proportions of distances: x from 100 to 300 and y from 50 to
  // 150 give s = 200, and y then runs from 0 to 0.5. Coinciding points would give 0, hence the 1.
  double s = x1 - x0 > y1 - y0 ? x1 - x0 : y1 - y0;
  if (s == 0) s = 1;
  for (int i = 1; i <= p->n; ++i) {
    p->x[i] = (p->x[i] - x0) / s;
    p->y[i] = (p->y[i] - y0) / s;
  }
  *xMin = x0, *yMin = y0, *scale = s;
}

// Decomposes the system, drops singular values below 1e-6 of the largest
// and solves it: false when the decomposition was cancelled.
bool SolveSystem(RBFParams* p, RBFMatrix& a, int order, const std::vector<double>& rhs, std::vector<double>& x) {
  RBFMatrix v(order);
  std::vector<double> w(static_cast<size_t>(order) + 1, 0.0);
  // From here on a holds the left singular vectors, no longer the system.
  if (!svdcmp(a.rows(), order, order, w.data(), v.rows(), p->progress, p->progressData)) return false;
  double largest = 0;
  for (int i = 1; i <= order; ++i) largest = std::max(largest, std::fabs(w[i]));
  // Two points at the same place give equal rows and so a singular value near 0. Dividing by it
  // would blow up the weights; an exact 0 tells svdbacksub to leave that direction out.
  for (int i = 1; i <= order; ++i)
    if (std::fabs(w[i]) < 1e-6 * largest) w[i] = 0;
  x.assign(static_cast<size_t>(order) + 1, 0.0);
  svdbacksub(a.rows(), w.data(), v.rows(), order, order, rhs.data(), x.data());
  return true;
}

// The residual report of a fitted surface at its own points.
void ReportResiduals(RBFParams* p) {
  double sum = 0;
  const double savedX = p->currentX, savedY = p->currentY;
  for (int i = 1; i <= p->n; ++i) {
    // The points are normalised; the interpolate functions take them back.
    double xm = 0, ym = 0, s = 1;
    // The function pointer decides how coefficients is read. Anything but MQInterpolateAtPoint is
    // taken as TPS, so a further kind of surface needs its own branch.
    if (p->interpolate == MQInterpolateAtPoint) {
      const auto* c = static_cast<const MQCoeffs*>(p->coefficients);
      xm = c->xMinimum, ym = c->yMinimum, s = c->scale;
    } else {
      const auto* c = static_cast<const TPSCoeffs*>(p->coefficients);
      xm = c->xMinimum, ym = c->yMinimum, s = c->scale;
    }
    p->currentX = p->x[i] * s + xm;
    p->currentY = p->y[i] * s + ym;
    p->interpolate(p);
    const double z = p->z[i];
    // Relative error where z allows it: an estimate of 210 for z = 200 counts as 0.05. At z = 0
    // the plain difference is used.
    const double res = z != 0 ? (p->currentZ - z) / z : p->currentZ - z;
    Debug("Est = %g Z = %g Res = %g\n", p->currentZ, z, res);
    sum += res * res;
  }
  p->currentX = savedX, p->currentY = savedY;
  p->residual = p->n > 0 ? sum / p->n : 0;
  Debug("Sum of ResSq/N  = %g\n", p->residual);
}

// The limit at distance 0 is 0, but the logarithm there is not finite.
double ThinPlate(double d2) { return d2 == 0 ? 0.0 : d2 * std::log(d2); }

}  // namespace

int dvector(double** vector, int low, int high) {
  // Room from index 0 up, so that the indices from low are plain offsets
  // into one allocation (low is 0 or 1 for every caller).
  const size_t count = static_cast<size_t>(std::max(high, std::max(low, 0))) + 1;
  // Taken with calloc because the vectors are released with std::free, in the destroy functions
  // and in svdcmp.
  auto* v = static_cast<double*>(std::calloc(count, sizeof(double)));
  if (!v) SolverError("allocation failure in dvector()");
  *vector = v;
  return 1;
}

// Factors a into U * diag(w) * V transposed: a is overwritten with U, and v receives V itself.
// Householder reflections first make a bidiagonal, with the diagonal in w and the elements above
// it in rv1; the reflections are then accumulated into v and a, and QR sweeps remove rv1. The
// singular values come out non-negative but unsorted. A return of 0 means the progress function
// cancelled, and the outputs are then unfinished.
int svdcmp(double** a, int m, int n, double* w, double** v, RBFProgressFunc progress, void* data) {
  double* rv1 = nullptr;
  if (!dvector(&rv1, 1, n)) return 0;
  struct Work {
    double* p;
    ~Work() { std::free(p); }
  } work{rv1};
  // No progress function means carry on; a result of 0 from it cancels.
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  if (!tell(0.0, "Starting Singular Value Decomposition")) return 0;

  int l = 1;
  double g = 0, scale = 0, anorm = 0;
  double fraction = 0;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    // Stores the element left over from the previous row step. rv1[1] is therefore 0, which the
    // search for a split relies on.
    rv1[i] = scale * g;
    g = scale = 0;
    double s = 0;
    if (i <= m) {
      // Scaling the column first keeps the sum of squares from overflowing or underflowing. A
      // column of zeros needs no reflection.
      for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
      if (scale != 0) {
        for (int k = i; k <= m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        double f = a[i][i];
        // The sign opposite to f makes f - g an addition of magnitudes, so nothing cancels and h
        // is not 0.
        g = -SignOf(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j <= n; ++j) {
          s = 0;
          for (int k = i; k <= m; ++k) s += a[k][i] * a[k][j];
          f = s / h;
          for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
        }
        for (int k = i; k <= m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k <= n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -SignOf(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j <= m; ++j) {
          s = 0;
          for (int k = l; k <= n; ++k) s += a[j][k] * a[i][k];
          for (int k = l; k <= n; ++k) a[j][k] += s * rv1[k];
        }
        for (int k = l; k <= n; ++k) a[i][k] *= scale;
      }
    }
    // The yardstick for rounding: below, a value counts as 0 when adding it to anorm changes
    // nothing.
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    // The test of n / 10 avoids a remainder by 0 for n below 10.
    if (n / 10 != 0 && i % (n / 10) == 0) {
      fraction += 0.01;
      if (!tell(fraction, "Reduction to bidiagonal form          ")) return 0;
    }
  }
  if (!tell(0.1, "Reduction to bidiagonal form                    ")) return 0;

  fraction = 0.1;
  // Runs backwards because each step uses l and g from the step for i + 1. Dividing twice instead
  // of by the product avoids underflow.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (g != 0) {
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          double s = 0;
          for (int k = l; k <= n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0;
    }
    v[i][i] = 1;
    g = rv1[i];
    l = i;
    if (n / 15 != 0 && i % (n / 15) == 0) {
      fraction += 0.01;
      if (!tell(fraction, "Accumulation of right-hand transformations    ")) return 0;
    }
  }

  if (!tell(0.33, "Accumulation of left-hand transformations   ")) return 0;
  static const char* const kTurning[4] = {"Working |", "Working \\", "Working -", "Working /"};
  int turn = 0;
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; ++j) a[i][j] = 0;
    if (g != 0) {
      g = 1 / g;
      for (int j = l; j <= n; ++j) {
        double s = 0;
        for (int k = l; k <= m; ++k) s += a[k][i] * a[k][j];
        const double f = (s / a[i][i]) * g;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j <= m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0;
    }
    // Adds the identity part of the reflection, which also leaves a unit column where g was 0.
    ++a[i][i];
    if (!tell(0.33, kTurning[turn])) return 0;
    turn = (turn + 1) % 4;
  }
  if (!tell(0.5, "SVDCMP")) return 0;

  fraction = 0.5;
  for (int k = n; k >= 1; --k) {
    for (int its = 1; its <= 30; ++its) {
      bool flag = true;
      int nm = 0;
      // Looks upwards for a place where the matrix splits. A negligible rv1[l] splits it directly;
      // a negligible w[nm] first needs rv1[l] rotated away. As rv1[1] is 0, the loop stops before
      // w[0] is read.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (std::fabs(rv1[l]) + anorm == anorm) {
          flag = false;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      double c = 0, s = 1, f = 0, h = 0, x = 0, y = 0, z = 0;
      if (flag) {
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          h = Hypot(f, g);
          w[i] = h;
          h = 1 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; j <= m; ++j) {
            y = a[j][nm];
            z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      z = w[k];
      // The block has shrunk to one element, so w[k] is final. Flipping its sign together with the
      // column of v leaves the product unchanged.
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == 30) SolverError("no convergence in 30 svdcmp iterations");
      x = w[l];
      nm = k - 1;
      y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      // The shift comes from the lowest 2 x 2 block and speeds up convergence. The loop after it
      // moves the unwanted element down with rotations, applied to v and a as well so that the
      // product stays the same.
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
      g = Hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + SignOf(g, f))) - h)) / x;
      c = s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 1; jj <= n; ++jj) {
          x = v[jj][j];
          z = v[jj][i];
          v[jj][j] = x * c + z * s;
          v[jj][i] = z * c - x * s;
        }
        z = Hypot(f, h);
        w[j] = z;
        // With z = 0 any rotation will do, so c and s keep their values.
        if (z != 0) {
          z = 1 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; jj <= m; ++jj) {
          y = a[jj][j];
          z = a[jj][i];
          a[jj][j] = y * c + z * s;
          a[jj][i] = z * c - y * s;
        }
      }
      rv1[l] = 0;
      rv1[k] = f;
      w[k] = x;
    }
    if (n / 25 != 0 && k % (n / 25) == 0) {
      fraction += 0.01;
      if (!tell(fraction, "Diagonalization of the bidiagonal form        ")) return 0;
    }
  }
  // Even this last report can cancel, and SolveSystem then fails although the work is done.
  return tell(1.0, "Exiting Singular Value Decomposition      ") ? 1 : 0;
}

// Computes x = V * diag(1 / w) * U transposed * b. Skipping each w of exactly 0 picks the solution
// of smallest norm, so small values must be zeroed beforehand.
void svdbacksub(double** u, const double* w, double** v, int m, int n, const double* b, double* x) {
  std::vector<double> tmp(static_cast<size_t>(n) + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    if (w[j] == 0) continue;
    double s = 0;
    for (int i = 1; i <= m; ++i) s += u[i][j] * b[i];
    tmp[j] = s / w[j];
  }
  for (int j = 1; j <= n; ++j) {
    double s = 0;
    for (int jj = 1; jj <= n; ++jj) s += v[j][jj] * tmp[jj];
    x[j] = s;
  }
}

int MQTransformXYZ(RBFParams* p) {
  auto* c = static_cast<MQCoeffs*>(p->coefficients);
  Normalise(p, &c->xMinimum, &c->yMinimum, &c->scale);
  // The smoothing length shrinks as points get denser, in normalised units: 0.4 / 5 = 0.08 for 5
  // points, 0.4 * ln(100) / 100 = about 0.0184 for 100. c2 holds the square, as it is added to
  // squared distances.
  const double f = p->n < 10 ? 0.4 / p->n : 0.4 * std::log(static_cast<double>(p->n)) / p->n;
  c->c2 = (c->Flatness * f) * (c->Flatness * f);
  return 1;
}

int TPSTransformXYZ(RBFParams* p) {
  auto* c = static_cast<TPSCoeffs*>(p->coefficients);
  Normalise(p, &c->xMinimum, &c->yMinimum, &c->scale);
  return 1;
}

int MQCreateCoeffs(RBFParams* p) {
  auto* c = static_cast<MQCoeffs*>(p->coefficients);
  const int n = p->n, order = n + 1;
  RBFMatrix a(order);
  std::vector<double> rhs(static_cast<size_t>(order) + 1, 0.0), x;
  // The border of ones with rhs[1] = 0 makes the weights add up to 0, so the logged sum shows how
  // well the system was solved. The column of ones carries the constant a0.
  for (int j = 2; j <= order; ++j) a.at(1, j) = a.at(j, 1) = 1;
  for (int i = 1; i <= n; ++i) {
    rhs[i + 1] = p->z[i];
    for (int j = 1; j <= n; ++j) {
      const double dx = p->x[i] - p->x[j], dy = p->y[i] - p->y[j];
      a.at(i + 1, j + 1) = std::sqrt(dx * dx + dy * dy + c->c2);
    }
  }
  if (!SolveSystem(p, a, order, rhs, x)) return 0;
  c->a0 = x[1];
  // Overwrites the pointer without freeing it, so destroy must run between two creates.
  dvector(&c->weights, 1, n);
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += c->weights[i] = x[i + 1];
  Debug("Coeff Sum = %g\n", sum);
  for (int i = 1; i <= n; ++i) Debug("i=%d Coeff = %g\n", i, c->weights[i]);
  ReportResiduals(p);
  return 1;
}

int TPSCreateCoeffs(RBFParams* p) {
  auto* c = static_cast<TPSCoeffs*>(p->coefficients);
  const int n = p->n, order = n + 3;
  int known = 0;
  int64_t memory = IMPGetMemory(&known);
  // Assumes 256 MiB when the amount is unknown, which admits up to 3660 points: 3663 * 3663 * 8
  // bytes is just under 40 percent. SolveSystem allocates a second matrix of this size.
  if (!known || memory <= 0) memory = 268435456;
  const int64_t need = static_cast<int64_t>(order) * order * 8;
  if (need < 0 || static_cast<double>(need) > 0.4 * static_cast<double>(memory))
    IMPError(-1, IMP_FATAL, "%s",
             NLSLookup("@TooManyDataPointsForInterpolation:Too many terms (data points) for interpolation"));
  RBFMatrix a(order);
  std::vector<double> rhs(static_cast<size_t>(order) + 1, 0.0), x;
  // The first three rows demand that the weights, and the weights times x and times y, add up to
  // 0, which leaves the plane to a0, ax and ay. The 3 x 3 corner stays 0.
  for (int i = 1; i <= n; ++i) {
    const int r = i + 3;
    a.at(r, 1) = a.at(1, r) = 1;
    a.at(r, 2) = a.at(2, r) = p->x[i];
    a.at(r, 3) = a.at(3, r) = p->y[i];
    rhs[r] = p->z[i];
    for (int j = 1; j <= n; ++j) {
      const double dx = p->x[i] - p->x[j], dy = p->y[i] - p->y[j];
      a.at(r, j + 3) = ThinPlate(dx * dx + dy * dy);
    }
  }
  if (!SolveSystem(p, a, order, rhs, x)) return 0;
  c->a0 = x[1], c->ax = x[2], c->ay = x[3];
  dvector(&c->weights, 1, n);
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    sum += x[i + 3];
    // Stored doubled, and TPSInterpolateAtPoint halves them again; change both or neither.
    c->weights[i] = 2 * x[i + 3];
  }
  Debug("Coeff Sum = %g\n", sum);
  Debug("Coeff A0 = %g\nCoeff A1 = %g\nCoeff A1 = %g\n", c->a0, c->ax, c->ay);
  for (int i = 1; i <= n; ++i) Debug("i=%d Coeff  = %g\n", i, c->weights[i]);
  ReportResiduals(p);
  return 1;
}

int MQInterpolateAtPoint(RBFParams* p) {
  const auto* c = static_cast<const MQCoeffs*>(p->coefficients);
  // The position arrives in original units, while p->x and p->y are already normalised.
  const double x = (p->currentX - c->xMinimum) / c->scale, y = (p->currentY - c->yMinimum) / c->scale;
  double z = c->a0;
  for (int i = 1; i <= p->n; ++i) {
    const double dx = p->x[i] - x, dy = p->y[i] - y;
    z += c->weights[i] * std::sqrt(dx * dx + dy * dy + c->c2);
  }
  p->currentZ = z;
  return 1;
}

int TPSInterpolateAtPoint(RBFParams* p) {
  const auto* c = static_cast<const TPSCoeffs*>(p->coefficients);
  const double x = (p->currentX - c->xMinimum) / c->scale, y = (p->currentY - c->yMinimum) / c->scale;
  double z = c->a0 + c->ax * x + c->ay * y;
  for (int i = 1; i <= p->n; ++i) {
    const double dx = p->x[i] - x, dy = p->y[i] - y;
    z += c->weights[i] * ThinPlate(dx * dx + dy * dy) / 2;
  }
  p->currentZ = z;
  return 1;
}

int MQDestroyCoeffs(RBFParams* p) {
  auto* c = static_cast<MQCoeffs*>(p->coefficients);
  if (c && c->weights) std::free(c->weights);
  // RBFInterpolation can call destroy twice; the null makes the second call free nothing. The
  // coefficient structure itself is not freed.
  if (c) c->weights = nullptr;
  return 1;
}

int TPSDestroyCoeffs(RBFParams* p) {
  auto* c = static_cast<TPSCoeffs*>(p->coefficients);
  if (c && c->weights) std::free(c->weights);
  if (c) c->weights = nullptr;
  return 1;
}

// Returns 1 only after the last row is written; a cancel or an error gives 0. The weights pointer
// must be null or valid on entry, since destroy also runs when create stops before allocating.
int RBFInterpolation(RBFParams* p) {
  int result = 0;
  const int trapped = IMPTrap([&] {
    if (p->prepare) p->prepare(p);
    if (!p->create(p)) {
      p->destroy(p);
      return;
    }
    auto tell = [&](double fraction, const char* text) {
      return !p->progress || p->progress(fraction, text, p->progressData) != 0;
    };
    tell(-1.0, nullptr);
    const int x0 = p->window[0], y0 = p->window[1], width = p->window[2], height = p->window[3];
    std::vector<float> row(static_cast<size_t>(std::max(width, 0)));
    const int channel = p->outputChannel;
    for (int r = 0; r < height; ++r) {
      // Window offsets count in whole output pixels: with firstX = 1000, pixelWidth = 30 and x0 =
      // 10, column 2 lies at 12 * 30 + 1000 = 1360.
      const double y = (y0 + r) * p->pixelHeight + p->firstY;
      for (int c = 0; c < width; ++c) {
        p->currentX = (x0 + c) * p->pixelWidth + p->firstX;
        p->currentY = y;
        p->interpolate(p);
        row[c] = static_cast<float>(p->currentZ);
      }
      // Asked before the row is written, so a cancel drops this row while earlier ones stay in the
      // output.
      if (!tell(static_cast<double>(r) / height, "RBFInterpolation ")) {
        p->destroy(p);
        return;
      }
      GDBRealChanIO(p->outputFile, 1, x0, y0 + r, width, 1, row.data(), width, 1, 1, &channel);
    }
    tell(1.0, nullptr);
    p->destroy(p);
    result = 1;
  });
  // Covers an error that left the body before its own destroy.
  if (!trapped && p->coefficients) p->destroy(p);
  return trapped ? result : 0;
}
