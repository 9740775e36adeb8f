// A repeatable random-number generator (the minimal standard generator).
//
// One process-wide seed; without IMPInitRandom every run gives the same
// sequence.
#pragma once

#include "platform/export/zyqapi.h"

// Seeds the generator (0 asks for a seed taken from the clock), advances it
// once and answers the seed used.
ZYQ_API int IMPInitRandom(int seed);
// The next integer from 1 to 2,147,483,646.
ZYQ_API int IMPRandInt();
// The next real in (0, 1).
ZYQ_API double IMPRandom();
// The next approximately normal real with mean 0 and the given deviation.
ZYQ_API double IMPRandNorm(double deviation);
