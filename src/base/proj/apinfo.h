// The record of an aerial-photo camera model.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct ProjInfo_t;

struct ZYQ_API APInfo {
  int32_t ints[4];      // the third is 1 in a new record; the fourth is not stored
  double params[50];    // focal length, perspective centre, rotation, distortion...
  int32_t switches[4];  // which parts of the model are in use
  char* text;           // 16 characters and a terminator
  char* geosys;         // georeferencing system string, 16 characters and a terminator
  ProjInfo_t* proj;
};

// A new record (or the given one, filled): numbers zero but the third int,
// empty texts and an empty projection description.
ZYQ_API APInfo* APAllocate(APInfo* record);
ZYQ_API void APDeallocate(APInfo* record);
