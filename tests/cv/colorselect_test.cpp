/*
 * Checks the adapter that ties a colour chooser widget to a held colour, and the panel that shows
 * such a chooser in a dialog. The tests change colours from both sides: through the adapter's
 * SetColor, and by altering the widget's current colour and sending it a value-changed event.
 * Widget events are followed by Deliver before the result is checked. Objects are looked up by
 * name under a common owner to see whether they are still alive.
 */
#include "cv/colorselect.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "gearkit/wuevents.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"

namespace colorselect_test {

namespace {

// The application dispatcher installed here does no work of its own, so the loop is left with the
// queued events.
void Deliver() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

XOMColor Rgb(const ColorIF* colour) {
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  return XOMColor(r, g, b);
}

// Members are destroyed in reverse order, so the owner and its children go before the display that
// their widgets live on. The screen is reset before the display is made on it.
struct Screen {
  std::unique_ptr<WUXDisplay> display;
  WUXWindow* window = nullptr;
  TYRNObject owner{nullptr, "Owner"};
  Screen() {
    NWTestReset(640, 480, 24);
    display.reset(new WUXDisplay("Screen", wuxEnd));
    window = new WUXWindow(display.get(), "W", wuxEnd);
  }
};

TEST(TYRNColorSelect, TheSameColourLeavesTheChooserAndItsSamplesAlone) {
  Screen screen;
  const XOMColor teal(0, 128, 128);
  auto* select = new TYRNColorSelect(&screen.owner, "Pick", screen.window, &teal);
  YXTColorSelector* chooser = select->GetWidget();
  ASSERT_NE(chooser, nullptr);
  XOMColor held;
  select->GetColor(&held);
  EXPECT_EQ(held, teal);
  int changes = 0;
  select->AddCallback(
      WColorChangeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &changes);

  // The user is editing a colour of their own in the chooser: setting the
  // colour already held must not throw it away.
  chooser->GetCurrentColorRef()->SetRGBColor(200, 10, 10);
  select->SetColor(select->GetColorObject());
  EXPECT_EQ(Rgb(chooser->GetCurrentColorRef()), XOMColor(200, 10, 10));
  const TYRNColor other(nullptr, "Other", static_cast<unsigned char>(1), static_cast<unsigned char>(2),
                        static_cast<unsigned char>(3));
  // A colour other than the held one does reach the widget, and replaces the edit that the call
  // above left alone.
  select->SetColor(&other);
  EXPECT_EQ(Rgb(chooser->GetColorRef()), XOMColor(1, 2, 3));

  // A sample change to the colour held says nothing; to another it is told
  // once and kept.
  chooser->GetCurrentColorRef()->SetColorAndSpace(select->GetColorObject());
  // Changing the colour object alone tells the adapter nothing. This event is what makes it
  // compare the chooser's colour with its own.
  chooser->SendEvent(new WUXValueChangedEvent(chooser));
  Deliver();
  EXPECT_EQ(changes, 0);
  chooser->GetCurrentColorRef()->SetRGBColor(9, 8, 7);
  chooser->SendEvent(new WUXValueChangedEvent(chooser));
  Deliver();
  EXPECT_EQ(changes, 1);
  select->GetColor(&held);
  EXPECT_EQ(held, XOMColor(9, 8, 7));

  // The adapter goes with its chooser.
  chooser->DestroyNow();
  Deliver();
  EXPECT_EQ(screen.owner.GetNamedChild("Pick"), nullptr);
}

TEST(ColorPanel, TheCloseBoxDestroysThePanelObject) {
  Screen screen;
  const XOMColor start(10, 20, 30);
  auto* panel =
      new ColorPanel(screen.window, &screen.owner, "CurrentColorPanel", "@ColorSelection:Color Selection", &start);
  ASSERT_NE(panel->GetWidget(), nullptr);
  ASSERT_NE(panel->GetChooser(), nullptr);
  // The caller owns the colour returned, so it is held by a unique_ptr.
  std::unique_ptr<TYRNColor> copy(panel->CreateColor());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Rgb(copy.get()), start);
  panel->Popup(0);
  EXPECT_EQ(screen.owner.GetNamedChild("CurrentColorPanel"), panel);
  YXTColorPanel* dialog = panel->GetWidget();
  // Asks for the close as the window's close box does. The panel object leaves its owner once the
  // events are delivered.
  dialog->SendEvent(new WUXCloseRequestEvent(dialog));
  Deliver();
  EXPECT_EQ(screen.owner.GetNamedChild("CurrentColorPanel"), nullptr);
}

}  // namespace

}  // namespace colorselect_test
