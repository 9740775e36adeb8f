// The sub-window area's pixmap, its overview and rectangle drawing, the
// hit test of the rectangle's parts and the drags that move or resize it.
#include "gearkit/subwindow.h"

#include <algorithm>

#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "gearkit/wuevents.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"

namespace {

// The toolkit's cursor shapes by handle.
const int kCursors[10] = {0, 8, 11, 9, 10, 12, 13, 15, 14, 4};

// Fits the image into a square of the given side, keeping its proportions: 400 by 100 with side
// 200 gives 200 by 50. Fractions are cut off, and an image without a size gets the full square.
void PixmapSize(int imageWidth, int imageHeight, int side, int* width, int* height) {
  if (imageWidth <= 0 || imageHeight <= 0) {
    *width = *height = side;
  } else if (imageWidth >= imageHeight) {
    *width = side;
    *height = static_cast<int>(static_cast<double>(side) * imageHeight / imageWidth);
  } else {
    *height = side;
    *width = static_cast<int>(static_cast<double>(side) * imageWidth / imageHeight);
  }
}

// The handle indexes the cursor table unchecked and must be 0 to 9, the range SubWindowHitTest
// returns.
void SetCursor(SubWindow_t* s, int handle) {
  WUXDisplay* display = s->pixmap ? s->pixmap->GetDisplay() : nullptr;
  if (display) display->SetCursor(kCursors[handle], nullptr);
}

// Keeps the rectangle inside the image, in this order.
void Limit(SubWindow_t* s) {
  XOMRect& w = s->window;
  if (w.x < 0) w.x = 0;
  if (w.y < 0) w.y = 0;
  // The size is cut before the far edge is tested, so the shift below cannot push the origin under
  // zero. In an image 100 wide, x 80 with width 30 becomes x 70; width 130 becomes 100 at x 0.
  if (w.width > s->imageWidth) w.width = s->imageWidth;
  if (w.height > s->imageHeight) w.height = s->imageHeight;
  if (w.x + w.width > s->imageWidth) w.x = s->imageWidth - w.width;
  // Dragging an edge past the opposite one gives a negative width, which ends as an empty
  // rectangle and not as a mirrored one.
  if (w.width < 0) w.width = 0;
  if (w.y + w.height > s->imageHeight) w.y = s->imageHeight - w.height;
  if (w.height < 0) w.height = 0;
}

// Works from the rectangle saved at the press and the whole mouse path since then, so rounding
// does not add up over many motions. With a pixmap 202 wide and an image 800 wide the scale is
// 0.25, and 10 pixels of mouse travel move 40 image pixels.
void Drag(SubWindow_t* s) {
  const float scaleX = static_cast<float>(s->pixmapWidth - 2) / s->imageWidth;
  const float scaleY = static_cast<float>(s->pixmapHeight - 2) / s->imageHeight;
  // A pixmap side of 2 or less leaves no usable scale, so that direction does not move.
  const int dx = scaleX > 0 ? static_cast<int>((s->mouseX - s->pressX) / scaleX) : 0;
  const int dy = scaleY > 0 ? static_cast<int>((s->mouseY - s->pressY) / scaleY) : 0;
  XOMRect w = s->savedWindow;
  const int h = s->handle;
  // The numbers are those of SubWindowHitTest: 1 to 4 are the top, right, bottom and left edges, 5
  // to 8 the corners clockwise from top left, 9 the whole rectangle. A corner sets two of these
  // flags.
  const bool top = h == 1 || h == 5 || h == 6, bottom = h == 3 || h == 7 || h == 8;
  const bool left = h == 4 || h == 5 || h == 8, right = h == 2 || h == 6 || h == 7;
  if (h == 9) {
    w.x += dx;
    w.y += dy;
  }
  if (top) {
    // Origin and size change by opposite amounts so that the bottom edge stays put: y 100 and
    // height 50 with dy 10 become 110 and 40.
    w.y += dy;
    w.height -= dy;
  }
  if (bottom) w.height += dy;
  if (left) {
    w.x += dx;
    w.width -= dx;
  }
  if (right) w.width += dx;
  s->window = w;
  Limit(s);
  // Sent after Limit, so listeners find the rectangle already inside the image.
  s->SendEvent(new WViewChangeEvent(s));
  ComputeSubWindowBox(s);
  DrawSubWindow(s);
}

// Lets other code that changes the rectangle get it redrawn by sending the view change event to
// the area.
void SelfCB(XOMEvent* event) {
  auto* s = static_cast<SubWindow_t*>(event->GetUserData());
  if (event->GetCode() == WViewChangeEvent::Code) {
    ComputeSubWindowBox(s);
    DrawSubWindow(s);
  }
}

}  // namespace

// Deletes the image only when it was handed over as owned; the area and pixmap elements are not
// deleted here.
SubWindow_t::~SubWindow_t() {
  if (image && imageOwned) delete image;
  delete context;
}

SubWindow_t* CreateSubWindowArea(WUXParent* parent, int imageWidth, int imageHeight, int side, int mode) {
  auto* s = new SubWindow_t;
  s->mode = mode;
  s->imageWidth = imageWidth;
  s->imageHeight = imageHeight;
  s->side = side;
  s->window = XOMRect(0, 0, imageWidth, imageHeight);
  PixmapSize(imageWidth, imageHeight, side, &s->pixmapWidth, &s->pixmapHeight);
  s->area = new WUXArea(parent, "SubWinArea", wuxResizable, 3, wuxEnd);
  s->pixmap = new WUXPixmap(s->area, "SubWin_t", wuxXSize, s->pixmapWidth, wuxYSize, s->pixmapHeight, wuxEnd);
  s->pixmap->AddCallback(WUXExposeEvent::Code, SubWindowMouseCB, EvLow, nullptr, s);
  for (int code : {int(WUXButtonReleaseEvent::Code), int(WUXButtonPressEvent::Code), int(WUXButtonMotionEvent::Code),
                   int(WUXEnterEvent::Code), int(WUXLeaveEvent::Code)})
    s->pixmap->AddCallback(code, SubWindowMouseCB, EvImmediate, nullptr, s);
  s->context = new WUXDrawContext(s->pixmap, wuxEnd);
  // The area listens to its own event, which is how a change from outside reaches SelfCB.
  s->AddCallback(WViewChangeEvent::Code, SelfCB, EvNormal, nullptr, s);
  ComputeSubWindowBox(s);
  return s;
}

void SetSubWindowImageSize(SubWindow_t* s, int imageWidth, int imageHeight) {
  if (!s) return;
  // Only a real change of size resets the rectangle to the whole image; a file of equal size keeps
  // the user's rectangle.
  if (imageWidth != s->imageWidth || imageHeight != s->imageHeight) {
    s->window = XOMRect(0, 0, imageWidth, imageHeight);
    s->imageWidth = imageWidth;
    s->imageHeight = imageHeight;
  }
  // The old size is needed below to resize the area by the difference, which preserves its
  // margins: an area of 210 around a pixmap of 200 becomes 110 when the pixmap shrinks to 100.
  const int oldWidth = s->pixmapWidth, oldHeight = s->pixmapHeight;
  PixmapSize(imageWidth, imageHeight, s->side, &s->pixmapWidth, &s->pixmapHeight);
  if (s->pixmap) s->pixmap->Resize(s->pixmapWidth, s->pixmapHeight);
  if (s->area)
    s->area->Resize(s->area->GetXSize() + s->pixmapWidth - oldWidth, s->area->GetYSize() + s->pixmapHeight - oldHeight);
  ComputeSubWindowBox(s);
}

void SetSubWindowImage(SubWindow_t* s, WUXImage* image, int owned) {
  if (!s) return;
  // Setting the same image again must not delete it; then only the ownership changes.
  if (s->image && s->imageOwned && s->image != image) delete s->image;
  s->image = image;
  s->imageOwned = owned;
  DrawSubWindow(s);
}

// Maps the rectangle from image to pixmap coordinates. For an image of 800 by 400 on a pixmap of
// 202 by 102, the rectangle 400, 200, 200, 100 becomes the box 100, 50, 50, 25.
void ComputeSubWindowBox(SubWindow_t* s) {
  if (!s || s->imageWidth <= 0 || s->imageHeight <= 0) return;
  const float scaleX = static_cast<float>(s->pixmapWidth - 2) / s->imageWidth;
  const float scaleY = static_cast<float>(s->pixmapHeight - 2) / s->imageHeight;
  XOMRect& b = s->box;
  // The inner maximum keeps the upper bound from falling below 0, since std::clamp requires
  // ordered bounds.
  b.x = std::clamp(static_cast<int>(scaleX * s->window.x), 0, std::max(0, s->pixmapWidth - 1));
  b.y = std::clamp(static_cast<int>(scaleY * s->window.y), 0, std::max(0, s->pixmapHeight - 1));
  b.width = std::clamp(static_cast<int>(scaleX * s->window.width), 0, std::max(0, s->pixmapWidth - b.x - 1));
  b.height = std::clamp(static_cast<int>(scaleY * s->window.height), 0, std::max(0, s->pixmapHeight - b.y - 1));
}

void DrawSubWindow(SubWindow_t* s) {
  // Before the pixmap is realized there is nothing to draw on; the expose event draws it later.
  if (!s || !s->context || !s->pixmap || !s->pixmap->IsRealized()) return;
  if (s->image)
    s->context->DrawImage(s->image, 0, 0, 0, 0, s->pixmapWidth, s->pixmapHeight);
  else
    s->context->ClearArea(0, 0, s->pixmapWidth, s->pixmapHeight);
  ComputeSubWindowBox(s);
  const XOMRect& b = s->box;
  const XOMColor black(0, 0, 0), white(255, 255, 255);
  s->context->Change(wuxForeground, &black, wuxEnd);
  // A black outline with a white one a pixel inside it shows on dark and light images alike. The
  // minimum of 3 leaves room for the inner one, so a tiny rectangle can still be seen.
  s->context->DrawRectangle(b.x, b.y, std::max(3, b.width), std::max(3, b.height));
  s->context->Change(wuxForeground, &white, wuxEnd);
  s->context->DrawRectangle(b.x + 1, b.y + 1, b.width < 3 ? 1 : b.width - 2, b.height < 3 ? 1 : b.height - 2);
  s->context->Change(wuxForeground, &black, wuxEnd);
}

int SubWindowHitTest(const SubWindow_t* s, int x, int y) {
  const XOMRect& b = s->box;
  // The grab margin is a quarter of the box, from 1 to 16 pixels, and reaches both inward and
  // outward: a box 40 wide can be caught up to 10 pixels either side of its left edge.
  const int mx = std::clamp(b.width / 4, 1, 16), my = std::clamp(b.height / 4, 1, 16);
  if (x < b.x - mx || x > b.x + b.width + mx || y < b.y - my || y > b.y + b.height + my) return 0;
  if (s->mode == 0) return 0;
  // Without bit 2 in the mode the rectangle can only be moved, so its edges count as the inside.
  if (!(s->mode & 2)) return 9;
  const bool top = y <= b.y + my, bottom = y >= b.y + b.height - my;
  const bool left = x <= b.x + mx, right = x >= b.x + b.width - mx;
  // In a very small box the margins overlap; left then wins over right, and top over bottom.
  if (left) return top ? 5 : bottom ? 8 : 4;
  if (right) return top ? 6 : bottom ? 7 : 2;
  return top ? 1 : bottom ? 3 : 9;
}

// Hovering motions choose the handle, a press starts the drag with it, and motions then drag until
// the release. The press takes its position from the last motion, not from its own event.
void SubWindowMouseCB(XOMEvent* event) {
  auto* s = static_cast<SubWindow_t*>(event->GetUserData());
  switch (event->GetCode()) {
    case WUXEnterEvent::Code:
      s->inside = 1;
      break;
    case WUXLeaveEvent::Code:
      s->inside = 0;
      // Without a handle, a press does nothing until a motion has tested the position again.
      s->handle = 0;
      SetCursor(s, 0);
      break;
    case WUXButtonPressEvent::Code:
      if (!s->dragging && s->mode && s->handle) {
        s->dragging = 1;
        s->savedWindow = s->window;
        s->pressX = s->mouseX;
        s->pressY = s->mouseY;
      }
      break;
    case WUXButtonReleaseEvent::Code:
      s->dragging = 0;
      break;
    case WUXButtonMotionEvent::Code: {
      if (!s->inside) break;
      auto* motion = static_cast<WUXButtonEvent*>(event);
      s->mouseX = std::clamp(motion->x, 0, std::max(0, s->pixmapWidth - 1));
      s->mouseY = std::clamp(motion->y, 0, std::max(0, s->pixmapHeight - 1));
      // The hit test rests during a drag, so the part that was grabbed stays the same wherever the
      // mouse goes.
      if (!s->dragging) {
        const int handle = SubWindowHitTest(s, s->mouseX, s->mouseY);
        if (handle != s->handle) {
          s->handle = handle;
          SetCursor(s, handle);
        }
      } else {
        Drag(s);
      }
      break;
    }
    case WUXExposeEvent::Code:
      s->redrawRequested = 1;
      DrawSubWindow(s);
      break;
  }
}

// The caller receives a new image, or null for no file or an empty size. The image is made from
// the file's name, not from the open handle.
WUXImage* BuildOverviewImage(FILE* file, int width, int height, int red, int green, int blue) {
  if (!file || width < 1 || height < 1) return nullptr;
  int pixels = 0, lines = 0, channels = 0;
  {
    // The braces end the scope right after the size query, so its setting does not reach the code
    // that follows.
    const IMPFatalScope quiet(0);
    GDBSizeInfo(file, &pixels, &lines, &channels);
    IMPSetErrno(0);
  }
  // Unset channels default to 1, 2 and 3, limited to what the file has: two channels give 1, 2, 2.
  if (red <= 0) red = channels < 2 ? channels : 1;
  if (green <= 0) green = channels < 3 ? channels : 2;
  if (blue <= 0) blue = channels < 4 ? channels : 3;
  // The toolkit's image reader samples the channels down to the size.
  return new WUXImage(fp2name(file), width, height, red, green, blue);
}

void SetSubWindowFile(const SubWindowFileRequest* request) {
  SubWindow_t* s = request ? request->area : nullptr;
  if (!s) return;
  if (!request->file) {
    if (request->element) request->element->SetSensitive(0);
    SetSubWindowImage(s, nullptr, 0);
    return;
  }
  // Starting at -1 keeps a count the query never filled in apart from a true 0; only the latter
  // makes the element insensitive below.
  int pixels = 0, lines = 0, channels = -1;
  {
    const IMPFatalScope quiet(0);
    GDBSizeInfo(request->file, &pixels, &lines, &channels);
    IMPSetErrno(0);
  }
  if (pixels <= 0 || lines <= 0) {
    SetSubWindowImage(s, nullptr, 0);
    return;
  }
  // Must come before the image is built, because the overview is made to the pixmap size computed
  // here.
  SetSubWindowImageSize(s, pixels, lines);
  if (channels < 1) {
    SetSubWindowImage(s, nullptr, 0);
    if (channels == 0 && request->element) request->element->SetSensitive(0);
    return;
  }
  if (request->element) request->element->SetSensitive(1);
  if (!request->showImage) {
    SetSubWindowImage(s, nullptr, 0);
    return;
  }
  // With fewer than three channels, channel 1 serves for all three colours, giving a grey
  // overview.
  const bool one = channels < 3;
  // The area becomes the owner and deletes the image when it is replaced or the area goes.
  SetSubWindowImage(s, BuildOverviewImage(request->file, s->pixmapWidth, s->pixmapHeight, 1, one ? 1 : 2, one ? 1 : 3),
                    1);
}
