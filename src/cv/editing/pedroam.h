// The roaming mode of a viewer ("PEDELT"): a left drag moves the view over
// the map with the pointer (five times as far when fast), Escape during the
// drag puts the view back where the drag began.
#pragma once

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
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

  // Set: the next drags move the view five times the pointer distance.
  void SetFast(int on) { fastDrags = on ? 1 : 0; }
  int IsDragging() const { return dragging; }
  // Null when the program has no picture for it.
  WUXImageCursor* GetHandCursor() const { return handCursor; }

 private:
  void EndDrag();

  int dragging = 0;
  int fast = 0;
  int fastDrags = 0;
  int moved = 0;
  double dragX = 0, dragY = 0;
  int startX = 0, startY = 0;
  WUXImageCursor* handCursor = nullptr;
};

ZYQ_API void RegisterRoamMode();
