#include "base/gdb/gdbseams.h"

#include "base/low/fptable.h"
#include "base/gdb/gdbinfo.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"

namespace {

GDBFileObjectHooks gFileObject = {};
GDBVectorUpgradeHooks gUpgrade = {};
GDBCloseFunc gClose = nullptr;
GDBSegCheckFunc gNativeSegCheck = nullptr;

void PlainClose(FILE* fp) {
  GDBInfo_s* info = GDBHandleInfo(fp, 29);
  if (!info) IMPErrChar(29, IMP_ERROR, "fp", fp2filename(fp));
  if (fpTestFlag(fp, FPF_SHARE) && fpGetRefCount(fp) > 1) {
    DebugOver(2, "<GDBClose(%s) on sharable file translated to fpDereference()>\n", fp2filename(fp));
    fpDereference(fp);
    return;
  }
  if (info->Close) info->Close(fp);
  if (gFileObject.DestroyFileObject) gFileObject.DestroyFileObject(fp);
}

}  // namespace

void GDBSetFileObjectHooks(const GDBFileObjectHooks* hooks) { gFileObject = hooks ? *hooks : GDBFileObjectHooks{}; }

const GDBFileObjectHooks& GDBGetFileObjectHooks() { return gFileObject; }

void GDBSetVectorUpgradeHooks(const GDBVectorUpgradeHooks* hooks) {
  gUpgrade = hooks ? *hooks : GDBVectorUpgradeHooks{};
}

const GDBVectorUpgradeHooks& GDBGetVectorUpgradeHooks() { return gUpgrade; }

GDBCloseFunc GDBSetCloseFunc(GDBCloseFunc close) {
  GDBCloseFunc former = gClose;
  gClose = close;
  return former;
}

int GDBCloseHandle(FILE* fp) {
  if (gClose) return gClose(fp);
  return IMPTrap([&] { PlainClose(fp); }) ? 0 : 1;
}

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
