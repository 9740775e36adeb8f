// Conversion between the system half and the GCTP block of a projection
// record, and records built from geosys strings.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

ZYQ_API int ZYQ2GCTP(ProjInfo_t* info);
ZYQ_API void GCTP2ZYQ(ProjInfo_t* info);
// pack != 0: decimal degrees to packed degrees-minutes-seconds; 0: back.
ZYQ_API double PAK2ZYQ(double angle, int pack);
ZYQ_API int Geosys2ProjInfo(ProjInfo_t* info, const char* geosys, double upperLeftX, double upperLeftY,
                            double pixelWidth, double pixelHeight);
ZYQ_API int Geosys2ProjInfo2(ProjInfo_t* info, const char* geosys, double upperLeftX, double upperLeftY,
                             double pixelWidth, double pixelHeight, double rotation1, double rotation2);
