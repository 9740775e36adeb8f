// Aries (DIPIX) images (format 32, "ARS"), read only: a 512-byte little-endian header and one 8- or 16-bit
// channel, georeferenced in UTM with one-metre pixels when the header names a zone and a corner.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBTestInfo;

enum { ARS_FORMAT = 32, ARS_HEADER_SIZE = 512 };

ZYQ_API void ARSRegister();
ZYQ_API int ARSTestOpen(const GDBTestInfo* probe);
// Null after a trapped error, and quietly for a file that is no Aries image.
ZYQ_API FILE* ARSOpen(const char* path, const char* mode);
ZYQ_API int ARSClose(FILE* fp);
// Read only: the projection kind (5 without georeferencing, nothing filled).
ZYQ_API int ARSGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
