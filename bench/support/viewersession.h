// What the viewer benchmarks stand on: the headless window system, the
// legacy layer, an application with the map model, and views whose
// strategy draws nothing.
#pragma once

#include <cstdlib>

#include "base/xom/dispatcher.h"
#include "cv/tkvapp.h"
#include "cv/wuxview.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/win/winmain.h"

// Starts it all once; answers the application.
inline TKVApp* StartViewerSession() {
  static char program[] = "brisel";
  static char* argv[] = {program, nullptr};
  setenv("ZYQ_NW_BACKEND", "headless", 0);
  NWTestReset(1280, 1024, 24);
  WuxWinMain(NWGetModuleHandle(), 1, argv);
  LegacyLayerInit(1, argv, "brisel");
  // The dispatcher must not wait for input between rounds: nothing but
  // the benchmark sends any.
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  auto* app = new TKVApp("Bench", 1, argv);
  SetTKVApp(app);
  TKVAppInstallMapModel();
  static const TYRNWUXViewHooks seams = [] {
    TYRNWUXViewHooks s{};
    s.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
    s.refreshStrategy = [](TYRNObject*, XOMRect*, int) { return 1; };
    return s;
  }();
  TYRNSetWUXViewHooks(&seams);
  return app;
}
