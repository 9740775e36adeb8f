// Lines of a layer broken where they cross or touch other lines, and
// under- and overshooting line ends moved onto the line they miss. Every
// operation collects break points first, sorts and thins them, and then
// cuts each line at its points: the line keeps its id and record on its
// first piece and every further piece is a new shape with a copy of the
// record. A cancel through the progress function is error 3; the shapes
// rewritten until then stay and nothing is broken.
#pragma once

#include <functional>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// One break point: on the segment from vertex `segment` to the next of
// the shape.
struct ZYQ_API ShootPoint {
  int shapeId;
  int segment;
  double x, y, z;
};

class ZYQ_API ShootRecord {
 public:
  ShootRecord() { points_.reserve(1000); }
  void Add(int shapeId, int segment, double x, double y, double z);
  int Count() const { return static_cast<int>(points_.size()); }
  // By shape, segment and then |dx| + |dy| + |dz| from the segment's
  // first vertex, which startOf gives (shape id, segment index).
  void Sort(const std::function<GDBVertex(int, int)>& startOf);
  // Sorted by the layer's vertices.
  void Sort(GDBLayer_t* layer);
  // Drops each point of the last kept point's shape, on its segment or a
  // neighbour, whose x, y and z each lie within d of it.
  void Thin(double d);
  // Drops the points within t (in x and in y, strictly) of their shape's
  // first or last vertex.
  void DropNearEnds(GDBLayer_t* layer, double t);
  // The next point from the first; 0 past the last.
  int Next(ShootPoint* point);
  const std::vector<ShootPoint>& Points() const { return points_; }

 private:
  std::vector<ShootPoint> points_;
  size_t cursor_ = 0;
};

// The pieces of a line cut at its sorted break points (all of one line).
std::vector<std::vector<GDBVertex>> VCTCutLine(const GDBVertex* v, int n, const ShootPoint* points, int count);

// The point of the line within the distance of (x, y): -2 when there is
// none (also for a point exactly on the line's first or last vertex), -1
// when it is the line's first or last vertex, else the segment holding it.
ZYQ_API int GetShootPoint(double x, double y, const GDBVertex* vertices, int count, double distance, double* outX,
                          double* outY, double* outZ);
// Cuts the layer's shapes at the sorted and thinned points.
ZYQ_API void BreakShootSegments(GDBLayer_t* layer, ShootRecord* record);
// Line ends that stop short of, or run past, a line within the distance
// are settled: with breakLines set they move onto the other line, which
// is cut there; an end near another line's end stays where it is.
ZYQ_API void RemoveUnderOverShoots(GDBLayer_t* layer, double distance, int breakLines, IMPProgressFunc progress,
                                   void* data);
// Line ends within the distance of a line of the reference layer (its
// assembled areas for a topological area layer) move onto it.
ZYQ_API void RemoveUnderOverShootsRef(GDBLayer_t* layer, GDBLayer_t* reference, double distance,
                                      IMPProgressFunc progress, void* data);
// Lines cut where they cross or share a stretch with another line of the
// layer; a line is not cut within the tolerance of its own ends.
ZYQ_API void BreakAtIntersection(GDBLayer_t* layer, IMPProgressFunc progress, void* data);
// Lines cut where they cross themselves.
ZYQ_API void BreakAtSelfIntersec(GDBLayer_t* layer, IMPProgressFunc progress, void* data);
// Lines cut where they cross the lines of the reference layer, which is
// only read.
ZYQ_API void BreakAtIntersectionRef(GDBLayer_t* layer, GDBLayer_t* reference, IMPProgressFunc progress, void* data);
