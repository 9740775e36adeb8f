// The box's measurement, placement, creation, buttons and default key,
// painting and colours, its window procedure, the blocking wait that takes
// the default answer when no answer can come, and the turns of the boxes
// that do not block.
#include "wux/win/winpopup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/low/utilities.h"
#include "platform/nw/nwgdi.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/wingdi.h"
#include "wux/win/winmain.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

// The blocking call's end: set when its box goes, with the box's answer.
struct WINPopupWait {
  bool done = false;
  int answer = 0;
};

namespace {

// Bits the window layer keeps without acting on them: the window manager
// decorates the box.
constexpr uint32_t kExDlgModalFrame = 0x00000001u;
constexpr uint32_t kGroup = 0x00020000u;
constexpr uint32_t kCtlColorListBox = 0x0134;

// The record WM_CREATE adopts, and the box made last.
WINPopupRecord* gMaking = nullptr;
WINPopupRecord* gLastBox = nullptr;

// A box that does not block, held back while another such box is up:
// the messages of one operation are read one after the other, each in
// front, instead of standing on top of each other where only the last
// can be read.
struct PendingBox {
  WUXDisplay* display;
  int type;
  std::string title;
  std::vector<std::string> lines, labels;
  int defaultButton;
  int modal;
  std::unique_ptr<WUXImage> image;
};
std::deque<PendingBox>& Pending() {
  static std::deque<PendingBox> boxes;
  return boxes;
}
// The box that does not block, while it is up.
WINPopupRecord* gLooseBox = nullptr;

std::vector<std::string> Copied(char** list) {
  std::vector<std::string> copy;
  for (int i = 0; list && list[i]; ++i) copy.emplace_back(list[i]);
  return copy;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// Set while the box whose turn it is is made: it goes ahead of the others.
bool gTakingTurn = false;

void ShowNextPending() {
  if (gLooseBox || Pending().empty()) return;
  PendingBox next = std::move(Pending().front());
  Pending().pop_front();
  std::vector<char*> lines = Pointers(next.lines), labels = Pointers(next.labels);
  gTakingTurn = true;
  WINPopupDialog(next.display, next.type, next.title.c_str(), lines.data(), labels.data(), next.defaultButton,
                 NWGetActiveWindow(), next.modal, next.image.get());
  gTakingTurn = false;
}

NWHFONT GuiFont() { return static_cast<NWHFONT>(NWGetStockObject(NW_DEFAULT_GUI_FONT)); }

bool Blocks(int type, int modal) { return type == 2 || ((type == 3 || type == 4) && modal); }

int Count(char** list, int most) {
  int n = 0;
  while (list && list[n] && n < most) ++n;
  return n;
}

NWSize Extent(NWHDC hdc, const char* text) {
  NWSize size{0, 0};
  NWGetTextExtentPoint32(hdc, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

// Text, buttons and client size of the box.
void Measure(WINPopupRecord* r) {
  WINInfoContext ic(GuiFont());
  r->textWidth = r->textHeight = r->lineHeight = 0;
  for (int i = 0; r->lines && r->lines[i]; ++i) {
    const NWSize size = Extent(ic.get(), r->lines[i]);
    r->textWidth = std::max(r->textWidth, static_cast<int32_t>(size.cx));
    r->textHeight += size.cy;
    r->lineHeight = size.cy;
  }
  int widest = 0, labelHeight = 0;
  for (int i = 0; i < r->buttonCount; ++i) {
    const NWSize size = Extent(ic.get(), r->labels[i]);
    widest = std::max(widest, static_cast<int>(size.cx));
    labelHeight = size.cy;
  }
  r->buttonWidth = widest + (r->image ? 16 : 8);
  r->buttonHeight = labelHeight + (r->image ? 8 : 4);
  const int buttons = r->layout * r->buttonWidth;
  r->width = (buttons > r->textWidth ? buttons : r->textWidth) + 4;
  r->height = r->textHeight + r->buttonHeight + 12 + NWGetSystemMetrics(NW_SM_CYCAPTION);
  if (r->image) {
    r->width += 60;
    r->height += 24 + (r->textHeight < 32 ? 32 - r->textHeight : 0);
  }
}

// The window layer has no task bar: the full-screen area is the screen.
void Place(const WINPopupRecord* r, NWHWND active, int* x, int* y) {
  const int screenW = NWGetSystemMetrics(NW_SM_CXSCREEN), screenH = NWGetSystemMetrics(NW_SM_CYSCREEN);
  const int centredX = (screenW - r->width) / 2, centredY = (screenH - r->height) / 2;
  *x = centredX;
  *y = centredY;
  NWRect over{};
  if (active && NWGetWindowRect(active, &over)) {
    *x = over.left + (over.right - over.left - r->width) / 2;
    *y = over.top + (over.bottom - over.top - r->height) / 2;
    if (*x < 0 || *x + r->width > screenW) *x = centredX;
    if (*y < 0 || *y + r->height > screenH) *y = centredY;
  }
  const bool onDesktop = *x<screenW&& * x + r->width> 0 && *y + 16 < screenH && *y + r->height > 0;
  if (!onDesktop) {
    *x = centredX;
    *y = centredY;
  }
}

void SetButtonStyle(NWHWND button, uint32_t style) {
  const auto former = static_cast<uint32_t>(NWGetWindowLong(button, NW_GWL_STYLE));
  NWSetWindowLong(button, NW_GWL_STYLE, static_cast<intptr_t>((former & ~uint32_t{NW_BS_TYPEMASK}) | style));
  NWInvalidateRect(button, nullptr, 1);
}

WINPopupRecord* RecordOf(NWHWND hwnd) {
  return reinterpret_cast<WINPopupRecord*>(NWGetWindowLong(hwnd, NW_GWL_USERDATA));
}

// Return answers, Tab and the arrows move the default.
bool AnswerKey(NWWPARAM key) {
  return key == NW_VK_RETURN || key == NW_VK_TAB || (key >= NW_VK_LEFT && key <= NW_VK_DOWN);
}

// The box's buttons hold the focus, as a person expects of the default
// one, but a button keeps Return, Tab and the arrows to itself: they are
// the box's keys, handed on to it.
NWWNDPROC gButtonProc = nullptr;
NWLRESULT BoxButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (message == NW_WM_KEYDOWN && AnswerKey(wParam)) return NWSendMessage(NWGetParent(hwnd), message, wParam, lParam);
  return NWCallWindowProc(gButtonProc, hwnd, message, wParam, lParam);
}

void Create(NWHWND hwnd, WINPopupRecord* r) {
  NWSetWindowLong(hwnd, NW_GWL_USERDATA, reinterpret_cast<intptr_t>(r));
  r->brush = NWCreateSolidBrush(NWGetSysColor(WINBackgroundColorIndex()));
  const NWHINSTANCE instance = WINGetStartup()->hInstance;
  const auto font = reinterpret_cast<NWWPARAM>(GuiFont());
  WINInfoContext ic(GuiFont());
  const int shift = r->textHeight < 32 ? (32 - r->textHeight) / 2 : 0;
  for (int i = 0; r->lines && r->lines[i]; ++i) {
    const int x = r->image ? 56 : 2;
    const int y = r->image ? 11 + i * r->lineHeight + shift : 2 + i * r->lineHeight;
    NWHWND line = NWCreateWindowEx(0, "STATIC", r->lines[i], NW_WS_CHILD | NW_WS_VISIBLE, x, y,
                                   Extent(ic.get(), r->lines[i]).cx, r->lineHeight, hwnd, nullptr, instance, nullptr);
    NWSendMessage(line, NW_WM_SETFONT, font, 0);
  }
  const int y = r->image ? r->height - r->buttonHeight - 30 : r->textHeight + 6;
  int x = r->layout == 2 ? r->width / 2 - r->buttonWidth - 4 : r->width / 2 - r->buttonWidth / 2;
  for (int i = 0; i < r->buttonCount; ++i, x += r->buttonWidth + 8) {
    r->buttonIds[i] = WINAddControl(nullptr);
    r->buttons[i] = NWCreateWindowEx(
        0, WINClassName("WUX_BUTTON"), r->labels[i], NW_WS_CHILD | NW_WS_VISIBLE | kGroup | NW_WS_TABSTOP, x, y,
        r->buttonWidth, r->buttonHeight, hwnd, reinterpret_cast<NWHMENU>(intptr_t{r->buttonIds[i]}), instance, nullptr);
    NWSendMessage(r->buttons[i], NW_WM_SETFONT, font, 0);
    gButtonProc = reinterpret_cast<NWWNDPROC>(
        NWSetWindowLong(r->buttons[i], NW_GWL_WNDPROC, reinterpret_cast<intptr_t>(BoxButtonProc)));
  }
  if (r->defaultButton >= 1 && r->defaultButton <= r->buttonCount) {
    NWHWND chosen = r->buttons[r->defaultButton - 1];
    SetButtonStyle(chosen, NW_BS_DEFPUSHBUTTON);
    NWSetFocus(chosen);
  }
  r->answer = r->defaultButton - 1;
}

// Tab and the arrows move the default to the other of two buttons.
void MoveDefault(WINPopupRecord* r) {
  if (r->buttonCount != 2) return;
  const int from = r->defaultButton == 1 ? 0 : 1;
  const int to = 1 - from;
  if (r->defaultButton >= 1 && r->defaultButton <= 2) SetButtonStyle(r->buttons[from], NW_BS_PUSHBUTTON);
  SetButtonStyle(r->buttons[to], NW_BS_DEFPUSHBUTTON);
  // The focus goes with the default, so that Space presses the button
  // Return would answer.
  NWSetFocus(r->buttons[to]);
  r->defaultButton = to + 1;
}

void Paint(NWHWND hwnd, WINPopupRecord* r) {
  NWPaintStruct ps;
  NWHDC hdc = NWBeginPaint(hwnd, &ps);
  const int w = r->image->GetXSize(), h = r->image->GetYSize();
  WINRefreshTransferState(r->display, hdc, w, h);
  WINTransferImage(r->display, &hdc, 1, r->image, 0, 0, 12, 12, w, h);
  NWEndPaint(hwnd, &ps);
}

NWLRESULT Recolor(WINPopupRecord* r, NWWPARAM wParam) {
  NWDeleteObject(r->brush);
  const NWCOLORREF background = NWGetSysColor(WINBackgroundColorIndex());
  r->brush = NWCreateSolidBrush(background);
  const auto hdc = reinterpret_cast<NWHDC>(wParam);
  NWSetTextColor(hdc, NWGetSysColor(NW_COLOR_WINDOWTEXT));
  NWSetBkColor(hdc, background);
  return reinterpret_cast<NWLRESULT>(r->brush);
}

void Destroyed(NWHWND hwnd, WINPopupRecord* r) {
  if (r->wait) {
    r->wait->answer = r->answer;
    r->wait->done = true;
  }
  NWDeleteObject(r->brush);
  if (gLastBox == r) gLastBox = nullptr;
  const bool loose = gLooseBox == r;
  if (loose) gLooseBox = nullptr;
  NWSetWindowLong(hwnd, NW_GWL_USERDATA, 0);
  delete r->image;
  delete r;
  if (loose) ShowNextPending();
}

void WriteToStandardError(const char* title, char** lines) {
  std::fprintf(stderr, "%s:", title ? title : "");
  for (int i = 0; lines && lines[i]; ++i) std::fprintf(stderr, "%s%s", i ? "\n" : " ", lines[i]);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int NativePopupDialog(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** labels,
                      int defaultButton) {
  NWHWND active = NWGetActiveWindow();
  const int modal = display->GetWarningModality();
  const bool blocking = Blocks(type, modal);
  if (blocking) WUXWindow::UseModalStack()->Push(WUXWindow::GetWindowsToDisable(display), nullptr);
  const int answer =
      WINPopupDialog(display, type, title, lines, labels, defaultButton, active, modal, display->GetDialogImage(type));
  if (blocking) {
    if (WUXModalStack* stack = WUXWindow::GetModalStack()) stack->Pop();
    if (NWIsWindow(active)) NWSetActiveWindow(active);
  }
  return answer;
}

}  // namespace

int WINPopupDialog(WUXDisplay* display, int type, const char* title, char** lines, char** labels, int defaultButton,
                   NWHWND active, int modal, WUXImage* image) {
  auto* r = new WINPopupRecord{};
  r->display = display;
  r->type = type;
  r->lines = lines;
  r->labels = labels;
  r->defaultButton = defaultButton;
  // A type the toolkit does not know shows as information does.
  r->layout = type == 2 ? 2 : 1;
  r->modal = modal;
  // The box's own copy: a box that does not block may outlive the
  // display's image (a new one set, or the display gone).
  r->image = image ? new WUXImage(*image) : nullptr;
  r->buttonCount = Count(labels, 2);
  Measure(r);
  int x = 0, y = 0;
  Place(r, active, &x, &y);

  const bool blocking = Blocks(type, modal);
  if (!blocking && !gTakingTurn && (gLooseBox || !Pending().empty())) {
    Pending().push_back(PendingBox{display, type, title ? title : "", Copied(lines), Copied(labels), defaultButton,
                                   modal, std::unique_ptr<WUXImage>(r->image)});
    delete r;
    return 1;
  }
  WINPopupWait wait;
  if (blocking) r->wait = &wait;
  gMaking = r;
  NWHWND hwnd = NWCreateWindowEx(
      kExDlgModalFrame | NW_WS_EX_TOPMOST, WINClassName("WUX_POPUP"), title ? title : "",
      NW_WS_VISIBLE | NW_WS_CAPTION | NW_WS_SYSMENU, x, y, r->width + 2 * NWGetSystemMetrics(NW_SM_CXDLGFRAME) + 2,
      r->height + 2 * NWGetSystemMetrics(NW_SM_CYDLGFRAME), nullptr, nullptr, WINGetStartup()->hInstance, nullptr);
  if (gMaking == r) {
    // No window took the record, so no one can answer: the default button
    // is the answer.
    gMaking = nullptr;
    delete r->image;
    delete r;
    if (hwnd) NWDestroyWindow(hwnd);
    return defaultButton == 1 ? 1 : 0;
  }
  NWSendMessage(hwnd, NW_WM_SETFONT, reinterpret_cast<NWWPARAM>(GuiFont()), 0);
  {
    // What the user is shown, in the trace: the text of a box read after
    // the program has gone on stays known.
    std::string text;
    for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
    Debug("<Box `%s' shown: %s>\n", title ? title : "", text.c_str());
  }
  if (WINPopupRecord* made = RecordOf(hwnd)) made->lines = made->labels = nullptr;
  if (!blocking) {
    gLooseBox = RecordOf(hwnd);
    return 1;
  }

  while (!wait.done) {
    while (WUXProcessEvent()) {
    }
    if (wait.done) break;
    // A program asked to end does not wait for an answer nobody may give:
    // the box takes its default answer, and what it said stays readable.
    if (WINEndRequested()) {
      WriteToStandardError(title, lines);
      NWDestroyWindow(hwnd);
      break;
    }
    // On the headless screen nothing more can arrive once the queue is
    // dry, so the box takes its default answer instead of waiting for ever.
    if (NWWaitMessage(0) < 0) {
      NWDestroyWindow(hwnd);
      break;
    }
    USleep(5000);
  }
  return wait.answer == 0 ? 1 : 0;
}

NWLRESULT MsgPopUpProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WINPopupRecord* r = message == NW_WM_CREATE ? gMaking : RecordOf(hwnd);
  if (!r) return NWDefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case NW_WM_CREATE:
      gMaking = nullptr;
      gLastBox = r;
      Create(hwnd, r);
      return 0;
    case NW_WM_PAINT:
      if (!r->image) break;
      Paint(hwnd, r);
      return 0;
    case NW_WM_COMMAND:
      if (NW_HIWORD(wParam) != 0) break;
      r->answer = r->buttonIds[0] - NW_LOWORD(wParam);
      NWDestroyWindow(hwnd);
      return 0;
    case NW_WM_KEYDOWN:
      if (wParam == NW_VK_RETURN) {
        r->answer = r->defaultButton - 1;
        NWDestroyWindow(hwnd);
        return 0;
      }
      if (AnswerKey(wParam)) MoveDefault(r);
      break;
    case NW_WM_SYSCOLORCHANGE:
    case NW_WM_WININICHANGE:
    case NW_WM_CTLCOLOREDIT:
    case kCtlColorListBox:
    case NW_WM_CTLCOLORBTN:
    case NW_WM_CTLCOLORSCROLLBAR:
    case NW_WM_CTLCOLORSTATIC:
      return Recolor(r, wParam);
    case NW_WM_DESTROY:
      Destroyed(hwnd, r);
      break;
  }
  return NWDefWindowProc(hwnd, message, wParam, lParam);
}

WINPopupRecord* WINGetLastPopup() { return gLastBox; }

void WINDropPendingBoxes(WUXDisplay* display) {
  std::deque<PendingBox>& boxes = Pending();
  for (auto it = boxes.begin(); it != boxes.end();) {
    if (it->display != display) {
      ++it;
      continue;
    }
    // Nobody will see it on this display: what it said must not be lost.
    std::vector<char*> lines = Pointers(it->lines);
    WriteToStandardError(it->title.c_str(), lines.data());
    it = boxes.erase(it);
  }
}

void WINInstallPopupNative() {
  WINSetClassProcedure("WUX_POPUP", MsgPopUpProc);
  WUXSetDialogShower(NativePopupDialog);
}
