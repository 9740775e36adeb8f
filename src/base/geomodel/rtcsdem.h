// Elevations for the radar orbital model from a DEM file: profiles along
// the ground of an image line through a two-row reader or a ring cache of
// DEM rows, and the preparation of a simulation window over the DEM.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct RTCSLineTable;

// The DEM a profile reads: file and channel, size, georeferencing (origin
// and pixel size per axis), channel type (1 8-bit, 2 signed and 3 unsigned
// 16-bit, otherwise 32-bit real) and no-data value.
struct ZYQ_API RTCSDem {
  FILE* fp;
  int channel;
  int pixels, lines;
  char geosys[17];
  double xOrigin, xSize, yOrigin, ySize;
  int type;
  double noData;
};

// The two-row reader's buffers: the current and the previous DEM row, each
// with a border copy at both ends (pixels + 2 values).
struct ZYQ_API RTCSDemRows {
  float* current;
  float* previous;
  int row;  // the row in current, -1 none
};

// The ring of cached DEM rows over a column window (from firstColumn, 1 the
// first): one slot per cache line of windowWidth + 2 values, the slot of
// each DEM row (-1 not cached), the row of each slot (0 empty, else row +
// 1) and the next slot to reuse (from 1).
struct ZYQ_API RTCSDemCache {
  int firstColumn, windowWidth, cacheLines, nextSlot;
  float* slots;
  int* rowToSlot;
  int* slotToRow;
};

// Fills the description of a DEM file's channel.
ZYQ_API void RTCSDemOpen(FILE* fp, int channel, double noData, RTCSDem* dem);
// New buffers for the two-row reader, and their release.
ZYQ_API void RTCSDemRowsInit(const RTCSDem* dem, RTCSDemRows* rows);
ZYQ_API void RTCSDemRowsFree(RTCSDemRows* rows);
ZYQ_API void RTCSDemCacheFree(RTCSDemCache* cache);

// The elevation at ground (x, y) in the DEM's system, noData off the DEM;
// the two-row reader widens [*minColumn, *maxColumn] by the column read.
ZYQ_API double RTCSCalElev(const RTCSDem* dem, RTCSDemRows* rows, double x, double y, int* minColumn, int* maxColumn);
ZYQ_API double RTCSCCalElev(const RTCSDem* dem, RTCSDemCache* cache, double x, double y);
// samples elevations at equal steps from (x0, y0) to (x1, y1), given in
// outUnit and read in demUnit (both "LON" or "UTM" systems, else error
// 32); *valid counts those that are not noData.
ZYQ_API void RTCSDemLine(const RTCSDem* dem, RTCSDemRows* rows, double x0, double y0, double x1, double y1,
                         const char* demUnit, const char* outUnit, int samples, int* valid, double* profile,
                         int* minColumn, int* maxColumn);
ZYQ_API void RTCSCDemLine(const RTCSDem* dem, RTCSDemCache* cache, double x0, double y0, double x1, double y1,
                          const char* demUnit, const char* outUnit, int samples, int* valid, double* profile);
// Prepares a simulation of the raw file's lines over the DEM: the DEM's
// description and elevation range, the column window its profiles touch
// and a cache of at least two rows for it, and the profile length. An
// invalid orbit description returns with *error 1; a DEM without a valid
// value under the scene (error 11) or too small a cache (error 67) unwind.
ZYQ_API void RTCSIniSim(FILE* rawFile, FILE* demFile, int orbitSegment, int demChannel, double noData,
                        RTCSLineTable* lineTable, RTCSDem* dem, RTCSDemCache* cache, int* profileLength,
                        double* minElevation, double* maxElevation, int* error);

// Called with the fraction done; 0 asks to stop.
typedef int (*RTCSProgress)(double fraction, void* data);

// Simulates the radar intensity of the raw file's window {x offset, y
// offset, width, height} from the DEM through the cache into chip (width x
// height floats). Answers the progress function's last result, 0 without
// one.
ZYQ_API int RTCSSimChip(FILE* rawFile, const RTCSDem* dem, RTCSDemCache* cache, const RTCSLineTable* lineTable,
                        int pixels, int lines, int* window, float* chip, double minElevation, double maxElevation,
                        RTCSProgress progress, void* data);
// The ground point (degrees) and DEM elevation of n image points on the
// terrain; -9999.0 where the profile never reaches the point's range.
ZYQ_API void RTCSSimToGeo(const RTCSDem* dem, RTCSDemRows* rows, const RTCSLineTable* lineTable, int pixels, int lines,
                          int n, const double* columns, const double* imageLines, double* latitudes, double* longitudes,
                          double* elevations, double minElevation, double maxElevation);
