/*
 * Builds labels and text fields in a test window and checks their native controls against them:
 * size, placement, style, shown text and identifiers. Expected sizes come from the window's own
 * font metrics, so they hold for any font. Elements that need a native control are created first
 * and shown by Show(), since their handles are read from the realised control. The later tests
 * play the user by writing to the control directly, then sending its notification or calling the
 * field's own methods. They compare the element's text and the logged event codes after each step.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "widgetfixture.h"
#include "wux/label.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwindow.h"

namespace winlabel_test {

namespace {

class FieldTest : public WidgetTest {
 protected:
  // The base class goes first because the metrics are read from window_. In a skipped test tm_
  // stays null.
  void SetUp() override {
    WidgetTest::SetUp();
    if (!IsSkipped()) tm_ = WINDisplayMetrics(window_);
  }
  // The second handle of the field's native record is its spin button. The result is null when
  // there is no record yet, and also for a realised field without a spin button. The casts are
  // unchecked, so pass text fields only.
  static NWHWND Spin(const WUXElement* e) {
    auto* r = static_cast<WINWidgetRecord*>(static_cast<const WUXTextField*>(e)->GetNativeRecord());
    return r ? r->second : nullptr;
  }
  int TextWidth(const char* text) {
    int w = 0, h = 0;
    WINTextExtent(window_, 0, text, &w, &h);
    return w;
  }

  const NWTextMetric* tm_ = nullptr;
};

TEST_F(FieldTest, LabelsSizeByTheirCharactersAndCentreTheirText) {
  const int ave = tm_->tmAveCharWidth, max = tm_->tmMaxCharWidth;
  const struct {
    int chars;
    // A count of 0 makes the label as wide as its text. Otherwise the count decides and the text
    // does not matter: 2 characters get two maximum widths, 5 get three average and two maximum,
    // 12 get twelve average and one maximum.
    int width;
  } cases[] = {{0, TextWidth("Label text")}, {2, 2 * max}, {5, 3 * ave + 2 * max}, {12, 12 * ave + max}};
  for (const auto& c : cases) {
    WUXLabel label(window_, "L", wuxText, "Label text", wuxMaxChars, c.chars, wuxEnd);
    EXPECT_EQ(label.GetXSize(), c.width) << c.chars;
    EXPECT_EQ(label.GetYSize(), tm_->tmHeight) << c.chars;
  }

  // Justification by style; an unknown one is left.
  const struct {
    int justify;
    uint32_t style;
  } styles[] = {{0, NW_SS_CENTER}, {1, NW_SS_LEFT}, {2, NW_SS_RIGHT}, {3, NW_SS_LEFT}};
  WUXLabel* labels[4];
  for (int i = 0; i < 4; ++i)
    labels[i] = new WUXLabel(window_, ("J" + std::to_string(i)).c_str(), wuxText, "Justified", wuxJustify,
                             styles[i].justify, wuxYSize, 40, wuxXOff, 0, wuxYOff, 50 * i, wuxEnd);
  auto* two = new WUXLabel(window_, "Two", wuxText, "a\nb", wuxMaxChars, 3, wuxXOff, 200, wuxYOff, 0, wuxEnd);
  Show();
  for (int i = 0; i < 4; ++i) {
    const NWHWND h = Hwnd(labels[i]);
    ASSERT_NE(h, nullptr);
    // The mask keeps the two low bits, which hold the justification, so other style bits cannot
    // disturb the comparison.
    EXPECT_EQ(static_cast<uint32_t>(NWGetWindowLong(h, NW_GWL_STYLE)) & 3u, styles[i].style) << i;
    // As tall as its text, in the middle of the element's 40 pixels.
    const NWRect r = Placed(h);
    EXPECT_EQ(r.bottom - r.top, tm_->tmHeight);
    // With a text height of 16, label 2 starts at 100 + (40 - 16) / 2 = 112.
    EXPECT_EQ(r.top, 50 * i + (40 - tm_->tmHeight) / 2);
  }
  // The control's identifier leads back to its element, which is how a native notification finds
  // it.
  EXPECT_EQ(WINFindControl(NWGetDlgCtrlID(Hwnd(two))), two);

  // A line longer than the label is cut where it stops fitting; a short
  // one stays whole.
  two->SetText("abcdefghijklmnopqrstuvwxyz\nab", 0);
  // Read from the native control, since the cut applies to what is displayed.
  const std::string shown = Text(Hwnd(two));
  const size_t cut = shown.find('\n');
  ASSERT_NE(cut, std::string::npos);
  const std::string first = shown.substr(0, cut);
  EXPECT_LT(first.size(), 26u);
  EXPECT_GT(first.size(), 0u);
  EXPECT_EQ(first, std::string("abcdefghijklmnopqrstuvwxyz").substr(0, first.size()));
  // Together with the next check this pins the cut exactly: the kept prefix fits in the label's
  // width plus one pixel, and one more letter would not.
  EXPECT_LE(TextWidth(first.c_str()), two->GetXSize() + 1);
  EXPECT_GT(TextWidth(("abcdefghijklmnopqrstuvwxyz" + std::string()).substr(0, first.size() + 1).c_str()),
            two->GetXSize() + 1);
  // The last line also ends in a newline in the control, although the text given to SetText had
  // none there.
  EXPECT_EQ(shown.substr(cut), "\nab\n");

  // Bad input: lines past 255 characters and texts past 32,766 are cut.
  auto* wide = new WUXLabel(window_, "Wide", wuxText, "x", wuxXSize, 100000, wuxEnd);
  wide->NTVRealize();
  // 300 letters, a newline and 40,000 more newlines make 40,301 characters. The first line shrinks
  // to 255, which puts its newline at index 255, and the whole then stops at 32,766.
  wide->SetText((std::string(300, 'w') + "\n" + std::string(40000, '\n')).c_str(), 0);
  const std::string clipped = Text(Hwnd(wide));
  EXPECT_EQ(clipped.find('\n'), 255u);
  EXPECT_EQ(clipped.size(), 32766u);

  // Destruction gives the identifier back.
  const int id = NWGetDlgCtrlID(Hwnd(two));
  two->DestroyNow();
  EXPECT_EQ(WINFindControl(id), nullptr);
}

TEST_F(FieldTest, TextFieldsFollowTheSizeRule) {
  const int ave = tm_->tmAveCharWidth, max = tm_->tmMaxCharWidth;
  // One and a half text heights, rounded down: 17 gives 25.
  const int height = static_cast<int>(tm_->tmHeight * 1.5);
  WUXTextField five(window_, "Five", wuxText, "a long text here", wuxMaxChars, 5, wuxEnd);
  // One average width more than a label with the same count of 5.
  EXPECT_EQ(five.GetXSize(), 4 * ave + 2 * max);
  EXPECT_EQ(five.GetYSize(), height);
  WUXTextField byText(window_, "ByText", wuxText, "abc", wuxFieldType, 1, wuxEnd);
  // Without a count the text decides. The added height is the width of the square reserved for the
  // spin button.
  EXPECT_EQ(byText.GetXSize(), TextWidth("abc") + max + height);
  EXPECT_EQ(WUXTextField::bUseTextToDetermineSize, 0);
  WUXTextField sized(window_, "Sized", wuxText, "abc", wuxXSize, 77, wuxYSize, 99, wuxEnd);
  EXPECT_EQ(sized.GetXSize(), 77);
  // A requested width is obeyed, but the requested height of 99 is not: the font alone sets it.
  EXPECT_EQ(sized.GetYSize(), height);

  auto* numeric = new WUXTextField(window_, "Num", wuxText, "5", wuxFieldType, 1, wuxXOff, 0, wuxYOff, 100, wuxEnd);
  auto* password = new WUXTextField(window_, "Pw", wuxFieldType, 3, wuxXOff, 0, wuxYOff, 150, wuxEnd);
  Show();
  // The spin button fills the square at the right.
  const NWRect edit = Placed(Hwnd(numeric)), spin = Placed(Spin(numeric));
  // With a height of 24 and an element 100 wide, the edit control covers 0 to 76 and the spin
  // button 76 to 100.
  EXPECT_EQ(edit.right - edit.left, numeric->GetXSize() - height);
  EXPECT_EQ(spin.left, edit.right);
  EXPECT_EQ(spin.right - spin.left, height);
  EXPECT_EQ(spin.bottom - spin.top, height);
  // A password field has no spin button but keeps the square, and hides
  // what is typed.
  EXPECT_EQ(Spin(password), nullptr);
  const NWRect pw = Placed(Hwnd(password));
  EXPECT_EQ(password->GetXSize() - (pw.right - pw.left), height);
  EXPECT_EQ(NWSendMessage(Hwnd(password), NW_EM_GETPASSWORDCHAR, 0, 0), '*');
  // Destruction gives both identifiers back.
  const int ids[] = {NWGetDlgCtrlID(Hwnd(numeric)), NWGetDlgCtrlID(Spin(numeric))};
  numeric->DestroyNow();
  for (int id : ids) EXPECT_EQ(WINFindControl(id), nullptr);
}

TEST_F(FieldTest, SpinStepsWrapAtTheBounds) {
  // Type 1 steps the number itself and reports 214. With both bounds set it wraps, so 10 goes up
  // to 0 and 0 goes down to 10; with no minimum given, 10 stays 10 and 214 is still reported. Type
  // 2 leaves the text alone and only reports the direction, 204 for up and 203 for down.
  const struct {
    const char* text;
    bool up;
    int type;
    bool withMin;
    const char* shown;
    int code;
  } cases[] = {{"10", true, 1, true, "0", 214},   {"0", false, 1, true, "10", 214}, {"5", true, 1, true, "6", 214},
               {"10", true, 1, false, "10", 214}, {"7", true, 2, true, "7", 204},   {"7", false, 2, true, "7", 203}};
  for (const auto& c : cases) {
    WUXTextField* f = c.withMin
                          ? new WUXTextField(window_, "F", wuxText, c.text, wuxFieldType, c.type, wuxMin, 0, wuxMax, 10,
                                             wuxClickInc, 1, wuxEnd)
                          : new WUXTextField(window_, "F", wuxText, c.text, wuxFieldType, c.type, wuxMax, 10, wuxEnd);
    {
      // The log lives in an inner block so that it is gone before the field it watches is
      // destroyed.
      EventLog log;
      log.Watch(f);
      if (c.up)
        f->UpCB();
      else
        f->DownCB();
      EXPECT_STREQ(f->GetText(), c.shown) << c.text << " " << c.up;
      EXPECT_EQ(log.codes, std::vector<int>{c.code}) << c.text << " " << c.up;
    }
    f->DestroyNow();
  }
  WUXTextField bounded(window_, "B", wuxFieldType, 1, wuxMax, 10, wuxEnd);
  // A minimum above the present maximum pulls the maximum up with it, so both bounds become 20 and
  // the range never turns inside out.
  bounded.SetMin(20);
  double lo = -1, hi = -1;
  bounded.GetMaxMin(&lo, &hi);
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 20);
}

TEST_F(FieldTest, TheFieldCommitsItsTextOnlyThroughItsCommitPaths) {
  // The key is registered as an integer resource before the argument list below uses it.
  WUXResList::RegisterResource(WUXTextField::OptionsKey, WUXResInt);
  auto* f = new WUXTextField(window_, "F", wuxText, "old", WUXTextField::OptionsKey, 1, wuxEnd);
  Show();
  const NWHWND h = Hwnd(f);
  auto command = [&](int code) { return Command(f, code); };
  std::vector<std::string> typed;
  // The callback captures nothing, so the vector reaches it as user data.
  f->AddCallback(
      WUXTextElementKeyPressEvent::Code,
      [](XOMEvent* e) {
        static_cast<std::vector<std::string>*>(e->GetUserData())
            ->push_back(static_cast<WUXTextElementKeyPressEvent*>(e)->GetText());
      },
      EvImmediate, nullptr, &typed);
  EventLog log;
  log.Watch(f);

  // Typing reaches the element only as key-press reports.
  NWSetWindowText(h, "new");
  command(NW_EN_UPDATE);
  EXPECT_EQ(typed, std::vector<std::string>{"new"});
  EXPECT_STREQ(f->GetText(), "old");
  command(NW_EN_KILLFOCUS);
  EXPECT_STREQ(f->GetText(), "new");
  // The log is not cleared in this test, so each later count includes all events before it.
  EXPECT_EQ(log.Count(214), 1);
  command(NW_EN_KILLFOCUS);  // unchanged: nothing more
  EXPECT_EQ(log.Count(214), 1);

  // Not editable: focus loss commits nothing, Return still does.
  f->SetEditable(0);
  NWSetWindowText(h, "locked");
  EXPECT_EQ(command(NW_EN_KILLFOCUS), 0);
  EXPECT_STREQ(f->GetText(), "new");
  f->ReturnPressed();
  EXPECT_STREQ(f->GetText(), "locked");
  EXPECT_EQ(log.Count(213), 1);
  NWSetWindowText(h, "");
  // Return on an empty control keeps the old text but still reports 213.
  f->ReturnPressed();
  EXPECT_STREQ(f->GetText(), "locked");
  EXPECT_EQ(log.Count(213), 2);
  f->SetEditable(1);

  // Editing operations read the control back.
  f->SelectTextFromTo(2, 4);
  NWSetWindowText(h, "whole");
  f->SelectTextFromTo(2, 4);
  // Neither 9 is a possible answer here, so a message that went unanswered would fail the checks.
  uint32_t from = 9, to = 9;
  NWSendMessage(h, NW_EM_GETSEL, reinterpret_cast<NWWPARAM>(&from), reinterpret_cast<NWLPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 5u);
  f->CutSelectedText();
  EXPECT_STREQ(f->GetText(), "");
  EXPECT_EQ(log.Count(214), 3);
  // A user's edit undone (a program's text leaves nothing to undo).
  NWSetWindowText(h, "whole");
  f->SelectAllText();
  // The 1 makes the replacement undoable, as a typed edit would be.
  NWSendMessage(h, NW_EM_REPLACESEL, 1, reinterpret_cast<NWLPARAM>("typed"));
  f->Undo();
  EXPECT_STREQ(f->GetText(), "whole");
  f->SelectAllText();
  f->ClearSelectedText();
  EXPECT_STREQ(f->GetText(), "");
  // Two more than before: the text went from empty to "whole" and back to empty.
  EXPECT_EQ(log.Count(214), 5);

  // The caret in characters of the control's font.
  NWSetFocus(h);
  f->SetCaretPos(3, 1);
  NWPoint at{};
  NWGetCaretPos(&at);
  NWTextMetric cell{};
  NWHDC dc = NWGetDC(h);
  // A fresh device context holds a default font. The control's own must be selected first, or the
  // metrics would describe the wrong characters.
  NWSelectObject(dc, reinterpret_cast<NWHGDIOBJ>(NWSendMessage(h, NW_WM_GETFONT, 0, 0)));
  NWGetTextMetrics(dc, &cell);
  NWReleaseDC(h, dc);
  // Column 3 with an average width of 7 gives 22, the extra pixel being a fixed offset.
  // GetCaretPos below turns pixels back into column and line.
  EXPECT_EQ(at.x, 3 * cell.tmAveCharWidth + 1);
  EXPECT_EQ(at.y, cell.tmHeight + 1);
  int column = -1, line = -1;
  f->GetCaretPos(&column, &line);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(line, 1);
}

}  // namespace

}  // namespace winlabel_test
