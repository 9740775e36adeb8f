// A projection as named entries of the task parameter file, and a
// readable report of a coordinate system.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/proj/projinfo.h"

typedef char** StringList;

// Reads the projection of geosys (null: the "MAPUNITS" entry) with the
// entries its projection needs; 1 when every entry was read.
ZYQ_API int ProjPRMFile2Info(const char* geosys, ProjInfo_t* info);
// Writes "MAPUNITS" and the projection's entries; 0 for a null record or
// an unrecognised system.
ZYQ_API int ProjInfo2PRMFile(const ProjInfo_t* info);
// One line per fact, label and value, colons aligned; empty for a null
// record or an unrecognised system. Free with DestroyStringList.
ZYQ_API StringList ProjReport(const ProjInfo_t* info);
