// The handle frame: its rectangle, its nine handles, picking and dragging.
#include "modelgui/srdhandleframe.h"

#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/region.h"

namespace {
// Keeps a rectangle and its handles drawn on a pixmap and lets the mouse move them. Setup must
// come first, because it creates the region main and the handle regions inside it; until then
// drawing, moving and selecting do nothing. A press on a handle selects it and starts a drag,
// motion on the pixmap passes through Move, and a release ends the drag. The offsets of main are
// the shared record of where things are.
constexpr int kHandle = 10;
}

SRDHandleFrame::SRDHandleFrame(WUXPixmap* p) : pixmap(p) {
  handleFill.SetByName("White");
  if (pixmap) {
    context = new WUXDrawContext(pixmap, wuxDrawColor, &frameColour, wuxEnd);
    pixmap->AddCallback(WUXButtonMotionEvent::Code, PixmapCB, EvImmediate, nullptr, this);
    pixmap->AddCallback(WUXButtonReleaseEvent::Code, PixmapCB, EvImmediate, nullptr, this);
  }
}

SRDHandleFrame::~SRDHandleFrame() {
  // Queued events and callbacks both carry this object as user data, so they are dropped before it
  // goes.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, HandleCB, this);
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, PixmapCB, this);
  if (pixmap) pixmap->RemoveCallback(-1, PixmapCB, EvAny, nullptr, this);
  for (WUXRegion* h : handles) h->RemoveCallback(-1, HandleCB, EvAny, nullptr, this);
  delete context;
}

void SRDHandleFrame::DrawFrame() {
  if (!context) return;
  context->Change(wuxDrawColor, &frameColour, wuxEnd);
  context->DrawRectangle(posX, posY, width, height);
}

void SRDHandleFrame::Setup(int x, int y, int w, int h) {
  if (!pixmap) return;
  posX = x;
  posY = y;
  width = w;
  height = h;
  DrawFrame();
  // The region reaches 5 pixels beyond the rectangle, half a handle, so handles centre on its
  // corners. With x 100 and w 200, main starts at 95, the handles at 95, 195 and 295, and their
  // centres lie at 100, 200 and 300.
  main = new WUXRegion(pixmap, "FrameR", wuxXOff, x - 5, wuxYOff, y - 5, wuxXSize, w + 10, wuxYSize, h + 10, wuxEnd);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // Handles are stored row by row, so index 4 is the centre one.
      auto* handle = new WUXRegion(main, "HandleR", wuxXOff, column * (w / 2), wuxYOff, row * (h / 2), wuxXSize,
                                   kHandle, wuxYSize, kHandle, wuxEnd);
      handle->AddCallback(WUXButtonPressEvent::Code, HandleCB, EvImmediate, nullptr, this);
      handles.push_back(handle);
    }
  DrawHandles();
}

void SRDHandleFrame::DrawHandles() {
  if (!context || !main) return;
  for (size_t i = 0; i < handles.size(); ++i) {
    const int x = main->GetXOff() + handles[i]->GetXOff(), y = main->GetYOff() + handles[i]->GetYOff();
    context->Change(wuxDrawColor, static_cast<int>(i) == selected ? &selectedFill : &handleFill, wuxEnd);
    context->FillRectangle(x, y, kHandle, kHandle);
    context->Change(wuxDrawColor, &frameColour, wuxEnd);
    context->DrawRectangle(x, y, kHandle, kHandle);
  }
}

void SRDHandleFrame::Redraw() {
  if (!context || !main) return;
  context->Change(wuxDrawColor, &frameColour, wuxEnd);
  context->DrawRectangle(main->GetXOff() + 5, main->GetYOff() + 5, width, height);
  DrawHandles();
}

void SRDHandleFrame::SelectHandle(int index) {
  if (index < 0 || index >= static_cast<int>(handles.size())) return;
  selected = index;
  DrawHandles();
  // The handle's centre is the point of the rectangle it stands for.
  anchorX = main->GetXOff() + handles[static_cast<size_t>(index)]->GetXOff() + 5;
  anchorY = main->GetYOff() + handles[static_cast<size_t>(index)]->GetYOff() + 5;
}

void SRDHandleFrame::Move(int x, int y) {
  if (!main || !context) return;
  const XOMColor white(255, 255, 255);
  // The old area is painted white while main still holds the old offsets; whatever else was drawn
  // there is lost.
  context->Change(wuxDrawColor, &white, wuxEnd);
  context->FillRectangle(main->GetXOff(), main->GetYOff(), main->GetXSize(), main->GetYSize());
  main->Move(x, y);
  posX = x;
  posY = y;
  context->Change(wuxDrawColor, &frameColour, wuxEnd);
  context->DrawRectangle(x + 5, y + 5, width, height);
  DrawHandles();
  // Selecting the same handle again recomputes the anchor for the new place.
  SelectHandle(selected);
}

void SRDHandleFrame::HandleCB(XOMEvent* event) {
  auto* self = static_cast<SRDHandleFrame*>(event->GetUserData());
  auto* region = dynamic_cast<WUXRegion*>(event->GetSource());
  for (size_t i = 0; i < self->handles.size(); ++i)
    if (self->handles[i] == region) self->SelectHandle(static_cast<int>(i));
  // A press selects even when dragging is switched off.
  if (self->draggable && region) {
    self->dragging = 1;
    self->dragged = region;
  }
}

void SRDHandleFrame::PixmapCB(XOMEvent* event) {
  auto* self = static_cast<SRDHandleFrame*>(event->GetUserData());
  if (event->GetCode() == WUXButtonReleaseEvent::Code) {
    self->dragging = 0;
    self->dragged = nullptr;
    return;
  }
  auto* motion = dynamic_cast<WUXButtonEvent*>(event);
  if (!self->dragging || !self->dragged || !motion || !self->main) return;
  const int handleX = self->main->GetXOff() + self->dragged->GetXOff();
  const int handleY = self->main->GetYOff() + self->dragged->GetYOff();
  // The region shifts by the pointer's distance from the dragged handle's corner: with main at 95,
  // the handle at 195 and the pointer at 203, main goes to 103.
  self->Move(self->main->GetXOff() + motion->GetXPos() - handleX, self->main->GetYOff() + motion->GetYPos() - handleY);
}
