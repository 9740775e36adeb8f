// The tool-tip control ("tooltips_class32"): tools are windows or
// rectangles of a window; when the pointer rests on one for the hover
// delay its text shows near the pointer in an unfocused pop-up, and goes
// when the pointer leaves or presses. An activated tool shows at once: a
// tracking one where it is told, another below the pointer.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/nw/controls/ctlint.h"
#include "platform/nw/nwtest.h"

namespace nw {
namespace {

const uint32_t kHoverDelay = 500;  // ms of the nw clock
const uintptr_t kHoverTimer = 1;
const int kMargin = 3;

struct Tool {
  uint32_t flags = 0;
  NWHWND hwnd = nullptr;
  uintptr_t id = 0;
  NWRect rect{};
  std::string text;
};

struct ToolTipState : ControlState {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
  // The tool under the pointer (index, -1 none) and the one shown.
  int hover = -1, shown = -1;
  bool tracking = false;
  NWPoint trackAt{};
};

std::set<NWHWND>& Tips() {
  static std::set<NWHWND> tips;
  return tips;
}

ToolTipState* TipsOf(NWHWND hwnd) { return IsLive(hwnd) ? dynamic_cast<ToolTipState*>(hwnd->control.get()) : nullptr; }

// A text pointer of -1 asks the owner for the text on demand; it is kept
// as empty here.
std::string ToolText(const char* p) { return p && p != (const char*)-1 ? p : ""; }

NWHWND ToolWindow(const Tool& t) { return (t.flags & NW_TTF_IDISHWND) ? (NWHWND)t.id : t.hwnd; }

uint32_t TextFormat(NWHWND tip) {
  ToolTipState* t = TipsOf(tip);
  uint32_t f = NW_DT_LEFT | NW_DT_EXPANDTABS;
  f |= t && t->maxWidth >= 0 ? NW_DT_WORDBREAK : NW_DT_SINGLELINE;
  if (tip->style & NW_TTS_NOPREFIX) f |= NW_DT_NOPREFIX;
  return f;
}

void Hide(NWHWND tip, ToolTipState* t) {
  NWKillTimer(tip, kHoverTimer);
  t->shown = -1;
  t->tracking = false;
  if (tip->style & NW_WS_VISIBLE) NWShowWindow(tip, NW_SW_HIDE);
}

// Shows a tool's text with its top-left corner at a screen point, kept on
// the screen.
void ShowAt(NWHWND tip, ToolTipState* t, int index, NWPoint at) {
  const Tool& tool = t->tools[(size_t)index];
  NWHDC dc = NWGetDC(tip);
  NWSelectObject(dc, FontOf(tip));
  NWRect tr{0, 0, t->maxWidth >= 0 ? t->maxWidth : 0, 0};
  NWDrawText(dc, tool.text.data(), (int)tool.text.size(), &tr, TextFormat(tip) | NW_DT_CALCRECT);
  NWReleaseDC(tip, dc);
  int w = tr.right + 2 * kMargin + 2, h = tr.bottom + 2 * kMargin + 2;
  int x = std::clamp(at.x, 0, std::max(0, S().screenW - w)), y = at.y;
  if (y + h > S().screenH) y = std::max(0, at.y - h - NWGetSystemMetrics(NW_SM_CYCURSOR));
  t->shown = index;
  NWMoveWindow(tip, x, y, w, h, 1);
  NWInvalidateRect(tip, nullptr, 1);
  NWShowWindow(tip, NW_SW_SHOWNA);
  NWBringWindowToTop(tip);
}

// Where a tip shown for the pointer goes: just below the cursor's hot spot.
NWPoint BelowPointer() {
  const NWPoint p = S().cursorPos;
  return NWPoint{p.x, p.y + NWGetSystemMetrics(NW_SM_CYCURSOR) / 2 + 4};
}

// The tool under a screen point: the window there is a tool, or holds a
// tool's rectangle.
int ToolAt(ToolTipState* t, NWPoint p) {
  NWHWND under = NWWindowFromPoint(p);
  if (!under) return -1;
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const Tool& tool = t->tools[i];
    if (tool.flags & NW_TTF_TRACK) continue;
    if (tool.flags & NW_TTF_IDISHWND) {
      if ((NWHWND)tool.id == under) return (int)i;
      continue;
    }
    if (tool.hwnd != under) continue;
    NWPoint c = p;
    NWScreenToClient(under, &c);
    if (c.x >= tool.rect.left && c.x < tool.rect.right && c.y >= tool.rect.top && c.y < tool.rect.bottom) return (int)i;
  }
  return -1;
}

void Paint(NWHWND hwnd, ToolTipState* t) {
  NWPaintStruct ps;
  NWHDC dc = NWBeginPaint(hwnd, &ps);
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  NWFillRect(dc, &cr, NWGetSysColorBrush(NW_COLOR_INFOBK));
  if (t->shown >= 0 && t->shown < (int)t->tools.size()) {
    const std::string& text = t->tools[(size_t)t->shown].text;
    NWSelectObject(dc, FontOf(hwnd));
    NWSetTextColor(dc, NWGetSysColor(NW_COLOR_INFOTEXT));
    NWSetBkMode(dc, NW_TRANSPARENT);
    NWRect tr{kMargin, kMargin, cr.right - kMargin, cr.bottom - kMargin};
    NWDrawText(dc, text.data(), (int)text.size(), &tr, TextFormat(hwnd));
  }
  NWEndPaint(hwnd, &ps);
}

NWLRESULT ToolTipProc(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
  if (msg == NW_WM_NCCREATE) {
    hwnd->control = std::make_unique<ToolTipState>();
    // Whatever style it was made with, a tip is a bordered pop-up that
    // is never activated and stays above the windows it explains.
    hwnd->style = (hwnd->style & 0xFFFFu) | NW_WS_POPUP | NW_WS_BORDER;
    hwnd->exStyle |= NW_WS_EX_NOACTIVATE | NW_WS_EX_TOOLWINDOW | NW_WS_EX_TOPMOST;
    // The pointer passes through to the tool below.
    hwnd->hitTransparent = true;
    Tips().insert(hwnd);
  }
  if (msg == NW_WM_NCDESTROY) Tips().erase(hwnd);
  ToolTipState* t = TipsOf(hwnd);
  const NWToolInfo* ti = (const NWToolInfo*)lParam;
  if (!t) return NWDefWindowProc(hwnd, msg, wParam, lParam);
  auto find = [&](const NWToolInfo* i) {
    return std::find_if(t->tools.begin(), t->tools.end(),
                        [&](const Tool& x) { return x.hwnd == i->hwnd && x.id == i->uId; });
  };
  switch (msg) {
    case NW_TTM_ADDTOOL:
    case NW_TTM_SETTOOLINFO: {
      if (!ti) return 0;
      Tool tool{ti->uFlags, ti->hwnd, ti->uId, ti->rect, ToolText(ti->lpszText)};
      auto it = find(ti);
      if (it != t->tools.end())
        *it = tool;
      else if (msg == NW_TTM_ADDTOOL)
        t->tools.push_back(tool);
      else
        return 0;
      if (t->shown == (int)(it - t->tools.begin())) NWInvalidateRect(hwnd, nullptr, 1);
      return 1;
    }
    case NW_TTM_DELTOOL:
      if (ti) {
        auto it = find(ti);
        if (it != t->tools.end()) {
          int i = (int)(it - t->tools.begin());
          if (t->shown == i || t->hover == i) Hide(hwnd, t), t->hover = -1;
          if (t->shown > i) --t->shown;
          if (t->hover > i) --t->hover;
          t->tools.erase(it);
        }
      }
      return 0;
    case NW_TTM_UPDATETIPTEXT:
      if (ti) {
        auto it = find(ti);
        if (it != t->tools.end()) {
          it->text = ToolText(ti->lpszText);
          int i = (int)(it - t->tools.begin());
          if (t->shown == i) ShowAt(hwnd, t, i, NWPoint{hwnd->rect.left, hwnd->rect.top});
        }
      }
      return 0;
    case NW_TTM_GETTOOLCOUNT:
      return (NWLRESULT)t->tools.size();
    case NW_TTM_ACTIVATE:
      t->active = wParam != 0;
      if (!t->active) Hide(hwnd, t);
      return 0;
    case NW_TTM_SETMAXTIPWIDTH: {
      int old = t->maxWidth;
      t->maxWidth = (int)lParam;
      return old;
    }
    case NW_TTM_TRACKPOSITION:
      t->trackAt = NWPoint{NW_GET_X_LPARAM(lParam), NW_GET_Y_LPARAM(lParam)};
      if (t->tracking && t->shown >= 0) ShowAt(hwnd, t, t->shown, t->trackAt);
      return 0;
    case NW_TTM_TRACKACTIVATE: {
      if (!wParam) {
        if (t->tracking) Hide(hwnd, t);
        return 0;
      }
      if (!ti) return 0;
      auto it = find(ti);
      if (it == t->tools.end()) return 0;
      NWKillTimer(hwnd, kHoverTimer);
      t->tracking = true;
      // A tool that does not track is shown where a hovering pointer
      // would show it.
      ShowAt(hwnd, t, (int)(it - t->tools.begin()), (it->flags & NW_TTF_TRACK) ? t->trackAt : BelowPointer());
      return 0;
    }
    case NW_WM_TIMER:
      if (wParam == kHoverTimer) {
        NWKillTimer(hwnd, kHoverTimer);
        if (t->active && !t->tracking && t->hover >= 0 && t->hover < (int)t->tools.size()) {
          ShowAt(hwnd, t, t->hover, BelowPointer());
        }
      }
      return 0;
    case NW_WM_GETFONT:
      return (NWLRESULT)FontOf(hwnd);
    case NW_WM_ERASEBKGND:
      return 1;
    case NW_WM_PAINT:
      Paint(hwnd, t);
      return 0;
  }
  return NWDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void TipsNotice(uint32_t msg, NWPoint screen) {
  std::vector<NWHWND> tips(Tips().begin(), Tips().end());
  for (NWHWND tip : tips) {
    ToolTipState* t = TipsOf(tip);
    if (!t || t->tracking) continue;
    if (msg != NW_WM_MOUSEMOVE) {
      // A press hides the tip until the pointer comes to a tool again.
      Hide(tip, t);
      t->hover = -1;
      continue;
    }
    int now = t->active ? ToolAt(t, screen) : -1;
    if (now == t->hover) continue;
    Hide(tip, t);
    t->hover = now;
    if (now >= 0) NWSetTimer(tip, kHoverTimer, kHoverDelay, nullptr);
  }
}

void RegisterToolTips() { AddControlClass({"tooltips_class32", ToolTipProc, 0, -1, NW_IDC_ARROW}); }

}  // namespace nw

using namespace nw;

int NWTestToolCount(NWHWND tooltip) {
  ToolTipState* t = TipsOf(tooltip);
  return t ? (int)t->tools.size() : 0;
}

const char* NWTestToolText(NWHWND tooltip, int index) {
  ToolTipState* t = TipsOf(tooltip);
  if (!t || index < 0 || index >= (int)t->tools.size()) return nullptr;
  return t->tools[(size_t)index].text.c_str();
}

NWHWND NWTestToolWindow(NWHWND tooltip, int index) {
  ToolTipState* t = TipsOf(tooltip);
  if (!t || index < 0 || index >= (int)t->tools.size()) return nullptr;
  return ToolWindow(t->tools[(size_t)index]);
}
