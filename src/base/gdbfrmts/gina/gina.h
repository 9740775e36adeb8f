// The VISION GINA interchange driver (format 93): text files of feature
// table definitions and features offered read-only, one vector layer per
// table that holds features.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>
#include <vector>

struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;

enum { GIA_FORMAT = 93 };

ZYQ_API void GIARegister();
ZYQ_API int GIATestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* GIAOpen(const char* path, const char* access);
ZYQ_API int GIAClose(FILE* fp);
ZYQ_API GDBLayer_t* GIAGetLayer(FILE* fp, int segment);
ZYQ_API int GIASegNext(FILE* fp, int layerType, int previous);
ZYQ_API int GIAGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* GIAGetShape(GDBLayer_t* layer, int id);

// The values of an "attr" or "atcr" line after its keyword: blanks and
// commas outside double quotes separate them, a quoted value stays whole
// and a doubled quote inside one stands for a quote.
ZYQ_API std::vector<std::string> GIAAttributeValues(const std::string& text);
