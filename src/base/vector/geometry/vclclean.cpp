// Reading, splitting, joining and writing of the cleaning library's node
// table, and the repair of dangling ends by snapping and by clipping.
#include "base/vector/geometry/vclclean.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/vctprogress.h"

namespace {

bool UpAngleLess(int a, int b) { return VCLCompareUpAngle(a, b) != 0; }

// Larger up angles come first, giving the order across the node in which VCLIntersect tests
// neighbours pairwise.
VCLIdList SortedUp(const CVCLNode& node) {
  VCLIdList up = node.GetUpShids();
  std::stable_sort(up.begin(), up.end(), UpAngleLess);
  return up;
}

// Takes the shape out of the table, breaks it at p and lists the pieces
// again; a piece the table refuses leaves the sweep. The ids of the pieces.
VCLIdList BreakAndAdd(CVCLNodeTable& table, CVCLSweep& sweep, int id, const CVCLPoint& p) {
  CVCLShape* shape = VCLShapeOf(id);
  if (!shape) return {};
  // The shape leaves the table while it still has the ends it was listed under; breaking it first
  // could change them.
  table.Remove(id);
  VCLIdList pieces = shape->BreakAtPoint(p);
  for (int piece : pieces)
    if (!table.Add(piece)) sweep.Remove(piece);
  return pieces;
}

// Lists the ids again after a repair; refused ones go back to the pool.
void AddOrRelease(CVCLNodeTable& table, const VCLIdList& ids) {
  for (int id : ids)
    if (!table.Add(id)) CVCLShapeFactory::RMA(id);
}

// The node at the other end of the shape from the node.
CVCLNode* OtherEnd(const CVCLNodeTable& table, const CVCLShape& shape, const CVCLNode& node) {
  // Ends are told apart by node id. On a closed shape both ends are one node, and the last return
  // gives that same node back.
  CVCLNode* low = table.Find(shape.GetFirst());
  if (low && low->GetId() != node.GetId()) return low;
  return table.Find(shape.GetLast());
}

}  // namespace

void VCLImport(CVCLNodeTable& table, GDBLayer_t*& layer, const CVCLShapeProps& props, IMPProgressFunc progress,
               void* data) {
  table.StreamIn(layer, props, progress, data);
}

// 1 when a has the larger angle to 13 digits. Equal angles or a missing shape give 0, so the
// stable sort leaves equal ones in list order.
int VCLCompareUpAngle(int a, int b) {
  const CVCLShape* sa = VCLShapeOf(a);
  const CVCLShape* sb = VCLShapeOf(b);
  if (!sa || !sb) return 0;
  return CompareSignificantDigits(sa->GetUpAngle(), sb->GetUpAngle(), 13) > 0;
}

// Sweeps the nodes in table order, testing only shapes that are neighbours at the node. With L and
// R beside it and a, b going up, the pairs are L-a, a-b and b-R; with nothing going up, L-R is
// tested, as the two have just become neighbours.
void VCLIntersect(CVCLNodeTable& table, IMPProgressFunc progress, void* data) {
  progress = VCTOrDummy(progress);
  CVCLSweep sweep;
  int64_t counter = 0;
  for (CVCLNode* node = table.First(); node; node = table.Next(node)) {
    ++counter;
    if (counter % 20 == 0) {
      ++counter;
      VCTAdvance(progress, data, static_cast<double>(counter) / static_cast<double>(table.GetNumNodes()),
                 "Intersecting");
    }
    const CVCLPoint p = node->GetPoint();
    int left = INT_MAX, right = INT_MAX;
    bool broken = true;
    while (broken) {
      broken = false;
      // Read anew in each round, because a cut at this point can give the node further shapes.
      for (int id : node->GetDownShids()) sweep.Remove(id);
      sweep.FindNeighbours(left, right, p);
      VCLIdList candidates;
      if (left != INT_MAX) candidates.push_back(left);
      for (int id : SortedUp(*node)) candidates.push_back(id);
      if (right != INT_MAX) candidates.push_back(right);
      for (size_t k = 0; k + 1 < candidates.size(); ++k) {
        CVCLShape* a = VCLShapeOf(candidates[k]);
        CVCLShape* b = VCLShapeOf(candidates[k + 1]);
        CVCLPoint at;
        if (!a || !b || !a->Intersects(at, *b)) continue;
        const size_t piecesA = BreakAndAdd(table, sweep, candidates[k], at).size();
        const size_t piecesB = BreakAndAdd(table, sweep, candidates[k + 1], at).size();
        // Two or more pieces mean a real cut, after which the candidate list is out of date and
        // the node is tried again. A meeting that cuts nothing must not repeat the loop, or it
        // would not end.
        broken = piecesA >= 2 || piecesB >= 2;
      }
    }
    // A node inside an active line (a T-junction) splits that line.
    if (node->GetUpShids().empty() && left != INT_MAX) {
      // Where shapes go up from the node, the pairs above have already tried the passing line
      // against them; this covers nodes where everything ends.
      CVCLShape* passing = VCLShapeOf(left);
      if (passing && passing->IsOn(p) && p != passing->GetFirst() && p != passing->GetLast())
        BreakAndAdd(table, sweep, left, p);
    }
    // Both lists are taken after the cuts, so that pieces ending here leave the sweep and pieces
    // starting here enter it.
    for (int id : node->GetDownShids()) sweep.Remove(id);
    sweep.Add(SortedUp(*node));
  }
}

// Ranks a node by the source of its first shape, so nodes from one source shape compare equal and
// VCLOutput joins them as one group.
int VCLCompareLayerAndID(CVCLNode* a, CVCLNode* b) {
  const VCLIdList ia = a->GetShids(), ib = b->GetShids();
  if (ia.empty() || ib.empty()) return 0;
  const CVCLShape* sa = VCLShapeOf(ia.front());
  const CVCLShape* sb = VCLShapeOf(ib.front());
  if (!sa || !sb) return 0;
  const CVCLShapeProps pa = sa->GetShapeProps(), pb = sb->GetShapeProps();
  // std::less orders pointers to unrelated layers consistently, which a plain < does not promise.
  if (std::less<const GDBLayer_t*>()(pa.m_sourceLayer, pb.m_sourceLayer)) return 1;
  return pa.m_sourceLayer == pb.m_sourceLayer && pa.m_sourceShape < pb.m_sourceShape;
}

// Join rules for VCLOutput: pieces of one source shape, any two pieces, or none. VCLOutput
// compares the layers itself before it asks.
int VCLCompareShapeID(GDBLayer_t*, int a, int b, int) { return a == b; }
int VCLCompareShapeAlways(GDBLayer_t*, int, int, int) { return 1; }
int VCLCompareShapeNever(GDBLayer_t*, int, int, int) { return 0; }

// Picks the nodes where exactly two shapes of one layer meet and the rule lets them join, writes
// those joined group by group, then writes the shapes that no group took.
void VCLOutput(CVCLNodeTable& table, IMPProgressFunc progress, void* data, VCLNodeCompareFunc nodeCompare,
               VCLShapeCompareFunc shapeCompare) {
  progress = VCTOrDummy(progress);
  const double nodes = static_cast<double>(table.GetNumNodes());
  std::vector<CVCLNode*> mergeList;
  double counter = 0;
  for (CVCLNode* node = table.First(); node; node = table.Next(node)) {
    counter += 1;
    VCTAdvance(progress, data, counter / nodes, "Scanning shapes");
    if (node->ShapeCount() != 2) continue;
    const VCLIdList ids = node->GetShids();
    const CVCLShape* a = VCLShapeOf(ids[0]);
    const CVCLShape* b = VCLShapeOf(ids[1]);
    if (!a || !b) continue;
    const CVCLShapeProps pa = a->GetShapeProps(), pb = b->GetShapeProps();
    if (pa.m_sourceLayer == pb.m_sourceLayer && shapeCompare(pa.m_sourceLayer, pa.m_sourceShape, pb.m_sourceShape, 0))
      mergeList.push_back(node);
  }
  std::set<int> merged;
  if (!mergeList.empty()) {
    auto less = [&](CVCLNode* x, CVCLNode* y) { return nodeCompare(x, y) != 0; };
    std::stable_sort(mergeList.begin(), mergeList.end(), less);
    for (size_t begin = 0; begin < mergeList.size();) {
      size_t end = begin + 1;
      // Neither before the other means equal, so a group is a run of nodes that nodeCompare cannot
      // tell apart.
      while (end < mergeList.size() && !less(mergeList[begin], mergeList[end]) &&
             !less(mergeList[end], mergeList[begin]))
        ++end;
      VCLIdList ids;
      for (size_t k = begin; k < end; ++k)
        for (int id : mergeList[k]->GetShids()) ids.push_back(id);
      VCLPointList junctions;
      // MakeShape is given this group's shapes alone, so a node where other shapes also end could
      // pass for a plain meeting of two. The table's count shows the difference.
      for (int id : ids) {
        const CVCLShape* shape = VCLShapeOf(id);
        const CVCLNode* low = table.Find(shape->GetFirst());
        const CVCLNode* high = table.Find(shape->GetLast());
        if (low && low->ShapeCount() >= 3)
          junctions.push_back(shape->GetFirst());
        else if (high && high->ShapeCount() >= 3)
          junctions.push_back(shape->GetLast());
      }
      // A shape between two join nodes was collected at both: 4 7 and 7 9 become 4 7 9.
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      merged.insert(ids.begin(), ids.end());
      // The lowest id lends its properties to the whole joined line.
      const CVCLShapeProps props = VCLShapeOf(ids.front())->GetShapeProps();
      // Joined shapes exist just to be written and are released at once. The originals stay, and
      // the merged set keeps the last pass from writing them too.
      for (int id : CVCLShapeFactory::MakeShape(ids, props, junctions)) {
        VCLShapeOf(id)->Write();
        CVCLShapeFactory::RMA(id);
      }
      begin = end;
    }
  }
  const std::set<CVCLNode*> joinNodes(mergeList.begin(), mergeList.end());
  counter = 0.8;
  for (CVCLNode* node = table.First(); node; node = table.Next(node)) {
    counter += 1;
    VCTAdvance(progress, data, counter / nodes, "Writing shapes");
    if (joinNodes.count(node)) continue;
    // Taking a node's up shapes alone writes a shape from its lower end and not a second time from
    // its upper one.
    for (int id : node->GetUpShids())
      if (!merged.count(id)) VCLShapeOf(id)->Write();
  }
}

int VCLCompareFixShape(const VCLDangleFix& a, const VCLDangleFix& b) { return a.target < b.target; }

// Follows the line from the loose end through nodes of exactly two shapes until it meets the
// target, a junction, another loose end or its own start. Both nodes must be non-null.
int VCLChainReaches(const CVCLNodeTable& table, const CVCLNode* dangle, const CVCLNode* target) {
  const VCLIdList start = dangle->GetShids();
  if (start.empty()) return 0;
  int current = start.front();
  const CVCLShape* shape = VCLShapeOf(current);
  if (!shape) return 0;
  const CVCLNode* node = OtherEnd(table, *shape, *dangle);
  while (node && node->ShapeCount() == 2 && node->GetId() != dangle->GetId() && node->GetId() != target->GetId()) {
    const VCLIdList ids = node->GetShids();
    current = ids[0] == current ? ids[1] : ids[0];
    shape = VCLShapeOf(current);
    if (!shape) return 0;
    node = OtherEnd(table, *shape, *node);
  }
  return node && node->GetId() == target->GetId();
}

namespace {

// Two sources are needed: a line in the sweep may pass by with both ends far off, while shapes at
// nearby nodes may have left the sweep or not yet entered it. With y 10 and r 2 the scan backs up
// to the first node at 8 or lower, then runs forward while y is below 12.
VCLIdList VCLDangleCandidates(const CVCLNode& node, const CVCLSweep& sweep, const CVCLNodeTable& table) {
  const int s = node.GetShids().front();
  const double r = VCLShapeOf(s)->GetShapeProps().m_dangleDistance;
  const CVCLPoint p = node.GetPoint();
  const CVCLRect square(p.m_x - r, p.m_y - r, p.m_x + r, p.m_y + r);
  VCLIdList found;
  auto keep = [&](int id) {
    const CVCLShape* shape = VCLShapeOf(id);
    if (id != s && shape && shape->GetRangeRect().Intersects(square)) found.push_back(id);
  };
  VCLIdList active;
  sweep.FindAll(active);
  for (int id : active) keep(id);
  const CVCLNode* from = &node;
  const CVCLNode* first = table.First();
  while (from->GetPoint().m_y > p.m_y - r && from != first) {
    const CVCLNode* previous = table.Prev(from);
    if (!previous) break;
    from = previous;
  }
  for (const CVCLNode* n = from; n && p.m_y + r > n->GetPoint().m_y; n = table.Next(n))
    for (int id : n->GetShids()) keep(id);
  // A shape can turn up in the sweep and at several nodes. The order also settles ties, as
  // VCLNearestCandidate keeps the first of equal distances.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// An id of INT_MAX means that no candidate was accepted.
struct Nearest {
  CVCLPoint point{DBL_MAX, DBL_MAX, 0};
  double distance = DBL_MAX;
  int id = INT_MAX;
};

Nearest VCLNearestCandidate(const VCLIdList& candidates, const CVCLNode& dangle, const CVCLNodeTable& table) {
  Nearest best;
  const CVCLPoint p = dangle.GetPoint();
  for (int id : candidates) {
    CVCLPoint q;
    const double d = VCLShapeOf(id)->GetDistanceFrom(q, p);
    if (!(d < best.distance)) continue;
    const CVCLNode* at = table.Find(q);
    // A node that the dangling line itself leads to is passed over, or the line would be snapped
    // onto itself.
    if (at && VCLChainReaches(table, &dangle, at)) continue;
    best.point = q;
    best.distance = d;
    best.id = id;
  }
  return best;
}

// The target must lie ahead of the dangling end, not behind it.
bool VCLDangleAngleOk(const CVCLShape& s, const CVCLPoint& p, const CVCLPoint& t) {
  CVCLPoint q;
  if (p == s.GetFirst())
    q = s.GetSecond();
  else if (p == s.GetLast())
    q = s.GetSecondToLast();
  // Pi is straight ahead; the accepted half turn reaches a right angle to either side, both limits
  // included.
  const double a = VCLComputeAngle(q, p, t);
  return CompareSignificantDigits(a, M_PI / 2, 13) >= 0 && CompareSignificantDigits(a, 3 * M_PI / 2, 13) <= 0;
}

}  // namespace

// Collects the fixes first and applies them afterwards, because extending and breaking shapes
// would change the table and the sweep while they are being walked.
void VCLDangle(CVCLNodeTable& table, IMPProgressFunc progress, void* data) {
  progress = VCTOrDummy(progress);
  const double nodes = static_cast<double>(table.GetNumNodes());
  std::vector<VCLDangleFix> fixes;
  std::set<int32_t> done;
  CVCLSweep sweep;
  double counter = 0;
  for (CVCLNode* node = table.First(); node; node = table.Next(node)) {
    counter += 1;
    VCTAdvance(progress, data, counter / nodes, "Fixing dangles");
    if (node->IsDangle() && !done.count(node->GetId())) {
      const CVCLShape* s = VCLShapeOf(node->GetShids().front());
      const double r = s->GetShapeProps().m_dangleDistance;
      const Nearest t = VCLNearestCandidate(VCLDangleCandidates(*node, sweep, table), *node, table);
      if (t.id != INT_MAX && t.distance <= r && VCLDangleAngleOk(*s, node->GetPoint(), t.point)) {
        fixes.push_back(VCLDangleFix{node, t.id, t.point});
        // If the target point is itself a loose end, it counts as mended, so two ends facing each
        // other are not both extended.
        if (const CVCLNode* at = table.Find(t.point)) done.insert(at->GetId());
      }
    }
    for (int id : node->GetDownShids()) sweep.Remove(id);
    sweep.Add(SortedUp(*node));
  }
  for (const VCLDangleFix& fix : fixes) {
    // Read again, since an earlier fix may have changed what is listed at this node.
    const VCLIdList ids = fix.node->GetShids();
    if (ids.empty()) continue;
    CVCLShape* shape = VCLShapeOf(ids.front());
    table.Remove(ids.front());
    AddOrRelease(table, shape->ExtendTo(fix.point, fix.node->GetPoint()));
  }
  std::stable_sort(fixes.begin(), fixes.end(),
                   [](const VCLDangleFix& a, const VCLDangleFix& b) { return VCLCompareFixShape(a, b) != 0; });
  // A target gets all its points in one call; after a first cut its id might no longer stand for
  // the whole line.
  for (size_t begin = 0; begin < fixes.size();) {
    size_t end = begin;
    VCLPointList points;
    while (end < fixes.size() && fixes[end].target == fixes[begin].target) points.push_back(fixes[end++].point);
    CVCLShape* target = VCLShapeOf(fixes[begin].target);
    if (target) {
      table.Remove(fixes[begin].target);
      AddOrRelease(table, target->BreakAtPoints(points));
    }
    begin = end;
  }
}

// Measures the chain from each loose end to the next junction or loose end against the smallest
// clip length along it. Lengths 3 and 4 with limits 10 and 8 give an excess of -1 and are removed;
// limits 10 and 5 give 2 and stay.
void VCLClip(CVCLNodeTable& table, IMPProgressFunc progress, void* data) {
  progress = VCTOrDummy(progress);
  const double nodes = static_cast<double>(table.GetNumNodes());
  std::vector<VCLClipChain> chains;
  double counter = 0;
  for (CVCLNode* node = table.First(); node; node = table.Next(node)) {
    counter += 1;
    VCTAdvance(progress, data, counter / nodes, "Clipping");
    if (!node->IsDangle()) continue;
    VCLClipChain chain{{}, 0.0};
    int previous = INT_MAX;
    double total = 0, limit = DBL_MAX;
    const CVCLNode* at = node;
    for (;;) {
      VCLIdList ids = at->GetShids();
      // Keeps ids[1] readable at a node with one shape.
      ids.push_back(INT_MAX);
      const int next = ids[0] == previous ? ids[1] : ids[0];
      const CVCLShape* shape = VCLShapeOf(next);
      if (!shape) break;
      chain.ids.push_back(next);
      total += shape->GetShapeLength();
      limit = std::fmin(limit, shape->GetShapeProps().m_clipLength);
      const CVCLNode* far =
          at->GetPoint() == shape->GetFirst() ? table.Find(shape->GetLast()) : table.Find(shape->GetFirst());
      previous = next;
      at = far;
      if (!far || far->ShapeCount() != 2) break;
    }
    chain.excess = total - limit;
    chains.push_back(std::move(chain));
  }
  // Removal waits until all chains are measured: a junction of three that lost a branch would
  // count two, and a later chain would run on through it. An excess of exactly 0 is clipped too.
  for (const VCLClipChain& chain : chains)
    if (!(chain.excess > 0))
      for (int id : chain.ids) table.Remove(id);
}
