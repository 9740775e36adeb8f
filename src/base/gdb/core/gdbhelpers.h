// Small helpers shared by drivers, tools and the user interface: corner
// ordering and bounds, ellipse vertices, splitting a line into tokens
// with quoted tokens, changing a file name's extension in the name's own
// letter case, and the channels of a wavelength range.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBShape;
struct GDBVertex;

// Afterwards a holds the smaller and b the larger x and y.
ZYQ_API void GDBMakeMinMax(GDBVertex* a, GDBVertex* b);
// Widens the x/y bounds by the shape's vertices. Bounds that are all
// within 1e-9 of 0 count as unset and become the shape's box; a shape
// without vertices changes nothing.
ZYQ_API void _GDBUpdate2DBounds(GDBVertex* minimum, GDBVertex* maximum, const GDBShape* shape);
// A new array of vertices (z 0) on the ellipse from the start angle
// towards the end angle (radians; an end at or before the start goes a
// further turn round, and no sweep goes beyond one whole turn), one per
// 2*pi/segments step and at least two; the
// count in *count. Null with count 0 for fewer than one segment.
ZYQ_API GDBVertex* _GDBEllipse(double cx, double cy, double rx, double ry, double start, double end, int segments,
                               int* count);
// Splits the text in place at runs of the delimiter characters into at
// most max tokens; a token beginning with a double quote runs over
// delimiters to the end of its quoted part and keeps its quotes (a doubled
// quote stays part of it). Answers a new null-terminated array of pointers
// into the text (the caller frees the array only); *rest, when given,
// points where the unsplit text begins.
ZYQ_API char** _GDBTokenize(char* text, const char* delimiters, int max, char** rest);
// A new file name with the extension replaced. With matchCase and an old
// extension that begins with a letter, the new extension is upper case
// when the old one's letters all are, else lower case.
ZYQ_API char* _GDBChangeFileExt(const char* name, const char* extension, int matchCase);
// The channels whose "ResponseProfile_Centre" lies within range[0] ..
// range[1] (a range given as two negative numbers is read as positive), in
// a new array in *bands (the caller frees it), their number in *count.
// 1 when the range is valid, else 0.
ZYQ_API int GDBFindBandsForWaveLengthRange(FILE* fp, const float* range, int* count, int** bands);
