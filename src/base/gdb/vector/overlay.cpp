// The overlay run in a scratch memory file: both layers' rings intersected through the analysis hooks, the arcs
// built into a topology, and each new area given the ids of the source areas under its interior point.
#include "base/gdb/vector/overlay.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

namespace {

// Zero at start, so until hooks are installed each wrapper below finds a null member and ends in
// NoAnalysis.
GDBVectorAnalysisHooks gHooks = {};

// The abort keeps the noreturn promise if IMPError comes back; without it a wrapper would go on to
// call through a null pointer.
[[noreturn]] void NoAnalysis(const char* operation) {
  IMPError(338, IMP_ERROR,
           NLSLookup("@NoVectorAnalysis_FUN_:%s needs the vector analysis library, which is not available.\n"),
           operation);
  std::abort();
}

// Any layer of a topology leads to the arc layer of its set. A plain layer, or one whose set
// cannot be looked up, is answered itself, so the result is null only for a null argument.
GDBLayer_t* ArcsOf(GDBLayer_t* layer) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (GDBIsTopoLayer(layer) != GDB_TOPO_NONE && GDBGetTopoLayers(layer, &arcs, &nodes, &areas) && arcs) return arcs;
  return layer;
}

// The same lookup for the areas, so that the ids later written to the output fields are area ids
// even when the caller passed another layer of the topology.
GDBLayer_t* AreasOf(GDBLayer_t* layer) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (GDBIsTopoLayer(layer) != GDB_TOPO_NONE && GDBGetTopoLayers(layer, &arcs, &nodes, &areas) && areas) return areas;
  return layer;
}

// Every ring of every shape of the layer becomes an arc of its own.
void AppendRingsAsArcs(GDBLayer_t* from, GDBLayer_t* arcs) {
  int last = -1;
  for (int id = GDBGetFirst(from); id != -1; id = GDBGetNext(from, id)) {
    const GDBShape* shape = GDBGetShapeRef(from, id);
    if (!shape) continue;
    const int rings = GDBGetRingCount(from, shape, nullptr);
    for (int r = 0; r < rings; ++r) {
      int first = 0, end = -1;
      // Both ends are inclusive: first 4 and end 8 make an arc of 5 vertices. An unreadable or
      // empty ring is passed over and the rest still go in.
      if (!GDBGetRingInfo(from, shape, r, &first, &end, nullptr) || end < first) continue;
      GDBShape* arc = GDBShapeAlloc(arcs);
      arc->pasVertices = GDBVertexCopy(shape->pasVertices + first, end - first + 1);
      arc->nVertices = end - first + 1;
      last = GDBCreateShape(arcs, last);
      if (last != -1) GDBSetShape(arcs, last, arc);
      GDBShapeFree(arcs, arc);
      // The reference is asked for again after the writes to the arc layer instead of being relied
      // on across them. If it no longer comes, the shape's remaining rings are left out.
      shape = GDBGetShapeRef(from, id);
      if (!shape) break;
    }
  }
}

// The id of the source area under the point, or -1.
int CoveringArea(GDBLayer_t* source, const GDBVertex& point) {
  int count = 0;
  std::unique_ptr<int, HeapFree> ids;
  double distance = -1.0;
  // The two kinds of source are queried differently. For topology areas the first id found is
  // taken as it stands; for a plain layer it counts only at a distance of exactly 0, and the
  // starting value of -1 makes an unset distance count as not covering.
  const bool topological = GDBIsTopoLayer(source) == GDB_TOPO_AREAS;
  if (topological)
    ids.reset(GDBQueryLayer(source, &count, nullptr, 0, 3, &point));
  else
    ids.reset(GDBQueryLayer(source, &count, nullptr, 0, 2, &point, &distance));
  if (!ids || count < 1) return -1;
  return topological || distance == 0.0 ? ids.get()[0] : -1;
}

}  // namespace

void GDBSetVectorAnalysisHooks(const GDBVectorAnalysisHooks* hooks) {
  gHooks = hooks ? *hooks : GDBVectorAnalysisHooks{};
}

void GDBIntersect(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data) {
  if (!gHooks.Intersect) NoAnalysis("GDBIntersect");
  gHooks.Intersect(layers, count, progress, data);
}

void GDBRemoveExactDuplicates(GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data) {
  if (!gHooks.RemoveExactDuplicates) NoAnalysis("GDBRemoveExactDuplicates");
  gHooks.RemoveExactDuplicates(layer, option, progress, data);
}

// Intersecting and removing duplicates change shapes, so both run on scratch copies. The sources
// themselves are used again for the point queries, which is why the fields hold their ids and not
// those of the copies.
int GDBVectorOverlay(GDBLayer_t* a, GDBLayer_t* b, GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas,
                     IMPProgressFunc progress, void* data) {
  if (!a || !b || !arcs || !nodes || !areas) return 0;
  // The scratch data set is closed however the overlay ends.
  GDBCloseOnFailure scratch;
  scratch.fp = GDBCreate(GDB_FORMAT_MEMORY, "Memory Layer", GDBChanXSize(a->fp), GDBChanYSize(a->fp), 0, 1, "");
  if (!scratch.fp) return 0;
  GDBLayer_t* temp[2] = {GDBCreateLayer(scratch.fp, "TempArc1", "Temp layer for processing", nullptr),
                         GDBCreateLayer(scratch.fp, "TempArc2", "Temp layer for processing", nullptr)};
  if (!temp[0] || !temp[1]) return 0;
  GDBVectorCopy(a->fp, a->nSegment, scratch.fp, temp[0]->nSegment, nullptr, nullptr, nullptr);
  GDBVectorCopy(b->fp, b->nSegment, scratch.fp, temp[1]->nSegment, nullptr, nullptr, nullptr);

  // The crossings must go in first: duplicates are compared vertex by vertex, and inserted
  // vertices change which shapes are equal. Each layer is cleaned alone, so a shape found in both
  // stays in both.
  GDBIntersect(temp, 2, progress, data);
  for (GDBLayer_t* t : temp) GDBRemoveExactDuplicates(t, 1, progress, data);

  GDBVectorCopy(scratch.fp, temp[0]->nSegment, arcs->fp, arcs->nSegment, nullptr, nullptr, nullptr);
  AppendRingsAsArcs(ArcsOf(temp[1]), arcs);
  // The areas must be built before fields can be added to them and filled. On failure the arcs
  // written above stay in the output layer.
  if (!GDBPolig(arcs, nodes, areas, progress, data)) return 0;

  GDBLayer_t* sources[2] = {AreasOf(a), AreasOf(b)};
  int fields[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    // Gives the source a search tree before it is queried once per new area. A tree already there
    // is kept, and a new one stays with the source afterwards.
    GDBEnquadLayer(sources[i]);
    // A second source named Soil gives Layer2_Soil; a null name gives Layer2_.
    const std::string name = "Layer" + std::to_string(i + 1) + "_" + (sources[i]->pszName ? sources[i]->pszName : "");
    // The default is -1, the same value CoveringArea gives for no cover, so an area skipped below
    // does not read as covered by id 0.
    GDBField none{};
    none.i = -1;
    fields[i] = GDBAddField(areas, name.c_str(), GDB_FIELD_INTEGER, &none);
    if (fields[i] >= 0 && sources[i]->pszDescription && *sources[i]->pszDescription)
      GDBSetFieldDesc(areas, fields[i], sources[i]->pszDescription);
  }
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int error = 0;
    std::unique_ptr<GDBVertex, HeapFree> point(GDBGetInteriorPoint(areas, id, 0, 1, &error));
    GDBShape* shape = GDBGetShape(areas, id);
    if (!shape) continue;
    // An area inside shape 7 of the first source and outside the second gets 7 and -1. Without an
    // interior point the defaults stay. The change is made in the fetched shape and reaches the
    // layer through GDBSetShape.
    for (int i = 0; i < 2; ++i)
      if (fields[i] >= 0 && point) shape->pasRecord[fields[i]].i = CoveringArea(sources[i], *point);
    GDBSetShape(areas, id, shape);
    GDBShapeFree(areas, shape);
  }
  return 1;
}
