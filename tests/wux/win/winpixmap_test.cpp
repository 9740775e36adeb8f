/*
 * Makes pixmap controls on a test screen, works them with drawing, invalidation and made-up mouse
 * and keyboard input, and compares window pixels, store pixels and toolkit events with what is
 * wanted. A typical test calls Make, pumps messages until idle so that the first paint is over,
 * attaches a recorder, acts, pumps again and checks. A recorder attached before that first pump
 * would count the creation's own events too, which the first test wants and the others avoid.
 * Tests that loop over cases destroy the window after each pass and clear the fixture's pointer to
 * it.
 */
#include "wux/win/winpixmap.h"

#include <memory>
#include <string>

#include "../recording.h"
#include "pixfixture.h"
#include "platform/nw/nwtest.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwindow.h"

namespace winpixmap_test {

namespace {

class WinPixmapTest : public PixmapTest {};

const XOMColor kRed(255, 0, 0), kGreen(0, 255, 0);

// Paints the store directly, as drawing earlier would have.
void FillStore(WUXPixmap* p, const NWRect& rect, NWCOLORREF color) {
  NWHBRUSH brush = NWCreateSolidBrush(color);
  // The fill goes to the store's own device context, so the window shows nothing of it until a
  // paint copies the store over. The record is used unchecked: the pixmap must be realised and
  // have a store.
  NWFillRect(static_cast<WINPixmapRecord*>(p->GetNativeRecord())->backingDC, &rect, brush);
  NWDeleteObject(brush);
}

// Paints the window behind the toolkit's back, as an overlapping window would.
void SpoilWindow(WUXPixmap* p, const NWRect& rect) {
  NWHWND hwnd = static_cast<NWHWND>(p->GetNTVElement());
  NWHDC dc = NWGetDC(hwnd);
  NWHBRUSH brush = NWCreateSolidBrush(NW_RGB(0, 0, 0));
  // Drops any clip region left in the device context, which would otherwise cut the fill short.
  NWSelectClipRgn(dc, nullptr);
  NWFillRect(dc, &rect, brush);
  NWDeleteObject(brush);
  NWReleaseDC(hwnd, dc);
  WINResetDCCache();
  // The last argument asks for no background erase. The black stays on screen until the paint
  // message is handled, which lets a test see the damage first and the repair afterwards.
  NWInvalidateRect(hwnd, &rect, 0);
}

TEST_F(WinPixmapTest, AStoreBackedPixmapAsksOnceThenShowsItsStore) {
  WUXPixmap* p = Make(60, 40, wuxBackingStore, 1, wuxEnd);
  // Attached before any message is pumped, because the first expose is the one to count.
  EventCopies events(p, WUXExposeEvent::Code);
  FillStore(p, NWRect{0, 0, 60, 40}, NW_RGB(255, 0, 0));
  // One message at a time: the first paint asks and leaves the window
  // to be painted again.
  NWMsg msg;
  while (events.events.empty() && NWPeekMessage(&msg, nullptr, 0, 0, NW_PM_REMOVE)) NWDispatchMessage(&msg);
  ASSERT_EQ(events.events.size(), 1u);
  NWRect update{};
  // An update area that is still pending shows that the paint which asked did not validate the
  // window.
  EXPECT_TRUE(NWGetUpdateRect(Hwnd(p), &update, 0));
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(events.events.size(), 1u);
  EXPECT_EQ(Front(p, 30, 20), 0xFF0000u);

  // The point (10,10) lies inside the spoiled square: black before the pump, red after it. The
  // event count stays at one, so the repair came from the store without asking the program again.
  SpoilWindow(p, NWRect{5, 5, 15, 15});
  EXPECT_EQ(Front(p, 10, 10), 0u);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Front(p, 10, 10), 0xFF0000u);
  EXPECT_EQ(events.events.size(), 1u);
}

TEST_F(WinPixmapTest, OtherPixmapsClearExposedPartsUnlessToldNot) {
  for (int clear : {1, 0}) {
    WUXPixmap* p = Make(60, 40, wuxClearOnExpose, clear, wuxEnd);
    NWTestPumpUntilIdle(1000);
    const uint32_t background = Rgb(p->GetBackground());
    (new WUXDrawContext(p, wuxDrawColor, &kGreen, wuxEnd))->FillRectangle(0, 0, 60, 40);
    {
      // The inner block ends the recorder's life before DestroyNow takes the window down.
      EventCopies events(p, WUXExposeEvent::Code);
      // Of the two points tested, (15,15) is inside this part and turns to the background when
      // clearing is on, while (30,30) is outside and must stay green in both passes.
      NWRect part{10, 10, 20, 20};
      NWInvalidateRect(Hwnd(p), &part, 0);
      NWTestPumpUntilIdle(1000);
      ASSERT_EQ(events.events.size(), 1u) << clear;
      const auto* expose = static_cast<const WUXExposeEvent*>(events.events[0]);
      EXPECT_EQ(expose->rect.x, 10);
      EXPECT_EQ(expose->rect.y, 10);
      EXPECT_EQ(Front(p, 15, 15), clear ? background : 0x00FF00u) << clear;
      EXPECT_EQ(Front(p, 30, 30), 0x00FF00u);
    }
    window_->DestroyNow();
    window_ = nullptr;
  }
}

TEST_F(WinPixmapTest, ADragOutsideClampsTheReleaseButNotTheMotions) {
  WUXPixmap* p = Make(50, 40, wuxEnd);
  NWTestPumpUntilIdle(1000);
  EventCopies events(p);
  // The second point is outside the 50 by 40 pixmap on both axes. The motion reports it as it is,
  // (80,-7), but the release is pulled to the nearest pixel inside, (49,0).
  const NWPoint in = Screen(p, 10, 10), out = Screen(p, 80, -7);
  NWTestMouseMove(in.x, in.y);
  NWTestMouseButton(0, 1, in.x, in.y);
  NWTestPumpUntilIdle(1000);
  NWTestMouseMove(out.x, out.y);
  NWTestMouseButton(0, 0, out.x, out.y);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(events.Of(WUXEnterEvent::Code).size(), 1u);
  const auto presses = events.Of(WUXButtonPressEvent::Code);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(static_cast<const WUXButtonEvent*>(presses[0])->x, 10);
  EXPECT_EQ(static_cast<const WUXButtonEvent*>(presses[0])->button, 1);
  const auto motions = events.Of(WUXButtonMotionEvent::Code);
  ASSERT_FALSE(motions.empty());
  const auto* last = static_cast<const WUXButtonEvent*>(motions.back());
  EXPECT_EQ(last->x, 80);
  EXPECT_EQ(last->y, -7);
  EXPECT_EQ(last->button, 1);
  const auto releases = events.Of(WUXButtonReleaseEvent::Code);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(static_cast<const WUXButtonEvent*>(releases[0])->x, 49);
  EXPECT_EQ(static_cast<const WUXButtonEvent*>(releases[0])->y, 0);
  // The capture that let the drag be followed outside must end with the release, or the pixmap
  // would go on taking the mouse from other windows.
  EXPECT_EQ(NWGetCapture(), nullptr);
}

struct Key {
  int key, modifier;
};

// Reduces the recorded key presses to code and modifier, in the order they came, so that a case
// can be compared entry by entry.
std::vector<Key> KeysOf(const EventCopies& events) {
  std::vector<Key> keys;
  for (const XOMEvent* e : events.Of(WUXKeyPressEvent::Code)) {
    const auto* k = static_cast<const WUXKeyPressEvent*>(e);
    keys.push_back(Key{k->key, k->modifier});
  }
  return keys;
}

// Each case wants exactly one event. Ctrl+A must give the single pair 65 and 4: the held key
// reports nothing of its own, and A is not reported a second time as a character.
TEST_F(WinPixmapTest, KeysBecomeToolkitCodesOnce) {
  struct Case {
    const char* name;
    bool numLock;
    std::vector<int> held;
    int vk;
    std::vector<Key> want;
  } cases[] = {
      {"keypad 5, Num Lock on", true, {}, NW_VK_NUMPAD0 + 5, {{'5', 0}}},
      {"keypad 5, Num Lock off", false, {}, NW_VK_NUMPAD0 + 5, {{0x10025, 0}}},
      {"Ctrl+A", false, {NW_VK_CONTROL}, 'A', {{65, 4}}},
      {"a", false, {}, 'A', {{97, 0}}},
      {"Shift+a", false, {NW_VK_SHIFT}, 'A', {{65, 1}}},
      {"Left", false, {}, NW_VK_LEFT, {{0x10002, 0}}},
      {"F2", false, {}, NW_VK_F1 + 1, {{0x1000B, 0}}},
  };
  for (const Case& c : cases) {
    // Starts each case on a fresh screen. Num Lock, switched on by the first case, must be off
    // again for the second, where the same key gives 0x10025 instead of '5'.
    NWTestReset(1280, 1024, 24);
    WUXPixmap* p = Make(20, 20, wuxEnd);
    NWTestPumpUntilIdle(1000);
    NWSetFocus(Hwnd(p));
    // Toggled and pumped before the recorder exists, so the Num Lock key is not counted among the
    // case's events.
    if (c.numLock) {
      NWTestKey(NW_VK_NUMLOCK, 1);
      NWTestKey(NW_VK_NUMLOCK, 0);
    }
    NWTestPumpUntilIdle(1000);
    {
      EventCopies events(p, WUXKeyPressEvent::Code);
      // Modifiers go down before the key and come up after it, so they are held for the whole
      // press.
      for (int vk : c.held) NWTestKey(vk, 1);
      NWTestKey(c.vk, 1);
      NWTestKey(c.vk, 0);
      for (int vk : c.held) NWTestKey(vk, 0);
      NWTestPumpUntilIdle(1000);
      const std::vector<Key> got = KeysOf(events);
      // The sizes must agree before the loop, which uses the index of one list on the other.
      ASSERT_EQ(got.size(), c.want.size()) << c.name;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, c.want[i].key) << c.name;
        EXPECT_EQ(got[i].modifier, c.want[i].modifier) << c.name;
      }
    }
    // The next pass resets the screen, so the window and then its display go now, and the cleared
    // pointers leave nothing dangling.
    window_->DestroyNow();
    window_ = nullptr;
    delete display_;
    display_ = nullptr;
  }
}

TEST_F(WinPixmapTest, TheWheelTowardTheUserIsDirectionOne) {
  WUXPixmap* p = Make(20, 20, wuxEnd);
  NWTestPumpUntilIdle(1000);
  NWSetFocus(Hwnd(p));
  const NWPoint at = Screen(p, 5, 5);
  // With both the focus and the pointer on the pixmap, the wheel messages reach it whichever of
  // the two decides their target.
  NWTestMouseMove(at.x, at.y);
  EventCopies events(p, WUXMouseWheelMotionEvent::Code);
  NWTestWheel(-120);
  NWTestWheel(120);
  NWTestPumpUntilIdle(1000);
  ASSERT_EQ(events.events.size(), 2u);
  EXPECT_EQ(static_cast<const WUXMouseWheelMotionEvent*>(events.events[0])->direction, 1);
  EXPECT_EQ(static_cast<const WUXMouseWheelMotionEvent*>(events.events[1])->direction, 0);
}

TEST_F(WinPixmapTest, BackToFrontCopiesToTheEdgesWhateverTheSize) {
  WUXPixmap* p = Make(200, 100, wuxDoubleBuffer, 1, wuxEnd);
  NWTestPumpUntilIdle(1000);
  // Draw buffer 2 sends the drawing to the back buffer, which is why the front is still not red
  // after the fill.
  WUXDrawContext back(p, wuxDrawColor, &kRed, wuxDrawBuffer, 2, wuxEnd);
  back.FillRectangle(0, 0, 200, 100);
  EXPECT_NE(Front(p, 199, 99), 0xFF0000u);
  // The last two arguments say 10 by 10, yet the far corner (199,99) must turn red as well: the
  // copy runs on to the edges.
  p->BackToFront(0, 0, 0, 0, 10, 10);
  EXPECT_EQ(Front(p, 0, 0), 0xFF0000u);
  EXPECT_EQ(Front(p, 199, 99), 0xFF0000u);
}

TEST_F(WinPixmapTest, ScrollingMovesTheStoreAndTheWindow) {
  WUXPixmap* p = Make(50, 40, wuxBackingStore, 1, wuxEnd);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  dc.DrawLine(0, 20, 49, 20);
  // Moves everything up by ten, so the line drawn at y 20 is found at y 10 in both the store and
  // the window.
  p->ScrollWindow(0, -10);
  EXPECT_EQ(Back(p, 10, 10), 0xFF0000u);
  EXPECT_NE(Back(p, 10, 20), 0xFF0000u);
  // The window moved its pixels and had the strip it uncovered painted
  // from the store at once.
  EXPECT_EQ(Front(p, 10, 10), 0xFF0000u);
  EXPECT_NE(Front(p, 10, 20), 0xFF0000u);
  NWRect update{};
  // Checked without pumping first, since a pump would paint any leftover area and hide it.
  EXPECT_FALSE(NWGetUpdateRect(Hwnd(p), &update, 0));
  dc.DrawLine(0, 35, 49, 35);
  // A scroll by nothing must leave the line at y 35 where it was drawn.
  p->ScrollWindow(0, 0);
  EXPECT_EQ(Front(p, 10, 35), 0xFF0000u);
}

TEST_F(WinPixmapTest, AResizedStoreKeepsItsContent) {
  WUXPixmap* p = Make(40, 30, wuxBackingStore, 1, wuxResizable, 3, wuxEnd);
  NWTestPumpUntilIdle(1000);
  const uint32_t background = Rgb(p->GetBackground());
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  dc.FillRectangle(0, 0, 40, 30);
  // The old store ends at (39,29), which keeps its red. The points (60,45) and (40,10) lie in the
  // added area and get the background.
  p->Resize(70, 50);
  EXPECT_EQ(Back(p, 39, 29), 0xFF0000u);
  EXPECT_EQ(Back(p, 60, 45), background);
  EXPECT_EQ(Back(p, 40, 10), background);
  EXPECT_EQ(Front(p, 5, 5), 0xFF0000u);
  // Shrinking keeps the part that still fits.
  p->Resize(20, 10);
  EXPECT_EQ(Back(p, 19, 9), 0xFF0000u);
  // The point (25,25) was red in the 40 by 30 store but was cut off by the shrink to 20 by 10.
  // Growing again brings background there, not the old content.
  p->Resize(30, 30);
  EXPECT_EQ(Back(p, 25, 25), background);
}

TEST_F(WinPixmapTest, ImagesOfThePixmapInPlanesOrInTheDisplayLayout) {
  OpenDisplay();
  // Without a parent the pixmap has no window to read from, and GetImage answers null instead of
  // an image.
  auto* unrealised = new WUXPixmap(nullptr, "Lonely", wuxXSize, 10, wuxYSize, 10, wuxEnd);
  EXPECT_EQ(unrealised->GetImage(WUXImageRGB, 0, 0, 10, 10), nullptr);
  unrealised->DestroyNow();
  WUXPixmap* p = Make(30, 20, wuxEnd);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  dc.FillRectangle(0, 0, 30, 20);
  // The caller owns the image it gets, hence the unique_ptr. Four by five pixels make 20 entries
  // in a plane, so index 19 is the last.
  std::unique_ptr<WUXImage> planes(p->GetImage(WUXImageRGB, 2, 3, 4, 5));
  ASSERT_NE(planes, nullptr);
  EXPECT_EQ(planes->GetFormat(), WUXImageRGB);
  EXPECT_EQ(planes->GetRedData()[19], 255);
  EXPECT_EQ(planes->GetGreenData()[19], 0);
  std::unique_ptr<WUXImage> packed(p->GetImage(WUXImagePacked, 2, 3, 4, 5));
  ASSERT_EQ(packed->GetFormat(), WUXImagePacked);
  // Three bytes a pixel, blue first.
  EXPECT_EQ(packed->GetRedData()[0], 0);
  EXPECT_EQ(packed->GetRedData()[2], 255);
}

TEST_F(WinPixmapTest, APixmapsHintIsAToolOfItsWindowsToolTip) {
  OpenDisplay();
  display_->SetShowToolTip(1);
  WUXPixmap* p = Make(20, 10, wuxHintText, "Drag to pan", wuxEnd);
  // The tip is kept in the window's record, not in the pixmap's. The pixmap adds itself to it as a
  // tool.
  const NWHWND tip = static_cast<WINWindowRecord*>(window_->GetNativeRecord())->toolTip;
  ASSERT_NE(tip, nullptr);
  ASSERT_EQ(NWTestToolCount(tip), 1);
  EXPECT_STREQ(NWTestToolText(tip, 0), "Drag to pan");
  // The pixmap's own window is the tool, so the tip follows it.
  EXPECT_EQ(NWTestToolWindow(tip, 0), Hwnd(p));
}

TEST_F(WinPixmapTest, ThePixmapClassAndItsRecordGoWithTheElement) {
  WUXPixmap* p = Make(20, 10, wuxBackingStore, 1, wuxEnd);
  NWHWND hwnd = Hwnd(p);
  char name[64];
  NWGetClassName(hwnd, name, sizeof name);
  EXPECT_EQ(std::string(name), WINClassName("WUX_PIXMAP"));
  // Read while the record still exists. The copied handle and id can then be looked up after the
  // element is gone.
  const int id = Rec(p)->controlId;
  EXPECT_EQ(WINFindControl(id), p);
  p->DestroyNow();
  EXPECT_FALSE(NWIsWindow(hwnd));
  EXPECT_EQ(WINFindControl(id), nullptr);
}

}  // namespace

namespace {

TEST_F(WinPixmapTest, ToolkitButtonsRecordTheHoverAndBehaveAsSystemButtons) {
  WUXPixmap* p = Make(100, 60, wuxEnd);
  NWTestPumpUntilIdle(1000);
  RecElement button(window_, "Button", 3);
  // For a child window the menu argument of the creation call carries the control id. The Enter
  // event recorded below shows that the button's window leads back to this element through it.
  const int id = WINAddControl(&button);
  NWHWND hwnd = NWCreateWindowEx(0, WINClassName("WUX_BUTTON"), "Press", NW_WS_CHILD | NW_WS_VISIBLE, 50, 30, 40, 20,
                                 static_cast<NWHWND>(window_->GetNTVElement()),
                                 reinterpret_cast<NWHMENU>(static_cast<intptr_t>(id)), NWGetModuleHandle(), nullptr);
  ASSERT_NE(hwnd, nullptr);
  EventLog log;
  log.Watch(&button, WUXEnterEvent::Code);
  NWPoint at{5, 5};
  NWClientToScreen(hwnd, &at);
  NWTestMouseMove(at.x, at.y);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(log.Count(WUXEnterEvent::Code), 1);
  EXPECT_EQ(WINGetHoverElement(), &button);
  EXPECT_EQ(WINGetHoverWindow(), hwnd);
  // The system's button procedure still answers.
  NWSendMessage(hwnd, NW_BM_SETSTATE, 1, 0);
  EXPECT_TRUE(NWSendMessage(hwnd, NW_BM_GETSTATE, 0, 0) & NW_BST_PUSHED);
  // The pixmap does not take the hover from the button (sent, the move
  // passes no mouse hook).
  const NWPoint over = Screen(p, 5, 5);
  EventLog pixmapLog;
  pixmapLog.Watch(p, WUXEnterEvent::Code);
  // The hover still belongs to the button here, so a move sent straight to the pixmap must give it
  // no Enter.
  NWSendMessage(Hwnd(p), NW_WM_MOUSEMOVE, 0, NW_MAKELONG(5, 5));
  EXPECT_EQ(pixmapLog.Count(WUXEnterEvent::Code), 0);
  // The user's move: the mouse hook gives the button its Leave first.
  log.Watch(&button, WUXLeaveEvent::Code);
  NWTestMouseMove(over.x, over.y);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(log.Count(WUXLeaveEvent::Code), 1);
  EXPECT_EQ(pixmapLog.Count(WUXEnterEvent::Code), 1);
  // The button element lives on the stack, so its window, its entry among the controls and the
  // hover must all let go of it before the test returns.
  NWDestroyWindow(hwnd);
  WINRemoveControl(&button, id);
  WINSetHover(nullptr, nullptr);
}

}  // namespace

}  // namespace winpixmap_test
