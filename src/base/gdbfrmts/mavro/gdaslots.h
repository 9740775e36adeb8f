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

int gdaSlotCheck(MapRecord* map, int kind, int32_t number);
int32_t gdaSlotGet(MapRecord* map, int kind, int32_t number);
void gdaSlotSet(MapRecord* map, int kind, int32_t number, int32_t address);
int gdaSlotAllocate(MapRecord* map, int kind, int32_t* number);
int gdaCoverKindOf(int coverKind);
int gdaTableKindOf(int tableKind);
int32_t gdaTableSlot(MapRecord* map, int tableKind, int32_t number);
int gdaLinearSlot(int kind, int32_t number);
int gdaTableRecOf(MapRecord* map, int tableKind, int32_t number, int slot, TableRec** table);
int gdaMapCheckWritable(const MapRecord* map);

int gdaNameTablesInit(MapRecord* map);
int32_t gdaNameFind(MapRecord* map, int kind, const char* name);
const char* gdaNameOf(MapRecord* map, int kind, int32_t number);
int gdaNameSet(MapRecord* map, int kind, int32_t number, const char* name);
int gdaNameRemove(MapRecord* map, int kind, int32_t number);
void gdaNameTablesFree(MapRecord* map);
// Reads the names of the map's colour tables, lookup tables and views into
// their tables; a name another object of the kind took first is skipped.
int gdaNameTablesLoad(MapRecord* map);

ObjectIter gdaIterCLUT(MapRecord* map);
ObjectIter gdaIterTLUT(MapRecord* map);
ObjectIter gdaIterView(MapRecord* map);
ObjectIter gdaIterLevel(MapRecord* map);
ObjectIter gdaIterCover(MapRecord* map, int coverKind);
ObjectIter gdaIterTable(MapRecord* map, int tableKind);
ObjectIter gdaIterDBView(MapRecord* map);
ObjectIter gdaIterElement(MapRecord* map);
void gdaIterNext(ObjectIter* iter);
int gdaIterDone(const ObjectIter* iter);
int32_t gdaIterCurrent(const ObjectIter* iter);

int gdaDBViewLoad(MapRecord* map);
int32_t gdaDBViewAddress(MapRecord* map, int32_t number);
int gdaDBViewGet(MapRecord* map, int32_t number, GdaDBView* record);

int gdaDatabaseOpen(MapRecord* map, int flags);
int gdaTableIndexWrite(MapRecord* map, int tableKind);
int gdaDatabaseFlush(MapRecord* map);
int gdaDatabaseClose(MapRecord* map);

// A node of a singly linked list whose nodes point back at the list head.
struct GdaListNode {
  GdaListNode* next;
  GdaListNode** head;
};
void gdaListPush(GdaListNode** head, GdaListNode* node);
void gdaListUnlink(GdaListNode* node);
