// Elevation gridding by finite differences from points, contours and break
// lines: the parameter record, the entry points and the run's stages.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum { DGR_MAX_LAYERS = 64 };

// Layer kinds; the 3D kinds carry elevations, the 2D kinds only shape.
enum DGRLayerKind {
  DGR_POINTS = 0,
  DGR_CONTOURS = 1,
  DGR_3D_RIVERS = 2,
  DGR_2D_RIVERS = 3,
  DGR_3D_CLIFFS = 4,
  DGR_2D_CLIFFS = 5,
  DGR_3D_RIDGES = 6,
  DGR_2D_RIDGES = 7
};

struct DGRLayer {
  GDBLayer_t* layer;
  DGRLayerKind kind;
  int elevField;  // attribute field of the elevation; -1 the vertex Z
};

struct DGRParams {
  int method;  // 0 finite differences, the only one
  int layerCount;
  DGRLayer layers[DGR_MAX_LAYERS];
  FILE* outFile;
  int outChannel;
  int xOff, yOff, xSize, ySize;  // all four -1: the whole channel
  int iterations;                // of smoothing; 0 none
  double percentRange;           // smoothing tolerance, percent of the elevation range
  double absDiff;                // smallest smoothing tolerance
  float missingValue;            // cells no stage reaches
  int fixedContours;             // either nonzero: data cells are never smoothed
  int fixedPoints;
  double xPixelSize, yPixelSize;
  ProjInfo_t outProj;  // flags 0: read from the output file
  ProjInfo_t layerProj[DGR_MAX_LAYERS];
  double minX, maxX, minY, maxY;
};

ZYQ_API void DGRParamsInit(DGRParams* p);
// Appends a layer; the new layer count. A 65th raises error 11.
ZYQ_API int DGRAddLayer(DGRParams* p, GDBLayer_t* layer, int kind, int elevField);
// Grids the layers into the output channel window; failures unwind.
ZYQ_API void DEMGRD(DGRParams* p);
ZYQ_API void DGRFDM(DGRParams* p);

// The stages of a run, in the order DGRFDM calls them. They share one
// working grid: one run at a time.
ZYQ_API void DGRFDMInit(DGRParams* p);
ZYQ_API void DGRFDMScanInData(DGRParams* p);
ZYQ_API void DGRFDMGridInit(DGRParams* p);
// direction 2 rows, 1 columns; values 0 true, 1 interpolated.
ZYQ_API int DGRFDMInterpolate(DGRParams* p, int direction, int values, int fill);
ZYQ_API void DGRFDMIterate(DGRParams* p);
ZYQ_API void DGRFDMOutputDEM(DGRParams* p);
ZYQ_API void DGRFDMCleanup();

// The working grid's cells, addressed by their index in the strip buffer.
// A cell's state word: flags 1 to 8 in bits 0 to 7, the crossing code in
// bits 8 to 15, the signed distance in bits 16 to 31.
ZYQ_API void DGRFDMSetPixBuf(int64_t cell, double value, int distance, int code, int flag, int on);
ZYQ_API int DGRFDMPixEmpty(int64_t cell);
ZYQ_API void DGRFDMSetDir(int64_t cell, int code);
ZYQ_API int DGRFDMGetDir(int64_t cell);
ZYQ_API void DGRFDMSetDist(int64_t cell, int distance);
ZYQ_API int DGRFDMGetDist(int64_t cell);
ZYQ_API void DGRFDMSetFlag(int64_t cell, int flag, int on);
ZYQ_API int DGRFDMGetFlag(int64_t cell, int flag);
// Streams rows (direction 2) or columns (1) of the working file through
// the buffer: function 0 starts, 1 moves on past data set `index` (from 1).
ZYQ_API void DGRFDMDataSetIO(int function, int direction, int index, int64_t* start, int64_t* stride);

// The scan's cell writers (strip lines from 1).
ZYQ_API int DGRFDMConvertLine(double x1, double y1, double z1, double x2, double y2, double z2, int feature,
                              int elevations, int stripLines, int firstLine);
ZYQ_API int DGRFDMCalcOffset(int halfX, int halfY, int px, int py, int* offset, int* code);
ZYQ_API void DGRFDMSetPixel(int column, int line, double elevation, int offset, int code, int elevations, int feature);
ZYQ_API void DGRFDMDoErase(int column, int line, double elevation);

// The interpolation's cell writers: the gap between two anchors (buffer
// indices; the cliff cells between them or -1) and the merge rule.
struct DGRGap {
  int64_t start, end;
  int64_t firstCliff, lastCliff;
};
ZYQ_API void DGRFDMDoInterp(const DGRGap* gap, int64_t stride, int startCliff, int endCliff, int values);
ZYQ_API void DGRFDMSetElev(int64_t cell, double elevation, int values, int between, int distance);
