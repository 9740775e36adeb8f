// The edit control ("Edit"): one line or several, typing, selection by
// keys and mouse, the clipboard, one level of undo, password and
// read-only fields, and scrolling that keeps the caret in view. Texts are
// bytes; positions count bytes. A password's text stays inside: it is
// never put on the clipboard and never drawn but as its mask.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"

namespace nw {
namespace {

// Implements a text field as one byte string with an anchor and a caret, both byte offsets, plus
// an index of line starts rebuilt after every change of the text. EditProc finds the window's
// state and passes keys, mouse, clipboard and scroll requests to the helpers. User edits meet in
// Replace, which keeps the undo copy and ends in Changed; that reindexes, scrolls and notifies the
// parent. Moves of the selection go through Select, and both paths end in ShowCaret. Painting, hit
// testing and caret placement share the same width sums, so they must change together.
const int kMargin = 2;

// Owned by the window through hwnd->control. Anchor and caret stay within 0 to text.size(), and
// the anchor may lie after the caret. Once the window is created, lines holds at least the entry
// 0; code that changes text must call IndexLines before it asks for a line.
struct EditState : ControlState {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs between the two
  // One level of undo: the text and selection before the last change.
  std::string undoText;
  // Undo swaps these with the live values, so they must always belong to undoText.
  size_t undoAnchor = 0, undoCaret = 0;
  bool canUndo = false, typing = false;  // typing: the undo covers a run of typed characters
  bool modified = false, readOnly = false, tracking = false;
  char password = 0;
  // The largest value stands for no limit. Only Replace applies the limit; WM_SETTEXT may store a
  // longer text.
  size_t limit = (size_t)-1;
  int xOffset = 0;            // pixels scrolled sideways
  int64_t firstLine = 0;      // several lines: the top line shown
  std::vector<size_t> lines;  // where each line starts
  std::vector<int> stops;     // tab stops in pixels; empty: every 8 average characters
  int widths[256] = {};
  int lineHeight = 16, aveWidth = 7;
  // The content area in client coordinates, without the inner bars. Layout sets it, and Rows, the
  // scrolling and hit testing read it.
  NWRect view{};
};

// Null for a dead window, for another kind of control and before WM_NCCREATE has made the state.
EditState* EditOf(NWHWND hwnd) { return IsLive(hwnd) ? dynamic_cast<EditState*>(hwnd->control.get()) : nullptr; }

bool Multi(NWHWND hwnd) { return (hwnd->style & NW_ES_MULTILINE) != 0; }

// Fills the measures the layout rests on. Both heights and widths are kept at 1 or more because
// Rows and PosAtPoint divide by the line height and NextStop steps by the average width.
void ReadFont(NWHWND hwnd, EditState* e) {
  NWHDC dc = NWGetDC(hwnd);
  NWSelectObject(dc, FontOf(hwnd));
  NWTextMetric tm{};
  if (NWGetTextMetrics(dc, &tm)) {
    e->lineHeight = std::max(1, (int)tm.tmHeight);
    e->aveWidth = std::max(1, (int)tm.tmAveCharWidth);
  }
  // Without a width table each byte counts as average width, so text still gets sensible
  // positions.
  if (!NWGetCharWidth(dc, 0, 255, e->widths)) std::fill(std::begin(e->widths), std::end(e->widths), e->aveWidth);
  NWReleaseDC(hwnd, dc);
}

// Only '\n' starts a new line, and there is no wrapping, so the index depends on neither font nor
// window width. "ab\r\ncd" gives {0, 4}. A one-line field keeps the single entry 0 even if its
// text holds breaks.
void IndexLines(NWHWND hwnd, EditState* e) {
  e->lines.assign(1, 0);
  if (!Multi(hwnd)) return;
  const std::string& t = e->text;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') e->lines.push_back(i + 1);
}

int64_t LineCount(const EditState* e) { return (int64_t)e->lines.size(); }

int64_t LineOf(const EditState* e, size_t pos) {
  return (int64_t)(std::upper_bound(e->lines.begin(), e->lines.end(), pos) - e->lines.begin()) - 1;
}

// A line's bytes, without its line break.
size_t LineStart(const EditState* e, int64_t line) { return e->lines[(size_t)line]; }
size_t LineEnd(const EditState* e, int64_t line) {
  size_t end = line + 1 < LineCount(e) ? e->lines[(size_t)line + 1] : e->text.size();
  if (end > LineStart(e, line) && e->text[end - 1] == '\n') --end;
  if (end > LineStart(e, line) && e->text[end - 1] == '\r') --end;
  return end;
}

// Every width and every drawn byte goes through this mask, so the caret lines up with the mask and
// not with the hidden byte.
char Shown(const EditState* e, char c) { return e->password ? e->password : c; }

// Answers a stop strictly right of x, so a tab always advances by at least one pixel. It relies on
// the stops being sorted, which EM_SETTABSTOPS sees to.
int NextStop(const EditState* e, int x) {
  const std::vector<int>& v = e->stops;
  for (int s : v)
    if (s > x) return s;
  // Past the stops given: on at the last interval (every stop when there
  // is one, every eight average characters when there is none).
  int base = v.size() > 1 ? v.back() : 0;
  // With stops {40, 100} and x = 130 the step is 60 and the answer 160. With the single stop 50
  // and x = 120 it is 150. With none and an average width of 7, x = 56 gives 112.
  int step = v.empty() ? 8 * e->aveWidth : v.size() == 1 ? v[0] : v.back() - v[v.size() - 2];
  // Two equal last stops would give a step of 0 and a division by zero.
  step = std::max(step, 1);
  return base + ((x - base) / step + 1) * step;
}

// The advance from x over one byte of a line.
int Advance(const EditState* e, int x, char c) {
  // A tab's width depends on where it begins, so callers must add up widths from the line's start.
  // In a masked field a tab is one mask character wide.
  if (c == '\t' && !e->password) return NextStop(e, x) - x;
  return e->widths[(uint8_t)Shown(e, c)];
}

// Pixels from the line's start to the position in it.
int XOf(const EditState* e, size_t pos) {
  // Walks the line byte by byte, so the cost grows with the line's length. The result is not
  // shifted by xOffset or the margin; callers do that.
  int64_t line = LineOf(e, pos);
  int x = 0;
  for (size_t i = LineStart(e, line); i < pos && i < e->text.size(); ++i) x += Advance(e, x, e->text[i]);
  return x;
}

// The position of a line nearest to the pixel.
size_t PosAt(const EditState* e, int64_t line, int x) {
  // Callers may pass a line above the first or below the last, as a drag outside the window does.
  line = std::clamp<int64_t>(line, 0, LineCount(e) - 1);
  size_t i = LineStart(e, line), end = LineEnd(e, line);
  int at = 0;
  for (; i < end; ++i) {
    int w = Advance(e, at, e->text[i]);
    // The left half of a byte gives the position before it, the right half the one after. For a
    // width of 7, pixels 0 to 3 stay before and 4 to 6 go on. Past the end the loop runs out and
    // answers the line's end.
    if (x < at + (w + 1) / 2) break;
    at += w;
  }
  return i;
}

size_t SelMin(const EditState* e) { return std::min(e->anchor, e->caret); }
size_t SelMax(const EditState* e) { return std::max(e->anchor, e->caret); }

void Layout(NWHWND hwnd, EditState* e);

// Moves the system caret only while this window has the focus and owns it; otherwise it would move
// another control's caret. The extra pixel for one line matches the one in Paint.
void PlaceCaret(NWHWND hwnd, EditState* e) {
  if (S().focus != hwnd || S().caret.owner != hwnd) return;
  int64_t line = LineOf(e, e->caret);
  NWSetCaretPos(e->view.left + kMargin + XOf(e, e->caret) - e->xOffset,
                e->view.top + (int)(line - e->firstLine) * e->lineHeight + (Multi(hwnd) ? 0 : 1));
}

// Whole rows only, and at least 1, so that page steps and ShowCaret still work in a window lower
// than one line.
int Rows(const EditState* e) { return std::max(1, (e->view.bottom - e->view.top) / e->lineHeight); }

// The top line at which the last line sits on the last full row: 20 lines in 8 rows give 12. A
// text that fits gives 0.
int64_t MaxFirstLine(const EditState* e) { return std::max<int64_t>(0, LineCount(e) - Rows(e)); }

// The widest line, estimated from the longest one in bytes.
int WidestLine(const EditState* e) {
  // Measuring only the longest line avoids measuring the whole text at each update. A shorter line
  // with wide characters or tabs can be wider than the answer.
  size_t best = 0, bestLen = 0;
  for (int64_t l = 0; l < LineCount(e); ++l) {
    size_t n = LineEnd(e, l) - LineStart(e, l);
    if (n > bestLen) {
      bestLen = n;
      best = (size_t)l;
    }
  }
  return XOf(e, LineEnd(e, (int64_t)best));
}

void UpdateBars(NWHWND hwnd, EditState* e) {
  if (!Multi(hwnd)) return;
  // The range counts line numbers, 0 to the last, with the visible rows as the page.
  SetInnerBar(hwnd, true, 0, (int)std::max<int64_t>(LineCount(e) - 1, 0), Rows(e), (int)e->firstLine);
  int width = std::max(0, e->view.right - e->view.left - 2 * kMargin);
  SetInnerBar(hwnd, false, 0, std::max(WidestLine(e), 1) - 1 + 2 * kMargin, width, e->xOffset);
}

// Scrolls so that the caret shows: sideways by a quarter of the width at
// a time, down and up by whole lines.
void ShowCaret(NWHWND hwnd, EditState* e) {
  // Both margins are taken off, so the width is that of the text area alone.
  int width = std::max(1, e->view.right - e->view.left - 2 * kMargin);
  int x = XOf(e, e->caret), old = e->xOffset;
  int64_t oldLine = e->firstLine;
  // With a width of 100 and an offset of 200, a caret at 190 sets the offset to 165, which leaves
  // 25 pixels of text in view before it.
  if (x < e->xOffset) e->xOffset = std::max(0, x - width / 4);
  // With a width of 100 and offset 0, a caret at 100 sets the offset to 25, so the caret lands at
  // 75 and the next few characters need no scrolling.
  if (x >= e->xOffset + width) e->xOffset = x - width + width / 4;
  if (Multi(hwnd)) {
    int64_t line = LineOf(e, e->caret);
    if (line < e->firstLine) e->firstLine = line;
    if (line >= e->firstLine + Rows(e)) e->firstLine = line - Rows(e) + 1;
  }
  if (old != e->xOffset || oldLine != e->firstLine) {
    UpdateBars(hwnd, e);
    NWInvalidateRect(hwnd, nullptr, 1);
  }
  // Runs even when nothing scrolled, because the caret itself may have moved.
  PlaceCaret(hwnd, e);
}

// The view must be set first: MaxFirstLine and UpdateBars work from its size. A taller window
// allows fewer top lines, so firstLine is clamped again.
void Layout(NWHWND hwnd, EditState* e) {
  if (Multi(hwnd)) {
    e->view = PlaceInnerBars(hwnd, true, true);
  } else {
    NWGetClientRect(hwnd, &e->view);
  }
  e->firstLine = std::clamp<int64_t>(e->firstLine, 0, MaxFirstLine(e));
  UpdateBars(hwnd, e);
}

// Reindexing comes first, since the bars and the caret look up lines. The parent is told last, so
// a handler that reads the text or selection finds them finished.
void Changed(NWHWND hwnd, EditState* e) {
  e->modified = true;
  IndexLines(hwnd, e);
  UpdateBars(hwnd, e);
  NWInvalidateRect(hwnd, nullptr, 1);
  ShowCaret(hwnd, e);
  Notify(hwnd, NW_EN_UPDATE);
  Notify(hwnd, NW_EN_CHANGE);
}

// Replaces the selection with the text; typing runs share one undo.
bool Replace(NWHWND hwnd, EditState* e, const std::string& with, bool typed) {
  // Does not look at readOnly; the handlers of user input test that before they call.
  size_t a = SelMin(e), b = SelMax(e);
  if (with.empty() && a == b) return false;
  std::string in = with;
  // The selected bytes are about to go, so they count as free. With a limit of 10, 9 bytes of text
  // and 2 selected, there is room for 3. The inner minimum keeps the subtraction from wrapping
  // when the text is already over the limit.
  size_t room = e->limit - std::min(e->limit, e->text.size() - (b - a));
  if (in.size() > room) {
    in.resize(room);
    Notify(hwnd, NW_EN_MAXTEXT);
    // When nothing fits, the selection stays and the undo copy is untouched.
    if (in.empty()) return false;
  }
  // The copy is taken when a typing run begins and kept while it goes on, so one undo takes back
  // the whole run. Deleting and pasting pass typed as false and get a copy of their own.
  if (!typed || !e->typing) {
    e->undoText = e->text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->canUndo = true;
  }
  e->typing = typed;
  e->text.replace(a, b - a, in);
  e->anchor = e->caret = a + in.size();
  Changed(hwnd, e);
  return true;
}

// The way to move the caret outside an edit. A real move ends the typing run, so characters typed
// at the new place get their own undo. An unchanged selection returns early, without repainting or
// scrolling.
void Select(NWHWND hwnd, EditState* e, size_t anchor, size_t caret) {
  anchor = std::min(anchor, e->text.size());
  caret = std::min(caret, e->text.size());
  if (anchor == e->anchor && caret == e->caret) return;
  e->anchor = anchor;
  e->caret = caret;
  e->typing = false;
  NWInvalidateRect(hwnd, nullptr, 1);
  ShowCaret(hwnd, e);
}

// Answers true only once the text was handed to the clipboard; cutting relies on that to keep the
// text when the clipboard cannot be opened.
bool Copy(NWHWND hwnd, EditState* e) {
  // A password is never handed out.
  if (e->password || SelMin(e) == SelMax(e)) return false;
  if (!NWOpenClipboard(hwnd)) return false;
  NWEmptyClipboard();
  NWSetClipboardData(NW_CF_TEXT, e->text.substr(SelMin(e), SelMax(e) - SelMin(e)).c_str());
  NWCloseClipboard();
  return true;
}

void Paste(NWHWND hwnd, EditState* e) {
  if (e->readOnly || !NWOpenClipboard(hwnd)) return;
  const char* t = NWGetClipboardData(NW_CF_TEXT);
  // Copied before the clipboard closes, because the pointer belongs to the clipboard.
  std::string in = t ? t : "";
  NWCloseClipboard();
  // One line takes the clipboard's first line only.
  if (!Multi(hwnd)) in = in.substr(0, in.find_first_of("\r\n"));
  if (!in.empty()) Replace(hwnd, e, in, false);
}

void Undo(NWHWND hwnd, EditState* e) {
  if (!e->canUndo || e->readOnly) return;
  // A second undo takes back the first.
  std::swap(e->text, e->undoText);
  // The selection must be swapped with its text, or the offsets could lie beyond the end of a
  // shorter one.
  std::swap(e->anchor, e->undoAnchor);
  std::swap(e->caret, e->undoCaret);
  e->typing = false;
  Changed(hwnd, e);
}

bool IsWordByte(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

// Skips the blanks before p and then the word, so it stops at a word's start: from the end of "ab
// cd " it goes to 3. Line breaks count as blanks, so it crosses lines.
size_t WordLeft(const EditState* e, size_t p) {
  while (p > 0 && !IsWordByte(e->text[p - 1])) --p;
  while (p > 0 && IsWordByte(e->text[p - 1])) --p;
  return p;
}

// Skips the rest of the word and then the blanks, so it stops at the start of the next word: from
// 0 in "ab cd" it goes to 3.
size_t WordRight(const EditState* e, size_t p) {
  size_t n = e->text.size();
  while (p < n && IsWordByte(e->text[p])) ++p;
  while (p < n && !IsWordByte(e->text[p])) ++p;
  return p;
}

// A line break counts as one step of the caret.
size_t StepLeft(const EditState* e, size_t p) {
  // Steps over "\r\n" as a pair; stopping between the two would let an edit split the line break.
  if (p >= 2 && e->text[p - 1] == '\n' && e->text[p - 2] == '\r') return p - 2;
  return p ? p - 1 : 0;
}

size_t StepRight(const EditState* e, size_t p) {
  if (p + 1 < e->text.size() && e->text[p] == '\r' && e->text[p + 1] == '\n') return p + 2;
  return std::min(p + 1, e->text.size());
}

void Key(NWHWND hwnd, EditState* e, NWWPARAM vk) {
  bool shift = NWGetKeyState(NW_VK_SHIFT) < 0, ctrl = NWGetKeyState(NW_VK_CONTROL) < 0;
  size_t to = e->caret;
  int64_t line = LineOf(e, e->caret);
  // Taken afresh from the caret at each key; no wished-for column is kept between moves up and
  // down.
  int x = XOf(e, e->caret);
  switch (vk) {
    case NW_VK_LEFT:
      // Without Shift, the arrow only collapses a selection to its left end and does not step
      // further.
      if (!shift && e->anchor != e->caret && !ctrl) {
        Select(hwnd, e, SelMin(e), SelMin(e));
        return;
      }
      to = ctrl ? WordLeft(e, e->caret) : StepLeft(e, e->caret);
      break;
    case NW_VK_RIGHT:
      if (!shift && e->anchor != e->caret && !ctrl) {
        Select(hwnd, e, SelMax(e), SelMax(e));
        return;
      }
      to = ctrl ? WordRight(e, e->caret) : StepRight(e, e->caret);
      break;
    case NW_VK_HOME:
      to = ctrl ? 0 : LineStart(e, line);
      break;
    case NW_VK_END:
      to = ctrl ? e->text.size() : LineEnd(e, line);
      break;
    case NW_VK_UP:
    case NW_VK_DOWN:
    case NW_VK_PRIOR:
    case NW_VK_NEXT: {
      if (!Multi(hwnd)) return;
      // A page is one row less than the view, so with 10 rows it moves 9 lines and one stays in
      // sight.
      int64_t step = (vk == NW_VK_UP || vk == NW_VK_DOWN) ? 1 : std::max(1, Rows(e) - 1);
      int64_t l = line + ((vk == NW_VK_UP || vk == NW_VK_PRIOR) ? -step : step);
      l = std::clamp<int64_t>(l, 0, LineCount(e) - 1);
      if (vk == NW_VK_PRIOR || vk == NW_VK_NEXT) {
        // The view scrolls by as many lines as the caret moves, so the caret keeps its row unless
        // an end of the text stops the scrolling.
        e->firstLine = std::clamp<int64_t>(e->firstLine + (l - line), 0, MaxFirstLine(e));
        UpdateBars(hwnd, e);
        NWInvalidateRect(hwnd, nullptr, 1);
      }
      to = PosAt(e, l, x);
      break;
    }
    case NW_VK_DELETE:
      if (e->readOnly) return;
      if (shift) {
        // Shift+Delete cuts.
        if (Copy(hwnd, e) || e->password) Replace(hwnd, e, "", false);
        return;
      }
      // Selects the next character or line break for Replace to remove. At the end of the text the
      // selection stays empty and Replace does nothing.
      if (e->anchor == e->caret) e->caret = StepRight(e, e->caret);
      Replace(hwnd, e, "", false);
      return;
    case NW_VK_INSERT:
      if (ctrl) Copy(hwnd, e);
      if (shift) Paste(hwnd, e);
      return;
    default:
      return;
  }
  // Shift keeps the anchor and extends the selection; otherwise both ends go to the new place.
  Select(hwnd, e, shift ? e->anchor : to, to);
}

// Control letters arrive as codes 1 to 26. They are handled before the read-only test, so
// selecting all and copying work in a read-only field.
void Char(NWHWND hwnd, EditState* e, uint8_t c) {
  switch (c) {
    case 1:  // Ctrl+A
      Select(hwnd, e, 0, e->text.size());
      return;
    case 3:  // Ctrl+C
      Copy(hwnd, e);
      return;
    case 22:  // Ctrl+V
      Paste(hwnd, e);
      return;
    case 24:  // Ctrl+X: a password or a read-only text stays as it is
      if (!e->readOnly && !e->password && Copy(hwnd, e)) Replace(hwnd, e, "", false);
      return;
    case 26:  // Ctrl+Z
      Undo(hwnd, e);
      return;
  }
  if (e->readOnly) return;
  if (c == 8) {
    // Selects the character or line break to the left, so Replace deletes it like any other
    // selection.
    if (e->anchor == e->caret) e->anchor = StepLeft(e, e->caret);
    Replace(hwnd, e, "", false);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (Multi(hwnd) && (hwnd->style & NW_ES_WANTRETURN)) Replace(hwnd, e, "\r\n", true);
    return;
  }
  if (c == '\t') {
    if (Multi(hwnd)) Replace(hwnd, e, "\t", true);
    return;
  }
  if (c < 32 || c == 127) return;
  // Tests typed characters only; pasted text does not come through here.
  if ((hwnd->style & NW_ES_NUMBER) && (c < '0' || c > '9')) {
    NWMessageBeep(0);
    return;
  }
  Replace(hwnd, e, std::string(1, (char)c), true);
}

// The coordinates are signed: while the mouse is captured, a drag can go left of or above the
// window.
NWPoint ClientPoint(NWLPARAM l) { return NWPoint{NW_GET_X_LPARAM(l), NW_GET_Y_LPARAM(l)}; }

size_t PosAtPoint(const EditState* e, NWPoint p) {
  int dy = p.y - e->view.top;
  // A point above the view counts as the line before the top one. During a drag ShowCaret then
  // brings that line in, so the text scrolls up line by line. The division alone would round a
  // small negative offset to 0.
  int64_t line = e->firstLine + (dy < 0 ? -1 : dy / e->lineHeight);
  return PosAt(e, line, p.x - e->view.left - kMargin + e->xOffset);
}

void Paint(NWHWND hwnd, EditState* e) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  bool enabled = EnabledChain(hwnd);
  // A field the user cannot change has the colours of a label.
  NWHBRUSH back = AskColors(hwnd, enabled && !e->readOnly ? NW_WM_CTLCOLOREDIT : NW_WM_CTLCOLORSTATIC, dc);
  // Setting a colour answers the one before it, which is the ink that the parent's reply left in
  // the DC.
  NWCOLORREF ink = NWSetTextColor(dc, 0);
  if (!enabled) ink = NWGetSysColor(NW_COLOR_GRAYTEXT);
  NWFillRect(dc, &e->view, back);
  PaintBarCorner(hwnd, dc);
  NWSelectObject(dc, FontOf(hwnd));
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWIntersectClipRect(dc, e->view.left, e->view.top, e->view.right, e->view.bottom);
  bool showSel = S().focus == hwnd || (hwnd->style & NW_ES_NOHIDESEL);
  // A hidden selection becomes the empty range 0 to 0, which no byte falls into.
  size_t s0 = showSel ? SelMin(e) : 0, s1 = showSel ? SelMax(e) : 0;
  NWHBRUSH high = NWGetSysColorBrush(NW_COLOR_HIGHLIGHT);
  NWCOLORREF highInk = NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT);
  std::string run;
  for (int64_t l = e->firstLine; l < LineCount(e) && (l - e->firstLine) * e->lineHeight < e->view.bottom; ++l) {
    int y = e->view.top + (int)(l - e->firstLine) * e->lineHeight + (Multi(hwnd) ? 0 : 1);
    int x = 0, left = e->view.left + kMargin - e->xOffset;
    size_t end = LineEnd(e, l);
    for (size_t i = LineStart(e, l); i < end;) {
      // A run of bytes of one kind: selected or not, up to a tab.
      bool sel = i >= s0 && i < s1;
      size_t j = i;
      run.clear();
      int w = 0;
      while (j < end && (j >= s0 && j < s1) == sel && (e->text[j] != '\t' || e->password)) {
        run += Shown(e, e->text[j]);
        w += e->widths[(uint8_t)run.back()];
        ++j;
        // Lines far wider than the view stop being drawn at its edge.
        if (left + x + w > e->view.right + 64) break;
      }
      // The inner loop took nothing, so a tab stands at i. It is measured alone, with no text to
      // draw, and j must move on or the loop would never end.
      if (j == i) {
        w = Advance(e, x, e->text[j]);
        ++j;
      }
      // Parts right of the view are not drawn, though their width still counts in x.
      if (left + x < e->view.right) {
        if (sel) {
          NWRect r{left + x, y, left + x + w, y + e->lineHeight};
          NWFillRect(dc, &r, high);
        }
        NWSetTextColor(dc, sel ? highInk : ink);
        if (!run.empty()) NWTextOut(dc, left + x, y, run.data(), (int)run.size());
      }
      x += w;
      i = j;
      if (left + x > e->view.right + 64) break;
    }
    // A selected line break shows as a little selected room.
    if (showSel && end < e->text.size() && end >= s0 && end < s1) {
      NWRect r{left + x, y, left + x + e->aveWidth / 2 + 1, y + e->lineHeight};
      NWFillRect(dc, &r, high);
    }
  }
  NWEndPaint(hwnd, &ps);
}

// Answers how many lines the view moved, which EM_SCROLL reports; sideways scrolling answers 0.
// The caret's position in the text stays, so PlaceCaret is used: ShowCaret would scroll straight
// back to it.
NWLRESULT Scroll(NWHWND hwnd, EditState* e, bool vertical, int code) {
  if (vertical) {
    int64_t t = ScrollRequestTarget(hwnd, true, code, e->firstLine, 1, std::max(1, Rows(e) - 1), LineCount(e));
    t = std::clamp<int64_t>(t, 0, MaxFirstLine(e));
    int64_t moved = t - e->firstLine;
    if (moved) {
      e->firstLine = t;
      UpdateBars(hwnd, e);
      NWInvalidateRect(hwnd, nullptr, 1);
      PlaceCaret(hwnd, e);
    }
    return moved;
  }
  int width = std::max(1, e->view.right - e->view.left);
  int x = (int)ScrollRequestTarget(hwnd, false, code, e->xOffset, e->aveWidth, width, WidestLine(e));
  x = std::clamp(x, 0, std::max(0, WidestLine(e) + 2 * kMargin - width));
  if (x != e->xOffset) {
    e->xOffset = x;
    UpdateBars(hwnd, e);
    NWInvalidateRect(hwnd, nullptr, 1);
    PlaceCaret(hwnd, e);
  }
  return 0;
}

NWLRESULT EditProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  // The state is made with the first creation message, so the WM_CREATE branch can count on it.
  if (msg == NW_WM_NCCREATE) hwnd->control = std::make_unique<EditState>();
  EditState* e = EditOf(hwnd);
  if (!e) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case NW_WM_CREATE:
      e->readOnly = (hwnd->style & NW_ES_READONLY) != 0;
      if (hwnd->style & NW_ES_PASSWORD) e->password = '*';
      // The text moves out of the window into the state, and from here on the WM_GETTEXT branches
      // answer from there.
      e->text = hwnd->text;
      hwnd->text.clear();
      ReadFont(hwnd, e);
      IndexLines(hwnd, e);
      Layout(hwnd, e);
      return 0;
    case NW_WM_SIZE:
      Layout(hwnd, e);
      ShowCaret(hwnd, e);
      return 0;
    case NW_WM_SETFONT:
      hwnd->font = (NWHFONT)wParam;
      ReadFont(hwnd, e);
      Layout(hwnd, e);
      if (S().caret.owner == hwnd) {
        // The caret's height comes from the font, so one that is already shown has to be made
        // anew.
        NWCreateCaret(hwnd, nullptr, 1, e->lineHeight);
        NWShowCaret(hwnd);
      }
      ShowCaret(hwnd, e);
      if (lParam) NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_SETTEXT: {
      const char* t = lParam ? (const char*)lParam : "";
      e->text.assign(t);
      // The old offsets may lie beyond the new text. Setting the text is no user edit: it clears
      // the undo copy and the modified mark and sends no notification.
      e->anchor = e->caret = 0;
      e->xOffset = 0;
      e->firstLine = 0;
      e->canUndo = e->typing = e->modified = false;
      e->undoText.clear();
      IndexLines(hwnd, e);
      Layout(hwnd, e);
      NWInvalidateRect(hwnd, nullptr, 1);
      PlaceCaret(hwnd, e);
      return 1;
    }
    case NW_WM_GETTEXT: {
      if (!wParam || !lParam) return 0;
      // One byte of the buffer is kept for the terminating zero.
      size_t n = std::min(e->text.size(), (size_t)wParam - 1);
      std::memcpy((char*)lParam, e->text.data(), n);
      ((char*)lParam)[n] = 0;
      return (NWLRESULT)n;
    }
    case NW_WM_GETTEXTLENGTH:
      return (NWLRESULT)e->text.size();
    case NW_WM_ERASEBKGND:
      // Paint fills the view itself; erasing first would only flicker.
      return 1;
    case NW_WM_PAINT:
      Paint(hwnd, e);
      return 0;
    case NW_WM_SETFOCUS:
      // The caret must exist before ShowCaret, because PlaceCaret does nothing while another
      // window owns it.
      NWCreateCaret(hwnd, nullptr, 1, e->lineHeight);
      ShowCaret(hwnd, e);
      NWShowCaret(hwnd);
      NWInvalidateRect(hwnd, nullptr, 1);
      Notify(hwnd, NW_EN_SETFOCUS);
      return 0;
    case NW_WM_KILLFOCUS:
      e->tracking = false;
      if (S().caret.owner == hwnd) NWDestroyCaret();
      NWInvalidateRect(hwnd, nullptr, 1);
      Notify(hwnd, NW_EN_KILLFOCUS);
      return 0;
    case NW_WM_ENABLE:
      NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_SETCURSOR:
      if (NW_LOWORD(lParam) == NW_HTCLIENT) {
        NWSetCursor(NWLoadCursor(0, NW_IDC_IBEAM));
        return 1;
      }
      break;
    case NW_WM_LBUTTONDOWN: {
      NWSetFocus(hwnd);
      // Taking the focus runs other handlers, which may destroy this window or move the focus on.
      // The state must not be touched before this test.
      if (!IsLive(hwnd) || S().focus != hwnd) return 0;
      size_t p = PosAtPoint(e, ClientPoint(lParam));
      bool shift = (wParam & NW_MK_SHIFT) != 0;
      e->tracking = true;
      NWSetCapture(hwnd);
      Select(hwnd, e, shift ? e->anchor : p, p);
      return 0;
    }
    case NW_WM_LBUTTONDBLCLK: {
      // A double click takes the word under the pointer.
      size_t p = PosAtPoint(e, ClientPoint(lParam));
      size_t a = p, b = p, n = e->text.size();
      bool word = p < n && IsWordByte(e->text[p]);
      // A click on the right half of a word's last letter gives the position after the word. In
      // "ab cd" position 2 is a blank, so a steps back to 1 and the word "ab" is still taken.
      if (!word && p > 0 && IsWordByte(e->text[p - 1])) {
        --a;
        word = true;
      }
      if (word) {
        while (a > 0 && IsWordByte(e->text[a - 1])) --a;
        while (b < n && IsWordByte(e->text[b])) ++b;
      }
      Select(hwnd, e, a, b);
      return 0;
    }
    case NW_WM_MOUSEMOVE:
      if (e->tracking) Select(hwnd, e, e->anchor, PosAtPoint(e, ClientPoint(lParam)));
      return 0;
    case NW_WM_LBUTTONUP:
      if (e->tracking) {
        // Cleared before the capture is let go, so the drag is already over when the change of
        // capture is reported.
        e->tracking = false;
        if (S().capture == hwnd) NWReleaseCapture();
      }
      return 0;
    case NW_WM_CAPTURECHANGED:
      // A capture that passes to another window ends the drag; taking it for this window does not.
      if ((NWHWND)lParam != hwnd) e->tracking = false;
      return 0;
    case NW_WM_KEYDOWN:
      Key(hwnd, e, wParam);
      return 0;
    case NW_WM_CHAR:
      Char(hwnd, e, (uint8_t)wParam);
      return 0;
    case NW_WM_MOUSEWHEEL:
      if (!Multi(hwnd)) break;
      {
        // Counts whole notches, three lines each; a positive value scrolls up.
        int notches = (int16_t)NW_HIWORD(wParam) / (int)NW_WHEEL_DELTA;
        for (int i = 0; i < std::abs(notches) * 3; ++i)
          Scroll(hwnd, e, true, notches > 0 ? NW_SB_LINEUP : NW_SB_LINEDOWN);
      }
      return 0;
    case NW_WM_VSCROLL:
    case NW_WM_HSCROLL:
      // A null long parameter marks a request from the control's own inner bars.
      if (!lParam) Scroll(hwnd, e, msg == NW_WM_VSCROLL, NW_LOWORD(wParam));
      return 0;
    case NW_WM_CUT:
      if (!e->readOnly && !e->password && Copy(hwnd, e)) Replace(hwnd, e, "", false);
      return 0;
    case NW_WM_COPY:
      Copy(hwnd, e);
      return 0;
    case NW_WM_PASTE:
      Paste(hwnd, e);
      return 0;
    case NW_WM_CLEAR:
      if (!e->readOnly) Replace(hwnd, e, "", false);
      return 0;
    case NW_WM_UNDO:
    case NW_EM_UNDO:
      if (!e->canUndo || e->readOnly) return 0;
      Undo(hwnd, e);
      return 1;
    case NW_EM_CANUNDO:
      return e->canUndo ? 1 : 0;
    case NW_EM_EMPTYUNDOBUFFER:
      e->canUndo = e->typing = false;
      e->undoText.clear();
      return 0;
    case NW_EM_GETSEL: {
      // The pointers receive full 32-bit offsets, while the packed answer stops each half at
      // 65535.
      if (wParam) *(uint32_t*)wParam = (uint32_t)SelMin(e);
      if (lParam) *(uint32_t*)lParam = (uint32_t)SelMax(e);
      return NW_MAKELONG(std::min<size_t>(SelMin(e), 0xFFFF), std::min<size_t>(SelMax(e), 0xFFFF));
    }
    case NW_EM_SETSEL: {
      // A start of -1 only takes the selection away; an end below 0
      // reaches the end of the text.
      int64_t a = (int64_t)(intptr_t)wParam, b = (int64_t)(intptr_t)lParam;
      size_t n = e->text.size();
      if (a < 0) {
        Select(hwnd, e, e->caret, e->caret);
        return 0;
      }
      // Start 0 with end -1 selects everything. The caret goes to the end value, so an end before
      // the start leaves the caret on the left.
      size_t sa = std::min((size_t)a, n), sb = b < 0 ? n : std::min((size_t)b, n);
      Select(hwnd, e, sa, sb);
      return 0;
    }
    case NW_EM_REPLACESEL: {
      if (!lParam) return 0;
      Replace(hwnd, e, (const char*)lParam, false);
      // A zero word parameter means the change cannot be undone, so the copy that Replace just
      // took is dropped.
      if (!wParam) {
        e->canUndo = false;
        e->undoText.clear();
      }
      return 0;
    }
    case NW_EM_SETREADONLY:
      e->readOnly = wParam != 0;
      if (e->readOnly)
        hwnd->style |= NW_ES_READONLY;
      else
        hwnd->style &= ~(uint32_t)NW_ES_READONLY;
      NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    case NW_EM_SETPASSWORDCHAR:
      e->password = (char)wParam;
      if (e->password)
        hwnd->style |= NW_ES_PASSWORD;
      else
        hwnd->style &= ~(uint32_t)NW_ES_PASSWORD;
      NWInvalidateRect(hwnd, nullptr, 1);
      ShowCaret(hwnd, e);
      return 0;
    case NW_EM_GETPASSWORDCHAR:
      return (uint8_t)e->password;
    case NW_EM_LIMITTEXT:
      // Zero lifts the limit. Text already longer is not cut; Replace only refuses to add to it.
      e->limit = wParam ? (size_t)wParam : (size_t)-1;
      return 0;
    case NW_EM_GETLIMITTEXT:
      return (NWLRESULT)std::min<size_t>(e->limit, INTPTR_MAX);
    case NW_EM_GETMODIFY:
      return e->modified ? 1 : 0;
    case NW_EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case NW_EM_GETLINECOUNT:
      return (NWLRESULT)LineCount(e);
    case NW_EM_GETFIRSTVISIBLELINE:
      // One line answers the first character shown.
      return Multi(hwnd) ? (NWLRESULT)e->firstLine : (NWLRESULT)PosAt(e, 0, e->xOffset);
    case NW_EM_LINEINDEX: {
      int64_t l = (int64_t)(intptr_t)wParam;
      // A negative number asks for the caret's line; a number past the last line answers -1.
      if (l < 0) l = LineOf(e, e->caret);
      return l < LineCount(e) ? (NWLRESULT)LineStart(e, l) : -1;
    }
    case NW_EM_LINEFROMCHAR: {
      int64_t p = (int64_t)(intptr_t)wParam;
      return (NWLRESULT)LineOf(e, p < 0 ? SelMin(e) : std::min((size_t)p, e->text.size()));
    }
    case NW_EM_LINELENGTH: {
      int64_t p = (int64_t)(intptr_t)wParam;
      if (p < 0) {
        // The bytes of the selected lines outside the selection.
        int64_t l0 = LineOf(e, SelMin(e)), l1 = LineOf(e, SelMax(e));
        // With a line of 10 bytes and 3 to 7 selected, 3 before and 3 after give 6. The minimum
        // keeps a selection that ends inside the line break from making the second part negative.
        return (NWLRESULT)((SelMin(e) - LineStart(e, l0)) + (LineEnd(e, l1) - std::min(SelMax(e), LineEnd(e, l1))));
      }
      int64_t l = LineOf(e, std::min((size_t)p, e->text.size()));
      return (NWLRESULT)(LineEnd(e, l) - LineStart(e, l));
    }
    case NW_EM_GETLINE: {
      int64_t l = Multi(hwnd) ? (int64_t)(intptr_t)wParam : 0;
      if (l < 0 || l >= LineCount(e) || !lParam) return 0;
      // The buffer's first word gives its size; no terminating zero.
      uint16_t room;
      // The size must be read before the text overwrites it; copying bytes asks nothing of the
      // buffer's alignment.
      std::memcpy(&room, (void*)lParam, sizeof room);
      size_t n = std::min<size_t>(LineEnd(e, l) - LineStart(e, l), room);
      std::memcpy((char*)lParam, e->text.data() + LineStart(e, l), n);
      return (NWLRESULT)n;
    }
    case NW_EM_LINESCROLL:
      if (!Multi(hwnd)) return 0;
      {
        int64_t t = std::clamp<int64_t>(e->firstLine + (int64_t)(intptr_t)lParam, 0, MaxFirstLine(e));
        // The word parameter counts average characters sideways, the long parameter lines. Both
        // results are clamped, so requests beyond the text stop at its edge.
        int x = std::clamp(e->xOffset + (int)(intptr_t)wParam * e->aveWidth, 0,
                           std::max(0, WidestLine(e) + 2 * kMargin - (e->view.right - e->view.left)));
        if (t != e->firstLine || x != e->xOffset) {
          e->firstLine = t;
          e->xOffset = x;
          UpdateBars(hwnd, e);
          NWInvalidateRect(hwnd, nullptr, 1);
          PlaceCaret(hwnd, e);
        }
      }
      return 1;
    case NW_EM_SCROLL: {
      if (!Multi(hwnd)) return 0;
      NWLRESULT moved = Scroll(hwnd, e, true, (int)wParam);
      return NW_MAKELONG(moved, 1);
    }
    case NW_EM_SCROLLCARET:
      ShowCaret(hwnd, e);
      return 1;
    case NW_EM_GETRECT:
      if (lParam) *(NWRect*)lParam = e->view;
      return 0;
    case NW_EM_SETTABSTOPS: {
      // Dialog units: a quarter of the average character width.
      e->stops.clear();
      const int* v = (const int*)lParam;
      int n = (int)wParam;
      // 32 units at an average width of 7 give 56 pixels, the same as eight average characters.
      // The pixels are fixed here, from the font in use at the time.
      for (int i = 0; i < n && v; ++i) e->stops.push_back(std::max(1, v[i] * e->aveWidth / 4));
      std::sort(e->stops.begin(), e->stops.end());
      NWInvalidateRect(hwnd, nullptr, 1);
      UpdateBars(hwnd, e);
      PlaceCaret(hwnd, e);
      return 1;
    }
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// The double-click style is what makes the system send WM_LBUTTONDBLCLK, on which selecting a word
// depends.
void RegisterEdit() { AddControlClass({"Edit", EditProc, NW_CS_DBLCLKS, -1, NW_IDC_IBEAM}); }

}  // namespace nw
