// Line network formation: the splitting of a line at partition points
// that lie on its segments, the joining of lines that share an attribute
// value, and the nodes at the ends of a network's arcs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// What the network operations work on; each "given" flag says whether
// the layer beside it was supplied.
struct ZYQ_API FormNetParams_t {
  int32_t bLineLayer;
  GDBLayer_t* psLineLayer;
  int32_t bAttribLayer2;
  GDBLayer_t* psAttribLayer2;
  int32_t bAttribLayer1;
  GDBLayer_t* psAttribLayer1;
  int32_t bInputD;
  GDBLayer_t* psInputD;
  int32_t bOutput;
  GDBLayer_t* psArcLayer;
  GDBLayer_t* psNodeLayer;
  FILE* fpScratch;
  GDBLayer_t* psScratchLayer;
  int32_t bJoinLines;
  char szSimilarAttribute[100];
  int32_t bReportErrorTags;
  IMPProgressFunc pfnProgress;
  void* pProgressData;
};

// The lines of the line layer that have equal values of the similar
// attribute and meet end to end where no third line of that value ends
// become one line, with the record of the first of them, in the scratch
// layer; the others are copied there as they are. An unknown field is a
// runtime error naming it; a stop asked by the progress function is
// error 3.
ZYQ_API void FNETJoinSimilarLines(FormNetParams_t* params, IMPProgressFunc progress, void* data);
// One node in the node layer at each distinct end point of the arc layer's
// lines, linked to the arcs as their start and end nodes; 1, or 0 when the
// build failed.
ZYQ_API int FNETCreateNodesForLineLayers(FormNetParams_t* params, IMPProgressFunc progress, void* data);

// Splits the line of n vertices where the point lies on a segment other
// than the last, into the caller's arrays of at most limit pieces (each
// vertex array malloc'ed, or realloc'ed when already set; the caller frees
// them): the number of pieces, or -1 when more than limit pieces would be
// needed (the arrays then hold nothing new).
ZYQ_API int FNETShapeSplit(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                           const GDBVertex& point);
// The same for several points, each splitting every piece the earlier
// ones left, in order.
ZYQ_API int FNETBreakLineAtPoints(GDBVertex** pieces, int* counts, int limit, const GDBVertex* vertices, int n,
                                  const GDBVertex* points, int m);
