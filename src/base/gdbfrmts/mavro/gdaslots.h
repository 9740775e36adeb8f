// The numbered slots through which a map's objects are found, the name
// tables per object kind, iterators over objects, and the database file
// with its table index segments and DBView chain.
#pragma once

#include "base/gdbfrmts/mavro/gdamap.h"

#include <cstdint>

struct NameEntry {
  int32_t number;  // 0: a free entry
  char* name;      // owned
};

struct NameTable {
  int32_t kind;
  int32_t capacity;
  NameEntry* entries;
};

enum GdaIterKind {
  gdaIterKindCLUT = 1,
  gdaIterKindTLUT = 2,
  gdaIterKindView = 3,
  gdaIterKindLevel = 4,
  gdaIterKindPolygonCover = 5,
  gdaIterKindReferenceCover = 6,
  gdaIterKindSurfaceCover = 7,
  gdaIterKindPolygonTable = 8,
  gdaIterKindVectorTable = 9,
  gdaIterKindPointTable = 10,
  gdaIterKindDBView = 11,
  gdaIterKindElement = 12
};

struct ObjectIter {
  MapRecord* map;
  int32_t kind;
  int32_t done;
  int32_t current;  // the number, or for elements the element's address
  int32_t base;     // 0, 64 or 128 for cover and table kinds
  int32_t level;    // elements: the level being walked
  int32_t steps;    // elements: links followed on this level
};

struct GdaDBView {
  int32_t number;
  char name[17];
  char texts[4][33];
  int16_t values[4];
};

ZYQ_API int gdaSlotCheck(MapRecord* map, int kind, int32_t number);
ZYQ_API int32_t gdaSlotGet(MapRecord* map, int kind, int32_t number);
ZYQ_API void gdaSlotSet(MapRecord* map, int kind, int32_t number, int32_t address);
ZYQ_API int gdaSlotAllocate(MapRecord* map, int kind, int32_t* number);
ZYQ_API int gdaCoverKindOf(int coverKind);
ZYQ_API int gdaTableKindOf(int tableKind);
ZYQ_API int32_t gdaTableSlot(MapRecord* map, int tableKind, int32_t number);
ZYQ_API int gdaLinearSlot(int kind, int32_t number);
ZYQ_API int gdaTableRecOf(MapRecord* map, int tableKind, int32_t number, int slot, TableRec** table);
ZYQ_API int gdaMapCheckWritable(const MapRecord* map);

ZYQ_API int gdaNameTablesInit(MapRecord* map);
ZYQ_API int32_t gdaNameFind(MapRecord* map, int kind, const char* name);
ZYQ_API const char* gdaNameOf(MapRecord* map, int kind, int32_t number);
ZYQ_API int gdaNameSet(MapRecord* map, int kind, int32_t number, const char* name);
ZYQ_API int gdaNameRemove(MapRecord* map, int kind, int32_t number);
ZYQ_API void gdaNameTablesFree(MapRecord* map);
// Reads the names of the map's colour tables, lookup tables and views into
// their tables; a name another object of the kind took first is skipped.
ZYQ_API int gdaNameTablesLoad(MapRecord* map);

ZYQ_API ObjectIter gdaIterCLUT(MapRecord* map);
ZYQ_API ObjectIter gdaIterTLUT(MapRecord* map);
ZYQ_API ObjectIter gdaIterView(MapRecord* map);
ZYQ_API ObjectIter gdaIterLevel(MapRecord* map);
ZYQ_API ObjectIter gdaIterCover(MapRecord* map, int coverKind);
ZYQ_API ObjectIter gdaIterTable(MapRecord* map, int tableKind);
ZYQ_API ObjectIter gdaIterDBView(MapRecord* map);
ZYQ_API ObjectIter gdaIterElement(MapRecord* map);
ZYQ_API void gdaIterNext(ObjectIter* iter);
ZYQ_API int gdaIterDone(const ObjectIter* iter);
ZYQ_API int32_t gdaIterCurrent(const ObjectIter* iter);

ZYQ_API int gdaDBViewLoad(MapRecord* map);
ZYQ_API int32_t gdaDBViewAddress(MapRecord* map, int32_t number);
ZYQ_API int gdaDBViewGet(MapRecord* map, int32_t number, GdaDBView* record);

ZYQ_API int gdaDatabaseOpen(MapRecord* map, int flags);
ZYQ_API int gdaTableIndexWrite(MapRecord* map, int tableKind);
ZYQ_API int gdaDatabaseFlush(MapRecord* map);
ZYQ_API int gdaDatabaseClose(MapRecord* map);

// A node of a singly linked list whose nodes point back at the list head.
struct GdaListNode {
  GdaListNode* next;
  GdaListNode** head;
};
ZYQ_API void gdaListPush(GdaListNode** head, GdaListNode* node);
ZYQ_API void gdaListUnlink(GdaListNode* node);
