/*
 * Drives an abstract cursor with pixmap events and checks what reaches it. Send queues an event
 * and pumps the loop, after which Recording holds the cursor event codes and button flags it saw.
 * Attach must come before delivery, and Detach ends it for both mouse and key events.
 */
#include "cv/editing/abstractcursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "../viewfixture.h"
#include "cv/app/appevents.h"
#include "wux/events.h"

namespace abstractcursor_test {
namespace {

// Keeps the cursor event codes handed to it and the flag each saw.
struct Recording : TYRNAbstractCursor {
  std::vector<int> codes;
  std::vector<int> downWhileHandled;
  explicit Recording(WUXPixmap* pixmap) : TYRNAbstractCursor(nullptr, "Recording", pixmap) {}
  // Reads the flag during handling, since it can differ once the call returns, and deletes the
  // cursor event it was handed.
  void ProcessMouseEvent(WUXButtonEvent*, TKVMouseButtonEvent* cursorEvent) override {
    codes.push_back(cursorEvent->GetCode());
    downWhileHandled.push_back(GetButtonDown());
    delete cursorEvent;
  }
};

class AbstractCursorTest : public ViewFixture {
 protected:
  void TearDown() override {
    // The cursor goes before the base fixture is torn down; it is null if a test made none.
    if (cursor) cursor->DestroyNow();
    ViewFixture::TearDown();
  }
  template <class Event>
  void Send() {
    pixmap->SendEvent(new Event(pixmap));
    Pump();
  }
  Recording* cursor = nullptr;
};

TEST_F(AbstractCursorTest, TheButtonFlagFollowsPressesAndDetachStopsDelivery) {
  cursor = new Recording(pixmap);
  cursor->Attach();
  Send<WUXButtonPressEvent>();
  EXPECT_EQ(cursor->GetButtonDown(), 1);
  Send<WUXButtonMotionEvent>();
  Send<WUXButtonReleaseEvent>();
  EXPECT_EQ(cursor->GetButtonDown(), 0);
  Send<WUXDoubleButtonPressEvent>();
  EXPECT_EQ(cursor->GetButtonDown(), 0);
  EXPECT_EQ(cursor->codes, (std::vector<int>{1000, 1002, 1001, 1005}));
  // The release and the double press are still handled with the flag at 1, yet it reads 0
  // afterwards.
  EXPECT_EQ(cursor->downWhileHandled, (std::vector<int>{1, 1, 1, 1}));

  cursor->Detach();
  Send<WUXButtonPressEvent>();
  EXPECT_EQ(cursor->codes.size(), 4u);
  EXPECT_EQ(cursor->GetButtonDown(), 0);
}

TEST_F(AbstractCursorTest, AKeyOfThePixmapReachesTheCursorsOwnReceivers) {
  cursor = new Recording(pixmap);
  cursor->Attach();
  // Static so the captureless callback can reach it.
  static std::vector<int> keys;
  keys.clear();
  cursor->AddCallback(
      WUXKeyPressEvent::Code,
      [](XOMEvent* e) {
        auto* key = static_cast<WUXKeyPressEvent*>(e);
        if (e->GetSource() == e->GetTarget()) keys.push_back(key->key * 10 + key->modifier);
      },
      EvNormal, cursor, nullptr);
  auto* key = new WUXKeyPressEvent(pixmap);
  key->key = 37;
  key->modifier = 1;
  pixmap->SendEvent(key);
  Pump();
  // Key 37 with modifier 1 is stored as 37 * 10 + 1 = 371.
  EXPECT_EQ(keys, std::vector<int>{371});
  cursor->Detach();
  pixmap->SendEvent(new WUXKeyPressEvent(pixmap));
  Pump();
  EXPECT_EQ(keys.size(), 1u);
}

}  // namespace
}  // namespace abstractcursor_test
