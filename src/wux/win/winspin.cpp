// The spin button beside a numeric text field: a small window of its own
// class, two raised halves with arrows, which steps its field up or down
// while the left button is held on one of them.

#include <cstdint>

#include "platform/nw/nwgdi.h"
#include "wux/label.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winspin.h"
#include "wux/win/winwidgets.h"

namespace {

// The half being held: the repeat loop and the release that follows it
// concern one spin button at a time.
enum class Half { None, Upper, Lower };
Half gPressed = Half::None;

constexpr uint32_t kRepeatMillis = 150;

void Stroke(NWHDC hdc, NWCOLORREF color, int x0, int y0, int x1, int y1) {
  NWHPEN pen = NWCreatePen(NW_PS_SOLID, 1, color);
  NWHGDIOBJ former = NWSelectObject(hdc, pen);
  NWMoveToEx(hdc, x0, y0, nullptr);
  // Strokes run across or down, and their end point is drawn too.
  if (y1 == y0)
    NWLineTo(hdc, x1 + 1, y1);
  else
    NWLineTo(hdc, x1, y1 + 1);
  NWSelectObject(hdc, former);
  NWDeleteObject(pen);
}

// The inside of a half, all four edges inclusive: the outline takes the
// top row, the middle row, the bottom row and the right column.
NWRect HalfRect(NWHWND hwnd, Half half) {
  NWRect client{};
  NWGetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  return half == Half::Upper ? NWRect{0, 1, w - 2, h / 2 - 1} : NWRect{0, h / 2 + 1, w - 2, h - 2};
}

// Three strokes of 1, 3 and 5 pixels centred in the half.
void DrawArrow(NWHDC hdc, const NWRect& r, Half half, int shift) {
  const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
  const NWCOLORREF black = NW_RGB(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const int reach = half == Half::Upper ? i : 2 - i;
    Stroke(hdc, black, cx - reach, cy - 1 + i, cx + reach, cy - 1 + i);
  }
}

void DrawRaised(NWHDC hdc, const NWRect& r, Half half) {
  const NWCOLORREF white = NW_RGB(255, 255, 255), shadow = NWGetSysColor(NW_COLOR_BTNSHADOW);
  Stroke(hdc, white, r.left, r.top, r.left, r.bottom);
  Stroke(hdc, white, r.left, r.top, r.right, r.top);
  for (int d = 0; d < 2; ++d) {
    Stroke(hdc, shadow, r.right - d, r.top + d, r.right - d, r.bottom);
    Stroke(hdc, shadow, r.left + d, r.bottom - d, r.right, r.bottom - d);
  }
  DrawArrow(hdc, r, half, 0);
}

void DrawSunken(NWHDC hdc, const NWRect& r, Half half) {
  const NWRect fill{r.left, r.top, r.right + 1, r.bottom + 1};
  NWFillRect(hdc, &fill, NWGetSysColorBrush(NW_COLOR_BTNFACE));
  const NWCOLORREF shadow = NWGetSysColor(NW_COLOR_BTNSHADOW);
  Stroke(hdc, shadow, r.left, r.top, r.left, r.bottom);
  Stroke(hdc, shadow, r.left, r.top, r.right, r.top);
  DrawArrow(hdc, r, half, 1);
}

void DrawHalf(NWHWND hwnd, Half half, bool sunken) {
  NWHDC hdc = NWGetDC(hwnd);
  if (sunken)
    DrawSunken(hdc, HalfRect(hwnd, half), half);
  else
    DrawRaised(hdc, HalfRect(hwnd, half), half);
  NWReleaseDC(hwnd, hdc);
}

void Paint(NWHWND hwnd) {
  NWPaintStruct ps{};
  NWHDC hdc = NWBeginPaint(hwnd, &ps);
  NWRect client{};
  NWGetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  const NWCOLORREF frame = NWGetSysColor(NW_COLOR_WINDOWFRAME);
  Stroke(hdc, frame, 0, h / 2, w - 1, h / 2);
  Stroke(hdc, frame, 0, 0, w - 1, 0);
  Stroke(hdc, frame, w - 1, 0, w - 1, h - 1);
  Stroke(hdc, frame, 0, h - 1, w - 1, h - 1);
  DrawRaised(hdc, HalfRect(hwnd, Half::Upper), Half::Upper);
  DrawRaised(hdc, HalfRect(hwnd, Half::Lower), Half::Lower);
  NWEndPaint(hwnd, &ps);
}

// The text field a spin button steps: it carries the field's identifier.
WUXTextField* FieldOf(NWHWND hwnd) {
  WUXElement* e = NWIsWindow(hwnd) ? WINFindControl(NWGetDlgCtrlID(hwnd)) : nullptr;
  return e && e->GetClassIndex() == 17 ? static_cast<WUXTextField*>(e) : nullptr;
}

// Steps the field while the left button is held, at once and then every
// 150 ms. The loop runs no messages; it ends early when a step disabled
// the field's window or took the field (and with it this button) away.
void Repeat(NWHWND hwnd, Half half) {
  uint32_t last = 0;
  bool first = true;
  while (NWGetAsyncKeyState(NW_VK_LBUTTON) & 0x8000) {
    const uint32_t now = NWGetTickCount();
    if (!first && now - last < kRepeatMillis) continue;
    first = false;
    last = now;
    WUXTextField* field = FieldOf(hwnd);
    if (!field) return;
    if (half == Half::Upper)
      field->UpCB();
    else
      field->DownCB();
    field = FieldOf(hwnd);
    if (!field) return;
    if (NWHWND edit = static_cast<NWHWND>(field->GetNTVElement())) NWUpdateWindow(edit);
    NWHWND window = WINParentWindow(field);
    if (!window || !NWIsWindowEnabled(window)) return;
  }
}

void Press(NWHWND hwnd, NWWPARAM wParam, NWLPARAM lParam) {
  WUXTextField* field = FieldOf(hwnd);
  if (!field || !field->IsSensitive()) return;
  NWSetCapture(hwnd);
  NWRect client{};
  NWGetClientRect(hwnd, &client);
  const Half half =
      static_cast<uint16_t>(NW_HIWORD(lParam)) < static_cast<uint32_t>(client.bottom / 2) ? Half::Upper : Half::Lower;
  gPressed = half;
  DrawHalf(hwnd, half, true);
  Repeat(hwnd, half);
  if (!NWIsWindow(hwnd)) return;
  NWReleaseCapture();
  NWPostMessage(hwnd, NW_WM_LBUTTONUP, wParam, lParam);
}

void Release(NWHWND hwnd) {
  if (gPressed == Half::None) return;
  const Half half = gPressed;
  gPressed = Half::None;
  const NWRect r = HalfRect(hwnd, half);
  const NWRect area{r.left, r.top, r.right + 1, r.bottom + 1};
  NWInvalidateRect(hwnd, &area, 1);
  DrawHalf(hwnd, half, false);
}

}  // namespace

NWLRESULT WINSpinButtonProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  switch (message) {
    case NW_WM_PAINT:
      Paint(hwnd);
      return 0;
    case NW_WM_LBUTTONDOWN:
      Press(hwnd, wParam, lParam);
      return 0;
    case NW_WM_LBUTTONUP:
      Release(hwnd);
      return 0;
    default:
      return NWDefWindowProc(hwnd, message, wParam, lParam);
  }
}
