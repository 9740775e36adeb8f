// VEMBL ASCII vectors (format 51, "VEH"): a header (.veh), the vector data (.vec) and an optional attribute table
// (.tba), read as point, node, arc and area layers.
#pragma once

#include "platform/export/zyqapi.h"

enum { VEH_FORMAT = 51 };

// Registers the format, then the ASCII tables it reads its attributes from.
ZYQ_API void VEHRegister();
