// The Laser-Scan IFF text driver (format 43): layers (NO ... EO) of
// features (NF ... EF) read as vector layers of shapes with their feature
// code, group, height, angle, text and the parts of split features.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBField;
struct GDBInfo_s;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct GDBVertex;
struct ProjInfo_t;

enum { IFFT_FORMAT = 43 };

ZYQ_API GDBInfo_s* IFFTRegister();
ZYQ_API int IFFTTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* IFFTOpen(const char* path, const char* access);
// A new file with the default header and no layers, open for update.
ZYQ_API FILE* IFFTCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int IFFTClose(FILE* fp);
ZYQ_API int IFFTSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int IFFTSegDescIO(FILE* fp, int function, int layerType, int segment, char* text);
ZYQ_API GDBLayer_t* IFFTGetLayer(FILE* fp, int segment);
ZYQ_API int IFFTGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* IFFTGetShape(GDBLayer_t* layer, int slot);
ZYQ_API int IFFTSetShape(GDBLayer_t* layer, int slot, const GDBShape* shape);
ZYQ_API int IFFTCreateShape(GDBLayer_t* layer, int wanted);
ZYQ_API int IFFTDeleteShape(GDBLayer_t* layer, int slot);
ZYQ_API GDBLayer_t* IFFTCreateLayer(FILE* fp, const char* name, const char* description, const char* options);
ZYQ_API GDBVertex* IFFTGetVertices(GDBLayer_t* layer, int slot, int* count);
ZYQ_API int IFFTSetVertices(GDBLayer_t* layer, int slot, int count, const GDBVertex* vertices);
ZYQ_API GDBField* IFFTGetRecord(GDBLayer_t* layer, int slot);
ZYQ_API int IFFTSetRecord(GDBLayer_t* layer, int slot, const GDBField* record);
// The header's projection, units and spheroid codes as a projection
// record; the kind DecodeGeosys gives.
ZYQ_API int IFFTGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int IFFTAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
// Rewrites the file when a layer was modified: 0, -1 when the rewrite
// failed (the file is then untouched).
ZYQ_API int IFFTSync(FILE* fp);
