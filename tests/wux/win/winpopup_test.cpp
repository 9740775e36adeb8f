/*
 * Opens message boxes on the test screen and checks their answers, focus, layout and order of
 * appearance. A question does not return until it is answered, so the user's part is stored in
 * gUser and set off by a message posted to an invisible driver window beforehand; the box's own
 * wait dispatches that message and DriverProc runs the function. Boxes that do not block return
 * first and are clicked afterwards. WINGetLastPopup gives the record of the box on screen, and is
 * expected to be null once no box is left.
 */
#include "wux/win/winpopup.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/nw/nwgdi.h"
#include "winfixture.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace winpopup_test {

namespace {

// What the user does while a box waits: run from a message posted before
// the box is shown, so it happens inside the box's own wait.
std::function<void()> gUser;

NWLRESULT DriverProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (message == NW_WM_USER && gUser) {
    // Taken out and cleared before the call, because the function may pump messages itself and
    // must not be started a second time from inside. A moved-from std::function has no defined
    // content, so it is set to null explicitly.
    auto act = std::move(gUser);
    gUser = nullptr;
    act();
    return 0;
  }
  return NWDefWindowProc(hwnd, message, wParam, lParam);
}

NWPoint CentreOf(NWHWND hwnd) {
  NWRect r{};
  NWGetWindowRect(hwnd, &r);
  return NWPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Finds the box by the title that Ask gives it, and is null when no such box is up.
NWHWND BoxWindow() { return NWTestFindWindow(nullptr, "Question", -1, nullptr); }

// The key goes to whatever window has the focus, so the box must have placed it before this runs.
void Press(int vk) {
  NWTestKey(vk, 1);
  NWTestKey(vk, 0);
}

// Measures with the default GUI font on an information context, which draws nothing. The widths
// expected below hold just as long as the box uses this same font.
int TextWidth(const char* text) {
  NWHDC ic = NWCreateIC("DISPLAY");
  NWSelectObject(ic, NWGetStockObject(NW_DEFAULT_GUI_FONT));
  NWSize size{};
  NWGetTextExtentPoint32(ic, text, static_cast<int>(std::strlen(text)), &size);
  NWDeleteDC(ic);
  return size.cx;
}

class PopupTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // The base may have skipped the test, and a return here leaves display_ and driver_ null.
    if (IsSkipped()) return;
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display_ = new WUXDisplay("Screen", wuxEnd);
    NWWndClass wc{};
    wc.lpfnWndProc = DriverProc;
    wc.hInstance = NWGetModuleHandle();
    wc.lpszClassName = "PopupDriver";
    NWRegisterClass(&wc);
    driver_ = NWCreateWindowEx(0, "PopupDriver", "", 0, 0, 0, 10, 10, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  }
  void TearDown() override {
    // A function that was not run may still refer to locals of the finished test, so it is dropped
    // first.
    gUser = nullptr;
    // TearDown also runs after a skip, when the pointer is null and delete does nothing.
    delete display_;
    WinTest::TearDown();
  }
  // Asks the question with the user's doing queued behind it.
  int Ask(std::function<void()> user, const char* buttons = "Yes|No", int defaultButton = 2) {
    gUser = std::move(user);
    // Posted and not sent: a sent message would run the user's part at once, before there is a box
    // to act on.
    NWPostMessage(driver_, NW_WM_USER, 0, 0);
    // Buttons are counted from 1, but of "Yes|No" the first answers 1 and the second 0. The
    // default button 2 therefore answers 0.
    return display_->PopupDialog(2, "Question", "Go on?", buttons, defaultButton);
  }

  WUXDisplay* display_ = nullptr;
  NWHWND driver_ = nullptr;
};

TEST_F(PopupTest, QuestionsAnswerTheChosenButton) {
  auto click = [](int button) {
    return [button] {
      // The place is worked out when the function runs, since the buttons do not exist yet while
      // the table of cases is built.
      const NWPoint at = CentreOf(WINGetLastPopup()->buttons[button]);
      NWTestClick(at.x, at.y);
    };
  };
  auto keys = [](std::vector<int> vks) {
    // Pressed where the box put the focus: on its default button.
    return [vks] {
      for (int vk : vks) Press(vk);
    };
  };
  // The default is No, so an answer of 1 shows that the key really moved it. Both Tab and the
  // right arrow start on the last button and come round to Yes.
  struct Case {
    const char* what;
    std::function<void()> user;
    int want;
  } cases[] = {
      {"click on Yes", click(0), 1},
      {"click on No", click(1), 0},
      {"Return takes the default", keys({NW_VK_RETURN}), 0},
      {"Tab moves the default", keys({NW_VK_TAB, NW_VK_RETURN}), 1},
      {"an arrow moves it too", keys({NW_VK_RIGHT, NW_VK_RETURN}), 1},
      {"closing answers the default", [] { NWSendMessage(BoxWindow(), NW_WM_CLOSE, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.user), c.want) << c.what;
    EXPECT_EQ(BoxWindow(), nullptr) << c.what;
    EXPECT_EQ(WINGetLastPopup(), nullptr) << c.what;
  }
}

TEST_F(PopupTest, TheDefaultButtonHasTheDefaultLookAndTabMovesIt) {
  uint32_t before[2] = {0, 0}, after[2] = {0, 0};
  // The mask keeps the bits that tell a plain push button from a default one and drops the rest of
  // the style.
  auto style = [](NWHWND b) { return static_cast<uint32_t>(NWGetWindowLong(b, NW_GWL_STYLE)) & NW_BS_TYPEMASK; };
  EXPECT_EQ(Ask([&] {
              WINPopupRecord* r = WINGetLastPopup();
              for (int i = 0; i < 2; ++i) before[i] = style(r->buttons[i]);
              EXPECT_EQ(NWGetFocus(), r->buttons[1]);
              Press(NW_VK_TAB);
              // Pumps inside the box's own wait, so that the Tab is handled before the styles and
              // the focus are read again.
              NWTestPumpUntilIdle(100);
              for (int i = 0; i < 2; ++i) after[i] = style(r->buttons[i]);
              EXPECT_EQ(NWGetFocus(), r->buttons[0]);
              Press(NW_VK_RETURN);
            }),
            1);
  EXPECT_EQ(before[0], uint32_t{NW_BS_PUSHBUTTON});
  EXPECT_EQ(before[1], uint32_t{NW_BS_DEFPUSHBUTTON});
  EXPECT_EQ(after[0], uint32_t{NW_BS_DEFPUSHBUTTON});
  EXPECT_EQ(after[1], uint32_t{NW_BS_PUSHBUTTON});
}

TEST_F(PopupTest, AQuestionDisablesTheProgramsWindowsWhileItWaits) {
  auto* window = new WUXWindow(display_, "Main", wuxXOff, 100, wuxYOff, 100, wuxXSize, 400, wuxYSize, 300, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  auto* hwnd = static_cast<NWHWND>(window->GetNTVElement());
  NWSetActiveWindow(hwnd);
  // Starts at a value that matches neither state, so the check fails if the user's part did not
  // run.
  int enabledDuring = -1;
  NWRect box{}, main{};
  NWGetWindowRect(hwnd, &main);
  EXPECT_EQ(Ask([&] {
              // Read from within the wait, because the window is enabled again by the time the
              // call returns.
              enabledDuring = NWIsWindowEnabled(hwnd);
              NWGetWindowRect(BoxWindow(), &box);
              NWSendMessage(BoxWindow(), NW_WM_CLOSE, 0, 0);
            }),
            0);
  EXPECT_EQ(enabledDuring, 0);
  EXPECT_NE(NWIsWindowEnabled(hwnd), 0);
  EXPECT_EQ(NWGetActiveWindow(), hwnd);
  // Centred over the window that was active.
  EXPECT_NEAR((box.left + box.right) / 2, (main.left + main.right) / 2, 2);
  EXPECT_NEAR((box.top + box.bottom) / 2, (main.top + main.bottom) / 2, 2);
  window->DestroyNow();
}

TEST_F(PopupTest, BoxesThatDoNotBlockAnswerAtOnceAndStayUp) {
  struct Case {
    int type;
    int modality;
  } cases[] = {{1, 0}, {1, 1}, {3, 0}, {4, 0}};
  for (const Case& c : cases) {
    display_->SetWarningModality(c.modality);
    // No user's part is queued here. The call answers 1 while its box is still up, as the search
    // below shows.
    EXPECT_EQ(display_->PopupDialog(c.type, "Note", "Saved.", "OK", 1), 1) << c.type;
    NWHWND box = NWTestFindWindow(nullptr, "Note", -1, nullptr);
    ASSERT_NE(box, nullptr) << c.type;
    // The box is answered later, and the program is not held meanwhile.
    const NWPoint at = CentreOf(WINGetLastPopup()->buttons[0]);
    NWTestClick(at.x, at.y);
    NWTestPumpUntilIdle(1000);
    EXPECT_FALSE(NWIsWindow(box)) << c.type;
  }
}

// Several warnings of one operation: the first stands alone, and each of
// the others shows once the one before it is answered, so that none hides
// another.
TEST_F(PopupTest, BoxesThatDoNotBlockShowOneAtATimeInTheirOrder) {
  display_->SetWarningModality(0);
  const char* titles[] = {"First", "Second", "Third"};
  // All three calls return before any box is answered, although just the first has a window so
  // far.
  for (const char* title : titles) EXPECT_EQ(display_->PopupDialog(3, title, title, "OK", 1), 1) << title;
  for (int i = 0; i < 3; ++i) {
    // Handles the click made at the end of the round before, which closes that box and lets the
    // next one up. In round i the box with title i must be there and the other two not.
    NWTestPumpUntilIdle(100);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(NWTestFindWindow(nullptr, titles[j], -1, nullptr) != nullptr, i == j) << titles[i] << " " << titles[j];
    ASSERT_NE(WINGetLastPopup(), nullptr) << titles[i];
    const NWPoint at = CentreOf(WINGetLastPopup()->buttons[0]);
    NWTestClick(at.x, at.y);
  }
  NWTestPumpUntilIdle(100);
  EXPECT_EQ(WINGetLastPopup(), nullptr);
  // One waiting when its display goes is not lost: it is written out.
  display_->PopupDialog(3, "Shown", "shown", "OK", 1);
  // The box before it is still unanswered, so this one waits without a window.
  display_->PopupDialog(3, "Waiting", "still waiting", "OK", 1);
  NWHWND shown = NWTestFindWindow(nullptr, "Shown", -1, nullptr);
  testing::internal::CaptureStderr();
  // Writes the waiting box to the standard error as title, colon and text. The one on screen is
  // not part of this and is destroyed by hand below.
  WINDropPendingBoxes(display_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Waiting: still waiting\n");
  NWDestroyWindow(shown);
  EXPECT_EQ(WINGetLastPopup(), nullptr);
}

TEST_F(PopupTest, TheBoxIsAsWideAsTheWiderOfTextAndButtons) {
  const char* longLine = "A rather long line of message text that is wider than both buttons";
  // In the second case the buttons decide: with a label 100 wide, each takes 108 and the box is 2
  // * 108 + 4 = 220 wide. In the first the text decides.
  const int labelW = TextWidth("Quite a wide label");
  struct Case {
    const char* text;
    const char* buttons;
    int width;
  } cases[] = {
      {longLine, "Yes|No", TextWidth(longLine) + 4},
      {"Go?", "Quite a wide label|Quite a wide label", 2 * (labelW + 8) + 4},
  };
  for (const Case& c : cases) {
    int width = 0, buttonWidth = 0;
    NWRect window{};
    // Set by hand because Ask has a fixed text. The title must stay "Question", or BoxWindow would
    // find nothing to close and the wait would go on.
    gUser = [&] {
      WINPopupRecord* r = WINGetLastPopup();
      // The record is read during the wait, since it is gone once the question is answered.
      width = r->width;
      NWRect b{};
      NWGetWindowRect(r->buttons[0], &b);
      buttonWidth = b.right - b.left;
      NWGetWindowRect(BoxWindow(), &window);
      NWSendMessage(BoxWindow(), NW_WM_CLOSE, 0, 0);
    };
    NWPostMessage(driver_, NW_WM_USER, 0, 0);
    display_->PopupDialog(2, "Question", c.text, c.buttons, 1);
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(window.right - window.left, c.width + 2) << c.text;
    EXPECT_GT(buttonWidth, 8) << c.text;
  }
}

TEST_F(PopupTest, AnImageSitsBesideTheTextWithTheButtonsAboveTheBottom) {
  // The colour 200, 10, 20 is 0xC80A14 in the pixel checks. With 32 pixels from 12 on, the image
  // covers 12 to 43, so 11 and 44 must show something else.
  display_->SetDialogImage(1, new WUXImage(32, 32, XOMColor(200, 10, 20)));
  EXPECT_EQ(display_->PopupDialog(1, "Note", "Saved.", "OK", 1), 1);
  WINPopupRecord* r = WINGetLastPopup();
  ASSERT_NE(r, nullptr);
  NWHWND box = NWTestFindWindow(nullptr, "Note", -1, nullptr);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWTestWindowPixel(box, 12, 12), 0xC80A14u);
  // The button covers the image's lower right corner.
  EXPECT_EQ(NWTestWindowPixel(box, 43, 13), 0xC80A14u);
  EXPECT_EQ(NWTestWindowPixel(box, 13, 43), 0xC80A14u);
  EXPECT_NE(NWTestWindowPixel(box, 44, 13), 0xC80A14u);
  EXPECT_NE(NWTestWindowPixel(box, 11, 13), 0xC80A14u);

  NWHWND line = NWTestFindWindow("STATIC", "Saved.", -1, nullptr);
  ASSERT_NE(line, nullptr);
  NWPoint origin{0, 0}, lineAt{0, 0};
  NWClientToScreen(box, &origin);
  NWClientToScreen(line, &lineAt);
  EXPECT_EQ(lineAt.x - origin.x, 56);
  // The line is centred on the image's height: a line height of 14 leaves 18 over, and half of
  // that puts it at 11 + 9 = 20.
  EXPECT_EQ(lineAt.y - origin.y, 11 + (32 - r->lineHeight) / 2);
  NWPoint buttonAt{0, 0};
  NWClientToScreen(r->buttons[0], &buttonAt);
  EXPECT_EQ(buttonAt.y - origin.y, r->height - r->buttonHeight - 30);
  // The wider of text and button decides here too, and the image adds 60 to the width.
  EXPECT_EQ(r->width, std::max(TextWidth("Saved."), r->buttonWidth) + 4 + 60);
  EXPECT_EQ(r->buttonWidth, TextWidth("OK") + 16);

  // The box outlives the display's image.
  display_->SetDialogImage(1, nullptr);
  // Asks for an erase and a full repaint, so the colour found afterwards must have been drawn
  // again without the display's image.
  NWInvalidateRect(box, nullptr, 1);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWTestWindowPixel(box, 12, 12), 0xC80A14u);
  NWDestroyWindow(box);
}

// The headless screen has no user: a question that nobody can answer takes
// its default instead of waiting for ever.
TEST_F(PopupTest, HeadlessQuestionsNobodyAnswersTakeTheirDefault) {
  // A negative result tells that no input can come. With an X display the questions below would
  // wait for a real user.
  if (NWWaitMessage(0) >= 0) GTEST_SKIP() << "an X display can still answer";
  // Asked with each default in turn, so that a fixed answer could not pass for the default.
  EXPECT_EQ(display_->PopupDialog(2, "Question", "Go on?", "Yes|No", 2), 0);
  EXPECT_EQ(display_->PopupDialog(2, "Question", "Go on?", "Yes|No", 1), 1);
  EXPECT_EQ(BoxWindow(), nullptr);
}

// Told to end (a signal) while a question waits, the program answers it
// with the default button instead of waiting for a user who may not be
// there; the question stays readable on the standard error.
TEST_F(PopupTest, AQuestionWaitsForNobodyOnceTheProgramIsToEnd) {
  // Static, so that the function below can read it without a capture. The initialiser runs once
  // per process, hence the assignment that follows.
  static int ending = 0;
  ending = 0;
  const WUXEndRequestTest former = WUXSetEndRequestTest([] { return ending; });
  testing::internal::CaptureStderr();
  // The user's part touches no button; it just raises the flag. The wait has to notice that and
  // take No, which answers 0.
  EXPECT_EQ(Ask([] { ending = 1; }), 0);
  const std::string shown = testing::internal::GetCapturedStderr();
  // Put back at once, or later questions in this process would still be told to end.
  WUXSetEndRequestTest(former);
  EXPECT_EQ(BoxWindow(), nullptr);
  EXPECT_EQ(shown, "Question: Go on?\n");
}

}  // namespace

}  // namespace winpopup_test
