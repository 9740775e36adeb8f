// The values a channel of each data type can hold, for the checks made
// before values are written into one.
#pragma once

#include "platform/export/zyqapi.h"

// The lowest and highest value of channel data type `type`: 1 8-bit
// unsigned, 2 16-bit signed, 3 16-bit unsigned, 4 32-bit real taken as
// far as 32-bit integers reach; false, with nothing set, for any other
// type, which has no range.
ZYQ_API bool ChanTypeValueRange(int type, double* lowest, double* highest);
