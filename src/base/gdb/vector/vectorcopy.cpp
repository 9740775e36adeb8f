// The shape-by-shape copy (destination found or created, fields mapped and string widths fitted, rings split where
// the destination keeps none, layer state restored afterwards), and on it the whole-polygon and topology copies.
#include "base/gdb/vector/vectorcopy.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/progress.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

// Copies the shapes, fields and layer properties of one vector layer into another. The copying
// entry points trap errors around Copy, which finds both layers, carries over projection and
// structure, changes caches and flags under a CopyRestore, then takes shapes through optional
// polygon assembly, record remap and caller callbacks to WriteShape. The whole-polygon copy is the
// same run with its own structure and shape callbacks. The topology copy runs it per layer, unless
// the driver has its own routine, and rewrites the references between the new layers once all of
// them exist.
enum { kWidthScanBlock = 5000 };

// Only compared with the ShapeCallback of a copy to recognise a clipping run; while it is null, no
// copy counts as one.
GDBVectorCpShapeFunc gClipCallback = nullptr;

// What the copy changes on the two layers for its duration, put back
// however it ends.
struct CopyRestore {
  // The two layer pointers may be set for more than one reason, so each change has its own bool
  // and the destructor undoes just the changes whose bool is set.
  GDBLayer_t* destination = nullptr;
  bool allWritable = false;
  bool cacheSwapped = false;
  // The layer's former cache is parked here, not deleted; it may be null if the layer had none.
  CCHCache* savedModify = nullptr;
  int32_t savedModifyFlags = 0;
  int32_t savedModifySize = 0;
  GDBLayer_t* source = nullptr;
  bool readBounded = false;
  int32_t savedReadFlags = 0;
  bool ringStartSwitched = false;
  int32_t savedRingStart = 0;

  CopyRestore() = default;
  CopyRestore(const CopyRestore&) = delete;
  CopyRestore& operator=(const CopyRestore&) = delete;
  ~CopyRestore() {
    if (destination && allWritable) destination->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_ALL_WRITABLE);
    if (destination && cacheSwapped) {
      // The flush runs while the one-entry cache is still the layer's own, and under a trap
      // because an error must not leave a destructor. Only then is the cache deleted and the
      // parked one put back.
      CCHCache* one = destination->psModifyCache;
      // Whatever the one-entry cache still holds goes to the driver first.
      IMPTrapHere([&] { CCHFlushCache(one); });
      CCHDeleteCache(one);
      destination->psModifyCache = savedModify;
      destination->nModifyCacheFlags = savedModifyFlags;
      destination->nModifyCacheSize = savedModifySize;
    }
    if (source && readBounded) {
      source->nReadCacheFlags = savedReadFlags;
      // The bound is also a flag on the cache object itself, so it is cleared there as well, but
      // only if the layer was not bounded before the copy.
      if (source->psReadCache && !(savedReadFlags & GDB_CACHE_BOUNDED))
        source->psReadCache->flags &= ~static_cast<int32_t>(CCH_BOUNDED);
    }
    if (source && ringStartSwitched) source->nRingStartField = savedRingStart;
  }
};

// True for the native format, and for a driver that brings its own CopyTopoLayers routine.
bool CanHoldTopology(GDBLayer_t* layer) {
  return fp2type(layer->fp) == GDB_FORMAT_NATIVE || (layer->psInfo && layer->psInfo->CopyTopoLayers);
}

void DeleteFieldIfPresent(GDBLayer_t* layer, const char* name) {
  if (GDBGetFieldIndex(layer, name) >= 0) GDBDeleteField(layer, name);
}

// The destination field fed by source field `field`: the one whose mapping
// names it, or the same index without a mapping.
int DestinationOf(const GDBLayer_t* destination, const int* mapping, int field) {
  if (!mapping) return field < destination->nFields ? field : -1;
  for (int d = 0; d < destination->nFields; ++d)
    if (mapping[d] == field) return d;
  return -1;
}

// String fields take the width of their longest value. The scan gives up
// after a block of shapes that widened nothing.
void WidenStringFields(GDBLayer_t* source, GDBLayer_t* destination, const int* mapping) {
  std::vector<int> widths(static_cast<size_t>(source->nFields), 0);
  // Without a string field the scan is skipped altogether, which saves a full read of the source.
  bool any = false;
  for (int f = 0; f < source->nFields; ++f) any = any || source->pasFieldDefn[f].nType == GDB_FIELD_STRING;
  if (!any) return;
  int scanned = 0;
  bool widened = false;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    const GDBShape* shape = GDBGetShapeRef(source, id);
    for (int f = 0; shape && shape->pasRecord && f < source->nFields; ++f) {
      if (source->pasFieldDefn[f].nType != GDB_FIELD_STRING || !shape->pasRecord[f].s) continue;
      // Lengths are counted in bytes, not characters, and without the terminating zero.
      int length = static_cast<int>(std::strlen(shape->pasRecord[f].s));
      if (length > widths[static_cast<size_t>(f)]) {
        widths[static_cast<size_t>(f)] = length;
        widened = true;
      }
    }
    // If shapes 5001 to 10000 hold no string longer than those in 1 to 5000, the scan ends at
    // 10000. The flag starts afresh for each block.
    if (++scanned % kWidthScanBlock == 0) {
      Debug("Scanned %d shapes for string field width.\n", scanned);
      if (!widened) break;
      widened = false;
    }
  }
  for (int f = 0; f < source->nFields; ++f) {
    int width = widths[static_cast<size_t>(f)];
    int d = DestinationOf(destination, mapping, f);
    // A field whose scanned values are all null or empty keeps the format it has, as does one with
    // no destination counterpart.
    if (source->pasFieldDefn[f].nType != GDB_FIELD_STRING || width <= 0 || d < 0) continue;
    int decimals = 0, right = 0;
    GDBGetFieldWidth(destination, d, &decimals, &right);
    GDBSetFieldFormat(destination, d, GDBGenFieldFormat(GDB_FIELD_STRING, width, decimals, right));
  }
}

// Writes one shape under the source id, or one shape per ring when only
// the source keeps ring starts.
// The ring list is the source shape's, read before its record was remapped.
void WriteShape(GDBLayer_t* source, GDBLayer_t* destination, int id, const GDBShape* shape, bool splitRings,
                const int32_t* rings) {
  if (splitRings) {
    // Element 0 of the list is the number of starts after the first ring, so a list counting 2
    // starts means 3 rings, and no list or a count of 0 means one.
    int count = rings && rings[0] > 0 ? rings[0] + 1 : 1;
    int wanted = id;
    for (int r = 0; r < count; ++r) {
      int first = 0, last = shape->nVertices - 1;
      // Asked before a shape is created, so that a ring without a valid range leaves no empty
      // shape behind.
      if (rings && shape->nVertices > 0 && !GDBGetRingInfo(source, shape, r, &first, &last, rings)) continue;
      int made = GDBCreateShape(destination, wanted);
      // A driver that refuses an id it already gave out chooses one itself.
      if (made == -1) made = GDBCreateShape(destination, -1);
      if (made == -1) continue;
      // The ring borrows its vertices and record from the shape, and every ring is written with
      // the same attributes. A ring from vertex 4 to 9 has 9 - 4 + 1 = 6 vertices.
      GDBShape ring = {shape->nVertices > 0 ? shape->pasVertices + first : nullptr,
                       shape->nVertices > 0 ? last - first + 1 : 0, shape->pasRecord};
      GDBSetShape(destination, made, &ring);
      wanted = made;
    }
    return;
  }
  int target = id;
  // When a layer is copied onto itself the shape already exists and is rewritten in place.
  if (destination != source) target = GDBCreateShape(destination, id);
  if (target != -1) GDBSetShape(destination, target, shape);
}

int Copy(FILE* sourceFp, int sourceSegment, FILE* destinationFp, int destinationSegment, const GDBVectorCpOps& ops,
         int option) {
  GDBProgressFunc progress = ops.Progress ? ops.Progress : IMPDummyProgress;
  auto report = [&](double fraction) -> bool {
    // The old callback returns nothing, so a copy that uses it cannot be cancelled, and Progress
    // is not called at all.
    if (ops.OldProgress) {
      ops.OldProgress(fraction);
      return true;
    }
    return progress(fraction, nullptr, ops.UserData) != 0;
  };
  GDBLayer_t* source = GDBGetLayer(sourceFp, sourceSegment);
  if (!source) IMPError(42, IMP_ERROR, NLSLookup("@InvalidSegment:Invalid Segment %d."), sourceSegment);
  GDBLayer_t* destination = nullptr;
  if (destinationFp) {
    GDBInfo_s* info = GDBRequireHandleInfo(destinationFp, 11);
    if (!info->GetLayer && !info->CreateLayer && !info->VectorIO)
      IMPError(338, IMP_ERROR,
               NLSLookup("@FormatOfFile_FLN_NoVectorLayers:The format of file %s does not support vector layers.\n"),
               fp2filename(destinationFp));
    // A segment that yields no layer is not an error here; the copy falls through to creating a
    // new one.
    if (destinationSegment > 0)
      destination = IMPWithoutFatal([&] { return GDBGetLayer(destinationFp, destinationSegment); });
    if (!destination) {
      char description[512] = {};
      // A format without segment descriptions gives the copy none.
      IMPTrapHere([&] { GDBSegDescIO(sourceFp, 0, GDB_SEG_VECTOR, sourceSegment, description); });
      const char* name = source->pszName && *source->pszName ? source->pszName : "Vector";
      destination = IMPWithoutFatal([&] { return GDBCreateLayer(destinationFp, name, description, ""); });
      if (!destination)
        IMPError(11, IMP_ERROR,
                 NLSLookup("@UnblToCrtOutptVctLayer_FLN_FrInput_SEG_FLN_:Unable to create output vector layer "
                           "(segment)\non file %s corresponding to input layer\n%d on file %s.\n"),
                 fp2filename(destinationFp), sourceSegment, fp2filename(sourceFp));
    }
  }
  // A clipped copy may cover less than its source, so the source's stored extents are not handed
  // on to it.
  bool clip = gClipCallback && ops.ShapeCallback == gClipCallback;
  if (destination && !clip && GDBFetchMetaDataEntry(sourceFp, GDB_SEG_VECTOR, sourceSegment, "Extents")) {
    GDBVertex lo, hi;
    if (GDBGetExtents(source, &lo, &hi)) _GDBSetExtents(destination, &lo, &hi);
  }
  // The negative fraction announces the start. Cancelling here leaves the shapes already in the
  // destination untouched, since the clearing comes after it.
  if (!report(-1.0)) return 0;
  // The comparison with the source keeps a copy onto itself from wiping its own input.
  if (destination && destination != source && GDBGetNumShapes(destination) > 0) GDBClearLayer(destination);
  source = GDBGetLayer(sourceFp, sourceSegment);
  if (!source) IMPError(42, IMP_ERROR, NLSLookup("@InvalidSegment:Invalid Segment %d."), sourceSegment);

  if (destination) {
    // Trapped on its own, so a projection that cannot be read or stored does not stop the copy.
    IMPTrapHere([&] {
      ProjInfo_t projection;
      InitProjInfo(&projection, 0);
      GDBGetProjectionInfo(source, &projection);
      GDBStoreProjectionInfo(destination, &projection);
    });
    // A type already recorded on the destination wins. It is read again below to choose between
    // whole polygons, a plain table and an ordinary copy.
    if (!GDBFetchMetaDataEntry(destination->fp, GDB_SEG_VECTOR, destination->nSegment, "LAYER_TYPE"))
      GDBSetLayerType(destination, GDBGetLayerType(source, 1));
    // The table fetched here is a copy of the source's and belongs to this function, which
    // destroys it after handing it on.
    if (ARTStyleList_t* table = GDBGetRepTableCopy(source)) {
      GDBSetRepTableCopy(destination, table);
      GDBDestroyStyleList(table);
    }
    if (fp2type(destination->fp) == GDB_FORMAT_RST) {
      Debug("Warning... Special case for FL_RST\n");
      report(1.0);
      return 1;
    }
  }

  // Declared ahead of the changes it undoes, so each return from here on passes through its
  // destructor.
  CopyRestore restore;
  std::unique_ptr<int, HeapFree> mapping;
  bool wholePolygons = false, dropVertices = false;
  int32_t* ringList = nullptr;
  std::unique_ptr<int32_t, HeapFree> ownRingList;
  // For a copy onto itself this block is skipped: the fields stay as they are and the mapping
  // stays null.
  if (destination && destination != source) {
    if (ops.CopyStructure)
      ops.CopyStructure(source, destination);
    else
      GDBCopyLayerStructure(source, destination);
    int kind = GDBIsTopoLayer(source);
    bool topoAreas = kind == GDB_TOPO_AREAS;
    if (topoAreas && !GDBIsTopoLayerLinked(source)) GDBLinkTopoLayers(nullptr, nullptr, source);
    bool holdsTopology = CanHoldTopology(destination);
    unsigned type = GDBGetLayerType(destination, 0);
    if (type == GDB_LTYPE_WHOLE_POLYGONS)
      wholePolygons = true;
    else if (type == GDB_LTYPE_TABLE)
      dropVertices = true;
    else
      wholePolygons = topoAreas && (clip || !holdsTopology);
    int ringStartField = -1;
    // An area layer may have no ring start field, so its ArcIdList slot is borrowed to carry the
    // ring list. If ArcIdList is source field 3 and the new RingStart is destination field 5, the
    // list is put in slot 3 of the copied record and mapping[5] = 3 lets the remap move it. The
    // arc ids themselves are not wanted in an assembled polygon.
    if (wholePolygons && topoAreas && GDBGetFieldIndex(destination, "RingStart") < 0) {
      DeleteFieldIfPresent(destination, "ArcIdList");
      ringStartField = GDBAddField(destination, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      restore.source = source;
      restore.ringStartSwitched = true;
      restore.savedRingStart = source->nRingStartField;
      source->nRingStartField = GDBGetFieldIndex(source, "ArcIdList");
    }
    // These fields refer to node and area layers that the destination format cannot keep together
    // with the arcs.
    if (kind == GDB_TOPO_ARCS && !holdsTopology)
      for (const char* name : {"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"})
        DeleteFieldIfPresent(destination, name);
    // Taken after the fields above were added and deleted, because field indices shift with those
    // changes.
    mapping.reset(GDBGetLayerStructureMapping(source, destination));
    if (mapping && ringStartField >= 0) mapping.get()[ringStartField] = GDBGetFieldIndex(source, "ArcIdList");
    // The callback may edit the mapping in place; it runs before the width scan so that widths
    // land on the fields finally chosen. The mapping it gets can be null.
    if (ops.StructureCallback) ops.StructureCallback(source, destination, mapping.get());
    WidenStringFields(source, destination, mapping.get());
  }

  if (destination && !destination->bDirectWrite) {
    GDBEnsureLayerCaches(destination);
    CCHCache* modify = destination->psModifyCache;
    bool oneEntry = modify && (modify->flags & CCH_BOUNDED) && modify->size == 1;
    if (!oneEntry) {
      // Changes pending in the old cache reach the driver before any shape of this copy.
      if (modify) CCHFlushCache(modify);
      restore.destination = destination;
      restore.cacheSwapped = true;
      restore.savedModify = modify;
      restore.savedModifyFlags = destination->nModifyCacheFlags;
      restore.savedModifySize = destination->nModifyCacheSize;
      int flags = destination->nModifyCacheFlags | GDB_CACHE_BOUNDED;
      // With room for a single entry, modified shapes do not pile up in memory however large the
      // layer is.
      destination->psModifyCache = CCHCreateCache(1, flags, GDBModCacheFlushFunc, destination);
      destination->nModifyCacheFlags = flags;
      destination->nModifyCacheSize = 1;
    }
  }
  if (!source->bDirectWrite) {
    restore.source = source;
    restore.readBounded = true;
    restore.savedReadFlags = source->nReadCacheFlags;
    source->nReadCacheFlags |= GDB_CACHE_BOUNDED;
    // Layer flag and cache flag are both set: the first covers a cache created later, the second
    // one that already exists.
    if (source->psReadCache) source->psReadCache->flags |= CCH_BOUNDED;
  }
  if (destination) {
    // Repeated here since the structure copy may have added, removed or moved fields that have a
    // special role.
    GDBInitSpecialFields(destination);
    GDBEnsureLayerCaches(destination);
    bool anyReadOnly = false;
    for (int f = 0; f < destination->nFields; ++f) anyReadOnly = anyReadOnly || destination->pasFieldDefn[f].bReadOnly;
    // The flag is raised only if it was not set already, so the restore never clears one that was
    // there before the copy.
    if (!anyReadOnly && !(destination->nFlags & GDB_LAYER_ALL_WRITABLE)) {
      destination->nFlags |= GDB_LAYER_ALL_WRITABLE;
      restore.destination = destination;
      restore.allWritable = true;
    }
  }

  // With nothing to remap, filter or assemble, shapes go to the destination straight from the
  // source's reference, without a private copy.
  bool fast = !mapping && !ops.ShapeFilter && !ops.ShapeCallback && !wholePolygons;
  // The name is checked as well as the role, because a RingStart field just added may not yet be
  // registered as the ring start field.
  bool splitRings = destination && source->nRingStartField >= 0 && destination->nRingStartField < 0 &&
                    GDBGetFieldIndex(destination, "RingStart") < 0;
  int count = GDBGetNumShapes(source);
  // Aims at about a hundred reports but at least one per 1000 shapes: 5000 shapes give a step of
  // 50, 250000 give 2500 cut to 1000, and 40 give 0 raised to 1.
  int step = count / 100;
  if (step > 1000) step = 1000;
  if (step == 0) step = count > 0 ? 1 : 100;
  double lastFraction = -1.0;
  void* state = nullptr;
  int done = 0;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id), ++done) {
    if (count > 0 && done % step == 0) {
      double fraction = static_cast<double>(done) / count;
      if (!fast || fraction != lastFraction) {
        if (!report(fraction)) return 0;
        lastFraction = fraction;
      }
    } else if (!fast && !report(lastFraction < 0 ? 0.0 : lastFraction)) {
      return 0;
    }
    if (fast) {
      GDBShape* shape = GDBGetShapeRef(source, id);
      if (!shape || !destination) continue;
      if (dropVertices) {
        GDBShape bare = {nullptr, 0, shape->pasRecord};
        WriteShape(source, destination, id, &bare, false, nullptr);
      } else {
        WriteShape(source, destination, id, shape, splitRings,
                   splitRings ? _GDBGetRingStartList(source, shape) : nullptr);
      }
      continue;
    }
    GDBShape* whole = nullptr;
    if (wholePolygons) {
      int error = 0;
      // The list from the previous shape is released before the next one is assembled.
      std::free(ringList);
      ringList = nullptr;
      whole = GDBGetWholePolygon(source, id, &ringList, 0, &error);
    }
    GDBOwnedShape ownWhole(source, whole);
    // If no polygon could be assembled, the layer's own shape is used instead.
    const GDBShape* from = whole ? whole : GDBGetShapeRef(source, id);
    if (!from) continue;
    std::unique_ptr<int32_t, HeapFree> rings(
        splitRings ? GDBCountedIntListCopy(whole ? ringList : _GDBGetRingStartList(source, from)) : nullptr);
    // The remap turns the record into the destination's field layout, so with a mapping the copy
    // is owned in the name of the destination.
    GDBOwnedShape copy(mapping ? destination : source, GDBShapeCopy(source, from));
    // This must come before the remap, while the record still has the source's layout and the slot
    // can be found by the source's field index.
    if (whole && ringList && source->nRingStartField >= 0 && copy.shape->pasRecord) {
      int32_t*& slot = copy.shape->pasRecord[source->nRingStartField].l;
      std::free(slot);
      slot = GDBCountedIntListCopy(ringList);
    }
    if (mapping) GDBRemapRecord(source, destination, mapping.get(), copy.shape);
    // The vertices belong to the copy, so they can be freed here without touching the source
    // shape.
    if (dropVertices) {
      std::free(copy.shape->pasVertices);
      copy.shape->pasVertices = nullptr;
      copy.shape->nVertices = 0;
    }
    // Without callbacks each shape is written. A filter that answers 0 does not settle it: the
    // shape callback, if there is one, can still accept the shape.
    bool write = !ops.ShapeFilter && !ops.ShapeCallback;
    if (ops.ShapeFilter) write = ops.ShapeFilter(source, const_cast<GDBShape*>(from), destination, copy.shape) != 0;
    if (!write && ops.ShapeCallback)
      write = ops.ShapeCallback(source, id, const_cast<GDBShape*>(from), destination, copy.shape, state == nullptr,
                                &state, option) != 0;
    if (write && destination) WriteShape(source, destination, id, copy.shape, splitRings, rings.get());
  }
  ownRingList.reset(ringList);
  // The answer is ignored from here on, since all shapes are through and a cancel would have
  // nothing left to stop.
  report(0.99);
  if (count == 0) USleep(150000);
  // Synchronised before completion is reported, and while the temporary cache is still in place.
  if (destination) GDBSyncLayer(destination);
  report(1.0);
  // A copy without a destination answers 0 even when it ran to the end, the same value as a
  // cancelled one.
  return destination ? destination->nSegment : 0;
}

// ---- whole polygons ----

void WholePolygonStructure(GDBLayer_t* source, GDBLayer_t* destination) {
  for (int i = 0; i < source->nFields; ++i) {
    const char* name = source->pasFieldDefn[i].pszName;
    if (IMPSameName(name, "ArcIdList") || IMPSameName(name, "RingStart")) continue;
    GDBCopyFieldStructure(source, i, destination);
  }
  GDBAddField(destination, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
}

// Runs after the remap, so the record is already in the destination's layout and RingStart is
// looked up there. It replaces the vertices and ring list of the copy with those of the assembled
// polygon, and answers 0 for an area without vertices, which is then not written.
int WholePolygonShape(GDBLayer_t* source, int id, GDBShape*, GDBLayer_t* destination, GDBShape* shape, int, void**,
                      int option) {
  int32_t* rings = nullptr;
  int error = 0;
  GDBOwnedShape whole(source, GDBGetWholePolygon(source, id, &rings, option, &error));
  std::unique_ptr<int32_t, HeapFree> ownRings(rings);
  std::free(shape->pasVertices);
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  if (whole.shape && whole.shape->nVertices > 0) {
    // Copied because the assembled polygon is released when this function returns.
    shape->pasVertices = GDBVertexCopy(whole.shape->pasVertices, whole.shape->nVertices);
    shape->nVertices = whole.shape->nVertices;
  }
  int field = GDBGetFieldIndex(destination, "RingStart");
  if (field >= 0 && shape->pasRecord && GDBGetFieldType(destination, field) == GDB_FIELD_COUNTED_INT) {
    std::free(shape->pasRecord[field].l);
    shape->pasRecord[field].l = GDBCountedIntListCopy(rings);
  }
  return shape->nVertices > 0 ? 1 : 0;
}

// ---- topologies ----

// The caller's progress for one copy of several: fractions scaled into
// the copy's share. Copies run one at a time on the calling thread.
struct ProgressShare {
  void (*progress)(double) = nullptr;
  double base = 0, span = 1;
} gShare;

void ScaledProgress(double fraction) {
  if (!gShare.progress) return;
  // The -1 that opens a copy becomes the beginning of its share. With base 0.5 and span 0.25, a
  // fraction of 0.4 is passed on as 0.6.
  if (fraction < 0) fraction = 0;
  gShare.progress(gShare.base + fraction * gShare.span);
}

// For a driver's own topology copy, which spans the whole range and so needs no scaling. It never
// asks for a cancel.
int ForwardProgress(double fraction, const char*, void*) {
  if (gShare.progress) gShare.progress(fraction);
  return 1;
}

// Makes the copy of one topology layer in the output file; its new layer.
GDBLayer_t* CopyTopoLayer(FILE* out, GDBLayer_t* source, const char* options, GDBLRefMap** map) {
  char description[512] = {};
  IMPTrapHere([&] { GDBSegDescIO(source->fp, 0, GDB_SEG_VECTOR, source->nSegment, description); });
  const char* name = source->pszName && *source->pszName ? source->pszName : "Vector";
  GDBLayer_t* made = GDBCreateLayer(out, name, description, options ? options : "");
  if (!made) return nullptr;
  HeapList metadata(GDBMetaDataIO(source->fp, 0, GDB_SEG_VECTOR, source->nSegment, nullptr));
  // Metadata goes over before the shapes, so a LAYER_TYPE among it is already in place when the
  // copy decides how to treat the layer.
  if (metadata) {
    GDBMetaDataMoveREF(metadata.get(), source->fp, out);
    GDBMetaDataIO(out, 1, GDB_SEG_VECTOR, made->nSegment, metadata.get());
  }
  *map = GDBAddLayerToLRefMap(*map, 1, GDB_SEG_VECTOR, fp2filename(source->fp), source->nSegment, fp2filename(out),
                              made->nSegment);
  // Any result of 0 or less, a cancel or an error, counts as failure. The caller must have set
  // gShare for this layer.
  if (GDBVectorCopy(source->fp, source->nSegment, out, made->nSegment, nullptr, nullptr, ScaledProgress) <= 0)
    return nullptr;
  return made;
}

struct LRefMapOwner {
  GDBLRefMap* map = nullptr;
  ~LRefMapOwner() { GDBDestroyLRefMap(map); }
};

int CopyTopo(FILE* out, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char* arcOptions, GDBLayer_t* nodes,
             GDBLayer_t** newNodes, const char* nodeOptions, GDBLayer_t* areas, GDBLayer_t** newAreas,
             const char* areaOptions, void (*progress)(double)) {
  if (!arcs) IMPErrChar(11, IMP_FATAL, "hSrcArcLayer", "");
  if (!out || !fpValidate(out)) IMPErrChar(11, IMP_FATAL, "fpOut", "");
  if (!GDBTopoLayersLinked(arcs, nodes, areas))
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@TopoLayerMustBeLinkedBefCallGDBCopyTopoLayers:Topological layers must be linked "
                       "before\ncalling GDBCopyTopoLayers()."));
  gShare = ProgressShare{progress, 0, 1};
  GDBInfo_s* info = GDBRequireHandleInfo(out, 11);
  // The driver's routine takes areas before nodes, the reverse of this function's own parameter
  // order.
  if (info->CopyTopoLayers)
    return info->CopyTopoLayers(out, arcs, newArcs, arcOptions, areas, newAreas, areaOptions, nodes, newNodes,
                                nodeOptions, ForwardProgress);
  // Arcs weigh double. With nodes and areas n is 4 and the spans are 0.5, 0.25 and 0.25; arcs
  // alone give n = 2 and a span of 1.
  double n = 2 + (nodes ? 1 : 0) + (areas ? 1 : 0);
  LRefMapOwner map;
  struct Job {
    GDBLayer_t* source;
    const char* options;
    double span;
    GDBLayer_t* made;
  } jobs[3] = {
      {arcs, arcOptions, 2 / n, nullptr}, {areas, areaOptions, 1 / n, nullptr}, {nodes, nodeOptions, 1 / n, nullptr}};
  double base = 0;
  for (Job& job : jobs) {
    if (!job.source) continue;
    gShare = ProgressShare{progress, base, job.span};
    job.made = CopyTopoLayer(out, job.source, job.options, &map.map);
    if (!job.made) return 0;
    base += job.span;
  }
  // Done in a second pass because the layers refer to each other, and the map is complete only
  // when the last one has been made.
  for (const Job& job : jobs)
    if (job.made) GDBApplyLRefMapToLayer(out, GDB_SEG_VECTOR, job.made->nSegment, map.map);
  // The caller's pointers are set only after every copy has succeeded; a layer that was not asked
  // for gives null.
  if (newArcs) *newArcs = jobs[0].made;
  if (newAreas) *newAreas = jobs[1].made;
  if (newNodes) *newNodes = jobs[2].made;
  if (progress) progress(1.0);
  return 1;
}

}  // namespace

void GDBSetVectorCpClipCallback(GDBVectorCpShapeFunc clip) { gClipCallback = clip; }

int GDBVectorCp(FILE* source, int sourceSegment, FILE* destination, int destinationSegment, const GDBVectorCpOps* ops,
                int option) {
  // A null ops pointer becomes a set of null members, so Copy never has to test the pointer
  // itself.
  GDBVectorCpOps none = {};
  const GDBVectorCpOps& used = ops ? *ops : none;
  return IMPTrapValue(-1, [&] { return Copy(source, sourceSegment, destination, destinationSegment, used, option); });
}

int GDBVectorCopy(FILE* source, int sourceSegment, FILE* destination, int destinationSegment,
                  GDBVectorCpFilterFunc filter, GDBVectorCpStructureFunc structure,
                  GDBVectorCpOldProgressFunc progress) {
  GDBVectorCpOps ops = {};
  ops.ShapeFilter = filter;
  ops.StructureCallback = structure;
  ops.OldProgress = progress;
  return GDBVectorCp(source, sourceSegment, destination, destinationSegment, &ops, 0);
}

int GDBCopyTopoLayers(FILE* out, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char* arcOptions, GDBLayer_t* nodes,
                      GDBLayer_t** newNodes, const char* nodeOptions, GDBLayer_t* areas, GDBLayer_t** newAreas,
                      const char* areaOptions, void (*progress)(double)) {
  int result = IMPTrapValue(0, [&] {
    return CopyTopo(out, arcs, newArcs, arcOptions, nodes, newNodes, nodeOptions, areas, newAreas, areaOptions,
                    progress);
  });
  // Cleared after the trap, on success and failure alike, so the caller's callback is not kept
  // beyond this call.
  gShare = ProgressShare{};
  return result;
}

int GDBCopyWholePolygonLayer(FILE* source, int sourceSegment, FILE* destination, int destinationSegment,
                             GDBProgressFunc progress) {
  GDBVectorCpOps ops = {};
  ops.CopyStructure = WholePolygonStructure;
  ops.ShapeCallback = WholePolygonShape;
  ops.Progress = progress;
  int former = GDBSetJoinSuppression(1);
  int segment = GDBVectorCp(source, sourceSegment, destination, destinationSegment, &ops, 0);
  // Reached after an error too, since GDBVectorCp traps it and returns -1.
  GDBSetJoinSuppression(former);
  if (segment <= 0 || !destination) return segment;
  // Trapped separately: the shapes are already copied, so trouble with the metadata still returns
  // the new segment.
  IMPTrap([&] {
    HeapList metadata(GDBMetaDataIO(source, 0, GDB_SEG_VECTOR, sourceSegment, nullptr));
    if (metadata) {
      GDBMetaDataMoveREF(metadata.get(), source, destination);
      GDBMetaDataIO(destination, 1, GDB_SEG_VECTOR, segment, metadata.get());
    }
    // These entries and the layer type must follow the wholesale metadata copy, which would
    // otherwise bring back the source's values. The polygons stand alone and no longer refer to
    // arc or node layers.
    GDBSetMetaDataEntry(destination, GDB_SEG_VECTOR, segment, "ARC_REF", nullptr);
    GDBSetMetaDataEntry(destination, GDB_SEG_VECTOR, segment, "NODE_REF", nullptr);
    GDBSetLayerType(GDBGetLayer(destination, segment), GDB_LTYPE_WHOLE_POLYGONS);
  });
  return segment;
}
