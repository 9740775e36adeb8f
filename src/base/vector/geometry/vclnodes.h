// The node table of the vector cleaning library, one node per distinct end
// point listing the shapes that begin or end there, walked in the point
// order as the event queue of a sweep from the lowest y up; and the sweep
// status, the shapes crossing the current height from left to right.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/low/progress.h"
#include "base/vector/geometry/vclpoints.h"
#include "base/vector/geometry/vclshapes.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
class CVCLNodeTable;

class ZYQ_API CVCLNode {
 public:
  CVCLNode();
  CVCLNode(const CVCLNode&) = default;
  CVCLNode& operator=(const CVCLNode&) = default;
  virtual ~CVCLNode() = default;

  // 0 when a listed shape has the same points; else appended, 1.
  int Add(int shapeId);
  void Remove(int shapeId);
  int ShapeCount() const { return static_cast<int>(m_shids.size()); }
  int IsDangle() const { return ShapeCount() == 1; }
  VCLIdList GetShids() const { return m_shids; }
  // The shapes that start here (their first point is the node's).
  VCLIdList GetUpShids() const;
  // The shapes that end here.
  VCLIdList GetDownShids() const;
  CVCLPoint GetPoint() const { return m_point; }
  int GetId() const { return m_id; }
  int operator==(const CVCLNode& o) const { return m_id == o.m_id; }
  void MoveNode(const CVCLPoint&) {}
  // Node ids count up across all tables until this starts them at 0 again.
  static void PowerDown();

 private:
  friend class CVCLNodeTable;
  explicit CVCLNode(const CVCLPoint& p);

  CVCLPoint m_point;
  int32_t m_id;
  VCLIdList m_shids;
};

class ZYQ_API CVCLNodeTable {
 public:
  CVCLNodeTable() = default;
  ~CVCLNodeTable();
  // The table owns its nodes and nothing needs a second one.
  CVCLNodeTable(const CVCLNodeTable&) = delete;
  CVCLNodeTable& operator=(const CVCLNodeTable&) = delete;

  int64_t GetNumNodes() const { return m_numNodes; }
  // 1 when listed at both end nodes; 0 when a node already holds a shape
  // with the same points.
  int Add(int shapeId);
  void Remove(int shapeId);
  CVCLNode* Find(const CVCLPoint& p) const;
  CVCLNode* First() const;
  // The next node in the point order; of several nodes at one place (equal
  // at 1e-11, apart at 13 digits) the ones that hold shapes, each once.
  CVCLNode* Next(const CVCLNode* node) const;
  // The nearest earlier node that holds shapes.
  CVCLNode* Prev(const CVCLNode* node) const;
  // Reads every shape of the layer as monotonic pieces; a piece that
  // repeats one already at its first node is left out.
  void StreamIn(GDBLayer_t* layer, const CVCLShapeProps& props, IMPProgressFunc progress, void* data);
  // Writes every listed shape once, without joining.
  void StreamOut() const;
  void MergeNodes(const CVCLPoint&, const VCLPointList&) {}

 private:
  std::map<CVCLPoint, CVCLNode*, VCLPointLess> m_nodes;
  int64_t m_numNodes = 0;
};

class ZYQ_API CVCLSweep {
 public:
  CVCLSweep() = default;
  CVCLSweep(const CVCLSweep&) = default;
  CVCLSweep& operator=(const CVCLSweep&) = default;
  virtual ~CVCLSweep() = default;

  // Inserts the ids (sorted by the caller) as one block where the first
  // point of the first lies; next to the shapes that pass exactly through
  // it.
  void Add(const VCLIdList& ids);
  void Remove(int id);
  // The shapes just left and right of p; INT_MAX for none.
  void FindNeighbours(int& left, int& right, const CVCLPoint& p) const;
  void FindAll(VCLIdList& out) const { out = m_active; }

 private:
  // The direction in which a shape leaves the height of p upwards.
  static double AngleAbove(const CVCLShape& shape, const CVCLPoint& p);

  VCLIdList m_active;
};
