// The copies: each vector segment as "Layer-<n>" with its extents, fields, projection and shapes, a copy to a file
// refused when that file is the source, and a memory layer's edit list replayed, write or delete, onto another layer.
#include "base/gdbfrmts/vectorops/vectorcopyops.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/memcommon/memlayers.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Copies go through the generic layer calls: a new data set is created, then the vector segments
// of the source are made anew in it, structure first and shapes after. An error during that walk
// is trapped, so the caller still gets the data set with what was copied by then. Edits go from
// the ids listed for a memory layer onto a layer that already exists.
bool HasVectorSegment(FILE* fp) { return fp && fpValidate(fp) && GDBSegNext(fp, GDB_SEG_VECTOR, 0) > 0; }

// Every vector segment of the source as "Layer-<n>" of the new data set.
void CopyAllLayers(FILE* fp, FILE* out) {
  for (int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0); segment > 0;
       segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment)) {
    GDBLayer_t* source = GDBGetLayer(fp, segment);
    if (!source) continue;
    const std::string description = MemSegmentDescription(fp, segment);
    // The number is the source's segment number, not a running count: segments 1 and 3 become
    // Layer-1 and Layer-3.
    GDBLayer_t* copy = GDBCreateLayer(out, MkName("Layer-%d", segment), description.c_str(), "");
    if (!copy) continue;
    GDBVertex lo = {}, hi = {};
    GDBGetExtents(source, &lo, &hi);
    lo.z = hi.z = 0;
    // Corners that are all zero are taken as no extents at all and are not passed on.
    if (lo.x != 0 || lo.y != 0 || hi.x != 0 || hi.y != 0) _GDBSetExtents(copy, &lo, &hi);
    // Fields have to exist in the copy before shapes carrying their values are stored.
    GDBCopyLayerStructure(source, copy);
    MemCopyProjection(source, copy, false);
    for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
      GDBShape* shape = GDBGetShapeRef(source, id);
      // The layer may grant another id than the one asked for, so the shape is stored under the
      // granted one; -1 skips it.
      const int granted = shape ? GDBCreateShape(copy, id) : -1;
      if (granted != -1) GDBSetShape(copy, granted, shape);
    }
  }
}

// The name is that of the open data set itself (or one of its files).
bool NamesSource(FILE* fp, const char* name) {
  const char* own = fp2filename(fp);
  if (!own || !name) return false;
  struct stat a, b;
  // Device and inode also match when the same file is reached by another path or a link. A name
  // that does not exist yet fails stat and so differs.
  return std::string(own) == name ||
         (stat(own, &a) == 0 && stat(name, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}

FILE* CopyInto(FILE* fp, FILE* out) {
  if (!out) return nullptr;
  if (!IMPTrap([&] { CopyAllLayers(fp, out); })) Debug("Vector copy into %s ended early\n", fp2filename(out));
  return out;
}

}  // namespace

FILE* VectorCopyToMemory(FILE* fp) {
  if (!HasVectorSegment(fp)) return nullptr;
  MRYRegister();
  return CopyInto(fp, GDBCreate(GDB_FORMAT_MEMORY, "NewName", 512, 512, 0, 1, ""));
}

FILE* VectorCopyToFile(FILE* fp, const char* name, int format, const char* options) {
  if (!HasVectorSegment(fp) || !name) return nullptr;
  // Deleting the file first would destroy the very data being copied.
  if (NamesSource(fp, name)) {
    Debug("VectorCopyToFile: %s is the data set copied\n", name);
    return nullptr;
  }
  // The old file is gone even when the creation that follows returns null.
  if (DKCheck(name)) DKDelete(name);
  return CopyInto(fp, GDBCreate(format, name, 512, 512, 0, 1, options ? options : ""));
}

int VectorSegmentExists(FILE* fp, int layerType, int segment) {
  if (!fp || !fpValidate(fp)) return 0;
  for (int s = GDBSegNext(fp, layerType, 0); s > 0; s = GDBSegNext(fp, layerType, s))
    if (s == segment) return 1;
  return 0;
}

int VectorCopyLayer(FILE* fp, int segment, FILE* target) {
  GDBLayer_t* source = fp && fpValidate(fp) ? GDBGetLayer(fp, segment) : nullptr;
  if (!source || !target) return -1;
  const std::string description = MemSegmentDescription(fp, segment);
  GDBLayer_t* copy = GDBCreateLayer(target, source->pszName ? source->pszName : "", description.c_str(), "");
  if (!copy) return -1;
  MemCopyLayerContents(source, copy);
  return copy->nSegment;
}

void VectorApplyEdits(FILE* memory, int segment, FILE* target, int targetSegment) {
  if (!memory || !fpValidate(memory) || fp2type(memory) != GDB_FORMAT_MEMORY || !target) return;
  GDBLayer_t* source = GDBGetLayer(memory, segment);
  GDBLayer_t* out = GDBGetLayer(target, targetSegment);
  // Shapes are handed over with their attributes as they stand, so the field counts must agree.
  if (!source || !out || GDBGetNumFields(source) != GDBGetNumFields(out)) return;
  IMPTrap([&] {
    GDBSetUpdateMode(out, 1);
    MemCopyProjection(source, out, true);
    int count = 0;
    // Frees the edit list on the way out, also when an error unwinds.
    struct Ids {
      int* ids;
      ~Ids() { std::free(ids); }
    } edits{MRYGetEditList(source, &count)};
    for (int i = 0; i < count; ++i) {
      const int id = edits.ids[i];
      GDBShape* shape = GDBGetShapeRef(source, id);
      // An id still present in the memory layer is written, one that is gone there is deleted. For
      // edits 4, 7 and 9, with 4 in both layers, 7 only in memory and 9 only in the target, 4 is
      // overwritten, 7 created and 9 deleted.
      if (shape) {
        const int written = GDBGetShapeRef(out, id) ? id : GDBCreateShape(out, id);
        if (written == -1) continue;
        if (shape->nVertices > 0)
          GDBFindExtents2(shape->pasVertices, shape->nVertices, &out->sExtentMin, &out->sExtentMax);
        GDBSetShape(out, written, shape);
      } else if (GDBGetShapeRef(out, id)) {
        GDBDeleteShape(out, id);
      }
    }
    GDBVertex lo = {}, hi = {};
    // Extents of the source, when it has them, replace those widened in the loop.
    if (GDBGetExtents(source, &lo, &hi)) _GDBSetExtents(out, &lo, &hi);
  });
}
