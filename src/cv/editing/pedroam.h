// The roaming mode of a viewer ("PEDELT"): a left drag moves the view over
// the map with the pointer (five times as far when fast), Escape during the
// drag puts the view back where the drag began.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class XOMEvent;
class WUXImageCursor;

class ZYQ_API PEDELT : public PEDMode {
 public:
  PEDELT(TYRNObject* parent, const char* name);
  ~PEDELT() override;
  PEDELT(const PEDELT&) = delete;
  PEDELT& operator=(const PEDELT&) = delete;
  const char* GetClassName() const override { return "PEDELT"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  int EscapePressed(WUXKeyEvent* key) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent*) override { return EndDrag(), 0; }
  int LeftDragReleased(TKVMouseButtonEvent*) override { return EndDrag(), 0; }
  // The view moves with the drag itself, never by edge scrolling.
  int AfterMouseEvent(TKVMouseButtonEvent*) override { return 0; }
  void LeavingMode() override;
  // Recentring roam: the view travels towards the point, one step a
  // completed refresh, until stopped.
  int Auxiliary1(TKVMouseButtonEvent* event) override;
  int Auxiliary2(TKVMouseButtonEvent* event) override;
  // The right button zooms as in the zoom mode.
  int RightButtonPressed(TKVMouseButtonEvent* event) override;
  int RightDrag(TKVMouseButtonEvent* event) override;
  int RightButtonReleased(TKVMouseButtonEvent* event) override;
  int RightDragReleased(TKVMouseButtonEvent* event) override;

  // Set: the next drags move the view five times the pointer distance.
  void SetFast(int on) { fastDrags = on ? 1 : 0; }
  int IsDragging() const { return dragging; }
  int IsRecentring() const { return recentring; }
  // Null when the program has no picture for it.
  WUXImageCursor* GetHandCursor() const { return handCursor; }

 private:
  void EndDrag();
  void Recentre();
  void StopRecentring();
  static void RecentreCB(XOMEvent* event);

  int dragging = 0;
  int fast = 0;
  int fastDrags = 0;
  int moved = 0;
  double dragX = 0, dragY = 0;
  int startX = 0, startY = 0;
  WUXImageCursor* handCursor = nullptr;
  int recentring = 0;
  double recentreX = 0, recentreY = 0;
  // The view whose refreshes carry the recentring on.
  TYRNObject* recentreView = nullptr;
};

ZYQ_API void RegisterRoamMode();
