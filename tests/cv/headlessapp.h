// An application on a new headless screen with the map model installed, a
// top-level window for the case's stand-in elements, and a vector map
// layer whose data layer the case makes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "cv/app/tkvapp.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "guitestsupport.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/window.h"

struct TypedVectorLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit TypedVectorLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
  using TYRNMapVectorLayer::StoreSelectable;
};

class HeadlessAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NWTestReset(800, 600, 24);
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    app = new TKVApp("Test", 1, argv);
    formerApp = SetTKVApp(app);
    TKVAppInstallMapModel();
    display.reset(new WUXDisplay("Screen", wuxEnd));
    toplevel = new WUXWindow(display.get(), "W", wuxEnd);
  }
  void TearDown() override {
    toplevel->DestroyNow();
    display.reset();
    OwnDispatcher::Drain();
    SetTKVApp(formerApp);
    app->DestroyNow();
  }

  OwnDispatcher dispatcher;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  std::unique_ptr<WUXDisplay> display;
  WUXWindow* toplevel = nullptr;
};
