// Closing and syncing a handle, and the compatibility layer: old-style drivers given layer slots over windows of
// records, and layer drivers answering the record-window calls.
#include "base/gdb/core/gdbclose.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Growth steps of a window, in records and in vertices; they are also the starting capacities that
// GDBOldGetLayer gives a new layer.
const int kRecordStep = 4000;
const int kVertexStep = 8100;

// The window of records of one vector segment of an old-style driver.
struct OldLayer {
  // Owned here: FreeOldLayer frees it together with the arrays.
  GDBLayer_t* layer = nullptr;
  GDBVecInfo info = {};
  GDBShape current = {};  // the shape GetShape answers; its record is kept
  int nextId = 0;
  // First record id of the window. The window covers ids from windowStart up to, but not
  // including, windowStart + windowCount, so a count of 0 makes every id a miss.
  int windowStart = -1;
  int windowCount = 0;
  int recordCapacity = 0;
  int vertexCapacity = 0;  // in vertices (two values each)
  double** positions = nullptr;
  int* counts = nullptr;
  int* types = nullptr;
  int* groups = nullptr;
  int* attributes = nullptr;
  double* vertices = nullptr;
  // Nonzero while the arrays hold shapes not yet passed to the driver; zero means they hold
  // records read from it, or nothing.
  int writing = 0;
  int verticesUsed = 0;
};

// Owns every old-style layer of all handles; FlushOldLayers with release takes them out again.
std::vector<OldLayer*> gOldLayers;

// Remembers which layer GDBCompatVectorInfo found for a handle and segment, so that
// GDBCompatVectorIO can get back to it. A null fp marks an entry free for reuse.
struct CompatEntry {
  FILE* fp;
  int segment;
  GDBLayer_t* layer;
};
std::vector<CompatEntry> gCompat;

// The handle being synced, or null; GDBSync compares against it to stop a driver or hook that
// calls back into it.
FILE* gSyncGuard = nullptr;

// Reallocates to at least one element and zeroes only the added tail; the first `from` elements
// keep their values.
template <class T>
void Grow(T** array, int from, int to) {
  *array = static_cast<T*>(std::realloc(*array, sizeof(T) * (to > 0 ? to : 1)));
  if (to > from) std::memset(*array + from, 0, sizeof(T) * (to - from));
}

// The capacity is updated last because each Grow call needs the old one to know where the new,
// zeroed part begins.
void GrowRecords(OldLayer* r, int to) {
  Grow(&r->positions, r->recordCapacity, to);
  Grow(&r->counts, r->recordCapacity, to);
  Grow(&r->types, r->recordCapacity, to);
  Grow(&r->groups, r->recordCapacity, to);
  Grow(&r->attributes, r->recordCapacity, to);
  r->recordCapacity = to;
}

// Capacity counts vertices but the array holds two doubles for each, hence the doubling: 8100
// vertices take 16200 values. The array may move, so pointers into it taken earlier no longer
// hold.
void GrowVertices(OldLayer* r, int to) {
  Grow(&r->vertices, r->vertexCapacity * 2, to * 2);
  r->vertexCapacity = to;
}

// Empties the arrays without giving up their memory. windowStart is left to the caller, and the
// zeroed types tell OldSetShape which places are still unwritten.
void ZeroWindow(OldLayer* r) {
  std::memset(r->positions, 0, sizeof(double*) * r->recordCapacity);
  std::memset(r->counts, 0, sizeof(int) * r->recordCapacity);
  std::memset(r->types, 0, sizeof(int) * r->recordCapacity);
  std::memset(r->groups, 0, sizeof(int) * r->recordCapacity);
  std::memset(r->attributes, 0, sizeof(int) * r->recordCapacity);
  std::memset(r->vertices, 0, sizeof(double) * 2 * r->vertexCapacity);
  r->windowCount = 0;
  r->verticesUsed = 0;
}

// Null for a layer that is not old-style; the slot functions below then answer their failure
// value.
OldLayer* RecordOf(const GDBLayer_t* layer) {
  for (OldLayer* r : gOldLayers)
    if (r->layer == layer) return r;
  return nullptr;
}

// Passes the window's written records to the driver, the segment's
// information first when the window holds its first records.
void WriteWindow(OldLayer* r) {
  FILE* fp = r->layer->fp;
  if (r->windowStart == 0) GDBVectorInfo(fp, 1, r->layer->nSegment, &r->info);
  // No positions are passed: the driver gets the vertices as one run and divides it by the counts,
  // so record k starts after the vertices of records 0 to k - 1.
  GDBVectorIO(&r->info, 1, r->windowStart, r->windowCount, r->counts, r->types, r->groups, r->attributes, nullptr,
              r->vertices, 0);
}

// Ends the writing phase. Does nothing for a window that was only read, so it can be called before
// any read or close.
void FlushPending(OldLayer* r) {
  if (!r->writing) return;
  // Cleared before the write, so a window whose write fails is not sent again by the next flush.
  r->writing = 0;
  WriteWindow(r);
  // With the window empty, the next OldGetShape misses it and reads from the driver instead of
  // seeing leftovers of the write.
  r->windowStart = 0;
  ZeroWindow(r);
}

void FreeOldLayer(OldLayer* r) {
  std::free(r->positions);
  std::free(r->counts);
  std::free(r->types);
  std::free(r->groups);
  std::free(r->attributes);
  std::free(r->vertices);
  // The record goes before the layer, because GDBRecordFree is handed the layer too.
  GDBRecordFree(r->layer, r->current.pasRecord);
  std::free(r->current.pasVertices);
  GDBLayerFree(r->layer);
  delete r;
}

// Writes what the old-style layers of the handle hold; with release also
// frees them, the others closing up in their order. A window that fails
// to be written leaves the others theirs, and is let go with them; the
// first failure is raised after.
void FlushOldLayers(FILE* fp, bool release) {
  IMPFirstFailure failure;
  // The index advances only past entries that stay; after an erase the next layer has moved into
  // place i.
  for (size_t i = 0; i < gOldLayers.size();) {
    OldLayer* r = gOldLayers[i];
    if (r->layer->fp != fp) {
      ++i;
      continue;
    }
    failure.Run([&] { FlushPending(r); });
    if (!release) {
      ++i;
      continue;
    }
    gOldLayers.erase(gOldLayers.begin() + i);
    FreeOldLayer(r);
  }
  failure.Raise();
}

// ---- the slots of old-style layers ----

int OldNextShapeId(GDBLayer_t* layer, int id) {
  OldLayer* r = RecordOf(layer);
  if (!r) return -1;
  // Ids of an old-style segment are simply 0 to structureCount - 1, and -1 both starts and ends
  // the walk: with three records it gives 0, 1, 2, -1.
  int next = id == -1 ? 0 : id + 1;
  return next >= r->info.structureCount ? -1 : next;
}

int OldCreateShape(GDBLayer_t* layer, int) {
  OldLayer* r = RecordOf(layer);
  return r ? r->nextId++ : -1;
}

// Answers from the window when it holds the id, else reads a new window starting at that id. The
// result points into the layer's single `current` shape, so the next call for the same layer
// overwrites it.
GDBShape* OldGetShape(GDBLayer_t* layer, int id) {
  OldLayer* r = RecordOf(layer);
  if (!r) return nullptr;
  // Reading reuses the arrays that writing fills, so pending shapes must reach the driver first.
  FlushPending(r);
  if (id < 0 || id >= r->info.structureCount) return nullptr;
  if (id < r->windowStart || id >= r->windowStart + r->windowCount) {
    r->windowStart = id;
    // Emptied before the read, so that if the read gives up no stale record is taken for part of
    // the new window.
    r->windowCount = 0;
    // Retries with larger arrays until the driver delivers something. With 20000 vertices in the
    // segment the limit is 28100: reads are tried at 8100, 16200, 24300 and 32400 vertices, then
    // null is answered.
    for (;;) {
      int n = GDBVectorIO(&r->info, 0, id, r->recordCapacity, r->counts, r->types, r->groups, r->attributes,
                          r->positions, r->vertices, r->vertexCapacity * 2);
      if (n > 0) {
        r->windowCount = n;
        break;
      }
      // Growing helps only while the buffer is smaller than the segment's
      // vertices; a driver that delivers nothing beyond that never will.
      if (r->vertexCapacity > r->info.vertexCount + kVertexStep) return nullptr;
      GrowRecords(r, r->recordCapacity + kRecordStep);
      GrowVertices(r, r->vertexCapacity + kVertexStep);
    }
  }
  int k = id - r->windowStart;
  int n = r->counts[k] > 0 ? r->counts[k] : 0;
  const double* from = r->positions[k];
  if (!from) {
    // The driver set no position, so the vertices are taken as packed: with counts 3 and 5 before
    // it, the third record starts at vertex 8, which is value 16.
    int offset = 0;
    for (int j = 0; j < k; ++j) offset += r->counts[j] > 0 ? r->counts[j] : 0;
    from = r->vertices + 2 * offset;
  }
  std::free(r->current.pasVertices);
  r->current.pasVertices = n ? static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * n)) : nullptr;
  for (int v = 0; v < n; ++v) r->current.pasVertices[v] = {from[2 * v], from[2 * v + 1], 0.0};
  r->current.nVertices = n;
  // Allocated once and reused by later calls; FreeOldLayer releases it.
  if (!r->current.pasRecord) r->current.pasRecord = GDBRecordAlloc(layer);
  if (r->current.pasRecord) {
    // Field 0 is the attribute and field 1 the group, the order in which GDBOldGetLayer adds the
    // fields.
    r->current.pasRecord[0].i = r->attributes[k];
    r->current.pasRecord[1].i = r->groups[k];
  }
  return &r->current;
}

// Appends the shape's vertices to the window and fills the record's place in the arrays. The
// driver sees nothing until the window is full, an id falls outside it, or something flushes it.
int OldSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  OldLayer* r = RecordOf(layer);
  if (!r || !shape) return 0;
  // The first write after a read drops the records read, since they came from the driver and need
  // no writing back.
  if (!r->writing) {
    r->writing = 1;
    r->windowStart = 0;
    ZeroWindow(r);
  }
  int n = shape->nVertices > 0 ? shape->nVertices : 0;
  while (r->verticesUsed + n > r->vertexCapacity) GrowVertices(r, r->vertexCapacity + kVertexStep);
  // All records of the segment go to this driver at once.
  if (GDBLayer2Type(layer) == GDB_FORMAT_LINE_GRAPH)
    while (id - r->windowStart >= r->recordCapacity) GrowRecords(r, r->recordCapacity + kRecordStep);
  // The window is full: with room for 4000 records starting at 0, id 4000 sends records 0 to 3999
  // and becomes place 0 of a window starting at 4000.
  if (id - r->windowStart >= r->recordCapacity) {
    WriteWindow(r);
    r->windowStart += r->windowCount;
    ZeroWindow(r);
  }
  // A record outside the window (written before it, or far past it)
  // starts a window of its own rather than land outside the arrays.
  if (id < r->windowStart || id - r->windowStart >= r->recordCapacity) {
    if (r->windowCount > 0) WriteWindow(r);
    r->windowStart = id;
    ZeroWindow(r);
  }
  int k = id - r->windowStart;
  // Type 0 means the place is unwritten, so setting the same id again in one window does not count
  // it twice.
  if (r->types[k] == 0) r->windowCount++;
  r->counts[k] = n;
  // A single vertex makes type 2, anything else type 1; GDBCompatVectorIO applies the same rule.
  r->types[k] = n == 1 ? 2 : 1;
  r->attributes[k] = shape->pasRecord && layer->nFields > 0 ? shape->pasRecord[0].i : 0;
  r->groups[k] = shape->pasRecord && layer->nFields > 1 ? shape->pasRecord[1].i : 0;
  r->positions[k] = r->vertices + 2 * r->verticesUsed;
  for (int v = 0; v < n; ++v) {
    r->vertices[2 * (r->verticesUsed + v)] = shape->pasVertices[v].x;
    r->vertices[2 * (r->verticesUsed + v) + 1] = shape->pasVertices[v].y;
  }
  r->verticesUsed += n;
  return 1;
}

// Answers the code of the segment's own geosys, or 0 without a layer record or target. That code
// is kept even when the projection itself falls back to METER.
int OldGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  OldLayer* r = RecordOf(layer);
  if (!r || !projection) return 0;
  int code = DecodeGeosys(r->info.geosys, nullptr);
  InitProjInfo(projection, 0);
  const char* text = r->info.geosys;
  // The segment's geosys text alone cannot describe such a projection. The file's projection is
  // read into a local first and handed out only if it is compatible with the segment's.
  if (RequiresProjInfo(code)) {
    ProjInfo_t file;
    InitProjInfo(&file, 0);
    GDBInfo_s* info = layer->psInfo;
    if (info && info->ProjectionIO && info->ProjectionIO(layer->fp, 0, &file) >= 0 &&
        GeosysCompatible(file.geosys, r->info.geosys)) {
      info->ProjectionIO(layer->fp, 0, projection);
      return code;
    }
    text = "METER";
  }
  Geosys2ProjInfo(projection, text, 0, 0, 1, 1);
  return code;
}

int OldSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  OldLayer* r = RecordOf(layer);
  // Refused while shapes wait in the window; otherwise the new geosys goes to the driver at once
  // through GDBVectorInfo.
  if (!r || !projection || r->verticesUsed > 0) return 0;
  char decoded[20] = {};
  DecodeGeosys(projection->geosys, decoded);
  std::memcpy(r->info.geosys, decoded, sizeof r->info.geosys);
  r->info.geosys[sizeof r->info.geosys - 1] = '\0';
  GDBVectorInfo(layer->fp, 1, layer->nSegment, &r->info);
  return 1;
}

// GDBOldGetLayer itself reads through VectorInfo and VectorIO. Installing the compatibility bridge
// on top of it would rest each bridge on the other, with no driver beneath, so it does not count
// as a layer interface.
bool IsRealGetLayer(const GDBInfo_s* info) { return info->GetLayer && info->GetLayer != GDBOldGetLayer; }

// ---- wiring into the open and close paths ----

int CloseDataSet(FILE* fp) {
  return IMPTrap([&] {
    if (!fp || !fpValidate(fp)) IMPErrChar(29, IMP_FATAL, "fp", "");
    GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
    if (!info) IMPErrChar(29, IMP_FATAL, "fp", fp2filename(fp));
    // Other holders still use the handle, so nothing is flushed or closed here; that is left to
    // the call that finds a single reference.
    if (fpTestFlag(fp, FPF_SHARE) && fpGetRefCount(fp) > 1) {
      DebugOver(2, "<GDBClose(%s) on sharable file translated to fpDereference()>\n", fp2filename(fp));
      fpDereference(fp);
      return;
    }
    // What the layers hold reaches the driver whether or not it
    // has a Close slot: cached shapes first (old-style layers take
    // them into their windows), then the windows. A write that fails
    // there still leaves the driver its close, which finishes or
    // removes its files; the failure is the caller's answer after it.
    IMPFirstFailure failure;
    failure.Run([&] { GDBFlushFileLayers(fp); });
    failure.Run([&] { FlushOldLayers(fp, true); });
    if (info->Close) failure.Run([&] { info->Close(fp); });
    if (const auto destroy = GDBGetFileObjectHooks().DestroyFileObject) destroy(fp);
    // The entries are freed rather than erased. Were fp left in them, a later file given the same
    // pointer value would find layers of the closed one.
    for (CompatEntry& e : gCompat)
      if (e.fp == fp) e.fp = nullptr;
    failure.Raise();
  })
             ? 0
             : 1;
}

}  // namespace

void GDBClose(FILE* fp) { CloseDataSet(fp); }

// The same close as GDBClose, for callers that need to know whether it failed: nonzero means an
// error was trapped.
int GDBCloseHandle(FILE* fp) { return CloseDataSet(fp); }

// A segment whose layer cannot be had has no child list to convert, and
// must not make the open fail.
int GDBLayerHasChildList(FILE* fp, int segment) {
  GDBLayer_t* layer = nullptr;
  // After a trapped error layer is still null, which the next line turns into 0.
  IMPTrapHere([&] { layer = GDBGetLayer(fp, segment); });
  return layer && layer->nChildListField >= 0 ? 1 : 0;
}

void GDBSync(FILE* fp) {
  if (fp && fp == gSyncGuard) {
    Debug("<GDBSync(%s) called recursively ... backing out.>\n", fp2filename(fp));
    return;
  }
  IMPTrap([&] {
    GDBInfo_s* info = GDBHandleInfo(fp, 12);
    if (!info) IMPErrChar(12, IMP_ERROR, "fp", fp2filename(fp));
    // Tied to the scope so that gSyncGuard is reset however the block is left; a value left behind
    // would make every later sync of this handle back out.
    struct Guard {
      explicit Guard(FILE* fp) { gSyncGuard = fp; }
      ~Guard() { gSyncGuard = nullptr; }
      Guard(const Guard&) = delete;
      Guard& operator=(const Guard&) = delete;
    } guard(fp);
    GDBFlushFileLayers(fp);
    // Runs after the cached shapes have moved into the windows. Without release the layers stay
    // alive, since the handle remains open and callers may still hold them.
    FlushOldLayers(fp, false);
    // The file object writes what its layers hold (TYRNFile::Sync: commit,
    // then its read caches go) before the driver syncs.
    const GDBFileServiceHooks& services = GDBGetFileServiceHooks();
    if (services.HasFileObject && services.HasFileObject(fp)) {
      if (services.CommitLayer) services.CommitLayer(fp, 1, 0);
      if (services.FlushLayerReadCache) services.FlushLayerReadCache(fp, 1, 0);
    }
    if (info->Sync)
      info->Sync(fp);
    else if (fpTestFlag(fp, FPF_DKIO))
      DKSync(fp);
  });
}

// Builds the layer by pointing its slots at the Old functions above and describing the segment
// from the driver's GDBVecInfo. Its state lives in an OldLayer that those functions look up by the
// layer's address.
GDBLayer_t* GDBOldGetLayer(FILE* fp, int segment) {
  bool found = false;
  for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s != -1 && !found; s = GDBSegNext(fp, GDB_SEG_VECTOR, s))
    found = s == segment;
  if (!found) return nullptr;
  for (OldLayer* r : gOldLayers)
    if (r->layer->fp == fp && r->layer->nSegment == segment) return r->layer;

  OldLayer* r = new OldLayer();
  GrowRecords(r, kRecordStep);
  GrowVertices(r, kVertexStep);
  // Registered before the segment's information is read, so the layer is already findable and gets
  // freed at close even if that read fails.
  gOldLayers.push_back(r);
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  r->layer = layer;
  layer->psOldLayer = r;
  layer->bOldStyle = 1;
  // Shapes go to the window as they are written; nothing is held back in
  // caches that the window could not see.
  layer->bDirectWrite = 1;
  layer->nSegment = segment;
  if (GDBInfo_s* info = layer->psInfo) {
    info->GetNextShapeId = OldNextShapeId;
    info->CreateShape = OldCreateShape;
    info->GetShape = OldGetShape;
    info->SetShape = OldSetShape;
    info->GetProjectionInfo = OldGetProjectionInfo;
    info->SetProjectionInfo = OldSetProjectionInfo;
  }
  // The order matters: OldGetShape and OldSetShape address these two fields by position, 0 and 1.
  GDBAddAttInfo(layer, NLSLookup("@@Attribute"), GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(layer, NLSLookup("@@Group"), GDB_FIELD_INTEGER, nullptr);
  layer->sExtentMin = {0, 0, 0};
  layer->sExtentMax = {0, 0, 0};
  // Defaults that stand if the driver cannot deliver the information: no shapes and a unit square.
  r->info.structureCount = 0;
  r->info.xMin = r->info.yMin = 0;
  r->info.xMax = r->info.yMax = 1;

  int read = IMPWithoutFatal([&] { return GDBVectorInfo(fp, 0, segment, &r->info); });
  // Information that cannot be read, or a geosys that does not decode, still gives a usable layer,
  // in METER with extent 0 to 1. The structure count is not touched here.
  if (!read || DecodeGeosys(r->info.geosys, nullptr) == 0) {
    Debug("<GDBOldGetLayer() ... supress problem on reading vectorinfo>");
    std::snprintf(r->info.geosys, sizeof r->info.geosys, "%s", "METER");
    r->info.xMin = r->info.yMin = 0;
    r->info.xMax = r->info.yMax = 1;
  }
  // The driver may store the corners in either order: yMin 500 with yMax 100 becomes an extent
  // from 100 to 500.
  layer->sExtentMin.x = std::min(r->info.xMin, r->info.xMax);
  layer->sExtentMin.y = std::min(r->info.yMin, r->info.yMax);
  layer->sExtentMax.x = std::max(r->info.xMin, r->info.xMax);
  layer->sExtentMax.y = std::max(r->info.yMin, r->info.yMax);
  _GDBSetNumShapes(layer, r->info.structureCount);
  return layer;
}

int GDBCompatVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  CompatEntry* entry = nullptr;
  // An entry for this handle and segment is refreshed, else a freed one is taken, else one is
  // added, so repeated calls do not lengthen the list.
  for (CompatEntry& e : gCompat)
    if (e.fp == fp && e.segment == segment) entry = &e;
  for (CompatEntry& e : gCompat)
    if (!entry && !e.fp) entry = &e;
  if (!entry) {
    gCompat.push_back({});
    entry = &gCompat.back();
  }
  *entry = {fp, segment, layer};
  if (mode == 0) {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    if (layer) GDBGetProjectionInfo(layer, &projection);
    std::memcpy(info->geosys, projection.geosys, sizeof info->geosys);
    // Inverted start values let the first vertex set all four bounds; a segment without vertices
    // keeps them as they are.
    info->xMin = info->yMin = 1e35;
    info->xMax = info->yMax = -1e35;
    int records = 0, vertices = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      // Counted before the vertex test, so empty shapes count as records: shapes of 4, 0 and 2
      // vertices give structureCount 3 and vertexCount 6.
      ++records;
      int n = 0;
      GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
      if (n <= 0 || !v) continue;
      vertices += n;
      GDBVertex lo, hi;
      GDBFindExtents(v, n, &lo, &hi);
      info->xMin = std::min(info->xMin, lo.x);
      info->yMin = std::min(info->yMin, lo.y);
      info->xMax = std::max(info->xMax, hi.x);
      info->yMax = std::max(info->yMax, hi.y);
    }
    info->structureCount = records;
    info->vertexCount = vertices;
  }
  // Set in every mode, because GDBVectorIO and GDBCompatVectorIO learn the handle and segment from
  // this record alone.
  info->fp = fp;
  info->segment = segment;
  return 1;
}

int GDBCompatVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types, int* groups,
                      int* attributes, double** positions, double* buffer, int capacity) {
  if (mode == 1 || !info) return 0;
  GDBLayer_t* layer = nullptr;
  for (const CompatEntry& e : gCompat)
    if (e.fp && e.fp == info->fp && e.segment == info->segment) layer = e.layer;
  // No layer means that GDBCompatVectorInfo has not bound this handle and segment, or found none;
  // it has to be called first.
  if (!layer) return 0;
  int id = -1;
  // `first` is a position, not an id: with shape ids 0, 5 and 9, a first of 2 starts at id 9. Each
  // call walks from the beginning.
  for (int k = 0; k <= first; ++k) {
    id = GDBGetNext(layer, id);
    if (id == -1) return 0;
  }
  int attributeField = GDBGetFieldIndex(layer, NLSLookup("@@Attribute"));
  int groupField = GDBGetFieldIndex(layer, NLSLookup("@@Group"));
  int delivered = 0, used = 0;
  for (; delivered < count && id != -1; id = GDBGetNext(layer, id)) {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    int n = shape && shape->nVertices > 0 ? shape->nVertices : 0;
    // Capacity counts doubles, and only whole shapes are delivered: with 10 values of room and 6
    // used, a shape of 3 vertices needs 12 and ends the run. If the very first shape does not fit,
    // the answer is 0.
    if (used + 2 * n > capacity) break;
    if (positions) positions[delivered] = buffer + used;
    for (int v = 0; v < n; ++v) {
      buffer[used++] = shape->pasVertices[v].x;
      buffer[used++] = shape->pasVertices[v].y;
    }
    if (vertexCounts) vertexCounts[delivered] = n;
    if (types) types[delivered] = n == 1 ? 2 : 1;
    if (groups) groups[delivered] = groupField >= 0 ? static_cast<int>(GDBGetValue(layer, id, groupField)) : 0;
    if (attributes)
      attributes[delivered] = attributeField >= 0 ? static_cast<int>(GDBGetValue(layer, id, attributeField)) : 0;
    ++delivered;
  }
  return delivered;
}

int GDBVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info) {
  int result = 0;
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* driver = GDBGetFormatInfo(fp2type(fp));
        // The bridge is stored in the driver's record, so later calls for any file of the format
        // go straight to it.
        if (driver && !driver->VectorInfo && IsRealGetLayer(driver)) driver->VectorInfo = GDBCompatVectorInfo;
        if (!driver || !driver->VectorInfo) IMPErrChar(338, IMP_ERROR, "GDBVectorInfo", fp2filename(fp));
        // The driver's own return value is not looked at; only a raised error makes the answer 0.
        driver->VectorInfo(fp, mode, segment, info);
        result = 1;
      }))
    return 0;
  return result;
}

int GDBVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* types, int* groups,
                int* attributes, double** positions, double* buffer, int capacity) {
  int moved = 0;
  if (!IMPTrap([&] {
        // The handle comes from the information record, so that record must already carry its fp,
        // as GDBCompatVectorInfo sets it.
        FILE* fp = info ? info->fp : nullptr;
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* driver = GDBGetFormatInfo(fp2type(fp));
        if (driver && !driver->VectorIO && IsRealGetLayer(driver)) driver->VectorIO = GDBCompatVectorIO;
        if (!driver || !driver->VectorIO) IMPErrChar(338, IMP_ERROR, "GDBVectorIO", fp2filename(fp));
        moved = driver->VectorIO(info, mode, first, count, vertexCounts, types, groups, attributes, positions, buffer,
                                 capacity);
      }))
    return 0;
  return moved;
}
