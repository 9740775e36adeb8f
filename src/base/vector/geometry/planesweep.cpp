// The sweep's parts: segments and pixel edges, events ordered on 13-digit keys with equivalent ones merged, the
// status of crossing segments, a hot pixel's crossings, and the orientation and segment-meeting predicates.
#include "base/vector/geometry/planesweep.h"

#include <algorithm>
#include <cmath>

#include "base/low/utilities.h"
#include "base/vector/geometry/segments.h"

namespace {

// Settles in which order points, events and segments come and when two of them count as the same,
// using a separate tolerance for each question. Events store rounded keys when their point is set,
// and the queue orders by those keys, so a point must stay alive and unchanged while its event is
// queued. An intersection's segment list links queue and status: merging extends it, and the
// status flips a run only if the list matches its own order. Ids and sequence numbers come from
// two counters shared by the whole process, and the status finds segments by id, not by address.
int32_t gSegmentCounter = 0;
int32_t gEventCounter = 0;

// Pixel sides are shrunk and moved inwards by this much, so that a segment
// running along a side is not taken for one crossing it.
constexpr double kPixelInset = 0.001;
// Bounds a cross product, not a distance: against a segment 100 long, 1e-6 means about 1e-8 off
// the line.
constexpr double kStatusBand = 1e-6;

int Compare13(double a, double b) { return CompareSignificantDigits(a, b, 13); }

bool Equal13(const GDBVertex* a, const GDBVertex* b) {
  return Compare13(a->x, b->x) == 0 && Compare13(a->y, b->y) == 0;
}

// Positive when q lies left of s to t, which is above it for a segment running left to right:
// (0,0), (10,0) and (5,1) give 10.
double Cross(const GDBVertex* s, const GDBVertex* t, const GDBVertex* q) {
  return (t->x - s->x) * (q->y - s->y) - (t->y - s->y) * (q->x - s->x);
}

bool IsVertical(const CLineSegment* s) { return Compare13(s->start->x, s->end->x) == 0; }

// The key order of the event queue without the tie on sequence numbers:
// -1, 0 (same point and kind) or 1.
int ComparePointAndKind(const CSweepEvent* a, const CSweepEvent* b) {
  // Exact comparison is right here because the keys are already rounded; a tolerance would break
  // the consistent order std::set needs. At one point a lower kind goes first, so intersections
  // precede ends, and ends precede starts.
  if (a->keyX != b->keyX) return a->keyX < b->keyX ? -1 : 1;
  if (a->keyY != b->keyY) return a->keyY < b->keyY ? -1 : 1;
  if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
  return 0;
}

// Both kinds are built as CIntersectionEvent, which the casts in CEventQueue rely on.
bool IsMergeable(int kind) { return kind == SWEEP_INTERSECTION || kind == SWEEP_PIXEL_EDGE; }

// Merges the adjacent pairs of the new list into the existing one, each
// pair keeping its order there.
void MergeSegmentLists(std::vector<CLineSegment*>& into, const std::vector<CLineSegment*>& from) {
  // A list of fewer than two segments has no pair and adds nothing.
  for (size_t i = 1; i < from.size(); ++i) {
    CLineSegment *c = from[i - 1], *e = from[i];
    // With {A, B} in place, the pair A, C gives {A, C, B}, and the pair C, B also gives {A, C, B}.
    auto at = std::find(into.begin(), into.end(), c);
    if (at != into.end()) {
      if (at + 1 == into.end() || *(at + 1) != e) into.insert(at + 1, e);
    } else {
      into.insert(std::find(into.begin(), into.end(), e), c);
    }
  }
}

}  // namespace

double PlaneSweepKey(double value) {
  // Infinity times 0.1 stays infinite, so the digit loop below would not end.
  if (!std::isfinite(value)) return value;
  int digits = 0;
  // Counts the digits before the decimal point: 123.456 gives 3, leaving 10 decimals. Values below
  // 1 give 0 and keep 13 decimals.
  for (double m = std::fabs(value); m >= 1.0; m *= 0.1) ++digits;
  if (digits >= 13) return std::nearbyint(value);
  const double scale = PowInt(10.0, 13 - digits);
  const double key = std::nearbyint(value * scale) / scale;
  return key == 0.0 ? 0.0 : key;  // -0 and 0 are one key
}

// The next segment and event get number 1 again. Do this only while no status or queue holds older
// objects: two segments with one id would share an index entry.
void PlaneSweepResetCounters() {
  gSegmentCounter = 0;
  gEventCounter = 0;
}

// Ordering the ends makes a segment run left to right, or upwards when vertical, which gives the
// sign of Cross against it a fixed meaning. Only the addresses of a and b are kept.
CLineSegment::CLineSegment(GDBLayer_t* layer_, int shapeId_, int vertexIndex_, const GDBVertex* a, const GDBVertex* b,
                           char kind_)
    : id(++gSegmentCounter), layer(layer_), shapeId(shapeId_), vertexIndex(vertexIndex_), kind(kind_) {
  const int cx = Compare13(a->x, b->x);
  const bool aFirst = cx < 0 || (cx == 0 && Compare13(a->y, b->y) < 0);
  start = aFirst ? a : b;
  end = aFirst ? b : a;
}

// CHotPixel passes temporaries that are gone after construction. The base has to order those,
// since points is not yet built when it runs.
CPixelEdge::CPixelEdge(CHotPixel* pixel_, char side_, const GDBVertex& a, const GDBVertex& b)
    : CLineSegment(nullptr, -1, 0, &a, &b, 'p'), pixel(pixel_), side(side_), points{a, b} {
  // The base ordered the caller's points; point at the edge's own copies.
  const bool aFirst = start == &a;
  start = &points[aFirst ? 0 : 1];
  end = &points[aFirst ? 1 : 0];
}

// Classes that own their point pass null and call SetPoint in their own constructor, because their
// copy does not exist yet while this base is built.
CSweepEvent::CSweepEvent(int kind_, const GDBVertex* point_) : kind(kind_), point(nullptr), sequence(++gEventCounter) {
  if (point_) SetPoint(point_);
}

// Not to be called on a queued event: changing the keys in place would break the set's order.
void CSweepEvent::SetPoint(const GDBVertex* point_) {
  point = point_;
  keyX = PlaneSweepKey(point->x);
  keyY = PlaneSweepKey(point->y);
}

bool CSweepEvent::matches(const CSweepEvent& other) const {
  return point->x == other.point->x && point->y == other.point->y && kind == other.kind;
}

// The end is read once, here; pointing the segment's end elsewhere later does not move the event.
CEndpointEvent::CEndpointEvent(int kind_, CLineSegment* segment_)
    : CSweepEvent(kind_, kind_ == SWEEP_END ? segment_->end : segment_->start), segment(segment_) {}

CIntersectionEvent::CIntersectionEvent(const GDBVertex& point_, char code_, CLineSegment* first, CLineSegment* second)
    : CIntersectionEvent(SWEEP_INTERSECTION, point_, code_, first, second) {}

CIntersectionEvent::CIntersectionEvent(int kind_, const GDBVertex& point_, char code_, CLineSegment* first,
                                       CLineSegment* second)
    : CSweepEvent(kind_, nullptr), own(point_), code(code_), segments{first, second} {
  SetPoint(&own);
}

CPixelEdgeEvent::CPixelEdgeEvent(const GDBVertex& point_, char code_, CPixelEdge* edge, CLineSegment* other)
    : CIntersectionEvent(SWEEP_PIXEL_EDGE, point_, code_, edge, other) {}

CPixelEvent::CPixelEvent(const GDBVertex& point_, CHotPixel* pixel_, char side_, CLineSegment* segment_)
    : CSweepEvent(SWEEP_PIXEL_CROSSING, nullptr), own(point_), pixel(pixel_), side(side_), segment(segment_) {
  SetPoint(&own);
}

bool SweepEventLess::operator()(const CSweepEvent* a, const CSweepEvent* b) const {
  const int c = ComparePointAndKind(a, b);
  if (c != 0) return c < 0;
  // Answering false both ways makes the set treat two such events as one. Other kinds fall back to
  // the sequence, so several segments can end or start at one point and come out in order of
  // creation.
  if (IsMergeable(a->kind)) return false;
  return a->sequence < b->sequence;
}

CEventQueue::~CEventQueue() {
  for (CSweepEvent* e : events_) delete e;
}

CSweepEvent* CEventQueue::findEquivalent(const CSweepEvent& event) const {
  // The set stores non-const pointers; the lookup only compares and changes nothing.
  CSweepEvent* key = const_cast<CSweepEvent*>(&event);
  auto at = events_.find(key);
  if (at != events_.end()) return *at;
  // For the other kinds the sequence is part of the order, so only the event itself could have
  // been found.
  if (!IsMergeable(event.kind)) return nullptr;
  // Points one 13-digit step apart may round to neighbouring keys: the
  // events beside the place the new one would take are checked by the rule
  // itself.
  auto after = events_.lower_bound(key);
  // Looks at up to four events from the insertion place upwards, then up to four below it. Events
  // of other kinds at the same point can lie in between, so the nearest neighbour alone is not
  // enough.
  for (int side = 0; side < 2; ++side) {
    auto near = after;
    if (side == 1) {
      if (near == events_.begin()) break;
      --near;
    }
    for (int step = 0; step < 4 && near != events_.end(); ++step) {
      const CSweepEvent* other = *near;
      if (other->kind == event.kind && Equal13(other->point, event.point)) return *near;
      if (side == 0) {
        ++near;
      } else {
        if (near == events_.begin()) break;
        --near;
      }
    }
  }
  return nullptr;
}

// Takes ownership, so the caller must go on with the returned pointer. An event already queued
// must not be passed again: it would be found as its own equivalent and freed.
CSweepEvent* CEventQueue::insert(CSweepEvent* event) {
  if (!event) return nullptr;
  // The set by itself would notice only equal keys, not neighbours that agree at 13 digits.
  CSweepEvent* existing = findEquivalent(*event);
  if (!existing) {
    events_.insert(event);
    return event;
  }
  if (IsMergeable(event->kind) && static_cast<CIntersectionEvent*>(event)->code == '1')
    MergeSegmentLists(static_cast<CIntersectionEvent*>(existing)->segments,
                      static_cast<CIntersectionEvent*>(event)->segments);
  delete event;
  return existing;
}

CSweepEvent* CEventQueue::pop() {
  if (events_.empty()) return nullptr;
  CSweepEvent* first = *events_.begin();
  events_.erase(events_.begin());
  return first;
}

// For mergeable kinds the lookup can find a different event with the same keys, so the address is
// compared before anything is removed.
bool CEventQueue::take(CSweepEvent* event) {
  auto at = events_.find(event);
  if (at == events_.end() || *at != event) return false;
  events_.erase(at);
  return true;
}

bool CEventQueue::holdsBoth(const CIntersectionEvent& event) const {
  const CSweepEvent* existing = findEquivalent(event);
  if (!existing || !IsMergeable(existing->kind) || event.segments.size() < 2) return false;
  const auto& list = static_cast<const CIntersectionEvent*>(existing)->segments;
  return std::find(list.begin(), list.end(), event.segments[0]) != list.end() &&
         std::find(list.begin(), list.end(), event.segments[1]) != list.end();
}

int CSweepStatus::PositionOf(const CLineSegment* segment) const {
  auto at = index_.find(segment->id);
  return at == index_.end() ? -1 : at->second;
}

// Positions below from have not moved, so their entries still hold.
void CSweepStatus::Reindex(size_t from) {
  for (size_t i = from; i < list_.size(); ++i) index_[list_[i]->id] = static_cast<int>(i);
}

// Walks up from the lowest segment until q is no longer above. With A from (0,0) to (10,0), B from
// (0,5) to (10,5) and q at (2,3), Cross gives 30 for A and -20 for B, so the segment goes between
// them.
bool CSweepStatus::insert(CLineSegment* segment, const GDBVertex* q, CLineSegment** overlapping) {
  if (overlapping) *overlapping = nullptr;
  auto place = [&](size_t at) {
    list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(at), segment);
    Reindex(at);
    return true;
  };
  for (size_t i = 0; i < list_.size(); ++i) {
    const CLineSegment* e = list_[i];
    const double cross = Cross(e->start, e->end, q);
    if (cross < -kStatusBand) return place(i);
    if (!PlaneSweepPointOnLine(cross, kStatusBand, e, q)) continue;
    // Several neighbours may pass through q, where the cross product cannot rank them. The new
    // segment's far end decides its place within this run.
    size_t runEnd = i + 1;
    while (runEnd < list_.size() &&
           PlaneSweepPointOnLine(Cross(list_[runEnd]->start, list_[runEnd]->end, q), kStatusBand, list_[runEnd], q))
      ++runEnd;
    for (size_t r = i; r < runEnd; ++r) {
      CLineSegment* run = list_[r];
      // For a run segment from (0,0) to (10,0), q at (5,0) and a far end at (8,-3), this is -30,
      // so the new segment goes below it.
      const double endCross = Cross(run->start, run->end, segment->end);
      if (endCross < -kStatusBand) return place(r);
      // Both q and the far end lie on this line, so no order exists; the status stays unchanged.
      if (PlaneSweepPointOnLine(endCross, kStatusBand, run, segment->end)) {
        if (overlapping) *overlapping = run;
        return false;
      }
    }
    return place(runEnd);
  }
  return place(list_.size());
}

// A segment that is not in the status is ignored. Those above it move down one place and are
// reindexed.
void CSweepStatus::remove(CLineSegment* segment) {
  const int at = PositionOf(segment);
  if (at < 0) return;
  list_.erase(list_.begin() + at);
  index_.erase(segment->id);
  Reindex(static_cast<size_t>(at));
}

bool CSweepStatus::contains(const CLineSegment* segment) const { return index_.count(segment->id) != 0; }

// Beyond a crossing the segments continue in the opposite order: {A, B, C, D} with an event of {B,
// C} becomes {A, C, B, D}.
void CSweepStatus::reverse(const CIntersectionEvent& event) {
  const auto& s = event.segments;
  if (s.empty()) return;
  const int first = PositionOf(s.front()), last = PositionOf(s.back());
  if (first < 0 || last < 0 || last < first) return;
  // The run must hold exactly the event's segments, in the event's order.
  if (static_cast<size_t>(last - first + 1) != s.size()) return;
  for (size_t k = 0; k < s.size(); ++k)
    if (list_[static_cast<size_t>(first) + k] != s[k]) return;
  std::reverse(list_.begin() + first, list_.begin() + last + 1);
  Reindex(static_cast<size_t>(first));
}

CLineSegment* CSweepStatus::previous(const CLineSegment* segment) const {
  const int at = PositionOf(segment);
  // Covers both the lowest segment (0) and one that is not in the status (-1).
  return at > 0 ? list_[static_cast<size_t>(at) - 1] : nullptr;
}

CLineSegment* CSweepStatus::next(const CLineSegment* segment) const {
  const int at = PositionOf(segment);
  // The sign must be tested first: -1 cast to size_t plus 1 wraps to 0, which would return the
  // lowest segment.
  return at >= 0 && static_cast<size_t>(at) + 1 < list_.size() ? list_[static_cast<size_t>(at) + 1] : nullptr;
}

bool CSweepStatus::verticals(const CLineSegment* segment, std::vector<CLineSegment*>& out) const {
  const double x = segment->start->x;
  for (CLineSegment* v : list_)
    if (IsVertical(v) && Compare13(x, v->start->x) >= 0 && Compare13(x, v->end->x) <= 0) out.push_back(v);
  // out is not cleared, so entries it already held also make this true.
  return !out.empty();
}

std::vector<CLineSegment*> CSweepStatus::order() const { return list_; }

// For p (2.3, 4.7) and grid size 1 the centre is (2.5, 4.5); the lower edge runs from (2.3, 4.001)
// to (2.999, 4.001), the upper one at y 4.999. Both start at p.x, not at the pixel's left side.
CHotPixel::CHotPixel(const GDBVertex& p, double gridSize)
    : centre(SnapToPixelCentre(p, gridSize)), point(p), halfSize(gridSize * 0.5) {
  const double right = centre.x + halfSize - kPixelInset;
  const double low = centre.y - halfSize + kPixelInset, high = centre.y + halfSize - kPixelInset;
  lower = new CPixelEdge(this, 't', GDBVertex{p.x, low, 0}, GDBVertex{right, low, 0});
  upper = new CPixelEdge(this, 'b', GDBVertex{p.x, high, 0}, GDBVertex{right, high, 0});
}

// Only the two edges are owned, not the listed segments. No status or event may still use the
// edges by then.
CHotPixel::~CHotPixel() {
  delete lower;
  delete upper;
}

// Tests full-width sides, unlike the lower and upper edges. The grid size must exceed 0.002, or
// the inset makes opposite sides change places.
void CHotPixel::crossings(std::vector<PixelCrossing>& out, CLineSegment* segment) const {
  const double left = centre.x - halfSize + kPixelInset, right = centre.x + halfSize - kPixelInset;
  const double low = centre.y - halfSize + kPixelInset, high = centre.y + halfSize - kPixelInset;
  struct Side {
    char letter;
    GDBVertex from, to;
  };
  const Side sides[4] = {{'t', {left, low, 0}, {right, low, 0}},
                         {'b', {left, high, 0}, {right, high, 0}},
                         {'l', {left, low, 0}, {left, high, 0}},
                         {'r', {right, low, 0}, {right, high, 0}}};
  for (const Side& side : sides) {
    GDBVertex p{};
    if (PlaneSweepSegSegInt(&side.from, &side.to, segment->start, segment->end, &p) != '1') continue;
    // The computed point carries rounding error, so the coordinate that is fixed along this side
    // is set exactly.
    if (side.letter == 't' || side.letter == 'b')
      p.y = side.from.y;
    else
      p.x = side.from.x;
    out.push_back(PixelCrossing{side.letter, p, segment});
  }
}

// Gives 1 when r is left of p to q, -1 when right. The 0.001 bounds twice the triangle's area, so
// the longer p to q is, the closer r must be to count as collinear.
int PlaneSweepOrientation(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r) {
  const double c = (r->y - p->y) * (q->x - p->x) - (q->y - p->y) * (r->x - p->x);
  if (c > 0.001) return 1;
  if (c < -0.001) return -1;
  return 0;
}

bool PlaneSweepCollinear(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r) {
  return PlaneSweepOrientation(p, q, r) == 0;
}

// Presumes the three points are collinear, so one coordinate is enough: x, or y when p and q share
// their x. Both ends count as between, in either order.
bool PlaneSweepBetween(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r) {
  if (Compare13(p->x, q->x) != 0) return (p->x <= r->x && r->x <= q->x) || (p->x >= r->x && r->x >= q->x);
  return (p->y <= r->y && r->y <= q->y) || (p->y >= r->y && r->y >= q->y);
}

char PlaneSweepParallelInt(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c, const GDBVertex* d,
                           GDBVertex* out) {
  // Testing c is enough: the lines are already known to be parallel, so d lies on the same one.
  if (!PlaneSweepCollinear(a, b, c)) return '0';
  // The first end found inside the other segment is reported: for 0 to 10 and 5 to 15 on one axis
  // it is c, at 5; for 0 to 10 and -5 to 5 it is d, at 5.
  const GDBVertex* found = PlaneSweepBetween(a, b, c)   ? c
                           : PlaneSweepBetween(a, b, d) ? d
                           : PlaneSweepBetween(c, d, a) ? a
                           : PlaneSweepBetween(c, d, b) ? b
                                                        : nullptr;
  if (!found) return '0';
  if (out) *out = *found;
  return 'e';
}

// Solves for the fractions s along a to b and t along c to d. For (0,0)-(10,10) and (0,10)-(10,0),
// denom is 200 and both numerators are 100, so s and t are 0.5 and the point is (5,5).
char PlaneSweepSegSegInt(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c, const GDBVertex* d,
                         GDBVertex* out) {
  const double denom = a->x * (d->y - c->y) + b->x * (c->y - d->y) + d->x * (b->y - a->y) + c->x * (a->y - b->y);
  if (denom == 0.0) return PlaneSweepParallelInt(a, b, c, d, out);
  auto on = [](const GDBVertex* u, const GDBVertex* v, const GDBVertex* x) {
    return PlaneSweepCollinear(u, v, x) && PlaneSweepBetween(u, v, x);
  };
  // Comes before the division so that a contact within the collinearity tolerance returns the
  // exact end point, not a computed one near it.
  const GDBVertex* touch = on(c, d, a) ? a : on(c, d, b) ? b : on(a, b, c) ? c : on(a, b, d) ? d : nullptr;
  if (touch) {
    if (out) *out = *touch;
    return 'v';
  }
  const double numS = a->x * (d->y - c->y) + c->x * (a->y - d->y) + d->x * (c->y - a->y);
  const double numT = -(a->x * (c->y - b->y) + c->x * (b->y - a->y) + b->x * (a->y - c->y));
  const char code = numS == 0.0 || numS == denom || numT == 0.0 || numT == denom ? 'v' : '?';
  const double s = numS / denom, t = numT / denom;
  if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) {
    if (out) *out = GDBVertex{a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), 0.0};
    return '1';
  }
  if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) return '0';
  // With s or t exactly 0 or 1 and no end point accepted above, out keeps its old content.
  return code;
}

// The tolerance is absolute, so unlike the 13-digit rule it does not widen for large coordinates.
bool PlaneSweepPointLess(const GDBVertex* a, const GDBVertex* b) {
  if (a->x <= b->x - 1e-9) return true;
  return std::fabs(a->x - b->x) < 1e-9 && a->y <= b->y - 1e-9;
}

bool PlaneSweepSamePoint(const GDBVertex* a, const GDBVertex* b) {
  return std::fabs(a->x - b->x) < 1e-9 && std::fabs(a->y - b->y) < 1e-9;
}

// cross must have been computed against e. For a segment that is not vertical, only nearness to
// its line is tested, not whether p lies within its ends.
bool PlaneSweepPointOnLine(double cross, double band, const CLineSegment* e, const GDBVertex* p) {
  if (cross < -band || cross > band) return false;
  if (!IsVertical(e)) return true;
  // On a vertical segment only inner points count, so one that starts at its end point is not
  // taken as lying on it.
  return !PlaneSweepSamePoint(p, e->start) && !PlaneSweepSamePoint(p, e->end) &&
         PlaneSweepBetween(e->start, e->end, p) && PlaneSweepCollinear(e->start, e->end, p);
}

// With size 10, x = -3 gives floor(-0.3) = -1 and centre -5, while x = 10 belongs to the next
// cell, with centre 15. size must not be zero.
GDBVertex SnapToPixelCentre(const GDBVertex& p, double size) {
  return GDBVertex{size * (std::floor(p.x / size) + 0.5), size * (std::floor(p.y / size) + 0.5), 0.0};
}
