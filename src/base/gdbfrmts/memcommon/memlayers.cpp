// The shared layer array's lookups, segment walk, descriptions, sync and removal, metadata kept as a copy, and the
// copying of a layer's projection, styles, fields and shapes into another layer or into a new data set.
#include "base/gdbfrmts/memcommon/memlayers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

// Manages vector layers held as an array of pointers and copies a layer into another data set.
// Lookup by segment number is a linear search that the walk and the removal build on, and it
// leaves the index alone when nothing matches. MemCreateLayerCopy makes the new data set and
// layer, carries over the metadata, and leaves the rest to MemCopyLayerContents.
GDBLayer_t* MemFindLayer(const MemLayerArray& layers, int segment, size_t* index) {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->nSegment == segment) {
      if (index) *index = i;
      return layers[i];
    }
  return nullptr;
}

// Walks in array order, not by number: with segments 5 and 9, the calls give 5 for 0, 9 for 5 and
// -1 for 9.
int MemSegNext(const MemLayerArray& layers, int layerType, int previous) {
  if (layerType != GDB_SEG_VECTOR || layers.empty()) return -1;
  if (previous == 0) return layers[0]->nSegment;
  size_t i = 0;
  if (!MemFindLayer(layers, previous, &i) || i + 1 >= layers.size()) return -1;
  return layers[i + 1]->nSegment;
}

int MemSegDescIO(GDBLayer_t* layer, int mode, char* text) {
  if (!layer || !text) return 0;
  if (mode == 1) {
    // The old text is freed before the new one is copied, so the caller must not pass the layer's
    // own description.
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text);
  } else {
    std::strcpy(text, layer->pszDescription ? layer->pszDescription : "");
  }
  return 0;
}

// Writes nothing: it only clears the modified flags and returns the number of layers.
int MemSync(const MemLayerArray& layers) {
  for (GDBLayer_t* layer : layers) layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  return static_cast<int>(layers.size());
}

// Fills the gap with the last layer, so the order changes: taking 1 from 1, 2, 3 leaves 3, 2. The
// layer is not freed but handed to the caller.
GDBLayer_t* MemTakeLayer(MemLayerArray& layers, int segment) {
  size_t i = 0;
  GDBLayer_t* layer = MemFindLayer(layers, segment, &i);
  if (!layer) return nullptr;
  layers[i] = layers.back();
  layers.pop_back();
  return layer;
}

StringList MemMetaDataIO(StringList* list, int mode, StringList entries) {
  if (!list) return nullptr;
  if (mode == 0) return *list ? DuplicateStringList(*list) : nullptr;
  // Copied before the old list is destroyed, so passing the stored list itself works.
  StringList copy = entries ? DuplicateStringList(entries) : nullptr;
  DestroyStringList(*list);
  *list = copy;
  return nullptr;
}

std::string MemSegmentDescription(FILE* fp, int segment) {
  // Starts as zeros, so a read that fills in nothing gives an empty description.
  char description[GDB_DESCRIPTION_SIZE] = {};
  IMPTrapHere([&] { GDBSegDescIO(fp, 0, GDB_SEG_VECTOR, segment, description); });
  description[GDB_DESCRIPTION_SIZE - 1] = 0;
  return description;
}

void MemCopyProjection(GDBLayer_t* source, GDBLayer_t* copy, bool withStyles) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(source, &projection);
  GDBStoreProjectionInfo(copy, &projection);
  if (!withStyles) return;
  if (ARTStyleList_t* table = GDBGetRepTableCopy(source)) {
    GDBSetRepTableCopy(copy, table);
    GDBDestroyStyleList(table);
  }
}

void MemCopyLayerContents(GDBLayer_t* source, GDBLayer_t* copy) {
  GDBCopyLayerStructure(source, copy);
  MemCopyProjection(source, copy, true);
  // Inverted limits, so that the first vertex replaces both ends.
  const GDBVertex unsetMin = {1e35, 1e35, 1e35}, unsetMax = {-1e35, -1e35, -1e35};
  copy->sExtentMin = unsetMin;
  copy->sExtentMax = unsetMax;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    GDBShape* shape = GDBGetShapeRef(source, id);
    if (!shape) continue;
    // The copy may grant a different id from the one asked for, so the shape is stored under the
    // granted one.
    const int granted = GDBCreateShape(copy, id);
    if (granted == -1) continue;
    if (shape->nVertices > 0)
      GDBFindExtents2(shape->pasVertices, shape->nVertices, &copy->sExtentMin, &copy->sExtentMax);
    GDBSetShape(copy, granted, shape);
  }
  // Limits still at their start values mean no vertex was seen, and the extents become zero
  // instead of staying inverted.
  if (copy->sExtentMin.x == unsetMin.x && copy->sExtentMin.y == unsetMin.y && copy->sExtentMax.x == unsetMax.x &&
      copy->sExtentMax.y == unsetMax.y) {
    copy->sExtentMin = GDBVertex{0, 0, 0};
    copy->sExtentMax = GDBVertex{0, 0, 0};
  }
}

// The caller receives the new data set open and must close it. If the layer can't be created, the
// data set is closed here and null is returned.
FILE* MemCreateLayerCopy(GDBLayer_t* source, int format, const char* options) {
  if (!source) return nullptr;
  FILE* fp = GDBCreate(format, "NewName", 512, 512, 0, 1, options ? options : "");
  if (!fp) return nullptr;
  const std::string description = MemSegmentDescription(source->fp, source->nSegment);
  GDBLayer_t* copy = GDBCreateLayer(fp, source->pszName ? source->pszName : "", description.c_str(), "");
  if (!copy) {
    GDBClose(fp);
    return nullptr;
  }
  HeapList metadata(GDBMetaDataIO(source->fp, 0, GDB_SEG_VECTOR, source->nSegment, nullptr));
  if (metadata) {
    GDBMetaDataMoveREF(metadata.get(), source->fp, fp);
    GDBMetaDataIO(fp, 1, GDB_SEG_VECTOR, copy->nSegment, metadata.get());
  }
  MemCopyLayerContents(source, copy);
  return fp;
}
