// The projection parameter record that travels with a georeferencing system
// string, and the functions that reset, classify, compare, default and
// serialise it.
#pragma once

#include "platform/export/zyqapi.h"

struct ZYQ_API ProjInfo_t {
  char geosys[20];          // the geosys string (sixteen characters and a zero)
  double parms[15];         // decimal degrees and metres, by parameter index
  int lsat_number;          // Landsat number; zones of Integerized Sinusoidal
  int path_number;          // Landsat path; justify flag of Integerized Sinusoidal
  double ul_x, ul_y;        // upper-left corner of the first pixel
  double pixel_x, pixel_y;  // map increment per pixel and per line
  int gctp_sys;             // the same system in GCTP terms
  int gctp_zone;
  double gctp_parms[15];  // angles packed degrees-minutes-seconds
  int gctp_units;         // 1 US feet, 2 metres, 4 degrees, 5 int. feet; -1 unset
  int gctp_datum;         // GCTP spheroid 0-19, or -1 for axes in the parameters
  int flags;              // 1: parms valid; 2: GCTP block valid
  double rot_x, rot_y;    // rotation terms of the affine placement
  char grid_units[20];    // "METRE", "FOOT", "INTL FOOT", "DEGREE", "PIXEL"
  double units_factor;    // metres per grid unit for our own projections
};

// what: 0 or 3 everything, 1 the projection part, 2 the GCTP block.
ZYQ_API void InitProjInfo(ProjInfo_t* info, int what);
ZYQ_API int RequiresProjInfo(int code);
ZYQ_API int IsProjectable(const char* geosys, const ProjInfo_t* info);
ZYQ_API int IsConformal(const char* geosys);
ZYQ_API int LongLatProjInfo(const char* geosys, const ProjInfo_t* info, ProjInfo_t* out);
ZYQ_API int ProjCompatible(const ProjInfo_t* a, const ProjInfo_t* b);
ZYQ_API int ProjDefaults(const ProjInfo_t* from, const int* pixels, const int* lines, const char* geosys,
                         ProjInfo_t* out);
// The text form of the parameters, a new heap text the caller frees.
ZYQ_API char* ProjInfo2Parms(const ProjInfo_t* info);
ZYQ_API int ProjParms2Info(const char* text, ProjInfo_t* info);
