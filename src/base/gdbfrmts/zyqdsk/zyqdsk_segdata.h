// Contents of typed ZYQDSK segments that the native layer serves itself:
// lookup and pseudo-colour tables (classic and break-point), bitmaps,
// arrays of reals, multidimensional arrays kept in binary segments, and
// ground control points in their three forms.
//
// Unless said otherwise these operations arm no error trap of their own:
// their errors end the caller's trap. A func or mode of 0 reads, 1 writes;
// writing needs a file opened for update.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBLutBreakPoint;
struct GDBPctBreakPoint;
struct ProjInfo_t;

// ---- lookup and pseudo-colour tables ----

// A classic lookup table (segment type 170): 256 output values.
ZYQ_API int IDBLutIO(FILE* fp, int func, int segment, uint8_t* table);
// A classic pseudo-colour table (type 171): 768 bytes, the 256 reds, then
// the greens, then the blues.
ZYQ_API int IDBPctIO(FILE* fp, int func, int segment, uint8_t* table);
// Break-point tables (types 172 and 173). Reading allocates the array with
// malloc (the caller frees it); a segment without data reads count 0 and
// a null array.
ZYQ_API int IDBBreakPointLutIO(FILE* fp, int func, int segment, int* kind, int* count, GDBLutBreakPoint** points);
ZYQ_API int IDBBreakPointPctIO(FILE* fp, int func, int segment, int* kind, int* count, GDBPctBreakPoint** entries);

// ---- bitmaps, arrays and multidimensional arrays ----

// A window of a bitmap segment (type 101), resampled between window and
// buffer. The buffer holds one bit per pixel as the raw engine moves them:
// most significant bit first, each line's bits right after the last's.
ZYQ_API int IDBBitmapIO(FILE* fp, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer,
                        int bufferWidth, int bufferHeight);
// The number of set bits of a bitmap segment, cached in its header.
ZYQ_API int IDBBitCount(FILE* fp, int segment, int64_t* count);
// An array segment (type 181) of up to 8 dimensions of 64-bit reals. Mode
// 0 reads (the values array is allocated with malloc for the caller), 1
// writes, -1 gives the dimensions only.
ZYQ_API int IDBArrayIO(FILE* fp, int mode, int segment, int* dimensionCount, int* dimensions, double** values);

// A hyper-rectangle of a dense array of any element size kept in a binary
// segment (type 180) from its first data byte, last dimension fastest.
struct IDBMultiArrayRequest {
  FILE* fp;
  int mode;
  int segment;
  int dimensionCount;
  const int64_t* dimensions;
  int elementSize;
  const int64_t* start;  // window start per dimension
  const int64_t* count;  // window size per dimension
  // Null, or the next element to visit: the transfer starts there, moves
  // at most `remaining` elements, and leaves both pointing past what it
  // moved, so that a later call continues where this one stopped.
  int64_t* resume;
  int64_t remaining;
  void* buffer;
  int64_t bufferSize;  // in bytes: only whole elements are moved
  int64_t* moved;      // out, or null: the bytes moved
};
ZYQ_API int IDBMultiArrayIO(IDBMultiArrayRequest* request);

// ---- ground control points ----

// Points of a GCP2 segment in memory; every array is owned by the record.
struct ZYQ_API GCPInfo {
  int32_t count;
  char* ids;     // IDB_GCP_ID_SLOT bytes per point: a text of at most 52 and its NUL
  char* geosys;  // 17 bytes: the ground side's georeferencing system
  char* kinds;   // per point 'G' control point or 'C' check point
  double* pixel;
  double* line;
  double* groundX;
  double* groundY;
  double* elevation;  // ground elevation
  ProjInfo_t* projection;
};
enum { IDB_GCP_ID_SIZE = 52, IDB_GCP_ID_SLOT = IDB_GCP_ID_SIZE + 1, IDB_GCP_MAX = 256 };

// Type 213 (at most 128 points) and 214 (at most 256) segments through
// parallel arrays of at least 256 elements. Selection: -1 ids >= 0 with a
// warning when a negative id was seen, 0 all points, 1 ids >= 0, 2 ids
// below 0. Geosys strings and elevation units take 17 bytes. Arms its
// own trap: 0, or the trapped error number.
ZYQ_API int IDBGcpIO(FILE* fp, int func, int selection, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
// The GcpIO slot: IDBGcpIO with selection 0.
ZYQ_API int IDBGDBGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                        char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                        double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
// The control points (ids >= 0) of a type 213/214 segment as a new record.
ZYQ_API GCPInfo* IDBGcpToGCPInfo(FILE* fp, int segment);
// GCP2 segments. Selection: 0 all, 1 all but check points, 2 all but
// control points. Reading fills info (its arrays newly allocated) or, when
// null, a new record; writing creates a new GCP2 segment. Answers the
// record.
ZYQ_API GCPInfo* IDBGcpIO2(FILE* fp, int func, int selection, int* segment, GCPInfo* info);
// Frees the record, its arrays and its projection.
ZYQ_API void IDBGcp2Free(GCPInfo* info);
