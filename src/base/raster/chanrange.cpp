// The value range of each channel data type.
#include "base/raster/chanrange.h"

bool ChanTypeValueRange(int type, double* lowest, double* highest) {
  switch (type) {
    case 1:
      *lowest = 0, *highest = 255;
      return true;
    case 2:
      *lowest = -32768, *highest = 32767;
      return true;
    case 3:
      *lowest = 0, *highest = 65535;
      return true;
    // The upper end is 2^31, one more than the largest signed 32-bit integer, so a comparison that
    // includes both ends lets that value through.
    case 4:
      *lowest = -2147483648.0, *highest = 2147483648.0;
      return true;
    default:
      return false;
  }
}
