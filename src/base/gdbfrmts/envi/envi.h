// ENVI data sets (format 108, "NVI"): a text header ("ENVI", then lines
// of key = value) beside a headerless binary data file, or beside an HDF
// file when the header says so. The handle of a data set is its record,
// entered in the open-file table under the header's path; the pixels are
// served through a second handle on the data file. The header is kept as
// entries, changed by band-name and georeferencing writes, and written
// back at sync; metadata comes from ENVI's keywords and is read only.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { NVI_FORMAT = 108, NVI_HDF_FORMAT = 124 };

// Reserves format 108 and fills its record; null when it was taken.
ZYQ_API GDBInfo_s* NVIRegister();

ZYQ_API int NVITestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
ZYQ_API FILE* NVIOpen(const char* headerPath, const char* mode);
// Data type 3 is written as 16-bit signed (with a warning). The new data
// set is open for update; null after a trapped error.
ZYQ_API FILE* NVICreate(const char* path, int samples, int lines, int bands, int dataType, const char* options);
ZYQ_API int NVIClose(FILE* fp);
ZYQ_API int NVISync(FILE* fp);
ZYQ_API int NVIDelete(const char* path);

ZYQ_API int NVISizeInfo(FILE* fp, int* pixels, int* lines, int* channels);
ZYQ_API int NVIChanType(FILE* fp, int channel);
ZYQ_API int NVIHint(FILE* fp);
ZYQ_API int NVIByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int NVIIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int NVIRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int NVIGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* startOffset, int64_t* pixelOffset,
                           int64_t* lineOffset, int* byteSwapped);
// Reading answers 1 when the band's name is not "Contents…" (the default
// name); writing answers 0 when the band name list does not hold one name
// per band.
ZYQ_API int NVIChanDescIO(FILE* fp, int func, int channel, char* text);
ZYQ_API int NVIProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
ZYQ_API StringList NVIMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
