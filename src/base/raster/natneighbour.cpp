// Natural-neighbour interpolation: a Bowyer-Watson triangulation of the
// jittered points inside an enclosing triangle that carries a fitted
// plane, and for each pixel centre the Sibson coordinates from the
// circumcentres of the triangles whose circumcircles hold it.
#include "base/raster/natneighbour.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/raster/vtran.h"

namespace {

// Loads valued points from a vector layer and spreads their values over a window of a raster
// channel, one row at a time. ReadXYZ allocates the arrays of an XYZPoints, NNInterpolate only
// reads them and XYZPointsFree releases them; the caller sets writeNull itself. NNInterpolate
// works in pixels and lines, so the points have to be read with the flag set. It fits the plane,
// triangulates, sorts the triangles into quadrants and then weighs them for each pixel, the
// triangles naming their corners by index into X, Y and V.
constexpr double kNull = -150.0;

// p indexes X, Y and V of NNInterpolate: 0 to n - 1 are data points, n to n + 2 the enclosing
// corners. The centre and squared radius are stored so that a containment test needs neither a
// square root nor a new circumcentre.
struct Triangle {
  int p[3];
  double cx, cy, r2;
};

// The circumcentre of three points; false when they are collinear.
bool Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double* ox, double* oy) {
  // d is four times the signed area, so its sign follows the order of the points while the centre
  // does not. For (0,0), (2,0), (0,2) it is 8 and the centre comes out as (1,1).
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  // The outputs stay unset here, so a caller has to test the result before using them.
  if (d == 0) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  *ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  *oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return true;
}

}  // namespace

void XYZPointsFree(XYZPoints* points) {
  std::free(points->x);
  std::free(points->y);
  std::free(points->value);
  // The null pointers make a second call harmless, since free accepts null.
  points->x = points->y = points->value = nullptr;
  points->count = 0;
}

// The array pointers are overwritten without freeing what they held, so a filled record has to go
// through XYZPointsFree first. A missing layer or field leaves the record untouched; a layer
// without points returns 0 with the arrays already allocated, and the caller still has to free
// them.
int ReadXYZ(FILE* raster, XYZPoints* points, FILE* vectorFile, int segment, const char* field, int flag) {
  GDBLayer_t* layer = GDBGetLayer(vectorFile, segment);
  if (!layer) return 0;
  const bool z = !field || strcasecmp(field, "zcoord") == 0 || strcasecmp(field, "(z-coord)") == 0;
  const int index = z ? -1 : GDBGetFieldIndex(layer, field);
  if (!z && index < 0) {
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@FieldNotFound:Field not found."));
    return 0;
  }
  ProjInfo_t image{}, own{};
  GDBProjectionIO(raster, 0, &image);
  GDBGetProjectionInfo(layer, &own);
  VTranInfo tran{};
  VTranSetup(&image, &own, &tran);
  const int n = GDBGetNumShapes(layer);
  points->xPixelSize = image.pixel_x;
  points->yPixelSize = image.pixel_y;
  points->upperLeftX = image.ul_x;
  points->upperLeftY = image.ul_y;
  // One slot per shape is enough because a shape gives at most its first vertex; the minimum of 1
  // avoids malloc(0), which may return null.
  points->x = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(std::max(n, 1))));
  points->y = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(std::max(n, 1))));
  points->value = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(std::max(n, 1))));
  points->count = 0;
  for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    if (!v || count <= 0) continue;
    double x = v[0].x, y = v[0].y;
    if (flag) VTranToPixel(&tran, v[0].x, v[0].y, &x, &y);
    points->x[points->count] = x;
    points->y[points->count] = y;
    points->value[points->count] = z ? v[0].z : GDBGetValue(layer, id, index);
    ++points->count;
  }
  if (points->count == 0) {
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@EmptySegment:The vector segment holds no points."));
    return 0;
  }
  return 1;
}

// The channel is not written before the row loop: a cancel during the triangulation changes
// nothing, a later one leaves the rows written so far.
int NNInterpolate(FILE* fp, XYZPoints* points, int channel, const int window[4], int extrapolate,
                  IMPProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  progress(-1.0, nullptr, data);
  const int n = points->count;
  if (n < 4) {
    progress(1.1, nullptr, data);
    IMPError(11, IMP_WARNING, "%s", NLSLookup("@NotEnoughtData:Not enough data.\n"));
    return 0;
  }
  double xmin = points->x[0], xmax = xmin, ymin = points->y[0], ymax = ymin;
  double vmin = points->value[0], vmax = vmin;
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, points->x[i]);
    xmax = std::max(xmax, points->x[i]);
    ymin = std::min(ymin, points->y[i]);
    ymax = std::max(ymax, points->y[i]);
    vmin = std::min(vmin, points->value[i]);
    vmax = std::max(vmax, points->value[i]);
  }
  if (vmin == vmax)
    IMPError(11, IMP_WARNING, "%s",
             NLSLookup("@ZvaluesToInterpolateRidentical:Z Values to interpolate are identical.\n"));
  // The least-squares plane v = a + b x + c y by Cramer's rule.
  double s1 = n, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sv = 0, sxv = 0, syv = 0;
  for (int i = 0; i < n; ++i) {
    const double x = points->x[i], y = points->y[i], v = points->value[i];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
    sv += v;
    sxv += x * v;
    syv += y * v;
  }
  auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double k) {
    return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
  };
  // Points on one line make the normal equations singular; the plane then stays level at the mean
  // value.
  const double det = det3(s1, sx, sy, sx, sxx, sxy, sy, sxy, syy);
  double pa = sv / n, pb = 0, pc = 0;
  if (det != 0) {
    pa = det3(sv, sx, sy, sxv, sxx, sxy, syv, sxy, syy) / det;
    pb = det3(s1, sv, sy, sx, sxv, sxy, sy, syv, syy) / det;
    pc = det3(s1, sx, sv, sx, sxx, sxv, sy, sxy, syv) / det;
  }
  // One row or one column of points has no extent one way: the other
  // way's range stands in.
  double rx = xmax - xmin, ry = ymax - ymin;
  // Both ranges are nonzero after these two steps, so the ratios below are defined. A single row
  // 100 wide gets ry = 100; points that all coincide get 1 and 1.
  if (rx == 0) rx = ry > 0 ? ry : 1;
  if (ry == 0) ry = rx;
  if (rx / ry > 10 || ry / rx > 10)
    IMPError(11, IMP_WARNING, "%s",
             NLSLookup("@RationWidthLengthTooExtremeForGoodInterpolation:The ratio of width to length of this "
                       "gridded region may be too extreme for good interpolation.\n"));
  std::vector<double> X(static_cast<size_t>(n) + 4), Y(X.size()), V(X.size());
  // A fixed seed: the same points give the same raster on every run.
  std::mt19937 jitter(20240101u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The jitter breaks ties, such as the four corners of a regular grid cell sharing one circle,
  // and moves coincident points apart. With a larger range of 1000, eps is 0.01 and no coordinate
  // moves by more than 0.005.
  const double eps = 1e-5 * std::max(rx, ry);
  for (int i = 0; i < n; ++i) {
    X[static_cast<size_t>(i)] = points->x[i] + (0.5 - unit(jitter)) * eps;
    Y[static_cast<size_t>(i)] = points->y[i] + (0.5 - unit(jitter)) * eps;
    V[static_cast<size_t>(i)] = points->value[i];
  }
  // Scaled by ten times the ranges, the corners lie far outside the data: for x from 0 to 100 they
  // stand at -1000 and 5000.
  const double corners[3][2] = {{-1, -1}, {5, -1}, {-1, 5}};
  for (int k = 0; k < 3; ++k) {
    const size_t c = static_cast<size_t>(n + k);
    X[c] = xmin + 10 * rx * corners[k][0];
    Y[c] = ymin + 10 * ry * corners[k][1];
    // Corner values taken from the plane let pixels that draw on a corner follow the trend of the
    // data.
    V[c] = pa + pb * X[c] + pc * Y[c];
  }
  std::vector<Triangle> triangles = {{{n, n + 1, n + 2}, 0.5, 0.5, 1e37}};
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < n; ++i) {
    if (!progress(i * 0.33 / n, NLSLookup("@PerformingInterpolation:Performing Interpolation..."), data)) return 0;
    const double px = X[static_cast<size_t>(i)], py = Y[static_cast<size_t>(i)];
    edges.clear();
    std::vector<Triangle> kept;
    kept.reserve(triangles.size() + 2);
    for (const Triangle& t : triangles) {
      const double dx = px - t.cx, dy = py - t.cy;
      // A point exactly on the circle counts as held. Held triangles are dropped, and the hole
      // they leave is filled again from the new point.
      if (dx * dx + dy * dy > t.r2) {
        kept.push_back(t);
        continue;
      }
      for (int e = 0; e < 3; ++e) {
        std::pair<int, int> edge(t.p[e], t.p[(e + 1) % 3]);
        auto same = std::find_if(edges.begin(), edges.end(), [&](const std::pair<int, int>& o) {
          return (o.first == edge.first && o.second == edge.second) ||
                 (o.first == edge.second && o.second == edge.first);
        });
        // An edge met twice lies between two dropped triangles and cancels out, so only the
        // outline of the hole remains. Dropping 1 2 3 and 2 1 4 cancels 1-2 and leaves four edges,
        // hence four new triangles for two old ones.
        if (same != edges.end())
          edges.erase(same);
        else
          edges.push_back(edge);
      }
    }
    for (const auto& e : edges) {
      Triangle t{{e.first, e.second, i}, 0, 0, 0};
      const size_t a = static_cast<size_t>(e.first), b = static_cast<size_t>(e.second);
      // An outline edge in line with the new point would give a triangle without area or circle,
      // so it yields none.
      if (!Circumcentre(X[a], Y[a], X[b], Y[b], px, py, &t.cx, &t.cy)) continue;
      t.r2 = (px - t.cx) * (px - t.cx) + (py - t.cy) * (py - t.cy);
      kept.push_back(t);
    }
    triangles = std::move(kept);
  }
  for (Triangle& t : triangles) {
    const size_t a = static_cast<size_t>(t.p[0]), b = static_cast<size_t>(t.p[1]), c = static_cast<size_t>(t.p[2]);
    // All triangles get the same turning sense, because the sign of the partial areas below
    // depends on it; a reversed one would subtract its share. The circle is unaffected by the
    // swap.
    if ((X[b] - X[a]) * (Y[c] - Y[a]) - (Y[b] - Y[a]) * (X[c] - X[a]) < 0) std::swap(t.p[1], t.p[2]);
  }
  // Quadrant lists: each triangle is listed for every quadrant around the
  // channel's centre that its circumcircle reaches (edges included), so a
  // node tests only the triangles of its own quadrant.
  const double splitX = GDBChanXSize(fp) / 2.0, splitY = GDBChanYSize(fp) / 2.0;
  // The lists point into triangles, which must therefore not change from here on.
  std::vector<const Triangle*> quadrant[4];  // upper-left, upper-right, lower-left, lower-right
  for (size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& t = triangles[i];
    for (int q = 0; q < 4; ++q) {
      const bool left = q % 2 == 0, upper = q < 2;
      // The gap is the distance from the centre to the quadrant's side, 0 when the centre is
      // already within. With splitX 50, a circle at x 60 with radius 10 has a gap of 10 and still
      // just counts for the left side.
      const double gx = left ? std::max(t.cx - splitX, 0.0) : std::max(splitX - t.cx, 0.0);
      const double gy = upper ? std::max(t.cy - splitY, 0.0) : std::max(splitY - t.cy, 0.0);
      if (gx * gx + gy * gy <= t.r2) quadrant[q].push_back(&t);
    }
    progress((static_cast<double>(i) / triangles.size() + 1) * 0.33, nullptr, data);
  }
  progress(0.66, nullptr, data);

  const int x0 = window[0], y0 = window[1], w = window[2], h = window[3];
  std::vector<float> line(static_cast<size_t>(std::max(w, 1)));
  std::vector<double> area(X.size());
  std::vector<int> touched;
  std::vector<char> marked(X.size(), 0);
  for (int l = 0; l < h; ++l) {
    if (!progress(0.66 + 0.33 * l / h, nullptr, data)) return 0;
    // Each output pixel is sampled at its centre, the position the point
    // coordinates give a point lying in the middle of that pixel.
    const double ny = y0 + l + 0.5;
    if (!extrapolate && (ny < ymin || ny > ymax)) continue;
    // The old row is read first because the whole row is written back: cells without a result then
    // keep their value. With writeNull set, the loop assigns every cell and no read is needed.
    if (!points->writeNull) GDBRealChanIO(fp, 0, x0, y0 + l, w, 1, line.data(), w, 1, 1, &channel);
    for (int j = 0; j < w; ++j) {
      const double nx = x0 + j + 0.5;
      touched.clear();
      bool inside = false;
      for (const Triangle* listed : quadrant[(nx <= splitX ? 0 : 1) + (ny <= splitY ? 0 : 2)]) {
        const Triangle& t = *listed;
        const double dx = nx - t.cx, dy = ny - t.cy;
        if (dx * dx + dy * dy > t.r2) continue;
        double c[3][2];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
          const size_t a = static_cast<size_t>(t.p[(k + 1) % 3]), b = static_cast<size_t>(t.p[(k + 2) % 3]);
          // A pixel centre in line with two corners has no circle through them; the triangle is
          // then left out before any of its areas are added.
          ok = Circumcentre(nx, ny, X[a], Y[a], X[b], Y[b], &c[k][0], &c[k][1]);
        }
        if (!ok) continue;
        bool positive = true;
        for (int k = 0; k < 3; ++k) {
          const double* u = c[(k + 1) % 3];
          const double* v = c[(k + 2) % 3];
          // Signed area between the triangle's centre and two of the new centres, credited to
          // corner k. For the triangle (0,0), (2,0), (0,2) and a pixel at (0.5,0.5) the parts are
          // 1.125, 0.5625 and 0.5625, which gives weights of 0.5, 0.25 and 0.25. Single parts may
          // be negative; they balance out over the triangles sharing a corner.
          const double part = 0.5 * ((u[0] - t.cx) * (v[1] - t.cy) - (u[1] - t.cy) * (v[0] - t.cx));
          const size_t p = static_cast<size_t>(t.p[k]);
          // A corner shared by several triangles is listed once, or its summed area would count
          // repeatedly in the total.
          if (!marked[p]) {
            marked[p] = 1;
            touched.push_back(t.p[k]);
          }
          area[p] += part;
          positive = positive && part > 0;
        }
        if (positive && t.p[0] < n) inside = true;
      }
      double total = 0, sum = 0;
      for (int p : touched) total += area[static_cast<size_t>(p)];
      for (int p : touched) sum += area[static_cast<size_t>(p)] / total * V[static_cast<size_t>(p)];
      // Only the entries used are cleared, so the cost per pixel does not grow with the number of
      // points.
      for (int p : touched) {
        area[static_cast<size_t>(p)] = 0;
        marked[static_cast<size_t>(p)] = 0;
      }
      // A zero total has made sum meaningless by division, so it is discarded here.
      const bool none = (!extrapolate && !inside) || touched.empty() || total == 0;
      if (none) {
        if (points->writeNull) line[static_cast<size_t>(j)] = static_cast<float>(kNull);
      } else {
        line[static_cast<size_t>(j)] = static_cast<float>(sum);
      }
    }
    GDBRealChanIO(fp, 1, x0, y0 + l, w, 1, line.data(), w, 1, 1, &channel);
  }
  progress(1.1, nullptr, data);
  return 1;
}
