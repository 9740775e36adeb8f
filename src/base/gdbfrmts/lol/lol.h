// The List of Light driver (format 162): text files of navigation lights,
// one "|"-separated record of 17 fields per line, offered read-only as one
// point layer placed by its latitude and longitude fields.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>

typedef char** StringList;
struct GDBField;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct ProjInfo_t;

enum { LOL_FORMAT = 162 };

ZYQ_API void LOLRegister();
ZYQ_API int LOLTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* LOLOpen(const char* path, const char* access);
ZYQ_API int LOLClose(FILE* fp);
ZYQ_API int LOLSync(FILE* fp);
ZYQ_API int LOLSegNext(FILE* fp, int layerType, int previous);
ZYQ_API GDBLayer_t* LOLGetLayer(FILE* fp, int segment);
ZYQ_API int LOLSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
ZYQ_API GDBLayer_t* LOLCreateLayer(FILE* fp, const char* name, const char* description, const char* options);
ZYQ_API int LOLGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int LOLSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);
ZYQ_API int LOLGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API int LOLCreateShape(GDBLayer_t* layer, int requested);
ZYQ_API GDBShape* LOLGetShape(GDBLayer_t* layer, int id);
ZYQ_API int LOLAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
ZYQ_API StringList LOLMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries);

// A field's text with the file's markup made plain: "!", "$", "#", "_",
// "@" and "=" become blanks, "^", "`" and "~" the letters d, m and s, and
// every "&lsquo;" goes.
ZYQ_API std::string LOLCleanText(const std::string& text);
// Degrees, minutes and seconds separated by blanks, in degrees.
ZYQ_API double LOLDegrees(const std::string& text);
