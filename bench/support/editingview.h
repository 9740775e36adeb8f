// What the editing benchmarks draw on: the headless screen with the GDI
// devices, and a view of a map area on a shown window, which the
// application takes as its active view.
#pragma once

#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

inline TYRNObject*& EditingActiveView() {
  static TYRNObject* view = nullptr;
  return view;
}

// A square view of the area, `side` pixels across, drawn once.
inline TYRNWUXView* ShowEditingView(TYRNMap* map, TYRNMapArea* area, int side) {
  NWTestReset(side + 64, side + 64, 24);
  WINInstallNativeLayer();
  WINGetStartup()->hInstance = NWGetModuleHandle();
  GDIRegisterDevices();
  static TKVAppHooks links = *TKVGetAppHooks();
  links.activeView = [](TKVApp*) { return EditingActiveView(); };
  TKVSetAppHooks(&links);
  auto* display = new WUXDisplay("Screen", wuxEnd);
  auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  auto* pixmap = new WUXPixmap(window, "ViewP", wuxXSize, side, wuxYSize, side, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  auto* view = new TYRNWUXView(nullptr, "View", map, area, pixmap, side, side);
  EditingActiveView() = view;
  NWTestPumpUntilIdle(1000);
  return view;
}
