// The digitizers of ellipses and circles (by two points or three), arcs through three points, rectangles and
// squares, and Bezier splines through control points, each with its own rubber band and vertex list.
#include "cv/editing/digitizeshapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/geometry.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/pointconstraint.h"
#include "cv/viewer/wuxview.h"

namespace {

// Distances below this are treated as zero, both for radii and for strokes without length.
constexpr double kSame = 1e-9;
constexpr double kPi = 3.14159265358979323846;
// One degree in radians, the angle between neighbouring arc vertices.
constexpr double kDegree = 0.017453292519943295;

int Round(double v) { return static_cast<int>(v + 0.5); }

// The device of the active view while the figure shows, else null.
VDS_t* FeedbackDevice(int showFeedback, TYRNWUXView** view) {
  *view = showFeedback == 1 ? TYRNGetActiveWUXView() : nullptr;
  // Null covers both feedback switched off and no active view, so one test of the device is enough
  // for callers.
  return *view ? (*view)->GetScreenDevice() : nullptr;
}

GDBVertex ToView(TYRNWUXView* view, double x, double y) {
  GDBVertex out{x, y, 0};
  if (view) view->ViewLayerToView(x, y, &out.x, &out.y);
  return out;
}

// Inverting ink of width 1: drawing a figure twice takes it off again.
void BeginInk(VDS_t* device, int r, int g, int b) {
  OMXSetMixMode(device, 0);
  OMXSetRgbColor(device, r, g, b);
  OMXSetWidth(device, 1);
}

// The lowest and highest corner of the raster the constraint lets through.
void ConstraintCorners(PointConstraint* constraint, double width, double height, const GDBVertex* vertices, int count,
                       GDBVertex* low, GDBVertex* high) {
  // The corners start at the raw raster corners, which stand wherever Accept writes nothing back.
  // The constraint must not be null; callers test that first.
  double ax = 0, ay = 0, bx = width, by = height;
  constraint->Accept(0, 0, &ax, &ay, vertices, count);
  constraint->Accept(width, height, &bx, &by, vertices, count);
  *low = {std::fmin(ax, bx), std::fmin(ay, by), 0};
  *high = {std::fmax(ax, bx), std::fmax(ay, by), 0};
}

// The circle through three points; zero centre and radii when they are in
// a line or the centre lies far outside any raster.
void Circumcircle(const GDBVertex& p1, const GDBVertex& p2, const GDBVertex& p3, GDBVertex* radii, GDBVertex* centre) {
  *radii = {0, 0, 0};
  *centre = {0, 0, 0};
  // The dot products of the two sides meeting at each point; their pairwise products weight the
  // points to give the centre. For (0,0), (4,0), (0,4) they are 0, 16 and 16, so c1 is 256, c2 and
  // c3 are 0, and the centre comes out at (2,2).
  const double d1 = (p2.x - p1.x) * (p3.x - p1.x) + (p2.y - p1.y) * (p3.y - p1.y);
  const double d2 = (p1.x - p2.x) * (p3.x - p2.x) + (p1.y - p2.y) * (p3.y - p2.y);
  const double d3 = (p1.x - p3.x) * (p2.x - p3.x) + (p1.y - p3.y) * (p2.y - p3.y);
  const double c1 = d2 * d3, c2 = d3 * d1, c3 = d1 * d2;
  const double s = c1 + c2 + c3;
  // s is the square of twice the triangle's area, so it vanishes for points in a line and the
  // divisions below would fail.
  if (std::fabs(s) < 1e-9) return;
  const double cx = ((c2 + c3) * p1.x + (c3 + c1) * p2.x + (c1 + c2) * p3.x) / (2 * s);
  const double cy = ((c2 + c3) * p1.y + (c3 + c1) * p2.y + (c1 + c2) * p3.y) / (2 * s);
  // Points almost in a line give a huge circle; leaving the zeros in place means no outline is
  // drawn for it.
  if (cx < -10000 || cx > 10000 || cy < -10000 || cy > 10000) return;
  const double r = std::hypot(p1.x - cx, p1.y - cy);
  *centre = {cx, cy, 0};
  *radii = {r, r, 0};
}

void Scale(GDBVertex* p, double sx, double sy) {
  p->x *= sx;
  p->y *= sy;
}

// Always 1, so that a translation can end with it.
int Shift(GDBVertex* points, int count, double dx, double dy) {
  // A count of 0 does nothing, so a null array with no points may be passed.
  for (int i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return 1;
}

// The height of the ellipse at x in its first quarter. With rx 5, ry 3 and x 4, v is 81 / 25 =
// 3.24 and the result 1.8. Past the end v turns negative and 0 is returned instead of a root of
// it; rx must not be 0.
double QuarterY(double rx, double ry, double x) {
  const double v = (rx * rx * ry * ry - x * x * ry * ry) / (rx * rx);
  return v > 0 ? std::sqrt(v) : 0.0;
}

}  // namespace

// ---- ellipse ----

DigitizeEllipse::DigitizeEllipse(int feedback, int isClosed, double tol, int maxCount, PointConstraint* given)
    : DigitizePolyline(feedback, isClosed, maxCount, given), tolerance(tol) {}

// Two points make the figure: the centre and one that sets the radii.
DigitizeEllipse::DigitizeEllipse(int feedback, int isClosed, double tol, PointConstraint* given)
    : DigitizeEllipse(feedback, isClosed, tol, 2, given) {
  ::Debug("Building the object: %s\n", "DigitizeEllipse");
}

// The point is a corner of the box round the ellipse, not a point on its edge. Anchor (10,10) and
// point (14,7) give radii 4 and 3.
void DigitizeEllipse::GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) {
  *centre = {anchor.x, anchor.y, 0};
  *radii = {std::fabs(anchor.x - x), std::fabs(anchor.y - y), 0};
}

// The result lies on the positive side of the centre whichever side the mouse is on. That loses
// nothing, as the radii are absolute distances: with centre (10,10), the point (6,7) comes back as
// (14,13) and still gives 4 and 3.
void DigitizeEllipse::ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits, double* x,
                                    double* y) {
  *x = centre.x + std::fmin(radii.x, limits.x);
  *y = centre.y + std::fmin(radii.y, limits.y);
}

// Keeps the whole ellipse within what the constraint lets through, not just the point. The centre
// has to be accepted as it is, while the radii are cut to fit.
int DigitizeEllipse::IsValidPoint(double* x, double* y) {
  if (!constraint) return 1;
  GDBVertex radii{}, centre{};
  GetCentreAndRadii(*x, *y, &radii, &centre);
  if (!constraint->Accept(centre.x, centre.y, nullptr, nullptr, vertices, mnCountVertices)) return 0;
  GDBVertex low{}, high{};
  ConstraintCorners(constraint, rasterWidth, rasterHeight, vertices, mnCountVertices, &low, &high);
  // The distance from the centre to the nearer side on each axis. Between 0 and 100 with the
  // centre at 30 the limit is 30, so a radius of 40 is cut to 30.
  const GDBVertex limits{std::fmin(high.x - centre.x, centre.x - low.x), std::fmin(high.y - centre.y, centre.y - low.y),
                         0};
  ClampToLimits(centre, {std::fabs(radii.x), std::fabs(radii.y), 0}, limits, x, y);
  return 1;
}

// The first click fixes the anchor. Later ones go through the virtual AppendVertex, which lets a
// derived shape choose its own outline.
int DigitizeEllipse::AddPoint(double x, double y) {
  if (mnCountVertices > 0) return AppendVertex(x, y);
  anchor = {x, y, 0};
  return StartAt(x, y);
}

int DigitizeEllipse::AppendVertex(double x, double y) { return EllipseVertices(x, y); }

// Replaces the clicked centre by the finished outline. The radii are read from current, where the
// band was last shown, and the point passed in becomes current at the end.
int DigitizeEllipse::EllipseVertices(double x, double y) {
  if (mnMaxCount != -1 && mnCountVertices >= mnMaxCount) return 0;
  if (!IsValidPoint(&x, &y)) return 0;
  GDBVertex radii{}, c{};
  GetCentreAndRadii(current.x, current.y, &radii, &c);
  double rx = radii.x, ry = radii.y;
  // No extent at all: the figure becomes a single point, and the limit of 1 makes GetShapeKind
  // report it as one.
  if (std::fabs(rx) < kSame && std::fabs(ry) < kSame) {
    mnMaxCount = 1;
    return ReplaceVertices(&c, 1);
  }
  // One radius is zero, so the ellipse collapses to a line through the centre: centre (10,10) with
  // rx 4 and ry 0 gives (6,10) and (14,10). The walk below would divide by zero here.
  if (std::fabs(rx) < kSame || std::fabs(ry) < kSame) {
    const GDBVertex line[2] = {std::fabs(rx) < kSame ? GDBVertex{c.x, c.y - ry, 0} : GDBVertex{c.x - rx, c.y, 0},
                               std::fabs(rx) < kSame ? GDBVertex{c.x, c.y + ry, 0} : GDBVertex{c.x + rx, c.y, 0}};
    return ReplaceVertices(line, 2);
  }
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // The step is 1% of the smaller radius, halved when the ellipse is nearly round. Radii 100 and
  // 50 give 0.5; 100 and 100 give 1, halved to 0.5.
  double step = 0.01 * std::fmin(rx, ry);
  if (std::fmin(rx, ry) > 0.8 * std::fmax(rx, ry)) step /= 2;
  // A sliver of an ellipse would otherwise walk millions of steps.
  step = std::fmax(step, std::fmax(rx, ry) * 1e-4);

  // Only the quarter from (c.x, c.y + ry) to (c.x + rx, c.y) is computed; the rest is mirrored
  // from it. px, py, X and Y are relative to the centre.
  std::vector<GDBVertex> quarter{{c.x, c.y + ry, 0}};
  double px = 0, py = ry, X = 0, Y = ry;
  while (X < rx && Y >= 0) {
    double d = 0;
    // Moves X on until the new point is at least one step away from the tangent at the last kept
    // point. Points therefore lie densely where the curve bends sharply and sparsely where it is
    // flat.
    do {
      X += step;
      Y = QuarterY(rx, ry, X);
      // Ends the quarter exactly on the axis. Leaving before the divisions matters, because with Y
      // at 0 G would be 0 and hx could not be computed.
      if (X >= rx) {
        X = rx;
        Y = 0;
        break;
      }
      const double G = (rx * Y) / (ry * X);
      const double W = Y - G * X;
      const double A = (px * ry * ry) / (py * rx * rx);
      // (hx, hy) is where the line of slope G through (X, Y) meets the tangent at (px, py), whose
      // slope is -A.
      const double hy = (G * ry * ry / py + W * A) / (G + A);
      const double hx = (hy - W) / G;
      d = std::hypot(hx - X, hy - Y);
    } while (d < step && X < rx && Y >= 0);
    // Kept points less than 15 steps apart get one more between them, at the middle x and lifted
    // onto the ellipse.
    if (std::hypot(px - X, py - Y) < 15 * step) {
      const double xm = (px + X) / 2;
      quarter.push_back({c.x + xm, c.y + QuarterY(rx, ry, xm), 0});
    }
    quarter.push_back({c.x + X, c.y + Y, 0});
    px = X;
    py = Y;
  }
  const int n = static_cast<int>(quarter.size());
  // Four quarters share their end points and the first point is repeated: n = 3 gives 9 records.
  // Indexes 0 to 2 are the quarter, 4 to 6 its reflection through the centre, 3 and 7 the two
  // mirror images of the middle point, and 8 the repeat.
  std::vector<GDBVertex> all(static_cast<size_t>(4 * n - 3));
  for (int i = 0; i < n; ++i) {
    const GDBVertex& q = quarter[i];
    all[i] = q;
    all[2 * n - 2 + i] = {2 * c.x - q.x, 2 * c.y - q.y, 0};
    // The quarter's two end points lie on the axes, where their mirror images are already placed
    // by the lines above.
    if (i > 0 && i < n - 1) {
      all[2 * n - 2 - i] = {q.x, 2 * c.y - q.y, 0};
      all[4 * n - 4 - i] = {2 * c.x - q.x, q.y, 0};
    }
  }
  all[4 * n - 4] = all[0];
  if (!ReplaceVertices(all.data(), 4 * n - 3)) return 0;
  current = {x, y, 0};
  return 1;
}

// Lays the circle out as a ring of equal chords, their number chosen from the radius and the
// tolerance.
int DigitizeEllipse::CircleVertices(double x, double y) {
  if (mnMaxCount != -1 && mnCountVertices >= mnMaxCount) return 0;
  if (!IsValidPoint(&x, &y)) return 0;
  GDBVertex radii{}, c{};
  GetCentreAndRadii(current.x, current.y, &radii, &c);
  const double r = radii.x;
  // For the same tolerance a larger radius gives a smaller angle and so more chords. With r 100
  // and tolerance 0.7 the angle is about 0.118 and k is 53, which makes 54 chords and 55 records.
  // The guard avoids dividing by zero for an empty circle.
  const double a = std::fabs(r + tolerance) >= kSame ? std::acos(r / (r + tolerance)) : 1.0;
  // A zero angle, from a zero tolerance, would divide by zero. Small circles are raised to 30: r
  // 10 with tolerance 0.7 would give just 17.
  int k = a > 0 ? static_cast<int>(2 * kPi / a) : 30;
  if (k < 30) k = 30;
  const double step = 2 * kPi / (k + 1);
  std::vector<GDBVertex> ring(static_cast<size_t>(k + 2));
  ring[0] = {c.x + r, c.y, 0};
  for (int i = 1; i <= k; ++i) ring[i] = {c.x + r * std::cos(i * step), c.y + r * std::sin(i * step), 0};
  // Copied rather than computed, so the ring closes exactly.
  ring[k + 1] = ring[0];
  if (!ReplaceVertices(ring.data(), k + 2)) return 0;
  current = {x, y, 0};
  return 1;
}

// Draws the ellipse that the point (x, y) would give, in inverting ink, so a second call with the
// same arguments removes it.
void DigitizeEllipse::Outline(double x, double y, int truncated) {
  TYRNWUXView* view = nullptr;
  VDS_t* device = FeedbackDevice(showFeedback, &view);
  if (!device || mnCountVertices == 0) return;
  GDBVertex radii{}, centre{};
  GetCentreAndRadii(x, y, &radii, &centre);
  const GDBVertex vc = ToView(view, centre.x, centre.y);
  // The radii are measured on the screen by converting the box corner too, so the view's zoom is
  // included; the absolute values allow for a flipped axis.
  const GDBVertex vr = ToView(view, centre.x + radii.x, centre.y + radii.y);
  const double rx = std::fabs(vr.x - vc.x), ry = std::fabs(vr.y - vc.y);
  // Full width and height, twice the radii. A screen radius of 10.4 gives 20 truncated and 21
  // rounded, so the erasing call must use the same flag as the drawing one.
  const int w = truncated ? 2 * static_cast<int>(rx) : Round(2 * rx);
  const int h = truncated ? 2 * static_cast<int>(ry) : Round(2 * ry);
  // Like a zero-length segment, a zero-size outline is not drawn.
  if (w == 0 && h == 0) return;
  BeginInk(device, 0, 0, 0);
  OMXEllipseWUX(device, Round(vc.x), Round(vc.y), w, h);
  OMXSetMixMode(device, 1);
}

// Takes off the outline for the old current point and draws the one for the corrected new point.
// MoveTo sets current after this returns.
void DigitizeEllipse::TrackRubberBand(double x, double y) {
  if (mnCountVertices == 0 || !IsValidPoint(&x, &y)) return;
  Outline(current.x, current.y, 0);
  Outline(x, y, 0);
}

void DigitizeEllipse::DrawFigure() { Outline(current.x, current.y, 0); }

void DigitizeEllipse::DrawRubberBand() { Outline(current.x, current.y, 1); }

void DigitizeEllipse::RescaleToRaster(double width, double height) {
  // Must run first, as it computes the scale factors that the next line uses.
  DigitizePolyline::RescaleToRaster(width, height);
  Scale(&anchor, scaleX, scaleY);
}

int DigitizeEllipse::Translate(double dx, double dy) {
  // The anchor moves only if the base accepted the translation; otherwise centre and vertices
  // would drift apart.
  return DigitizePolyline::Translate(dx, dy) ? Shift(&anchor, 1, dx, dy) : 0;
}

// ---- circle ----

DigitizeCircle::DigitizeCircle(int feedback, int isClosed, double tol, int maxCount, PointConstraint* given)
    : DigitizeEllipse(feedback, isClosed, tol, maxCount, given) {}

DigitizeCircle::DigitizeCircle(int feedback, int isClosed, double tol, PointConstraint* given)
    : DigitizeCircle(feedback, isClosed, tol, 2, given) {
  ::Debug("Building the object: %s\n", "DigitizeCircle");
}

int DigitizeCircle::AppendVertex(double x, double y) { return CircleVertices(x, y); }

// The larger of the two distances serves for both radii: anchor (10,10) and point (14,7) give 4
// and 4.
void DigitizeCircle::GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) {
  *centre = {anchor.x, anchor.y, 0};
  const double r = std::fmax(std::fabs(anchor.x - x), std::fabs(anchor.y - y));
  *radii = {r, r, 0};
}

void DigitizeCircle::ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits, double* x,
                                   double* y) {
  if (radii.x <= limits.x && radii.y <= limits.y) {
    *x = centre.x + radii.x;
    *y = centre.y + radii.y;
    return;
  }
  // Both axes take the smaller limit, or the result would no longer be a circle: a radius of 40
  // with limits 30 and 50 becomes 30.
  const double m = std::fmin(limits.x, limits.y);
  *x = centre.x + m;
  *y = centre.y + m;
}

// ---- ellipse or circle ----

DigitizeEllipseCircle::DigitizeEllipseCircle(int feedback, int isClosed, double tol, PointConstraint* given)
    : DigitizeCircle(feedback, isClosed, tol, 2, given) {
  ::Debug("Building the object: %s\n", "DigitizeEllipseCircle");
}

int DigitizeEllipseCircle::AppendVertex(double x, double y) {
  return circleMode ? CircleVertices(x, y) : EllipseVertices(x, y);
}

// Bit 0 of the state selects the circle. The mode before is kept because the outline on the screen
// was drawn in it, and TrackRubberBand has to erase it in that mode.
void DigitizeEllipseCircle::SetModifiers(int state) {
  previousCircleMode = circleMode;
  circleMode = (state & 1) ? 1 : 0;
}

// Reads the mode at the moment of the call, so switching circleMode changes what Outline draws for
// the same point.
void DigitizeEllipseCircle::GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) {
  if (circleMode)
    DigitizeCircle::GetCentreAndRadii(x, y, radii, centre);
  else
    DigitizeEllipse::GetCentreAndRadii(x, y, radii, centre);
}

void DigitizeEllipseCircle::ClampToLimits(const GDBVertex& centre, const GDBVertex& radii, const GDBVertex& limits,
                                          double* x, double* y) {
  if (circleMode)
    DigitizeCircle::ClampToLimits(centre, radii, limits, x, y);
  else
    DigitizeEllipse::ClampToLimits(centre, radii, limits, x, y);
}

void DigitizeEllipseCircle::TrackRubberBand(double x, double y) {
  if (circleMode == previousCircleMode) return DigitizeEllipse::TrackRubberBand(x, y);
  // The new point is checked in the new mode, before the mode is turned back for erasing.
  if (mnCountVertices == 0 || !IsValidPoint(&x, &y)) return;
  // What shows was drawn in the other mode.
  const int now = circleMode;
  circleMode = previousCircleMode;
  Outline(current.x, current.y, 0);
  circleMode = now;
  // Both modes are equal from here, so further moves take the ordinary path above.
  previousCircleMode = now;
  Outline(x, y, 0);
}

// ---- circle through three points ----

DigitizeCircle3P::DigitizeCircle3P(int feedback, int isClosed, PointConstraint* given, Silent)
    : DigitizeCircle(feedback, isClosed, 0.7, 3, given) {}

// The debug line belongs to this constructor; DigitizeArc3P builds on the Silent one and does not
// log this name.
DigitizeCircle3P::DigitizeCircle3P(int feedback, int isClosed, PointConstraint* given)
    : DigitizeCircle3P(feedback, isClosed, given, Silent{}) {
  ::Debug("Building the object: %s\n", "DigitizeCircle3P");
}

// A circle exists only while exactly two points are taken and (x, y) serves as the third.
// Otherwise the radii are zero, and Outline draws nothing for them.
void DigitizeCircle3P::GetCentreAndRadii(double x, double y, GDBVertex* radii, GDBVertex* centre) {
  if (mnCountVertices != 2) {
    *centre = {x, y, 0};
    *radii = {0, 0, 0};
    return;
  }
  Circumcircle(first, second, {x, y, 0}, radii, centre);
}

int DigitizeCircle3P::IsValidPoint(double* x, double* y) {
  // The first two points are taken without asking the constraint. From the third on, the whole
  // circle has to fit.
  return mnCountVertices < 2 ? 1 : DigitizeEllipse::IsValidPoint(x, y);
}

// Takes the first two clicks as they are; the third goes to AppendVertex, which builds the ring
// from them.
int DigitizeCircle3P::AddPoint(double x, double y) {
  if (mnCountVertices >= 2) return AppendVertex(x, y);
  const GDBVertex given{x, y, 0};
  if (mnCountVertices == 0) {
    first = given;
    firstSegmentPending = 1;
  } else {
    second = given;
  }
  current = given;
  double tx = x, ty = y;
  if (!IsValidPoint(&tx, &ty)) return 0;
  // A correction by the constraint reaches current, while first and second keep the clicked
  // positions from which the circle is computed.
  current = {tx, ty, 0};
  const GDBVertex both[2] = {first, second};
  // The count is still the old one here, so the first click stores one record and the second
  // stores two.
  return ReplaceVertices(both, mnCountVertices + 1);
}

// Inverts the straight line between the first two points once more, with a horizontal stroke of 5
// pixels to either side at its start and a vertical one at its end. It runs once for a figure, on
// the first move after the second click.
void DigitizeCircle3P::EraseFirstSegment() {
  TYRNWUXView* view = nullptr;
  VDS_t* device = FeedbackDevice(showFeedback, &view);
  // Before the device test, because Segment makes that test itself.
  Segment(first, current);
  if (!device) return;
  const GDBVertex a = ToView(view, first.x, first.y);
  const GDBVertex b = ToView(view, current.x, current.y);
  BeginInk(device, 0, 0, 0);
  OMXLineWUX(device, static_cast<int>(a.x) - 5, static_cast<int>(a.y), static_cast<int>(a.x) + 5,
             static_cast<int>(a.y));
  OMXLineWUX(device, static_cast<int>(b.x), static_cast<int>(b.y) + 5, static_cast<int>(b.x),
             static_cast<int>(b.y) - 5);
  OMXSetMixMode(device, 1);
}

void DigitizeCircle3P::TrackRubberBand(double x, double y) {
  if (mnCountVertices == 0 || !IsValidPoint(&x, &y)) return;
  if (mnCountVertices == 1) {
    Segment(first, current);
    Segment(first, {x, y, 0});
    return;
  }
  // What shows after the second click is a line and not a circle, so the first move has to erase
  // the line; later moves erase the previous circle.
  if (firstSegmentPending) {
    EraseFirstSegment();
    firstSegmentPending = 0;
  } else {
    Outline(current.x, current.y, 0);
  }
  Outline(x, y, 0);
}

void DigitizeCircle3P::RescaleToRaster(double width, double height) {
  // Sets scaleX and scaleY before first and second are scaled, so that all points of the circle
  // keep their places relative to each other.
  DigitizeEllipse::RescaleToRaster(width, height);
  Scale(&first, scaleX, scaleY);
  Scale(&second, scaleX, scaleY);
}

int DigitizeCircle3P::Translate(double dx, double dy) {
  if (!DigitizeEllipse::Translate(dx, dy)) return 0;
  Shift(&first, 1, dx, dy);
  return Shift(&second, 1, dx, dy);
}

void DigitizeCircle3P::Reset() {
  // Erases and empties the figure before the flag is set ready for the next one.
  DigitizePolyline::Reset();
  firstSegmentPending = 1;
}

// ---- arc through three points ----

DigitizeArc3P::DigitizeArc3P(int feedback, int isClosed, PointConstraint* given)
    : DigitizeCircle3P(feedback, isClosed, given, Silent{}) {}

// Erases here, while virtual calls still reach the arc's own DrawFigure and the arc's vertices
// still exist.
DigitizeArc3P::~DigitizeArc3P() { DigitizeArc3P::Reset(); }

void DigitizeArc3P::FreeArc() {
  std::free(arcVertices);
  arcVertices = nullptr;
  // A zero count makes the loops over the arc do nothing, so a null array needs no further test
  // there.
  arcCount = 0;
}

int DigitizeArc3P::IsValidPoint(double* x, double* y) {
  // Once an arc is on the screen the constraint is no longer asked; it has its say on the points
  // before that.
  if (!constraint || arcVertices) return 1;
  return DigitizePolyline::IsValidPoint(x, y);
}

// Builds the arc from first through second to (x, y), one vertex for each whole degree. It needs
// exactly two taken points, as GetCentreAndRadii finds a circle only then.
void DigitizeArc3P::ComputeArc(double x, double y) {
  FreeArc();
  GDBVertex radii{}, c{};
  GetCentreAndRadii(x, y, &radii, &c);
  // Rows grow downwards, so angles are taken against the negated y.
  double g = std::atan2(-(first.y - c.y), first.x - c.x);
  double m = std::atan2(-(y - c.y), x - c.x);
  // Both angles are brought into the range from 0 to 2 pi, so the sweep needs at most one turn of
  // correction.
  if (g < 0) g += 2 * kPi;
  if (m < 0) m += 2 * kPi;
  const GDBVertex& p1 = first;
  const GDBVertex& p2 = second;
  // The cross product of the sides from first to second and from first to (x, y). With rows
  // growing downwards a positive value means the three points run clockwise on the screen, so the
  // angle has to decrease for the arc to pass through second.
  const double s = x * p1.y - y * p1.x + y * p2.x - x * p2.y + p2.y * p1.x - p1.y * p2.x;
  double step = kDegree, sweep = 0;
  if (s > 0) {
    step = -kDegree;
    sweep = g > m ? g - m : 2 * kPi - (m - g);
  } else {
    // From g at 350 degrees to m at 20 the sweep is 360 - 330 = 30 degrees this way round;
    // clockwise it would be 330.
    sweep = g <= m ? m - g : 2 * kPi - (g - m);
  }
  // Radians to whole degrees, cut off: a sweep of 90.5 degrees gives 90 vertices. Below one degree
  // there is no arc and arcVertices stays null.
  const int n = static_cast<int>(sweep * 57.29577951308232);
  if (n <= 0) return;
  arcVertices = static_cast<GDBVertex*>(std::malloc(static_cast<size_t>(n) * sizeof(GDBVertex)));
  if (!arcVertices) return;
  arcCount = n;
  for (int k = 1; k <= n; ++k) {
    const double angle = g + k * step;
    arcVertices[k - 1] = {c.x + radii.x * std::cos(angle), c.y - radii.y * std::sin(angle), 0};
  }
}

void DigitizeArc3P::DrawArc() {
  for (int i = 1; i < arcCount; ++i) Segment(arcVertices[i - 1], arcVertices[i]);
}

// The third click makes the arc last tracked into the vertex list; the clicked position itself
// only becomes current. It needs an arc, and a count one short of the limit: 2 taken points of 3.
int DigitizeArc3P::AppendVertex(double x, double y) {
  if (!arcVertices || mnCountVertices == 0 || mnMaxCount != mnCountVertices + 1) return 0;
  if (!ReplaceVertices(arcVertices, arcCount)) return 0;
  current = {x, y, 0};
  return 1;
}

void DigitizeArc3P::TrackRubberBand(double x, double y) {
  if (mnCountVertices == 0) return;
  if (mnCountVertices == 1) {
    Segment(first, current);
    Segment(first, {x, y, 0});
    firstSegmentPending = 0;
    return;
  }
  // The segment to the second point gives way to the arc once.
  if (!arcVertices) Segment(first, second);
  firstSegmentPending = 0;
  // The old arc must be drawn over before ComputeArc, which frees its vertices. On the first move
  // there is none, and this draws nothing.
  DrawArc();
  ComputeArc(x, y);
  DrawArc();
}

// Draws what the state shows: a line to the current point after one click, a line between both
// points after two, and the arc once the mouse has moved on.
void DigitizeArc3P::DrawFigure() {
  if (mnCountVertices == 0) return;
  if (mnCountVertices == 1) return Segment(first, current);
  if (!arcVertices) Segment(first, second);
  DrawArc();
}

void DigitizeArc3P::RescaleToRaster(double width, double height) {
  DigitizeCircle3P::RescaleToRaster(width, height);
  // The computed vertices are scaled as they are, not rebuilt, so they still match the rest of the
  // figure.
  for (int i = 0; i < arcCount; ++i) Scale(&arcVertices[i], scaleX, scaleY);
}

int DigitizeArc3P::Translate(double dx, double dy) {
  return DigitizeCircle3P::Translate(dx, dy) ? Shift(arcVertices, arcCount, dx, dy) : 0;
}

void DigitizeArc3P::Reset() {
  // Erasing needs the arc's vertices, so they are freed after this.
  DigitizeCircle3P::Reset();
  FreeArc();
}

// ---- rectangle ----

DigitizeRectangle::DigitizeRectangle(int feedback, int isClosed, PointConstraint* given)
    : DigitizePolyline(feedback, isClosed, 2, given) {}

// Gives the range the other corner may lie in, or 0 when the anchor itself is refused. It uses the
// constraint without a test, so both clamps return early when there is none.
int DigitizeRectangle::Bounds(GDBVertex* low, GDBVertex* high) {
  if (!constraint->Accept(anchor.x, anchor.y, nullptr, nullptr, vertices, mnCountVertices)) return 0;
  ConstraintCorners(constraint, rasterWidth, rasterHeight, vertices, mnCountVertices, low, high);
  return 1;
}

int DigitizeRectangle::BoxClamp(double* x, double* y) {
  if (!constraint) return 1;
  GDBVertex low{}, high{};
  if (!Bounds(&low, &high)) return 0;
  // A coordinate out of range goes to the bound on its own side of the anchor: within 0 to 100 and
  // with the anchor at 40, 130 becomes 100 and -20 becomes 0. The axes are independent, so the
  // shape may change.
  if (*x > high.x || *x < low.x) *x = *x - anchor.x > 0 ? high.x : low.x;
  if (*y > high.y || *y < low.y) *y = *y - anchor.y > 0 ? high.y : low.y;
  return 1;
}

// Clamps like BoxClamp, but whenever one axis is cut the other is set to the same side length.
// With bounds 100 by 50, anchor (40,20) and point (130,120), x is cut to 100 and y set to 80; then
// y is cut to 50 and x set to 70, a square of side 30.
int DigitizeRectangle::SquareClamp(double* x, double* y) {
  if (!constraint) return 1;
  GDBVertex low{}, high{};
  if (!Bounds(&low, &high)) return 0;
  if (*x > high.x || *x < low.x) {
    const bool right = *x - anchor.x > 0;
    *x = right ? high.x : low.x;
    const double side = right ? high.x - anchor.x : anchor.x - low.x;
    *y = *y - anchor.y > 0 ? anchor.y + side : anchor.y - side;
  }
  // Tested after the x step on purpose, because that step may have put y out of range.
  if (*y > high.y || *y < low.y) {
    const bool up = *y - anchor.y > 0;
    *y = up ? high.y : low.y;
    const double side = up ? high.y - anchor.y : anchor.y - low.y;
    *x = *x - anchor.x > 0 ? anchor.x + side : anchor.x - side;
  }
  return 1;
}

// Grows the shorter side to the length of the longer and keeps its direction. From the anchor,
// (6,-3) becomes (6,-6) and (3,6) becomes (6,6). Before the first click there is no anchor to
// measure from, so nothing changes.
void DigitizeRectangle::SquareShape(double* x, double* y) const {
  if (!x || !y || mnCountVertices == 0) return;
  const double dx = *x - anchor.x, dy = *y - anchor.y;
  // A side of no length has no direction and would upset the quotient below, so the square opens
  // towards larger x, and in the next branch towards larger y.
  if (std::fabs(dx) < kSame) {
    *x = anchor.x + std::fabs(dy);
  } else if (std::fabs(dy) < kSame) {
    *y = anchor.y + std::fabs(dx);
  } else {
    const double q = std::fabs(dx / dy);
    if (q > 1)
      *y = anchor.y + dy * q;
    else if (q < 1)
      *x = anchor.x + dx / q;
  }
}

int DigitizeRectangle::IsValidPoint(double* x, double* y) { return BoxClamp(x, y); }

int DigitizeRectangle::AddPoint(double x, double y) {
  if (mnCountVertices > 0) return AppendVertex(x, y);
  anchor = {x, y, 0};
  return StartAt(x, y);
}

int DigitizeRectangle::AppendVertex(double x, double y) {
  current = {x, y, 0};
  if (mnMaxCount != -1 && mnCountVertices >= mnMaxCount) return 0;
  if (!IsValidPoint(&x, &y)) return 0;
  // Runs round from the anchor and repeats it at the end. Five records exceed the limit of 2, so
  // the test above refuses further points.
  const GDBVertex box[5] = {{anchor.x, anchor.y, 0},
                            {current.x, anchor.y, 0},
                            {current.x, current.y, 0},
                            {anchor.x, current.y, 0},
                            {anchor.x, anchor.y, 0}};
  return ReplaceVertices(box, 5);
}

void DigitizeRectangle::Outline(double x, double y) {
  TYRNWUXView* view = nullptr;
  VDS_t* device = FeedbackDevice(showFeedback, &view);
  if (!device || mnCountVertices == 0) return;
  const GDBVertex a = ToView(view, anchor.x, anchor.y);
  const GDBVertex b = ToView(view, x, y);
  // Signed on purpose: the corner may lie left of or above the anchor, which makes the width or
  // height negative.
  const int w = Round(b.x - a.x), h = Round(b.y - a.y);
  if (w == 0 && h == 0) return;
  BeginInk(device, 0, 0, 0);
  OMXRectangleWUX(device, Round(a.x), Round(a.y), w, h);
  OMXSetMixMode(device, 1);
}

void DigitizeRectangle::TrackRubberBand(double x, double y) {
  // The check may move x and y onto the bounds, so the new outline is drawn at the corrected
  // corner.
  if (mnCountVertices == 0 || !IsValidPoint(&x, &y)) return;
  Outline(current.x, current.y);
  Outline(x, y);
}

void DigitizeRectangle::DrawFigure() { Outline(current.x, current.y); }

void DigitizeRectangle::RescaleToRaster(double width, double height) {
  DigitizePolyline::RescaleToRaster(width, height);
  Scale(&anchor, scaleX, scaleY);
}

int DigitizeRectangle::Translate(double dx, double dy) {
  return DigitizePolyline::Translate(dx, dy) ? Shift(&anchor, 1, dx, dy) : 0;
}

DigitizeSquare::DigitizeSquare(int feedback, int isClosed, PointConstraint* given)
    : DigitizeRectangle(feedback, isClosed, given) {}

int DigitizeSquare::IsValidPoint(double* x, double* y) { return SquareClamp(x, y); }

DigitizeRectangleSquare::DigitizeRectangleSquare(int feedback, int isClosed, PointConstraint* given)
    : DigitizeSquare(feedback, isClosed, given) {
  ::Debug("Building the object: %s\n", "DigitizeRectangleSquare");
}

// Follows the mode at the time of the call, so a change of modifier acts from the next point
// checked.
int DigitizeRectangleSquare::IsValidPoint(double* x, double* y) {
  return squareMode ? SquareClamp(x, y) : BoxClamp(x, y);
}

// MoveTo and AddIfNew call this before the check, so the point is made square first and then
// clamped with its square shape kept.
void DigitizeRectangleSquare::AdjustPoint(double* x, double* y) {
  if (squareMode) SquareShape(x, y);
}

void DigitizeRectangleSquare::SetModifiers(int state) { squareMode = (state & 1) ? 1 : 0; }

// ---- spline ----

DigitizeBezierSpline::DigitizeBezierSpline(int feedback, int isClosed, int maxCount, PointConstraint* given)
    : DigitizePolyline(feedback, isClosed, maxCount, given) {
  InitialiseSpline();
}

// Resets here, while the control points and the curve still exist for erasing; the base destructor
// then finds no vertices.
DigitizeBezierSpline::~DigitizeBezierSpline() { DigitizeBezierSpline::Reset(); }

// Sets the arrays to null without freeing them, so it may run only on a new object or after
// FreeSpline. A hiddenMarker of -1 means that no marker is left out.
void DigitizeBezierSpline::InitialiseSpline() {
  controlCount = 0;
  hiddenMarker = -1;
  splineCount = 0;
  activeControl = 0;
  firstPoint = lastPoint = {0, 0, 0};
  editing = 0;
  firstSegmentPending = 1;
  controls = nullptr;
  spline = nullptr;
}

void DigitizeBezierSpline::FreeSpline() {
  std::free(controls);
  std::free(spline);
  controls = nullptr;
  spline = nullptr;
  controlCount = 0;
  splineCount = 0;
}

void DigitizeBezierSpline::Reset() {
  // The base erases the figure first, and that drawing still reads the controls and the curve.
  DigitizePolyline::Reset();
  FreeSpline();
  InitialiseSpline();
}

// Puts a new control into the nearest segment of the control polygon and makes it the one being
// dragged. If the segment from control 1 to control 2 is nearest, the new one becomes index 2 and
// the old control 2 moves to 3.
int DigitizeBezierSpline::InsertControl(double x, double y) {
  const GDBVertex p{x, y, 0};
  double best = 10000000;
  int at = 0;
  for (int i = 1; i < controlCount; ++i) {
    const double d = GetMinDistance(&p, &controls[i - 1], &controls[i]);
    if (d < best) {
      best = d;
      at = i;
    }
  }
  // One record more than the controls stays free for the point past the end.
  auto* grown =
      static_cast<GDBVertex*>(std::realloc(controls, static_cast<size_t>(controlCount + 2) * sizeof(GDBVertex)));
  if (!grown) return 0;
  controls = grown;
  // Moves the tail up by one; the regions overlap, which memmove allows and memcpy does not.
  std::memmove(controls + at + 1, controls + at, static_cast<size_t>(controlCount - at) * sizeof(GDBVertex));
  controls[at] = p;
  ++controlCount;
  activeControl = at;
  // The marker of the new control is not on the screen yet. The next erasing pass must skip it, or
  // inverting would draw it instead.
  hiddenMarker = at;
  editing = 1;
  return 1;
}

// Clicks act by state. The first two set the ends; the next one ends the bending of the curve.
// After that a click either picks up a control or inserts one, and the click that follows puts it
// down.
int DigitizeBezierSpline::AddPoint(double x, double y) {
  ::Debug("DigitizePoint = (%f, %f)  Count = %d\n", x, y, mnCountVertices + 1);
  const GDBVertex p{x, y, 0};
  if (mnCountVertices == 0) {
    FreeSpline();
    firstPoint = lastPoint = current = p;
    firstSegmentPending = 1;
    editing = 1;
    return ReplaceVertices(&p, 1);
  }
  if (mnCountVertices == 1) {
    lastPoint = current = p;
    editing = 1;
    const GDBVertex clicks[2] = {vertices[0], p};
    if (!ReplaceVertices(clicks, 2)) return 0;
    std::free(controls);
    // Three controls plus the spare record that BuildSpline writes behind them.
    controls = static_cast<GDBVertex*>(std::malloc(4 * sizeof(GDBVertex)));
    if (!controls) return 0;
    controls[0] = firstPoint;
    // The middle control starts on top of the end point and is the active one, so the following
    // moves bend the curve while its ends stay put.
    controls[1] = controls[2] = p;
    controlCount = 3;
    activeControl = 1;
    hiddenMarker = -1;
    return 1;
  }
  // A click while a control is being dragged drops it and is added to the list of clicks; the
  // controls themselves are not changed here.
  if (mnCountVertices == 2 || editing) {
    editing = 0;
    std::vector<GDBVertex> clicks(vertices, vertices + mnCountVertices);
    clicks.push_back(p);
    current = p;
    return ReplaceVertices(clicks.data(), static_cast<int>(clicks.size()));
  }
  current = p;
  for (int i = 0; i < controlCount; ++i) {
    // A square of 15 layer units to either side of each control. Where several are in reach, the
    // one with the lowest index is taken.
    if (std::fabs(controls[i].x - x) <= 15 && std::fabs(controls[i].y - y) <= 15) {
      activeControl = i;
      editing = 1;
      return 1;
    }
  }
  InsertControl(x, y);
  return 1;
}

void DigitizeBezierSpline::BuildSpline() {
  if (!controls || controlCount < 2) return;
  int n = controlCount;
  if (n > 2) {
    const GDBVertex& a = controls[n - 2];
    const GDBVertex& b = controls[n - 1];
    // Adds a point a millionth of the last segment's length beyond the end: from (0,0) and (100,0)
    // it lies at (100.0001,0). It uses the spare record and is not counted in controlCount, so it
    // is written afresh on each build.
    controls[n] = {b.x - (a.x - b.x) * 1e-6, b.y - (a.y - b.y) * 1e-6, 0};
    ++n;
  }
  GDBVertex* curve = nullptr;
  int count = 0;
  LSCSplineCurve(controls, n, &curve, &count);
  // The old curve is freed only after the new one has been computed. The new array belongs to this
  // object, and its count is 0 if no curve came back.
  std::free(spline);
  spline = curve;
  splineCount = curve ? count : 0;
}

// Ignores its arguments: the curve is rebuilt from the controls and takes the place of the clicks
// in the vertex list. Without a curve it returns 0 and the clicks stay.
int DigitizeBezierSpline::AppendVertex(double, double) {
  BuildSpline();
  if (!spline || splineCount == 0) return 0;
  return ReplaceVertices(spline, splineCount);
}

GDBVertex* DigitizeBezierSpline::GetVertices(int* count) {
  // Makes sure the list handed out is the curve for the present controls. The result is not
  // tested, so before there is a curve the clicks are returned.
  AppendVertex(0, 0);
  return DigitizePolyline::GetVertices(count);
}

// Reports its end point through lastEnd even when nothing is drawn, because DrawMarkers uses it to
// recognise the end of the curve.
void DigitizeBezierSpline::SplineSegment(const GDBVertex& a, const GDBVertex& b, GDBVertex* lastEnd) {
  *lastEnd = b;
  TYRNWUXView* view = nullptr;
  VDS_t* device = FeedbackDevice(showFeedback, &view);
  if (!device) return;
  const GDBVertex va = ToView(view, a.x, a.y);
  const GDBVertex vb = ToView(view, b.x, b.y);
  if (std::fabs(va.x - vb.x) < kSame && std::fabs(va.y - vb.y) < kSame) return;
  BeginInk(device, 255, 0, 0);
  OMXLineWUX(device, Round(va.x), Round(va.y), Round(vb.x), Round(vb.y));
  OMXSetMixMode(device, 1);
}

// Draws a cross reaching 5 pixels each way at the controls, except at index skip and at a control
// lying on lastEnd. A skip of -1 matches no index.
void DigitizeBezierSpline::DrawMarkers(GDBVertex* lastEnd, int skip) {
  TYRNWUXView* view = nullptr;
  VDS_t* device = FeedbackDevice(showFeedback, &view);
  if (!device) return;
  BeginInk(device, 255, 0, 0);
  for (int i = 0; i < controlCount; ++i) {
    const GDBVertex& c = controls[i];
    if (i == skip) continue;
    if (std::fabs(c.x - lastEnd->x) < kSame && std::fabs(c.y - lastEnd->y) < kSame) continue;
    const GDBVertex v = ToView(view, c.x, c.y);
    const int x = static_cast<int>(v.x), y = static_cast<int>(v.y);
    OMXLineWUX(device, x - 5, y, x + 5, y);
    OMXLineWUX(device, x, y + 5, x, y - 5);
  }
  OMXSetMixMode(device, 1);
}

// Leaves lastEnd at the last point of the curve, or untouched when there are fewer than two
// points.
void DigitizeBezierSpline::DrawCurve(GDBVertex* lastEnd) {
  for (int i = 1; i < splineCount; ++i) SplineSegment(spline[i - 1], spline[i], lastEnd);
}

// After one click a straight line follows the mouse. Later the active control follows it, and
// nothing moves while no control is being edited.
void DigitizeBezierSpline::TrackRubberBand(double x, double y) {
  GDBVertex lastEnd{0, 0, 0};
  if (mnCountVertices == 0) return;
  if (mnCountVertices == 1) {
    SplineSegment(firstPoint, current, &lastEnd);
    SplineSegment(firstPoint, {x, y, 0}, &lastEnd);
    return;
  }
  if (!editing || !controls) return;
  // The first move after the second click finds a straight line on the screen, not a curve, so
  // that line is what has to be erased.
  if (firstSegmentPending) {
    firstSegmentPending = 0;
    SplineSegment(firstPoint, current, &lastEnd);
  } else {
    // The old curve and markers are erased before the control moves, because both are drawn from
    // the stored points. The curve goes first, as it sets lastEnd for the markers.
    DrawCurve(&lastEnd);
    DrawMarkers(&lastEnd, hiddenMarker);
    hiddenMarker = -1;
  }
  controls[activeControl] = {x, y, 0};
  DrawMarkers(&lastEnd, -1);
  // Comes after the control has been moved, so the new curve already follows the mouse.
  BuildSpline();
  DrawCurve(&lastEnd);
}

void DigitizeBezierSpline::DrawFigure() {
  GDBVertex lastEnd{0, 0, 0};
  if (mnCountVertices == 0) return;
  // Until the first move after the second click just the straight line shows. The flag is cleared
  // here, whereas DrawRubberBand draws the same line and leaves the flag set.
  if (mnCountVertices == 1 || firstSegmentPending || !controls) {
    firstSegmentPending = 0;
    return SplineSegment(firstPoint, current, &lastEnd);
  }
  DrawMarkers(&lastEnd, -1);
  DrawCurve(&lastEnd);
}

void DigitizeBezierSpline::DrawRubberBand() {
  GDBVertex lastEnd{0, 0, 0};
  if (mnCountVertices == 0) return;
  if (mnCountVertices == 1 || firstSegmentPending || !controls) return SplineSegment(firstPoint, current, &lastEnd);
  DrawCurve(&lastEnd);
  // A control inserted since the last move has no marker on the screen yet and is left out here as
  // well.
  DrawMarkers(&lastEnd, hiddenMarker);
}

int DigitizeBezierSpline::Translate(double dx, double dy) {
  // When the base refuses, nothing of the spline moves. Otherwise the curve is shifted along with
  // its controls and needs no rebuilding.
  if (!DigitizePolyline::Translate(dx, dy)) return 0;
  Shift(controls, controlCount, dx, dy);
  Shift(spline, splineCount, dx, dy);
  Shift(&firstPoint, 1, dx, dy);
  return Shift(&lastPoint, 1, dx, dy);
}
