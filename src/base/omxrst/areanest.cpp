#include "base/omxrst/areanest.h"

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
