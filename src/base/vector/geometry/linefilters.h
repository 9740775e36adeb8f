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
