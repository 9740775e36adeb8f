// A map view on a headless pixmap, as the cursor and the zoomer see it: an
// application whose active view the test chooses, the map model's links,
// and a strategy that only counts its refreshes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cv/cvbase/maparea.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/tkvapp.h"
#include "cv/wuxview.h"
#include "cvbase/eventlog.h"
#include "wux/pixmap.h"

class ViewFixture : public ::testing::Test {
 protected:
  static inline TYRNObject* activeView = nullptr;
  static inline int refreshes = 0;

  void SetUp() override {
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    app = new TKVApp("Test", 1, argv);
    formerApp = SetTKVApp(app);
    formerLinks = TKVGetAppLinks();
    TKVSetAppLinks(nullptr);
    TKVAppInstallMapModel();
    // The map model's own links, with the active view the test's.
    links = *TKVGetAppLinks();
    links.activeView = [](TKVApp*) { return activeView; };
    TKVSetAppLinks(&links);
    TYRNWUXViewSeams seams{};
    seams.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
    seams.refreshStrategy = [](TYRNObject*, XOMRect*, int) { return ++refreshes, 1; };
    formerSeams = TYRNSetWUXViewSeams(&seams);
    refreshes = 0;
    pixmap = new WUXPixmap(nullptr, "ViewP", wuxXSize, 400, wuxYSize, 400, wuxEnd);
  }
  void TearDown() override {
    activeView = nullptr;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->DestroyNow();
    pixmap->DestroyNow();
    Pump();
    TYRNSetWUXViewSeams(&formerSeams);
    TKVSetAppLinks(formerLinks);
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  // Paper of the given size in millimetres, at the origin.
  TYRNMap* NewMap(double width, double height) {
    auto* map = new TYRNMap(nullptr, "Map");
    map->SetPaperSize(0, 0, width, height);
    owned.push_back(map);
    return map;
  }
  // Ground in metres at scale 1000: one paper millimetre per metre.
  TYRNMapArea* NewArea(TYRNMap* map, double x, double y, double width, double height) {
    auto* area = new TYRNMapArea(map, x, y, 0, 0, 0, 0, width, height, 1000, "A", 1);
    map->AdoptArea(area);
    return area;
  }
  TYRNWUXView* NewView(TYRNMap* map, TYRNMapArea* area = nullptr, double rasterX = -1, double rasterY = -1) {
    auto* view = new TYRNWUXView(nullptr, "View", map, area, pixmap, rasterX, rasterY);
    owned.push_back(view);
    Pump();
    return view;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TKVAppLinks* formerLinks = nullptr;
  TKVAppLinks links{};
  TYRNWUXViewSeams formerSeams{};
  WUXPixmap* pixmap = nullptr;
  std::vector<TYRNObject*> owned;
};
