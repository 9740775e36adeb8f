// The rational function block adjustment. The normal equations are built
// and solved by blocks: every ground point couples only to the shifts of
// the images that see it, so its 3 x 3 block is eliminated onto the shifts
// and the memory grows with the square of the image count, never with the
// square of the observations.
#include "base/geomodel/rfshift.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/geomodel/rfmodel.h"
#include "base/low/debug.h"

namespace {

const double kObservationWeight = 4.0;  // half a pixel
const double kShiftWeight = 0.0625;     // four pixels
const double kTieHeightWeight = 1e-6;   // a thousand metres
const double kTieDistance = 10000.0;    // metres

// Metres per degree of longitude and of latitude by whole degree of
// latitude, on the Clarke 1866 ellipsoid: the parallel at the degree to the
// metre, the meridian arc up to the next degree to the decimetre.
struct RFDegreeLengths {
  double longitude[90];
  double latitude[90];
  RFDegreeLengths() {
    const double a = 6378206.4, b = 6356583.8;
    const double e2 = 1 - b * b / (a * a);
    const double radian = M_PI / 180;
    for (int d = 0; d < 90; ++d) {
      const double p = d * radian, mid = (d + 0.5) * radian;
      const double s = std::sin(p), sm = std::sin(mid);
      longitude[d] = std::round(a * std::cos(p) * radian / std::sqrt(1 - e2 * s * s));
      latitude[d] = std::round(10 * a * (1 - e2) * radian / std::pow(1 - e2 * sm * sm, 1.5)) / 10;
    }
  }
};

int DegreeRow(double latitude) {
  const double whole = std::trunc(std::fabs(latitude));
  return whole >= 89 || std::isnan(whole) ? 89 : static_cast<int>(whole);
}

// One observed image position of a ground point.
struct RFObservation {
  int image, model, point;
  double *x, *y, *h;
  double sample, line;
};

// In place: the lower Cholesky factor of the n x n matrix (row-major); false
// at a pivot that is not positive.
bool RFCholesky(std::vector<double>& a, int n) {
  for (int j = 0; j < n; ++j) {
    double* rj = &a[static_cast<size_t>(j) * n];
    double pivot = rj[j];
    for (int k = 0; k < j; ++k) pivot -= rj[k] * rj[k];
    if (!(pivot > 0)) return false;
    rj[j] = std::sqrt(pivot);
    for (int i = j + 1; i < n; ++i) {
      double* ri = &a[static_cast<size_t>(i) * n];
      double v = ri[j];
      for (int k = 0; k < j; ++k) v -= ri[k] * rj[k];
      ri[j] = v / rj[j];
    }
  }
  return true;
}

// Solves L Lt x = b in place with the factor above.
void RFCholeskySolve(const std::vector<double>& l, int n, double* b) {
  for (int i = 0; i < n; ++i) {
    const double* ri = &l[static_cast<size_t>(i) * n];
    for (int k = 0; k < i; ++k) b[i] -= ri[k] * b[k];
    b[i] /= ri[i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) b[i] -= l[static_cast<size_t>(k) * n + i] * b[k];
    b[i] /= l[static_cast<size_t>(i) * n + i];
  }
}

// The rows one ground point brings: its shift unknown, its three ground
// coefficients and its misclosure, all with the observation weight.
struct RFPointRow {
  int shift;
  double g[3];
  double misclosure;
};

struct RFPoint {
  double weight[3];  // pseudo-observation weights
  std::vector<RFPointRow> rows;
  double correction[3] = {0, 0, 0};
};

// Builds the rows of one observation at its current ground position.
void RFAddRows(RFInfo* const* models, const RFObservation& o, const std::vector<double>& shifts, RFPoint& point) {
  const RFInfo* m = models[o.model];
  const double* p = m->parameters;
  auto unit = [](double s) { return s == 0 ? 1.0 : s; };
  const RFRatios r = RFEvaluate(m, (*o.x - p[0]) / unit(p[1]), (*o.y - p[2]) / unit(p[3]), (*o.h - p[4]) / unit(p[5]));
  const double scale[3] = {unit(p[1]), unit(p[3]), unit(p[5])};
  RFPointRow sample{2 * o.image, {}, o.sample - (p[6] + p[7] * r.sample) - shifts[2 * o.image]};
  RFPointRow line{2 * o.image + 1, {}, o.line - (p[8] + p[9] * r.line) - shifts[2 * o.image + 1]};
  for (int k = 0; k < 3; ++k) {
    sample.g[k] = p[7] / scale[k] * r.d[k];
    line.g[k] = p[9] / scale[k] * r.d[3 + k];
  }
  point.rows.push_back(sample);
  point.rows.push_back(line);
}

// One solve of the normal equations: the shift corrections into dShift and
// each point's ground corrections into the point; false when singular.
bool RFSolve(int nShift, std::vector<RFPoint>& points, std::vector<double>& dShift) {
  std::vector<double> reduced(static_cast<size_t>(nShift) * nShift, 0.0);
  std::vector<double>& rhs = dShift;
  std::fill(rhs.begin(), rhs.end(), 0.0);
  for (int q = 0; q < nShift; ++q) reduced[static_cast<size_t>(q) * nShift + q] = kShiftWeight;
  for (RFPoint& pt : points)
    for (const RFPointRow& row : pt.rows) {
      reduced[static_cast<size_t>(row.shift) * nShift + row.shift] += kObservationWeight;
      rhs[row.shift] += kObservationWeight * row.misclosure;
    }

  // Eliminate each point's block: reduced -= C N^-1 Ct, rhs -= C N^-1 b.
  std::vector<std::vector<double>> inverses(points.size());
  std::vector<std::vector<double>> rhsPoints(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    RFPoint& pt = points[i];
    std::vector<double> n(9, 0.0);
    std::vector<double> b(3, 0.0);
    for (int k = 0; k < 3; ++k) n[k * 4] = pt.weight[k];
    for (const RFPointRow& row : pt.rows)
      for (int a = 0; a < 3; ++a) {
        b[a] += kObservationWeight * row.g[a] * row.misclosure;
        for (int c = 0; c < 3; ++c) n[a * 3 + c] += kObservationWeight * row.g[a] * row.g[c];
      }
    if (!RFCholesky(n, 3)) return false;
    std::vector<double> inverse(9, 0.0);
    for (int c = 0; c < 3; ++c) {
      double e[3] = {0, 0, 0};
      e[c] = 1;
      RFCholeskySolve(n, 3, e);
      for (int a = 0; a < 3; ++a) inverse[a * 3 + c] = e[a];
    }
    // N^-1 times each row's coupling column.
    std::vector<double> ng(pt.rows.size() * 3);
    for (size_t r = 0; r < pt.rows.size(); ++r)
      for (int a = 0; a < 3; ++a) {
        double v = 0;
        for (int c = 0; c < 3; ++c) v += inverse[a * 3 + c] * kObservationWeight * pt.rows[r].g[c];
        ng[r * 3 + a] = v;
      }
    for (size_t r1 = 0; r1 < pt.rows.size(); ++r1) {
      const double* c1 = pt.rows[r1].g;
      double toRhs = 0;
      for (int a = 0; a < 3; ++a) {
        double nb = 0;
        for (int c = 0; c < 3; ++c) nb += inverse[a * 3 + c] * b[c];
        toRhs += kObservationWeight * c1[a] * nb;
      }
      rhs[pt.rows[r1].shift] -= toRhs;
      for (size_t r2 = 0; r2 < pt.rows.size(); ++r2) {
        double v = 0;
        for (int a = 0; a < 3; ++a) v += kObservationWeight * c1[a] * ng[r2 * 3 + a];
        reduced[static_cast<size_t>(pt.rows[r1].shift) * nShift + pt.rows[r2].shift] -= v;
      }
    }
    inverses[i] = std::move(inverse);
    rhsPoints[i] = std::move(b);
  }
  if (!RFCholesky(reduced, nShift)) return false;
  RFCholeskySolve(reduced, nShift, rhs.data());

  // Back-substitute: each point's corrections N^-1 (b - Ct dShift).
  for (size_t i = 0; i < points.size(); ++i) {
    RFPoint& pt = points[i];
    std::vector<double>& b = rhsPoints[i];
    for (const RFPointRow& row : pt.rows)
      for (int a = 0; a < 3; ++a) b[a] -= kObservationWeight * row.g[a] * rhs[row.shift];
    for (int a = 0; a < 3; ++a) {
      pt.correction[a] = 0;
      for (int c = 0; c < 3; ++c) pt.correction[a] += inverses[i][a * 3 + c] * b[c];
    }
  }
  return true;
}

}  // namespace

int RFShift(int images, RFInfo** models, const int* imageModels, int nGCP, const int* gcpImage, const int* gcpModel,
            double* gcpX, double* gcpY, double* gcpH, double* gcpSigmaX, double* gcpSigmaY, double* gcpSigmaH,
            const double* gcpSample, const double* gcpLine, int nTie, const int* tieCount, const int* tieImage,
            const int* tieModel, double* tieX, double* tieY, double* tieH, const double* tieSample,
            const double* tieLine, int iterations, double tolerance) {
  int tieObservations = 0;
  for (int t = 0; t < nTie; ++t) tieObservations += std::max(tieCount[t], 0);
  Debug("nGCP=%d\n", nGCP);
  const long long nCol = 2LL * images + 3LL * nTie + 3LL * nGCP;
  const long long nRow = nCol + 2LL * (nGCP + tieObservations);
  if (nRow < nCol) {
    Debug("Number of Rows is less than number of columns\n");
    return 0;
  }
  Debug("nCol=%lld nRow=%lld\n", nCol, nRow);

  const double latitude = nGCP > 0 ? gcpY[0] : tieObservations > 0 ? tieY[0] : 0.0;
  static const RFDegreeLengths lengths;
  const double w = lengths.longitude[DegreeRow(latitude)];
  const double a = lengths.latitude[DegreeRow(latitude)];
  for (int i = 0; i < nGCP; ++i) {
    gcpSigmaX[i] /= w;
    gcpSigmaY[i] /= a;
  }
  const double d = kTieDistance / w;

  std::vector<RFObservation> observations;
  std::vector<RFPoint> points(static_cast<size_t>(std::max(nGCP, 0) + std::max(nTie, 0)));
  for (int i = 0; i < nGCP; ++i) {
    observations.push_back({gcpImage[i], gcpModel[i], i, gcpX + i, gcpY + i, gcpH + i, gcpSample[i], gcpLine[i]});
    const double weights[3] = {1 / (gcpSigmaX[i] * gcpSigmaX[i]), 1 / (gcpSigmaY[i] * gcpSigmaY[i]),
                               1 / (gcpSigmaH[i] * gcpSigmaH[i])};
    std::copy(weights, weights + 3, points[i].weight);
  }
  for (int t = 0, o = 0; t < nTie; ++t) {
    RFPoint& pt = points[static_cast<size_t>(nGCP) + t];
    pt.weight[0] = pt.weight[1] = 1 / (d * d);
    pt.weight[2] = kTieHeightWeight;
    for (int k = 0; k < tieCount[t]; ++k, ++o)
      observations.push_back(
          {tieImage[o], tieModel[o], nGCP + t, tieX + o, tieY + o, tieH + o, tieSample[o], tieLine[o]});
  }

  const int nShift = 2 * images;
  std::vector<double> shifts(static_cast<size_t>(nShift), 0.0);
  std::vector<double> dShift(static_cast<size_t>(nShift), 0.0);
  int result = 1;
  for (int nIter = 0; iterations >= 1; ++nIter) {
    Debug("nIter=%d\n", nIter);
    for (RFPoint& pt : points) pt.rows.clear();
    for (const RFObservation& o : observations) {
      const RFPoint& pt = points[o.point];
      if (nIter > 0) {
        *o.x += pt.correction[0];
        *o.y += pt.correction[1];
        *o.h += pt.correction[2];
      }
    }
    for (const RFObservation& o : observations) RFAddRows(models, o, shifts, points[o.point]);
    if (!RFSolve(nShift, points, dShift)) {
      Debug("SingularMatrix\n");
      result = 0;
      break;
    }
    bool small = true;
    for (int i = 0; i < images; ++i) {
      shifts[2 * i] += dShift[2 * i];
      shifts[2 * i + 1] += dShift[2 * i + 1];
      Debug("dfShiftX[i]=%f dfShiftY[i]=%f\n", shifts[2 * i], shifts[2 * i + 1]);
      small = small && std::fabs(dShift[2 * i]) <= tolerance && std::fabs(dShift[2 * i + 1]) <= tolerance;
    }
    if (small || nIter + 1 >= iterations) break;
  }
  for (int i = 0; i < images; ++i) {
    models[imageModels[i]]->parameters[10] = shifts[2 * i];
    models[imageModels[i]]->parameters[13] = shifts[2 * i + 1];
  }
  return result;
}
