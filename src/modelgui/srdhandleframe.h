// A rectangle drawn on a pixmap with nine square handles (corners, edge
// midpoints and centre): a click picks the anchor the handle stands for,
// and, when allowed, a handle drags the rectangle.
#pragma once

#include <vector>

#include "base/xom/color.h"
#include "platform/export/zyqapi.h"

class WUXDrawContext;
class WUXPixmap;
class WUXRegion;
class XOMEvent;

class ZYQ_API SRDHandleFrame {
 public:
  explicit SRDHandleFrame(WUXPixmap* pixmap);
  ~SRDHandleFrame();
  SRDHandleFrame(const SRDHandleFrame&) = delete;
  SRDHandleFrame& operator=(const SRDHandleFrame&) = delete;

  void Setup(int x, int y, int width, int height);
  // 0 to 8 row by row; larger indexes are ignored.
  void SelectHandle(int index);
  void Move(int x, int y);
  void SetDraggable(int on) { draggable = on; }
  // The fill of the chosen handle and of the others.
  void SetHandleColours(const XOMColor& chosen, const XOMColor& others) {
    selectedFill = chosen;
    handleFill = others;
  }
  // Draws the rectangle and its handles where they are, over the pixmap.
  void Redraw();
  void GetPosition(int* x, int* y) const {
    *x = posX;
    *y = posY;
  }
  void GetAnchorPoint(int* x, int* y) const {
    *x = anchorX;
    *y = anchorY;
  }
  int GetSelectedHandle() const { return selected; }
  int GetHandleCount() const { return static_cast<int>(handles.size()); }
  WUXRegion* GetHandle(int index) const { return handles[static_cast<size_t>(index)]; }
  int IsDragging() const { return dragging; }

 private:
  void DrawHandles();
  void DrawFrame();
  static void HandleCB(XOMEvent* event);
  static void PixmapCB(XOMEvent* event);

  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  WUXRegion* main = nullptr;
  std::vector<WUXRegion*> handles;
  int width = 0, height = 0;
  int anchorX = -1, anchorY = -1;
  int selected = 0;
  int posX = 0, posY = 0;
  int dragging = 0;
  WUXRegion* dragged = nullptr;
  int draggable = 1;
  XOMColor frameColour{0, 0, 0};
  XOMColor handleFill{255, 255, 255};
  XOMColor selectedFill{255, 0, 0};
};
