// Making a signature with empty name and description, zeroed statistics arrays for 16 channels, threshold 3 and bias
// 1, and freeing it.
#include "base/gdbfrmts/common/sigrecord.h"

#include <cstdlib>
#include <cstring>

// Builds a signature record from separately allocated parts on the C heap and releases it part by
// part. A half-built record goes through SigFree just as a finished one does, so an added array
// needs a place in the allocation, the check and the release alike.
SigRecord* SigCreate() {
  auto* r = static_cast<SigRecord*>(std::calloc(1, sizeof(SigRecord)));
  if (!r) return nullptr;
  // One zeroed byte is an empty text that can be freed like a longer one.
  r->Name = static_cast<char*>(std::calloc(1, 1));
  r->Description = static_cast<char*>(std::calloc(1, 1));
  r->ChannelList = static_cast<int32_t*>(std::calloc(SIG_MAX_CHANNELS, sizeof(int32_t)));
  double** arrays[] = {&r->Mean, &r->StdDev, &r->LowerPP, &r->UpperPP};
  for (double** a : arrays) *a = static_cast<double*>(std::calloc(SIG_MAX_CHANNELS, sizeof(double)));
  r->ICovariance = static_cast<double*>(std::calloc(SIG_MATRIX_SIZE, sizeof(double)));
  r->Covariance = static_cast<double*>(std::calloc(SIG_MATRIX_SIZE, sizeof(double)));
  r->Threshold = 3.0;
  r->Bias = 1.0;
  // One check after all the allocations is enough: each pointer is null or valid by now, and free
  // ignores null.
  if (!r->Name || !r->Description || !r->ChannelList || !r->Mean || !r->StdDev || !r->LowerPP || !r->UpperPP ||
      !r->ICovariance || !r->Covariance) {
    SigFree(r);
    return nullptr;
  }
  return r;
}

void SigFree(SigRecord* r) {
  if (!r) return;
  std::free(r->Name);
  std::free(r->Description);
  std::free(r->ChannelList);
  std::free(r->Mean);
  std::free(r->StdDev);
  std::free(r->LowerPP);
  std::free(r->UpperPP);
  std::free(r->ICovariance);
  std::free(r->Covariance);
  std::free(r);
}
