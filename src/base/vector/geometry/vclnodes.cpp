// Nodes, the node table with its walk in the point order, reading a layer
// into it and writing it out, and the sweep status.
#include "base/vector/geometry/vclnodes.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "base/gdb/vector/shapes.h"
#include "base/vector/geometry/vctprogress.h"

namespace {

// The next node id, process-wide like the shape pool.
int32_t m_nextId = 0;

// Uses the same 13-digit comparison as the map's order, so a shape's end matches the node it was
// filed under. The 1e-11 test of CVCLPoint::operator== would be far stricter for large
// coordinates: near 1e6, 13 digits reach only to about 1e-6.
bool SamePlace13(const CVCLPoint& a, const CVCLPoint& b) {
  return VCLCompare13(a.m_y, b.m_y) == 0 && VCLCompare13(a.m_x, b.m_x) == 0;
}

}  // namespace

CVCLNode::CVCLNode() : m_id(m_nextId++) {}

CVCLNode::CVCLNode(const CVCLPoint& p) : m_point(p), m_id(m_nextId++) {}

// Nodes that are still alive keep their ids. Calling this while a table exists lets new nodes
// repeat old ids, and both operator== and the search in CVCLNodeTable::Next tell nodes apart by id
// alone.
void CVCLNode::PowerDown() { m_nextId = 0; }

int CVCLNode::Add(int shapeId) {
  const CVCLShape* shape = VCLShapeOf(shapeId);
  for (int listed : m_shids) {
    const CVCLShape* other = VCLShapeOf(listed);
    if (shape && other && *other == *shape) return 0;
  }
  m_shids.push_back(shapeId);
  return 1;
}

void CVCLNode::Remove(int shapeId) {
  m_shids.erase(std::remove(m_shids.begin(), m_shids.end(), shapeId), m_shids.end());
}

// Decided by geometry rather than by a stored flag: a piece whose two ends agree at 13 digits is
// in both the up and the down list.
VCLIdList CVCLNode::GetUpShids() const {
  VCLIdList up;
  for (int id : m_shids) {
    const CVCLShape* shape = VCLShapeOf(id);
    if (shape && SamePlace13(shape->GetFirst(), m_point)) up.push_back(id);
  }
  return up;
}

VCLIdList CVCLNode::GetDownShids() const {
  VCLIdList down;
  for (int id : m_shids) {
    const CVCLShape* shape = VCLShapeOf(id);
    if (shape && SamePlace13(shape->GetLast(), m_point)) down.push_back(id);
  }
  return down;
}

CVCLNodeTable::~CVCLNodeTable() {
  for (auto& entry : m_nodes) delete entry.second;
}

int CVCLNodeTable::Add(int shapeId) {
  const CVCLShape* shape = VCLShapeOf(shapeId);
  if (!shape) return 0;
  const CVCLPoint first = shape->GetFirst(), last = shape->GetLast();
  CVCLNode* low = Find(first);
  CVCLNode* high = Find(last);
  if (!low) {
    low = new CVCLNode(first);
    m_nodes.emplace(first, low);
    ++m_numNodes;
  }
  // A new node has an empty list and cannot refuse, so a refusal here comes from an existing node
  // and leaves the table unchanged.
  if (!low->Add(shapeId)) return 0;
  // The first lookup of last ran before low was inserted. If both ends fall into one node, this
  // second lookup finds low again, the Add below meets the shape already listed, and the piece
  // stays listed once with the answer 0.
  if (!high) high = Find(last);  // a piece too short to have two nodes
  if (!high) {
    high = new CVCLNode(last);
    m_nodes.emplace(last, high);
    ++m_numNodes;
  }
  return high->Add(shapeId);
}

// The nodes are found through the shape's current end points, so call this before those points
// change. Emptied nodes stay in the map and in m_numNodes, which is why the walks check
// ShapeCount.
void CVCLNodeTable::Remove(int shapeId) {
  const CVCLShape* shape = VCLShapeOf(shapeId);
  if (!shape) return;
  if (CVCLNode* low = Find(shape->GetFirst())) low->Remove(shapeId);
  if (CVCLNode* high = Find(shape->GetLast())) high->Remove(shapeId);
}

CVCLNode* CVCLNodeTable::Find(const CVCLPoint& p) const {
  const auto it = m_nodes.lower_bound(p);
  // lower_bound gives the first node not before p; if p does not precede it either, the two are
  // equivalent in the map's order.
  if (it == m_nodes.end() || p < it->first) return nullptr;
  return it->second;
}

CVCLNode* CVCLNodeTable::First() const { return m_nodes.empty() ? nullptr : m_nodes.begin()->second; }

CVCLNode* CVCLNodeTable::Next(const CVCLNode* node) const {
  if (!node) return nullptr;
  auto it = m_nodes.lower_bound(node->m_point);
  if (it == m_nodes.end()) return nullptr;
  std::vector<CVCLNode*> group{it->second};
  // Gathers the following nodes that equal this one at 1e-11 but have their own map entry, such as
  // y = 0.5 and y = 0.500000000002.
  for (++it; it != m_nodes.end() && it->first == node->m_point; ++it) group.push_back(it->second);
  std::stable_sort(group.begin(), group.end(),
                   [](const CVCLNode* a, const CVCLNode* b) { return VCLNodeGroupLess()(a->m_point, b->m_point); });
  auto self = std::find_if(group.begin(), group.end(), [&](const CVCLNode* n) { return n->m_id == node->m_id; });
  if (self != group.end()) {
    for (auto n = std::next(self); n != group.end(); ++n)
      if ((*n)->ShapeCount() > 0) return *n;
  }
  // The first node past the group is returned even if it lists no shapes, so a caller must cope
  // with an empty node.
  return it == m_nodes.end() ? nullptr : it->second;
}

CVCLNode* CVCLNodeTable::Prev(const CVCLNode* node) const {
  if (!node) return nullptr;
  auto it = m_nodes.lower_bound(node->m_point);
  if (it == m_nodes.end() || it == m_nodes.begin()) return nullptr;
  do {
    --it;
    if (it->second->ShapeCount() > 0) return it->second;
  } while (it != m_nodes.begin());
  return nullptr;
}

void CVCLNodeTable::StreamIn(GDBLayer_t* layer, const CVCLShapeProps& props, IMPProgressFunc progress, void* data) {
  progress = VCTOrDummy(progress);
  // Kept as a double so that count / total is a fraction.
  const double total = GDBGetNumShapes(layer);
  double count = 0;
  for (int h = GDBGetFirst(layer); h != -1; h = GDBGetNext(layer, h)) {
    count += 1;
    VCTAdvance(progress, data, count / total, "Reading shapes");
    // A refused piece stays in the pool, listed nowhere, and is never
    // written.
    for (int id : CVCLShapeFactory::MakeMonotonicShapes(h, layer, props)) Add(id);
  }
}

void CVCLNodeTable::StreamOut() const {
  // A listed shape hangs on the nodes of both its ends; taking only the up lists writes it from
  // its lower end.
  for (const CVCLNode* node = First(); node; node = Next(node))
    for (int id : node->GetUpShids())
      if (const CVCLShape* shape = VCLShapeOf(id)) shape->Write();
}

double CVCLSweep::AngleAbove(const CVCLShape& shape, const CVCLPoint& p) {
  const VCLPointList& points = shape.m_points;
  // A vertex at the height of p counts as passed, so the segment above it is used. With vertex
  // heights 0, 5, 10 and p at 5, i ends at 2 and the angle is that of the piece from 5 to 10.
  size_t i = 1;
  while (i + 1 < points.size() && VCLCompare13(points[i].m_y, p.m_y) <= 0) ++i;
  return std::atan2(points[i].m_y - points[i - 1].m_y, points[i].m_x - points[i - 1].m_x);
}

void CVCLSweep::Add(const VCLIdList& ids) {
  if (ids.empty()) return;
  const CVCLShape* firstShape = VCLShapeOf(ids.front());
  if (!firstShape) return;
  const CVCLPoint p = firstShape->GetFirst();
  // The binary search needs m_active ordered by x at the height of p. Without an exact hit, lo
  // ends at the first shape right of p: for x values 2, 5, 9 and p at 6, lo becomes 2 and the
  // block goes before the 9.
  long lo = 0, hi = static_cast<long>(m_active.size()) - 1;
  long hit = -1;
  while (lo <= hi) {
    const long mid = (lo + hi) / 2;
    const CVCLShape* s = VCLShapeOf(m_active[static_cast<size_t>(mid)]);
    const double x = s ? s->ComputeX(p.m_y) : -DBL_MAX;
    if (x > p.m_x) {
      hi = mid - 1;
    } else if (x < p.m_x) {
      lo = mid + 1;
    } else {
      hit = mid;
      break;
    }
  }
  if (hit >= 0) {
    // Shapes pass exactly through p: the run of them lies between first
    // and last; the new block goes where its leftmost direction fits
    // among their directions above p, leftmost (largest angle) first.
    auto exact = [&](long k) {
      const CVCLShape* s = VCLShapeOf(m_active[static_cast<size_t>(k)]);
      return s && s->ComputeX(p.m_y) == p.m_x;
    };
    long first = hit, last = hit;
    while (first > 0 && exact(first - 1)) --first;
    while (last + 1 < static_cast<long>(m_active.size()) && exact(last + 1)) ++last;
    const double angle = firstShape->GetUpAngle();
    // With directions 2.5 and 1.0 already there and a new angle of 1.6, the loop passes 2.5 and
    // stops before 1.0.
    lo = first;
    while (lo <= last && AngleAbove(*VCLShapeOf(m_active[static_cast<size_t>(lo)]), p) > angle) ++lo;
  }
  m_active.insert(m_active.begin() + lo, ids.begin(), ids.end());
}

// A linear search by id, so removal works even where the order no longer fits the current height.
void CVCLSweep::Remove(int id) { m_active.erase(std::remove(m_active.begin(), m_active.end(), id), m_active.end()); }

void CVCLSweep::FindNeighbours(int& left, int& right, const CVCLPoint& p) const {
  left = right = INT_MAX;
  const long size = static_cast<long>(m_active.size());
  long lo = 0, hi = size - 1;
  auto xAt = [&](long k) {
    const CVCLShape* s = VCLShapeOf(m_active[static_cast<size_t>(k)]);
    return s ? s->ComputeX(p.m_y) : -DBL_MAX;
  };
  // On an exact hit, mid walks back past every shape through p, possibly to -1. Left is then the
  // nearest shape strictly left of p, and right is the leftmost of those passing through it.
  while (lo <= hi) {
    long mid = (lo + hi) / 2;
    const double x = xAt(mid);
    if (x > p.m_x) {
      hi = mid - 1;
    } else if (x < p.m_x) {
      lo = mid + 1;
    } else {
      while (mid >= 0 && xAt(mid) == p.m_x) --mid;
      if (mid >= 0) left = m_active[static_cast<size_t>(mid)];
      if (mid + 1 < size) right = m_active[static_cast<size_t>(mid + 1)];
      return;
    }
  }
  // Without a hit the search ends with hi == lo - 1, the two shapes on either side of p. An empty
  // status leaves both at INT_MAX.
  if (hi >= 0) left = m_active[static_cast<size_t>(hi)];
  if (lo < size) right = m_active[static_cast<size_t>(lo)];
}
