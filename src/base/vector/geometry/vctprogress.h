// Progress and cancellation of the vector geometry and analysis operations.
#pragma once

#include <cstdlib>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/progress.h"

// The shared cancellation error (number 3); never returns.
[[noreturn]] inline void VCTCancelled() {
  IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User Cancelled"));
  std::abort();
}

// Reports progress; a stop from the function is the cancellation error.
inline void VCTAdvance(IMPProgressFunc progress, void* data, double fraction, const char* message) {
  if (!progress(fraction, message, data)) VCTCancelled();
}

inline IMPProgressFunc VCTOrDummy(IMPProgressFunc progress) { return progress ? progress : IMPDummyProgress; }
