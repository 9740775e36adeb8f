/*
 * Holds a bare pointer that SetTKVApp swaps; nothing here deletes it.
 */
#include "cv/tkvapp.h"

namespace {
TKVApp* gApp = nullptr;
}

TKVApp* GetTKVApp() { return gApp; }

TKVApp* SetTKVApp(TKVApp* app) {
  TKVApp* former = gApp;
  gApp = app;
  return former;
}
