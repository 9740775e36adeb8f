// A map view on a headless pixmap, as the cursor, the zoomer and the view
// itself see it: an application with the map model installed, a strategy
// seam the test fills, and the maps and views the test makes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "mapmodel/eventlog.h"
#include "wux/pixmap.h"

// What every view test stands on: an application with the map model
// installed, the view's strategy seams, a 400-pixel-wide pixmap, and the
// maps and views the test makes, destroyed in reverse order.
class ViewFixtureBase : public ::testing::Test {
 protected:
  // With null links the map model installs its own.
  void StartApp(const TKVAppHooks* appLinks) {
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    app = new TKVApp("Test", 1, argv);
    formerApp = SetTKVApp(app);
    formerLinks = TKVGetAppHooks();
    TKVSetAppHooks(appLinks);
    TKVAppInstallMapModel();
  }
  void OpenPixmap(const TYRNWUXViewHooks& seams, int height) {
    formerSeams = TYRNSetWUXViewHooks(&seams);
    pixmap = new WUXPixmap(nullptr, "ViewP", wuxXSize, 400, wuxYSize, height, wuxEnd);
  }
  void TearDown() override {
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->DestroyNow();
    pixmap->DestroyNow();
    Pump();
    TYRNSetWUXViewHooks(&formerSeams);
    TKVSetAppHooks(formerLinks);
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  // Paper of the given size in millimetres, at the origin; under root when
  // the test set one, else owned by the fixture.
  TYRNMap* NewMap(double width, double height, const char* name = "Map") {
    auto* map = new TYRNMap(root, name);
    map->SetPaperSize(0, 0, width, height);
    if (!root) owned.push_back(map);
    return map;
  }
  // Ground in metres at scale 1000: one paper millimetre per metre.
  TYRNMapArea* NewArea(TYRNMap* map, double x, double y, double width, double height) {
    auto* area = new TYRNMapArea(map, x, y, 0, 0, 0, 0, width, height, 1000, "A", 1);
    map->AdoptArea(area);
    return area;
  }
  TYRNWUXView* NewView(TYRNMap* map, TYRNMapArea* area = nullptr, double rasterX = -1, double rasterY = -1) {
    auto* view = new TYRNWUXView(parent, "View", map, area, pixmap, rasterX, rasterY);
    if (!parent) owned.push_back(view);
    Pump();
    return view;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TKVAppHooks* formerLinks = nullptr;
  TYRNWUXViewHooks formerSeams{};
  WUXPixmap* pixmap = nullptr;
  TYRNObject* root = nullptr;
  TYRNObject* parent = nullptr;
  std::vector<TYRNObject*> owned;
};

class ViewFixture : public ViewFixtureBase {
 protected:
  static inline TYRNObject* activeView = nullptr;
  static inline int refreshes = 0;

  void SetUp() override {
    StartApp(nullptr);
    // The map model's own links, with the active view the test's.
    links = *TKVGetAppHooks();
    links.activeView = [](TKVApp*) { return activeView; };
    TKVSetAppHooks(&links);
    TYRNWUXViewHooks seams{};
    seams.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
    seams.refreshStrategy = [](TYRNObject*, XOMRect*, int) { return ++refreshes, 1; };
    refreshes = 0;
    OpenPixmap(seams, 400);
  }
  void TearDown() override {
    activeView = nullptr;
    ViewFixtureBase::TearDown();
  }

  TKVAppHooks links{};
};
