// Ilwis segment maps (format 110, "mps") as read-only layers of lines and
// polygon maps (112, "mpa") as layers of polygons walked along their
// topologies, from the 2.x stores and from Ilwis 3 table stores.
#pragma once

#include "platform/export/zyqapi.h"

enum { MPS_FORMAT = 110, MPA_FORMAT = 112 };

// Each reserves its format number and fills its record; nothing when the
// number is taken.
ZYQ_API void MPSRegister();
ZYQ_API void MPARegister();
