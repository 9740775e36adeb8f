// The native halves of labels ("static" controls) and text fields (an
// edit control with, for the spinning kinds, a spin button beside it).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwidgets.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

// Creates and drives the native controls behind labels and text fields, and keeps them in step
// with their elements. Realising an element allocates a WINWidgetRecord in native and stores the
// control handles there; the setters then push the element's fields to those handles, so they need
// native to be set. The size methods work from font metrics and must have run first, because
// realising uses width and height. In text fields the text also travels back: edit commands,
// notifications and the Return key read the control and hand its text to the element. Destroying
// removes the controls before it frees the record.
constexpr int kLineLimit = 255;
constexpr size_t kTextLimit = 32766;
constexpr uint8_t kDevicePitch = 0x08;

WINWidgetRecord* Rec(void* native) { return static_cast<WINWidgetRecord*>(native); }

int TextHeight(const WUXElement* element, const char* text) {
  int w = 0, h = 0;
  WINTextExtent(element, element->GetFont(), text, &w, &h);
  return h;
}

// How many characters of the line fit in the width, in the control's font.
int Fitting(NWHDC hdc, const std::string& line, int width) {
  NWTextMetric tm{};
  NWGetTextMetrics(hdc, &tm);
  const int n = static_cast<int>(line.size());
  // With none of these font flags set, the count is estimated from the widest character: a width
  // of 100 with a maximum of 12 gives 8 characters, or the whole line if it is shorter.
  if (!(tm.tmPitchAndFamily & (NW_TMPF_FIXED_PITCH | NW_TMPF_VECTOR | NW_TMPF_TRUETYPE | kDevicePitch)))
    return tm.tmMaxCharWidth > 0 ? std::min(n, width / tm.tmMaxCharWidth) : n;
  int fit = 0;
  NWSize size{};
  // When measuring fails the line is kept whole rather than lost.
  if (!NWGetTextExtentExPoint(hdc, line.c_str(), n, width, &fit, nullptr, &size)) return n;
  return std::min(n, fit);
}

}  // namespace

// --- label ------------------------------------------------------------------

void WUXLabel::NTVInitSize() {
  const int k = ownResources.GetInt(wuxMaxChars, 0);
  if (k <= 0) {
    WINTextExtent(this, GetFont(), text, &width, &height);
  } else {
    height = WINDisplayMetrics(this)->tmHeight;
    const int ave = WINAveCharWidth(this), max = WINMaxCharWidth(this);
    // The fewer the characters, the more of them are reckoned at full width, since a short text
    // may consist of wide letters only. With an average of 6 and a maximum of 12, 2 characters
    // give 24, 10 give 8 * 6 + 24 = 72, and 11 give 66 + 12 = 78.
    if (k <= 2)
      width = k * max;
    else if (k <= 10)
      width = (k - 2) * ave + 2 * max;
    else
      width = k * ave + max;
  }
  // A text that measures no height still gets one line's height, taken from a sample string.
  if (height == 0) height = TextHeight(this, "XXX");
}

void WUXLabel::NTVRealize() {
  auto* r = new WINWidgetRecord{};
  native = r;
  int h = TextHeight(this, text);
  // The control is only as tall as the text and is moved down to sit in the middle of the element:
  // a height of 30 with text of 16 gives an offset of 7. Text taller than the element starts at
  // its top, as the offset is never negative.
  int offset = 0;
  if (h < 1)
    h = TextHeight(this, "XXX");
  else
    offset = std::max(0, (height - h) / 2);
  uint32_t style = NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | NW_SS_NOPREFIX;
  switch (ownResources.GetInt(wuxJustify, 1)) {
    case 0:
      style |= NW_SS_CENTER;
      break;
    case 1:
      style |= NW_SS_LEFT;
      break;
    case 2:
      style |= NW_SS_RIGHT;
      break;
    default:
      Debug("No justification\n");
      style |= NW_SS_LEFT;
      break;
  }
  r->hwnd = WINCreateControl(this, 0, "static", text, style, GetWinXOff(), GetWinYOff() + offset, width, h);
}

// A label in a menu is a disabled entry of its parent's menu.
void WUXLabel::NTVMenuRealize() {
  // The record's hwnd stays null here, so the setters that test it return early for a label in a
  // menu.
  native = new WINWidgetRecord{};
  auto menu = parent ? static_cast<NWHMENU>(parent->GetNTVElement()) : nullptr;
  if (!menu) return;
  NWAppendMenu(menu, NW_MF_STRING | NW_MF_DISABLED, 0, text);
  if (NWHWND owner = WINParentWindow(this)) NWDrawMenuBar(owner);
}

void WUXLabel::NTVDestroy() {
  WINDestroyControl(this, Rec(native)->hwnd);
  delete Rec(native);
  native = nullptr;
}

void WUXLabel::NTVChangeGeometry() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  // The height follows the current text, and the floor of 1 keeps the control from collapsing when
  // the text measures nothing.
  const int h = std::max(TextHeight(this, text), 1);
  WINMoveWindow(hwnd, GetWinXOff(), GetWinYOff() + std::max(0, (height - h) / 2), width, h, 1);
}

void WUXLabel::NTVSetText() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  NWRect client{};
  NWGetClientRect(hwnd, &client);
  NWHDC hdc = NWGetDC(hwnd);
  // Fitting measures with whatever font the device context holds, so the label's font must be
  // selected before the loop. The former one goes back before the context is released.
  NWHGDIOBJ former = NWSelectObject(hdc, WINElementFont(this));
  std::string shown;
  const std::string all = text;
  size_t start = 0;
  for (;;) {
    const size_t end = all.find('\n', start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Each line is cut twice: first to kLineLimit characters, then to what fits the client width.
    // Lines are cut, not wrapped.
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    shown += line.substr(0, static_cast<size_t>(Fitting(hdc, line, client.right - client.left + 1)));
    // Every line gets a newline, the last one too: "ab\ncd" becomes "ab\ncd\n" when both lines
    // fit.
    shown += '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
  NWSelectObject(hdc, former);
  NWReleaseDC(hwnd, hdc);
  if (shown.size() > kTextLimit) shown.resize(kTextLimit);
  NWSetWindowText(hwnd, shown.c_str());
  NWInvalidateRect(hwnd, nullptr, 1);
  NWUpdateWindow(hwnd);
}

void WUXLabel::NTVSetSensitive() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  NWInvalidateRect(hwnd, nullptr, 1);
  NWUpdateWindow(hwnd);
  NWEnableWindow(hwnd, sensitive);
}

void WUXLabel::NTVSetVisible() {
  if (NWHWND hwnd = Rec(native)->hwnd) NWShowWindow(hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void WUXLabel::NTVSetColor() {
  if (NWHWND hwnd = Rec(native)->hwnd) {
    // No colour is passed to the control; repainting is what makes a new one show.
    NWInvalidateRect(hwnd, nullptr, 1);
    NWUpdateWindow(hwnd);
  }
}

// A label has no colours of its own here: it takes its parent's, or black without a parent.
XOMColor WUXLabel::NTVGetBackground() { return parent ? parent->GetBackground() : XOMColor(0, 0, 0); }
XOMColor WUXLabel::NTVGetForeground() { return parent ? parent->GetForeground() : XOMColor(0, 0, 0); }

// --- text field -------------------------------------------------------------

int WUXTextField::FieldHeight() const { return static_cast<int>(WINDisplayMetrics(this)->tmHeight * 1.5); }

// Side of the square kept free at the right for the spin button, 0 for field type 0. It is also
// the amount by which the edit control is narrower than the element, so sizing, realising and
// moving must all use this one value.
int WUXTextField::SpinSquare() const { return ownResources.GetInt(wuxFieldType, 0) != 0 ? FieldHeight() : 0; }

int WUXTextField::EditWidth() const {
  const NWTextMetric* tm = WINDisplayMetrics(this);
  const int ave = tm->tmAveCharWidth, max = tm->tmMaxCharWidth;
  // Sized by its text, a field gets room for one more character of the widest kind.
  if (bUseTextToDetermineSize) {
    int w = 0, h = 0;
    WINTextExtent(this, GetFont(), text, &w, &h);
    return w + max;
  }
  const int k = ownResources.GetInt(wuxMaxChars, 8);
  // With an average of 6 and a maximum of 12, 2 characters give 24 + 6 = 30, the default 8 give 7
  // * 6 + 24 = 66, and 11 give 66 + 12 = 78.
  if (k <= 2) return k * max + ave;
  if (k <= 10) return (k - 1) * ave + 2 * max;
  return k * ave + max;
}

void WUXTextField::NTVInitSize() {
  height = FieldHeight();
  width = EditWidth() + SpinSquare();
}

void WUXTextField::NTVRealize() {
  auto* r = new WINWidgetRecord{};
  native = r;
  const int type = ownResources.GetInt(wuxFieldType, 0);
  const int square = SpinSquare();
  uint32_t style = NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_TABSTOP | NW_ES_AUTOHSCROLL;
  if (type == 3) style |= NW_ES_PASSWORD;
  r->hwnd = WINCreateControl(this, NW_WS_EX_CLIENTEDGE, WINClassName("EDIT"), "", style, GetWinXOff(), GetWinYOff(),
                             width - square, height);
  // The control is created empty and receives its text by message afterwards.
  if (r->hwnd) NWSendMessage(r->hwnd, NW_WM_SETTEXT, 0, reinterpret_cast<NWLPARAM>(text));
  // A password field keeps its square empty.
  if (type != 0 && type != 3)
    r->second = WINCreateControl(this, 0, WINClassName("WUX_SPINBUTTON"), "", NW_WS_CHILD | NW_WS_VISIBLE,
                                 GetWinXOff() + width - square, GetWinYOff(), square, square);
  // Must come last: it sets the read-only state and enables or disables the spin button, so both
  // controls have to exist by now.
  NTVSetEditable();
}

void WUXTextField::NTVDestroy() {
  WINDestroyControl(this, Rec(native)->second);
  WINDestroyControl(this, Rec(native)->hwnd);
  delete Rec(native);
  native = nullptr;
}

void WUXTextField::NTVChangeGeometry() {
  // The square depends on the font, not on the new height, so a field made taller keeps its spin
  // button's size while the edit control takes the full height.
  const int square = SpinSquare();
  const int x0 = GetWinXOff(), y0 = GetWinYOff();
  if (Rec(native)->hwnd) WINMoveWindow(Rec(native)->hwnd, x0, y0, width - square, height, 1);
  if (Rec(native)->second) NWMoveWindow(Rec(native)->second, x0 + width - square, y0, square, square, 1);
}

void WUXTextField::NTVSetText() {
  NWHWND hwnd = Rec(native)->hwnd;
  if (!hwnd) return;
  NWSetWindowText(hwnd, text);
  NWInvalidateRect(hwnd, nullptr, 1);
  NWUpdateWindow(hwnd);
}

void WUXTextField::NTVSetColor() {
  if (NWHWND hwnd = Rec(native)->hwnd) {
    NWInvalidateRect(hwnd, nullptr, 1);
    NWUpdateWindow(hwnd);
  }
}

void WUXTextField::NTVSetSensitive() {
  if (Rec(native)->hwnd) NWEnableWindow(Rec(native)->hwnd, sensitive);
  if (Rec(native)->second) NWEnableWindow(Rec(native)->second, sensitive);
}

void WUXTextField::NTVSetEditable() {
  if (Rec(native)->hwnd) NWSendMessage(Rec(native)->hwnd, NW_EM_SETREADONLY, !editable, 0);
  // The button is usable only when the field is both sensitive and editable, as spinning would
  // change the text.
  if (Rec(native)->second) NWEnableWindow(Rec(native)->second, sensitive && editable);
  editableText = editable;
}

void WUXTextField::NTVSetVisible() {
  const int cmd = visible ? NW_SW_SHOW : NW_SW_HIDE;
  if (Rec(native)->hwnd) NWShowWindow(Rec(native)->hwnd, cmd);
  if (Rec(native)->second) NWShowWindow(Rec(native)->second, cmd);
}

void WUXTextField::NTVSetFocus() {
  if (IsRealized() && Rec(native)->hwnd) NWSetFocus(Rec(native)->hwnd);
}

// Read once: a field keeps the window colour it first found.
XOMColor WUXTextField::NTVGetBackground() {
  static const XOMColor kWindow = WINSystemColor(NW_COLOR_WINDOW);
  return kWindow;
}

XOMColor WUXTextField::NTVGetForeground() { return window ? window->GetForeground() : XOMColor(0, 0, 0); }

// Callers in this class release the result with std::free.
char* WUXTextField::GetNTVText() const { return WINControlText(IsRealized() ? Rec(native)->hwnd : nullptr); }

// Lets the control carry out an edit command and then copies the outcome into the element.
// NWSendMessage returns after the control has handled the message, so the text read next already
// includes the change. Without a realised control nothing happens.
void WUXTextField::EditAndCommit(uint32_t message) {
  if (!IsRealized()) return;
  NWSendMessage(Rec(native)->hwnd, message, 0, 0);
  char* current = GetNTVText();
  SetText(current, 1);
  std::free(current);
}

void WUXTextField::CutSelectedText() { EditAndCommit(NW_WM_CUT); }
void WUXTextField::PasteSelectedText() { EditAndCommit(NW_WM_PASTE); }
void WUXTextField::ClearSelectedText() { EditAndCommit(NW_WM_CLEAR); }
void WUXTextField::Undo() { EditAndCommit(NW_EM_UNDO); }

void WUXTextField::CopySelectedText() {
  if (IsRealized()) NWSendMessage(Rec(native)->hwnd, NW_WM_COPY, 0, 0);
}

void WUXTextField::SelectAllText() {
  // The range from 0 to -1 stands for the whole text, whatever its length.
  if (IsRealized()) NWSendMessage(Rec(native)->hwnd, NW_EM_SETSEL, 0, -1);
}

// The range is not used: the whole text is selected.
void WUXTextField::SelectTextFromTo(int, int) { SelectAllText(); }

void WUXTextField::GetCaretPos(int* column, int* line) {
  WINGetCaretCell(this, IsRealized() ? Rec(native)->hwnd : nullptr, column, line);
}

void WUXTextField::SetCaretPos(int column, int line) {
  WINSetCaretCell(this, IsRealized() ? Rec(native)->hwnd : nullptr, column, line);
}

// --- commands -----------------------------------------------------------

int WUXTextField::HandleCommand(int code) {
  // Answering 0 marks a notification as not handled here; only loss of focus and text updates go
  // on. The control's text is fetched only for an editable field, otherwise null is passed.
  if (code != NW_EN_KILLFOCUS && code != NW_EN_UPDATE) return 0;
  return WINTextNotification(this, code, editable, options, editable ? GetNTVText() : nullptr);
}

void WUXTextField::ReturnPressed() {
  // An empty field skips the commit, but the select event below is sent in any case.
  if (IsRealized() && !IsNTVTextEmpty()) {
    char* current = GetNTVText();
    _SetText(current, 1);
    std::free(current);
  }
  SendRecordableEvent(new WUXSelectEvent);
}
