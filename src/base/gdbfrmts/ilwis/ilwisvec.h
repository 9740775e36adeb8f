// Ilwis objects other than raster maps as read-only layers: attribute
// tables (format 113, "tbt"), point maps (109, "mpp") and the tie points
// or corners of georeferences (111, "grf").
#pragma once

#include "platform/export/zyqapi.h"

enum { MPP_FORMAT = 109, GRF_FORMAT = 111, TBT_FORMAT = 113 };

// Each reserves its format number and fills its record; nothing when the
// number is taken.
ZYQ_API void TBTRegister();
ZYQ_API void MPPRegister();
ZYQ_API void GRFRegister();
