// The base of the cursors that follow the pointer over a view: it takes the
// pixmap's pointer input, builds the matching cursor mouse event and hands
// both to the cursor's own handler. The edit modes later build on the same
// base; here it keeps only the pointer input, the tracking flag and the
// pixmap.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TKVMouseButtonEvent;
class WUXButtonEvent;
class WUXPixmap;

class ZYQ_API TYRNAbstractCursor : public TYRNObject {
 public:
  TYRNAbstractCursor(TYRNObject* view, const char* name, WUXPixmap* pixmap);
  ~TYRNAbstractCursor() override;
  TYRNAbstractCursor(const TYRNAbstractCursor&) = delete;
  TYRNAbstractCursor& operator=(const TYRNAbstractCursor&) = delete;

  const char* GetClassName() const override { return "TYRNAbstractCursor"; }

  // Binds (1) or unbinds (0) the pixmap's pointer and key events.
  void SetPointerInput(int on);
  void Attach() { SetPointerInput(1); }
  void Detach() { SetPointerInput(0); }
  using TYRNObject::Attach;
  using TYRNObject::Detach;
  // 1 from a press or double press until its release; a double press
  // clears it again once handled.
  int GetButtonDown() const { return buttonDown; }
  int GetPointerInput() const { return pointerInput; }
  // Set: the cursor follows the pointer while a button is down, and every
  // position set counts as a move.
  int GetTracking() const { return tracking; }
  void SetTracking(int flag) { tracking = flag; }
  // Null once the pixmap went.
  WUXPixmap* GetPixmap() const { return pixmap; }

  // One pointer event of the pixmap and the cursor event made for it
  // (press, release, motion or double press); the handler fills and sends
  // the cursor event. The base sends it as it is.
  virtual void ProcessMouseEvent(WUXButtonEvent* mouse, TKVMouseButtonEvent* cursorEvent);

 private:
  static void PointerCB(XOMEvent* event);
  static void PixmapGoneCB(XOMEvent* event);
  static void KeyCB(XOMEvent* event);
  void WatchPixmap(int on);

  WUXPixmap* pixmap = nullptr;
  int tracking = 0;
  int pointerInput = 0;
  int32_t buttonDown = 0;
};
