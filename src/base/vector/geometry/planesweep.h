// The building blocks of a sweep-line search for the meeting points of the
// straight segments of vector shapes, with snap rounding through the hot
// pixels of a square grid: segments and events, the event queue, the sweep
// status, hot pixels and the predicates they share. The sweep itself lives
// with the vector analysis; nothing here reads or writes a layer.
//
// Coordinates are compared at 13 significant digits. That rule is neither
// symmetric nor transitive, so the ordered containers here key on each
// coordinate rounded once to its 13 digits (a consistent order) and merge
// neighbours that the 13-digit rule calls equal afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
class CHotPixel;

// One straight segment of a shape, or an edge of a hot pixel. The ends
// point into vertex arrays that outlive the segment; a caller may move an
// end by pointing it elsewhere.
struct ZYQ_API CLineSegment {
  // Draws the next id; start becomes the lower of a and b (x first, then
  // y, at 13 digits; with both equal, b).
  CLineSegment(GDBLayer_t* layer, int shapeId, int vertexIndex, const GDBVertex* a, const GDBVertex* b,
               char kind = 'u');
  int32_t id;
  GDBLayer_t* layer;  // null for a pixel edge
  int32_t shapeId;    // -1 for a pixel edge
  // The index in the shape of the segment's later vertex (the first
  // segment has 1); 32 bits, so that long lines are cut where they should.
  int32_t vertexIndex;
  char kind;  // 'u' a shape's segment, 'p' a pixel edge
  const GDBVertex* start;
  const GDBVertex* end;
};

// The lower ('t') or upper ('b') edge of a hot pixel; owns its two points.
struct ZYQ_API CPixelEdge : CLineSegment {
  CPixelEdge(CHotPixel* pixel, char side, const GDBVertex& a, const GDBVertex& b);
  CHotPixel* pixel;
  char side;
  GDBVertex points[2];
};

// A meeting point found for one segment of a shape.
struct ZYQ_API CIntersection {
  double x, y, z;
  GDBLayer_t* layer;
  int32_t shapeId;
  int32_t vertexIndex;  // the point lies on the segment ending at this vertex
  int32_t segmentId;
};

enum { SWEEP_INTERSECTION = 0, SWEEP_END = 1, SWEEP_START = 2, SWEEP_PIXEL_EDGE = 5, SWEEP_PIXEL_CROSSING = 7 };

class ZYQ_API CSweepEvent {
 public:
  virtual ~CSweepEvent() = default;
  // Both points exactly equal and the kinds the same.
  bool matches(const CSweepEvent& other) const;
  int32_t kind;
  const GDBVertex* point;
  int32_t sequence;
  // The point's coordinates rounded to 13 digits, the queue's keys; set
  // with the point.
  double keyX = 0.0;
  double keyY = 0.0;

 protected:
  CSweepEvent(int kind, const GDBVertex* point);
  void SetPoint(const GDBVertex* point);
};

// Kind 1 at the segment's end or kind 2 at its start; the point is the
// segment's own, not a copy.
class ZYQ_API CEndpointEvent : public CSweepEvent {
 public:
  CEndpointEvent(int kind, CLineSegment* segment);
  CLineSegment* segment;
};

class ZYQ_API CIntersectionEvent : public CSweepEvent {
 public:
  CIntersectionEvent(const GDBVertex& point, char code, CLineSegment* first, CLineSegment* second);
  GDBVertex own;
  char code;  // what PlaneSweepSegSegInt answered
  std::vector<CLineSegment*> segments;

 protected:
  CIntersectionEvent(int kind, const GDBVertex& point, char code, CLineSegment* first, CLineSegment* second);
};

// A meeting with a pixel edge, which is the first of the two segments.
class ZYQ_API CPixelEdgeEvent : public CIntersectionEvent {
 public:
  CPixelEdgeEvent(const GDBVertex& point, char code, CPixelEdge* edge, CLineSegment* other);
};

// A segment leaving a hot pixel through a side.
class ZYQ_API CPixelEvent : public CSweepEvent {
 public:
  CPixelEvent(const GDBVertex& point, CHotPixel* pixel, char side, CLineSegment* segment);
  GDBVertex own;
  CHotPixel* pixel;
  char side;
  CLineSegment* segment;
};

// The event order: x, then y (13 digits), then kind; kinds 1, 2 and 7 then
// by sequence, kinds 0 and 5 equivalent at one point.
struct ZYQ_API SweepEventLess {
  bool operator()(const CSweepEvent* a, const CSweepEvent* b) const;
};

// Owns the events it holds: pop hands the first to the caller, the
// destructor frees the rest.
class ZYQ_API CEventQueue {
 public:
  CEventQueue() = default;
  CEventQueue(const CEventQueue&) = delete;
  CEventQueue& operator=(const CEventQueue&) = delete;
  virtual ~CEventQueue();
  // Queues the event, or for an intersection at a point that has one of
  // its kind already merges a code '1' event's segments into it; an event
  // that is merged or refused is freed. Returns the event that stands for
  // it in the queue (null when refused).
  CSweepEvent* insert(CSweepEvent* event);
  CSweepEvent* pop();
  // An equivalent event lists both the given event's first and second
  // segments.
  bool holdsBoth(const CIntersectionEvent& event) const;
  // Takes the event out without freeing it; false when it is not queued.
  bool take(CSweepEvent* event);
  // The queued event equivalent to the given one, or null.
  CSweepEvent* findEquivalent(const CSweepEvent& event) const;
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }

 private:
  std::set<CSweepEvent*, SweepEventLess> events_;
};

class ZYQ_API CSweepStatus {
 public:
  CSweepStatus() = default;
  CSweepStatus(const CSweepStatus&) = delete;
  CSweepStatus& operator=(const CSweepStatus&) = delete;
  virtual ~CSweepStatus() = default;
  // Places the segment at point (its start); false with overlapping set
  // when it runs along a segment already there.
  bool insert(CLineSegment* segment, const GDBVertex* point, CLineSegment** overlapping);
  void remove(CLineSegment* segment);
  bool contains(const CLineSegment* segment) const;
  // Flips the run of the event's segments when the status holds exactly
  // them, in their order, one after another.
  void reverse(const CIntersectionEvent& event);
  CLineSegment* previous(const CLineSegment* segment) const;
  CLineSegment* next(const CLineSegment* segment) const;
  // Appends the status's vertical segments at the x of the segment's start.
  bool verticals(const CLineSegment* segment, std::vector<CLineSegment*>& out) const;
  int size() const { return static_cast<int>(list_.size()); }
  // The segments from the lowest up.
  std::vector<CLineSegment*> order() const;

 private:
  using List = std::vector<CLineSegment*>;
  // Kept as a vector of positions: the status is walked from the lowest
  // segment on every insert anyway.
  List list_;
  int PositionOf(const CLineSegment* segment) const;
  std::map<int32_t, int> index_;  // segment id -> position
  void Reindex(size_t from);
};

struct PixelCrossing {
  char side;
  GDBVertex point;
  CLineSegment* segment;
};

class ZYQ_API CHotPixel {
 public:
  CHotPixel(const GDBVertex& point, double gridSize);
  CHotPixel(const CHotPixel&) = delete;
  CHotPixel& operator=(const CHotPixel&) = delete;
  virtual ~CHotPixel();
  // Appends the segment's proper crossings with the sides 't', 'b', 'l'
  // and 'r', in that order.
  void crossings(std::vector<PixelCrossing>& out, CLineSegment* segment) const;
  GDBVertex centre;
  GDBVertex point;
  double halfSize;
  CPixelEdge* lower;  // side 't'
  CPixelEdge* upper;  // side 'b'
  std::vector<CLineSegment*> segments;
  std::vector<CLineSegment*> extra1;
  std::vector<CLineSegment*> extra2;
};

// The process-wide counters of segment ids and event sequence numbers;
// tests set them back to make ids predictable.
ZYQ_API void PlaneSweepResetCounters();

ZYQ_API int PlaneSweepOrientation(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r);
ZYQ_API bool PlaneSweepCollinear(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r);
ZYQ_API bool PlaneSweepBetween(const GDBVertex* p, const GDBVertex* q, const GDBVertex* r);
// '1' a proper crossing, 'v' a touch at an end point, 'e' a collinear
// overlap, '0' none; out is set for '1', 'e' and an end-point 'v'.
ZYQ_API char PlaneSweepSegSegInt(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c, const GDBVertex* d,
                                 GDBVertex* out);
ZYQ_API char PlaneSweepParallelInt(const GDBVertex* a, const GDBVertex* b, const GDBVertex* c, const GDBVertex* d,
                                   GDBVertex* out);
ZYQ_API bool PlaneSweepPointLess(const GDBVertex* a, const GDBVertex* b);
ZYQ_API bool PlaneSweepSamePoint(const GDBVertex* a, const GDBVertex* b);
ZYQ_API bool PlaneSweepPointOnLine(double cross, double band, const CLineSegment* segment, const GDBVertex* point);
// The centre of the grid cell holding the point; cells are [k s, (k+1) s),
// so a negative coordinate goes to the cell below zero.
ZYQ_API GDBVertex SnapToPixelCentre(const GDBVertex& point, double size);
// A coordinate rounded to 13 significant digits: the key of the ordered
// containers.
ZYQ_API double PlaneSweepKey(double value);
