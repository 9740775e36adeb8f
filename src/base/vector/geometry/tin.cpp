// The triangulated irregular network: gathering the layer's points by grid
// cell, the incremental Delaunay triangulation over contiguous adjacency
// lists, the hull extension, the edges written to a layer, and linear or
// C1 cubic interpolation (node gradients from local weighted quadratics)
// with the surface functions derived from its gradient.
#include "base/vector/geometry/tin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Turns the points of a layer into a Delaunay triangulation and evaluates a surface over it.
// Initialize gathers points by grid cell, reduces each cell to nodes, drops coincident ones,
// triangulates and may extend the hull. The mesh is one array of neighbour lists in node order,
// each counterclockwise; a hull node's list starts at the next hull node and ends with the
// previous one and -1. Evaluate locates a position with trfind, which starts from the place of the
// last query, then interpolates linearly or cubically and derives the requested value.
constexpr double kDegrees = 57.29577951308232;

// Twice the signed area of a, b, p: positive when p lies left of a->b.
double Orient(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

// Slope in percent: gradients of 0.3 and 0.4 give 100 * 0.5 = 50.
double slopef(double zx, double zy) { return 100.0 * std::sqrt(zx * zx + zy * zy); }

// Downhill direction in degrees clockwise from north. Ground rising to the east (zx = 1, zy = 0)
// gives atan2(-1, 0) = -90, so 270, west. Flat ground gives 360, which keeps it apart from north
// at 0.
double aspectf(double zx, double zy) {
  if (zx == 0 && zy == 0) return 360.0;
  double a = std::atan2(-zx, -zy) * kDegrees;
  if (a < 0) a += 360.0;
  return a;
}

// Angle in degrees between the surface normal and the sun. Both angle arguments are in radians,
// and the azimuth must come as pi minus the compass azimuth, as SetAngle stores it. Flat ground
// gives the zenith angle itself.
double anglef(double zx, double zy, double zenith, double azimuthTerm) {
  if (zx == 0 && zy == 0) return zenith * kDegrees;
  double g = std::atan2(-zx, zy);
  if (g < 0) g += 6.283185307179586;
  const double beta = std::atan(std::sqrt(zx * zx + zy * zy));
  double c = std::cos(azimuthTerm - g) * std::sin(beta) * std::sin(zenith) + std::cos(beta) * std::cos(zenith);
  // Rounding can carry the cosine just past 1, where acos would give no number.
  c = std::max(-1.0, std::min(1.0, c));
  return std::acos(c) * kDegrees;
}

// Takes degrees and stores radians in the form anglef needs: an azimuth of 90 is kept as about
// 1.571, that is pi minus a quarter turn.
void TINAnalysis::SetAngle(double zenith, double azimuth) {
  sunZenith = zenith * 0.017453277777777776;
  sunAzimuth = 3.141592653589793 - azimuth * 0.017453277777777776;
}

// Six adjacency slots per node are enough for a complete mesh: n nodes with h on the hull need 6n
// - 6 - h entries, counting one -1 per hull node. A single triangle uses 18 - 6 - 3 = 9.
void TINAnalysis::Allocate(int slots) {
  capacity = slots;
  nodeX.assign(static_cast<size_t>(slots), 0.0);
  nodeY.assign(static_cast<size_t>(slots), 0.0);
  nodeZ.assign(static_cast<size_t>(slots), 0.0);
  nodeGradient.assign(2 * static_cast<size_t>(slots), 0.0);
  adjacencyEnd.assign(static_cast<size_t>(slots), 0);
  adjacency.assign(6 * static_cast<size_t>(slots), 0);
}

void TINAnalysis::Initialize(int lines, int pixels, TYRNGeoref* georef, LayerDef& def, TINFilterFunction filterFn,
                             int inside) {
  gradientsEstimated = false;
  filter = filterFn;
  insideHull = inside;
  layerDef = def;
  GDBLayer_t* layer = def.GetGDBLayer();
  // -2 marks that no attribute was chosen, in which case heights come from the vertex z.
  const int field = def.GetAttDefs().empty() ? -2 : def.GetAttDefs()[0].GetFieldIndex();
  const int n = layer ? GDBGetNumShapes(layer) : 0;
  // The slots beyond the point count are room for nodes the hull extension adds: 100 points get
  // 100 + 50 + 1 = 151.
  Allocate(n + 5 * static_cast<int>(std::sqrt(static_cast<double>(n))) + 1);
  cellIndex.clear();

  TYRNGeoref* own = nullptr;
  if (TYRNFile* file = fp2TYRNFile(def.GetFILEPtr()))
    if (auto* vector = dynamic_cast<TYRNVectorLayer*>(file->GetLayerRef(LAYERDEF_VECTOR, def.GetIndex())))
      own = vector->GetGeorefRef();
  const bool reproject = own && georef && !georef->IsGeosysCompatible(own);
  if (reproject && !own->Projectable(georef))
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@ErrorCouldNotSetupTrans: Error: Could not setup transformation.\n"));

  pointX.clear();
  pointY.clear();
  pointZ.clear();
  if (layer) {
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      if (!v || count <= 0) continue;
      double x = v[0].x, y = v[0].y;
      if (reproject) own->GeorefToGeoref(v[0].x, v[0].y, georef, &x, &y);
      double pixel = x, line = y;
      if (georef) georef->GeorefToRaster(x, y, &pixel, &line);
      // Points left of or above the grid fall into its first column or row. This also keeps both
      // halves of the key from going negative.
      if (pixel < 0) pixel = 0;
      if (line < 0) line = 0;
      const int64_t key = (static_cast<int64_t>(std::floor(line)) << 32) + static_cast<int64_t>(std::floor(pixel));
      // The index is taken before the push below, so it is the one the point is about to receive.
      cellIndex[key].push_back(static_cast<int>(pointX.size()));
      pointX.push_back(x);
      pointY.push_back(y);
      pointZ.push_back(field == -2 ? v[0].z : GDBGetValue(layer, id, field));
    }
  }
  AddPointsToArray(lines, pixels);
  // Must run before trmesh: adnode refuses a node that lies on another, and that ends the
  // triangulation.
  RemoveCoincidentNodes();
  trmesh();
  FinishBuild();
}

// Makes the nodes from the cells: filter 0 gives the mean of a cell, 1 its lowest point, 2 its
// highest, and other values every point. There are never more nodes than points, so the arrays
// sized in Initialize hold them.
int TINAnalysis::AddPointsToArray(int lines, int pixels) {
  nodeCount = 0;
  for (const auto& [key, list] : cellIndex) {
    const int64_t row = key >> 32, column = key & 0xffffffffLL;
    // Cells past the last line or pixel are dropped, not moved to the edge as negative positions
    // were.
    if (row >= lines || column >= pixels) continue;
    auto add = [&](double x, double y, double z) {
      nodeX[nodeCount] = x;
      nodeY[nodeCount] = y;
      nodeZ[nodeCount] = z;
      ++nodeCount;
    };
    if (filter == 0) {
      // Position is averaged along with height: (0, 0, 10) and (2, 0, 20) become one node at (1,
      // 0) with height 15.
      double sx = 0, sy = 0, sz = 0;
      for (int i : list) {
        sx += pointX[i];
        sy += pointY[i];
        sz += pointZ[i];
      }
      const double c = static_cast<double>(list.size());
      add(sx / c, sy / c, sz / c);
    } else if (filter == 1 || filter == 2) {
      int best = list[0];
      // The comparison is strict, so of several equal heights the first point in the cell wins.
      for (int i : list)
        if (filter == 1 ? pointZ[i] < pointZ[best] : pointZ[i] > pointZ[best]) best = i;
      add(pointX[best], pointY[best], pointZ[best]);
    } else {
      for (int i : list) add(pointX[i], pointY[i], pointZ[i]);
    }
  }
  return nodeCount;
}

// Every point of a cell becoming a node can put two nodes on one place,
// which the triangulation cannot hold: the first one's height stays.
void TINAnalysis::RemoveCoincidentNodes() {
  std::vector<int> order(static_cast<size_t>(nodeCount));
  for (int k = 0; k < nodeCount; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (nodeX[a] != nodeX[b]) return nodeX[a] < nodeX[b];
    if (nodeY[a] != nodeY[b]) return nodeY[a] < nodeY[b];
    // Ordering equal places by index puts the lowest node first in its run, and that is the one
    // kept below.
    return a < b;
  });
  std::vector<char> drop(static_cast<size_t>(nodeCount), 0);
  bool any = false;
  for (size_t k = 1; k < order.size(); ++k)
    if (nodeX[order[k]] == nodeX[order[k - 1]] && nodeY[order[k]] == nodeY[order[k - 1]]) drop[order[k]] = any = 1;
  if (!any) return;
  int out = 0;
  // Compacts in place and keeps the order; this works because out never runs ahead of k.
  for (int k = 0; k < nodeCount; ++k) {
    if (drop[k]) continue;
    nodeX[out] = nodeX[k];
    nodeY[out] = nodeY[k];
    nodeZ[out] = nodeZ[k];
    ++out;
  }
  nodeCount = out;
}

void TINAnalysis::FinishBuild() {
  // Without a mesh there is no hull to extend, and insideHull switches the extension off.
  if (insideHull || listed < 3) return;
  // The hull's centroid steers a new node when its apex lies on the edge.
  int start = -1, hullCount = 0;
  for (int k = 0; k < listed; ++k)
    if (OnHull(k)) {
      if (start < 0) start = k;
      ++hullCount;
    }
  centroid(0, 0, 0, &hullCentroidX, &hullCentroidY);
  int k = start;
  // Last leads clockwise around the hull, so the area sums come out negative. The centroid is
  // unaffected, as the sign cancels in the division.
  for (int i = 0; i < hullCount; ++i, k = Last(k)) centroid(1, nodeX[k], nodeY[k], &hullCentroidX, &hullCentroidY);
  centroid(2, 0, 0, &hullCentroidX, &hullCentroidY);
  // New nodes can leave further flat triangles at the hull, so passes repeat until one adds
  // nothing, at most ten times.
  for (int pass = 0; pass < 10; ++pass)
    if (boundary() == 0) break;
}

// ---- adjacency lists ----

int TINAnalysis::Find(int k, int neighbour) const {
  // Gives a position in the shared array, not within the list. InsertAt and RemoveAt shift that
  // array, so positions found earlier are stale after either call.
  for (int p = adjacencyEnd[k], s = ListStart(k); p >= s; --p)
    if (adjacency[p] == neighbour) return p;
  return -1;
}

// The neighbour that follows counterclockwise around k, which is also the third corner of the
// triangle on that side. On a hull node the last real neighbour is followed by the stored -1, so a
// negative result can mean open space as well as no such neighbour.
int TINAnalysis::After(int k, int neighbour) const {
  const int p = Find(k, neighbour);
  if (p < 0) return -1;
  // Only an interior node's list wraps around; on a hull node this slot holds the -1.
  if (p == adjacencyEnd[k]) return adjacency[ListStart(k)];
  return adjacency[p + 1];
}

// The clockwise counterpart of After. A hull node's first neighbour has nothing before it and
// gives -1.
int TINAnalysis::Before(int k, int neighbour) const {
  const int p = Find(k, neighbour);
  if (p < 0) return -1;
  if (p == ListStart(k)) return OnHull(k) ? -1 : adjacency[adjacencyEnd[k]];
  return adjacency[p - 1];
}

// Steps over the closing -1 of a hull node. The result is then the previous hull node, so repeated
// calls walk the hull clockwise.
int TINAnalysis::Last(int k) const { return OnHull(k) ? adjacency[adjacencyEnd[k] - 1] : adjacency[adjacencyEnd[k]]; }

// Opens a slot by moving everything behind it, then raises the list ends of k and all later nodes.
// This relies on the lists lying in node order without gaps.
void TINAnalysis::InsertAt(int k, int position, int value) {
  const int used = adjacencyEnd[listed - 1] + 1;
  if (used >= static_cast<int>(adjacency.size())) adjacency.resize(adjacency.size() + 64);
  std::memmove(&adjacency[position + 1], &adjacency[position], sizeof(int) * static_cast<size_t>(used - position));
  adjacency[position] = value;
  for (int j = k; j < listed; ++j) ++adjacencyEnd[j];
}

// The reverse of InsertAt: closes the slot and lowers the ends of k and every later node.
void TINAnalysis::RemoveAt(int k, int position) {
  const int used = adjacencyEnd[listed - 1] + 1;
  std::memmove(&adjacency[position], &adjacency[position + 1], sizeof(int) * static_cast<size_t>(used - position - 1));
  for (int j = k; j < listed; ++j) --adjacencyEnd[j];
}

// ---- triangulation ----

int TINAnalysis::trmesh() {
  // The result is 0 for a full mesh, 1 for fewer than three nodes, 2 when all nodes lie on one
  // line and 3 when a node could not be added. After 1 and 2 listed stays 0, which the queries
  // check.
  listed = 0;
  searchStart = 0;
  if (nodeCount < 3) return 1;
  // Nodes met so far that lie on one line, kept in their order along it until one off the line
  // allows real triangles.
  std::vector<int> line = {0, 1};
  int k = 2;
  for (;; ++k) {
    if (k == nodeCount) return 2;
    const int f = line.front(), l = line.back();
    const double t = (nodeY[k] - nodeY[f]) * (nodeX[l] - nodeX[f]) - (nodeX[k] - nodeX[f]) * (nodeY[l] - nodeY[f]);
    // A positive value puts k left of the line. Reversing the line puts k on its right, the one
    // case the lists below are written for.
    if (t > 0) {
      std::reverse(line.begin(), line.end());
      break;
    }
    if (t < 0) break;
    // A product of zero or less means that k lies behind the front node, so it becomes the new
    // front.
    if ((nodeX[k] - nodeX[f]) * (nodeX[l] - nodeX[f]) + (nodeY[k] - nodeY[f]) * (nodeY[l] - nodeY[f]) <= 0) {
      line.insert(line.begin(), k);
      continue;
    }
    size_t j = 1;
    for (; j < line.size(); ++j) {
      const int n = line[j];
      // Stops at the first node with k on its front side. For nodes at 0 and 10 and k at 4, (4 -
      // 10) * (0 - 10) = 60 stops at j = 1, between them; k at 12 goes to the end.
      if ((nodeX[k] - nodeX[n]) * (nodeX[f] - nodeX[n]) + (nodeY[k] - nodeY[n]) * (nodeY[f] - nodeY[n]) >= 0) break;
    }
    line.insert(line.begin() + static_cast<long>(j), k);
  }
  // k lies right of the ordered line: the fan's hull runs first node, k,
  // last node, then back along the line.
  std::vector<std::vector<int>> lists(static_cast<size_t>(k + 1));
  const size_t m = line.size() - 1;
  for (size_t j = 0; j <= m; ++j) {
    std::vector<int>& list = lists[line[j]];
    if (j == 0) {
      list = {k, line[1], -1};
    } else if (j == m) {
      list = {line[m - 1], k, -1};
    } else {
      list = {line[j - 1], k, line[j + 1], -1};
    }
  }
  // Seen from k the line runs counterclockwise from its last node to its first, so the two hull
  // neighbours take the first and last places.
  for (size_t j = m + 1; j-- > 0;) lists[k].push_back(line[j]);
  lists[k].push_back(-1);
  int position = 0;
  // The collinear nodes are exactly 0 to k - 1, so every index up to k has a list, and writing
  // them by index sets up the order InsertAt depends on.
  for (int n = 0; n <= k; ++n) {
    for (int v : lists[n]) adjacency[position++] = v;
    adjacencyEnd[n] = position - 1;
  }
  listed = k + 1;
  for (int n = k + 1; n < nodeCount; ++n)
    if (adnode(n) != 0) return 3;
  return 0;
}

// Adds node k, which must be the next index after the listed ones, and restores the Delaunay
// property by swaps. On failure it returns 1 before any list has changed.
int TINAnalysis::adnode(int k) {
  searchStart = k - 1;
  int i1 = -1, i2 = -1, i3 = -1;
  const int where = trfind(nodeX[k], nodeY[k], &i1, &i2, &i3);
  if (where < 0) return 1;
  for (int v : {i1, i2, i3})
    if (v >= 0 && nodeX[v] == nodeX[k] && nodeY[v] == nodeY[k]) return 1;
  if (where == 1) {
    intadd(k, i1, i2, i3);
  } else if (where == 2) {
    edgeadd(k, i1, i2, i3);
  } else {
    bdyadd(k, i1, i2);
  }
  // The loop goes round the edges opposite k. io2 and io1 are consecutive neighbours of k, and in1
  // is the node across their edge, or negative on the hull.
  const int f = First(k);
  int io2 = f, io1 = After(k, f);
  for (;;) {
    const int in1 = After(io1, io2);
    if (in1 >= 0 && swptst(in1, k, io1, io2)) {
      swap(in1, k, io1, io2);
      // A swap makes in1 a neighbour of k between io2 and the old io1. The edge from io2 to in1 is
      // tested next, and the one beyond it when the walk moves on.
      io1 = in1;
      continue;
    }
    // For an interior node the walk ends back at its first neighbour, for a hull node when its
    // list runs out.
    if (io1 == f) return 0;
    const int next = After(k, io1);
    if (next < 0) return 0;
    io2 = io1;
    io1 = next;
  }
}

namespace {

// Appends a new node's list behind every list there is.
void AppendList(std::vector<int>& adjacency, std::vector<int>& ends, int listed, int k, const std::vector<int>& list) {
  int position = listed > 0 ? ends[listed - 1] + 1 : 0;
  if (position + static_cast<int>(list.size()) > static_cast<int>(adjacency.size()))
    adjacency.resize(static_cast<size_t>(position) + list.size() + 64);
  for (int v : list) adjacency[position++] = v;
  ends[k] = position - 1;
}

}  // namespace

// Joins k to the three corners of its triangle, given counterclockwise. In each corner's list k
// goes between the other two corners.
void TINAnalysis::intadd(int k, int i1, int i2, int i3) {
  AppendList(adjacency, adjacencyEnd, listed, k, {i1, i2, i3});
  // Raised before the insertions so that InsertAt also moves k's own list, which lies last in the
  // array.
  listed = k + 1;
  InsertAt(i1, Find(i1, i2) + 1, k);
  InsertAt(i2, Find(i2, i3) + 1, k);
  InsertAt(i3, Find(i3, i1) + 1, k);
}

// Joins a node outside the hull to every hull node it can see, from i1 clockwise to i2. Afterwards
// k stands between i2 and i1 on the hull.
void TINAnalysis::bdyadd(int k, int i1, int i2) {
  std::vector<int> list = {i1};
  for (int n = i1; n != i2;) {
    n = Last(n);
    list.push_back(n);
  }
  list.push_back(-1);
  AppendList(adjacency, adjacencyEnd, listed, k, list);
  listed = k + 1;
  // Nodes strictly between the two ends leave the hull: their closing -1 becomes k, which also
  // makes their lists cyclic. For {i1, m, i2, -1} this touches m alone.
  for (size_t j = 1; j + 2 < list.size(); ++j) adjacency[adjacencyEnd[list[j]]] = k;
  InsertAt(i1, adjacencyEnd[i1], k);
  InsertAt(i2, ListStart(i2), k);
}

// k on the hull edge a->b (counterclockwise) whose triangle has c across.
void TINAnalysis::edgeadd(int k, int a, int b, int c) {
  AppendList(adjacency, adjacencyEnd, listed, k, {b, c, a, -1});
  listed = k + 1;
  // k takes the place of the far end in both lists. It lies in the same direction, so the
  // counterclockwise order holds and both nodes stay on the hull.
  adjacency[Find(a, b)] = k;
  adjacency[Find(b, a)] = k;
  InsertAt(c, Find(c, a) + 1, k);
}

// Replaces the edge io1-io2 by in1-in2, the other diagonal of their quadrilateral. Each position
// is looked up right before its use because every removal or insertion shifts the array.
void TINAnalysis::swap(int in1, int in2, int io1, int io2) {
  RemoveAt(io1, Find(io1, io2));
  RemoveAt(io2, Find(io2, io1));
  InsertAt(in1, Find(in1, io1) + 1, in2);
  InsertAt(in2, Find(in2, io2) + 1, in1);
}

// Decides whether in2 lies inside the circle through the other three nodes, which is so when the
// angles at in1 and in2 add up to more than 180 degrees. Two right angles, as in a square, give 0;
// without that, equal diagonals could be swapped back and forth.
int TINAnalysis::swptst(int in1, int in2, int io1, int io2) const {
  const double dx11 = nodeX[io1] - nodeX[in1], dy11 = nodeY[io1] - nodeY[in1];
  const double dx12 = nodeX[io2] - nodeX[in1], dy12 = nodeY[io2] - nodeY[in1];
  const double dx22 = nodeX[io2] - nodeX[in2], dy22 = nodeY[io2] - nodeY[in2];
  const double dx21 = nodeX[io1] - nodeX[in2], dy21 = nodeY[io1] - nodeY[in2];
  const double cos1 = dx11 * dx12 + dy11 * dy12, cos2 = dx22 * dx21 + dy22 * dy21;
  if (cos1 >= 0 && cos2 >= 0) return 0;
  if (cos1 < 0 && cos2 < 0) return 1;
  const double sin1 = dx11 * dy12 - dx12 * dy11, sin2 = dx22 * dy21 - dx21 * dy22;
  // One angle is obtuse and the other is not, so the sign of the sine of their sum decides.
  return cos1 * sin2 + cos2 * sin1 < 0 ? 1 : 0;
}

// Locates a position. 1 means a triangle with counterclockwise corners i1, i2, i3; 2 a place on
// the hull edge i1-i2 with i3 across; 0 outside, where i1 and i2 are the ends of the visible hull
// stretch; -1 not found.
int TINAnalysis::trfind(double x, double y, int* i1, int* i2, int* i3) {
  *i1 = *i2 = *i3 = -1;
  if (listed < 3) return -1;
  auto orient = [&](int a, int b) { return Orient(nodeX[a], nodeY[a], nodeX[b], nodeY[b], x, y); };
  // P outside, beyond the hull edge u->v: widen to every visible edge.
  auto outside = [&](int u, int v) {
    for (int guard = 0; guard < listed; ++guard) {
      const int next = First(v);
      // An edge is visible while the point lies strictly to its right; an edge in line with the
      // point ends the stretch.
      if (orient(v, next) >= 0) break;
      v = next;
    }
    for (int guard = 0; guard < listed; ++guard) {
      const int previous = Last(u);
      if (orient(previous, u) >= 0) break;
      u = previous;
    }
    *i1 = v;
    *i2 = u;
    *i3 = -1;
    return 0;
  };
  auto inside = [&](int a, int b, int c) {
    *i1 = a;
    *i2 = b;
    *i3 = c;
    // On a hull edge, between its ends: the edge is split, not a triangle.
    const int pairs[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    for (const auto& p : pairs)
      if (orient(p[0], p[1]) == 0 && After(p[1], p[0]) < 0) {
        const double dot = (x - nodeX[p[0]]) * (x - nodeX[p[1]]) + (y - nodeY[p[0]]) * (y - nodeY[p[1]]);
        // A negative product puts the point strictly between the two ends; at an end it is zero.
        if (dot < 0) {
          *i1 = p[0];
          *i2 = p[1];
          *i3 = p[2];
          return 2;
        }
      }
    return 1;
  };
  int a = searchStart >= 0 && searchStart < listed ? searchStart : 0;
  // Even a hull node has two neighbours, so the walk starts in a real triangle.
  int b = First(a), c = After(a, b);
  // The visibility walk ends on a Delaunay triangulation; the bound only
  // guards a damaged one, which then gets the full search below.
  const int limit = 4 * listed + 16;
  int entry = 0;
  for (int step = 0; step < limit; ++step) {
    const int tri[3] = {a, b, c};
    bool moved = false;
    // Crosses the first edge that has the point on its outer side. Starting from entry leaves the
    // edge just crossed for last, which avoids testing the way back first.
    for (int e = 0; e < 3 && !moved; ++e) {
      const int j = (entry + e) % 3;
      const int p = tri[j], q = tri[(j + 1) % 3];
      if (orient(p, q) >= 0) continue;
      const int o = After(q, p);
      if (o < 0) return outside(p, q);
      a = q;
      b = p;
      c = o;
      entry = 1;
      moved = true;
    }
    if (!moved) return inside(a, b, c);
  }
  for (int n = 0; n < listed; ++n) {
    const int s = ListStart(n), e = adjacencyEnd[n];
    for (int p = s; p <= e; ++p) {
      const int u = adjacency[p];
      const int v = p == e ? (OnHull(n) ? -1 : adjacency[s]) : adjacency[p + 1];
      // Tests each triangle once, from its lowest node, and passes over the open side of hull
      // nodes.
      if (u < 0 || v < 0 || u < n || v < n) continue;
      if (orient(n, u) >= 0 && orient(u, v) >= 0 && orient(v, n) >= 0) return inside(n, u, v);
    }
  }
  for (int n = 0; n < listed; ++n)
    if (OnHull(n) && orient(n, First(n)) < 0) return outside(n, First(n));
  return -1;
}

// ---- hull extension ----

double TINAnalysis::centroid(int mode, double x, double y, double* cx, double* cy) {
  // area, moment x, moment y, first x, first y, previous x, previous y,
  // vertices fed
  double* s = centroidSums;
  // Adds the signed triangle between the origin and one edge. The corners (0, 0), (1, 0), (1, 1),
  // (0, 1) give cross terms 0, 1, 1, 0, so the area is 2 / 2 = 1 and the centre x is 3 / 6 = 0.5.
  auto edge = [&](double x0, double y0, double x1, double y1) {
    const double cross = x0 * y1 - x1 * y0;
    s[0] += cross;
    s[1] += (x0 + x1) * cross;
    s[2] += (y0 + y1) * cross;
  };
  // Mode 0 clears the sums, mode 1 feeds one vertex, and any other value closes the ring and
  // computes the centroid. The sums live in the object between calls, so two rings cannot be fed
  // at once.
  if (mode == 0) {
    std::fill(s, s + 8, 0.0);
    return 0;
  }
  if (mode == 1) {
    if (s[7] == 0) {
      s[3] = x;
      s[4] = y;
    } else {
      edge(s[5], s[6], x, y);
    }
    s[5] = x;
    s[6] = y;
    s[7] += 1;
    return s[0] / 2;
  }
  if (s[7] > 0) edge(s[5], s[6], s[3], s[4]);
  const double area = s[0] / 2;
  // A ring without area leaves the caller's centroid as it was.
  if (area != 0) {
    *cx = s[1] / (6 * area);
    *cy = s[2] / (6 * area);
  }
  return area;
}

// Tells whether three points lie nearly in line: the directions 1-2, 2-3 and 1-3 must agree within
// tol radians. For (0, 0), (10, 1), (20, 0) they are about 0.1, -0.1 and 0, which passes at 0.4.
int TINAnalysis::acute(double x1, double y1, double x2, double y2, double x3, double y3, double tol) {
  auto angle = [](double num, double den) {
    if (std::fabs(den) < 1e-6) return num * den < 0 ? -1.570796 : 1.570796;
    return std::atan(num / den);
  };
  auto agree = [&](bool fromY) {
    auto a = [&](double dx, double dy) { return fromY ? angle(dx, dy) : angle(dy, dx); };
    const double t12 = a(x2 - x1, y2 - y1), t23 = a(x3 - x2, y3 - y2), t13 = a(x3 - x1, y3 - y1);
    return std::fabs(t12 - t23) < tol && std::fabs(t12 - t13) < tol;
  };
  // The second try measures from the other axis, because near the vertical the arctangent jumps
  // between plus and minus 90 degrees for almost equal directions.
  return agree(false) || agree(true) ? 1 : 0;
}

// Walks the hull clockwise and puts a node outside each edge whose triangle is very flat. Returns
// how many were added, which tells FinishBuild whether another pass is worthwhile.
int TINAnalysis::boundary() {
  int nb = 0, a = -1;
  for (int k = 0; k < listed; ++k)
    if (OnHull(k)) {
      if (a < 0) a = k;
      ++nb;
    }
  int steps = 0, added = 0;
  // The step count is rounded up to a multiple of 50: a hull of 60 nodes that does not grow takes
  // 100 steps.
  while (steps % 50 != 0 || steps < nb) {
    // A step that adds a node grows the hull with it: the node slots end
    // the pass.
    if (nodeCount >= capacity) break;
    ++steps;
    const int c = Last(a);
    // The third corner of the triangle behind hull edge a-c.
    const int b = Before(a, c);
    if (b >= 0 && acute(nodeX[b], nodeY[b], nodeX[a], nodeY[a], nodeX[c], nodeY[c], 0.4) &&
        acute(nodeX[b], nodeY[b], nodeX[c], nodeY[c], nodeX[a], nodeY[a], 0.4) && perp(a, c, b, 1) == 1) {
      ++added;
      ++nb;
      // Continues from the new node, which now stands between a and c on the hull.
      a = nodeCount - 1;
    } else {
      a = c;
    }
  }
  return added;
}

int TINAnalysis::perp(int a, int c, int b, int mode) {
  (void)mode;  // the apex gradient always comes from the stored gradients
  const double lx = nodeX[a] - nodeX[c], ly = nodeY[a] - nodeY[c];
  const double l2 = lx * lx + ly * ly;
  if (l2 == 0) return -1;
  // Position of b's foot on the edge as a fraction from c to a.
  const double t = (lx * (nodeX[b] - nodeX[c]) + ly * (nodeY[b] - nodeY[c])) / l2;
  const double fx = nodeX[c] * (1 - t) + nodeX[a] * t, fy = nodeY[c] * (1 - t) + nodeY[a] * t;
  // The new node stands 3 percent of the edge length beyond the foot: 3 units for an edge of 100.
  const double e = 0.03 * std::sqrt(l2);
  double vx = fx - nodeX[b], vy = fy - nodeY[b];
  // With b on the edge there is no direction from b to its foot, so the node is pushed away from
  // the hull's centroid.
  if (vx == 0 && vy == 0) {
    vx = fx - hullCentroidX;
    vy = fy - hullCentroidY;
    if (vx == 0 && vy == 0) return -1;
  }
  const double theta = std::atan2(vy, vx);
  const double qx = fx + e * std::cos(theta), qy = fy + e * std::sin(theta);
  const double gx = nodeGradient[2 * b], gy = nodeGradient[2 * b + 1];
  const int n = nodeCount;
  // Writes past the counted nodes without a range check of its own; boundary has made sure that a
  // slot is free.
  nodeX[n] = qx;
  nodeY[n] = qy;
  // Extends b's tangent plane. During Initialize the stored gradients are still zero, so the node
  // simply takes b's height.
  nodeZ[n] = nodeZ[b] + (qx - nodeX[b]) * gx + (qy - nodeY[b]) * gy;
  nodeGradient[2 * n] = gx;
  nodeGradient[2 * n + 1] = gy;
  nodeCount = n + 1;
  if (adnode(n) != 0) {
    // Takes the node back when it could not be linked; its slot is overwritten by the next
    // attempt.
    nodeCount = n;
    return -1;
  }
  return 1;
}

// ---- edges ----

int TINAnalysis::SaveTin(GDBLayer_t* layer) {
  if (!layer) return 1;
  for (int n = 0; n < listed; ++n) {
    for (int p = adjacencyEnd[n], s = ListStart(n); p >= s; --p) {
      const int m = adjacency[p];
      // Each edge stands in the lists of both its ends and is written from the lower one. The test
      // also passes over the -1 of hull nodes.
      if (m <= n) continue;
      const GDBVertex v[2] = {{nodeX[n], nodeY[n], nodeZ[n]}, {nodeX[m], nodeY[m], nodeZ[m]}};
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 2, v);
    }
  }
  return 1;
}

// ---- interpolation ----

int TINAnalysis::coords(double x, double y, double x1, double x2, double x3, double y1, double y2, double y3,
                        double* b) {
  const double a1 = x3 - x2, a2 = x1 - x3, a3 = x2 - x1;
  const double e1 = y3 - y2, e2 = y1 - y3, e3 = y2 - y1;
  // Twice the signed area, by which the weights are divided so that they add up to 1. In the
  // triangle (0, 0), (1, 0), (0, 1) the point (0.25, 0.25) gets 0.5, 0.25 and 0.25.
  const double area = a1 * e2 - a2 * e1;
  if (area == 0) return 1;
  b[0] = (a1 * (y - y2) - e1 * (x - x2)) / area;
  b[1] = (a2 * (y - y1) - e2 * (x - x1)) / area;
  b[2] = (a3 * (y - y1) - e3 * (x - x1)) / area;
  return 0;
}

// Linear interpolation with its gradient: 0 inside the hull, 1 for a value carried outward from
// the hull, negative when none can be had.
int TINAnalysis::intrc0(double x, double y, double* z, double* zx, double* zy) {
  if (listed < 3 || searchStart < 0 || searchStart >= listed) return -1;
  int i1, i2, i3;
  const int where = trfind(x, y, &i1, &i2, &i3);
  if (where < 0) return -2;
  // The next query starts here, so positions asked for in neighbouring order need only a few steps
  // of the walk.
  searchStart = i1;
  if (where >= 1) {
    double b[3];
    if (coords(x, y, nodeX[i1], nodeX[i2], nodeX[i3], nodeY[i1], nodeY[i2], nodeY[i3], b)) return -2;
    const double x1 = nodeX[i1], y1 = nodeY[i1], z1 = nodeZ[i1];
    const double dx2 = nodeX[i2] - x1, dy2 = nodeY[i2] - y1, dz2 = nodeZ[i2] - z1;
    const double dx3 = nodeX[i3] - x1, dy3 = nodeY[i3] - y1, dz3 = nodeZ[i3] - z1;
    const double f = dx2 * dy3 - dx3 * dy2;
    *z = b[0] * z1 + b[1] * nodeZ[i2] + b[2] * nodeZ[i3];
    *zx = (dy3 * dz2 - dy2 * dz3) / f;
    *zy = (dx2 * dz3 - dx3 * dz2) / f;
    return 0;
  }
  // Outside, the walk goes clockwise from the first visible hull node to the nearest spot on the
  // boundary.
  int r = i1;
  for (int guard = 0; guard <= listed; ++guard) {
    const int n = Last(r);
    const double dx = nodeX[n] - nodeX[r], dy = nodeY[n] - nodeY[r];
    const double f = dx * (x - nodeX[r]) + dy * (y - nodeY[r]);
    // The point projects before r, so r itself is nearest: its height is used as it is, with no
    // slope.
    if (f <= 0) {
      *z = nodeZ[r];
      *zx = *zy = 0;
      return 1;
    }
    // The point projects between both ends. At t = 0.25 on an edge from height 10 to 20 the value
    // is 12.5, and the gradient has only its part along the edge.
    if ((nodeX[r] - nodeX[n]) * (x - nodeX[n]) + (nodeY[r] - nodeY[n]) * (y - nodeY[n]) > 0) {
      const double u = dx * dx + dy * dy, t = f / u, dz = nodeZ[n] - nodeZ[r];
      *z = (1 - t) * nodeZ[r] + t * nodeZ[n];
      *zx = dx * dz / u;
      *zy = dy * dz / u;
      return 1;
    }
    r = n;
  }
  return -2;
}

// ---- cubic interpolation ----

void TINAnalysis::givens(double* a, double* b, double* c, double* s) {
  // Finds the rotation that turns (a, b) into (r, 0). Dividing by the larger value first avoids
  // squaring large numbers: 4 and 3 give r = 8 * sqrt(0.375^2 + 0.25) = 5, c = 0.8 and s = 0.6.
  const double aa = *a, bb = *b;
  if (std::fabs(aa) > std::fabs(bb)) {
    const double u = bb / (aa + aa), r = (aa + aa) * std::sqrt(u * u + 0.25);
    *c = aa / r;
    *s = bb / r;
    *b = *s;
    *a = r;
  } else if (bb != 0) {
    const double u = aa / (bb + bb), r = (bb + bb) * std::sqrt(u * u + 0.25);
    *s = bb / r;
    *c = (u + u) * *s;
    *b = *c != 0 ? 1 / *c : 1.0;
    *a = r;
  } else {
    *c = 1.0;
    *s = 0.0;
  }
}

void TINAnalysis::rotate(int n, double c, double s, double* x, double* y) {
  if (c == 1 && s == 0) return;
  for (int i = 0; i < n; ++i) {
    // Held back because the new y still needs the old x.
    const double xi = c * x[i] + s * y[i];
    y[i] = c * y[i] - s * x[i];
    x[i] = xi;
  }
}

void TINAnalysis::setup(double xk, double yk, double zk, double xi, double yi, double zi, double s1, double s2,
                        double r, double* row) {
  // One weighted equation of the local fit: three quadratic terms, two linear ones and the height
  // difference. No constant term is needed, as the fit passes through node k.
  const double dx = xi - xk, dy = yi - yk, d = std::sqrt(dx * dx + dy * dy);
  if (d <= 0 || d >= r) {
    for (int i = 0; i < 6; ++i) row[i] = 0;
    return;
  }
  // The weight falls from large near k to zero at radius r: with r = 10 a distance of 2 gives 0.4
  // and a distance of 5 gives 0.1.
  const double w = (r - d) / (r * d), w1 = s1 * w, w2 = s2 * w;
  row[0] = dx * dx * w1;
  row[1] = dx * dy * w1;
  row[2] = dy * dy * w1;
  row[3] = dx * w2;
  row[4] = dy * w2;
  row[5] = (zi - zk) * w;
}

// Appends to the l nodes found so far the next nearest to npts[0], with its squared distance.
// Looking only at their neighbours is enough, because in a Delaunay mesh the next nearest node
// adjoins one of the nearer ones. The array needs room for l + 1 entries, and -1 is stored when no
// node is left.
int TINAnalysis::getnp(int l, int* npts, double* d2) {
  if (l <= 0) return 1;
  if (nodeMarks.size() < static_cast<size_t>(listed)) nodeMarks.assign(static_cast<size_t>(listed), 0);
  for (int i = 0; i < l; ++i) nodeMarks[static_cast<size_t>(npts[i])] = 1;
  const double x = nodeX[npts[0]], y = nodeY[npts[0]];
  double best = std::numeric_limits<double>::max();
  int nearest = -1;
  for (int i = 0; i < l; ++i) {
    const int n = npts[i];
    for (int p = ListStart(n); p <= adjacencyEnd[n]; ++p) {
      const int m = adjacency[p];
      if (m < 0 || nodeMarks[static_cast<size_t>(m)]) continue;
      const double dx = nodeX[m] - x, dy = nodeY[m] - y, d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        nearest = m;
      }
    }
  }
  // The marks go back to zero after each call, since the next one relies on a clear array.
  for (int i = 0; i < l; ++i) nodeMarks[static_cast<size_t>(npts[i])] = 0;
  npts[l] = nearest;
  *d2 = best;
  return 0;
}

// Estimates the gradient at node k from a weighted quadratic fit to its nearest nodes. Returns the
// number of nodes used, k included, or a negative value when the slope cannot be determined.
int TINAnalysis::gradl(int k, double* zx, double* zy) {
  if (listed < 3 || k < 0 || k >= listed) return -1;
  const int lmn = std::min(10, listed), lmx = std::min(30, listed);
  std::vector<int> npts(static_cast<size_t>(lmx) + 1, -1);
  std::vector<double> dist(static_cast<size_t>(lmx) + 1, 0);
  npts[0] = k;
  double sum = 0, d2 = 0;
  for (int p = 1; p <= lmn - 2; ++p) {
    getnp(p, npts.data(), &d2);
    if (npts[static_cast<size_t>(p)] < 0) return -2;
    dist[static_cast<size_t>(p)] = d2;
    sum += d2;
  }
  const double ds = dist[static_cast<size_t>(std::max(lmn - 2, 1))];
  int lnp = lmx;
  double rin2 = 0;
  bool stopped = false;
  // Nodes practically as far away as the last one are taken as well, so ties are not cut
  // arbitrarily. The first clearly farther node ends the set, and its distance becomes the radius
  // where weights reach zero.
  for (int p = lmn - 1; p < lmx; ++p) {
    getnp(p, npts.data(), &rin2);
    if (npts[static_cast<size_t>(p)] < 0) return -2;
    dist[static_cast<size_t>(p)] = rin2;
    if (ds > 0 && (rin2 - ds) / ds > 0.00001 && p >= 6) {
      lnp = p;
      stopped = true;
      break;
    }
    sum += rin2;
  }
  // No farther node marks the radius, so it is set slightly past the last one, which would
  // otherwise get no weight.
  if (!stopped) rin2 = 1.1 * dist[static_cast<size_t>(lmx - 1)];
  const double avsq = sum / (lnp - 1), av = std::sqrt(avsq);
  double r = std::sqrt(rin2);
  const double xk = nodeX[k], yk = nodeY[k], zk = nodeZ[k];
  // The upper triangle of columns first..4, the right-hand side in
  // column 5; each row is rotated in, one into an empty diagonal stored.
  double triangle[5][6] = {};
  bool filled[5] = {false, false, false, false, false};
  // Fewer than five neighbours cannot fix five unknowns; the fit then uses only the two linear
  // columns.
  const int first = lnp < 6 ? 3 : 0;
  // Works one equation into the triangle by rotations, so the equations need not be kept together.
  auto rotateIn = [&](double* row, int from) {
    for (int j = from; j < 5; ++j) {
      if (!filled[j]) {
        if (row[j] == 0) continue;
        for (int i = 0; i < 6; ++i) triangle[j][i] = row[i];
        filled[j] = true;
        return;
      }
      double c = 1, s = 0, b = row[j];
      givens(&triangle[j][j], &b, &c, &s);
      rotate(5 - j, c, s, &triangle[j][j + 1], &row[j + 1]);
      row[j] = 0;
    }
  };
  double row[6];
  auto addRow = [&](int node, double radius) {
    setup(xk, yk, zk, nodeX[node], nodeY[node], nodeZ[node], 1 / avsq, 1 / av, radius, row);
    rotateIn(row, first);
  };
  for (int i = 1; i < lnp; ++i) addRow(npts[static_cast<size_t>(i)], r);
  auto smallest = [&](int from) {
    double m = std::numeric_limits<double>::max();
    // An empty diagonal counts as zero, which marks its unknown as undetermined.
    for (int j = from; j < 5; ++j) m = std::min(m, filled[j] ? std::fabs(triangle[j][j]) : 0.0);
    return m;
  };
  if (lnp < 6) {
    if (smallest(3) < 0.01) return -2;
  } else {
    while (smallest(0) < 0.01 && lnp < lmx) {
      // One more node, the radius reaching just past it.
      if (!(stopped && lnp < lmx && npts[static_cast<size_t>(lnp)] >= 0)) {
        getnp(lnp, npts.data(), &d2);
        if (npts[static_cast<size_t>(lnp)] < 0) break;
        dist[static_cast<size_t>(lnp)] = d2;
      }
      stopped = false;
      r = std::sqrt(1.1 * dist[static_cast<size_t>(lnp)]);
      addRow(npts[static_cast<size_t>(lnp)], r);
      ++lnp;
    }
    if (smallest(0) < 0.01) {
      // The nodes still do not settle the quadratic terms. An extra equation setting each to zero
      // damps them, so the slope can often still be found.
      for (int j = 0; j < 3; ++j) {
        double unit[6] = {0, 0, 0, 0, 0, 0};
        unit[j] = 1.0;
        rotateIn(unit, 0);
      }
      if (smallest(3) < 0.01) return -2;
    }
  }
  // Back substitution for the two linear terms only; the quadratic ones are not needed. The
  // division by av undoes the scaling of the columns.
  const double gy = triangle[4][5] / triangle[4][4];
  const double gx = (triangle[3][5] - gy * triangle[3][4]) / triangle[3][3];
  *zx = gx / av;
  *zy = gy / av;
  return lnp;
}

void TINAnalysis::EstimateGradients() {
  if (gradientsEstimated) return;
  // Holds until Initialize builds a new mesh and clears it. A node whose fit fails keeps the
  // gradient already stored.
  gradientsEstimated = true;
  for (int k = 0; k < listed; ++k) {
    double gx = 0, gy = 0;
    if (gradl(k, &gx, &gy) > 0) {
      nodeGradient[2 * static_cast<size_t>(k)] = gx;
      nodeGradient[2 * static_cast<size_t>(k) + 1] = gy;
    }
  }
}

namespace {

// The Clough-Tocher element of one triangle from its vertex heights and
// gradients: split at the centroid, a cubic on each part, the derivative
// across each outer edge varying linearly along it, so that neighbouring
// triangles, which share an edge's data, join with continuous slope.
int TinCloughTocher(const double* X, const double* Y, const double* Z, const double* G, double px, double py, double* z,
                    double* zx, double* zy) {
  const double area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) {
    *z = *zx = *zy = 0;
    return -2;
  }
  const double cx = (X[0] + X[1] + X[2]) / 3, cy = (Y[0] + Y[1] + Y[2]) / 3;
  // The height change from vertex v to a target point along v's tangent plane; a third of it gives
  // the control value next to v.
  auto slope = [&](int v, double tx, double ty) { return G[2 * v] * (tx - X[v]) + G[2 * v + 1] * (ty - Y[v]); };
  // Ordinates next to each vertex: towards the other two and the centroid.
  auto edgeOrd = [&](int v, int w) { return Z[v] + slope(v, X[w], Y[w]) / 3; };
  double toCentre[3];
  for (int v = 0; v < 3; ++v) toCentre[v] = Z[v] + slope(v, cx, cy) / 3;
  // The ordinate inside the part on edge v-w.
  auto inner = [&](int v, int w) {
    const double ex = X[w] - X[v], ey = Y[w] - Y[v], length = std::sqrt(ex * ex + ey * ey);
    const double tx = ex / length, ty = ey / length;
    double nx = -ty, ny = tx;
    const double mx = (X[v] + X[w]) / 2, my = (Y[v] + Y[w]) / 2;
    // Turns the normal towards the centroid, so the slope across the edge is measured into the
    // triangle.
    if (nx * (cx - mx) + ny * (cy - my) < 0) {
      nx = -nx;
      ny = -ny;
    }
    const double alpha = (cx - mx) * nx + (cy - my) * ny, beta = (cx - mx) * tx + (cy - my) * ty;
    const double bvw = edgeOrd(v, w), bwv = edgeOrd(w, v);
    // The mean of the normal slopes at both ends is the slope at the middle of the edge. It
    // depends on the edge's own data alone, which lets the neighbouring triangle match it.
    const double normal = (G[2 * v] * nx + G[2 * v + 1] * ny + G[2 * w] * nx + G[2 * w + 1] * ny) / 2;
    const double c1 = alpha * normal + beta * 3 * (bwv - bvw) / length;
    return (bvw + bwv) / 2 + c1 / 3;
  };
  const double in01 = inner(0, 1), in12 = inner(1, 2), in20 = inner(2, 0);
  // Averaging the three surrounding values makes the parts meet smoothly along their inner edges,
  // and the centre value does the same at the centroid.
  const double ring[3] = {(toCentre[0] + in01 + in20) / 3, (toCentre[1] + in01 + in12) / 3,
                          (toCentre[2] + in12 + in20) / 3};
  const double centre = (ring[0] + ring[1] + ring[2]) / 3;
  // The part opposite the vertex of the smallest barycentric coordinate.
  double b[3];
  {
    const double a1 = X[2] - X[1], a2 = X[0] - X[2], e1 = Y[2] - Y[1], e2 = Y[0] - Y[2];
    const double A = a1 * e2 - a2 * e1;
    b[0] = (a1 * (py - Y[1]) - e1 * (px - X[1])) / A;
    b[1] = (a2 * (py - Y[0]) - e2 * (px - X[0])) / A;
    b[2] = 1 - b[0] - b[1];
  }
  // Coordinates 0.2, 0.5, 0.3 give k = 0, so the point lies in the part on edge 1-2, away from
  // vertex 0.
  int k = 0;
  for (int m = 1; m < 3; ++m)
    if (b[m] < b[k]) k = m;
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  const double inIJ = i == 0 ? in01 : i == 1 ? in12 : in20;
  // Bernstein ordinates b[a][b] of the part (i, j, centre), a for i and b
  // for j, the centre's power 3 - a - b.
  double ord[4][4] = {};
  ord[3][0] = Z[i];
  ord[0][3] = Z[j];
  ord[0][0] = centre;
  ord[2][1] = edgeOrd(i, j);
  ord[1][2] = edgeOrd(j, i);
  ord[2][0] = toCentre[i];
  ord[0][2] = toCentre[j];
  ord[1][1] = inIJ;
  ord[1][0] = ring[i];
  ord[0][1] = ring[j];
  // Barycentric coordinates in the part and their gradients.
  const double x1 = X[i], y1 = Y[i], x2 = X[j], y2 = Y[j], x3 = cx, y3 = cy;
  const double D = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
  const double l1 = ((y2 - y3) * (px - x3) + (x3 - x2) * (py - y3)) / D;
  const double l2 = ((y3 - y1) * (px - x3) + (x1 - x3) * (py - y3)) / D;
  const double l3 = 1 - l1 - l2;
  const double g1x = (y2 - y3) / D, g1y = (x3 - x2) / D, g2x = (y3 - y1) / D, g2y = (x1 - x3) / D;
  const double g3x = -g1x - g2x, g3y = -g1y - g2y;
  // Covers 0 to 3 only, the range a cubic needs.
  auto factorial = [](int n) { return n <= 1 ? 1.0 : n == 2 ? 2.0 : 6.0; };
  auto power = [](double v, int n) { return n == 0 ? 1.0 : n == 1 ? v : n == 2 ? v * v : v * v * v; };
  double f = 0, d1 = 0, d2 = 0, d3 = 0;
  for (int a = 0; a <= 3; ++a)
    for (int c = 0; a + c <= 3; ++c) {
      const int e = 3 - a - c;
      const double o = ord[a][c];
      f += o * 6 / (factorial(a) * factorial(c) * factorial(e)) * power(l1, a) * power(l2, c) * power(l3, e);
      // Degree-two sums of the partial derivatives by each coordinate.
      if (a + c <= 2) {
        const int e2 = 2 - a - c;
        const double basis =
            2 / (factorial(a) * factorial(c) * factorial(e2)) * power(l1, a) * power(l2, c) * power(l3, e2);
        // The derivatives are taken by the part's three coordinates; the products with their
        // gradients below turn them into slopes in x and y.
        d1 += 3 * ord[a + 1][c] * basis;
        d2 += 3 * ord[a][c + 1] * basis;
        d3 += 3 * o * basis;
      }
    }
  *z = f;
  *zx = d1 * g1x + d2 * g2x + d3 * g3x;
  *zy = d1 * g1y + d2 * g2y + d3 * g3y;
  return 0;
}

}  // namespace

// Cubic counterpart of intrc0 with the same results. With iflag 1 it reads the stored gradients,
// so EstimateGradients must have run; with 0 it computes them for the nodes it touches.
int TINAnalysis::intrc1(double x, double y, int iflag, double* z, double* zx, double* zy) {
  if (listed < 3 || (iflag != 0 && iflag != 1) || searchStart < 0 || searchStart >= listed) return -1;
  int i1, i2, i3;
  const int where = trfind(x, y, &i1, &i2, &i3);
  if (where < 0) return -2;
  searchStart = i1;
  auto gradient = [&](int node, double* g) {
    if (iflag == 1) {
      g[0] = nodeGradient[2 * static_cast<size_t>(node)];
      g[1] = nodeGradient[2 * static_cast<size_t>(node) + 1];
    } else if (gradl(node, &g[0], &g[1]) < 0) {
      // A node whose fit fails is treated as level instead of failing the query.
      g[0] = g[1] = 0;
    }
  };
  if (where >= 1) {
    const int v[3] = {i1, i2, i3};
    double X[3], Y[3], Z[3], G[6];
    for (int m = 0; m < 3; ++m) {
      X[m] = nodeX[v[m]];
      Y[m] = nodeY[v[m]];
      Z[m] = nodeZ[v[m]];
      gradient(v[m], &G[2 * m]);
    }
    return TinCloughTocher(X, Y, Z, G, x, y, z, zx, zy);
  }
  int r = i1;
  for (int guard = 0; guard <= listed; ++guard) {
    const int n = Last(r);
    const double dx = nodeX[n] - nodeX[r], dy = nodeY[n] - nodeY[r];
    const double px = x - nodeX[r], py = y - nodeY[r];
    const double f = dx * px + dy * py;
    double gr[2], gn[2];
    gradient(r, gr);
    // Beyond a hull node the surface goes on as that node's tangent plane.
    if (f <= 0) {
      *z = nodeZ[r] + gr[0] * px + gr[1] * py;
      *zx = gr[0];
      *zy = gr[1];
      return 1;
    }
    if ((nodeX[r] - nodeX[n]) * (x - nodeX[n]) + (nodeY[r] - nodeY[n]) * (y - nodeY[n]) > 0) {
      gradient(n, gn);
      const double t = f / (dx * dx + dy * dy), s = 1 - t;
      const double qx = s * nodeX[r] + t * nodeX[n], qy = s * nodeY[r] + t * nodeY[n];
      const double gx = s * gr[0] + t * gn[0], gy = s * gr[1] + t * gn[1];
      // Slopes along the edge multiplied by its length, the form the cubic between the two node
      // heights takes. At t = 0.5 both heights weigh one half.
      const double hr = gr[0] * dx + gr[1] * dy, hn = gn[0] * dx + gn[1] * dy;
      *z = nodeZ[r] * (1 - 3 * t * t + 2 * t * t * t) + nodeZ[n] * (3 * t * t - 2 * t * t * t) + hr * t * s * s -
           hn * t * t * s + gx * (x - qx) + gy * (y - qy);
      *zx = gx;
      *zy = gy;
      return 1;
    }
    r = n;
  }
  return -2;
}

// Returns 1 for a value extrapolated outside the hull and 0 otherwise, also on failure, where
// value is no number. A function code without a case leaves value unchanged.
int TINAnalysis::Evaluate(double x, double y, double& value) {
  double z = 0, zx = 0, zy = 0;
  int r;
  if (interpolation == 1) {
    r = intrc0(x, y, &z, &zx, &zy);
  } else {
    // The cubic surface needs a gradient at every node: estimated once,
    // on the first query that asks for it.
    EstimateGradients();
    r = intrc1(x, y, 1, &z, &zx, &zy);
  }
  if (r < 0) {
    // No height can be had (too few or collinear nodes): the caller sees
    // a value that is no number rather than a made-up height.
    value = std::numeric_limits<double>::quiet_NaN();
    return 0;
  }
  switch (function) {
    case 1:
      value = z;
      break;
    case 2:
      value = slopef(zx, zy);
      break;
    case 3:
      value = std::atan(slopef(zx, zy) * 0.01) * kDegrees;
      // Back from percent to a ratio and then to degrees: 100 percent gives 45.
      break;
    case 4:
      value = aspectf(zx, zy);
      break;
    case 5:
      value = zx;
      break;
    case 6:
      value = zy;
      break;
    case 7:
      value = anglef(zx, zy, sunZenith, sunAzimuth);
      break;
    default:
      break;
  }
  return r > 0 ? 1 : 0;
}
