// The system's own text dump of vector layers (format 106): each layer's
// header (name, projection, fields, special fields, metadata, styles) and
// records, then the file's metadata. Written new from any layers and read
// back, one layer at a time and sequentially.
#pragma once

#include "platform/export/zyqapi.h"

enum { GTE_FORMAT = 106 };

// Reserves format 106 ("GTE", "GDB Text Export") and fills its record;
// nothing when the number is taken.
ZYQ_API void GTERegister();
