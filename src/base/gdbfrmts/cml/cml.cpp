// The compressed memory driver: per-field value columns, the vertex store in doubles or float offsets, the id cache,
// the data set and layer slots, the option words, memory channels, and the copy of a layer into a new data set.
#include "base/gdbfrmts/cml/cml.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/memcommon/memlayers.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/cchcache.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Keeps vector layers in memory as packed arrays instead of one allocation per shape, along with
// raster channels held in buffers. A slot function finds the store through its handle, SlotOf
// turns the shape id into a slot, and that slot indexes the ids, vertex runs and attribute columns
// alike. Creating a shape appends a slot, and deleting one moves the last slot into the hole, so
// slots stay dense but change order. Vertices that outgrow their run go to the end of the vertex
// arrays, and the space left behind is only counted. Reading unpacks into one buffer per layer,
// which the next read overwrites.
enum { kFormat = GDB_FORMAT_COMPRESSED_MEMORY, kIdCacheSize = 521, kIdCacheFlags = CCH_KEEP_VALUES | 1 };
// The raw engine's byte-order word for samples as this machine holds them:
// it reads samples most significant byte first unless told otherwise.
constexpr int kNativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;

// One field's values, one per slot, in the width its type needs.
struct Column {
  // Decides which one of the four vectors is in use; the others stay empty.
  int type = 0;
  std::vector<float> f;
  std::vector<double> d;
  std::vector<int32_t> i;
  std::vector<void*> p;  // texts and counted lists, owned; null for none

  // True for the types whose slots point to heap memory that this column must free.
  bool Owned() const { return type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT; }
  // New numeric slots read 0 and new pointer slots are null, so Put can free the old content of a
  // slot never used. Types not named here are kept as integers.
  void Resize(size_t n) {
    switch (type) {
      case GDB_FIELD_FLOAT:
        Grow(f, n);
        break;
      case GDB_FIELD_DOUBLE:
        Grow(d, n);
        break;
      case GDB_FIELD_STRING:
      case GDB_FIELD_COUNTED_INT:
        Grow(p, n);
        break;
      default:
        Grow(i, n);
        break;
    }
  }
  template <class T>
  static void Grow(std::vector<T>& v, size_t n) {
    // Reserving first asks for n directly; the callers have already added room to spare, and
    // resize should not add its own on top.
    v.reserve(n);
    v.resize(n);
  }
  // The value without copying.
  GDBField Get(size_t slot) const {
    GDBField v;
    // Clears the value first, so that a narrower type does not leave the rest of it undefined.
    v.d = 0;
    switch (type) {
      case GDB_FIELD_FLOAT:
        v.f = f[slot];
        break;
      case GDB_FIELD_DOUBLE:
        v.d = d[slot];
        break;
      case GDB_FIELD_STRING:
        // The pointer still belongs to the column. Whoever keeps the value must copy it, as
        // CMLGetShape does.
        v.s = static_cast<char*>(p[slot]);
        break;
      case GDB_FIELD_COUNTED_INT:
        v.l = static_cast<int32_t*>(p[slot]);
        break;
      default:
        v.i = i[slot];
        break;
    }
    return v;
  }
  // Frees what the slot owns and stores a copy of the value: an empty
  // text or list is kept as none.
  void Put(size_t slot, const GDBField& value) {
    switch (type) {
      case GDB_FIELD_FLOAT:
        f[slot] = value.f;
        return;
      case GDB_FIELD_DOUBLE:
        d[slot] = value.d;
        return;
      case GDB_FIELD_STRING:
        // The old text goes before the new one is copied, so the value passed in must not be this
        // slot's own pointer. The list case below works the same way.
        std::free(p[slot]);
        p[slot] = value.s && *value.s ? IMPCopyText(value.s) : nullptr;
        return;
      case GDB_FIELD_COUNTED_INT:
        std::free(p[slot]);
        // The first element is the list's length; 0 or less counts as empty.
        p[slot] = value.l && value.l[0] > 0 ? GDBCountedIntListCopy(value.l) : nullptr;
        return;
      default:
        i[slot] = value.i;
        return;
    }
  }
  void Release(size_t slot) {
    if (!Owned()) return;
    std::free(p[slot]);
    // Cleared so that a later Put or Release does not free it again.
    p[slot] = nullptr;
  }
  // Hands over the pointer without a copy. The target slot must have been released, or its old
  // content would leak; the source is cleared so that one slot owns the memory.
  void Move(size_t to, size_t from) {
    switch (type) {
      case GDB_FIELD_FLOAT:
        f[to] = f[from];
        break;
      case GDB_FIELD_DOUBLE:
        d[to] = d[from];
        break;
      case GDB_FIELD_STRING:
      case GDB_FIELD_COUNTED_INT:
        p[to] = p[from];
        p[from] = nullptr;
        break;
      default:
        i[to] = i[from];
        break;
    }
  }
};

// The store of one vector layer (the layer's driver data).
struct CMLStore {
  // Copied from the data set when the layer is created; the layout of the vertex arrays depends on
  // it.
  int flags = 0;
  // Slots allocated, while count is slots in use. Slots 0 to count - 1 hold shapes without holes,
  // and pointer slots beyond them are null.
  int capacity = 0;
  int count = 0;
  // These three run in parallel by slot: shape k owns the vertices from firstVertex[k] on,
  // vertexCounts[k] of them.
  std::vector<int32_t> ids;
  std::vector<int32_t> vertexCounts;
  std::vector<int64_t> firstVertex;
  // Never goes down, so the id of a deleted shape comes back only when a caller asks for it by
  // number.
  int highestId = -1;
  // Maps id to slot; null when the layer was made with CML_NOCACHE.
  CCHCache* idCache = nullptr;
  // The last successful lookup, which SlotOf uses as its first guess when there is no cache.
  int lastId = -1;
  int lastSlot = -1;
  // Either the doubles or the floats are filled, never both, and the z arrays stay empty in a 2D
  // layer.
  std::vector<double> xd, yd, zd;
  std::vector<float> xf, yf, zf;
  // What the float coordinates are relative to. It is set once, since moving it would shift
  // everything stored before.
  double origin[3] = {0, 0, 0};
  bool originSet = false;
  int64_t vertexCapacity = 0;
  // The end of the occupied part of the vertex arrays, where the next new run goes. It always
  // equals wasted plus the vertex counts of all shapes.
  int64_t used = 0;
  int64_t wasted = 0;
  std::vector<Column> columns;
  GDBShape* buffer = nullptr;  // what GetShape answers
  // Room in the buffer for vertices, and below it the number of fields its record was allocated
  // with.
  int bufferCapacity = 0;
  int bufferFields = 0;
  ARTStyleList_t* styles = nullptr;
  ProjInfo_t projection;
  bool extentsSet = false;
  StringList metadata = nullptr;

  bool Floats() const { return flags & CML_FLOAT; }
  bool ThreeD() const { return !(flags & CML_2D); }
};

// Layout of one raster channel in memory, with offsets in bytes. owned is true only for buffers
// allocated by CMLMemChanInfo; one supplied through CMLSetChanInfo is left to its caller.
struct CMLChannel {
  void* buffer = nullptr;
  int64_t pixelOffset = 0;
  int64_t lineOffset = 0;
  int byteSwapped = 0;
  bool owned = false;
};

struct CMLInfo {
  CMLInfo* next = nullptr;
  FILE* handle = nullptr;
  MemLayerArray layers;
  // Only counts up, so a deleted layer's segment number is not given out again.
  int lastSegment = 0;
  int flags = 0;
  // Channel numbers start at 1, so channel c is element c - 1.
  std::vector<CMLChannel> channels;
  ProjInfo_t projection;
  StringList metadata = nullptr;
};

CMLInfo* gFiles = nullptr;

CMLInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

CMLStore* StoreOf(GDBLayer_t* layer) {
  // The handle is checked before the cast, because pDriverData is a CMLStore only for layers of
  // this driver.
  if (!layer || !Find(layer->fp)) return nullptr;
  return static_cast<CMLStore*>(layer->pDriverData);
}

// The id itself serves as the key, stored in the pointer, so no key memory has to be kept.
const void* Key(int id) { return reinterpret_cast<const void*>(static_cast<intptr_t>(id)); }
// Shifted by one because the cache answers null for an unknown id: slot 0 is stored as 1, and
// SlotOf takes the 1 off again.
void* SlotValue(int slot) { return reinterpret_cast<void*>(static_cast<intptr_t>(slot) + 1); }

GDBLayer_t* FindLayer(CMLInfo* file, int segment) { return file ? MemFindLayer(file->layers, segment) : nullptr; }

// The slot holding the id, -1 when none. Without the id cache, walking
// the layer in slot order finds each id right after the previous one.
int SlotOf(CMLStore* s, int id) {
  // -1 means no shape throughout this driver.
  if (id == -1) return -1;
  int slot = -1;
  if (s->idCache) {
    void* v = CCHFind(s->idCache, Key(id));
    slot = v ? static_cast<int>(reinterpret_cast<intptr_t>(v)) - 1 : -1;
  } else if (id == s->lastId && s->lastSlot >= 0 && s->lastSlot < s->count && s->ids[s->lastSlot] == id) {
    slot = s->lastSlot;
  } else if (s->lastSlot + 1 < s->count && s->lastSlot + 1 >= 0 && s->ids[s->lastSlot + 1] == id) {
    // After a hit in slot 4, slot 5 is tried next. With nothing remembered, lastSlot is -1 and
    // this tries slot 0.
    slot = s->lastSlot + 1;
  } else if (s->count > 0 && s->ids[s->count - 1] == id) {
    // Covers the common case of filling in a shape that was just created, as new shapes take the
    // last slot.
    slot = s->count - 1;
  } else {
    // The last resort is a search through all slots.
    for (int k = 0; k < s->count; ++k)
      if (s->ids[k] == id) {
        slot = k;
        break;
      }
  }
  if (slot < 0) return -1;
  // Only a successful lookup is remembered, so a miss does not disturb a walk in progress.
  s->lastId = id;
  s->lastSlot = slot;
  return slot;
}

// Gives fields the layer defines without the driver having been asked
// (definitions appended directly) a column of their own.
void EnsureColumns(GDBLayer_t* layer, CMLStore* s) {
  // Column f must always belong to field f. The missing columns are appended in field order at the
  // full slot capacity, and shapes that already exist read 0 or none in them.
  while (static_cast<int>(s->columns.size()) < layer->nFields) {
    Column c;
    c.type = layer->pasFieldDefn[s->columns.size()].nType;
    c.Resize(static_cast<size_t>(s->capacity));
    s->columns.push_back(std::move(c));
  }
}

void FreeBuffer(GDBLayer_t* layer, CMLStore* s) {
  if (!s->buffer) return;
  if (GDBField* record = s->buffer->pasRecord) {
    // The record has bufferFields values, but their types come from the layer, so the loop stays
    // within both counts.
    for (int k = 0; k < s->bufferFields && k < layer->nFields; ++k)
      GDBFieldFree(layer->pasFieldDefn[k].nType, &record[k]);
    std::free(record);
  }
  std::free(s->buffer->pasVertices);
  std::free(s->buffer);
  s->buffer = nullptr;
  s->bufferCapacity = 0;
  s->bufferFields = 0;
}

void FreeStore(GDBLayer_t* layer) {
  CMLStore* s = static_cast<CMLStore*>(layer->pDriverData);
  if (!s) return;
  // Done while the layer's field definitions still exist, as they tell which values of the record
  // own memory.
  FreeBuffer(layer, s);
  for (Column& c : s->columns)
    if (c.Owned())
      for (int k = 0; k < s->count; ++k) c.Release(static_cast<size_t>(k));
  if (s->idCache) CCHDeleteCache(s->idCache);
  GDBDestroyStyleList(s->styles);
  DestroyStringList(s->metadata);
  delete s;
  layer->pDriverData = nullptr;
}

void FreeLayer(GDBLayer_t* layer) {
  // Must precede GDBLayerFree, since freeing the store reads the layer's field definitions.
  FreeStore(layer);
  GDBLayerFree(layer);
}

void GrowSlots(CMLStore* s) {
  // Grows by a fifth plus 100: 0, 100, 220 and so on, so adding shapes one at a time seldom
  // reallocates.
  const int grown = static_cast<int>(s->capacity * 1.2 + 100);
  const size_t n = static_cast<size_t>(grown);
  Column::Grow(s->ids, n);
  Column::Grow(s->vertexCounts, n);
  Column::Grow(s->firstVertex, n);
  // Columns grow with the slot arrays, so one capacity check covers them all.
  for (Column& c : s->columns) c.Resize(n);
  s->capacity = grown;
}

void GrowVertices(CMLStore* s, int64_t needed) {
  if (needed <= s->vertexCapacity) return;
  // Grows by a fifth plus 400, or straight to what is needed if that is more. From 0, a request
  // for 1000 gives 1000; a request for 1001 then gives 1600.
  int64_t grown = static_cast<int64_t>(s->vertexCapacity * 1.2 + 400);
  if (grown < needed) grown = needed;
  const size_t n = static_cast<size_t>(grown);
  if (s->Floats()) {
    Column::Grow(s->xf, n);
    Column::Grow(s->yf, n);
    if (s->ThreeD()) Column::Grow(s->zf, n);
  } else {
    Column::Grow(s->xd, n);
    Column::Grow(s->yd, n);
    if (s->ThreeD()) Column::Grow(s->zd, n);
  }
  s->vertexCapacity = grown;
}

void MarkModified(GDBLayer_t* layer) { layer->nFlags |= GDB_LAYER_MODIFIED; }

// ---- data set slots ----

int CMLClose(FILE* fp) {
  CMLInfo* file = Find(fp);
  if (!file) return 0;
  // An error in closing the raster side stays here, so the layers and buffers below are still
  // freed.
  IMPTrapHere([&] { RawClose(fp); });
  for (GDBLayer_t* layer : file->layers) FreeLayer(layer);
  // Only buffers allocated by this driver are freed.
  for (CMLChannel& c : file->channels)
    if (c.owned) std::free(c.buffer);
  DestroyStringList(file->metadata);
  for (CMLInfo** link = &gFiles; *link; link = &(*link)->next)
    if (*link == file) {
      *link = file->next;
      break;
    }
  fpDealloc(fp);
  delete file;
  return 0;
}

int CMLMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelOffset, int64_t* lineOffset, int* byteSwapped) {
  CMLInfo* file = Find(fp);
  if (!file || channel < 1 || channel > static_cast<int>(file->channels.size())) return 0;
  CMLChannel& c = file->channels[static_cast<size_t>(channel - 1)];
  // A channel gets its buffer the first time someone asks for it, so unused channels cost no
  // memory.
  if (!c.buffer) {
    int pixels = 0, lines = 0;
    RawSizeInfo(fp, &pixels, &lines, nullptr);
    static const int kSampleSize[] = {1, 1, 2, 2, 4, 4};
    const int type = RawChanType(fp, channel);
    const int64_t size = type >= 1 && type <= 5 ? kSampleSize[type] : 1;
    // Computed in 64 bits, so large images do not overflow int. At 100 by 50 with data type 4 the
    // offsets are 4 and 400, and the buffer takes 20000 bytes.
    const int64_t bytes = int64_t{pixels} * lines * size;
    // Zero filled, so samples never written read 0. At least one byte is asked for, so that null
    // can only mean that memory ran out.
    c.buffer = std::calloc(static_cast<size_t>(bytes > 0 ? bytes : 1), 1);
    if (!c.buffer) IMPErrChar(18, IMP_ERROR, "CMLChannel", fp2name(fp));
    c.pixelOffset = size;
    c.lineOffset = int64_t{pixels} * size;
    // Our own buffers hold samples in this machine's byte order.
    c.byteSwapped = kNativeOrder;
    c.owned = true;
  }
  // Each answer is optional; a null pointer skips it.
  if (address) *address = c.buffer;
  if (pixelOffset) *pixelOffset = c.pixelOffset;
  if (lineOffset) *lineOffset = c.lineOffset;
  if (byteSwapped) *byteSwapped = c.byteSwapped;
  return 1;
}

int CMLProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  CMLInfo* file = Find(fp);
  if (!file || !projection) return -1;
  // Mode 1 stores the projection, and any other mode reads it back.
  if (mode == 1)
    file->projection = *projection;
  else
    *projection = file->projection;
  return 0;
}

int CMLSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  if (layerType != GDB_SEG_VECTOR) return 0;
  return MemSegDescIO(FindLayer(Find(fp), segment), mode, text);
}

int CMLSegNext(FILE* fp, int layerType, int previous) {
  CMLInfo* file = Find(fp);
  return file ? MemSegNext(file->layers, layerType, previous) : -1;
}

int CMLSync(FILE* fp) {
  CMLInfo* file = Find(fp);
  return file ? MemSync(file->layers) : 0;
}

GDBLayer_t* CMLGetLayer(FILE* fp, int segment) { return FindLayer(Find(fp), segment); }

GDBLayer_t* CMLCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  CMLInfo* file = Find(fp);
  if (!file) return nullptr;
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  layer->nSegment = ++file->lastSegment;
  CMLStore* s = new CMLStore();
  s->flags = file->flags;
  // Without the cache SlotOf relies on its guesses and then searches, trading speed on scattered
  // access for memory.
  if (!(s->flags & CML_NOCACHE)) s->idCache = CCHCreateCache(kIdCacheSize, kIdCacheFlags, nullptr, nullptr);
  InitProjInfo(&s->projection, 0);
  layer->pDriverData = s;
  // Shapes live in the store: reads and writes go straight to it.
  layer->bDirectWrite = 1;
  // The names given at allocation are freed before being replaced.
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name);
  layer->pszDescription = _HString(description);
  file->layers.push_back(layer);
  return layer;
}

int CMLDeleteLayer(FILE* fp, int segment) {
  CMLInfo* file = Find(fp);
  // The layer is taken out of the array before it is freed, so the array never holds a dead
  // pointer.
  GDBLayer_t* layer = file ? MemTakeLayer(file->layers, segment) : nullptr;
  if (!layer) return 0;
  FreeLayer(layer);
  return 1;
}

// Metadata lives with the data set and its layers, so that what a copy
// carries over is kept as long as the copy.
StringList CMLMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList entries) {
  CMLInfo* file = Find(fp);
  // Stays null when no such data set or layer exists; MemMetaDataIO gets the address of the list
  // so that it can replace it.
  StringList* list = nullptr;
  if (file && layerType == GDB_LAYERTYPE_FILE) {
    list = &file->metadata;
  } else if (GDBLayer_t* layer = layerType == GDB_SEG_VECTOR ? FindLayer(file, number) : nullptr) {
    list = &static_cast<CMLStore*>(layer->pDriverData)->metadata;
  }
  return MemMetaDataIO(list, mode, entries);
}

// ---- layer slots ----

int CMLGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  CMLStore* s = StoreOf(layer);
  if (!s || !projection) return 0;
  *projection = s->projection;
  // The answer is what DecodeGeosys makes of the stored system, so 0 can come back although the
  // projection was filled in.
  return DecodeGeosys(s->projection.geosys, nullptr);
}

int CMLSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  CMLStore* s = StoreOf(layer);
  if (!s || !projection) return 0;
  s->projection = *projection;
  MarkModified(layer);
  return 1;
}

int CMLGetNextShapeId(GDBLayer_t* layer, int previous) {
  CMLStore* s = StoreOf(layer);
  if (!s) return -1;
  // -1 starts the walk.
  if (previous == -1) return s->count > 0 ? s->ids[0] : -1;
  const int slot = SlotOf(s, previous);
  // An unknown id ends the walk, so a loop that deletes the shape it stands on must fetch the next
  // id beforehand.
  if (slot < 0 || slot + 1 >= s->count) return -1;
  return s->ids[slot + 1];
}

int CMLCreateShape(GDBLayer_t* layer, int wanted) {
  CMLStore* s = StoreOf(layer);
  if (!s) return -1;
  // Any error while making room or copying defaults comes back as -1.
  return IMPTrapValue(-1, [&]() -> int {
    EnsureColumns(layer, s);
    // Two slots under one id would make the second unreachable: an id in
    // use is given the next free one instead. Ids above the highest given
    // are free without a search.
    int id = wanted;
    // With highest id 5, asking for 3 while it is in use gives 6, asking for 10 gives 10, and then
    // -1 gives 11. An unused id below the highest is granted as asked.
    if (id < 0 || (id <= s->highestId && SlotOf(s, id) >= 0)) id = s->highestId + 1;
    if (id > s->highestId) s->highestId = id;
    // Growth comes before the slot is written, and all arrays grow at once.
    if (s->count >= s->capacity) GrowSlots(s);
    const int slot = s->count;
    const size_t k = static_cast<size_t>(slot);
    s->ids[k] = id;
    s->vertexCounts[k] = 0;
    s->firstVertex[k] = 0;
    for (size_t f = 0; f < s->columns.size(); ++f) {
      Column& c = s->columns[f];
      // Put frees what the slot points to, so the slot has to start as null.
      if (c.Owned()) c.p[k] = nullptr;
      c.Put(k, layer->pasFieldDefn[f].uDefault);
    }
    // Counted only once its columns are filled, so an error halfway leaves the slot unused.
    ++s->count;
    if (s->idCache) CCHUpdate(s->idCache, Key(id), SlotValue(slot));
    return id;
  });
}

// Unpacks the shape into the store's single buffer. The result stays the driver's: the next
// CMLGetShape on the layer overwrites it, adding a field frees it, and the caller must not free
// it.
GDBShape* CMLGetShape(GDBLayer_t* layer, int id) {
  CMLStore* s = StoreOf(layer);
  if (!s) return nullptr;
  const int slot = SlotOf(s, id);
  if (slot < 0) return nullptr;
  EnsureColumns(layer, s);
  // The record was allocated for another number of fields, so the buffer is thrown away and built
  // anew.
  if (s->buffer && s->bufferFields != layer->nFields) FreeBuffer(layer, s);
  if (!s->buffer) {
    s->buffer = GDBShapeAlloc(layer);
    s->bufferFields = layer->nFields;
  }
  GDBShape* shape = s->buffer;
  const size_t k = static_cast<size_t>(slot);
  const int n = s->vertexCounts[k];
  if (n > s->bufferCapacity) {
    // A shape of 100 vertices gets room for 130, so slightly larger ones that follow need no new
    // allocation. The old contents are not kept, as the loops below rewrite them.
    const int grown = static_cast<int>(n * 1.2 + 10);
    // Zeroed, so that the z of a 2D layer reads 0.
    std::free(shape->pasVertices);
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(static_cast<size_t>(grown), sizeof(GDBVertex)));
    s->bufferCapacity = grown;
  }
  const int64_t first = s->firstVertex[k];
  GDBVertex* v = shape->pasVertices;
  if (s->Floats()) {
    for (int j = 0; j < n; ++j) {
      // Undoes the offset taken in CMLSetShape; adding in double keeps the precision of the
      // origin.
      v[j].x = s->xf[first + j] + s->origin[0];
      v[j].y = s->yf[first + j] + s->origin[1];
      if (s->ThreeD()) v[j].z = s->zf[first + j] + s->origin[2];
    }
  } else {
    for (int j = 0; j < n; ++j) {
      v[j].x = s->xd[first + j];
      v[j].y = s->yd[first + j];
      if (s->ThreeD()) v[j].z = s->zd[first + j];
    }
  }
  shape->nVertices = n;
  for (int f = 0; f < layer->nFields; ++f) {
    const int type = layer->pasFieldDefn[f].nType;
    // Drops the value left from the shape read before, then stores a copy, so the buffer never
    // shares memory with the columns.
    GDBFieldFree(type, &shape->pasRecord[f]);
    const GDBField value = s->columns[static_cast<size_t>(f)].Get(k);
    shape->pasRecord[f] = GDBFieldCopy(type, &value);
  }
  return shape;
}

int CMLSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  CMLStore* s = StoreOf(layer);
  if (!s || !shape) return 0;
  const int slot = SlotOf(s, id);
  if (slot < 0) return 0;
  EnsureColumns(layer, s);
  MarkModified(layer);
  const size_t k = static_cast<size_t>(slot);
  // A count without an array, or a negative count, is taken as no vertices.
  const int n = shape->nVertices > 0 && shape->pasVertices ? shape->nVertices : 0;
  const int old = s->vertexCounts[k];
  int64_t first = s->firstVertex[k];
  // A run that is no longer than before is rewritten in place. For example, 10 vertices at 0
  // replaced by 4 stay at 0 with 6 wasted; 8 after that no longer fit in 4, so they go to 10, and
  // used becomes 18 with 10 wasted.
  if (n <= old) {
    s->wasted += old - n;
  } else {
    // Room is made before used moves, so a failed allocation leaves the figures as they were.
    GrowVertices(s, s->used + n);
    first = s->used;
    s->used += n;
    s->wasted += old;
  }
  s->firstVertex[k] = first;
  s->vertexCounts[k] = n;
  const GDBVertex* v = shape->pasVertices;
  if (s->Floats() && !s->originSet && n > 0) {
    // Offsets from the first vertex ever stored keep the layer's
    // coordinates within single precision of where it lies.
    s->origin[0] = v[0].x;
    s->origin[1] = v[0].y;
    s->origin[2] = s->ThreeD() ? v[0].z : 0;
    s->originSet = true;
  }
  if (s->Floats()) {
    for (int j = 0; j < n; ++j) {
      s->xf[first + j] = static_cast<float>(v[j].x - s->origin[0]);
      s->yf[first + j] = static_cast<float>(v[j].y - s->origin[1]);
      if (s->ThreeD()) s->zf[first + j] = static_cast<float>(v[j].z - s->origin[2]);
    }
  } else {
    for (int j = 0; j < n; ++j) {
      s->xd[first + j] = v[j].x;
      s->yd[first + j] = v[j].y;
      if (s->ThreeD()) s->zd[first + j] = v[j].z;
    }
  }
  // A shape without a record changes only the geometry. Put copies the values, so the caller keeps
  // its own.
  if (shape->pasRecord)
    for (int f = 0; f < layer->nFields; ++f) s->columns[static_cast<size_t>(f)].Put(k, shape->pasRecord[f]);
  if (n > 0) {
    GDBVertex lo, hi;
    GDBFindExtents(v, n, &lo, &hi);
    // The first vertices stored replace whatever extents the layer had; merging with them could
    // stretch the result.
    if (!s->extentsSet) {
      layer->sExtentMin = lo;
      layer->sExtentMax = hi;
      s->extentsSet = true;
    } else {
      // Extents only widen. Shrinking or deleting a shape does not pull them in.
      GDBFindExtents2(v, n, &layer->sExtentMin, &layer->sExtentMax);
    }
  }
  return 1;
}

int CMLDeleteShape(GDBLayer_t* layer, int id) {
  CMLStore* s = StoreOf(layer);
  if (!s) return 0;
  const int slot = SlotOf(s, id);
  if (slot < 0) return 0;
  MarkModified(layer);
  // Must come before ids[k] is overwritten, while the id still belongs to this slot.
  if (s->idCache) CCHDelete(s->idCache, Key(id));
  const size_t k = static_cast<size_t>(slot);
  s->wasted += s->vertexCounts[k];
  // Frees the slot's texts and lists before Move writes other pointers over them.
  for (Column& c : s->columns) c.Release(k);
  const size_t last = static_cast<size_t>(s->count - 1);
  // The last shape fills the hole, so deletion costs the same anywhere. With ids 5, 6, 7, 8,
  // deleting 6 leaves 5, 8, 7.
  if (k != last) {
    s->ids[k] = s->ids[last];
    s->vertexCounts[k] = s->vertexCounts[last];
    s->firstVertex[k] = s->firstVertex[last];
    for (Column& c : s->columns) c.Move(k, last);
    // The moved shape has a new slot, and its cache entry would otherwise point past the end.
    if (s->idCache) CCHUpdate(s->idCache, Key(s->ids[k]), SlotValue(slot));
  }
  --s->count;
  // The remembered slot may now hold another shape or none.
  s->lastId = -1;
  s->lastSlot = -1;
  return 1;
}

int CMLAddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  CMLStore* s = StoreOf(layer);
  if (!s) return 0;
  MarkModified(layer);
  // Earlier fields must have their columns first, so that the new one lands at its own index. The
  // field must not be counted in nFields yet, or it would get a column here and a second one
  // below.
  EnsureColumns(layer, s);
  Column c;
  c.type = type;
  c.Resize(static_cast<size_t>(s->capacity));
  s->columns.push_back(std::move(c));
  // Its record no longer fits the layer.
  FreeBuffer(layer, s);
  return 1;
}

ARTStyleList_t* CMLGetRst(GDBLayer_t* layer) {
  CMLStore* s = StoreOf(layer);
  // The list stays the store's own; CMLSetRst or freeing the layer destroys it.
  return s ? s->styles : nullptr;
}

int CMLSetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  CMLStore* s = StoreOf(layer);
  if (!s) return 0;
  // Copied before the old list is destroyed, so passing back the list from CMLGetRst works.
  ARTStyleList_t* copy = GDBCopyStyleList(styles);
  GDBDestroyStyleList(s->styles);
  s->styles = copy;
  return 1;
}

// The option words as flags; error 11 for any other word.
int ParseOptions(const char* options) {
  // Words match in upper or lower case and combine, so "float 2d" sets CML_FLOAT and CML_2D.
  HeapList words(Tokenize(options ? options : ""));
  int flags = 0;
  for (char** w = words.get(); w && *w; ++w) {
    if (strcasecmp(*w, "FLOAT") == 0)
      flags |= CML_FLOAT;
    else if (strcasecmp(*w, "2D") == 0)
      flags |= CML_2D;
    else if (strcasecmp(*w, "NOCACHE") == 0)
      flags |= CML_NOCACHE;
    else
      IMPError(11, IMP_ERROR,
               NLSLookup("@IllegalCMLVectorDataSetCreationFlag_EXP_:Illegal CML Vector Dataset creation flag:%s\n"),
               *w);
  }
  return flags;
}

}  // namespace

GDBInfo_s* CMLRegister() {
  GDBInfo_s* info = GDBRegister(kFormat);
  if (!info) return nullptr;
  // No Open slot is filled in: these data sets come into being only through CMLCreate.
  info->Create = CMLCreate;
  info->Close = CMLClose;
  // Raster calls go straight to the raw engine, which CMLCreate has given the same handle.
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->IntChanIO = RawIntChanIO;
  info->RealChanIO = RawRealChanIO;
  info->MemChanInfo = CMLMemChanInfo;
  info->ProjectionIO = CMLProjectionIO;
  info->SegDescIO = CMLSegDescIO;
  info->SegNext = CMLSegNext;
  info->Sync = CMLSync;
  info->GetLayer = CMLGetLayer;
  info->CreateLayer = CMLCreateLayer;
  info->DeleteLayer = CMLDeleteLayer;
  info->GetProjectionInfo = CMLGetProjectionInfo;
  info->SetProjectionInfo = CMLSetProjectionInfo;
  info->GetNextShapeId = CMLGetNextShapeId;
  info->DeleteShape = CMLDeleteShape;
  info->CreateShape = CMLCreateShape;
  info->GetShape = CMLGetShape;
  info->SetShape = CMLSetShape;
  info->AddField = CMLAddField;
  info->GetRst = CMLGetRst;
  info->SetRst = CMLSetRst;
  info->MetaDataIO = CMLMetaDataIO;
  std::strcpy(info->ShortName, "CML");
  info->Description = "Compressed Memory";
  GDBCaps_t& c = info->Caps;
  c.CapWord4 = c.CapWord5 = 1;
  c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 1;
  c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = 1;
  c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  c.CapWord26 = c.CapWord27 = c.CapWord28 = 1;
  c.NoCreateList = c.NoFileMask = 1;
  return info;
}

FILE* CMLCreate(const char* name, int pixels, int lines, int channels, int dataType, const char* options) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    // Parsed before anything is allocated, so a bad word leaves nothing to undo.
    const int flags = ParseOptions(options);
    // Takes back what a failing definition leaves, whichever trap the
    // error unwinds to.
    struct Pending {
      CMLInfo* file = nullptr;
      ~Pending() {
        if (!file) return;
        FILE* fp = file->handle;
        IMPTrapHere([&] {
          // The raw engine may not know the handle yet if its definition was what failed.
          if (RawPromote(fp)) RawClose(fp);
        });
        fpDealloc(fp);
        delete file;
      }
    } pending;
    CMLInfo* file = pending.file = new CMLInfo();
    file->flags = flags;
    InitProjInfo(&file->projection, 0);
    FILE* fp = static_cast<FILE*>(fpAlloc(name ? name : "", kFormat, file));
    file->handle = fp;
    if (RawDefine(fp, pixels, lines, channels, dataType, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", HeapText(_HString(IMPErrString())).get());
    // The raw engine knows no sample arrays without a start offset; the
    // channels are then marked as having no file data at all, so that
    // every transfer goes through the memory buffers.
    file->channels.resize(static_cast<size_t>(channels > 0 ? channels : 0));
    // Each channel starts with a layout in this machine's byte order and no buffer; CMLMemChanInfo
    // allocates one on demand.
    for (int k = 1; k <= channels; ++k) {
      const int type = RawChanType(fp, k);
      const int64_t size = type == 1 ? 1 : type == 4 ? 4 : 2;
      RawSetChanInfo(fp, k, -1, size, int64_t{pixels} * size, type, kNativeOrder);
    }
    // Nothing after this can fail, so ownership passes to the list. Linking only now means that
    // Pending never has to unlink a half-made record.
    pending.file = nullptr;
    file->next = gFiles;
    gFiles = file;
    fpSETflag(fp, FPF_WRITE);
    return fp;
  });
}

void CMLSetChanInfo(FILE* fp, int channel, int dataType, void* buffer, int64_t pixelOffset, int64_t lineOffset,
                    int byteSwapped) {
  CMLInfo* file = Find(fp);
  // IMPError unwinds, so the code below can rely on a valid record and channel.
  if (!file) IMPErrChar(11, IMP_ERROR, "fp", fp ? fp2name(fp) : "");
  if (channel < 1 || channel > static_cast<int>(file->channels.size()))
    IMPError(11, IMP_ERROR,
             NLSLookup("@AttemptSetChanLayoutForNonExistantChanOn_CHAN_In_FLN_:Attempt to set channel layout for "
                       "non-existant channel\nin CMLSetChanInfo() on channel %d of %s\n"),
             channel, fp2name(fp));
  CMLChannel& c = file->channels[static_cast<size_t>(channel - 1)];
  // Frees a buffer this driver allocated earlier, and its samples with it.
  if (c.owned) std::free(c.buffer);
  c.buffer = buffer;
  // The caller keeps the new buffer and must hold it for as long as the data set uses it. If it is
  // null, the next CMLMemChanInfo allocates one and sets the offsets anew.
  c.owned = false;
  c.pixelOffset = pixelOffset;
  c.lineOffset = lineOffset;
  c.byteSwapped = byteSwapped;
  // The raw engine keeps its own copy of the layout, which has to agree with the one above.
  RawSetChanInfo(fp, channel, -1, pixelOffset, lineOffset, dataType, byteSwapped);
}

int CMLGetVertexUse(GDBLayer_t* layer, int id, CMLVertexUse* use) {
  CMLStore* s = StoreOf(layer);
  if (!s || !use) return 0;
  const int slot = SlotOf(s, id);
  if (slot < 0) return 0;
  // first and count describe this shape's run, while used and wasted are totals for the whole
  // layer.
  use->first = s->firstVertex[static_cast<size_t>(slot)];
  use->count = s->vertexCounts[static_cast<size_t>(slot)];
  use->used = s->used;
  use->wasted = s->wasted;
  return 1;
}

FILE* GDBCreateCompMemCopy(GDBLayer_t* source, const char* options) {
  if (!source) return nullptr;
  // Makes sure the format is present before the copy is created; when it is already registered,
  // the null answer does not matter.
  CMLRegister();
  // The segment's own description becomes the source layer's too.
  char description[GDB_DESCRIPTION_SIZE] = {};
  if (GDBSegDescIO(source->fp, 0, GDB_SEG_VECTOR, source->nSegment, description)) {
    // Ends the text in any case, since it is read as a string next.
    description[GDB_DESCRIPTION_SIZE - 1] = 0;
    // This changes the source layer itself, not just the copy.
    std::free(source->pszDescription);
    source->pszDescription = _HString(description);
  }
  return MemCreateLayerCopy(source, kFormat, options);
}
