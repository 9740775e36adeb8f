// What the viewer benchmarks stand on: the headless window system, the
// legacy layer, an application with the map model, and views whose
// strategy draws nothing.
#pragma once

#include "cv/app/tkvapp.h"
#include "cv/viewer/wuxview.h"
#include "legacysession.h"

// Starts it all once; answers the application.
inline TKVApp* StartViewerSession() {
  StartLegacySession();
  static char program[] = "brisel";
  static char* argv[] = {program, nullptr};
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
