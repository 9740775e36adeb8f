// Raster covers of a map: the loaded header of each cover, the cover
// descriptor the driver shows as a channel, and the accessor that decodes
// a cover's run-length coded lines.
#pragma once

#include "base/gdbfrmts/mavro/gdamap.h"
#include "base/gdbfrmts/mavro/gdaseg.h"

#include <cstdint>
#include <cstdio>

struct RasterAccessor;

struct RasterRec {
  int32_t kind;  // 1 polygon, 2 reference, 3 surface
  int32_t number;
  int32_t segmentType;
  int32_t address;
  int32_t isNew;
  int16_t sizeWord;
  int16_t valueSize;  // 1, 2 or 4 bytes
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t lines;
  int32_t pixels;
  int32_t minimum;
  int32_t maximum;
  int32_t offset;
  int32_t multiplier;
  int32_t divisor;
  int32_t isReal;
  int32_t codedLength;    // bytes of one line's stored values
  int32_t decodedLength;  // bytes of one decoded line
  int32_t noDataWord;
  double noDataReal;
  int32_t accessors;  // open accessors on the cover
  // A new cover's running range of written reals.
  double realMinimum;
  double realMaximum;
};

// A buffer for one coded line.
struct RasterLine {
  uint8_t* bytes;
  int32_t size;
};

struct RasterAccessor {
  MapRecord* map;
  RasterRec* record;
  DiskArray* lineIndex;
  MavroFile* file;
  RasterLine line;
  RasterLine values;  // a real cover's stored values before scaling
  // A new cover being written: its lines uncoded in a scratch file until
  // the accessor is closed.
  FILE* scratch;
  int64_t scratchEnd;  // bytes written to the scratch file
  int32_t wordCount;   // the cover's storage in words so far
  int32_t headerAddress;
  RasterLine encode;   // one coded line behind its length word
  RasterLine decoded;  // one line as the scratch file holds it
  int32_t scalingChosen;
};

// What the driver keeps of a cover shown as a channel.
struct GDACoverInfo {
  int32_t kind;
  int32_t number;
  char name[34];
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t pixels;
  int32_t lines;
  int32_t decodedLength;
  int32_t isReal;
  int32_t valueSize;
  int32_t minimum;
  int32_t maximum;
  int32_t noDataWord;
  int32_t multiplier;
  int32_t divisor;
  int32_t offset;
  int32_t extent[4];  // filled only for a cover being defined
};

// Makes the line buffer hold at least `bytes`, or frees it.
int gdaRasterLineReserve(RasterLine* line, int32_t bytes);
void gdaRasterLineFree(RasterLine* line);

// The slot of cover `number` of a kind, -1 outside the ranges.
int gdaCoverSlot(int kind, int number);
int gdaLoadRasterRec(MapRecord* map, int slot, RasterRec** record);
void gdaFreeRasterRecs(MapRecord* map);
// The cover's grid and value form into the descriptor.
void gdaCoverInfoOf(const RasterRec* record, GDACoverInfo* info);
int gdaCoverInfo(MapRecord* map, int kind, int number, GDACoverInfo* info);
int gdaSetCoverName(MapRecord* map, const GDACoverInfo* info);
int gdaOpenRasterAccessor(MapRecord* map, int kind, int number, RasterAccessor** accessor);
// Decodes `count` lines from line `first` (1 the southernmost) into a
// buffer of `bufferBytes`, one decoded line length after another.
int gdaReadRasterLines(RasterAccessor* accessor, int32_t first, int32_t count, void* buffer, int64_t bufferBytes);
// Closing the accessor of a new cover first stores the cover.
int gdaCloseRasterAccessor(RasterAccessor** accessor);
// Decodes one coded line of a cover into `out`; exposed for the tests of
// hostile lines.
int gdaDecodeRasterLine(const RasterRec* record, const uint8_t* coded, int32_t words, int swap, void* out,
                        int64_t outBytes);
