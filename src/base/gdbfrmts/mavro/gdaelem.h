// Vector elements of a map (lines, polygons, points, texts and the
// composite kinds), the level chains they hang in, and the line, text and
// point index records that elements name as their styles.
#pragma once

#include "base/gdbfrmts/mavro/gdamap.h"

#include <cstdint>

enum GdaElemType {
  gdaElem2DLine = 1003,
  gdaElemText = 1004,
  gdaElem2DPoint = 1005,
  gdaElemPolygon = 1008,
  gdaElem3DLine = 1009,
  gdaElem3DPoint = 1010,
  gdaElemRefList = 1011,
  gdaElemAnchoredLine = 1012,
  gdaElemCompound = 1013
};

enum {
  GDA_ELEM_MAX_POINTS = 101,
  GDA_ELEM_MAX_TEXT = 100,
  GDA_ELEM_MAX_REFS = 101,
  GDA_ELEM_MAX_VALUES = 250,
  GDA_ELEM_COMPOUND_TEXT = 20
};

// What a new element takes from its maker beside its geometry.
struct ElementDesc {
  MapRecord* map;
  int16_t level;
  int16_t lineIndex;
  int16_t textIndex;
  int16_t pointIndex;
  int16_t cartographic;
  int16_t analysis;
  int32_t extra;
  int32_t angle;  // hundredths of an arc-second, texts only
};

// The optional attribute blocks: a position, an offset and a rectangle.
struct GdaElemAttrs {
  int32_t hasPosition;
  int32_t positionX, positionY;
  int16_t positionValue;
  int32_t hasOffset;
  int32_t offsetX, offsetY;
  int16_t offsetValue;
  int32_t hasRectangle;
  int32_t rectangle[4];
};

struct ElementHandle {
  MapRecord* map;
  uint64_t check;
  int32_t address;  // 0 until stored
  int16_t type;     // as stored, negative when deleted
  int16_t level;
  int32_t length;  // words of the stored segment
  int32_t link;
  int16_t stamp;
  int32_t box[4];  // x min, y min, x max, y max
  int16_t cartographic;
  int16_t analysis;
  int16_t graphic;  // the style record's number in the type's index chain
  int32_t record;
  int32_t extra;
  GdaElemAttrs attrs;
  // Points of lines, polygons and anchored lines (x, y pairs) and of 3D
  // lines (x, y, z triples); references of a reference list and values of
  // a compound element; all tracked blocks of the map.
  int32_t count;
  int32_t* points;
  int32_t* refs;
  char* text;  // a text element's characters, ended
  int32_t x, y, z;
  int32_t angle;
  int32_t pointValue;
  int32_t firstRef;
  int32_t anchor;
  int16_t compoundValues[4];
  char compoundText[GDA_ELEM_COMPOUND_TEXT + 1];
  int16_t compoundReserved[2];
};

int gdaElemInit(MapRecord* map, ElementHandle* handle);
int gdaElemDescInit(MapRecord* map, int level, int lineIndex, int textIndex, int pointIndex, ElementDesc* desc);
int gdaElemRead(MapRecord* map, int32_t address, ElementHandle* handle);
int gdaElemRelease(ElementHandle* handle);
int gdaElemHandleValid(const ElementHandle* handle);
// Words of the element's segment, header and attribute blocks included.
int32_t gdaElemSize(const ElementHandle* handle);
int gdaElemWrite(ElementHandle* handle);
int gdaElemCopy(const ElementHandle* source, ElementHandle* target);
int gdaElemDelete(MapRecord* map, int32_t address);
int gdaElemSetCount(ElementHandle* handle, int32_t n);

int gdaElemMakePoint(const ElementDesc* desc, int32_t x, int32_t y, ElementHandle* handle);
int gdaElemMake3DPoint(const ElementDesc* desc, int32_t x, int32_t y, int32_t z, ElementHandle* handle);
// points: n (x, y) pairs, or for 3D lines n (x, y, z) triples.
int gdaElemMakeLine(const ElementDesc* desc, int32_t n, const int32_t* points, ElementHandle* handle);
int gdaElemMakePolygon(const ElementDesc* desc, int32_t n, const int32_t* points, int16_t value, ElementHandle* handle);
int gdaElemMake3DLine(const ElementDesc* desc, int32_t n, const int32_t* points, ElementHandle* handle);
int gdaElemMakeText(const ElementDesc* desc, int32_t x, int32_t y, const char* text, ElementHandle* handle);

int gdaElemSetPosition(ElementHandle* handle, int32_t x, int32_t y, int16_t value);
int gdaElemSetOffset(ElementHandle* handle, int32_t dx, int32_t dy, int16_t value);
int gdaElemSetRectangle(ElementHandle* handle, const int32_t rectangle[4]);
int gdaElemClearPosition(ElementHandle* handle);
int gdaElemClearOffset(ElementHandle* handle);
int gdaElemClearRectangle(ElementHandle* handle);

// Visits the headers along a level's chain; a callback answering
// gdaExitScan ends the walk with success, any other failure ends it with
// that status.
typedef int (*GdaLevelScanFn)(MapRecord* map, const SegHandle* header, void* user);
int gdaLevelScan(MapRecord* map, int level, GdaLevelScanFn callback, void* user);

// ---- index records ----

enum GdaIndexChainKind { gdaChainLine = 0, gdaChainText = 1, gdaChainPoint = 2 };

// The numbers of an index record in the order they stand in the segment;
// `pair` is the word held as two bytes (low, high).
struct IndexRecord {
  int16_t values[10];
  int32_t longs[2];
  uint8_t pair[2];
  char name[9];
  char secondName[9];
};

int gdaIndexGet(MapRecord* map, int chain, int32_t number, IndexRecord* record);
int gdaIndexPut(MapRecord* map, int chain, int32_t number, const IndexRecord* record);
int gdaLineIndexGet(MapRecord* map, int32_t number, IndexRecord* record);
int gdaTextIndexGet(MapRecord* map, int32_t number, IndexRecord* record);
int gdaPointIndexGet(MapRecord* map, int32_t number, IndexRecord* record);
int gdaLineIndexPut(MapRecord* map, int32_t number, const IndexRecord* record);
int gdaTextIndexPut(MapRecord* map, int32_t number, const IndexRecord* record);
int gdaPointIndexPut(MapRecord* map, int32_t number, const IndexRecord* record);
