// Maps drawn as one colour on a shown headless pixmap: what the frame and
// overview tests look at, pixel by pixel.
#pragma once

#include <cstdint>

#include "../wux/win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/wuutil.h"

// A 100 x 75 mm map whose view layers have nothing to draw but their
// background colour.
class SolidMap : public TYRNMap {
 public:
  SolidMap(const char* name, uint8_t r, uint8_t g, uint8_t b) : TYRNMap(nullptr, name), r(r), g(g), b(b) {
    SetPaperSize(0, 0, 100, 75);
  }
  TYRNViewLayer* CreateViewLayer(TYRNObject* view, XOMEvObject*, double xSize, double ySize, int printMode) override {
    if (ySize < 1) ySize = xSize * 0.75;
    return new TYRNTKVViewLayer(this, nullptr, nullptr, view, xSize, ySize, 0, r, g, b, printMode);
  }
  uint8_t r, g, b;
};

// A shown pixmap of the size, with the map model and the drawing
// strategies installed.
class SolidMapTest : public PixmapTest {
 protected:
  void Open(int width, int height) {
    WUEnsureDispatcher();
    TKVAppInstallMapModel();
    TYRNInstallDrawingStrategies();
    pixmap = Make(width, height, wuxEnd);
    NWTestPumpUntilIdle(1000);
  }
  // Runs every queued event and paint.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      NWTestPumpUntilIdle(1000);
      gpoDispatcher->DispatchLoop(EvAllButLowest);
    }
  }
  void TearDown() override {
    if (gpoDispatcher) gpoDispatcher->DispatchLoop(EvAllButLowest);
    PixmapTest::TearDown();
  }

  WUXPixmap* pixmap = nullptr;
};
