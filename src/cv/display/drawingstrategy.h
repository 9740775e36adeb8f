// How a toolkit map view redraws. The view does not draw itself: every
// redraw request goes to its current drawing strategy, a child object of
// the view. The display strategy renders the view's layers through its view
// layer as a cancellable task, scrolls pixels already on screen when the
// viewport only moved, and copies the rendered planes into the view's
// pixmap. The tile-tools strategy redraws whole views only and draws the
// outlines of map areas over the picture.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"

class TYRNAbstractMap;
class TYRNMapArea;
class TYRNWUXView;
class WUXImage;
struct VDS_t;

// Makes toolkit map views create their "Default Strategy" and redraw
// through their current strategy.
ZYQ_API void TYRNInstallDrawingStrategies();

class ZYQ_API TYRNDrawingStrategy : public TYRNObject {
 public:
  TYRNDrawingStrategy(TYRNObject* view, const char* name);
  ~TYRNDrawingStrategy() override;

  const char* GetClassName() const override { return "TYRNDrawingStrategy"; }

  // requested is in view (pixmap) coordinates, null for the whole view;
  // immediate asks for a redraw that finishes now, without a cancellable
  // task. 1: drawn or nothing to draw; 0: nothing drawn.
  virtual int Refresh(const XOMRect* requested, int immediate) = 0;
  // Called on freshly rendered planes (region width x height bytes each,
  // rows from the top) before they are shown.
  virtual void DecorateBuffers(const XOMRect* region, unsigned char* red, unsigned char* green, unsigned char* blue);

  // The parent view when it is a toolkit map view, else null.
  TYRNWUXView* GetView() const;
};

// Rendering helpers shared by the strategies; it holds no data.
class ZYQ_API TYRNDrawingUtility : public TYRNObject {
 public:
  TYRNDrawingUtility();
  ~TYRNDrawingUtility() override;

  const char* GetClassName() const override { return "TYRNDrawingUtility"; }

  // Renders the viewport of source for view into three new planes (the old
  // ones are freed first); *rect becomes the rendered rectangle. 0 without
  // source, view or view layer.
  int CacheFrame(TYRNWUXView* view, XOMRect* rect, TYRNAbstractMap* source, unsigned char** red, unsigned char** green,
                 unsigned char** blue);
  // Draws the image whole at rect less the viewport origin, then clears the
  // message bar; the image is destroyed.
  void DrawImage(TYRNWUXView* view, const XOMRect* rect, WUXImage* image);
  void DrawCursorInBuffers(TYRNWUXView* view, const XOMRect* rect, unsigned char* red, unsigned char* green,
                           unsigned char* blue);
  // Clears the pixmap outside the viewport when the viewport is narrower or
  // lower than rect.
  void FitPixmapToViewport(TYRNWUXView* view, const XOMRect* rect);
};

class ZYQ_API TYRNDisplayStrategy : public TYRNDrawingStrategy {
 public:
  TYRNDisplayStrategy(TYRNObject* view, const char* name);
  ~TYRNDisplayStrategy() override;

  const char* GetClassName() const override { return "TYRNDisplayStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;

  // R (the part of the viewport to draw, in view-layer pixels) and K (the
  // pixmap must be cleared outside what is drawn).
  void ComputeRefreshRect(const XOMRect* requested, XOMRect* rect, int* clearOutside);
  int CanScroll();
  void ScrollRefresh(const XOMRect* rect);
  int RenderRegion(const XOMRect* rect, int immediate, int clearOutside, int full);

 private:
  // Set while this strategy renders: a nested dispatch inside the render
  // must not start a second render of the same strategy.
  int rendering = 0;
  // Set while the pixels are scrolled and the uncovered strips redrawn;
  // the viewport of that moment, so that a strip is abandoned when the
  // user moved the view meanwhile.
  int scrolling = 0;
  XOMRect snapshot;
  // The refresh being computed covers the whole view: the cursor drawn
  // before goes with the old picture and needs no erasing of its own.
  int wholeView = 0;
};

// One outline to draw: the area and its kind (colours 0 to 3). A list ends
// with an entry whose area is null.
struct TYRNTileOutline {
  TYRNMapArea* area;
  int kind;
};

class ZYQ_API TYRNDisplayTileToolsStrategy : public TYRNDrawingStrategy {
 public:
  TYRNDisplayTileToolsStrategy(TYRNObject* view, const char* name);
  ~TYRNDisplayTileToolsStrategy() override;

  const char* GetClassName() const override { return "TYRNDisplayTileToolsStrategy"; }
  int Refresh(const XOMRect* requested, int immediate) override;
  void DecorateBuffers(const XOMRect* region, unsigned char* red, unsigned char* green, unsigned char* blue) override;

  // Copies count entries, the terminating one included.
  void SetTileOutlines(const TYRNTileOutline* entries, int count);
  // The device colour of the entry's kind; a null entry or another kind
  // keeps the colour.
  void SetOutlineColor(const TYRNTileOutline* entry);

  const TYRNTileOutline* GetTileOutlines() const { return outlines; }
  VDS_t* GetDevice() const { return device; }

 private:
  void DrawAreaOutline(TYRNWUXView* view, TYRNMapArea* area, const XOMRect* region);

  TYRNTileOutline* outlines = nullptr;
  VDS_t* device = nullptr;
  TYRNDrawingUtility* utility = nullptr;
};
