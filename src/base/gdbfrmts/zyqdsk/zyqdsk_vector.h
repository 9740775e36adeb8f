// Vector layers in ZYQDSK files: segments of type 116 in the block-mapped
// vector form, and the driver-private state of an open layer.
//
// The data area of a vector segment is a run of 8,192-byte vector blocks.
// Blocks 0 to H-1 hold the header: signature, version, section table,
// then the projection, style, field and index sections. The index lists
// which vector blocks hold vertex records and which attribute records,
// and one entry (shape id, vertex position, record position) per shape
// ever created. A position is a signed 32-bit number p meaning byte
// p & 8191 of logical block p >> 13 of its space (header, vertex or
// record); a value may run on into the next logical block. All numbers
// are big-endian.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/proj/projinfo.h"

struct ARTStyleList_t;
struct GDBInfo_s;

enum { IDBV_HEADER = 0, IDBV_VERTEX = 1, IDBV_RECORD = 2 };
enum { IDBV_BLOCK = 8192 };

// One cached vector block of a space.
struct IDBVecBlockCache {
  std::vector<uint8_t> data;  // 8,192 bytes once used
  int32_t block = -1;         // the vector block held, -1 none
  bool dirty = false;
};

struct IDBVecEntry {
  int32_t id;      // -1: deleted
  int32_t vertex;  // vertex-space position, -1 none
  int32_t record;  // record-space position, -1 none
};

struct ZYQ_API IDBVecLayer {
  int32_t form = 1;  // 1 the block-mapped form, 0 the old form, 2 a failed conversion
  GDBLayer_t* layer = nullptr;
  // The summary of the old form, by which a layer not (yet) converted
  // reads its structures.
  GDBVecInfo old{};
  int32_t headerBlocks = 0;
  int32_t projectionPos = 0, stylePos = 0, fieldPos = 0, indexPos = 0;
  ProjInfo_t projection{};
  IDBVecBlockCache header;
  int32_t headerChanged = 0;
  std::vector<int32_t> vertexBlocks;
  IDBVecBlockCache vertexCache;
  int32_t vertexFree = 0;
  std::vector<int32_t> recordBlocks;
  IDBVecBlockCache recordCache;
  int32_t recordFree = 0;
  std::vector<IDBVecEntry> index;
  std::unordered_map<int32_t, int32_t> ids;  // shape id -> entry
  // What the read operations hand out, valid until the next read.
  std::vector<GDBVertex> vertices;
  GDBShape shape{};
  GDBField* record = nullptr;
  // The style section as it is stored: written back unchanged until the
  // layer is given a style list, which is then stored in its place.
  std::vector<uint8_t> styles;
  // The style list of the section (owned), read at its first request.
  ARTStyleList_t* styleList = nullptr;
  bool styleListRead = false;
  int32_t updateMode = 1;
  int32_t lastBlock = 0;  // last vector block handed out
  bool lastBlockKnown = false;
  int32_t lastId = -1, lastEntry = -1;
  // Fields deleted from the definitions while stored records still hold
  // their values: per stored field a mark and its stored size (4 or 8
  // bytes, -3 a string, -5 a counted list).
  std::vector<uint8_t> deletedMarks;
  std::vector<int8_t> sizeCodes;
  int32_t deletedCount = 0;
  int32_t storedFields = 0;
};

// ---- the segment layout ----

// Nonzero while a layer writes a block: writing may grow and so move the
// segment, which syncs the file, and that sync must not write a layer
// half-way through a change.
extern int gIDBVectorGrowing;

// The cached block of the space that holds the position; a write may grow
// the header area or the block lists, a read past them is corruption.
uint8_t* idbvReach(IDBVecLayer* v, int32_t position, int space, bool forWriting);
// Byte runs at a position of a space; the position advances.
void idbvRead(IDBVecLayer* v, int space, int32_t* position, void* data, int64_t count);
void idbvWrite(IDBVecLayer* v, int space, int32_t* position, const void* data, int64_t count);
int32_t idbvGetInt(IDBVecLayer* v, int space, int32_t* position);
// A NUL-terminated text, which may cross blocks.
std::string idbvGetString(IDBVecLayer* v, int space, int32_t* position);
// Error 68: a space would pass 2^31 - 1 bytes.
[[noreturn]] void idbvSpaceFull(const IDBVecLayer* v);
// Error 177: the segment is corrupted.
[[noreturn]] void idbvSegmentCorrupt(int segment);
// The warning that the segment is corrupted.
void idbvWarnCorrupt(const IDBVecLayer* v);
void idbvPutInt(IDBVecLayer* v, int space, int32_t* position, int32_t value);
// A new vector block of zeros at the end of the segment.
int32_t idbvNewBlock(IDBVecLayer* v);
// 1 when the segment is a vector segment that begins with the signature.
int idbvIsNewForm(FILE* fp, int segment);
// 1, or 0 when the header is unreadable (damage is also warned about).
int idbvLoadHeader(IDBVecLayer* v);
void idbvStoreHeader(IDBVecLayer* v);
// Writes the dirty block of a space.
void idbvFlushBlock(IDBVecLayer* v, int space);
// Frees what the state owns and the layer's field definitions; the
// state is as new afterwards.
void idbvReset(IDBVecLayer* v);
// The first 224 characters of a new segment's format-dependent area.
std::string idbvInitialArea();

// ---- the driver's operations ----

ZYQ_API GDBLayer_t* IDBGetLayer(FILE* fp, int segment);
ZYQ_API GDBLayer_t* IDBCreateLayer(FILE* fp, const char* name, const char* description);
ZYQ_API void IDBDeleteLayer(FILE* fp, int segment);
ZYQ_API int IDBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int IDBSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);
ZYQ_API int IDBGetNextShapeId(GDBLayer_t* layer, int id);
ZYQ_API int IDBCreateShape(GDBLayer_t* layer, int requested);
ZYQ_API int IDBDeleteShape(GDBLayer_t* layer, int id);
ZYQ_API GDBVertex* IDBGetVertices(GDBLayer_t* layer, int id, int* count);
ZYQ_API int IDBSetVertices(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices);
ZYQ_API GDBField* IDBGetRecord(GDBLayer_t* layer, int id);
ZYQ_API int IDBSetRecord(GDBLayer_t* layer, int id, const GDBField* record);
ZYQ_API GDBShape* IDBGetShape(GDBLayer_t* layer, int id);
ZYQ_API int IDBSetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
ZYQ_API int IDBAddField(GDBLayer_t* layer, const char* name, int type);
ZYQ_API int IDBDeleteField(GDBLayer_t* layer, const char* name);
ZYQ_API int IDBClearShapes(GDBLayer_t* layer);
ZYQ_API int IDBClearLayer(GDBLayer_t* layer);
// The layer's representation-style list (the layer keeps it; null when
// its section holds none), and its replacement by a copy of a list.
ZYQ_API ARTStyleList_t* IDBGetRst(GDBLayer_t* layer);
ZYQ_API int IDBSetRst(GDBLayer_t* layer, ARTStyleList_t* list);
ZYQ_API int IDBSetUpdateMode(GDBLayer_t* layer, int mode);
ZYQ_API int IDBNewVectorType(GDBLayer_t* layer);
ZYQ_API int IDBSyncVectorLayer(GDBLayer_t* layer);
ZYQ_API int IDBFlushVectorLayer(GDBLayer_t* layer);
// The segment's layer read again from the file after the segment changed
// behind it (its definition, fields and shape count); the same layer
// object when one is listed, whose pending changes are written first.
// Null when the segment is no vector segment.
ZYQ_API GDBLayer_t* IDBReGetLayer(FILE* fp, int segment);
// Every listed layer of the file written back / freed with the file.
ZYQ_API void IDBSyncVectors(FILE* fp);
ZYQ_API void IDBCloseVectors(FILE* fp);

// ---- the old vector form ----

// The summary of a vector segment (mode 0; a segment in the block-mapped
// form is described through its layer) or a segment made an empty one of
// the old form (mode 1). 1, or 0 after a trapped error (23 "segment", 20
// "Psegtype", 43 "func").
ZYQ_API int IDBVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
// Reads (mode 0) or writes (1) `count` structures of an old-form segment
// from index `first`: vertex counts, ids, groups, attributes and (x, y)
// pairs of doubles in the buffer of `capacity` doubles. The number of
// structures moved; reading stops before a structure the buffer cannot
// hold. Errors: 12 "vinfo->fp", 43 "func", 25 "first_struct", 177 a
// corrupted stream.
ZYQ_API int IDBVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* ids, int* groups,
                        int* attributes, double** vertexPointers, double* vertexBuffer, int capacity);

// Turns the layer of an old-form segment into the block-mapped form in
// place: one shape per structure (ids 0, 1, ...) with the fields
// Attribute and Group. 1 when the layer is (now) in the new form; 0 when
// the conversion fails or failed before, the old stream then put back.
ZYQ_API int IDBConvertToNew(GDBLayer_t* layer);

// The summary of an old-form segment from its format-dependent area.
void idbvOldSummary(FILE* fp, int segment, GDBVecInfo* info);

// Fills the vector slots of the native driver's record.
void IDBVectorRegister(GDBInfo_s* info);
