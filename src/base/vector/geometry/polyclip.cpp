// A scan-beam sweep: the plane is cut into horizontal beams at every vertex
// height and the edges are swept bottom to top. At each vertex and each
// crossing of two edges the four quadrants around the point are classified
// by whether they lie inside the result, and the class says whether an
// output contour opens, grows on one side, or closes there.
//
// Every working record lives in a container owned by one Sweep, so all of
// them go when the call returns, whichever way it returns.
#include "base/vector/geometry/polyclip.h"

#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "base/low/imperror.h"

namespace {

enum { kClip = 0, kSubject = 1 };
enum { kAbove = 0, kBelow = 1 };
enum { kSingle = 0, kHead = 1, kTail = 2 };

struct OutVertex {
  double x, y;
  OutVertex* next;
};

struct OutContour {
  bool active;
  bool hole;
  OutVertex* left;
  OutVertex* right;
  OutContour* proxy;
  int count;
};

// A triangle strip being built: its left and right chains, which the
// result interleaves.
struct Strip {
  std::vector<OutVertex> left;
  std::vector<OutVertex> right;
  int count;
};

struct Edge {
  double botx, boty, topx, topy;
  double xb, xt, dx;
  int type;
  int bundle[2][2];  // [above / below][clip / subject]
  int side[2];
  int state[2];
  OutContour* out[2];
  Strip* strip[2];
  Edge* prev;  // active edge table
  Edge* next;
  Edge* pred;  // along the bound
  Edge* succ;
  Edge* nextBound;  // of the same local minimum
};

struct Crossing {
  Edge* e0;
  Edge* e1;
  double x, y;
};

// Next horizontal state by [state][(exists - 1) * 2 + parity]: 0 none,
// 1 an open horizontal run at the bottom, 2 at the top.
const int kNextHorizontal[3][6] = {{1, 2, 2, 1, 0, 0}, {0, 0, 0, 0, 2, 2}, {0, 0, 0, 0, 1, 1}};

bool Combine(gpc_op op, bool c, bool s) {
  switch (op) {
    case GPC_XOR:
      return c != s;
    case GPC_UNION:
      return c || s;
    default:
      return c && s;
  }
}

class Sweep {
 public:
  explicit Sweep(gpc_op op, bool strips = false) : op_(op), strips_(strips) {}

  void AddPolygon(gpc_polygon* p, int type);
  bool HasMinima() const { return !minima_.empty(); }
  void Run();
  void Emit(gpc_polygon* result);
  void EmitStrips(gpc_tristrip* result);

 private:
  void NewStrip(Edge* e, double x, double y);
  static void StripVertex(Edge* e, int where, bool left, double x, double y);
  static Edge* NearestOutput(Edge* e, bool before, double y, double* at);
  void ClassifyStrip(Edge* e, int kind, double yb, Edge*& cf, int& cft);
  void CrossStrip(Edge* e0, Edge* e1, int kind, double x, double y);
  OutContour* Open(Edge* e, double x, double y);
  OutVertex* NewVertex(double x, double y);
  void AddLeft(OutContour* c, double x, double y);
  void AddRight(OutContour* c, double x, double y);
  void Merge(OutContour* p, OutContour* q, bool left);
  void MergeLeft(OutContour* p, OutContour* q) { Merge(p, q, true); }
  void MergeRight(OutContour* p, OutContour* q) { Merge(p, q, false); }
  static OutContour* Owner(OutContour* c);
  void InsertActive(Edge* e);
  void Unlink(Edge* e);
  void Replace(Edge* old, Edge* by);
  void Bundle(double yb);
  void Classify(double yb);
  void RemoveEnded(double yb, double yt, bool last);
  void FindCrossings(double yb, double dy);
  void Cross(const Crossing& c);
  void SwapBundles(Edge* e0, Edge* e1);
  void Advance(double yt);

  gpc_op op_;
  bool strips_;
  std::deque<Strip> stripList_;
  std::deque<std::vector<Edge>> blocks_;
  std::map<double, Edge*> minima_;
  std::vector<double> beams_;
  Edge* aet_ = nullptr;
  std::deque<OutContour> contours_;
  std::deque<OutVertex> vertices_;
  std::vector<Crossing> crossings_;
};

void Sweep::AddPolygon(gpc_polygon* p, int type) {
  size_t total = 0;
  for (int c = 0; c < p->count; ++c) total += size_t(std::abs(p->contours[c].count));
  blocks_.emplace_back(std::max<size_t>(total, 1));
  std::vector<Edge>& block = blocks_.back();
  size_t used = 0;
  std::vector<const GDBVertex*> kept;
  for (int c = 0; c < p->count; ++c) {
    gpc_contour& contour = p->contours[c];
    if (contour.count < 0) {
      contour.count = -contour.count;
      continue;
    }
    // The inner vertices of a horizontal run add nothing to the outline.
    const int n = contour.count;
    kept.clear();
    for (int i = 0; i < n; ++i) {
      const GDBVertex& prev = contour.vertices[(i + n - 1) % n];
      const GDBVertex& here = contour.vertices[i];
      const GDBVertex& next = contour.vertices[(i + 1) % n];
      if (prev.y != here.y || next.y != here.y) kept.push_back(&here);
    }
    const int m = int(kept.size());
    for (const GDBVertex* v : kept) beams_.push_back(v->y);
    auto y = [&](int i) { return kept[size_t(((i % m) + m) % m)]->y; };
    auto at = [&](int i) { return kept[size_t(((i % m) + m) % m)]; };
    for (int pass = 0; pass < 2; ++pass) {
      const int step = pass == 0 ? 1 : -1;
      for (int i = 0; i < m; ++i) {
        const bool minimum = pass == 0 ? (y(i - 1) >= y(i) && y(i + 1) > y(i)) : (y(i - 1) > y(i) && y(i + 1) >= y(i));
        if (!minimum) continue;
        int length = 0;
        for (int j = i; y(j + step) > y(j); j += step) ++length;
        Edge* first = &block[used];
        for (int k = 0; k < length; ++k) {
          const GDBVertex* bot = at(i + k * step);
          const GDBVertex* top = at(i + (k + 1) * step);
          Edge& e = block[used + size_t(k)];
          std::memset(&e, 0, sizeof e);
          e.botx = bot->x;
          e.boty = bot->y;
          e.topx = top->x;
          e.topy = top->y;
          e.xb = bot->x;
          e.dx = (top->x - bot->x) / (top->y - bot->y);
          e.type = type;
          e.side[kClip] = op_ == GPC_DIFFERENCE;
          e.pred = k > 0 ? &block[used + size_t(k) - 1] : nullptr;
          e.succ = k + 1 < length ? &block[used + size_t(k) + 1] : nullptr;
        }
        used += size_t(length);
        // Bounds of one minimum in ascending x, then ascending dx, ties
        // after those already there.
        Edge** link = &minima_[first->boty];
        while (*link && ((*link)->botx < first->botx || ((*link)->botx == first->botx && (*link)->dx <= first->dx)))
          link = &(*link)->nextBound;
        first->nextBound = *link;
        *link = first;
      }
    }
  }
}

OutVertex* Sweep::NewVertex(double x, double y) {
  vertices_.push_back(OutVertex{x, y, nullptr});
  return &vertices_.back();
}

OutContour* Sweep::Open(Edge* e, double x, double y) {
  OutVertex* v = NewVertex(x, y);
  contours_.push_back(OutContour{true, false, v, v, nullptr, 0});
  OutContour* c = &contours_.back();
  c->proxy = c;
  e->out[kAbove] = c;
  return c;
}

// The contour that holds c's chain now. A merged contour points at the one
// it went into; only a contour that is its own owner is still active, so
// the links are followed (and shortened) here instead of re-pointing every
// contour at each merge.
OutContour* Sweep::Owner(OutContour* c) {
  OutContour* owner = c;
  while (owner->proxy != owner) owner = owner->proxy;
  while (c->proxy != owner) {
    OutContour* next = c->proxy;
    c->proxy = owner;
    c = next;
  }
  return owner;
}

void Sweep::AddLeft(OutContour* c, double x, double y) {
  OutContour* owner = Owner(c);
  OutVertex* v = NewVertex(x, y);
  v->next = owner->left;
  owner->left = v;
}

void Sweep::AddRight(OutContour* c, double x, double y) {
  OutContour* owner = Owner(c);
  OutVertex* v = NewVertex(x, y);
  owner->right->next = v;
  owner->right = v;
}

// Joins p's chain to q's, before it when q closes on its left (which makes
// q a hole) and after it when on its right (an outline).
void Sweep::Merge(OutContour* p, OutContour* q, bool left) {
  OutContour* pp = Owner(p);
  OutContour* qp = Owner(q);
  qp->hole = left;
  if (pp == qp) return;
  if (left) {
    pp->right->next = qp->left;
    qp->left = pp->left;
  } else {
    qp->right->next = pp->left;
    qp->right = pp->right;
  }
  pp->active = false;
  pp->proxy = qp;
}

void Sweep::InsertActive(Edge* e) {
  Edge* prev = nullptr;
  Edge* at = aet_;
  while (at && (at->xb < e->xb || (at->xb == e->xb && at->dx <= e->dx))) {
    prev = at;
    at = at->next;
  }
  e->prev = prev;
  e->next = at;
  if (at) at->prev = e;
  if (prev)
    prev->next = e;
  else
    aet_ = e;
}

void Sweep::Unlink(Edge* e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    aet_ = e->next;
  if (e->next) e->next->prev = e->prev;
}

void Sweep::Replace(Edge* old, Edge* by) {
  by->prev = old->prev;
  by->next = old->next;
  if (old->prev)
    old->prev->next = by;
  else
    aet_ = by;
  if (old->next) old->next->prev = by;
}

// Coincident edges are gathered into bundles: the last edge of a bundle
// (the head) carries the flags of all of them, so two coincident edges of
// one polygon cancel.
void Sweep::Bundle(double yb) {
  for (Edge* e = aet_; e; e = e->next) {
    e->bundle[kAbove][e->type] = e->topy != yb;
    e->bundle[kAbove][1 - e->type] = 0;
    e->state[kAbove] = kSingle;
  }
  if (!aet_) return;
  Edge* ref = aet_;
  for (Edge* e = aet_->next; e; e = e->next) {
    const int t = e->type;
    if (!e->bundle[kAbove][t]) continue;
    if (std::abs(e->xb - ref->xb) <= DBL_EPSILON && std::abs(e->dx - ref->dx) <= DBL_EPSILON && ref->topy != yb) {
      e->bundle[kAbove][t] ^= ref->bundle[kAbove][t];
      e->bundle[kAbove][1 - t] = ref->bundle[kAbove][1 - t];
      e->state[kAbove] = kHead;
      ref->bundle[kAbove][kClip] = 0;
      ref->bundle[kAbove][kSubject] = 0;
      ref->state[kAbove] = kTail;
    }
    ref = e;
  }
}

void Sweep::Classify(double yb) {
  int horiz[2] = {0, 0};
  // Left of every edge the point is outside the subject; for a difference
  // the clip's parity starts inverted so that "and" gives subject minus
  // clip.
  int parity[2] = {op_ == GPC_DIFFERENCE ? 1 : 0, 0};
  OutContour* cf = nullptr;
  Edge* cfEdge = nullptr;
  int cft = 0;
  double px = -DBL_MAX;
  for (Edge* e = aet_; e; e = e->next) {
    int exists[2];
    for (int t = 0; t < 2; ++t) exists[t] = e->bundle[kAbove][t] + 2 * e->bundle[kBelow][t];
    if (!exists[kClip] && !exists[kSubject]) continue;
    e->side[kClip] = parity[kClip];
    e->side[kSubject] = parity[kSubject];
    const bool pC = parity[kClip], pS = parity[kSubject];
    const bool hC = horiz[kClip] != 0, hS = horiz[kSubject] != 0;
    const bool aC = e->bundle[kAbove][kClip], aS = e->bundle[kAbove][kSubject];
    const bool bC = e->bundle[kBelow][kClip], bS = e->bundle[kBelow][kSubject];
    const bool eC = exists[kClip] != 0, eS = exists[kSubject] != 0;
    bool contributing;
    if (op_ == GPC_XOR)
      contributing = eC || eS;
    else if (op_ == GPC_UNION)
      contributing = (eC && (!pS || hS)) || (eS && (!pC || hC)) || (eC && eS && pC == pS);
    else
      contributing = (eC && (pS || hS)) || (eS && (pC || hC)) || (eC && eS && pC == pS);
    const bool tr = Combine(op_, pC != hC, pS != hS);
    const bool tl = Combine(op_, (pC != hC) != bC, (pS != hS) != bS);
    const bool br = Combine(op_, pC, pS);
    const bool bl = Combine(op_, pC != aC, pS != aS);
    parity[kClip] ^= e->bundle[kAbove][kClip];
    parity[kSubject] ^= e->bundle[kAbove][kSubject];
    for (int t = 0; t < 2; ++t)
      if (exists[t]) horiz[t] = kNextHorizontal[horiz[t]][(exists[t] - 1) * 2 + parity[t]];
    if (!contributing) continue;
    if (strips_) {
      ClassifyStrip(e, int(tr) + 2 * int(tl) + 4 * int(br) + 8 * int(bl), yb, cfEdge, cft);
      continue;
    }
    const double x = e->xb;
    const double y = yb;
    OutContour*& above = e->out[kAbove];
    OutContour*& below = e->out[kBelow];
    // The contour carried from the edge before takes this point once, even
    // where several edges meet at it.
    auto carry = [&](bool left) {
      if (x == px) return;
      left ? AddLeft(cf, x, y) : AddRight(cf, x, y);
      px = x;
    };
    const int kind = int(tr) + 2 * int(tl) + 4 * int(br) + 8 * int(bl);
    switch (kind) {
      case 1:   // external maximum
      case 14:  // internal maximum
      case 6:   // internal maximum and minimum
      case 9:   // external maximum and minimum
        carry(kind == 1 || kind == 9);
        Merge(cf, below, kind == 14 || kind == 6);
        cf = nullptr;
        if (kind != 1) below = nullptr;
        if (kind == 6 || kind == 9) cf = Open(e, x, y);
        break;
      case 2:   // external left intermediate
      case 13:  // internal right intermediate
        kind == 2 ? AddLeft(below, x, y) : AddRight(below, x, y);
        px = x;
        cf = below;
        if (kind == 13) below = nullptr;
        break;
      case 4:   // external right intermediate
      case 11:  // internal left intermediate
        carry(kind == 11);
        above = cf;
        cf = nullptr;
        break;
      case 5:   // right edge
      case 10:  // left edge
        if (e->boty == yb) kind == 10 ? AddLeft(below, x, y) : AddRight(below, x, y);
        above = below;
        px = x;
        break;
      case 7:  // internal minimum
      case 8:  // external minimum
        cf = Open(e, x, y);
        px = x;
        break;
      default:
        break;
    }
  }
}

void Sweep::RemoveEnded(double yb, double yt, bool last) {
  for (Edge* e = aet_; e;) {
    Edge* next = e->next;
    if (e->topy == yb) {
      Edge* prev = e->prev;
      if (e->state[kBelow] == kHead && prev && prev->state[kBelow] == kTail) {
        prev->out[kBelow] = e->out[kBelow];
        prev->strip[kBelow] = e->strip[kBelow];
        prev->state[kBelow] = kSingle;
        if (prev->prev && prev->prev->state[kBelow] == kTail) prev->state[kBelow] = kHead;
      }
      Unlink(e);
    } else if (!last) {
      e->xt = e->topy == yt ? e->topx : e->botx + e->dx * (yt - e->boty);
    }
    e = next;
  }
}

void Sweep::FindCrossings(double yb, double dy) {
  crossings_.clear();
  struct Sorted {
    Edge* edge;
    Sorted* next;
  };
  std::vector<Sorted> pool;
  size_t active = 0;
  for (Edge* e = aet_; e; e = e->next) ++active;
  pool.reserve(active);
  Sorted* head = nullptr;
  for (Edge* e = aet_; e; e = e->next) {
    if (e->state[kAbove] != kHead && !e->bundle[kAbove][kClip] && !e->bundle[kAbove][kSubject]) continue;
    Sorted** link = &head;
    // Edges passed end to the right of the new one although they start to
    // its left: each is a crossing inside the beam.
    while (*link) {
      Edge* s = (*link)->edge;
      const double ds = s->xt - s->xb, de = e->xt - e->xb;
      if (e->xt >= s->xt || e->dx == s->dx || std::abs(ds - de) <= DBL_EPSILON) break;
      const double r = (e->xb - s->xb) / (ds - de);
      crossings_.push_back(Crossing{s, e, s->xb + r * ds, r * dy});
      link = &(*link)->next;
    }
    pool.push_back(Sorted{e, *link});
    *link = &pool.back();
  }
  std::stable_sort(crossings_.begin(), crossings_.end(),
                   [](const Crossing& a, const Crossing& b) { return a.y < b.y; });
  for (Crossing& c : crossings_) c.y += yb;
}

void Sweep::Cross(const Crossing& c) {
  Edge* e0 = c.e0;
  Edge* e1 = c.e1;
  const bool live0 = e0->bundle[kAbove][kClip] || e0->bundle[kAbove][kSubject];
  const bool live1 = e1->bundle[kAbove][kClip] || e1->bundle[kAbove][kSubject];
  if (live0 && live1) {
    OutContour* p = e0->out[kAbove];
    OutContour* q = e1->out[kAbove];
    bool in[2], a0[2], a1[2];
    for (int t = 0; t < 2; ++t) {
      a0[t] = e0->bundle[kAbove][t];
      a1[t] = e1->bundle[kAbove][t];
      in[t] = (a0[t] && !e0->side[t]) || (a1[t] && e1->side[t]) || (!a0[t] && !a1[t] && e0->side[t] && e1->side[t]);
    }
    const bool tr = Combine(op_, in[kClip], in[kSubject]);
    const bool tl = Combine(op_, in[kClip] != a1[kClip], in[kSubject] != a1[kSubject]);
    const bool br = Combine(op_, in[kClip] != a0[kClip], in[kSubject] != a0[kSubject]);
    const bool bl = Combine(op_, (in[kClip] != a1[kClip]) != a0[kClip], (in[kSubject] != a1[kSubject]) != a0[kSubject]);
    const double x = c.x, y = c.y;
    auto add = [&](OutContour* to, bool left) { left ? AddLeft(to, x, y) : AddRight(to, x, y); };
    const int kind = int(tr) + 2 * int(tl) + 4 * int(br) + 8 * int(bl);
    if (strips_) CrossStrip(e0, e1, kind, x, y);
    switch (strips_ ? 0 : kind) {
      case 1:  // a maximum: the two contours join and end here
      case 14:
        if (p && q) {
          add(p, kind == 1);
          Merge(p, q, kind == 14);
          e0->out[kAbove] = nullptr;
          e1->out[kAbove] = nullptr;
        }
        break;
      case 6:  // a maximum and a minimum at once
      case 9:
        if (p && q) {
          add(p, kind == 9);
          Merge(p, q, kind == 6);
          e1->out[kAbove] = Open(e0, x, y);
        }
        break;
      case 2:  // q's contour goes on along e0
      case 13:
        if (q) {
          add(q, kind == 2);
          e0->out[kAbove] = q;
          e1->out[kAbove] = nullptr;
        }
        break;
      case 4:  // p's contour goes on along e1
      case 11:
        if (p) {
          add(p, kind == 11);
          e1->out[kAbove] = p;
          e0->out[kAbove] = nullptr;
        }
        break;
      case 7:  // a minimum
      case 8:
        e1->out[kAbove] = Open(e0, x, y);
        break;
      default:
        break;
    }
  }
  for (int t = 0; t < 2; ++t) {
    const int a0 = e0->bundle[kAbove][t], a1 = e1->bundle[kAbove][t];
    if (a0) e1->side[t] = !e1->side[t];
    if (a1) e0->side[t] = !e0->side[t];
  }
  SwapBundles(e0, e1);
}

// e1's bundle (the edges after e0 up to e1) moves before e0's bundle (e0
// and the bundle tails right before it).
void Sweep::SwapBundles(Edge* e0, Edge* e1) {
  Edge* first0 = e0;
  if (e0->state[kAbove] == kHead) {
    // Strips also pass edges that carry nothing above.
    auto passes = [&](const Edge* p) {
      if (!strips_) return p->state[kAbove] == kTail;
      return !p->bundle[kAbove][kClip] && !p->bundle[kAbove][kSubject] && p->state[kAbove] != kHead;
    };
    while (first0->prev && passes(first0->prev)) first0 = first0->prev;
  }
  Edge* first1 = e0->next;
  // Crossings come in height order, so e1's bundle follows e0's; should
  // rounding ever break that, the table is left as it is rather than cut.
  Edge* walk = first1;
  while (walk && walk != e1) walk = walk->next;
  if (!walk) return;
  Edge* before = first0->prev;
  Edge* after = e1->next;
  // before, [first0 .. e0], [first1 .. e1], after
  // becomes before, [first1 .. e1], [first0 .. e0], after.
  if (before)
    before->next = first1;
  else
    aet_ = first1;
  first1->prev = before;
  e1->next = first0;
  first0->prev = e1;
  e0->next = after;
  if (after) after->prev = e0;
}

void Sweep::Advance(double yt) {
  for (Edge* e = aet_; e;) {
    Edge* next = e->next;
    Edge* succ = e->succ;
    if (e->topy == yt && succ) {
      succ->out[kBelow] = e->out[kAbove];
      succ->strip[kBelow] = e->strip[kAbove];
      succ->state[kBelow] = e->state[kAbove];
      succ->bundle[kBelow][kClip] = e->bundle[kAbove][kClip];
      succ->bundle[kBelow][kSubject] = e->bundle[kAbove][kSubject];
      Replace(e, succ);
    } else {
      e->out[kBelow] = e->out[kAbove];
      e->strip[kBelow] = e->strip[kAbove];
      e->state[kBelow] = e->state[kAbove];
      e->bundle[kBelow][kClip] = e->bundle[kAbove][kClip];
      e->bundle[kBelow][kSubject] = e->bundle[kAbove][kSubject];
      e->xb = e->xt;
    }
    e->out[kAbove] = nullptr;
    e->strip[kAbove] = nullptr;
    e = next;
  }
}

void Sweep::Run() {
  std::sort(beams_.begin(), beams_.end());
  beams_.erase(std::unique(beams_.begin(), beams_.end()), beams_.end());
  auto minimum = minima_.begin();
  for (size_t i = 0; i < beams_.size(); ++i) {
    const double yb = beams_[i];
    const bool last = i + 1 == beams_.size();
    const double yt = last ? yb : beams_[i + 1];
    if (minimum != minima_.end() && minimum->first == yb) {
      for (Edge* b = minimum->second; b;) {
        Edge* nextBound = b->nextBound;
        InsertActive(b);
        b = nextBound;
      }
      ++minimum;
    }
    Bundle(yb);
    Classify(yb);
    RemoveEnded(yb, yt, last);
    if (last) break;
    FindCrossings(yb, yt - yb);
    for (const Crossing& c : crossings_) Cross(c);
    Advance(yt);
  }
}

void Sweep::NewStrip(Edge* e, double x, double y) {
  stripList_.push_back(Strip{{OutVertex{x, y, nullptr}}, {}, 1});
  e->strip[kAbove] = &stripList_.back();
}

void Sweep::StripVertex(Edge* e, int where, bool left, double x, double y) {
  Strip* s = e ? e->strip[where] : nullptr;
  if (!s) return;
  (left ? s->left : s->right).push_back(OutVertex{x, y, nullptr});
  ++s->count;
}

// The nearest edge before e (after e) that carries a strip above, and its
// x at height y; none when the table ends first, and the vertex that
// would have gone to it is then left out.
Edge* Sweep::NearestOutput(Edge* e, bool before, double y, double* at) {
  Edge* d = before ? e->prev : e->next;
  while (d && !d->strip[kAbove]) d = before ? d->prev : d->next;
  if (d) *at = d->botx + d->dx * (y - d->boty);
  return d;
}

// The strip actions at a vertex of the boundary; cf is the edge carried
// from the left, cft the class of the last left edge, internal left
// intermediate or internal maximum passed.
void Sweep::ClassifyStrip(Edge* e, int kind, double yb, Edge*& cf, int& cft) {
  enum { kLeftEdge = 10, kInternalLeft = 11, kInternalMaximum = 14 };
  const double x = e->xb, y = yb;
  Strip*& above = e->strip[kAbove];
  Strip* const cfAbove = cf ? cf->strip[kAbove] : nullptr;
  const bool movedX = cf && x != cf->xb;
  // The left edge's lower end, when it lies below, closes the strip at cf
  // and a new one opens there.
  auto reopenAtCf = [&]() {
    if (!cf) return;
    if (cf->boty != yb) StripVertex(cf, kBelow, true, cf->xb, yb);
    NewStrip(cf, cf->xb, yb);
  };
  switch (kind) {
    case 1:
      if (movedX) StripVertex(e, kBelow, false, x, y);
      above = nullptr;
      cf = nullptr;
      break;
    case 2:
      StripVertex(e, kBelow, true, x, y);
      above = nullptr;
      cf = e;
      break;
    case 4:
      above = cfAbove;
      if (movedX) StripVertex(e, kAbove, false, x, y);
      cf = nullptr;
      break;
    case 5:
      above = cfAbove;
      if (cft == kLeftEdge) {
        if (cf && cf->boty == yb) {
          StripVertex(e, kBelow, false, x, y);
        } else if (e->boty == yb) {
          if (cf) StripVertex(cf, kBelow, true, cf->xb, y);
          StripVertex(e, kBelow, false, x, y);
        }
      } else {
        StripVertex(e, kBelow, false, x, y);
        StripVertex(e, kAbove, false, x, y);
      }
      cf = nullptr;
      break;
    case 6:
      StripVertex(e, kBelow, true, x, y);
      above = cfAbove;
      if (movedX) StripVertex(cf, kAbove, false, x, y);
      cf = e;
      break;
    case 7:
      if (cft == kLeftEdge) reopenAtCf();
      above = cf ? cf->strip[kAbove] : nullptr;
      StripVertex(e, kAbove, false, x, y);
      break;
    case 8:
      NewStrip(e, x, y);
      cf = e;
      break;
    case 9:
      StripVertex(e, kBelow, false, x, y);
      above = nullptr;
      NewStrip(e, x, y);
      cf = e;
      break;
    case 10:
      if (e->boty == yb) StripVertex(e, kBelow, true, x, y);
      above = e->strip[kBelow];
      cf = e;
      cft = kLeftEdge;
      break;
    case 11:
      NewStrip(e, x, y);
      cf = e;
      cft = kInternalLeft;
      break;
    case 13:
      if (cft == kLeftEdge) reopenAtCf();
      StripVertex(e, kBelow, false, x, y);
      above = nullptr;
      break;
    case 14:
      StripVertex(e, kBelow, true, x, y);
      above = nullptr;
      cft = kInternalMaximum;
      break;
    default:
      break;
  }
}

// The strip actions where two edges cross at (x, y).
void Sweep::CrossStrip(Edge* e0, Edge* e1, int kind, double x, double y) {
  Strip* const p = e0->strip[kAbove];
  Strip* const q = e1->strip[kAbove];
  double px = x, nx = x;
  // The previous output opens a strip at (px, y) which e1 then carries,
  // and the next output takes a strip opened at e0.
  auto splitAround = [&](Edge* prev, Edge* next) {
    if (prev) {
      NewStrip(prev, px, y);
      e1->strip[kAbove] = prev->strip[kAbove];
    }
    StripVertex(e1, kAbove, false, x, y);
    NewStrip(e0, x, y);
    if (next) {
      next->strip[kAbove] = e0->strip[kAbove];
      StripVertex(next, kAbove, false, nx, y);
    }
  };
  switch (kind) {
    case 1:
      if (p && q) {
        StripVertex(e0, kAbove, true, x, y);
        e0->strip[kAbove] = e1->strip[kAbove] = nullptr;
      }
      break;
    case 2:
      if (q) {
        Edge* next = NearestOutput(e1, false, y, &nx);
        StripVertex(e1, kAbove, true, x, y);
        StripVertex(next, kAbove, false, nx, y);
        e0->strip[kAbove] = e1->strip[kAbove];
        e1->strip[kAbove] = nullptr;
      }
      break;
    case 4:
      if (p) {
        Edge* prev = NearestOutput(e0, true, y, &px);
        StripVertex(prev, kAbove, true, px, y);
        StripVertex(e0, kAbove, false, x, y);
        e1->strip[kAbove] = e0->strip[kAbove];
        e0->strip[kAbove] = nullptr;
      }
      break;
    case 6:
      if (p && q) {
        StripVertex(e0, kAbove, false, x, y);
        StripVertex(e1, kAbove, true, x, y);
        Edge* prev = NearestOutput(e0, true, y, &px);
        StripVertex(prev, kAbove, true, px, y);
        Edge* next = NearestOutput(e1, false, y, &nx);
        StripVertex(next, kAbove, false, nx, y);
        splitAround(prev, next);
      }
      break;
    case 7: {
      Edge* prev = NearestOutput(e0, true, y, &px);
      StripVertex(prev, kAbove, true, px, y);
      Edge* next = NearestOutput(e1, false, y, &nx);
      StripVertex(next, kAbove, false, nx, y);
      splitAround(prev, next);
      break;
    }
    case 8:
      NewStrip(e1, x, y);
      e0->strip[kAbove] = e1->strip[kAbove];
      break;
    case 9:
      if (p && q) {
        StripVertex(e0, kAbove, true, x, y);
        NewStrip(e1, x, y);
        e0->strip[kAbove] = e1->strip[kAbove];
      }
      break;
    case 11:
      if (p) {
        StripVertex(e0, kAbove, true, x, y);
        Edge* next = NearestOutput(e1, false, y, &nx);
        StripVertex(next, kAbove, false, nx, y);
        e1->strip[kAbove] = e0->strip[kAbove];
        e0->strip[kAbove] = nullptr;
      }
      break;
    case 13:
      if (q) {
        StripVertex(e1, kAbove, false, x, y);
        Edge* prev = NearestOutput(e0, true, y, &px);
        StripVertex(prev, kAbove, true, px, y);
        e0->strip[kAbove] = e1->strip[kAbove];
        e1->strip[kAbove] = nullptr;
      }
      break;
    case 14:
      if (p && q) {
        StripVertex(e0, kAbove, false, x, y);
        StripVertex(e1, kAbove, true, x, y);
        e0->strip[kAbove] = e1->strip[kAbove] = nullptr;
        Edge* prev = NearestOutput(e0, true, y, &px);
        StripVertex(prev, kAbove, true, px, y);
        if (prev) NewStrip(prev, px, y);
        Edge* next = NearestOutput(e1, false, y, &nx);
        StripVertex(next, kAbove, false, nx, y);
        if (next) {
          next->strip[kAbove] = prev ? prev->strip[kAbove] : nullptr;
          StripVertex(next, kAbove, false, nx, y);
        }
      }
      break;
    default:
      break;
  }
}

void Sweep::EmitStrips(gpc_tristrip* result) {
  int n = 0;
  for (const Strip& s : stripList_)
    if (s.count > 2) ++n;
  result->count = n;
  result->strips = nullptr;
  if (n == 0) return;
  result->strips = static_cast<gpc_contour*>(std::malloc(sizeof(gpc_contour) * size_t(n)));
  int k = 0;
  for (const Strip& s : stripList_) {
    if (s.count <= 2) continue;
    gpc_contour& out = result->strips[k++];
    out.count = s.count;
    out.vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * size_t(s.count)));
    size_t l = 0, r = 0;
    for (int v = 0; v < s.count; ++v) {
      const bool fromLeft = l < s.left.size() && (r >= s.right.size() || l <= r);
      const OutVertex& o = fromLeft ? s.left[l++] : s.right[r++];
      out.vertices[v] = GDBVertex{o.x, o.y, 0.0};
    }
  }
}

void Sweep::Emit(gpc_polygon* result) {
  int n = 0;
  for (OutContour& c : contours_) {
    if (!c.active) continue;
    int count = 0;
    for (OutVertex* v = c.left; v; v = v->next) ++count;
    if (count < 3) {
      c.active = false;
      continue;
    }
    c.count = count;
    ++n;
  }
  result->count = n;
  result->holes = nullptr;
  result->contours = nullptr;
  if (n == 0) return;
  result->holes = static_cast<int*>(std::malloc(sizeof(int) * size_t(n)));
  result->contours = static_cast<gpc_contour*>(std::malloc(sizeof(gpc_contour) * size_t(n)));
  int k = 0;
  // The most recently opened contour comes first.
  for (auto it = contours_.rbegin(); it != contours_.rend(); ++it) {
    if (!it->active) continue;
    result->holes[k] = it->hole ? 1 : 0;
    gpc_contour& out = result->contours[k];
    out.count = it->count;
    out.vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * size_t(it->count)));
    int j = it->count - 1;
    for (OutVertex* v = it->left; v; v = v->next) out.vertices[j--] = GDBVertex{v->x, v->y, 0.0};
    ++k;
  }
}

void SetEmpty(gpc_polygon* p) {
  p->count = 0;
  p->holes = nullptr;
  p->contours = nullptr;
}

// An empty result written over an input passed as the result frees that
// input rather than dropping what it owned.
void SetEmptyResult(gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result) {
  if (result == subject || result == clip)
    gpc_free_polygon(result);
  else
    SetEmpty(result);
}

struct Extent {
  double xmin, ymin, xmax, ymax;
};

std::vector<Extent> Extents(const gpc_polygon* p) {
  std::vector<Extent> boxes(size_t(p->count), Extent{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX});
  for (int c = 0; c < p->count; ++c)
    for (int i = 0; i < p->contours[c].count; ++i) {
      const GDBVertex& v = p->contours[c].vertices[i];
      Extent& b = boxes[size_t(c)];
      b.xmin = std::min(b.xmin, v.x);
      b.ymin = std::min(b.ymin, v.y);
      b.xmax = std::max(b.xmax, v.x);
      b.ymax = std::max(b.ymax, v.y);
    }
  return boxes;
}

// Contours whose boxes meet no contour of the other polygon cannot change
// a difference or an intersection; a negated count keeps them out of the
// sweep, which gives it back.
void SkipDisjoint(gpc_op op, gpc_polygon* subject, gpc_polygon* clip) {
  const std::vector<Extent> s = Extents(subject), c = Extents(clip);
  auto overlap = [](const Extent& a, const Extent& b) {
    return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
  };
  std::vector<char> subjectHit(s.size(), 0);
  for (size_t j = 0; j < c.size(); ++j) {
    bool hit = false;
    for (size_t i = 0; i < s.size(); ++i)
      if (overlap(s[i], c[j])) {
        hit = true;
        subjectHit[i] = 1;
      }
    if (!hit) clip->contours[j].count = -clip->contours[j].count;
  }
  if (op == GPC_INTERSECTION)
    for (size_t i = 0; i < s.size(); ++i)
      if (!subjectHit[i]) subject->contours[i].count = -subject->contours[i].count;
}

}  // namespace

void gpc_free_polygon(gpc_polygon* polygon) {
  for (int c = 0; c < polygon->count; ++c) std::free(polygon->contours[c].vertices);
  std::free(polygon->holes);
  std::free(polygon->contours);
  SetEmpty(polygon);
}

namespace {

// Grows a malloc'd array to hold n items, doubling its room so that adding
// contours one at a time costs linear time; false, with the error
// reported, when memory ran out.
template <class T>
bool RoomFor(T** items, size_t n) {
  if (*items && malloc_usable_size(*items) >= sizeof(T) * n) return true;
  size_t room = 4;
  while (room < n) room *= 2;
  T* grown = static_cast<T*>(std::realloc(*items, sizeof(T) * room));
  if (!grown) {
    IMPErrMsg(18, IMP_ERROR);
    return false;
  }
  *items = grown;
  return true;
}

}  // namespace

void gpc_add_contour(gpc_polygon* polygon, gpc_contour* contour, int hole) {
  const size_t n = size_t(polygon->count);
  if (!RoomFor(&polygon->holes, n + 1) || !RoomFor(&polygon->contours, n + 1)) return;
  polygon->holes[n] = hole;
  const int count = std::max(contour->count, 0);
  gpc_contour& added = polygon->contours[n];
  added.count = count;
  added.vertices = nullptr;
  if (count) {
    added.vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * size_t(count)));
    std::memcpy(added.vertices, contour->vertices, sizeof(GDBVertex) * size_t(count));
  }
  polygon->count = int(n + 1);
}

void gpc_read_polygon(FILE* stream, int holes, gpc_polygon* polygon) {
  SetEmpty(polygon);
  int count = 0;
  if (std::fscanf(stream, "%d", &count) != 1 || count <= 0) return;
  // Grown as items arrive, so a count the stream does not back up costs
  // nothing.
  std::vector<int> flags;
  std::vector<gpc_contour> contours;
  std::vector<GDBVertex> vertices;
  bool complete = true;
  for (int c = 0; c < count && complete; ++c) {
    int n = 0, hole = 0;
    if (std::fscanf(stream, "%d", &n) != 1 || n < 0) break;
    if (holes && std::fscanf(stream, "%d", &hole) != 1) break;
    vertices.clear();
    for (int i = 0; i < n; ++i) {
      GDBVertex v = {0.0, 0.0, 0.0};
      if (std::fscanf(stream, "%lf %lf", &v.x, &v.y) != 2) {
        complete = false;
        break;
      }
      vertices.push_back(v);
    }
    gpc_contour contour = {int(vertices.size()), nullptr};
    if (!vertices.empty()) {
      contour.vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
      std::memcpy(contour.vertices, vertices.data(), sizeof(GDBVertex) * vertices.size());
    }
    contours.push_back(contour);
    flags.push_back(hole);
  }
  if (contours.empty()) return;
  polygon->count = int(contours.size());
  polygon->holes = static_cast<int*>(std::malloc(sizeof(int) * flags.size()));
  std::memcpy(polygon->holes, flags.data(), sizeof(int) * flags.size());
  polygon->contours = static_cast<gpc_contour*>(std::malloc(sizeof(gpc_contour) * contours.size()));
  std::memcpy(polygon->contours, contours.data(), sizeof(gpc_contour) * contours.size());
}

void gpc_write_polygon(FILE* stream, int holes, gpc_polygon* polygon) {
  std::fprintf(stream, "%d\n", polygon->count);
  for (int c = 0; c < polygon->count; ++c) {
    const gpc_contour& contour = polygon->contours[c];
    std::fprintf(stream, "%d\n", contour.count);
    if (holes) std::fprintf(stream, "%d\n", polygon->holes[c]);
    for (int i = 0; i < contour.count; ++i)
      std::fprintf(stream, "% .*lf % .*lf\n", 15, contour.vertices[i].x, 15, contour.vertices[i].y);
  }
}

void gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result) {
  const bool noSubject = subject->count == 0, noClip = clip->count == 0;
  if ((noSubject && noClip) || (noSubject && (op == GPC_INTERSECTION || op == GPC_DIFFERENCE)) ||
      (noClip && op == GPC_INTERSECTION)) {
    SetEmptyResult(subject, clip, result);
    return;
  }
  if ((op == GPC_INTERSECTION || op == GPC_DIFFERENCE) && !noSubject && !noClip) SkipDisjoint(op, subject, clip);
  Sweep sweep(op);
  if (!noSubject) sweep.AddPolygon(subject, kSubject);
  if (!noClip) sweep.AddPolygon(clip, kClip);
  if (!sweep.HasMinima()) {
    SetEmptyResult(subject, clip, result);
    return;
  }
  // The edge tables hold copies of every coordinate, so an input that is
  // also the result can go now.
  if (result == subject) gpc_free_polygon(subject);
  if (result == clip) gpc_free_polygon(clip);
  sweep.Run();
  sweep.Emit(result);
}

void gpc_tristrip_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_tristrip* result) {
  result->count = 0;
  result->strips = nullptr;
  const bool noSubject = subject->count == 0, noClip = clip->count == 0;
  if ((noSubject && noClip) || (noSubject && (op == GPC_INTERSECTION || op == GPC_DIFFERENCE)) ||
      (noClip && op == GPC_INTERSECTION))
    return;
  if ((op == GPC_INTERSECTION || op == GPC_DIFFERENCE) && !noSubject && !noClip) SkipDisjoint(op, subject, clip);
  Sweep sweep(op, true);
  if (!noSubject) sweep.AddPolygon(subject, kSubject);
  if (!noClip) sweep.AddPolygon(clip, kClip);
  if (!sweep.HasMinima()) return;
  sweep.Run();
  sweep.EmitStrips(result);
}

void gpc_polygon_to_tristrip(gpc_polygon* polygon, gpc_tristrip* result) {
  gpc_polygon empty{0, nullptr, nullptr};
  gpc_tristrip_clip(GPC_DIFFERENCE, polygon, &empty, result);
}

void gpc_free_tristrip(gpc_tristrip* strips) {
  for (int s = 0; s < strips->count; ++s) std::free(strips->strips[s].vertices);
  std::free(strips->strips);
  strips->strips = nullptr;
  strips->count = 0;
}
