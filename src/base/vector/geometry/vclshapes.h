// Shapes of the vector cleaning library and the pool they live in. Every
// line is kept as monotonic pieces stored rising (y growing, or x growing
// along a horizontal), each remembering where it came from and whether its
// points were turned round, so that it is written back the way it was
// drawn.
//
// The pool is process-wide: one cleaning run at a time in a process, and
// destroying any factory object empties it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vector/geometry/vclpoints.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
class CVCLShapeFactory;

class ZYQ_API CVCLShapeProps {
 public:
  CVCLShapeProps() = default;
  CVCLShapeProps(const CVCLShapeProps&) = default;
  CVCLShapeProps& operator=(const CVCLShapeProps&) = default;
  ~CVCLShapeProps() {
    m_sourceLayer = nullptr;
    m_outputLayer = nullptr;
  }

  double m_carried = 0.0;  // kept with the record, read by nothing here
  double m_dangleDistance = 0.0;
  double m_clipLength = 0.0;
  int32_t m_reversed = 0;
  int32_t m_word1 = 0;  // kept with the record, read by nothing here
  int32_t m_word2 = 0;
  GDBLayer_t* m_sourceLayer = nullptr;  // not owned
  int32_t m_sourceShape = -1;
  GDBLayer_t* m_outputLayer = nullptr;  // not owned
};

using VCLIdList = std::vector<int>;

class ZYQ_API CVCLShape {
 public:
  CVCLShape() = default;
  CVCLShape(const CVCLShape& o);
  CVCLShape& operator=(const CVCLShape&) = default;
  virtual ~CVCLShape() = default;

  int GetId() const { return m_id; }
  CVCLShapeProps GetShapeProps() const { return m_props; }
  double GetUpAngle() const { return m_upAngle; }
  CVCLPoint GetFirst() const { return m_points.front(); }
  CVCLPoint GetSecond() const { return m_points[1]; }
  CVCLPoint GetSecondToLast() const { return m_points[m_points.size() - 2]; }
  CVCLPoint GetLast() const { return m_points.back(); }
  CVCLRect GetRangeRect() const { return VCLComputeRangeRect(m_points); }
  double GetShapeLength() const { return VCLComputeLength(m_points); }
  double GetDistanceFrom(CVCLPoint& nearest, const CVCLPoint& q) const { return VCLDistanceFrom(nearest, m_points, q); }
  int IsMonotonic() const { return VCLIsMonotonic(m_points); }
  int IsLeftOf(const CVCLPoint& p) const { return VCLIsLeftOfShape(p, m_points); }
  int IsLeftOn(const CVCLPoint& p) const { return VCLIsLeftOnShape(p, m_points); }
  int IsRightOf(const CVCLPoint& p) const { return VCLIsRightOfShape(p, m_points); }
  int IsOn(const CVCLPoint& p) const { return !IsLeftOf(p) && !IsRightOf(p); }
  int Intersects(CVCLPoint& out, const CVCLShape& other) const {
    return VCLIntersectShape(out, m_points, other.m_points);
  }
  int operator==(const CVCLShape& other) const;
  // x of the line at height y; -DBL_MAX when the line does not span it.
  double ComputeX(double y) const;

  // This shape's id first, then the new pieces along the line.
  VCLIdList BreakAtPoint(const CVCLPoint& p);
  VCLIdList BreakAtPoints(const VCLPointList& breaks);
  // Adds the target at the end that equals from; a piece that no longer
  // runs one way becomes a new shape.
  VCLIdList ExtendTo(CVCLPoint target, const CVCLPoint& from);
  // Writes the line in its source direction with its ends on a 1e-7 grid
  // and the source's values of the fields both layers share.
  void Write(GDBLayer_t* layer) const;
  void Write() const;

  void InsertPoint() {}
  void ReplacePoints() {}
  void MoveEndPoint() {}

 private:
  friend class CVCLShapeFactory;
  friend class CVCLSweep;
  CVCLShape(const VCLPointList& points, const CVCLShapeProps& props, int id);

  int m_id = -1;
  VCLPointList m_points;
  double m_upAngle = 0.0;
  CVCLShapeProps m_props;
};

class ZYQ_API CVCLShapeFactory {
 public:
  CVCLShapeFactory();
  virtual ~CVCLShapeFactory();
  // A copy would power the shared pool down when it went; there is nothing
  // in a factory to copy.
  CVCLShapeFactory(const CVCLShapeFactory&) = delete;
  CVCLShapeFactory& operator=(const CVCLShapeFactory&) = delete;

  // The shape of the id, or null for a freed id (or one never handed out).
  static void GetAShape(CVCLShape*& shape, int id);
  static int MakeMonotonicShape(const VCLPointList& points, const CVCLShapeProps& props);
  // The pieces of a shape of the layer (each ring its own when the layer
  // has ring starts), all with the source layer and shape set.
  static VCLIdList MakeMonotonicShapes(int sourceId, GDBLayer_t* layer, const CVCLShapeProps& props);
  // The shapes joined end to end in their source direction into new
  // shapes; the given shapes stay.
  static VCLIdList MakeShape(const VCLIdList& ids, const CVCLShapeProps& props, VCLPointList& junctions);
  static void RMA(int id);
  static void PowerDown();

 private:
  // The pool itself (the table of shapes by id, the freed ids and the id
  // last grown to) is kept in the library, out of reach of callers.
  static int GetAShid();
};

// The shape of the id in the pool, or null; for the library's own use.
CVCLShape* VCLShapeOf(int id);
