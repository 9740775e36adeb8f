// DFAD feature files (format 155, "lvc"), read only: the cell's corner and size from the header and the point,
// linear and areal features of the 36-bit word stream as one layer of shapes in geographic degrees with their
// feature codes and attributes.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

enum { DFAD_FORMAT = 155 };

// The new driver record, null when the format is registered already.
ZYQ_API GDBInfo_s* DFADRegister();
// The `count` bits from bit `from` on (bit 0 the most significant) of the
// five bytes given: a word's fields, and the header's numbers.
ZYQ_API int64_t DFADField(const uint8_t* word5, int from, int count);
