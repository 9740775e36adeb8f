// Socet Set tiled images (formats 90 "SSI", 89 "HLV" and 88 "VIT") through the tiled image library of the
// ssilink plug-in, bound by name: the library answers the image's type, size, bands and tiles, and lines or
// tiles move between it and the raw engine's function and tiled channels.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBTestInfo;

enum { SOCET_GENERIC_FORMAT = 90, SOCET_HELAVA_FORMAT = 89, SOCET_VITEC_FORMAT = 88 };

// Binds the plug-in and registers the three formats; without it warns
// (again on every call) and registers nothing.
ZYQ_API void SSIRegister();
ZYQ_API int SSITestOpen(const GDBTestInfo* probe);
// The handle carries the format of the image's type; null after a trapped
// error.
ZYQ_API FILE* SSIOpen(const char* path, const char* mode);
ZYQ_API int SSIClose(FILE* fp);
// New Helava (89) or VITec (88) images of 8-bit samples, tiled 128 by 128
// unless the options say "TILED=n"; opened for update.
ZYQ_API FILE* HLVCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API FILE* VITCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
