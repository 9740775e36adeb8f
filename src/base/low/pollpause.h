// A moment's wait for threads that hand work to each other by polling.
#pragma once

#include <thread>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Waits a moment in a polling loop, `spins` being the polls so far: with
// the processor's pause hint (where it has one) while the wait is short,
// giving the processor up once it runs long.
inline void PollPause(int spins) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (spins < 4096) {
    _mm_pause();
    return;
  }
#else
  (void)spins;
#endif
  std::this_thread::yield();
}
