// The join driver: the view built from the primary's active joins with its field map, reads and writes routed to the
// joined records, the joins' metadata, the slots, and the questions the data access layer asks of a view.
#include "base/gdbfrmts/ggj/ggj.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/keyindex.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

const char kJoinPrefix[] = "GDB_JOIN: ";
const size_t kJoinPrefixLength = 10;

// Where one field of the view comes from.
struct GGJFieldMap {
  int source;       // 0 the primary layer, n the n-th join
  int sourceField;  // index in the source layer
  int type;
  int unique;  // the last read matched one joined record (always 1 for primary fields)
};

struct GGJFile {
  GGJFile* next = nullptr;
  FILE* handle = nullptr;
  FILE* primaryFile = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  GDBLayer_t* primary = nullptr;
  int joinCount = 0;
  GDBJoinInfo_t* joins = nullptr;
  std::vector<GDBKeyIndex_t*> indexes;  // null: the join never matches
  int shapeCount = 0;
  int fieldCount = 0;
  std::vector<int> joinFields;
  std::vector<int> ids;
  size_t cursor = 0;  // where the last step found its id
  std::vector<GGJFieldMap> map;
  std::vector<FILE*> nestedViews;  // views the joins made of joined layers with joins
  bool geometryFromPrimary = false;
  int geometryJoin = -1;
  int topoKind = 0;
};

GGJFile* gFiles = nullptr;

GGJFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

GGJFile* FileOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

GDBLayer_t* View(GGJFile* file) { return file && file->layerCount > 0 ? file->layers[0] : nullptr; }

bool Active(const GDBJoinInfo_t& join) { return join.nStatus != 0 && join.psLayer; }

bool IsFeatureLayer(GDBLayer_t* layer) {
  GDBInfo_s* info = layer && layer->fp ? GDBGetFormatInfo(fp2type(layer->fp)) : nullptr;
  return info && info->Caps.HasGeometry && GDBGetLayerType(layer, 0) != GDB_LTYPE_TABLE;
}

// The layer whose driver serves the view's vertices and projection.
GDBLayer_t* GeometryLayer(GGJFile* file) {
  if (file->geometryJoin >= 0) return file->joins[file->geometryJoin].psLayer;
  return file->primary;
}

// Fields a joined table never contributes: its topology bookkeeping.
bool IsTopologyField(const char* name) {
  static const char* const kNames[] = {"RingStart",   "ArcIdList", "StartNodeId", "EndNodeId", "LeftAreaId",
                                       "RightAreaId", "FNODE#",    "TNODE#",      "LPOLY#",    "RPOLY#"};
  for (const char* n : kNames)
    if (name && strcasecmp(name, n) == 0) return true;
  return false;
}

// The joined record of a primary record by join j's key: its shape id, or
// -1. *unique tells whether that record is the only one of the key.
int SecondaryId(GGJFile* file, int j, const GDBField* record, int id, int* unique) {
  *unique = 1;
  const GDBJoinInfo_t& join = file->joins[j];
  if (!Active(join)) return -1;
  if (join.nPrimaryKey < 0) return id;
  GDBKeyIndex_t* index = file->indexes[static_cast<size_t>(j)];
  if (!index || !record || join.nPrimaryKey >= file->primary->nFields) return -1;
  const int type = GDBGetFieldType(file->primary, join.nPrimaryKey);
  if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_INTEGER) return -1;
  const GDBField* key = &record[join.nPrimaryKey];
  if (GDBIsNoData(file->primary, key, join.nPrimaryKey)) return -1;
  int one = 1;
  const int found = GDBKeyIndexGetShapeId(index, key, type, &one);
  if (found >= 0) *unique = one;
  return found;
}

void SetValue(GDBField* record, int field, int type, const GDBField& from) {
  GDBFieldFree(type, &record[field]);
  record[field] = GDBFieldCopy(type, &from);
}

void SetNoData(GDBLayer_t* view, GDBField* record, int field, int type) {
  GDBFieldFree(type, &record[field]);
  record[field].d = 0;
  GDBSetFieldValueString(&record[field], type, GDBGetFieldNoDataValue(view, field));
}

void SetVertices(GDBShape* shape, const GDBShape* from) {
  std::free(shape->pasVertices);
  shape->pasVertices = from->nVertices > 0 ? GDBVertexCopy(from->pasVertices, from->nVertices) : nullptr;
  shape->nVertices = from->nVertices > 0 ? from->nVertices : 0;
}

void FreeFile(GGJFile* file) {
  GDBJoinInfo_t* joins = file->joins;
  file->joins = nullptr;
  // Joins of other views to this one have lost their layer.
  GDBLayer_t* view = View(file);
  for (GGJFile* f = gFiles; f && view; f = f->next)
    for (int j = 0; j < f->joinCount; ++j)
      if (f->joins && f->joins[j].psLayer == view) f->joins[j].psLayer = nullptr;
  if (joins) {
    // A joined layer with joins of its own is a view these joins made: it
    // goes with them, before the joined file closes.
    for (FILE* nested : file->nestedViews)
      if (nested != file->handle && Find(nested)) GDBClose(nested);
    GDBDestroyJoinInfo(joins);
  }
  for (GDBKeyIndex_t* index : file->indexes)
    if (index) GDBKeyIndexFree(index);
  file->indexes.clear();
  for (GGJFile** link = &gFiles; *link; link = &(*link)->next)
    if (*link == file) {
      *link = file->next;
      break;
    }
  if (file->handle && fpValidate(file->handle)) {
    // The file object holds the view's layer: it goes before the layer.
    if (const auto destroy = GDBGetFileObjectHooks().DestroyFileObject) IMPTrapHere([&] { destroy(file->handle); });
    fpDealloc(file->handle);
  }
  for (int i = 0; i < file->layerCount; ++i) {
    GDBLayer_t* layer = file->layers[i];
    layer->psTopo = nullptr;  // the primary's link, not the view's
    layer->pDriverData = nullptr;
    GDBLayerFree(layer);
  }
  std::free(file->layers);
  delete file;
}

// ---- building ----

void DefineFields(GGJFile* file, GDBLayer_t* view) {
  GDBLayer_t* primary = file->primary;
  for (int k = 0; k < primary->nFields; ++k) {
    const GDBDefn& d = primary->pasFieldDefn[k];
    GDBDefineNewField(view, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
    file->map.push_back({0, k, d.nType, 1});
  }
  for (int j = 0; j < file->joinCount; ++j) {
    const GDBJoinInfo_t& join = file->joins[j];
    int contributed = 0;
    if (Active(join)) {
      GDBLayer_t* secondary = join.psLayer;
      for (int k = 0; k < secondary->nFields; ++k) {
        const GDBDefn& d = secondary->pasFieldDefn[k];
        if (k == join.nForeignKey || IsTopologyField(d.pszName)) continue;
        std::string name = d.pszName ? d.pszName : "";
        for (int n = 1; GDBGetFieldIndex(view, name.c_str()) >= 0; ++n)
          name = std::string(d.pszName) + std::to_string(n);
        GDBDefineNewField(view, name.c_str(), d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
        file->map.push_back({j + 1, k, d.nType, 1});
        ++contributed;
      }
    }
    file->joinFields.push_back(contributed);
  }
  file->fieldCount = static_cast<int>(file->map.size());
}

// The view shares the area layer's topology link, so that the arcs and
// nodes of the primary are found from it.
void TakeTopology(GGJFile* file, GDBLayer_t* view) {
  GDBLayer_t* primary = file->primary;
  if (file->topoKind != GDB_TOPO_AREAS || !file->geometryFromPrimary) return;
  GDBLinkTopoLayers(nullptr, nullptr, primary);
  if (!primary->psTopo) return;
  view->psTopo = primary->psTopo;
}

FILE* Build(GDBLayer_t* layer) {
  GGJFile* file = new GGJFile();
  file->primary = layer;
  file->primaryFile = layer->fp;
  file->geometryFromPrimary = IsFeatureLayer(layer);
  if (file->geometryFromPrimary) file->topoKind = GDBIsTopoLayer(layer);

  const char* primaryName = fp2filename(layer->fp);
  std::string name = strstr(primaryName, "label.zyq") ? primaryName : std::string(kJoinPrefix) + primaryName;
  file->handle = static_cast<FILE*>(fpAlloc(name.c_str(), GDB_FORMAT_JOIN, nullptr));
  fpSETflag(file->handle, FPF_SHARE);
  fpSETflag(file->handle, FPF_GDB);
  if (fpTestFlag(layer->fp, FPF_WRITE)) fpSETflag(file->handle, FPF_WRITE);
  file->next = gFiles;
  gFiles = file;

  struct Unwind {
    GGJFile* file;
    ~Unwind() {
      if (file) FreeFile(file);
    }
  } unwind{file};

  file->joins = GDBReadJoins(layer);
  if (!file->joins)
    IMPError(-1, IMP_ERROR, NLSLookup("@CannotReadJoinsOn_FLN_:Cannot read joins on '%s'."), primaryName);
  while (file->joins[file->joinCount].nJoin != -1) ++file->joinCount;
  for (int j = 0; j < file->joinCount; ++j)
    if (GDBLayer_t* s = file->joins[j].psLayer)
      if (fp2type(s->fp) == GDB_FORMAT_JOIN) file->nestedViews.push_back(s->fp);

  GDBLayer_t* view = GDBIncreaseLayerArray(file->handle, &file->layers, &file->layerCount);
  view->nSegment = layer->nSegment;
  std::free(view->pszName);
  view->pszName = _HString(layer->pszName ? layer->pszName : "");
  file->shapeCount = GDBGetNumShapes(layer);
  _GDBSetNumShapes(view, file->shapeCount);
  TakeTopology(file, view);

  for (int j = 0; j < file->joinCount; ++j) {
    const GDBJoinInfo_t& join = file->joins[j];
    GDBKeyIndex_t* index = GDBKeyIndexInit();
    if (!Active(join)) {
      file->indexes.push_back(index);
      continue;
    }
    if (!file->geometryFromPrimary && file->geometryJoin < 0 && IsFeatureLayer(join.psLayer)) {
      file->geometryJoin = j;
      file->topoKind = GDBIsTopoLayer(join.psLayer);
    }
    if (!GDBKeyIndexCreateFromLayer(index, join.psLayer, join.nForeignKey, 1)) {
      Debug("GGJ: no key index for join %d of %s\n", join.nJoin, primaryName);
      GDBKeyIndexFree(index);
      index = nullptr;
    }
    file->indexes.push_back(index);
  }
  DefineFields(file, view);

  file->ids.reserve(static_cast<size_t>(file->shapeCount > 0 ? file->shapeCount : 0));
  for (int id = GDBGetNext(layer, -1), n = 0; id != -1 && n < file->shapeCount; id = GDBGetNext(layer, id), ++n)
    file->ids.push_back(id);
  unwind.file = nullptr;
  return file->handle;
}

// ---- the metadata ----

// Splits "Field_<name>_<suffix>" at the first underscore after "Field_"
// whose left part names a field of the layer: its index, or -1.
int SplitFieldKey(GDBLayer_t* layer, const char* key, std::string* name, std::string* suffix) {
  if (!key || strncasecmp(key, "Field_", 6) != 0) return -1;
  const char* rest = key + 6;
  for (const char* u = strchr(rest, '_'); u; u = strchr(u + 1, '_')) {
    std::string left(rest, static_cast<size_t>(u - rest));
    const int field = GDBGetFieldIndex(layer, left.c_str());
    if (field >= 0) {
      *name = left;
      *suffix = u + 1;
      return field;
    }
  }
  return -1;
}

// The metadata of a source layer as the data access layer keeps it: a
// layer object's copy where there is one, else its driver's.
StringList DriverMetaData(GDBLayer_t* layer) {
  if (!layer || !layer->fp) return nullptr;
  StringList list = nullptr;
  IMPTrapHere([&] { list = GDBMetaDataIO(layer->fp, 0, GDB_SEG_VECTOR, layer->nSegment, nullptr); });
  return list;
}

void WriteDriverMetaData(GDBLayer_t* layer, StringList list) {
  if (layer && layer->fp) IMPTrapHere([&] { GDBMetaDataIO(layer->fp, 1, GDB_SEG_VECTOR, layer->nSegment, list); });
}

// The view's field of a joined layer's field, or -1 when the join does not map it.
int MappedField(GGJFile* file, int join, int sourceField) {
  for (int k = file->primary->nFields; k < file->fieldCount; ++k)
    if (file->map[static_cast<size_t>(k)].source == join + 1 &&
        file->map[static_cast<size_t>(k)].sourceField == sourceField)
      return k;
  return -1;
}

StringList ReadMetaData(GGJFile* file) {
  GDBLayer_t* view = View(file);
  HeapList primary(DriverMetaData(file->primary));
  StringList merged = nullptr;
  for (int j = file->joinCount - 1; j >= 0; --j) {
    const GDBJoinInfo_t& join = file->joins[j];
    if (!Active(join)) continue;
    HeapList entries(DriverMetaData(join.psLayer));
    for (int i = 0; entries && entries.get()[i]; ++i) {
      char* key = nullptr;
      const char* value = nullptr;
      if (!ParseAuxEntry(entries.get()[i], &key, &value)) continue;
      const std::string k = key;
      if (strcasecmp(k.c_str(), "LAYER_TYPE") == 0) continue;
      if (strncasecmp(k.c_str(), "Field_", 6) == 0) {
        std::string name, suffix;
        const int field = SplitFieldKey(join.psLayer, k.c_str(), &name, &suffix);
        const int mapped = field >= 0 ? MappedField(file, j, field) : -1;
        if (mapped < 0) continue;
        const std::string viewKey = std::string("Field_") + view->pasFieldDefn[mapped].pszName + "_" + suffix;
        if (!FetchAuxEntry(primary.get(), viewKey.c_str())) merged = SetAuxEntry(merged, viewKey.c_str(), value);
        continue;
      }
      if (strncasecmp(k.c_str(), "Join", 4) == 0) continue;
      if (file->geometryFromPrimary &&
          (strcasecmp(k.c_str(), "XCoord_FieldID") == 0 || strcasecmp(k.c_str(), "YCoord_FieldID") == 0))
        continue;
      merged = SetAuxEntry(merged, k.c_str(), value);
    }
  }
  for (int i = 0; primary && primary.get()[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(primary.get()[i], &key, &value) || strncasecmp(key, "Join", 4) == 0) continue;
    const std::string k = key;
    merged = SetAuxEntry(merged, k.c_str(), value);
  }
  return merged;
}

void WriteMetaData(GGJFile* file, StringList given) {
  GDBLayer_t* view = View(file);
  HeapList copy(DuplicateStringList(given));
  StringList kept = nullptr;
  for (int i = 0; copy && copy.get()[i]; ++i) {
    const char* entry = copy.get()[i];
    char* key = nullptr;
    const char* value = nullptr;
    std::string name, suffix;
    const int field = ParseAuxEntry(entry, &key, &value) ? SplitFieldKey(view, key, &name, &suffix) : -1;
    const GGJFieldMap* m = field >= file->primary->nFields ? &file->map[static_cast<size_t>(field)] : nullptr;
    if (!m || strncasecmp(suffix.c_str(), "Hidden", 6) == 0) {
      kept = AddStringToList(kept, entry);
      continue;
    }
    GDBLayer_t* secondary = file->joins[m->source - 1].psLayer;
    const std::string secondaryKey =
        std::string("Field_") + secondary->pasFieldDefn[m->sourceField].pszName + "_" + suffix;
    const std::string wanted = secondaryKey + ": " + value;
    HeapList entries(DriverMetaData(secondary));
    if (FindEntryInStringList(entries.get(), wanted.c_str()) >= 0) {
      kept = AddStringToList(kept, entry);
      continue;
    }
    // The key is compared as text: a field name may hold pattern characters.
    StringList updated = entries.release();
    for (int e = CountStringList(updated) - 1; e >= 0; --e) {
      char* oldKey = nullptr;
      const char* oldValue = nullptr;
      if (ParseAuxEntry(updated[e], &oldKey, &oldValue) && strcasecmp(oldKey, secondaryKey.c_str()) == 0)
        updated = DeleteStringListEntry(updated, e);
    }
    updated = AddStringToList(updated, wanted.c_str());
    WriteDriverMetaData(secondary, updated);
    DestroyStringList(updated);
  }
  HeapList current(DriverMetaData(file->primary));
  kept = AddStringList(kept, current.get());
  WriteDriverMetaData(file->primary, kept);
  DestroyStringList(kept);
}

// ---- slots ----

int GGJTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  if (probe->kind == GDB_PROBE_MISSING && strncasecmp(probe->path, kJoinPrefix, kJoinPrefixLength) == 0) return 1;
  return probe->kind == GDB_PROBE_FILE && probe->headerLength >= 4 && strstr(probe->path, ".ggj") ? 1 : 0;
}

FILE* GGJOpen(const char* path, const char* access) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    const char* from = path ? strstr(path, "gdb:") : nullptr;
    GDBLRef* ref = from ? GDBParseREF(nullptr, from) : nullptr;
    if (!ref || ref->number < 1)
      IMPError(-1, IMP_ERROR, NLSLookup("@CannotParseLayerRefFrom_EXP_:Cannot parse layer ref from '%s'."),
               from ? from : (path ? path : ""));
    struct RefOwner {
      GDBLRef* ref;
      ~RefOwner() { GDBDestroyLRef(ref); }
    } owner{ref};
    FILE* fp = GDBOpen(ref->path, access ? access : "r");
    if (!fp) return nullptr;
    // The plain layer: its joins are what this view shows.
    const int was = GDBSetJoinSuppression(1);
    GDBLayer_t* layer = GDBGetLayer(fp, ref->number);
    GDBSetJoinSuppression(was);
    if (!layer) return nullptr;
    FILE* view = GDBAccessLayerWithJoins(layer);
    if (view) fpRealloc(view, path, GDB_FORMAT_JOIN);
    return view;
  });
}

int GGJClose(FILE* fp) {
  IMPTrap([&] {
    if (GGJFile* file = Find(fp)) FreeFile(file);
  });
  return 0;
}

int GGJSegDescIO(FILE* fp, int, int layerType, int, char* text) {
  GGJFile* file = Find(fp);
  if (!file) return 0;
  GDBInfo_s* info = GDBGetFormatInfo(fp2type(file->primaryFile));
  if (!info || !info->SegDescIO) return 0;
  return info->SegDescIO(file->primaryFile, 0, layerType, file->primary->nSegment, text);
}

int GGJSegNext(FILE* fp, int layerType, int previous) {
  GGJFile* file = Find(fp);
  if (!file || layerType != GDB_SEG_VECTOR || previous >= 1 || !View(file)) return -1;
  return View(file)->nSegment;
}

GDBLayer_t* GGJGetLayer(FILE* fp, int segment) {
  GDBLayer_t* view = View(Find(fp));
  return view && view->nSegment == segment ? view : nullptr;
}

GDBLayer_t* GGJCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  GGJFile* file = Find(fp);
  if (!file || file->layerCount > 0) return nullptr;
  GDBLayer_t* layer = GDBIncreaseLayerArray(fp, &file->layers, &file->layerCount);
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name ? name : "");
  layer->pszDescription = _HString(description ? description : "");
  return layer;
}

int GGJGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  GGJFile* file = FileOf(layer);
  GDBLayer_t* geometry = file ? GeometryLayer(file) : nullptr;
  if (!geometry || !geometry->psInfo || !geometry->psInfo->GetProjectionInfo || !projection) return 0;
  const int result = geometry->psInfo->GetProjectionInfo(geometry, projection);
  DecodeGeosys(projection->geosys, projection->geosys);
  return result;
}

int GGJSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  GGJFile* file = FileOf(layer);
  GDBLayer_t* geometry = file ? GeometryLayer(file) : nullptr;
  if (!geometry || !geometry->psInfo || !geometry->psInfo->SetProjectionInfo) return 1;
  return geometry->psInfo->SetProjectionInfo(geometry, projection);
}

int GGJGetNextShapeId(GDBLayer_t* layer, int previous) {
  GGJFile* file = FileOf(layer);
  if (!file || file->ids.empty()) return -1;
  std::vector<int>& ids = file->ids;
  if (previous == -1) {
    file->cursor = 0;
    return ids.front();
  }
  // A walk asks for the id after the one it was given last: that is
  // looked at first, so walking the layer is not quadratic.
  size_t at = file->cursor < ids.size() && ids[file->cursor] == previous ? file->cursor : ids.size();
  for (size_t i = 0; at == ids.size() && i < ids.size(); ++i)
    if (ids[i] == previous) at = i;
  if (at + 1 >= ids.size()) return -1;
  file->cursor = at + 1;
  return ids[at + 1];
}

int GGJCreateShape(GDBLayer_t* layer, int kind) {
  GGJFile* file = FileOf(layer);
  return file ? GDBCreateShape(file->primary, kind) : -1;
}

GDBShape* GGJGetShape(GDBLayer_t* layer, int id) {
  GGJFile* file = FileOf(layer);
  if (!file) return nullptr;
  GDBShape* primary = GDBGetShape(file->primary, id);
  if (!primary) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  if (file->geometryFromPrimary) SetVertices(shape, primary);
  for (int k = 0; k < file->primary->nFields && k < file->fieldCount; ++k)
    SetValue(shape->pasRecord, k, file->map[static_cast<size_t>(k)].type, primary->pasRecord[k]);
  for (int j = 0; j < file->joinCount; ++j) {
    if (!Active(file->joins[j])) continue;
    int unique = 1;
    const int sid = SecondaryId(file, j, primary->pasRecord, id, &unique);
    GDBShape* secondary = sid >= 0 ? GDBGetShape(file->joins[j].psLayer, sid) : nullptr;
    if (secondary && j == file->geometryJoin) SetVertices(shape, secondary);
    for (int k = file->primary->nFields; k < file->fieldCount; ++k) {
      GGJFieldMap& m = file->map[static_cast<size_t>(k)];
      if (m.source != j + 1) continue;
      if (secondary && secondary->pasRecord) {
        SetValue(shape->pasRecord, k, m.type, secondary->pasRecord[m.sourceField]);
        m.unique = unique;
      } else {
        SetNoData(layer, shape->pasRecord, k, m.type);
        m.unique = 1;
      }
    }
    GDBShapeFree(file->joins[j].psLayer, secondary);
  }
  GDBShapeFree(file->primary, primary);
  return shape;
}

int GGJSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  GGJFile* file = FileOf(layer);
  if (!file || !shape || id < 0 || id > file->shapeCount) return 0;
  IMPTrap([&] {
    GDBLayer_t* primary = file->primary;
    struct Owned {
      GDBLayer_t* layer;
      GDBShape* shape;
      ~Owned() { GDBShapeFree(layer, shape); }
    } built{primary, GDBShapeAlloc(primary)};
    for (int k = 0; k < primary->nFields && shape->pasRecord; ++k)
      SetValue(built.shape->pasRecord, k, file->map[static_cast<size_t>(k)].type, shape->pasRecord[k]);
    if (file->geometryFromPrimary) SetVertices(built.shape, shape);
    GDBSetShape(primary, id, built.shape);

    for (int j = 0; j < file->joinCount && shape->pasRecord; ++j) {
      GDBLayer_t* secondary = file->joins[j].psLayer;
      int unique = 1;
      const int sid = SecondaryId(file, j, built.shape->pasRecord, id, &unique);
      if (sid < 0 || !fpTestFlag(secondary->fp, FPF_WRITE)) {
        Debug("GGJ: join %d takes no write of shape %d\n", file->joins[j].nJoin, id);
        continue;
      }
      Owned record{secondary, GDBGetShape(secondary, sid)};
      if (!record.shape || !record.shape->pasRecord) continue;
      for (int k = primary->nFields; k < file->fieldCount; ++k) {
        const GGJFieldMap& m = file->map[static_cast<size_t>(k)];
        if (m.source == j + 1) SetValue(record.shape->pasRecord, m.sourceField, m.type, shape->pasRecord[k]);
      }
      const int direct = secondary->bDirectWrite;
      if (layer->bDirectWrite) secondary->bDirectWrite = 1;
      GDBSetShape(secondary, sid, record.shape);
      secondary->bDirectWrite = direct;
    }
  });
  return 1;
}

StringList GGJMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList list) {
  GGJFile* file = Find(fp);
  GDBLayer_t* view = View(file);
  if (!view || layerType != GDB_SEG_VECTOR || number != view->nSegment) return nullptr;
  if (mode == 0) return ReadMetaData(file);
  WriteMetaData(file, list);
  return list;
}

// ---- the data access layer's questions ----

GDBLayer_t* PrimaryLayerOf(GDBLayer_t* view) {
  GGJFile* file = FileOf(view);
  return file ? file->primary : nullptr;
}

GDBJoinInfo_t* JoinInfoOf(GDBLayer_t* view) {
  GGJFile* file = FileOf(view);
  return file ? file->joins : nullptr;
}

int CloseJoinedLayers(FILE* fp, StringList* names) {
  int closed = 0;
  for (;;) {
    GGJFile* file = nullptr;
    for (GGJFile* f = gFiles; f; f = f->next)
      if (f->primaryFile == fp) file = f;
    if (!file) return closed;
    if (names) {
      const char* own = fp2filename(file->handle);
      if (!IsInStringList(*names, own)) *names = AddStringToList(*names, own);
      for (int j = 0; j < file->joinCount; ++j) {
        FILE* other = file->joins[j].fp;
        if (!other || !fpValidate(other)) continue;
        const char* name = fp2filename(other);
        if (strcasecmp(name, own) != 0 && !IsInStringList(*names, name)) *names = AddStringToList(*names, name);
      }
    }
    FILE* handle = file->handle;
    GDBClose(handle);
    // A close that failed must not make this loop endless.
    if (GGJFile* left = Find(handle)) FreeFile(left);
    closed = 1;
  }
}

// The join and source field of a joined field of a view, or null.
const GGJFieldMap* JoinedField(GGJFile* file, int field) {
  if (!file || field < file->primary->nFields || field >= file->fieldCount) return nullptr;
  return &file->map[static_cast<size_t>(field)];
}

int GGJIsJoinedFieldUnique(GDBLayer_t* view, int id, int field) {
  GGJFile* file = FileOf(view);
  const GGJFieldMap* m = JoinedField(file, field);
  if (!m) return 1;
  const int j = m->source - 1;
  GDBKeyIndex_t* index = file->indexes[static_cast<size_t>(j)];
  if (!index || !index->bSorted || GDBKeyIndexNumOfShapes(index) < 0) return 1;
  // The flags of the field map tell of the last record the driver read,
  // which the view's cache may have answered for another shape: the key
  // of this shape is looked up again.
  GDBShape* shape = GDBGetShapeRef(view, id);
  if (!shape) return 1;
  int unique = 1;
  SecondaryId(file, j, GDBGetRecordRef(file->primary, id), id, &unique);
  return unique;
}

void GGJSetTextInJoinedField(GDBLayer_t* view, int id, int field, const char* text) {
  GGJFile* file = FileOf(view);
  const GGJFieldMap* m = JoinedField(file, field);
  if (!m || !text) return;
  const int j = m->source - 1;
  int unique = 1;
  const int sid = SecondaryId(file, j, GDBGetRecordRef(file->primary, id), id, &unique);
  GDBLayer_t* secondary = file->joins[j].psLayer;
  if (sid < 0 || !secondary || !fpTestFlag(secondary->fp, FPF_WRITE)) return;
  GDBSetTextInField(secondary, sid, text, m->sourceField);
}

int GGJSourceFieldIndex(GDBLayer_t* view, int field) {
  GGJFile* file = FileOf(view);
  if (!file || field < 0 || field >= file->fieldCount) return -1;
  return file->map[static_cast<size_t>(field)].sourceField;
}

}  // namespace

void GGJRegister() {
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_JOIN);
  if (!info) return;
  info->Test = GGJTestOpen;
  info->Open = GGJOpen;
  info->Close = GGJClose;
  info->SegDescIO = GGJSegDescIO;
  info->SegNext = GGJSegNext;
  info->GetLayer = GGJGetLayer;
  info->CreateLayer = GGJCreateLayer;
  info->GetProjectionInfo = GGJGetProjectionInfo;
  info->SetProjectionInfo = GGJSetProjectionInfo;
  info->GetNextShapeId = GGJGetNextShapeId;
  info->CreateShape = GGJCreateShape;
  info->GetShape = GGJGetShape;
  info->SetShape = GGJSetShape;
  info->MetaDataIO = GGJMetaDataIO;
  std::strcpy(info->ShortName, "GGJ");
  info->Description = "GDB Table Join";
  int32_t* words = &info->Caps.HasGeometry;
  words[0] = 0;
  for (int w : {5, 8, 9, 10, 12, 15, 16, 18, 19, 23, 30, 31}) words[w - 1] = 1;

  const GDBJoinHooks joins = {GDBGetNumberJoins, GDBAccessLayerWithJoins};
  GDBSetJoinHooks(&joins);
  const GDBTableJoinHooks table = {PrimaryLayerOf,          JoinInfoOf,
                                   CloseJoinedLayers,       GGJIsJoinedFieldUnique,
                                   GGJSetTextInJoinedField, GGJSourceFieldIndex};
  GDBSetTableJoinHooks(&table);
}

FILE* GDBAccessLayerWithJoins(GDBLayer_t* layer) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    if (!layer || !layer->fp || !fpValidate(layer->fp)) IMPErrChar(11, IMP_ERROR, "layer", "");
    return Build(layer);
  });
}

FILE* GGJGetPrimaryFile(FILE* fp) {
  GGJFile* file = Find(fp);
  return file ? file->primaryFile : nullptr;
}

int GGJIsCircularJoin(GDBLayer_t* layer, GDBLayer_t* other) {
  GGJFile* file = FileOf(layer);
  if (!file || fp2type(layer->fp) != GDB_FORMAT_JOIN) return 0;
  GDBJoinInfo_t* joins = file->joins;
  for (int j = 0; j < file->joinCount; ++j) {
    GDBLayer_t* secondary = joins[j].psLayer;
    if (!secondary) continue;
    if (secondary == other || GGJIsCircularJoin(secondary, other)) return 1;
  }
  return 0;
}

int GGJIsSecondaryFile(FILE* fp) {
  if (!fp) return 0;
  for (GGJFile* f = gFiles; f; f = f->next)
    for (int j = 0; j < f->joinCount; ++j)
      if (f->joins[j].fp == fp) return 1;
  return 0;
}
