// The planar geometry functions: range comparisons, distances and angles, nearest points, point-in-polygon and
// extents, duplicate removal, the building and applying of 2-D matrices, and spline and Bezier smoothing.

#include "base/omxrst/geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"

// Works on plain vertex arrays and on ranges held as xmin, ymin, xmax, ymax. These two constants
// are inverted starting extents, a huge minimum and a hugely negative maximum, so the first point
// passed to UpdateBBox replaces both. Matrices are six doubles, two rows of three with the offset
// last, which the Evaluate functions fill, the Accumulate functions change in place and
// TransformPoint applies. The curve functions return newly allocated arrays that the caller must
// free.
const GDBVertex gsGDBVertexMax = {1e35, 1e35, 1e35};
const GDBVertex gsGDBVertexMin = {-1e35, -1e35, -1e35};

namespace {

constexpr double kEqual = 1e-9;

// The tolerance is absolute. Near 1e8 neighbouring doubles lie about 1.5e-8 apart, so there only
// identical values pass.
bool Near(double a, double b) {
  double d = a - b;
  return d > -kEqual && d < kEqual;
}

double Squared(double dx, double dy) { return dx * dx + dy * dy; }

GDBVertex* AllocVertices(int count) {
  return static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(count), sizeof(GDBVertex)));
}

}  // namespace

// ---- comparisons and ranges ----

int LSCXYRangeEqual(const double* a, const double* b) {
  if (!a || !b) return 0;
  if (a == b) return 1;
  for (int i = 0; i < 4; ++i) {
    if (!Near(a[i], b[i])) return 0;
  }
  return 1;
}

// Disjoint ranges still answer 1, with a minimum above its maximum: 0,0,1,1 and 2,2,3,3 give
// 2,2,1,1. The output must not be one of the inputs.
int LSCRangeIntersection(const double* a, const double* b, double* out) {
  if (!a || !b || !out || out == a || out == b) return 0;
  out[0] = a[0] > b[0] ? a[0] : b[0];
  out[1] = a[1] > b[1] ? a[1] : b[1];
  out[2] = a[2] < b[2] ? a[2] : b[2];
  out[3] = a[3] < b[3] ? a[3] : b[3];
  return 1;
}

void MaxMin(double a, double b, double* min, double* max) {
  if (min) *min = a < b ? a : b;
  if (max) *max = a < b ? b : a;
}

// ---- distances and angles ----

double GetMinDistance(const GDBVertex* p, const GDBVertex* a, const GDBVertex* b) {
  // The result is the squared distance to the segment, not to the endless line. The signs of two
  // dot products tell whether p lies before a or beyond b, where that end is nearest; a segment of
  // no length is handled first, so the last division is never by zero. For a = (0,0), b = (10,0),
  // p = (3,4) the cross product is 40 and the result 1600 / 100 = 16.
  double abx = b->x - a->x, aby = b->y - a->y;
  if (abx == 0 && aby == 0) return Squared(p->x - a->x, p->y - a->y);
  if (abx * (p->x - a->x) + aby * (p->y - a->y) < 0) return Squared(p->x - a->x, p->y - a->y);
  if (abx * (b->x - p->x) + aby * (b->y - p->y) < 0) return Squared(p->x - b->x, p->y - b->y);
  double cross = abx * (p->y - a->y) - aby * (p->x - a->x);
  return cross * cross / Squared(abx, aby);
}

// The angle at a, in radians from 0 to pi, by the law of cosines.
double GetAngleInTriangle(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c) {
  double ab2 = Squared(b->x - a->x, b->y - a->y);
  double ac2 = Squared(c->x - a->x, c->y - a->y);
  double bc2 = Squared(c->x - b->x, c->y - b->y);
  double denominator = 2 * std::sqrt(ac2) * std::sqrt(ab2);
  // A side of length zero at a leaves no angle; say 0 rather than hand a
  // NaN to the drawing code.
  if (!(denominator > 0)) return 0;
  double cosine = (ac2 + ab2 - bc2) / denominator;
  // Rounding can carry a straight angle's cosine just past +-1.
  if (cosine > 1) cosine = 1;
  if (cosine < -1) cosine = -1;
  return std::acos(cosine);
}

// ---- segment relations ----

GDBVertex* LSCFindNearestPoint(const GDBVertex* p, const GDBVertex* vertices, int count, int* segment) {
  // The answer points at this one static vertex, so the next successful call overwrites it; copy
  // it to keep it.
  static GDBVertex nearest = {0, 0, 0};
  if (segment) *segment = -1;
  if (!p || !vertices || count < 2) return nullptr;
  double best = 1e35;
  for (int i = 0; i + 1 < count; ++i) {
    GDBVertex candidate = {0, 0, 0};
    double d;
    if (GetPointPerpendicularVector(&candidate, p, &vertices[i], &vertices[i + 1])) {
      d = GetDistance(p, &candidate);
    } else {
      double toStart = GetDistance(p, &vertices[i]);
      double toEnd = GetDistance(p, &vertices[i + 1]);
      // Without a perpendicular foot the nearer end stands in, the later one on a tie.
      candidate = toEnd <= toStart ? vertices[i + 1] : vertices[i];
      d = toEnd <= toStart ? toEnd : toStart;
    }
    // Strictly less, so the first of equally near segments is kept.
    if (d < best) {
      best = d;
      if (segment) *segment = i;
      nearest = candidate;
    }
  }
  return &nearest;
}

// ---- areas and extents ----

int IsPointInsidePoly(int count, const double* x, const double* y, double px, double py) {
  if (!x || !y || count < 1) return 0;
  int inside = 0;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    // Counts the edges crossed by a ray towards larger x; an odd count is inside. Each edge takes
    // its lower y but not its upper one, so a corner shared by a rising pair of edges counts once,
    // and a horizontal edge never spans, which keeps the division below from zero.
    bool spans = (py >= y[i] && py < y[j]) || (py >= y[j] && py < y[i]);
    if (spans && px < x[i] + (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i])) inside = !inside;
  }
  return inside;
}

int CutsOrInside(const GDBVertex* vertices, int count, double xmin, double ymin, double xmax, double ymax) {
  if (!vertices || count < 1) return 0;
  GDBVertex lo = gsGDBVertexMax, hi = gsGDBVertexMin;
  for (int i = 0; i < count; ++i) UpdateBBox(&lo, &hi, &vertices[i], &vertices[i]);
  // Compares bounding boxes only, so a polygon whose box overlaps the range counts even if its
  // outline stays clear of it. Touching counts too.
  return lo.x <= xmax && hi.x >= xmin && lo.y <= ymax && hi.y >= ymin ? 1 : 0;
}

// p can only lower the minimum and q only raise the maximum, so pass a box as its low and high
// corners and a single point as both. z is left alone.
void UpdateBBox(GDBVertex* min, GDBVertex* max, const GDBVertex* p, const GDBVertex* q) {
  if (!min || !max || !p || !q) return;
  if (p->x < min->x) min->x = p->x;
  if (p->y < min->y) min->y = p->y;
  if (q->x > max->x) max->x = q->x;
  if (q->y > max->y) max->y = q->y;
}

int LSCCalcExtents(GDBLayer_t* layer, GDBVertex* min, GDBVertex* max) {
  if (!layer || !min || !max) return 0;
  GDBVertex stored[2] = {{0, 0, 0}, {0, 0, 0}};
  if (!GDBGetExtents(layer, &stored[0], &stored[1])) return 0;
  GDBVertex lo = gsGDBVertexMax, hi = gsGDBVertexMin;
  int taken = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) continue;
    for (int i = 0; i < shape->nVertices; ++i) {
      const GDBVertex& v = shape->pasVertices[i];
      // Vertices outside the layer's own extents are stray values (a
      // placeholder written by an editor), not part of the map.
      if (v.x < stored[0].x || v.x > stored[1].x || v.y < stored[0].y || v.y > stored[1].y) continue;
      UpdateBBox(&lo, &hi, &v, &v);
      taken = 1;
    }
  }
  // Written even if no vertex was taken, leaving the inverted starting values; check the result
  // before using them.
  min->x = lo.x;
  min->y = lo.y;
  max->x = hi.x;
  max->y = hi.y;
  return taken;
}

int LSCFlushDuplicatedPoint(GDBVertex* vertices, int count) {
  if (!vertices || count < 1) return 0;
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    // Compares with the last vertex kept, so only runs of neighbours collapse: A A B A becomes A B
    // A and answers 3.
    if (LSCVertexEqual(&vertices[i], &vertices[kept - 1])) continue;
    vertices[kept++] = vertices[i];
  }
  return kept;
}

// ---- 2-D matrices ----

void CopyMatrix(const double* source, double* destination) { std::memmove(destination, source, 6 * sizeof(double)); }

void Evaluate_Translate(double tx, double ty, double* out) {
  const double m[6] = {1, 0, tx, 0, 1, ty};
  CopyMatrix(m, out);
}

void Evaluate_Scale(double sx, double sy, double* out) {
  const double m[6] = {sx, 0, 0, 0, sy, 0};
  CopyMatrix(m, out);
}

// A positive angle turns the x axis towards the y axis: a quarter turn takes (1,0) to (0,1).
void Evaluate_Rotate(double angle, double* out) {
  double c = std::cos(angle), s = std::sin(angle);
  const double m[6] = {c, -s, 0, s, c, 0};
  CopyMatrix(m, out);
}

// Touches only the offsets, while the scale and rotate calls touch only the other four terms, so
// its order among them does not matter.
void Accumulate_Translate(double tx, double ty, double* matrix) {
  matrix[2] += tx;
  matrix[5] += ty;
}

void Accumulate_Scale(double sx, double sy, double* matrix) {
  matrix[0] *= sx;
  matrix[1] *= sx;
  matrix[3] *= sy;
  matrix[4] *= sy;
}

void Accumulate_Rotate(double angle, double* matrix) {
  double c = std::cos(angle), s = std::sin(angle);
  // Both rows are saved first because each new term mixes two old ones.
  double m00 = matrix[0], m01 = matrix[1], m10 = matrix[3], m11 = matrix[4];
  matrix[0] = c * m00 - s * m10;
  matrix[1] = c * m01 - s * m11;
  matrix[3] = s * m00 + c * m10;
  matrix[4] = s * m01 + c * m11;
}

void BuildMatrix(double tx, double ty, double sx, double sy, double cx, double cy, double angle, double* out) {
  out[0] = sx;
  out[1] = 0;
  out[3] = 0;
  out[4] = sy;
  // The scale is already in place, so the turn applies after it. Angles below the tolerance skip
  // the rotation.
  if (std::fabs(angle) >= kEqual) {
    out[2] = -cx;
    out[5] = -cy;
    Accumulate_Rotate(angle, out);
    out[2] = cx + (tx + out[2]);
    out[5] = cy + (ty + out[5]);
  } else {
    out[2] = tx;
    out[5] = ty;
  }
}

void TransformPoint(const double* matrix, const GDBVertex* in, GDBVertex* out) {
  // Both inputs are read before either output is written, so in and out may be the same vertex. z
  // is not set.
  double x = in->x, y = in->y;
  out->x = matrix[0] * x + matrix[1] * y + matrix[2];
  out->y = matrix[3] * x + matrix[4] * y + matrix[5];
}

void TransformVertices(const double* matrix, int count, const GDBVertex* in, GDBVertex* out) {
  for (int i = 0; i < count; ++i) TransformPoint(matrix, &in[i], &out[i]);
}

// ---- curves ----

int LSCSplineCurve(const GDBVertex* vertices, int count, GDBVertex** out, int* outCount) {
  if (out) *out = nullptr;
  if (outCount) *outCount = 0;
  if (!vertices || !out || count < 2) return 0;
  // Each of the count - 1 pieces adds ten steps, plus one starting point: 3 vertices give 21.
  int total = 10 * count - 9;
  GDBVertex* curve = AllocVertices(total);
  if (!curve) return 0;
  for (int i = 1; i < count; ++i) {
    const GDBVertex& newest = vertices[i];
    const GDBVertex& middle = vertices[i - 1];
    // The first piece uses the first vertex twice, which makes the curve start on it.
    const GDBVertex& oldest = vertices[i >= 2 ? i - 2 : 0];
    for (int j = 0; j <= 10; ++j) {
      double t = j * 0.1;
      // Quadratic B-spline weights, which add up to 1. At a joint both pieces give the midpoint of
      // the same two vertices, so the slot they share is written twice with the same point.
      double w0 = t * t / 2;
      double w1 = 0.75 - (t - 0.5) * (t - 0.5);
      double w2 = (t - 1) * (t - 1) / 2;
      GDBVertex& v = curve[(i - 1) * 10 + j];
      v.x = w0 * newest.x + w1 * middle.x + w2 * oldest.x;
      v.y = w0 * newest.y + w1 * middle.y + w2 * oldest.y;
      v.z = 0;
    }
  }
  *out = curve;
  if (outCount) *outCount = total;
  return count;
}

void LSCBezierCurve(const GDBVertex* vertices, int count, GDBVertex** out, int* outCount) {
  if (!vertices || !out || count < 2) return;
  // Cubic pieces share their end points, so the control count must be 4, 7, 10 and so on: 5
  // vertices get 2 more, 6 get 1, 7 none.
  int pad = count < 4 ? 4 - count : ((count - 4) % 3 * 2) % 3;
  int padded = count + pad;
  GDBVertex* control = AllocVertices(padded);
  if (!control) return;
  // Padding repeats leading vertices so the curve still starts and ends on
  // the given ones.
  int k = 0;
  for (int i = 0; i < count; ++i) {
    // Two vertices become v0 v0 v1 v1, five become v0 v0 v1 v1 v2 v3 v4.
    if (i < pad) control[k++] = {vertices[i].x, vertices[i].y, 0};
    control[k++] = vertices[i];
  }
  int groups = padded / 3;
  int total = groups * 10;
  GDBVertex* curve = AllocVertices(total);
  if (!curve) {
    std::free(control);
    return;
  }
  const double step = 0.1111111111111111;
  for (int g = 0; g < groups; ++g) {
    // Pieces start three apart, so q[3] is also the next piece's q[0]; that joint appears twice in
    // the output.
    const GDBVertex* q = &control[g * 3];
    for (int j = 0; j < 10; ++j) {
      double t = j * step;
      double u = 1 - t;
      double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
      GDBVertex& v = curve[g * 10 + j];
      v.x = b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x;
      v.y = b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y;
      v.z = 0;
    }
  }
  std::free(control);
  *out = curve;
  if (outCount) *outCount = total;
}
