// An orbit segment as lines of "label: value" text, for showing and
// editing: every line OrbitToText writes reads back through TextToOrbit.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBSatEphemeris;

// Reads the orbit segment (0: the first of the file) into the record and
// answers its lines: a new null-terminated array of heap lines (free each,
// then the array). Level 0 gives the common fields, 1 adds the type's own
// fields, 2 and more its counts and lines. Null after a trapped error (46
// a bad handle, 11 a bad argument, 20 no such orbit segment).
ZYQ_API char** OrbitToText(FILE* fp, int segment, GDBSatEphemeris* record, int level);

// Applies the lines to the record and writes it: to the orbit segment
// given (read into the record first), or, for segment 0, to a new orbit
// segment with the name ("ORBIT" for null) and description given. Lines
// that do not parse are skipped. 0, or the number of the error trapped (46
// a bad handle or a file not open for writing, 11 a bad argument or an
// attitude line count below 1, 20 not an orbit segment, 23 no segment
// could be made).
ZYQ_API int TextToOrbit(FILE* fp, int segment, GDBSatEphemeris* record, char** lines, const char* name,
                        const char* description);
