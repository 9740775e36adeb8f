// Colour tables, lookup tables and views of a map's header file: reading
// them by number or name, making new ones, storing them in place or in a
// new segment when they outgrow the old one, and deleting them.
#pragma once

#include "base/gdbfrmts/mavro/gdamap.h"

#include <cstdint>

enum { GDA_CLUT_MAX = 256, GDA_OBJECT_NAME = 33, GDA_VIEW_WORDS = 258, GDA_VIEW_VALUES = 20, GDA_VIEW_TEXTS = 4 };

// Flag bits of a colour table or view handle.
enum { gdaObjNeedsSegment = 0, gdaObjStored = 1 };

struct ClutHandle {
  uint64_t check;
  MapRecord* map;
  uint32_t flags;
  int32_t number;
  char name[GDA_OBJECT_NAME + 1];
  int16_t model;  // 2 hue, lightness, saturation; 3 red, green, blue
  int32_t count;
  int16_t entries[GDA_CLUT_MAX][3];
};

struct ViewHandle {
  uint64_t check;
  MapRecord* map;
  uint32_t flags;
  int32_t number;
  char name[GDA_OBJECT_NAME + 1];
  int32_t rectangles[3][4];
  int16_t levelValues[GDA_LEVELS];
  int16_t values[GDA_VIEW_VALUES];
  char texts[GDA_VIEW_TEXTS][11];
  uint8_t raw[2 * GDA_VIEW_WORDS];  // the stored words, reserved ones kept
};

int gdaClutNew(MapRecord* map, int model, int32_t count, ClutHandle* handle);
int gdaClutRead(MapRecord* map, int32_t number, ClutHandle* handle);
int gdaClutReadByName(MapRecord* map, const char* name, ClutHandle* handle);
int gdaClutWrite(ClutHandle* handle);
int gdaClutCopy(const ClutHandle* source, ClutHandle* target);
int gdaClutDelete(MapRecord* map, int32_t number);
int gdaClutEntry(const ClutHandle* handle, int32_t index, int16_t* r, int16_t* g, int16_t* b);
int gdaClutSetCount(ClutHandle* handle, int32_t count);
int gdaClutHandleValid(const ClutHandle* handle);

int gdaViewNew(MapRecord* map, ViewHandle* handle);
int gdaViewRead(MapRecord* map, int32_t number, ViewHandle* handle);
int gdaViewReadByName(MapRecord* map, const char* name, ViewHandle* handle);
int gdaViewWrite(ViewHandle* handle);
int gdaViewDelete(MapRecord* map, int32_t number);

enum { GDA_TLUT_LABEL = 24 };

struct TLUTEntry {
  int16_t code;
  int32_t value;
  char label[GDA_TLUT_LABEL + 1];
};

struct TLUTRecord {
  uint64_t stamp;
  MapRecord* map;
  uint32_t flags;  // as for colour tables
  int32_t number;
  char name[9];
  int32_t count;
  TLUTEntry entries[GDA_CLUT_MAX];
};

int gdaReadTLUT(MapRecord* map, int32_t number, TLUTRecord* table);
int gdaWriteTLUT(TLUTRecord* table);
int gdaTLUTCount(const MapRecord* map);
// A new lookup table on the lowest free number, stored at its first write.
int gdaNewTLUT(MapRecord* map, int32_t count, TLUTRecord* table);
int gdaReadTLUTByName(MapRecord* map, const char* name, TLUTRecord* table);
int gdaTLUTSetCount(TLUTRecord* table, int32_t count);
// The name of a deleted table stays taken until the map is opened again.
int gdaDeleteTLUT(MapRecord* map, int32_t number);
int gdaCopyTLUT(const TLUTRecord* source, TLUTRecord* target);
int gdaTLUTEntry(const TLUTRecord* table, int32_t index, TLUTEntry* entry);
