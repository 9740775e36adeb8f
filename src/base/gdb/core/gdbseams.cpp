// The file-object, vector-upgrade and native segment-check slots, the adoption of a handle by the layer, and the
// guard that closes a handle on failure.
#include "base/gdb/core/gdbseams.h"

#include "base/low/fptable.h"
#include "base/low/imperror.h"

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

void GDBAdoptHandle(FILE* fp) {
  fpSETflag(fp, FPF_GDB | FPF_SHARE);
  if (gFileObject.BuildFileObject) gFileObject.BuildFileObject(fp);
}

GDBCloseOnFailure::~GDBCloseOnFailure() {
  if (FILE* f = fp) IMPTrapHere([&] { GDBCloseHandle(f); });
}

GDBSegCheckFunc GDBSetNativeSegCheck(GDBSegCheckFunc check) {
  GDBSegCheckFunc former = gNativeSegCheck;
  gNativeSegCheck = check;
  return former;
}

GDBSegCheckFunc GDBGetNativeSegCheck() { return gNativeSegCheck; }
