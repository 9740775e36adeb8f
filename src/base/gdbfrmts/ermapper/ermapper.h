// ER Mapper rasters (format 141, "ERS"): a text header "name.ers" beside a
// headerless data file of bands interleaved by line ("name" unless the
// header's "DataFile" says otherwise), read through the raw image engine.
//
// Existing data sets are read-only. A created data set keeps its
// georeferencing and band descriptions in memory and gets its header at
// close; until then it has a data file only. The projection and datum
// names of a header translate to and from georeferencing system strings
// with the two conversion functions.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;
struct ProjInfo_t;

enum { ERS_FORMAT = 141 };

// Reserves format 141 and fills its record; calling it again changes
// nothing.
ZYQ_API void ERSRegister();

// The driver's slots, reached through the record of format 141.
ZYQ_API int ERSTestOpen(const GDBTestInfo* probe);
// The handle of the data file, null after a trapped error.
ZYQ_API FILE* ERSOpen(const char* path, const char* mode);
ZYQ_API FILE* ERSCreate(const char* path, int pixels, int lines, int bands, int dataType);
// Writes the header of a created data set; 0, or 1 after a trapped error.
ZYQ_API int ERSClose(FILE* fp);
// Removes the data file and its header; 1.
ZYQ_API int ERSDelete(const char* path);
// A new text: the path without its extension.
ZYQ_API char* ERSDataSetName(const char* path);
// Reads (func 0) or replaces (func 1) the data set's projection record;
// answers the projection kind, 0 after a trapped error.
ZYQ_API int ERSProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
// Reads (func 0, at most 80 characters) or writes (func 1, cut to 40) a
// band's description; 1, or 0 after a trapped error.
ZYQ_API int ERSChanDescIO(FILE* fp, int func, int band, char* text);

// Fills the record's georeferencing system string and parameters from
// ER Mapper names; 0 (nothing done) when either name is null, else 1.
ZYQ_API int ConvertERMapperProjectionToZYQ(ProjInfo_t* projection, const char* name, const char* datum);
// Stores two new texts, the ER Mapper projection and datum names of the
// record, and answers the projection name.
ZYQ_API char* ConvertZYQProjectionToERMapper(const ProjInfo_t* projection, char** name, char** datum);
