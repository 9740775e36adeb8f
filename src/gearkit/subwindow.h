// The sub-window area: a small overview of an image with a rectangle on
// it that the user moves, and where allowed resizes, with the mouse.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class WUXArea;
class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXParent;
class WUXPixmap;

class ZYQ_API SubWindow_t : public XOMEvObject {
 public:
  ~SubWindow_t() override;
  const char* GetClassName() const override { return "SubWindow_t"; }

  // 0 fixed; nonzero movable; bit 2 also resizable by edges and corners.
  int mode = 0;
  XOMRect window;  // in image pixels and lines
  XOMRect box;     // as drawn on the pixmap
  int imageWidth = 0, imageHeight = 0;
  int side = 0;
  int pixmapWidth = 0, pixmapHeight = 0;
  int handle = 0;
  int dragging = 0;
  int inside = 0;
  int mouseX = -1, mouseY = -1;
  XOMRect savedWindow;
  int pressX = 0, pressY = 0;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  WUXArea* area = nullptr;
  WUXImage* image = nullptr;
  int imageOwned = 0;
  int redrawRequested = 0;
};

// What SetSubWindowFile shows: the open data set (or none), whether its
// overview is drawn, the area, and an element made sensitive only for a
// file with channels (or none).
struct SubWindowFileRequest {
  FILE* file = nullptr;
  int showImage = 0;
  SubWindow_t* area = nullptr;
  WUXElement* element = nullptr;
};

ZYQ_API SubWindow_t* CreateSubWindowArea(WUXParent* parent, int imageWidth, int imageHeight, int side, int mode);
ZYQ_API void SetSubWindowImageSize(SubWindow_t* record, int imageWidth, int imageHeight);
ZYQ_API void SetSubWindowImage(SubWindow_t* record, WUXImage* image, int owned);
ZYQ_API void SetSubWindowFile(const SubWindowFileRequest* request);
// A new 24-bit overview of the data set at the size, from its channels (0
// chooses 1, 2 and 3, or the last one where the file has fewer).
ZYQ_API WUXImage* BuildOverviewImage(FILE* file, int width, int height, int red, int green, int blue);
ZYQ_API void ComputeSubWindowBox(SubWindow_t* record);
ZYQ_API void DrawSubWindow(SubWindow_t* record);
// The part of the rectangle under a pixmap position: 0 none, 1 to 4 the
// top, right, bottom and left edges, 5 to 8 the corners from the top-left
// clockwise, 9 inside.
ZYQ_API int SubWindowHitTest(const SubWindow_t* record, int x, int y);
ZYQ_API void SubWindowMouseCB(XOMEvent* event);
