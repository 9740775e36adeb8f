// The standard controls, the message box, and the system services around
// them; a window with a label and a button as a user meets it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "nwfixture.h"
#include "pngread.h"

namespace controls_test {

namespace {

using ControlsTest = NwTest;

// The process id keeps test processes running side by side from overwriting each other's pictures.
std::string ScratchPng(const char* name) {
  return std::string(::testing::TempDir()) + "nw_" + std::to_string(getpid()) + "_" + name + ".png";
}

// Turns a colour value with red in its low byte into 0xRRGGBB, the form the pixel readers use:
// NW_RGB(200, 0, 0) is 0x0000C8 and becomes 0xC80000. Green stays in place.
uint32_t Px(NWCOLORREF c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

TEST_F(ControlsTest, AClickOnAButtonReachesTheWindowAndThePictureShowsTheLabel) {
  NWHWND w = TopLevel(100, 80, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND label = Child(w, "static", "Hello label", 0, 10, 10, 200, 20, 1);
  NWHWND button = Child(w, "button", "Press", NW_BS_PUSHBUTTON, 10, 100, 80, 24, 7);
  ASSERT_TRUE(label && button);
  NWTestPumpUntilIdle(1000);
  seen.clear();
  NWRect br;
  NWGetWindowRect(button, &br);
  // Clicks are given in screen coordinates, so the middle comes from the window rectangle and not
  // from the child's position in its parent.
  NWTestClick((br.left + br.right) / 2, (br.top + br.bottom) / 2);
  NWTestPumpUntilIdle(1000);
  const Seen* cmd = Last(NW_WM_COMMAND);
  ASSERT_NE(cmd, nullptr);
  // The parent gets the command, not the button. The low word of wParam is the control's id, the
  // high word the notification, and lParam the control's handle.
  EXPECT_EQ(cmd->hwnd, w);
  EXPECT_EQ(NW_LOWORD(cmd->wParam), 7);
  EXPECT_EQ(NW_HIWORD(cmd->wParam), NW_BN_CLICKED);
  EXPECT_EQ((NWHWND)cmd->lParam, button);

  std::string path = ScratchPng("m1");
  ASSERT_TRUE(NWTestWritePNG(w, path.c_str()));
  Decoded d = ReadPng(path);
  // Removed as soon as it is decoded, so a failed size check below leaves no file behind.
  std::remove(path.c_str());
  ASSERT_EQ(d.w, 300);
  ASSERT_EQ(d.h, 200);
  uint32_t face = Px(NWGetSysColor(NW_COLOR_BTNFACE));
  int inked = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 80; ++x) inked += d.px[(size_t)y * d.w + x] != face;
  EXPECT_GT(inked, 20);
  // Column 250 is right of the label, which ends at 210, so the window's own background shows
  // there.
  EXPECT_EQ(d.px[(size_t)5 * d.w + 250], Px(NWGetSysColor(NW_COLOR_WINDOW)));
}

TEST_F(ControlsTest, APushButtonClicksOnReleaseInsideAndOnSpace) {
  NWHWND w = TopLevel(0, 0, 200, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND b = Child(w, "button", "B", 0, 10, 10, 50, 20, 9);
  NWTestPumpUntilIdle(1000);
  // Pressed inside, released outside: no click.
  seen.clear();
  // The button covers 10 to 60 by 10 to 30: the press at (20, 20) is inside, the release at (150,
  // 80) outside it but still in the window.
  NWTestMouseButton(0, 1, 20, 20);
  NWTestPumpUntilIdle(100);
  // The mask leaves out the other state bits, such as the focus, which may be set at the same
  // time.
  EXPECT_EQ(NWSendMessage(b, NW_BM_GETSTATE, 0, 0) & NW_BST_PUSHED, (NWLRESULT)NW_BST_PUSHED);
  NWTestMouseButton(0, 0, 150, 80);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Count(NW_WM_COMMAND), 0);
  // The press captures the mouse so that a release elsewhere still reaches the button; the capture
  // has to end even when no click results.
  EXPECT_EQ(NWGetCapture(), nullptr);
  // Space on the focused button clicks on release.
  ASSERT_EQ(NWGetFocus(), b);
  // No call here sets the focus; the cancelled press had already given it to the button, and keys
  // go to the focused window.
  NWTestKey(NW_VK_SPACE, 1);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Count(NW_WM_COMMAND), 0);
  NWTestKey(NW_VK_SPACE, 0);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(Count(NW_WM_COMMAND), 1);
  // Disabled, it takes no clicks.
  NWEnableWindow(b, 0);
  NWTestClick(20, 20);
  NWTestPumpUntilIdle(100);
  // The record was not cleared since the space key, so the count staying at 1 means the disabled
  // button added nothing.
  EXPECT_EQ(Count(NW_WM_COMMAND), 1);
}

// The columns of a static's client area that hold text, as the first and
// last column with a pixel darker than the background.
std::pair<int, int> InkColumns(NWHWND s, uint32_t* darkest = nullptr) {
  NWRect cr;
  NWGetClientRect(s, &cr);
  int first = -1, last = -1;
  // The bottom right pixel stands for the background, so the text must not reach that corner.
  uint32_t bg = NWTestWindowPixel(s, cr.right - 1, cr.bottom - 1), dark = bg;
  for (int x = 0; x < cr.right; ++x)
    for (int y = 0; y < cr.bottom; ++y) {
      uint32_t p = NWTestWindowPixel(s, x, y);
      if (p == bg) continue;
      // Columns are the outer loop, so the first hit is the leftmost column and the latest hit the
      // rightmost. A control without ink gives {-1, -1}.
      if (first < 0) first = x;
      last = x;
      // Compares the low byte, the blue part, which is enough to order greys and black by
      // darkness.
      if ((p & 0xff) < (dark & 0xff)) dark = p;
    }
  if (darkest) *darkest = dark;
  return {first, last};
}

// Ink of a rectangle of a window: the pixels that differ from the colour.
int Inked(NWHWND h, NWRect r, uint32_t back) {
  int n = 0;
  // Right and bottom are excluded: {0, 3, 13, 16} covers 13 x 13 pixels.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += NWTestWindowPixel(h, x, y) != back;
  return n;
}

TEST_F(ControlsTest, CheckBoxesAndRadioButtonsReportClicksButKeepTheirMarkUntilTold) {
  NWHWND w = TopLevel(0, 0, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  // Static, so that the handler below can use it without capturing it.
  static NWHBRUSH red;
  red = NWCreateSolidBrush(NW_RGB(200, 0, 0));
  // Answers the colour question with the red brush; returning true makes *r the reply, while false
  // passes the message on to its normal handling.
  handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM, NWLRESULT* r) {
    if (m != NW_WM_CTLCOLORSTATIC) return false;
    *r = (NWLRESULT)red;
    return true;
  };
  struct Case {
    uint32_t style;
    int id;
  } cases[] = {{NW_BS_CHECKBOX, 11}, {NW_BS_RADIOBUTTON | NW_BS_MULTILINE, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Ids 11 and 12 put the two controls at 10 and 50, so the second does not cover the first.
    NWHWND b = Child(w, "button", "Choose me", c.style, 10, 10 + 40 * (c.id - 11), 120, 20, c.id);
    NWTestPumpUntilIdle(100);
    // The mark is a 13 pixel square at the left edge, centred in the height of 20: (20 - 13) / 2
    // gives a top of 3.
    NWRect box{0, 3, 13, 16};
    // The parent's colour fills what is not mark or label.
    EXPECT_EQ(NWTestWindowPixel(b, 118, 1), 0xC80000u);
    EXPECT_GT(Inked(b, box, 0xC80000u), 20) << "the empty mark shows";
    NWRect wr;
    NWGetWindowRect(b, &wr);
    seen.clear();
    // This point is on the mark itself, not on the label.
    NWTestClick(wr.left + 5, wr.top + 10);
    NWTestPumpUntilIdle(100);
    const Seen* cmd = Last(NW_WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(NW_LOWORD(cmd->wParam), c.id);
    EXPECT_EQ(NW_HIWORD(cmd->wParam), NW_BN_CLICKED);
    EXPECT_EQ((NWHWND)cmd->lParam, b);
    // These styles do not switch by themselves: the click is reported and the program decides
    // whether to set the mark.
    EXPECT_EQ(NWSendMessage(b, NW_BM_GETCHECK, 0, 0), NW_BST_UNCHECKED);
    // Space on the focused control is a click too.
    ASSERT_EQ(NWGetFocus(), b);
    NWTestKey(NW_VK_SPACE, 1);
    NWTestKey(NW_VK_SPACE, 0);
    NWTestPumpUntilIdle(100);
    // One command from the mouse and one from the space key, as the record was not cleared between
    // them.
    EXPECT_EQ(Count(NW_WM_COMMAND), 2);
    EXPECT_EQ(NWSendMessage(b, NW_BM_GETCHECK, 0, 0), NW_BST_UNCHECKED);
    NWSendMessage(b, NW_BM_SETCHECK, NW_BST_CHECKED, 0);
    EXPECT_EQ(NWSendMessage(b, NW_BM_GETCHECK, 0, 0), NW_BST_CHECKED);
    NWTestPumpUntilIdle(100);
    uint32_t ink = 0;  // the window text colour, black by default
    int marked = 0;
    // Leaves out 3 pixels on each side, so the 7 x 7 middle is searched and the dark outline of
    // the mark is not taken for a check or a dot.
    for (int y = box.top + 3; y < box.bottom - 3; ++y)
      for (int x = box.left + 3; x < box.right - 3; ++x) marked += NWTestWindowPixel(b, x, y) == ink;
    EXPECT_GT(marked, 5);
    NWSendMessage(b, NW_BM_SETCHECK, NW_BST_UNCHECKED, 0);
    NWTestPumpUntilIdle(100);
    int after = 0;
    for (int y = box.top + 3; y < box.bottom - 3; ++y)
      for (int x = box.left + 3; x < box.right - 3; ++x) after += NWTestWindowPixel(b, x, y) == ink;
    // Clearing must repaint the middle too; a mark left standing would still show black here.
    EXPECT_EQ(after, 0);
  }
  NWDeleteObject(red);
}

TEST_F(ControlsTest, SetStyleMakesAPushButtonTheDefaultAndBack) {
  NWHWND w = TopLevel(0, 0, 200, 100, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND b = Child(w, "button", "OK", NW_BS_PUSHBUTTON, 10, 10, 60, 24, 1);
  NWTestPumpUntilIdle(100);
  uint32_t frame = Px(NWGetSysColor(NW_COLOR_WINDOWFRAME));
  // Column 0 at half the height of 24 lies on the left edge, well away from the corners and the
  // label. The default button draws its dark frame there.
  uint32_t plain = NWTestWindowPixel(b, 0, 12);
  EXPECT_NE(plain, frame) << "a plain button has a light left edge";
  // The last argument asks for a redraw, without which the pixel checks could still see the old
  // edge.
  NWSendMessage(b, NW_BM_SETSTYLE, NW_BS_DEFPUSHBUTTON, 1);
  EXPECT_EQ(NWGetWindowLong(b, (int)NW_GWL_STYLE) & NW_BS_TYPEMASK, (intptr_t)NW_BS_DEFPUSHBUTTON);
  // Only the type bits are replaced. Writing the new type over the whole style word would lose the
  // child bit.
  EXPECT_TRUE(NWGetWindowLong(b, (int)NW_GWL_STYLE) & NW_WS_CHILD);
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(NWTestWindowPixel(b, 0, 12), frame);
  NWSendMessage(b, NW_BM_SETSTYLE, NW_BS_PUSHBUTTON, 1);
  NWTestPumpUntilIdle(100);
  // Going back restores the very colour seen at first, so nothing of the frame remains.
  EXPECT_EQ(NWTestWindowPixel(b, 0, 12), plain);
}

TEST_F(ControlsTest, StaticAlignsFramesGreysAndTakesItsParentsColours) {
  NWHWND w = TopLevel(0, 0, 400, 300, NW_WS_POPUP | NW_WS_VISIBLE);
  // Three controls of the same width and text, so that their ink can be compared column by column.
  NWHWND left = Child(w, "static", "Text", NW_SS_LEFT, 0, 0, 200, 20, 1);
  NWHWND centre = Child(w, "static", "Text", NW_SS_CENTER, 0, 30, 200, 20, 2);
  NWHWND right = Child(w, "static", "Text", NW_SS_RIGHT, 0, 60, 200, 20, 3);
  NWHWND frame = Child(w, "static", "", NW_SS_BLACKFRAME, 0, 90, 50, 20, 4);
  NWHWND grey = Child(w, "static", "Grey", 0, 0, 120, 200, 20, 5);
  // At 60 pixels wide the text cannot stay on one line, and the height of 100 leaves room for
  // several.
  NWHWND multi = Child(w, "static", "one two three four five six seven", 0, 250, 0, 60, 100, 6);
  NWEnableWindow(grey, 0);
  NWTestPumpUntilIdle(1000);
  auto l = InkColumns(left), c = InkColumns(centre), r = InkColumns(right);
  EXPECT_LE(l.first, 2);
  EXPECT_GE(r.second, 196);
  // The margins on both sides must match. Column 199 is the last, so ink from 88 to 111 would
  // leave 88 columns on the left and 199 - 111 = 88 on the right.
  EXPECT_NEAR(c.first, 199 - c.second, 3);
  // The same text must be equally wide wherever it is placed, so alignment neither cuts nor
  // stretches it.
  EXPECT_NEAR(c.second - c.first, l.second - l.first, 1);
  EXPECT_EQ(NWTestWindowPixel(frame, 0, 0), 0u);
  // The far corner of the 50 x 20 control, which shows that the frame reaches its last column and
  // row.
  EXPECT_EQ(NWTestWindowPixel(frame, 49, 19), 0u);
  uint32_t darkest;
  InkColumns(grey, &darkest);
  // The darkest pixel is compared because the edges of the letters may be blended with the
  // background.
  EXPECT_EQ(darkest, Px(NWGetSysColor(NW_COLOR_GRAYTEXT)));
  // Wrapped into several lines: ink well below the first line.
  bool below = false;
  // The bottom right pixel again stands for the background; ink from row 30 down can only come
  // from a wrapped line.
  for (int y = 30; y < 60; ++y)
    for (int x = 0; x < 60 && !below; ++x) below = NWTestWindowPixel(multi, x, y) != NWTestWindowPixel(multi, 59, 99);
  EXPECT_TRUE(below);

  // The parent answers the colour question with a brush of its own.
  NWHBRUSH red = NWCreateSolidBrush(NW_RGB(255, 0, 0));
  // Here the brush is captured by value, so the handler has its own copy of the handle.
  handler = [red](NWHWND, uint32_t m, NWWPARAM, NWLPARAM, NWLRESULT* res) {
    if (m != NW_WM_CTLCOLORSTATIC) return false;
    *res = (NWLRESULT)red;
    return true;
  };
  // The label is already painted and asks for its colours again only when it is repainted, so it
  // is marked for painting by hand.
  NWInvalidateRect(left, nullptr, 1);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWTestWindowPixel(left, 199, 19), 0xff0000u);
  // The window goes before the brush, so that the labels no longer need it for painting when it is
  // deleted.
  NWDestroyWindow(w);
  NWDeleteObject(red);
}

TEST_F(ControlsTest, ToolTipControlsKeepTheirTools) {
  NWHWND w = TopLevel(0, 0, 100, 100);
  NWHWND tips = NWCreateWindowEx(0, "tooltips_class32", "", NW_TTS_ALWAYSTIP, 0, 0, 0, 0, w, nullptr, 1, nullptr);
  ASSERT_NE(tips, nullptr);
  NWHWND b = Child(w, "button", "B", 0, 0, 0, 10, 10, 1);
  // With the IDISHWND flag the id is itself a window handle, so the tool is the whole button. The
  // second tool has a plain id, 5, and a rectangle of the window instead.
  NWToolInfo ti{sizeof(NWToolInfo), NW_TTF_IDISHWND | NW_TTF_SUBCLASS, w, (uintptr_t)b, {}, 1, "Press me"};
  EXPECT_TRUE(NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&ti));
  NWToolInfo t2{sizeof(NWToolInfo), 0, w, 5, {0, 0, 10, 10}, 1, "Area"};
  NWSendMessage(tips, NW_TTM_ADDTOOL, 0, (NWLPARAM)&t2);
  ASSERT_EQ(NWTestToolCount(tips), 2);
  EXPECT_STREQ(NWTestToolText(tips, 0), "Press me");
  EXPECT_EQ(NWTestToolWindow(tips, 0), b);
  t2.lpszText = "Renamed";
  // The tool to change is found by its window and id, which are still those of the second tool, so
  // the first keeps its text.
  NWSendMessage(tips, NW_TTM_UPDATETIPTEXT, 0, (NWLPARAM)&t2);
  EXPECT_STREQ(NWTestToolText(tips, 1), "Renamed");
  NWSendMessage(tips, NW_TTM_DELTOOL, 0, (NWLPARAM)&ti);
  EXPECT_EQ(NWSendMessage(tips, NW_TTM_GETTOOLCOUNT, 0, 0), 1);
  // The class is found whatever the case of its name, and the search is limited to tool tips that
  // belong to this window.
  EXPECT_EQ(NWTestFindWindow("TOOLTIPS_CLASS32", nullptr, -1, w), tips);
}

// Each kind of box answers the button clicked; closing a question
// commits to nothing.
TEST_F(ControlsTest, MessageBoxesAnswerTheirButtons) {
  // Static because the callback is a plain function without captures; the loop sets it before each
  // box opens.
  static const char* click;
  struct {
    uint32_t type;
    const char* button;  // null: closed
    int answer;
  } cases[] = {{NW_MB_OKCANCEL, "Cancel", NW_IDCANCEL},
               {NW_MB_OKCANCEL, "OK", NW_IDOK},
               {NW_MB_OKCANCEL, nullptr, NW_IDCANCEL},
               {NW_MB_YESNO | NW_MB_ICONQUESTION, "Yes", NW_IDYES},
               {NW_MB_YESNO, "No", NW_IDNO},
               {NW_MB_YESNO, nullptr, NW_IDNO},
               {NW_MB_OK, nullptr, NW_IDOK}};
  for (auto& c : cases) {
    click = c.button;
    // Registered before the box opens, since NWMessageBox does not return until it has been
    // answered and no line after it could do that.
    NWTestOnMessageBox(
        [](void*) {
          NWHWND box = NWTestFindWindow("nw_msgbox", "Question", -1, nullptr);
          if (!click) {
            // Posted rather than sent, so the box's own loop handles the close after this callback
            // has returned.
            NWPostMessage(box, NW_WM_CLOSE, 0, 0);
            return;
          }
          NWHWND b = NWTestFindWindow("button", click, -1, box);
          ASSERT_NE(b, nullptr) << click;
          NWRect r;
          NWGetWindowRect(b, &r);
          NWTestClick(r.left + 5, r.top + 5);
        },
        nullptr);
    EXPECT_EQ(NWMessageBox(nullptr, "Go on?", "Question", c.type), c.answer) << (c.button ? c.button : "closed");
  }
  // Takes the callback out again, so a later box does not run it.
  NWTestOnMessageBox(nullptr, nullptr);
}

// A box shows its icon left of the text; a task-modal one stops the
// program's other windows until answered, a top-most one stays above.
TEST_F(ControlsTest, MessageBoxIconsTaskModalAndTopMost) {
  // Static, so that the callback can look at this window while the box is open.
  static NWHWND other;
  other = TopLevel(0, 0, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWTestPumpUntilIdle(1000);
  static struct Case {
    uint32_t type;
    uint32_t icon;  // the colour at the icon's middle, 0xRRGGBB
    bool otherDisabled, topmost;
    int answer;
  } cases[] = {
      {NW_MB_OKCANCEL | NW_MB_ICONWARNING | NW_MB_TASKMODAL | NW_MB_TOPMOST, 0xffcc00, true, true, NW_IDCANCEL},
      {NW_MB_YESNO | NW_MB_ICONQUESTION, 0x005ac8, false, false, NW_IDNO},
  };
  for (Case& c : cases) {
    static Case* now;
    // The callback reads the current case through this pointer, as it can capture nothing.
    now = &c;
    NWTestOnMessageBox(
        [](void*) {
          // Lets the box paint first; before that its icon's pixel would not be there to read.
          NWTestPumpUntilIdle(100);
          NWHWND box = NWTestFindWindow("nw_msgbox", "Careful", -1, nullptr);
          ASSERT_NE(box, nullptr);
          EXPECT_EQ(NWTestWindowPixel(box, 36, 40), now->icon);
          // Neither box has an owner, so it is the task-modal flag alone that disables the other
          // window. The second case, without the flag, must leave it enabled.
          EXPECT_EQ(!NWIsWindowEnabled(other), now->otherDisabled);
          EXPECT_EQ((NWGetWindowLong(box, NW_GWL_EXSTYLE) & NW_WS_EX_TOPMOST) != 0, now->topmost);
          // Ends the box with the answer itself, without a click on a button.
          NWTestAnswerMessageBox(now->answer);
        },
        nullptr);
    EXPECT_EQ(NWMessageBox(nullptr, "The file will be replaced.", "Careful", c.type), c.answer);
    // Whatever the box disabled has to be enabled again by the time the call returns.
    EXPECT_TRUE(NWIsWindowEnabled(other));
  }
  NWTestOnMessageBox(nullptr, nullptr);
}

TEST_F(ControlsTest, TheMessageBoxRunsANestedLoopUntilAnswered) {
  NWHWND owner = TopLevel(0, 0, 300, 200, NW_WS_POPUP | NW_WS_VISIBLE);
  NWTestPumpUntilIdle(1000);
  static NWHWND ownerSeen;
  static bool ownerWasDisabled;
  ownerSeen = owner;
  // Answered by a click on its OK button, with a posted message of the
  // owner handled inside the loop first.
  NWPostMessage(owner, NW_WM_USER, 0, 0);
  NWTestOnMessageBox(
      [](void*) {
        // Whether the owner is blocked can be seen only while the box is open, so it is noted here
        // and checked after the call.
        ownerWasDisabled = !NWIsWindowEnabled(ownerSeen);
        EXPECT_STREQ(NWTestMessageBoxText(), "Disk full");
        NWHWND box = NWTestFindWindow("nw_msgbox", "Warning", -1, nullptr);
        NWHWND ok = NWTestFindWindow("button", "OK", 1, box);
        ASSERT_NE(ok, nullptr);
        NWRect r;
        NWGetWindowRect(ok, &r);
        NWTestClick(r.left + 5, r.top + 5);
      },
      nullptr);
  EXPECT_EQ(NWMessageBox(owner, "Disk full", "Warning", NW_MB_OK | NW_MB_ICONWARNING), NW_IDOK);
  EXPECT_TRUE(ownerWasDisabled);
  // Nothing but the box's loop pumps messages between the post and this check, so the count of 1
  // proves that the loop serves other windows too.
  EXPECT_EQ(Count(NW_WM_USER), 1);
  EXPECT_TRUE(NWIsWindowEnabled(owner));
  EXPECT_EQ(NWTestMessageBoxOpen(), 0);
  EXPECT_EQ(NWTestCounter(NW_COUNT_MESSAGE_BOXES), 1);

  // A trap unwinding out of the loop leaves no box behind and the owner
  // enabled.
  struct Trap {};
  // The exception leaves the callback, passes through the box's loop and comes out of
  // NWMessageBox, which must still close the box and enable the owner on the way.
  NWTestOnMessageBox([](void*) { throw Trap{}; }, nullptr);
  EXPECT_THROW(NWMessageBox(owner, "x", "y", NW_MB_OK), Trap);
  EXPECT_EQ(NWTestMessageBoxOpen(), 0);
  EXPECT_TRUE(NWIsWindowEnabled(owner));
  // Checks the window itself besides the count of open boxes: neither may outlast the exception.
  EXPECT_EQ(NWTestFindWindow("nw_msgbox", nullptr, -1, nullptr), nullptr);
  NWTestOnMessageBox(nullptr, nullptr);
}

TEST_F(ControlsTest, ClipboardBeepsCursorsMetricsAndColours) {
  EXPECT_EQ(NWSetClipboardData(NW_CF_TEXT, "no"), 0);  // not open
  ASSERT_TRUE(NWOpenClipboard(nullptr));
  NWEmptyClipboard();
  EXPECT_TRUE(NWSetClipboardData(NW_CF_TEXT, "Band 3"));
  NWCloseClipboard();
  // Closed and opened again before reading, which shows that the text outlasts the session that
  // stored it.
  NWOpenClipboard(nullptr);
  EXPECT_STREQ(NWGetClipboardData(NW_CF_TEXT), "Band 3");
  NWCloseClipboard();

  NWBeep(440, 10);
  NWMessageBeep(0);
  // The tone and the message beep go into the same counter.
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), 2);

  NWHCURSOR arrow = NWLoadCursor(0, NW_IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  // Asking twice gives the same handle, so the test may compare the cursor by handle further down;
  // an unknown id gives null.
  EXPECT_EQ(NWLoadCursor(0, NW_IDC_ARROW), arrow);
  EXPECT_EQ(NWLoadCursor(0, 12345), nullptr);
  uint32_t pixels[4] = {0xff000000, 0xffffffff, 0, 0xff00ff00};
  // A 2 x 2 picture with its hot spot at (1, 1).
  NWHCURSOR img = NWCreateImageCursor(2, 2, 1, 1, pixels);
  ASSERT_NE(img, nullptr);
  NWSetCursor(img);
  EXPECT_EQ(NWGetCursor(), img);
  EXPECT_TRUE(NWDestroyCursor(img));
  // Destroying the cursor in use also unsets it, so no dead handle is handed out.
  EXPECT_EQ(NWGetCursor(), nullptr);
  // The window's class cursor is set when the pointer enters it.
  TopLevel(0, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  NWTestMouseMove(10, 10);
  EXPECT_EQ(NWGetCursor(), arrow);

  EXPECT_EQ(NWGetSystemMetrics(NW_SM_CXSCREEN), 1280);
  EXPECT_EQ(NWGetSystemMetrics(NW_SM_CYCAPTION), 0);
  EXPECT_EQ(NWGetSystemMetrics(NW_SM_CXEDGE), 2);
  NWCOLORREF grey = NWGetSysColor(NW_COLOR_GRAYTEXT);
  // Grey text has to differ from both the button face and the normal text, or a disabled label
  // would vanish or look enabled.
  EXPECT_NE(grey, NWGetSysColor(NW_COLOR_BTNFACE));
  EXPECT_NE(grey, NWGetSysColor(NW_COLOR_BTNTEXT));
  NWLogFont menu;
  ASSERT_TRUE(NWGetMenuLogFont(&menu));
  EXPECT_STREQ(menu.lfFaceName, "sans-serif");

  // Switches to a 640 x 480 screen with 8 bits per pixel, so this part comes after the checks that
  // rely on the first screen.
  NWTestReset(640, 480, 8);
  EXPECT_EQ(NWGetSystemMetrics(NW_SM_CXSCREEN), 640);
  NWHDC dc = NWGetDC(nullptr);
  EXPECT_EQ(NWGetDeviceCaps(dc, NW_BITSPIXEL), 8);
  // 8 bits address 256 palette entries; 20 of them are reserved for the system, which leaves 236
  // to programs.
  EXPECT_EQ(NWGetDeviceCaps(dc, NW_SIZEPALETTE), 256);
  EXPECT_EQ(NWGetDeviceCaps(dc, NW_NUMRESERVED), 20);
  EXPECT_TRUE(NWGetDeviceCaps(dc, NW_RASTERCAPS) & NW_RC_PALETTE);
  NWReleaseDC(nullptr, dc);
}

}  // namespace

}  // namespace controls_test
