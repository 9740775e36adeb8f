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
  int32_t hasLines;
  GDBLayer_t* lines;
  int32_t hasAttrLayerB;
  GDBLayer_t* attrLayerB;
  int32_t hasAttrLayerC;
  GDBLayer_t* attrLayerC;
  int32_t hasPoints;
  GDBLayer_t* points;  // point or line shapes whose vertices break the work lines
  int32_t hasOutput;
  GDBLayer_t* arcs;
  GDBLayer_t* nodes;
  FILE* workFile;
  GDBLayer_t* work;
  int32_t joinLines;
  char similarAttribute[100];
  int32_t repErrorTags;
  IMPProgressFunc progress;
  void* progressData;
};

// The lines of the line layer that are similar by the similar attribute
// (numbers by value, text byte for byte, counted integer lists when their
// counts or the elements at one same position agree) and meet end to end
// where no third line similar to them ends become one line, with the
// record of the first of them, in the work layer; the others are copied
// there as they are. An unknown field is a
// runtime error naming it; a stop asked by the progress function is
// error 3.
ZYQ_API void FNETJoinSimilarLines(FormNetParams_t* params, IMPProgressFunc progress, void* data);
// One node in the node layer at each distinct end point of the arc layer's
// lines, linked to the arcs as their start and end nodes; 1, or 0 when the
// build failed.
ZYQ_API int FNETCreateNodesForLineLayers(FormNetParams_t* params, IMPProgressFunc progress, void* data);
// The lines of the line layer split wherever they cross or touch each
// other, written to the output layer with their records (pieces of one
// line that no other line meets stay one line). Nothing happens when a
// layer is null. The work shapes come from the caller's CVCLShapeFactory
// pool; a stop asked by the progress function is error 3.
ZYQ_API void FNETIntersectLines(GDBLayer_t* lines, GDBLayer_t* output, IMPProgressFunc progress, void* data);
// Every line of the work layer that the nearest-shape search finds for a
// vertex of a partition shape is split at those vertices in place: the
// line is deleted and each piece becomes a new shape (a line left whole
// keeps its id). The progress function is not called.
ZYQ_API void FNETBreakLinesAtParitionPoints(FormNetParams_t* params, IMPProgressFunc progress, void* data);
// 1 when shape a's value of the field is less than shape b's: numbers by
// value, text byte for byte; for counted integer lists, when at some
// position both hold (the count, then each element) a's entry is the
// less. Else 0, and 0 for any other field type or a missing shape.
ZYQ_API int FNETAttributeCompare(GDBLayer_t* layer, int a, int b, int field);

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
