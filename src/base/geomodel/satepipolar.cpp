// The epipolar coordinate mappings: epipolar to raw through one table row,
// raw to epipolar between two rows four apart, and the first image carried
// to the second through the ground.
#include "base/geomodel/satepipolar.h"

#include <cmath>
#include <cstdio>

#include "base/gdb/core/gdbclose.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/sensorconv.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/proj/airphoto.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/rfinfo.h"

namespace {

// Maps single points between raw stereo images and their epipolar images. A table of parabolas,
// one per epipolar row, is built by tracing first-image points through the ground into the second
// image at three elevations. Epipolar to raw evaluates one row's curve; raw to epipolar
// interpolates between two rows. Points of the first image reach the table by way of the second
// image, at one fixed elevation. SatEpDirection comes before the table build, because its answer
// and anchor row decide which points are traced and which coordinate each curve runs along.
constexpr double kNoLine = -9999.0;

// Checks the row range before reading, so callers may pass any row number. The marker is compared
// exactly, which works because it is assigned and not computed.
bool HasLine(const SatEpLine* table, int rows, long row) {
  if (row < 0 || row >= rows) return false;
  const double* t = table[row];
  return t[0] != kNoLine && t[1] != kNoLine && t[2] != kNoLine;
}

// The coefficients run from the square term down: (1, 2, 3) at v = 2 gives (1 * 2 + 2) * 2 + 3 =
// 11.
double Curve(const SatEpLine& t, double v) { return (t[0] * v + t[1]) * v + t[2]; }

}  // namespace

double SatEpReferenceElevation(int kind, const void* model) {
  switch (kind) {
    case SENSOR_SRIT:
      return static_cast<const SRITInfo*>(model)->MinElevation;
    case SENSOR_RTCS:
      return static_cast<const RTCSModel*>(model)->elevationRange[0];
    case SENSOR_RF: {
      const double* p = static_cast<const RFInfo*>(model)->parameters;
      return p[4] - p[5];
    }
    case SENSOR_AIRPHOTO:
      return static_cast<const AirPhotoModel*>(model)->params[AP_REFERENCE_ELEVATION];
    default:
      return 0.0;
  }
}

int SatEp2ToImg(double x, double y, double* outX, double* outY, int rows, const SatEpLine* table, int horizontal) {
  const double row = std::floor(y);
  // The caller's y picks the row: outside the table there is nothing to read.
  if (!(row >= 0 && row < rows) || !HasLine(table, rows, static_cast<long>(row))) {
    *outX = *outY = kNoLine;
    return 0;
  }
  // A row's curve lies at its centre, so y = 12.5 falls exactly on the curve of row 12 and y =
  // 12.75 a quarter line beyond it.
  const double v = (y - row - 0.5) + Curve(table[static_cast<long>(row)], x);
  *outX = horizontal ? x : v;
  *outY = horizontal ? v : x;
  return 1;
}

void SatEp1ToImg(int kind, void* model1, void* model2, double x, double y, double* outX, double* outY, double elevation,
                 int rows, const SatEpLine* table, int limit1, int limit2, int* failed, int horizontal) {
  *failed = 1;
  *outX = *outY = kNoLine;
  // Written as a negated test so that a NaN coordinate also fails.
  if (!(x > 0 && x < limit1 && y > 0 && y < limit2)) return;
  double x2 = 0, y2 = 0;
  if (!SatEp2ToImg(x, y, &x2, &y2, rows, table, horizontal)) {
    *outX = *outY = kNoLine;
    return;
  }
  // The limits are given along and across the epipolar lines, so they change places for a vertical
  // pair before the raw position is tested.
  const double maxX = horizontal ? limit1 : limit2, maxY = horizontal ? limit2 : limit1;
  if (!(x2 >= 1 && y2 >= 1 && x2 <= maxX && y2 <= maxY)) return;
  double gx = 0, gy = 0;
  // The second model takes the point down to the ground and the first takes it up again, both at
  // the same elevation; another elevation in either call would give a different first-image point.
  GenImg2Geo(kind, model2, x2, y2, elevation, &gx, &gy);
  GenGeo2Img(kind, model1, gx, gy, elevation, outX, outY);
  *failed = 0;
}

void SatImgToEp2(double x, double y, double* outX, double* outY, int rows, const SatEpLine* table,
                 const GCPPolyModel* transform, int* failed, int horizontal) {
  *failed = 1;
  double u = 0, v = 0;
  GCPTransform(transform, x, y, &u, &v);
  // Rejects NaN and values too large for the cast below, even where long has 32 bits.
  if (!(std::fabs(v) < 2e9)) return;
  const long h = static_cast<long>(v);
  // The transform only picks the row h; both neighbours two rows away must exist, so with 100 rows
  // h may run from 2 to 97.
  if (h - 2 < 0 || h + 2 > rows - 1 || !HasLine(table, rows, h - 2) || !HasLine(table, rows, h + 2)) return;
  const double along = horizontal ? x : y, across = horizontal ? y : x;
  // Both curves are evaluated at the same place along the line, and the point's position between
  // them gives the epipolar row. For h = 10, p = 100, q = 104 and across = 101 the result is 8 +
  // 0.5 + 4 * 0.25 = 9.5.
  const double p = Curve(table[h - 2], along), q = Curve(table[h + 2], along);
  // Coincident lines would place every point on both.
  if (q == p) return;
  *outX = along;
  // Row r's line stands at epipolar r + 0.5, where the way back puts it.
  *outY = static_cast<double>(h - 2) + 0.5 + 4.0 * (across - p) / (q - p);
  *failed = 0;
}

void SatImgToEp1(int kind, void* model1, void* model2, double x, double y, double* outX, double* outY, int rows,
                 const SatEpLine* table, const GCPPolyModel* transform, int* failed, int horizontal) {
  const double elevation = SatEpReferenceElevation(kind, model1);
  double x2 = 0, y2 = 0;
  if (kind == SENSOR_SRIT) {
    // In the models' own ground frame, without the map scaling of the
    // transform, which the pair shares.
    const auto* m1 = static_cast<const SRITInfo*>(model1);
    const auto* m2 = static_cast<const SRITInfo*>(model2);
    double column = x, line = y, X = 0, Y = 0;
    // Both conversions work in place: column and line must be converted before toutin_1 uses them,
    // and x2 and y2 converted back before the transform receives them.
    SPOT1BTo1A(m1, &column, &line);
    toutin_1(m1, m1->Parameters[4] - column, line - m1->Parameters[10], elevation, &X, &Y);
    toutin(m2, X, Y, elevation, &x2, &y2);
    SPOT1ATo1B(m2, &x2, &y2);
  } else {
    double gx = 0, gy = 0;
    GenImg2Geo(kind, model1, x, y, elevation, &gx, &gy);
    GenGeo2Img(kind, model2, gx, gy, elevation, &x2, &y2);
  }
  SatImgToEp2(x2, y2, outX, outY, rows, table, transform, failed, horizontal);
}

bool SatEpTrace(int kind, void* model1, void* model2, double x, double y, const double elevations[3], double* xs,
                double* ys) {
  // Stops at the first elevation that fails, leaving the later entries of xs and ys as the caller
  // had them.
  for (int k = 0; k < 3; ++k) {
    double gx = 0, gy = 0;
    // The rational function model answers -1 when it does not converge.
    if (GenImg2Geo(kind, model1, x, y, elevations[k], &gx, &gy) != 1 ||
        GenGeo2Img(kind, model2, gx, gy, elevations[k], &xs[k], &ys[k]) != 1)
      return false;
  }
  return true;
}

int SatEpDirection(int kind, void* model1, void* model2, int width1, int height1, const double elevations[3],
                   double* anchorRow) {
  double xs[3] = {}, ys[3] = {};
  SatEpTrace(kind, model1, model2, (width1 / 2) - 0.5, 0.5, elevations, xs, ys);
  *anchorRow = 0;
  // Only the first and last elevations set the slope. Equal xs with different ys give infinity,
  // which fails the test and makes the pair vertical.
  if (std::fabs((ys[2] - ys[0]) / (xs[2] - xs[0])) <= 1) return 1;
  SatEpTrace(kind, model1, model2, width1 - 0.5, height1 * 0.5, elevations, xs, ys);
  // Finds which of the three positions bulges furthest sideways: the largest x if y falls from the
  // first elevation to the last, otherwise the smallest. Ties count as position 0. With ys 900,
  // 500, 100 and xs 10, 30, 20 it is 1, so the anchor is the middle row.
  int nPos = 0;
  if (ys[0] > ys[2])
    nPos = xs[1] > xs[0] && xs[1] > xs[2] ? 1 : xs[2] > xs[0] && xs[2] > xs[1] ? 2 : 0;
  else
    nPos = xs[1] < xs[0] && xs[1] < xs[2] ? 1 : xs[2] < xs[0] && xs[2] < xs[1] ? 2 : 0;
  std::printf("nPos=%d\n", nPos);
  *anchorRow = nPos == 0 ? 0 : nPos == 1 ? height1 * 0.5 : height1;
  return 0;
}

void SatEpFitCurve(const double u[3], const double v[3], double* A, double* B, double* C) {
  // Divided differences: s21 is the first slope and A the change of slope, then B and C follow
  // from A. Points (0, 1), (1, 3), (2, 7) give s21 = 2 and A = B = C = 1. Two equal u values
  // divide by zero, which SatEpBuildTable catches as a non-finite coefficient.
  const double s21 = (v[1] - v[0]) / (u[1] - u[0]);
  *A = ((v[2] - v[0]) / (u[2] - u[0]) - s21) / (u[2] - u[1]);
  *B = s21 - *A * (u[1] + u[0]);
  *C = v[0] - *A * u[0] * u[0] - *B * u[0];
}

int SatEpBuildTable(int kind, void* model1, void* model2, int width1, int height2, int horizontal, double anchorRow,
                    const double elevations[3], int rows, SatEpLine* table) {
  int lines = 0;
  for (int r = 0; r < rows; ++r) {
    // Marked first, so that each early continue below leaves a row that HasLine refuses.
    table[r][0] = table[r][1] = table[r][2] = kNoLine;
    // A vertical pair counts its rows from the right edge: row 0 is traced from width1 - 0.5.
    const double px = horizontal ? (width1 / 2) - 0.5 : width1 - r - 0.5;
    const double py = horizontal ? r + 0.5 : anchorRow;
    double xs[3], ys[3];
    if (!SatEpTrace(kind, model1, model2, px, py, elevations, xs, ys)) continue;
    if ((ys[0] < 0 && ys[1] < 0 && ys[2] < 0) || (ys[0] > height2 && ys[1] > height2 && ys[2] > height2)) continue;
    // Three points on one vertical (horizontal pair) or horizontal line give no curve.
    double* t = table[r];
    // The curve runs along x for a horizontal pair and along y for a vertical one, the same choice
    // SatImgToEp2 makes for its along coordinate.
    if (horizontal)
      SatEpFitCurve(xs, ys, &t[0], &t[1], &t[2]);
    else
      SatEpFitCurve(ys, xs, &t[0], &t[1], &t[2]);
    if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || !std::isfinite(t[2])) {
      t[0] = t[1] = t[2] = kNoLine;
      continue;
    }
    ++lines;
  }
  return lines;
}

SatEpFile::~SatEpFile() {
  // Copying is deleted in the class, so two owners cannot close the same handle.
  if (fp) GDBClose(fp);
}

// Keeps what each setter answers when switched to 0; the destructor hands those values back, so
// the reports stay off just for the object's scope.
SatEpQuietErrors::SatEpQuietErrors() : stdOut(SetIMPReportErrorStdOut(0)), gui(SetIMPReportErrorGUI(0)) {}

SatEpQuietErrors::~SatEpQuietErrors() {
  SetIMPReportErrorStdOut(stdOut);
  SetIMPReportErrorGUI(gui);
}
