// The zoom and pan commands of a viewer view: overviews of the map, an area
// or a layer, one image pixel to one view pixel, zoom by a factor or onto a
// region of the view, and panning kept inside the shown area. Each command
// that changes the view records the new state and marks the project
// modified.
#pragma once

#include "platform/export/zyqapi.h"

class DigitizeRectangle;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNWUXView;
class XOMArray;

class ZYQ_API ViewZoomer {
 public:
  explicit ViewZoomer(TYRNWUXView* view);
  ~ViewZoomer();
  ViewZoomer(const ViewZoomer&) = delete;
  ViewZoomer& operator=(const ViewZoomer&) = delete;

  TYRNWUXView* GetView() const { return view; }
  // The recorded view states, owned by the zoomer.
  XOMArray* GetZoomStack() const { return zoomStack; }

  void ZoomToMapOverview();
  // Null: the current area of the view's map.
  void ZoomToAreaOverview(TYRNMapArea* area);
  void ZoomToOverview();
  // Null: the current layer of the view's map.
  void ZoomToLayerOverview(TYRNMapLayer* layer);
  // The raster size at which one pixel of the layer's image is one view
  // pixel; 0 when the layer lacks what it needs.
  int RasterSizeForOneToOne(TYRNMapLayer* layer, double* width, double* height);
  // Null: the raster layer under the cursor, else the active layer.
  void ZoomOneToOne(TYRNMapLayer* layer);
  // The raster layer ZoomOneToOne(null) takes now; null when it would do
  // nothing.
  TYRNMapLayer* OneToOneLayer() const;
  // After a file was added: 1:1 on its centre, or the configured zoom.
  void ZoomToLayerCentre(TYRNMapLayer* layer);
  // 1 when the raster size changed.
  int ZoomByFactor(double factor);
  int ZoomIn() { return ZoomByFactor(2.0); }
  int ZoomOut() { return ZoomByFactor(0.5); }
  // Shows the whole paper at that many view pixels; 1 when the size
  // changed. The caller refreshes.
  int SetPaperExtent(double width, double height) { return SetRasterSizeIfChanged(width, height); }
  // The bounds of the view's selected shapes with a margin of 15 view
  // pixels; nothing without a selection.
  void ZoomToSelectionBox();
  // The selected shapes of the vector layer with a margin of 5 view
  // pixels; nothing for another layer or without a selected shape.
  void ZoomToShapeSelection(TYRNMapLayer* layer);
  // Pans the middle of the selection to the middle of the viewport, where
  // the cursor goes too.
  void CentreOnSelectionBox();
  // The cursor moves n view pixels; within 16 pixels of the viewport's
  // edge it moves towards, the view pans by a quarter of the viewport.
  void MoveCursorLeft(int n);
  void MoveCursorRight(int n);
  void MoveCursorUp(int n);
  void MoveCursorDown(int n);
  // View pixels; the region is cut to the shown area (or the paper).
  void ZoomToRegion(int x0, int y0, int x1, int y1);
  // View pixels, cut at the edges of the shown area.
  void Pan(int dx, int dy);
  // Zooms in by 2 around the view pixel, where the cursor goes first.
  void ZoomInAt(double x, double y);

  // The rectangle dragged with the mouse to zoom onto, in view pixels: a
  // press starts it while it is empty, a drag pulls its free corner, a
  // further point completes it and zooms to it.
  void CreateTracker();
  // 1 when there was a tracker.
  int DestroyTracker();
  void TrackerPress(double x, double y);
  void TrackerDrag(double x, double y);
  void TrackerPoint(double x, double y);
  // Takes the box off the screen and forgets it.
  void DiscardTracker();
  // Draws the box, or takes it off again (drawing it a second time).
  void DrawTracker(double scrollX, double scrollY);
  // Zooms to the tracker's box once it holds both corners.
  void FinishRectangle();
  DigitizeRectangle* GetTracker() const { return tracker; }
  // The map distance of n view pixels along x.
  double PixelDistance(int n);

  // Re-renders around the cursor after a change of resolution, keeps the
  // viewport inside the shown area and records the state.
  void ApplyZoom();
  // Pushes the view's state on the zoom stack and marks the project
  // modified.
  void RecordAndNotify();
  // 1 when the view's raster size changed (a cancelled task changes
  // nothing); sizes are capped at 2147483647 pixels and must be finite.
  int SetRasterSizeIfChanged(double width, double height);
  int SetZoomFactor(double factor);

 private:
  void ShowMessage(const char* text, double value);
  // The selection's box in view pixels; 0 without one.
  int SelectionViewBox(double* x0, double* y0, double* x1, double* y1) const;
  // dx, dy: -1, 0 or 1.
  void MoveCursor(int n, int dx, int dy);
  void ShowScrollBars(int show);

  TYRNWUXView* view;
  XOMArray* zoomStack;
  DigitizeRectangle* tracker = nullptr;
};

struct PEDZoomBoxHooks;
// The zoom modes' box and click zoom carried out by the active view's
// zoomer.
void ViewZoomerFillZoomBoxHooks(PEDZoomBoxHooks* hooks);
