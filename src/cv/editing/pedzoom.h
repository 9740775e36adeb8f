// The zoom mode of a viewer ("PEDZoomArea"): a click zooms in by 2 at the
// click, a drag of either button zooms to the dragged box (the left one
// then returns to the default mode, the right one stays), a right click
// goes back to the previous zoom.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNWUXView;

// The zoomer's box and its zoom at a point, which come with the view's
// rectangle tracker; a null entry does nothing. Positions are view pixels.
struct PEDZoomBoxHooks {
  void (*startBox)(TYRNWUXView* view, double x, double y);
  void (*pullBox)(TYRNWUXView* view, double x, double y);
  // Zooms to the box when it is complete.
  void (*finishBox)(TYRNWUXView* view, double x, double y);
  void (*discardBox)(TYRNWUXView* view);
  // Draws, or erases (drawing again), the box moved by the scroll offsets.
  void (*drawBox)(TYRNWUXView* view, double scrollX, double scrollY);
  // Zooms in by 2 centred on the point.
  void (*zoomInAt)(TYRNWUXView* view, double x, double y);
};
// Answers the table installed before.
ZYQ_API PEDZoomBoxHooks PEDSetZoomBoxHooks(const PEDZoomBoxHooks* hooks);

// The zoom mode's box gestures, which other modes give their right button:
// start, pull and finish the box at the event's view position, and go back
// in the active view's zoom history.
ZYQ_API void PEDZoomBoxStart(TKVMouseButtonEvent* event);
ZYQ_API void PEDZoomBoxPull(TKVMouseButtonEvent* event);
ZYQ_API void PEDZoomBoxFinish(TKVMouseButtonEvent* event);
ZYQ_API void PEDZoomBack();

class ZYQ_API PEDZoomArea : public PEDMode {
 public:
  PEDZoomArea(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PEDZoomArea"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void EnteringMode() override;
  void LeavingMode() override;
  int EscapePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override { return Pull(event); }
  int LeftDrag(TKVMouseButtonEvent* event) override { return Pull(event); }
  int RightDrag(TKVMouseButtonEvent* event) override { return Pull(event); }
  int LeftButtonPressed(TKVMouseButtonEvent* event) override { return Start(event); }
  int RightButtonPressed(TKVMouseButtonEvent* event) override { return Start(event); }
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int RightButtonReleased(TKVMouseButtonEvent* event) override;
  int RightDragReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

 private:
  int Start(TKVMouseButtonEvent* event);
  int Pull(TKVMouseButtonEvent* event);
  // Empties the view's zoom history, and records the present view when
  // asked.
  static void ResetHistory(int record);
};

ZYQ_API void RegisterZoomMode();
