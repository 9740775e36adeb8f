// The clocks over clock_gettime, each with a replaceable microsecond source so that tests can set the time, and a
// nanosleep that carries on after signals.
#include "platform/clock/clock.h"

#include <cerrno>
#include <ctime>

namespace {
// Reads monotonic and wall time and sleeps. The monotonic readings share gSource and the wall
// clock uses gWallSource, so one can be replaced without the other. Sleeping consults neither
// source and takes real time.
PLTMicrosSource gSource = nullptr;
PLTMicrosSource gWallSource = nullptr;
}  // namespace

PLTMicrosSource PLTInstallMonotonicSource(PLTMicrosSource source) {
  PLTMicrosSource former = gSource;
  gSource = source;
  return former;
}

double PLTMonotonicSeconds() {
  if (gSource) return gSource() / 1e6;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int64_t PLTMonotonicMillis() { return PLTMonotonicMicros() / 1000; }

int64_t PLTMonotonicMicros() {
  if (gSource) return gSource();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are cut off, not rounded.
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

PLTMicrosSource PLTInstallWallClockSource(PLTMicrosSource source) {
  PLTMicrosSource former = gWallSource;
  gWallSource = source;
  return former;
}

void PLTWallClock(int64_t* seconds, int* milliseconds) {
  if (gWallSource) {
    const int64_t micros = gWallSource();
    if (seconds) *seconds = micros / 1000000;
    // A source value of 5250999 gives 5 seconds and 250 milliseconds.
    if (milliseconds) *milliseconds = static_cast<int>((micros % 1000000) / 1000);
    return;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (seconds) *seconds = static_cast<int64_t>(ts.tv_sec);
  if (milliseconds) *milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
}

void PLTSleepMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;
  // Split because tv_nsec must stay below one second: 1500000 becomes 1 s and 500000000 ns.
  timespec ts{static_cast<time_t>(microseconds / 1000000), static_cast<long>((microseconds % 1000000) * 1000)};
  // An interrupted nanosleep writes the time left into ts, so the next round sleeps just the
  // remainder; other errors end the loop.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
