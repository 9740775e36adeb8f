// Two read-only raster drivers of hyperspectral images: vector-quantised
// HIBR files (format 142, "VQ"), whose code book is also a vector layer
// without geometry, and band-interleaved HIDISK files (format 50, "HID").
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"

struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;

enum { HIBR_FORMAT = 142, HIDISK_FORMAT = 50 };

ZYQ_API void HIBRRegister();
ZYQ_API int HIBRTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* HIBROpen(const char* path, const char* access);
ZYQ_API int HIBRClose(FILE* fp);
ZYQ_API int HIBRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                          int bufferXSize, int bufferYSize, int channelCount, const int* channels);
ZYQ_API StringList HIBRMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
ZYQ_API int HIBRChanDescIO(FILE* fp, int func, int channel, char* text);
ZYQ_API int HIBRSegNext(FILE* fp, int layerType, int previous);
ZYQ_API GDBLayer_t* HIBRGetLayer(FILE* fp, int segment);
ZYQ_API int HIBRGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* HIBRGetShape(GDBLayer_t* layer, int id);

ZYQ_API void HIRegister();
ZYQ_API int HIDISKTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* HIDISKOpen(const char* path, const char* access);
ZYQ_API int HIDISKClose(FILE* fp);
// The raw engine's line function of channel `channel`.
ZYQ_API int HIDISKReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer);
