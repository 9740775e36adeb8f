// The Survey of India digital vector data driver (format 159): sets of
// section files (volume directory, general information, catalogue of major
// codes, features) read as one layer per feature kind and major code, and
// written as a new directory of section files.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>

struct GDBField;
struct GDBInfo_s;
struct GDBLayer_t;
struct GDBShape;
struct GDBTestInfo;
struct ProjInfo_t;

typedef char** StringList;

enum { DVD_FORMAT = 159 };

ZYQ_API GDBInfo_s* DVDRegister();

// ---- reading ----

ZYQ_API int DVDProbe(const GDBTestInfo* probe);
ZYQ_API FILE* DVDOpen(const char* path, const char* mode);
ZYQ_API int DVDClose(FILE* fp);
ZYQ_API GDBLayer_t* DVDGetLayer(FILE* fp, int segment);
ZYQ_API int DVDSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int DVDGetNextShapeId(GDBLayer_t* layer, int previous);
ZYQ_API GDBShape* DVDGetShape(GDBLayer_t* layer, int id);
ZYQ_API int DVDGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
ZYQ_API int DVDSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
ZYQ_API StringList DVDMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList entries);

// The name of a directory entry matching the glob pattern (any case):
// empty when none or more than one match.
ZYQ_API std::string DVDFindSectionFile(const char* directory, const char* pattern, const char* section);
// The next line of the text from *position on that holds more than white
// space, padded with blanks to 72 columns and with its tabs expanded to
// the next multiple of 8; false at the end of the text.
ZYQ_API bool DVDReadLine(const std::string& text, size_t* position, std::string* line);
// Up to six number texts of a data line: blank-separated, or 12-column
// fields when the numbers touch. Answers how many.
ZYQ_API int DVDSplitLine(const std::string& line, std::string texts[6]);
// A number text that may write its exponent with D.
double DVDNumber(const std::string& text);

// ---- writing ----

ZYQ_API FILE* DVDCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int DVDDelete(const char* path);
ZYQ_API GDBLayer_t* DVDCreateLayer(FILE* fp, const char* name, const char* description, const char* options);
ZYQ_API int DVDAddField(GDBLayer_t* layer, const char* name, int type, const GDBField* defaultValue);
ZYQ_API int DVDCreateShape(GDBLayer_t* layer, int requested);
ZYQ_API int DVDSetShape(GDBLayer_t* layer, int id, const GDBShape* shape);
ZYQ_API int DVDSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);
// A real as the sets write them: 24 columns, "0." and fifteen digits, D
// and a signed two-digit exponent.
std::string DVDExponentForm(double value);
