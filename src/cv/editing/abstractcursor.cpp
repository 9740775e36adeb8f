// The cursor base's watch on its pixmap, and the turning of the pixmap's key and pointer input into cursor
// mouse events for the cursor's own handler.
#include "cv/editing/abstractcursor.h"

#include "cv/app/appevents.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

const int kPointerCodes[] = {WUXButtonMotionEvent::Code, WUXButtonPressEvent::Code, WUXButtonReleaseEvent::Code,
                             WUXDoubleButtonPressEvent::Code};

// The cursor event that stands for a pointer event of the pixmap.
TKVMouseButtonEvent* CursorEventFor(int code) {
  switch (code) {
    case WUXButtonPressEvent::Code:
      return new CURMouseButtonPressEvent;
    case WUXButtonReleaseEvent::Code:
      return new CURMouseButtonReleaseEvent;
    case WUXDoubleButtonPressEvent::Code:
      return new CURMouseDoubleButtonPressEvent;
    default:
      return new CURMouseButtonMotionEvent;
  }
}

}  // namespace

TYRNAbstractCursor::TYRNAbstractCursor(TYRNObject* view, const char* name, WUXPixmap* pixmap)
    : TYRNObject(view, name), pixmap(pixmap) {
  WatchPixmap(1);
}

TYRNAbstractCursor::~TYRNAbstractCursor() {
  SetPointerInput(0);
  WatchPixmap(0);
}

// The pixmap may go before the cursor when its window is torn down first.
void TYRNAbstractCursor::WatchPixmap(int on) {
  if (!pixmap) return;
  if (on)
    pixmap->AddCallback(WObjectDestroyEvent::Code, PixmapGoneCB, EvImmediate, this, nullptr);
  else
    pixmap->RemoveCallback(WObjectDestroyEvent::Code, PixmapGoneCB, EvAny, this, nullptr);
}

void TYRNAbstractCursor::PixmapGoneCB(XOMEvent* event) {
  auto* cursor = static_cast<TYRNAbstractCursor*>(event->GetTarget());
  cursor->SetPointerInput(0);
  cursor->WatchPixmap(0);
  cursor->pixmap = nullptr;
}

void TYRNAbstractCursor::SetPointerInput(int on) {
  on = on ? 1 : 0;
  if (!pixmap || on == pointerInput) return;
  pointerInput = on;
  for (int code : kPointerCodes) {
    if (on)
      pixmap->AddCallback(code, PointerCB, EvNormal, this, nullptr);
    else
      pixmap->RemoveCallback(code, PointerCB, EvAny, this, nullptr);
  }
  if (on)
    pixmap->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, this, nullptr);
  else
    pixmap->RemoveCallback(WUXKeyPressEvent::Code, KeyCB, EvAny, this, nullptr);
}

// The cursor's own receivers see the key as coming from the cursor.
void TYRNAbstractCursor::KeyCB(XOMEvent* event) {
  auto* cursor = static_cast<TYRNAbstractCursor*>(event->GetTarget());
  const auto* given = static_cast<WUXKeyPressEvent*>(event);
  auto* key = new WUXKeyPressEvent(cursor);
  key->key = given->key;
  key->modifier = given->modifier;
  cursor->SendEvent(key);
}

void TYRNAbstractCursor::PointerCB(XOMEvent* event) {
  auto* cursor = static_cast<TYRNAbstractCursor*>(event->GetTarget());
  const int code = event->GetCode();
  const bool press = code == WUXButtonPressEvent::Code || code == WUXDoubleButtonPressEvent::Code;
  if (press) cursor->buttonDown = 1;
  cursor->ProcessMouseEvent(static_cast<WUXButtonEvent*>(event), CursorEventFor(code));
  if (code == WUXButtonReleaseEvent::Code || code == WUXDoubleButtonPressEvent::Code) cursor->buttonDown = 0;
}

void TYRNAbstractCursor::ProcessMouseEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent) {
  cursorEvent->Button = mouse->GetButton();
  cursorEvent->Modifiers = mouse->GetModifier();
  cursorEvent->RasterX = cursorEvent->MapX = cursorEvent->GridX = mouse->GetXPos();
  cursorEvent->RasterY = cursorEvent->MapY = cursorEvent->GridY = mouse->GetYPos();
  SendEvent(cursorEvent);
}
