/*
 * Checks how colours pass between a chooser widget, the adapter object around it, the dialog built
 * on it and a list of swatches. The tests set colours on one side and read them on the other,
 * sending the widgets' events by hand on a test screen. Deliver must run before a result that
 * depends on queued events is read. Lifetimes are tested as well: adapter and panel hang below an
 * owner by name, so a null lookup there shows that they are gone.
 */
#include "cv/panels/colorselect.h"

#include "cv/panels/graphiclistpanel.h"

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
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"

namespace colorselect_test {

namespace {

// The installed dispatcher does nothing and returns 0, so the loop works through the events
// already queued, leaving out those of the lowest priority.
void Deliver() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

XOMColor Rgb(const ColorIF* colour) {
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  return XOMColor(r, g, b);
}

// The display starts empty and is made in the constructor body because NWTestReset has to set up
// the screen first. Members are destroyed in reverse order, so the owner goes before the display.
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
  // The counter is a local reached through the user data pointer, so it has to outlive the
  // chooser's last event.
  select->AddCallback(
      WColorChangeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &changes);

  // The user is editing a colour of their own in the chooser: setting the
  // colour already held must not throw it away.
  chooser->GetCurrentColorRef()->SetRGBColor(200, 10, 10);
  // Passes the adapter's own colour object, the plainest case of a colour equal to the one held.
  select->SetColor(select->GetColorObject());
  EXPECT_EQ(Rgb(chooser->GetCurrentColorRef()), XOMColor(200, 10, 10));
  // The casts pick the constructor that takes three colour bytes, as plain literals would be ints.
  const TYRNColor other(nullptr, "Other", static_cast<unsigned char>(1), static_cast<unsigned char>(2),
                        static_cast<unsigned char>(3));
  select->SetColor(&other);
  EXPECT_EQ(Rgb(chooser->GetColorRef()), XOMColor(1, 2, 3));

  // A sample change to the colour held says nothing; to another it is told
  // once and kept.
  chooser->GetCurrentColorRef()->SetColorAndSpace(select->GetColorObject());
  // The sample was just set to the colour held, so this event must leave the count at 0. The next
  // one carries 9, 8, 7 and raises it to 1.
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
  // The caller owns the colour returned, hence the smart pointer.
  std::unique_ptr<TYRNColor> copy(panel->CreateColor());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Rgb(copy.get()), start);
  panel->Popup(0);
  // Shows that the lookup finds the panel while it lives, without which the null at the end would
  // prove nothing.
  EXPECT_EQ(screen.owner.GetNamedChild("CurrentColorPanel"), panel);
  YXTColorPanel* dialog = panel->GetWidget();
  // The request goes to the dialog widget, yet it is the panel object around it that has to
  // disappear.
  dialog->SendEvent(new WUXCloseRequestEvent(dialog));
  Deliver();
  EXPECT_EQ(screen.owner.GetNamedChild("CurrentColorPanel"), nullptr);
}

TEST(GraphicListPanel, TheSwatchListKeepsItsCustomColourFromTheColourDialog) {
  Screen screen;
  GraphicListPanel* list = GraphicListPanel::Create(screen.window, "Swatches", WUXResList());
  // Right after creation neither the custom entry nor none has a colour.
  EXPECT_EQ(list->GetSelection(), GraphicListPanel::kCustom);
  EXPECT_EQ(list->GetItemColor(), nullptr);
  list->SetSelection(GraphicListPanel::kNone, 1);
  EXPECT_EQ(list->GetItemColor(), nullptr);

  list->SetDefaultSamples();
  // The greys fall by 10 from 255 to 125, skip 115 and go on from 105 down to 5, which makes 25
  // entries. Index 3 is therefore 225.
  const int greys[] = {255, 245, 235, 225, 215, 205, 195, 185, 175, 165, 155, 145, 135,
                       125, 105, 95,  85,  75,  65,  55,  45,  35,  25,  15,  5};
  ASSERT_EQ(list->GetCount(), 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(*list->GetSampleColor(i), XOMColor(greys[i], greys[i], greys[i])) << i;
  EXPECT_EQ(list->GetSampleColor(25), nullptr);
  list->SetSelection(3, 1);
  ASSERT_NE(list->GetItemColor(), nullptr);
  EXPECT_EQ(*list->GetItemColor(), XOMColor(225, 225, 225));

  // More colours opens the dialog; destroying it still hands over its
  // colour as the custom one.
  list->SetSelection(GraphicListPanel::kMore, 1);
  ColorPanel* panel = list->GetColorPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetWidget(), nullptr);
  EXPECT_STREQ(panel->GetWidget()->GetText(), "Color Selector");
  XOMColor shown;
  // The dialog opens with the swatch selected last, 225, and not with an empty custom colour.
  panel->GetColor(&shown);
  EXPECT_EQ(shown, XOMColor(225, 225, 225));
  panel->GetColorObject()->SetRGBColor(12, 34, 56);
  panel->DestroyNow();
  EXPECT_EQ(list->GetColorPanel(), nullptr);
  EXPECT_EQ(list->GetSelection(), GraphicListPanel::kCustom);
  ASSERT_NE(list->GetItemColor(), nullptr);
  EXPECT_EQ(*list->GetItemColor(), XOMColor(12, 34, 56));
  Deliver();
}

}  // namespace

}  // namespace colorselect_test
