// The viewer mode in which the user drags the box of an overview to pan the
// main view, or drags one of its corners to zoom it; the box keeps the main
// view's proportions while a corner is dragged.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class TYRNPixmapOverview;
class TYRNWUXView;

class ZYQ_API PEDOverview : public PEDMode {
 public:
  PEDOverview(TYRNObject* machine, const char* name, TYRNPixmapOverview* overview, TYRNWUXView* mainView);
  ~PEDOverview() override;
  const char* GetClassName() const override { return "PEDOverview"; }

  // Positions are in the overview's raster.
  void Reset();
  void EnteringMode() override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;

  // Writes x, y, width, height; 0 without an overview.
  int GetBox(double* box) const;
  int IsInside(double x, double y) const;
  // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right; 0 none.
  int HitCorner(double x, double y) const;
  void Track(double x, double y);
  void ZoomMainView();
  void PanMainView();

  int GetCorner() const { return corner; }
  int IsMoving() const { return moving; }
  int GetLastCursor() const { return lastCursor; }

 private:
  int Release(double x, double y);
  static void UpdateCursorOnce(void* data);

  int corner = 0;
  int moving = 0;
  double anchor[2] = {0, 0};
  double dragged[2] = {0, 0};
  double offset[2] = {0, 0};
  double last[2] = {0, 0};
  double pressed[2] = {0, 0};
  int lastCursor = 0;
  TYRNWUXView* mainView;
  TYRNPixmapOverview* overview;
};
