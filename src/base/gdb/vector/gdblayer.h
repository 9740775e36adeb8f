// The vector layer handle and what every vector operation shares: field
// definitions, attribute values and records, shapes, and the layer's
// handing out by its driver.
//
// A driver makes one GDBLayer_t per vector segment (as a rule with
// GDBLayerAlloc) and hands out the same handle on every request; callers
// never free it. Shapes pass as GDBShape: a vertex array and one attribute
// record, a malloc'ed array of GDBField with one value per field of the
// layer in field order (the record has no count of its own).
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"

typedef char** StringList;

struct CCHCache;
struct GDBInfo_s;
struct GDBQuadTree;
struct GDBTopoLink;
struct GDBUndoJournal;
struct GDBUndoShapeSet;
struct GDBUserUnitRecords;
struct ProjInfo_t;
class TYRNVectorLayer;

// Field type codes.
enum {
  GDB_FIELD_FLOAT = 1,       // 32-bit float
  GDB_FIELD_DOUBLE = 2,      // 64-bit double
  GDB_FIELD_STRING = 3,      // malloc'ed NUL-terminated text, owned
  GDB_FIELD_INTEGER = 4,     // 32-bit signed integer
  GDB_FIELD_COUNTED_INT = 5  // malloc'ed list: count n, then n integers; owned
};

// One attribute value; which member holds it is the field's type.
struct ZYQ_API GDBField {
  union {
    float f;
    double d;
    char* s;
    int32_t i;
    int32_t* l;
  };
};
static_assert(sizeof(GDBField) == 8, "a value is 8 bytes");

// One field definition.
struct ZYQ_API GDBDefn {
  char* pszName;              // compared without regard to case
  char* pszDescription;       // may be null
  int32_t nType;              // GDB_FIELD_...
  GDBField uDefault;          // value of the field in new records, owned per type
  char* pszFormat;            // printf-style display format
  double dfConversionFactor;  // user units per stored unit; 1.0 when none
  int32_t bHidden;
  int32_t bReadOnly;
  char* pszScientific;  // "Auto", "On", "Off" or null
  GDBField uNoData;     // double (float, double fields), integer, or owned text
};

struct ZYQ_API GDBShape {
  GDBVertex* pasVertices;  // malloc'ed; null when the count is 0
  int32_t nVertices;       // all rings together
  GDBField* pasRecord;     // null when the layer has no fields
};

// Flag bits of GDBLayer_t::nFlags.
enum {
  GDB_LAYER_WRITABLE = 0x02,       // the driver lets the layer be written
  GDB_LAYER_DELETED = 4,           // drivers no longer hand the layer out
  GDB_LAYER_MODIFIED = 0x10,       // changed since the last sync
  GDB_LAYER_ALL_WRITABLE = 0x100,  // read-only field checks switched off
  GDB_LAYER_PROPS_LOADED = 0x200   // field properties loaded
};
// Bit of the cache flags words: the cache holds at most its capacity.
enum { GDB_CACHE_BOUNDED = 4 };

// The starting values of the special-field indexes that are looked for
// when a layer is handed out: -3 means "not yet looked for".
enum { GDB_FIELD_NOT_LOOKED_FOR = -3, GDB_FIELD_NONE = -2, GDB_FIELD_SHAPE_ID = -1 };

struct ZYQ_API GDBLayer_t {
  GDBInfo_s* psInfo;        // the driver record serving the layer
  void* pDriverData;        // owned by the driver
  FILE* fp;                 // the owning data set
  int32_t nSegment;         // vector segment number
  char* pszName;            // heap, owned
  char* pszDescription;     // heap, owned
  int32_t bTypeInMetadata;  // 1 while a LAYER_TYPE entry may exist
  int32_t nLayerType;       // -1 until known
  uint32_t nFlags;          // GDB_LAYER_...; bits 1, 2, 8 and the high bits are the driver's
  int32_t nFields;
  GDBDefn* pasFieldDefn;     // nFields definitions
  CCHCache* psModifyCache;   // id -> pending shape; a null shape marks a pending deletion
  CCHCache* psReadCache;     // id -> shape read from the driver
  CCHCache* psDeletedCache;  // id -> the shape as it was before its deletion
  int32_t nModifyCacheFlags;
  int32_t nReadCacheFlags;
  int32_t nReadCacheSize;  // 0: decide on first use
  int32_t nModifyCacheSize;
  int32_t bDirectWrite;  // no caches: every change goes to the driver at once
  int32_t bDriverFlag;
  int32_t bExtentsStale;  // set by edits: extents must be computed from the shapes
  GDBVertex sExtentMin;   // (1e35, 1e35, 1e35) while unknown
  GDBVertex sExtentMax;   // (-1e35, -1e35, -1e35) while unknown
  int32_t nREPCodeField;
  int32_t nGroupIdField;
  int32_t nChildListField;
  int32_t nTextField;
  int32_t nAngleField;
  int32_t nHeightField;
  int32_t nLengthField;
  int32_t nAreaField;
  int32_t nPerimeterField;
  int32_t nAngleUnit;  // 0 radian, 1 degree, 2 gradient, 3 mil
  void* psGroupIndex;
  GDBQuadTree* psQuadTree;
  int32_t nShapes;
  int32_t bShapeCountValid;
  int32_t nPoints;
  int32_t nLines;
  int32_t nAreas;
  int32_t bCountsByTypeValid;
  GDBTopoLink* psTopo;  // not owned
  int32_t nXCoordField;
  int32_t nYCoordField;
  int32_t* panSelection;  // ascending shape ids
  int32_t nSelection;
  int32_t nSelectionLock;
  int32_t bFlushing;                // 1 while the modify cache is written back
  GDBUndoJournal* psUndoJournal;    // not owned
  GDBUndoShapeSet* psUndoShapeSet;  // not owned
  TYRNVectorLayer* poOwner;         // the rendering-library object wrapping the layer
  int32_t nRingStartField;
  // Layers of drivers that only know the record-window interface: shapes
  // are created through SetShape, and psOldLayer is the window record.
  int32_t bOldStyle;
  void* psOldLayer;
  // Counts the changes of shapes and records made through the layer, so
  // that an index kept beside it can tell whether it still describes it.
  uint64_t nWrites;
  // Records of shapes a driver keeps as its own, copied and converted to
  // user units for their readers, so that the driver's stay as stored.
  GDBUserUnitRecords* psUserUnitRecords;
};

// The vector information record of the record-window interface.
struct ZYQ_API GDBVecInfo {
  char geosys[20];         // sixteen characters and a zero
  int32_t structureCount;  // records of the segment
  int32_t vertexCount;     // vertices of all records
  double xMin, yMin, xMax, yMax;
  double scale;  // coordinate = stored integer x scale
  FILE* fp;
  int32_t segment;
  // A reader's position, kept by drivers that read blocks of words.
  int32_t currentStructure;
  int32_t wordOffset;
  int32_t block[128];
  int32_t blockNumber;
  GDBLayer_t* layer;  // the layer serving the segment, when there is one
};

// ---- layers ----

// A zeroed layer bound to the handle and its format's driver record (none
// without a handle), with empty name and description, extents unknown,
// both cache flags words 5, modify capacity 1 and the special-field
// indexes at their starting values.
ZYQ_API GDBLayer_t* GDBLayerAlloc(FILE* fp);
// Frees the definitions, texts, caches (with their shapes) and the record.
ZYQ_API void GDBLayerFree(GDBLayer_t* layer);
ZYQ_API FILE* GDBLayer2fp(const GDBLayer_t* layer);
ZYQ_API int GDBLayer2Segment(const GDBLayer_t* layer);
// The format number of the layer's driver record; 1 when it is none of the table's.
ZYQ_API int GDBLayer2Type(const GDBLayer_t* layer);
ZYQ_API unsigned GDBTestCapability(const GDBLayer_t* layer, unsigned mask);
// Appends the layer (its segment number becomes the new count); answers
// the grown array, which replaces the old one.
ZYQ_API GDBLayer_t** GDBAppendLayerArray(GDBLayer_t* layer, GDBLayer_t** array, int* count);
// A new layer of the handle, appended to *array.
ZYQ_API GDBLayer_t* GDBIncreaseLayerArray(FILE* fp, GDBLayer_t*** array, int* count);

// The layer of a vector segment through the driver's GetLayer slot
// (installing the record-window bridge for drivers that have only
// VectorIO), registered as handed out and with its special fields looked
// for; null when there is none or after a trapped error. A layer with
// joined tables is handed out as its joined view, which takes over the
// layer's owner object; a layer already being expanded, or one ten
// expansions deep, is handed out plain.
ZYQ_API GDBLayer_t* GDBGetLayer(FILE* fp, int segment);
// GDBGetLayer for callers that need the layer: no layer raises error 23
// "Segment %d does not exist, or is not a valid vector" naming the file.
GDBLayer_t* GDBRequireLayer(FILE* fp, int segment);
// A new layer through the handle's file object (error 11 "fp" without
// one); null on failure.
ZYQ_API GDBLayer_t* GDBCreateLayer(FILE* fp, const char* name, const char* description, const char* options);
// Deletes a vector segment's layer through the driver; 0, or the trapped
// error number (338 without a DeleteLayer slot).
ZYQ_API int GDBDeleteLayer(FILE* fp, int segment);
// Adds the source's fields to the destination: a name the destination
// has with another type is added as "<name>-<k>". Added fields take the
// source's system-field roles, format and description. Answers the
// destination; null after a trapped error.
ZYQ_API GDBLayer_t* GDBCopyLayerStructure(GDBLayer_t* source, GDBLayer_t* destination);
// One field of that copy: the destination index of source field i (the
// field already there, or the one added), -1 when it could not be added.
int GDBCopyFieldStructure(GDBLayer_t* source, int i, GDBLayer_t* destination);
// The first vector segment whose layer has that name (any case); -1.
ZYQ_API int GDBLayerNameToSeg(FILE* fp, const char* name);
// The driver's answer; without a SetUpdateMode slot, 1 when the mode is
// the driver's default update mode, else 0.
ZYQ_API int GDBSetUpdateMode(GDBLayer_t* layer, int mode);
// The layer's projection: as its owner object keeps it when it has one
// (see GDBVectorLayerHooks), else through the driver; answers the
// projection code, 0 when the driver has no GetProjectionInfo slot.
ZYQ_API int GDBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);

// ---- field definitions ----

ZYQ_API int GDBGetNumFields(const GDBLayer_t* layer);
// Case-insensitive; -1 when absent and for the shape-id name "<Shape Id>".
ZYQ_API int GDBGetFieldIndex(const GDBLayer_t* layer, const char* name);
// "<Shape Id>" for -1; "" out of range.
ZYQ_API const char* GDBGetFieldName(const GDBLayer_t* layer, int index);
// The type code; 0 outside 0..count-1.
ZYQ_API int GDBGetFieldType(const GDBLayer_t* layer, int index);
ZYQ_API GDBDefn* GDBGetFieldDefn(const GDBLayer_t* layer, int index);
ZYQ_API GDBField* GDBGetFieldDefault(const GDBLayer_t* layer, int index);
// Appends an empty definition (factor 1.0); pointers to definitions are
// valid until the next one is added.
ZYQ_API GDBDefn* GDBAddFieldDefn(GDBLayer_t* layer);
ZYQ_API void GDBDefnFree(GDBDefn* defn);
// Appends the definition of a field the driver already has; a null
// default is the zero value of the type. Answers the layer.
ZYQ_API GDBLayer_t* GDBAddAttInfo(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
ZYQ_API void GDBFreeAttInfo(GDBLayer_t* layer);
// Adds a field through the driver's AddField slot under a name no field
// has yet (see GDBGetUniqueFieldName); the new index, or -1 with the
// definitions unchanged. A format (GDBGenFieldFormat) is the field's from
// the start, so that a driver laying out its file from the definitions
// gives the field that width; null keeps the type's default.
ZYQ_API int GDBAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue,
                        const char* format = nullptr);
// Deletes a field through the driver's DeleteField slot and renumbers the
// special-field indexes; 1, or 0 with the definitions unchanged.
ZYQ_API int GDBDeleteField(GDBLayer_t* layer, const char* name);
// Appends a definition without asking the driver: a null format is made
// from the type's default width, decimals and justification.
ZYQ_API GDBDefn* GDBDefineNewField(GDBLayer_t* layer, const char* name, const char* description, int type,
                                   const GDBField* defaultValue, const char* format);
// A new heap text: the name, or "<name>_<k>" with the first k no field
// has; null for a null layer or name.
ZYQ_API char* GDBGetUniqueFieldName(const GDBLayer_t* layer, const char* name);
// The first index >= max(first, 0) whose name matches the pattern
// (IMPRegex with the flag); -1 when none.
ZYQ_API int GDBGetFieldIndexRegex(const GDBLayer_t* layer, const char* pattern, int first, int caseSensitive);
// What the driver of the file's format lists as valid values of the
// field (a list the caller destroys); null when it lists none.
ZYQ_API StringList GDBGetValidFieldValues(GDBLayer_t* layer, int index);
// A field property from the layer segment's metadata, "Field_<name>_<property>",
// in a rotating formatting buffer; null when absent.
ZYQ_API const char* GDBGetFieldMetadata(GDBLayer_t* layer, int index, const char* property);
// Writes the property entry (null removes it) when the file may take
// metadata; renaming a field does not move its entries.
ZYQ_API void _GDBSetFieldMetadata(GDBLayer_t* layer, int index, const char* property, const char* value);

// ---- values and records ----

// A copy that owns its text or list (a null text gives "", a null list an
// empty one); unknown types give 0.
ZYQ_API GDBField GDBFieldCopy(int type, const GDBField* value);
ZYQ_API void GDBFieldFree(int type, GDBField* value);
ZYQ_API int32_t* GDBCountedIntListCopy(const int32_t* list);
ZYQ_API int GDBFieldValueIdentical(int type, const GDBField* a, const GDBField* b);
// A record of the defaults; null without fields.
ZYQ_API GDBField* GDBRecordAlloc(const GDBLayer_t* layer);
ZYQ_API GDBField* GDBRecordCopy(const GDBLayer_t* layer, const GDBField* record);
ZYQ_API void GDBRecordFree(const GDBLayer_t* layer, GDBField* record);

// ---- shapes and their caches ----
//
// Reads and writes go through two per-layer caches keyed by shape id: the
// modify cache holds shapes written and not yet given to the driver (a
// null shape marks a pending deletion), the read cache shapes read from
// the driver. A bounded cache (GDB_CACHE_BOUNDED) writes back or drops an
// entry when full; an unbounded modify cache holds changes till commit.
// A direct-write layer keeps no caches.

// An empty shape with a record of the layer's defaults.
ZYQ_API GDBShape* GDBShapeAlloc(const GDBLayer_t* layer);
// A deep copy; null for null.
ZYQ_API GDBShape* GDBShapeCopy(const GDBLayer_t* layer, const GDBShape* shape);
// Frees vertices, record and shape; accepts null. Answers 0.
ZYQ_API int GDBShapeFree(const GDBLayer_t* layer, GDBShape* shape);
// The layer's own shape: the pending one, else the read cache's, else the
// driver's (which then enters the read cache). Valid until the layer's
// caches change; null for a missing id or a pending deletion.
ZYQ_API GDBShape* GDBGetShapeRef(GDBLayer_t* layer, int id);
// A copy of GDBGetShapeRef's shape that the caller frees.
ZYQ_API GDBShape* GDBGetShape(GDBLayer_t* layer, int id);
// Stores the shape under the id (the caller keeps its shape). A file not
// open for writing is error 46.
ZYQ_API void GDBSetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
// The record of the id's shape, not copied; null when none.
ZYQ_API GDBField* GDBGetRecordRef(GDBLayer_t* layer, int id);
// A pointer into the record of the id's shape; null when it has none.
ZYQ_API GDBField* GDBGetFieldValue(GDBLayer_t* layer, int id, int field);
// Sets one value of a shape (a copy of the value is stored) and announces
// the field change.
ZYQ_API void GDBSetFieldValue(GDBLayer_t* layer, int id, int field, GDBField value);
// A copy of the id's record that the caller frees; null when none.
ZYQ_API GDBField* GDBGetRecord(GDBLayer_t* layer, int id);
// Replaces the id's record by a copy of the given one (null stores none).
ZYQ_API void GDBSetRecord(GDBLayer_t* layer, int id, const GDBField* record);
// A float, double or integer value as a double; 0 otherwise.
ZYQ_API double GDBGetValue(GDBLayer_t* layer, int id, int field);

// Creates the missing modify and read caches (a capacity of 0 becomes a
// bounded cache of 1); nothing for a direct-write layer.
ZYQ_API void GDBEnsureLayerCaches(GDBLayer_t* layer);
// The caches' release functions (user data: the layer): the modify cache's
// writes the pending shape or deletion through the driver, the read
// cache's drops the shape.
struct CCHPair;
ZYQ_API void GDBModCacheFlushFunc(CCHCache* cache, CCHPair* entry, void* layer);
ZYQ_API void GDBReadCacheFlushFunc(CCHCache* cache, CCHPair* entry, void* layer);
// Writes pending changes through the driver and empties the read and
// deleted-shape caches.
ZYQ_API void GDBFlushCache(GDBLayer_t* layer);
// 1 when the layer has a modify cache that is not bounded.
ZYQ_API int GDBLayerCanHoldTillCommit(const GDBLayer_t* layer);
// Point layers whose coordinates live in the XCoord/YCoord/Height fields:
// the vertex from the fields, or the fields from the first vertex.
ZYQ_API void _GDBSetCoordFromAttrib(const GDBLayer_t* layer, GDBShape* shape);
ZYQ_API void _GDBSetAttribFromCoord(const GDBLayer_t* layer, GDBShape* shape);
