// Monotonic time and sleeping.
#pragma once

#include <cstdint>

// Seconds on a monotonic clock (arbitrary origin).
double PLTMonotonicSeconds();
// Milliseconds on a monotonic clock (arbitrary origin).
int64_t PLTMonotonicMillis();
void PLTSleepMicroseconds(int64_t microseconds);
