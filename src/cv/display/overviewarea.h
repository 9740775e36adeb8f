// The toolkit area an overview draws in: its pixmap and drawing context,
// the one overview object it hosts at a time, and the pixmap's exposes,
// resizes and visibility changes handed on to that object.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class TYRNMap;
class TYRNMapArea;
class TYRNObject;
class TYRNOverview;
class TYRNPixmapOverview;
class TYRNSubsetOverview;
class TYRNWUXView;
class WUXDrawContext;
class WUXPixmap;
class XOMEvent;

class ZYQ_API TYRNOverviewArea : public WUXArea {
 public:
  template <class... A>
  TYRNOverviewArea(WUXParent* parent, const char* name, A... args)
      : TYRNOverviewArea(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  TYRNOverviewArea(WUXParent* parent, const char* name, const WUXResList& resources);
  ~TYRNOverviewArea() override;

  // Each detaches the overview shown before, then hosts a new one named
  // "TYRNOverview" on the pixmap: the viewer's, under the view it follows,
  // or a subset tool's, under that tool.
  TYRNOverview* AttachViewOverview(TYRNWUXView* view, TYRNMap* map, TYRNMapArea* area);
  TYRNSubsetOverview* AttachSubsetOverview(TYRNObject* parent, TYRNMap* map, TYRNMapArea* area);
  // Clears the pixmap and destroys the hosted overview; nothing when empty.
  void DetachOverview();

  void Resize(int width, int height) override;
  // The pixmap takes the area's client size and is cleared.
  virtual void ResizePixmap();

  TYRNPixmapOverview* GetOverview() const { return overview; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXDrawContext* GetDrawContext() const { return context; }

 private:
  void Host(TYRNPixmapOverview* hosted);
  void Clear();
  static void ExposeCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void VisibilityCB(XOMEvent* event);
  static void OverviewGoneCB(XOMEvent* event);
  static void PixmapGoneCB(XOMEvent* event);

  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  TYRNPixmapOverview* overview = nullptr;
};
