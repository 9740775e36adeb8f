// Coordinate systems written as ESRI well-known text, for the projection
// files that drivers keep beside their data: a ready-made description from
// "ESRI_EPSGCODE.aux" when one matches, else a text composed from the
// record with the ellipsoid names of "esri_ellips.txt".
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

// New heap texts (the caller frees them), or null when the system has no
// such text or a data file is missing.
ZYQ_API char* ProjInfoToESRIWKT(const ProjInfo_t* info);
ZYQ_API char* ProjInfo2ESRIPEstring(const ProjInfo_t* info);
