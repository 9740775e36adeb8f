/*
 * Checks how windows place themselves, disable one another while a modal one is up, and lay out
 * and report their size. Each case makes windows on the fixture's display, drives them with Popup,
 * Popdown, Resize or DestroyNow, and reads the outcome in the window's own getters, in an EventLog
 * of the events sent, or in the NativeCalls list of texts such as "W:Popup". That list, the modal
 * stack and the z-order are shared between windows, so a case clears the list just before a step
 * whose native calls it counts.
 */
#include "wux/window.h"

#include <gtest/gtest.h>

#include <string>

#include "base/xom/dispatcher.h"
#include "recording.h"
#include "testsupport.h"

namespace window_test {

namespace {

// Stand-ins for the push button (class index 3) and the file selector
// (class index 4) of the widget library.
class StandInButton : public RecElement {
 public:
  // Size and place come from the resource list, with 60 by 20 at 0, 0 as the fallback. The button
  // row test relies on the height of 20, since it passes at most a width.
  StandInButton(WUXParent* parent, const char* name, const WUXResList& resources) : RecElement(parent, name, 3) {
    _Resize(resources.GetInt(wuxXSize, 60), resources.GetInt(wuxYSize, 20));
    _Move(resources.GetInt(wuxXOff, 0), resources.GetInt(wuxYOff, 0));
  }
};

class FileSelectorStandIn : public RecWindow {
 public:
  using RecWindow::RecWindow;
  int GetClassIndex() const override { return 4; }
  // The selector keeps its own showing state; popping up never sets the
  // window's.
  int IsShowing() const override { return realized; }
};

// Installed by SetUp as the factory behind AddActionButton, so action rows are filled with
// recorded elements.
WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  return new StandInButton(window, name, resources);
}

// A display 800 by 600 (default margin 3), emptied of windows and of the
// class-wide window lists after each test.
class WUXWindowTest : public ::testing::Test {
 protected:
  // The call list and the button factory outlive a test, so the list is emptied first and the
  // former factory is kept for TearDown.
  void SetUp() override {
    NativeCalls().clear();
    display = MakeDisplay("Screen", 800, 600);
    former = WUXSetActionButtonFactory(MakeButton);
  }
  // The display is destroyed before CleanupDefaults, so its windows go while the class-wide lists
  // still exist.
  void TearDown() override {
    WUXSetActionButtonFactory(former);
    display->DestroyNow();
    WUXWindow::CleanupDefaults();
  }
  // The cast on the null pointer picks the Popup overload that takes an array; there is also one
  // taking a window, as in dialog->Popup(1, main).
  RecWindow* Showing(const char* name) {
    auto* w = new RecWindow(display, name, wuxTitle, name, wuxXOff, 10, wuxYOff, 10, wuxEnd);
    w->Popup(0, static_cast<const WUXArray*>(nullptr));
    return w;
  }

  WUXDisplay* display = nullptr;
  WUXActionButtonFactory former = nullptr;
};

TEST_F(WUXWindowTest, TheFirstPopupCentresTheWindowOnTheDisplay) {
  EXPECT_EQ(display->GetIndent(), 3);
  auto* small = new RecWindow(display, "Small", wuxXSize, 200, wuxYSize, 100, wuxEnd);
  small->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Half of the room left over: (800 - 200) / 2 = 300 across and (600 - 100) / 2 = 250 down.
  EXPECT_EQ(small->GetXOff(), 300);
  EXPECT_EQ(small->GetYOff(), 250);

  // Larger than the room left: kept 2 x 3 inside the right and bottom edges.
  auto* big = new RecWindow(display, "Big", wuxXSize, 900, wuxYSize, 650, wuxEnd);
  big->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Plain centring would give (800 - 900) / 2 = -50, but the right edge must stay 6 inside the
  // display, which gives -106.
  EXPECT_EQ(big->GetXOff(), 800 - 6 - 900);
  EXPECT_EQ(big->GetYOff(), 600 - 6 - 650);

  // A window under another window is centred on that window.
  auto* inner = new RecWindow(small, "Inner", wuxXSize, 100, wuxYSize, 50, wuxEnd);
  inner->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The parent's offset counts too: 300 + (200 - 100) / 2 = 350 and 250 + (100 - 50) / 2 = 275.
  EXPECT_EQ(inner->GetXOff(), 350);
  EXPECT_EQ(inner->GetYOff(), 275);
}

// A window laid out again between its realisation and its first popup (a
// viewer whose tool bars first stand in one long row) is centred for the
// size it shows with, not left where its first size put it; once shown,
// or once placed by its owner, a resize keeps its place.
TEST_F(WUXWindowTest, AResizeBeforeTheFirstPopupCentresTheWindowAgain) {
  auto* wide = new RecWindow(display, "Wide", wuxXSize, 1500, wuxYSize, 300, wuxResizable, 3, wuxEnd);
  // Realising the shell already places the window by its first size, here at -706, though it has
  // not been shown yet.
  wide->RealizeShell();
  EXPECT_EQ(wide->GetXOff(), 800 - 6 - 1500);
  wide->Resize(400, 200);
  // The new size is centred afresh: (800 - 400) / 2 = 200 across and (600 - 200) / 2 = 200 down.
  EXPECT_EQ(wide->GetXOff(), 200);
  EXPECT_EQ(wide->GetYOff(), 200);
  wide->Popup(0, static_cast<const WUXArray*>(nullptr));
  EXPECT_EQ(wide->GetXOff(), 200);
  // Centring again would move the window to 100, 150; staying at 200, 200 shows that the first
  // popup has fixed its place.
  wide->Resize(600, 300);
  EXPECT_EQ(wide->GetXOff(), 200);
  EXPECT_EQ(wide->GetYOff(), 200);

  auto* placed = new RecWindow(display, "Placed", wuxXSize, 200, wuxYSize, 100, wuxResizable, 3, wuxEnd);
  placed->RealizeShell();
  // An explicit Move before the first popup counts as placing. Without it the resize to 300 by 150
  // would centre the window at 250, 225.
  placed->Move(40, 30);
  placed->Resize(300, 150);
  EXPECT_EQ(placed->GetXOff(), 40);
  EXPECT_EQ(placed->GetYOff(), 30);
}

TEST_F(WUXWindowTest, PopupAndPopdownSendTheirEventsOnlyOnChange) {
  auto* w = new RecWindow(display, "W", wuxEnd);
  EventLog log;
  log.Watch(w);
  // The window has not been shown, so popping it down must send nothing.
  w->Popdown();
  EXPECT_TRUE(log.codes.empty());
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  EXPECT_EQ(log.Count(WUXPopupEvent::Code), 1);
  EXPECT_EQ(log.Count(WUXRealizeEvent::Code), 1);
  // A repeated Popup still reaches the native side, which brings the window forward, but sends no
  // second event. A repeated Popdown does neither.
  EXPECT_EQ(CountCalls("W:Popup"), 2);
  w->Popdown();
  w->Popdown();
  EXPECT_EQ(log.Count(WUXPopdownEvent::Code), 1);
  EXPECT_EQ(CountCalls("W:Popdown"), 1);

  // Closing from the native side pops the window down.
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  w->SendRecordableEvent(new WUXCloseRequestEvent);
  EXPECT_FALSE(w->IsShowing());
}

TEST_F(WUXWindowTest, AModalWindowDisablesTheOthersUntilItGoes) {
  RecWindow* lower = Showing("Lower");
  RecWindow* upper = Showing("Upper");
  RecWindow* palette = Showing("Palette");
  // Exempts the palette from being disabled by modal windows; it is otherwise shown just like the
  // other two.
  palette->ModalException(1);
  auto* dialog = new RecWindow(display, "Dialog", wuxModal, 1, wuxEnd);
  NativeCalls().clear();
  // The dialog is modal through its wuxModal resource, although the first argument of Popup is 0.
  dialog->Popup(0, static_cast<const WUXArray*>(nullptr));
  EXPECT_FALSE(lower->IsEnabled());
  EXPECT_FALSE(upper->IsEnabled());
  EXPECT_TRUE(palette->IsEnabled());
  EXPECT_EQ(WUXWindow::GetModalStack()->Peek(), dialog);

  // Cleared again so that the counts below cover the popdown alone and not the calls made while
  // the dialog came up.
  NativeCalls().clear();
  dialog->Popdown();
  EXPECT_TRUE(lower->IsEnabled());
  EXPECT_TRUE(upper->IsEnabled());
  EXPECT_TRUE(WUXWindow::GetModalStack()->IsStackEmpty());
  // The window now on top of the z-order comes to the front.
  EXPECT_EQ(CountCalls("Palette:Popup"), 1);
  EXPECT_EQ(CountCalls("Lower:Enable"), 1);
}

TEST_F(WUXWindowTest, PoppingAModalWindowUnwindsEntriesOfWindowsAlreadyDown) {
  RecWindow* main = Showing("Main");
  auto* first = new RecWindow(display, "First", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* second = new RecWindow(display, "Second", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // A first argument of 1 makes the popup modal for a window made without wuxModal. Each such
  // popup adds one entry to the stack, so first lies under second.
  first->Popup(1, static_cast<const WUXArray*>(nullptr));
  second->Popup(1, static_cast<const WUXArray*>(nullptr));
  EXPECT_FALSE(main->IsEnabled());
  EXPECT_FALSE(first->IsEnabled());
  first->Popdown();  // not on top: its entry stays
  EXPECT_EQ(WUXWindow::GetModalStack()->GetCount(), 2);
  // Removing the top entry goes on to the one below: first is no longer showing, so its entry goes
  // as well and main is enabled again.
  second->Popdown();
  EXPECT_TRUE(WUXWindow::GetModalStack()->IsStackEmpty());
  EXPECT_TRUE(main->IsEnabled());

  // A file selector that is showing stops the unwinding and comes forward.
  auto* chooser = new FileSelectorStandIn(display, "Chooser", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  chooser->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Pushed by hand with an empty array, because the chooser was popped up non-modally and so has
  // no entry of its own.
  WUXWindow::GetModalStack()->Push(WUXArray(), chooser);
  second->Popup(1, static_cast<const WUXArray*>(nullptr));
  // Drops the chooser's own first popup from the list, leaving the two that second's popdown
  // causes.
  NativeCalls().clear();
  second->Popdown();
  EXPECT_EQ(WUXWindow::GetModalStack()->Peek(), chooser);
  EXPECT_EQ(CountCalls("Chooser:Popup"), 2);  // the stack, then the z-order
}

TEST_F(WUXWindowTest, DestroyedWindowsLeaveTheModalStack) {
  RecWindow* main = Showing("Main");
  auto* dialog = new RecWindow(display, "Dialog", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  dialog->Popup(1, main);
  // The owner goes first, while the dialog's modal entry is still on the stack. Neither the stack
  // nor the z-order may keep a destroyed window.
  main->DestroyNow();
  dialog->DestroyNow();
  EXPECT_EQ(WUXWindow::GetModalStack()->Peek(), nullptr);
  EXPECT_EQ(WUXWindow::GetZOrder()->GetCount(), 0);
}

TEST_F(WUXWindowTest, ResizeOfAFixedWindowOnlyStoresTheRequest) {
  auto* w = new RecWindow(display, "W", wuxXSize, 100, wuxYSize, 50, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  EventLog log;
  log.Watch(w);
  NativeCalls().clear();
  w->Resize(300, 200);
  // A window without wuxResizable remembers the wanted size, while its real and outer sizes stay
  // at 100 and neither an event nor a native call results.
  EXPECT_EQ(w->GetRequestedXSize(), 300);
  EXPECT_EQ(w->GetXSize(), 100);
  EXPECT_EQ(w->GetOuterXSize(), 100);
  EXPECT_TRUE(log.codes.empty());
  EXPECT_TRUE(NativeCalls().empty());

  auto* free = new RecWindow(display, "Free", wuxResizable, WUXOBoth, wuxEnd);
  free->Popup(0, static_cast<const WUXArray*>(nullptr));
  free->Resize(300, 200);
  EXPECT_EQ(free->GetXSize(), 300);
  EXPECT_EQ(free->GetOuterYSize(), 200);
}

TEST_F(WUXWindowTest, ActionButtonsAreSpreadAlongTheBottom) {
  // A larger display has an indent of 6 instead of 3, and the numbers below build on it.
  WUXDisplay* wide = MakeDisplay("Wide", 1280, 1024);
  EXPECT_EQ(wide->GetIndent(), 6);
  auto* three = new RecWindow(wide, "Three", wuxEnd);
  auto* body = new RecArea(three, "Body", wuxXSize, 288, wuxYSize, 100, wuxEnd);
  (void)body;
  WUXElement* ok = three->AddActionButton("OkB", wuxXSize, 60, wuxEnd);
  WUXElement* apply = three->AddActionButton("ApplyB", wuxXSize, 60, wuxEnd);
  WUXElement* cancel = three->AddActionButton("CancelB", wuxXSize, 60, wuxEnd);
  ASSERT_NE(ok, nullptr);
  // The button waits at -1000 until the popup lays out the row.
  EXPECT_EQ(ok->GetXOff(), -1000);
  three->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The body of 288 plus an indent of 6 on either side.
  EXPECT_EQ(three->GetXSize(), 300);
  EXPECT_EQ(ok->GetWinXOff(), 6);
  // The three buttons take 180 of the 288 between the indents; the remaining 108 is shared by two
  // gaps of 54.
  EXPECT_EQ(apply->GetWinXOff() - (ok->GetWinXOff() + 60), 54);
  EXPECT_EQ(cancel->GetWinXOff() - (apply->GetWinXOff() + 60), 54);
  // An indent of 6 above and below the 20 high buttons. The row lies beneath the window's own
  // height, so the buttons start at GetYSize() + 6.
  EXPECT_EQ(three->GetActionRowYSize(), 12 + 20);
  EXPECT_EQ(ok->GetWinYOff(), three->GetYSize() + 6);

  auto* one = new RecWindow(wide, "One", wuxEnd);
  new RecArea(one, "Body", wuxXSize, 288, wuxYSize, 100, wuxEnd);
  WUXElement* only = one->AddActionButton("OkB", wuxEnd);
  one->Popup(0, static_cast<const WUXArray*>(nullptr));
  // A single button has no gaps to share out and stays at the left indent.
  EXPECT_EQ(only->GetWinXOff(), 6);
  // TearDown destroys only the fixture's own display, so this one must be destroyed here.
  wide->DestroyNow();
}

TEST_F(WUXWindowTest, ABurstOfNativeResizesGivesOneRecordedGeometryEvent) {
  XOMDispatcher dispatcher;
  auto* w = new RecWindow(display, "W", wuxResizable, WUXOBoth, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Static, so that the hook can count without a capture, and set to 0 separately because a static
  // keeps its value if the test is repeated in one process.
  static int recorded;
  recorded = 0;
  XOMEventHook formerHook = InstallRecordableEventHook([](XOMEvent* e) {
    if (e->GetCode() == WUXGeometryEvent::Code) ++recorded;
  });
  w->_Resize(300, 200);
  w->_Resize(310, 210);
  w->_Resize(320, 220);
  EXPECT_EQ(w->GetXSize(), 320);
  // The size is already the latest one, but the recordable event is still waiting in the queue.
  EXPECT_EQ(recorded, 0);
  // Several rounds, so that a second geometry event, if one had been queued, would have its chance
  // to be counted too.
  for (int i = 0; i < 6; ++i) dispatcher.Dispatch(EvForever);
  // The former hook goes back before the check, so a later test doesn't count into this variable.
  InstallRecordableEventHook(formerHook);
  EXPECT_EQ(recorded, 1);
}

}  // namespace

}  // namespace window_test
