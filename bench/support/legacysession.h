// The headless window system and the legacy layer, started once for a
// benchmark; the dispatcher never waits for input between rounds, since
// nothing but the benchmark sends any.
#pragma once

#include <cstdlib>

#include "base/xom/dispatcher.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/win/winmain.h"

inline void StartLegacySession() {
  static bool started = false;
  if (started) return;
  started = true;
  static char program[] = "brisel";
  static char* argv[] = {program, nullptr};
  setenv("ZYQ_NW_BACKEND", "headless", 0);
  NWTestReset(1280, 1024, 24);
  WuxWinMain(NWGetModuleHandle(), 1, argv);
  LegacyLayerInit(1, argv, "brisel");
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
}
