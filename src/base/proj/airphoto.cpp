// The camera-model formulas over the model's parameter array: the way back to the image undoes the curvature and
// lens corrections by Newton and fixed-point steps, stereo heights are found by iteration, the fit by Cholesky.
#include "base/proj/airphoto.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Carries points from image to photo to ground and back, intersects the rays of two photos, and
// fits radial distortion coefficients. These indices address the parameter array that the model
// functions read; the model itself is never changed here. APImg2Photo applies principal point,
// lens and curvature corrections in that order, and APGeo2Img must undo them in reverse. APDetGeo
// combines the same forward steps for two models, while DistCoeff works on a table alone and needs
// no model.
enum {
  kF = 0,
  kX0 = 1,
  kY0 = 2,
  kZ0 = 3,
  kM = 4,
  kGx = 13,
  kGy = 17,
  kU = 21,
  kW = 25,
  kPx = 29,
  kPy = 30,
  kK = 31,
  kP = 39,
  kR = 43
};
enum { kSwitchPrincipal = 0, kSwitchRadial = 1, kSwitchDecenter = 2, kSwitchCurvature = 3 };

// The rotation is stored row by row, so row 2, column 1 is params[4 + 7].
inline double M(const AirPhotoModel* m, int row, int col) { return m->params[kM + 3 * row + col]; }

// Radial and decentering shifts of a photo point.
void Distortion(const AirPhotoModel* m, double x, double y, double* dx, double* dy) {
  *dx = *dy = 0.0;
  const double* p = m->params;
  const double rho2 = x * x + y * y, rho = std::sqrt(rho2);
  if (m->switches[kSwitchRadial]) {
    double K = 0.0, power = 1.0;
    for (int i = 1; i <= 7; ++i) {
      // k1 to k7 weigh rho^0 to rho^6, and the later product with x and y supplies the missing
      // power of rho. k0 stands outside that product: it shifts both coordinates equally, even at
      // the centre.
      K += p[kK + i] * power;
      power *= rho;
    }
    *dx += x * K + p[kK];
    *dy += y * K + p[kK];
  }
  if (m->switches[kSwitchDecenter]) {
    // Common factor of both decentering shifts: with p3 and p4 at 0 it is 1, leaving the plain p1
    // and p2 terms.
    const double s = 1.0 + p[kP + 2] * rho2 + p[kP + 3] * rho2 * rho2;
    *dx += ((rho2 + 2 * x * x) * p[kP] + 2 * x * y * p[kP + 1]) * s;
    *dy += ((rho2 + 2 * y * y) * p[kP + 1] + 2 * x * y * p[kP]) * s;
  }
}

// Ground direction per unit of elevation of the ray through a photo point.
void RayRatios(const AirPhotoModel* m, double x, double y, double* kx, double* ky) {
  const double f = m->params[kF];
  // The photo vector (x, y, -f) is turned to the ground by the transposed rotation, hence the sums
  // down the columns. d is its vertical part, which must not be 0: a horizontal ray reaches no
  // other elevation.
  const double d = M(m, 0, 2) * x + M(m, 1, 2) * y - M(m, 2, 2) * f;
  *kx = (M(m, 0, 0) * x + M(m, 1, 0) * y - M(m, 2, 0) * f) / d;
  *ky = (M(m, 0, 1) * x + M(m, 1, 1) * y - M(m, 2, 1) * f) / d;
}

void Fail(const char* text) { IMPError(11, IMP_ERROR, "%s", NLSLookup(text)); }

}  // namespace

void APImg2Photo(const AirPhotoModel* m, double pixel, double line, double* x, double* y) {
  const double* p = m->params;
  double px = p[kGx] + p[kGx + 1] * pixel + p[kGx + 2] * line + p[kGx + 3] * pixel * line;
  double py = p[kGy] + p[kGy + 1] * pixel + p[kGy + 2] * line + p[kGy + 3] * pixel * line;
  // The lens terms are measured from the principal point, so the shift has to come before
  // Distortion.
  if (m->switches[kSwitchPrincipal]) {
    px -= p[kPx];
    py -= p[kPy];
  }
  double dx, dy;
  Distortion(m, px, py, &dx, &dy);
  px += dx;
  py += dy;
  if (m->switches[kSwitchCurvature]) {
    // On the principal axis the correction vanishes; the ratio would be 0/0.
    const double rho = std::sqrt(px * px + py * py);
    if (rho > 0.0) {
      // Both coordinates get the same factor, so the point moves along its own radius. With Z0 /
      // (2R) = 0.01 and rho = 2, scaled is 2.08 and the factor 1.04.
      const double scaled = rho + p[kZ0] * rho * rho * rho / (2.0 * p[kR]);
      px *= scaled / rho;
      py *= scaled / rho;
    }
  }
  *x = px;
  *y = py;
}

void APPhoto2Geo(const AirPhotoModel* m, double x, double y, double Z, double* X, double* Y) {
  double kx, ky;
  RayRatios(m, x, y, &kx, &ky);
  *X = (Z - m->params[kZ0]) * kx + m->params[kX0];
  *Y = (Z - m->params[kZ0]) * ky + m->params[kY0];
}

void APImg2Geo(const AirPhotoModel* m, double pixel, double line, double Z, double* X, double* Y) {
  double x, y;
  APImg2Photo(m, pixel, line, &x, &y);
  APPhoto2Geo(m, x, y, Z, X, Y);
}

void APGeo2Img(const AirPhotoModel* m, double X, double Y, double Z, double* pixel, double* line) {
  const double* p = m->params;
  const double dX = X - p[kX0], dY = Y - p[kY0], dZ = Z - p[kZ0];
  // Depth of the ground point along the camera axis, and the divisor of both photo coordinates; a
  // point level with the perspective centre in that direction has no image.
  const double q = M(m, 2, 0) * dX + M(m, 2, 1) * dY + M(m, 2, 2) * dZ;
  double x = -p[kF] * (M(m, 0, 0) * dX + M(m, 0, 1) * dY + M(m, 0, 2) * dZ) / q;
  double y = -p[kF] * (M(m, 1, 0) * dX + M(m, 1, 1) * dY + M(m, 1, 2) * dZ) / q;

  if (m->switches[kSwitchCurvature]) {
    const double t = std::sqrt(x * x + y * y);
    if (t > 0.0) {
      const double c = p[kZ0] / (2.0 * p[kR]);
      double u = t;
      for (int i = 0; i < 50; ++i) {
        // Newton's step for u + c u^3 = t, the forward correction solved for the uncorrected
        // radius. With c = 0.01 and t = 2.08, the first step is about 0.0797 and u becomes 2.0004,
        // close to the root 2. If 50 steps do not settle, x and y keep the curvature.
        const double step = (u + c * u * u * u - t) / (1.0 + 3.0 * c * u * u);
        u -= step;
        if (std::fabs(step) < 0.00001) {
          x *= u / t;
          y *= u / t;
          break;
        }
      }
    }
  }
  double a = x, b = y;
  if (m->switches[kSwitchRadial] || m->switches[kSwitchDecenter]) {
    bool settled = false;
    for (int i = 0; i < 50 && !settled; ++i) {
      double dx, dy;
      Distortion(m, a, b, &dx, &dy);
      // The residual of a + dx(a, b) = x. Subtracting it sets a to x - dx, a fixed-point step that
      // converges while the distortion changes slowly from point to point.
      const double rx = a + dx - x, ry = b + dy - y;
      if (std::fabs(rx) < 0.00001 && std::fabs(ry) < 0.00001) {
        settled = true;
      } else {
        a -= rx;
        b -= ry;
      }
    }
    // A wandering iteration could end anywhere, so the point without lens correction is used
    // instead.
    if (!settled) {
      a = x;
      b = y;
    }
  }
  if (m->switches[kSwitchPrincipal]) {
    a += p[kPx];
    b += p[kPy];
  }
  *pixel = p[kU] + p[kU + 1] * a + p[kU + 2] * b + p[kU + 3] * a * b;
  *line = p[kW] + p[kW + 1] * a + p[kW + 2] * b + p[kW + 3] * a * b;
}

int APDetGeo(const AirPhotoModel* const* pair, double pixel1, double line1, double pixel2, double line2, double* X,
             double* Y, double* Z) {
  const AirPhotoModel* m1 = pair[0];
  const AirPhotoModel* m2 = pair[1];
  double x1, y1, x2, y2, kx1, ky1, kx2, ky2;
  APImg2Photo(m1, pixel1, line1, &x1, &y1);
  APImg2Photo(m2, pixel2, line2, &x2, &y2);
  RayRatios(m1, x1, y1, &kx1, &ky1);
  RayRatios(m2, x2, y2, &kx2, &ky2);
  // Change of the gap between the two rays per unit of elevation; its square is the divisor of the
  // least-squares step below.
  const double ex = kx1 - kx2, ey = ky1 - ky2;
  const double denominator = ex * ex + ey * ey;
  // Parallel rays never meet.
  if (denominator == 0.0) return 0;
  double z = 0.0;
  for (int i = 0; i < 11; ++i) {
    double gx1, gy1, gx2, gy2;
    APPhoto2Geo(m1, x1, y1, z, &gx1, &gy1);
    APPhoto2Geo(m2, x2, y2, z, &gx2, &gy2);
    // The elevation change that brings the two ground points closest together. The gap is linear
    // in z, so the first step already lands there: with ex = 1, ey = 0 and a gap of 100 at z = 0,
    // dz is 100 and then 0, which ends the loop. The rays need not truly meet; X and Y are taken
    // from the first photo's ray.
    const double dz = (ex * (gx2 - gx1) + ey * (gy2 - gy1)) / denominator;
    z += dz;
    if (std::fabs(dz) <= 0.5) {
      *X = gx1;
      *Y = gy1;
      *Z = z;
      return 1;
    }
  }
  // Reached when the correction stays above 0.5 or is not a number; X, Y and Z are then untouched.
  return 0;
}

void DistCoeff(double* radius, const double* distortion, int count, const char* radUnit, double focal,
               double* coefficients, int order) {
  // Just the spellings "DEG" and "deg" at the start count; any other unit, or null, leaves the
  // radii as lengths.
  if (radUnit && (std::strncmp(radUnit, "DEG", 3) == 0 || std::strncmp(radUnit, "deg", 3) == 0)) {
    if (focal == 0.0) {
      std::printf("Error! focal length much be specified\n");
      std::printf("       when RADUNIT is in DEG unit\n");
      IMPErrChar(11, IMP_ERROR, "RADUNIT", radUnit);
    }
    for (int i = 0; i < count; ++i) radius[i] = focal * std::tan(radius[i] * M_PI / 180.0);
  }
  // Eight unknowns need at least eight pairs; with fewer, the fit falls back to the four odd
  // powers.
  const bool full = order == 8 && count > 7;
  const int terms = full ? 8 : 4;
  double a[8][8] = {}, rhs[8] = {};
  for (int i = 0; i < count; ++i) {
    double powers[15];
    powers[0] = 1.0;
    for (int k = 1; k < 15; ++k) powers[k] = powers[k - 1] * radius[i];
    // The table's distortions are scaled by 0.001, and the coefficients reproduce the scaled
    // values.
    const double d = 0.001 * distortion[i];
    for (int j = 0; j < terms; ++j) {
      // Normal equations: entry (j, k) sums the radius to the power pj + pk. For odd powers that
      // is (2j + 1) + (2k + 1), and both layouts reach at most 14, the last element of powers.
      const int pj = full ? j : 2 * j + 1;
      for (int k = 0; k < terms; ++k) a[j][k] += powers[full ? j + k : 2 * j + 2 * k + 2];
      rhs[j] += powers[pj] * d;
    }
  }
  // Cholesky: a pivot that is not positive means the table does not pin
  // the coefficients down (too few distinct radii); any number given back
  // would be made up.
  double l[8][8] = {};
  for (int j = 0; j < terms; ++j) {
    double diag = a[j][j];
    for (int k = 0; k < j; ++k) diag -= l[j][k] * l[j][k];
    // Written as a negation so that a pivot that is not a number is caught too.
    if (!(diag > 0.0))
      Fail("@DistCoeffSingular:The calibration table does not determine the distortion coefficients.\n");
    l[j][j] = std::sqrt(diag);
    for (int i = j + 1; i < terms; ++i) {
      double v = a[i][j];
      for (int k = 0; k < j; ++k) v -= l[i][k] * l[j][k];
      l[i][j] = v / l[j][j];
    }
  }
  // Two triangular solves: first l z = rhs downwards, then the transposed l with c upwards, which
  // is why the indices of l swap.
  double z[8], c[8];
  for (int i = 0; i < terms; ++i) {
    double v = rhs[i];
    for (int k = 0; k < i; ++k) v -= l[i][k] * z[k];
    z[i] = v / l[i][i];
  }
  for (int i = terms - 1; i >= 0; --i) {
    double v = z[i];
    for (int k = i + 1; k < terms; ++k) v -= l[k][i] * c[k];
    c[i] = v / l[i][i];
  }
  if (full) {
    for (int i = 0; i < 8; ++i) coefficients[i] = c[i];
  } else if (order == 8) {
    // Order 8 with too few pairs still fills eight places: the odd coefficients keep their
    // positions and the even ones are 0. Any other order packs the four values together, so the
    // caller's array needs four places.
    for (int i = 0; i < 4; ++i) {
      coefficients[2 * i] = 0.0;
      coefficients[2 * i + 1] = c[i];
    }
  } else {
    for (int i = 0; i < 4; ++i) coefficients[i] = c[i];
  }
}
