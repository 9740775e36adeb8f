/*
 * Checks the native text block by its size, text, caret and length limit, driving it with key,
 * focus and menu messages as well as direct calls. Each test builds its blocks on window_ and
 * calls Show() before it works on a control, then compares two views of one text: the element's,
 * with bare line feeds, and the control's, with CR LF pairs. Edits made in the control reach the
 * element only at a commit, which the first test provokes and counts. The last test changes the
 * shared startup version for its cases and puts it back at the end.
 */
#include <string>
#include <vector>

#include "widgetfixture.h"
#include "wux/events.h"
#include "wux/textblock.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winmain.h"

namespace wintextblock_test {

namespace {

constexpr int kValueChanged = 214, kTextKeyPress = 230;

class TextBlockTest : public WidgetTest {
 protected:
  // Pumping after the release lets the control and its callbacks handle the key before the caller
  // checks anything.
  static void Type(int vk) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
    NWTestPumpUntilIdle(500);
  }
};

TEST_F(TextBlockTest, LinesSizeEditsAndCommits) {
  WUXResList::RegisterResource(WUXTextBlock::OptionsKey, WUXResInt);
  auto* block = new WUXTextBlock(window_, "T", wuxIsEditable, 1, wuxWidthInChars, 40, wuxHeightInChars, 3,
                                 wuxHasScrollBar, 2, WUXTextBlock::OptionsKey, 1, wuxEnd);
  auto* plain = new WUXTextBlock(window_, "P", wuxXOff, 0, wuxYOff, 200, wuxEnd);
  EXPECT_EQ(block->GetFirstVisibleLine(), -1);
  // The size rule: characters by a 20-character sample, lines by the
  // display font, room for the vertical bar.
  int w = 0, h = 0;
  WINTextExtent(block, block->GetFont(), "AEIOU1234567890THNGS", &w, &h);
  NWTextMetric m{};
  NWHDC ic = NWCreateIC("DISPLAY");
  NWSelectObject(ic, NWGetStockObject(NW_DEFAULT_GUI_FONT));
  NWGetTextMetrics(ic, &m);
  NWDeleteDC(ic);
  // Multiplying before dividing keeps the fraction of the average width: a sample 130 wide gives
  // 5200 / 20 = 260, where 40 * (130 / 20) would give 240.
  EXPECT_EQ(block->GetXSize(), 40 * w / 20 + NWGetSystemMetrics(NW_SM_CXVSCROLL));
  EXPECT_EQ(block->GetYSize(), (m.tmHeight + m.tmExternalLeading) * 3 + 4 * NWGetSystemMetrics(NW_SM_CYEDGE));
  Show();

  // "\n" in the element, "\r\n" in the control: two lines.
  block->SetText("a\nb", 0);
  EXPECT_EQ(Text(Hwnd(block)), "a\r\nb");
  EXPECT_EQ(NWSendMessage(Hwnd(block), NW_EM_GETLINECOUNT, 0, 0), 2);

  std::vector<std::string> typed;
  block->AddCallback(
      kTextKeyPress,
      [](XOMEvent* e) {
        static_cast<std::vector<std::string>*>(e->GetUserData())
            ->push_back(static_cast<WUXTextElementKeyPressEvent*>(e)->GetText());
      },
      EvImmediate, nullptr, &typed);
  EventLog log;
  log.Watch(block, kValueChanged);
  NWSetFocus(Hwnd(block));
  // The control counts CR and LF as two positions, so the end of "a\r\nb" is 4, not 3.
  NWSendMessage(Hwnd(block), NW_EM_SETSEL, 4, 4);  // after the b
  Type(NW_VK_RETURN);
  Type('C');
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.back().find('\r'), std::string::npos);
  // Entering a menu commits the focused block.
  NWSendMessage(Hwnd(window_), NW_WM_MENUSELECT, 0, 0);
  EXPECT_STREQ(block->GetText(), "a\nb\nc");
  // The log started after SetText, so the one change counted is the commit; typing Return and C
  // raised none.
  EXPECT_EQ(log.Count(kValueChanged), 1);

  // Tab stays in an editable box; Shift+Tab leaves it.
  Type(NW_VK_TAB);
  EXPECT_EQ(NWGetFocus(), Hwnd(block));
  EXPECT_NE(Text(Hwnd(block)).find('\t'), std::string::npos);
  NWTestKey(NW_VK_SHIFT, 1);
  Type(NW_VK_TAB);
  NWTestKey(NW_VK_SHIFT, 0);
  EXPECT_NE(NWGetFocus(), Hwnd(block));

  // A read-only box ignores the loss of focus.
  NWSetWindowText(Hwnd(plain), "changed");
  // The control's text now differs from the element's, so a commit here would show up as
  // "changed".
  Command(plain, NW_EN_KILLFOCUS);
  EXPECT_STREQ(plain->GetText(), "");

  // Scrolling by lines.
  block->SetText("1\n2\n3\n4\n5\n6\n7\n8", 0);
  block->SetFirstVisibleLine(4);
  EXPECT_EQ(block->GetFirstVisibleLine(), 4);
  block->SetFirstVisibleLine(1);
  EXPECT_EQ(block->GetFirstVisibleLine(), 1);
}

TEST_F(TextBlockTest, TheCaretGoesByCharactersOfTheBoxsFont) {
  auto* block = new WUXTextBlock(window_, "T", wuxIsEditable, 1, wuxWidthInChars, 40, wuxHeightInChars, 3, wuxEnd);
  Show();
  NWHWND h = Hwnd(block);
  NWSetFocus(h);
  block->SetCaretPos(5, 2);
  NWTextMetric cell{};
  NWHDC dc = NWGetDC(h);
  NWSelectObject(dc, reinterpret_cast<NWHGDIOBJ>(NWSendMessage(h, NW_WM_GETFONT, 0, 0)));
  NWGetTextMetrics(dc, &cell);
  NWReleaseDC(h, dc);
  NWPoint at{};
  NWGetCaretPos(&at);
  EXPECT_EQ(at.x, 5 * cell.tmAveCharWidth + 1);
  EXPECT_EQ(at.y, 2 * cell.tmHeight + 1);
  int column = -1, line = -1;
  block->GetCaretPos(&column, &line);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(line, 2);
  block->GetCaretPos(nullptr, nullptr);
}

TEST_F(TextBlockTest, OnTheOldestSystemsALongTextIsCutWithANote) {
  const std::string note = "\nToo big to fit in buffer\n";
  // The note has 26 characters. A text of 32794 therefore stays whole, while one of 32795 is cut
  // to 32768 characters plus the note, which is 32794 again.
  const std::string longText(32768 + note.size() + 1, 'x');
  const int former = WINGetStartup()->nVersion;
  struct Case {
    int version;
    size_t length;
    bool cut;
  } cases[] = {{95, 32768 + note.size(), false}, {95, longText.size(), true}, {101, longText.size(), false}};
  auto* block = new WUXTextBlock(window_, "T", wuxEnd);
  Show();
  for (const Case& c : cases) {
    WINGetStartup()->nVersion = c.version;
    block->SetText(longText.substr(0, c.length).c_str(), 0);
    const std::string want = c.cut ? longText.substr(0, 32768) + note : longText.substr(0, c.length);
    EXPECT_EQ(block->GetText(), want) << c.version << " " << c.length;
    // The note's two line feeds become CR LF in the control, so a cut text is two characters
    // longer there; c.cut counts as 0 or 1.
    EXPECT_EQ(Text(Hwnd(block)).size(), want.size() + 2 * c.cut) << c.version << " " << c.length;
  }
  // At realisation too.
  WINGetStartup()->nVersion = 95;
  auto* late = new WUXTextBlock(window_, "Late", wuxEnd);
  // The text is set while the block has no control, so the limit has to hold on the way through
  // NTVRealize as well.
  late->SetText(longText.c_str(), 0);
  late->NTVRealize();
  EXPECT_EQ(std::string(late->GetText()).size(), 32768 + note.size());
  WINGetStartup()->nVersion = former;
}

}  // namespace

}  // namespace wintextblock_test
