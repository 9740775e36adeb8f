// The generator's step by Schrage's decomposition within 32 bits, its seeding (from the monotonic clock for seed 0),
// reals in (0, 1) and a normal deviate as the sum of twelve of them.
#include "base/low/random.h"

#include <cstdint>

#include "platform/clock/clock.h"

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773;  // kModulus / kMultiplier
constexpr int32_t kRemainder = 2836;   // kModulus % kMultiplier

int32_t gSeed = -1;

}  // namespace

int IMPRandInt() {
  // Schrage's decomposition keeps every product inside 32 bits.
  int32_t next = kMultiplier * (gSeed % kQuotient) - kRemainder * (gSeed / kQuotient);
  if (next <= 0) next += kModulus;
  gSeed = next;
  return gSeed;
}

int IMPInitRandom(int seed) {
  // The process clock alone would start near the same count in every run;
  // the monotonic clock's own count differs from run to run.
  if (seed == 0) seed = static_cast<int>(PLTMonotonicMicros() % (int64_t{1} << 31));
  // A multiple of the modulus is a fixed point of the generator (it would
  // answer the modulus for ever, and IMPRandom 1.0).
  if (seed % kModulus == 0) seed = 1;
  gSeed = seed;
  IMPRandInt();
  return seed;
}

double IMPRandom() { return IMPRandInt() * 4.656612875245797e-10; }

double IMPRandNorm(double deviation) {
  double sum = 0.0;
  for (int i = 0; i < 12; ++i) sum += IMPRandom();
  return (sum - 6.0) * deviation;
}
