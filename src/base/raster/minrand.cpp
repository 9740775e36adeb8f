// The generator's step by Schrage's method.
#include "base/raster/minrand.h"

int32_t min_rand::Next(int32_t state) {
  // 44488 = (2^31 - 1) / 48271, 3399 = (2^31 - 1) mod 48271.
  int32_t next = 48271 * (state % 44488) - 3399 * (state / 44488);
  if (next <= 0) next += 2147483647;
  return next;
}
