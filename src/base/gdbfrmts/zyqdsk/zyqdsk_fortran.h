// Entry points for processing programs in other languages: every argument
// by address, texts as fixed-length blank-padded fields (results are
// copied back blank-padded, without a terminating zero), files named by
// the unit numbers of the disk file layer (FHandle2fp).
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

extern "C" {
// The channel's data type, also stored in *type.
ZYQ_API int idbcty_(int* unit, int* channel, int* type);
// Adds a history line (56 characters) to an image channel.
ZYQ_API void idbchw_(int* unit, int* channel, const char* text);
// Channel windows as bytes, 32-bit integers and 32-bit reals.
ZYQ_API void idbiwb_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, uint8_t* buffer,
                     int* bufferXSize, int* bufferYSize, int* count, int* channels);
ZYQ_API void idbiwi_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, int32_t* buffer,
                     int* bufferXSize, int* bufferYSize, int* count, int* channels);
ZYQ_API void idbiwr_(int* unit, int* func, int* xOffset, int* yOffset, int* xSize, int* ySize, float* buffer,
                     int* bufferXSize, int* bufferYSize, int* count, int* channels);
// Creates a file of the format with that short code (3 characters; only
// the native format can be made here), named by 64 characters, with the
// four channel counts 8U, 16S, 16U, 32R and 128 characters of options,
// without a georeferencing segment, and leaves it closed.
ZYQ_API void gdbcre_(const char* code, const char* name, int* width, int* height, int* counts, const char* options);

// Vector segments: a segment without a layer is error 23.
// The next shape id after *shapeId (-1 at the end), stored and answered.
ZYQ_API int idbgns_(int* unit, int* segment, int* shapeId);
// The first min(*maximum, vertices) vertices of the shape.
ZYQ_API void idbgvv_(int* unit, int* segment, int* shapeId, int* count, int* maximum, double* x, double* y, double* z);
// The next ring of the shape: *ring + 1 (0 from any value below -1). When
// it exists the number is stored and the ring's address answered;
// otherwise *ring becomes -1 and so does the answer.
ZYQ_API int64_t idbgnr_(int* unit, int* segment, int* shapeId, int* ring);
// The vertices of ring max(*ring, 0) as idbgvv_ gives a shape's; nothing
// changes when the ring does not exist.
ZYQ_API void idbgrv_(int* unit, int* segment, int* shapeId, int* ring, int* count, int* maximum, double* x, double* y,
                     double* z);
// The field's value as a double.
ZYQ_API void idbgva_(int* unit, int* segment, int* shapeId, int* field, double* value);
// The first 16 characters of the layer's projection and its extents.
ZYQ_API void idbgvr_(int* unit, int* segment, char* units, double* xMinimum, double* yMinimum, double* xMaximum,
                     double* yMaximum);

// Segments of native files.
ZYQ_API void idbsrwb_(int* unit, int* segment, int* first, int* count, void* buffer, int* func);
ZYQ_API void idbsrw_(int* unit, int* segment, int* first, int* count, void* buffer, int* func);
// Name 8 and description 64 characters; size in blocks.
ZYQ_API void idbscr_(int* unit, const char* name, const char* description, int* type, int* size, int* segment);
// State (1 character), type, name (8 characters), start block and size.
ZYQ_API void idbsin_(int* unit, int* segment, char* state, int* type, char* name, int* start, int* size);
// Refuses the call (naming the caller's 8 characters) when a listed
// channel is write-locked.
ZYQ_API void idbclk_(int* unit, const char* name, int* count, int* channels);
}
