// Cheap checksums that tell whether data changed: floating-point hashes of
// shapes and vector layers (kept between 0 and 100000), and an integer
// checksum of a window of one image channel. Scripts compare stored values
// of both, so their arithmetic is fixed as it stands.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// What GDBShapeHash and GDBLayerHash take in (bits of their flags).
enum {
  GDB_HASH_VERTICES = 1,
  GDB_HASH_ATTRIBUTES = 2,
  GDB_HASH_FIELDS = 8,      // the layer's field definitions
  GDB_HASH_PROJECTION = 16  // the layer's projection
};

// Folds a value into a hash, which is kept between 0 and 100000.
ZYQ_API void IMPUpdateFloatHash(double* hash, double value);
// The sum of position times (signed) character code, the first character
// counting nothing, as the remainder of a signed division by 32767.
ZYQ_API int IMPStringHash(const char* text);
ZYQ_API double GDBShapeHash(GDBLayer_t* layer, const GDBShape* shape, int flags);
// Every readable shape of the layer, and its fields and projection.
ZYQ_API double GDBLayerHash(GDBLayer_t* layer, int flags);
// 1 (after a line in the test log under the test's name) when the shape's
// hash differs from the expected one by more than 0.01, else 0.
ZYQ_API int GDBReportWrongHash(const char* testName, GDBLayer_t* layer, const GDBShape* shape, int flags,
                               double expected);
// The checksum (0..32766) of a window of one channel, read in strips of at
// most 250,000 samples.
ZYQ_API int HashGDBImage(FILE* fp, int channel, int xOffset, int yOffset, int width, int height);
