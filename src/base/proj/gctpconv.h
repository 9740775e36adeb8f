// Conversion between the system half and the GCTP block of a projection
// record, and records built from geosys strings.
#pragma once

struct ProjInfo_t;

int ZYQ2GCTP(ProjInfo_t* info);
void GCTP2ZYQ(ProjInfo_t* info);
// pack != 0: decimal degrees to packed degrees-minutes-seconds; 0: back.
double PAK2ZYQ(double angle, int pack);
int Geosys2ProjInfo(ProjInfo_t* info, const char* geosys, double upperLeftX,
                    double upperLeftY, double pixelWidth, double pixelHeight);
int Geosys2ProjInfo2(ProjInfo_t* info, const char* geosys, double upperLeftX,
                     double upperLeftY, double pixelWidth, double pixelHeight,
                     double rotation1, double rotation2);
