// The installed transformation functions, handed out only once all four are there.
#include "base/gdbfrmts/vembl/trnseam.h"

namespace {
TRNSeamHooks gHooks;
}

void TRNSetSeamHooks(const TRNSeamHooks* hooks) { gHooks = hooks ? *hooks : TRNSeamHooks{}; }

const TRNSeamHooks* TRNGetSeamHooks() {
  if (!gHooks.TRNAllocate || !gHooks.TRNCalculate || !gHooks.TRNTransform || !gHooks.TRNDeallocate) return nullptr;
  return &gHooks;
}
