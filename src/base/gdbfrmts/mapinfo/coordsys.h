// MapInfo georeferencing: the "CoordSys" clause of interchange and table
// files read into a georeferencing system string with its projection
// parameters and written back, and the control points and clause of a
// raster registration (TAB) file.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>

struct ProjInfo_t;

// Reads the clause that begins the text *line; with a file, the clause
// goes on over its next lines until one that begins with "TRANSFORM",
// "COLUMNS" or "DATA", to which *line then points (null at the end of the
// file). ratio is unused. A clause of none of the known forms leaves the
// record as it was.
ZYQ_API int _MIFProcessCOORDSYS(FILE* file, ProjInfo_t* record, double ratio, const char** line);
// Writes the record's clause to the stream, with a line end when newline
// is non-zero.
ZYQ_API int _MIFWriteCOORDSYS(FILE* stream, ProjInfo_t* record, int newline);
// Sets the record's affine block from the TAB file's control points and its
// projection from the file's clause; 1.
ZYQ_API int MapInfoReadProjInfo(const char* path, ProjInfo_t* record);

// The value of a quoted text: what lies between the first double quote and
// its closing one, a doubled quote standing for one; the whole text when
// it has no quote; from the opening quote (kept) on when it is not closed.
std::string MIFQuotedText(const char* text);

// The image a raster TAB file names in its File line, or "" when it names
// none. The name is taken whole (a name may hold several full stops)
// beside the TAB file; when no file has that name, the same name with the
// extension given (a name whose letter case differs in its extension
// only).
std::string MapInfoRasterFile(const char* tab, const char* extension);
