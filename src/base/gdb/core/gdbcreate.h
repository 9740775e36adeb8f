// Making new data sets in any format whose driver can create files,
// deleting a data set's files, and the creation options a format
// understands.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;

// A new data set of the format (0..199) as an open data set like one from
// GDBOpen: sharable, with its file object. Data types: 1 8-bit unsigned,
// 2 16-bit signed, 3 16-bit unsigned, 4 32-bit real; zero bands make a data
// set without image channels. Null after a trapped error (338 no such
// format or no Create slot, 162 pixels, 163 lines, 49 bands, 22 data type,
// 46 the driver gave no valid handle, or the driver's own); no handle of
// this call is then left open.
ZYQ_API FILE* GDBCreate(int format, const char* name, int pixels, int lines, int bands, int dataType,
                        const char* options);
// Deletes a data set through the format's Delete slot, else the file at the
// path; then its side file when that names this data set. Errors end the
// call quietly.
ZYQ_API void GDBDelete(int format, const char* path);

// The creation option keywords of a format (a new list the caller
// destroys), the values one keyword may take (new list) and its default
// (owned by the driver); null for a format outside 0..199, without a
// driver or without the slot.
ZYQ_API StringList GDBGetOptionKeywords(int format);
ZYQ_API StringList GDBGetOptionKeywordValues(int format, const char* keyword);
ZYQ_API const char* GDBGetOptionKeywordDefaultValue(int format, const char* keyword);
