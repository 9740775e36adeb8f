// The edit control as a user types into it: text, notifications, the
// selection by keys and mouse, the clipboard, undo, password and
// read-only fields, and the lines of a multi-line box.
#include <cstring>
#include <string>

#include "nwfixture.h"

namespace edit_test {

namespace {

using EditTest = NwTest;

// Colour values hold red in the low byte and window pixels hold it in the high one, so the outer
// bytes swap and green stays: 0xA00000 becomes 0x0000A0.
uint32_t Px(NWCOLORREF c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

// The modifier goes down before the key and up after it, and the pump then runs until idle, so a
// caller can look at the field at once.
void Press(int vk, int mod = 0) {
  if (mod) NWTestKey(mod, 1);
  NWTestKey(vk, 1);
  NWTestKey(vk, 0);
  if (mod) NWTestKey(mod, 0);
  NWTestPumpUntilIdle(1000);
}

// Letters, digits and blanks as their keys.
void Type(const char* s) {
  for (; *s; ++s) {
    char c = *s;
    bool upper = c >= 'A' && c <= 'Z';
    // Small letters go by the code of their capital ('q' becomes 'Q') and digits by their own; the
    // case comes from Shift alone.
    int vk = c == ' ' ? (int)NW_VK_SPACE : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    Press(vk, upper ? (int)NW_VK_SHIFT : 0);
  }
}

// The length leaves out the terminator, so "abc" is read into four bytes and cut back to three.
// Without the cut the trailing zero would count in comparisons.
std::string Text(NWHWND e) {
  int n = NWGetWindowTextLength(e);
  std::string t((size_t)n + 1, '\0');
  NWGetWindowText(e, &t[0], n + 1);
  t.resize((size_t)n);
  return t;
}

// The control writes both ends through the pointers. With no selection the two are equal and give
// the caret.
std::pair<uint32_t, uint32_t> Sel(NWHWND e) {
  uint32_t a = 0, b = 0;
  NWSendMessage(e, NW_EM_GETSEL, (NWWPARAM)&a, (NWLPARAM)&b);
  return {a, b};
}

std::string Clipboard() {
  NWOpenClipboard(nullptr);
  const char* t = NWGetClipboardData(NW_CF_TEXT);
  std::string s = t ? t : "<none>";
  NWCloseClipboard();
  return s;
}

void SetClipboard(const char* t) {
  NWOpenClipboard(nullptr);
  NWEmptyClipboard();
  NWSetClipboardData(NW_CF_TEXT, t);
  NWCloseClipboard();
}

// Gives the control id of each recorded notification with this code from this edit. Comparing the
// result with {3, 3, 3} therefore checks both how many came and which id they carried.
std::vector<int> Notes(NWHWND e, int code) {
  std::vector<int> v;
  for (auto& s : NwTest::seen)
    if (s.msg == NW_WM_COMMAND && (NWHWND)s.lParam == e && NW_HIWORD(s.wParam) == code)
      v.push_back(NW_LOWORD(s.wParam));
  return v;
}

// A popup with the edit under test (id 3) and a button (id 8) that can take the focus from it.
struct Field {
  NWHWND w = nullptr, edit = nullptr, other = nullptr;
  explicit Field(uint32_t style = NW_ES_AUTOHSCROLL, int width = 160, int height = 22) {
    w = NwTest::TopLevel(0, 0, 400, 300, NW_WS_POPUP | NW_WS_VISIBLE);
    edit = NWCreateWindowEx(NW_WS_EX_CLIENTEDGE, "EDIT", "", NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | style, 20,
                            20, width, height, w, (NWHMENU)(intptr_t)3, 0, nullptr);
    other = NwTest::Child(w, "button", "other", 0, 20, 250, 60, 20, 8);
    NWSetFocus(edit);
    NWTestPumpUntilIdle(1000);
    // Cleared after the pump, so the messages of creation and first focus don't count in a test.
    NwTest::seen.clear();
  }
};

TEST_F(EditTest, TypingCuttingUndoingAndPastingAsAUserDoes) {
  Field f;
  Type("abc");
  EXPECT_EQ(Text(f.edit), "abc");
  EXPECT_EQ(NWSendMessage(f.edit, NW_WM_GETTEXTLENGTH, 0, 0), 3);
  // One update for each of the three characters typed.
  EXPECT_EQ(Notes(f.edit, NW_EN_UPDATE), (std::vector<int>{3, 3, 3}));
  Press(NW_VK_LEFT, NW_VK_SHIFT);
  Press(NW_VK_LEFT, NW_VK_SHIFT);
  // The caret stood at 3 after typing, and two steps left with Shift take the other end to 1.
  EXPECT_EQ(Sel(f.edit), std::make_pair(1u, 3u));
  Press('X', NW_VK_CONTROL);
  EXPECT_EQ(Text(f.edit), "a");
  EXPECT_EQ(Clipboard(), "bc");
  // Undo brings the cut text back into the field; the clipboard still holds "bc", which the paste
  // further down needs.
  EXPECT_EQ(NWSendMessage(f.edit, NW_EM_UNDO, 0, 0), 1);
  EXPECT_EQ(Text(f.edit), "abc");
  // From 0 to -1 selects the whole text.
  NWSendMessage(f.edit, NW_EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 3u));
  NWSendMessage(f.edit, NW_WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(f.edit), "");
  Type("xy");
  Press(NW_VK_LEFT);
  NWSendMessage(f.edit, NW_WM_PASTE, 0, 0);
  // The caret stood between "x" and "y", so "bc" lands there and the caret ends behind it, at 3.
  // This also shows that WM_CLEAR left the clipboard alone.
  EXPECT_EQ(Text(f.edit), "xbcy");
  EXPECT_EQ(Sel(f.edit), std::make_pair(3u, 3u));
  // Backspace and Delete around the caret.
  Press(NW_VK_BACK);
  // Backspace has taken the "c" before the caret; Delete takes the "y" after it.
  Press(NW_VK_DELETE);
  EXPECT_EQ(Text(f.edit), "xb");
  seen.clear();
  NWSetFocus(f.other);
  EXPECT_EQ(Notes(f.edit, NW_EN_KILLFOCUS), (std::vector<int>{3}));
  char name[16];
  NWGetClassName(f.edit, name, sizeof name);
  // The class answers with its registered spelling, though the field was created as "EDIT".
  EXPECT_STREQ(name, "Edit");
}

TEST_F(EditTest, HomeEndShiftHomeAndADoubleClickSelect) {
  Field f;
  Type("hello world");
  Press(NW_VK_HOME);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 0u));
  Press(NW_VK_END, NW_VK_SHIFT);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 11u));
  Press(NW_VK_END);
  Press(NW_VK_LEFT, NW_VK_CONTROL);
  // "hello " is six characters long, so the word to the left of the end starts at 6.
  EXPECT_EQ(Sel(f.edit), std::make_pair(6u, 6u));
  Press(NW_VK_HOME, NW_VK_SHIFT);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 6u));
  // Typing replaces the selection.
  Type("X");
  // The selection from 0 to 6 covered the blank too, so "X" stands directly before "world".
  EXPECT_EQ(Text(f.edit), "Xworld");
  NWRect wr;
  NWGetWindowRect(f.edit, &wr);
  NWTestClick(wr.left + 2 + 2 + 25, wr.top + 10);
  // The second click hits the same spot with no pump between the two, so the pair acts as a double
  // click and selects the word, all six characters of "Xworld".
  NWTestClick(wr.left + 2 + 2 + 25, wr.top + 10);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 6u));
}

TEST_F(EditTest, TextWiderThanTheFieldScrollsToKeepTheCaretInView) {
  Field f(NW_ES_AUTOHSCROLL, 60);
  // Twenty wide letters can't fit into a field 60 pixels wide.
  Type("WWWWWWWWWWWWWWWWWWWW");
  NWRect cr;
  NWGetClientRect(f.edit, &cr);
  NWPoint p{};
  ASSERT_TRUE(NWGetCaretPos(&p));
  EXPECT_GE(p.x, 0);
  EXPECT_LT(p.x, cr.right);
  // A single-line edit answers this message with its first visible character, not with a line.
  EXPECT_GT(NWSendMessage(f.edit, NW_EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the first characters scrolled away";
  Press(NW_VK_HOME);
  EXPECT_EQ(NWSendMessage(f.edit, NW_EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  ASSERT_TRUE(NWGetCaretPos(&p));
  EXPECT_LT(p.x, 6);
}

TEST_F(EditTest, APasswordShowsStarsAndNeverReachesTheClipboard) {
  Field f(NW_ES_AUTOHSCROLL | NW_ES_PASSWORD);
  // The reference for the pixel comparison: the same size and style but for the password bit,
  // holding six real stars.
  NWHWND plain = NWCreateWindowEx(NW_WS_EX_CLIENTEDGE, "EDIT", "******", NW_WS_CHILD | NW_WS_VISIBLE, 20, 60, 160, 22,
                                  f.w, (NWHMENU)(intptr_t)4, 0, nullptr);
  Type("secret");
  EXPECT_EQ(Text(f.edit), "secret") << "the program reads its own field";
  EXPECT_EQ(NWSendMessage(f.edit, NW_EM_GETPASSWORDCHAR, 0, 0), '*');
  // A known text goes in first. If one of the four attempts below got through, the clipboard would
  // no longer hold "kept".
  SetClipboard("kept");
  NWSendMessage(f.edit, NW_EM_SETSEL, 0, -1);
  NWSendMessage(f.edit, NW_WM_COPY, 0, 0);
  NWSendMessage(f.edit, NW_WM_CUT, 0, 0);
  Press('C', NW_VK_CONTROL);
  Press('X', NW_VK_CONTROL);
  EXPECT_EQ(Clipboard(), "kept");
  // The refused cuts must not delete the text either.
  EXPECT_EQ(Text(f.edit), "secret");
  // Unfocused, the field looks like one holding six stars.
  NWSetFocus(f.other);
  NWTestPumpUntilIdle(1000);
  int differ = 0;
  // 156 x 18 is the inside of a 160 x 22 field with a two-pixel edge on each side.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 156; ++x) differ += NWTestWindowPixel(f.edit, x, y) != NWTestWindowPixel(plain, x, y);
  EXPECT_EQ(differ, 0);
}

TEST_F(EditTest, ReadOnlyKeepsSelectingAndDisabledGreysAndTakesNothing) {
  Field f;
  Type("abc");
  EXPECT_EQ(NWSendMessage(f.edit, NW_EM_SETREADONLY, 1, 0), 1);
  EXPECT_TRUE(NWGetWindowLong(f.edit, (int)NW_GWL_STYLE) & NW_ES_READONLY);
  SetClipboard("zz");
  Type("d");
  NWSendMessage(f.edit, NW_WM_PASTE, 0, 0);
  Press(NW_VK_BACK);
  // Neither the typed "d", the paste nor Backspace changed the text.
  EXPECT_EQ(Text(f.edit), "abc");
  Press(NW_VK_HOME, NW_VK_SHIFT);
  EXPECT_EQ(Sel(f.edit), std::make_pair(0u, 3u));
  Press('C', NW_VK_CONTROL);
  EXPECT_EQ(Clipboard(), "abc");
  NWSendMessage(f.edit, NW_EM_SETREADONLY, 0, 0);
  Type("q");
  // "abc" was still selected from the step before, so the first character accepted again replaces
  // it.
  EXPECT_EQ(Text(f.edit), "q");

  NWSetWindowText(f.edit, "MMMM");
  NWEnableWindow(f.edit, 0);
  NWTestPumpUntilIdle(1000);
  // Disabling the field takes the focus from it.
  EXPECT_NE(NWGetFocus(), f.edit);
  // Grey ink (160) blended into the background, never darker.
  int greyPx = 0, darker = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 60; ++x) {
      // Grey has equal channels, so reading the lowest byte is enough.
      int g = (int)(NWTestWindowPixel(f.edit, x, y) & 0xff);
      greyPx += g <= 175;
      darker += g < 150;
    }
  EXPECT_GT(greyPx, 10);
  EXPECT_EQ(darker, 0);
  NWRect wr;
  NWGetWindowRect(f.edit, &wr);
  NWTestClick(wr.left + 10, wr.top + 10);
  Type("z");
  // A click on the disabled field doesn't give it the focus, so the "z" goes elsewhere.
  EXPECT_EQ(Text(f.edit), "MMMM");
}

TEST_F(EditTest, TheParentsColoursFillTheFieldInsideItsSunkenEdge) {
  // Static, so that the handler can use the brush without capturing it.
  static NWHBRUSH yellow;
  yellow = NWCreateSolidBrush(NW_RGB(255, 255, 0));
  // Set before the field is built, so its first paint already asks for the colours.
  handler = [](NWHWND, uint32_t m, NWWPARAM w, NWLPARAM, NWLRESULT* r) {
    if (m != NW_WM_CTLCOLOREDIT) return false;
    NWSetTextColor((NWHDC)w, NW_RGB(0, 0, 255));
    *r = (NWLRESULT)yellow;
    return true;
  };
  Field f;
  NWSetWindowText(f.edit, "MMMM");
  NWSetFocus(f.other);
  NWTestPumpUntilIdle(1000);
  // Column 150 lies to the right of the text, so it shows the bare brush.
  EXPECT_EQ(NWTestWindowPixel(f.edit, 150, 10), 0xFFFF00u);
  int blue = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 60; ++x) {
      uint32_t p = NWTestWindowPixel(f.edit, x, y);
      // The background has red 255 and blue 0, the ink the reverse. A lead of 100 leaves out
      // pixels blended mostly from the background.
      blue += (p & 0xff) > ((p >> 16) & 0xff) + 100;
    }
  EXPECT_GT(blue, 10);
  // The two-pixel edge, dark above and left, light below and right.
  EXPECT_EQ(NWTestWindowPixel(f.w, 20, 30), Px(NWGetSysColor(NW_COLOR_BTNSHADOW)));
  EXPECT_EQ(NWTestWindowPixel(f.w, 21, 30), 0x404040u);
  // The field starts at 20 and is 160 wide, so 179 is its last column.
  EXPECT_EQ(NWTestWindowPixel(f.w, 20 + 159, 30), Px(NWGetSysColor(NW_COLOR_BTNHIGHLIGHT)));
  // The font answered is the one given.
  NWLogFont lf{};
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "sans-serif");
  NWHFONT big = NWCreateFontIndirect(&lf);
  NWSendMessage(f.edit, NW_WM_SETFONT, (NWWPARAM)big, 1);
  EXPECT_EQ((NWHFONT)NWSendMessage(f.edit, NW_WM_GETFONT, 0, 0), big);
  // The field goes before the font and the brush, since it was still using both.
  NWDestroyWindow(f.edit);
  NWDeleteObject(big);
  NWDeleteObject(yellow);
}

// Scrolling sideways by itself means that long lines aren't wrapped, so the lines counted are
// those the text breaks. WANTRETURN makes Return insert a break.
NWHWND MultiEdit(NWHWND parent, const char* text, int id, int y = 20) {
  return NWCreateWindowEx(NW_WS_EX_CLIENTEDGE, "Edit", text,
                          NW_WS_CHILD | NW_WS_VISIBLE | NW_ES_MULTILINE | NW_ES_AUTOVSCROLL | NW_ES_AUTOHSCROLL |
                              NW_ES_WANTRETURN | NW_WS_VSCROLL | NW_WS_HSCROLL,
                          20, y, 200, 120, parent, (NWHMENU)(intptr_t)id, 0, nullptr);
}

// Whether a band of rows of the edit carries ink.
bool Inked(NWHWND e, int top, int bottom) {
  // Stops at the first pixel that isn't pure white, so it suits only an edit with a white
  // background.
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < 60; ++x)
      if (NWTestWindowPixel(e, x, y) != 0xFFFFFFu) return true;
  return false;
}

TEST_F(EditTest, SeveralLinesShowBreaksReturnAndTabsAtTheDefaultStops) {
  NWHWND w = TopLevel(0, 0, 400, 400, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND e = MultiEdit(w, "", 5);
  NWSetWindowText(e, "a\r\nb");
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(e, NW_EM_GETLINECOUNT, 0, 0), 2);
  NWHDC dc = NWGetDC(e);
  NWTextMetric tm{};
  NWGetTextMetrics(dc, &tm);
  NWReleaseDC(e, dc);
  // The font height is the height of a row, so line n takes the rows from n * h to (n + 1) * h.
  int h = tm.tmHeight;
  ASSERT_GT(h, 4);
  EXPECT_TRUE(Inked(e, 0, h));
  EXPECT_TRUE(Inked(e, h, 2 * h));
  EXPECT_FALSE(Inked(e, 2 * h, 3 * h));

  NWSetFocus(e);
  // No stops given means the default ones.
  NWSendMessage(e, NW_EM_SETTABSTOPS, 0, 0);
  Press(NW_VK_END, NW_VK_CONTROL);
  Press(NW_VK_RETURN);
  Type("x");
  Press(NW_VK_TAB);
  NWPoint first{};
  NWGetCaretPos(&first);
  Press(NW_VK_RETURN);
  Type("xyz");
  Press(NW_VK_TAB);
  NWPoint second{};
  NWGetCaretPos(&second);
  EXPECT_EQ(Text(e), "a\r\nb\r\nx\t\r\nxyz\t");
  EXPECT_EQ(first.x, second.x) << "both tabs end at the first stop";
  EXPECT_GT(first.x, 4 * tm.tmAveCharWidth);
  EXPECT_EQ(second.y - first.y, h);
  // Left steps over a line break at once.
  Press(NW_VK_HOME);
  Press(NW_VK_LEFT);
  // Counted with both characters of each break, the last line starts at 10 and the line before
  // ends at 8; stopping at 9 would part "\r" from "\n".
  EXPECT_EQ(Sel(e), std::make_pair(8u, 8u));
  EXPECT_EQ(NWSendMessage(e, NW_EM_LINEFROMCHAR, (NWWPARAM)-1, 0), 2);
}

TEST_F(EditTest, FirstVisibleLineLineScrollAndLineLengthAgreeWithWhatIsShown) {
  NWHWND w = TopLevel(0, 0, 500, 400, NW_WS_POPUP | NW_WS_VISIBLE);
  std::string text;
  // The last line has no break, or the control would count a fifty-first, empty line.
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + (i < 49 ? "\r\n" : "");
  NWHWND e = MultiEdit(w, text.c_str(), 5);
  NWHWND ref = MultiEdit(w, "line 10", 6, 200);
  EXPECT_EQ(NWSendMessage(e, NW_EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(NWSendMessage(e, NW_EM_LINESCROLL, 0, 10), 1);
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWSendMessage(e, NW_EM_GETFIRSTVISIBLELINE, 0, 0), 10);
  int differ = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 80; ++x) differ += NWTestWindowPixel(e, x, y) != NWTestWindowPixel(ref, x, y);
  EXPECT_EQ(differ, 0) << "the top row shows line 10";
  int at = (int)NWSendMessage(e, NW_EM_LINEINDEX, 10, 0);
  EXPECT_EQ(at, (int)text.find("line 10"));
  // The message takes a character position, not a line number, and leaves the break out of the
  // length.
  EXPECT_EQ(NWSendMessage(e, NW_EM_LINELENGTH, (NWWPARAM)at, 0), 7);
  EXPECT_EQ(NWSendMessage(e, NW_EM_LINEINDEX, 50, 0), -1);
  // The inner bars follow.
  NWScrollInfo si{sizeof si, NW_SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(NWGetScrollInfo(e, NW_SB_VERT, &si));
  EXPECT_EQ(si.nPos, 10);
  EXPECT_EQ(si.nMax, 49);
  EXPECT_GT(si.nPage, 3u);
  // Typing at the end scrolls it into view.
  NWSetFocus(e);
  Press(NW_VK_END, NW_VK_CONTROL);
  EXPECT_EQ(NWSendMessage(e, NW_EM_GETFIRSTVISIBLELINE, 0, 0), 50 - (int)si.nPage);
  EXPECT_EQ(NWGetScrollPos(e, NW_SB_VERT), 50 - (int)si.nPage);

  // A megabyte of text, one paint.
  std::string big;
  while (big.size() < (1u << 20)) big += "0123456789 0123456789 0123456789 012345\r\n";
  // Each line is 41 characters with its break, and 41 * 25575 is one less than 1 << 20. The cut
  // therefore leaves a single character on a last line of its own, the + 1 in the count below.
  big.resize(1u << 20);
  NWSetWindowText(e, big.c_str());
  NWTestPumpUntilIdle(1000);
  EXPECT_EQ(NWGetWindowTextLength(e), 1 << 20);
  EXPECT_EQ(NWSendMessage(e, NW_EM_GETLINECOUNT, 0, 0), (NWLRESULT)((1u << 20) / 41 + 1));
  std::string back((1u << 20) + 1, '\0');
  EXPECT_EQ(NWGetWindowText(e, &back[0], (int)back.size()), 1 << 20);
  back.resize(1u << 20);
  // Compared as a bool, so a failure doesn't print two megabytes.
  EXPECT_TRUE(back == big);
}

}  // namespace

}  // namespace edit_test
