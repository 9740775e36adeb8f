// EPSG codes and well-known-text descriptions of coordinate systems.
//
// Descriptions (OGC or ESRI spelling) are read into projection records;
// codes are found for records by built-in rules (geographic, UTM and state
// plane systems on the four common geodetic systems) and otherwise by
// trying every description of the EPSG code table "EPSGCODE.aux" in the
// etc directories, a file of "code:description" lines loaded once.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;
struct CCHCache;

ZYQ_API void EPSGtoProjInfo(const char* description, ProjInfo_t* out);
// 1 with the record filled from the code's description; 0 with the record
// untouched when the table is missing or lacks the code.
ZYQ_API int EPSGCodeToProjInfo(int code, ProjInfo_t* out);
// The EPSG code of the system, or -1.
ZYQ_API int ProjInfoToEPSGCode(const ProjInfo_t* info);
// The table's description of that code (owned by the table, valid until
// exit), or null.
ZYQ_API const char* ProjInfoToEPSGWKT(const ProjInfo_t* info);

// The loaded table (code to description), or null when the file is absent;
// an absent file is looked for again at the next call.
ZYQ_API CCHCache* LoadEPSGCodeTable();
// Forgets the table (the exit function; tests start over with it).
ZYQ_API void FreeEPSGCodeTable();
// Looks the name after keyword up in the earth-model name table: true when
// a row matched, with letter and number set.
ZYQ_API bool FindEarthModelName(const char* lowerDescription, const char* keyword, char* letter, int* number);
// The code that the built-in UTM rule (kind 2) or state plane table (kind
// 37, 43, 44) gives for a zone on a geographic code, or -1.
ZYQ_API int StatePlaneOrUTMCode(int kind, int geographicCode, int zone, char row);
