// Shapes of a layer through its modify and read caches.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Serves and stores a layer's shapes through two caches keyed by shape id: one of changes waiting
// for the driver, one of shapes read from it. A read looks in the modify cache, then the read
// cache, then asks the driver, converting the record to user units on the way in; WriteThrough
// converts back on the way out. In the modify cache a null value marks a deleted shape, which
// every reader must expect. Layers in direct-write mode get no caches from here, and records of a
// driver that keeps its own memory are then served from converted copies in GDBUserUnitRecords.
const void* Key(int id) { return reinterpret_cast<const void*>(static_cast<intptr_t>(id)); }

// Gives a shape the layer owns to the driver, its record in stored units:
// SetShape, else SetVertices and SetRecord.
void WriteThrough(GDBLayer_t* layer, int id, GDBShape* shape) {
  GDBInfo_s* info = layer->psInfo;
  if (!info) return;
  GDBRecordToStoredUnits(layer, shape->pasRecord);
  if (info->SetShape) {
    info->SetShape(layer, id, shape);
    return;
  }
  if (info->SetVertices) info->SetVertices(layer, id, shape->nVertices, shape->pasVertices);
  if (info->SetRecord) info->SetRecord(layer, id, shape->pasRecord);
}

// A size of zero or less becomes a bounded cache of one entry. The bounded flag matters beyond the
// size: GDBLayerCanHoldTillCommit answers 0 for it, so deletions then go to the driver at once.
// The layer is handed over as the user pointer that the release functions cast back.
CCHCache* NewShapeCache(GDBLayer_t* layer, int capacity, int flags, CCHReleaseFunc release) {
  if (capacity <= 0) {
    capacity = 1;
    flags |= GDB_CACHE_BOUNDED;
  }
  return CCHCreateCache(capacity, flags, release, layer);
}

// Clears the flushing mark however the flush ends.
struct FlushingMark {
  explicit FlushingMark(GDBLayer_t* layer) : layer(layer) { layer->bFlushing = 1; }
  ~FlushingMark() { layer->bFlushing = 0; }
  FlushingMark(const FlushingMark&) = delete;
  FlushingMark& operator=(const FlushingMark&) = delete;
  GDBLayer_t* layer;
};

// Whether converting the record to user units would change it.
bool ConversionChanges(GDBLayer_t* layer, const GDBField* record) {
  if (!record) return false;
  // The conversion factors compared below belong to the field properties, so these are loaded
  // first.
  _GDBLoadFieldProperties(layer);
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& defn = layer->pasFieldDefn[i];
    if (defn.nType == GDB_FIELD_STRING) {
      const char* text = record[i].s;
      size_t length = text ? std::strlen(text) : 0;
      // A text with a blank at either end counts as changed by the conversion; an empty or absent
      // one does not.
      if (length > 0 && (text[0] == ' ' || text[length - 1] == ' ')) return true;
    } else if (GDBIsNumericType(defn.nType) && defn.dfConversionFactor != 1.0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A few shapes of the layer in user units, each made of the driver's
// vertices and a converted copy of its record. Like a read cache it gives
// an id read again the shape it gave before, with any change the caller
// made to it, as long as the driver's record is the one it was made from;
// a record changed in the driver is read afresh into the same place, so
// that values a caller took earlier stay valid. Beyond the last few ids the
// oldest copy is given up, as a read cache gives up entries.
struct GDBUserUnitRecords {
  static constexpr size_t kKept = 64;
  struct Entry {
    int id;
    GDBShape shape;    // pasVertices are the driver's; pasRecord is owned
    GDBField* stored;  // the driver's record it was made from, as stored
  };
  // Callers hold pointers to the shape inside an entry, so the vector must not reallocate. The
  // reserve covers all kKept entries, and UserUnitCopy reuses a place instead of growing past it.
  GDBUserUnitRecords() { entries.reserve(kKept); }  // entries never move
  std::vector<Entry> entries;
  size_t next = 0;  // the entry given up when all are taken
};

namespace {

// Exactly the same value: no tolerance for numbers, and two absent texts
// or lists are the same.
bool SameValue(int type, const GDBField& a, const GDBField& b) {
  if (GDBIsNumericType(type)) return GDBFieldNumber(type, a) == GDBFieldNumber(type, b);
  if (type == GDB_FIELD_STRING) return a.s == b.s || (a.s && b.s && std::strcmp(a.s, b.s) == 0);
  if (type == GDB_FIELD_COUNTED_INT) return a.l == b.l || GDBFieldValueIdentical(type, &a, &b);
  // Types not named above are compared by the bytes of the whole field value.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameStoredRecord(const GDBLayer_t* layer, const GDBField* a, const GDBField* b) {
  // Two absent records are the same; one absent and one present differ, which makes UserUnitCopy
  // rebuild the entry.
  if (!a || !b) return a == b;
  for (int i = 0; i < layer->nFields; ++i)
    if (!SameValue(layer->pasFieldDefn[i].nType, a[i], b[i])) return false;
  return true;
}

// Moves the fresh record's values into the kept one: numbers are written
// over; a text or list is replaced only when it changed.
void Refresh(const GDBLayer_t* layer, GDBField* record, GDBField* fresh) {
  for (int i = 0; i < layer->nFields; ++i) {
    int type = layer->pasFieldDefn[i].nType;
    if (GDBIsNumericType(type)) {
      record[i] = fresh[i];
    } else if (GDBFieldValueIdentical(type, &record[i], &fresh[i])) {
      GDBFieldFree(type, &fresh[i]);
    } else {
      GDBFieldFree(type, &record[i]);
      record[i] = fresh[i];
    }
  }
  // Only the array is freed, since its texts and lists have been moved or freed one by one;
  // GDBRecordFree would free the moved ones again.
  std::free(fresh);
}

// The shape of the id in user units, built on the driver's vertices and a
// converted copy of the driver's record, which is left as stored. Without
// vertices, an id read again keeps those it had.
GDBShape* UserUnitCopy(GDBLayer_t* layer, int id, GDBVertex* vertices, int count, const GDBField* stored,
                       bool withVertices = true) {
  GDBUserUnitRecords*& kept = layer->psUserUnitRecords;
  if (!kept) kept = new GDBUserUnitRecords;
  GDBUserUnitRecords::Entry* entry = nullptr;
  for (GDBUserUnitRecords::Entry& e : kept->entries)
    if (e.id == id) entry = &e;
  // The driver may answer with another vertex array on each read, so the pointers are renewed even
  // when the record is unchanged.
  if (entry && withVertices) {
    entry->shape.pasVertices = vertices;
    entry->shape.nVertices = count;
  }
  if (entry && SameStoredRecord(layer, entry->stored, stored)) return &entry->shape;
  GDBField* fresh = GDBRecordCopy(layer, stored);
  GDBRecordToUserUnits(layer, fresh);
  GDBField* snapshot = GDBRecordCopy(layer, stored);
  if (!entry) {
    if (kept->entries.size() < GDBUserUnitRecords::kKept) {
      kept->entries.push_back({id, {vertices, count, fresh}, snapshot});
      return &kept->entries.back().shape;
    }
    // Places are reused in a circle: the 65th id takes entry 0, the 66th entry 1. The shape's
    // address then stands for the new id, so a pointer to it must not be kept across reads of many
    // other ids.
    entry = &kept->entries[kept->next];
    kept->next = (kept->next + 1) % GDBUserUnitRecords::kKept;
    // Both records are owned and freed; the vertices are the driver's and are simply let go.
    GDBRecordFree(layer, entry->shape.pasRecord);
    GDBRecordFree(layer, entry->stored);
    *entry = {id, {vertices, count, fresh}, snapshot};
    return &entry->shape;
  }
  GDBRecordFree(layer, entry->stored);
  entry->stored = snapshot;
  // Refresh needs two records to move values between. If either is absent the whole record is
  // exchanged instead, and its address changes.
  if (!entry->shape.pasRecord || !fresh) {
    GDBRecordFree(layer, entry->shape.pasRecord);
    entry->shape.pasRecord = fresh;
  } else {
    Refresh(layer, entry->shape.pasRecord, fresh);
  }
  return &entry->shape;
}

}  // namespace

// Ends every pointer handed out by UserUnitCopy. GDBFlushCache calls it, so such records do not
// outlive a flush. The vertices stay, as they belong to the driver.
void GDBFreeUserUnitRecords(GDBLayer_t* layer) {
  if (!layer || !layer->psUserUnitRecords) return;
  for (GDBUserUnitRecords::Entry& e : layer->psUserUnitRecords->entries) {
    GDBRecordFree(layer, e.shape.pasRecord);
    GDBRecordFree(layer, e.stored);
  }
  delete layer->psUserUnitRecords;
  layer->psUserUnitRecords = nullptr;
}

// The record starts with whatever GDBRecordAlloc gives and the vertices start as null with count
// 0. The caller owns the result and frees it with GDBShapeFree.
GDBShape* GDBShapeAlloc(const GDBLayer_t* layer) {
  GDBShape* shape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  shape->pasRecord = GDBRecordAlloc(layer);
  return shape;
}

GDBShape* GDBShapeCopy(const GDBLayer_t* layer, const GDBShape* shape) {
  if (!shape) return nullptr;
  GDBShape* copy = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  // Vertices are copied only when there are some; otherwise the pointer stays null with count 0,
  // because GDBVertexCopy would return a block even for nothing.
  if (shape->nVertices > 0 && shape->pasVertices) {
    copy->pasVertices = GDBVertexCopy(shape->pasVertices, shape->nVertices);
    copy->nVertices = shape->nVertices;
  }
  copy->pasRecord = GDBRecordCopy(layer, shape->pasRecord);
  return copy;
}

// Null is accepted, so the result of a cache removal can be passed in directly. The result is 0 in
// both cases and carries no news.
int GDBShapeFree(const GDBLayer_t* layer, GDBShape* shape) {
  if (!shape) return 0;
  std::free(shape->pasVertices);
  GDBRecordFree(layer, shape->pasRecord);
  std::free(shape);
  return 0;
}

// Creates whichever cache is missing and leaves an existing one alone. A direct-write layer gets
// none, so callers must still test the pointers afterwards.
void GDBEnsureLayerCaches(GDBLayer_t* layer) {
  if (!layer || layer->bDirectWrite) return;
  if (!layer->psModifyCache)
    layer->psModifyCache =
        NewShapeCache(layer, layer->nModifyCacheSize, layer->nModifyCacheFlags, GDBModCacheFlushFunc);
  if (!layer->psReadCache)
    layer->psReadCache = NewShapeCache(layer, layer->nReadCacheSize, layer->nReadCacheFlags, GDBReadCacheFlushFunc);
}

// Release function of the modify cache: takes the entry out and carries out what it stands for, a
// write for a shape or a delete for a null value.
void GDBModCacheFlushFunc(CCHCache* cache, CCHPair* entry, void* user) {
  GDBLayer_t* layer = static_cast<GDBLayer_t*>(user);
  // The key is saved because the entry is removed from its cache below and must not be read after
  // that.
  const void* key = entry->key;
  int id = static_cast<int>(reinterpret_cast<intptr_t>(key));
  // A read copy of this id predates the pending change, so it is dropped and the next read asks
  // the driver again.
  if (layer->psReadCache) GDBShapeFree(layer, static_cast<GDBShape*>(CCHDelete(layer->psReadCache, key)));
  GDBShape* shape = static_cast<GDBShape*>(CCHDelete(cache, key));
  if (shape) {
    GDBOwnedShape owned(layer, shape);  // freed however the driver's write ends
    WriteThrough(layer, id, shape);
  } else if (layer->psInfo && layer->psInfo->DeleteShape) {
    layer->psInfo->DeleteShape(layer, id);
  }
}

// Release function for entries with nothing to write: the shape is only freed. The cache of
// deleted shapes uses it too.
void GDBReadCacheFlushFunc(CCHCache* cache, CCHPair* entry, void* user) {
  GDBShapeFree(static_cast<GDBLayer_t*>(user), static_cast<GDBShape*>(CCHDelete(cache, entry->key)));
}

void GDBFlushCache(GDBLayer_t* layer) {
  if (!layer) return;
  // Pending changes go first, while the mark is set; their release also removes the read copies of
  // the same ids. After this function no shape or record reference taken earlier from the caches
  // may be used.
  if (layer->psModifyCache) {
    FlushingMark mark(layer);
    CCHFlushCache(layer->psModifyCache);
  }
  if (layer->psReadCache) CCHFlushCache(layer->psReadCache);
  if (layer->psDeletedCache) CCHFlushCache(layer->psDeletedCache);
  GDBFreeUserUnitRecords(layer);
}

int GDBLayerCanHoldTillCommit(const GDBLayer_t* layer) {
  // Only an unbounded modify cache can keep every change until commit, since a bounded one may
  // have to give up entries earlier.
  return layer && layer->psModifyCache && !(layer->psModifyCache->flags & GDB_CACHE_BOUNDED) ? 1 : 0;
}

// Makes the shape a single point taken from its record, replacing the vertices it had. One
// coordinate field is enough, and a coordinate whose field is not numeric stays 0: X = 3, Y = 4
// and a height that is a text give (3, 4, 0).
void _GDBSetCoordFromAttrib(const GDBLayer_t* layer, GDBShape* shape) {
  if (!layer || !shape || (layer->nXCoordField < 0 && layer->nYCoordField < 0)) return;
  GDBVertex v = {0, 0, 0};
  const GDBField* record = shape->pasRecord;
  auto take = [&](int field, double* out) {
    int type = GDBGetFieldType(layer, field);
    if (record && GDBIsNumericType(type)) *out = GDBFieldNumber(type, record[field]);
  };
  take(layer->nXCoordField, &v.x);
  take(layer->nYCoordField, &v.y);
  take(layer->nHeightField, &v.z);
  std::free(shape->pasVertices);
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
  shape->pasVertices[0] = v;
  shape->nVertices = 1;
}

// The reverse of _GDBSetCoordFromAttrib: the first vertex is written into the coordinate fields,
// later vertices are ignored, and a shape without vertices or record is left alone.
void _GDBSetAttribFromCoord(const GDBLayer_t* layer, GDBShape* shape) {
  if (!layer || !shape || (layer->nXCoordField < 0 && layer->nYCoordField < 0)) return;
  if (shape->nVertices < 1 || !shape->pasRecord) return;
  const GDBVertex& v = shape->pasVertices[0];
  auto put = [&](int field, double value) {
    int type = GDBGetFieldType(layer, field);
    if (GDBIsNumericType(type)) GDBStoreNumber(type, &shape->pasRecord[field], value);
  };
  put(layer->nXCoordField, v.x);
  put(layer->nYCoordField, v.y);
  put(layer->nHeightField, v.z);
}

// Returns a borrowed shape, null for an id that is pending deletion. Outside direct-write mode a
// shape read from the driver is placed in the read cache, so reading the id again gives the same
// pointer until the entry is replaced or released.
GDBShape* GDBGetShapeRef(GDBLayer_t* layer, int id) {
  if (!layer || id == -1) return nullptr;
  GDBInfo_s* info = layer->psInfo;
  if (layer->bDirectWrite) {
    GDBShape* shape = info && info->GetShape ? info->GetShape(layer, id) : nullptr;
    if (!shape) return nullptr;
    // A shape handed over is no longer the driver's, so it can be converted where it stands.
    if (info->Caps.ShapesHandedOver) {
      GDBRecordToUserUnits(layer, shape->pasRecord);
      return shape;
    }
    // The driver's own shape converted in place would have its values
    // converted again by every later read and written back so.
    if (!ConversionChanges(layer, shape->pasRecord)) return shape;
    return UserUnitCopy(layer, id, shape->pasVertices, shape->nVertices, shape->pasRecord);
  }
  _GDBLoadFieldProperties(layer);
  if (!layer->psReadCache) GDBEnsureLayerCaches(layer);
  // The modify cache is asked first, because its shape is newer than anything in the read cache or
  // the driver.
  if (CCHPair* pending = CCHFindEntry(layer->psModifyCache, Key(id))) return static_cast<GDBShape*>(pending->value);
  if (CCHPair* read = CCHFindEntry(layer->psReadCache, Key(id))) return static_cast<GDBShape*>(read->value);
  if (!info) return nullptr;
  GDBShape* shape = nullptr;
  if (info->GetShape) {
    shape = info->GetShape(layer, id);
    if (!shape) return nullptr;
    // The driver keeps a shape it does not hand over: only a copy may be
    // converted, or its next answer would be converted twice.
    if (!info->Caps.ShapesHandedOver) shape = GDBShapeCopy(layer, shape);
    GDBRecordToUserUnits(layer, shape->pasRecord);
  } else {
    int count = 0;
    GDBVertex* vertices = info->GetVertices ? info->GetVertices(layer, id, &count) : nullptr;
    GDBField* record = info->GetRecord ? info->GetRecord(layer, id) : nullptr;
    // When the driver delivers shapes in parts, the id counts as missing only if both parts are
    // absent; a record without vertices is still a shape.
    if (!vertices && !record) return nullptr;
    GDBShape given = {vertices, vertices ? count : 0, record};
    // Parts handed over only need a shell around them, while parts the driver keeps must be copied
    // before conversion.
    if (info->Caps.ShapesHandedOver) {
      shape = static_cast<GDBShape*>(std::malloc(sizeof(GDBShape)));
      *shape = given;
    } else {
      shape = GDBShapeCopy(layer, &given);
    }
    GDBRecordToUserUnits(layer, shape->pasRecord);
  }
  // This comes after the conversion so that the point is made from user units.
  _GDBSetCoordFromAttrib(layer, shape);
  if (layer->psReadCache) CCHUpdate(layer->psReadCache, Key(id), shape);
  if (!layer->psReadCache || CCHFind(layer->psReadCache, Key(id)) != shape) {
    // A cache that could not take the shape would leave it to nobody.
    GDBShapeFree(layer, shape);
    return nullptr;
  }
  return shape;
}

// The copy belongs to the caller, who frees it with GDBShapeFree; a missing shape gives null.
GDBShape* GDBGetShape(GDBLayer_t* layer, int id) { return GDBShapeCopy(layer, GDBGetShapeRef(layer, id)); }

// Stores a copy, so the caller keeps its own shape. Undo information is collected first, then
// coordinates and fields are brought into step, and at last the copy goes to the driver in
// direct-write mode or during a flush, and into the modify cache otherwise.
void GDBSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  if (!layer || !shape) return;
  FILE* fp = layer->fp;
  if (!fp || !fpTestFlag(fp, FPF_WRITE))
    IMPError(46, IMP_ERROR,
             NLSLookup("@GDBSetShapeCalledOnReadOnly_FLN_:GDBSetShape() called on read-only file.\nFile = `%s'\n"),
             fp ? fp2filename(fp) : "");
  _GDBLoadFieldProperties(layer);
  GDBCheckReadOnlyFields(layer, id, shape);
  layer->nFlags |= GDB_LAYER_MODIFIED;
  ++layer->nWrites;
  layer->bExtentsStale = 1;
  // The journal needs the state before the change, so it is read and recorded before anything is
  // stored.
  if (layer->psUndoJournal) {
    GDBShape* before = GDBGetShape(layer, id);
    GDB_EDIT_CALL(JournalAdd, layer, GDB_UNDO_MODIFIED, id, before);
    GDBShapeFree(layer, before);
  }
  if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_MODIFIED, layer, id);

  GDBShape* copy = GDBShapeCopy(layer, shape);
  // Whichever side changed wins. With a stored point (3, 4, 0), an unmoved vertex and X set to 5
  // give the point (5, 4, 0); a vertex moved to (7, 4, 0) sets X to 7, whatever the record said.
  if (layer->nXCoordField >= 0 || layer->nYCoordField >= 0) {
    const GDBShape* stored = GDBGetShapeRef(layer, id);
    bool samePoint =
        stored && stored->nVertices > 0 && copy->nVertices > 0 && stored->pasVertices[0].x == copy->pasVertices[0].x &&
        stored->pasVertices[0].y == copy->pasVertices[0].y && stored->pasVertices[0].z == copy->pasVertices[0].z;
    if (copy->nVertices == 0 || samePoint)
      _GDBSetCoordFromAttrib(layer, copy);
    else
      _GDBSetAttribFromCoord(layer, copy);
  }
  // Must follow the coordinate step, because the geometry fields and the search tree have to match
  // the final vertices.
  GDBSetGeometryFields(layer, copy);
  GDBQuadTreeSet(layer, id, copy);

  if (!layer->psModifyCache) GDBEnsureLayerCaches(layer);
  if ((layer->bDirectWrite || layer->bFlushing) && layer->psInfo &&
      (layer->psInfo->SetShape || layer->psInfo->SetVertices || layer->psInfo->SetRecord)) {
    GDBOwnedShape owned(layer, copy);
    WriteThrough(layer, id, copy);
    return;
  }
  if (!layer->psModifyCache) {
    GDBShapeFree(layer, copy);
    return;
  }
  GDBShape* old = nullptr;
  if (CCHPair* pending = CCHFindEntry(layer->psModifyCache, Key(id))) {
    // The old shape is only set aside here, since the owner is still to be shown it next to the
    // new one; it is freed last.
    old = static_cast<GDBShape*>(pending->value);
    pending->value = copy;
  } else {
    // The id leaves the read cache so that it is held in one cache only. If it was not cached
    // there, old is null and the owner is told so.
    old = static_cast<GDBShape*>(CCHDelete(layer->psReadCache, Key(id)));
    CCHUpdate(layer->psModifyCache, Key(id), copy);
    if (!CCHFindEntry(layer->psModifyCache, Key(id))) {
      // A full bounded cache that could not make room: write at once
      // rather than lose the change.
      WriteThrough(layer, id, copy);
      GDBShapeFree(layer, copy);
      GDBShapeFree(layer, old);
      return;
    }
  }
  GDB_OWNER_CALL(ShapeModified, layer, id, old, copy);
  GDBShapeFree(layer, old);
}

// Avoids building a whole shape when only the record is wanted: after both caches it asks the
// driver's GetRecord and does not cache the answer. Direct-write layers, and drivers without that
// call, go through GDBGetShapeRef.
GDBField* GDBGetRecordRef(GDBLayer_t* layer, int id) {
  if (!layer) return nullptr;
  if (!layer->bDirectWrite) {
    if (!layer->psReadCache) GDBEnsureLayerCaches(layer);
    if (CCHPair* pending = CCHFindEntry(layer->psModifyCache, Key(id))) {
      GDBShape* shape = static_cast<GDBShape*>(pending->value);
      return shape ? shape->pasRecord : nullptr;
    }
    if (CCHPair* read = CCHFindEntry(layer->psReadCache, Key(id))) {
      GDBShape* shape = static_cast<GDBShape*>(read->value);
      return shape ? shape->pasRecord : nullptr;
    }
    if (GDBInfo_s* info = layer->psInfo; info && info->GetRecord) {
      GDBField* record = info->GetRecord(layer, id);
      // A record that conversion would leave alone is returned as the driver gave it, without a
      // copy.
      if (!ConversionChanges(layer, record)) return record;
      if (info->Caps.ShapesHandedOver) {
        GDBRecordToUserUnits(layer, record);
        return record;
      }
      // The vertices are unknown on this path, so the flag tells UserUnitCopy to keep those of an
      // earlier read.
      return UserUnitCopy(layer, id, nullptr, 0, record, false)->pasRecord;
    }
  }
  GDBShape* shape = GDBGetShapeRef(layer, id);
  return shape ? shape->pasRecord : nullptr;
}

// The pointer leads into the record GDBGetRecordRef returns and lives no longer than that record
// does.
GDBField* GDBGetFieldValue(GDBLayer_t* layer, int id, int field) {
  if (!layer || field < 0 || field >= layer->nFields) return nullptr;
  GDBField* record = GDBGetRecordRef(layer, id);
  return record ? &record[field] : nullptr;
}

// A missing shape or a field out of range gives 0.0, which a caller cannot tell from a stored
// zero.
double GDBGetValue(GDBLayer_t* layer, int id, int field) {
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  return value ? GDBFieldNumber(GDBGetFieldType(layer, field), *value) : 0.0;
}

// A pending shape is edited where it is; any other is copied, changed and passed to GDBSetShape.
// An id pending deletion is left as it is, and the owner hears of the field only if something was
// written.
void GDBSetFieldValue(GDBLayer_t* layer, int id, int field, GDBField value) {
  if (!layer || field < 0 || field >= layer->nFields) return;
  int type = layer->pasFieldDefn[field].nType;
  bool written = false;
  {
    GDBBatchScope batch(layer);
    CCHPair* pending = layer->psModifyCache ? CCHFindEntry(layer->psModifyCache, Key(id)) : nullptr;
    if (pending) {
      GDBShape* shape = static_cast<GDBShape*>(pending->value);
      if (shape && shape->pasRecord) {
        // The undo set is told while the pending shape still has its former value.
        if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_MODIFIED, layer, id);
        GDBFieldFree(type, &shape->pasRecord[field]);
        shape->pasRecord[field] = GDBFieldCopy(type, &value);
        _GDBSetCoordFromAttrib(layer, shape);
        layer->nFlags |= GDB_LAYER_MODIFIED;
        ++layer->nWrites;
        written = true;
      }
    } else if (GDBShape* copy = GDBGetShape(layer, id)) {
      GDBOwnedShape owned(layer, copy);
      if (copy->pasRecord) {
        GDBFieldFree(type, &copy->pasRecord[field]);
        copy->pasRecord[field] = GDBFieldCopy(type, &value);
        GDBSetShape(layer, id, copy);
        written = true;
      }
    }
  }
  if (written) GDB_OWNER_CALL(FieldModified, layer, id, field);
}

GDBField* GDBGetRecord(GDBLayer_t* layer, int id) { return GDBRecordCopy(layer, GDBGetRecordRef(layer, id)); }

// Replaces the whole record and, on layers with coordinate fields, moves the point to match it.
// For an id without a shape the copy is freed and nothing is stored.
void GDBSetRecord(GDBLayer_t* layer, int id, const GDBField* record) {
  if (!layer) return;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  ++layer->nWrites;
  // Copied before the old record is freed below, so the caller may pass the pending record itself.
  GDBField* copy = GDBRecordCopy(layer, record);
  CCHPair* pending = layer->psModifyCache ? CCHFindEntry(layer->psModifyCache, Key(id)) : nullptr;
  if (pending && pending->value) {
    GDBShape* shape = static_cast<GDBShape*>(pending->value);
    if (layer->psUndoShapeSet) GDBUndoShapeSetAdd(layer->psUndoShapeSet, GDB_UNDO_MODIFIED, layer, id);
    GDBRecordFree(layer, shape->pasRecord);
    shape->pasRecord = copy;
    _GDBSetCoordFromAttrib(layer, shape);
    return;
  }
  GDBOwnedShape shape(layer, GDBGetShape(layer, id));
  if (!shape.shape) {
    GDBRecordFree(layer, copy);
    return;
  }
  GDBRecordFree(layer, shape.shape->pasRecord);
  shape.shape->pasRecord = copy;
  // The new record decides the point here; GDBSetShape may then see a moved vertex and write the
  // same coordinates back into the fields.
  _GDBSetCoordFromAttrib(layer, shape.shape);
  GDBSetShape(layer, id, shape.shape);
}
