// Editing of unstructured (non-topological) layers: the crossings of a
// line with a shape's rings, the arcs of the line between two crossings
// with one ring, whole polygons made or split by those arcs, and two
// shapes broken where they cross. Run between the start and stop of undo
// recording, every shape rewritten or created is undoable.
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
  // validate 1 leaves out rings crossed fewer than twice, 0 keeps the map
  // for a second ordering.
  int ReArrangeCrossData(int validate);
  // The arcs between successive crossings with one ring, with whether each
  // lies inside that ring.
  int BuildShapeCrossPolyData();
  // The line cut at its crossings; pieces of one vertex are dropped.
  int BuildShapeCrossLineData();
  static int GetIntersectionType(double x, double y, const GDBVertex* segment, Intersect_Type* type);
  int FindZValue(double x, double y, double* z) const;
  // 0 when a ring of more than two vertices is open, or when the shape has
  // no such ring at all (a bare segment encloses nothing).
  int IsShapeClosed(int shapeId) const;
  const std::vector<CrossData_t>& GetCrossList() const { return crossList_; }
  const std::vector<CrossShapeObj*>& GetPieces() const { return pieces_; }

 protected:
  using VertexList = std::vector<GDBVertex>;
  // The vertices of one ring of a shape; false when it cannot be read.
  bool RingOf(int shapeId, int ring, VertexList* out) const;
  int RingCountOf(int shapeId) const;
  bool Ring(int ring, VertexList* out) const { return RingOf(mainId_, ring, out); }
  int RingCount() const { return RingCountOf(mainId_); }
  void AddZValueToMap(int shapeId);
  void AddZValueToMap(const GDBVertex* vertices, int count);
  int IsArcInsidePolyRing(int ring, const VertexList& arc) const;
  // Piece builders over the line (useLine 1) or a ring of the main shape.
  int AddFirstLineSegment(int start, const CrossData_t& c, const GDBVertex* v, int count, VertexList* out,
                          int useLine) const;
  int AddLastLineSegment(const CrossData_t& c, const GDBVertex* v, int count, VertexList* out, int useLine) const;
  int BuildVerticesInShape(const CrossData_t& c1, const CrossData_t& c2, VertexList* out) const;
  int BuildMainVerticesSegment(const CrossData_t& c1, const CrossData_t& c2, VertexList* out,
                               const VertexList& ring) const;
  void AddPiece(VertexList&& vertices);
  // Every ring as a contour (ring 0 outer, the others holes), or the holes
  // alone; false for a shape of one ring.
  bool AddShapeToGPCStruct(int shapeId, gpc_polygon* polygon) const;
  bool AddRingsToGPCStruct(int shapeId, gpc_polygon* polygon) const;
  // New shapes for every outer contour with the holes inside it, each
  // with a copy of the shape's record.
  int AddNewShape(int shapeId, const gpc_polygon& polygon);
  // The same, but the first outer contour rewrites the shape itself; a
  // polygon without outer contours leaves it as it was.
  int ModifyShape(int shapeId, const gpc_polygon& polygon);
  // A new shape (target -1) or the target rewritten with the vertex lists
  // as rings and a copy of the shape's record. Areas take z from the map
  // and have their rings closed; lines are written as they are.
  int WriteShape(int shapeId, int target, const std::vector<VertexList>& rings, bool area = true);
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
  int CreateWholePolygonShapes();
  int AddOutsideShapes();
  int AddRingShapes();
  int AddOutsideRingShapes();
  int AddInsideRingShapes();
  int AddInsideShapes();
  int RearrangeMainShape();
  // The pieces that the arcs inside one ring cut it into.
  std::vector<VertexList> RefinePieces(int ring) const;
  // The two candidate rings of an arc: a is the ring with its stretch
  // between the crossings replaced by the arc, b the area between the arc
  // and that stretch.
  bool FormNewVertices(const CrossShapeObj& arc, VertexList* a, VertexList* b) const;
  // Of an arc's two candidates, the one lying outside the ring.
  const VertexList& ChooseOutside(const VertexList& a, const VertexList& b, const VertexList& ring) const;
  // Hole i widened by the pieces cut out next to it.
  void GetRingContour(int ring, std::vector<VertexList>* outer) const;
  int AddShapeGroup(const std::vector<VertexList>& pieces, int replaceFirst);
  int AddShapeGroupWithRings(const std::vector<VertexList>& pieces);
  int IsAllVerticesInsideMainRing(int ring) const;
  // 1 when the hole lies in the piece's first contour: every vertex with
  // all 1, else one test point of it.
  int IsRingInsideContour(const VertexList& piece, const VertexList& hole, int all) const;
  // A first contour with at least three corners apart by more than the
  // tolerance; GetResultStruct also asks for an outer contour.
  int IsResultRealPolygon(const gpc_polygon& polygon) const;
  int GetResultStruct(const gpc_polygon& polygon) const;
  // The main shape's vertices replaced by one ring, ring starts emptied.
  int ModifyShapeVertices(const VertexList& vertices);
  // Each outer contour of a clipper result, closed; holes are skipped.
  std::vector<VertexList> AddVerticesToVector(const gpc_polygon& polygon) const;
  // An arc between two crossings with a hole that stays in the polygon's
  // body; one leaving it is handled by the outer ring's arcs.
  bool IsArcInsideMainRing(const CrossShapeObj& arc) const;
  // Over the arcs (an arc's ring is that of its first crossing): one
  // outside its ring, one inside, one on a hole, one on a hole outside
  // it, one on the outer ring.
  int IsOutSideLineExisting() const;
  int IsInSideLineExisting() const;
  int IsRingLineExisting() const;
  int IsOutSideRingExisting() const;
  int IsMainRingCrossed() const;

  std::multimap<int32_t, VertexList> ringPieces_;
};

// 1 when the line made or split polygons, or nothing was to be done after
// the crossings were found; 0 when the ids differ, the line has fewer than
// 2 vertices or the polygon is crossed fewer than twice. A tolerance of 0
// keeps the layer's.
ZYQ_API int GDBCreateWholePolygons(GDBLayer_t* layer, int firstId, int secondId, int count, const GDBVertex* vertices,
                                   double tolerance, int split, int unused);

// Two shapes broken where they cross: lines into the pieces between
// crossings, polygons into their common part and the parts of one only.
class ZYQ_API BreakUnstructShapes : public EditUnstructShapes {
 public:
  BreakUnstructShapes(GDBLayer_t* layer, int firstId, int secondId);
  ~BreakUnstructShapes() override;
  int Run() override;

 private:
  int BreakLines();
  int BreakWholePolygons();
  int ReArrangeMainCrossData();
  int BuildMainShapeCrossData();
  int BuildLineShapes(int shapeId);
  // Makes one shape the line (a copy of its vertices), the other the main
  // shape; false when neither has exactly one ring.
  bool ChooseLine();

  GDBVertex* ownLine_ = nullptr;
  int lineId_ = -1;
};

// 1 when the shapes were broken, do not overlap as polygons, or the layer
// type calls for nothing; 0 when the shapes do not fit the layer type or
// do not meet. A tolerance of 0 keeps the layer's.
ZYQ_API int GDBBreakUnstructShapes(GDBLayer_t* layer, int firstId, int secondId, double tolerance);
