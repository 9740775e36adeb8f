// The text box's construction and its native half: an edit control sized
// in characters, texts of more than 32 KiB cut with a note, line ends
// converted both ways, and the cut, copy, paste and undo commands.
#include <cstdlib>
#include <cstring>
#include <string>

#include "wux/events.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/textblock.h"
#include "wux/widget.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winmain.h"
#include "wux/win/winwidgets.h"
#include "wux/window.h"

namespace {

// Builds a multi-line edit control for an element whose own text uses bare line feeds. The
// constructor works out the pixel size from the character counts before any control exists;
// realisation makes the control, and the handlers after it push the element's state into it. Edits
// travel the other way: HandleCommand and EditAndCommit read the control, strip the returns and
// pass the text on to the element. The record behind native lives from NTVRealize to NTVDestroy,
// so the commands ask IsRealized before they touch it.
const WUXResList* gTextBlockDefaults = nullptr;

// Nulling the pointer lets the constructor's check build the defaults anew if a text block is made
// after a cleanup.
void CleanupDefaults() {
  delete gTextBlockDefaults;
  gTextBlockDefaults = nullptr;
}

WINWidgetRecord* Rec(void* native) { return static_cast<WINWidgetRecord*>(native); }

// The control wants "\r\n" line ends.
std::string ToControl(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // The text is expected with bare line feeds: "a\nb" grows from 3 to 4 characters here. A null
    // text gives an empty string.
    if (*p == '\n') out += '\r';
    out += *p;
  }
  return out;
}

// Compacts in place: the write pointer never overtakes the read pointer, so the caller keeps the
// same allocation and frees it as before. A return without a line feed is dropped too.
char* WithoutReturns(char* text) {
  char* to = text;
  for (const char* from = text; *from; ++from)
    if (*from != '\r') *to++ = *from;
  *to = '\0';
  return text;
}

}  // namespace

WUXTextBlock::WUXTextBlock(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXElement(parent, name) {
  if (!gTextBlockDefaults) gTextBlockDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 0);
  resources.SetupCallbacks(this);
  resources.SetupColors(this);
  WUXTakeHint(this, resources);
  ownResources.AttachResList(gTextBlockDefaults);
  for (int key : {wuxFont, wuxResizable}) ownResources.CopyInt(resources, key);
  editable = resources.GetInt(wuxIsEditable, 0);
  widthInChars = resources.GetInt(wuxWidthInChars, 1);
  heightInLines = resources.GetInt(wuxHeightInChars, 1);
  // One number holds both choices: 1 is the horizontal bar alone, 2 the vertical alone, 3 both; 0
  // and other values give none.
  const int bars = resources.GetInt(wuxHasScrollBar, 0);
  verticalBar = bars == 2 || bars == 3;
  horizontalBar = bars == 1 || bars == 3;
  // Reads the character counts and bar flags, so it runs after they are set, and before the
  // placement, which is handed the addresses of width and height.
  NTVInitSize();
  WUXPlaceWidget(this, resources, WUXTakeXSize | WUXTakeYSize, &x, &y, &width, &height);
  options = resources.GetInt(OptionsKey, 0);
  if (parent) parent->RecomputeSize();
}

WUXTextBlock::~WUXTextBlock() {
  if (IsRealized()) NTVDestroy();
}

// Columns are measured on a sample of wide and narrow characters.
void WUXTextBlock::NTVInitSize() {
  int w = 0, h = 0;
  WINTextExtent(this, GetFont(), "AEIOU1234567890THNGS", &w, &h);
  const NWTextMetric* m = WINDisplayMetrics(this);
  // The sample has 20 characters, so w / 20 is a mean width. Multiplying first keeps the fraction:
  // 80 columns with a sample 130 pixels wide give 520, where dividing first would give 480.
  width = widthInChars * w / 20;
  // The four edges are added once, whatever the number of lines: 10 lines of 13 pixels with an
  // edge of 2 give 138.
  height = (m->tmHeight + m->tmExternalLeading) * heightInLines + 4 * NWGetSystemMetrics(NW_SM_CYEDGE);
  if (verticalBar) width += NWGetSystemMetrics(NW_SM_CXVSCROLL);
  if (horizontalBar) height += NWGetSystemMetrics(NW_SM_CYHSCROLL);
}

// The edit controls of the oldest systems hold 32 KiB: a longer text is
// cut there with a note, in the element as well, so that what the element
// says is what the user sees.
void WUXTextBlock::CutLongText() {
  static const char kNote[] = "\nToo big to fit in buffer\n";
  constexpr size_t kLimit = 32768;
  // The note has 26 characters, so texts up to 32794 are left alone. A cut text has exactly that
  // length and passes this test the next time, so it is not cut twice.
  if (WINGetStartup()->nVersion >= 100 || !text || std::strlen(text) <= kLimit + std::strlen(kNote)) return;
  std::string cut(text, kLimit);
  cut += kNote;
  _SetText(cut.c_str(), 0);
}

void WUXTextBlock::NTVRealize() {
  // Comes before the control is made, so that the creation below already takes the shortened text.
  CutLongText();
  native = new WINWidgetRecord{};
  uint32_t style =
      NW_WS_CHILD | NW_WS_VISIBLE | NW_ES_MULTILINE | NW_ES_AUTOVSCROLL | NW_ES_AUTOHSCROLL | NW_ES_WANTRETURN;
  if (verticalBar) style |= NW_WS_VSCROLL;
  if (horizontalBar) style |= NW_WS_HSCROLL;
  if (!editable) style |= NW_ES_READONLY;
  Rec(native)->hwnd = WINCreateControl(this, NW_WS_EX_CLIENTEDGE, "edit", ToControl(text).c_str(), style, GetWinXOff(),
                                       GetWinYOff(), width, height);
  // The record stays even when creation failed and hwnd is null, which is why the handlers below
  // test the handle.
  if (Rec(native)->hwnd && !sensitive) NWEnableWindow(Rec(native)->hwnd, 0);
}

void WUXTextBlock::NTVDestroy() {
  WINDestroyControl(this, Rec(native)->hwnd);
  delete Rec(native);
  native = nullptr;
}

void WUXTextBlock::NTVSetText() {
  CutLongText();
  if (NWHWND hwnd = Rec(native)->hwnd) NWSetWindowText(hwnd, ToControl(text).c_str());
}

void WUXTextBlock::NTVSetSensitive() {
  if (NWHWND hwnd = Rec(native)->hwnd) NWEnableWindow(hwnd, sensitive);
}

void WUXTextBlock::NTVSetVisible() {
  if (NWHWND hwnd = Rec(native)->hwnd) NWShowWindow(hwnd, visible ? NW_SW_SHOW : NW_SW_HIDE);
}

void WUXTextBlock::NTVSetColor() {
  // No colour is sent to the control; it is only made to repaint, with its background erased.
  if (NWHWND hwnd = Rec(native)->hwnd) NWInvalidateRect(hwnd, nullptr, 1);
}

void WUXTextBlock::NTVChangeGeometry() {
  if (NWHWND hwnd = Rec(native)->hwnd) WINMoveWindow(hwnd, GetWinXOff(), GetWinYOff(), width, height, 1);
}

XOMColor WUXTextBlock::NTVGetBackground() {
  static const XOMColor kWindow = WINSystemColor(NW_COLOR_WINDOW);
  return kWindow;
}

XOMColor WUXTextBlock::NTVGetForeground() { return window ? window->GetForeground() : XOMColor(0, 0, 0); }

void WUXTextBlock::SetEditable(int flag) {
  if (flag == editable) return;
  editable = flag;
  // The message takes the read-only state, hence the negation. Before realisation only the field
  // changes, and NTVRealize turns it into a style.
  if (IsRealized() && Rec(native)->hwnd) NWSendMessage(Rec(native)->hwnd, NW_EM_SETREADONLY, !editable, 0);
}

void WUXTextBlock::SetFirstVisibleLine(int line) {
  firstVisibleLine = line;
  NWHWND hwnd = IsRealized() ? Rec(native)->hwnd : nullptr;
  if (!hwnd) return;
  const int now = static_cast<int>(NWSendMessage(hwnd, NW_EM_GETFIRSTVISIBLELINE, 0, 0));
  NWSendMessage(hwnd, NW_EM_LINESCROLL, 0, line - now);
}

int WUXTextBlock::GetFirstVisibleLine() const {
  NWHWND hwnd = IsRealized() ? Rec(native)->hwnd : nullptr;
  return hwnd ? static_cast<int>(NWSendMessage(hwnd, NW_EM_GETFIRSTVISIBLELINE, 0, 0)) : -1;
}

void WUXTextBlock::GetCaretPos(int* column, int* line) {
  WINGetCaretCell(this, IsRealized() ? Rec(native)->hwnd : nullptr, column, line);
}

void WUXTextBlock::SetCaretPos(int column, int line) {
  WINSetCaretCell(this, IsRealized() ? Rec(native)->hwnd : nullptr, column, line);
}

// The caller owns the result and frees it with std::free; without a control it is an empty heap
// text, not null.
char* WUXTextBlock::GetNTVText() const {
  return WithoutReturns(WINControlText(IsRealized() ? Rec(native)->hwnd : nullptr));
}

int WUXTextBlock::IsNTVTextEmpty() const {
  NWHWND hwnd = IsRealized() ? Rec(native)->hwnd : nullptr;
  return !hwnd || NWGetWindowTextLength(hwnd) == 0;
}

void WUXTextBlock::EditAndCommit(uint32_t message) {
  if (!IsRealized()) return;
  // NWSendMessage returns only after the control has dealt with the message, so the text read next
  // already holds the edit. The whole text is taken over, not the changed part.
  NWSendMessage(Rec(native)->hwnd, message, 0, 0);
  char* current = GetNTVText();
  SetText(current, 1);
  std::free(current);
}

void WUXTextBlock::CutSelectedText() { EditAndCommit(NW_WM_CUT); }
void WUXTextBlock::PasteSelectedText() { EditAndCommit(NW_WM_PASTE); }
void WUXTextBlock::ClearSelectedText() { EditAndCommit(NW_WM_CLEAR); }
void WUXTextBlock::Undo() { EditAndCommit(NW_EM_UNDO); }

void WUXTextBlock::CopySelectedText() {
  // Copying leaves the text as it is, so nothing is committed.
  if (IsRealized()) NWSendMessage(Rec(native)->hwnd, NW_WM_COPY, 0, 0);
}

void WUXTextBlock::SelectAllText() {
  if (IsRealized()) NWSendMessage(Rec(native)->hwnd, NW_EM_SETSEL, 0, -1);
}

// A read-only box answers its notifications as handled and does nothing.
int WUXTextBlock::HandleCommand(int code) {
  // Other codes leave before a copy of the text is made. For these two, WINTextNotification takes
  // the copy over and frees it; a read-only box passes null instead.
  if (code != NW_EN_KILLFOCUS && code != NW_EN_UPDATE) return 0;
  return WINTextNotification(this, code, editable, options, editable ? GetNTVText() : nullptr);
}
