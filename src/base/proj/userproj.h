// User projections defined in "userproj.txt" files, and grid units.
#pragma once

#include "base/proj/projinfo.h"

struct UserProjection_t {
  char name[12];
  char description[80];
  char country[80];
  int common;
  int code;
  ProjInfo_t proj;
};

int DefineUserProjection(const UserProjection_t* definition);
UserProjection_t** GetUserProjections();
UserProjection_t* FindUserProjection(const char* text);
int GetUserProjectionName(const ProjInfo_t* info, char* out);
int ProjNormalize(ProjInfo_t* info);
int ExpectedGridUnits(int code, int units);
int ProcessGridUnits(int requested, const char* geosys, char* unitsText);
int ProjInfoGridUnits(ProjInfo_t* info);
