// Progress and cancellation of the vector analysis operations: the
// geometry layer's, which the analyses share.
#pragma once

#include "base/vector/geometry/vctprogress.h"
