// The satellite model's conversions: the Toutin equations in both
// directions with the SPOT attitude pairs, the SPOT level-1B polynomials,
// and the transform, residuals and stereo intersection built on them.
#include "base/geomodel/srit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/sensor/ephemeris.h"
#include "base/proj/projinfo.h"

namespace {

// The smallest size of p[18] that counts as a tilt. toutin_1, toutin and SRITDetGeo compare
// against this one constant, so they switch the term off at the same value.
const double kTiltOff = 1e-7;

bool IsSpot(int code) { return code == 0 || code == 1; }
// Codes 23 and 24 are what SensorOf in sritadjust.cpp gives TM and ETM. For them the elevation
// goes in as it is, without the drop by the squared across distance over p[0].
bool NoCurvature(int code) { return code == 23 || code == 24; }

// The attitude pair (change in attitude, change in earth-satellite
// distance) of image line k from 1; zeros outside the records or without
// attitude data, and for other sensors than SPOT.
void AttitudePair(const SRITInfo* m, int k, double* d1, double* d2) {
  *d1 = *d2 = 0.0;
  if (!IsSpot(m->SensorCode) || !m->Orbit || m->Orbit->Type != GDB_ORBIT_ATTITUDE || !m->Orbit->OrbitLine) return;
  const AttSeg* a = m->Orbit->OrbitLine->AttitudeSeg;
  if (!a || !a->Line || k < 1 || k > a->NumberData) return;
  *d1 = a->Line[k - 1].ChangeInAttitude;
  *d2 = a->Line[k - 1].ChangeEarthSatelliteDist;
}

// The count also selects the form of the polynomials: 0 or less leaves positions alone, 20 takes
// the short form, and another positive count takes the form with the SPOT1_C offsets.
int LevelOneB(const SRITInfo* m) { return m->Orbit ? m->Orbit->SPOT1Count : 0; }

// The ephemeris's coefficients K0..K38 as one sequence.
double K(const GDBSatEphemeris* e, int i) { return i < 20 ? e->SPOT1_A[i] : e->SPOT1_B[i - 20]; }

// Evaluates the polynomial by Horner's scheme from the highest term down; K(first) is the constant
// term. Coefficients 1, 2, 3 at x = 2 run 3, 8, 17. A range may cross from SPOT1_A into SPOT1_B:
// first 18 with degree 4 reads K18 to K22.
double Poly(const GDBSatEphemeris* e, int first, int degree, double x) {
  double v = 0;
  for (int i = degree; i >= 0; --i) v = v * x + K(e, first + i);
  return v;
}

// The scaling of the projection record; none without one.
void Scale(const SRITInfo* m, double* ox, double* oy, double* sx, double* sy) {
  *ox = m->Projection ? m->Projection->ul_x : 0.0;
  *oy = m->Projection ? m->Projection->ul_y : 0.0;
  *sx = m->Projection ? m->Projection->pixel_x : 1.0;
  *sy = m->Projection ? m->Projection->pixel_y : 1.0;
}

// The equations work in internal ground units and give level-1A positions, so the scaling comes
// first and the level-1B step last. SRITTransform takes these steps backwards for the other
// direction.
void GroundToImage(const SRITInfo* m, double x, double y, double z, double* column, double* line) {
  double ox, oy, sx, sy;
  Scale(m, &ox, &oy, &sx, &sy);
  toutin(m, x * sx + ox, y * sy + oy, z, column, line);
  if (LevelOneB(m) > 0) SPOT1ATo1B(m, column, line);
}

}  // namespace

void toutin_1(const SRITInfo* m, double u, double v, double z, double* X, double* Y) {
  const double* p = m->Parameters;
  const int s = m->SensorCode;
  // v + p[10] is the image line again; adding 0.5 before the cut rounds it to the nearest record,
  // so 2000.6 reads record 2001.
  const int k = static_cast<int>(v + p[10] + 0.5);
  const double h = -v * p[11];
  const double o = 1 + p[2] * p[14] * u;
  const double t = -u * p[12] * p[2] / o;
  // p[0] is twice an earth radius in StartingValues, so t * t / p[0] is the fall of the earth's
  // surface at distance t: 30000 with p[0] = 12756000 gives about 70.6.
  const double zc = NoCurvature(s) ? z : z - t * t / p[0];
  const double A =
      h * (p[1] - h * p[3] - t * p[5]) + t * (1 - 2 * z / p[0]) - zc * (t * (p[14] * p[14] + 1) / p[12] + p[15]);
  double E = A, F = 0;
  if (IsSpot(s) || NoCurvature(s)) {
    double d1 = 0, d2 = 0;
    AttitudePair(m, k, &d1, &d2);
    F = h * (1 - t * p[7]) + zc * p[13] + d1;
    E = d2 + A;
  } else if (s == 38) {
    F = h * (1 - t * p[7] + h * (p[19] + h * p[20]) + zc * p[22]) + zc * p[13];
    E = A + t * h * h * p[21];
  } else {
    F = h * (1 - t * p[7] + h * p[19]) + zc * p[13];
    if (std::fabs(p[18]) >= kTiltOff)
      E = A + p[18] * (o / (std::sqrt(p[2] * p[2] * u * u + 1) * std::sqrt(p[14] * p[14] + 1))) *
                  (zc + zc * zc / (2 * p[12]));
  }
  *X = E * std::cos(p[8]) + F * std::sin(p[8]) + p[16];
  *Y = p[17] - E * std::sin(p[8]) + F * std::cos(p[8]);
}

void toutin(const SRITInfo* m, double X, double Y, double Z, double* column, double* line) {
  const double* p = m->Parameters;
  const int s = m->SensorCode;
  const double c8 = std::cos(p[8]), s8 = std::sin(p[8]);
  // Takes off the shift and turns back by p[8], which recovers the E and F that toutin_1 ends
  // with.
  const double F = c8 * (Y - p[17]) + s8 * (X - p[16]);
  const double E = c8 * (X - p[16]) - s8 * (Y - p[17]);
  // The image-to-ground equations mix line and column, so they are inverted by substitution: a is
  // a first estimate of the across term with F standing for h, and R below repeats it with the
  // solved line.
  const double a = (E - F * p[1]) * (2 * Z / p[0] + 1) + F * (F * p[3] + E * p[5]) - E * F * F * p[21];
  const double g = NoCurvature(s) ? Z : Z - E * E / p[0];
  const double Kd = p[12] + a * p[14] - g;
  const bool tilt = std::fabs(p[18]) >= kTiltOff;
  double f;
  if (tilt) {
    const double L = -a / p[12];
    f = (((L * p[14] + 1) / (std::sqrt(L * L + 1) * std::sqrt(p[14] * p[14] + 1))) * p[18] * (g + g * g / (2 * p[12])) -
         (a + g * p[14] / p[6])) /
        Kd;
  } else {
    f = (-a - g * p[14] / p[6]) / Kd;
  }
  const double P = -p[12] * f / (p[14] * f + 1);
  const double Q = 1 - P * p[7];
  const double O = F - g * p[13];
  const double M = s == 38 ? F * (F * p[20] + p[19]) + g * p[22] : F * p[19];
  // The tilt term goes with the tilt coefficient: below the threshold it
  // is left out here as in the image-to-ground direction.
  const double T = tilt ? p[18] * (g + g * g / (2 * p[12])) / std::sqrt((p[14] * p[14] + 1) * (p[2] * p[2] + 1)) : 0.0;
  // A first solution for h, put back once into the squared and product terms of e; no iteration
  // follows.
  const double O1 = O / (M + Q);
  double e;
  if (s == 38)
    e = -(O / (Q + O1 * (p[19] + p[20] * O1) + g * p[22])) / p[11];
  else
    e = (p[19] * O1 * O1 - (F + P * p[7] * O1) + g * p[13]) / p[11];
  // toutin_1 adds the change in attitude to F, and to first order F is the line offset times
  // -p[11], so here it becomes a line shift of d1 / p[11]. The shift must come before W picks the
  // record for the distance change.
  if (IsSpot(s)) {
    const int V = static_cast<int>(e + p[10] + 0.5);
    double d1 = 0, d2 = 0;
    AttitudePair(m, V, &d1, &d2);
    e += d1 / p[11];
  }
  *line = p[10] + e;
  const int W = static_cast<int>(p[10] + e + 0.5);
  const double h2 = -e * p[11];
  const double R = (E - h2 * p[1]) * (2 * Z / p[0] + 1) + h2 * (P * p[5] + h2 * p[3]) - h2 * h2 * P * p[21];
  const double D = (R * p[14] + p[12] - g - T * p[14]) * p[2];
  double d2 = 0;
  if (IsSpot(s) && m->Orbit && W >= 1 && W <= m->Orbit->NumberImageLine) {
    double d1 = 0;
    AttitudePair(m, W, &d1, &d2);
  }
  const double c = (T + (d2 - (R + g * p[14] / p[6]))) / D;
  *column = p[4] - c;
}

void SPOT1BTo1A(const SRITInfo* m, double* column, double* line) {
  const int kind = LevelOneB(m);
  if (kind <= 0) return;
  const GDBSatEphemeris* e = m->Orbit;
  const double c = *column, l = *line;
  if (kind == 20) {
    // The level-1B column carries a shift that depends on the line. It has to come off before the
    // column polynomial, and SPOT1ATo1B adds the same polynomial of the level-1B line back last.
    const double d = c - Poly(e, 16, 3, l);
    *column = Poly(e, 12, 3, d);
    *line = Poly(e, 8, 3, l);
    return;
  }
  const int32_t* I = e->SPOT1_C;
  const double a = (I[3] - 1 + l - K(e, 0)) / K(e, 1);
  const double b = (I[2] - 1 + c - K(e, 2)) / K(e, 3);
  const double d = b * Poly(e, 18, 4, a) - Poly(e, 23, 5, a);
  *column = Poly(e, 35, 3, d) * K(e, 7) + K(e, 6) - I[0] + 1;
  *line = Poly(e, 29, 5, a) * K(e, 5) + K(e, 4) - I[1] + 1;
}

void SPOT1ATo1B(const SRITInfo* m, double* column, double* line) {
  const int kind = LevelOneB(m);
  if (kind <= 0) return;
  const GDBSatEphemeris* e = m->Orbit;
  const double c1 = *column, L = *line;
  if (kind == 20) {
    // The shift polynomial takes the level-1B line, so the line is converted before the column.
    const double l = Poly(e, 0, 3, L);
    *column = Poly(e, 4, 3, c1) + Poly(e, 16, 3, l);
    *line = l;
    return;
  }
  const int32_t* I = e->SPOT1_C;
  const double a = (I[1] - 1 + L - K(e, 4)) / K(e, 5);
  const double s = Poly(e, 8, 5, a);
  const double b = (I[0] - 1 + c1 - K(e, 6)) / K(e, 7);
  *column = ((Poly(e, 14, 3, b) + Poly(e, 23, 5, s)) / Poly(e, 18, 4, s)) * K(e, 3) + K(e, 2) - I[2] + 1;
  *line = K(e, 0) + K(e, 1) * s - I[3] + 1;
}

void SRITTransform(const SRITInfo* m, double x, double y, double z, double* outX, double* outY) {
  if (m->direction == 0) {
    GroundToImage(m, x, y, z, outX, outY);
    return;
  }
  double column = x, line = y;
  if (LevelOneB(m) > 0) SPOT1BTo1A(m, &column, &line);
  double X = 0, Y = 0;
  toutin_1(m, m->Parameters[4] - column, line - m->Parameters[10], z, &X, &Y);
  double ox, oy, sx, sy;
  Scale(m, &ox, &oy, &sx, &sy);
  *outX = (X - ox) / sx;
  *outY = (Y - oy) / sy;
}

void SRITRMSError(const SRITInfo* m, int n, const double* groundX, const double* groundY, const double* elevation,
                  const double* imageX, const double* imageY, double* rmsX, double* rmsY) {
  *rmsX = *rmsY = 0.0;
  // The sums are divided by n - 1, so one point would divide by zero. Two column errors of 3 and 4
  // give sqrt(25 / 1) = 5.
  if (n < 2) return;
  double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    GroundToImage(m, groundX[i], groundY[i], elevation[i], &x, &y);
    sx += (x - imageX[i]) * (x - imageX[i]);
    sy += (y - imageY[i]) * (y - imageY[i]);
  }
  *rmsX = std::sqrt(sx / (n - 1));
  *rmsY = std::sqrt(sy / (n - 1));
}

// Each ray gives two equations, X - a h = X0 and Y - b h = Y0. Rays from X0 = 0 with a = 0.5 and
// from X0 = 100 with a = -0.5, both with b = 0 and Y0 = 0, meet at X = 50, h = 100. One ray alone
// leaves nothing for the third pivot and returns 0. The outputs are written only on success.
int SRITIntersectRays(int count, const double* a, const double* b, const double* X0, const double* Y0, double* X,
                      double* Y, double* h) {
  // The normal equations of (X, Y, h) and their right side.
  double N[3][3] = {}, r[3] = {};
  for (int k = 0; k < count; ++k) {
    const double rows[2][4] = {{1, 0, -a[k], X0[k]}, {0, 1, -b[k], Y0[k]}};
    for (const auto& row : rows)
      for (int i = 0; i < 3; ++i) {
        r[i] += row[i] * row[3];
        for (int j = 0; j < 3; ++j) N[i][j] += row[i] * row[j];
      }
  }
  double L[3][3] = {}, w[3] = {}, s[3] = {};
  for (int j = 0; j < 3; ++j) {
    double d = N[j][j];
    for (int k = 0; k < j; ++k) d -= L[j][k] * L[j][k];
    // Rays that run parallel leave a pivot of rounding noise only.
    if (d <= 1e-12 * std::max(1.0, N[j][j])) return 0;
    L[j][j] = std::sqrt(d);
    for (int i = j + 1; i < 3; ++i) {
      double v = N[i][j];
      for (int k = 0; k < j; ++k) v -= L[i][k] * L[j][k];
      L[i][j] = v / L[j][j];
    }
  }
  for (int i = 0; i < 3; ++i) {
    double v = r[i];
    for (int k = 0; k < i; ++k) v -= L[i][k] * w[k];
    w[i] = v / L[i][i];
  }
  for (int i = 2; i >= 0; --i) {
    double v = w[i];
    for (int k = i + 1; k < 3; ++k) v -= L[k][i] * s[k];
    s[i] = v / L[i][i];
  }
  *X = s[0];
  *Y = s[1];
  *h = s[2];
  return 1;
}

int SRITDetGeo(const SRITInfo* const models[2], double column1, double line1, double column2, double line2, double* x,
               double* y, double* elevation) {
  *elevation = 0.0;
  const double columns[2] = {column1, column2}, lines[2] = {line1, line2};
  double a[2], b[2], X0[2], Y0[2];
  for (int i = 0; i < 2; ++i) {
    const SRITInfo* m = models[i];
    const double* p = m->Parameters;
    double column = columns[i], line = lines[i];
    if (LevelOneB(m) > 0) SPOT1BTo1A(m, &column, &line);
    const double u = p[4] - column;
    const double o = p[2] * p[14] * u + 1;
    const double t = -(p[12] * p[2] * u) / o;
    // The rate at which E falls per unit of elevation; p[13] is the rate of F. Turned by p[8],
    // they give the direction of the ray through the ground point that toutin_1 finds at elevation
    // 0.
    double g = t * p[9] + p[15];
    if (!IsSpot(m->SensorCode) && !NoCurvature(m->SensorCode) && std::fabs(p[18]) >= kTiltOff)
      g -= p[18] * o / (std::sqrt(p[14] * p[14] + 1) * std::sqrt(p[2] * p[2] * u * u + 1));
    a[i] = std::sin(p[8]) * p[13] - g * std::cos(p[8]);
    b[i] = std::cos(p[8]) * p[13] + g * std::sin(p[8]);
    toutin_1(m, u, line - p[10], 0.0, &X0[i], &Y0[i]);
  }
  if (SRITIntersectRays(2, a, b, X0, Y0, x, y, elevation)) return 1;
  *x = *y = *elevation = 0.0;
  return 0;
}

int SRITInit(FILE* fp, int segment, GDBSatEphemeris** ephemeris) {
  *ephemeris = static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris)));
  // The caller's pointer is set before the read starts, so the ephemeris can be freed also when
  // the read fails.
  return GDBSatEphemerisIO(fp, 0, segment, *ephemeris);
}
