/*
 * Creates, fills in and frees layers, together with their field definitions and the attribute
 * records shaped by them. GDBGetLayer takes a layer from the format's driver, registers it for its
 * file and then sets up its special fields. A record is a bare array of values that carries
 * neither a count nor types, so copying and freeing read both from the layer's field definitions.
 * Anything that changes the definitions therefore has to deal with cached records first, as
 * GDBAddField does. Strings and counted lists belong to the value that holds them, hence the deep
 * copies.
 */
#include "base/gdb/gdblayer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/fptable.h"
#include "base/gdb/gdbclose.h"
#include "base/gdb/gdbinfo.h"
#include "base/gdb/openlayers.h"
#include "base/gdb/specialfields.h"
#include "base/gdb/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"

namespace {

// Goes with index -1, which GDBGetFieldIndex also answers for a name it does not find.
const char kShapeIdName[] = "<Shape Id>";

bool InRange(const GDBLayer_t* layer, int index) {
  return layer && layer->pasFieldDefn && index >= 0 && index < layer->nFields;
}

// The zero value of a type: 0, an empty text or an empty list.
GDBField ZeroValue(int type) {
  GDBField zero = {};
  zero.d = 0.0;
  // Empty strings and lists still get their own heap block, so GDBFieldFree can release a zero
  // value like any other.
  if (type == GDB_FIELD_STRING) zero.s = _HString("");
  if (type == GDB_FIELD_COUNTED_INT) zero.l = GDBCountedIntListCopy(nullptr);
  return zero;
}

// Frees the shapes a cache holds, then the cache.
void DeleteShapeCache(const GDBLayer_t* layer, CCHCache* cache) {
  if (!cache) return;
  // The entry array ends with a null pointer and is freed here. Each value is cleared once its
  // shape is gone, so the cache is deleted without pointers to freed shapes.
  if (CCHPair** pairs = CCHGetAllEntries(cache)) {
    for (CCHPair** p = pairs; *p; ++p) {
      GDBShapeFree(layer, static_cast<GDBShape*>((*p)->value));
      (*p)->value = nullptr;
    }
    std::free(pairs);
  }
  CCHDeleteCache(cache);
}

}  // namespace

// ---- layers ----

GDBLayer_t* GDBLayerAlloc(FILE* fp) {
  // Zeroed memory already gives no fields, caches or selection; only defaults other than zero are
  // set below.
  GDBLayer_t* layer = static_cast<GDBLayer_t*>(std::calloc(1, sizeof(GDBLayer_t)));
  if (fp && fpValidate(fp)) {
    layer->fp = fp;
    // A format number outside the table leaves psInfo null, the same state as a layer made without
    // a file.
    int format = fp2type(fp);
    if (format >= 0 && format < GDB_MAX_FORMATS) layer->psInfo = GDBGetFormatInfo(format);
  }
  layer->pszName = _HString("");
  layer->pszDescription = _HString("");
  layer->bTypeInMetadata = 1;
  layer->nLayerType = -1;
  layer->nModifyCacheFlags = 5;
  layer->nReadCacheFlags = 5;
  layer->nModifyCacheSize = 1;
  // The extent starts inside out, so the first ordinary coordinate lies below the minimum and
  // above the maximum and replaces both.
  layer->sExtentMin = {1e35, 1e35, 1e35};
  layer->sExtentMax = {-1e35, -1e35, -1e35};
  GDBResetSpecialFieldIndexes(layer);
  return layer;
}

void GDBLayerFree(GDBLayer_t* layer) {
  if (!layer) return;
  // The cached shapes' records are freed by the field definitions.
  DeleteShapeCache(layer, layer->psModifyCache);
  DeleteShapeCache(layer, layer->psReadCache);
  DeleteShapeCache(layer, layer->psDeletedCache);
  GDBFreeAttInfo(layer);
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  std::free(layer->panSelection);
  // The hook runs while the layer structure still exists, but after GDBFreeAttInfo has set its
  // field count to 0.
  GDB_EDIT_CALL(ReleaseLayer, layer);
  std::free(layer);
}

FILE* GDBLayer2fp(const GDBLayer_t* layer) { return layer ? layer->fp : nullptr; }

int GDBLayer2Segment(const GDBLayer_t* layer) { return layer ? layer->nSegment : 0; }

// The layer keeps only a pointer to its driver entry, so the format number is found by comparing
// that pointer with each table entry. Without a match the answer is 1.
int GDBLayer2Type(const GDBLayer_t* layer) {
  if (layer && layer->psInfo)
    for (int format = 0; format < GDB_MAX_FORMATS; ++format)
      if (GDBGetFormatInfo(format) == layer->psInfo) return format;
  return 1;
}

unsigned GDBTestCapability(const GDBLayer_t* layer, unsigned mask) { return layer ? layer->nFlags & mask : 0; }

// The array may move when it grows, so the caller must go on with the returned pointer. Segment
// numbers count from 1: a layer appended to an array of two is stored at index 2 and gets segment
// 3.
GDBLayer_t** GDBAppendLayerArray(GDBLayer_t* layer, GDBLayer_t** array, int* count) {
  int n = *count + 1;
  array = static_cast<GDBLayer_t**>(std::realloc(array, sizeof(GDBLayer_t*) * n));
  array[n - 1] = layer;
  *count = n;
  layer->nSegment = n;
  return array;
}

GDBLayer_t* GDBIncreaseLayerArray(FILE* fp, GDBLayer_t*** array, int* count) {
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  *array = GDBAppendLayerArray(layer, *array, count);
  return layer;
}

// Answers null when the file is invalid, when its format cannot supply layers, when the driver
// finds none, or when registering the layer or setting up its special fields raises an error.
GDBLayer_t* GDBGetLayer(FILE* fp, int segment) {
  GDBLayer_t* layer = nullptr;
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
        if (!info) IMPErrChar(338, IMP_ERROR, "GDBGetLayer", fp2filename(fp));
        // A driver with only the older VectorIO slot gets GDBOldGetLayer put into its table entry,
        // so later calls for that format find the slot filled.
        if (!info->GetLayer && info->VectorIO) info->GetLayer = GDBOldGetLayer;
        if (!info->GetLayer) IMPErrChar(338, IMP_ERROR, "GDBGetLayer", fp2filename(fp));
        // The driver may arm traps of its own; a failure it does not trap
        // ends here with no layer.
        layer = IMPWithoutFatal([&] { return info->GetLayer(fp, segment); });
        if (!layer) return;
        GDBRegisterOpenLayer(fp, layer);
        GDBInitSpecialFields(layer);
      }))
    return nullptr;
  return layer;
}

// A layer with an owner is answered by the hook, if one is installed; otherwise the driver is
// asked. 0 also means that neither can tell.
int GDBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  const GDBVectorLayerHooks& hooks = GDBGetVectorLayerHooks();
  if (layer && layer->poOwner && hooks.GetProjectionInfo) return hooks.GetProjectionInfo(layer, projection);
  if (!layer || !layer->psInfo || !layer->psInfo->GetProjectionInfo) return 0;
  return layer->psInfo->GetProjectionInfo(layer, projection);
}

// ---- field definitions ----

int GDBGetNumFields(const GDBLayer_t* layer) { return layer ? layer->nFields : 0; }

// Compares without regard to case and answers the first match. An empty name finds the first field
// whose own name is null or empty.
int GDBGetFieldIndex(const GDBLayer_t* layer, const char* name) {
  if (!layer || !name) return -1;
  if (!*name) {
    for (int i = 0; i < layer->nFields; ++i) {
      const char* n = layer->pasFieldDefn[i].pszName;
      if (!n || !*n) return i;
    }
    return -1;
  }
  if (strcasecmp(name, kShapeIdName) == 0) return -1;
  for (int i = 0; i < layer->nFields; ++i) {
    const char* n = layer->pasFieldDefn[i].pszName;
    if (n && strcasecmp(n, name) == 0) return i;
  }
  return -1;
}

// The returned text belongs to the layer or is a constant, so the caller must not free it.
const char* GDBGetFieldName(const GDBLayer_t* layer, int index) {
  if (index == -1) return kShapeIdName;
  if (!InRange(layer, index) || !layer->pasFieldDefn[index].pszName) return "";
  return layer->pasFieldDefn[index].pszName;
}

int GDBGetFieldType(const GDBLayer_t* layer, int index) {
  return InRange(layer, index) ? layer->pasFieldDefn[index].nType : 0;
}

// The pointer leads into the definition array, which GDBAddFieldDefn may move, so it must not be
// kept while fields are added.
GDBDefn* GDBGetFieldDefn(const GDBLayer_t* layer, int index) {
  return InRange(layer, index) ? &layer->pasFieldDefn[index] : nullptr;
}

// Does no range check: the layer must exist and the index must name one of its fields.
GDBField* GDBGetFieldDefault(const GDBLayer_t* layer, int index) { return &layer->pasFieldDefn[index].uDefault; }

GDBDefn* GDBAddFieldDefn(GDBLayer_t* layer) {
  int n = layer->nFields + 1;
  layer->pasFieldDefn = static_cast<GDBDefn*>(std::realloc(layer->pasFieldDefn, sizeof(GDBDefn) * n));
  GDBDefn* defn = &layer->pasFieldDefn[n - 1];
  // The grown part of the array holds leftover bytes; clearing it makes the text pointers null, so
  // GDBDefnFree can handle a definition that was never filled in.
  std::memset(defn, 0, sizeof *defn);
  defn->dfConversionFactor = 1.0;
  layer->nFields = n;
  return defn;
}

// Leaves nType and uDefault alone, because the default is freed separately and needs the type. The
// cleared pointers make a second call harmless.
void GDBDefnFree(GDBDefn* defn) {
  if (!defn) return;
  std::free(defn->pszName);
  std::free(defn->pszDescription);
  std::free(defn->pszFormat);
  std::free(defn->pszScientific);
  if (defn->nType == GDB_FIELD_STRING) std::free(defn->uNoData.s);
  defn->pszName = defn->pszDescription = defn->pszFormat = defn->pszScientific = nullptr;
  defn->uNoData.d = 0;
}

// Changes only the layer in memory; GDBAddField is the call that also adds the field to the
// driver. The name and the default are copied, so the caller keeps its own.
GDBLayer_t* GDBAddAttInfo(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue) {
  GDBDefn* defn = GDBAddFieldDefn(layer);
  defn->pszName = _HString(name);
  defn->nType = type;
  defn->uDefault = defaultValue ? GDBFieldCopy(type, defaultValue) : ZeroValue(type);
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
      defn->pszFormat = _HString("%g");
      // The lowest finite double marks a missing number.
      defn->uNoData.d = std::strtod("-1.7976931348623158e+308", nullptr);
      break;
    case GDB_FIELD_STRING:
      defn->pszFormat = _HString("%s");
      defn->uNoData.s = _HString("NoData");
      break;
    // INT32_MIN, -2147483648, marks a missing integer. Counted lists get no such marker, and their
    // uNoData stays zero.
    case GDB_FIELD_INTEGER:
      defn->pszFormat = _HString("%d");
      defn->uNoData.i = INT32_MIN;
      break;
    case GDB_FIELD_COUNTED_INT:
      defn->pszFormat = _HString("%d");
      break;
    default:
      break;
  }
  // The new field is the last one, so its index is nFields - 1, which is remembered for ring
  // starts whatever the case of the name.
  if (name && strcasecmp(name, "RingStart") == 0) layer->nRingStartField = layer->nFields - 1;
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_PROPS_LOADED);
  return layer;
}

void GDBFreeAttInfo(GDBLayer_t* layer) {
  if (!layer) return;
  for (int i = 0; i < layer->nFields; ++i) {
    GDBDefnFree(&layer->pasFieldDefn[i]);
    GDBFieldFree(layer->pasFieldDefn[i].nType, &layer->pasFieldDefn[i].uDefault);
  }
  std::free(layer->pasFieldDefn);
  layer->pasFieldDefn = nullptr;
  layer->nFields = 0;
}

// Answers the new field's index, or -1 when the driver has no AddField slot, refuses the field, or
// an error is trapped. The field may end up with another name than the one asked for.
int GDBAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue) {
  if (!layer || !name) return -1;
  int index = -1;
  char* unique = nullptr;
  GDBField zero = {};
  bool ownZero = false;
  if (!IMPTrap([&] {
        // Pending shapes reach the driver before its schema changes.
        if (layer->psModifyCache) CCHFlushCache(layer->psModifyCache);
        // A caller's default stays the caller's; only the zero value made here is marked for
        // freeing at the end.
        if (!defaultValue) {
          zero = ZeroValue(type);
          ownZero = true;
          defaultValue = &zero;
        }
        unique = _HString(name);
        // Tries numbered names until one is free: with "Area" and "Area_1" present, adding "Area"
        // tries Area_1, then settles on Area_2.
        for (int k = 1; GDBGetFieldIndex(layer, unique) >= 0; ++k) {
          std::free(unique);
          unique = HSPrintf("%s_%d", name, k);
        }
        if (!layer->psInfo || !layer->psInfo->AddField) return;
        if (!layer->psInfo->AddField(layer, unique, type, defaultValue)) return;
        // The flush has to come before the definition is added: records are walked with the
        // current field count, and one made for three fields has no fourth value to read or free.
        GDBFlushCache(layer);
        GDBAddAttInfo(layer, unique, type, defaultValue);
        GDBInitSpecialFields(layer);
        index = layer->nFields - 1;
        GDB_OWNER_CALL(FieldModified, layer, -1, index);
      }))
    index = -1;
  // The cleanup stands outside the trap, so it also runs after an error.
  std::free(unique);
  if (ownZero) GDBFieldFree(type, &zero);
  return index;
}

// ---- values and records ----

int32_t* GDBCountedIntListCopy(const int32_t* list) {
  // A list is its length followed by that many values, so {3, 7, 8, 9} takes four integers. A null
  // list or a negative length gives a list holding only the length 0.
  int32_t n = list ? list[0] : 0;
  if (n < 0) n = 0;
  int32_t* copy = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (n + 1)));
  copy[0] = n;
  if (n) std::memcpy(copy + 1, list + 1, sizeof(int32_t) * n);
  return copy;
}

// Makes a value with its own storage, to be released with GDBFieldFree. Numbers need a value to
// copy from, while a null list becomes an empty one. Unknown types give zero.
GDBField GDBFieldCopy(int type, const GDBField* value) {
  GDBField copy = {};
  copy.d = 0.0;
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      std::memcpy(&copy, value, sizeof copy);
      break;
    case GDB_FIELD_STRING:
      copy.s = _HString(value ? value->s : nullptr);
      break;
    case GDB_FIELD_COUNTED_INT:
      copy.l = GDBCountedIntListCopy(value ? value->l : nullptr);
      break;
    default:
      break;
  }
  return copy;
}

// Releases what the value points to, not the value itself, and leaves the pointer unchanged, so
// the value must not be used or freed again.
void GDBFieldFree(int type, GDBField* value) {
  if (!value) return;
  if (type == GDB_FIELD_STRING) std::free(value->s);
  if (type == GDB_FIELD_COUNTED_INT) std::free(value->l);
}

// Numbers match when they differ by less than 1e-9, whatever their size. Null texts or lists match
// nothing, not even each other.
int GDBFieldValueIdentical(int type, const GDBField* a, const GDBField* b) {
  if (!a || !b) return 0;
  switch (type) {
    case GDB_FIELD_FLOAT: {
      double d = static_cast<double>(a->f) - b->f;
      return d > -1e-9 && d < 1e-9;
    }
    case GDB_FIELD_DOUBLE: {
      double d = a->d - b->d;
      return d > -1e-9 && d < 1e-9;
    }
    case GDB_FIELD_STRING:
      return a->s && b->s && std::strcmp(a->s, b->s) == 0;
    case GDB_FIELD_INTEGER:
      return a->i == b->i;
    case GDB_FIELD_COUNTED_INT:
      // Equal lengths are checked first, so the comparison never runs past the shorter list; two
      // empty lists match without it.
      return a->l && b->l && a->l[0] == b->l[0] &&
             (a->l[0] <= 0 || std::memcmp(a->l + 1, b->l + 1, sizeof(int32_t) * a->l[0]) == 0);
    default:
      return 0;
  }
}

// Each value starts as its own copy of the field's default. A layer without fields has no records,
// so the answer is null.
GDBField* GDBRecordAlloc(const GDBLayer_t* layer) {
  if (!layer || layer->nFields < 1 || !layer->pasFieldDefn) return nullptr;
  GDBField* record = static_cast<GDBField*>(std::malloc(sizeof(GDBField) * layer->nFields));
  for (int i = 0; i < layer->nFields; ++i)
    record[i] = GDBFieldCopy(layer->pasFieldDefn[i].nType, &layer->pasFieldDefn[i].uDefault);
  return record;
}

GDBField* GDBRecordCopy(const GDBLayer_t* layer, const GDBField* record) {
  if (!layer || !record || layer->nFields < 1) return nullptr;
  GDBField* copy = static_cast<GDBField*>(std::malloc(sizeof(GDBField) * layer->nFields));
  for (int i = 0; i < layer->nFields; ++i) copy[i] = GDBFieldCopy(layer->pasFieldDefn[i].nType, &record[i]);
  return copy;
}

// The layer must still have the field count and types the record was made with, as they decide
// which values are freed.
void GDBRecordFree(const GDBLayer_t* layer, GDBField* record) {
  if (!layer || !record) return;
  for (int i = 0; i < layer->nFields; ++i) GDBFieldFree(layer->pasFieldDefn[i].nType, &record[i]);
  std::free(record);
}
