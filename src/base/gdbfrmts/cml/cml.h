// Compressed memory data sets: scratch data sets that live in memory only.
// Raster channels are memory buffers served by the raw engine; vector
// layers keep their shapes in column arrays, vertices as doubles or, with
// the FLOAT option, as single-precision offsets from the layer's first
// stored vertex. They are made with GDBCreate (format 67) and never
// opened by name; closing frees them and nothing reaches the disk.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBInfo_s;
struct GDBLayer_t;

// Creation option words (any case, any order): "FLOAT" keeps vertices as
// floats, "2D" keeps no z, "NOCACHE" looks ids up without a hash cache.
enum { CML_FLOAT = 1, CML_2D = 2, CML_NOCACHE = 4 };

// Reserves format 67 ("CML", "Compressed Memory"); null when it was taken.
ZYQ_API GDBInfo_s* CMLRegister();
// The Create slot. Null after an error: an option word other than the
// three is error 11 naming the word.
ZYQ_API FILE* CMLCreate(const char* name, int pixels, int lines, int channels, int dataType, const char* options);
// Makes a channel read and write the caller's buffer (which the data set
// never frees) with the given strides in bytes and byte-swap flag. A
// handle that is no such data set, or a channel outside it, is error 11.
ZYQ_API void CMLSetChanInfo(FILE* fp, int channel, int dataType, void* buffer, int64_t pixelOffset, int64_t lineOffset,
                            int byteSwapped);
// A new data set holding a copy of the layer (shapes keep their ids),
// created with the option text; its handle, which the caller closes with
// GDBClose. Null when it could not be made.
ZYQ_API FILE* GDBCreateCompMemCopy(GDBLayer_t* source, const char* options);

// How a layer's vertex arrays are used: the run of one shape and the
// vertices appended and left unused. 0 for a layer that is not ours or an
// id it does not hold.
struct CMLVertexUse {
  int64_t first;   // the shape's first vertex in the arrays
  int32_t count;   // its vertices
  int64_t used;    // end of the last run appended
  int64_t wasted;  // vertices of rewritten or deleted shapes
};
int CMLGetVertexUse(GDBLayer_t* layer, int id, CMLVertexUse* use);
