// A map, its view layers and a raster view for the tests of the display
// road: the map makes view layers whose chain is, unless a test builds its
// own, one renderer painting a known pattern; the view counts its
// refreshes.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "../objects/tile_testutil.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"

namespace viewtest {

// What the pattern renderer paints at raster pixel (x, y), per channel.
inline unsigned char Pattern(int channel, int x, int y) {
  return static_cast<unsigned char>((x * (channel + 1) + 3 * y + 50 * channel) % 251);
}

class PatternRenderer : public TYRNRenderer {
 public:
  explicit PatternRenderer(TYRNObject* parent) : TYRNRenderer(parent, "Pattern") {}
  void RenderImageLayer(TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b, const XOMRect* pixels,
                        TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override {
    rects.push_back(*pixels);
    TYRNRenderer::RenderImageLayer(r, g, b, pixels, packed, pixmap);
  }
  void RenderImage(TYRNTile* r, TYRNTile* g, TYRNTile* b, const XOMRect* part) override {
    TYRNTile* const tiles[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
      for (int y = part->y; y < part->y + part->height; ++y)
        for (int x = part->x; x < part->x + part->width; ++x)
          tiles[c]->GetDataRef()[y * tiles[c]->GetXSize() + x] =
              Pattern(c, tiles[c]->GetXOff() + x, tiles[c]->GetYOff() + y);
  }
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
  std::vector<XOMRect> rects;
};

class TestViewLayer : public TYRNViewLayer {
 public:
  using TYRNViewLayer::SetRenderingChain;
  using TYRNViewLayer::TYRNViewLayer;
  void CreateRenderingChain() override {
    ++chains;
    if (make)
      make(this);
    else
      SetRenderingChain(new PatternRenderer(this));
  }
  PatternRenderer* Pattern() const { return dynamic_cast<PatternRenderer*>(GetHeadRenderer()); }
  std::function<void(TestViewLayer*)> make;
  int chains = 0;
};

class TestMap : public TYRNAbstractMap {
 public:
  TestMap(double x = 1000, double y = 800) : xExtent(x), yExtent(y) {}
  TYRNViewLayer* CreateViewLayer(TYRNObject* view, XOMEvObject* area, double xSize, double ySize,
                                 int printMode) override {
    ++created;
    auto* layer = new TestViewLayer(this, area, pixmap, view, xSize, ySize, tileSize, 255, 255, 255, printMode);
    layer->make = make;
    return layer;
  }
  double GetXSize() override { return xExtent; }
  double GetYSize() override { return yExtent; }
  using TYRNAbstractMap::FreeUpOldResoultionView;

  double xExtent, yExtent;
  int tileSize = 0;
  PMHPreferPixmap* pixmap = nullptr;
  std::function<void(TestViewLayer*)> make;
  int created = 0;
};

class TestView : public TYRNRasterView {
 public:
  TestView(TYRNAbstractMap* map, const char* name = "View", TYRNObject* area = nullptr)
      : TYRNRasterView(nullptr, name, map, area) {}
  int Refresh(XOMRect* rect, int flags) override {
    ++refreshes;
    return TYRNRasterView::Refresh(rect, flags);
  }
  int refreshes = 0;
};

// Serves the dispatcher's queues up to the limit until nothing is left.
inline void Drain(EvPriority limit = EvLow) {
  while (gpoDispatcher && gpoDispatcher->Dispatch(limit)) {
  }
}

}  // namespace viewtest
