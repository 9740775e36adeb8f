// The Socet Set annotation driver (format 91): ".obj" annotation files of
// lines, polygons, icons, text and grids read whole at open into up to
// seven layers by element type; read-only.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct ProjInfo_t;

enum { OBJ_FORMAT = 91 };

ZYQ_API void OBJRegister();
ZYQ_API int OBJTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* OBJOpen(const char* path, const char* access);
ZYQ_API int OBJClose(FILE* fp);
ZYQ_API GDBLayer_t* OBJGetLayer(FILE* fp, int segment);
ZYQ_API int OBJSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int OBJGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* OBJGetShape(GDBLayer_t* layer, int id);
ZYQ_API int OBJGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int OBJSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);
