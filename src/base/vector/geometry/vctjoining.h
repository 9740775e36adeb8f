// Line joining (lines whose ends meet within a tolerance become one line)
// with the small end and attribute operations it rests on, and the
// closure of lines that almost close.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

ZYQ_API void VCTJoining(GDBLayer_t* input, GDBLayer_t* output, double tolerance, double unused, const int* ids,
                        int count, int sameRepCode, IMPProgressFunc progress, void* data);
// 1 when joined: p receives both lines, q is deleted with the switch set.
ZYQ_API int MGZJoin(GDBLayer_t* layer, int p, int q, int deleteSecond);
// The four end pairings: new arrays of np + nq vertices the caller frees.
ZYQ_API GDBVertex* MGZJoinFF(const GDBVertex* p, int np, const GDBVertex* q, int nq);
ZYQ_API GDBVertex* MGZJoinFL(const GDBVertex* p, int np, const GDBVertex* q, int nq);
ZYQ_API GDBVertex* MGZJoinLF(const GDBVertex* p, int np, const GDBVertex* q, int nq);
ZYQ_API GDBVertex* MGZJoinLL(const GDBVertex* p, int np, const GDBVertex* q, int nq);
ZYQ_API int MGZReverse(GDBLayer_t* layer, int id);
ZYQ_API int MGZLast(GDBLayer_t* layer, int id, GDBVertex* point);
// The candidates other than p with an end within the tolerance of the
// point, in a new array the caller frees; null and 0 for no candidates.
ZYQ_API int* MGZRestrainToExtremities(GDBLayer_t* layer, int p, const int* candidates, int count, double tolerance,
                                      const GDBVertex* point, int* kept, int sameRepCode);
ZYQ_API int MGZJoinTwoElem(GDBLayer_t* layer, int p, int q, double joinTolerance, double nearTolerance,
                           int deleteSecond, int* isNear);
ZYQ_API int HaveSameRepCode(GDBLayer_t* a, int idA, GDBLayer_t* b, int idB);
ZYQ_API int HaveSameAttribValue(GDBLayer_t* a, int idA, GDBLayer_t* b, int idB, const char* field);
ZYQ_API int HaveSameAttribUsingField(GDBLayer_t* a, int idA, int fieldA, GDBLayer_t* b, int idB, int fieldB);

// The ids to work on (all shapes when *ids is null, then built here: 1),
// copying the input into a distinct output under the same ids.
ZYQ_API int VCTCreateShapeIdList(GDBLayer_t* input, GDBLayer_t* output, int** ids, int* count);
// Closes lines whose ends lie within the tolerance: type 0 by a straight
// segment, 1 through the meeting point of the end segments.
ZYQ_API void VCTPolyClosure(GDBLayer_t* input, GDBLayer_t* output, const int* ids, int count, double tolerance,
                            double unused, int type, IMPProgressFunc progress, void* data);
