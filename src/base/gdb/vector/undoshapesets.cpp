// Growing a set entry by entry with snapshots, undoing it, deriving the set that redoes it, copying and joining
// sets, and starting and stopping the recording on a layer (its whole topology for a topological layer).
#include "base/gdb/vector/undoshapesets.h"

#include <cstdlib>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/debug.h"

namespace {

// Keeps an undo set as parallel arrays that grow together, one entry for each recorded change,
// with the shape's earlier state as a snapshot the set owns. GDBUndoShapeSetAdd fills the set
// around an edit, GDBProcessUndoInfo plays it back, and GDBGetRedoInfo builds the opposite set
// from the present shapes before that happens. Starting and stopping the recording attach a set to
// a layer, or to the layers of its topology, and free it again.
template <class T>
void Grow(T** array, int capacity) {
  *array = static_cast<T*>(std::realloc(*array, sizeof(T) * static_cast<size_t>(capacity)));
}

// Takes over the snapshot, which GDBUndoShapeSetFree later frees. The capacity runs 8, 16, 32 and
// so on, and is raised only after all four arrays have grown, so one number holds for them all.
void Append(GDBUndoShapeSet* set, int kind, GDBLayer_t* layer, int id, GDBShape* snapshot) {
  if (set->nCount == set->nCapacity) {
    int capacity = set->nCapacity < 8 ? 8 : set->nCapacity * 2;
    Grow(&set->panKinds, capacity);
    Grow(&set->papLayers, capacity);
    Grow(&set->panIds, capacity);
    Grow(&set->papSnapshots, capacity);
    set->nCapacity = capacity;
  }
  int i = set->nCount++;
  set->panKinds[i] = kind;
  set->papLayers[i] = layer;
  set->panIds[i] = id;
  set->papSnapshots[i] = snapshot;
}

// The layers that record together with this one: its whole topology for
// a topological arc, area or node layer, else the layer alone.
int RecordingLayers(GDBLayer_t* layer, GDBLayer_t* out[3]) {
  // A topology fills all three places, some possibly with null, which is why the callers test each
  // layer. Otherwise only the first place is written.
  int kind = GDBIsTopoLayer(layer);
  if (kind == GDB_TOPO_ARCS || kind == GDB_TOPO_AREAS || kind == GDB_TOPO_NODES) {
    GDBGetTopoLayers(layer, &out[0], &out[1], &out[2]);
    return 3;
  }
  out[0] = layer;
  return 1;
}

}  // namespace

GDBUndoShapeSet* GDBUndoShapeSetAlloc() {
  // Zeroed memory is a valid empty set: realloc treats the null arrays as new ones when the first
  // entry arrives.
  return static_cast<GDBUndoShapeSet*>(std::calloc(1, sizeof(GDBUndoShapeSet)));
}

void GDBUndoShapeSetFree(GDBUndoShapeSet* set) {
  if (!set) return;
  // Each snapshot is freed with the layer it came from, so the set should go while its layers
  // still exist.
  for (int i = 0; i < set->nCount; ++i) GDBShapeFree(set->papLayers[i], set->papSnapshots[i]);
  std::free(set->panKinds);
  std::free(set->papLayers);
  std::free(set->panIds);
  std::free(set->papSnapshots);
  std::free(set);
}

int GDBUndoShapeSetAdd(GDBUndoShapeSet* set, int kind, GDBLayer_t* layer, int id) {
  if (!set || !layer || id == -1) return 0;
  for (int i = 0; i < set->nCount; ++i) {
    if (set->papLayers[i] != layer || set->panIds[i] != id) continue;
    int was = set->panKinds[i];
    if (was == kind || (was == GDB_UNDO_CREATED && kind == GDB_UNDO_MODIFIED)) return 0;
    if (was == GDB_UNDO_MODIFIED && kind == GDB_UNDO_DELETED) {
      // Only the kind changes. A shape modified twice and then deleted is one deleted entry whose
      // snapshot dates from before the first change, so the undo brings back that state.
      set->panKinds[i] = GDB_UNDO_DELETED;
      return 0;
    }
  }
  // The shape is read as it is now, so for a change or a deletion this must run before the edit.
  // The answer is 1 only when an entry was added, not when it was merged.
  GDBShape* snapshot = kind == GDB_UNDO_CREATED ? nullptr : GDBGetShape(layer, id);
  Append(set, kind, layer, id, snapshot);
  return 1;
}

void GDBUndoShapeSetDebug(const GDBUndoShapeSet* set) {
  if (!set || set->nCount == 0) return;
  // Indexed by kind, so the words must follow the values of the GDB_UNDO_ constants.
  static const char* const kWords[] = {"Created ", "Deleted ", "Modified "};
  for (int i = 0; i < set->nCount; ++i) {
    int kind = set->panKinds[i];
    const GDBLayer_t* layer = set->papLayers[i];
    Debug("%sshape %d on layer %s\n", kind >= 0 && kind <= 2 ? kWords[kind] : "", set->panIds[i],
          layer && layer->pszDescription ? layer->pszDescription : "");
  }
  Debug("\n");
}

void GDBProcessUndoInfo(const GDBUndoShapeSet* set) {
  if (!set) return;
  for (int i = 0; i < set->nCount; ++i) {
    GDBLayer_t* layer = set->papLayers[i];
    int id = set->panIds[i];
    switch (set->panKinds[i]) {
      case GDB_UNDO_CREATED:
        GDBDeleteShape(layer, id);
        break;
      case GDB_UNDO_DELETED:
        GDBUnDeleteShape(layer, id, set->papSnapshots[i]);
        break;
      case GDB_UNDO_MODIFIED:
        GDBSetShape(layer, id, set->papSnapshots[i]);
        break;
      default:
        break;
    }
  }
}

GDBUndoShapeSet* GDBGetRedoInfo(const GDBUndoShapeSet* set) {
  if (!set) return nullptr;
  GDBUndoShapeSet* redo = GDBUndoShapeSetAlloc();
  for (int i = 0; i < set->nCount; ++i) {
    GDBLayer_t* layer = set->papLayers[i];
    int id = set->panIds[i];
    int kind = set->panKinds[i];
    // Each entry turns into its opposite. If shape 7 was created, the redo entry is a deletion
    // holding its present form; the undo deletes the shape, and processing the redo set brings it
    // back. Append is used directly, so entries are not merged and keep their order.
    if (kind == GDB_UNDO_CREATED)
      Append(redo, GDB_UNDO_DELETED, layer, id, GDBGetShape(layer, id));
    else if (kind == GDB_UNDO_DELETED)
      Append(redo, GDB_UNDO_CREATED, layer, id, nullptr);
    else
      Append(redo, kind, layer, id, GDBGetShape(layer, id));
  }
  return redo;
}

GDBUndoShapeSet* GDBUndoShapeSetCopy(const GDBUndoShapeSet* set) {
  return GDBUndoShapeSetCat(GDBUndoShapeSetAlloc(), set);
}

GDBUndoShapeSet* GDBUndoShapeSetCat(GDBUndoShapeSet* destination, const GDBUndoShapeSet* source) {
  if (!destination || !source) return destination;
  // Counted first: the source may be the destination itself.
  int n = source->nCount;
  // The arrays are read through source in each round, since Append may move them when both sets
  // are the same. The snapshots are copied because each set frees its own.
  for (int i = 0; i < n; ++i)
    Append(destination, source->panKinds[i], source->papLayers[i], source->panIds[i],
           GDBShapeCopy(source->papLayers[i], source->papSnapshots[i]));
  return destination;
}

void GDBStartRecordingUndoInfo(GDBLayer_t* layer) {
  if (!layer) return;
  GDBLayer_t* layers[3] = {nullptr, nullptr, nullptr};
  int n = RecordingLayers(layer, layers);
  for (int i = 0; i < n; ++i)
    if (layers[i] && !layers[i]->psUndoShapeSet) layers[i]->psUndoShapeSet = GDBUndoShapeSetAlloc();
}

void GDBStopRecordingUndoInfo(GDBLayer_t* layer) {
  if (!layer) return;
  GDBLayer_t* layers[3] = {nullptr, nullptr, nullptr};
  int n = RecordingLayers(layer, layers);
  for (int i = 0; i < n; ++i) {
    if (!layers[i]) continue;
    GDBUndoShapeSetFree(layers[i]->psUndoShapeSet);
    // Cleared so that later edits do not record into freed memory. Whoever still needs the entries
    // must copy the set before stopping.
    layers[i]->psUndoShapeSet = nullptr;
  }
}
