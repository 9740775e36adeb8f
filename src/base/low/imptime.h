// Formatted dates and times, and the process clock.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// The current date or time in the form of the format code (0 to 14, see
// imptime.cpp). The text is written into the buffer (20 bytes: the longest
// form has 19 characters), blank-padded to 16 characters; with no buffer it goes into a shared
// buffer, without trailing blanks, that the next call overwrites. Any
// other code is error 11 (fatal kind).
ZYQ_API char* IMPTime(char* buffer, int code);

// Elapsed microseconds since the process started, from a monotonic clock.
ZYQ_API double GetMicroSeconds();
