// User projections defined in "userproj.txt" files, and grid units.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/proj/projinfo.h"

// Describes one user projection with fixed-size text fields, and declares the calls that find,
// name and normalize projections or work out grid units. The text outputs carry no length, so the
// caller must provide enough room.
struct ZYQ_API UserProjection_t {
  char name[12];
  char description[80];
  char country[80];
  int common;
  int code;
  ProjInfo_t proj;
};

ZYQ_API int DefineUserProjection(const UserProjection_t* definition);
ZYQ_API UserProjection_t** GetUserProjections();
ZYQ_API UserProjection_t* FindUserProjection(const char* text);
ZYQ_API int GetUserProjectionName(const ProjInfo_t* info, char* out);
ZYQ_API int ProjNormalize(ProjInfo_t* info);
ZYQ_API int ExpectedGridUnits(int code, int units);
ZYQ_API int ProcessGridUnits(int requested, const char* geosys, char* unitsText);
ZYQ_API int ProjInfoGridUnits(ProjInfo_t* info);
