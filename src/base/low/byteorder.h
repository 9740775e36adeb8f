// Byte order and VAX floating-point conversion.
#pragma once

#include "platform/export/zyqapi.h"

// Reverses the order of the n bytes of one item in place.
ZYQ_API void SwapWord(int n, void* item);

// VAX D-floating (four 16-bit little-endian words, most significant word
// first) to an IEEE 754 double in the host's byte order, in place.
ZYQ_API void Vax2IEEEDouble(void* value);
// The reverse: too large for VAX gives the largest VAX magnitude with the
// value's sign, too small gives zero.
ZYQ_API void IEEE2VaxDouble(void* value);
// Single-precision values are left as they are.
ZYQ_API void IEEE2VaxFloat(void* value);
ZYQ_API void Vax2IEEEFloat(void* value);
