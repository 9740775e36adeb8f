// The transfer loop: a memory layer made when no destination is given, the structure copied or remapped, each
// shape reprojected if asked and created under the ids given, which are rewritten to the new ones.
#include "base/gdb/vector/vectortransfer.h"

#include <cstdlib>
#include <memory>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

// Copies chosen shapes between layers, optionally reprojecting vertices and remapping records on
// the way. The destination is settled first, then the projections are compared, fields added and
// the field mapping built, and only then does the shape loop run. The caller's id array is both
// input and output. A null source returns the destination untouched.
GDBLayer_t* GDBVectorTransfer(GDBLayer_t* source, int* ids, int count, GDBLayer_t* destination, int flags) {
  if (!source) return destination;
  if (!destination) {
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "", 512, 512, 0, 1, "");
    if (!fp) return nullptr;
    HeapText description(HSPrintf("Tranfered from: %s", source->pszName ? source->pszName : ""));
    destination = GDBCreateLayer(fp, "Vector", description.get(), "");
    if (!destination) return nullptr;
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    GDBGetProjectionInfo(source, &projection);
    GDBStoreProjectionInfo(destination, &projection);
  }
  ProjInfo_t from, to;
  InitProjInfo(&from, 0);
  InitProjInfo(&to, 0);
  GDBGetProjectionInfo(source, &from);
  GDBGetProjectionInfo(destination, &to);
  // A layer made above was given the source's projection, so this matters mainly for a destination
  // passed in.
  bool reproject = (flags & GDB_TRANSFER_REPROJECT) && !ProjCompatible(&from, &to);
  if (flags & GDB_TRANSFER_COPY_STRUCTURE) GDBCopyLayerStructure(source, destination);
  bool remap = (flags & (GDB_TRANSFER_COPY_STRUCTURE | GDB_TRANSFER_REMAP)) != 0;
  // Built after the structure copy so that it covers the fields just added. Null means that
  // records keep the source's layout.
  std::unique_ptr<int, HeapFree> mapping(remap ? GDBGetLayerStructureMapping(source, destination) : nullptr);
  // Without ids the call still counts: the layer may have been made and its structure copied.
  if (count < 1 || !ids) return destination;
  for (int i = 0; i < count; ++i) {
    GDBShape* shape = GDBGetShape(source, ids[i]);
    if (!shape) continue;
    // After remapping the record has the destination's layout.
    GDBOwnedShape owned(mapping ? destination : source, shape);
    if (mapping) GDBRemapRecord(source, destination, mapping.get(), shape);
    if (reproject)
      for (int v = 0; v < shape->nVertices; ++v) {
        GDBVertex& p = shape->pasVertices[v];
        GCTPTransform(&from, p.x, p.y, &to, &p.x, &p.y);
      }
    int id = GDBCreateShape(destination, ids[i]);
    // Stored before the test, so -1 tells the caller that this shape was not created.
    ids[i] = id;
    if (id != -1) GDBSetShape(destination, id, shape);
  }
  return destination;
}
