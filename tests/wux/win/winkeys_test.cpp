/*
 * Tests how WUX windows handle keys and the mouse: where the focus goes, which buttons fire and
 * which events are sent. Press and Chord inject key strokes and pump the native queue, so their
 * effects can be checked as soon as they return. Focused turns the native focus back into a WUX
 * element by its control id, and EventLog collects the event codes. Native windows are needed for
 * this, so the tests call Show before they move the focus or send input.
 */
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "pngread.h"
#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winkeys.h"
#include "wux/win/winpixmap.h"

namespace winkeys_test {

namespace {

// EventLog keeps plain numbers, so these must equal the codes the event classes send.
constexpr int kKeyPress = 208, kLeave = 209, kSelect = 213, kValueChanged = 214;

class KeysTest : public WidgetTest {
 protected:
  WUXButton* Button(const char* name, int x, int y) {
    return new WUXButton(window_, name, wuxText, name, wuxXOff, x, wuxYOff, y, wuxXSize, 40, wuxYSize, 20, wuxEnd);
  }
  static void Press(int vk) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
    NWTestPumpUntilIdle(500);
  }
  // The modifier is released only after Press has pumped, so the key is handled while the modifier
  // is still down.
  static void Chord(int modifier, int vk) {
    NWTestKey(modifier, 1);
    Press(vk);
    NWTestKey(modifier, 0);
    NWTestPumpUntilIdle(100);
  }
  // Gives null when no window has the focus.
  static WUXElement* Focused() {
    NWHWND f = NWGetFocus();
    return f ? WINFindControl(NWGetDlgCtrlID(f)) : nullptr;
  }
  static void Focus(const WUXElement* e) {
    NWSetFocus(Hwnd(e));
    NWTestPumpUntilIdle(100);
  }
};

TEST_F(KeysTest, TabFollowsReadingOrderAndWraps) {
  // Two rows; C sits 1 pixel lower than A and B and still belongs to
  // their row.
  WUXButton* a = Button("A", 0, 0);
  WUXButton* b = Button("B", 100, 0);
  WUXButton* c = Button("C", 200, 1);
  WUXButton* d = Button("D", 0, 50);
  WUXButton* e = Button("E", 100, 50);
  WUXButton* hidden = Button("Hidden", 50, 50);
  WUXButton* grey = Button("Grey", 150, 50);
  auto* label = new WUXLabel(window_, "L", wuxText, "Label", wuxXOff, 300, wuxYOff, 0, wuxEnd);
  hidden->SetVisible(0);
  grey->SetSensitive(0);
  Show();
  // Hidden, insensitive and label elements are each refused, though the first two lie between D
  // and E and would otherwise be the next stop.
  EXPECT_FALSE(WINCanTakeFocus(hidden));
  EXPECT_FALSE(WINCanTakeFocus(grey));
  EXPECT_FALSE(WINCanTakeFocus(label));
  // Starting from the window itself gives the first element forward and the last one backward.
  // Backward is not the exact mirror of forward here: C leads to D, but D leads back to B.
  const struct {
    WUXElement* from;
    bool forward;
    WUXElement* to;
  } cases[] = {
      {a, true, b},  {b, true, c},  {c, true, d},  {d, true, e},       {e, true, a},        {e, false, d},
      {d, false, b}, {a, false, e}, {c, false, b}, {window_, true, a}, {window_, false, e},
  };
  for (const auto& k : cases) {
    WUXElement* got = k.forward ? WINNextFocus(k.from) : WINPreviousFocus(k.from);
    EXPECT_EQ(got, k.to) << k.from->GetName() << (k.forward ? " forward" : " backward") << " gave "
                         << (got ? got->GetName() : "none");
  }

  // Through the hook: Tab on the last wraps to the first, Shift+Tab back.
  Focus(e);
  Press(NW_VK_TAB);
  EXPECT_EQ(Focused(), a);
  Chord(NW_VK_SHIFT, NW_VK_TAB);
  EXPECT_EQ(Focused(), e);
}

TEST_F(KeysTest, FocusLeavesNothingToChanceWithoutCandidatesOrNativeWindows) {
  // A candidate without a native window is passed over, with the trace.
  auto* ghost = new FakeWidget(window_, "Ghost", 3, "WUXButton");
  ghost->_Move(0, 100);
  WUXButton* real = Button("Real", 0, 200);
  auto* bare = new WUXWindow(display_, "Bare", wuxXOff, 600, wuxYOff, 10, wuxXSize, 100, wuxYSize, 100, wuxEnd);
  new WUXLabel(bare, "L", wuxText, "Label", wuxEnd);
  Show();
  bare->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(500);

  // Tab in a window without candidates leaves the focus where it is.
  EXPECT_EQ(WINNextFocus(bare), bare);
  NWSetFocus(Hwnd(bare));
  Press(NW_VK_TAB);
  EXPECT_EQ(NWGetFocus(), Hwnd(bare));

  // Raised before the move, whose trace line is checked below.
  DebugMode = 3;
  NWSetFocus(Hwnd(window_));
  WINMoveFocus(1);
  EXPECT_EQ(Focused(), real);
  EXPECT_NE(Traced().find("Focus is not set on Ghost Forward because hwnd NULL\n"), std::string::npos) << Traced();
  bare->DestroyNow();
}

TEST_F(KeysTest, ReturnArrowsAndRadioGroups) {
  auto* field = new WUXTextField(window_, "F", wuxText, "", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  WUXButton* ok = Button("OkB", 200, 0);
  auto* mode = new WUXRadioManager(window_, "Mode", wuxTokenString, "A|B|C", wuxXOff, 0, wuxYOff, 60, wuxEnd);
  const WUXArray& group = mode->GetRadioButtons();
  Show();
  EventLog fieldLog, okLog, modeLog, windowLog;
  fieldLog.Watch(field);
  okLog.Watch(ok, kSelect);
  modeLog.Watch(mode);
  windowLog.Watch(window_, kKeyPress);

  // Typing and Return: the text is committed, Select sent, focus forward.
  Focus(field);
  for (int vk : {'A', 'B', 'C'}) Press(vk);
  // The text is lower case because Shift was not down. Its change is reported once, on Return, and
  // not per key, and none of these keys reach the window's own key events.
  Press(NW_VK_RETURN);
  EXPECT_STREQ(field->GetText(), "abc");
  EXPECT_EQ(fieldLog.Count(kValueChanged), 1);
  EXPECT_EQ(fieldLog.Count(kSelect), 1);
  EXPECT_EQ(Focused(), ok);
  EXPECT_TRUE(windowLog.codes.empty());
  // Return on the button clicks it.
  Press(NW_VK_RETURN);
  EXPECT_EQ(okLog.Count(kSelect), 1);

  // Another key on the button is a key event of the window; Shift alone
  // is none.
  Press(NW_VK_F1);
  EXPECT_EQ(windowLog.codes, std::vector<int>{kKeyPress});
  Press(NW_VK_SHIFT);
  EXPECT_EQ(windowLog.codes.size(), 1u);

  // Tab from the button into the group lands on its selected button.
  mode->SetSelection(1, 0, 0);
  Focus(ok);
  Press(NW_VK_TAB);
  EXPECT_EQ(Focused(), group[1]);
  // Cleared so that the log holds only what the arrow key causes: the value change first, then the
  // select.
  modeLog.codes.clear();
  Press(NW_VK_DOWN);
  EXPECT_EQ(mode->GetSelection(), 2);
  EXPECT_EQ(modeLog.codes, (std::vector<int>{kValueChanged, kSelect}));
  Press(NW_VK_RIGHT);  // past the last: stays
  EXPECT_EQ(mode->GetSelection(), 2);
  Press(NW_VK_UP);
  EXPECT_EQ(mode->GetSelection(), 1);
  // Nothing selected: Left and Up select nothing, Right and Down the first.
  mode->SetSelection(-1, 0, 0);
  Press(NW_VK_LEFT);
  EXPECT_EQ(mode->GetSelection(), -1);
  Press(NW_VK_RIGHT);
  EXPECT_EQ(mode->GetSelection(), 0);
  // With no button selected, Tab enters the group at its first one.
  mode->SetSelection(-1, 0, 0);
  Focus(ok);
  Press(NW_VK_TAB);
  EXPECT_EQ(Focused(), group[0]);
}

TEST_F(KeysTest, TypingTabAndAClickOnAForm) {
  new WUXLabel(window_, "Name", wuxText, "Name:", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* field = new WUXTextField(window_, "F", wuxText, "", wuxXOff, 60, wuxYOff, 0, wuxEnd);
  WUXButton* ok = Button("OkB", 0, 40);
  Show();
  EventLog fieldLog, okLog;
  fieldLog.Watch(field, kValueChanged);
  okLog.Watch(ok, kSelect);
  Focus(field);
  for (int vk : {'A', 'B', 'C'}) Press(vk);
  // Leaving the field commits its text, again with a single value change for three keys.
  Press(NW_VK_TAB);
  EXPECT_STREQ(field->GetText(), "abc");
  EXPECT_EQ(fieldLog.codes, std::vector<int>{kValueChanged});
  EXPECT_EQ(Focused(), ok);
  // A point inside the button, given in its own coordinates; the click takes screen coordinates,
  // so it is converted first.
  NWPoint at{5, 5};
  NWClientToScreen(Hwnd(ok), &at);
  NWTestClick(at.x, at.y);
  NWTestPumpUntilIdle(500);
  EXPECT_EQ(okLog.codes, std::vector<int>{kSelect});
  ASSERT_TRUE(NWTestWritePNG(Hwnd(window_), scratch_.file("form.png").c_str()));
  // The picture is the whole window's, as the screen shows it.
  const Decoded picture = ReadPng(scratch_.file("form.png"));
  // The outer rectangle, with frame and title, and not the client area, because the picture
  // includes them.
  NWRect outer{};
  NWGetWindowRect(Hwnd(window_), &outer);
  EXPECT_EQ(picture.w, outer.right - outer.left);
  EXPECT_EQ(picture.h, outer.bottom - outer.top);
}

TEST_F(KeysTest, AcceleratorsFireOnlyForTheirChordInTheActiveWindow) {
  XOMDispatcher dispatcher;  // the active window follows the focus through it
  auto* field = new WUXTextField(window_, "F", wuxText, "", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // Modifier value 4 stands for Ctrl. The letter's case does not matter: 's' here and 'U' below
  // both answer to their plain key.
  auto* save = new WUXButton(window_, "Save", wuxText, "Save", wuxAccelerator, 's', wuxAcceleratorModifiers, 4, wuxXOff,
                             0, wuxYOff, 40, wuxEnd);
  auto* upper = new WUXButton(window_, "Upper", wuxText, "Upper", wuxAccelerator, 'U', wuxAcceleratorModifiers, 4,
                              wuxXOff, 0, wuxYOff, 80, wuxEnd);
  // Set before Minus is made, because the missing slot is traced when the accelerator is entered.
  DebugMode = 3;
  auto* minus = new WUXButton(window_, "Minus", wuxText, "Minus", wuxAccelerator, '-', wuxAcceleratorModifiers, 4,
                              wuxXOff, 0, wuxYOff, 120, wuxEnd);
  Show();
  EXPECT_NE(Traced().find("No slot for - in Accelerator Table."), std::string::npos);
  Focus(field);
  // The active window is updated through dispatched events, and accelerators work only there, so
  // the assertion below guards the rest of the test.
  for (int i = 0; i < 3; ++i) dispatcher.Dispatch(EvForever);
  ASSERT_EQ(WUXWindow::GetActiveWindow(), window_);
  EventLog log;
  for (WUXElement* b :
       {static_cast<WUXElement*>(save), static_cast<WUXElement*>(upper), static_cast<WUXElement*>(minus)})
    log.Watch(b, kSelect);

  Chord(NW_VK_CONTROL, 'S');
  EXPECT_EQ(log.codes.size(), 1u);
  Chord(NW_VK_CONTROL, 'U');
  EXPECT_EQ(log.codes.size(), 2u);
  // Without Ctrl, with Ctrl+Shift, or on the minus key: nothing.
  Press('S');
  // Ctrl is held around the whole Shift chord, so S arrives with both down and must not fire Save,
  // which asks for Ctrl alone.
  NWTestKey(NW_VK_CONTROL, 1);
  Chord(NW_VK_SHIFT, 'S');
  NWTestKey(NW_VK_CONTROL, 0);
  Chord(NW_VK_CONTROL, NW_VK_SUBTRACT);
  EXPECT_EQ(log.codes.size(), 2u);
  // The key still reached the field.
  EXPECT_NE(Text(Hwnd(field)).find('s'), std::string::npos) << Text(Hwnd(field));

  // An insensitive button keeps its accelerator from firing.
  save->SetSensitive(0);
  Chord(NW_VK_CONTROL, 'S');
  EXPECT_EQ(log.codes.size(), 2u);
  log.watched.erase(log.watched.begin() + 1);  // the log outlives it
  upper->DestroyNow();
  // The chord of a destroyed button must find nothing to fire.
  Chord(NW_VK_CONTROL, 'U');
  EXPECT_EQ(log.codes.size(), 2u);
}

TEST_F(KeysTest, MouseLeaveAndCountedHooks) {
  // Raised after the fixture's display exists, so the installation of the hooks is not in the
  // trace.
  DebugMode = 3;
  WUXButton* b = Button("B", 0, 0);
  Show();
  {
    // The block ends the log before the button it watches is destroyed with the window.
    EventLog log;
    log.Watch(b, kLeave);
    // Marks the button as hovered. A move over its own window then sends nothing; a move over
    // another window sends one leave and clears the hover, so repeating it sends no second leave.
    WINSetHover(b, Hwnd(b));
    NWMouseHookStruct over{{0, 0}, Hwnd(b), NW_HTCLIENT, 0};
    WINMouseHook(0, NW_WM_MOUSEMOVE, reinterpret_cast<NWLPARAM>(&over));
    EXPECT_TRUE(log.codes.empty());
    NWMouseHookStruct away{{0, 0}, Hwnd(window_), NW_HTCLIENT, 0};
    WINMouseHook(0, NW_WM_MOUSEMOVE, reinterpret_cast<NWLPARAM>(&away));
    EXPECT_EQ(log.codes, std::vector<int>{kLeave});
    EXPECT_EQ(WINGetHoverElement(), nullptr);
    WINMouseHook(0, NW_WM_MOUSEMOVE, reinterpret_cast<NWLPARAM>(&away));
    EXPECT_EQ(log.codes.size(), 1u);
  }

  // Reads the trace file afresh on each call and counts how often the text occurs in it.
  auto count = [&](const char* line) {
    const std::string t = Traced();
    int n = 0;
    for (size_t at = t.find(line); at != std::string::npos; at = t.find(line, at + 1)) ++n;
    return n;
  };
  // Deleting the second display lowers the count but must leave the hooks in place for the first.
  auto* second = new WUXDisplay("Second", wuxEnd);
  delete second;
  // The fixture's display installed them; the second only counted.
  EXPECT_EQ(count("Installing key hook"), 0);
  EXPECT_EQ(count("Removing hook"), 0);
  EXPECT_EQ(count("Install: Current key hook count = 1"), 1);
  // The window goes before its display, and both pointers are cleared so that the fixture does not
  // delete them again. Only with this last display are the hooks removed.
  window_->DestroyNow();
  window_ = nullptr;
  delete display_;
  display_ = nullptr;
  EXPECT_EQ(count("Removing hook"), 1);
  EXPECT_EQ(count("Removing mouse hook"), 1);
}

}  // namespace

}  // namespace winkeys_test
