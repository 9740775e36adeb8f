// The memory driver: layers whose shapes are held whole by id, the file and layer slots, the registration, creation,
// a layer copied into a new memory file, and the edit list that records the ids of shapes changed.
#include "base/gdbfrmts/memory/memory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/memcommon/memlayers.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/cchcache.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Holds vector layers wholly in memory: each file is a record on gFiles owning an array of layers,
// and each layer's driver record owns a table of shapes indexed by shape id. The slots find the
// file by its handle and refuse a layer whose file is not on that list. A new shape gets its id
// from MRYCreateShape, after which its vertices, record or whole content can be stored under that
// id. Storing or deleting shape data marks the layer modified and, while an edit list is kept,
// adds the shape's id to it.
enum { kEditListSize = 500, kEditListFlags = CCH_KEEP_VALUES | 1 };

// The capacity equals the size of slots, and a null slot is an id not in use. The record owns its
// shapes, edit list, styles and metadata, which FreeLayer releases, since there is no destructor
// to do it.
struct MRYLayerInfo_t {
  int capacity = 0;
  int created = 0;
  std::vector<GDBShape*> slots;
  // No slot below this one is empty: new shapes without a wanted id start
  // looking here, so filling a layer stays linear in its shape count.
  int firstFree = 0;
  ProjInfo_t projection;
  CCHCache* editList = nullptr;
  int extentsInitialised = 0;
  ARTStyleList_t* styles = nullptr;
  StringList metadata = nullptr;
};

// Owns its layers and metadata, released by MRYClose. lastLayerId only rises, so the segment
// number of a deleted layer is not given out again while the file is open.
struct MRYInfo_t {
  MRYInfo_t* next = nullptr;
  FILE* handle = nullptr;
  MemLayerArray layers;
  int lastLayerId = 0;
  StringList metadata = nullptr;
};

MRYInfo_t* gFiles = nullptr;

// Only searches: the order of the list stays as it was, and an unknown handle gives null.
MRYInfo_t* Promote(const void* fp) {
  for (MRYInfo_t* f = gFiles; f; f = f->next)
    if (f->handle == fp) return f;
  return nullptr;
}

// The memory-layer record of a layer of one of our files; null otherwise.
MRYLayerInfo_t* InfoOf(GDBLayer_t* layer) {
  // The file is checked before the cast, because pDriverData is known to be this driver's record
  // only for layers of files on gFiles.
  if (!layer || !Promote(layer->fp)) return nullptr;
  return static_cast<MRYLayerInfo_t*>(layer->pDriverData);
}

GDBLayer_t* FindLayer(MRYInfo_t* file, int id) { return file ? MemFindLayer(file->layers, id) : nullptr; }

// The id itself is the key and there is no value, so repeated changes to one shape leave a single
// entry. Without an edit list this does nothing.
void Record(MRYLayerInfo_t* info, int id) {
  if (info->editList) CCHUpdate(info->editList, reinterpret_cast<const void*>(static_cast<intptr_t>(id)), nullptr);
}

// Accepts a null record, so callers can pass the result of InfoOf unchecked. An id outside the
// table and an empty slot both give null.
GDBShape* Slot(MRYLayerInfo_t* info, int id) {
  if (!info || id < 0 || id >= info->capacity) return nullptr;
  return info->slots[static_cast<size_t>(id)];
}

void FreeLayer(GDBLayer_t* layer) {
  MRYLayerInfo_t* info = static_cast<MRYLayerInfo_t*>(layer->pDriverData);
  if (info) {
    // The shapes go first, while the layer they are freed against is still whole.
    for (GDBShape* shape : info->slots) GDBShapeFree(layer, shape);
    if (info->editList) CCHDeleteCache(info->editList);
    DestroyStringList(info->metadata);
    GDBDestroyStyleList(info->styles);
    delete info;
  }
  // Cleared so that GDBLayerFree is not handed a pointer to the record just deleted.
  layer->pDriverData = nullptr;
  GDBLayerFree(layer);
}

// ---- file slots ----

int MRYClose(FILE* fp) {
  MRYInfo_t* file = Promote(fp);
  if (!file) return 0;
  RawClose(fp);
  fpDealloc(fp);
  for (GDBLayer_t* layer : file->layers) FreeLayer(layer);
  DestroyStringList(file->metadata);
  // Walking the links rather than the records lets the head and a later record be taken out the
  // same way. The record must leave the list before it is deleted, or the next lookup would read
  // freed memory.
  for (MRYInfo_t** link = &gFiles; *link; link = &(*link)->next)
    if (*link == file) {
      *link = file->next;
      break;
    }
  delete file;
  return 0;
}

int MRYSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  if (layerType != GDB_SEG_VECTOR) return 0;
  return MemSegDescIO(FindLayer(Promote(fp), segment), mode, text);
}

int MRYSegNext(FILE* fp, int layerType, int previous) {
  MRYInfo_t* file = Promote(fp);
  return file ? MemSegNext(file->layers, layerType, previous) : -1;
}

int MRYSync(FILE* fp) {
  MRYInfo_t* file = Promote(fp);
  return file ? MemSync(file->layers) : 0;
}

GDBLayer_t* MRYGetLayer(FILE* fp, int segment) { return FindLayer(Promote(fp), segment); }

GDBLayer_t* MRYCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  MRYInfo_t* file = Promote(fp);
  if (!file) return nullptr;
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  file->layers.push_back(layer);
  // Numbers start at 1 and follow creation, independent of the layer's position in the array.
  layer->nSegment = ++file->lastLayerId;
  // The driver record must be attached before any layer slot is used, as they all reach their data
  // through it.
  MRYLayerInfo_t* info = new MRYLayerInfo_t();
  InitProjInfo(&info->projection, 0);
  layer->pDriverData = info;
  // Shapes live in the slot table: reads and writes go straight to it,
  // and a layer in memory may always be written.
  layer->bDirectWrite = 1;
  layer->nFlags |= GDB_LAYER_WRITABLE;
  // The texts the new layer came with are freed before their pointers are replaced.
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name);
  layer->pszDescription = _HString(description);
  return layer;
}

int MRYDeleteLayer(FILE* fp, int segment) {
  MRYInfo_t* file = Promote(fp);
  // The layer leaves the array before it is freed, so no later lookup can reach it. The others
  // keep their segment numbers even if their position changes.
  GDBLayer_t* layer = file ? MemTakeLayer(file->layers, segment) : nullptr;
  if (!layer) return 0;
  FreeLayer(layer);
  return 1;
}

StringList MRYMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList entries) {
  MRYInfo_t* file = Promote(fp);
  if (!file) return nullptr;
  // Points at the owner's own field, so a replacement changes the stored list. It stays null for
  // another layer type or an unknown segment.
  StringList* list = nullptr;
  if (layerType == GDB_LAYERTYPE_FILE) {
    list = &file->metadata;
  } else if (layerType == GDB_SEG_VECTOR) {
    GDBLayer_t* layer = FindLayer(file, number);
    if (layer) list = &static_cast<MRYLayerInfo_t*>(layer->pDriverData)->metadata;
  }
  return MemMetaDataIO(list, mode, entries);
}

// ---- layer slots ----

int MRYGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || !projection) return 0;
  *projection = info->projection;
  // Later reads answer the canonical form of the name.
  DecodeGeosys(info->projection.geosys, info->projection.geosys);
  return 1;
}

int MRYSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || !projection) return 0;
  info->projection = *projection;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 1;
}

// Iteration starts from -1. With shapes at 0 and 3 the answers are 0, 3 and then -1. The previous
// id need not still hold a shape, so deleting the current one does not break a walk.
int MRYGetNextShapeId(GDBLayer_t* layer, int previous) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || previous < -1 || previous >= info->capacity) return -1;
  for (int id = previous + 1; id < info->capacity; ++id)
    if (info->slots[static_cast<size_t>(id)]) return id;
  return -1;
}

int MRYDeleteShape(GDBLayer_t* layer, int id) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info) return 0;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  if (id < 0 || id >= info->capacity) return 0;
  // A reference, so that clearing it below empties the table entry itself. Deleting an already
  // empty slot also answers 1 and is recorded.
  GDBShape*& slot = info->slots[static_cast<size_t>(id)];
  GDBShapeFree(layer, slot);
  slot = nullptr;
  // Keeps the rule that no slot below firstFree is empty: with firstFree at 10, deleting shape 4
  // brings it down to 4.
  if (id < info->firstFree) info->firstFree = id;
  Record(info, id);
  return 1;
}

// Grants the wanted id if its slot is empty, else the lowest empty one. The new shape enters the
// edit list only when something is stored in it.
int MRYCreateShape(GDBLayer_t* layer, int wanted) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info) return -1;
  // An empty table grows to (0 + 500) * 1.2 = 600 slots, then to 1320. A wanted id of 2000 in an
  // empty table gives 2001, so that the id itself fits. The table may move in memory when it
  // grows, but the shapes it points to stay where they are.
  if (info->created >= info->capacity || wanted >= info->capacity) {
    int grown = static_cast<int>((info->capacity + 500) * 1.2);
    if (wanted + 1 > grown) grown = wanted + 1;
    info->slots.resize(static_cast<size_t>(grown), nullptr);
    info->capacity = grown;
  }
  // Counts grants, not living shapes: a delete does not lower it, so the table can grow while some
  // slots are empty.
  ++info->created;
  int id = wanted;
  // A negative id means no preference, and an occupied one is not overwritten; both take the first
  // empty slot instead.
  if (id < 0 || info->slots[static_cast<size_t>(id)]) {
    id = info->firstFree;
    while (info->slots[static_cast<size_t>(id)]) ++id;
    info->firstFree = id;
  }
  info->slots[static_cast<size_t>(id)] = GDBShapeAlloc(layer);
  // The slot just above may already be filled, which the search skips. If 1 is granted first,
  // firstFree stays 0; the next free choice is 0 and moves it to 1, and the one after passes over
  // 1 and answers 2.
  if (id == info->firstFree) ++info->firstFree;
  return id;
}

// Answers the stored array, not a copy, so it is good only until the shape's vertices are replaced
// or the shape is deleted. When there is no shape, the count is left as the caller had it.
GDBVertex* MRYGetVertices(GDBLayer_t* layer, int id, int* count) {
  GDBShape* shape = Slot(InfoOf(layer), id);
  if (!shape) return nullptr;
  if (count) *count = shape->nVertices;
  return shape->pasVertices;
}

int MRYSetVertices(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices) {
  MRYLayerInfo_t* info = InfoOf(layer);
  GDBShape* shape = Slot(info, id);
  if (!shape) return 0;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  std::free(shape->pasVertices);
  // A count of zero or less stores no array and a count of 0, which keeps the pointer and the
  // count in step. The layer's extents are not changed here.
  shape->pasVertices = count > 0 ? GDBVertexCopy(vertices, count) : nullptr;
  shape->nVertices = count > 0 ? count : 0;
  Record(info, id);
  return 1;
}

// The record stays owned by the shape and is freed when another is set.
GDBField* MRYGetRecord(GDBLayer_t* layer, int id) {
  GDBShape* shape = Slot(InfoOf(layer), id);
  return shape ? shape->pasRecord : nullptr;
}

int MRYSetRecord(GDBLayer_t* layer, int id, const GDBField* record) {
  MRYLayerInfo_t* info = InfoOf(layer);
  GDBShape* shape = Slot(info, id);
  if (!shape) return 0;
  GDBRecordFree(layer, shape->pasRecord);
  layer->nFlags |= GDB_LAYER_MODIFIED;
  shape->pasRecord = GDBRecordCopy(layer, record);
  Record(info, id);
  return 1;
}

int MRYSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || !shape) return 0;
  // Only ids that CreateShape granted have a slot; anything else would
  // write outside the table.
  if (id < 0 || id >= info->capacity) return 0;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  GDBShape*& slot = info->slots[static_cast<size_t>(id)];
  GDBShapeFree(layer, slot);
  // The table gets its own copy, so the caller keeps ownership of the shape passed in.
  slot = GDBShapeCopy(layer, shape);
  Record(info, id);
  // A shape without vertices has no extents to add, and leaves the initialised flag as it was.
  if (shape->nVertices <= 0) return 1;
  GDBVertex lo, hi;
  GDBFindExtents(shape->pasVertices, shape->nVertices, &lo, &hi);
  // With zero extents, a first shape from (5, 5) to (8, 9) sets exactly that box; widening alone
  // would leave the minimum at 0.
  if (!info->extentsInitialised && layer->sExtentMin.x == 0 && layer->sExtentMax.x == 0 && layer->sExtentMin.y == 0 &&
      layer->sExtentMax.y == 0) {
    // Extents set to zeros would otherwise keep the origin inside them.
    layer->sExtentMin = lo;
    layer->sExtentMax = hi;
  }
  // From now on extents of all zeros count as real ones and are widened rather than replaced.
  info->extentsInitialised = 1;
  // Extents only widen: replacing or deleting a shape does not shrink them.
  if (lo.x < layer->sExtentMin.x) layer->sExtentMin.x = lo.x;
  if (lo.y < layer->sExtentMin.y) layer->sExtentMin.y = lo.y;
  if (hi.x > layer->sExtentMax.x) layer->sExtentMax.x = hi.x;
  if (hi.y > layer->sExtentMax.y) layer->sExtentMax.y = hi.y;
  return 1;
}

int MRYAddField(GDBLayer_t* layer, const char*, int type, const GDBField* defaultValue) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info) return 1;
  layer->nFlags |= GDB_LAYER_MODIFIED;
  // The count before the new field, which is not raised here. It is therefore also the index at
  // which the new value goes, and the caller must raise it afterwards.
  int n = layer->nFields;
  for (int id = 0; id < info->capacity; ++id) {
    GDBShape* shape = info->slots[static_cast<size_t>(id)];
    if (!shape) continue;
    // A shape with no record array yet gets a fresh one, as realloc of null allocates.
    GDBField* grown = static_cast<GDBField*>(std::realloc(shape->pasRecord, sizeof(GDBField) * (n + 1)));
    grown[n] = GDBFieldCopy(type, defaultValue);
    shape->pasRecord = grown;
    Record(info, id);
  }
  return 1;
}

// The list stays owned by the layer; setting another one frees it.
ARTStyleList_t* MRYGetRst(GDBLayer_t* layer) {
  MRYLayerInfo_t* info = InfoOf(layer);
  return info ? info->styles : nullptr;
}

int MRYSetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info) return 0;
  // Copied before the old list is destroyed, so passing the layer's own list back in works.
  ARTStyleList_t* copy = GDBCopyStyleList(styles);
  GDBDestroyStyleList(info->styles);
  info->styles = copy;
  return 1;
}

}  // namespace

GDBInfo_s* MRYRegister() {
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_MEMORY);
  // Already registered: the slots set the first time stay as they are.
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->Create = MRYCreate;
  info->Close = MRYClose;
  info->SegDescIO = MRYSegDescIO;
  info->SegNext = MRYSegNext;
  info->Sync = MRYSync;
  info->GetLayer = MRYGetLayer;
  info->CreateLayer = MRYCreateLayer;
  info->DeleteLayer = MRYDeleteLayer;
  info->GetProjectionInfo = MRYGetProjectionInfo;
  info->SetProjectionInfo = MRYSetProjectionInfo;
  info->GetNextShapeId = MRYGetNextShapeId;
  info->DeleteShape = MRYDeleteShape;
  info->CreateShape = MRYCreateShape;
  info->GetVertices = MRYGetVertices;
  info->SetVertices = MRYSetVertices;
  info->GetRecord = MRYGetRecord;
  info->SetRecord = MRYSetRecord;
  info->GetShape = MRYGetShape;
  info->SetShape = MRYSetShape;
  info->AddField = MRYAddField;
  info->GetRst = MRYGetRst;
  info->SetRst = MRYSetRst;
  info->MetaDataIO = MRYMetaDataIO;
  std::strcpy(info->ShortName, "MRY");
  info->Description = "Memory";
  GDBCaps_t& c = info->Caps;
  c.HasGeometry = 1;
  c.HasAttributes = 1;
  c.CapWord4 = 1;
  c.CapWord5 = 1;
  c.CapWord6 = 1;
  c.CanModifyShapes = 1;
  c.UpdateModeDefault = 1;
  c.CanModifyAttributes = 1;
  c.MaxLayers = 0;
  c.CanModifyOverlayOutput = 1;
  c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  c.CapWord21 = 0;
  c.ShapesHandedOver = 0;
  c.CapWord26 = c.CapWord27 = c.CapWord28 = 1;
  c.NoCreateList = 1;
  c.NoFileMask = 1;
  return info;
}

FILE* MRYCreate(const char* name, int, int, int channels, int, const char*) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    if (channels != 0)
      IMPError(11, IMP_FATAL,
               NLSLookup("@MRYformatNoSupportRasterParamBandMustBe0Not_NUM_:The MRY format does not support "
                         "rasters.\nParameter bands must be 0 (now bands = %d).\n"),
               channels);
    // The record is tied to the handle and put on gFiles before it is answered, because every slot
    // looks the file up there.
    MRYInfo_t* file = new MRYInfo_t();
    FILE* fp = static_cast<FILE*>(fpAlloc(name ? name : "", GDB_FORMAT_MEMORY, file));
    file->handle = fp;
    file->next = gFiles;
    gFiles = file;
    fpSETflag(fp, FPF_WRITE);
    // No channel is ever read, so the start offset describes nothing; the
    // raw engine takes no negative one.
    RawDefine(fp, 512, 512, 0, 1, 2, 0);
    return fp;
  });
}

GDBShape* MRYGetShape(GDBLayer_t* layer, int id) { return Slot(InfoOf(layer), id); }

CCHCache* MRYInitEditList(GDBLayer_t* layer) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info) return nullptr;
  // Starting again while a list exists keeps that list and its ids.
  if (!info->editList) info->editList = CCHCreateCache(kEditListSize, kEditListFlags, nullptr, nullptr);
  return info->editList;
}

void MRYClearEditList(GDBLayer_t* layer) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || !info->editList) return;
  // Emptied by replacing the cache, so a pointer got earlier from MRYInitEditList is no longer
  // valid.
  CCHDeleteCache(info->editList);
  info->editList = CCHCreateCache(kEditListSize, kEditListFlags, nullptr, nullptr);
}

int* MRYGetEditList(GDBLayer_t* layer, int* count) {
  MRYLayerInfo_t* info = InfoOf(layer);
  // Set first, so that the early return also leaves a count of 0.
  if (count) *count = 0;
  if (!info || !info->editList) return nullptr;
  CCHPair** entries = CCHGetAllEntries(info->editList);
  int n = 0;
  while (entries && entries[n]) ++n;
  // Room for at least one id, so an empty edit list asks for a real block and differs from a layer
  // that keeps none.
  int* ids = static_cast<int*>(std::malloc(sizeof(int) * (n > 0 ? n : 1)));
  for (int i = 0; i < n; ++i) ids[i] = static_cast<int>(reinterpret_cast<intptr_t>(entries[i]->key));
  // Frees the array of pointers only; the pairs are still in the cache.
  std::free(entries);
  if (count) *count = n;
  return ids;
}

void MRYDestroyEditList(GDBLayer_t* layer) {
  MRYLayerInfo_t* info = InfoOf(layer);
  if (!info || !info->editList) return;
  CCHDeleteCache(info->editList);
  // With the pointer null, later changes are no longer recorded until a list is started again.
  info->editList = nullptr;
}

FILE* GDBCreateMemCopy(GDBLayer_t* source) {
  // Makes sure the format exists before a file of it is created; repeating the call is harmless.
  MRYRegister();
  return MemCreateLayerCopy(source, GDB_FORMAT_MEMORY, "");
}
