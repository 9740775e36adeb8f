// One path of a pipe: the orthogonal router for every pair of port sides,
// the path's segment, vertex and arrow boxes and hit tests, and the
// junction node's shape where paths part.
#include <algorithm>
#include <cstdlib>

#include "base/low/debug.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_port.h"
#include "model/m_portarea.h"

namespace {

typedef std::vector<MPoint> Route;

MPoint Mid(const MPoint& a, const MPoint& b) {
  // The cast truncates, so for positive coordinates an odd sum rounds down: 3 and 8 give 5.501,
  // hence 5.
  return MPoint(static_cast<int>((a.x + b.x) * 0.5 + 0.001), static_cast<int>((a.y + b.y) * 0.5 + 0.001));
}

// The routers, each from P (stub end P1) to Q (stub end Q1).
void LL(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  // The vertical run sits at whichever stub end lies further left, so it clears both ports.
  if (P1.x < Q1.x)
    r = {P, P1, {P1.x, Q1.y}, Q};
  else
    r = {P, {Q1.x, P.y}, Q1, Q};
}

void LR(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  MPoint M = Mid(P1, Q1);
  // If the end's stub lies to the right, the route must double back through the middle height,
  // which takes six vertices. Otherwise one vertical run halfway is enough, or a straight line
  // when the heights agree.
  if (P1.x < Q1.x)
    r = {P, P1, {P1.x, M.y}, {Q1.x, M.y}, Q1, Q};
  else if (P.y == Q.y)
    r = {P, Q};
  else
    r = {P, {M.x, P.y}, {M.x, Q.y}, Q};
}

// P's stub is horizontal and Q's vertical, so P.y equals P1.y and Q.x equals Q1.x, and corners may
// use either. One corner suffices when Q lies to the left of P1 and its stub end is not above P.
void LT(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (Q.x < P1.x) {
    if (Q1.y >= P1.y) {
      r = {P, {Q.x, P.y}, Q};
    } else {
      MPoint M = Mid(P, Q1);
      r = {P, {M.x, P1.y}, {M.x, Q1.y}, Q1, Q};
    }
  } else if (Q1.y < P1.y) {
    r = {P, P1, {P1.x, Q1.y}, Q1, Q};
  } else {
    MPoint M = Mid(P1, Q);
    r = {P, P1, {P1.x, M.y}, {Q1.x, M.y}, Q};
  }
}

// LT mirrored top to bottom: the single corner now needs the stub end of Q at or above P.
void LB(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (P1.x < Q1.x) {
    if (Q1.y >= P1.y) {
      r = {P, P1, {P1.x, Q1.y}, Q1, Q};
    } else {
      MPoint M = Mid(P1, Q);
      r = {P, P1, {P1.x, M.y}, {Q1.x, M.y}, Q};
    }
  } else if (P1.y >= Q1.y) {
    r = {P, {Q1.x, P1.y}, Q};
  } else {
    MPoint M = Mid(P, Q1);
    r = {P, {M.x, P1.y}, {M.x, Q1.y}, Q1, Q};
  }
}

// Mirror of LL: the vertical run takes the stub end further right.
void RR(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (P1.x < Q1.x)
    r = {P, {Q1.x, P.y}, Q1, Q};
  else
    r = {P, P1, {P1.x, Q.y}, Q};
}

void RT(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (Q1.x < P1.x) {
    if (P1.y >= Q1.y) {
      r = {P, P1, {P1.x, Q1.y}, Q1, Q};
    } else {
      MPoint M = Mid(P1, Q);
      r = {P, P1, {P1.x, M.y}, {Q1.x, M.y}, Q};
    }
  } else if (Q1.y >= P1.y) {
    r = {P, {Q1.x, P1.y}, Q};
  } else {
    MPoint M = Mid(P, Q1);
    r = {P, {M.x, P1.y}, {M.x, Q1.y}, Q1, Q};
  }
}

void RB(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (Q1.x < P1.x) {
    if (P1.y < Q1.y) {
      r = {P, P1, {P1.x, Q1.y}, Q1, Q};
    } else {
      MPoint M = Mid(P1, Q);
      r = {P, P1, {P1.x, M.y}, {Q1.x, M.y}, Q};
    }
  } else if (P1.y >= Q1.y) {
    r = {P, {Q1.x, P1.y}, Q};
  } else {
    MPoint M = Mid(P, Q1);
    r = {P, {M.x, P1.y}, {M.x, Q1.y}, Q1, Q};
  }
}

// y grows downwards, so the smaller y is the higher one, and the horizontal run takes the higher
// stub end.
void TT(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (Q1.y < P1.y)
    r = {P, {P1.x, Q1.y}, Q1, Q};
  else
    r = {P, P1, {Q1.x, P1.y}, Q};
}

void TB(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  MPoint M = Mid(P1, Q1);
  // The start leaves upwards but the end's stub lies lower, so the route goes round through the
  // middle column.
  if (P1.y < Q1.y)
    r = {P, P1, {M.x, P1.y}, {M.x, Q1.y}, Q1, Q};
  else if (P.x == Q.x)
    r = {P, Q};
  else
    r = {P, {P.x, M.y}, {Q.x, M.y}, Q};
}

// Joins two bottom sides with a run at the lower stub end. It also serves as the fallback for side
// values outside the table.
void G(const MPoint& P, const MPoint& P1, const MPoint& Q1, const MPoint& Q, Route& r) {
  if (Q1.y < P1.y)
    r = {P, P1, {Q1.x, P1.y}, Q};
  else
    r = {P, {P1.x, Q1.y}, Q1, Q};
}

typedef void (*Router)(const MPoint&, const MPoint&, const MPoint&, const MPoint&, Route&);

// Any side other than left, right or top is treated as the bottom, which agrees with the fallback
// to G in MRoutePipe.
MPoint Outwards(const MPoint& p, int side, int stub) {
  switch (side) {
    case kMLeft:
      return MPoint(p.x - stub, p.y);
    case kMRight:
      return MPoint(p.x + stub, p.y);
    case kMTop:
      return MPoint(p.x, p.y - stub);
    default:
      return MPoint(p.x, p.y + stub);
  }
}

}  // namespace

void MRoutePipe(const MPoint& p, int ds, const MPoint& q, int de, int startStub, int endStub, Route& vertices) {
  // By start side (rows) and end side (columns); a reversed entry routes
  // from the end and turns the result round.
  struct Choice {
    Router router;
    bool reversed;
  };
  // Ten routers cover all sixteen pairs. The side constants index the table directly, so they must
  // stay 0 to 3 in the order left, right, top, bottom.
  static const Choice table[4][4] = {{{LL, false}, {LR, false}, {LT, false}, {LB, false}},
                                     {{LR, true}, {RR, false}, {RT, false}, {RB, false}},
                                     {{LT, true}, {RT, true}, {TT, false}, {TB, false}},
                                     {{LB, true}, {RB, true}, {TB, true}, {G, false}}};
  MPoint p1 = Outwards(p, ds, startStub);
  MPoint q1 = Outwards(q, de, endStub);
  Choice choice = ds >= 0 && ds < 4 && de >= 0 && de < 4 ? table[ds][de] : Choice{G, false};
  // The result must run from p to q, since the arrow and GetEndPointBack take the last vertex as
  // the end. For p (0,0) on the right side and q (100,40) on the left, with stubs 15 and 38, LR
  // runs from q and yields (100,40), (38,40), (38,0), (0,0), which is then turned round.
  if (choice.reversed) {
    choice.router(q, q1, p1, p, vertices);
    std::reverse(vertices.begin(), vertices.end());
  } else {
    choice.router(p, p1, q1, q, vertices);
  }
}

MPipePath::MPipePath(MPipe* pipe, MPort* from, MPort* to) : pipe_(pipe), from_(from), to_(to) {
  bool fat = pipe && pipe->IsFat();
  halfThickness_ = fat ? 5 : 4;
  vertexWidth_ = vertexHeight_ = fat ? 15 : 13;
  arrowLength_ = fat ? 16 : 14;
  arrowHalfWidth_ = fat ? 7 : 6;
  arrowOffset_ = fat ? 6 : 5;
  startStub_ = fat ? 18 : 15;
  // Longer than the start stub to leave room for the arrow head, which takes up offset 5 plus
  // length 14 of the 38.
  endStub_ = fat ? 44 : 38;
  // Must stay last, because routing and the boxes read the sizes set above.
  Recompute();
}

// A path without a pipe is treated as having an arrow.
int MPipePath::HasArrow() const { return !pipe_ || pipe_->HasArrow(); }

void MPipePath::Recompute() {
  ComputePath();
  FinishBoxes();
}

// UpdateBBox unites the boxes computed by the other three, so it has to run last.
void MPipePath::FinishBoxes() {
  ComputeSegmentBoxes();
  ComputeVertexBoxes();
  ComputeArrowBox();
  UpdateBBox();
}

namespace {

// The anchor of a port on the outer edge of its area, and the area's side.
bool Anchor(const MPort* port, MPoint* anchor, int* side) {
  MPortArea* area = port ? port->GetArea() : nullptr;
  if (!area) return false;
  // The port gives the position along the edge, and the area gives the distance outwards.
  MPoint c = port->GetBBox().GetCenter();
  const MBBox& a = area->GetBBox();
  *side = area->GetAttachment();
  // Each anchor is the first pixel outside the area: an area at x 10 with width 5 covers 10 to 14,
  // so its left anchor is at 9 and its right one at 15.
  switch (*side) {
    case kMLeft:
      *anchor = MPoint(a.x - 1, c.y);
      break;
    case kMRight:
      *anchor = MPoint(a.x + a.width, c.y);
      break;
    case kMTop:
      *anchor = MPoint(c.x, a.y - 1);
      break;
    default:
      *anchor = MPoint(c.x, a.y + a.height);
      break;
  }
  return true;
}

}  // namespace

void MPipePath::ComputePath() {
  DebugOver(3, "<MPipePath::ComputePath>");
  MPoint p, q;
  int ds, de;
  // Returning early leaves the vertices as they were, so a route set by ComputeFrom survives a
  // Recompute when the ports have no modules.
  if (!from_ || !to_ || !from_->GetModule() || !to_->GetModule()) return;
  if (!Anchor(from_, &p, &ds) || !Anchor(to_, &q, &de)) return;
  MRoutePipe(p, ds, q, de, startStub_, HasArrow() ? endStub_ : startStub_, vertices_);
}

void MPipePath::ComputeFrom(const MPoint& p, int ds, const MPoint& q, int de) {
  MRoutePipe(p, ds, q, de, startStub_, HasArrow() ? endStub_ : startStub_, vertices_);
  FinishBoxes();
}

// Each box is shortened by half a vertex box at both ends, so that segments and vertices meet.
// With vertex width 13, a segment from x 0 to 38 gets x 6 and width 39 - 12 = 27, covering 6 to
// 32.
void MPipePath::ComputeSegmentBoxes() {
  int n = GetVertexCount();
  // Guards the subtraction: without vertices the size would otherwise be -1.
  segmentBoxes_.resize(n > 0 ? n - 1 : 0);
  int T = halfThickness_, W2 = vertexWidth_ / 2, H2 = vertexHeight_ / 2;
  for (int i = 0; i + 1 < n; ++i) {
    const MPoint& a = vertices_[i];
    const MPoint& b = vertices_[i + 1];
    MBBox& box = segmentBoxes_[i];
    if (a.y == b.y) {
      box.x = std::min(a.x, b.x) + W2;
      box.width = std::abs(a.x - b.x) + 1 - 2 * W2;
      box.y = a.y - T;
      box.height = 2 * T + 1;
    } else {
      box.x = a.x - T;
      box.width = 2 * T + 1;
      box.y = std::min(a.y, b.y) + H2;
      box.height = std::abs(a.y - b.y) + 1 - 2 * H2;
    }
  }
}

void MPipePath::ComputeVertexBoxes() {
  int n = GetVertexCount();
  vertexBoxes_.resize(n);
  int W = vertexWidth_, H = vertexHeight_;
  // An end vertex gets only the half of its box that faces its neighbour, so the box does not
  // reach into the module. W % 2 keeps the centre pixel: width 13 gives 7, from the vertex itself
  // to 6 pixels along the route.
  auto half = [&](const MPoint& v, const MPoint& neighbour, MBBox& box) {
    if (neighbour.y == v.y && neighbour.x < v.x)
      box = MBBox(v.x - W / 2, v.y - H / 2, W / 2 + W % 2, H);
    else if (neighbour.y == v.y)
      box = MBBox(v.x, v.y - H / 2, W / 2 + W % 2, H);
    else if (neighbour.y < v.y)
      box = MBBox(v.x - W / 2, v.y - H / 2, W, H / 2 + H % 2);
    else
      box = MBBox(v.x - W / 2, v.y, W, H / 2 + H % 2);
  };
  for (int i = 0; i < n; ++i) {
    const MPoint& v = vertices_[i];
    if (n > 1 && i == 0)
      half(v, vertices_[1], vertexBoxes_[i]);
    else if (n > 1 && i == n - 1)
      half(v, vertices_[n - 2], vertexBoxes_[i]);
    else
      vertexBoxes_[i] = MBBox(v.x - W / 2, v.y - H / 2, W, H);
  }
}

void MPipePath::ComputeArrowBox() {
  int n = GetVertexCount();
  if (n < 3) return;
  const MPoint& L = vertices_[n - 1];
  const MPoint& B = vertices_[n - 2];
  int AL = arrowLength_, AW = arrowHalfWidth_, AO = arrowOffset_;
  // The head stands back from the end by the offset. With the end at (100,40), reached from the
  // left, the box starts at x 100 - 5 - 14 = 81 and y 33, and is 14 wide and 15 high.
  if (L.y == B.y) {
    if (L.x < B.x)
      arrowBox_ = MBBox(L.x + AO, L.y - AW - 1, AL, 2 * AW + 3);
    else
      arrowBox_ = MBBox(L.x - AO - AL, L.y - AW - 1, AL, 2 * AW + 3);
  } else if (L.y < B.y) {
    arrowBox_ = MBBox(B.x - AW - 1, L.y + AO, 2 * AW + 3, AL);
  } else {
    arrowBox_ = MBBox(B.x - AW - 1, L.y - AO - AL, 2 * AW + 3, AL);
  }
}

void MPipePath::UpdateBBox() {
  DebugOver(3, "<MPipePath::UpdateBBox>");
  if (vertexBoxes_.empty()) return;
  // Starts afresh from the first box, because uniting with the old bounds could never shrink them
  // after a move.
  bbox_ = vertexBoxes_[0];
  for (const MBBox& box : segmentBoxes_) bbox_.Unite(box);
  for (size_t i = 1; i < vertexBoxes_.size(); ++i) bbox_.Unite(vertexBoxes_[i]);
  if (HasArrow()) bbox_.Unite(arrowBox_);
}

int MPipePath::HitTest(const MPoint& point) const {
  for (const MBBox& box : segmentBoxes_)
    if (box.Contains(point.x, point.y)) return 1;
  for (const MBBox& box : vertexBoxes_)
    if (box.Contains(point.x, point.y)) return 1;
  // The arrow box is wider than the line, 15 against 9 on a thin pipe, so it can catch points that
  // the segment boxes do not.
  return ArrowHitTest(point);
}

// Tests the separate boxes and not bbox_, since the bounds of a bent route also cover empty space.
int MPipePath::HitTestBox(const MBBox& other) const {
  auto meets = [&](const MBBox& box) { return box.Overlaps(other.x, other.y, other.width, other.height); };
  for (const MBBox& box : segmentBoxes_)
    if (meets(box)) return 1;
  for (const MBBox& box : vertexBoxes_)
    if (meets(box)) return 1;
  return HasArrow() && meets(arrowBox_);
}

int MPipePath::ArrowHitTest(const MPoint& point) const { return HasArrow() && arrowBox_.Contains(point.x, point.y); }

// Steps one pixel from the end towards the previous vertex: an end at (100,40) reached from
// (38,40) gives (99,40). Without vertices the result is a default point.
MPoint MPipePath::GetEndPointBack() const {
  int n = GetVertexCount();
  if (n == 0) return MPoint();
  MPoint last = vertices_[n - 1];
  if (n == 1) return last;
  const MPoint& before = vertices_[n - 2];
  if (last.y == before.y)
    last.x += last.x > before.x ? -1 : 1;
  else
    last.y += last.y > before.y ? -1 : 1;
  return last;
}

// Nodes are reused between builds, so directions and paths from the previous build must be cleared
// here. box_ is left alone because ComputeShape sets it again.
void MPipeNode::Reset(const MPoint& point) {
  point_ = point;
  kind_ = 1;
  orientation_ = 0;
  value_ = -1;
  left_ = right_ = up_ = down_ = 0;
  paths_.clear();
}

// Directions are flags, so several paths leaving the same way count once. A neighbour that shares
// neither coordinate is ignored.
void MPipeNode::AddDirection(const MPoint& neighbour) {
  if (neighbour.y == point_.y) {
    if (neighbour.x < point_.x)
      left_ = 1;
    else
      right_ = 1;
  } else if (neighbour.x == point_.x) {
    if (neighbour.y < point_.y)
      up_ = 1;
    else
      down_ = 1;
  }
}

void MPipeNode::AddPath(MPipePath* path) { paths_.push_back(path); }

// Not a plain query: on a hit the node also takes both directions of the segment and the path
// itself. Segment ends do not count, only points strictly between them.
int MPipeNode::LiesOnSegment(MPipePath* path, int a, int b) {
  int n = path->GetVertexCount();
  // BuildNodes passes i - 1, which is -1 for the first vertex, and paths may differ in length.
  if (a < 0 || b < 0 || a >= n || b >= n) return 0;
  const MPoint& A = path->GetVertex(a);
  const MPoint& B = path->GetVertex(b);
  bool on = (A.y == point_.y && B.y == point_.y && point_.x > std::min(A.x, B.x) && point_.x < std::max(A.x, B.x)) ||
            (A.x == point_.x && B.x == point_.x && point_.y > std::min(A.y, B.y) && point_.y < std::max(A.y, B.y));
  if (!on) return 0;
  AddDirection(A);
  AddDirection(B);
  AddPath(path);
  return 1;
}

void MPipeNode::ComputeShape(int fat) {
  int k = left_ + right_ + up_ + down_;
  if (k == 4) {
    kind_ = 3;
    orientation_ = 0;
  } else if (k == 3) {
    kind_ = 2;
    // With three arms the orientation names the absent one: 0 up, 1 left, 2 down, 3 right.
    if (!up_ || !left_)
      orientation_ = up_ ? 1 : 0;
    else
      orientation_ = down_ ? 3 : 2;
  } else if (k == 2) {
    kind_ = 1;
    // Corners are numbered 0 for left and down, 1 for right and down, 2 for right and up, 3 for
    // left and up. A straight pair matches no branch and keeps the 0 from Reset.
    if (left_ && down_)
      orientation_ = 0;
    else if (right_ && (down_ || up_))
      orientation_ = down_ ? 1 : 2;
    else if (left_ && up_)
      orientation_ = 3;
  } else {
    kind_ = 4;
    orientation_ = left_ ? 0 : down_ ? 1 : right_ ? 2 : up_ ? 3 : 0;
  }
  int f = fat ? 15 : 13;
  // Odd sizes centre the box exactly on the point: with 13, a node at x 50 covers 44 to 56.
  box_ = MBBox(point_.x - f / 2, point_.y - f / 2, f, f);
}
