// An open map: its four component files, the header file's segments (map
// header groups, level table, view index, colour-table slots, description)
// and its 64 levels.
#pragma once

#include "base/gdbfrmts/mavro/gdabase.h"
#include "base/gdbfrmts/mavro/gdacomp.h"
#include "base/gdbfrmts/mavro/gdaseg.h"

#include <cstdint>

struct varr_t;
struct NameTable;
// The cached record object of one table slot, made and written by the
// table layer (see GdaTableRecOps).
struct TableRec;
// The loaded header of one raster cover (see gdaraster.h).
struct RasterRec;

enum {
  GDA_LEVELS = 64,
  GDA_SLOTS = 100,        // CLUT, TLUT and view numbers
  GDA_TABLE_SLOTS = 192,  // polygon, point and vector tables, 64 each
  GDA_DESCRIPTION = 256,
  GDA_LEVEL_STATS = 43
};

// Map header groups, each copied as one unit by gdaMapGetGroup/SetGroup.
struct GdaMapExtents {  // group 1
  int16_t word187;
  int32_t vectorExtent[4];  // x min, y min, x max, y max in map units
  int32_t rasterExtent[4];
  int32_t boxC[4];
  int32_t word9;
  int16_t word38;
  int16_t word39;
};

struct GdaMapUnits {  // group 2
  char codeA[3];
  int32_t sizeA;  // x 0.001: map units per ground unit
  char codeB[3];
  int32_t sizeB;
};

struct GdaMapPairs {  // group 3
  int32_t value[3];
  char text[3][11];
  int16_t words183[4];
};

struct GdaMapProjection {  // group 4
  int32_t projection;
  int32_t datum;
  int32_t refLatitude;   // milli-arc-seconds
  int32_t refLongitude;  // milli-arc-seconds
  int32_t parameter[2];
  int32_t falseNorthing;
  int32_t falseEasting;
  int32_t zone;
};

struct GdaMapMisc {  // group 5
  int16_t headerWordA;
  int16_t headerWordB;
  int16_t word64;
  char texts[6][25];
  int16_t words151[5];
  int32_t word156;
  int16_t words158[3];
};

// The identification of the header file (group 0).
struct GdaMapIdent {
  int16_t headerWord;
  char created[13];
  char lastWritten[13];
  int16_t writeCount;
};

// An index chain of the GA segment.
struct GdaIndexChain {
  int16_t count;
  int32_t first;
  varr_t* addresses;  // null when it could not grow: walk the chain then
};

struct MapRecord {
  char* name;
  int32_t flags;  // GDA_FILE_READ, GDA_FILE_WRITE
  MavroFile* header;
  MavroFile* vector;
  MavroFile* raster;
  MavroFile* database;
  NameTable** names;  // one per object kind
  TrackdBlkHeader* blocks;

  GdaMapIdent ident;
  GdaMapExtents extents;
  GdaMapUnits units;
  GdaMapPairs pairs;
  GdaMapProjection projection;
  GdaMapMisc misc;
  int16_t levelCount;  // as the header says, at most 64
  int32_t headerWordC;
  int32_t headerWordsDE[2];
  int16_t vectorKeep;        // the vector file's kept header word
  int32_t databaseKeep;      // the database file's kept header word
  uint8_t mapData[2 * 203];  // the Map segment as read, reserved words kept

  // Segment addresses of the header file.
  int32_t mapSegment;
  int32_t levelTable;
  int32_t viewIndex;
  int32_t fontTable;
  int32_t gaSegment;
  int32_t tlutExtension;
  int32_t clutExtension;
  int32_t viewExtension;
  int32_t description;

  int32_t levelRecords[GDA_LEVELS];  // addresses of the LEVEL records
  int32_t viewSlots[GDA_SLOTS];
  int32_t clutSlots[GDA_SLOTS];
  int32_t tlutSlots[GDA_SLOTS];
  int32_t viewSlotCount;
  GdaIndexChain chains[3];  // line, text, point

  int32_t levelElements;  // address of the level element table
  int32_t levelFirst[GDA_LEVELS];
  int32_t levelLast[GDA_LEVELS];

  int32_t tableIndex[3];  // addresses of the table index segments
  int32_t tableSlots[GDA_TABLE_SLOTS];
  TableRec* tableRecs[GDA_TABLE_SLOTS];
  int32_t firstDBView;
  varr_t* dbViews;  // chain addresses, 0 for a deleted segment
  int32_t dbViewLength;
  int32_t dbViewLive;

  int32_t coverIndex[3];  // addresses of the raster cover index segments
  int32_t coverSlots[GDA_TABLE_SLOTS];
  RasterRec* rasterRecs[GDA_TABLE_SLOTS];  // loaded on first use

  int32_t descriptionWord;
  char descriptionText[GDA_DESCRIPTION + 1];

  int32_t clutCount;
  int32_t tlutCount;
  int32_t viewCount;

  int32_t headerDirty;
  int32_t gaDirty;
  int32_t viewDirty;
  int32_t levelElementsDirty;
  int32_t tableIndexDirty[3];
  int32_t coverIndexDirty[3];
};

// How the table layer writes and frees the cached table record objects.
struct GdaTableRecOps {
  int (*make)(MapRecord* map, int tableKind, int number, TableRec** table);
  int (*pending)(const TableRec* table);
  int (*write)(MapRecord* map, TableRec* table);
  void (*release)(TableRec* table);
};
void gdaSetTableRecOps(const GdaTableRecOps* ops);
const GdaTableRecOps* gdaTableRecOps();

int gdaMapCreate(const char* base);
// As gdaMapCreate in a given byte order (1: most significant byte first).
int gdaMapCreateOrdered(const char* base, int swap);
int gdaMapOpen(const char* base, int flags, MapRecord** map);
int gdaMapFlush(MapRecord* map);
int gdaMapClose(MapRecord* map);
int gdaMapDelete(const char* base);
int gdaMapRename(const char* oldBase, const char* newBase);
void gdaMapName(const MapRecord* map, char* buffer, int size);
void gdaMapGetDescription(const MapRecord* map, char* text, int size);
void gdaMapSetDescription(MapRecord* map, const char* text);
// Group 0 is the identification, 1 to 5 the map header groups.
int gdaMapGetGroup(const MapRecord* map, int group, void* record);
int gdaMapSetGroup(MapRecord* map, int group, const void* record);
int gdaMapCLUTCount(const MapRecord* map);
int gdaMapViewCount(const MapRecord* map);
int gdaMapDBViewCount(const MapRecord* map);
int gdaMapLineIndexCount(const MapRecord* map);
int gdaMapTextIndexCount(const MapRecord* map);
int gdaMapPointIndexCount(const MapRecord* map);

// How many links a chain of the file can have before it must be cycling:
// every segment takes at least six words.
int64_t gdaChainLimit(const MavroFile* file);

// The vector file's level element table: the first and last element of
// each level's chain. Read opens the vector file when it is not open.
int gdaLevelTableRead(MapRecord* map, int flags);
int gdaLevelTableWrite(MapRecord* map);

// ---- levels ----

struct LevelHandle {
  MapRecord* map;
  uint64_t check;
  int32_t level;
  char name[9];
  int32_t firstElement;
  int32_t stats[GDA_LEVEL_STATS];
};

// The six names of a level's LEVEL record.
enum GdaLevelName {
  gdaLevelOwnName = 0,
  gdaLevelPolygonTable = 1,
  gdaLevelPointTable = 2,
  gdaLevelVectorTable = 3,
  gdaLevelPolygonCover = 4,
  gdaLevelSurfaceCover = 5
};

int gdaLevelInit(MapRecord* map, int level, LevelHandle* handle);
int gdaLevelGet(MapRecord* map, int level, LevelHandle* handle);
int gdaLevelFindFree(MapRecord* map, LevelHandle* handle);
int gdaLevelSetName(MapRecord* map, int which, int level, const char* text);
// The name `which` of the level's LEVEL record, at most 8 characters.
int gdaLevelGetName(MapRecord* map, int which, int level, char* text, int size);
int gdaLevelStore(LevelHandle* handle);
int gdaLevelCountUsed(MapRecord* map);
int gdaLevelStatistics(MapRecord* map, LevelHandle* handle);
int gdaLevelNameInUse(int level, const char* text);
int gdaLevelClear(MapRecord* map, int level);
int gdaLevelHandleValid(const LevelHandle* handle);

// ---- the raster file's cover index ----

// Opens the raster file and reads its three cover directories into the
// cover slots; flush writes the changed ones back; close also frees the
// loaded cover records.
int gdaOpenRasterFile(MapRecord* map, int flags);
int gdaFlushRasterFile(MapRecord* map);
int gdaCloseRasterFile(MapRecord* map);
