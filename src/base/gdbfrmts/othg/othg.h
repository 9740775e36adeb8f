// The OTH-Gold message driver (format 127): contact reports ("CTC" lines
// with their "POS" position lines) of a message file offered read-only as
// one point layer in longitude and latitude.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>

typedef char** StringList;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct ProjInfo_t;

enum { OTHG_FORMAT = 127 };

ZYQ_API void OTHGRegister();
ZYQ_API int OTHGTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* OTHGOpen(const char* path, const char* access);
ZYQ_API int OTHGClose(FILE* fp);
ZYQ_API int OTHGSegNext(FILE* fp, int layerType, int previous);
ZYQ_API GDBLayer_t* OTHGGetLayer(FILE* fp, int segment);
ZYQ_API int OTHGGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* OTHGGetShape(GDBLayer_t* layer, int id);
ZYQ_API int OTHGGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
// A coordinate written DDMMSSTH (latitude) or DDDMMSSTH (longitude), in
// degrees, negative in the south and west.
ZYQ_API double OTHGCoordinate(const std::string& text);
