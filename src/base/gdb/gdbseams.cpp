/*
 * Holds the process-wide hook tables and the native segment check that other code installs and
 * looks up. Tables are copied, so the caller's need not outlive the call, and null restores the
 * empty table.
 */
#include "base/gdb/gdbseams.h"

namespace {

GDBFileObjectHooks gFileObject = {};
GDBVectorUpgradeHooks gUpgrade = {};
GDBSegCheckFunc gNativeSegCheck = nullptr;

}  // namespace

void GDBSetFileObjectHooks(const GDBFileObjectHooks* hooks) { gFileObject = hooks ? *hooks : GDBFileObjectHooks{}; }

const GDBFileObjectHooks& GDBGetFileObjectHooks() { return gFileObject; }

void GDBSetVectorUpgradeHooks(const GDBVectorUpgradeHooks* hooks) {
  gUpgrade = hooks ? *hooks : GDBVectorUpgradeHooks{};
}

const GDBVectorUpgradeHooks& GDBGetVectorUpgradeHooks() { return gUpgrade; }

// Answers the previous check so that a caller can put it back.
GDBSegCheckFunc GDBSetNativeSegCheck(GDBSegCheckFunc check) {
  GDBSegCheckFunc former = gNativeSegCheck;
  gNativeSegCheck = check;
  return former;
}

GDBSegCheckFunc GDBGetNativeSegCheck() { return gNativeSegCheck; }
