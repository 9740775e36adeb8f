// Minimum-area elimination: whole polygons, topological areas and styled
// polygon layers, in place or into an output; and the spanning forest of
// a topology's nodes.
#include "base/vector/analysis/minarea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/vector/analysis/heldpolygon.h"

namespace {

// GetAreaSize closes a ring whose ends lie less than this apart on x and on y. The consistency
// check takes it by address, so it has to be an object.
constexpr double kTolerance = 1e-10;
// Differs from the -1 that the area functions return, so a ring that could not be read is told
// from one that could not be measured. It is passed on unchanged, which makes an exact comparison
// enough.
constexpr double kNoRing = -2;

// Shoelace sum with a closing term from the last vertex to the first, which is zero when the ring
// repeats its first vertex. The square (0,0) (2,0) (2,2) (0,2) (0,0) sums to 0 + 4 + 4 + 0 = 8 and
// gives 4; the absolute value drops the ring's direction. At least one vertex is required, since
// v[n - 1] is read without a test; both callers refuse an empty shape first.
double Shoelace(const GDBShape* s) {
  const GDBVertex* v = s->pasVertices;
  const int n = s->nVertices;
  double sum = 0;
  for (int i = 0; i + 1 < n; ++i) sum += v[i].x * v[i + 1].y - v[i].y * v[i + 1].x;
  sum += v[n - 1].x * v[0].y - v[0].x * v[n - 1].y;
  return std::fabs(sum) / 2;
}

void Check(GDBLayer_t* layer) {
  if (!GDBTopoConsistencyCheck(layer, 1, &kTolerance, nullptr, nullptr)) printf("Error with GDBTopoConsistencyCheck\n");
}

// A whole polygon that also measures its rings.
struct Polygon : GDBHeldPolygon {
  using GDBHeldPolygon::GDBHeldPolygon;
  // The ring's area, measured as a topological or a plain ring; kNoRing
  // when it cannot be read.
  double RingArea(int id, int r, bool topo) const {
    GDBShape* ring = Ring(r);
    if (!ring) return kNoRing;
    const double area = topo ? GetAreaSizeTopo(id, ring) : GetAreaSize(id, ring);
    GDBShapeFree(layer, ring);
    return area;
  }
};

// Runs the body over every readable whole polygon of the layer (the next
// id is taken first, so the body may delete the shape); a polygon that
// cannot be read is reported with the text.
template <class Keep, class Body>
void ForEachPolygon(GDBLayer_t* layer, const char* unreadable, Keep&& takesPart, Body&& body) {
  for (int id = GDBGetFirst(layer), next = -1; id != -1; id = next) {
    next = GDBGetNext(layer, id);
    if (!takesPart(id)) continue;
    Polygon polygon(layer, id);
    if (!polygon.shape) {
      printf("%s", unreadable);
      continue;
    }
    body(id, polygon, polygon.Rings());
  }
}

// The arc-list segments of a topological area, one per ring.
std::vector<std::vector<int>> ArcSegments(GDBLayer_t* areas, int id) {
  // The list holds its length in l[0], then arc ids with -1 between rings: {5, 7, 8, -1, 9, 3}
  // gives {7, 8} and {9, 3}. The result starts with one empty segment, so it is never empty and
  // callers may take back() without a test.
  std::vector<std::vector<int>> segments(1);
  const GDBTopoLink* link = areas->psTopo;
  const GDBShape* area = GDBGetShapeRef(areas, id);
  if (!link || !area || !area->pasRecord || link->nAreaArcListField < 0) return segments;
  const int32_t* l = area->pasRecord[link->nAreaArcListField].l;
  for (int k = 1; l && k <= l[0]; ++k) {
    if (l[k] == -1)
      segments.emplace_back();
    else
      segments.back().push_back(l[k]);
  }
  return segments;
}

bool CopyArcs(GDBLayer_t* from, GDBLayer_t* to, const std::vector<int>& arcs) {
  for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(from, *it, &n);
    if (n <= 0)
      printf("nCount was < 0\n");
    else
      GDBAddTopoArc(to, n, v);
    free(v);
    Check(to);
  }
  return true;
}

void WriteUnder(GDBLayer_t* out, int id, const GDBShape* shape) {
  const int made = GDBCreateShape(out, id);
  if (made != -1) GDBSetShape(out, made, shape);
}

}  // namespace

// Returns -1 for a negative id, a missing or empty shape and a ring whose ends are too far apart.
// Otherwise the caller's shape may be changed: ends 5e-11 apart are pulled together before
// measuring.
double GetAreaSize(int id, GDBShape* shape) {
  if (id < 0 || !shape) return -1;
  DebugOver(2, "Shape Id: %d \n", id);
  DebugOver(2, "nVertex: %d\n", shape->nVertices);
  if (shape->nVertices <= 0) return -1;
  GDBVertex& first = shape->pasVertices[0];
  GDBVertex& last = shape->pasVertices[shape->nVertices - 1];
  if (first.x != last.x || first.y != last.y) {
    if (std::fabs(first.x - last.x) >= kTolerance || std::fabs(first.y - last.y) >= kTolerance) {
      DebugOver(2, "Not a close shape. Error\n");
      return -1;
    }
    last.x = first.x, last.y = first.y;
  }
  DebugOver(2, "._.PolyShape.nCount: %d\n", shape->nVertices);
  return Shoelace(shape);
}

// Closes the ring whatever the gap by moving the last vertex onto the first, in the caller's
// shape. No vertex is added, so the last vertex is expected to be the closing one: its own
// position is lost.
double GetAreaSizeTopo(int id, GDBShape* shape) {
  if (id == -1 || !shape || shape->nVertices <= 0) return -1;
  GDBVertex& first = shape->pasVertices[0];
  GDBVertex& last = shape->pasVertices[shape->nVertices - 1];
  last.x = first.x, last.y = first.y;
  DebugOver(2, "Shape Id: %d \n", id);
  DebugOver(2, "nVertex: %d\n", shape->nVertices);
  DebugOver(2, "._.PolyShape.nCount: %d\n", shape->nVertices);
  return Shoelace(shape);
}

// Works in one of three ways: without an output it deletes from the input; from topological areas
// to topological areas it copies the arcs of the kept rings and links the output again; for every
// other pair it writes plain shapes. A failed test returns null before any layer is changed. An
// area equal to the minimum is kept throughout.
GDBLayer_t* GDBMinAreaLayerTopo(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double minimum) {
  printf("\nIn <GDBMinAreaLayerTopo>\n");
  if (!input) {
    printf("\t<Input layer is NULL>\n");
    return nullptr;
  }
  const bool topo = GDBIsTopoLayer(input) == GDB_TOPO_AREAS;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (topo) {
    printf("\t<Layer Type is GDBLTopoArea>\n");
    if (!GDBIsTopoLayerLinked(input)) {
      printf("\t<Input topo layer is not linked>\n");
      return nullptr;
    }
    if (!GDBGetTopoLayers(input, &arcs, &nodes, &areas) || !arcs || !nodes || !areas) {
      printf("\tInput topo layer does not have the proper layers\n");
      return nullptr;
    }
  } else {
    printf("\t<Layer Type is GDBLWholePolygon>\n");
  }
  if (!output) {
    if (!(input->nFlags & GDB_LAYER_WRITABLE)) {
      printf("\tInput layer was not writeable\n");
      return nullptr;
    }
    if (topo) Check(input);
    printf("\t<Using Topo input>\n");
    ForEachPolygon(
        input, "\nError phPolyShape == NULL\n\n", [](int) { return true; },
        [&](int id, Polygon& polygon, int rings) {
          if (rings < 2) {
            const double area = GetAreaSizeTopo(id, polygon.shape);
            if (area < minimum) {
              printf("Delete Shape#: %d Area size: %f\n", id, area);
              if (topo) {
                if (!GDBDeleteTopoShape(input, id)) printf("Error with GDBDeleteTopoShape\n");
                Check(input);
              } else {
                GDBDeleteShape(input, id);
              }
            }
            return;
          }
          printf("The shape: %d has %d Rings\n", id, rings);
          // Copied out before any arc is deleted, so the loop below does not read the area's
          // record while the topology changes under it.
          const std::vector<std::vector<int>> segments =
              topo ? ArcSegments(input, id) : std::vector<std::vector<int>>();
          bool removed = false;
          // Rings are cut from this separate shape while the measuring goes on through polygon, so
          // ring numbers there do not shift during the loop.
          GDBShape* own = topo ? nullptr : GDBGetShape(input, id);
          // Runs from the last ring down because deleting a ring renumbers those after it: with
          // rings 2 and 1 to go, removing 2 first leaves ring 1 under its own number.
          for (int r = rings - 1; r >= 0; --r) {
            const double area = polygon.RingArea(id, r, true);
            if (area == kNoRing) {
              printf(topo ? "Ring Shape #: %d was Null\n" : "\nError with phRingShape #:%d\n\n", r);
              continue;
            }
            if (area >= minimum) {
              printf("Keep Ring Shape #: %d Area size: %f\n", r, area);
              continue;
            }
            printf("Delete Ring Shape #: %d Area size: %f\n", r, area);
            if (topo) {
              if (static_cast<size_t>(r) < segments.size())
                for (auto it = segments[static_cast<size_t>(r)].rbegin(); it != segments[static_cast<size_t>(r)].rend();
                     ++it) {
                  printf("Deleting hArcid: %d from hId: %d \n", *it, id);
                  GDBDeleteTopoShape(arcs, *it);
                  Check(input);
                }
            } else if (own) {
              GDBDeleteRing(input, own, r, nullptr);
              removed = true;
            }
          }
          // The cut shape is stored once after the loop, and only when a ring was removed; the
          // layer's shape keeps all its rings until here.
          if (removed) GDBSetShape(input, id, own);
          GDBShapeFree(input, own);
        });
    return input;
  }
  if (!(output->nFlags & GDB_LAYER_WRITABLE)) {
    printf("\tOutput layer was not writeable\n");
    return nullptr;
  }
  GDBLayer_t *outArcs = nullptr, *outNodes = nullptr, *outAreas = nullptr;
  const bool topoOut =
      GDBIsTopoLayer(output) == GDB_TOPO_AREAS && GDBGetTopoLayers(output, &outArcs, &outNodes, &outAreas) && outArcs;
  if (topo && topoOut) {
    ForEachPolygon(
        input, "\nError with phPolyShape\n\n", [](int) { return true; },
        [&](int id, Polygon& polygon, int rings) {
          const std::vector<std::vector<int>> segments = ArcSegments(input, id);
          if (rings < 2) {
            const double area = GetAreaSizeTopo(id, polygon.shape);
            if (area >= minimum) {
              printf("Keep Shape#: %d Area size: %f\n", id, area);
              // No area shape is written here: the arcs are copied and the output's layers linked
              // again after them. The arcs of a single ring are all in the last segment.
              CopyArcs(arcs, outArcs, segments.back());
              GDBLinkTopoLayers(outArcs, outNodes, outAreas);
            } else {
              printf("Delete Shape#: %d Area size: %f\n", id, area);
            }
            return;
          }
          printf("The shape: %d has %d Rings\n", id, rings);
          for (int r = rings - 1; r >= 0; --r) {
            const double area = polygon.RingArea(id, r, true);
            if (area >= minimum) {
              printf("Keep Arc Shape#: %d Area size: %f\n", r, area);
              if (static_cast<size_t>(r) < segments.size()) CopyArcs(arcs, outArcs, segments[static_cast<size_t>(r)]);
              GDBLinkTopoLayers(outArcs, outNodes, outAreas);
            } else {
              printf("Delete Arc Shape#: %d Area size: %f\n", r, area);
            }
          }
        });
    return output;
  }
  printf("Output Layer is not Topo\n");
  ForEachPolygon(
      input, "\nError with phPolyShape\n\n", [](int) { return true; },
      [&](int id, Polygon& polygon, int rings) {
        if (rings < 2) {
          const double area = GetAreaSizeTopo(id, polygon.shape);
          if (area >= minimum) {
            printf("Keep Shape#: %d Area size: %f\n", id, area);
            WriteUnder(output, id, polygon.shape);
          } else {
            printf("Delete Shape#: %d Area size: %f\n", id, area);
          }
          return;
        }
        printf("The shape: %d has %d Rings\n", id, rings);
        // A polygon whose outer ring reaches the minimum is kept whole, with
        // its holes, as one shape of the output.
        bool outerKept = false;
        for (int r = rings - 1; r >= 0; --r) {
          const double area = polygon.RingArea(id, r, true);
          printf(area >= minimum ? "Keep Arc Shape#: %d Area size: %f\n" : "Delete Arc Shape#: %d Area size: %f\n", r,
                 area);
          // The areas of the other rings are only printed. With a minimum of 10, an outer ring of
          // 50 and a hole of 2, ring 0 sets outerKept and the hole goes out with it.
          if (r == 0) outerKept = area >= minimum;
        }
        if (outerKept) {
          GDBShape* whole = GDBShapeAlloc(output);
          for (int r = 0; r < rings; ++r) {
            int first, last;
            if (GDBGetRingInfo(input, polygon.shape, r, &first, &last, polygon.starts))
              GDBAddRingToShape(output, whole, polygon.shape->pasVertices + first, last - first + 1);
          }
          WriteUnder(output, id, whole);
          GDBShapeFree(output, whole);
        }
      });
  return output;
}

namespace {

// One polygon part is enough. A shape whose style is unknown or has no parts is passed over by
// GDBMinAreaLayer: it is neither deleted from the input nor written to the output.
bool HasPolygonPart(GDBLayer_t* layer, int id, const ARTStyleList_t* styles) {
  const ARTStyle_t* style = ARTGetStyleById(styles, GDBGetRepCode(layer, id));
  if (!style || style->partCount <= 0) return false;
  for (int k = 0; k < style->partCount; ++k)
    if (style->parts[k] && ARTGetPrimType(style->parts[k]->primitive) == ART_PRIM_POLYGON) return true;
  return false;
}

}  // namespace

// Unlike the topological version it refuses a single ring that is not closed, and it judges a
// polygon of several rings by its net area, the largest ring less all others. In place, rings
// below the minimum are also cut out one by one; with an output, nothing is deleted from the input
// and a kept polygon is written as its largest ring.
GDBLayer_t* GDBMinAreaLayer(GDBLayer_t* input, int, int, GDBLayer_t* output, int, int, double minimum,
                            const ARTStyleList_t* styles) {
  printf("\nIn <GDBMinAreaLayer>\n");
  if (!input) {
    printf("\tInput layer is NULL\n");
    return nullptr;
  }
  if (!styles) {
    printf("Error no RepStyle List in the input\n");
    return nullptr;
  }
  GDBLayer_t* target = output ? output : input;
  if (!(target->nFlags & GDB_LAYER_WRITABLE)) {
    printf(output ? "\tOutput layer was not editable\n" : "\tInput layer was not editable\n");
    return nullptr;
  }
  GDBLayer_t *outArcs = nullptr, *outNodes = nullptr, *outAreas = nullptr;
  const bool topoOut = output && GDBIsTopoLayer(output) != GDB_TOPO_NONE &&
                       GDBGetTopoLayers(output, &outArcs, &outNodes, &outAreas) && outArcs;
  auto relink = [&] {
    if (output && !GDBLinkTopoLayers(outArcs, outNodes, outAreas)) printf("Error with GDBLinkTopoLayer\n");
  };
  ForEachPolygon(
      input, "phPolyShape Error\n", [&](int id) { return HasPolygonPart(input, id, styles); },
      [&](int id, Polygon& polygon, int rings) {
        if (rings < 2) {
          const double area = GetAreaSize(id, polygon.shape);
          // Tested before the minimum, because -1 would otherwise fall below it and delete the
          // shape. An unclosed polygon stays in the input and is not written to an output.
          if (area == -1) {
            printf("Shape is not close or shape Error\n");
          } else if (area >= minimum) {
            printf("Keep Shape#: %d Area size: %f\n", id, area);
            if (topoOut) {
              GDBAddTopoArc(outArcs, polygon.shape->nVertices, polygon.shape->pasVertices);
              relink();
            } else if (output) {
              WriteUnder(output, id, polygon.shape);
            }
          } else {
            printf("Delete Shape#: %d Area size: %f\n", id, area);
            if (!output) GDBDeleteShape(input, id);
          }
          return;
        }
        printf("The shape: %d has %d Rings\n", id, rings);
        double sum = 0, largest = -1;
        int largestRing = 0;
        GDBShape* own = output ? nullptr : GDBGetShape(input, id);
        for (int r = rings - 1; r >= 0; --r) {
          const double area = polygon.RingArea(id, r, false);
          if (area == kNoRing) {
            printf(output ? "\nError with RingShapes #:%d\n\n" : "\nError with phRingShape #:%d\n\n", r);
            continue;
          }
          sum += area;
          // The loop runs downwards, so with >= the lowest-numbered of equally large rings wins.
          if (area >= largest) largest = area, largestRing = r;
          if (!output) {
            if (area >= minimum) {
              printf("Keep Ring Shape #: %d Area size: %f\n", r, area);
            } else {
              printf("Delete Ring Shape #: %d Area size: %f\n", r, area);
              // The ring leaves the shape but its area stays in sum, so the net area below is that
              // of the polygon as it was read.
              if (own) GDBDeleteRing(input, own, r, nullptr);
            }
          }
        }
        // The largest ring is taken as the outer one and the rest as holes: largest - (sum -
        // largest). Rings of 100, 20 and 5 sum to 125 and give 75 either way. The two forms differ
        // when the others together exceed the largest: 10, 8 and 7 give 5 with an output and -5 in
        // place.
        const double net = output ? std::fabs(sum - 2 * largest) : 2 * largest - sum;
        if (!output) {
          GDBSetShape(input, id, own);
          GDBShapeFree(input, own);
          printf("dfRingAreaMax: %f \n", largest);
          printf("dfRingArea: %f \n", sum);
          printf("dfRealArea: %f \n", net);
        }
        if (net >= minimum) {
          printf("Keep Arc Shape#: %d Area size: %f\n", id, net);
          if (output) {
            GDBShape* ring = polygon.Ring(largestRing);
            if (ring && topoOut) {
              GDBAddTopoArc(outArcs, ring->nVertices, ring->pasVertices);
              relink();
            } else if (ring) {
              WriteUnder(output, id, ring);
            }
            GDBShapeFree(input, ring);
          }
        } else {
          printf("Delete Arc Shape#: %d Area size: %f\n", id, net);
          if (!output) GDBDeleteShape(input, id);
        }
      });
  if (topoOut) {
    if (!GDBIsTopoLayerLinked(outArcs)) relink();
    Check(outArcs);
  }
  return target;
}

double MSTCalculLengthOfArc(GDBLayer_t* arcs, int arc, int inverse) {
  if (!arcs || arc == -1) return 0;
  int n = 0;
  GDBVertex* v = GDBGetVertices(arcs, arc, &n);
  double sum = 0;
  for (int k = 0; k + 1 < n; ++k) sum += GetDistance(&v[k], &v[k + 1]);
  free(v);
  if (n <= 0) return 0;
  return inverse ? 1 / sum : sum;
}

double MSTLengthOfArc(GDBLayer_t* arcs, int arc) { return MSTCalculLengthOfArc(arcs, arc, 0); }

// MST takes the cheapest arc, so this cost favours long ones: length 10 costs 0.1 and wins over
// length 2, which costs 0.5.
double MSTInverseLengthOfArc(GDBLayer_t* arcs, int arc) { return MSTCalculLengthOfArc(arcs, arc, 1); }

// Walks from node to node, each time along the cheapest arc of the current node that leads to an
// unvisited one. Arcs of nodes already left are not looked at again: where the walk is stuck it
// restarts at the first unvisited node without choosing an arc. With arcs A-B and A-C, where A-B
// is cheaper, it goes A, B, then restarts at C; the arc result is A-B alone and the visit order A,
// B, C.
int* MST(GDBLayer_t* layer, MSTArcCost cost, int* arcCount, int** visits, int* visitCount) {
  *arcCount = 0;
  if (visits) *visits = nullptr;
  if (visitCount) *visitCount = 0;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (!layer || !GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs || !nodes || !layer->psTopo) return nullptr;
  std::vector<int> unvisited;
  for (int id = GDBGetFirst(nodes); id != -1; id = GDBGetNext(nodes, id)) unvisited.push_back(id);
  if (unvisited.empty()) return nullptr;
  if (!cost) cost = MSTInverseLengthOfArc;
  const GDBTopoLink* link = layer->psTopo;
  std::vector<int> chosen, order;
  std::vector<int> seen;
  auto visited = [&](int node) { return std::find(seen.begin(), seen.end(), node) != seen.end(); };
  int current = unvisited.front();
  for (;;) {
    order.push_back(current);
    seen.push_back(current);
    unvisited.erase(std::remove(unvisited.begin(), unvisited.end(), current), unvisited.end());
    const GDBShape* node = GDBGetShapeRef(nodes, current);
    const int32_t* list =
        node && node->pasRecord && link->nNodeArcListField >= 0 ? node->pasRecord[link->nNodeArcListField].l : nullptr;
    int best = -1, bestOther = -1;
    double bestCost = 1e35;
    for (int k = 1; list && k <= list[0]; ++k) {
      const GDBShape* arc = GDBGetShapeRef(arcs, list[k]);
      if (!arc || !arc->pasRecord) continue;
      const int start = arc->pasRecord[link->nStartNodeField].i, end = arc->pasRecord[link->nEndNodeField].i;
      // The end opposite the current node: an arc from 4 to 9 seen from 9 leads to 4. An arc that
      // starts and ends at the current node leads back to it and is dropped as visited.
      const int other = current != end ? end : start;
      if (visited(other)) continue;
      const double c = cost(arcs, list[k]);
      // Strictly less, so the first of equally cheap arcs in the node's list is kept, and a cost
      // of 1e35 or more is never chosen.
      if (c < bestCost) best = list[k], bestOther = other, bestCost = c;
    }
    if (best != -1) {
      chosen.push_back(best);
      current = bestOther;
      continue;
    }
    if (unvisited.empty()) break;
    current = unvisited.front();
  }
  *arcCount = static_cast<int>(chosen.size());
  if (visits) {
    *visits = static_cast<int*>(malloc(sizeof(int) * order.size()));
    std::copy(order.begin(), order.end(), *visits);
  }
  if (visitCount) *visitCount = static_cast<int>(order.size());
  // Room for at least one id, so that a layer with nodes but no chosen arc does not ask malloc for
  // zero bytes, which may return null, the sign for no nodes.
  auto* out = static_cast<int*>(malloc(sizeof(int) * std::max<size_t>(chosen.size(), 1)));
  std::copy(chosen.begin(), chosen.end(), out);
  return out;
}
