// Arc/Info projection files, the file beside a grid, coverage or shapefile
// that names its coordinate system: either one line of ESRI well-known text
// or the keyword form, one keyword line per item and one line per
// projection parameter, every line 80 characters. The drivers read and
// write the files; these functions work on their lines.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct ProjInfo_t;

// 1 when the projection was recognised; 0 with a plain "METER" record
// otherwise. The lines of the datum and spheroid items are upper-cased in
// place.
ZYQ_API int ReadArcInfoProjectionFile(StringList lines, ProjInfo_t* out);
// A new list of 80-character lines (the caller destroys it), or null for a
// system the keyword form cannot express.
ZYQ_API StringList WriteArcInfoProjectionFile(const ProjInfo_t* info);
// Direction not 0: Arc/Info zone to FIPS zone; 0: FIPS to Arc/Info. 0 when
// the table has no such zone.
ZYQ_API int USGS_ArcInfo_SPCSZone(int direction, int zone);

// Line builders: layout 0 plain, 1 longitude, 2 latitude.
ZYQ_API StringList AddPrjKeywordLine(StringList list, const char* keyword, const char* value);
ZYQ_API StringList AddPrjParameterLine(StringList list, int layout, double value, const char* comment);
ZYQ_API StringList AddPrjTextLine(StringList list, const char* value, const char* comment);
