// The tolerance by coordinate system (degrees, metres, other units), and outcode clipping of 2-D and 3-D segments.
#include "base/gdb/vector/layergeometry.h"

#include <strings.h>

#include "base/gdb/vector/gdblayer.h"
#include "base/proj/projinfo.h"

double GDBGetLayerTolerance(GDBLayer_t* layer) {
  ProjInfo_t projection = {};
  if (layer) GDBGetProjectionInfo(layer, &projection);
  const char* geosys = projection.geosys;
  if (strncasecmp(geosys, "LONG", 4) == 0) return 1e-8;
  if (strncasecmp(geosys, "LCC", 3) == 0) return 0.05;
  if (strncasecmp(geosys, "METRE", 5) == 0) return 0.001;
  return 0.005;
}

namespace {

enum { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

int Outcode(double x, double y, double xmin, double xmax, double ymin, double ymax) {
  int code = 0;
  if (x < xmin)
    code |= kLeft;
  else if (x > xmax)
    code |= kRight;
  if (y < ymin)
    code |= kBelow;
  else if (y > ymax)
    code |= kAbove;
  return code;
}

}  // namespace

int ClipVector(double* x1, double* y1, double* x2, double* y2, double xmin, double xmax, double ymin, double ymax) {
  if (!x1 || !y1 || !x2 || !y2 || !(xmin < xmax) || !(ymin < ymax)) return 0;
  double ax = *x1, ay = *y1, bx = *x2, by = *y2;
  int ca = Outcode(ax, ay, xmin, xmax, ymin, ymax);
  int cb = Outcode(bx, by, xmin, xmax, ymin, ymax);
  // Each pass moves one end onto a rectangle side, so four passes per end
  // settle every segment.
  for (int pass = 0; pass < 8; ++pass) {
    if (!(ca | cb)) {
      *x1 = ax, *y1 = ay, *x2 = bx, *y2 = by;
      return 1;
    }
    if (ca & cb) return 0;
    const int out = ca ? ca : cb;
    double x, y;
    if (out & kAbove) {
      x = ax + (bx - ax) * (ymax - ay) / (by - ay);
      y = ymax;
    } else if (out & kBelow) {
      x = ax + (bx - ax) * (ymin - ay) / (by - ay);
      y = ymin;
    } else if (out & kRight) {
      y = ay + (by - ay) * (xmax - ax) / (bx - ax);
      x = xmax;
    } else {
      y = ay + (by - ay) * (xmin - ax) / (bx - ax);
      x = xmin;
    }
    if (out == ca) {
      ax = x, ay = y;
      ca = Outcode(ax, ay, xmin, xmax, ymin, ymax);
    } else {
      bx = x, by = y;
      cb = Outcode(bx, by, xmin, xmax, ymin, ymax);
    }
  }
  return 0;
}

namespace {

// Moves the point (a, b, z) along the segment's slopes onto a = bound: b
// and z follow the line through the two given points.
void MoveOnto(double& a, double& b, double& z, double bound, double da, double db, double dz) {
  const double t = (bound - a) / da;
  b += db * t;
  z += dz * t;
  a = bound;
}

}  // namespace

int Clip3DVector(double* x1, double* y1, double* z1, double* x2, double* y2, double* z2, double xmin, double xmax,
                 double ymin, double ymax) {
  if (!x1 || !y1 || !z1 || !x2 || !y2 || !z2) return 0;
  const double dx = *x2 - *x1, dy = *y2 - *y1, dz = *z2 - *z1;
  // One pass over the four sides: a point is only moved towards a side the
  // other point lies on or beyond, so no slope divides by zero.
  if (*y1 < ymin && *y2 < ymin) return 0;
  if (*y1 < ymin)
    MoveOnto(*y1, *x1, *z1, ymin, dy, dx, dz);
  else if (*y2 < ymin)
    MoveOnto(*y2, *x2, *z2, ymin, dy, dx, dz);
  if (*y1 > ymax && *y2 > ymax) return 0;
  if (*y1 > ymax)
    MoveOnto(*y1, *x1, *z1, ymax, dy, dx, dz);
  else if (*y2 > ymax)
    MoveOnto(*y2, *x2, *z2, ymax, dy, dx, dz);
  if (*x1 < xmin && *x2 < xmin) return 0;
  if (*x1 < xmin)
    MoveOnto(*x1, *y1, *z1, xmin, dx, dy, dz);
  else if (*x2 < xmin)
    MoveOnto(*x2, *y2, *z2, xmin, dx, dy, dz);
  if (*x1 > xmax && *x2 > xmax) return 0;
  if (*x1 > xmax)
    MoveOnto(*x1, *y1, *z1, xmax, dx, dy, dz);
  else if (*x2 > xmax)
    MoveOnto(*x2, *y2, *z2, xmax, dx, dy, dz);
  return 1;
}
