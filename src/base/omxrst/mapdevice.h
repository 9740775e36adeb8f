// The plotter table and the hard-copy output channel.
#pragma once

#include "platform/export/zyqapi.h"

#include <sys/types.h>

// Fills the outputs for a plotter or printer name of the table (device
// code, colour mode, resolution in dots per inch and printable size in
// dots), or, for a generic description such as "C300" or "G150X100", the
// colour mode and the two resolutions alone (the device code and the
// printable size keep what the caller put there). A name that is neither
// raises parameter error 4 ("MAPDEVIC"); a resolution below 72 raises
// error 11 after the outputs are filled. The name is only read.
ZYQ_API void MapDevice(const char* name, int* deviceCode, int* colourMode, double* xResolution, double* yResolution,
                       double* printableWidth, double* printableHeight);

// Opens the one hard-copy output file or device of the process for
// writing (created, truncated, owner read and write); a channel still open
// is closed first. The descriptor, or -1 after a warning with the system's
// error when the path cannot be opened.
ZYQ_API int mapopc_(const char* path);
// Writes count bytes to the channel with every byte 0x1A sent as 0x19
// (the caller's buffer is left as it was); a short write is followed,
// after a pause, by the rest. The bytes written, -1 when a write failed.
ZYQ_API int mapwrc_(const char* buffer, const int* count);
// Closes the channel.
ZYQ_API void mapclc_();

// For tests: the write call of the channel and the pause after a short
// write, in milliseconds; a null writer restores the system's write and
// the two-second pause.
typedef ssize_t (*MAPHardcopyWriter)(int fd, const void* data, size_t size);
void MAPSetHardcopyWriter(MAPHardcopyWriter writer, int pauseMs);
