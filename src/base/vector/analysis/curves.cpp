// The simplification, cutting, linking and output of curve extraction;
// thinning, branch cutting and tracing are the image library's. The
// parameters and lists live for one call: a traced curve reaches us
// through a plain callback.
#include "base/vector/analysis/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "base/raster/skeleton.h"

namespace {

// One simplified piece, later perhaps a chain of several. The directions at both ends are unit
// vectors pointing into the curve, and the ids name the two ends across all pieces. merged leads
// to the curve that absorbed this one.
struct PixelCurve {
  std::vector<int> x, y;
  float length = 0;
  double startDx = 0, startDy = 0, endDx = 0, endDy = 0;
  int startId = 0, endId = 0;
  PixelCurve* merged = nullptr;
};

struct CurveLink {
  PixelCurve *a, *b;
  int idA, idB;
  double gap, score;
};

struct CurveState {
  CurveParams params{};
  std::list<std::unique_ptr<PixelCurve>> curves;  // newest first
  // The first entry is a fixed dummy. The raw curve pointers in the links stay valid because the
  // curves list owns the objects until the call ends.
  std::list<CurveLink> links;                     // ascending score
  int pieces = 0;
};
// The tracing callback takes no user data, so it finds its state here. Only one extraction can run
// at a time.
CurveState* gCurves = nullptr;

void Unit(double dx, double dy, double* ux, double* uy) {
  const double l = std::hypot(dx, dy);
  *ux = l > 0 ? dx / l : 0;
  *uy = l > 0 ? dy / l : 0;
}

// Splits the half-open range from s to e at the point farthest from its chord until the tolerance
// holds. With tolerance 1, (0,0), (1,0), (2,3), (3,0), (4,0) records index 2 at distance 3; point
// 3 is then 0.83 off the rest and is dropped. Indices arrive unsorted, and the two end points are
// left to the caller.
void Simplify(const int* xs, const int* ys, int s, int e, double tolerance, std::vector<int>& kept) {
  for (;;) {
    if (e - s < 2) return;
    const double dx = xs[e - 1] - xs[s], dy = ys[e - 1] - ys[s];
    const double chord = std::hypot(dx, dy);
    int farthest = -1;
    double distance = -1;
    for (int i = s + 1; i <= e - 2; ++i) {
      // A chord of length 0 (a curve back at its start) measures from its end.
      const double d = chord > 0 ? std::fabs((xs[i] - xs[s]) * dy - (ys[i] - ys[s]) * dx) / chord
                                 : std::hypot(xs[i] - xs[s], ys[i] - ys[s]);
      if (d > distance) {
        distance = d;
        farthest = i;
      }
    }
    if (farthest < 0 || distance <= tolerance) return;
    kept.push_back(farthest);
    Simplify(xs, ys, s, farthest, tolerance, kept);
    s = farthest;
  }
}

bool SharesEnd(const CurveLink& a, const CurveLink& b) {
  return a.idA == b.idA || a.idA == b.idB || a.idB == b.idA || a.idB == b.idB;
}

// Keeps the list sorted and each curve end in at most one link. A link with an equal or better
// score on either end blocks the candidate; otherwise it is inserted and worse links on its ends
// go. A candidate of score 2 on end 4 thus displaces one of score 3 on that end.
void Offer(const CurveLink& candidate) {
  std::list<CurveLink>& links = gCurves->links;
  auto at = std::next(links.begin());  // past the fixed first entry
  for (; at != links.end() && at->score <= candidate.score; ++at)
    if (SharesEnd(*at, candidate)) return;
  at = links.insert(at, candidate);
  for (auto later = std::next(at); later != links.end();)
    later = SharesEnd(*later, candidate) ? links.erase(later) : std::next(later);
}

// Whether ends P of the new curve and Q of an older one continue each
// other; the gap and score when they do.
bool EndsLink(double px, double py, double dpx, double dpy, double qx, double qy, double dqx, double dqy, double* gap,
              double* score) {
  const CurveParams& p = gCurves->params;
  if (std::fabs(qy - py) > p.linkDistance || std::fabs(qx - px) > p.linkDistance) return false;
  // Both directions point into their curves, so two ends that continue each other look opposite
  // ways and the negated product is near 1.
  if (-(dpx * dqx + dpy * dqy) < p.minCosAngle) return false;
  const double r = std::hypot(qx - px, qy - py);
  if (r == 0) return false;
  const double cp = -(dpx * (qx - px) + dpy * (qy - py)) / r;
  const double cq = (dqx * (qx - px) + dqy * (qy - py)) / r;
  if (cp < p.minCosAngle || cq < p.minCosAngle) return false;
  *score = (r / (cq * cq) + r / (cp * cp)) / 2;
  *gap = r;
  return *score <= p.linkDistance;
}

void TryLink(PixelCurve* a, PixelCurve* b) {
  struct End {
    double x, y, dx, dy;
    int id;
  };
  const End aEnd{double(a->x.back()), double(a->y.back()), a->endDx, a->endDy, a->endId};
  const End aStart{double(a->x.front()), double(a->y.front()), a->startDx, a->startDy, a->startId};
  const End bEnd{double(b->x.back()), double(b->y.back()), b->endDx, b->endDy, b->endId};
  const End bStart{double(b->x.front()), double(b->y.front()), b->startDx, b->startDy, b->startId};
  // The first pair that fits is offered and the rest are not tried, so two curves get at most one
  // link from here.
  const End* pairs[4][2] = {{&aEnd, &bStart}, {&aEnd, &bEnd}, {&aStart, &bStart}, {&aStart, &bEnd}};
  for (const auto& pair : pairs) {
    double gap = 0, score = 0;
    if (EndsLink(pair[0]->x, pair[0]->y, pair[0]->dx, pair[0]->dy, pair[1]->x, pair[1]->y, pair[1]->dx, pair[1]->dy,
                 &gap, &score)) {
      Offer({a, b, pair[0]->id, pair[1]->id, gap, score});
      return;
    }
  }
}

// Needs count of at least 2, since the end directions come from the first and last two points.
void KeepPiece(const std::vector<int>& xs, const std::vector<int>& ys, size_t first, size_t count, double length) {
  auto curve = std::make_unique<PixelCurve>();
  curve->x.assign(xs.begin() + first, xs.begin() + first + count);
  curve->y.assign(ys.begin() + first, ys.begin() + first + count);
  curve->length = static_cast<float>(length);
  const size_t n = curve->x.size();
  Unit(curve->x[1] - curve->x[0], curve->y[1] - curve->y[0], &curve->startDx, &curve->startDy);
  Unit(curve->x[n - 2] - curve->x[n - 1], curve->y[n - 2] - curve->y[n - 1], &curve->endDx, &curve->endDy);
  curve->startId = 2 * gCurves->pieces;
  curve->endId = 2 * gCurves->pieces + 1;
  ++gCurves->pieces;
  // Linking runs before the piece joins the list, so it is not compared with itself. Moving the
  // unique_ptr afterwards leaves the object where the links point.
  for (const auto& older : gCurves->curves) TryLink(curve.get(), older.get());
  gCurves->curves.push_front(std::move(curve));
}

void TracedCurve(int n, const int* xs, const int* ys) {
  const CurveParams& p = gCurves->params;
  if (n < p.minSegmentLength || n < 2) return;
  std::vector<int> kept{0};
  Simplify(xs, ys, 0, n, p.fitTolerance, kept);
  std::sort(kept.begin(), kept.end());
  std::vector<int> sx, sy;
  for (int k : kept) sx.push_back(xs[k]), sy.push_back(ys[k]);
  sx.push_back(xs[n - 1]);
  sy.push_back(ys[n - 1]);
  const size_t m = sx.size() - 1;
  std::vector<float> lengths(m);
  for (size_t i = 0; i < m; ++i) lengths[i] = static_cast<float>(std::hypot(sx[i + 1] - sx[i], sy[i + 1] - sy[i]));
  size_t start = 0, points = 2;
  double length = lengths[0];
  for (size_t i = 1; i < m; ++i) {
    const double turn =
        (double(sx[i + 1] - sx[i]) * (sx[i] - sx[i - 1]) + double(sy[i + 1] - sy[i]) * (sy[i] - sy[i - 1]));
    // A segment of length 0 has no direction; it counts as straight on and causes no cut.
    const double cosine = lengths[i - 1] > 0 && lengths[i] > 0 ? turn / lengths[i - 1] / lengths[i] : 1.0;
    if (cosine >= p.minCosAngle) {
      ++points;
      length += lengths[i];
      continue;
    }
    if (length > p.minSegmentLength) KeepPiece(sx, sy, start, points, length);
    // The corner vertex belongs to both pieces: a cut at vertex 3 of 0 to 5 gives 0 to 3 and 3 to
    // 5.
    start = i;
    points = 2;
    length = lengths[i];
  }
  if (length > p.minSegmentLength) KeepPiece(sx, sy, start, points, length);
}

PixelCurve* Head(PixelCurve* c) {
  while (c->merged) c = c->merged;
  return c;
}

// Swapping the end values is enough, without changing signs, because both directions point into
// the curve.
void Reverse(PixelCurve* c) {
  std::reverse(c->x.begin(), c->x.end());
  std::reverse(c->y.begin(), c->y.end());
  std::swap(c->startDx, c->endDx);
  std::swap(c->startDy, c->endDy);
  std::swap(c->startId, c->endId);
}

// Appends b to a after turning a so that its linked end comes last. Head finds the chains the two
// pieces belong to by now. As an end occurs in at most one link, a linked end is still an outer
// end of its chain.
void Join(const CurveLink& link) {
  PixelCurve* a = Head(link.a);
  PixelCurve* b = Head(link.b);
  // A chain closing on itself is left open.
  if (a == b) return;
  if (a->startId == link.idA && a->endId != link.idA)
    Reverse(a);
  else if (a->endId != link.idA) {
    printf("Should not reach this point. Must be an error.\n");
    return;
  }
  const bool fromStart = b->startId == link.idB;
  if (!fromStart && b->endId != link.idB) {
    printf("Should not reach this point. Must be an error.\n");
    return;
  }
  if (fromStart) {
    a->x.insert(a->x.end(), b->x.begin(), b->x.end());
    a->y.insert(a->y.end(), b->y.begin(), b->y.end());
    a->endDx = b->endDx, a->endDy = b->endDy, a->endId = b->endId;
  } else {
    a->x.insert(a->x.end(), b->x.rbegin(), b->x.rend());
    a->y.insert(a->y.end(), b->y.rbegin(), b->y.rend());
    a->endDx = b->startDx, a->endDy = b->startDy, a->endId = b->startId;
  }
  a->length = static_cast<float>(a->length + b->length + link.gap);
  b->merged = a;
  // Its points now live in a, and with a positive minCurveLength the zero length keeps b out of
  // the output.
  b->length = 0;
}

}  // namespace

int ExtractCurves(int width, int height, unsigned char* image, const CurveParams* params, CurveOutputFunc output,
                  IMPProgressFunc progress, void* data) {
  CurveState state;
  state.params = *params;
  gCurves = &state;
  struct Clear {
    // Resets the global on every return path, before the local state it points to is destroyed.
    ~Clear() { gCurves = nullptr; }
  } clear;
  progress(0.0, nullptr, data);
  Skeleton(width, height, image);
  if (!progress(0.33, "Extract Curves        ", data)) return 0;
  CutBranch(width, height, image);
  // Offer starts behind this entry, so it must exist before tracing begins. Its ids of -1 match no
  // curve end.
  state.links.push_back({nullptr, nullptr, -1, -1, 0, -1});
  if (!progress(0.57, "Extract Curves         ", data)) return 0;
  FindPixelCurves(width, height, image, TracedCurve);
  // Links are sorted by score, so the best ones are joined first. Joining waits until tracing is
  // finished because a later piece can still displace a link.
  for (auto link = std::next(state.links.begin()); link != state.links.end(); ++link) Join(*link);
  for (const auto& curve : state.curves)
    if (curve->length >= state.params.minCurveLength && output)
      output(static_cast<int>(curve->x.size()), curve->x.data(), curve->y.data());
  progress(1.0, nullptr, data);
  return 1;
}
