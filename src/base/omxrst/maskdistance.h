// Distance codes of a byte mask: how far each position lies inside or
// outside the marked area, for soft edges around masked regions.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// Rewrites the width x height mask in place: positions at or above the
// threshold become the threshold plus their distance from the positions
// below it, the others the threshold minus one minus their distance from
// the marked ones (0 on either side of the border), limited to 0 .. 255.
// Distances count steps to the left, right, up and down, and diagonal
// steps through positions whose distance is even (an octagonal distance).
ZYQ_API void MaskDistanceCode(int width, int height, uint8_t* mask, int threshold);
