// Datum shifts of geographic points: every shift passes through the
// reference datum "D000", by grid files, the WGS 72 formula, Molodensky's
// three parameters or a seven-parameter similarity transformation.
#pragma once

#include "platform/export/zyqapi.h"

// Both systems geographic ("LONG/LAT" with a datum, or an ellipsoid that
// implies one); angles in degrees, heights in metres. 1 when the point was
// shifted or needed no shift; 0 on failure (a system or datum that cannot be
// used, grid files that cannot be read, a point the grids do not cover),
// with the input point in the outputs.
ZYQ_API int DatumShift(const char* fromGeosys, double longitude, double latitude, double height, const char* toGeosys,
                       double* outLongitude, double* outLatitude, double* outHeight);

struct DatumRecord;

// What the shift keeps of a system string once read: the string, its
// normalised form with the datum it implies, and the slot of that datum.
struct DatumShiftSystem {
  char raw[17] = {};
  char norm[20] = {};
  int slot = -1;  // of its datum, -1 when it has none
  bool valid = false;
};

// A pair of systems between which many points are shifted in a row. The
// first call reads the strings and, when both name their datum, keeps the
// records found, so that later calls go straight to the arithmetic; tables
// read again since make it read the strings again.
struct DatumShiftPair {
  bool ready = false;
  unsigned generation = 0;
  DatumRecord *from = nullptr, *to = nullptr, *hub = nullptr;
  DatumShiftSystem fromState, toState;
};

// DatumShift for callers that keep a pair per pair of systems; always
// called with the same two strings for one pair.
int DatumShiftBetween(DatumShiftPair* pair, const char* fromGeosys, double longitude, double latitude, double height,
                      const char* toGeosys, double* outLongitude, double* outLatitude, double* outHeight);
