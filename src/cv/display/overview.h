// Overviews: a whole map, or one area of it, reduced into a small toolkit
// pixmap with a box over it. In the viewer's overview the box marks what
// the main view shows; in subset tools it is a region the user drags and
// resizes, optionally as a grid of tiles. The last rendered pixels are kept
// so that the box can move without rendering again.
#pragma once

#include "base/render/renderers/rasterview.h"
#include "platform/export/zyqapi.h"

class GDBGeometryIF;
class TYRNColor;
class TYRNGeoref;
class TYRNMap;
class TYRNMapArea;
class TYRNOverview;
class TYRNWUXView;
class WUXDrawContext;
class WUXPixmap;
class XOMEvObject;

// What an overview needs of pieces that come later: the observer that
// keeps the viewer's overview box on the main view, the subset tools'
// observer, and the cursor child. A null entry leaves that piece out.
struct TYRNOverviewHooks {
  XOMEvObject* (*createOverviewObserver)(TYRNOverview* overview, TYRNWUXView* mainView);
  XOMEvObject* (*createSubsetObserver)(TYRNObject* overview, TYRNObject* parent);
  TYRNObject* (*createOverviewCursor)(TYRNOverview* overview, WUXPixmap* pixmap);
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNOverviewHooks* TYRNSetOverviewHooks(const TYRNOverviewHooks* hooks);

// Fills the viewer window's overview seams: the window's overview pixmap
// shows the area of its view.
ZYQ_API void TYRNInstallOverviews();

class ZYQ_API TYRNPixmapOverview : public TYRNRasterView {
 public:
  // A null context makes one of the overview's own on the pixmap.
  TYRNPixmapOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context, TYRNMap* map,
                     TYRNMapArea* area);
  ~TYRNPixmapOverview() override;
  const char* GetClassName() const override { return "TYRNPixmapOverview"; }
  int Refresh(XOMRect* rect, int flags) override;

  // Draws the box (the stored one when null: x, y, width, height) into
  // planes of the cached pixmap region's size.
  virtual void DrawBox(unsigned char* red, unsigned char* green, unsigned char* blue, const double* box);
  virtual void SetBox(double x1, double y1, double x2, double y2);
  void SetBoxColor(unsigned char red, unsigned char green, unsigned char blue);

  void Fit(int pixmapWidth, int pixmapHeight);
  void FitRect(double x, double y, double width, double height, int pixmapWidth, int pixmapHeight);

  // x, y, width, height in the overview's raster.
  const double* GetBox() const { return box; }
  XOMRect GetCachedRegion() const { return cachedRegion; }
  XOMRect GetPixmapRegion() const { return pixmapRegion; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  TYRNMap* GetMap() const;
  TYRNMapArea* GetArea() const;
  // How many times the overview rendered its map.
  int GetRenderCount() const { return renders; }
  // The paper rectangle the overview shows (the area's, else the map's).
  void PaperBounds(double* x0, double* y0, double* x1, double* y1) const;

 protected:
  // Shows planes of the cached pixmap region's size at that region.
  void Show(unsigned char* red, unsigned char* green, unsigned char* blue);
  // The application's box colour; 0 when it has none.
  int UsePreferredBoxColor();
  void Outline(unsigned char* planes[3], double left, double top, double right, double bottom);

  unsigned char* cached[3] = {nullptr, nullptr, nullptr};
  XOMRect cachedRegion{0, 0, 0, 0};
  XOMRect pixmapRegion{0, 0, 0, 0};
  double box[4] = {0, 0, 0, 0};
  WUXPixmap* pixmap;
  WUXDrawContext* context;
  WUXDrawContext* ownContext = nullptr;
  XOMEvObject* observer = nullptr;
  TYRNColor* boxColor = nullptr;
  int renders = 0;

 private:
  static void MapChangedCB(XOMEvent* event);
  static void ObserverGoneCB(XOMEvent* event);
  friend class TYRNOverview;
  friend class TYRNSubsetOverview;
};

class ZYQ_API TYRNOverview : public TYRNPixmapOverview {
 public:
  TYRNOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context, TYRNMap* map,
               TYRNMapArea* area);
  ~TYRNOverview() override;
  const char* GetClassName() const override { return "TYRNOverview"; }
  XOMEvObject* GetObserver() const { return observer; }
};

class ZYQ_API TYRNSubsetOverview : public TYRNPixmapOverview {
 public:
  TYRNSubsetOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context, TYRNMap* map,
                     TYRNMapArea* area);
  ~TYRNSubsetOverview() override;
  const char* GetClassName() const override { return "TYRNSubsetOverview"; }

  // Draws the tiles, or the plain box.
  void DrawBox(unsigned char* red, unsigned char* green, unsigned char* blue, const double* box) override;
  // Keeps the box inside the cached pixmap region.
  void SetBox(double x1, double y1, double x2, double y2) override;

  // Outlines the geometry (taken over; null for none), given in the
  // georeferencing (copied), in place of the plain box. With both the box
  // can no longer be dragged.
  void SetSubsetGeometry(GDBGeometryIF* geometry, const TYRNGeoref* georef);
  const GDBGeometryIF* GetSubsetGeometry() const { return geometry; }
  // 1 while the mouse moves and resizes the box.
  int IsBoxEditable() const { return mouse; }

  void ResetTiles();
  void SetTileCounts(int across, int down);
  void SetTileOverlap(double across, double down);
  void SetTileSize(double width, double height);
  // The tile size of that many pixels of the image the current area shows
  // first, in paper units; nothing without such an image.
  void SetTileSizeFromImage(double across, double down);
  double GetTileWidth() const { return tileWidth; }
  double GetTileHeight() const { return tileHeight; }

  // 0 outside; 1-4 the top, right, bottom and left edges; 5-8 the
  // top-left, top-right, bottom-right and bottom-left corners; 9 inside.
  int HitTest(double x, double y) const;
  void BeginDrag(int handle, double x, double y);
  void Drag(int handle, double x, double y);
  void EndDrag();
  int GetHandle() const { return handle; }

 private:
  static void MouseCB(XOMEvent* event);
  void InstallMouse(int on);
  void DrawGeometry(unsigned char* planes[3], const GDBGeometryIF* part);

  GDBGeometryIF* geometry = nullptr;
  // The child "GeorefCopy", or null.
  TYRNGeoref* georefCopy = nullptr;

  double dragX = -1, dragY = -1;
  int handle = 0;
  int across = 1, down = 1;
  double tileWidth = 0, tileHeight = 0;
  double overlapAcross = 0, overlapDown = 0;
  int mouse = 0;
};
