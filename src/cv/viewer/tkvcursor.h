// The viewer cursor: one point of the map, kept in paper coordinates, that
// the user moves with the mouse or a digitizer tablet and that the
// readouts, tools and linked windows read. It keeps the point on the map's
// paper, tells listeners when it moves, and converts it to view pixels and
// to georeferenced coordinates of an area.
#pragma once

#include "cv/app/tkvapp.h"
#include "cv/editing/abstractcursor.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class TYRNRasterView;
class TYRNWUXView;

struct TKVMapPoint {
  double x;
  double y;
};

// The map's layout grid arrives with the editing tools: 1 with the grid's
// spacing in paper units when the map has a grid that snaps. A null entry
// means no grid.
struct TKVCursorHooks {
  int (*snappingGrid)(TYRNMap* map, double* spacingX, double* spacingY);
};
// Installs the seams (null: none); answers the previous ones.
ZYQ_API TKVCursorHooks TKVSetCursorHooks(const TKVCursorHooks* seams);

class ZYQ_API TKVCursor : public TYRNAbstractCursor, public TKVViewCursor {
 public:
  // The view is the cursor's parent; the cursor takes the view's map and
  // pixmap.
  TKVCursor(TYRNRasterView* view, WUXPixmap* pixmap);
  ~TKVCursor() override;

  const char* GetClassName() const override { return "TKVCursor"; }

  // Refuses (0, position kept) a point off the map's paper; otherwise
  // stores it, announces a change and answers whether it lies on the
  // view's pixmap.
  int SetPosition(double x, double y) override;
  // From a view pixel; 0 when the pixel does not convert.
  int SetViewPosition(int px, int py);
  void GetPosition(double* x, double* y) override;
  TKVMapPoint GetPositionCopy() const { return {mapX, mapY}; }
  // The position in view raster pixels; 1 when on the pixmap. Nothing is
  // written when the conversion fails.
  int GetPixmapPosition(int* px, int* py);
  // The position in the georeferencing of the area (null: the view's area,
  // else the area with visible layers under the cursor); the area used, or
  // null with nothing written.
  TYRNObject* GetGeoPosition(double* gx, double* gy, TYRNObject* area) override;
  // A view raster point snapped to the map's layout grid; 1 when snapped.
  int SnapToGrid(double x, double y, double* outX, double* outY);

  void ProcessMouseEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent) override;

  TYRNRasterView* GetView() const;
  TYRNMap* GetMap() const { return map; }

 private:
  static void TabletCB(XOMEvent* event);
  static void ActiveMotionCB(XOMEvent* event);
  static void MapGoneCB(XOMEvent* event);
  // The parent when it is a viewer window's view, else null.
  TYRNWUXView* GetWUXView() const;
  void SetCursorDrawing(int flag);
  // Fills the cursor event from a view raster position.
  void FillCursorEvent(TKVMouseButtonEvent* cursorEvent, double rasterX, double rasterY);

  TYRNMap* map = nullptr;
  double mapX = 0;
  double mapY = 0;
};
