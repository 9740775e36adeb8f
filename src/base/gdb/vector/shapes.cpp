// The shape calls over the driver and the caches: walking ids, creating, deleting and undeleting, vertices, counts,
// layer and file extents, the area of interest, fat shapes, the file description and the callable open and close.
#include "base/gdb/vector/shapes.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace {

// Carries out the shape calls of a layer on top of its driver and caches. New ids come from the
// driver at once, while contents and deletions wait in the modify cache where the layer allows it;
// a null entry there means deleted, and walking, reading and counting all respect it. Changes mark
// the extents stale, and GDBCalcExtents later walks the shapes again and stores the result in the
// layer and the file. File extents build on the layer extents, and fat shapes carry a shape
// together with its field definitions so that it can move between layers. The area of interest and
// the registration hook are shared by the whole process.
const void* Key(int id) { return reinterpret_cast<const void*>(static_cast<intptr_t>(id)); }

// A layer without an open file counts as read-only too.
bool IsReadOnly(const GDBLayer_t* layer) { return !layer->fp || !fpTestFlag(layer->fp, FPF_WRITE); }

// Stores a shape (or a deletion marker, null) as the id's pending entry,
// freeing the pending shape it replaces.
void SetPending(GDBLayer_t* layer, int id, GDBShape* shape) {
  if (CCHPair* pending = CCHFindEntry(layer->psModifyCache, Key(id))) {
    GDBShapeFree(layer, static_cast<GDBShape*>(pending->value));
    pending->value = shape;
    return;
  }
  CCHUpdate(layer->psModifyCache, Key(id), shape);
}

// The value 1e35 and its negative mark extents that were never worked out; one such coordinate is
// enough to distrust them all.
bool IsInitialExtents(const GDBLayer_t* layer) {
  return layer->sExtentMin.x == 1e35 || layer->sExtentMin.y == 1e35 || layer->sExtentMax.x == -1e35 ||
         layer->sExtentMax.y == -1e35;
}

// An absolute tolerance, the same for large and small coordinates: 5 and 5.0000000001 are near, 5
// and 5.00000001 are not.
bool Near(double a, double b) {
  double d = a - b;
  return d > -1e-9 && d < 1e-9;
}

// ---- current area of interest ----
GDBVertex gAreaMin = {0, 0, 0};
// The corners change only in x and y, so their z stays 0.
GDBVertex gAreaMax = {0, 0, 0};
int gAreaFixed = 0;

// ---- fat shapes ----

GDBDefn* CopyDefinitions(const GDBDefn* from, int count) {
  if (count < 1 || !from) return nullptr;
  GDBDefn* copy = static_cast<GDBDefn*>(std::calloc(count, sizeof(GDBDefn)));
  auto dup = [](const char* t) { return t ? strdup(t) : nullptr; };
  for (int i = 0; i < count; ++i) {
    copy[i].pszName = dup(from[i].pszName);
    copy[i].pszDescription = dup(from[i].pszDescription);
    copy[i].nType = from[i].nType;
    copy[i].uDefault = GDBFieldCopy(from[i].nType, &from[i].uDefault);
    copy[i].pszFormat = dup(from[i].pszFormat);
  }
  return copy;
}

// One value of a source record in the destination field's type.
GDBField ConvertValue(int fromType, const GDBField& from, int toType, const GDBField& toDefault) {
  if (fromType == toType) return GDBFieldCopy(toType, &from);
  GDBField value = {};
  value.d = 0.0;
  if (GDBIsNumericType(fromType) && GDBIsNumericType(toType)) {
    GDBStoreNumber(toType, &value, GDBFieldNumber(fromType, from));
    return value;
  }
  return GDBFieldCopy(toType, &toDefault);
}

// The definitions say how to free each value, so they must still exist when this runs.
void FreeFatRecord(GDBField* record, const GDBDefn* defns, int count) {
  if (!record) return;
  for (int i = 0; i < count; ++i) GDBFieldFree(defns[i].nType, &record[i]);
  std::free(record);
}

}  // namespace

void GDBQuadTreeSet(GDBLayer_t* layer, int id, const GDBShape* shape) {
  if (!layer->psQuadTree) return;
  // A shape without vertices is entered with the extents of the whole layer, having no place of
  // its own to be found by.
  GDBVertex lo = layer->sExtentMin, hi = layer->sExtentMax;
  if (shape && shape->nVertices > 0) GDBFindExtents(shape->pasVertices, shape->nVertices, &lo, &hi);
  GDBQuadTreeUpdate(layer->psQuadTree, id, lo, hi);
}

// ---- walking ----

int GDBGetNext(GDBLayer_t* layer, int previous) {
  if (!layer || !layer->psInfo || !layer->psInfo->GetNextShapeId) return -1;
  auto next = layer->psInfo->GetNextShapeId;
  CCHCache* pending = layer->psModifyCache;
  // With nothing pending the driver's answer is final and no entry has to be looked up.
  if (!pending || pending->entryCount == 0) return next(layer, previous);
  for (int id = next(layer, previous); id != -1; id = next(layer, id)) {
    CCHPair* entry = CCHFindEntry(pending, Key(id));
    if (!entry || entry->value) return id;
  }
  return -1;
}

int GDBGetFirst(GDBLayer_t* layer) { return GDBGetNext(layer, -1); }

// ---- creating, deleting, restoring ----

int GDBCreateShape(GDBLayer_t* layer, int wanted) {
  if (!layer || !layer->psInfo || !layer->psInfo->CreateShape) return -1;
  int id = layer->psInfo->CreateShape(layer, wanted);
  if (id == -1) return -1;
  layer->nShapes++;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  ++layer->nWrites;
  GDBOwnedShape shape(layer, GDBShapeAlloc(layer));
  if (layer->psUndoJournal) GDB_EDIT_CALL(JournalAdd, layer, 1, id, nullptr);
  if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_CREATED, layer, id);
  // These layers take the empty shape through GDBSetShape right away; others keep it pending until
  // a flush.
  if (layer->bDirectWrite || layer->bOldStyle) {
    GDBSetShape(layer, id, shape.shape);
    return id;
  }
  GDBEnsureLayerCaches(layer);
  _GDBSetCoordFromAttrib(layer, shape.shape);
  GDBShape* stored = shape.release();
  SetPending(layer, id, stored);
  if (CCHFindEntry(layer->psModifyCache, Key(id)))
    GDB_OWNER_CALL(ShapeCreated, layer, id, stored);
  else
    GDBShapeFree(layer, stored);
  return id;
}

// Everything that needs the old shape, such as the type count, undo, groups and the owner, is
// served before the caches let go of it. Then the id gets a null marker, and the driver's delete
// follows either at once or at the flush.
int GDBDeleteShape(GDBLayer_t* layer, int id) {
  if (!layer || !layer->psInfo || !layer->psInfo->DeleteShape)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@CannotDeleteShapeForThisFormat:Cannot delete a shape for this format.\n"));
  layer->nShapes--;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  ++layer->nWrites;
  layer->bExtentsStale = 1;
  GDBUpdateShapeByType(layer, id, -1);
  if (layer->psUndoJournal) {
    GDBOwnedShape before(layer, GDBGetShape(layer, id));
    GDB_EDIT_CALL(JournalAdd, layer, 0, id, before.shape);
  }
  if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_DELETED, layer, id);
  if (layer->psGroupIndex) GDBDeleteFromGroup(layer, id);

  // A copy is taken because the cached originals are freed below, while the owner and the cache of
  // deleted shapes still need the contents.
  GDBOwnedShape copy(layer, GDBGetShape(layer, id));
  GDBQuadTreeDelete(layer->psQuadTree, id);
  GDB_OWNER_CALL(ShapeDeleted, layer, id, copy.shape);
  if (layer->nSelection > 0) GDBRemoveLayerSelection(layer, &id, 1);

  if (layer->psReadCache) GDBShapeFree(layer, static_cast<GDBShape*>(CCHDelete(layer->psReadCache, Key(id))));
  // The null marker hides the id from GDBGetNext and the readers until the driver has really
  // deleted the shape.
  if (layer->psModifyCache) SetPending(layer, id, nullptr);
  if (copy.shape && !layer->bDirectWrite) {
    if (!layer->psDeletedCache)
      layer->psDeletedCache = CCHCreateCache(layer->nModifyCacheSize > 0 ? layer->nModifyCacheSize : 1,
                                             layer->nModifyCacheFlags, GDBReadCacheFlushFunc, layer);
    GDBShape* kept = copy.release();
    GDBShapeFree(layer, static_cast<GDBShape*>(CCHUpdate(layer->psDeletedCache, Key(id), kept)));
    if (CCHFind(layer->psDeletedCache, Key(id)) != kept) GDBShapeFree(layer, kept);
  }
  // An unbounded modify cache leaves the driver's delete to the flush, so it can still be taken
  // back without touching the file.
  if (GDBLayerCanHoldTillCommit(layer)) return 1;
  int result = layer->psInfo->DeleteShape(layer, id);
  // The driver has deleted the shape now; a marker left pending would
  // delete it a second time when the cache writes it back.
  if (layer->psModifyCache) {
    CCHPair* pending = CCHFindEntry(layer->psModifyCache, Key(id));
    if (pending && !pending->value) CCHDelete(layer->psModifyCache, Key(id));
  }
  return result;
}

// Returns the id of the restored shape, which may differ from the one asked for, or -1 on failure
// or a read-only layer.
int GDBUnDeleteShape(GDBLayer_t* layer, int id, const GDBShape* replacement) {
  if (!layer || IsReadOnly(layer)) return -1;
  GDBOwnedShape cached(
      layer, layer->psDeletedCache ? static_cast<GDBShape*>(CCHDelete(layer->psDeletedCache, Key(id))) : nullptr);
  // GDBFlushCache empties the deleted shapes together with the modify cache, so a shape found here
  // on such a layer was not yet deleted by the driver. Putting a shape in place of the marker is
  // enough, and the driver is not asked for a new id.
  if (GDBLayerCanHoldTillCommit(layer) && cached.shape) {
    layer->nShapes++;
    layer->nFlags |= GDB_LAYER_MODIFIED;
    ++layer->nWrites;
    layer->bExtentsStale = 1;
    GDBUpdateShapeByType(layer, id, 1);
    if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_CREATED, layer, id);
    if (replacement) {
      // The kept shape is given up for the replacement, which is copied because the caller keeps
      // its own.
      GDBShapeFree(layer, cached.release());
      cached.shape = GDBShapeCopy(layer, replacement);
    }
    GDBShape* shape = cached.release();
    SetPending(layer, id, shape);
    GDBQuadTreeSet(layer, id, shape);
    GDB_OWNER_CALL(ShapeCreated, layer, id, shape);
    return id;
  }
  int created = GDBCreateShape(layer, id);
  if (created != -1) {
    // The id has to be created anew here. The replacement goes before the kept shape, and with
    // neither the new shape stays empty.
    const GDBShape* shape = replacement ? replacement : cached.shape;
    if (shape) GDBSetShape(layer, created, shape);
  }
  return created;
}

// ---- vertices ----

GDBVertex* GDBVertexCopy(const GDBVertex* vertices, int count) {
  // Nothing to copy still gives a block of one byte that can be freed, so callers must go by the
  // count and not by the pointer.
  if (count <= 0 || !vertices) return static_cast<GDBVertex*>(std::malloc(1));
  GDBVertex* copy = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * count));
  std::memcpy(copy, vertices, sizeof(GDBVertex) * count);
  return copy;
}

// Copies the vertices; a negative count is taken as 0. A pending shape is changed in place and its
// owner told; any other goes through GDBSetShape as a whole.
void GDBSetVertices(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices) {
  if (!layer) return;
  if (count < 0) count = 0;
  GDBVertex* copy = count > 0 ? GDBVertexCopy(vertices, count) : nullptr;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  ++layer->nWrites;
  layer->bExtentsStale = 1;
  CCHPair* pending = layer->psModifyCache ? CCHFindEntry(layer->psModifyCache, Key(id)) : nullptr;
  if (pending && pending->value) {
    GDBShape* shape = static_cast<GDBShape*>(pending->value);
    if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_MODIFIED, layer, id);
    // The former state is copied only if there is an owner to show it to.
    GDBOwnedShape before(layer, layer->poOwner ? GDBShapeCopy(layer, shape) : nullptr);
    std::free(shape->pasVertices);
    shape->pasVertices = copy;
    shape->nVertices = count;
    // The fields follow the new point first, then the geometry fields and the search tree are
    // worked out from the finished shape.
    _GDBSetAttribFromCoord(layer, shape);
    GDBSetGeometryFields(layer, shape);
    GDBQuadTreeSet(layer, id, shape);
    GDB_OWNER_CALL(ShapeModified, layer, id, before.shape, shape);
    return;
  }
  // Reaching this line with a pending entry means a deletion marker, which is treated like a
  // missing shape.
  GDBOwnedShape shape(layer, pending ? nullptr : GDBGetShape(layer, id));
  if (!shape.shape) {
    // The copy is freed before the error is raised, as control may not come back here.
    std::free(copy);
    IMPError(11, IMP_ERROR,
             NLSLookup("@AttemptWriteVerticeForShape_NUM_Layer_EXP_EXP_Failed:Attempt to write vertices for Shape %d "
                       "on\nLayer %s/%s failed.\nShape %d apparently doesn't exist.\n"),
             id, layer->pszName ? layer->pszName : "", layer->pszDescription ? layer->pszDescription : "", id);
  }
  std::free(shape.shape->pasVertices);
  shape.shape->pasVertices = copy;
  shape.shape->nVertices = count;
  _GDBSetAttribFromCoord(layer, shape.shape);
  GDBSetShape(layer, id, shape.shape);
}

// Looks in the modify cache, the read cache and the driver's vertex call in that order, and loads
// a whole shape only if the driver has no such call. The result is borrowed and must not be freed;
// a deleted id gives null and count 0.
GDBVertex* GDBGetVerticesRef(GDBLayer_t* layer, int id, int* count) {
  int ignored = 0;
  if (!count) count = &ignored;
  *count = 0;
  if (!layer) return nullptr;
  if (CCHPair* pending = layer->psModifyCache ? CCHFindEntry(layer->psModifyCache, Key(id)) : nullptr) {
    GDBShape* shape = static_cast<GDBShape*>(pending->value);
    if (!shape) return nullptr;
    *count = shape->nVertices;
    return shape->pasVertices;
  }
  if (CCHPair* read = layer->psReadCache ? CCHFindEntry(layer->psReadCache, Key(id)) : nullptr) {
    if (GDBShape* shape = static_cast<GDBShape*>(read->value)) {
      *count = shape->nVertices;
      return shape->pasVertices;
    }
  }
  if (layer->psInfo && layer->psInfo->GetVertices) {
    GDBVertex* vertices = layer->psInfo->GetVertices(layer, id, count);
    if (!vertices) *count = 0;
    return vertices;
  }
  GDBShape* shape = GDBGetShapeRef(layer, id);
  if (!shape) return nullptr;
  *count = shape->nVertices;
  return shape->pasVertices;
}

// The caller frees the result, which is a block even for a missing shape; count 0 tells the
// difference.
GDBVertex* GDBGetVertices(GDBLayer_t* layer, int id, int* count) {
  int n = 0;
  GDBVertex* vertices = GDBGetVerticesRef(layer, id, &n);
  if (count) *count = n;
  return GDBVertexCopy(vertices, n);
}

// ---- counts ----

int GDBGetNumShapes(GDBLayer_t* layer) {
  if (!layer) return 0;
  // Once valid, the number is kept up to date by the calls that create, delete and restore shapes,
  // so the walk happens only once.
  if (layer->bShapeCountValid) return layer->nShapes;
  int n = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ++n;
  _GDBSetNumShapes(layer, n);
  return n;
}

// Also marks the count valid, so a wrong number passed in would be believed from then on.
void _GDBSetNumShapes(GDBLayer_t* layer, int count) {
  if (!layer) return;
  layer->nShapes = count;
  layer->bShapeCountValid = 1;
}

// ---- extents ----

void GDBFindExtents(const GDBVertex* v, int count, GDBVertex* minimum, GDBVertex* maximum) {
  if (count <= 0 || !v) {
    *minimum = {0, 0, 0};
    *maximum = {0, 0, 0};
    return;
  }
  *minimum = v[0];
  *maximum = v[0];
  GDBFindExtents2(v + 1, count - 1, minimum, maximum);
}

// Widens extents that already hold something, so the caller must set them first, either to a real
// vertex or to an inverted box such as 1e35 and -1e35.
void GDBFindExtents2(const GDBVertex* v, int count, GDBVertex* minimum, GDBVertex* maximum) {
  if (count <= 0 || !v) return;
  double minX = minimum->x, minY = minimum->y, maxX = maximum->x, maxY = maximum->y;
  int i = 0;
  // Two vertices at a time: one comparison inside the pair, then the
  // smaller against the minimum and the larger against the maximum.
  for (; i + 1 < count; i += 2) {
    double ax = v[i].x, bx = v[i + 1].x, ay = v[i].y, by = v[i + 1].y;
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    if (ax < minX) minX = ax;
    if (bx > maxX) maxX = bx;
    if (ay < minY) minY = ay;
    if (by > maxY) maxY = by;
  }
  // With an odd count the last vertex has no partner: of 5 vertices, 0 to 3 go in two pairs and 4
  // is compared alone.
  if (i < count) {
    if (v[i].x < minX) minX = v[i].x;
    if (v[i].x > maxX) maxX = v[i].x;
    if (v[i].y < minY) minY = v[i].y;
    if (v[i].y > maxY) maxY = v[i].y;
  }
  minimum->x = minX;
  minimum->y = minY;
  maximum->x = maxX;
  maximum->y = maxY;
}

int GDBFindShapeExtents(GDBLayer_t* layer, int id, GDBVertex* minimum, GDBVertex* maximum, int ringOption) {
  // Such a layer's shape does not hold its outline, so the whole polygon is assembled first. An
  // empty polygon gives zeros, and the result is 0 only if assembling it reported an error.
  if (GDBIsLinkedTopoAreaLayer(layer)) {
    int error = 0;
    GDBOwnedShape whole(layer, GDBGetWholePolygon(layer, id, nullptr, ringOption, &error));
    if (!whole.shape || whole.shape->nVertices <= 0) {
      *minimum = {0, 0, 0};
      *maximum = {0, 0, 0};
      return error ? 0 : 1;
    }
    GDBFindExtents(whole.shape->pasVertices, whole.shape->nVertices, minimum, maximum);
    return 1;
  }
  int count = 0;
  GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
  GDBFindExtents(vertices, count, minimum, maximum);
  return 1;
}

// Only stores the values: the stale mark, the metadata of the file and the owner are left to the
// caller.
void _GDBSetExtents(GDBLayer_t* layer, const GDBVertex* minimum, const GDBVertex* maximum) {
  if (!layer) return;
  layer->sExtentMin = *minimum;
  layer->sExtentMax = *maximum;
}

int GDBGetExtents(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum) {
  return GDBCalcExtents(layer, minimum, maximum);
}

// Tries the cheap sources first: the extents in the layer, those of the linked arc layer, then the
// metadata of the file. Only stale or unknown extents lead to a walk over all shapes. The result
// is 0 with zero extents when no shape has vertices.
int GDBCalcExtents(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum) {
  GDBVertex lo = {0, 0, 0}, hi = {0, 0, 0};
  if (!minimum) minimum = &lo;
  if (!maximum) maximum = &hi;
  if (!layer) {
    *minimum = *maximum = {0, 0, 0};
    return 0;
  }
  if (!layer->bExtentsStale && !IsInitialExtents(layer)) {
    *minimum = layer->sExtentMin;
    *maximum = layer->sExtentMax;
    // All zeros is how a layer without vertices is stored, so it is reported as having no extents.
    bool zero = minimum->x == 0 && minimum->y == 0 && maximum->x == 0 && maximum->y == 0;
    return zero ? 0 : 1;
  }
  if (GDBIsTopoLayer(layer) == 2) {
    if (GDBLayer_t* arcs = GDBTopoLinkedArcLayer(layer)) {
      int result = GDBCalcExtents(arcs, minimum, maximum);
      _GDBSetExtents(layer, minimum, maximum);
      return result;
    }
  }
  FILE* fp = layer->fp;
  // Stored values are trusted only while no change has marked the extents stale.
  if (!layer->bExtentsStale && fp) {
    const char* stored = GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, layer->nSegment, "Extents");
    double x0, y0, x1, y1;
    if (stored && std::sscanf(stored, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4) {
      layer->sExtentMin.x = x0;
      layer->sExtentMin.y = y0;
      layer->sExtentMax.x = x1;
      layer->sExtentMax.y = y1;
      *minimum = layer->sExtentMin;
      *maximum = layer->sExtentMax;
      return 1;
    }
  }

  // The box starts inverted, so the first vertex replaces both corners.
  GDBVertex mn = {1e35, 1e35, 0}, mx = {-1e35, -1e35, 0};
  int shapes = 0;
  bool any = false;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    ++shapes;
    int count = 0;
    GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
    if (count > 0 && vertices) {
      GDBFindExtents2(vertices, count, &mn, &mx);
      any = true;
    }
  }
  int result;
  bool changed;
  if (any) {
    // A box without width or height is widened. A point at (500, 20) becomes 499.5 to 500.5 by
    // 19.5 to 20.5, as one coordinate reaches 360; smaller coordinates get the small pad.
    if (mn.x == mx.x && mn.y == mx.y) {
      double pad = (std::fabs(mn.x) >= 360 || std::fabs(mn.y) >= 360) ? 0.5 : 0.0001388888888888889;
      mn.x -= pad;
      mn.y -= pad;
      mx.x += pad;
      mx.y += pad;
    } else if (mn.x == mx.x) {
      // A vertical line is padded to a square: x = 10 with y from 0 to 8 gets a pad of 4 and spans
      // x from 6 to 14.
      double pad = (mx.y - mn.y) / 2;
      mn.x -= pad;
      mx.x += pad;
    } else if (mn.y == mx.y) {
      double pad = (mx.x - mn.x) / 2;
      mn.y -= pad;
      mx.y += pad;
    }
    if (fp && !fpTestFlag(fp, FPF_WRITE)) Debug("GDBCalcExtents: File %s not writeable.\n", fp2filename(fp));
    changed = !(Near(mn.x, layer->sExtentMin.x) && Near(mn.y, layer->sExtentMin.y) && Near(mx.x, layer->sExtentMax.x) &&
                Near(mx.y, layer->sExtentMax.y));
    layer->bExtentsStale = 0;
    result = 1;
  } else {
    mn = {0, 0, 0};
    mx = {0, 0, 0};
    changed = IsInitialExtents(layer) || !(Near(layer->sExtentMin.x, 0) && Near(layer->sExtentMin.y, 0) &&
                                           Near(layer->sExtentMax.x, 0) && Near(layer->sExtentMax.y, 0));
    result = 0;
  }
  // Unchanged extents are not written again, so that merely asking for them leaves the file alone.
  if (changed) {
    _GDBSetExtents(layer, &mn, &mx);
    // Written with all significant digits: a later read trusts these
    // values instead of the shapes.
    if (fp)
      GDBSetMetaDataEntry(fp, GDB_SEG_VECTOR, layer->nSegment, "Extents",
                          MkName("%.17g %.17g %.17g %.17g", mn.x, mn.y, mx.x, mx.y));
  }
  *minimum = mn;
  *maximum = mx;
  // The walk has visited every shape, so its count saves GDBGetNumShapes a walk of its own.
  if (!layer->bShapeCountValid) _GDBSetNumShapes(layer, shapes);
  if (changed && layer->poOwner && GDBGetVectorLayerHooks().ExtentsChanged)
    GDBGetVectorLayerHooks().ExtentsChanged(layer);
  return result;
}

// ---- extents of a file ----

namespace {

// The projection reported when the layers give none that is common to them all.
void MeterProjection(ProjInfo_t* projection) {
  InitProjInfo(projection, 0);
  Geosys2ProjInfo(projection, "METER", 0, 0, 1, 1);
}

}  // namespace

// Joins the extents of all vector layers and lays the file's pixel grid over them. The first layer
// sets the projection and the others must be compatible with it. The result is 1 only if usable
// pixel sizes came out.
int GDBGetOverallExtents(FILE* fp, ProjInfo_t* projection) {
  int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
  if (segment == -1) {
    MeterProjection(projection);
    return 0;
  }
  bool first = true;
  GDBVertex mn = {0, 0, 0}, mx = {0, 0, 0};
  for (; segment != -1; segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment)) {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    if (!layer) continue;
    GDBVertex lo, hi;
    if (first) {
      InitProjInfo(projection, 0);
      GDBGetProjectionInfo(layer, projection);
      GDBGetExtents(layer, &mn, &mx);
      first = false;
      continue;
    }
    ProjInfo_t other;
    InitProjInfo(&other, 0);
    GDBGetProjectionInfo(layer, &other);
    // Extents in different projections cannot be joined, so one incompatible layer ends the search
    // with the METER fallback.
    if (!ProjCompatible(projection, &other)) {
      MeterProjection(projection);
      return 0;
    }
    GDBGetExtents(layer, &lo, &hi);
    // All zeros means a layer without vertices, which must not pull the box towards the origin.
    if (lo.x == 0 && lo.y == 0 && lo.z == 0 && hi.x == 0 && hi.y == 0 && hi.z == 0) continue;
    if (mn.x == 0 && mn.y == 0 && mn.z == 0) {
      mn = lo;
      mx = hi;
      continue;
    }
    mn.x = std::fmin(mn.x, lo.x);
    mn.y = std::fmin(mn.y, lo.y);
    mn.z = std::fmin(mn.z, lo.z);
    mx.x = std::fmax(mx.x, hi.x);
    mx.y = std::fmax(mx.y, hi.y);
    mx.z = std::fmax(mx.z, hi.z);
  }
  if (first) {
    MeterProjection(projection);
    return 0;
  }
  int pixels = GDBChanXSize(fp), lines = GDBChanYSize(fp);
  projection->ul_x = mn.x;
  projection->ul_y = mx.y;
  projection->pixel_x = pixels > 0 ? (mx.x - mn.x) / pixels : 0;
  // Negative, because lines run downward from the upper left corner. For x from 0 to 1000 and y
  // from 0 to 500 on 100 by 50 pixels, the corner is (0, 500) and the pixel sizes are 10 and -10.
  projection->pixel_y = lines > 0 ? (mn.y - mx.y) / lines : 0;
  if (projection->pixel_x == 0 || projection->pixel_y == 0) {
    projection->pixel_x = projection->pixel_y = 1;
    return 0;
  }
  return 1;
}

// Reports the file's own size first and replaces it only for a file that has vector layers but no
// channels and no bitmaps. The result is 1 if the size was adjusted.
int GDBGetVecAdjustedXYSize(FILE* fp, int* width, int* height) {
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  if (width) *width = pixels;
  if (height) *height = lines;
  if (channels != 0 || GDBSegNext(fp, GDB_SEG_BITMAP, 0) != -1 || GDBSegNext(fp, GDB_SEG_VECTOR, 0) == -1) return 0;
  ProjInfo_t projection;
  if (!GDBGetOverallExtents(fp, &projection)) return 0;
  // Multiplying the grid back gives the ground size; the lower bound keeps the division below from
  // meeting zero.
  double groundWidth = std::fmax(std::fabs(pixels * projection.pixel_x), 0.00001);
  double groundHeight = std::fmax(std::fabs(lines * projection.pixel_y), 0.00001);
  int w, h;
  // The longer side becomes 768 and the other follows in proportion: ground of 1000 by 500 gives
  // 768 by 384. Equal sides give 768 each.
  if (groundHeight < groundWidth) {
    w = 768;
    h = static_cast<int>(groundHeight / groundWidth * 768);
  } else {
    h = 768;
    w = static_cast<int>(groundWidth / groundHeight * 768);
  }
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

// ---- current area of interest ----

void GDBSetCurrentAreaExtents(const GDBVertex* a, const GDBVertex* b) {
  gAreaMin.x = std::fmin(a->x, b->x);
  gAreaMin.y = std::fmin(a->y, b->y);
  gAreaMax.x = std::fmax(a->x, b->x);
  gAreaMax.y = std::fmax(a->y, b->y);
}

void GDBGetCurrentAreaExtents(GDBVertex* minimum, GDBVertex* maximum) {
  if (minimum) *minimum = gAreaMin;
  if (maximum) *maximum = gAreaMax;
}

// The flag is only kept for those who ask; setting new area extents does not look at it.
void GDBSetCurrentAreaHasFixedExtents(int fixed) { gAreaFixed = fixed; }

int GDBCurrentAreaHasFixedExtents() { return gAreaFixed; }

// ---- fat shapes ----

GDBFatShape* GDBGetFatShape(GDBLayer_t* layer, int id) {
  if (!layer || id == -1) return nullptr;
  GDBShape* shape = GDBGetShape(layer, id);
  if (!shape) return nullptr;
  GDBFatShape* fat = static_cast<GDBFatShape*>(std::calloc(1, sizeof(GDBFatShape)));
  fat->pasVertices = shape->pasVertices;
  fat->nVertices = shape->nVertices;
  fat->pasRecord = shape->pasRecord;
  fat->nFields = layer->nFields;
  fat->pasFieldDefn = CopyDefinitions(layer->pasFieldDefn, layer->nFields);
  // Vertices and record now belong to the fat shape, so only the shell is freed, not with
  // GDBShapeFree.
  std::free(shape);
  return fat;
}

// Without a layer the result is wholly zero, with no record and no definitions.
GDBFatShape* GDBFatShapeAlloc(const GDBLayer_t* layer) {
  GDBFatShape* fat = static_cast<GDBFatShape*>(std::calloc(1, sizeof(GDBFatShape)));
  if (!layer) return fat;
  fat->pasRecord = GDBRecordAlloc(layer);
  fat->nFields = layer->nFields;
  fat->pasFieldDefn = CopyDefinitions(layer->pasFieldDefn, layer->nFields);
  return fat;
}

// Stores a fat shape in a layer whose fields may differ. The mapping has one entry per layer
// field, naming the source field: {2, -1} fills field 0 from source field 2 and leaves field 1 as
// GDBRecordAlloc made it.
void GDBSetFatShape(GDBLayer_t* layer, int id, const GDBFatShape* fat, const int* mapping) {
  if (!layer || !fat) return;
  int* made = nullptr;
  if (!mapping)
    mapping = made = GDBGetDefnStructureMapping(fat->pasFieldDefn, fat->nFields, layer->pasFieldDefn, layer->nFields);
  // Frees only a mapping made here, also if an error leaves the function early; one passed in
  // stays the caller's, and made is then null.
  struct Freed {
    int* p;
    ~Freed() { std::free(p); }
  } freeMapping{made};
  GDBOwnedShape shape(layer, static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape))));
  if (fat->nVertices > 0) {
    shape.shape->pasVertices = GDBVertexCopy(fat->pasVertices, fat->nVertices);
    shape.shape->nVertices = fat->nVertices;
  }
  if (mapping) {
    shape.shape->pasRecord = GDBRecordAlloc(layer);
    for (int i = 0; shape.shape->pasRecord && i < layer->nFields; ++i) {
      int from = mapping[i];
      if (from < 0 || from >= fat->nFields || !fat->pasRecord) continue;
      const GDBDefn& to = layer->pasFieldDefn[i];
      // The fresh record already owns a value here, which must be freed before it is overwritten.
      GDBFieldFree(to.nType, &shape.shape->pasRecord[i]);
      shape.shape->pasRecord[i] =
          ConvertValue(fat->pasFieldDefn[from].nType, fat->pasRecord[from], to.nType, to.uDefault);
    }
  } else {
    // The same layout: the record is taken whole.
    shape.shape->pasRecord = GDBRecordCopy(layer, fat->pasRecord);
  }
  GDBSetShape(layer, id, shape.shape);
}

void GDBFatShapeFree(GDBFatShape* fat) {
  if (!fat) return;
  std::free(fat->pasVertices);
  // The record goes first, since its values are freed by the types in the definitions released
  // after it.
  FreeFatRecord(fat->pasRecord, fat->pasFieldDefn, fat->nFields);
  for (int i = 0; i < fat->nFields && fat->pasFieldDefn; ++i) {
    GDBFieldFree(fat->pasFieldDefn[i].nType, &fat->pasFieldDefn[i].uDefault);
    GDBDefnFree(&fat->pasFieldDefn[i]);
  }
  std::free(fat->pasFieldDefn);
  std::free(fat);
}

// ---- file description ----

void GDBFileDesc(FILE* fp) {
  IMPTrap([&] {
    GDBInfo_s* info = GDBHandleInfo(fp, 12);
    if (!info) IMPErrChar(338, IMP_ERROR, "GDBFileDesc", fp2filename(fp));
    if (info->FileDesc) {
      info->FileDesc(fp);
      return;
    }
    // Nothing sets the report stream unless a task does; then there is no
    // one to read the line.
    if (!Report) return;
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    int hint = info->Hint ? info->Hint(fp) : 0;
    char letter = hint == 0 || hint == 1 ? 'P' : hint == 2 ? 'B' : hint == 3 ? 'F' : '\0';
    // Three channels of 512 by 256 with hint 2 show as 3BIC, 512P and 256L after the file name.
    std::fprintf(Report, "%-40s[ %5d%cIC%8dP%8dL]\n", fp2filename(fp), channels, letter, pixels, lines);
  });
}

// ---- callable entry points ----

namespace {
// Called before each open through gdbope_, if set.
GDBNativeRegisterFunc gRegisterNative = nullptr;
}  // namespace

// Returns the former function so that a caller can put it back; null turns the call off.
GDBNativeRegisterFunc GDBSetNativeRegisterFunc(GDBNativeRegisterFunc registerNative) {
  GDBNativeRegisterFunc former = gRegisterNative;
  gRegisterNative = registerNative;
  return former;
}

// Callable from Fortran: texts come without a terminator and everything is passed by address. Only
// the first four letters of access count, in either case, and the unit is both a wish on entry and
// the number given on return.
extern "C" void gdbope_(const char* name, const char* access, int* unit) {
  const char* mode = nullptr;
  if (strncasecmp(access, "READ", 4) == 0) mode = "r";
  if (strncasecmp(access, "UPDA", 4) == 0) mode = "r+";
  if (!mode) {
    char word[5] = {};
    // Four characters are copied into a zeroed buffer of five, which gives the message the
    // terminator that the argument may lack.
    std::memcpy(word, access, 4);
    IMPError(11, IMP_FATAL, NLSLookup("@IllegalRWFlagOf_EXP_InGDBOPE:Illegal RWFlag of `%s' in GDBOPE()."), word);
  }
  char* path = GetFORTRANPathString(name, 64, nullptr);
  // The path is needed up to the last error message, so it is freed on leaving the function and
  // not earlier.
  struct Freed {
    char* p;
    ~Freed() { std::free(p); }
  } freePath{path};
  if (gRegisterNative) gRegisterNative();
  FILE* fp = GDBOpen(path, mode);
  if (!fp) IMPError(imp_errno ? imp_errno : 11, IMP_ERROR, "%s", imp_errstring ? imp_errstring : path);
  if (fp2type(fp) != GDB_FORMAT_NATIVE) {
    // The file is closed before the error is raised, since no unit has been assigned by which the
    // caller could close it.
    GDBClose(fp);
    IMPError(11, IMP_ERROR,
             NLSLookup("@While_FLN_IsSupportedLanthrFileNotZYQDSK:While `%s' is a supported Lanthry\nfile format, it "
                       "is not ZYQDSK and cannot be opened."),
             path);
  }
  // The unit passed in is a hint: a unit in use is not taken over.
  int hint = *unit;
  if (FHandle2fp(hint)) hint = -1;
  *unit = AssignFHandleForfp(fp, hint);
}

// The file is looked up before its unit is removed, as the unit is the only way to it here. A unit
// without a file is still removed.
extern "C" void gdbclo_(int* unit) {
  FILE* fp = FHandle2fp(*unit);
  if (fp) GDBClose(fp);
  RemoveFHandle(*unit);
}
