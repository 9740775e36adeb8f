// The polygon clipper: difference, intersection, exclusive-or and union of
// two polygons, each any number of contours that may nest, overlap and
// cross themselves. Insideness is even-odd over all contours of a polygon;
// the hole flags of the inputs are never read, only produced.
//
// Contours point at GDBVertex arrays so that a shape's ring can be handed
// over as it stands. Only x and y take part; vertices the clipper makes
// (the result, a polygon read from text) carry z = 0.
//
// A polygon owns its hole array, its contour array and every contour's
// vertex array, all from malloc; gpc_free_polygon gives them back. The
// empty polygon is a count of 0 with null arrays.
#pragma once

#include <cstdio>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

// One contour, closed implicitly from its last vertex back to the first.
// During a clip a contour the box test leaves out carries a negated count;
// the count is positive again before the call returns.
struct gpc_contour {
  int count;
  GDBVertex* vertices;
};

struct gpc_polygon {
  int count;
  int* holes;
  gpc_contour* contours;
};

enum gpc_op { GPC_DIFFERENCE = 0, GPC_INTERSECTION = 1, GPC_XOR = 2, GPC_UNION = 3 };

// Reads a polygon in the text form below into polygon (whose previous
// contents are overwritten, not freed): the contour count, then per contour
// its vertex count, its hole flag when holes is nonzero, and x y per
// vertex, items parted by blanks or line ends. Without holes every flag is
// 0. A short or malformed stream ends the read with what was read.
ZYQ_API void gpc_read_polygon(FILE* stream, int holes, gpc_polygon* polygon);
// Writes the text form: integers as "%d\n", vertices as two coordinates
// with fifteen decimals, a blank in place of the sign of positive values.
ZYQ_API void gpc_write_polygon(FILE* stream, int holes, gpc_polygon* polygon);
// Appends a copy of contour (all three components) with its hole flag; the
// caller keeps the contour it passed.
ZYQ_API void gpc_add_contour(gpc_polygon* polygon, gpc_contour* contour, int hole);
// Frees what the polygon owns and leaves it empty.
ZYQ_API void gpc_free_polygon(gpc_polygon* polygon);
// result = subject op clip. result may be subject or clip itself; any other
// result record is overwritten without being freed, so pass a fresh one.
ZYQ_API void gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result);

// Triangle strips: in each strip every three consecutive vertices form a
// triangle. The strip array and each strip's vertices come from malloc.
struct gpc_tristrip {
  int count;
  gpc_contour* strips;
};
typedef gpc_tristrip gpc_tristrip_set;

// subject op clip as triangle strips; strips of fewer than three vertices
// are dropped, and nothing results in a count of 0 and a null array.
ZYQ_API void gpc_tristrip_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_tristrip* result);
// The area of one polygon as triangle strips.
ZYQ_API void gpc_polygon_to_tristrip(gpc_polygon* polygon, gpc_tristrip* result);
// Frees every strip and the array, and sets the count to 0.
ZYQ_API void gpc_free_tristrip(gpc_tristrip* strips);
