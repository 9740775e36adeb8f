// VEMBL header rasters (format 49, "RNH"): an "rnh" text header describing "rnl" band files of raw pixels, read
// band by band through the raw engine, created anew, with band titles and georeferencing written back.
#pragma once

#include "platform/export/zyqapi.h"

enum { RNH_FORMAT = 49 };

ZYQ_API void RNHRegister();
// The file name of band `band` (from 1) of `count` bands with base name
// `base` into `out`; answers the length written.
ZYQ_API int ras_file(const char* base, int count, int band, char* out);
