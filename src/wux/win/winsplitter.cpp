// Adding and removing a window's splitter bars, hit-testing the strip, the
// XOR drag line kept within both areas' minimum widths, and the release
// that gives the left area its new width.
#include "wux/win/winsplitter.h"

#include <algorithm>
#include <vector>

#include "platform/nw/nwgdi.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/win/winbutton.h"
#include "wux/win/windisplay.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

constexpr int kNoLine = -127;
// The strip right of the left area that takes the mouse.
constexpr int kBarReach = 6;

struct SplitterBar {
  WUXElement* leftArea;
  int32_t active;
  int32_t lineX;  // kNoLine when none is drawn
  int32_t grabOffset;
  int32_t minLeftWidth;
  int32_t minRightWidth;
  int32_t barWidth;
};

using BarList = std::vector<SplitterBar>;

WINWindowRecord* RecordOf(const WUXElement* element) {
  const WUXWindow* window = element ? element->GetWindow() : nullptr;
  return window ? static_cast<WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
}

WINWindowRecord* RecordOf(NWHWND hwnd) {
  WUXWindow* window = WINFindWindow(hwnd);
  return window ? static_cast<WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
}

BarList* Bars(WINWindowRecord* r) { return r ? static_cast<BarList*>(r->splitters) : nullptr; }

SplitterBar* Dragged(WINWindowRecord* r) {
  BarList* bars = Bars(r);
  const intptr_t index = reinterpret_cast<intptr_t>(r->dragging) - 1;
  return bars && index >= 0 && index < static_cast<intptr_t>(bars->size()) ? &(*bars)[index] : nullptr;
}

int RightEdge(const WUXElement* area) { return area->GetWinXOff() + area->GetXSize(); }

SplitterBar* Hit(WINWindowRecord* r, int x, int y) {
  BarList* bars = Bars(r);
  if (!bars) return nullptr;
  for (SplitterBar& bar : *bars) {
    if (!bar.active) break;
    const WUXElement* area = bar.leftArea;
    const int right = RightEdge(area), top = area->GetWinYOff();
    if (x > right && x < right + kBarReach && y > top && y < top + area->GetYSize()) return &bar;
  }
  return nullptr;
}

// The drag line's limits; a left area away from the window's left edge
// keeps its minimum width measured from its own left edge.
int Clamp(NWHWND hwnd, const SplitterBar& bar, int x) {
  NWRect client{};
  NWGetClientRect(hwnd, &client);
  const int high = client.right - bar.minRightWidth - bar.barWidth;
  return std::min(std::max(x, bar.leftArea->GetWinXOff() + bar.minLeftWidth), high);
}

// One XOR stroke of the drag line at x, which a second stroke at the same
// place takes away again.
void DrawLine(NWHWND hwnd, const SplitterBar& bar, int x) {
  NWHDC hdc = NWGetDC(hwnd);
  const int former = NWSetROP2(hdc, NW_R2_XORPEN);
  NWLogBrush brush{NW_BS_SOLID, NWGetSysColor(NW_COLOR_BTNSHADOW), 0};
  NWHPEN pen = NWExtCreatePen(NW_PS_GEOMETRIC | NW_PS_SOLID | NW_PS_ENDCAP_FLAT, 6, &brush, 0, nullptr);
  NWHGDIOBJ formerPen = NWSelectObject(hdc, pen);
  const int top = bar.leftArea->GetWinYOff();
  NWMoveToEx(hdc, x + 1, top, nullptr);
  NWLineTo(hdc, x + 1, top + bar.leftArea->GetYSize());
  NWSelectObject(hdc, formerPen);
  NWDeleteObject(pen);
  NWSetROP2(hdc, former);
  NWReleaseDC(hwnd, hdc);
}

void MoveLine(NWHWND hwnd, SplitterBar* bar, int x) {
  if (x == bar->lineX) return;
  if (bar->lineX != kNoLine) DrawLine(hwnd, *bar, bar->lineX);
  bar->lineX = x;
  if (x != kNoLine) DrawLine(hwnd, *bar, x);
}

void SetCursor(int which) {
  NWHCURSOR cursor = NWLoadCursor(0, which);
  WINSetCurrentCursor(cursor);
  NWSetCursor(cursor);
}

int HeldButton(NWWPARAM wParam) {
  if (wParam & NW_MK_LBUTTON) return 1;
  if (wParam & NW_MK_MBUTTON) return 2;
  if (wParam & NW_MK_RBUTTON) return 3;
  return 0;
}

void Release(NWHWND hwnd, WINWindowRecord* r, SplitterBar* bar, NWWPARAM wParam, int x, int y) {
  x = Clamp(hwnd, *bar, x);
  NWReleaseCapture();
  SetCursor(NW_IDC_ARROW);
  MoveLine(hwnd, bar, kNoLine);
  r->dragging = nullptr;
  WUXElement* area = bar->leftArea;
  // The line is clamped where it is drawn; the pane's width follows the
  // grab, so its minimum is kept on the width itself as well.
  const int width = std::max(bar->grabOffset + x - 3 - area->GetWinXOff(), bar->minLeftWidth);
  if (width == area->GetXSize()) return;
  area->Resize(width, area->GetYSize());
  auto* event = new WUXSplitterBarReleaseEvent;
  event->button = HeldButton(wParam);
  event->modifier = 0;
  event->x = x;
  event->y = y;
  if (WUXParent* splitter = area->GetParent())
    splitter->SendEvent(event);
  else
    delete event;
  if (auto* frame = dynamic_cast<WUXArea*>(area)) {
    NWHDC hdc = NWGetDC(hwnd);
    WINDrawAreaFrame(hdc, frame);
    NWReleaseDC(hwnd, hdc);
  }
}

}  // namespace

void WINAddSplitterBar(WUXElement* leftArea, int minLeftWidth, int minRightWidth, int barWidth) {
  WINWindowRecord* r = RecordOf(leftArea);
  if (!r) return;
  if (!r->splitters) r->splitters = new BarList;
  Bars(r)->push_back(SplitterBar{leftArea, 1, kNoLine, 0, minLeftWidth, minRightWidth, barWidth});
  r->splitterCount = static_cast<int32_t>(Bars(r)->size());
}

void WINRemoveSplitterBar(WUXElement* leftArea) {
  WINWindowRecord* r = RecordOf(leftArea);
  BarList* bars = Bars(r);
  if (!bars) return;
  const SplitterBar* dragged = Dragged(r);
  if (dragged && dragged->leftArea == leftArea) {
    NWReleaseCapture();
    r->dragging = nullptr;
  }
  bars->erase(std::remove_if(bars->begin(), bars->end(), [&](const SplitterBar& b) { return b.leftArea == leftArea; }),
              bars->end());
  r->splitterCount = static_cast<int32_t>(bars->size());
}

void WINFreeSplitterBars(WINWindowRecord* record) {
  delete Bars(record);
  record->splitters = nullptr;
  record->splitterCount = 0;
  record->dragging = nullptr;
}

void WINSplitterMouse(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  WINWindowRecord* r = RecordOf(hwnd);
  if (!r || !r->splitterCount) return;
  const int x = NW_GET_X_LPARAM(lParam), y = NW_GET_Y_LPARAM(lParam);
  SplitterBar* dragged = Dragged(r);
  switch (message) {
    case NW_WM_MOUSEMOVE:
      if (dragged) {
        MoveLine(hwnd, dragged, Clamp(hwnd, *dragged, x));
      } else if (Hit(r, x, y)) {
        SetCursor(NW_IDC_SIZEWE);
        if (!NWGetCapture()) NWSetCapture(hwnd);
      } else if (NWGetCapture() == hwnd) {
        // Only the capture taken over a bar is given up: another holder's
        // capture and cursor are not ours to change.
        NWReleaseCapture();
        SetCursor(NW_IDC_ARROW);
      }
      break;
    case NW_WM_LBUTTONDOWN:
      if (SplitterBar* bar = Hit(r, x, y)) {
        r->dragging = reinterpret_cast<void*>(static_cast<intptr_t>(bar - Bars(r)->data()) + 1);
        bar->lineX = kNoLine;
        bar->grabOffset = RightEdge(bar->leftArea) + 3 - x;
        MoveLine(hwnd, bar, x);
        if (!NWGetCapture()) NWSetCapture(hwnd);
      }
      break;
    case NW_WM_LBUTTONUP:
      if (dragged) Release(hwnd, r, dragged, wParam, x, y);
      break;
  }
}
