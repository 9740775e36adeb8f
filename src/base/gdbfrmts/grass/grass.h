// Raster maps, imagery groups and vector maps of a GRASS database as data
// sets of format 148 ("GRS"): the driver's registration, the maps it
// creates, and the slot operations, for callers that drive them directly.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct GDBVecInfo;

enum { GRS_FORMAT = 148 };

ZYQ_API void GRSRegister();
// A path below a "cell", "cellhd", "group", "dig" or "dig_ascii" element of
// a mapset; null, without a report, for any other path.
ZYQ_API FILE* GRSOpen(const char* path, const char* mode);
ZYQ_API int GRSClose(FILE* fp);
ZYQ_API FILE* GRSCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options);
// A new raster map of the cell or cellhd path: its header and an empty
// cell file, opened for update; null when either file exists.
ZYQ_API FILE* GRSCreateCell(const char* path, int columns, int rows, int dataType, int projection, int zone,
                            double west, double north, double east, double south);
ZYQ_API int GRSGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                        double* pixelHeight);
ZYQ_API int GRSChanDescIO(FILE* fp, int func, int channel, char* text);
ZYQ_API int GRSPctIO(FILE* fp, int func, int layer, uint8_t* table768);
ZYQ_API int GRSSegNext(FILE* fp, int layerType, int after);
ZYQ_API int GRSSegDescIO(FILE* fp, int func, int layerType, int segment, char* text);
ZYQ_API int GRSByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API int GRSIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API int GRSGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
// A new empty vector map of a "dig" (binary) or "dig_ascii" (text) path,
// opened for update; null, without a report, for any other path.
ZYQ_API FILE* GRSCreateVecFile(const char* path);
ZYQ_API int GRSVectorInfo(FILE* fp, int func, int segment, GDBVecInfo* info);
ZYQ_API int GRSVectorIO(GDBVecInfo* info, int func, int first, int count, int* vertexCounts, int* types, int* kinds,
                        int* attributes, double** vertexPointers, double* vertexBuffer, int capacity);
// The raw engine's line function of a compressed layer (`layer` from 1).
ZYQ_API int GRSReadRLEScanline(FILE* cell, intptr_t layer, int row, int columns, void* destination);
