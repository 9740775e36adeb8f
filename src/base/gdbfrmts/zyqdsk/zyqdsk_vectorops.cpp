// The native driver's vector layer operations: handing out and creating
// layers, shapes, vertices, records and fields on the block-mapped form,
// and writing layers back (zyqdsk_vector.h).
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/oldformshape.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

int gSyncingLayer = 0;
int gSyncingFile = 0;
// Damage warnings are thinned out: one per pass over a layer in id order.
int gWarnedSegment = 0;
int gCheckedId = 0;

struct Flag {
  int& flag;
  explicit Flag(int& f) : flag(f) { flag = 1; }
  ~Flag() { flag = 0; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;
};

IDBVecLayer* StateOf(GDBLayer_t* layer) { return layer ? static_cast<IDBVecLayer*>(layer->pDriverData) : nullptr; }
bool Deleted(const GDBLayer_t* layer) { return (layer->nFlags & GDB_LAYER_DELETED) != 0; }

// The state of a live layer, null for one that was deleted.
IDBVecLayer* Live(GDBLayer_t* layer) {
  IDBVecLayer* v = StateOf(layer);
  return v && !Deleted(layer) ? v : nullptr;
}

// Nothing can be written to a file open for reading, nor was anything
// changed in its layers.
bool Writable(FILE* fp) {
  const IDBFileInfo* info = IDBGetInfo(fp);
  return info && info->access == 1;
}

// A layer whose segment still holds the old form: read-only ones and
// those whose conversion failed read through the old reader.
bool OldForm(const IDBVecLayer* v) { return v->form != 1; }

// Converts an old-form layer, warning when that fails; 1 when the layer
// is in the block-mapped form.
int ConvertOrWarn(GDBLayer_t* layer) {
  if (IMPWithoutFatal([&] { return IDBConvertToNew(layer); })) return 1;
  IMPError(-1, IMP_WARNING,
           NLSLookup("@_FLN_SEG_IsCorruptedConsiderExportFileOrDelSeg:File %s,Segment %d is corrupted.\nConsider "
                     "exporting the file or deleting the segment."),
           fp2name(layer->fp), layer->nSegment);
  return 0;
}

// The state of a live layer that may be changed: an old-form segment is
// converted first. Null when the layer was deleted, or its segment stays
// in the old form (a file open for reading, a conversion that failed).
IDBVecLayer* Changeable(GDBLayer_t* layer) {
  IDBVecLayer* v = Live(layer);
  if (!v) return nullptr;
  if (v->form == 0 && Writable(layer->fp)) ConvertOrWarn(layer);
  return OldForm(v) ? nullptr : v;
}

// Structure `id` of an old-form layer; shared, valid until the next read.
GDBShape* OldShape(IDBVecLayer* v, int id) { return GetGDBShape(&v->old, id); }

// Geosys strings compared as the stored texts mean them: without regard
// to case or trailing blanks.
bool SameGeosys(const char* a, const char* b) {
  auto trimmed = [](const char* t) {
    std::string s(t, strnlen(t, 16));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  return strcasecmp(trimmed(a).c_str(), trimmed(b).c_str()) == 0;
}

int Find(IDBVecLayer* v, int id) {
  if (id == -1) return -1;
  if (v->lastId == id && v->lastEntry >= 0 && static_cast<size_t>(v->lastEntry) < v->index.size() &&
      v->index[static_cast<size_t>(v->lastEntry)].id == id)
    return v->lastEntry;
  auto it = v->ids.find(id);
  if (it == v->ids.end()) return -1;
  v->lastId = id;
  v->lastEntry = it->second;
  return it->second;
}

bool WarnNow(const IDBVecLayer* v, int id) {
  const bool warn = v->layer->nSegment != gWarnedSegment || id < gCheckedId;
  gCheckedId = id;
  if (warn) gWarnedSegment = v->layer->nSegment;
  return warn;
}

int64_t SpaceBytes(const std::vector<int32_t>& list) { return static_cast<int64_t>(list.size()) * IDBV_BLOCK; }

// A position whose record of `bytes` bytes lies inside its space.
bool Inside(int32_t position, int64_t bytes, const std::vector<int32_t>& list) {
  return position >= 0 && position + bytes <= SpaceBytes(list);
}

[[noreturn]] void BadFieldType(const char* text) {
  IMPError(368, IMP_ERROR, "%s", NLSLookup(text));
  std::abort();
}

// The layer with no shapes, no fields and the "METRE" projection; a
// header block 0 that the segment already has is taken as the header's.
void StartEmpty(IDBVecLayer* v) {
  int size = 0;
  IDBSegInfoIO(v->layer->fp, v->layer->nSegment, 0, nullptr, nullptr, nullptr, nullptr, &size);
  v->headerBlocks = size - 2 >= IDBV_BLOCK / IDB_BLOCK ? 1 : 0;
  Geosys2ProjInfo(&v->projection, "METRE", 0, 0, 1, 1);
  v->headerChanged = 1;
  _GDBSetNumShapes(v->layer, 0);
}

void FreeState(GDBLayer_t* layer) {
  IDBVecLayer* v = StateOf(layer);
  if (!v) return;
  idbvReset(v);
  delete v;
  layer->pDriverData = nullptr;
}

// ---- vertices ----

GDBVertex* ReadVertices(IDBVecLayer* v, int entry, int* count) {
  v->shape.nVertices = 0;
  const IDBVecEntry e = v->index[static_cast<size_t>(entry)];
  if (e.vertex == -1) return nullptr;
  int32_t n = -1;
  if (Inside(e.vertex, 8, v->vertexBlocks)) {
    int32_t p = e.vertex + 4;
    DebugOver(2, "Offset: %d ", e.vertex);
    n = idbvGetInt(v, IDBV_VERTEX, &p);
    DebugOver(2, "%d\n", n);
    if (n >= 0 && n <= SpaceBytes(v->vertexBlocks) / 24 && Inside(e.vertex, 8 + int64_t{n} * 24, v->vertexBlocks)) {
      if (v->vertices.size() < static_cast<size_t>(n)) v->vertices.resize(static_cast<size_t>(n));
      idbvRead(v, IDBV_VERTEX, &p, v->vertices.data(), int64_t{n} * 24);
      // Stored big-endian: each double is turned round in place.
      uint8_t* b = reinterpret_cast<uint8_t*>(v->vertices.data());
      for (int64_t i = 0; i < int64_t{n} * 3; ++i, b += 8) {
        uint64_t bits = 0;
        for (int j = 0; j < 8; ++j) bits = bits << 8 | b[j];
        std::memcpy(b, &bits, 8);
      }
      v->shape.nVertices = n;
      if (count) *count = n;
      return v->vertices.data();
    }
  }
  if (WarnNow(v, e.id))
    IMPError(-1, IMP_WARNING,
             NLSLookup("@Read_NUM_VerticesOnShape_NUM_Seg_Of_NUM_Corrupt:Read %d vertices on shape %d. Segment %d of "
                       "%s is corrupted.\n"),
             n, e.id, v->layer->nSegment, fp2name(v->layer->fp));
  if (count) *count = 0;
  return nullptr;
}

void WriteVertices(IDBVecLayer* v, int entry, int n, const GDBVertex* vertices) {
  IDBVecEntry& e = v->index[static_cast<size_t>(entry)];
  const int64_t need = 24 * int64_t{n} + 8;
  int64_t capacity = 0;
  if (e.vertex == -1) {
    if (n == 0) return;
  } else if (Inside(e.vertex, 8, v->vertexBlocks)) {
    int32_t p = e.vertex;
    capacity = idbvGetInt(v, IDBV_VERTEX, &p);
  }
  v->headerChanged = 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(need));
  int32_t p = e.vertex;
  size_t from = 4;
  if (capacity < need || !Inside(e.vertex, need, v->vertexBlocks)) {
    if (v->vertexFree + need > INT32_MAX) idbvSpaceFull(v);
    e.vertex = p = v->vertexFree;
    v->vertexFree += static_cast<int32_t>(need);
    from = 0;
  } else {
    p += 4;
  }
  auto put32 = [&](size_t at, uint32_t x) {
    for (int j = 0; j < 4; ++j) bytes[at + static_cast<size_t>(j)] = static_cast<uint8_t>(x >> (24 - 8 * j));
  };
  put32(0, static_cast<uint32_t>(need));
  put32(4, static_cast<uint32_t>(n));
  uint8_t* b = bytes.data() + 8;
  for (int i = 0; i < n; ++i)
    for (double d : {vertices[i].x, vertices[i].y, vertices[i].z}) {
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      for (int j = 0; j < 8; ++j) *b++ = static_cast<uint8_t>(bits >> (56 - 8 * j));
    }
  idbvWrite(v, IDBV_VERTEX, &p, bytes.data() + from, need - static_cast<int64_t>(from));
}

// ---- records ----

// Fills `record` (the defaults of the layer's fields) from the stored
// record of the entry: one value per stored field, deleted ones skipped.
void ReadRecord(IDBVecLayer* v, int entry, GDBField* record) {
  const IDBVecEntry e = v->index[static_cast<size_t>(entry)];
  if (e.record == -1) return;
  GDBLayer_t* layer = v->layer;
  if (!Inside(e.record, 4, v->recordBlocks)) {
    if (WarnNow(v, e.id)) idbvWarnCorrupt(v);
    return;
  }
  const int64_t fileBytes = idbDiskLength(layer->fp);
  int32_t p = e.record;
  const int32_t capacity = idbvGetInt(v, IDBV_RECORD, &p);
  // A counted list cannot be longer than the space up to the next record.
  const int32_t next =
      static_cast<size_t>(entry) + 1 < v->index.size() ? v->index[static_cast<size_t>(entry) + 1].record : -1;
  const uint32_t room = static_cast<size_t>(entry) + 1 < v->index.size()
                            ? (static_cast<uint32_t>(next) - static_cast<uint32_t>(e.record)) / 4
                            : static_cast<uint32_t>(std::min<int64_t>(fileBytes / 4, UINT32_MAX));
  int live = 0;
  for (int s = 0; s < v->storedFields; ++s) {
    if (int64_t{p} - e.record >= capacity) break;
    if (v->deletedMarks[static_cast<size_t>(s)]) {
      const int code = v->sizeCodes[static_cast<size_t>(s)];
      int64_t skip = code;
      if (code == -3) {
        idbvGetString(v, IDBV_RECORD, &p);
        continue;
      }
      if (code == -5) {
        const int32_t k = idbvGetInt(v, IDBV_RECORD, &p);
        skip = k < 0 ? 0 : int64_t{k} * 4;
      }
      if (p + skip > INT32_MAX) break;
      p += static_cast<int32_t>(skip);
      continue;
    }
    if (live >= layer->nFields) break;
    const int type = layer->pasFieldDefn[live].nType;
    GDBField& f = record[live];
    switch (type) {
      case GDB_FIELD_FLOAT:
      case GDB_FIELD_INTEGER: {
        const int32_t x = idbvGetInt(v, IDBV_RECORD, &p);
        if (type == GDB_FIELD_INTEGER)
          f.i = x;
        else
          std::memcpy(&f.f, &x, 4);
        break;
      }
      case GDB_FIELD_DOUBLE: {
        uint8_t b[8];
        idbvRead(v, IDBV_RECORD, &p, b, 8);
        uint64_t bits = 0;
        for (int j = 0; j < 8; ++j) bits = bits << 8 | b[j];
        std::memcpy(&f.d, &bits, 8);
        break;
      }
      case GDB_FIELD_STRING:
        std::free(f.s);
        f.s = _HString(idbvGetString(v, IDBV_RECORD, &p).c_str());
        break;
      case GDB_FIELD_COUNTED_INT: {
        int32_t k = idbvGetInt(v, IDBV_RECORD, &p);
        if (k < 0 || static_cast<uint32_t>(k) > room || k > fileBytes / 4 ||
            !Inside(p, int64_t{k} * 4, v->recordBlocks)) {
          if (WarnNow(v, e.id))
            IMPError(-1, IMP_WARNING,
                     NLSLookup("@ReadInvalidValueInSape_NUM_FLD_SEG_Of_NUM_Corrupt:Read an invalid counted int value "
                               "in shape %d field %d (%s). Segment %d of %s is corrupted.\n"),
                     e.id, live + 1, layer->pasFieldDefn[live].pszName, layer->nSegment, fp2name(layer->fp));
          k = 0;
        }
        int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (static_cast<size_t>(k) + 1)));
        list[0] = k;
        for (int32_t j = 1; j <= k; ++j) list[j] = idbvGetInt(v, IDBV_RECORD, &p);
        std::free(f.l);
        f.l = list;
        break;
      }
      default:
        BadFieldType("@UnrecognizedFieldType:Unrecognized field type.");
    }
    ++live;
  }
}

void WriteRecord(IDBVecLayer* v, int entry, const GDBField* record) {
  GDBLayer_t* layer = v->layer;
  std::vector<uint8_t> bytes(4);
  auto put32 = [&](uint32_t x) {
    for (int j = 0; j < 4; ++j) bytes.push_back(static_cast<uint8_t>(x >> (24 - 8 * j)));
  };
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBField* f = record ? &record[i] : &layer->pasFieldDefn[i].uDefault;
    switch (layer->pasFieldDefn[i].nType) {
      case GDB_FIELD_FLOAT: {
        uint32_t bits;
        std::memcpy(&bits, &f->f, 4);
        put32(bits);
        break;
      }
      case GDB_FIELD_INTEGER:
        put32(static_cast<uint32_t>(f->i));
        break;
      case GDB_FIELD_DOUBLE: {
        uint64_t bits;
        std::memcpy(&bits, &f->d, 8);
        put32(static_cast<uint32_t>(bits >> 32));
        put32(static_cast<uint32_t>(bits));
        break;
      }
      case GDB_FIELD_STRING: {
        const char* t = f->s ? f->s : "";
        bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
        break;
      }
      case GDB_FIELD_COUNTED_INT: {
        const int32_t n = f->l && f->l[0] > 0 ? f->l[0] : 0;
        put32(static_cast<uint32_t>(n));
        for (int32_t j = 1; j <= n; ++j) put32(static_cast<uint32_t>(f->l[j]));
        break;
      }
      default:
        BadFieldType("@FieldTypeNoneEncountered:Field Type None Encountered.\n");
    }
  }
  const int64_t need = static_cast<int64_t>(bytes.size());
  IDBVecEntry& e = v->index[static_cast<size_t>(entry)];
  int64_t capacity = 0;
  if (e.record != -1 && Inside(e.record, 4, v->recordBlocks)) {
    int32_t p = e.record;
    capacity = idbvGetInt(v, IDBV_RECORD, &p);
  }
  int32_t p = e.record;
  size_t from = 4;
  if (capacity < need || !Inside(e.record, need, v->recordBlocks)) {
    if (v->recordFree + need > INT32_MAX) idbvSpaceFull(v);
    e.record = p = v->recordFree;
    v->recordFree += static_cast<int32_t>(need);
    for (int j = 0; j < 4; ++j) bytes[static_cast<size_t>(j)] = static_cast<uint8_t>(need >> (24 - 8 * j));
    from = 0;
  } else {
    p += 4;
  }
  idbvWrite(v, IDBV_RECORD, &p, bytes.data() + from, need - static_cast<int64_t>(from));
}

// The entry's record in the layer's record buffer, the previous one freed.
GDBField* FreshRecord(IDBVecLayer* v, int entry) {
  if (v->record) GDBRecordFree(v->layer, v->record);
  v->record = GDBRecordAlloc(v->layer);
  ReadRecord(v, entry, v->record);
  return v->record;
}

int LiveStored(const IDBVecLayer* v) { return v->storedFields - v->deletedCount; }

// Rewrites every stored record in the layout of the present field
// definitions: added fields get their defaults, deleted ones go.
void Migrate(IDBVecLayer* v) {
  GDBLayer_t* layer = v->layer;
  if (v->headerChanged) {
    idbvStoreHeader(v);
    v->headerChanged = 0;
  }
  v->headerChanged = 1;
  if (v->record) GDBRecordFree(layer, v->record);
  v->record = nullptr;
  for (size_t i = 0; i < v->index.size(); ++i) {
    if (v->index[i].id == -1 || v->index[i].record == -1) continue;
    GDBField* record = GDBRecordAlloc(layer);
    struct Freed {
      GDBLayer_t* layer;
      GDBField* record;
      ~Freed() { GDBRecordFree(layer, record); }
    } freed{layer, record};
    ReadRecord(v, static_cast<int>(i), record);
    WriteRecord(v, static_cast<int>(i), record);
  }
  v->storedFields = layer->nFields;
  v->deletedMarks.assign(static_cast<size_t>(layer->nFields), 0);
  v->sizeCodes.assign(static_cast<size_t>(layer->nFields), 0);
  v->deletedCount = 0;
}

void MigrateIfNeeded(IDBVecLayer* v) {
  if (LiveStored(v) != v->layer->nFields) Migrate(v);
}

}  // namespace

// ---- layers ----

GDBLayer_t* IDBGetLayer(FILE* fp, int segment) {
  GDBLayer_t* found = nullptr;
  GDBLayer_t* made = nullptr;
  const bool ok = IMPTrap([&] {
    IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
    char state = ' ';
    int type = 0;
    char name[9] = {};
    IDBSegInfoIO(fp, segment, 0, &state, &type, name, nullptr, nullptr);
    if ((state != 'A' && state != 'L') || type != GDB_SEG_VECTOR) return;
    for (GDBLayer_t* l : info->vectorLayers)
      if (l->nSegment == segment && !Deleted(l)) {
        found = l;
        return;
      }
    int size = 0;
    IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, nullptr, nullptr, &size);
    const bool empty = size <= 2;
    const bool oldForm = !empty && !idbvIsNewForm(fp, segment);
    made = GDBLayerAlloc(fp);
    made->nSegment = segment;
    made->bDirectWrite = 0;
    auto* v = new IDBVecLayer;
    v->layer = made;
    made->pDriverData = v;
    std::free(made->pszName);
    made->pszName = _HString(name);
    char description[IDB_BLOCK] = {};
    IDBSegDescIO(fp, 0, GDB_SEG_VECTOR, segment, description);
    std::string d(description);
    d.erase(d.find_last_not_of(' ') + 1);
    std::free(made->pszDescription);
    made->pszDescription = _HString(d.c_str());
    if (oldForm) {
      v->form = 0;
      idbvOldSummary(fp, segment, &v->old);
      Geosys2ProjInfo(&v->projection, v->old.geosys, 0, 0, 1, 1);
      GDBAddAttInfo(made, NLSLookup("@@Attribute"), GDB_FIELD_INTEGER, nullptr);
      GDBAddAttInfo(made, NLSLookup("@@Group"), GDB_FIELD_INTEGER, nullptr);
      _GDBSetNumShapes(made, v->old.structureCount);
      // Listed before converting: the conversion writes the new form
      // through the file's sync of its layers. A layer whose conversion
      // fails is still handed out, reading the old stream.
      idbRecord(fp, 12, "idb_fp")->vectorLayers.push_back(made);
      found = made;
      made = nullptr;
      if (Writable(fp)) ConvertOrWarn(found);
      return;
    } else if (empty) {
      StartEmpty(v);
    } else if (!idbvLoadHeader(v)) {
      IMPError(368, IMP_ERROR, "%s", NLSLookup("@NewVecSegHeaderErr:New Vector Segment Header Error.\n"));
    }
    info = idbRecord(fp, 12, "idb_fp");
    info->vectorLayers.push_back(made);
    found = made;
    made = nullptr;
  });
  // A layer that could not be read is not kept for the next request.
  if (made) {
    FreeState(made);
    GDBLayerFree(made);
  }
  return ok ? found : nullptr;
}

GDBLayer_t* IDBCreateLayer(FILE* fp, const char* name, const char* description) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  (void)info;
  const std::string cut = std::string(name ? name : "").substr(0, 8);
  const int segment = IDBSegCreate(fp, cut.c_str(), description ? description : "", GDB_SEG_VECTOR, 0);
  if (segment < 1) IMPErrChar(124, IMP_ERROR, "idb_fp", fp2name(fp));
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  layer->nSegment = segment;
  layer->bDirectWrite = 0;
  std::free(layer->pszName);
  layer->pszName = _HString(name ? name : "");
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description ? description : "");
  auto* v = new IDBVecLayer;
  v->layer = layer;
  layer->pDriverData = v;
  info = idbRecord(fp, 12, "idb_fp");
  info->vectorLayers.push_back(layer);
  std::string area = idbvInitialArea();
  IDBSegDep(fp, segment, area.data(), 1);
  IDBGDBProjectionIO(fp, 0, &v->projection);
  v->projection.ul_x = v->projection.ul_y = 0;
  v->projection.pixel_x = v->projection.pixel_y = 1;
  int32_t p = 0;
  idbvPutInt(v, IDBV_HEADER, &p, -1);
  idbvPutInt(v, IDBV_HEADER, &p, -1);
  _GDBSetNumShapes(layer, 0);
  return layer;
}

namespace {
GDBLayer_t* CreateLayerSlot(FILE* fp, const char* name, const char* description, const char*) {
  return IDBCreateLayer(fp, name, description);
}
int DeleteLayerSlot(FILE* fp, int segment) {
  IDBDeleteLayer(fp, segment);
  return 0;
}
int AddFieldSlot(GDBLayer_t* layer, const char* name, int type, const GDBField*) {
  return IDBAddField(layer, name, type);
}
}  // namespace

void IDBDeleteLayer(FILE* fp, int segment) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  for (GDBLayer_t* l : info->vectorLayers) {
    if (l->nSegment != segment || Deleted(l)) continue;
    l->nFlags |= GDB_LAYER_DELETED;
    char state = ' ';
    int type = 0;
    IDBSegInfoIO(fp, segment, 0, &state, &type, nullptr, nullptr, nullptr);
    if ((state == 'A' || state == 'L') && type == GDB_SEG_VECTOR) IDBSegDelete(fp, segment);
    return;
  }
}

int IDBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  IDBVecLayer* v = StateOf(layer);
  if (!v || !projection) return 0;
  if (OldForm(v)) {
    // The old form stores only the geosys string: the parameters come
    // from the file's own georeferencing when it is in the same system.
    const int kind = DecodeGeosys(v->old.geosys, nullptr);
    if (!RequiresProjInfo(kind)) {
      Geosys2ProjInfo(projection, v->old.geosys, 0, 0, 1, 1);
      return kind;
    }
    InitProjInfo(projection, 0);
    IDBProjectionIO(layer->fp, 0, 1, projection);
    projection->ul_x = projection->ul_y = 0;
    projection->pixel_x = projection->pixel_y = 1;
    if (!SameGeosys(projection->geosys, v->old.geosys)) {
      Geosys2ProjInfo(projection, "METER", 0, 0, 1, 1);
      return 4;
    }
    return kind;
  }
  *projection = v->projection;
  return DecodeGeosys(v->projection.geosys, nullptr);
}

int IDBSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  IDBVecLayer* v = Changeable(layer);
  if (!v || !projection) return 0;
  v->projection = *projection;
  v->headerChanged = 1;
  return 1;
}

// ---- shapes ----

int IDBGetNextShapeId(GDBLayer_t* layer, int id) {
  IDBVecLayer* v = Live(layer);
  if (!v) return -1;
  // Old-form structures are numbered 0, 1, ... in stream order.
  if (OldForm(v)) return id >= -1 && id + 1 < v->old.structureCount ? id + 1 : -1;
  size_t i = 0;
  if (id != -1) {
    const int at = Find(v, id);
    if (at < 0) return -1;
    i = static_cast<size_t>(at) + 1;
  }
  for (; i < v->index.size(); ++i)
    if (v->index[i].id != -1) {
      v->lastId = v->index[i].id;
      v->lastEntry = static_cast<int>(i);
      return v->lastId;
    }
  return -1;
}

int IDBCreateShape(GDBLayer_t* layer, int requested) {
  IDBVecLayer* v = Changeable(layer);
  if (!v) return -1;
  // The new entry must reach the index at the next sync whatever else is
  // written for it.
  v->headerChanged = 1;
  if (v->updateMode == 0) {
    IDBClearShapes(layer);
    v->updateMode = 1;
  }
  const int32_t n = static_cast<int32_t>(v->index.size());
  int64_t id = requested < 0 ? n : requested;
  if (v->ids.count(static_cast<int32_t>(id)))
    for (id = n; v->ids.count(static_cast<int32_t>(id)); ++id) {
    }
  if (id > INT32_MAX - 1) return -1;
  v->index.push_back({static_cast<int32_t>(id), -1, -1});
  v->ids[static_cast<int32_t>(id)] = n;
  return static_cast<int>(id);
}

int IDBDeleteShape(GDBLayer_t* layer, int id) {
  IDBVecLayer* v = Changeable(layer);
  if (!v) return 0;
  v->headerChanged = 1;
  const int at = Find(v, id);
  if (at < 0) return 0;
  v->ids.erase(id);
  v->index[static_cast<size_t>(at)].id = -1;
  Debug("deleting shape %d\n", id);
  v->lastId = -1;
  v->lastEntry = -1;
  return 1;
}

GDBVertex* IDBGetVertices(GDBLayer_t* layer, int id, int* count) {
  IDBVecLayer* v = Live(layer);
  if (!v) return nullptr;
  if (OldForm(v)) {
    GDBShape* shape = OldShape(v, id);
    if (!shape) return nullptr;
    if (count) *count = shape->nVertices;
    return shape->pasVertices;
  }
  const int at = Find(v, id);
  v->shape.nVertices = 0;
  if (at < 0) return nullptr;
  return ReadVertices(v, at, count);
}

int IDBSetVertices(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices) {
  IDBVecLayer* v = Changeable(layer);
  if (!v || count < 0) return 0;
  if (v->updateMode == 0) {
    IDBClearShapes(layer);
    v->updateMode = 1;
  }
  const int at = Find(v, id);
  if (at < 0) return 0;
  WriteVertices(v, at, count, vertices);
  return 1;
}

GDBField* IDBGetRecord(GDBLayer_t* layer, int id) {
  IDBVecLayer* v = Live(layer);
  if (!v) return nullptr;
  if (OldForm(v)) {
    GDBShape* shape = OldShape(v, id);
    return shape ? shape->pasRecord : nullptr;
  }
  MigrateIfNeeded(v);
  const int at = Find(v, id);
  if (at < 0) {
    Debug("Can't find ShapeId %d\n", id);
    return nullptr;
  }
  return FreshRecord(v, at);
}

int IDBSetRecord(GDBLayer_t* layer, int id, const GDBField* record) {
  IDBVecLayer* v = Changeable(layer);
  if (!v) return 0;
  // A record written in the present layout while stored records keep an
  // older one would be read back in the older one; after a field delete
  // the stored layout still holds the deleted field.
  if (LiveStored(v) != v->layer->nFields || v->deletedCount > 0) Migrate(v);
  v->headerChanged = 1;
  const int at = Find(v, id);
  if (at < 0) return 0;
  WriteRecord(v, at, record);
  return 1;
}

GDBShape* IDBGetShape(GDBLayer_t* layer, int id) {
  IDBVecLayer* v = Live(layer);
  if (!v) return nullptr;
  if (OldForm(v)) return OldShape(v, id);
  MigrateIfNeeded(v);
  const int at = Find(v, id);
  if (at < 0) return nullptr;
  FreshRecord(v, at);
  int n = 0;
  GDBVertex* vertices = ReadVertices(v, at, &n);
  v->shape.pasVertices = n > 0 ? vertices : nullptr;
  v->shape.nVertices = n;
  v->shape.pasRecord = v->record;
  return &v->shape;
}

int IDBSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  IDBVecLayer* v = Changeable(layer);
  if (!v || !shape) return 0;
  MigrateIfNeeded(v);
  IDBSetVertices(layer, id, shape->nVertices, shape->pasVertices);
  IDBSetRecord(layer, id, shape->pasRecord);
  return 1;
}

// ---- fields ----

int IDBAddField(GDBLayer_t* layer, const char* name, int type) {
  // The old form holds exactly its two fields.
  IDBVecLayer* v = Changeable(layer);
  if (!v || !name || type < GDB_FIELD_FLOAT || type > GDB_FIELD_COUNTED_INT) return 0;
  GDBFlushCache(layer);
  if (v->record) GDBRecordFree(layer, v->record);
  v->record = nullptr;
  if (v->deletedCount > 0) Migrate(v);
  v->headerChanged = 1;
  return 1;
}

int IDBDeleteField(GDBLayer_t* layer, const char* name) {
  IDBVecLayer* v = Changeable(layer);
  if (!v || !name) return 0;
  if (v->record) GDBRecordFree(layer, v->record);
  v->record = nullptr;
  if (LiveStored(v) < layer->nFields) Migrate(v);
  int live = 0;
  int stored = -1;
  for (int s = 0; s < v->storedFields; ++s) {
    if (v->deletedMarks[static_cast<size_t>(s)]) continue;
    if (live < layer->nFields && strcasecmp(layer->pasFieldDefn[live].pszName, name) == 0) {
      stored = s;
      break;
    }
    ++live;
  }
  if (stored < 0 || live > layer->nFields - 1) return 0;
  const int type = layer->pasFieldDefn[live].nType;
  v->deletedMarks[static_cast<size_t>(stored)] = 1;
  v->sizeCodes[static_cast<size_t>(stored)] = static_cast<int8_t>(type == GDB_FIELD_DOUBLE        ? 8
                                                                  : type == GDB_FIELD_STRING      ? -3
                                                                  : type == GDB_FIELD_COUNTED_INT ? -5
                                                                                                  : 4);
  ++v->deletedCount;
  v->headerChanged = 1;
  return 1;
}

// ---- the layer as a whole ----

int IDBClearShapes(GDBLayer_t* layer) {
  IDBVecLayer* v = StateOf(layer);
  if (!v || OldForm(v)) return 0;
  v->ids.clear();
  v->index.clear();
  v->vertexFree = v->recordFree = 0;
  for (IDBVecBlockCache* c : {&v->vertexCache, &v->recordCache, &v->header}) {
    c->block = -1;
    c->dirty = false;
  }
  v->lastId = v->lastEntry = -1;
  v->headerChanged = 1;
  _GDBSetNumShapes(layer, 0);
  return 0;
}

int IDBClearLayer(GDBLayer_t* layer) {
  IDBVecLayer* v = Changeable(layer);
  if (!v) return 0;
  if (v->record) GDBRecordFree(layer, v->record);
  v->record = nullptr;
  GDBFreeAttInfo(layer);
  v->storedFields = v->deletedCount = 0;
  v->deletedMarks.clear();
  v->sizeCodes.clear();
  IDBClearShapes(layer);
  return 1;
}

namespace {

// The style section's forms: a leading word 0 then 62 is the style text,
// one stored string per line; 0 then 0 (or the word 0 alone) no styles.
const int32_t kStyleText = 62;

int32_t SectionWord(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word = word << 8 | bytes[at + i];
  return static_cast<int32_t>(word);
}

void AppendWord(std::vector<uint8_t>* bytes, int32_t value) {
  const auto word = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back(static_cast<uint8_t>(word >> shift));
}

struct StoredLines {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

char* NextStoredLine(void* data) {
  auto* lines = static_cast<StoredLines*>(data);
  const std::vector<uint8_t>& bytes = *lines->bytes;
  if (lines->at >= bytes.size()) return nullptr;
  size_t end = lines->at;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  const std::string line(bytes.begin() + static_cast<std::ptrdiff_t>(lines->at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
  lines->at = end + 1;
  return _HString(line.c_str());
}

ARTStyleList_t* ReadStyleSection(IDBVecLayer* v) {
  const std::vector<uint8_t>& bytes = v->styles;
  // The form written with each style's parameters in binary is kept as
  // it is stored but not read into a list.
  if (bytes.size() < 8 || SectionWord(bytes, 0) != 0) return nullptr;
  const int32_t form = SectionWord(bytes, 4);
  if (form == 0) return nullptr;
  if (form != kStyleText) {
    IMPError(369, IMP_WARNING, NLSLookup("@RSTversion_EXP_:RST Version %s "), std::to_string(form).c_str());
    return nullptr;
  }
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!hooks.ReadStyleText) return nullptr;
  StoredLines lines{&bytes, 8};
  return hooks.ReadStyleText(NextStoredLine, &lines, Writable(v->layer->fp) ? "r+" : "r");
}

// The section that stores the list: its text a line per string, or the
// words of no styles for a list without any.
std::vector<uint8_t> StyleSectionOf(const ARTStyleList_t* list) {
  std::vector<uint8_t> bytes;
  AppendWord(&bytes, 0);
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  int code = 0;
  char name[2];
  if (!list || !hooks.WriteStyleText || !hooks.StyleAt || !hooks.StyleAt(list, 0, &code, name, sizeof name)) {
    AppendWord(&bytes, 0);
    return bytes;
  }
  AppendWord(&bytes, kStyleText);
  std::string text;
  hooks.WriteStyleText(
      list, [](const char* piece, void* data) { static_cast<std::string*>(data)->append(piece ? piece : ""); }, &text);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    bytes.insert(bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(start),
                 text.begin() + static_cast<std::ptrdiff_t>(end));
    bytes.push_back(0);
    start = end + 1;
  }
  return bytes;
}

}  // namespace

ARTStyleList_t* IDBGetRst(GDBLayer_t* layer) {
  IDBVecLayer* v = Live(layer);
  if (!v || OldForm(v)) return nullptr;
  if (!v->styleListRead) {
    v->styleListRead = true;
    v->styleList = ReadStyleSection(v);
  }
  return v->styleList;
}

int IDBSetRst(GDBLayer_t* layer, ARTStyleList_t* list) {
  IDBVecLayer* v = Changeable(layer);
  if (!v) return 0;
  // The copy is made first: the list given may be the layer's own.
  ARTStyleList_t* copy = GDBCopyStyleList(list);
  GDBDestroyStyleList(v->styleList);
  v->styleList = copy;
  v->styleListRead = true;
  v->styles = StyleSectionOf(copy);
  v->headerChanged = 1;
  return 1;
}

int IDBSetUpdateMode(GDBLayer_t* layer, int mode) {
  if (IDBVecLayer* v = StateOf(layer)) v->updateMode = mode;
  return 1;
}

int IDBNewVectorType(GDBLayer_t* layer) {
  IDBVecLayer* v = StateOf(layer);
  return v && v->form == 1 ? 1 : 0;
}

int IDBSyncVectorLayer(GDBLayer_t* layer) {
  if (gSyncingLayer || gIDBVectorGrowing) {
    Debug("\nIDBSyncVectorLayer: not re-entrant. Returning...\n");
    return 0;
  }
  IDBVecLayer* v = StateOf(layer);
  // An old-form layer has nothing of its own to write.
  if (!v || Deleted(layer) || !Writable(layer->fp) || OldForm(v)) return 0;
  if (!v->header.dirty && !v->headerChanged && !v->vertexCache.dirty && !v->recordCache.dirty) return 0;
  Flag syncing(gSyncingLayer);
  // The header about to be written describes records in the layout of
  // the present definitions: records still in an older one are rewritten
  // first, or they would be read in the wrong layout.
  if (v->storedFields != layer->nFields || v->deletedCount > 0) Migrate(v);
  idbvFlushBlock(v, IDBV_VERTEX);
  idbvFlushBlock(v, IDBV_RECORD);
  if (v->headerChanged) idbvStoreHeader(v);
  idbvFlushBlock(v, IDBV_HEADER);
  v->headerChanged = 0;
  return 1;
}

int IDBFlushVectorLayer(GDBLayer_t* layer) {
  IDBVecLayer* v = Live(layer);
  if (!v || OldForm(v)) return 0;
  idbvReset(v);
  if (idbvIsNewForm(layer->fp, layer->nSegment) && idbvLoadHeader(v)) return 1;
  // Never written: back to an empty layer.
  idbvReset(v);
  StartEmpty(v);
  return 1;
}

GDBLayer_t* IDBReGetLayer(FILE* fp, int segment) {
  GDBLayer_t* listed = nullptr;
  if (IDBFileInfo* info = IDBGetInfo(fp))
    for (GDBLayer_t* l : info->vectorLayers)
      if (l->nSegment == segment && !Deleted(l)) listed = l;
  if (!listed) return IDBGetLayer(fp, segment);
  // Its own pending changes are written first: reading the segment again
  // must not drop what the layer's users changed.
  IDBSyncVectorLayer(listed);
  IDBFlushVectorLayer(listed);
  return listed;
}

void IDBSyncVectors(FILE* fp) {
  if (gSyncingFile || gIDBVectorGrowing) {
    Debug("\nIDBSyncVectors: not re-entrant. Returning...\n");
    return;
  }
  Flag syncing(gSyncingFile);
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) return;
  const std::vector<GDBLayer_t*> layers = info->vectorLayers;
  bool needed = false;
  for (GDBLayer_t* layer : layers) {
    IDBVecLayer* v = StateOf(layer);
    if (!v || OldForm(v)) continue;
    if (v->header.dirty || v->headerChanged || v->vertexCache.dirty || v->recordCache.dirty ||
        (layer->nFlags & GDB_LAYER_MODIFIED))
      needed = true;
    if (!Deleted(layer) && info->access == 1 && v->storedFields != layer->nFields) {
      Migrate(v);
      needed = true;
    }
  }
  if (needed)
    for (GDBLayer_t* layer : layers) IDBSyncVectorLayer(layer);
}

void IDBCloseVectors(FILE* fp) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info) return;
  const std::vector<GDBLayer_t*> layers = info->vectorLayers;
  // The registry of handed-out layers must not keep a layer that goes;
  // leaving it hands over the shapes its caches still hold, and those are
  // written like any other change.
  for (GDBLayer_t* layer : layers) IMPTrapHere([&] { GDBUnregisterOpenLayer(fp, layer); });
  info = IDBGetInfo(fp);
  if (info && info->access == 1)
    for (GDBLayer_t* layer : layers) IMPTrapHere([&] { IDBSyncVectorLayer(layer); });
  info = IDBGetInfo(fp);
  if (info) info->vectorLayers.clear();
  for (GDBLayer_t* layer : layers) {
    FreeState(layer);
    GDBLayerFree(layer);
  }
  // The shared window of old-form reads may point at a summary just freed.
  GDBFreeOldFormWindow();
}

void IDBVectorRegister(GDBInfo_s* info) {
  info->GetLayer = IDBGetLayer;
  info->CreateLayer = CreateLayerSlot;
  info->DeleteLayer = DeleteLayerSlot;
  info->GetProjectionInfo = IDBGetProjectionInfo;
  info->SetProjectionInfo = IDBSetProjectionInfo;
  info->GetNextShapeId = IDBGetNextShapeId;
  info->CreateShape = IDBCreateShape;
  info->DeleteShape = IDBDeleteShape;
  info->GetVertices = IDBGetVertices;
  info->SetVertices = IDBSetVertices;
  info->GetRecord = IDBGetRecord;
  info->SetRecord = IDBSetRecord;
  info->GetShape = IDBGetShape;
  info->SetShape = IDBSetShape;
  info->AddField = AddFieldSlot;
  info->DeleteField = IDBDeleteField;
  info->ClearLayer = IDBClearLayer;
  info->GetRst = IDBGetRst;
  info->SetRst = IDBSetRst;
  info->SetUpdateMode = IDBSetUpdateMode;
  info->FlushVectorLayer = IDBFlushVectorLayer;
  info->SyncVectorLayer = IDBSyncVectorLayer;
  info->VectorInfo = IDBVectorInfo;
  info->VectorIO = IDBVectorIO;
}
