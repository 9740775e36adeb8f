// Writing raster covers: making a cover in a free slot, defining its grid
// and value form, taking its lines, storing them run-length coded when its
// accessor is closed, and deleting covers; with the integer rectangles
// that cover creation uses.
#pragma once

#include "base/gdbfrmts/mavro/gdaraster.h"

#include <cstdint>

enum { GDA_COVER_RANGE = 2, GDA_COVER_MAX_SIDE = 16000 };

struct GdaCoverDef {
  int32_t cellSize;
  int16_t valueSize;  // 1, 2 or 4 bytes
  int32_t isReal;
  int16_t flags;  // GDA_COVER_RANGE: minimum and maximum hold
  double minimum;
  double maximum;
};

struct GdaRect {
  int32_t x1, y1, x2, y2;
};

int32_t gdaRectWidth(const GdaRect* r);
int32_t gdaRectHeight(const GdaRect* r);
int gdaRectIsEmpty(const GdaRect* r);
void gdaRectSetFull(GdaRect* r);
void gdaRectUnion(GdaRect* out, const GdaRect* a, const GdaRect* b);
int gdaRectWithin(const GdaRect* a, const GdaRect* b);
int gdaRectEqual(const GdaRect* a, const GdaRect* b);

int gdaNewCover(MapRecord* map, int kind, int number, RasterAccessor** accessor);
int gdaDefineCover(RasterAccessor* accessor, const GdaCoverDef* definition, GDACoverInfo* info);
// `count` lines from line `first` (1 the southernmost), back to back in
// decoded form and host order.
int gdaWriteRasterLines(RasterAccessor* accessor, int16_t first, int16_t count, const void* buffer);
int gdaDeleteCover(MapRecord* map, int kind, int number);

void gdaCoverScaling(double minimum, double maximum, int valueSize, int32_t* offset, int32_t* multiplier,
                     int32_t* divisor);
double gdaCoverDecodeValue(const RasterRec* record, int32_t stored);
int32_t gdaCoverEncodeValue(const RasterRec* record, double value);

// Stores a new cover behind the raster file's end and frees its accessor;
// the close of the accessor calls it. A cover that cannot be stored leaves
// its slot free.
int gdaCloseNewCover(RasterAccessor* accessor);
// Codes one line of stored values (host order) into `out` behind room for
// the length word; answers the length in words. Exposed for the tests.
int32_t gdaCodeRasterLine(int valueSize, const int32_t* values, int32_t pixels, int swap, uint8_t* out);
