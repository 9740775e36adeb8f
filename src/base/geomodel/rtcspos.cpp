// Ground and image positions of the radar orbital model: the forward
// transform with the range shift of the elevation, image to ground through
// the orbit samples, and the stereo intersection of two models.
#include "base/geomodel/rtcspos.h"

#include <cmath>

#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/rtcsmodel.h"

namespace {

// Carries points between a radar image and the ground, reading the tables of an RTCSModel without
// changing them. Ground to image takes the polynomial position and shifts its column for the
// elevation. Image to ground solves the satellite geometry at a quarter-line sample, and
// RTCSCalGeodeticPosition refines that answer by sending it once back through RTCSGeo2Img. The
// stereo intersection repeats the refined call on two models, moving the height until both rays
// give nearly the same ground point.
const double kDegree = 57.29577951308232;
const double kStereoStep = 5000.0;
const double kConverged = 2.0;
const int kRounds = 10;

}  // namespace

int RTCSGeo2Img(const RTCSModel* model, double longitude, double latitude, double elevation, double* column,
                double* line) {
  double c = 0, l = 0;
  GCPTransform(&model->forward, longitude, latitude, &c, &l);
  *column = c;
  *line = l;
  const int lines = model->orbitInfo->lines;
  // Here the outputs keep the unshifted polynomial position; only a column that fails the later
  // test turns both into -10000.0.
  if (l < 1 || l > lines) return 0;
  int i = static_cast<int>(l);
  // A line equal to lines would index past the per-line arrays: with 100 lines, 100.0 gives 100
  // and is pulled back to 99.
  if (i > lines - 1) i = lines - 1;
  const double shift = RTCSShiftClamped(model->lookDirection, model->groundSpacing[i], model->incidenceProfile + 3 * i,
                                        model->slantProfile + 3 * i, elevation, c);
  *column = c - shift;
  if (*column >= 1 && *column <= model->pixels) return 1;
  *column = *line = -10000.0;
  return 0;
}

int RTCSCalGeodetic(const RTCSModel* model, double column, double line, double elevation, double* longitude,
                    double* latitude) {
  const int lines = model->orbitInfo->lines;
  if (line < 0 || static_cast<int>(line) > lines) return 0;
  int k = static_cast<int>(4 * line);
  // The last line's own position has no sample of its own: it uses the last.
  if (k > 4 * lines - 1) k = 4 * lines - 1;
  const double* c = model->sampleAngularSize + 3 * k;
  if (c[0] == RTCS_NO_SAMPLE) return 0;
  // p counts pixels from the near-range edge, so the column is mirrored when the first pixel is
  // the far one: column 30 of 100 becomes 70.
  const double p = model->sampleSlantFirst[k] <= model->sampleSlantLast[k] ? column : model->pixels - column;
  const double m = std::floor(p);
  // The angle from the near edge is the sum of c[0] + c[1] j + c[2] j^2 over the whole pixels j =
  // 1 to m, in closed form, plus the share of the last, partial pixel. For m = 3 the sum is 3 c[0]
  // + 6 c[1] + 14 c[2].
  const double psi =
      m * c[0] + c[1] * m * (m + 1) / 2 + c[2] * m * (m + 1) * (2 * m + 1) / 6 + RTCSProfile(c, p) * (p - m);
  const double* nearU = model->sampleNear + 3 * k;
  const double* farU = model->sampleFar + 3 * k;
  const double* satU = model->sampleSatUnit + 3 * k;
  const double* sat = model->sampleSatellite + 3 * k;
  const double thetaNF = model->sampleThetaNF[k], aN = model->sampleAN[k], aF = model->sampleAF[k];
  const double rs = model->sampleSatDistance[k];
  double g[3];
  int status = 0;
  // Cosines of the point's angles to the near, far and satellite directions. With psi = 0 they are
  // 1, cos(thetaNF) and cos(aN), the near point itself.
  const double rhs1[3] = {std::cos(psi), std::cos(thetaNF - psi), std::cos(psi + aN)};
  RTCSSolveEqn(nearU, farU, satU, rhs1, g, &status);
  if (status != 0) return 0;
  double r = 0;
  const double gLat = std::asin(g[2]);
  RTCSEarthRadius(&gLat, &r);
  const double d[3] = {sat[0] - r * g[0], sat[1] - r * g[1], sat[2] - r * g[2]};
  const double dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double rh = r + elevation;
  // The distance from the satellite to the surface point is held while the point moves to radius
  // rh, and the law of cosines gives its new central angle e from the satellite direction.
  const double e = std::acos((rh * rh + rs * rs - dist2) / (2 * rh * rs));
  const double rhs2[3] = {std::cos(e - aN), std::cos(aF - e), std::cos(e)};
  double g2[3];
  RTCSSolveEqn(nearU, farU, satU, rhs2, g2, &status);
  if (status != 0) return 0;
  *latitude = std::asin(g2[2]) * kDegree;
  *longitude = std::atan2(g2[1], g2[0]) * kDegree;
  return 1;
}

int RTCSCalGeodeticPosition(const RTCSModel* model, double column, double line, double elevation, double* longitude,
                            double* latitude) {
  if (!RTCSCalGeodetic(model, column, line, elevation, longitude, latitude)) return 0;
  double x2 = 0, y2 = 0;
  if (!RTCSGeo2Img(model, *longitude, *latitude, elevation, &x2, &y2)) return 0;
  // The round-trip error is taken off the input: if column 100 comes back as 103, the second
  // solution is made at 97.
  return RTCSCalGeodetic(model, column - (x2 - column), line - (y2 - line), elevation, longitude, latitude) ? 1 : 0;
}

int RTCSDetGeo(const RTCSModel* model1, const RTCSModel* model2, double column1, double line1, double column2,
               double line2, double* longitude, double* latitude, double* elevation) {
  auto fail = [&] {
    *longitude = *latitude = *elevation = 0.0;
    return 0;
  };
  double a0[2], a1[2], b0[2], b1[2];
  if (!RTCSCalGeodeticPosition(model1, column1, line1, 0.0, &a0[0], &a0[1]) ||
      !RTCSCalGeodeticPosition(model1, column1, line1, kStereoStep, &a1[0], &a1[1]) ||
      !RTCSCalGeodeticPosition(model2, column2, line2, 0.0, &b0[0], &b0[1]) ||
      !RTCSCalGeodeticPosition(model2, column2, line2, kStereoStep, &b1[0], &b1[1]))
    return fail();
  // How far the two rays' ground points move apart, in degrees, as the height rises by
  // kStereoStep; zero means they never close and would divide by zero below.
  const double d[2] = {(a1[0] - a0[0]) - (b1[0] - b0[0]), (a1[1] - a0[1]) - (b1[1] - b0[1])};
  const double q = d[0] * d[0] + d[1] * d[1];
  if (q == 0.0) return fail();
  double h = 0, dh = 0;
  int k = 0;
  for (;; ++k) {
    h += dh;
    double p1[2], p2[2];
    if (!RTCSCalGeodeticPosition(model1, column1, line1, h, &p1[0], &p1[1]) ||
        !RTCSCalGeodeticPosition(model2, column2, line2, h, &p2[0], &p2[1]))
      return fail();
    // Least-squares height step that closes the gap along d. With d = (0.04, 0) and a gap of
    // (0.008, 0) it is 5000 * 0.00032 / 0.0016 = 1000 metres.
    dh = kStereoStep * ((p2[0] - p1[0]) * d[0] + (p2[1] - p1[1]) * d[1]) / q;
    if (std::fabs(dh) < kConverged || k == kRounds - 1) break;
  }
  // Stopping in the last round means the rays had not met.
  if (k >= kRounds - 1) return fail();
  *elevation = h;
  // The position comes from the first model's ray alone, not from a mean of both.
  if (!RTCSCalGeodeticPosition(model1, column1, line1, h, longitude, latitude)) return fail();
  return 1;
}
