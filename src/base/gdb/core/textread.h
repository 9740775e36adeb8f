// Line reading of texts opened by the data access layer.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTextHandle;

// Reads the next line of a text stream into the buffer: at most size - 1
// characters, the line end removed (a longer line comes in pieces). 1 when
// a line was read; 0 at the end of the stream, which is then closed and
// released (the standard input excepted), or after a trapped error; the
// buffer is then empty. The stream is a plain text file opened through the
// disk file layer.
ZYQ_API int GDBTextRead(FILE* stream, char* buffer, int size);
// The same for a text opened with GDBTextAccess: a text segment is read by
// its driver's TextRead slot (0 without one); a stream as above, and at its
// end the handle's stream is cleared.
ZYQ_API int GDBTextRead(GDBTextHandle* handle, char* buffer, int size);
