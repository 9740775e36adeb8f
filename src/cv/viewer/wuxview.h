// The raster view that a viewer window shows in its pixmap. It renders one
// map, or one area of it, through a drawing strategy, keeps the viewer
// cursor and draws it, keeps its viewport inside the area's raster extent
// and answers the pixmap's expose and geometry events. The window replaces
// the view, never reuses it, when it shows another map area.
#pragma once

#include <cstdint>

#include "base/render/renderers/rasterview.h"
#include "base/xom/rect.h"

class PTNSubTree;
class TKVCursor;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNWUXView;
class ViewZoomer;
class WUXDrawContext;
class WUXPixmap;
class XOMArray;
class XOMEvent;
class XOMEvObject;
struct VDS_t;

// What the view asks of the display machinery that arrives with later
// work: the drawing strategy, painting the cursor through the cursor
// preferences and the window's message bar. A null entry leaves that step
// out (no strategy: Refresh answers 0).
struct TYRNWUXViewHooks {
  // Creates the "Default Strategy" child of the view.
  TYRNObject* (*createDefaultStrategy)(TYRNWUXView* view);
  // Redraws the rectangle (null: all) through the strategy.
  int (*refreshStrategy)(TYRNObject* strategy, XOMRect* rect, int flags);
  // Paints the cursor centred on the raster position into the buffers of
  // the rendered rectangle.
  void (*paintCursor)(TYRNWUXView* view, const XOMRect* rect, unsigned char** buffers, int x, int y);
  // The viewer window's message bar updates all its panes.
  void (*updateMessagePanes)(TYRNObject* window);
  // The "SelectionsBoundingBox" object made for the view (owned by it).
  TYRNObject* (*createSelectionBox)(TYRNWUXView* view);
  // The side of the cursor square in pixels, from the cursor preferences
  // (none: 5).
  int (*cursorSize)(TYRNWUXView* view);
};

// Installs the seams (null: none); answers the previous ones.
TYRNWUXViewHooks TYRNSetWUXViewHooks(const TYRNWUXViewHooks* seams);

class TYRNWUXView : public TYRNRasterView {
 public:
  // Raster sizes below 1 ask for the size that fits the map's paper in the
  // pixmap.
  TYRNWUXView(TYRNObject* parent, const char* name, TYRNMap* map, TYRNMapArea* area, WUXPixmap* pixmap,
              double rasterXSize, double rasterYSize);
  ~TYRNWUXView() override;

  const char* GetClassName() const override { return "TYRNWUXView"; }
  int Serialize(PTNSubTree* info) const override;
  void DestroyRespond() override;
  void RemoveChild(TYRNObject* child) override;
  int Refresh(XOMRect* rect, int flags) override;
  void SetPaperViewport(double x, double y, double width, double height) override;
  double GetMinXDPmm() override;
  double GetMinYDPmm() override;
  double GetMaxXDPmm() override;
  double GetMaxYDPmm() override;
  void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue) override;

  // Restores a view from a project; none when its map or area is missing.
  static TYRNObject* CreateTYRNWUXView(TYRNObject* parent, const char* name, PTNSubTree* tree);

  int RefreshInViewLayerCoords(XOMRect* rect, int flags);
  int GetPixmapWidth() const;
  int GetPixmapHeight() const;
  void SetViewportOrigin(int x, int y);
  void SetViewportClamped(int x, int y);
  void ZoomToPaperRect(double x, double y, double width, double height);
  double GetOneToOneResolution(TYRNMapLayer* layer);
  int IsRasterPosInside(int x, int y, int* outX, int* outY);
  int IsPixmapPosInside(int x, int y, int* outX, int* outY);
  int ClipToArea(int x, int y, int width, int height, int* outX, int* outY);
  VDS_t* GetScreenDevice() override;
  void UpdateCursor();
  void RecentreAndPush();
  void ZoomByFactor(double factor);
  void DrawCursor(XOMRect* rect, unsigned char** buffers, int redraw);
  void EraseCursor();
  void ClearOutside(XOMRect* rect);
  void UseDefaultStrategy();
  TYRNObject* GetDrawingStrategy() const { return strategy; }
  // Every refresh from now on goes through the strategy, one of the
  // view's children; the one it replaces stays a child. Null draws
  // nothing. A strategy that leaves the view hands over to the default.
  void SetDrawingStrategy(TYRNObject* next);

  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXDrawContext* GetDrawContext() const { return drawContext; }
  TYRNMap* GetTYRNMap() const;
  TYRNMapArea* GetMapArea() const;
  TKVCursor* GetCursor() const { return cursor; }
  ViewZoomer* GetZoomer() const { return zoomer; }
  // The zoom stack of the zoomer, null without one.
  XOMArray* GetZoomStack() const;
  TYRNObject* GetSelectionBox() const { return selectionBox; }

  // Set while a raster-size change waits for its refresh; the refresh task
  // clears it when a refresh completes. While set, cursor moves do not
  // draw the cursor.
  int IsRasterSizePending() const { return rasterSizePending; }
  void SetRasterSizePending(int pending) { rasterSizePending = pending; }
  int IsCursorDrawing() const { return cursorDrawing; }
  void SetCursorDrawing(int on) { cursorDrawing = on; }
  XOMRect GetCursorRect() const { return cursorRect; }
  int IsCursorCleared() const { return cursorCleared; }
  // Asked by a JFullRefreshRequestEvent; the strategy clears it.
  int NeedsFullRefresh() const { return fullRefresh; }
  void SetNeedsFullRefresh(int on) { fullRefresh = on; }
  // Origins of the last two rendered rectangles (0: the last).
  int GetLastRenderedX(int which) const { return lastRendered[which != 0].x; }
  int GetLastRenderedY(int which) const { return lastRendered[which != 0].y; }
  int GetPaintXOffset() const { return paintXOffset; }
  int GetPaintYOffset() const { return paintYOffset; }

 private:
  static void EventCB(XOMEvent* event);
  static void FullRefreshCB(XOMEvent* event);
  static void CursorRedrawCB(XOMEvent* event);
  static void WatchedDestroyedCB(XOMEvent* event);
  void InstallCallbacks();
  void RemoveCallbacks();
  void FitRasterSize(double* xSize, double* ySize) const;
  // The area's paper rectangle in raster coordinates; 0 without an area or
  // view layer.
  int AreaRasterRect(double* x0, double* y0, double* x1, double* y1);
  int CursorRasterPosition(int* x, int* y);

  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* drawContext = nullptr;
  struct Origin {
    int x = 0, y = 0;
  } lastRendered[2];
  TYRNObject* selectionBox = nullptr;
  VDS_t* screenDevice = nullptr;
  int rasterSizePending = 1;
  ViewZoomer* zoomer = nullptr;
  TYRNObject* strategy = nullptr;
  TKVCursor* cursor = nullptr;
  int cursorDrawing = 1;
  XOMRect cursorRect;
  int cursorCleared = 1;
  int paintXOffset = 0, paintYOffset = 0;
  int fullRefresh = 0;
  TYRNMapArea* watchedArea = nullptr;
  TYRNObject* watchedMap = nullptr;
  XOMEvObject* watchedSelection = nullptr;
  TYRNObject* watchedCursorMap = nullptr;
};

// Sends a JFullRefreshRequestEvent to the object.
void SendFullRefreshRequest(XOMEvObject* object);
// The child of that name, or none.
TYRNObject* GetNamedChildOf(TYRNObject* object, const char* name);
// The application's active view when it is a toolkit view, else none.
TYRNWUXView* TYRNGetActiveWUXView();
