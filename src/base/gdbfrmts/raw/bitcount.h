// Counting the set bits of 1-bit-per-pixel data.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Adds the number of set bits in the first `length` bytes of `bytes` to
// *total and answers `length`. A length of 0 or less is error 11 naming
// "BYTCNT"; the total is then left as it was.
ZYQ_API int64_t BitCount(const uint8_t* bytes, int64_t length, int64_t* total);
