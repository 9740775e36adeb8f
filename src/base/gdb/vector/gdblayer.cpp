// The layer handle's life and accessors, handing out layers (their joined views included), creating, deleting and
// copying layer structures, field definitions and their metadata, and the copying and freeing of values and records.
#include "base/gdb/vector/gdblayer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// GDBGetFieldName answers this for index -1 and GDBGetFieldIndex turns it back into -1, so the
// shape id can be named like a field without being one.
const char kShapeIdName[] = "<Shape Id>";

// Also false for -1, the shape id, and for a layer that has no definitions yet.
bool InRange(const GDBLayer_t* layer, int index) {
  return layer && layer->pasFieldDefn && index >= 0 && index < layer->nFields;
}

// The zero value of a type: 0, an empty text or an empty list.
GDBField ZeroValue(int type) {
  // The text and the list are heap blocks of their own, so whoever takes the value must release it
  // with GDBFieldFree.
  GDBField zero = {};
  zero.d = 0.0;
  if (type == GDB_FIELD_STRING) zero.s = _HString("");
  if (type == GDB_FIELD_COUNTED_INT) zero.l = GDBCountedIntListCopy(nullptr);
  return zero;
}

// Frees the shapes a cache holds, then the cache.
void DeleteShapeCache(const GDBLayer_t* layer, CCHCache* cache) {
  if (!cache) return;
  if (CCHPair** pairs = CCHGetAllEntries(cache)) {
    // The entry array ends with a null pointer. Each value is cleared once its shape is freed, so
    // deleting the cache below meets no pointer to a freed shape.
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
  // Zeroed memory matters: GDBLayerFree hands the pointers that were never set to free, and the
  // field count starts at 0. The handle is released with free, not delete.
  GDBLayer_t* layer = static_cast<GDBLayer_t*>(std::calloc(1, sizeof(GDBLayer_t)));
  // A null or invalid file still gives a layer, only without file and driver; GDBLayer2Type then
  // answers 1.
  if (fp && fpValidate(fp)) {
    layer->fp = fp;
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
  // The minimum lies above the maximum, which marks an extent that holds nothing yet.
  layer->sExtentMin = {1e35, 1e35, 1e35};
  layer->sExtentMax = {-1e35, -1e35, -1e35};
  // Index 0 is a real field, so the zeros left by calloc cannot stand for "no field".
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
  GDBDequadLayer(layer);
  GDBDestroyGroupIndex(layer);
  // The first of a topology's layers to go takes the link with it.
  if (layer->psTopo) GDBUnlinkTopoLayers(layer);
  GDB_EDIT_CALL(ReleaseLayer, layer);
  std::free(layer);
}

FILE* GDBLayer2fp(const GDBLayer_t* layer) { return layer ? layer->fp : nullptr; }

int GDBLayer2Segment(const GDBLayer_t* layer) { return layer ? layer->nSegment : 0; }

// Finds the format by comparing the driver pointer with each table entry. The answer 1 also covers
// a null layer, a layer without a driver and a driver not in the table.
int GDBLayer2Type(const GDBLayer_t* layer) {
  if (layer && layer->psInfo)
    for (int format = 0; format < GDB_MAX_FORMATS; ++format)
      if (GDBGetFormatInfo(format) == layer->psInfo) return format;
  return 1;
}

// Answers the matching bits themselves, not 0 or 1; with several bits in the mask, a nonzero
// result means that at least one is set.
unsigned GDBTestCapability(const GDBLayer_t* layer, unsigned mask) { return layer ? layer->nFlags & mask : 0; }

// Segments count from 1 while the array counts from 0: with *count at 2, the layer goes to
// array[2] and becomes segment 3. The block may move, so the caller must go on with the returned
// pointer and drop the old one.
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

namespace {

// Size of the join stack and limit of nested joins: at this depth GDBGetLayer hands out the plain
// layer instead of opening another joined view.
const int kMaxJoinDepth = 10;

// Empty until GDBSetJoinHooks is called; JoinCount then answers 0 and layers are handed out plain.
GDBJoinHooks gJoinHooks;
// While nonzero, GDBGetLayer does not look for joins.
int gJoinSuppressed = 0;

// The layers whose joined tables are being opened, innermost last.
struct JoinFrame {
  FILE* fp;
  int segment;
};
JoinFrame gJoinStack[kMaxJoinDepth];
int gJoinDepth = 0;

// Breaks cycles: if layer A joins B and B joins A, the request for A made while A's tables open
// finds its frame here and gets the plain layer.
bool BeingJoined(FILE* fp, int segment) {
  for (int i = 0; i < gJoinDepth; ++i)
    if (gJoinStack[i].fp == fp && gJoinStack[i].segment == segment) return true;
  return false;
}

// Keeps a layer on the join stack while its joined tables open, also when
// an error unwinds through them.
class JoinScope {
 public:
  // The array bound is not tested here; GDBGetLayer checks gJoinDepth before it calls JoinedView.
  JoinScope(FILE* fp, int segment) { gJoinStack[gJoinDepth++] = {fp, segment}; }
  ~JoinScope() { --gJoinDepth; }
  JoinScope(const JoinScope&) = delete;
  JoinScope& operator=(const JoinScope&) = delete;
};

int JoinCount(FILE* fp, int segment) {
  // A file of the join format is itself a joined view, so it answers 0; otherwise fetching the
  // view's layer would start another join.
  if (!gJoinHooks.GetNumberJoins || !gJoinHooks.AccessLayerWithJoins || fp2type(fp) == GDB_FORMAT_JOIN) return 0;
  if (!GDBSegExist(fp, GDB_SEG_VECTOR, segment)) return 0;
  return gJoinHooks.GetNumberJoins(fp, GDB_SEG_VECTOR, segment);
}

// The joined view of a plain layer, or null when it could not be opened.
GDBLayer_t* JoinedView(FILE* fp, int segment, GDBLayer_t* plain) {
  FILE* view;
  {
    // The frame is needed only while the hook opens the joined tables. It is popped at the end of
    // this block, before the view's own layer is fetched.
    JoinScope scope(fp, segment);
    view = gJoinHooks.AccessLayerWithJoins(plain);
  }
  // This goes through GDBGetLayer again, so the joined layer has already been registered and had
  // its special fields set up when it comes back.
  GDBLayer_t* joined = view ? GDBGetLayer(view, segment) : nullptr;
  if (!joined) return nullptr;
  // The owner moves rather than being shared, so that only the joined layer refers to it. This
  // comes before the hook below, which therefore sees the new state.
  if (plain->poOwner) {
    joined->poOwner = plain->poOwner;
    plain->poOwner = nullptr;
  }
  const GDBFileObjectHooks& objects = GDBGetFileObjectHooks();
  if (objects.LayerJoined) objects.LayerJoined(fp, segment, plain, joined);
  return joined;
}

}  // namespace

// The table is copied, so the caller's may go away afterwards; null removes the hooks.
void GDBSetJoinHooks(const GDBJoinHooks* hooks) { gJoinHooks = hooks ? *hooks : GDBJoinHooks{}; }

const GDBJoinHooks& GDBGetJoinHooks() { return gJoinHooks; }

// Answers the previous setting so that a caller can put it back when done.
int GDBSetJoinSuppression(int on) {
  int was = gJoinSuppressed;
  gJoinSuppressed = on;
  return was;
}

int GDBGetJoinSuppression() { return gJoinSuppressed; }

// Hands out the joined view when the layer has joins and one can be opened, else the driver's
// plain layer. Errors raised on the way are trapped here and end as null; GDBRequireLayer is the
// variant that reports a missing layer.
GDBLayer_t* GDBGetLayer(FILE* fp, int segment) {
  GDBLayer_t* layer = nullptr;
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
        if (!info) IMPErrChar(338, IMP_ERROR, "GDBGetLayer", fp2filename(fp));
        // Written into the format's shared table entry, so it is done once for each driver that
        // has only the VectorIO entry.
        if (!info->GetLayer && info->VectorIO) info->GetLayer = GDBOldGetLayer;
        if (!info->GetLayer) IMPErrChar(338, IMP_ERROR, "GDBGetLayer", fp2filename(fp));
        // The driver may arm traps of its own; a failure it does not trap
        // ends here with no layer.
        layer = IMPWithoutFatal([&] { return info->GetLayer(fp, segment); });
        // The order counts: the depth test keeps JoinScope inside its array, and JoinCount comes
        // last because it goes to the file and the hook.
        if (layer && !gJoinSuppressed && gJoinDepth < kMaxJoinDepth && !BeingJoined(fp, segment) &&
            JoinCount(fp, segment) > 0)
          if (GDBLayer_t* joined = JoinedView(fp, segment, layer)) {
            // Leaves the lambda early because the nested GDBGetLayer call in JoinedView has done
            // the registration and field setup for this layer.
            layer = joined;
            return;
          }
        if (!layer) return;
        if (fp2type(fp) != GDB_FORMAT_MEMORY) GDBRegisterOpenLayer(fp, layer);
        GDBInitSpecialFields(layer);
      }))
    return nullptr;
  return layer;
}

GDBLayer_t* GDBRequireLayer(FILE* fp, int segment) {
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  if (!layer)
    IMPError(23, IMP_ERROR,
             NLSLookup("@_SEG_DoNotExistNotValidVectorIn_FLN_:Segment %d does not exist, or is not a valid vector\n"
                       "on file %s."),
             segment, fp2name(fp));
  return layer;
}

GDBLayer_t* GDBCreateLayer(FILE* fp, const char* name, const char* description, const char* options) {
  GDBLayer_t* layer = nullptr;
  if (!IMPTrap([&] {
        const GDBFileObjectHooks& objects = GDBGetFileObjectHooks();
        const GDBFileServiceHooks& services = GDBGetFileServiceHooks();
        // The file is validated before the hook sees it. A null file, a file without an object and
        // a missing CreateLayer hook all raise the same error.
        bool hasObject = fp && fpValidate(fp) && services.HasFileObject && services.HasFileObject(fp);
        if (!hasObject || !objects.CreateLayer) IMPErrChar(11, IMP_ERROR, "fp", "");
        layer = objects.CreateLayer(fp, name, description, options);
      }))
    return nullptr;
  return layer;
}

// Answers 0 on success and also when the segment has no layer or its layer is already deleted; a
// trapped error answers imp_errno.
int GDBDeleteLayer(FILE* fp, int segment) {
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
        if (!info || !info->DeleteLayer) IMPErrChar(338, IMP_ERROR, "DeleteLayer", fp2filename(fp));
        // The plain layer: a joined view is not what the driver deletes.
        GDBLayer_t* layer = info->GetLayer ? info->GetLayer(fp, segment) : nullptr;
        if (!layer || (layer->nFlags & GDB_LAYER_DELETED)) return;
        // Taken off the list first, so that the list does not hold the layer while the driver
        // deletes it.
        GDBUnregisterOpenLayer(fp, layer);
        info->DeleteLayer(fp, segment);
      }))
    return imp_errno;
  return 0;
}

// Answers the index of the field in the destination, whether found or added, or -1 when adding
// failed. Roles, format and description are copied only for a field added here; a field already
// present with the same type is left as it is.
int GDBCopyFieldStructure(GDBLayer_t* source, int i, GDBLayer_t* destination) {
  const GDBDefn& from = source->pasFieldDefn[i];
  const char* name = from.pszName ? from.pszName : "";
  int present = GDBGetFieldIndex(destination, name);
  if (present >= 0 && GDBGetFieldType(destination, present) == from.nType) return present;
  HeapText wanted(_HString(name));
  // Runs only when the name is taken by a field of another type: if AREA exists as a text and a
  // double is wanted, it tries AREA-1, then AREA-2, until one is free. Each name is built from the
  // original, so the suffixes do not pile up.
  for (int k = 1; present >= 0 && GDBGetFieldIndex(destination, wanted.get()) >= 0; ++k)
    wanted.reset(HSPrintf("%s-%d", name, k));
  int added = IMPWithoutFatal([&] { return GDBAddField(destination, wanted.get(), from.nType, &from.uDefault); });
  if (added < 0) return -1;
  int32_t GDBLayer_t::*const roles[] = {
      &GDBLayer_t::nREPCodeField, &GDBLayer_t::nGroupIdField, &GDBLayer_t::nChildListField,
      &GDBLayer_t::nTextField,    &GDBLayer_t::nAngleField,   &GDBLayer_t::nHeightField,
      &GDBLayer_t::nLengthField,  &GDBLayer_t::nAreaField,    &GDBLayer_t::nPerimeterField};
  // One field may hold several roles, so the loop does not stop at the first. The ring start is
  // not in the list; GDBAddAttInfo assigns it by name.
  for (auto role : roles)
    if (source->*role == i) destination->*role = added;
  // Taken only after the add, since adding a field reallocates the definitions and would leave an
  // earlier reference dangling.
  GDBDefn& to = destination->pasFieldDefn[added];
  // The new field already has the default format of its type, which must be freed before it is
  // replaced.
  std::free(to.pszFormat);
  to.pszFormat = _HString(from.pszFormat);
  std::free(to.pszDescription);
  to.pszDescription = _HString(from.pszDescription);
  return added;
}

GDBLayer_t* GDBCopyLayerStructure(GDBLayer_t* source, GDBLayer_t* destination) {
  if (!source || !destination) return destination;
  const int kOracleFormat = 70;
  if (!IMPTrap([&] {
        bool oracle = source->fp && fpValidate(source->fp) && fp2type(source->fp) == kOracleFormat;
        for (int i = 0; i < source->nFields; ++i) {
          const char* name = source->pasFieldDefn[i].pszName;
          // Only this format skips a field named SHAPE, in upper or lower case; from other formats
          // such a field is copied like the rest.
          if (oracle && name && strcasecmp(name, "SHAPE") == 0) continue;
          // The result is ignored: a field that cannot be added is left out and the following ones
          // are still tried.
          GDBCopyFieldStructure(source, i, destination);
        }
      }))
    return nullptr;
  return destination;
}

// Opens the vector layers one after another until a name matches regardless of case, so a late
// match or a miss costs the opening of many layers. With equal names the lowest in segment order
// wins.
int GDBLayerNameToSeg(FILE* fp, const char* name) {
  if (!fp || !name) return -1;
  for (int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0); segment > 0;
       segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment)) {
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    if (layer && layer->pszName && strcasecmp(layer->pszName, name) == 0) return segment;
  }
  return -1;
}

int GDBSetUpdateMode(GDBLayer_t* layer, int mode) {
  if (!layer || !layer->psInfo) return 0;
  if (layer->psInfo->SetUpdateMode) return layer->psInfo->SetUpdateMode(layer, mode);
  // A driver that cannot switch modes has just its default one, so asking for that mode succeeds
  // and asking for another fails.
  return mode == layer->psInfo->Caps.UpdateModeDefault ? 1 : 0;
}

int GDBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  const GDBVectorLayerHooks& hooks = GDBGetVectorLayerHooks();
  // A layer with an owner is answered by the hook; the driver is asked only without an owner or a
  // hook.
  if (layer && layer->poOwner && hooks.GetProjectionInfo) return hooks.GetProjectionInfo(layer, projection);
  if (!layer || !layer->psInfo || !layer->psInfo->GetProjectionInfo) return 0;
  return layer->psInfo->GetProjectionInfo(layer, projection);
}

// ---- field definitions ----

int GDBGetNumFields(const GDBLayer_t* layer) { return layer ? layer->nFields : 0; }

// Compares without regard to case; the first match wins. An empty name finds the first unnamed
// field. Since -1 means both "not found" and the shape id, a caller that accepts the shape id must
// tell the two apart itself.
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

// Answers text in every case, "" for an index out of range. The text belongs to the layer or is
// constant, so it must not be freed.
const char* GDBGetFieldName(const GDBLayer_t* layer, int index) {
  if (index == -1) return kShapeIdName;
  if (!InRange(layer, index) || !layer->pasFieldDefn[index].pszName) return "";
  return layer->pasFieldDefn[index].pszName;
}

int GDBGetFieldType(const GDBLayer_t* layer, int index) {
  return InRange(layer, index) ? layer->pasFieldDefn[index].nType : 0;
}

// The pointer leads into the layer's definition array: adding a field may move the array, and
// deleting one shifts its entries.
GDBDefn* GDBGetFieldDefn(const GDBLayer_t* layer, int index) {
  return InRange(layer, index) ? &layer->pasFieldDefn[index] : nullptr;
}

// Requires a layer and an index in range; neither is tested here, unlike in GDBGetFieldDefn.
GDBField* GDBGetFieldDefault(const GDBLayer_t* layer, int index) { return &layer->pasFieldDefn[index].uDefault; }

GDBDefn* GDBAddFieldDefn(GDBLayer_t* layer) {
  GDBFreeUserUnitRecords(layer);  // their records have the old fields
  int n = layer->nFields + 1;
  // The block may move, so definition pointers taken earlier are void after this call.
  layer->pasFieldDefn = static_cast<GDBDefn*>(std::realloc(layer->pasFieldDefn, sizeof(GDBDefn) * n));
  GDBDefn* defn = &layer->pasFieldDefn[n - 1];
  // realloc leaves the new entry undefined; zeroed, its texts can be passed to free even if they
  // are never set.
  std::memset(defn, 0, sizeof *defn);
  defn->dfConversionFactor = 1.0;
  layer->nFields = n;
  return defn;
}

// Frees what the definition points to, but neither the definition nor its default value. nType is
// kept, because the callers need it for the GDBFieldFree call on uDefault that follows.
void GDBDefnFree(GDBDefn* defn) {
  if (!defn) return;
  std::free(defn->pszName);
  std::free(defn->pszDescription);
  std::free(defn->pszFormat);
  std::free(defn->pszScientific);
  if (defn->nType == GDB_FIELD_STRING) std::free(defn->uNoData.s);
  // Cleared pointers make a second call on the same definition do nothing.
  defn->pszName = defn->pszDescription = defn->pszFormat = defn->pszScientific = nullptr;
  defn->uNoData.d = 0;
}

// Changes only the definitions in memory; the driver is not told. GDBAddField calls this after the
// driver has added the field, GDBDefineNewField without asking the driver.
GDBLayer_t* GDBAddAttInfo(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue) {
  GDBDefn* defn = GDBAddFieldDefn(layer);
  defn->pszName = _HString(name);
  defn->nType = type;
  // A deep copy, so the caller keeps and frees its own default.
  defn->uDefault = defaultValue ? GDBFieldCopy(type, defaultValue) : ZeroValue(type);
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
      defn->pszFormat = _HString("%g");
      // The text reads as the lowest finite double. Float fields keep it in the double member too,
      // so it must be read from there.
      defn->uNoData.d = std::strtod("-1.7976931348623158e+308", nullptr);
      break;
    case GDB_FIELD_STRING:
      defn->pszFormat = _HString("%s");
      // A heap copy, because GDBDefnFree frees the no-data text of string fields.
      defn->uNoData.s = _HString("NoData");
      break;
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
  if (name && strcasecmp(name, "RingStart") == 0) layer->nRingStartField = layer->nFields - 1;
  // The new field's properties have not been read yet, so the layer no longer counts as having
  // them loaded.
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_PROPS_LOADED);
  return layer;
}

// Records and shapes of the layer must be freed before this: GDBRecordFree needs the field types
// that are dropped here.
void GDBFreeAttInfo(GDBLayer_t* layer) {
  if (!layer) return;
  GDBFreeUserUnitRecords(layer);
  for (int i = 0; i < layer->nFields; ++i) {
    GDBDefnFree(&layer->pasFieldDefn[i]);
    GDBFieldFree(layer->pasFieldDefn[i].nType, &layer->pasFieldDefn[i].uDefault);
  }
  std::free(layer->pasFieldDefn);
  layer->pasFieldDefn = nullptr;
  layer->nFields = 0;
}

// Answers the new field's index or -1. The steps follow a fixed order: write pending shapes, have
// the driver add the field, empty the cache, extend the definitions, set the format, and only then
// tell the owner. The name in use may differ from the one given, since a taken name gets a suffix.
int GDBAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue, const char* format) {
  if (!layer || !name) return -1;
  // Defining the field formats its default in the same buffer that
  // GDBGenFieldFormat answers in.
  const std::string given = format ? format : "";
  int index = -1;
  HeapText unique;
  GDBField zero = {};
  bool ownZero = false;
  if (!IMPTrap([&] {
        // Pending shapes reach the driver before its schema changes.
        if (layer->psModifyCache) CCHFlushCache(layer->psModifyCache);
        if (!defaultValue) {
          zero = ZeroValue(type);
          ownZero = true;
          defaultValue = &zero;
        }
        unique.reset(GDBGetUniqueFieldName(layer, name));
        if (!layer->psInfo || !layer->psInfo->AddField) return;
        if (!layer->psInfo->AddField(layer, unique.get(), type, defaultValue)) return;
        // Must come before GDBAddAttInfo raises nFields: a record cached earlier has one value
        // fewer, and GDBRecordFree would run one entry past its end.
        GDBFlushCache(layer);
        GDBAddAttInfo(layer, unique.get(), type, defaultValue);
        // Before anyone told of the field reads a record, which may make
        // the driver lay the field out in its file.
        if (format) {
          GDBSetFieldFormat(layer, layer->nFields - 1, given.c_str());
          if (layer->psInfo->SetAddedFieldFormat) layer->psInfo->SetAddedFieldFormat(layer, layer->nFields - 1);
        }
        GDBInitSpecialFields(layer);
        index = layer->nFields - 1;
        GDB_OWNER_CALL(FieldModified, layer, -1, index);
      }))
    index = -1;
  // Outside the trap, so the default made here is also freed after an error. The field keeps its
  // own copy.
  if (ownZero) GDBFieldFree(type, &zero);
  return index;
}

// If NAME is taken it tries NAME_1, then NAME_2, and so on. The caller frees the result.
char* GDBGetUniqueFieldName(const GDBLayer_t* layer, const char* name) {
  if (!layer || !name) return nullptr;
  char* unique = _HString(name);
  for (int k = 1; GDBGetFieldIndex(layer, unique) >= 0; ++k) {
    std::free(unique);
    unique = HSPrintf("%s_%d", name, k);
  }
  return unique;
}

// The search includes the index first, so a caller goes on to the next match by passing the last
// result plus 1. A negative first starts at 0, and unnamed fields are matched as empty text.
int GDBGetFieldIndexRegex(const GDBLayer_t* layer, const char* pattern, int first, int caseSensitive) {
  if (!layer || !pattern) return -1;
  for (int i = first > 0 ? first : 0; i < layer->nFields; ++i) {
    const char* n = layer->pasFieldDefn[i].pszName;
    if (IMPRegex(pattern, n ? n : "", caseSensitive)) return i;
  }
  return -1;
}

// Defines the field in memory only. A given format is used as it is; without one the type's
// default is rebuilt with an explicit width and decimals. The answer points into the definition
// array and holds until a field is added or deleted.
GDBDefn* GDBDefineNewField(GDBLayer_t* layer, const char* name, const char* description, int type,
                           const GDBField* defaultValue, const char* format) {
  if (!layer) return nullptr;
  // Keep the ring-start designation as it is: a field defined here is not
  // one the driver stores yet.
  int ringStart = layer->nRingStartField;
  GDBAddAttInfo(layer, name, type, defaultValue);
  layer->nRingStartField = ringStart;
  int index = layer->nFields - 1;
  GDBDefn* defn = &layer->pasFieldDefn[index];
  defn->pszDescription = _HString(description);
  if (type == GDB_FIELD_STRING) {
    std::free(defn->pszFormat);
    defn->pszFormat = _HString("%-s");
  }
  if (format) {
    std::free(defn->pszFormat);
    defn->pszFormat = _HString(format);
  } else if (defn->pszFormat) {
    int decimals = 0, right = 0;
    // Asked while the definition still has its format, which is freed only afterwards.
    int width = GDBGetFieldWidth(layer, index, &decimals, &right);
    std::free(defn->pszFormat);
    // GDBGenFieldFormat answers in a shared buffer, so the text is copied before another call can
    // overwrite it.
    defn->pszFormat = _HString(GDBGenFieldFormat(type, width, decimals, right));
  }
  return defn;
}

// Answers 1 when the field is gone, 0 when it is unknown, the driver cannot delete fields or the
// deletion failed.
int GDBDeleteField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  if (index < 0 || !layer->psInfo || !layer->psInfo->DeleteField) return 0;
  int done = 0;
  if (!IMPTrap([&] {
        // Pending shapes reach the driver in the schema they were made for.
        GDBFlushCache(layer);
        if (!layer->psInfo->DeleteField(layer, name)) return;
        // Whatever was cached during the deletion still has the old field, so it must leave the
        // cache before the definition is removed.
        GDBFlushCache(layer);
        GDBDefn* defn = &layer->pasFieldDefn[index];
        GDBDefnFree(defn);
        GDBFieldFree(defn->nType, &defn->uDefault);
        // Closes the gap: with 5 fields and index 2 deleted, 5 - 2 - 1 = 2 definitions move down
        // by one.
        std::memmove(defn, defn + 1, sizeof(GDBDefn) * (layer->nFields - index - 1));
        --layer->nFields;
        struct Renumber {
          int32_t* member;
          int32_t none;
        } members[] = {{&layer->nREPCodeField, GDB_FIELD_NONE},
                       {&layer->nTextField, GDB_FIELD_NONE},
                       {&layer->nAngleField, GDB_FIELD_NONE},
                       {&layer->nGroupIdField, -1},
                       {&layer->nChildListField, -1},
                       {&layer->nRingStartField, -1},
                       {&layer->nHeightField, -1},
                       {&layer->nXCoordField, -1},
                       {&layer->nYCoordField, -1},
                       {&layer->nLengthField, -1},
                       {&layer->nAreaField, -1},
                       {&layer->nPerimeterField, -1}};
        // Roles follow their fields: with index 2 deleted, a role at 4 becomes 3, one at 2 becomes
        // "none" and one at 1 stays. The value for "none" differs between the members, which is
        // why the table lists it.
        for (Renumber& r : members) {
          if (*r.member == index)
            *r.member = r.none;
          else if (*r.member > index)
            --*r.member;
        }
        // The topology link is made again from the new field list on next use.
        if (layer->psTopo) GDBUnlinkTopoLayers(layer);
        done = 1;
      }))
    return 0;
  if (done) GDB_OWNER_CALL(FieldModified, layer, -1, index);
  return done;
}

StringList GDBGetValidFieldValues(GDBLayer_t* layer, int index) {
  if (!InRange(layer, index) || !layer->fp || !fpValidate(layer->fp)) return nullptr;
  // The layer may be served by a wrapper; the values belong to the format
  // of the file itself.
  int format = GDBTestOpen(fp2filename(layer->fp));
  GDBInfo_s* info = format >= 0 && format < GDB_MAX_FORMATS ? GDBGetFormatInfo(format) : nullptr;
  if (!info || !info->GetValidFieldValues) return nullptr;
  return info->GetValidFieldValues(layer, index);
}

const char* GDBGetFieldMetadata(GDBLayer_t* layer, int index, const char* property) {
  const GDBDefn* defn = GDBGetFieldDefn(layer, index);
  if (!defn || !defn->pszName || !property || !layer->fp) return nullptr;
  return GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment,
                               MkName("Field_%s_%s", defn->pszName, property));
}

void _GDBSetFieldMetadata(GDBLayer_t* layer, int index, const char* property, const char* value) {
  const GDBDefn* defn = GDBGetFieldDefn(layer, index);
  if (!defn || !defn->pszName || !property || !layer->fp || !fpValidate(layer->fp)) return;
  GDBInfo_s* info = layer->psInfo;
  // On a file open only for reading the call does nothing, unless the driver states that it can
  // store metadata even then.
  if (!fpTestFlag(layer->fp, FPF_WRITE) && !(info && info->Caps.MetadataWhenReadOnly)) return;
  GDBSetMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, MkName("Field_%s_%s", defn->pszName, property),
                      value);
}

// ---- values and records ----

int32_t* GDBCountedIntListCopy(const int32_t* list) {
  // Element 0 counts the values after it: {3, 7, 8, 9} is copied as four integers. A missing list
  // or a negative count gives {0}, so the copy always has an element 0 to read.
  int32_t n = list ? list[0] : 0;
  if (n < 0) n = 0;
  int32_t* copy = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (n + 1)));
  copy[0] = n;
  if (n) std::memcpy(copy + 1, list + 1, sizeof(int32_t) * n);
  return copy;
}

// Copies texts and lists into new blocks, to be released with GDBFieldFree. For numeric types the
// value must not be null; texts and lists accept null.
GDBField GDBFieldCopy(int type, const GDBField* value) {
  GDBField copy = {};
  copy.d = 0.0;
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      // Copies the whole union whichever numeric member is in use.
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

// Frees what the value points to, not the value itself, and leaves the old pointer in it; the
// value must be set anew before further use.
void GDBFieldFree(int type, GDBField* value) {
  if (!value) return;
  if (type == GDB_FIELD_STRING) std::free(value->s);
  if (type == GDB_FIELD_COUNTED_INT) std::free(value->l);
}

int GDBFieldValueIdentical(int type, const GDBField* a, const GDBField* b) {
  if (!a || !b) return 0;
  switch (type) {
    case GDB_FIELD_FLOAT: {
      // Widened to double before subtracting, so the difference is not rounded to float. The
      // tolerance is absolute: 0.1 + 0.2 equals 0.3 here, while two different values below 1e-10
      // also count as equal. NaN matches nothing.
      double d = static_cast<double>(a->f) - b->f;
      return d > -1e-9 && d < 1e-9;
    }
    case GDB_FIELD_DOUBLE: {
      double d = a->d - b->d;
      return d > -1e-9 && d < 1e-9;
    }
    case GDB_FIELD_STRING:
      // Two missing texts do not count as identical, and neither do two missing lists below.
      return a->s && b->s && std::strcmp(a->s, b->s) == 0;
    case GDB_FIELD_INTEGER:
      return a->i == b->i;
    case GDB_FIELD_COUNTED_INT:
      // The counts are compared first, so memcmp runs over lists of equal length; two empty lists
      // match without it.
      return a->l && b->l && a->l[0] == b->l[0] &&
             (a->l[0] <= 0 || std::memcmp(a->l + 1, b->l + 1, sizeof(int32_t) * a->l[0]) == 0);
    default:
      return 0;
  }
}

// A new record with every field at its default. Null for a layer without fields, so callers must
// expect it.
GDBField* GDBRecordAlloc(const GDBLayer_t* layer) {
  if (!layer || layer->nFields < 1 || !layer->pasFieldDefn) return nullptr;
  GDBField* record = static_cast<GDBField*>(std::malloc(sizeof(GDBField) * layer->nFields));
  for (int i = 0; i < layer->nFields; ++i)
    record[i] = GDBFieldCopy(layer->pasFieldDefn[i].nType, &layer->pasFieldDefn[i].uDefault);
  return record;
}

// The record must have one value per current field, in the order of the definitions.
GDBField* GDBRecordCopy(const GDBLayer_t* layer, const GDBField* record) {
  if (!layer || !record || layer->nFields < 1) return nullptr;
  GDBField* copy = static_cast<GDBField*>(std::malloc(sizeof(GDBField) * layer->nFields));
  for (int i = 0; i < layer->nFields; ++i) copy[i] = GDBFieldCopy(layer->pasFieldDefn[i].nType, &record[i]);
  return copy;
}

// Walks the current definitions to learn which values own memory. A record must therefore be freed
// while the fields are still those it was made with, which is why the schema changes above flush
// the cache first.
void GDBRecordFree(const GDBLayer_t* layer, GDBField* record) {
  if (!layer || !record) return;
  for (int i = 0; i < layer->nFields; ++i) GDBFieldFree(layer->pasFieldDefn[i].nType, &record[i]);
  std::free(record);
}
