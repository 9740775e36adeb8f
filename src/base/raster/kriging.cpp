// Ordinary kriging: the points read into a fixed grid of blocks or the
// leaves of a binary tree over the output extent, and for each block one
// system of its own points and the neighbours its octant-balanced search
// keeps, inverted once and used for every pixel of the block.
#include "base/raster/kriging.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/matrix.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/gridshare.h"

namespace {

// Interpolates a raster, and an error channel if asked for, from the vertices of vector layers.
// PointKriging drives a run in fixed order: KrigingInit settles parameters and georeferencing,
// KrigingScanInData files each point under a Node, and KrigingProcess passes the blocks to
// KrigingBlock, which gathers points through a Selection and writes its pixels straight to the
// output. The steps share a Run, which owns the nodes; tree links, grid entries and the last leaf
// are plain pointers into it. A progress callback that returns false stops the work between
// blocks.
struct KPoint {
  double x, y, z;
};

struct Rect {
  double x0, x1, y0, y1;
};

// Serves as tree leaf, inner node or fixed block. Inner nodes have two children and no points,
// leaves have no children, so testing child[0] tells them apart. Fixed blocks use just r and
// points.
struct Node {
  Rect r;
  std::vector<KPoint> points;
  Node* parent = nullptr;
  Node* child[2] = {nullptr, nullptr};
  int axis = 0;  // of an inner node: 0 split along x, 1 along y
  double split = 0;
  int depth = 0;
};

// The octant runs from 0 to 7 counterclockwise from east, or is -1 for a point within the block's
// rectangle. d2 is the squared distance to that rectangle, not to its centre.
struct Selected {
  KPoint p;
  int octant;
  double d2;
  bool own;
};

// The work of one run.
struct Run {
  KRGParams* p = nullptr;
  int window[4] = {0, 0, 0, 0};
  double x0 = 0, y0 = 0, dx = 1, dy = 1;
  // Column = A1 + A2 * x and row = B1 + B3 * y. With x0 = 1000 and dx = 10, A1 is -100 and A2 is
  // 0.1, so x = 1050 lies at column 5.
  double A1 = 0, A2 = 1, B1 = 0, B3 = 1;
  Rect extent{};
  ProjInfo_t outProj{};
  // Per layer: whether its vertices are carried into the output's system,
  // and the system they come from.
  bool reproject[KRG_MAX_LAYERS] = {};
  std::vector<ProjInfo_t> layerProj = std::vector<ProjInfo_t>(KRG_MAX_LAYERS);
  // A deque, because push_back leaves existing elements at their addresses; parent, child, grid,
  // root and lastLeaf rely on that.
  std::deque<Node> nodes;
  Node* root = nullptr;
  Node* lastLeaf = nullptr;
  // The start values are crossed over, so maximum < minimum after the scan means that no point was
  // taken.
  double minimum = 1e300, maximum = -1e300;
  long nodeCount = 0, matrices = 0, matrixPoints = 0, duplicates = 0, singular = 0;
  int leaves = 0, branches = 0, levels = 0, done = 0;
  // Fixed blocks: nx columns by ny rows of xb by yb, block by + bx * ny
  // created when a point first falls in it.
  int nx = 0, ny = 0;
  double xb = 0, yb = 0;
  std::vector<Node*> grid;
  // The smallest leaf side worth a split: points closer than this stay in
  // one leaf beyond its capacity.
  double minSide = 0;

  // A point on an edge shared by two rectangles belongs to the one east or north of it, so it has
  // a single owner. The extent's own east and north edges are included, otherwise points exactly
  // on them would be lost.
  bool Holds(const Rect& r, double x, double y) const {
    const bool inX = x >= r.x0 && (x < r.x1 || (r.x1 == extent.x1 && x <= r.x1));
    const bool inY = y >= r.y0 && (y < r.y1 || (r.y1 == extent.y1 && y <= r.y1));
    return inX && inY;
  }
  // Tries the leaf of the previous insertion, then descends from the root. Since child[1] is taken
  // without a test, the point must lie within the extent, which ForEachPoint has checked.
  Node* LeafFor(double x, double y) {
    if (lastLeaf && Holds(lastLeaf->r, x, y)) return lastLeaf;
    Node* n = root;
    while (n->child[0]) n = Holds(n->child[0]->r, x, y) ? n->child[0] : n->child[1];
    return n;
  }
  void Insert(const KPoint& q) {
    Node* leaf = LeafFor(q.x, q.y);
    // One split may send all the points to the same side, so the loop repeats until the leaf has
    // room or is too small to split. With a capacity of 5, the sixth point causes the first split.
    while (static_cast<int>(leaf->points.size()) >= p->maxPerBlock) {
      const double w = leaf->r.x1 - leaf->r.x0, h = leaf->r.y1 - leaf->r.y0;
      if (std::max(w, h) <= minSide) break;
      nodes.push_back(Node{});
      Node* a = &nodes.back();
      nodes.push_back(Node{});
      Node* b = &nodes.back();
      leaf->axis = h > w ? 1 : 0;
      leaf->split = leaf->axis ? (leaf->r.y0 + leaf->r.y1) / 2 : (leaf->r.x0 + leaf->r.x1) / 2;
      a->r = b->r = leaf->r;
      if (leaf->axis) {
        a->r.y1 = b->r.y0 = leaf->split;
      } else {
        a->r.x1 = b->r.x0 = leaf->split;
      }
      a->parent = b->parent = leaf;
      a->depth = b->depth = leaf->depth + 1;
      levels = std::max(levels, a->depth);
      // A point on the split goes to b, the upper half, in agreement with Holds; otherwise LeafFor
      // would look for its place in the wrong leaf.
      for (const KPoint& k : leaf->points) ((leaf->axis ? k.y : k.x) >= leaf->split ? b : a)->points.push_back(k);
      leaf->points.clear();
      leaf->points.shrink_to_fit();
      leaf->child[0] = a;
      leaf->child[1] = b;
      ++leaves;
      ++branches;
      leaf = (leaf->axis ? q.y : q.x) >= leaf->split ? b : a;
    }
    leaf->points.push_back(q);
    lastLeaf = leaf;
  }
  // The west or south edge of column or row i; the last block reaches to
  // the extent's edge.
  double EdgeX(int i) const { return i >= nx ? extent.x1 : extent.x0 + i * xb; }
  double EdgeY(int i) const { return i >= ny ? extent.y1 : extent.y0 + i * yb; }
  Rect BlockRect(int bx, int by) const { return {EdgeX(bx), EdgeX(bx + 1), EdgeY(by), EdgeY(by + 1)}; }
  void InsertFixed(const KPoint& q) {
    // The last column may be wider than xb, so the index is clamped. An extent 100 long with xb =
    // 30 has 3 columns; a point 95 along gives index 3, clamped to 2, whose block spans 60 to 100.
    const int bx = std::clamp(static_cast<int>((q.x - extent.x0) / xb), 0, nx - 1);
    const int by = std::clamp(static_cast<int>((q.y - extent.y0) / yb), 0, ny - 1);
    Node*& block = grid[static_cast<size_t>(by) + static_cast<size_t>(bx) * static_cast<size_t>(ny)];
    if (!block) {
      nodes.push_back(Node{});
      block = &nodes.back();
      block->r = BlockRect(bx, by);
      block->points.reserve(static_cast<size_t>(p->maxPerBlock));
    }
    // Grown by a block's worth when full.
    if (block->points.size() == block->points.capacity())
      block->points.reserve(block->points.size() + static_cast<size_t>(p->maxPerBlock));
    block->points.push_back(q);
  }
};

bool Overlaps(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }
bool Inside(const Rect& in, const Rect& out) {
  return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
}

// The block's selection of points for one system.
class Selection {
 public:
  Selection(Run& run, const Rect& block) : run_(run), block_(block), search_(run.extent) {
    cx_ = (block.x0 + block.x1) / 2;
    cy_ = (block.y0 + block.y1) / 2;
  }
  const Rect& Search() const { return search_; }
  const std::vector<Selected>& Points() const { return points_; }

  // KrigingSelectPoint: takes, exchanges or refuses one point.
  void Offer(const KPoint& q, bool own) {
    // Points at the same place would give equal rows and a singular system, so the first one
    // offered stays. Duplicates are counted just for own points, or blocks that see the pair as
    // neighbours would count it again.
    for (const Selected& s : points_)
      if (std::fabs(s.p.x - q.x) < 1e-6 && std::fabs(s.p.y - q.y) < 1e-6) {
        if (own) {
          ++run_.duplicates;
          if (s.p.z != q.z)
            Debug("Duplicate points: %9.1f, %9.1f, %6.1f, %6.1f - second ignored\n\n", q.x, q.y, s.p.z, q.z);
        }
        return;
      }
    // Distance to the block's nearest edge along each axis. For a block from x 100 to 200, x = 230
    // gives 30 and x = 150 gives 0.
    const double ddx = q.x < block_.x0 ? block_.x0 - q.x : q.x > block_.x1 ? q.x - block_.x1 : 0;
    const double ddy = q.y < block_.y0 ? block_.y0 - q.y : q.y > block_.y1 ? q.y - block_.y1 : 0;
    int octant = -1;
    if (ddx != 0 || ddy != 0) {
      // The centre decides the quadrant, and the larger offset picks the half of it. A point 30
      // east and 10 north of the block's corner gets octant 0, one 10 east and 30 north gets
      // octant 1.
      const bool above = q.y >= cy_, right = q.x >= cx_;
      if (above && right)
        octant = ddx > ddy ? 0 : 1;
      else if (above)
        octant = ddx >= ddy ? 3 : 2;
      else if (right)
        octant = ddy >= ddx ? 6 : 7;
      else
        octant = ddy > ddx ? 5 : 4;
    }
    const Selected s{q, octant, ddx * ddx + ddy * ddy, own};
    const int max = run_.p->maxPerMatrix, min = run_.p->minPerOctant;
    // With the quota full, a newcomer must displace a neighbour or be refused. The worst is the
    // farthest neighbour that can be given up, leaving out octants that hold no more than the
    // minimum.
    if (!own && neighbours_ >= max) {
      int worst = -1;
      for (size_t k = 0; k < points_.size(); ++k) {
        const Selected& t = points_[k];
        if (t.own || (t.octant >= 0 && Count(t.octant) <= min)) continue;
        if (worst < 0 || t.d2 > points_[static_cast<size_t>(worst)].d2) worst = static_cast<int>(k);
      }
      int replace = -1;
      // The newcomer is no nearer than the worst, or there is no worst, but it may still replace
      // the farthest point of its own octant, whose count stays the same. With a minimum of 1, an
      // octant whose one point is at distance 50 swaps it for one at 40, even when the worst is at
      // 30.
      if (octant >= 0 && Count(octant) >= min && (worst < 0 || s.d2 >= points_[static_cast<size_t>(worst)].d2)) {
        int far = -1;
        for (size_t k = 0; k < points_.size(); ++k)
          if (!points_[k].own && points_[k].octant == octant &&
              (far < 0 || points_[k].d2 > points_[static_cast<size_t>(far)].d2))
            far = static_cast<int>(k);
        if (far >= 0 && s.d2 < points_[static_cast<size_t>(far)].d2) replace = far;
      } else if (worst >= 0 && s.d2 < points_[static_cast<size_t>(worst)].d2) {
        replace = worst;
      }
      if (replace < 0) return;
      points_[static_cast<size_t>(replace)] = s;
      if (octant >= 0) Shrink();
      return;
    }
    points_.push_back(s);
    if (!own) ++neighbours_;
  }

 private:
  int Count(int octant) const {
    int n = 0;
    for (const Selected& t : points_)
      if (!t.own && t.octant == octant) ++n;
    return n;
  }
  // With a side's two octants well stocked, nothing beyond the farthest
  // point kept can enter from that side.
  void Shrink() {
    // d2 is measured from the rectangle, so the reach is added to the block's edges. With
    // block_.x1 = 500 and the farthest kept point 100 away, the search's x1 falls to 600 at most.
    double far = 0;
    for (const Selected& t : points_) far = std::max(far, t.d2);
    const double reach = std::sqrt(far);
    const int need = 2 * run_.p->minPerOctant;
    // Octants 0 and 7 face east, 1 and 2 north, 3 and 4 west, 5 and 6 south. The sum is tested, so
    // one octant of a pair can make up for the other.
    if (Count(0) + Count(7) >= need) search_.x1 = std::min(search_.x1, block_.x1 + reach);
    if (Count(1) + Count(2) >= need) search_.y1 = std::min(search_.y1, block_.y1 + reach);
    if (Count(3) + Count(4) >= need) search_.x0 = std::max(search_.x0, block_.x0 - reach);
    if (Count(5) + Count(6) >= need) search_.y0 = std::max(search_.y0, block_.y0 - reach);
  }

  Run& run_;
  Rect block_;
  Rect search_;
  double cx_ = 0, cy_ = 0;
  std::vector<Selected> points_;
  int neighbours_ = 0;
};

// The half on the block centre's side is visited first, so that near points can fill the quota and
// narrow the search before the far half is tested, which may then be dropped whole.
void OfferSubtree(Node* n, Selection& sel, double cx, double cy) {
  if (!Overlaps(n->r, sel.Search())) return;
  if (!n->child[0]) {
    for (const KPoint& q : n->points) {
      // This refers to the live rectangle, so a narrowing caused by one point already applies to
      // the next.
      const Rect& s = sel.Search();
      if (q.x >= s.x0 && q.x <= s.x1 && q.y >= s.y0 && q.y <= s.y1) sel.Offer(q, false);
    }
    return;
  }
  const bool second = (n->axis ? cy : cx) >= n->split;
  OfferSubtree(n->child[second ? 1 : 0], sel, cx, cy);
  OfferSubtree(n->child[second ? 0 : 1], sel, cx, cy);
}

// The points of a block that lie in the search rectangle, edges included.
void OfferBlock(const Node* block, Selection& sel) {
  if (!block) return;
  for (const KPoint& q : block->points) {
    const Rect& s = sel.Search();
    if (q.x >= s.x0 && q.x <= s.x1 && q.y >= s.y0 && q.y <= s.y1) sel.Offer(q, false);
  }
}

// Rings of blocks around block (bx, by), each side growing by one block a
// round while the ring's outer edge on that side is still inside the
// search rectangle.
void OfferRings(Run& run, Selection& sel, int bx, int by) {
  // The block itself counts as visited from the start, so its points are not offered as
  // neighbours; KrigingBlock adds them afterwards as own points.
  int lx = bx, hx = bx, ly = by, hy = by;
  for (;;) {
    const Rect& s = sel.Search();
    // A side stops growing at the grid's border or when its outer edge reaches the search
    // rectangle. The test is renewed each round because Offer may have narrowed the rectangle in
    // between.
    const bool west = lx > 0 && run.EdgeX(lx) > s.x0, east = hx < run.nx - 1 && run.EdgeX(hx + 1) < s.x1;
    const bool south = ly > 0 && run.EdgeY(ly) > s.y0, north = hy < run.ny - 1 && run.EdgeY(hy + 1) < s.y1;
    if (!west && !east && !south && !north) return;
    const int nlx = lx - west, nhx = hx + east, nly = ly - south, nhy = hy + north;
    for (int i = nlx; i <= nhx; ++i)
      for (int j = nly; j <= nhy; ++j) {
        if (i >= lx && i <= hx && j >= ly && j <= hy) continue;
        OfferBlock(run.grid[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(run.ny)], sel);
      }
    lx = nlx;
    hx = nhx;
    ly = nly;
    hy = nhy;
  }
}

// KrigingBlock: one system for the block's rectangle from its own points
// and its neighbours, found through the tree from the leaf, or through the
// block grid from block (bx, by) when there is no leaf.
bool KrigingBlock(Run& run, const Rect& b, const std::vector<KPoint>& own, Node* leaf, int bx, int by) {
  KRGParams* p = run.p;
  const int right = run.window[0] + run.window[2], bottom = run.window[1] + run.window[3];
  // Blocks that share an edge convert the same coordinate in the same way, so their column ranges
  // meet without gap or overlap. With A1 = -100 and A2 = 0.1, a block from 1000 to 1055 gets
  // columns 0 to 4, and its eastern neighbour starts at 5.
  const int c0 = std::max(run.window[0], static_cast<int>(run.A1 + run.A2 * b.x0));
  const int c1 = std::min(right, static_cast<int>(run.A1 + run.A2 * b.x1));
  const int r0 = std::max(run.window[1], static_cast<int>(run.B1 + run.B3 * b.y1));
  const int r1 = std::min(bottom, static_cast<int>(run.B1 + run.B3 * b.y0));
  // A block that covers no pixel is done before any search or inversion; true means carry on, not
  // that something was written.
  if (c0 >= c1 || r0 >= r1) return true;
  Selection sel(run, b);
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  if (leaf) {
    // Climbs from the leaf and offers the sibling's subtree at each level. It ends at the root, or
    // once the search rectangle lies within the node, as no point elsewhere could then pass the
    // search test.
    for (Node* n = leaf; n->parent && !Inside(sel.Search(), n->r); n = n->parent) {
      Node* other = n->parent->child[0] == n ? n->parent->child[1] : n->parent->child[0];
      OfferSubtree(other, sel, cx, cy);
    }
  } else {
    OfferRings(run, sel, bx, by);
  }
  for (const KPoint& q : own) sel.Offer(q, true);
  const std::vector<Selected>& s = sel.Points();
  const int n = static_cast<int>(s.size());
  if (n == 0) return true;
  // The extra row and column of ones, with a zero corner, force the weights to sum to 1, the
  // condition of ordinary kriging. Three points give a 4 by 4 system.
  const int m = n + 1;
  std::vector<double> a(static_cast<size_t>(m) * m, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double h = std::hypot(s[i].p.x - s[j].p.x, s[i].p.y - s[j].p.y);
      a[static_cast<size_t>(i) * m + j] =
          i == j ? p->nugget : KrigingVariogram(p->model, p->nugget, p->sill, p->range, h);
    }
    a[static_cast<size_t>(i) * m + n] = a[static_cast<size_t>(n) * m + i] = 1.0;
  }
  double det = 0;
  // From here on a is read as the inverse; the variogram values it held are gone.
  MatrixInv(a.data(), m, &det);
  ++run.matrices;
  run.matrixPoints += n;
  const bool isSingular = det == 0;
  if (isSingular) ++run.singular;
  const int width = c1 - c0;
  std::vector<float> line(static_cast<size_t>(width)), var(static_cast<size_t>(width));
  std::vector<double> g(static_cast<size_t>(m));
  for (int r = r0; r < r1; ++r) {
    int channel = p->outChannel, vchannel = p->varChannel;
    // The whole line is written back below, so the present values are read first for the pixels
    // that will be skipped.
    if (p->useBackground) {
      GDBRealChanIO(p->outFile, 0, c0, r, width, 1, line.data(), width, 1, 1, &channel);
      if (vchannel > 0) GDBRealChanIO(p->outFile, 0, c0, r, width, 1, var.data(), width, 1, 1, &vchannel);
    }
    for (int c = c0; c < c1; ++c) {
      const size_t k = static_cast<size_t>(c - c0);
      if (isSingular) {
        if (p->useBackground) {
          line[k] = static_cast<float>(p->backgroundValue);
          var[k] = static_cast<float>(p->backgroundValue);
        } else {
          // No estimate can be had: the background value marks it.
          line[k] = var[k] = static_cast<float>(p->backgroundValue);
        }
        continue;
      }
      // A pixel that already holds data is left alone. The background is cast because the line
      // holds floats: 1.0e24 has no exact float, so comparing against the double would not match.
      if (p->useBackground && line[k] != static_cast<float>(p->backgroundValue)) continue;
      // The pixel's centre in map units, the inverse of the column and row formulas: column 5 with
      // A1 = -100 and A2 = 0.1 gives (5.5 + 100) / 0.1 = 1055.
      const double x = (c + 0.5 - run.A1) / run.A2, y = (r + 0.5 - run.B1) / run.B3;
      for (int i = 0; i < n; ++i)
        g[static_cast<size_t>(i)] =
            KrigingVariogram(p->model, p->nugget, p->sill, p->range, std::hypot(x - s[i].p.x, y - s[i].p.y));
      g[static_cast<size_t>(n)] = 1.0;
      double estimate = 0, error = 0;
      // Row i of the inverse times g is the weight of point i. The inner sum includes the column
      // of ones, while i stops at n because the last row belongs to no point.
      for (int i = 0; i < n; ++i) {
        double lambda = 0;
        for (int j = 0; j < m; ++j) lambda += a[static_cast<size_t>(i) * m + j] * g[static_cast<size_t>(j)];
        estimate += lambda * s[i].p.z;
        error += lambda * g[static_cast<size_t>(i)];
      }
      line[k] = static_cast<float>(estimate);
      // The value stored is the square root of the weighted sum of variogram values; a sum below
      // zero is taken as 0, since its root would be NaN.
      var[k] = static_cast<float>(std::sqrt(std::max(error, 0.0)));
    }
    GDBRealChanIO(p->outFile, 1, c0, r, width, 1, line.data(), width, 1, 1, &channel);
    if (vchannel > 0) GDBRealChanIO(p->outFile, 1, c0, r, width, 1, var.data(), width, 1, 1, &vchannel);
  }
  return true;
}

// Walks the leaves depth first, and the && ends the walk at the first false, so a cancel leaves
// the remaining blocks unwritten. The fraction reported stays below 1 here; PointKriging reports
// the final 1.0.
bool KrigingLeaves(Run& run, Node* n) {
  if (n->child[0]) return KrigingLeaves(run, n->child[0]) && KrigingLeaves(run, n->child[1]);
  if (!run.p->progress(static_cast<double>(run.done) / run.leaves, nullptr, run.p->progressData)) return false;
  ++run.done;
  return KrigingBlock(run, n->r, n->points, n, 0, 0);
}

int LeafPoints(const Node* n) {
  return n->child[0] ? LeafPoints(n->child[0]) + LeafPoints(n->child[1]) : static_cast<int>(n->points.size());
}

// KrigingProcess: every block in turn; false when the progress callback
// cancels.
bool KrigingProcess(Run& run) {
  KRGParams* p = run.p;
  if (p->blockMode == 2) {
    Debug("\n    Block kriging with r-tree blocks \n");
    const bool finished = KrigingLeaves(run, run.root);
    if (finished) Debug("Kriging: r-tree found %d points\n\n", LeafPoints(run.root));
    return finished;
  }
  const int blocks = run.nx * run.ny;
  Debug("\n    Block kriging with %d blocks \n", blocks);
  const std::vector<KPoint> none;
  for (int b = 0; b < blocks; ++b) {
    // Undoes the grid index by + bx * ny: with ny = 4, b = 9 is column 2, row 1.
    const int bx = b / run.ny, by = b % run.ny;
    // An empty block is estimated from its neighbours alone.
    const Node* block = run.grid[static_cast<size_t>(b)];
    if (!p->progress(static_cast<double>(b + 1) / blocks, nullptr, p->progressData)) return false;
    if (!KrigingBlock(run, block ? block->r : run.BlockRect(bx, by), block ? block->points : none, nullptr, bx, by))
      return false;
  }
  return true;
}

double Clock() { return gridshare::Clock(); }
void TraceTime(const char* what, double seconds) { gridshare::TraceTime("Kriging", what, seconds, ""); }

// KrigingCleanup: the output flushed, the points and blocks let go.
void KrigingCleanup(Run& run) {
  // outFile can be null here, since KrigingInit's error for a missing file leads to this cleanup.
  if (run.p && run.p->outFile) GDBSync(run.p->outFile);
  run.grid.clear();
  run.root = run.lastLeaf = nullptr;
  run.nodes.clear();
}

// The callers go on to use the converted coordinates, so they count on IMPError not returning for
// IMP_ERROR.
void ConversionError(Run& run) {
  KrigingCleanup(run);
  IMPError(35, IMP_ERROR, "%s",
           NLSLookup("@TroubleWithCoordConverForLayer:Trouble with coordinate conversion for layer.\n"));
}

// The rectangle to search a layer in: the output extent, or for a layer in
// another system the box around the extent's four corners carried into it.
void LayerSearchBox(Run& run, int l, GDBVertex* lo, GDBVertex* hi) {
  const Rect& e = run.extent;
  *lo = {e.x0, e.y0, 0};
  *hi = {e.x1, e.y1, 0};
  if (!run.reproject[l]) return;
  const double cornerX[4] = {e.x0, e.x1, e.x1, e.x0}, cornerY[4] = {e.y0, e.y0, e.y1, e.y1};
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    if (!GCTPTransform(&run.outProj, cornerX[i], cornerY[i], &run.layerProj[static_cast<size_t>(l)], &x, &y))
      ConversionError(run);
    // The first corner overwrites the output-system values set above, so that coordinates of two
    // systems are not mixed in one minimum.
    lo->x = i ? std::min(lo->x, x) : x;
    lo->y = i ? std::min(lo->y, y) : y;
    hi->x = i ? std::max(hi->x, x) : x;
    hi->y = i ? std::max(hi->y, y) : y;
  }
}

// Every vertex of the shapes the layer's search finds that falls in the
// output extent, in the output's map coordinates, with its value from the
// field or its z.
template <typename F>
void ForEachPoint(Run& run, int l, F&& take) {
  KRGParams* p = run.p;
  GDBLayer_t* layer = p->layers[l].layer;
  if (!layer) return;
  GDBVertex lo{}, hi{};
  LayerSearchBox(run, l, &lo, &hi);
  ProjInfo_t* own = &run.layerProj[static_cast<size_t>(l)];
  const int field = p->layers[l].field;
  gridshare::ForShapesInBox(layer, &lo, &hi, [&](GDBLayer_t*, int id) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    for (int k = 0; k < count; ++k) {
      // A negative field selects the vertex's own z; otherwise all vertices of a shape receive the
      // shape's field value.
      KPoint q{v[k].x, v[k].y, field < 0 ? v[k].z : GDBGetValue(layer, id, field)};
      if (run.reproject[l] && !GCTPTransform(own, v[k].x, v[k].y, &run.outProj, &q.x, &q.y)) ConversionError(run);
      // Tested after the conversion, because a shape found by the search may have vertices outside
      // the extent, and LeafFor needs points within it.
      if (run.Holds(run.extent, q.x, q.y)) take(q);
    }
  });
}

// A layer is read in the output's system when its own is unknown, and
// carried into it when the two differ.
void LayerSystems(Run& run) {
  KRGParams* p = run.p;
  for (int l = 0; l < p->layerCount; ++l) {
    GDBLayer_t* layer = p->layers[l].layer;
    run.reproject[l] = false;
    if (!layer) continue;
    ProjInfo_t& own = run.layerProj[static_cast<size_t>(l)];
    if (!GDBGetProjectionInfo(layer, &own)) {
      IMPError(32, IMP_WARNING, "%s",
               NLSLookup("@GeoRefUnknownOutputRasterSystem:Georeferencing unknown, output raster system used.\n"));
      continue;
    }
    if (ProjCompatible(&own, &run.outProj) == 0) {
      run.reproject[l] = true;
      Debug("\n    KrigingInit: Layer Projection Units in KRGParams: %s\n", own.geosys);
    }
  }
}

// A block size given in map units, made a whole number of pixels (at
// least one).
double WholePixels(double size, double pixel) {
  // Rounds up: 25 with a pixel of 10 first gives 2, but 20 is short of 25, so the result is 3
  // pixels or 30. A size of 0 becomes one pixel.
  int n = static_cast<int>(size / pixel);
  if (n * pixel < size) ++n;
  return std::max(n, 1) * pixel;
}

// The number of blocks of the given size across a length: a rest of more
// than half a block makes one more, and there is always one.
int BlockCount(double length, double size) {
  // A length of 100 with size 30 leaves a rest of 10 and gives 3 blocks; 110 leaves 20, more than
  // 15, and gives 4.
  int n = static_cast<int>(length / size);
  if (length - n * size > size / 2) ++n;
  return std::max(n, 1);
}

void ListSettings(const Run& run) {
  const KRGParams* p = run.p;
  Debug("\n    KrigingInit: Listing of KRIGING parameters\n");
  Debug("\n    Input data layers:");
  for (int l = 0; l < p->layerCount; ++l) {
    if (p->layers[l].field < 0)
      Debug("\n       %d", l);
    else
      Debug("\n       %d using attribute %d for the Z coordinate", l, p->layers[l].field);
  }
  if (p->layerCount == 0) Debug("\n       *** Warning: no input data specified");
  Debug("\n    Output file:");
  Debug("%s", p->outFile ? "\n       Output file provided" : "\n       *** Warning: output file not provided");
  Debug("\n    Control parameters:\n");
  Debug("\n       Output channel number: %9d", p->outChannel);
  Debug("\n       Var channel number   : %9d", p->varChannel);
  Debug("\n       Output window params.: %9d, %6d, %6d, %6d", run.window[0], run.window[1], run.window[2],
        run.window[3]);
  Debug("\n       Background value:      %9.3f", p->backgroundValue);
  static const char* const models[] = {"Spherical", "Exponential", "Gaussian"};
  // Needs a model from 1 to 3, which KrigingInit has settled before it calls this.
  Debug("\n       Variogram:             %s", models[p->model - 1]);
  Debug("\n       Nugget:                %9.3f", p->nugget);
  Debug("\n       Sill:                  %9.3f", p->sill);
  if (p->range > 0) Debug("\n       Range:                 %9.3f", p->range);
  Debug("\n       Minimum Points Per Octant: %5d", p->minPerOctant);
  Debug("\n       Maximum Points Per Matrix: %5d", p->maxPerMatrix);
  Debug("%s",
        p->blockMode == 1 ? "\n       Block Mode:          Fixed Block" : "\n       Block Mode:               R Tree");
  Debug("\n       Maximum Points Per Block:  %5d", p->maxPerBlock);
  if (p->blockMode == 1) {
    Debug("\n       X Block Size:          %9.3f", p->xBlockSize);
    Debug("\n       Y Block Size:          %9.3f", p->yBlockSize);
  }
}

void KrigingInit(Run& run) {
  KRGParams* p = run.p;
  if (!p->outFile)
    IMPError(3, IMP_ERROR, "%s", NLSLookup("@TroubleOpeningOutputRasterFile:Trouble opening output raster file.\n"));
  if (p->window) {
    std::copy(p->window, p->window + 4, run.window);
  } else {
    run.window[2] = GDBChanXSize(p->outFile);
    run.window[3] = GDBChanYSize(p->outFile);
  }
  CheckChan(p->outFile, "DBOC", &p->outChannel, 1);
  if (p->varChannel > 0) CheckChan(p->outFile, "DBOC", &p->varChannel, 1);
  CheckWin(p->outFile, "DBOW", run.window);
  ProjInfo_t& proj = run.outProj;
  GDBProjectionIO(p->outFile, 0, &proj);
  run.x0 = proj.ul_x;
  run.y0 = proj.ul_y;
  run.dx = proj.pixel_x;
  run.dy = proj.pixel_y;
  run.A1 = -run.x0 / run.dx;
  run.A2 = 1 / run.dx;
  run.B1 = -run.y0 / run.dy;
  run.B3 = 1 / run.dy;
  const double ax = run.x0 + run.window[0] * run.dx, bx = run.x0 + (run.window[0] + run.window[2]) * run.dx;
  const double ay = run.y0 + run.window[1] * run.dy, by = run.y0 + (run.window[1] + run.window[3]) * run.dy;
  // Pixel sizes may be negative, as dy is when rows run southward, so the corners are sorted;
  // Holds and the splits need low before high.
  run.extent = {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
  // From here to the progress default, unusable settings are replaced in the caller's own
  // structure, and the later steps use them unchecked.
  if (p->model < 1 || p->model > 3) p->model = 1;
  if (p->nugget < 0) p->nugget = 0;
  if (p->sill <= 0) p->sill = 1.0;
  if (p->blockMode != 1) p->blockMode = 2;
  if (p->minPerOctant < 0) p->minPerOctant = 1;
  if (p->maxPerBlock < 1) p->maxPerBlock = 5;
  // Must follow the maxPerBlock default. With 5 per block and 1 per octant, the largest of 15, 8
  // and 10 gives 15.
  if (p->maxPerMatrix < 1) p->maxPerMatrix = std::max({3 * p->maxPerBlock, 8 * p->minPerOctant, 10});
  if (!p->progress) p->progress = IMPDummyProgress;
  // For an extent 10000 long this is 0.00001. Without such a limit, more coincident points than a
  // leaf can hold would make Insert split without end.
  run.minSide = 1e-9 * std::max(run.extent.x1 - run.extent.x0, run.extent.y1 - run.extent.y0);
  // Needs outProj, and must come before the pre-scan below, which already converts points.
  LayerSystems(run);
  if (p->blockMode == 1) {
    const double adx = std::fabs(run.dx), ady = std::fabs(run.dy);
    if (p->xBlockSize >= 0 && p->yBlockSize >= 0) {
      p->xBlockSize = WholePixels(p->xBlockSize, adx);
      p->yBlockSize = WholePixels(p->yBlockSize, ady);
    } else {
      // Square blocks of about the capacity's worth of points each, from
      // a count of the points first.
      p->progress(0, MkName("Pre-Scanning Data"), p->progressData);
      long points = 0;
      for (int l = 0; l < p->layerCount; ++l) ForEachPoint(run, l, [&](const KPoint&) { ++points; });
      const long pixels = static_cast<long>(run.window[2]) * run.window[3];
      // Without points the pixel count itself is used, which avoids a division by zero;
      // PointKriging reports the lack of points after the scan.
      const long perPoint = points > 0 ? pixels / points : pixels;
      // With 1,000,000 pixels, 1000 points and 5 points per block, the side is sqrt(5000), cut to
      // 70 pixels. The floor of 1 covers rasters with more points than pixels.
      const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(perPoint) * p->maxPerBlock)));
      p->xBlockSize = side * adx;
      p->yBlockSize = side * ady;
    }
    run.xb = p->xBlockSize;
    run.yb = p->yBlockSize;
    run.nx = BlockCount(run.extent.x1 - run.extent.x0, run.xb);
    run.ny = BlockCount(run.extent.y1 - run.extent.y0, run.yb);
  }
  ListSettings(run);
}

void KrigingScanInData(Run& run) {
  KRGParams* p = run.p;
  Debug("\n    KrigingScanInData: Setting up the block structure.");
  if (p->blockMode == 1) {
    run.grid.assign(static_cast<size_t>(run.nx) * static_cast<size_t>(run.ny), nullptr);
  } else {
    run.nodes.push_back(Node{});
    run.root = &run.nodes.back();
    run.root->r = run.extent;
    // The root starts as the one leaf; Insert raises this count and KrigingLeaves divides by it.
    run.leaves = 1;
  }
  for (int l = 0; l < p->layerCount; ++l) {
    Debug("\n    KrigingScanInData: Scanning point layer %d.", l);
    ForEachPoint(run, l, [&](const KPoint& q) {
      run.minimum = std::min(run.minimum, q.z);
      run.maximum = std::max(run.maximum, q.z);
      if (p->blockMode == 1)
        run.InsertFixed(q);
      else
        run.Insert(q);
      ++run.nodeCount;
    });
  }
}

}  // namespace

// Negative defaults ask for a derived value: maxPerBlock becomes 5, maxPerMatrix follows from it,
// and the range comes from the point spacing. The caller must still set outFile, which starts
// null.
void InitKrigingOptions(KRGParams* p) {
  p->layerCount = 0;
  p->outFile = nullptr;
  p->outChannel = 1;
  p->varChannel = 0;
  p->window = nullptr;
  p->progress = IMPDummyProgress;
  p->progressData = nullptr;
  p->useBackground = 0;
  p->backgroundValue = 1.0e24;
  p->model = 1;
  p->nugget = 0.0;
  p->sill = 1.0;
  p->range = -1.0;
  p->maxPerMatrix = -1;
  p->minPerOctant = 1;
  p->blockMode = 2;
  p->maxPerBlock = -1;
  p->xBlockSize = -1.0;
  p->yBlockSize = -1.0;
}

// Returns the new layer count, so the first call gives 1. The limit matters to Run as well, which
// sizes its per-layer arrays by KRG_MAX_LAYERS.
int KRGAddLayer(KRGParams* p, GDBLayer_t* layer, int field) {
  if (p->layerCount >= KRG_MAX_LAYERS)
    IMPError(11, IMP_ERROR,
             NLSLookup("@AttemptingOperateManyVectorLayersForKRIGINGfnctMax_NUM_:Attempting to operate with too many "
                       "vector layers\nfor KRIGING() function (MAX = %d)\n"),
             KRG_MAX_LAYERS);
  p->layers[p->layerCount] = {layer, field};
  return ++p->layerCount;
}

// The sill is added on top of the nugget, so the curves level off at nugget + sill. The range must
// be positive, which PointKriging sees to before the first system is built.
double KrigingVariogram(int model, double nugget, double sill, double range, double h) {
  switch (model) {
    case 1:
      if (h >= range) return nugget + sill;
      // With nugget 0, sill 1 and range 100, h = 50 gives 0.75 - 0.0625 = 0.6875.
      return nugget + sill * (1.5 * h / range - 0.5 * std::pow(h / range, 3));
    case 2:
      // Approaches the plateau without a fixed end; the factor 3 puts about 95 percent of the sill
      // at h = range, as 1 - exp(-3) is about 0.95.
      return nugget + sill * (1 - std::exp(-3 * h / range));
    case 3:
      return nugget + sill * (1 - std::exp(-3 * h * h / (range * range)));
    default:
      return 0;
  }
}

// Returns 1 when all blocks were done, and 0 on an error or a cancel. Parameters are completed in
// place, so p afterwards holds the values used, a derived range among them.
int PointKriging(KRGParams* p) {
  Debug("\n\nKRIGING: DEM Kriging interpolation from points.\n");
  if (!p) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@NullPointerForKRIGINGParamStruct:Null pointer for the KRIGING parameters structure.\n"));
    return 0;
  }
  const double t0 = Clock();
  Run run;
  run.p = p;
  Debug("\n    KRIGING: Calling KrigingInit.\n");
  if (!IMPTrap([&] { KrigingInit(run); })) {
    KrigingCleanup(run);
    return 0;
  }
  Debug("\n    Kriging: Calling KrigingScanInData.");
  p->progress(0, MkName("Scanning Data"), p->progressData);
  if (!IMPTrap([&] { KrigingScanInData(run); })) return 0;
  const double t1 = Clock();
  TraceTime("Vector scanning time", t1 - t0);
  if (p->blockMode == 2)
    Debug("\n    Kriging: R Tree level %d with %d leaves and %d branches", run.levels, run.leaves, run.branches);
  Debug("\n    Kriging: Elevation Minimum: %lf", run.minimum);
  Debug("  Maximum: %lf\n", run.maximum);
  if (run.maximum < run.minimum) {
    KrigingCleanup(run);
    IMPError(70, IMP_ERROR, "%s",
             NLSLookup("@ElevationMissingOrNotSuitableForGridding:Elevation values are either missing or not "
                       "suitable for gridding.\n"));
    return 0;
  }
  // nodeCount is at least 1 here, as the empty case has returned. An extent of 1000 by 1000 with
  // 100 points gives a spacing of 100 and, below, a range of 800.
  const double spacing = std::sqrt((run.extent.x1 - run.extent.x0) * (run.extent.y1 - run.extent.y0) / run.nodeCount);
  Debug("\n    Kriging: Number of elevation nodes: %ld", run.nodeCount);
  Debug("\n                       Average node spacing: %f", spacing);
  if (p->range <= 0) p->range = 8 * spacing;
  Debug("\n       Range:                 %9.3f", p->range);
  Debug("\n    Kriging: Calling KrigingProcess.");
  bool finished = false;
  if (!IMPTrap([&] { finished = KrigingProcess(run); })) return 0;
  if (finished) p->progress(1.0, nullptr, p->progressData);
  TraceTime("Grid interpolation time", Clock() - t1);
  Debug("\n  Inverted %ld matrices with average of %f points", run.matrices,
        run.matrices ? static_cast<double>(run.matrixPoints) / run.matrices : 0.0);
  Debug("\n  Number of duplicate points processed %ld", run.duplicates);
  Debug("\n  Number of singular matrices ignored %ld", run.singular);
  Debug("\n    Kriging: Calling KrigingCleanup.");
  // Reached after a cancel too, so the blocks written up to then are flushed.
  KrigingCleanup(run);
  TraceTime("Total processing time", Clock() - t0);
  return finished ? 1 : 0;
}
