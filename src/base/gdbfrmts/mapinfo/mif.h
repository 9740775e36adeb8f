// MapInfo interchange files (a .mif file of header and objects with a .mid
// file of attribute records) as one vector layer, read and written new
// (format 78). Both sides are strictly sequential: objects are read by
// scanning forward and written in ascending id order only.
#pragma once

#include "platform/export/zyqapi.h"

enum { MIF_FORMAT = 78 };

// Reserves format 78 ("MIF", "MapInfo Data Interchange Format") and fills
// its record; nothing when the number is taken.
ZYQ_API void MIFRegister();
