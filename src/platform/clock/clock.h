// Monotonic and wall-clock time, and sleeping.
#pragma once

#include <cstdint>

// Seconds on a monotonic clock (arbitrary origin).
double PLTMonotonicSeconds();
// Milliseconds on a monotonic clock (arbitrary origin).
int64_t PLTMonotonicMillis();
// Microseconds on a monotonic clock (arbitrary origin).
int64_t PLTMonotonicMicros();
void PLTSleepMicroseconds(int64_t microseconds);
// The wall clock: whole seconds since 1970-01-01 UTC and the milliseconds
// of the current second.
void PLTWallClock(int64_t* seconds, int* milliseconds);

// Test seam: replaces the monotonic clock behind PLTMonotonicSeconds/Millis/
// Micros with a source of microseconds (null restores the system clock);
// returns the source installed before.
typedef int64_t (*PLTMicrosSource)();
PLTMicrosSource PLTInstallMonotonicSource(PLTMicrosSource source);

// Test seam: replaces the wall clock behind PLTWallClock with a source of
// microseconds since 1970-01-01 UTC (null restores the system clock);
// returns the source installed before.
PLTMicrosSource PLTInstallWallClockSource(PLTMicrosSource source);
