// Data sets opened through one shared, reference-counted table, so that
// parts of the program that open the same file share its handle.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// The handle of the data set, shared when the same file is open already in
// a mode that allows it: the open mode begins with "w", equals the asked
// mode, or is "r+" when "r" is asked. Null when it cannot be opened or the
// modes do not go together.
ZYQ_API FILE* LSCGDBOpen(const char* path, const char* mode);
// GDBCreate's arguments; a file already in the table is shared, not made.
ZYQ_API FILE* LSCGDBCreateFile(int format, const char* name, int pixels, int lines, int bands, int dataType,
                               const char* options);
// Lowers the count, closing the data set at the last one; the new count,
// -1 for a handle not in the table.
ZYQ_API int LSCGDBClose(FILE* fp);
// Closes every data set still open and answers how many there were.
ZYQ_API int LSCGDBCloseAll();
ZYQ_API int LSCGDBGetNumRequestors(FILE* fp);
ZYQ_API void LSCGDBFilesReport();
