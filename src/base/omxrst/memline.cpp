// Lines on the memory device (MEMLine): thin lines pixel by pixel, and wide ones built of four-vertex polygons and
// circles, with mitred, bevelled or round joins and round or square ends, each piece filled through the writer.

#include "base/omxrst/geometry.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/memdevice.h"

#include <cmath>
#include <cstring>

// Wide polylines are built from four-vertex polygons and circles, each
// filled through the active writer, so no outline union is needed;
// overlapping pieces are written twice, which every writer allows.

namespace {

bool IsZero(double v) { return std::fabs(v) < 1e-9; }

struct Pt {
  double x, y;
};

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt Mirror(Pt v, Pt a) { return {2 * v.x - a.x, 2 * v.y - a.y}; }

struct Stroke {
  VDS_t* vds;
  double W;  // width in pixels
  double h;  // half of it

  // The side-A corner of v for the direction d.
  Pt CornerA(Pt v, Pt d) const {
    if (IsZero(d.x)) return d.y > 0 ? Pt{v.x + h, v.y} : Pt{v.x - h, v.y};
    const double k = h / std::sqrt(d.x * d.x + d.y * d.y);
    return {v.x + k * d.y, v.y - k * d.x};
  }
  // The cap offset: half the width along d.
  Pt Along(Pt d) const {
    if (IsZero(d.x)) return {0, d.y > 0 ? h : -h};
    const double k = h / std::sqrt(d.x * d.x + d.y * d.y);
    return {k * d.x, k * d.y};
  }
  void Quad(Pt a, Pt b, Pt c, Pt d) const {
    const GDBVertex q[4] = {{a.x, a.y, 0}, {b.x, b.y, 0}, {c.x, c.y, 0}, {d.x, d.y, 0}};
    LLRFilledPolygon(vds, q, 4);
  }
  void Circle(Pt c) const {
    const int r = static_cast<int>(h);
    LLRFilledEllipse(vds, r, r, static_cast<int>(c.x), static_cast<int>(c.y));
  }
  void Body(Pt v, Pt d) const {
    const Pt a = CornerA(v, d), b = Mirror(v, a);
    Quad(a, b, b + d, a + d);
  }
};

// Far outside any raster a coordinate still has to fit an int.
int FloorPixel(double c) {
  const double f = std::floor(c);
  if (!(f > -1e9)) return -1000000000;
  if (!(f < 1e9)) return 1000000000;
  return static_cast<int>(f);
}

bool ZeroLength(Pt d) { return IsZero(d.x) && IsZero(d.y); }

// The mitre point on side A where the previous segment (start corner a1,
// direction d1) meets the next one (direction d2) at v.
Pt MitrePoint(const Stroke& s, Pt a1, Pt d1, Pt v, Pt d2) {
  const bool v1 = IsZero(d1.x), v2 = IsZero(d2.x);
  const Pt q = s.CornerA(v, d2);
  if (!v1 && !v2) {
    const double s1 = d1.y / d1.x, s2 = d2.y / d2.x;
    if (s2 == s1) return q;
    const double c1 = a1.y - s1 * a1.x, c2 = q.y - s2 * q.x;
    const double x = (c1 - c2) / (s2 - s1);
    return {x, s1 * x + c1};
  }
  if (!v1) {
    const double s1 = d1.y / d1.x;
    const double x = d2.y > 0 ? v.x + s.h : v.x - s.h;
    return {x, a1.y + s1 * (x - a1.x)};
  }
  if (!v2) {
    const double s2 = d2.y / d2.x;
    return {a1.x, q.y + s2 * (a1.x - q.x)};
  }
  return {a1.x, v.y};
}

}  // namespace

int MEMLine(VDS_t* vds, const GDBVertex* vertices, int count) {
  if (!vds || !vertices || count < 2) return 0;
  const GDBVertex* scaled = MEMScaleVector(vds, vertices, &count);
  const bool quality = (vds->speed & OMX_SPEED_WIDE) != 0;
  const double W = vds->lineWidth * vds->rep2pix;
  const bool thin = !quality || !(W >= 2);
  if (count < 2) return 0;
  // The joins and closure below change vertices: work on the shared
  // buffer, never on the caller's array.
  GDBVertex* v = const_cast<GDBVertex*>(scaled);
  if (scaled == vertices) {
    v = MEMVertexBuffer(count);
    if (!v) return 0;
    std::memmove(v, vertices, sizeof(GDBVertex) * static_cast<size_t>(count));
  }
  if (vds->joinStyle == 0 && quality) count = LSCFlushDuplicatedPoint(v, count);
  if (count < 2) return 0;
  if (thin) {
    for (int i = 0; i + 1 < count; ++i)
      LLRThinLine(vds, FloorPixel(v[i].x), FloorPixel(v[i].y), FloorPixel(v[i + 1].x), FloorPixel(v[i + 1].y));
    return 1;
  }
  auto P = [v](int i) { return Pt{v[i].x, v[i].y}; };
  const Stroke s{vds, W, W / 2};
  const bool closed = IsZero(v[0].x - v[count - 1].x) && IsZero(v[0].y - v[count - 1].y);
  if (closed && count > 2) v[count - 1] = v[0];
  const int end = vds->endStyle, join = vds->joinStyle;
  const bool open = !closed;
  if (end == 1 && open) {
    s.Circle(P(0));
    s.Circle(P(count - 1));
  }
  // The first segment that has a direction sets the start corners and cap.
  Pt d0 = P(1) - P(0);
  for (int i = 1; ZeroLength(d0) && i + 1 < count; ++i) d0 = P(i + 1) - P(i);
  Pt A = s.CornerA(P(0), d0), B = Mirror(P(0), A);
  if (end == 2 && open) {
    const Pt back = s.Along(d0);
    s.Quad(A, B, B - back, A - back);
  }
  // End corners of the last body and the last direction, for the end cap.
  Pt endA = A + d0, endB = B + d0, lastD = d0;
  const int n = closed ? count - 1 : count;  // distinct vertices
  if (join == 2) {
    for (int i = closed ? 0 : 1; i <= count - 2; ++i) s.Circle(P(i));
    for (int i = 0; i + 1 < count; ++i) {
      const Pt d = P(i + 1) - P(i);
      if (ZeroLength(d)) continue;
      s.Body(P(i), d);
      const Pt a = s.CornerA(P(i), d);
      endA = a + d;
      endB = Mirror(P(i), a) + d;
      lastD = d;
    }
  } else if (join == 1) {
    // Leading repeats are passed over, as if absent.
    int first = 0;
    while (first + 1 < count && v[first].x == v[first + 1].x && v[first].y == v[first + 1].y) ++first;
    const int segments = closed ? n + 2 : count - 1 - first;
    bool started = false;
    for (int k = 0; k < segments; ++k) {
      const int i = closed ? (first + k) % n : first + k;
      const int j = closed ? (first + k + 1) % n : first + k + 1;
      const Pt d = P(j) - P(i);
      if (ZeroLength(d)) continue;
      const Pt a = s.CornerA(P(i), d), b = Mirror(P(i), a);
      if (started) s.Quad(a, b, endB, endA);
      s.Quad(a, b, b + d, a + d);
      endA = a + d;
      endB = b + d;
      lastD = d;
      started = true;
    }
  } else {
    // Mitre: walk the interior vertices, for a closed ring on round by two
    // so that the first vertex is mitred too.
    Pt a1 = A, b1 = B, d1 = d0;
    const int last = closed ? n + 1 : count - 2;
    for (int k = 1; k <= last; ++k) {
      const int i = closed ? k % n : k;
      const int j = closed ? (k + 1) % n : k + 1;
      const Pt V = P(i), d2 = P(j) - V;
      Pt M = MitrePoint(s, a1, d1, V, d2);
      Pt M2 = Mirror(V, M);
      const double dxm = M.x - M2.x, dym = M.y - M2.y;
      if ((dxm * dxm + dym * dym) / (W * W) > 100) {
        M = s.CornerA(V, d1);
        M2 = Mirror(V, M);
        s.Quad(a1, b1, M2, M);
        const Pt q = s.CornerA(V, d2), q2 = Mirror(V, q);
        s.Quad(M, M2, q2, q);
        a1 = q;
        b1 = q2;
      } else {
        if (!(closed && k == 1)) s.Quad(a1, b1, M2, M);
        a1 = M;
        b1 = M2;
      }
      d1 = d2;
    }
    if (open) {
      if (count == 2) {
        s.Body(P(0), d0);
      } else {
        const Pt dl = P(count - 1) - P(count - 2);
        const Pt a = s.CornerA(P(count - 1), dl), b = Mirror(P(count - 1), a);
        s.Quad(a1, b1, b, a);
        endA = a;
        endB = b;
        lastD = dl;
      }
    }
  }
  if (end == 2 && open) {
    const Pt ahead = s.Along(lastD);
    s.Quad(endA, endB, endB + ahead, endA + ahead);
  }
  return 1;
}
