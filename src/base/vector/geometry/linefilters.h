// Vertex thinning of lines.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

// 1 when id occurs among the count ids (none for a null array).
ZYQ_API int IsInArray(int32_t id, const int32_t* ids, int count);
// Douglas-Peucker in place: keeps the ends and every vertex farther than
// the tolerance from its segment; answers the new count.
ZYQ_API int VCTDouglasVertexArray(GDBVertex* vertices, int count, double tolerance);

struct GDBLayer_t;
typedef int (*IMPProgressFunc)(double fraction, const char* message, void* data);

// The layer filters: output null or the input filters in place (only the
// selected shapes when a selection is given), another layer receives a
// copy of every shape. A stop asked by the progress function is error 3,
// with the shapes written before it kept. The tolerance is a distance in
// layer units, for VCTAngularTolerance an angle in degrees.
ZYQ_API void VCTDouglas(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                        IMPProgressFunc progress, void* data);
ZYQ_API void VCTButtenfield(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                            IMPProgressFunc progress, void* data);
ZYQ_API void VCTDistanceTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids,
                                  int count, IMPProgressFunc progress, void* data);
ZYQ_API void VCTSegmentTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                                 IMPProgressFunc progress, void* data);
ZYQ_API void VCTAngularTolerance(GDBLayer_t* input, GDBLayer_t* output, double tolerance, const int32_t* ids, int count,
                                 IMPProgressFunc progress, void* data);
