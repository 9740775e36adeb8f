// Vector overlay: two polygon layers intersected into a new topology whose
// areas carry the ids of the source areas that cover them.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/low/progress.h"

struct GDBLayer_t;

// The intersection and cleaning of layers belong to the vector analysis
// library, which installs them from its start-up; nobody fills them until
// that layer is built.
struct GDBVectorAnalysisHooks {
  // Inserts the crossings of the layers' shapes into the shapes.
  void (*Intersect)(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data);
  // Removes shapes that repeat another of the layer vertex by vertex.
  void (*RemoveExactDuplicates)(GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data);
};
// Install (a copy of) the hooks; null removes them.
ZYQ_API void GDBSetVectorAnalysisHooks(const GDBVectorAnalysisHooks* hooks);

// Through the hooks; without them error 338 names the operation.
ZYQ_API void GDBIntersect(GDBLayer_t** layers, int count, IMPProgressFunc progress, void* data);
ZYQ_API void GDBRemoveExactDuplicates(GDBLayer_t* layer, int option, IMPProgressFunc progress, void* data);

// Intersects layers A and B (plain or topological polygon layers) into the
// output arc, node and area layers, which belong to a file open for
// writing, and adds to the areas one field "Layer<i>_<name>" per source
// holding the id of the source area that covers each (-1: none). 1 done;
// 0 when the scratch data set cannot be made or the polygons cannot be
// built. Errors of the operations it calls unwind to the caller's trap;
// the scratch data set is closed on every way out.
ZYQ_API int GDBVectorOverlay(GDBLayer_t* a, GDBLayer_t* b, GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas,
                             IMPProgressFunc progress, void* data);
