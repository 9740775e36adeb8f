// One grid of an HDF-EOS file as a raster (format 115, "HEG"): the grid's
// data fields as channels, its projection and corners as georeferencing,
// its ECS metadata as a text segment; files of one grid "DefaultGrid" are
// created.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBTestInfo;
struct GDBTextHandle;
struct ProjInfo_t;

enum { HEG_FORMAT = 115 };

ZYQ_API int HEGTestOpen(const GDBTestInfo* probe);
// A name "path:heg:grid", optionally with ":field" and a size part.
ZYQ_API FILE* HEGOpen(const char* name, const char* access);
ZYQ_API FILE* HEGCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int HEGClose(FILE* fp);
ZYQ_API int HEGProjectionIO(FILE* fp, int direction, ProjInfo_t* projection);
ZYQ_API int HEGChanDescIO(FILE* fp, int mode, int channel, char* text);
ZYQ_API int HEGSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int HEGTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment);
ZYQ_API int HEGTextRead(GDBTextHandle* handle, char* buffer, int size);
ZYQ_API int HEGReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
ZYQ_API int HEGWriteLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
ZYQ_API void HEGDimRoles(int rank, const int32_t* sizes, const char* const* names, int* x, int* y, int* z);
