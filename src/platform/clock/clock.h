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

// Test seams. PLTInstallMonotonicSource replaces the monotonic clock behind
// PLTMonotonicSeconds/Millis/Micros with a source of microseconds, and
// PLTInstallSleep replaces the sleep; null restores the system's. Each
// returns the one installed before.
typedef int64_t (*PLTMicrosSource)();
typedef void (*PLTSleepFunc)(int64_t microseconds);
PLTMicrosSource PLTInstallMonotonicSource(PLTMicrosSource source);
PLTSleepFunc PLTInstallSleep(PLTSleepFunc sleep);
