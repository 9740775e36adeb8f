// The collecting of an area's rings on a context and their handing over, closed and marked, as one filled area, and
// the drawing of a very large area as strips cut by the polygon clipper.

#include "base/omxrst/areanest.h"

#include "base/low/debug.h"
#include "base/vector/geometry/polyclip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

struct OMXRing_t {
  std::vector<GDBVertex> vertices;
};

struct OMXRingList_t {
  std::vector<OMXRing_t> rings;
  size_t total = 0;
};

namespace {

bool Collecting(const VDS_t* vds) { return (vds->speed & (OMX_SPEED_WIDE | OMX_SPEED_PATTERN)) != 0; }

// The vertex and marker lists, owned by the caller.
struct AreaLists {
  GDBVertex* vertices = nullptr;
  int32_t* markers = nullptr;
  int32_t count = 0;
  ~AreaLists() {
    std::free(vertices);
    std::free(markers);
  }
};

}  // namespace

void OMXFreeArea(VDS_t* vds) {
  std::free(vds->areaVertices);
  std::free(vds->areaMarkers);
  vds->areaVertices = nullptr;
  vds->areaMarkers = nullptr;
  vds->areaCount = 0;
  delete vds->rings;
  vds->rings = nullptr;
}

void StartNesting(VDS_t* vds) {
  if (vds && Collecting(vds)) vds->outsideArea = 0;
}

int NestPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  if (!vds || !vertices || count < 2) return count;
  if (!vds->rings) vds->rings = new OMXRingList_t;
  vds->rings->rings.push_back({std::vector<GDBVertex>(vertices, vertices + count)});
  vds->rings->total += static_cast<size_t>(count);
  return static_cast<int>(vds->rings->rings.size());
}

void EndNesting(VDS_t* vds) {
  if (!vds || !Collecting(vds)) return;
  vds->outsideArea = 1;
  // The device gets lists of its own, so that it may start a new area on
  // this context while it draws this one.
  AreaLists lists;
  if (vds->rings && !vds->rings->rings.empty()) {
    size_t n = vds->rings->total + 2 * vds->rings->rings.size();
    lists.vertices = static_cast<GDBVertex*>(std::malloc(n * sizeof(GDBVertex)));
    lists.markers = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
    const GDBVertex start = vds->rings->rings.front().vertices.front();
    size_t at = 0;
    for (const OMXRing_t& ring : vds->rings->rings) {
      std::memcpy(lists.vertices + at, ring.vertices.data(), ring.vertices.size() * sizeof(GDBVertex));
      at += ring.vertices.size();
      lists.markers[at] = 1;
      lists.vertices[at++] = ring.vertices.front();
      lists.markers[at] = 1;
      lists.vertices[at++] = start;
    }
    lists.count = static_cast<int32_t>(n);
  }
  OMXFreeArea(vds);
  if (lists.count == 0 || !vds->funcs) return;
  if (vds->funcs->FilledArea)
    vds->funcs->FilledArea(vds, lists.vertices, lists.markers, lists.count);
  else if (vds->funcs->FilledPolygon)
    vds->funcs->FilledPolygon(vds, lists.vertices, lists.count);
}

void Vertices1500(VDS_t* vds, const GDBVertex* vertices, const int32_t* markers, int count) {
  if (!vds || !vertices || !markers || count < 1) return;
  double low[2] = {1e35, 1e35}, high[2] = {-1e35, -1e35};
  for (int i = 0; i < count; ++i) {
    low[0] = std::min(low[0], vertices[i].x);
    low[1] = std::min(low[1], vertices[i].y);
    high[0] = std::max(high[0], vertices[i].x);
    high[1] = std::max(high[1], vertices[i].y);
  }
  Debug("\nVertices1500( %d )\n", count);
  Debug("BoundingBox [%f, %f]-[%f, %f]\n", low[0], low[1], high[0], high[1]);
  Debug("First-Last Coordinates [%.3f, %.3f]-[%.3f, %.3f]\n", vertices[0].x, vertices[0].y, vertices[count - 1].x,
        vertices[count - 1].y);
  // Without area collection the strips could not be drawn as areas.
  if (!Collecting(vds)) return;
  const int axis = high[0] - low[0] >= high[1] - low[1] ? 0 : 1;
  int cuts = static_cast<int>(count * 0.0010344827586206897);
  if (cuts > 1) --cuts;
  cuts = std::max(cuts, 1);
  // The rings of the polygon: the runs between marked vertices. Each is
  // closed implicitly, so an outline that does not repeat its first vertex
  // is filled closed.
  gpc_polygon shape{0, nullptr, nullptr};
  for (int i = 0; i < count;) {
    while (i < count && markers[i]) ++i;
    int start = i;
    while (i < count && !markers[i]) ++i;
    gpc_contour ring{i - start, const_cast<GDBVertex*>(vertices + start)};
    if (ring.count >= 3) gpc_add_contour(&shape, &ring, 0);
  }
  // Each strip is what the polygon fills between two cut lines; the
  // clipper's contours of a strip fill it together by the even-odd rule.
  const double extent = high[axis] - low[axis];
  for (int band = 0; band <= cuts; ++band) {
    double from = band == 0 ? low[axis] - 10 : low[axis] + band * extent / (cuts + 1);
    double to = band == cuts ? high[axis] + 10 : low[axis] + (band + 1) * extent / (cuts + 1);
    double across0 = low[1 - axis] - 10, across1 = high[1 - axis] + 10;
    GDBVertex box[4];
    const double corners[4][2] = {{from, across0}, {to, across0}, {to, across1}, {from, across1}};
    for (int c = 0; c < 4; ++c) {
      box[c].x = axis == 0 ? corners[c][0] : corners[c][1];
      box[c].y = axis == 0 ? corners[c][1] : corners[c][0];
      box[c].z = 0;
    }
    gpc_contour boxRing{4, box};
    gpc_polygon strip{0, nullptr, nullptr}, piece{0, nullptr, nullptr};
    gpc_add_contour(&strip, &boxRing, 0);
    gpc_polygon_clip(GPC_INTERSECTION, &shape, &strip, &piece);
    gpc_free_polygon(&strip);
    if (piece.count > 0) {
      StartNesting(vds);
      for (int c = 0; c < piece.count; ++c) NestPolygon(vds, piece.contours[c].vertices, piece.contours[c].count);
      EndNesting(vds);
    }
    gpc_free_polygon(&piece);
  }
  gpc_free_polygon(&shape);
}
