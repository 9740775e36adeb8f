// Three read-only rasters of a header and plain pixel arrays, served by the raw image engine: UNIDSK-VMS images
// (format 27, "UNI": binary 512-byte header blocks), VICAR images (format 46, "VIC": a text label in front) and
// WorldMap images (format 34, "WMP": an "rh" header file beside 8-bit band files).
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { UNIDSK_FORMAT = 27, WORLDMAP_FORMAT = 34, VICAR_FORMAT = 46 };

ZYQ_API void UNIRegister();
ZYQ_API int UNIProbe(const GDBTestInfo* probe);
// "r" or "r+"; null after a trapped error.
ZYQ_API FILE* UNIOpen(const char* path, const char* mode);
ZYQ_API int UNIClose(FILE* fp);

ZYQ_API void VICARRegister();
ZYQ_API int VICARProbe(const GDBTestInfo* probe);
// Read only ("r"); null after a trapped error.
ZYQ_API FILE* VICAROpen(const char* path, const char* mode);
ZYQ_API int VICARClose(FILE* fp);

ZYQ_API void WMPRegister();
ZYQ_API int WMPProbe(const GDBTestInfo* probe);
// The "rh" header or the image ("bsq", else "bsf.w"); "r" or "r+"; null
// after a trapped error.
ZYQ_API FILE* WMPOpen(const char* path, const char* mode);
ZYQ_API int WMPClose(FILE* fp);
