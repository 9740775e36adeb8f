// Editing of unstructured (non-topological) polygon layers with a drawn
// line: the crossings of the line with a polygon's rings, the arcs of the
// line between two crossings with one ring, and whole polygons made or
// split by those arcs. Run between the start and stop of undo recording,
// every shape rewritten or created is undoable.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct gpc_polygon;

// 0: the crossing is the vertex at the position; 1: it lies inside the
// segment that starts there.
typedef int32_t Intersect_Type;

struct CrossData_t {
  int32_t shapeId;
  int32_t ring;
  int32_t ringPosition;
  Intersect_Type ringType;
  int32_t linePosition;
  Intersect_Type lineType;
  double x, y, z;
};

// One arc: the crossings bounding it and its vertices.
struct CrossShapeObj {
  std::vector<CrossData_t> crossings;
  std::vector<GDBVertex> vertices;
  int32_t inside = 0;
};

class ZYQ_API EditUnstructShapes {
 public:
  EditUnstructShapes(GDBLayer_t* layer, int firstId, int secondId);
  virtual ~EditUnstructShapes();
  // Pieces are owned once: an edit is never copied.
  EditUnstructShapes(const EditUnstructShapes&) = delete;
  EditUnstructShapes& operator=(const EditUnstructShapes&) = delete;
  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  void SetSplit(int split) { split_ = split; }
  void SetAttributeCopy(int copy) { attributeCopy_ = copy; }
  virtual int Run() { return 1; }

  // The crossings of the line with the main shape's rings, keyed by line
  // segment; answers their number.
  int BuildLineSegmentCrossData();
  // Moves the crossings into the working list, ring by ring in line order;
  // validate 1 leaves out rings crossed fewer than twice.
  int ReArrangeCrossData(int validate);
  // The arcs between successive crossings with one ring, with whether each
  // lies inside that ring.
  int BuildShapeCrossPolyData();
  static int GetIntersectionType(double x, double y, const GDBVertex* segment, Intersect_Type* type);
  int FindZValue(double x, double y, double* z) const;
  const std::vector<CrossData_t>& GetCrossList() const { return crossList_; }
  const std::vector<CrossShapeObj*>& GetPieces() const { return pieces_; }

 protected:
  // The vertices of one ring of the main shape; false when it cannot be read.
  bool Ring(int ring, std::vector<GDBVertex>* out) const;
  int RingCount() const;
  void AddZValueToMap(int shapeId);
  void AddZValueToMap(const GDBVertex* vertices, int count);
  int IsArcInsidePolyRing(int ring, const std::vector<GDBVertex>& arc) const;
  // New shapes for every outer contour, with a copy of the shape's record.
  int AddNewShape(int shapeId, const gpc_polygon& polygon);
  // A new shape (id -1) or the shape itself rewritten with the vertex
  // lists as rings, z from the map.
  int WriteShape(int shapeId, int target, const std::vector<std::vector<GDBVertex>>& rings);
  void FreeCrossShapeObj();

  GDBLayer_t* layer_;
  int firstId_, secondId_, mainId_;
  double tolerance_;
  const GDBVertex* line_ = nullptr;
  int lineCount_ = 0;
  int ringStartField_;
  std::multimap<int32_t, CrossData_t> crossMap_;
  std::vector<CrossData_t> crossList_;
  std::vector<CrossShapeObj*> pieces_;
  std::multimap<double, std::multimap<double, double>> zMap_;
  int split_ = 0, attributeCopy_ = 0;
};

class ZYQ_API CreateWholePolygon : public EditUnstructShapes {
 public:
  CreateWholePolygon(GDBLayer_t* layer, int firstId, int secondId, const GDBVertex* vertices, int count);
  int Run() override;

 private:
  int AddOutsideShapes();
  int AddInsideShapes();
  // The two candidate rings of an arc on ring 0 as clipper polygons.
  bool FormCandidates(const CrossShapeObj& arc, std::vector<GDBVertex>* a, std::vector<GDBVertex>* b) const;
};

// 1 when the line made or split polygons or crossed nothing twice; 0 when
// the ids differ, the line has fewer than 2 vertices, the polygon is
// crossed fewer than twice or has holes (not edited by lines yet).
ZYQ_API int GDBCreateWholePolygons(GDBLayer_t* layer, int firstId, int secondId, int count, const GDBVertex* vertices,
                                   double tolerance, int split, int unused);
