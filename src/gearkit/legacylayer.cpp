#include "gearkit/legacylayer.h"

#include <cstdio>

#include "base/low/debug.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"

namespace {

WUXDisplay* gPrimary = nullptr;

}  // namespace

void LegacyLayerInit(int, char**, const char* appName) {
  WUEnsureDispatcher();
  if (!gPrimary) {
    gPrimary = new WUXDisplay("Primary", wuxShowToolTip, 1, wuxEnd);
    Debug(" <WUXOpenDisplay successful> ");
  }
  WUCreateGearApp(appName);
}

WUXDisplay* WUGetPrimaryDisplay() { return gPrimary; }

int PopupWarning(const char* text, const char*) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
  return 1;
}

void LegacyContextCloseDataSet() {}
