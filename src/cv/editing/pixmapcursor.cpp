// The pixmap cursor's events and the overviews' cursor seam.
#include "cv/editing/pixmapcursor.h"

#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/display/overview.h"
#include "wux/events.h"

// Feeds the pointer input of a pixmap to listeners as cursor events, and offers itself to the
// overviews as their cursor. Pointer input is switched on when the cursor is made and off when it
// is destroyed, and each mouse event in between goes through FillCursorEvent.
TYRNPixmapCursor::TYRNPixmapCursor(TYRNObject* parent, const char* name, WUXPixmap* pixmap)
    : TYRNAbstractCursor(parent, name, pixmap) {
  mcRegisterTYRNClass("TYRNAbstractCursor", "TYRNObject", nullptr);
  mcRegisterTYRNClass("TYRNPixmapCursor", "TYRNAbstractCursor", nullptr);
  SetPointerInput(1);
}

TYRNPixmapCursor::~TYRNPixmapCursor() { SetPointerInput(0); }

void TYRNPixmapCursor::FillCursorEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent) {
  if (!cursorEvent) return;
  cursorEvent->Button = mouse->GetButton();
  cursorEvent->Modifiers = mouse->GetModifier();
  cursorEvent->RasterX = cursorEvent->MapX = cursorEvent->GridX = mouse->GetXPos();
  cursorEvent->RasterY = cursorEvent->MapY = cursorEvent->GridY = mouse->GetYPos();
  cursorEvent->InMap = 0;
  SendEvent(cursorEvent);
}

void TYRNInstallPixmapCursor() {
  // The table is handed over by address, so it has to outlive this call.
  static TYRNOverviewHooks hooks{};
  const TYRNOverviewHooks* former = TYRNSetOverviewHooks(nullptr);
  // Entries set by others are kept. On a second call the former table is this same one, its maker
  // is already set, and nothing changes.
  hooks = former ? *former : TYRNOverviewHooks{};
  if (!hooks.createOverviewCursor)
    hooks.createOverviewCursor = [](TYRNOverview* overview, WUXPixmap* pixmap) -> TYRNObject* {
      return new TYRNPixmapCursor(overview, "OverviewCursor", pixmap);
    };
  TYRNSetOverviewHooks(&hooks);
}
