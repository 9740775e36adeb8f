// The driver record of one format and the table of all of them.
//
// Every raster, vector or table format is served by one driver, described
// to the data access layer by a GDBInfo_s record in a process-wide table of
// GDB_MAX_FORMATS entries indexed by the format number. An open data set is
// a handle of the open-file table whose format number (fp2type) selects the
// record; public operations call one slot of it. Every slot may be null:
// the driver does not offer that operation.
//
// Drivers reserve their number with GDBRegister and fill the returned record
// in place: slots, ShortName, Extension, Description and the capability
// words that differ from the defaults. The table owns the records until the
// process ends.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

typedef char** StringList;

struct ARTStyleList_t;
struct GDBField;
struct GDBLayer_t;
struct GDBOverview;
struct GDBSatEphemeris;
struct GDBShape;
struct GDBTextHandle;
struct GDBVecInfo;
struct GDBVertex;
struct ProjInfo_t;

enum { GDB_MAX_FORMATS = 200 };

// Kinds of a probe record.
enum {
  GDB_PROBE_FILE = 1,       // a readable file: the header bytes are valid
  GDB_PROBE_DIRECTORY = 2,  // a directory
  GDB_PROBE_MISSING = 4,    // nothing exists at the path
  GDB_PROBE_UNREADABLE = 5  // the path exists but could not be opened
};
enum { GDB_PROBE_HEADER_SIZE = 2048 };

// The probe record handed to every driver's Test slot. A probe only reads
// it.
struct ZYQ_API GDBTestInfo {
  int32_t kind;          // GDB_PROBE_...
  const char* path;      // the path as given (borrowed)
  char* header;          // the first bytes of the file in a zero-filled buffer
                         // of GDB_PROBE_HEADER_SIZE + 1 bytes; null unless kind 1
  int32_t headerLength;  // bytes actually read, at most GDB_PROBE_HEADER_SIZE
  FILE* fp;              // the open file, or null
  int32_t openedHere;    // 1 when the record opened fp itself (and closes it)
};

// A point of a break-point lookup table.
struct GDBLutBreakPoint {
  double input;
  double output;
};
// An entry of a break-point pseudo-colour table.
struct GDBPctBreakPoint {
  double value;
  uint8_t red, green, blue;
};

// Progress functions get the fraction done, a text and the caller's data,
// and answer 0 to ask for cancelling.
typedef int (*GDBProgressFunc)(double fraction, const char* text, void* data);
// A slot whose arguments belong to the driver that fills it.
typedef void (*GDBGenericSlot)(void);

// The capability words: 32-bit words a driver declares once. They are
// numbered from 0 in this order; GDBRegister sets the defaults given.
struct ZYQ_API GDBCaps_t {
  int32_t HasGeometry;             // 1: vector layers carry shapes with vertices
  int32_t CapWord1;                // 0: no meaning the layer relies on
  int32_t HasAttributes;           // 1: vector layers carry attribute records
  int32_t CapWord3;                // 0
  int32_t CapWord4;                // 0
  int32_t CapWord5;                // 0
  int32_t CapWord6;                // 1
  int32_t CanModifyShapes;         // 0: with CanModifyAttributes, files may be modified in place
  int32_t UpdateModeDefault;       // 0: the update mode of a driver without SetUpdateMode
  int32_t CanModifyAttributes;     // 0
  int32_t NoImageCreate;           // 0: 1 = created files take no image channels
  int32_t MaxLayers;               // 0: vector layers per file, 0 = no limit
  int32_t MaxChannels;             // -1: channels of a created file, 0 = no limit, -1 = not declared
  int32_t CanModifyOverlayOutput;  // 0
  int32_t CapWord14;               // 0
  int32_t CapWord15;               // 0
  int32_t CapWord16;               // 1
  int32_t CapWord17;               // 0
  int32_t CapWord18;               // 0
  int32_t CapWord19;               // 0
  int32_t CapWord20;               // 0
  int32_t CapWord21;               // 0
  int32_t ShapesHandedOver;        // 0: 1 = GetShape/GetVertices results pass to the caller
  int32_t CapWord23;               // 1
  int32_t CapWord24;               // 0
  int32_t CapWord25;               // 0
  int32_t CapWord26;               // 0
  int32_t CapWord27;               // 0
  int32_t CapWord28;               // 0
  int32_t NoCreateList;            // 0: 1 = not offered as an output format
  int32_t NoFileMask;              // 0: 1 = left out of file-selector masks
  int32_t TypedQueryPushDown;      // 0: 1 = typed queries go to TypedQuery
  int32_t QueryPushDown;           // 0: 1 = attribute queries go to AttributeQuery
  int32_t NameIsNotPath;           // 0: 1 = data-set names are connection strings
  int32_t NoImageChannels;         // 0
  int32_t CreatesTopoLines;        // 0: structure kind 1 of GDBListFileMask
  int32_t CreatesKind3;            // 0: structure kind 3
  int32_t CreatesTopoPolygons;     // 0: structure kind 2
  int32_t CreatesLines;            // 0: structure kind 6
  int32_t CreatesPoints;           // 0: structure kind 5
  int32_t CreatesWholePolygons;    // 0: structure kind 4
  int32_t MetadataWhenReadOnly;    // 1: metadata of read-only files may be written
  int32_t CreateInSteps;           // 0
};
static_assert(sizeof(GDBCaps_t) == 43 * sizeof(int32_t), "capability words are 43 plain words");

// The driver record. Unless said otherwise the first argument is the handle
// of an open data set, modes are 0 read / 1 write, and byte offsets, byte
// counts and strides are 64-bit.
struct ZYQ_API GDBInfo_s {
  int (*SizeInfo)(FILE* fp, int* pixels, int* lines, int* channels);
  int (*XSize)(FILE* fp);
  int (*YSize)(FILE* fp);
  int (*ChanNum)(FILE* fp);
  int (*ChanType)(FILE* fp, int channel);
  // Window transfers: the window is resampled to the buffer size; the
  // buffer holds the listed channels interleaved by pixel.
  int (*ByteChanIO)(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                    int bufferXSize, int bufferYSize, int channelCount, const int* channels);
  int (*IntChanIO)(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferXSize,
                   int bufferYSize, int channelCount, const int* channels);
  int (*RealChanIO)(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                    int bufferYSize, int channelCount, const int* channels);
  FILE* (*Create)(const char* name, int pixels, int lines, int channels, int dataType, const char* options);
  // Answers the projection kind.
  int (*GeorefIO)(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                  double* pixelHeight);
  // The natural access order: 0 by pixel, 1 by line, 2 by band, 3 by file.
  int (*Hint)(FILE* fp);
  int (*ChanDescIO)(FILE* fp, int mode, int channel, char* text);
  int (*Close)(FILE* fp);
  FILE* (*Open)(const char* path, const char* mode);
  FILE* (*Reopen)(FILE* fp);
  int32_t ReopenWord;  // declared by some raster drivers; nothing reads it
  int (*FileDesc)(FILE* fp);
  int (*SegDescIO)(FILE* fp, int mode, int layerType, int segment, char* text);
  int (*VectorInfo)(FILE* fp, int mode, int segment, GDBVecInfo* info);
  int (*VectorIO)(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* ids, int* groups,
                  int* attributes, double** vertexPointers, double* vertexBuffer, int capacity);
  // The next segment of the type after previous (0 starts), -1 when none.
  int (*SegNext)(FILE* fp, int layerType, int previous);
  int (*GetChanInfo)(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                     int64_t* lineStride, int* byteSwapped);
  int (*PctIO)(FILE* fp, int mode, int segment, uint8_t* table768);
  int (*BreakPointPctIO)(FILE* fp, int mode, int segment, int* kind, int* count, GDBPctBreakPoint** entries);
  int (*LutIO)(FILE* fp, int mode, int segment, uint8_t* table256);
  int (*BreakPointLutIO)(FILE* fp, int mode, int segment, int* kind, int* count, GDBLutBreakPoint** points);
  int (*BitmapIO)(FILE* fp, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer,
                  int bufferWidth, int bufferHeight);
  int (*Test)(const GDBTestInfo* probe);
  int (*TextAccess)(FILE* fp, GDBTextHandle* handle, const char* mode, int segment);
  int (*TextRead)(GDBTextHandle* handle, char* buffer, int size);
  int (*TextWrite)(GDBTextHandle* handle, const char* line);
  int (*Sync)(FILE* fp);
  int (*FlushVectorLayer)(GDBLayer_t* layer);
  // Writes a committed layer's own state (GDBSyncLayer, after the shapes).
  int (*SyncVectorLayer)(GDBLayer_t* layer);
  int (*ProjectionIO)(FILE* fp, int mode, ProjInfo_t* projection);
  char ShortName[5];        // up to 4 characters
  char Extension[7];        // without the dot; "" = ShortName serves; " " = none
  const char* Description;  // lives as long as the process
  int (*MemChanInfo)(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride,
                     int* byteSwapped);
  int (*GcpIO)(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
               char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
               double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
  GDBLayer_t* (*GetLayer)(FILE* fp, int segment);
  GDBLayer_t* (*CreateLayer)(FILE* fp, const char* name, const char* description, const char* options);
  int (*DeleteLayer)(FILE* fp, int segment);
  int (*GetProjectionInfo)(GDBLayer_t* layer, ProjInfo_t* projection);
  int (*SetProjectionInfo)(GDBLayer_t* layer, const ProjInfo_t* projection);
  int (*GetNextShapeId)(GDBLayer_t* layer, int previous);
  int (*DeleteShape)(GDBLayer_t* layer, int id);
  int (*CreateShape)(GDBLayer_t* layer, int requested);
  GDBVertex* (*GetVertices)(GDBLayer_t* layer, int id, int* count);
  int (*SetVertices)(GDBLayer_t* layer, int id, int count, const GDBVertex* vertices);
  GDBField* (*GetRecord)(GDBLayer_t* layer, int id);
  int (*SetRecord)(GDBLayer_t* layer, int id, const GDBField* record);
  GDBShape* (*GetShape)(GDBLayer_t* layer, int id);
  int (*SetShape)(GDBLayer_t* layer, int id, const GDBShape* shape);
  int (*AddField)(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
  int (*DeleteField)(GDBLayer_t* layer, const char* name);
  ARTStyleList_t* (*GetRst)(GDBLayer_t* layer);
  int (*SetRst)(GDBLayer_t* layer, ARTStyleList_t* styles);
  int (*ClearLayer)(GDBLayer_t* layer);
  int (*SetUpdateMode)(GDBLayer_t* layer, int mode);
  GDBCaps_t Caps;
  // Reading answers a new list; writing answers null.
  StringList (*MetaDataIO)(FILE* fp, int mode, int layerType, int index, StringList entries);
  int (*CopyTopoLayers)(FILE* out, GDBLayer_t* arcs, GDBLayer_t** newArcs, const char* arcName, GDBLayer_t* areas,
                        GDBLayer_t** newAreas, const char* areaName, GDBLayer_t* nodes, GDBLayer_t** newNodes,
                        const char* nodeName, GDBProgressFunc progress);
  int (*WriteHistory)(FILE* fp, int layerType, int index, const char* text);
  const char* (*ReadHistory)(FILE* fp, int layerType, int index, int record);
  int (*Compress)(FILE* fp);
  int (*ChanAdd)(FILE* fp, int dataType, int count, GDBProgressFunc progress);
  int (*ChanDelete)(FILE* fp, int count, const int* channels, GDBProgressFunc progress);
  int (*BuildOverviews)(FILE* fp, int count, const int* channels, int level, int secondLevel, const char* resampling,
                        GDBProgressFunc progress, void* progressData);
  int (*GetTileInfo)(FILE* fp, int channel, int* tileWidth, int* tileHeight);
  GDBOverview* (*GetOverviews)(FILE* fp, int* count);
  int (*Delete)(const char* path);
  int (*SatEphemerisIO)(FILE* fp, int mode, int segment, GDBSatEphemeris* record);
  int (*BinaryIO)(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer);
  int64_t (*GetBinaryLength)(FILE* fp, int segment);
  int (*SegCreate)(FILE* fp, const char* name, const char* description, int layerType);
  // Mode 0 allocates *values (the caller frees it), -1 gives the dimensions only.
  int (*ArrayIO)(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values);
  // Query push-down: a new id array and its count. The further arguments
  // of the query kind come as a va_list.
  int* (*TypedQuery)(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, int kind,
                     va_list arguments);
  GDBGenericSlot QuerySlotB;
  int* (*AttributeQuery)(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, const char* query);
  StringList (*ListNames)(const char* path, int kind);
  StringList (*ListFieldNames)(const char* path);
  int (*AutoSetChanPID)(FILE* fp, int channel, uint32_t* pid);
  int (*GetChanPID)(FILE* fp, int channel, uint32_t* pid);
  int (*FindChanFromPID)(FILE* fp, uint32_t pid);
  StringList (*GetValidFieldValues)(GDBLayer_t* layer, int field);
  StringList (*GetOptionKeywords)(void);
  StringList (*GetOptionKeywordValues)(const char* keyword);
  const char* (*GetOptionKeywordDefault)(const char* keyword);
  // A new text: the canonical name of the data set the path designates.
  char* (*DataSetName)(const char* path);
  // Told of the format a field was just added with (its definition holds
  // it), for a driver whose file takes its width from it; may be null.
  int (*SetAddedFieldFormat)(GDBLayer_t* layer, int index);
};

// Reserves the record of a format number (0..GDB_MAX_FORMATS-1): a new
// record with the defaults, or null when the number is taken (the first
// registration wins; the caller must leave that record alone) or outside
// the table.
ZYQ_API GDBInfo_s* GDBRegister(int format);
// The record of a format number, null when none is registered or the
// table is empty. A number outside the table is error 11.
ZYQ_API GDBInfo_s* GDBGetFormatInfo(int format);

// The dispatch step of the public operations: validates the handle
// (parameter error badHandleError naming "fp") and answers its driver
// record, or null when the handle's format has none.
GDBInfo_s* GDBHandleInfo(FILE* fp, int badHandleError);
// The same, and a format without a record is parameter error 11 naming
// "fp": never null.
GDBInfo_s* GDBRequireHandleInfo(FILE* fp, int badHandleError);
